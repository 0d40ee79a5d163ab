// A turret made to turn on a hull drawn as a new player draws one: a
// 6 x 3.95 m rectangle painted solid, a mount in its middle with a ring of
// armour drawn round it as two circles, and the first gun, its barrel across
// the front edge. The Problems window's fixes free it where it rests, and
// the hull round it is cut away with "Clear the path for this range…" of
// the Mounts and guns window, for a degree and for a quarter turn each way.
// What the player reads is checked against what the compiler measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <fstream>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/drawings/motion_draw.hpp"
#include "client/editor/clear_plan.hpp"
#include "client/editor/services.hpp"
#include "client/selection/picked.hpp"
#include "sim/core/format.hpp"
#include "client/windows/problems.hpp"
#include "client/windows/problems_window.hpp"
#include "client/windows/stores.hpp"
#include "client/workplace/overlays.hpp"
#include "sim/armour/blueprint.hpp"
#include "sim/intake/design_file.hpp"
#include "sim/vehicle/barrels.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/crew/layout.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/unit/unit.hpp"
#include "sim/world/world.hpp"
#include "client/drive/drive_state.hpp"
#include "client/hud/hud_frame.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "tests/wait_until.hpp"

using namespace client;
using namespace client::app;
using sim::Vec2;

namespace turret_on_hull_test {

constexpr double degree = std::numbers::pi / 180.0;

std::string at(Vec2 p) { return fmt::format("at {} {}", p.x, p.y); }

bool drew(std::string_view text) { return drawn_text::find_glyphs(drawn_text::frame_glyphs(), text).has_value(); }

// The body of a designer window, or none while it is not drawn.
ImGuiWindow* body_of(std::string_view window) {
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (std::string_view(w->Name).find(fmt::format("designer_window_{}_", window)) != std::string_view::npos &&
        std::string_view(w->Name).find("/##body") != std::string_view::npos)
      return w;
  return nullptr;
}

// The wheel turned over a designer window's body until its foot shows.
void scroll_to_foot(app_test::AppFrames& f, std::string_view window) {
  const ImGuiWindow* body = body_of(window);
  if (!body) return;
  f.frame({client::PointerMove{body->Pos.x + body->Size.x * 0.5f, body->Pos.y + body->Size.y * 0.5f}});
  f.frame({client::WheelEvent{0.0f, -30.0f, {}}});
  f.frame();
}

// A click on the item of a designer window's body at `path` (ids pushed
// one inside the other), under the row number `row` (none: at the body's
// root), found as a player finds it:
// the pointer moved down the body's left edge until it is hovered, the
// wheel turned over the body when it is further down.
bool click_in_row(app_test::AppFrames& f, std::string_view window, std::optional<int> row,
                  std::initializer_list<const char*> path) {
  for (int page = 0; page < 12; ++page) {
    ImGuiWindow* body = body_of(window);
    if (!body) return false;
    ImGuiID item = row ? body->GetID(*row) : body->IDStack.back();
    for (const char* id : path) item = ImHashStr(id, 0, item);
    const ImVec2 pos = body->Pos, size = body->Size;
    for (float y = pos.y + 2.0f; y < pos.y + size.y; y += 3.0f) {
      f.frame({client::PointerMove{pos.x + 12.0f, y}});
      if (ImGui::GetCurrentContext()->HoveredId == item) {
        f.frame({client::ButtonEvent{client::Button::Primary, true, {}}});
        f.frame({client::ButtonEvent{client::Button::Primary, false, {}}});
        return true;
      }
    }
    f.frame({client::PointerMove{pos.x + size.x * 0.5f, pos.y + size.y * 0.5f}});
    f.frame({client::WheelEvent{0.0f, -6.0f, {}}});
    f.frame();
  }
  return false;
}

// Whether every line from `from` on, and every arc from `from_arc` on, has
// armour on one side and none on the other (a line inside an opening has
// none on either side).
bool lines_only_on_the_rim(const sim::Blueprint& d, std::size_t from, std::size_t from_arc = 0) {
  const sim::Hull hull = sim::blueprint::compile_shape(d.lines, d.arcs, d.paints, d.materials.materials);
  const auto one_side = [&](Vec2 mid, Vec2 n) {
    return (hull.material_at(mid + n).value == 0) != (hull.material_at(mid - n).value == 0);
  };
  for (std::size_t k = from; k < d.lines.size(); ++k) {
    const sim::StructLine& l = d.lines[k];
    const Vec2 along = l.b - l.a;
    const double length = sim::geom::length(along);
    if (length < 0.0008) continue;  // a line of the grid's crumbs: its probes would leave it
    if (!one_side((l.a + l.b) * 0.5, Vec2{-along.y, along.x} * (0.0003 / length))) return false;
  }
  for (std::size_t k = from_arc; k < d.arcs.size(); ++k) {
    const sim::StructArc& arc = d.arcs[k];
    const double t = arc.start + arc.sweep / 2.0;
    const Vec2 out{std::cos(t), std::sin(t)};
    // The arc's chords stand up to 0.1 mm inside its circle.
    if (!one_side(arc.center + out * (arc.radius - 0.00005), out * 0.0003)) return false;
  }
  return true;
}

// The regions bigger than crumbs of the arrangement's grid.
std::size_t regions(const sim::Blueprint& d) {
  const sim::Hull hull = sim::blueprint::compile_shape(d.lines, d.arcs, d.paints, d.materials.materials);
  std::size_t n = 0;
  for (std::size_t f = 1; f < hull.arrangement.faces.size(); ++f)
    if (hull.arrangement.faces[f].net_area > 1e-6) ++n;
  return n;
}

struct Turret : app_test::AppFrames {
  TavroselApp& a = *app;
  EditorState& e = app->editor;

