/*
 * Prints how a rectangular hull with an inner outline and tracks changes when the parameter tied
 * to one of its dimensions goes from 6 to 6.5. For each case, hull() builds and repairs the
 * design, dump() prints it, the parameter is raised, and dump() prints it again. Expectations
 * cover only the building steps; the outcome of the change is printed, not checked.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <fmt/format.h>
#include "client/editor/editor_state.hpp"
#include "client/editor/losses.hpp"
#include "client/editor/rectangle.hpp"
#include "client/editor/units.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/intake/design_fixes.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/armour/blueprint.hpp"

namespace client {
namespace {
using sim::Vec2;

void dump(const char* what, const EditorState& e) {
  const auto& v = e.compiled.vehicle;
  fmt::print("== {}: mass {:.1f} kg, armour net {:.1f}\n", what, v.full_mass.mass, sim::armour_kg(v.hull));
  for (const auto& i : v.issues) fmt::print("  issue {} {}\n", i.kind, i.text);
  for (const auto& i : v.warnings) fmt::print("  warning {} {}\n", i.kind, i.text);
  for (std::size_t k = 0; k < e.design.lines.size(); ++k) {
    const auto& l = e.design.lines[k];
    fmt::print("  line {} id {} ({:.4f},{:.4f})-({:.4f},{:.4f})\n", k, l.id, l.a.x, l.a.y, l.b.x, l.b.y);
  }
  for (const auto& t : e.design.tracks) fmt::print("  track ({:.4f},{:.4f})-({:.4f},{:.4f})\n", t.a.x, t.a.y, t.b.x, t.b.y);
}

// `off` is the gap between the two outlines: at 0.1 the inner corners lie at x = ±2.9, y = ±1.4.
// `apart` draws the inner outline as its own rectangle instead of offsetting the first.
EditorState hull(double off, Vec2 ta, Vec2 tb, bool apart) {
  EditorState e(sim::Blueprint("rectangle"));
  RectangleRequest box;
  box.corners = {Vec2{-3, -1.5}, {3, -1.5}, {3, 1.5}, {-3, 1.5}};
  box.typed = std::pair{std::string("6"), std::string("3")};
  EXPECT_TRUE(e.add_rectangle(box));
  if (apart) {
    RectangleRequest in;
    in.corners = {Vec2{-3 + off, -1.5 + off}, {3 - off, -1.5 + off}, {3 - off, 1.5 - off}, {-3 + off, 1.5 - off}};
    EXPECT_TRUE(e.add_rectangle(in));
  } else {
    e.select_all();
    EXPECT_TRUE(e.offset_selection(fmt::format("{}", off)));
  }
  e.selection = Selection{};
  // Halfway across the gap: with `off` 0.1 this is x = -2.95, between the walls at -3 and -2.9.
  e.paint({-3 + off / 2, 0.0}, sim::MaterialId{1});
  e.symmetry = true;
  e.add_track(ta, tb, 0.45);
  e.symmetry = false;
  // Commits one fix per round, since a commit can change the issue list being walked. Stops when
  // no issue is left, none can be fixed, or after 20 rounds.
  for (int k = 0; k < 20 && !e.compiled.vehicle.issues.empty(); ++k) {
    sim::Blueprint d = e.design;
    bool fixed = false;
    for (const sim::Issue& i : e.compiled.vehicle.issues)
      if ((fixed = sim::blueprint::fix(d, i))) break;
    if (!fixed) break;
    e.commit(std::move(d));
  }
  const std::size_t p = e.add_parameter();
  // Equal to the rectangle's length, so tying the dimension to it asks for no new size.
  EXPECT_TRUE(e.set_parameter(p, "p1", "6"));
  EXPECT_TRUE(e.set_dimension_value(0, "p1"));
  // Cleared so that a note printed later comes from the change to 6.5.
  e.edit_note.reset();
  return e;
}

TEST(Scratch, Cases) {
  struct C { const char* name; double off; Vec2 a, b; bool apart; };
  // Tracks at y = 1.45 run midway between walls at 1.4 and 1.5.
  for (const C& c : {C{"offset .1 track 2.5", 0.1, {-2.5, 1.45}, {2.5, 1.45}, false},
                     C{"offset .1 track 2.7", 0.1, {-2.7, 1.45}, {2.7, 1.45}, false},
                     C{"offset .1 corner", 0.1, {-3, 1.5}, {3, 1.5}, false},
                     C{"offset .1 track 3 at 1.45", 0.1, {-3, 1.45}, {3, 1.45}, false},
                     C{"apart .1 track 2.5", 0.1, {-2.5, 1.45}, {2.5, 1.45}, true},
                     C{"apart .1 corner", 0.1, {-3, 1.5}, {3, 1.5}, true},
                     C{"apart .1 track 2.7", 0.1, {-2.7, 1.45}, {2.7, 1.45}, true},
                     C{"offset .3 track 2.7", 0.3, {-2.7, 1.35}, {2.7, 1.35}, false}}) {
    EditorState e = hull(c.off, c.a, c.b, c.apart);
    dump(c.name, e);
    const auto said = e.set_parameter(0, "p1", "6.5");
    fmt::print("said: {} | note: {}\n", said ? *said : said.error(), e.edit_note.value_or("-"));
    dump("after", e);
  }
}

}  // namespace
}  // namespace client
