// Painter helpers: premultiplied colours, concave fills, dashes, rotated text.
#include "client/platform/painter.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "client/platform/shell.hpp"

using namespace client;
using painter::Rgba;

namespace {

double area_of(std::span<const ImVec2> p, const std::vector<std::uint32_t>& tris) {
  double sum = 0;
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
    const ImVec2 a = p[tris[i]], b = p[tris[i + 1]], c = p[tris[i + 2]];
    sum += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.0;
  }
  return sum;
}

}  // namespace

TEST(Painter, ColoursEnterImGuiStraight) {
  const Rgba half = Rgba::from_straight(200, 100, 0, 128);
  EXPECT_EQ(half, (Rgba{100, 50, 0, 128}));
  EXPECT_EQ(half.to_imgui(), IM_COL32(199, 100, 0, 128));  // back to straight alpha, within rounding
  EXPECT_EQ(Rgba::opaque(1, 2, 3).to_imgui(), IM_COL32(1, 2, 3, 255));
  EXPECT_EQ((Rgba{0, 0, 0, 0}).to_imgui(), IM_COL32(0, 0, 0, 0));
  EXPECT_EQ((Rgba{255, 255, 255, 10}).to_imgui(), IM_COL32(255, 255, 255, 10));  // out-of-range premultiplied clamps
  EXPECT_EQ(Rgba::opaque(200, 100, 50).faded(0.5f), (Rgba{100, 50, 25, 128}));
}

TEST(Painter, ConcavePolygonsAreFilledExactly) {
  // An L shape of area 3, both windings, and a star-like arrow of area 3.
  const std::vector<ImVec2> l{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  const auto t = painter::triangulate(l);
  EXPECT_EQ(t.size(), 12u);
  EXPECT_DOUBLE_EQ(area_of(l, t), 3.0);
  std::vector<ImVec2> reversed(l.rbegin(), l.rend());
  EXPECT_DOUBLE_EQ(area_of(reversed, painter::triangulate(reversed)), 3.0);
  const std::vector<ImVec2> arrow{{0, 0}, {4, 1}, {0, 2}, {1, 1}};
  EXPECT_DOUBLE_EQ(area_of(arrow, painter::triangulate(arrow)), 3.0);
  EXPECT_TRUE(painter::triangulate(std::vector<ImVec2>{{0, 0}, {1, 1}}).empty());
}

TEST(Painter, DrawnIntoAList) {
  HeadlessShell shell(400, 300);
  shell.pass(1.0f / 60.0f, [&](Shell& s) {
    ImDrawList& draw = *ImGui::GetForegroundDrawList();
    int before = draw.VtxBuffer.Size;
    painter::dashed_line(draw, ImVec2(0, 0), ImVec2(100, 0), Rgba::opaque(255, 0, 0), 1.0f, 10.0f, 10.0f);
    // five dashes; each line is a quad with anti-aliased fringes
    const int per_line = (draw.VtxBuffer.Size - before) / 5;
    EXPECT_EQ((draw.VtxBuffer.Size - before) % 5, 0);
    EXPECT_GT(per_line, 0);

    before = draw.VtxBuffer.Size;
    const std::vector<ImVec2> l{{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    painter::concave_fill(draw, l, Rgba::opaque(0, 255, 0));
    EXPECT_EQ(draw.VtxBuffer.Size - before, 6);

    before = draw.VtxBuffer.Size;
    painter::rotated_text(draw, s.faces().body, 14.0f, ImVec2(50, 50), Rgba::opaque(255, 255, 255), "I",
                          static_cast<float>(M_PI / 2));
    ASSERT_EQ(draw.VtxBuffer.Size - before, 4);
    // Turned a quarter clockwise: the glyph now lies left of its corner, below-left in x.
    for (int i = before; i < draw.VtxBuffer.Size; ++i) EXPECT_LE(draw.VtxBuffer[i].pos.x, 50.0f + 0.01f);
  });
}
