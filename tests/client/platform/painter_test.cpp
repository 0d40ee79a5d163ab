// Painter helpers: premultiplied colours, concave fills, dashes, rotated text.
#include "client/platform/painter.hpp"
#include "client/platform/recording_painter.hpp"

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

namespace client::painter_test {

using painter::Point;

float run_length(std::span<const Point> run) {
  float sum = 0;
  for (std::size_t i = 0; i + 1 < run.size(); ++i) sum += std::hypot(run[i + 1].x - run[i].x, run[i + 1].y - run[i].y);
  return sum;
}

TEST(Painter, DashesRunOnAcrossCorners) {
  // An L of 10 + 10 points with dashes of 4 and gaps of 3: the third dash
  // starts at 14 and the second bends round the corner at 10.
  const std::vector<Point> l{{0, 0}, {10, 0}, {10, 10}};
  painter::DashRuns runs;
  painter::dash_runs(l, false, {4, 3}, runs);
  ASSERT_EQ(runs.count(), 3u);
  EXPECT_EQ(runs.run(0).front(), (Point{0, 0}));
  EXPECT_EQ(runs.run(1).size(), 3u);  // 7 to 10, the corner, then 1 down
  EXPECT_EQ(runs.run(1)[1], (Point{10, 0}));
  EXPECT_FLOAT_EQ(run_length(runs.run(1)), 4.0f);
  EXPECT_FLOAT_EQ(runs.run(2).front().y, 4.0f);
  EXPECT_FLOAT_EQ(run_length(runs.run(2)), 4.0f);

  // Closed: the square's fourth side is dashed too.
  const std::vector<Point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  painter::dash_runs(square, true, {5, 5}, runs);
  EXPECT_EQ(runs.count(), 4u);
  EXPECT_EQ(runs.run(3).back(), (Point{0, 5}));

  // A huge path with tiny dashes is capped; no dash length gives it solid.
  const std::vector<Point> long_line{{0, 0}, {1e6f, 0}};
  painter::dash_runs(long_line, false, {1, 1}, runs, 100);
  EXPECT_EQ(runs.count(), 100u);
  painter::dash_runs(long_line, false, {0, 1}, runs);
  ASSERT_EQ(runs.count(), 1u);
  EXPECT_EQ(runs.run(0).size(), 2u);
}

TEST(Painter, ImGuiPainterFillsWithFringesOutside) {
  HeadlessShell shell(400, 300);
  shell.pass(1.0f / 60.0f, [&](Shell&) {
    ImDrawList& draw = *ImGui::GetForegroundDrawList();
    painter::ImGuiPainter p(draw);
    // A triangle counter-clockwise on the screen and the same one clockwise:
    // after normalising the winding, the transparent fringe lies outside in
    // both, beyond the triangle's box.
    const std::vector<Point> ccw{{100, 100}, {100, 200}, {200, 200}};
    const std::vector<Point> cw{{100, 100}, {200, 200}, {100, 200}};
    for (const auto* tri : {&ccw, &cw}) {
      const int before = draw.VtxBuffer.Size;
      p.fill_convex(*tri, Rgba::opaque(200, 100, 50));
      ASSERT_GT(draw.VtxBuffer.Size, before);
      int outer = 0;
      for (int i = before; i < draw.VtxBuffer.Size; ++i) {
        const ImDrawVert& v = draw.VtxBuffer[i];
        if ((v.col & IM_COL32_A_MASK) != 0) continue;
        ++outer;
        EXPECT_TRUE(v.pos.x < 100 || v.pos.y > 200 || v.pos.x - v.pos.y > 0.0f) << v.pos.x << " " << v.pos.y;
      }
      EXPECT_EQ(outer, 3);
    }
    // A premultiplied colour enters ImGui straight, once for the shape.
    const int before = draw.VtxBuffer.Size;
    p.fill_mesh(ccw, std::vector<std::uint32_t>{0, 1, 2}, Rgba{100, 50, 0, 128});
    ASSERT_EQ(draw.VtxBuffer.Size - before, 3);
    EXPECT_EQ(draw.VtxBuffer[before].col, IM_COL32(199, 100, 0, 128));
    // A mesh naming a missing vertex keeps its sound triangles only.
    const int again = draw.VtxBuffer.Size;
    p.fill_mesh(ccw, std::vector<std::uint32_t>{0, 1, 2, 0, 1, 7}, Rgba::opaque(1, 2, 3));
    EXPECT_EQ(draw.VtxBuffer.Size - again, 3);
    // Nothing is painted by an invisible stroke or a transparent fill.
    const int quiet = draw.VtxBuffer.Size;
    p.line({0, 0}, {10, 10}, {0.0f, Rgba::opaque(255, 255, 255)});
    p.polyline(ccw, true, {2.0f, Rgba{0, 0, 0, 0}});
    p.disc({5, 5}, 3, Rgba{0, 0, 0, 0});
    EXPECT_EQ(draw.VtxBuffer.Size, quiet);
    // Text anchored right-bottom ends at its anchor.
    const Point extent = p.text_size(13, "Tank");
    EXPECT_GT(extent.x, 0);
    EXPECT_EQ(painter::anchored({100, 100}, {painter::Across::Right, painter::Down::Bottom}, extent),
              (Point{100 - extent.x, 100 - extent.y}));
  });
}

TEST(Painter, RecordingPainterKeepsEveryCall) {
  painter::RecordingPainter p;
  p.dashed(std::vector<Point>{{0, 0}, {1, 1}}, true, {1.5f, Rgba::opaque(1, 2, 3)}, {4, 3});
  p.text({10, 20}, {painter::Across::Centre, painter::Down::Bottom}, 11, Rgba::opaque(9, 9, 9), "Gun {}");
  p.circle({1, 1}, 0, {1.0f, Rgba::opaque(1, 1, 1)});
  ASSERT_EQ(p.primitives.size(), 3u);
  const painter::Primitive& d = p.primitives[0];
  EXPECT_EQ(d.shape, painter::Shape::Dashed);
  EXPECT_TRUE(d.closed);
  EXPECT_EQ(d.dash, (painter::Dash{4, 3}));
  EXPECT_FLOAT_EQ(d.width, 1.5f);
  const painter::Primitive& t = p.primitives[1];
  EXPECT_EQ(t.text, "Gun {}");
  EXPECT_FLOAT_EQ(t.size, 11);
  EXPECT_EQ(t.anchor.across, painter::Across::Centre);
  EXPECT_EQ(p.texts(), std::vector<std::string>{"Gun {}"});
  EXPECT_EQ(p.count(painter::Shape::Circle), 1u);
  EXPECT_EQ(p.text_size(10, "\xc3\xa9t\xc3\xa9"), (Point{18, 10}));  // three characters
}

}  // namespace client::painter_test