  Vec2 screen_of(Vec2 w) { return workplace::to_screen(app->view, w); }

  // New, a 6 x 3.95 m rectangle typed in and painted, a mount in the
  // middle, a ring of two circles painted round its pivot and the first gun.
  void draw(double outer = 0.9, double inner = 0.8) {
    a.new_design();
    frame();
    run("0 tool Rectangle\n");
    const Vec2 first = screen_of({-3.0, 2.0});
    const Vec2 toward = screen_of({3.0, -2.0});
    run(fmt::format("0 move {} {}\n1 press\n1 release\n2 move {} {}\n3 text 6 x 3.95\n4 key Enter\n", first.x,
                    first.y, toward.x, toward.y));
    run("0 tool Paint\n0 at 0.5 0.5\n1 press\n1 release\n2 mods\n");
    run("0 place mount\n1 at 0 0.025\n2 press\n2 release\n3 mods\n");
    ASSERT_EQ(e.design.mounts.size(), 1u);
    // The mount's turret is the one being drawn: two circles round the
    // pivot, and the ring between them painted.
    const Vec2 pivot = e.design.mounts[0].pivot;
    run("0 tool Circle\n");
    for (const double r : {outer, inner})
      run(fmt::format("0 {}\n1 press\n2 {}\n3 release\n4 mods\n", at(pivot), at(pivot + Vec2{r, 0.0})));
    run(fmt::format("0 tool Paint\n0 {}\n1 press\n1 release\n2 mods\n", at(pivot + Vec2{0.0, (outer + inner) / 2})));
    a.designer.windows.layout.windows["mounts"].rect = {{1000, 40, 360, 770}};
    a.designer.windows.show("mounts");
    frame();
    ASSERT_TRUE(click_in_row(*this, "mounts", std::nullopt, {"Add gun"}));
    frame();
  }

  std::optional<int> row_of(std::uint8_t kind) {
    const auto& issues = e.compiled.vehicle.issues;
    for (std::size_t i = 0; i < issues.size(); ++i)
      if (issues[i].kind == kind) return static_cast<int>(i);
    return std::nullopt;
  }

  // The Problems window's Fix of the gun's slot in the ring, then of the
  // mount where it rests.
  void fix_at_rest() {
    ASSERT_TRUE(row_of(1) && row_of(windows::issue_kind::mount_at_rest));
    // Put by the player where it has room for every row and note: closed
    // first, as an open window stays where it stands.
    a.designer.windows.close("problems");
    frame();
    a.designer.windows.layout.windows["problems"].rect = {{380, 40, 600, 400}};
    a.designer.windows.show("problems");
    frame();
    ASSERT_TRUE(click_in_row(*this, "problems", row_of(1), {"cut_fix", "##button"}));
    EXPECT_EQ(a.status, "Fixed: the armour in the way was cut away");
    ASSERT_TRUE(row_of(windows::issue_kind::mount_at_rest));
    ASSERT_TRUE(click_in_row(*this, "problems", row_of(windows::issue_kind::mount_at_rest), {"cut_fix", "##button"}));
    frame();
  }

