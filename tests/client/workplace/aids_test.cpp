// The canvas's aids and overlays without a window: ruler ticks and labels,
// the reference figures, the notes, the size labels and the typed size box.
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "client/workplace/overlays.hpp"
#include "client/workplace/scale_aids.hpp"
#include "sim/design/design.hpp"
#include "sim/design/samples.hpp"

using namespace client;
using namespace client::workplace;
using sim::Vec2;

TEST(Rulers, TicksAtAZoom) {
  struct Case {
    double scale, major, minor;
  };
  for (const Case c : {Case{120, 0.5, 0.1}, Case{250, 0.5, 0.1}, Case{300, 0.2, 0.05}, Case{60, 1.0, 0.2},
                       Case{0.01, 10000.0, 2000.0}}) {
    const auto r = scale_aids::ruler_ticks(-2.0 * c.major, 2.0 * c.major, c.scale);
    EXPECT_DOUBLE_EQ(r.major, c.major) << c.scale;
    ASSERT_GE(r.ticks.size(), 2u) << c.scale;
    EXPECT_NEAR(r.ticks[1].first - r.ticks[0].first, c.minor, 1e-12) << c.scale;
  }
  const auto at_300 = scale_aids::ruler_ticks(0.0, 0.4, 300.0);
  ASSERT_EQ(at_300.ticks.size(), 9u);
  EXPECT_TRUE(at_300.ticks[0].second);
  EXPECT_FALSE(at_300.ticks[1].second);
  EXPECT_TRUE(at_300.ticks[4].second);  // 0.2 m
  // No length, no ticks; too many, none either.
  EXPECT_TRUE(scale_aids::ruler_ticks(1.0, 1.0, 100.0).ticks.empty());
  EXPECT_EQ(scale_aids::ruler_ticks(1.0, 1.0, 100.0).major, 1.0);
  EXPECT_TRUE(scale_aids::ruler_ticks(-1e9, 1e9, 1e5).ticks.empty());
  EXPECT_TRUE(scale_aids::ruler_ticks(0.0, std::nan(""), 100.0).ticks.empty());

  EXPECT_EQ(scale_aids::ruler_label(0.1, 0.05), "100 mm");
  EXPECT_EQ(scale_aids::ruler_label(0.4, 0.2), "0.4 m");
  EXPECT_EQ(scale_aids::ruler_label(-3.0, 1.0), "-3 m");
  EXPECT_EQ(scale_aids::ruler_label(1e-12, 0.2), "0");
}

TEST(Rulers, ALabelShowsWholeOrNotAtAll) {
  // Along a ruler from 63 to 1359 points, labels 21 points long: past their
  // tick; at the ruler's end pulled back to end there ("11 m" at 1351, which
  // ran 13 points past the canvas); left out when pulling back would run it
  // into the label before it or off the ruler's start.
  struct Case {
    double at, from;
    std::optional<double> start;
  };
  for (const Case c : {Case{600, 63, 603}, Case{1330, 1290, 1333}, Case{1351, 1300, 1338}, Case{1351, 1340, {}},
                       Case{1370, 63, 1338}, Case{40, 63, {}}, Case{60, 63, 63}}) {
    EXPECT_EQ(scale_aids::ruler_label_start(c.at, 21, c.from, 1359), c.start) << c.at << " after " << c.from;
  }
}

