// What the Design canvas tells the player while the pointer works, through
// whole headless frames driven by event scripts: the Traverse tool's range
// as an end is dragged, the note beside a selection that is moved or
// turned, and the price of the part or armour under the pointer, read back
// from what the frame drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/editor/clear_plan.hpp"
#include "client/editor/services.hpp"
#include "sim/core/format.hpp"
#include "client/app/canvas.hpp"
#include "client/drawings/motion_draw.hpp"
#include "client/editor/costing.hpp"
#include "client/selection/part_kind.hpp"
#include "client/windows/motion.hpp"
#include "client/workplace/overlays.hpp"
#include "sim/vehicle/price.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"

using namespace client;
using namespace client::app;
using sim::Vec2;

namespace designer_canvas_test {

std::string at(Vec2 p) { return fmt::format("at {} {}", p.x, p.y); }

bool drew(std::string_view text) {
  return drawn_text::find_glyphs(drawn_text::frame_glyphs(), text).has_value();
}

TEST(DesignerCanvas, DraggingAnEndOfTheRangeOfMotionSaysTheRange) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  EditorState& e = a.editor;
  ASSERT_FALSE(e.design.mounts.empty());
  ASSERT_TRUE(e.select_picked(Picked::of(Picked::Kind::Mount, 0)));
  client::windows::motion::set_range(e, 0, client::windows::motion::range_of(60.0, 40.0, false));
  f.run("0 tool Traverse\n");
  f.frame();
  const auto ends = motion_draw::handles(e, 0, *e.motion_range(0));
  ASSERT_TRUE(ends);
  const sim::Mount& m = e.design.mounts[0];
  const double r = sim::geom::length((*ends)[1] - m.pivot);
  const auto around = [&](double degrees) {
    const double a = m.rest_angle + degrees * std::numbers::pi / 180.0;
    return m.pivot + Vec2{std::cos(a), std::sin(a)} * r;
  };
  // The left end, to a quarter turn from rest: the status follows the drag.
  f.run(fmt::format("0 {}\n1 press\n2 {}\n3 {}\n", at((*ends)[1]), at(around(75.0)), at(around(90.0))));
  EXPECT_EQ(a.status, "Range of motion: 90\u00B0 left, 40\u00B0 right");
  ASSERT_TRUE(a.tools.motion_end);
  f.run("0 release\n1 mods\n");
  EXPECT_FALSE(a.tools.motion_end);
  EXPECT_EQ(a.status, "Range of motion: 90\u00B0 left, 40\u00B0 right");
  // The right end, out to 125 degrees.
  f.frame();
  const auto moved = motion_draw::handles(e, 0, *e.motion_range(0));
  ASSERT_TRUE(moved);
  f.run(fmt::format("0 {}\n1 press\n2 {}\n3 release\n4 mods\n", at((*moved)[0]), at(around(-125.0))));
  EXPECT_EQ(a.status, "Range of motion: 90\u00B0 left, 125\u00B0 right");
  // Away from the ends the mounts follow the pointer and the status stays.
  f.run(fmt::format("0 {}\n1 press\n2 release\n3 mods\n", at(m.pivot + Vec2{0.05, 0.05})));
  EXPECT_EQ(a.status, "Range of motion: 90\u00B0 left, 125\u00B0 right");
}

// The handles label the range in whole degrees, as the status line of a
// drag does, never the long decimal a room can hold; a mount that turns all
// round keeps both handles, each labelled 180°.
TEST(DesignerCanvas, TheHandlesLabelTheRangeInWholeDegrees) {
  constexpr double degree = std::numbers::pi / 180.0;
  const struct {
    MotionRange range;
    std::vector<std::string> labels;  // as drawn, in any order
  } cases[] = {
      {{0.5, 117.85677002253885 * degree}, {"118°", "29°"}},
      {{0.014274767732526901 * degree, 90 * degree}, {"0°", "90°"}},
      {{std::numbers::pi, std::numbers::pi}, {"180°", "180°"}},
  };
  app_test::AppFrames f;
  EditorState& e = f.app->editor;
  ASSERT_TRUE(e.select_picked(Picked::of(Picked::Kind::Mount, 0)));
  f.run("0 tool Traverse\n");
  for (const auto& c : cases) {
    client::windows::motion::set_range(e, 0, c.range);
    f.frame();
    ASSERT_TRUE(motion_draw::handles(e, 0, c.range));
    std::vector<std::string> labels;
    for (const drawn_text::Run& run : drawn_text::runs())
      if (run.colour == IM_COL32(120, 200, 255, 255)) labels.push_back(run.text);
    std::ranges::sort(labels);
    std::vector<std::string> want = c.labels;
    std::ranges::sort(want);
    EXPECT_EQ(labels, want) << c.labels[0];
  }
}