  // The range dragged out with the Traverse tool (the mount selected and
  // the Problems window put away), its ends `degrees` either way, then its
  // path cleared from the Mounts and guns window, as far as was asked by
  // the compiler's measure, and said so.
  void clear(double degrees) {
    a.designer.windows.close("problems");
    ASSERT_TRUE(e.select_picked(Picked::of(Picked::Kind::Mount, 0)));
    run("0 tool Traverse\n");
    const sim::Mount& m = e.design.mounts[0];
    const double r = sim::geom::length((*motion_draw::handles(e, 0, *e.motion_range(0)))[1] - m.pivot);
    for (const int end : {1, 0}) {
      const Vec2 from = (*motion_draw::handles(e, 0, *e.motion_range(0)))[end];
      const double t = m.rest_angle + (end == 1 ? degrees : -degrees) * degree;
      run(fmt::format("0 {}\n1 press\n2 {}\n3 release\n4 mods\n", at(from), at(m.pivot + Vec2{std::cos(t), std::sin(t)} * r)));
    }
    ASSERT_EQ(*e.motion_range(0), (MotionRange{degrees * degree, degrees * degree})) << a.status;
    const std::size_t before = e.design.lines.size(), arcs_before = e.design.arcs.size();
    ASSERT_TRUE(click_in_row(*this, "mounts", std::nullopt, {"Clear the path for this range…"}));
    // Worked out off the frame: the window says so until the cut is shown.
    scroll_to_foot(*this, "mounts");
    EXPECT_TRUE(drew("Working out the cut for this range") || drew("Cuts away "));
    ASSERT_TRUE(waiting::wait_until([&] { frame(); return e.known_clear_plan(0) != nullptr; }, std::chrono::minutes(2)));
    scroll_to_foot(*this, "mounts");
    EXPECT_TRUE(drew("Cuts away ")) << "no preview of the cut";
    const auto plan = e.known_clear_plan(0);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->blocking.empty());
    EXPECT_TRUE(plan->clears);
    ASSERT_TRUE(click_in_row(*this, "mounts", std::nullopt, {"Apply"}));
    const sim::Traverse& turn = e.compiled.vehicle.mounts[0].traverse;
    EXPECT_FALSE(turn.blocked);
    EXPECT_GE(turn.room_neg, degrees * degree - 1e-4);
    EXPECT_GE(turn.room_pos, degrees * degree - 1e-4);
    EXPECT_EQ(a.status, fmt::format("Path cleared: {} m² of armour cut away, it now turns {} (Undo puts it back)",
                                    sim::fixed(plan->cut_area, 2), editor::describe_traverse(turn)));
    EXPECT_TRUE(lines_only_on_the_rim(e.design, before, arcs_before));
  }
};

TEST(TurretOnHull, TheFixesFreeItAtRestAndTheClearedPathTurnsItAsFarAsAsked) {
  Turret f;
  f.draw();
  EditorState& e = f.e;
  TavroselApp& a = f.a;
  ASSERT_EQ(e.design.turrets.size(), 1u);
  ASSERT_EQ(e.design.turrets[0].arcs.size(), 2u);
  ASSERT_EQ(e.design.turrets[0].guns.size(), 1u);
  // The ring and the gun stand on armour: the barrel runs through the
  // ring's armour, and the whole turret overlaps the hull where it rests.
  f.fix_at_rest();
  const std::size_t drawn = e.design.lines.size();

  // Free where it rests, as the compiler measures it, and held by the hull
  // round it, the one problem left: the status says how far it turns, and
  // that its Fix moves it clear or the clear path cuts the hull away.
  const sim::Vehicle& fixed = e.compiled.vehicle;
  ASSERT_EQ(fixed.issues.size(), 1u);
  EXPECT_EQ(fixed.issues.front().kind, windows::issue_kind::hardly_turns);
  const sim::Traverse& rest = fixed.mounts[0].traverse;
  EXPECT_FALSE(rest.blocked);
  EXPECT_LT(rest.room_neg + rest.room_pos, degree);
  EXPECT_EQ(a.status, fmt::format("Fixed: the armour under '{}' at rest was cut away, but it turns only {}° in all: "
                                  "the hull round it holds it; its Fix moves it clear of the hull, or Clear the path "
                                  "for this range… in Mounts and guns cuts the hull away",
                                  e.design.mounts[0].name, sim::fixed((rest.room_neg + rest.room_pos) / degree, 2)));
  // The drawing stays one a player can edit: the ring and the slots came
  // out along their rim alone, no line and no region inside the opening
  // (the ring's armour is hundreds of trapezoids: cut one by one, they
  // left 290 lines and 211 regions of a simpler ring).
  EXPECT_TRUE(lines_only_on_the_rim(e.design, drawn));
  EXPECT_LE(regions(e.design), 4u);
  EXPECT_LT(e.compiled.face_count, 40u);

  // The problem says why it hardly turns and what cuts the hull away.
  f.frame();
  EXPECT_TRUE(drew("can hardly turn"));
  EXPECT_NE(fixed.issues.front().text.find("a turret turns only where the hull is cut away round it"),
            std::string::npos) << fixed.issues.front().text;

  // The range dragged out a degree either way and its path cleared; then a
  // quarter turn either way, after the first cut (its rim runs along the
  // lines the first cut drew).
  f.clear(1.0);
  f.clear(90.0);
  // The barrel, 3.6 m long, swept the whole front half of the hull.
  const sim::Hull hull = sim::blueprint::compile_shape(e.design.lines, e.design.arcs, e.design.paints,
                                                       e.design.materials.materials);
  EXPECT_EQ(hull.material_at({2.0, 1.0}).value, 0u);
  EXPECT_EQ(hull.material_at({1.0, -1.5}).value, 0u);
  EXPECT_NE(hull.material_at({-2.0, 1.0}).value, 0u);
}

