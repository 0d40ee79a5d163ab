#include "sim/roster/boss.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "sim/compiler/autoloader.hpp"
#include "sim/core/maths.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/design/legacy_shell.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/roster/builders.hpp"
#include "sim/roster/parts.hpp"
#include "sim/roster/rounds.hpp"
#include "sim/core/angles.hpp"

namespace sim::roster::boss {

namespace {

// Outline P0 ... P7, counter-clockwise from the right rear corner.
constexpr std::array<Vec2, 8> outline = {{
    {-8.2, -2.15}, {5.8, -2.15}, {9.4, -0.85}, {9.4, 0.85}, {5.8, 2.15}, {-8.2, 2.15}, {-9.4, 1.1}, {-9.4, -1.1},
}};

// Edge i of the outline: from P_i to P_(i+1), its unit direction u (zero for
// an edge too short to have one), its length and its inward normal N.
struct Edge {
  Vec2 u;
  double length = 0.0;
  Vec2 n;
};

Edge edge(std::size_t i) {
  const Vec2 e = outline[(i + 1) % outline.size()] - outline[i];
  const double length = geom::length(e);
  const Vec2 u = length < 1e-12 ? Vec2{} : Vec2{e.x / length, e.y / length};
  return {u, length, {-u.y, u.x}};
}

// Where the line from `from` along `dir` crosses the line through p along e
// (e not normalised); p itself when the two run parallel.
Vec2 crossing(Vec2 from, Vec2 dir, Vec2 p, Vec2 e) {
  const double across = geom::cross(dir, e);
  if (std::fabs(across) < 1e-12) return p;
  const double t = geom::cross(p - from, e) / across;
  return from + dir * t;
}

// Where a gun resting at `rest_deg` points through the line of edge i.
Vec2 rest_line_crossing(Vec2 pivot, double rest_deg, std::size_t i) {
  const double a = radians(rest_deg);
  return crossing(pivot, {maths::cos(a), maths::sin(a)}, outline[i], outline[(i + 1) % outline.size()] - outline[i]);
}

// A quarter turret rests facing out through its edge: the edge's outward
// normal (u.y, -u.x), in degrees.
double outward_deg(const Edge& e) { return maths::atan2(-e.u.x, e.u.y) * sim::degrees_per_radian; }

struct Layout {
  std::vector<Port> ports;
  Vec2 bow, left_cheek, right_cheek, left_broadside, right_broadside, stern;
  Vec2 left_quarter, right_quarter, left_waist, right_waist;
  double left_quarter_deg = 0.0, right_quarter_deg = 0.0;
};

// The ten ports and the ten pivots, all from the outline.
Layout layout() {
  std::array<Edge, 8> e;
  for (std::size_t i = 0; i < e.size(); ++i) e[i] = edge(i);
  const auto& P = outline;
  Layout l;
  const Vec2 a = P[3] + e[3].u * (e[1].length - 0.9);  // 0.9 m from the rear end of the left cheek
  const Vec2 b = P[1] + e[1].u * 0.9;                  // and of the right cheek
  l.left_cheek = a + e[3].n * 0.78;
  l.right_cheek = b + e[1].n * 0.78;
  const Vec2 bow_port = P[2] + e[2].u * 0.85;
  const Vec2 left_side = P[4] + e[4].u * 5.8;
  const Vec2 right_side = P[0] + e[0].u * 8.2;
  const Vec2 left_quarter = P[5] + e[5].u * (e[5].length / 2.0);
  const Vec2 right_quarter = P[7] + e[7].u * (e[5].length / 2.0);
  const Vec2 stern_port = P[6] + e[6].u * 1.1;
  const Vec2 left_waist = P[4] + e[4].u * 3.2;
  const Vec2 right_waist = P[0] + e[0].u * 10.8;
  l.ports = {
      {bow_port, 2, 1.3},
      {rest_line_crossing(l.left_cheek, 55.0, 3), 3, 1.45},
      {rest_line_crossing(l.right_cheek, -55.0, 1), 1, 1.45},
      {left_side, 4, 1.15},
      {right_side, 0, 1.15},
      {left_quarter, 5, 0.7},
      {right_quarter, 7, 0.7},
      {stern_port, 6, 0.8},
      {left_waist, 4, 0.7},
      {right_waist, 0, 0.7},
  };
  l.bow = bow_port + e[2].n * 1.1;
  l.left_broadside = left_side + e[4].n * 0.72;
  l.right_broadside = right_side + e[0].n * 0.72;
  l.stern = stern_port + e[6].n * 0.8;
  l.left_quarter = left_quarter + e[5].n * 0.45;
  l.right_quarter = right_quarter + e[7].n * 0.45;
  l.left_quarter_deg = outward_deg(e[5]);
  l.right_quarter_deg = outward_deg(e[7]);
  l.left_waist = left_waist + e[4].n * 0.5;
  l.right_waist = right_waist + e[0].n * 0.5;
  return l;
}

// 80 mm of composite behind the bow wall either side of the bow gun's
// opening; the strip between y -0.65 and 0.65 stays empty, continuing the
// bow port inward.
void bow_liner(Blueprint& d, const std::vector<Vec2>& q) {
  const double x = q[2].x - 0.08;
  const Vec2 right = crossing({x, 0.0}, {0.0, 1.0}, q[1], q[2] - q[1]);
  const Vec2 left = crossing({x, 0.0}, {0.0, 1.0}, q[3], q[4] - q[3]);
  d.lines.push_back({right, left, 0});
  d.lines.push_back({{q[2].x - 0.0005, 0.65}, {x - 0.0005, 0.65}, 0});
  d.lines.push_back({{q[2].x - 0.0005, -0.65}, {x - 0.0005, -0.65}, 0});
  d.paints.push_back({{x + 0.04, (left.y + 0.65) / 2.0}, composite});
  d.paints.push_back({{x + 0.04, (right.y - 0.65) / 2.0}, composite});
}

// Five transverse bulkheads of 25 mm steel, reaching the inner faces of the side walls.
void bulkheads(Blueprint& d) {
  for (const double x : {5.0, 3.2, -1.6, -4.6, -6.9}) {
    d.lines.push_back({{x - 0.0125, -2.065}, {x - 0.0125, 2.065}, 0});
    d.lines.push_back({{x + 0.0125, -2.065}, {x + 0.0125, 2.065}, 0});
    d.paints.push_back({{x, 0.0}, steel});
  }
}

// 60 mm of composite round the magazine between the bulkheads at 3.2 and 5.0.
void magazine_lining(Blueprint& d) {
  d.lines.push_back({{3.2725, -2.065}, {3.2725, 2.065}, 0});
  d.lines.push_back({{4.9275, -2.065}, {4.9275, 2.065}, 0});
  d.lines.push_back({{3.2725, 2.005}, {4.9275, 2.005}, 0});
  d.paints.push_back({{4.1, 2.035}, composite});
  d.lines.push_back({{3.2725, -2.005}, {4.9275, -2.005}, 0});
  d.paints.push_back({{4.1, -2.035}, composite});
  d.paints.push_back({{3.2425, 0.6}, composite});
  d.paints.push_back({{4.9575, 0.6}, composite});
}

void mirrored_pair(Blueprint& d, std::string left, Vec2 l, double l_deg, std::string right, Vec2 r, double r_deg,
                   Turret turret) {
  mount(d, std::move(left), l.x, l.y, l_deg, turret);
  const std::size_t m = mount(d, std::move(right), r.x, r.y, r_deg, std::move(turret));
  d.mounts[m].mirrored = true;
}

void mounts(Blueprint& d, const Layout& l) {
  mount(d, "bow gun", l.bow.x, l.bow.y, 0.0,
        mantlet("bow mantlet", {slot(Gun{0.152, 7.296, 0.8, 0.5, Feed{}})}, 0.5, 0.78, 60.0, hardened, 12.0));
  mirrored_pair(d, "left cheek gun", l.left_cheek, 55.0, "right cheek gun", l.right_cheek, -55.0,
                mantlet("cheek mantlet", {slot(gun_75mm(Feed{Feed::Autoloader{}})), slot(machine_gun(), {0.1, 0.12})},
                        0.38, 0.56, 65.0, hardened, 4.0));
  mirrored_pair(d, "left broadside", l.left_broadside, 90.0, "right broadside", l.right_broadside, -90.0,
                mantlet("broadside mantlet", {slot(gun_88mm())}, 0.4, 0.6, 65.0, hardened, 5.0));
  mount(d, "stern gun", l.stern.x, l.stern.y, 180.0,
        mantlet("stern mantlet", {slot(Gun{0.105, 4.7, 0.55, 0.3, Feed{}})}, 0.45, 0.62, 35.0, hardened, 6.0));
  Turret quarter = mantlet("quarter mantlet", {slot(cannon_20mm()), slot(machine_gun(), {0.06, 0.1})}, 0.3, 0.36,
                           65.0, steel, 2.0);
  mirrored_pair(d, "left quarter turret", l.left_quarter, l.left_quarter_deg, "right quarter turret",
                l.right_quarter, l.right_quarter_deg, quarter);
  mirrored_pair(d, "left waist turret", l.left_waist, 90.0, "right waist turret", l.right_waist, -90.0,
                std::move(quarter));
  for (std::size_t m = 6; m < 10; ++m) d.mounts[m].mode = MountMode::Automatic;
}

// The roster's 88 and 105 mm rounds, then the two 152 mm rounds fitted to
// the bow gun.
void rounds(Blueprint& d) {
  d.shells = roster_shells_for(d.turrets);
  const Turret& bow = d.turrets[d.mounts[0].turret];
  if (bow.guns.empty()) panic("the boss's bow mantlet carries no gun");
  const Gun& gun = bow.guns[0].gun;
  std::vector<std::string> notes;  // what the conversion adjusted; not kept
  const Shell ap = legacy_shell::record("152 mm AP", 0.152, 48.0, 760.0, 1.0, 68.0, Warhead{Warhead::Solid{}}, Fuse{Fuse::None{}});
  const Shell aphe = legacy_shell::record("152 mm APHE", 0.152, 48.0, 740.0, 0.95, 67.0, Warhead{Warhead::Explosive{0.6}},
                               Fuse{Fuse::Delayed{0.0025, 0.025}});
  d.shells.push_back(shell_model::convert(ap, gun, true, notes));
  d.shells.push_back(shell_model::convert(aphe, gun, true, notes));
}

std::vector<RackLoad> load_152(std::uint32_t ap, std::uint32_t aphe, std::uint32_t he) {
  return {{"152 mm AP", ap}, {"152 mm APHE", aphe}, {"152 mm HE", he}};
}

void fittings(Blueprint& d) {
  for (const auto& [x0, x1, y] : {std::tuple{0.35, 4.6, 2.55}, std::tuple{-4.6, -0.35, 2.55},
                                  std::tuple{0.35, 4.6, -2.55}, std::tuple{-4.6, -0.35, -2.55}})
    d.tracks.push_back(Track{{x0, y}, {x1, y}, 0.76});
  d.engines.push_back(Engine{"forward diesel", {-3.1, 0.6}, 0.0, 300000.0});
  d.engines.push_back(Engine{"aft diesel", {-5.75, -0.85}, std::numbers::pi / 2.0, 300000.0});
  int n = 1;
  for (const Vec2 at : {Vec2{-2.6, -1.5}, Vec2{-3.6, -1.5}, Vec2{-5.2, 1.5}, Vec2{-6.3, 1.5}})
    d.tanks.push_back(FuelTank{fmt::format("tank {}", n++), at, 0.0, 0.9, 0.35});

  d.racks.push_back(rack("bow ready rack", {6.2, 0.0}, 1.3, 0.6, load_152(4, 4, 4)));
  d.racks.push_back(rack("magazine 152 mm", {4.1, 1.45}, 1.3, 0.9, load_152(7, 5, 5)));
  d.racks.push_back(rack("magazine 75 mm", {4.1, -1.45}, 0.7, 0.6,
                         {{"75 mm AP", 20}, {"75 mm APHE", 10}, {"75 mm HE proximity", 8}, {"75 mm AP-cluster", 4},
                          {"75 mm fly-past", 4}, {"75 mm HE airburst", 6}}));
  for (const auto& [side, y] : {std::pair{"left", 1.5}, std::pair{"right", -1.5}})
    d.racks.push_back(rack(fmt::format("{} 88 mm rack", side), {1.65, y}, 0.7, 0.6,
                           {{"88 mm AP", 12}, {"88 mm APHE", 8}, {"88 mm HE", 10}}));
  d.racks.push_back(rack("stern rack", {-7.35, 1.3}, 0.7, 0.6, {{"105 mm AP", 8}, {"105 mm HEAT", 6}, {"105 mm HE", 6}}));
  d.racks.push_back(rack("stern ready rack", {-7.4, -0.85}, 0.7, 0.4, {{"105 mm AP", 4}, {"105 mm HEAT", 3}}));
  for (const auto& [side, y] : {std::pair{"left", 0.75}, std::pair{"right", -0.75}})
    d.racks.push_back(rack(fmt::format("{} 20 mm rack", side), {-8.05, y}, 0.3, 0.3,
                           {{"20 mm AP", 200}, {"7.92 mm ball", 800}}));
  d.racks.push_back(rack("midships 20 mm rack", {-0.9, 0.0}, 0.3, 0.3, {{"20 mm AP", 200}, {"7.92 mm ball", 1000}}));
  for (const auto& [side, y] : {std::pair{"left", 1.35}, std::pair{"right", -1.35}})
    d.racks.push_back(rack(fmt::format("{} belt box", side), {5.25, y}, 0.3, 0.3, {{"7.92 mm ball", 3000}}));

  d.arms.push_back(arm("magazine lifter", {4.1, 0.55}, 0.9, ArmClass::heavy));
  d.arms.push_back(arm("bow rammer", {7.6, 0.9}, 1.5, ArmClass::heavy));
  d.arms.push_back(arm("stern rammer", {-7.3, 0.6}, 1.2, ArmClass::medium));
  // From the magazine through the bulkhead at x = 5 into the bow compartment.
  d.rails.push_back(Rail{"magazine rail", {{4.4, 0.25}, {6.9, 0.25}}, {}});

  d.doors.push_back(Door("bulkhead door 1", {5.0, -0.55}, -std::numbers::pi / 2.0, 0.7));
  n = 2;
  for (const double x : {3.2, -1.6, -4.6, -6.9})
    d.doors.push_back(Door(fmt::format("bulkhead door {}", n++), {x, -1.55}, std::numbers::pi / 2.0, 0.7));
  d.doors.push_back(Door("rail hatch", {5.0, 0.25}, std::numbers::pi / 2.0, 0.4));

  MedBay bay;
  bay.name = "med bay";
  bay.pos = {2.25, 0.0};
  bay.length = 1.8;
  bay.width = 0.6;
  d.medbays.push_back(std::move(bay));

  d.crew = 26;
  d.stations = {
      station(driver(), {7.9, -0.9}),      station(gunner(0), {7.2, -0.35}),   station(loader(0, 0), {7.0, 0.5}),
      station(gunner(1), {5.6, 0.5}),      station(gunner(2), {5.6, -0.5}),    station(gunner(3), {0.45, 0.85}),
      station(loader(3, 0), {-0.45, 0.85}), station(gunner(4), {0.45, -0.85}), station(loader(4, 0), {-0.45, -0.85}),
      station(commander(), {1.2, 0.0}),    station(spare(), {-1.2, 0.5}),      station(spare(), {-1.2, -0.5}),
      station(spare(), {4.6, 0.0}),        station(spare(), {-2.6, -0.4}),     station(spare(), {-5.2, 0.4}),
      station(gunner(5), {-7.75, -0.5}),   station(loader(5, 0), {-7.15, -0.2}), station(gunner(6), {-8.3, 0.75}),
      station(gunner(7), {-8.3, -0.75}),   station(spare(), {2.0, 1.4}),       station(spare(), {5.3, -0.1}),
      station(spare(), {-6.0, 0.7}),       station(spare(), {-3.7, -0.6}),     station(spare(), {4.6, -0.6}),
      station(gunner(8), {2.25, 1.22}),    station(gunner(9), {2.25, -1.22}),
  };
}

// Four 30 mm aluminium plates outside the track units.
void skirts(Blueprint& d) {
  for (const auto& [x0, y0, x1, y1, mark] :
       {std::tuple{3.7, 2.935, 4.6, 2.965, Vec2{4.15, 2.95}}, std::tuple{3.7, -2.965, 4.6, -2.935, Vec2{4.15, -2.95}},
        std::tuple{-4.6, 2.935, -1.1, 2.965, Vec2{-2.85, 2.95}},
        std::tuple{-4.6, -2.965, -1.1, -2.935, Vec2{-2.85, -2.95}}}) {
    d.add_rect(x0, y0, x1, y1);
    d.paints.push_back({mark, aluminium});
  }
}

std::optional<std::size_t> mount_named(const Blueprint& d, std::string_view name) {
  for (std::size_t m = 0; m < d.mounts.size(); ++m)
    if (d.mounts[m].name == name) return m;
  return std::nullopt;
}

// The ready-rack step serves one cheek gun: the other cheek gun's search
// finds the new rack nearest and can only move it away, which leaves the
// first gun short again. The served gun's rack is mirrored to the other
// cheek, whichever side the step served.
void cheek_ready_racks(Blueprint& d) {
  const auto right = mount_named(d, "right cheek gun");
  const auto left = mount_named(d, "left cheek gun");
  if (!right || !left || d.racks.empty()) return;
  auto first_in = [&](std::size_t m) -> AmmoRack* {
    for (AmmoRack& r : d.racks)
      if (r.mount == m) return &r;
    return nullptr;
  };
  AmmoRack* served = first_in(*right);
  std::size_t other = *left;
  const char* names[] = {"right cheek ready rack", "left cheek ready rack"};
  if (first_in(*left)) {
    if (served) return;  // both served: nothing to mirror
    served = first_in(*left);
    other = *right;
    std::swap(names[0], names[1]);
  }
  if (!served) return;
  served->name = names[0];
  AmmoRack copy = *served;
  copy.name = names[1];
  copy.mount = other;
  copy.pos.y = -copy.pos.y;
  copy.angle = -copy.angle;
  d.racks.push_back(std::move(copy));
}

}  // namespace

Blueprint build() {
  Blueprint d("Behemoth land battleship");
  const Layout l = layout();
  const std::array<Wall, 8> walls = {{{0.085, steel},
                                      {0.19, hardened},
                                      {0.23, hardened},
                                      {0.19, hardened},
                                      {0.085, steel},
                                      {0.06, steel},
                                      {0.06, steel},
                                      {0.06, steel}}};
  const std::vector<Vec2> inner = walled_hull(d, outline, walls, l.ports);
  if (inner.size() < 5) panic("the boss's inner outline has fewer than five corners");
  bow_liner(d, inner);
  bulkheads(d);
  magazine_lining(d);
  mounts(d, l);
  rounds(d);
  fittings(d);
  skirts(d);
  d.scrap = 1500.0;
  samples::stow_scrap_pair(d, 2.6, 0.8, 0.6, 0.0);
  d = contents::crewed_turrets(std::move(d), false);
  d = autoloader::with_ready_racks(std::move(d));
  cheek_ready_racks(d);
  return d;
}

Blueprint battleship() {
  // Built under the one-time initialisation of function-local statics: one
  // caller builds, any others wait, and all copy the same design.
  static const Blueprint BUILT = build();
  return BUILT;
}

}  // namespace sim::roster::boss