// A turret's range dragged wider than its armour lets it turn, then the path
// cleared from the Mounts and guns window: the preview says what it cuts,
// Apply cuts it in one step and the turret turns as far as was asked.
TEST(DesignerCanvas, ClearingThePathOfADraggedRangeCutsTheArmourInTheWay) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  EditorState& e = a.editor;
  ASSERT_TRUE(e.select_picked(Picked::of(Picked::Kind::Mount, 0)));
  a.designer.windows.layout.windows["mounts"].rect = {{1000, 40, 360, 770}};
  a.designer.windows.show("mounts");
  const sim::Traverse free = e.compiled.vehicle.mounts[0].traverse;
  ASSERT_FALSE(free.full_circle);
  f.run("0 tool Traverse\n");
  f.frame();
  const auto ends = motion_draw::handles(e, 0, *e.motion_range(0));
  ASSERT_TRUE(ends);
  const sim::Mount& m = e.design.mounts[0];
  const double r = sim::geom::length((*ends)[1] - m.pivot);
  const double wanted = std::round(free.room_pos * 180.0 / std::numbers::pi) + 20.0;
  const double t = m.rest_angle + wanted * std::numbers::pi / 180.0;
  f.run(fmt::format("0 {}\n1 press\n2 {}\n3 release\n4 mods\n", at((*ends)[1]),
                    at(m.pivot + Vec2{std::cos(t), std::sin(t)} * r)));
  ASSERT_TRUE(a.status.starts_with(fmt::format("Range of motion: {}\u00B0 left", wanted))) << a.status;

  // The range's section is at the foot of the window: the wheel over it scrolls down.
  f.frame({client::PointerMove{1180.0f, 425.0f}});
  f.frame({client::WheelEvent{0.0f, -30.0f, {}}});
  f.frame();
  ASSERT_TRUE(app_test::click_in_window(f, "mounts", "Clear the path for this range\u2026"));
  EXPECT_EQ(a.tools.clearing_path, 0u);
  // The preview opens below it.
  f.frame({client::PointerMove{1180.0f, 425.0f}});
  f.frame({client::WheelEvent{0.0f, -30.0f, {}}});
  f.frame();
  EXPECT_TRUE(drew("Cuts away ")) << "no preview of the cut";
  const std::size_t steps = e.undo_stack.size();
  const auto shown = e.known_clear_plan(0);
  ASSERT_TRUE(shown);
  const double area = shown->cut_area;
  ASSERT_TRUE(app_test::click_in_window(f, "mounts", "Apply"));
  // The status says how far the design turns now, as the compiler measures it.
  EXPECT_EQ(a.status, fmt::format("Path cleared: {} m\u00B2 of armour cut away, it now turns {} (Undo puts it back)",
                                  sim::fixed(area, 2),
                                  client::editor::describe_traverse(e.compiled.vehicle.mounts[0].traverse)));
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  EXPECT_GE(e.compiled.vehicle.mounts[0].traverse.room_pos, (wanted - 0.5) * std::numbers::pi / 180.0);
  f.frame();
  EXPECT_TRUE(drew("Path cleared: "));
}