namespace client::painter_test {

TEST(Painter, ClipsAndImagesInAList) {
  HeadlessShell shell(400, 300);
  painter::Textures& textures = shell.textures();
  shell.pass(1.0f / 60.0f, [&](Shell&) {
    ImDrawList& draw = *ImGui::GetForegroundDrawList();
    painter::ImGuiPainter p(draw, nullptr, &textures);
    EXPECT_EQ(p.textures(), &textures);
    const ImVec4 outer = draw._ClipRectStack.back();
    {
      const painter::ClipScope clip(p, {10, 20}, {110, 70});
      const ImVec4 c = draw._ClipRectStack.back();
      EXPECT_EQ(c.x, 10.0f);
      EXPECT_EQ(c.y, 20.0f);
      EXPECT_EQ(c.z, 110.0f);
      EXPECT_EQ(c.w, 70.0f);
      // Within the clip in force: cut to it.
      p.push_clip({50, 0}, {500, 50});
      const ImVec4 inner = draw._ClipRectStack.back();
      EXPECT_EQ(inner.x, 50.0f);
      EXPECT_EQ(inner.y, 20.0f);
      EXPECT_EQ(inner.z, 110.0f);
      EXPECT_EQ(inner.w, 50.0f);
      p.pop_clip();
    }
    const ImVec4 after = draw._ClipRectStack.back();
    EXPECT_EQ(after.x, outer.x);
    EXPECT_EQ(after.z, outer.z);

    // A texture's box: four vertices with the corners' coordinates; no texture, nothing.
    const std::uint8_t pixel[4] = {255, 0, 0, 255};
    const ImTextureID id = textures.load("pixel", {1, 1, pixel});
    int before = draw.VtxBuffer.Size;
    p.image(id, {0, 0}, {8, 4});
    ASSERT_EQ(draw.VtxBuffer.Size - before, 4);
    EXPECT_EQ(draw.CmdBuffer.back().TextureId, id);
    EXPECT_EQ(draw.VtxBuffer[before + 2].uv.x, 1.0f);
    EXPECT_EQ(draw.VtxBuffer[before + 2].pos.x, 8.0f);
    before = draw.VtxBuffer.Size;
    p.image(ImTextureID{}, {0, 0}, {8, 4});
    EXPECT_EQ(draw.VtxBuffer.Size, before);
  });
  const painter::CountedTextures& counted = shell.counted_textures();
  EXPECT_EQ(counted.loads, 1u);
  EXPECT_EQ(counted.names, std::vector<std::string>{"pixel"});
  EXPECT_EQ(counted.last_rgba, (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

TEST(Painter, CountedTexturesAndTheirSerials) {
  painter::CountedTextures a, b;
  EXPECT_NE(a.serial(), b.serial());
  const std::vector<std::uint8_t> four(2 * 1 * 4, 7);
  const ImTextureID first = a.load("one", {2, 1, four});
  const ImTextureID second = a.load("two", {2, 1, four});
  EXPECT_NE(first, second);
  const std::vector<std::uint8_t> big(3 * 2 * 4, 9);
  a.replace(first, {3, 2, big});
  a.release(second);
  EXPECT_EQ(a.loads, 2u);
  EXPECT_EQ(a.replaces, 1u);
  EXPECT_EQ(a.releases, 1u);
  EXPECT_EQ(a.last_width, 3u);
  EXPECT_EQ(a.last_height, 2u);
  EXPECT_EQ(a.last_rgba, big);
  // A copy keeps the counts under a serial of its own; assigning keeps the serial.
  const painter::CountedTextures c = a;
  EXPECT_EQ(c.loads, 2u);
  EXPECT_NE(c.serial(), a.serial());
  const std::uint64_t serial = b.serial();
  b = a;
  EXPECT_EQ(b.serial(), serial);
  EXPECT_EQ(b.replaces, 1u);
}

TEST(Painter, RecordingPainterKeepsClipsAndImages) {
  painter::RecordingPainter p;
  EXPECT_EQ(p.textures(), &p.counted);
  {
    const painter::ClipScope clip(p, {1, 2}, {3, 4});
    p.image(reinterpret_cast<ImTextureID>(std::uintptr_t{5}), {0, 0}, {10, 20});
  }
  ASSERT_EQ(p.primitives.size(), 3u);
  EXPECT_EQ(p.primitives[0].shape, painter::Shape::Clip);
  EXPECT_EQ(p.primitives[0].points, (std::vector<Point>{{1, 2}, {3, 4}}));
  EXPECT_EQ(p.primitives[1].shape, painter::Shape::Image);
  EXPECT_EQ(p.primitives[1].texture, 5u);
  EXPECT_EQ(p.primitives[1].points, (std::vector<Point>{{0, 0}, {10, 20}}));
  EXPECT_EQ(p.primitives[2].shape, painter::Shape::Unclip);
}

}  // namespace client::painter_test
