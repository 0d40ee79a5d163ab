// What a re-solve carries and what an edit costs, on the player's path: a
// hull drawn with the Rectangle tool, its wheels or tracks fixed into wells
// the Fix cuts, its length then driven by a parameter; the casemate's inner
// line stretched through its outer walls by a typed dimension.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "client/editor/losses.hpp"
#include "client/editor/rectangle.hpp"
#include "client/editor/units.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/intake/design_fixes.hpp"
#include "sim/armour/blueprint.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client {
namespace {

using sim::Vec2;

// A 6 x 3 m hull typed into the Rectangle tool, its walls 0.1 m thick by
// an offset, painted; running gear laid by `lay`, then every problem the
// Fix repairs repaired as Fix all does (the wells cut round the wheels,
// the runs cut for the tracks); its length then given to parameter p1.
template <class Lay>
EditorState walled_rectangle(Lay lay) {
  EditorState e(sim::Blueprint("rectangle"));
  RectangleRequest box;
  box.corners = {Vec2{-3, -1.5}, {3, -1.5}, {3, 1.5}, {-3, 1.5}};
  box.typed = std::pair{std::string("6"), std::string("3")};
  EXPECT_TRUE(e.add_rectangle(box));
  e.select_all();
  EXPECT_TRUE(e.offset_selection("0.1"));
  e.selection = Selection{};
  e.paint({-2.95, 0.0}, sim::MaterialId{1});
  e.symmetry = true;
  lay(e);
  e.symmetry = false;
  for (int k = 0; k < 20 && !e.compiled.vehicle.issues.empty(); ++k) {
    sim::Blueprint d = e.design;
    bool fixed = false;
    for (const sim::Issue& i : e.compiled.vehicle.issues)
      if ((fixed = sim::blueprint::fix(d, i))) break;
    if (!fixed) break;
    e.commit(std::move(d));
  }
  for (const sim::Issue& i : e.compiled.vehicle.issues) EXPECT_NE(i.kind, 33) << i.text;  // no wheel in armour
  for (const sim::Issue& i : e.compiled.vehicle.issues) EXPECT_NE(i.kind, 9) << i.text;   // no track in armour
  const std::size_t p = e.add_parameter();
  EXPECT_TRUE(e.set_parameter(p, "p1", "6"));
  EXPECT_TRUE(e.set_dimension_value(0, "p1"));
  e.edit_note.reset();
  return e;
}

// The problems by their checks and subjects, their numbers aside.
std::vector<std::pair<std::uint8_t, sim::Subject>> problems(const EditorState& e) {
  return editor::facts_of(e.compiled.vehicle).problems;
}

// The armour of the hull and of the turrets on their mounts worked out from
// the trapezoids that fill its faces (the account reads the faces' net
// areas): 2 m tall at each material's density.
double quads_kg(const sim::Vehicle& v) {
  const auto of = [](const sim::Hull& h) {
    double kg = 0.0;
    for (const auto& [quad, material] : sim::solid_quads(h)) {
      double twice = 0.0;
      for (std::size_t k = 0; k < 4; ++k) twice += sim::geom::cross(quad[k], quad[(k + 1) % 4]);
      kg += std::fabs(twice) * h.table.materials[material.value].density;  // half the sum, 2 m tall
    }
    return kg;
  };
  double kg = of(v.hull);
  for (const sim::CompiledMount& m : v.mounts) kg += of(m.hull);
  return kg;
}

// Every line of the design with both ends within 1 mm of x.
std::size_t lines_at(const sim::Blueprint& d, double x) {
  std::size_t n = 0;
  for (const sim::StructLine& l : d.lines)
    if (std::fabs(l.a.x - x) < 0.001 && std::fabs(l.b.x - x) < 0.001) ++n;
  return n;
}

TEST(EditLosses, WheelsGrownWithTheirWallKeepTheirWells) {
  EditorState e = walled_rectangle([](EditorState& s) {
    for (const double x : {-2.0, 0.0, 2.0}) s.add_wheel({x, 1.45}, 0.8, 0.3);
  });
  ASSERT_EQ(e.design.wheels.size(), 6u);
  // Six wheels under the hull's 21 t carry too little: that problem stays, and no other comes.
  const auto was = problems(e);
  const auto said = e.set_parameter(0, "p1", "6.5");
  ASSERT_TRUE(said) << said.error();
  EXPECT_EQ(*said, "6 wheels and 12 cut lines follow the walls");
  EXPECT_EQ(problems(e), was);
  EXPECT_FALSE(e.edit_note) << *e.edit_note;
  // Each well's two sides stand 0.5 mm off its wheel's ends (grown with
  // it), on both sides of the hull.
  for (const sim::Wheel& w : e.design.wheels) {
    EXPECT_NEAR(w.diameter, 0.8 * 6.5 / 6.0, 1e-9);
    EXPECT_EQ(lines_at(e.design, w.pos.x - w.diameter / 2 - 0.0005), 2u) << w.pos.x;
    EXPECT_EQ(lines_at(e.design, w.pos.x + w.diameter / 2 + 0.0005), 2u) << w.pos.x;
  }
}

TEST(EditLosses, TracksKeepTheRunsCutForThem) {
  EditorState e = walled_rectangle([](EditorState& s) { s.add_track({-2.5, 1.45}, {2.5, 1.45}, 0.45); });
  ASSERT_EQ(e.design.tracks.size(), 2u);
  const auto was = problems(e);
  for (const char* length : {"6.5", "7"}) {
    SCOPED_TRACE(length);
    const auto said = e.set_parameter(0, "p1", length);
    ASSERT_TRUE(said) << said.error();
    EXPECT_EQ(*said, "2 tracks and 4 cut lines follow the walls");
    EXPECT_EQ(problems(e), was);
    EXPECT_FALSE(e.edit_note) << *e.edit_note;
    // The ends of each run, on both sides of the hull.
    for (const sim::Track& t : e.design.tracks) {
      EXPECT_EQ(lines_at(e.design, t.a.x - 0.0005), 2u);
      EXPECT_EQ(lines_at(e.design, t.b.x + 0.0005), 2u);
    }
  }
}

TEST(EditLosses, ADimensionThroughTheOuterWallsSaysWhatItLost) {
  EditorState e(blueprint(Sample::CasemateTank));
  // The casemate's inner bottom line, 5.9 m from x = -2.95 to 2.95.
  ASSERT_GE(e.design.lines.size(), 7u);
  const sim::StructLine inner = e.design.lines[6];
  ASSERT_NEAR(sim::geom::length(inner.b - inner.a), 5.9, 1e-9);
  sim::Blueprint d = e.design;
  d.add_door(sim::Door("rear", {-2.975, 0.5}, std::numbers::pi / 2.0, 0.6));
  d.add_door(sim::Door("side", {-2.0, -1.475}, 0.0, 0.6));
  ASSERT_TRUE(e.commit(std::move(d)));
  ASSERT_TRUE(e.compiled.vehicle.issues.empty());
  const sim::Blueprint before = e.design;
  const auto index = e.add_dimension(sim::Measure{sim::Measure::Length{inner.id}}, {0.0, -1.2});
  ASSERT_TRUE(index) << index.error();
  e.edit_note.reset();
  const double armour = quads_kg(e.compiled.vehicle);
  ASSERT_TRUE(e.set_dimension_value(*index, "6.5"));
  const double lost = armour - quads_kg(e.compiled.vehicle);
  EXPECT_GT(lost, 5000.0);
  ASSERT_TRUE(e.edit_note);
  // The crew's stations too: the driver's room is split off, and the
  // stations stand where the split paint left no armour round them.
  EXPECT_EQ(*e.edit_note, fmt::format("{} of armour lost, 1 door off its wall, 1 track off the hull, the driver's "
                                      "station is cut off from the rest of the crew, 4 crew stations are in the open: "
                                      "Undo brings it back",
                                      units::mass_text(lost)));
  // Undo brings it back: the design, its armour and no problem.
  ASSERT_TRUE(e.undo());
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.design, before);
  EXPECT_NEAR(quads_kg(e.compiled.vehicle), armour, 1e-6);
}