TEST(DesignerCanvas, TheNoteBesideADraggedSelectionSaysHowFarItWent) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  EditorState& e = a.editor;
  f.frame();
  // A box over the rear of the hull.
  f.run("0 at -3.4 -1.9\n1 press\n2 at -2.1 0\n3 at -0.8 1.9\n4 release\n5 mods\n");
  ASSERT_TRUE(e.selection_live());
  const std::optional<std::string> still = workplace::selection_note(e);
  ASSERT_TRUE(still);
  EXPECT_EQ(*still, *e.selection_summary());

  // Dragged by its body half a metre back, the button still down.
  const Vec2 grab = e.design.engines[0].pos;
  ASSERT_TRUE(e.is_selected_at(grab, 0.05));
  f.run(fmt::format("0 {}\n1 press\n2 {}\n3 {}\n", at(grab), at(grab + Vec2{-0.25, 0.0}),
                    at(grab + Vec2{-0.5, 0.0})));
  ASSERT_TRUE(e.sel_drag);
  EXPECT_EQ(workplace::selection_note(e), "moved x -0.500, y 0.000 m");
  EXPECT_TRUE(drew("moved x -0.500, y 0.000 m"));
  f.run("0 release\n1 mods\n");
  EXPECT_EQ(a.status, "Moved");
  EXPECT_EQ(workplace::selection_note(e), *e.selection_summary());

  // Turned a quarter by the knob.
  const auto g = e.gizmo(a.view.ppm);
  ASSERT_TRUE(g && g->turns);
  const Vec2 arm = g->knob - g->origin;
  const auto turned = [&](double degrees) {
    const double t = degrees * std::numbers::pi / 180.0;
    return g->origin + Vec2{arm.x * std::cos(t) - arm.y * std::sin(t), arm.x * std::sin(t) + arm.y * std::cos(t)};
  };
  f.run(fmt::format("0 {}\n1 press\n2 {}\n3 {}\n", at(g->knob), at(turned(45.0)), at(turned(90.0))));
  ASSERT_TRUE(e.sel_drag);
  EXPECT_EQ(workplace::selection_note(e), "turned 90.0\u00B0");
  EXPECT_TRUE(drew("turned 90.0\u00B0"));
  f.run("0 down Escape\n1 up Escape\n2 release\n3 mods\n");
  EXPECT_FALSE(e.sel_drag);
}

// The label the canvas shows and draws under the pointer at world point p.
std::optional<std::string> label_at(app_test::AppFrames& f, Vec2 p) {
  f.run(fmt::format("0 {}\n1 {}\n", at(p), at(p)));
  const auto& label = f.app->tools.price_label;
  if (!label) return std::nullopt;
  EXPECT_TRUE(drew(label->first)) << label->first;
  return label->first;
}

std::string priced(const std::pair<std::string, double>& price) {
  return fmt::format("{}: {} cr", price.first, sim::cost::thousands(price.second));
}

TEST(DesignerCanvas, ThePartOrArmourUnderThePointerShowsItsPrice) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  EditorState& e = a.editor;
  f.frame();
  ASSERT_TRUE(a.price.breakdown);
  const auto& items = a.price.breakdown->items;
  const double r = 9.0 / a.view.ppm;

  // An engine, with what part_price makes of it.
  const Vec2 engine = e.design.engines[0].pos;
  ASSERT_EQ(e.pick(engine, r), Picked::of(Picked::Kind::Engine, 0));
  const auto engine_price = costing::part_price(e, items, Picked::of(Picked::Kind::Engine, 0));
  ASSERT_TRUE(engine_price);
  EXPECT_EQ(label_at(f, engine), priced(*engine_price));

  // A crew station costs its 400 credits.
  ASSERT_FALSE(e.design.stations.empty());
  const auto station = part_kind::anchor(PartKind::Station, e.design, Scope::hull(), 0);
  ASSERT_TRUE(station);
  ASSERT_EQ(e.pick(*station, r), Picked::of(Picked::Kind::Station, 0));
  const auto crew = label_at(f, *station);
  ASSERT_TRUE(crew);
  EXPECT_TRUE(crew->ends_with(": one of the crew: 400 cr")) << *crew;

  // Not with a drawing tool, nor while a box is dragged out.
  f.run("0 tool Line\n");
  EXPECT_FALSE(label_at(f, engine));
  f.run("0 tool Select\n");
  const Vec2 outside = workplace::to_world(a.view, {a.canvas_rect.x0 + 300.0, a.canvas_rect.y0 + 40.0});
  ASSERT_FALSE(e.pick(outside, r));
  f.run(fmt::format("0 {}\n1 press\n2 {}\n3 {}\n", at(outside), at(outside + Vec2{0.5, -0.5}), at(engine)));
  ASSERT_TRUE(a.tools.box_select);
  EXPECT_FALSE(a.tools.price_label);
  f.run("0 release\n1 mods\n");

  // Editing a turret: its own mount is not priced as a part.
  ASSERT_TRUE(e.select_picked(Picked::of(Picked::Kind::Mount, 0)));
  ASSERT_TRUE(e.scope.turret);
  const auto turret = label_at(f, e.design.mounts[0].pivot);
  EXPECT_FALSE(turret && turret->starts_with("mount '")) << turret.value_or("");

  // A plate with nothing on it: the region's price, and none off the armour.
  sim::Blueprint plate("plate");
  plate.add_rect(-2, -1, 2, 1);
  plate.paints.push_back({{0.0, 0.0}, sim::MaterialId{1}});
  a.replace_design(std::move(plate));
  a.fit_view_requested = true;
  f.frame();
  const auto region = costing::region_price_at(e, {0.5, 0.3});
  ASSERT_TRUE(region);
  EXPECT_EQ(label_at(f, {0.5, 0.3}), priced(*region));
  EXPECT_FALSE(label_at(f, {2.3, 0.0}));
  EXPECT_TRUE(a.pointer);
}

