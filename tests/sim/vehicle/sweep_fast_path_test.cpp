// Sweep::clearance and Sweep::room leave out work: rotors nothing may meet
// are not turned, the others only when the grown box of their last turn
// cannot pass a pair over, runs of pairs too far to matter are passed over,
// each pair's box is read from a compact list. The plain sweep
// (sweep_reference.hpp) does all of it; on the sweeps of many designs (the
// stock designs, the samples, the fuzz corpus, the slow designs, with their
// barrels stretched and turned) both give the same clearance at every angle
// and the same rooms and test counts, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/design/design.hpp"
#include "sim/intake/design_file.hpp"
#include "sim/design/mount.hpp"
#include "sim/design/samples.hpp"
#include "sim/roster/designs.hpp"
#include "sim/roster/stock_design.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/sim/design/admission_designs.hpp"
#include "tests/sim/vehicle/sweep_reference.hpp"

namespace sim {
namespace {

// One mount's turning parts and what they may meet, gathered from a design
// the way the compiler gathers them (near enough: what matters here is that
// the sweeps are the kind designs make).
struct Parts {
  std::string what;
  std::vector<Rotor> rotors;
  double radius = 0.05;  // the swing circle other mounts keep clear of: all but the barrels
  Vec2 pivot;
  double rest = 0.0;
  std::vector<geom::Box> quads;
  std::vector<std::pair<Vec2, double>> circles;
};

std::vector<Parts> parts_of(const Blueprint& d, const std::string& what) {
  const auto& materials = d.materials.materials;
  const Hull hull = blueprint::compile_shape(d.lines, d.arcs, d.paints, materials);
  std::vector<geom::Box> quads;
  for (const auto& q : solid_quads(hull)) quads.push_back(q.first);
  for (const Engine& e : d.engines) quads.push_back(e.outline());
  for (const FuelTank& t : d.tanks) quads.push_back(t.outline());
  for (const AmmoRack& r : d.racks)
    if (!r.mount) quads.push_back(r.outline());
  for (const ScrapBin& b : d.scrap_bins)
    if (!b.mount) quads.push_back(b.outline());

  std::vector<Parts> out;
  for (std::size_t m = 0; m < d.mounts.size(); ++m) {
    const Mount& mount = d.mounts[m];
    if (mount.turret >= d.turrets.size()) continue;
    const Turret turret = mount.mirrored ? d.turrets[mount.turret].mirrored() : d.turrets[mount.turret];
    const Hull shape = blueprint::compile_shape(turret.lines, turret.arcs, turret.paints, materials);
    Parts p;
    p.what = what + ", mount " + std::to_string(m);
    p.pivot = mount.pivot;
    p.rest = mount.rest_angle;
    p.quads = quads;
    for (const auto& [q, material] : solid_quads(shape)) {
      double area = 0.0;
      for (std::size_t k = 0; k < 4; ++k) area += geom::cross(q[k], q[(k + 1) % 4]);
      const double s = area < 0.0 ? -1.0 : 1.0;
      std::array<bool, 4> exposed{};
      for (std::size_t k = 0; k < 4; ++k) {
        const Vec2 e = q[(k + 1) % 4] - q[k];
        const double len = geom::length(e);
        const Vec2 normal = len < 1e-12 ? Vec2{} : Vec2{e.y, -e.x} * (s / len);
        exposed[k] = shape.material_at((q[k] + q[(k + 1) % 4]) * 0.5 + normal * 1e-6).value == 0;
      }
      p.rotors.push_back(Rotor::make(q, exposed));
      p.radius = geom::max_num(p.radius, p.rotors.back().far);
    }
    const auto turning = [&](const geom::Box& outline) {
      p.rotors.push_back(Rotor::whole(outline));
      p.radius = geom::max_num(p.radius, p.rotors.back().far);
    };
    for (const GunSlot& slot : turret.guns) {
      if (!slot.gun.validate()) continue;
      p.rotors.push_back(Rotor::whole(slot.barrel_outline()));
      turning(slot.recoil_outline());
    }
    for (const AmmoRack& r : d.racks)
      if (r.mount == m && r.length >= 0.05 && r.width >= 0.05) turning(r.outline());
    for (const ScrapBin& b : d.scrap_bins)
      if (b.mount == m && b.length >= 0.05 && b.width >= 0.05) turning(b.outline());
    out.push_back(std::move(p));
  }
  // The other mounts' swing circles and the arms' pedestals.
  for (std::size_t i = 0; i < out.size(); ++i) {
    for (std::size_t j = 0; j < out.size(); ++j)
      if (j != i) out[i].circles.emplace_back(out[j].pivot, out[j].radius);
    for (const LoaderArm& a : d.arms) out[i].circles.emplace_back(a.pos, 0.12 + 0.11 * static_cast<int>(a.class_));
  }
  return out;
}

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

void expect_same(const Clearance& fast, const Clearance& plain, const std::string& what) {
  EXPECT_EQ(bits(fast.gap), bits(plain.gap)) << what << ": gap " << fast.gap << " against " << plain.gap;
  EXPECT_EQ(bits(fast.step), bits(plain.step)) << what << ": step " << fast.step << " against " << plain.step;
  ASSERT_EQ(fast.point.has_value(), plain.point.has_value()) << what;
  if (fast.point) {
    EXPECT_EQ(bits(fast.point->x), bits(plain.point->x)) << what;
    EXPECT_EQ(bits(fast.point->y), bits(plain.point->y)) << what;
  }
}

void expect_same(const std::optional<double>& fast, const std::optional<double>& plain, const std::string& what) {
  ASSERT_EQ(fast.has_value(), plain.has_value()) << what;
  if (fast) {
    EXPECT_EQ(bits(*fast), bits(*plain)) << what << ": room " << *fast << " against " << *plain;
  }
}

// How the rooms compared ended: what the comparison covered. (A mount with
// anything within reach meets it within a turn.)
struct Ends {
  std::size_t sweeps = 0;
  std::size_t met = 0;    // stopped by contact
  std::size_t spent = 0;  // stopped by the budget
};

// The compiler's calls (the rest tests, both rooms), then clearances all round.
// Each sweep starts `left` tests short of its budget, so that the long ones
// run out of it quickly and the short ones end on their own.
void compare(const Parts& p, std::uint64_t left, Ends& ends) {
  Sweep fast = Sweep::build(p.rotors, p.pivot, p.quads, p.circles);
  fast.tests = Sweep::budget - left;
  sweep_reference::Plain plain = sweep_reference::Plain::of(fast);
  expect_same(fast.clearance(p.rest, true), plain.clearance(p.rest, true), p.what + " at rest, fine");
  expect_same(fast.clearance(p.rest, false), plain.clearance(p.rest, false), p.what + " at rest, whole");
  for (const double direction : {1.0, -1.0}) {
    const std::optional<double> room = fast.room(p.rest, direction);
    expect_same(room, plain.room(p.rest, direction), p.what + ", room " + (direction > 0 ? "up" : "down"));
    EXPECT_EQ(fast.tests, plain.tests) << p.what;
    if (room) ++(fast.tests >= Sweep::budget ? ends.spent : ends.met);
  }
  ++ends.sweeps;
  for (int k = 0; k < 24; ++k) {
    const double a = p.rest + 0.2617993877991494 * k;
    for (const bool fine : {false, true})
      expect_same(fast.clearance(a, fine), plain.clearance(a, fine), p.what + " at " + std::to_string(a));
  }
  EXPECT_EQ(fast.tests, plain.tests) << p.what;
}

std::vector<std::pair<std::string, std::string>> files_in(const std::filesystem::path& folder) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    out.emplace_back(entry.path().filename().string(), text.str());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Every design the comparison sweeps, by name.
std::vector<std::pair<std::string, Blueprint>> designs() {
  std::vector<std::pair<std::string, Blueprint>> out;
  for (const StockDesign s : {StockDesign::LightTank, StockDesign::GunCarrier, StockDesign::CasemateTank,
                              StockDesign::ScoutCar, StockDesign::Jackal, StockDesign::AssaultGun,
                              StockDesign::MediumTank, StockDesign::HeavyTank, StockDesign::MultiTurret,
                              StockDesign::Tavrosel, StockDesign::Battleship})
    out.emplace_back("stock " + std::string(names_of(s)[static_cast<std::size_t>(s)]), roster::blueprint(s));
  out.emplace_back("casemate tank", samples::casemate_tank());
  out.emplace_back("rail casemate", samples::rail_casemate());
  out.emplace_back("tight ring", admission_designs::tight_ring(2e-3));
  const std::filesystem::path root = TAVROSEL_SOURCE_DIR;
  for (const char* folder : {"fuzz/corpus/compile", "fuzz/corpus/check_design", "tests/data/slow_designs"})
    for (const auto& [name, text] : files_in(root / folder))
      if (auto d = design_file::from_peer(text)) out.emplace_back(std::string(folder) + "/" + name, std::move(*d));
  return out;
}

TEST(SweepFastPath, SameAsThePlainSweepOnEveryDesign) {
  Ends ends;
  for (const auto& [name, design] : designs())
    for (const Parts& p : parts_of(design, name)) compare(p, 20000, ends);
  // Rooms that end in contact and rooms cut short by the budget were both compared.
  EXPECT_GT(ends.sweeps, 30u);
  EXPECT_GT(ends.met, 40u);
  EXPECT_GT(ends.spent, 5u);
}

TEST(SweepFastPath, SameWithLongBarrelsAndOtherRestAngles) {
  // Barrels a hundred times as long reach every obstacle and creep round in
  // tiny steps; turned a radian the mounts meet other parts first.
  Ends ends;
  for (auto [name, design] : designs()) {
    for (Turret& t : design.turrets)
      for (GunSlot& slot : t.guns) slot.gun.barrel_length *= 100.0;
    for (Mount& m : design.mounts) m.rest_angle += 1.0;
    for (const Parts& p : parts_of(design, name + ", long barrels")) compare(p, 1500, ends);
  }
  EXPECT_GT(ends.met, 10u);
  EXPECT_GT(ends.spent, 10u);
}

TEST(SweepFastPath, SameWhenAPairIsAddedAfterBuilding) {
  // The square meets nothing when the sweep is built, so it does not turn;
  // a pair added for it afterwards, and the sweep prepared again, turns it.
  const auto square = [](Vec2 lo, Vec2 hi) { return geom::Box{lo, Vec2{hi.x, lo.y}, hi, Vec2{lo.x, hi.y}}; };
  const std::vector<Rotor> rotors{Rotor::whole(square({0.1, -0.05}, {1.0, 0.05})),
                                  Rotor::whole(square({1.5, -0.1}, {1.7, 0.1}))};
  const std::vector<geom::Box> quads{square({0.4, 0.3}, {0.6, 0.5})};
  Sweep fast = Sweep::build(rotors, {}, quads, {});
  ASSERT_EQ(fast.pairs.size(), 1u);
  (void)fast.clearance(0.3, false);
  Sweep alone = Sweep::build(rotors, {}, quads, {});
  const std::optional<double> bar_alone = alone.room(0.0, 1.0);
  ASSERT_TRUE(bar_alone);
  const geom::Box late = square({1.45, 0.35}, {1.55, 0.45});
  fast.pairs.push_back({late, 1, {1.45, 0.35}, {1.55, 0.45}, 0});
  fast.prepare();
  sweep_reference::Plain plain = sweep_reference::Plain::of(fast);
  for (const double a : {0.0, 0.3, 0.55, 1.2, -0.8})
    for (const bool fine : {false, true})
      expect_same(fast.clearance(a, fine), plain.clearance(a, fine), "after a pair was added");
  const std::optional<double> room = fast.room(0.0, 1.0);
  expect_same(room, plain.room(0.0, 1.0), "after a pair was added");
  EXPECT_EQ(fast.tests, plain.tests);
  ASSERT_TRUE(room);
  EXPECT_LT(*room, *bar_alone - 0.05);  // the square reaches the late quad before the bar reaches its own
}

TEST(SweepFastPath, SameWhenThePivotMovesBetweenCalls) {
  // The bar's quad is met first and keeps the gap small, so the square's
  // quad, well clear of it, is passed over and the square not turned again.
  // Moved up, the square comes close to its quad while the bar leaves its
  // own: what was turned about the old pivot says nothing about the new one.
  const auto square = [](Vec2 lo, Vec2 hi) { return geom::Box{lo, Vec2{hi.x, lo.y}, hi, Vec2{lo.x, hi.y}}; };
  const std::vector<Rotor> rotors{Rotor::whole(square({0.1, -0.05}, {1.0, 0.05})),
                                  Rotor::whole(square({-0.6, -0.05}, {-0.5, 0.05}))};
  const std::vector<geom::Box> quads{square({0.9, -0.2}, {1.1, -0.06}), square({-0.6, 0.3}, {-0.5, 0.4})};
  Sweep fast = Sweep::build(rotors, {}, quads, {});
  for (const double a : {0.0, 0.001, 0.002}) (void)fast.clearance(a, false);
  fast.pivot = {0.0, 0.22};
  sweep_reference::Plain plain = sweep_reference::Plain::of(fast);
  const Clearance moved = fast.clearance(0.003, false);
  expect_same(moved, plain.clearance(0.003, false), "after the pivot moved");
  EXPECT_NEAR(moved.gap, 0.0315, 1e-3);  // the square, not the bar
  for (const double a : {0.004, 0.3, -0.5})
    for (const bool fine : {false, true})
      expect_same(fast.clearance(a, fine), plain.clearance(a, fine), "after the pivot moved");
  EXPECT_EQ(fast.tests, plain.tests);
}

}  // namespace
}  // namespace sim