TEST(EditLosses, WhatIsLostIsSaidAndWhatWasThereBeforeIsNot) {
  using S = sim::Subject;
  const auto facts = [](double kg, std::vector<std::pair<std::uint8_t, S>> problems, std::size_t issues,
                          std::vector<editor::CrewNote> crew = {}) {
    return editor::EditFacts{kg, std::move(problems), issues, std::move(crew), {}};
  };
  const editor::CrewNote driver_open{50, "the driver's station is in the open: nothing protects it from the left", true},
      gunner_open{50, "the station of the gunner of 'main' is in the open: nothing protects it from the front", true},
      loader_cut{23, "the station of the loader of 'main' is cut off from the rest of the crew: there is no way between them",
                 true},
      hint{59, "the gunner of 'main' sits in the hull, but turret 'main' has room for him", true},
      breech{24, "nobody can reach the breech of the 75 mm gun: it cannot be loaded", false};
  const S door0{S::Door{0}}, door1{S::Door{1}}, track1{S::Track{1}}, wheel0{S::Wheel{0}}, rack0{S::Rack{0}};
  struct Case {
    editor::EditFacts before, after;
    const char* said;
  };
  const Case cases[] = {
      {facts(20000, {}, 0), facts(20000, {}, 0), ""},
      {facts(20000, {}, 0), facts(19900, {}, 0), ""},  // half a percent: the edit's own doing
      {facts(20000, {}, 0), facts(9100, {}, 0), "10.90 t of armour lost: Undo brings it back"},
      {facts(20000, {}, 0), facts(21000, {{46, door0}}, 1), "1 door off its wall: Undo brings it back"},
      // A door already off its wall is not new; a second one is.
      {facts(100, {{46, door0}}, 1), facts(100, {{46, door0}, {46, door1}}, 2),
       "1 door off its wall: Undo brings it back"},
      {facts(100, {}, 0), facts(100, {{9, rack0}, {66, track1}, {66, wheel0}, {44, S{}}}, 1),
       "1 track off the hull, 1 wheel off the hull, 1 new problem, 1 new warning: Undo brings it back"},
      {facts(3000, {{9, rack0}}, 1), facts(1500, {}, 0), "1,500 kg of armour lost: Undo brings it back"},
      // A hull grown a little gains armour without a word; a wall drawn
      // thick nearly doubles it.
      {facts(20000, {}, 0), facts(22000, {}, 0), ""},
      {facts(20000, {}, 0), facts(39000, {}, 0), "19.00 t of armour added: Undo brings it back"},
      // A hull the edit left with no armour says what it lost with it; one
      // not painted yet lost nothing.
      {facts(15600, {}, 0), facts(0, {{67, S{}}}, 1),
       "the hull has no armour (15.60 t of armour lost): Undo brings it back"},
      {facts(0, {}, 0), facts(0, {{67, S{}}}, 1), ""},
      {facts(8000, {}, 0), facts(8000, {{9, S{S::Track{0}}}, {9, track1}}, 2), "2 tracks in armour: Undo brings it back"},
      // The crew's warnings, the hints left out, the stations of one wording counted together.
      {facts(100, {}, 0), facts(100, {}, 0, {driver_open}), "the driver's station is in the open: Undo brings it back"},
      {facts(100, {}, 0, {driver_open}), facts(100, {}, 0, {driver_open, hint}), ""},
      {facts(100, {}, 0), facts(100, {}, 0, {driver_open, gunner_open, loader_cut, breech}),
       "2 crew stations are in the open, the station of the loader of 'main' is cut off from the rest of the crew, nobody "
       "can reach the breech of the 75 mm gun: Undo brings it back"},
  };
  for (const Case& c : cases) EXPECT_EQ(editor::losses(c.before, c.after), c.said);
  // In few words: the first thing and how many more.
  EXPECT_EQ(editor::losses_shorter(cases[5].before, cases[5].after),
            "1 track off the hull and 3 more: Undo brings it back");
  EXPECT_EQ(editor::losses_shorter(cases[2].before, cases[2].after), "10.90 t of armour lost: Undo brings it back");
  EXPECT_EQ(editor::losses_shorter(cases[0].before, cases[0].after), "");
  EXPECT_EQ(editor::losses_shorter(cases[9].before, cases[9].after), "the hull has no armour: Undo brings it back");
}