// The turret of the issue a player met this with: its ring drawn as circles
// of 0.8 m and 0.7 m, so that the gun's recoil run reaches into it. The
// fixes the game offers, in the order it offers them (the rest fix, then
// the path cleared for a degree either way and for a quarter turn on the
// result), leave tens of lines and arcs, no line where nothing swept, a
// file a server reads, and the Problems window says nothing of its size.
// Drawn round the whole ring at each cut, a hair outside the last, with
// lines a fraction of a millimetre apart, they left 2,700 lines and a file
// of 440 kB, which no server admits.
TEST(TurretOnHull, TheFixesAndTwoClearedPathsLeaveADesignAServerReads) {
  Turret f;
  f.draw(0.8, 0.7);
  EditorState& e = f.e;
  const Vec2 pivot = e.design.mounts[0].pivot;
  const auto elements = [&] { return e.design.lines.size() + e.design.arcs.size(); };
  const auto file_bytes = [&] { return e.design.save_text()->size(); };
  ASSERT_EQ(e.design.lines.size(), 4u);
  f.fix_at_rest();
  // Held by the hull round it, the one problem left, which the paths cleared below mend.
  ASSERT_EQ(e.compiled.vehicle.issues.size(), 1u);
  EXPECT_EQ(e.compiled.vehicle.issues.front().kind, windows::issue_kind::hardly_turns);
  // Each circle of the ring an arc or two, the gun's slot a few lines.
  EXPECT_LE(elements(), 24u);
  f.clear(1.0);
  EXPECT_LE(elements(), 60u);
  const std::size_t lines_before = e.design.lines.size();
  f.clear(90.0);
  EXPECT_LE(elements(), 80u);
  // Nothing drawn where a quarter turn each way sweeps nothing: every line
  // the quarter turn added stands within the ring and the room its cut
  // keeps, or in front of the pivot but for the barrel's width (the two
  // lines across armour behind the ring, 3 m long, that a cut drew there).
  for (std::size_t k = lines_before; k < e.design.lines.size(); ++k)
    for (const Vec2 p : {e.design.lines[k].a, e.design.lines[k].b})
      EXPECT_TRUE(sim::geom::length(p - pivot) < 0.805 || p.x - pivot.x > -0.07) << k << ": " << p.x << ", " << p.y;
  // Read as a server reads a peer's design: its size, its counts and what
  // its outlines would cost to build.
  EXPECT_LT(file_bytes(), sim::design_file::max_text_bytes / 8);
  const auto admitted = sim::design_file::from_peer(*e.design.save_text());
  EXPECT_TRUE(admitted.has_value()) << admitted.error();
  const sim::Traverse& turn = e.compiled.vehicle.mounts[0].traverse;
  EXPECT_GE(std::min(turn.room_neg, turn.room_pos), 90.0 * degree - 1e-4);
  f.frame();
  EXPECT_FALSE(drew("too big to send to a server"));
}