TEST(ReferenceFigures, HangBelowTheirAnchor) {
  const Vec2 anchor{2.0, -1.0};
  const auto row = scale_aids::reference_figures(anchor);
  ASSERT_EQ(row.size(), 4u);
  EXPECT_EQ(row[0].label, "from above");
  EXPECT_EQ(row[1].label, "person 1.75 m");
  EXPECT_EQ(row[2].label, "small car 4.2 x 1.8 m");
  EXPECT_EQ(row[3].label, "medium tank 6 x 3 m");
  EXPECT_EQ(row[0].outlines.front().size(), 20u);
  for (const auto& f : row) {
    for (const auto& outline : f.outlines)
      for (const Vec2& p : outline) EXPECT_LE(p.y, anchor.y + 1e-9) << f.label;
    for (const auto& [c, r] : f.circles) EXPECT_LE(c.y + r, anchor.y + 1e-9) << f.label;
  }
  // The standing person's head touches the anchor's height.
  EXPECT_NEAR(row[1].circles[0].first.y + row[1].circles[0].second, anchor.y, 1e-9);

  EditorState empty{sim::Blueprint("empty")};
  EXPECT_EQ(figure_anchor(empty, std::nullopt), (Vec2{-3.0, -3.0}));
  EXPECT_EQ(figure_anchor(empty, Vec2{1.0, 2.0}), (Vec2{1.0, 2.0}));
  const EditorState casemate(sim::samples::casemate_tank());
  const auto bounds = casemate.bounds();
  ASSERT_TRUE(bounds);
  const Vec2 a = figure_anchor(casemate, std::nullopt);
  EXPECT_EQ(a.x, bounds->first.x);
  EXPECT_LE(a.y, bounds->first.y - 1.0);
}

TEST(Overlays, TheResizeNote) {
  ResizeView v;
  v.handle = SizeHandle::box(1, 0);
  v.lines = {{"1.200 m", "length", "0.900 m"}, {"0.300 m", "width", "0.300 m"}};
  v.figures = {{{"rounds of 'AP'", "holds 9 of 'AP'", 9.0}, 12.0}, {{"mass", "0.84 t", 0.84}, 0.5},
               {{"price", "300 cr", 300.0}, 300.0}};
  EXPECT_EQ(note_text(v), "length 1.200 m (was 0.900 m)\nholds 9 of 'AP' (\u22123)\n0.84 t (+0.3)\n300 cr");
  // A corner drives both sizes: the unchanged width is shown; a hold ends the note.
  v.handle = SizeHandle::box(1, 1);
  v.figures.clear();
  v.stop_note = "a warning";
  EXPECT_EQ(note_text(v), "length 1.200 m (was 0.900 m)\nwidth 0.300 m\nheld here: a warning (drag on to go past)");
  v.stopped = true;
  EXPECT_TRUE(note_text(v).ends_with("stops here: a warning"));
  v.stop_note.reset();
  v.past_note = "it is heavy";
  EXPECT_TRUE(note_text(v).ends_with("past: it is heavy"));
}

TEST(Overlays, SizeLabelsAndTheTypedBox) {
  sim::Blueprint d("one engine");
  d.add_rect(-2, -2, 2, 2);
  d.engines.push_back({"engine 1", {0.0, 0.0}, 0.0, 150000.0});
  d.tanks.push_back({"fuel tank 1", {1.0, 1.0}, 0.0, 0.9, 0.3});
  EditorState e(d);
  e.select_picked(Picked::of(Picked::Kind::Engine, 0));
  const auto engine = e.size_handles(100.0);
  ASSERT_TRUE(engine && !engine->labels.empty());
  EXPECT_EQ(size_label_text(e, engine->labels[0]), "150 kW");

  e.select_picked(Picked::of(Picked::Kind::Tank, 0));
  const auto handles = e.size_handles(100.0);
  ASSERT_TRUE(handles);
  std::vector<SizeDim> dims;
  for (const auto& l : handles->labels) dims.push_back(l.dim);
  ASSERT_EQ(dims, (std::vector<SizeDim>{SizeDim::Length, SizeDim::Width}));
  EXPECT_EQ(size_label_text(e, handles->labels[0]), "0.90 m");

  SizeUi ui;
  std::string status;
  ui.open(e, SizeDim::Length);
  ASSERT_TRUE(ui.edit);
  EXPECT_TRUE(size_box_current(e, ui, dims));
  ui.edit->text = "not a length";
  size_box_outcome(e, status, ui, BoxOutcome::Set, dims);
  ASSERT_TRUE(ui.edit && ui.edit->error);
  EXPECT_EQ(status, "Not set: " + *ui.edit->error);
  EXPECT_EQ(e.design.tanks[0].length, 0.9);
  // Tab sets the length and goes on to the width, and from there back.
  ui.edit->text = "1.2";
  size_box_outcome(e, status, ui, BoxOutcome::Next, dims);
  EXPECT_DOUBLE_EQ(e.design.tanks[0].length, 1.2);
  ASSERT_TRUE(ui.edit);
  EXPECT_EQ(ui.edit->dim, SizeDim::Width);
  size_box_outcome(e, status, ui, BoxOutcome::Next, dims);
  ASSERT_TRUE(ui.edit);
  EXPECT_EQ(ui.edit->dim, SizeDim::Length);
  EXPECT_TRUE(status.ends_with(": unchanged")) << status;
  size_box_outcome(e, status, ui, BoxOutcome::Cancel, dims);
  EXPECT_FALSE(ui.edit);
  // Another part selected: the box is no longer its.
  ui.open(e, SizeDim::Width);
  e.select_picked(Picked::of(Picked::Kind::Engine, 0));
  EXPECT_FALSE(size_box_current(e, ui, dims));

  EXPECT_EQ(size_box_caption("barrel length"), "Barrel length");
  EXPECT_EQ(size_box_hint(SizeDim::Power), "Kilowatts: 412, or a formula of parameters. Enter sets it.");
  // A label box touches its point on the side its direction points to.
  EXPECT_EQ(label_centre({100, 100}, {0, -3}, 40, 20), (Vec2{100, 90}));
  EXPECT_EQ(label_centre({100, 100}, {1, 0}, 40, 20), (Vec2{120, 100}));
  EXPECT_EQ(label_centre({100, 100}, {0, 0}, 40, 20), (Vec2{100, 100}));
}