// "full circle" in Mounts and guns unticks: the range becomes 179° each
// way, which the fields then show and the box no longer holds, where the
// 180° each way beside a full circle added up to one again.
TEST(DesignerCanvas, TheFullCircleBoxUnticks) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  EditorState& e = a.editor;
  ASSERT_TRUE(e.select_picked(Picked::of(Picked::Kind::Mount, 0)));
  a.designer.windows.layout.windows["mounts"].rect = {{1000, 40, 360, 770}};
  a.designer.windows.show("mounts");
  for (int i = 0; i < 3; ++i) f.frame();
  ASSERT_TRUE(e.mount) << a.status;
  client::windows::motion::set_range(e, 0, client::MotionRange{std::numbers::pi, std::numbers::pi});
  f.frame();
  ASSERT_TRUE(e.mount) << a.status;
  // A click on the box, left of its label (the last "full circle" drawn,
  // after the traverse line's), with the range's section in sight.
  const auto click_box = [&] {
    std::optional<drawn_text::Glyph> first;
    for (float scroll = 0.0f; scroll <= 1200.0f && !first; scroll += 150.0f) {
      a.designer.windows.scroll = client::windows::DesignerWindows::Scroll{"mounts", scroll, 8};
      for (int i = 0; i < 10; ++i) f.frame();
      ImGuiWindow* body = app_test::designer_body("mounts");
      if (!body) continue;
      std::vector<drawn_text::Glyph> rest = drawn_text::glyphs(*body->DrawList);
      while (const auto found = drawn_text::find_glyphs(rest, "full circle")) {
        first = found->front();
        const auto after = std::ranges::find_if(rest, [&](const drawn_text::Glyph& g) {
          return g.x0 == found->back().x0 && g.y0 == found->back().y0 && g.c == found->back().c;
        });
        rest.erase(rest.begin(), after + 1);
      }
    }
    ASSERT_TRUE(first) << "no full circle box";
    f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", first->x0 - 10.0f, (first->y0 + first->y1) / 2));
    f.frame();
  };
  click_box();
  const auto range = client::windows::motion::shown_range(e, 0);
  ASSERT_TRUE(range);
  EXPECT_NEAR(range->ccw * 180.0 / std::numbers::pi, 179.0, 1e-9);
  EXPECT_NEAR(range->cw * 180.0 / std::numbers::pi, 179.0, 1e-9);
  // Ticked again, it is a full circle once more.
  click_box();
  EXPECT_EQ(*client::windows::motion::shown_range(e, 0), (client::MotionRange{std::numbers::pi, std::numbers::pi}));
}


}  // namespace designer_canvas_test