TEST(EditLosses, TheCrewMovedIsSaidWhereTheEditMovedIt) {
  using Seat = editor::CrewSeat;
  const Seat driver{"driver", std::nullopt, {1.0, 0.5}, std::nullopt},
      commander{"commander", std::nullopt, {0.0, -0.5}, std::nullopt},
      placed_gunner{"gunner of 'main'", std::nullopt, {0.5, 0.0}, Vec2{0.5, 0.0}},
      turret_loader{"loader of 'main'", 0u, {-0.2, 0.3}, std::nullopt};
  const auto moved = [](Seat s, Vec2 by, std::optional<Vec2> placed_by = {}) {
    s.at = s.at + by;
    if (placed_by) s.placed = *s.placed + *placed_by;
    return s;
  };
  struct Case {
    std::vector<Seat> before, after;
    const char* said;
  };
  const Case cases[] = {
      {{driver, commander}, {driver, commander}, ""},
      // Under a metre is the layout choosing its spots afresh.
      {{driver, commander}, {moved(driver, {0.9, 0.0}), commander}, ""},
      {{driver, commander}, {moved(driver, {0.0, -2.2}), commander}, "the driver moves 2.200 m"},
      {{driver, commander}, {moved(driver, {1.2, 0.0}), moved(commander, {0.0, 1.6})},
       "the driver and the commander move (up to 1.600 m)"},
      {{driver, commander, turret_loader},
       {moved(driver, {1.2, 0.0}), moved(commander, {0.0, 1.6}), moved(turret_loader, {0.0, -1.1})},
       "3 of the crew move (up to 1.600 m)"},
      // A station the player moved is his own doing.
      {{placed_gunner}, {moved(placed_gunner, {1.5, 0.0}, Vec2{1.5, 0.0})}, ""},
      // One the layout moved off its place is the edit's.
      {{placed_gunner}, {moved(placed_gunner, {1.5, 0.0})}, "the gunner of 'main' moves 1.500 m"},
      // Another crew: nothing to compare.
      {{driver, commander}, {commander, moved(driver, {3.0, 0.0})}, ""},
      {{driver}, {driver, commander}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(editor::crew_moves(c.before, c.after), c.said);
}

}  // namespace
}  // namespace client
