// The Sketch window's state line and words, the sketching state the panel
// and the canvas share, and the sketch drawn on the canvas: pieces the
// analysis colours, pieces lit up, a dimension with its value box.

#include <gtest/gtest.h>

#include <algorithm>

#include "client/editor/editor_state.hpp"
#include "client/platform/recording_painter.hpp"
#include "client/sketch/sketch_info.hpp"
#include "client/windows/sketch_draw.hpp"
#include "client/windows/sketch_panel.hpp"
#include "client/workplace/sketch_ui.hpp"
#include "sim/core/angles.hpp"

namespace client::windows {
namespace sketch_panel_test {

using painter::Shape;
using sim::Constraint;
using sim::Measure;
using sim::PointRef;

sim::Blueprint two_lines() {
  sim::Blueprint d("two lines");
  d.lines = {{{0, 0}, {2, 0}, 1}, {{0, 1}, {2, 1}, 2}};
  d.arcs = {{{5, 0}, 1, 0, sim::two_pi, 3}, {{5, 5}, 1, 0, 1, 4}};
  return d;
}

TEST(SketchPanel, TheStateLineCountsConflictsAndFreedom) {
  using T = SketchState::Tone;
  sim::Sketch s;
  SketchInfo info;
  EXPECT_EQ(sketch_state(s, info), (SketchState{"No constraints yet: the drawing moves freely.", T::Weak}));
  s.dimensions.push_back({{Measure::Length{1}}, "2", {}});
  info.analysis.free = 1;
  EXPECT_EQ(sketch_state(s, info), (SketchState{"1 degree of freedom left. Green: fully defined.", T::Plain}));
  info.analysis.free = 3;
  EXPECT_EQ(sketch_state(s, info).text, "3 degrees of freedom left. Green: fully defined.");
  info.analysis.dimension_messages = {std::string("cannot hold")};
  EXPECT_EQ(sketch_state(s, info), (SketchState{"1 constraint cannot be satisfied (in red)", T::Conflict}));
  info.analysis.constraint_messages = {std::string("cannot hold")};
  EXPECT_EQ(sketch_state(s, info).text, "2 constraints cannot be satisfied (in red)");
  info = {};
  EXPECT_EQ(sketch_state(s, info), (SketchState{"Fully defined: nothing can move.", T::Defined}));
  EXPECT_EQ(measure_word({Measure::PointLine{PointRef::origin(), sim::LineRef::x_axis()}}), "From the axis");
  EXPECT_EQ(measure_word({Measure::PointLine{PointRef::origin(), sim::LineRef::line(1)}}), "To a line");
  EXPECT_EQ(measure_word({Measure::HorizontalDistance{}}), "Across (x)");
}

TEST(SketchPanel, EditingAndCancelling) {
  sim::Blueprint d = two_lines();
  d.sketch.dimensions.push_back({{Measure::Length{1}}, "2", {}});
  const EditorState e(d);
  SketchUi ui;
  ui.edit(e, 3);  // past the end: nothing
  EXPECT_FALSE(ui.editing);
  ui.edit(e, 0);
  ASSERT_TRUE(ui.editing);
  EXPECT_EQ(ui.editing->text, "2");
  EXPECT_TRUE(ui.editing->focus);
  ui.edit(e, 9);  // leaves the current one
  EXPECT_EQ(ui.editing->index, 0u);
  EXPECT_TRUE(ui.cancel());
  EXPECT_FALSE(ui.editing);
  EXPECT_FALSE(ui.cancel());
  EXPECT_TRUE(ui.cancel(true));  // only a circle centre waiting
  EXPECT_EQ(ui.row_text(0, 1, "a"), "a");
  ui.row_text(0, 1, "a") = "b";
  EXPECT_EQ(ui.row_text(0, 1, "a"), "b");
}

TEST(SketchDrawing, ColoursLightsAndDimensions) {
  sim::Blueprint d = two_lines();
  // Line 1 fixed at both ends and then held to a length it cannot have: red wins over green.
  d.sketch.constraints.push_back({Constraint::Fix{PointRef::start(1), {0, 0}}});
  d.sketch.constraints.push_back({Constraint::Fix{PointRef::end(1), {2, 0}}});
  d.sketch.dimensions.push_back({{Measure::Length{1}}, "3", {}});
  const EditorState e(d);
  const auto colours = sketch_draw::piece_colors(e);
  ASSERT_TRUE(colours);
  EXPECT_EQ(colours->lines[0], sketch_draw::conflict_colour);
  EXPECT_EQ(colours->lines[1], std::nullopt);
  EXPECT_FALSE(sketch_draw::piece_colors(EditorState(two_lines())));

  const workplace::View view{100, 400, 100};
  painter::RecordingPainter p;
  const std::vector<std::uint32_t> arcs{3, 4};
  sketch_draw::light_up(p, view, e, arcs, std::vector{PointRef::start(2)}, sketch_draw::pick_colour);
  ASSERT_EQ(p.primitives.size(), 3u);
  EXPECT_TRUE(p.primitives[0].closed);   // a full circle: a ring
  EXPECT_FALSE(p.primitives[1].closed);  // a partial arc: open
  EXPECT_EQ(p.primitives[2].shape, Shape::Circle);
  EXPECT_EQ(p.primitives[2].radius, 6.0f);

  // An arrow that maps to nothing on the screen draws no head, the rest still.
  painter::RecordingPainter q;
  sketch_draw::Label label{"2 m", {}, 0, 0, 0, 30, 15, std::nullopt};
  label.shape.segments = {{{0, 0}, {2, 0}}};
  label.shape.arrows = {{{0, 0}, {0, 0}}, {{2, 0}, {1, 0}}};
  sketch_draw::draw_dimension(q, view, e, label, sketch_draw::dimension_colour);
  std::size_t heads = 0;
  for (const auto& prim : q.primitives) heads += prim.shape == Shape::FillConvex;
  EXPECT_EQ(heads, 1u);
  // The box's outline: the colour at 0.6 of its strength, premultiplied once.
  const auto outline = std::ranges::find_if(q.primitives, [](const auto& prim) { return prim.shape == Shape::Rect; });
  ASSERT_NE(outline, q.primitives.end());
  EXPECT_EQ(outline->colour, (painter::Rgba{72, 120, 153, 153}));
  EXPECT_EQ(q.primitives.back().shape, Shape::Text);
  EXPECT_EQ(q.primitives.back().text, "2 m");
}

}  // namespace sketch_panel_test
}  // namespace client::windows
