// Floors at turret angles that change a little at a time: a crewed
// turret's floor is posed at the turret's exact angle, and the floors and
// joint made from those of the angles before are the ones built whole.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "sim/crew/layout.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/design/samples.hpp"
#include "sim/nav/floors.hpp"
#include "sim/nav/joint.hpp"
#include "sim/roster/designs.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/unit/unit.hpp"

namespace sim {
namespace {

const Vehicle& shield_crewed() {
  static const Vehicle v = contents::crewed_turrets(samples::casemate_tank(), true).compile_vehicle();
  return v;
}
const Vehicle& light_tank_crewed() {
  static const Vehicle v = contents::crewed_turrets(samples::light_tank(), true).compile_vehicle();
  return v;
}

// Angles a turret goes through: slewing to and fro by a hundredth of a
// radian, creeping by a trillionth, jumping, coming back to where it was,
// and one that is no number.
std::vector<double> turning(double centre) {
  std::vector<double> out;
  for (int i = 0; i <= 120; ++i) out.push_back(centre - 0.6 + 0.01 * i);
  for (int i = 120; i >= 0; i -= 3) out.push_back(centre - 0.6 + 0.01 * i);
  for (int i = 0; i < 5; ++i) out.push_back(centre + 0.25 + 1e-12 * i);
  for (const double a : {centre + 1.5, centre - 2.0, centre + 0.25, centre + 0.25, centre + 3.1, centre})
    out.push_back(a);
  out.push_back(std::numeric_limits<double>::quiet_NaN());
  out.push_back(centre + 0.1);
  return out;
}

// The stock heavy tank: its crewed turret's long barrel reaches over the
// hull, cutting its floor as it turns.
const Vehicle& heavy_tank() {
  static const Vehicle v = roster::blueprint(StockDesign::HeavyTank).compile_vehicle();
  return v;
}

void expect_same_floors(const Floors& made, const Floors& whole, double angle) {
  ASSERT_EQ(made.floors.size(), whole.floors.size()) << angle;
  for (std::size_t k = 0; k < made.floors.size(); ++k) {
    EXPECT_EQ(made.floors[k].floor, whole.floors[k].floor) << angle;
    EXPECT_EQ(made.floors[k].pose.pos, whole.floors[k].pose.pos) << angle;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(made.floors[k].pose.angle),
              std::bit_cast<std::uint64_t>(whole.floors[k].pose.angle))
        << angle;
  }
  EXPECT_TRUE(*made.hull == *whole.hull) << angle;
  EXPECT_EQ(made.links, whole.links) << angle;
  EXPECT_EQ(made.main_piece, whole.main_piece) << angle;
  ASSERT_TRUE(made.masking && whole.masking) << angle;
  EXPECT_EQ(made.masking->cells, whole.masking->cells) << angle;
  ASSERT_EQ(made.masking->floor == nullptr, whole.masking->floor == nullptr) << angle;
  if (made.masking->floor) {
    EXPECT_EQ(*made.masking->floor, *whole.masking->floor) << angle;
  }
}

void expect_same_joint(const Joint& made, const Joint& whole, double angle) {
  EXPECT_EQ(made.hull_groups, whole.hull_groups) << angle;
  EXPECT_EQ(made.turrets, whole.turrets) << angle;
  EXPECT_EQ(made.reach, whole.reach) << angle;
  EXPECT_EQ(made.rooms, whole.rooms) << angle;
  EXPECT_EQ(made.joins, whole.joins) << angle;
  EXPECT_EQ(made.hull, whole.hull) << angle;
}

TEST(NavFloorsTurning, FloorsMadeFromTheLastAnglesAreTheFloorsBuiltWhole) {
  std::size_t renumbered = 0, kept = 0;
  for (const Vehicle* v : {&shield_crewed(), &light_tank_crewed()}) {
    const CrewLayout& layout = crew::layout(*v);
    std::vector<double> angles = v->rest_angles();
    ASSERT_FALSE(angles.empty());
    Floors before = nav::floors(layout.hull, layout.floors, *v, angles);
    for (const double a : turning(v->mounts[0].traverse.centre)) {
      angles[0] = a;
      const Floors made = nav::floors_after(before, layout.hull, layout.floors, *v, angles);
      const Floors whole = nav::floors(layout.hull, layout.floors, *v, angles);
      expect_same_floors(made, whole, a);
      if (before.masking && before.masking->floor && made.masking->floor)
        ++(made.masking->floor == before.masking->floor ? kept : renumbered);
      before = made;
    }
  }
  // Both ways of numbering were taken: most small turns keep the pieces'
  // numbers, and one that cuts the floor differently numbers them anew.
  EXPECT_GT(kept, 10u);
  EXPECT_GE(renumbered, 1u);
}

TEST(NavFloorsTurning, FloorsOfAnotherLayoutAreBuiltWhole) {
  const CrewLayout& shield = crew::layout(shield_crewed());
  const CrewLayout& light = crew::layout(light_tank_crewed());
  const Floors other = nav::floors(light.hull, light.floors, light_tank_crewed(), light_tank_crewed().rest_angles());
  std::vector<double> angles = shield_crewed().rest_angles();
  angles[0] += 0.2;
  expect_same_floors(nav::floors_after(other, shield.hull, shield.floors, shield_crewed(), angles),
                     nav::floors(shield.hull, shield.floors, shield_crewed(), angles), angles[0]);
  // A grid masked elsewhere, with no record of its masking, is masked whole.
  Floors recalled = nav::floors_from(nav::turret_poses(shield.floors, shield_crewed(), angles),
                                     nav::floors(shield.hull, shield.floors, shield_crewed(), angles).hull);
  EXPECT_EQ(recalled.masking, nullptr);
  angles[0] += 0.01;
  expect_same_floors(nav::floors_after(recalled, shield.hull, shield.floors, shield_crewed(), angles),
                     nav::floors(shield.hull, shield.floors, shield_crewed(), angles), angles[0]);
}

TEST(NavFloorsTurning, AJointKeptForNewFloorsIsTheJointBuiltWhole) {
  for (const Vehicle* v : {&shield_crewed(), &light_tank_crewed()}) {
    const CrewLayout& layout = crew::layout(*v);
    std::vector<double> angles = v->rest_angles();
    std::vector<bool> doors(v->doors.size(), false);
    for (std::size_t d = 0; d < doors.size(); d += 2) doors[d] = true;
    auto flags = std::make_unique<bool[]>(doors.size() + 1);
    for (std::size_t d = 0; d < doors.size(); ++d) flags[d] = doors[d];
    for (const bool blocked : {false, true}) {
      const std::optional<std::span<const bool>> passed =
          blocked && !doors.empty() ? std::optional(std::span<const bool>(flags.get(), doors.size())) : std::nullopt;
      std::optional<Joint> before;
      std::size_t again = 0;
      for (const double a : turning(v->mounts[0].traverse.centre)) {
        angles[0] = a;
        const Floors fl = nav::floors(layout.hull, layout.floors, *v, angles);
        const Joint whole = Joint::build(layout.floors, *v, fl, passed);
        // The reach looked up in the layout's cells is the reach measured.
        expect_same_joint(Joint::build(layout.floors, *v, fl, passed, layout.reach_cells.get()), whole, a);
        if (before)
          if (const auto kept = before->again_for(fl)) {
            expect_same_joint(*kept, whole, a);
            ++again;
          }
        before = whole;
      }
      EXPECT_GT(again, 10u) << v->name;
    }
  }
}

// A crewed turret whose barrel cuts the hull floor turning, by the steps of
// `turning` and by the fine steps of a turret laid on a target: the floors
// made from the last angles' (with what the masking learned of the
// clearance at the angles before) are the floors built whole, and a joint
// kept near the cells numbered anew is the joint built whole.
TEST(NavFloorsTurning, FloorsAndJointsKeptNearTheChangedCellsAreThoseBuiltWhole) {
  std::vector<double> laying;
  for (int i = 0; i < 60; ++i) laying.push_back(0.3 + 0.0004 * i + 0.00003 * (i % 7));
  for (int i = 0; i < 20; ++i) laying.push_back(0.33 - 0.0011 * i);
  for (const Vehicle* vehicle : {&heavy_tank(), &shield_crewed()})
  for (const std::vector<double>& turns : {turning(0.0), laying}) {
    const Vehicle& v = *vehicle;
    const CrewLayout& layout = crew::layout(v);
    std::vector<double> angles = v.rest_angles();
    Floors before = nav::floors(layout.hull, layout.floors, v, angles);
    Joint joint = Joint::build(layout.floors, v, before, std::nullopt, layout.reach_cells.get());
    nav::MaskScratch scratch;
    std::size_t near = 0, kept = 0, renumbered = 0;
    for (std::size_t t = 0; t < turns.size(); ++t) {
      for (std::size_t m = 0; m < angles.size(); ++m)
        angles[m] = v.mounts[m].traverse.centre + turns[(t + 7 * m) % turns.size()];
      const Floors made = nav::floors_after(before, layout.hull, layout.floors, v, angles, &scratch);
      const Floors whole = nav::floors(layout.hull, layout.floors, v, angles);
      expect_same_floors(made, whole, turns[t]);
      const Joint built = Joint::build(layout.floors, v, whole, std::nullopt, layout.reach_cells.get());
      if (const auto again = joint.again_near(layout.floors, v, made, layout.reach_cells.get())) {
        Joint on_made = built;
        on_made.hull = made.hull;
        expect_same_joint(*again, on_made, turns[t]);
        ++kept;
      }
      if (made.masking && made.masking->renumbered && !made.masking->renumbered->empty()) ++renumbered;
      near += made.masking && made.masking->renumbered ? 1 : 0;
      joint = Joint::build(layout.floors, v, made, std::nullopt, layout.reach_cells.get());
      before = made;
    }
    // Under the heavy tank's barrel most steps, big jumps apart, are
    // numbered near and keep the joint; the shield's turret seldom masks
    // any hull cell at all.
    if (&v != &heavy_tank()) continue;
    if (turns.size() == laying.size()) {
      // Laid finely, most cells the masking asks about keep the class it learned.
      ASSERT_EQ(scratch.turrets.size(), 1u);
      std::size_t standing = 0;
      for (const nav::MaskScratch::Learned& e : scratch.turrets[0].cells)
        standing += std::fabs(before.floors[0].pose.angle + 0.0004 - e.angle) < e.turn ? 1 : 0;
      EXPECT_GT(standing, 500u);
      continue;
    }
    EXPECT_GT(near, turns.size() / 2);
    EXPECT_GT(kept, turns.size() / 3);
    EXPECT_GT(renumbered, 5u);
  }
}

// Floors made with a scratch start from the storage of the grid two maskings
// back once nothing else holds it, rewritten where it differs: they are
// the floors built whole through fine lays, jumps that number the pieces
// anew, floors still held elsewhere (whose grid must stay as it was) and
// floors that start from a build whole rather than from the scratch's last.
TEST(NavFloorsTurning, FloorsMadeInTheStorageOfFloorsGoneByAreThoseBuiltWhole) {
  const Vehicle& v = heavy_tank();
  const CrewLayout& layout = crew::layout(v);
  struct Step {
    double turn;
    bool held;        // these floors are kept to the end
    bool from_whole;  // made from the last angles' floors built whole
  };
  std::vector<Step> steps;
  for (int i = 0; i < 40; ++i) steps.push_back({0.3 + 0.0007 * i + 0.00002 * (i % 5), false, false});
  steps.push_back({1.9, false, false});
  for (int i = 0; i < 12; ++i) steps.push_back({1.9 - 0.003 * i, i % 3 == 0, false});
  steps.push_back({-0.8, false, true});
  for (int i = 0; i < 12; ++i) steps.push_back({-0.8 + 0.002 * i, i == 7, i == 4});
  for (int i = 0; i < 30; ++i) steps.push_back({0.5 - 0.05 * i, false, false});
  const auto angles_at = [&](double turn) {
    std::vector<double> angles = v.rest_angles();
    for (std::size_t m = 0; m < angles.size(); ++m) angles[m] = v.mounts[m].traverse.centre + turn;
    return angles;
  };
  nav::MaskScratch scratch;
  std::vector<double> last = angles_at(0.0);
  std::optional<Floors> before = nav::floors(layout.hull, layout.floors, v, last);
  std::vector<std::pair<std::vector<double>, Floors>> held;
  std::size_t reused = 0;
  for (const Step& s : steps) {
    if (s.from_whole) before = nav::floors(layout.hull, layout.floors, v, last);
    const std::vector<double> angles = angles_at(s.turn);
    const std::uint32_t* spare = scratch.spare && !scratch.spare->piece.empty() ? scratch.spare->piece.data() : nullptr;
    Floors made = nav::floors_after(*before, layout.hull, layout.floors, v, angles, &scratch);
    expect_same_floors(made, nav::floors(layout.hull, layout.floors, v, angles), s.turn);
    if (spare && made.hull->piece.data() == spare) ++reused;
    for (const auto& [a, f] : held) ASSERT_NE(f.hull->piece.data(), made.hull->piece.data()) << s.turn;
    if (s.held) held.emplace_back(angles, made);
    before = std::move(made);
    last = angles;
  }
  // Floors held elsewhere kept their grids as they were made.
  for (const auto& [angles, f] : held) expect_same_floors(f, nav::floors(layout.hull, layout.floors, v, angles), angles[0]);
  EXPECT_GE(held.size(), 5u);
  EXPECT_GT(reused, steps.size() / 2);
}

// A unit's own floors and joint, cached and made from the last step's, are
// those built whole at every step while its turrets slew and its crew walk
// between racks and guns.
TEST(NavFloorsTurning, AUnitsFloorsAndJointThroughTurnsAndWalksAreThoseBuiltWhole) {
  for (const Vehicle* v : {&shield_crewed(), &heavy_tank()}) {
    const CrewLayout& layout = crew::layout(*v);
    Unit u("turning", 0, Brain{Brain::Player{}}, *v, Pose{});
    u.controls.aim = Vec2{60.0, 5.0};
    u.controls.fire = true;
    std::size_t walked = 0, near = 0;
    for (long step = 0; step < 240; ++step) {
      const double t = static_cast<double>(step) / 60.0;
      const double phase = std::fmod(t, 2.0);
      const double turn = phase < 1.0 ? -0.6 + 1.2 * phase : 0.6 - 1.2 * (phase - 1.0);
      for (std::size_t m = 0; m < u.mounts.size(); ++m) u.mounts[m].angle = v->mounts[m].traverse.centre + turn;
      for (std::size_t g = 0; g < u.reload.size(); ++g)
        if (u.reload[g] <= 0.0 && u.has_round(g) && u.round_in_breech(g)) u.gun_fired(g);
      const std::vector<Vec2> where = [&] {
        std::vector<Vec2> out;
        for (const CrewMember& m : u.crew_members) out.push_back(m.pos);
        return out;
      }();
      u.crew_tick();
      for (std::size_t i = 0; i < where.size() && i < u.crew_members.size(); ++i)
        walked += where[i] == u.crew_members[i].pos ? 0 : 1;
      std::vector<double> angles(v->mounts.size());
      for (std::size_t m = 0; m < angles.size(); ++m) angles[m] = u.floor_angle(m);
      ASSERT_TRUE(u.crew_nav.floors && u.crew_nav.joint);
      const Floors& made = *u.crew_nav.floors->second;
      const Floors whole = nav::floors(layout.hull, layout.floors, *v, angles);
      expect_same_floors(made, whole, turn);
      const std::vector<bool> blocked = u.blocked_doors(0, v->doors.size());
      auto flags = std::make_unique<bool[]>(blocked.size() + 1);
      bool any = false;
      for (std::size_t d = 0; d < blocked.size(); ++d) any = any || (flags[d] = blocked[d]);
      const auto passed = any ? std::optional(std::span<const bool>(flags.get(), blocked.size())) : std::nullopt;
      Joint built = Joint::build(layout.floors, *v, whole, passed, layout.reach_cells.get());
      built.hull = made.hull;
      expect_same_joint(*u.crew_nav.joint->second, built, turn);
      near += made.masking && made.masking->renumbered ? 1 : 0;
    }
    EXPECT_GT(walked, 20u) << v->name;
    EXPECT_GT(near, 20u) << v->name;
  }
}

TEST(NavFloorsTurning, ACrewedTurretsFloorIsPosedAtItsExactAngle) {
  const Vehicle& v = shield_crewed();
  const CrewLayout& layout = crew::layout(v);
  Unit u("turning", 0, Brain{Brain::Player{}}, v, Pose{});
  ASSERT_FALSE(u.mounts.empty());
  const double a = v.mounts[0].traverse.centre + 0.3;
  u.mounts[0].angle = a;
  EXPECT_EQ(u.floor_angle(0), a);
  const auto key = u.floor_key(layout);
  const auto floors = u.floors_now(layout);
  ASSERT_EQ(floors->floors.size(), 1u);
  EXPECT_EQ(floors->floors[0].pose.angle, a);
  // A trillionth of a radian is another floor.
  u.mounts[0].angle = a + 1e-12;
  EXPECT_NE(u.floor_key(layout), key);
  EXPECT_EQ(u.floors_now(layout)->floors[0].pose.angle, a + 1e-12);
  // An angle that is no number poses the floor at 0.
  u.mounts[0].angle = std::numeric_limits<double>::infinity();
  EXPECT_EQ(u.floor_angle(0), 0.0);
}

}  // namespace
}  // namespace sim