// The rack the Problems window adds for the gun after its path was cleared
// for a quarter turn either way, and the rack moved by its typed position:
// whichever path narrows the turn, the status line says how far it now
// turns and what is in its way.
TEST(TurretOnHull, ARackAddedOrMovedNeverNarrowsTheTurnUnsaid) {
  Turret f;
  f.draw();
  EditorState& e = f.e;
  TavroselApp& a = f.a;
  f.fix_at_rest();
  f.clear(1.0);
  f.clear(90.0);
  const sim::Traverse cleared = e.compiled.vehicle.mounts[0].traverse;
  ASSERT_TRUE(e.design.racks.empty());
  // The Problems window's "Add a rack for it", clicked where it is drawn.
  a.designer.windows.close("problems");
  f.frame();
  a.designer.windows.layout.windows["problems"].rect = {{380, 40, 600, 500}};
  a.designer.windows.show("problems");
  f.frame();
  f.frame();
  const auto label = drawn_text::find_glyphs(drawn_text::frame_glyphs(), "Add a rack for it");
  ASSERT_TRUE(label) << "no rack fix offered";
  const float x = (label->front().x0 + label->back().x1) * 0.5f, y = (label->front().y0 + label->front().y1) * 0.5f;
  f.frame({client::PointerMove{x, y}});
  f.frame({client::ButtonEvent{client::Button::Primary, true, {}}});
  f.frame({client::ButtonEvent{client::Button::Primary, false, {}}});
  f.frame();
  ASSERT_EQ(e.design.racks.size(), 1u) << a.status;
  // The hull is solid but for what the cuts opened, all of it under the
  // barrel's quarter turns: no place is clear of the sweep, so the rack
  // narrows the turn, and the status line says so after the fix's words.
  const sim::Traverse& kept = e.compiled.vehicle.mounts[0].traverse;
  ASSERT_TRUE(editor::turns_less(cleared, kept));
  const std::string mount = e.compiled.vehicle.mounts[0].name;
  EXPECT_TRUE(a.status.starts_with("Fixed: Add 'rack 1'")) << a.status;
  EXPECT_TRUE(a.status.ends_with(fmt::format("; '{}' now turns {}: rack 'rack 1' stands in its way", mount,
                                             editor::describe_traverse(kept))))
      << a.status;

  // Its position typed: further ahead, where the barrel meets it sooner.
  const sim::Traverse first = kept;
  auto place = windows::stores::store_place(e.design, client::StoreKind::Rack, 0);
  ASSERT_TRUE(place);
  place->pos = Vec2{1.2, -1.2};
  ASSERT_TRUE(windows::stores::edit_store(e, client::StoreKind::Rack, 0, *place));
  e.end_interaction();
  f.frame();
  const sim::Traverse& moved = e.compiled.vehicle.mounts[0].traverse;
  ASSERT_TRUE(editor::turns_less(first, moved)) << editor::describe_traverse(moved);
  EXPECT_EQ(a.status, fmt::format("'{}' {}: rack 'rack 1' stands in its way", mount,
                                  moved.blocked ? "is now blocked at rest" : "now turns " + editor::describe_traverse(moved)));
  // Undone, it turns as far as before the move, and the undo says nothing of a turn.
  a.undo();
  f.frame();
  EXPECT_EQ(e.compiled.vehicle.mounts[0].traverse, first);
  EXPECT_EQ(a.status.find("now turns"), std::string::npos) << a.status;
}