TEST(Overlays, TheSelectionNote) {
  sim::Blueprint d("one engine");
  d.add_rect(-2, -2, 2, 2);
  d.engines.push_back({"engine 1", {0.25, -0.5}, 0.0, 150000.0});
  EditorState e(d);
  EXPECT_FALSE(selection_note(e));
  e.select_picked(Picked::of(Picked::Kind::Engine, 0));
  EXPECT_EQ(selection_note(e), "x 0.250, y -0.500 m");
  e.select_picked(std::nullopt);
  const auto corner = e.pick_armour({2.0, 2.0}, 0.05);
  ASSERT_TRUE(corner);
  e.click_armour(*corner, false);
  EXPECT_EQ(selection_note(e), "x 2.000, y 2.000 m");
  e.select_in_rect({-3, -3}, {3, 0}, false);
  EXPECT_EQ(selection_note(e), "1 line, 1 engine");
  EXPECT_EQ(radius_text(e, 0.25), "r 0.250 m");
}

// A gun slot's note is its place in its turret, in millimetres; once the hull
// is edited again with the slot still selected (its mount given another
// turret design), the slot has no place in the hull's frame and no note,
// rather than the note of its mount.
TEST(Overlays, TheNoteOfAGunSlot) {
  sim::Blueprint d = sim::samples::casemate_tank();
  ASSERT_FALSE(d.mounts.empty());
  ASSERT_FALSE(d.turrets[d.mounts[0].turret].guns.empty());
  d.turrets.push_back(d.turrets[d.mounts[0].turret]);
  EditorState e(d);
  ASSERT_TRUE(e.select_picked(Picked::gun(0, 0)));
  ASSERT_TRUE(e.scope.turret);
  const Vec2 slot = e.design.turrets[*e.scope.turret].guns[0].offset;
  EXPECT_EQ(selection_note(e), fmt::format("x {:.0f}, y {:.0f} mm", slot.x * 1000.0, slot.y * 1000.0));
  sim::Blueprint other = e.design;
  other.mounts[0].turret = static_cast<std::uint32_t>(other.turrets.size() - 1);
  e.commit(std::move(other));
  ASSERT_TRUE(e.scope.is_hull());
  ASSERT_TRUE(e.mount && e.gun);
  EXPECT_FALSE(selection_note(e)) << selection_note(e).value_or("");
  // The mount alone has its pivot's note.
  e.gun.reset();
  EXPECT_EQ(selection_note(e), fmt::format("x {:.3f}, y {:.3f} m", e.design.mounts[0].pivot.x,
                                           e.design.mounts[0].pivot.y));
}
