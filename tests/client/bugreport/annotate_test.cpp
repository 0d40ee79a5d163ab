#include <gtest/gtest.h>

#include <vector>

#include <imgui.h>

#include "client/bugreport/annotate.hpp"
#include "client/platform/input.hpp"
#include "client/platform/shell.hpp"

namespace client::annotate_test {
namespace {

using namespace client::annotate;
using net::report::Mark;

TEST(LabelCells, SizesShadowAndGlyphs) {
  // A screenshot 1080 pixels high gives letters of 31.76 pixels: cells of 4,
  // a shadow 2 down and right, characters 24 apart.
  const float size = letter_size(1080);
  EXPECT_NEAR(size, 31.7647f, 1e-3f);
  const auto plain = label_cells("II", {10, 20}, size, false);
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(plain.front()[2] - plain.front()[0], 4.0f);
  // I's first row is 0E: columns 1 to 3.
  EXPECT_EQ(plain.front()[0], 14.0f);
  EXPECT_EQ(plain.front()[1], 20.0f);
  EXPECT_EQ(plain[plain.size() / 2][0] - plain[0][0], 24.0f);
  const auto shadow = label_cells("II", {10, 20}, size, true);
  EXPECT_EQ(shadow.front()[0], 16.0f);
  EXPECT_EQ(shadow.front()[1], 22.0f);
  // Small and accented letters as their capitals; other characters as '?'.
  EXPECT_EQ(label_cells("é", {0, 0}, 16, false), label_cells("E", {0, 0}, 16, false));
  EXPECT_EQ(label_cells("abc", {0, 0}, 16, false), label_cells("ABC", {0, 0}, 16, false));
  EXPECT_EQ(label_cells("{", {0, 0}, 16, false), label_cells("?", {0, 0}, 16, false));
  EXPECT_EQ(label_cells("$", {0, 0}, 16, false), label_cells("?", {0, 0}, 16, false));
}

TEST(Rasterise, SegmentsEllipsesAndArrows) {
  picture::Picture image{20, 20, std::vector<std::uint8_t>(20 * 20 * 4, 0)};
  const auto before = image.rgba;
  // Wholly outside the picture: nothing changes.
  segment(image, {-50, -50}, {-40, -45}, 3, {255, 255, 255});
  EXPECT_EQ(image.rgba, before);
  // A pen mark of one point is a round dot.
  rasterise(image, {Mark{Mark::Pen{{255, 0, 0}, 4.0f, {{10, 10}}}}});
  const std::size_t centre = (10 * 20 + 10) * 4;
  EXPECT_EQ(image.rgba[centre], 255);
  EXPECT_EQ(image.rgba[centre + 3], 255);
  EXPECT_EQ(image.rgba[0], 0);
  const auto pts = ellipse_points({10, 10}, {5, 3});
  ASSERT_EQ(pts.size(), 73u);
  EXPECT_NEAR(pts.front()[0], pts.back()[0], 1e-4f);
  EXPECT_NEAR(pts.front()[1], pts.back()[1], 1e-4f);
  EXPECT_FLOAT_EQ(pts.front()[0], 15.0f);
  // A long arrow's head strokes are 14 pixels (at least) long, 0.45 rad off.
  const auto head = arrow_head({0, 0}, {100, 0}, 3);
  EXPECT_NEAR(head[0][0], 100 - 14 * 0.90044713f, 1e-3f);
  EXPECT_NEAR(head[0][1], -14 * 0.43496552f, 1e-3f);
  EXPECT_NEAR(head[1][1], 14 * 0.43496552f, 1e-3f);
}

TEST(Annotator, DragsClicksAndLabels) {
  const std::array<std::uint32_t, 2> size{1920, 1080};
  EXPECT_NEAR(line_width(1920), 4.5714f, 1e-3f);
  EXPECT_EQ(line_width(1000), 3.0f);
  Annotator a;
  // Too thin a box or circle leaves nothing; a sorted one stays.
  for (const AnnotateTool t : {AnnotateTool::Circle, AnnotateTool::Box}) {
    a.tool = t;
    a.drag_start({100, 100}, size);
    a.drag_to({102, 140});
    a.drag_end();
  }
  EXPECT_TRUE(a.marks.empty());
  a.tool = AnnotateTool::Box;
  a.drag_start({200, 200}, size);
  a.drag_to({150, 120});
  a.drag_end();
  ASSERT_EQ(a.marks.size(), 1u);
  const auto& box = std::get<Mark::Rect>(a.marks[0].value);
  EXPECT_EQ(box.min, (net::report::Point{150, 120}));
  EXPECT_EQ(box.max, (net::report::Point{200, 200}));
  EXPECT_EQ(box.colour, (net::report::Colour{235, 45, 45}));
  // A 3-pixel arrow is dropped, a 4-pixel one kept.
  a.tool = AnnotateTool::Arrow;
  a.drag_start({0, 0}, size);
  a.drag_to({3, 0});
  a.drag_end();
  a.drag_start({0, 0}, size);
  a.drag_to({4, 0});
  a.drag_end();
  EXPECT_EQ(a.marks.size(), 2u);
  // A click asks for enlarging except with the Text tool, which places the
  // trimmed label, cut to 60 characters, and does nothing with spaces.
  EXPECT_TRUE(a.click({5, 5}, size));
  a.tool = AnnotateTool::Text;
  a.text = "   ";
  EXPECT_FALSE(a.click({5, 5}, size));
  EXPECT_EQ(a.marks.size(), 2u);
  a.text = std::string(80, 'x');
  EXPECT_FALSE(a.click({5, 5}, size));
  ASSERT_EQ(a.marks.size(), 3u);
  EXPECT_EQ(std::get<Mark::Text>(a.marks[2].value).text, std::string(60, 'x'));
  EXPECT_NEAR(std::get<Mark::Text>(a.marks[2].value).size, 31.7647f, 1e-3f);
  // Undo during a drag drops the drag and the last mark.
  a.tool = AnnotateTool::Pen;
  a.drag_start({1, 1}, size);
  a.drag_to({50, 50});
  a.undo();
  EXPECT_FALSE(a.drawing.has_value());
  EXPECT_EQ(a.marks.size(), 2u);
  a.clear();
  EXPECT_TRUE(a.marks.empty());
}

// Over the picture the pointer is a cross-hair, for drawing on it; beside
// it, the toolkit's arrow.
TEST(Annotator, ThePointerOverThePictureIsACrossHair) {
  HeadlessShell shell{800, 600};
  Annotator a;
  double time = 0;
  const auto cursor_at = [&](float x, float y) {
    const std::vector<InputEvent> events{PointerMove{x, y}};
    shell.pass(time, 1.0f / 60, events, [&](Shell&) {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({800, 600});
      ImGui::Begin("report");
      (void)a.picture(nullptr, {1360, 820}, 400, 300, true);
      ImGui::End();
    });
    time += 1.0 / 60;
    return ImGui::GetMouseCursor();
  };
  (void)cursor_at(780, 580);
  const auto [x0, y0, x1, y1] = a.shown;
  ASSERT_LT(x0, x1);
  EXPECT_EQ(cursor_at((x0 + x1) / 2, (y0 + y1) / 2), cursor_crosshair);
  EXPECT_EQ(cursor_at(x1 + 20, y1 + 20), ImGuiMouseCursor_Arrow);
}

}  // namespace
}  // namespace client::annotate_test