// The tank of the player's trial: the path cleared a quarter turn either
// way, an engine and tracks, the crew seated by the game with the gunner
// and loader in the turret, and the driver's seat where the game put it,
// ahead of the turret just left of the barrel. The designer's note says the
// barrel at rest cuts the floor round it in two. In the drive, a driver
// right of the barrel with nowhere left to walk is told the gun blocks his
// way and what to do, and only then; driven with the gun aside, he takes
// his seat.
TEST(TurretOnHull, TheGunThatKeepsTheDriverFromHisSeatIsNamedInTheDesignerAndTheDrive) {
  Turret f;
  f.draw();
  EditorState& e = f.e;
  f.fix_at_rest();
  f.clear(1.0);
  f.clear(90.0);
  sim::Blueprint d = e.design;
  sim::Engine engine;
  engine.name = "engine";
  engine.pos = {-2.2, 0.0};
  engine.power = 300000.0;
  d.engines.push_back(engine);
  d.tracks.push_back(sim::Track{{-2.8, 2.3}, {2.8, 2.3}, 0.45});
  d.tracks.push_back(sim::Track{{-2.8, -2.25}, {2.8, -2.25}, 0.45});
  d.stations.clear();
  sim::crew::auto_place_stations(d);
  d = sim::contents::crewed_turrets(d, true);
  for (sim::CrewStation& s : d.stations)
    if (std::holds_alternative<sim::CrewRole::Driver>(s.role.value)) s.pos = {2.93, 0.22};
  ASSERT_TRUE(e.commit(d));
  const sim::Vehicle& v = e.compiled.vehicle;
  const sim::CrewLayout& l = sim::crew::layout(v);
  ASSERT_TRUE(l.crewed_floor(0)) << "the game seated nobody in the turret";
  std::string notes;
  for (const sim::CrewWarning& w : l.warnings) notes += w.issue.text + "\n";
  EXPECT_NE(notes.find("the driver's station: the " + v.barrels_name(0) +
                       " at rest cuts the floor round it in two: from the other side he gets to it only with the "
                       "turret turned"),
            std::string::npos)
      << notes;

  DriveState drive = DriveState::test_drive(v, std::nullopt);
  sim::Unit& u = drive.world->units[drive.shown_unit()];
  const std::string why = fmt::format("the {} blocks the driver's way: turn the turret", v.barrels_name(0));
  const auto told = [&] {
    const std::vector<hud_plate::Alarm> alarms = hud::collect_alarms(drive);
    return std::any_of(alarms.begin(), alarms.end(), [&](const hud_plate::Alarm& a) {
      return a.title == "THE DRIVER CANNOT GET TO THE CONTROLS" && a.text == why;
    });
  };
  const auto seated = [&] {
    return std::any_of(u.crew_members.begin(), u.crew_members.end(), [&](const sim::CrewMember& c) {
      return std::holds_alternative<sim::Task::Drive>(c.task.value) && u.at_post(c);
    });
  };
  // W held, the driver right of the barrel with nowhere left to walk, the
  // seat left of it: the gun ahead blocks his way, and the drive says so.
  drive.forward = true;
  drive.tick();
  ASSERT_NE(u.controls.throttle, 0.0);
  const auto driver = std::find_if(u.crew_members.begin(), u.crew_members.end(), [](const sim::CrewMember& c) {
    return std::holds_alternative<sim::CrewRole::Driver>(c.role.value);
  });
  ASSERT_NE(driver, u.crew_members.end());
  const auto stand = [&](sim::Vec2 at, double turret, bool walking) {
    driver->pos = at;
    driver->aboard.reset();
    driver->task = sim::Task{sim::Task::Drive{}};
    driver->goal = sim::crew::Goal{sim::crew::Goal::Point{*l.driver_spot}};
    driver->path.clear();
    driver->legs.clear();
    if (walking) driver->path.push_back(*l.driver_spot);
    u.mounts[0].angle = turret;
  };
  struct Case {
    const char* what;
    sim::Vec2 at;
    double turret;
    bool walking, blocked;
  };
  const Case cases[] = {
      {"the gun ahead across his way", {1.5, -1.0}, 2.0 * degree, false, true},
      {"the gun at rest across his way", {1.5, -1.0}, 0.0, false, true},
      {"still walking round it", {1.5, -1.0}, 2.0 * degree, true, false},
      {"the gun turned aside", {1.5, -1.0}, 80.0 * degree, false, false},
      {"on the seat's side of it", {1.5, 1.0}, -30.0 * degree, false, false},
  };
  for (const Case& c : cases) {
    stand(c.at, c.turret, c.walking);
    EXPECT_EQ(told(), c.blocked) << c.what;
    if (!c.blocked) {
      const std::vector<hud_plate::Alarm> alarms = hud::collect_alarms(drive);
      EXPECT_TRUE(std::any_of(alarms.begin(), alarms.end(), [](const hud_plate::Alarm& a) {
        return a.title == "The driver is on his way to the controls";
      })) << c.what;
    }
  }
  // Driven on with the gun aimed aside, he takes his seat.
  drive.aim = u.com() + sim::Vec2{40.0, 0.0}.rotated(u.pose.angle + 80.0 * degree);
  for (int i = 0; i < 60 * 60 && !seated(); ++i) drive.tick();
  EXPECT_TRUE(seated());
  EXPECT_FALSE(told());
}

}  // namespace turret_on_hull_test
