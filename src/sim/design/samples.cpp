/*
 * Builds hulls, turrets and whole vehicles as plain geometry: closed outlines of lines and arcs,
 * plus a paint point placed inside each wall to give it steel. The small helpers for chains, polar
 * points, ring arcs and gun slots feed the hull and turret builders. The casemate then mounts its
 * gun shield and gains its engine, tracks, tanks, racks, crew and scrap bins. The rail-fed variant
 * starts from that finished casemate and alters it, so moving the casemate's notch also affects
 * the port cut and the arm positions.
 */
#include "sim/design/samples.hpp"

#include <cmath>
#include <initializer_list>
#include <vector>

#include <fmt/format.h>
#include <numbers>

#include "sim/core/maths.hpp"
#include "sim/core/angles.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/station.hpp"
#include "sim/fittings/stores.hpp"

namespace sim::samples {

namespace {

constexpr double whole_turn = sim::two_pi;
constexpr MaterialId steel{1};

Vec2 polar(double r, double angle) { return {r * maths::cos(angle), r * maths::sin(angle)}; }

// The lines of a closed chain of corners, the last joined to the first.
void chain(std::vector<StructLine>& lines, std::initializer_list<Vec2> corners) {
  const std::vector<Vec2> c(corners);
  // The modulo joins the last corner back to the first; an empty list skips the loop, so it never
  // divides by zero.
  for (std::size_t i = 0; i < c.size(); ++i) lines.push_back({c[i], c[(i + 1) % c.size()], 0});
}

// The other gun dimensions scale with the calibre: 0.075 gives 3.6, 0.45 and 0.3375.
GunSlot gun_slot(double caliber, Vec2 offset) {
  return GunSlot{Gun{caliber, caliber * 48.0, caliber * 6.0, caliber * 4.5, Feed{}}, offset, 0.0};
}

// The sweep of an arc from angle a to angle b, turning towards increasing angles.
double sweep_between(double a, double b) {
  // fmod keeps the sign of b - a, so a negative remainder is lifted by one turn: from 3.0 to -3.0
  // gives -6.0, then about 0.283.
  double w = std::fmod(b - a, whole_turn);
  if (w < 0.0) w += whole_turn;
  // Equal angles mean a full circle here, not an empty arc.
  if (w < 1e-12) w = whole_turn;
  return w > whole_turn ? whole_turn : w;
}

StructArc ring_arc(double radius, double start, double sweep) { return StructArc{{0.0, 0.0}, radius, start, sweep, 0}; }


// The casemate's gun shield: a ring from 0.85 to 0.995 m over ±50°, split by
// the 75 mm gun's slot.
Turret gun_shield() {
  // The slot edges run parallel to the x axis, so each radius meets them at its own angle:
  // asin(0.06 / 0.85) is about 0.0706 and asin(0.06 / 0.995) about 0.0603. Each sweep is a minus
  // that angle; changing a radius, a or the slot means recomputing all of them.
  constexpr double r1 = 0.85, r2 = 0.995, a = 0.8726646259971648;
  constexpr double inner_sweep = 0.8020176388855116, outer_sweep = 0.8123265130842533;
  Turret t;
  t.name = "gun shield";
  // Upper piece, from the slot edge at y = 0.06 up to +A.
  t.arcs.push_back(ring_arc(r1, 0.07064698711165317, inner_sweep));
  t.arcs.push_back(ring_arc(r2, 0.06033811291291145, outer_sweep));
  t.lines.push_back({polar(r1, 0.07064698711165317), polar(r2, 0.06033811291291145), 0});
  t.lines.push_back({polar(r1, a), polar(r2, a), 0});
  // Radius 0.92 at 25°, between the two arcs and between the slot edge and the 50° end.
  t.paints.push_back({{0.833803164073718, 0.3888088008014435}, steel});
  // Lower piece, from -A up to the slot edge at y = -0.06.
  t.arcs.push_back(ring_arc(r1, -a, inner_sweep));
  t.arcs.push_back(ring_arc(r2, -a, outer_sweep));
  // The lower arcs start at -a, so their slot ends lie at -a plus the sweep; these angles match
  // that so the outline closes.
  t.lines.push_back({polar(r1, -0.07064698711165318), polar(r2, -0.06033811291291147), 0});
  t.lines.push_back({polar(r1, -a), polar(r2, -a), 0});
  t.paints.push_back({{0.833803164073718, -0.3888088008014435}, steel});
  t.guns.push_back(gun_slot(0.075, {0.0, 0.0}));
  t.drive.power = 2000.0;
  return t;
}

}  // namespace

AmmoRack rack(std::string name, Vec2 pos, double length, double width, std::vector<RackLoad> load) {
  AmmoRack r;
  r.name = std::move(name);
  r.pos = pos;
  r.length = length;
  r.width = width;
  r.load = std::move(load);
  return r;
}

CrewStation station(CrewRole role, Vec2 pos) { return CrewStation{std::move(role), pos, std::nullopt}; }
CrewRole driver() { return CrewRole{CrewRole::Driver{}}; }
CrewRole commander() { return CrewRole{CrewRole::Commander{}}; }
CrewRole gunner(std::uint32_t mount) { return CrewRole{CrewRole::Gunner{mount}}; }
CrewRole loader(std::uint32_t mount, std::uint32_t gun) { return CrewRole{CrewRole::Loader{mount, gun}}; }

Blueprint box_hull(double length, double width, double wall) {
  Blueprint d("box hull");
  d.add_rect(-length / 2.0, -width / 2.0, length / 2.0, width / 2.0);
  // The wall must be thinner than half the length and half the width, or the inner corners cross
  // over.
  d.add_rect(-length / 2.0 + wall, -width / 2.0 + wall, length / 2.0 - wall, width / 2.0 - wall);
  // Half a wall in from the rear edge, between the two rectangles.
  d.paints.push_back({{-length / 2.0 + wall / 2.0, 0.0}, steel});
  return d;
}

Blueprint waisted_hull(double l, double w, double s, double f, double t) {
  Blueprint d("waisted hull");
  chain(d.lines, {{-l / 2.0, -w / 2.0}, {s, -w / 2.0}, {s, -f / 2.0}, {l / 2.0, -f / 2.0}, {l / 2.0, f / 2.0},
                  {s, f / 2.0}, {s, w / 2.0}, {-l / 2.0, w / 2.0}});
  // The inner step sits at s - t, behind the outer one, which keeps the shoulder wall t thick too.
  // The front part needs f greater than 2t to stay hollow.
  chain(d.lines, {{-l / 2.0 + t, -w / 2.0 + t}, {s - t, -w / 2.0 + t}, {s - t, -f / 2.0 + t},
                  {l / 2.0 - t, -f / 2.0 + t}, {l / 2.0 - t, f / 2.0 - t}, {s - t, f / 2.0 - t},
                  {s - t, w / 2.0 - t}, {-l / 2.0 + t, w / 2.0 - t}});
  d.paints.push_back({{-l / 2.0 + t / 2.0, 0.0}, steel});
  return d;
}

Blueprint wedge_tank() {
  Blueprint d("wedge tank");
  chain(d.lines, {{-3.0, -1.5}, {1.8, -1.5}, {3.2, -0.4}, {3.2, 0.4}, {1.8, 1.5}, {-3.0, 1.5}});
  // The walls differ in thickness: 0.04 at the rear, 0.05 along the sides and 0.12 at the nose.
  chain(d.lines, {{-2.96, -1.45}, {1.75, -1.45}, {3.08, -0.38}, {3.08, 0.38}, {1.75, 1.45}, {-2.96, 1.45}});
  d.paints.push_back({{0.0, -1.475}, steel});
  return d;
}

Turret light_turret() {
  constexpr double r1 = 0.42, r2 = 0.47, a = 0.9599310885968813;
  constexpr double mark_r = 0.44499999999999995;
  Turret t;
  t.name = "light turret";
  // Draws one closed wall piece between two slot edges or ends. The mark angle is the middle of
  // the inner arc, for example (0.0705 + 0.4167) / 2 = 0.2436.
  auto piece = [&](double inner_lo, double inner_hi, double inner_sweep, double outer_start, double outer_end,
                   double mark_angle) {
    const double outer_sweep = sweep_between(outer_start, outer_end);
    t.lines.push_back({polar(r1, inner_lo), polar(r2, outer_start), 0});
    // Uses start plus sweep rather than outer_end, so the corner is computed from the same values
    // as the arc's end.
    t.lines.push_back({polar(r1, inner_hi), polar(r2, outer_start + outer_sweep), 0});
    t.arcs.push_back(ring_arc(r1, inner_lo, inner_sweep));
    t.arcs.push_back(ring_arc(r2, outer_start, outer_sweep));
    t.paints.push_back({polar(mark_r, mark_angle), steel});
  };
  // From -A to the main gun's slot (y = -0.0296): the outer arc's sweep is a
  // constant, its end a little short of the slot edge's outer point.
  {
    t.lines.push_back({polar(r1, -a), polar(r2, -a), 0});
    t.lines.push_back({polar(r1, -0.07053466254958962), polar(r2, -a + 0.8969106584187279), 0});
    t.arcs.push_back(ring_arc(r1, -a, 0.8893964260472916));
    t.arcs.push_back(ring_arc(r2, -a, 0.8969106584187279));
    t.paints.push_back({polar(mark_r, -0.5152328755732354), steel});
  }
  // From the main gun's slot (y = 0.0296) to the machine gun's (y = 0.17).
  piece(0.07053466254958961, 0.4167184377882363, 0.3461837752386467, maths::asin(0.06297872340425532),
        0.37009299014838587, 0.24362655016891296);
  // From the machine gun's slot (y = 0.19) to +A.
  piece(0.4694332904081192, a, 0.49049779818876205, maths::asin(0.4042553191489362), a, 0.7146821895025002);
  t.guns.push_back(gun_slot(0.037, {0.0, 0.0}));
  // y = 0.18 is the middle of the slot between 0.17 and 0.19.
  t.guns.push_back(gun_slot(0.00792, {0.1, 0.18}));
  t.drive.power = 2000.0;
  return t;
}

Blueprint casemate_tank() {
  Blueprint d("casemate tank");
  // Draws the arc, then lines from its end through the corners back to its start, so the corners
  // must be listed in that direction. The 2.6 in the end points must equal the arc's centre.
  auto notch = [&](double radius, double start, double sweep, std::initializer_list<Vec2> corners) {
    const StructArc arc{{2.6, 0.0}, radius, start, sweep, 0};
    d.arcs.push_back(arc);
    const double end = start + sweep;
    const Vec2 arc_end{maths::cos(end) * radius + 2.6, maths::sin(end) * radius};
    const Vec2 arc_start{maths::cos(start) * radius + 2.6, maths::sin(start) * radius};
    Vec2 from = arc_end;
    for (const Vec2 c : corners) {
      d.lines.push_back({from, c, 0});
      from = c;
    }
    d.lines.push_back({from, arc_start, 0});
  };
  // The arc starts at x = 2.6 + cos(1.159) = 3.0, y about 0.917, and swings round the rear to the
  // mirrored point, leaving the front open.
  notch(1.0, 1.1592794807274085, 3.9646263457247692, {{3.0, -1.5}, {-3.0, -1.5}, {-3.0, 1.5}, {3.0, 1.5}});
  notch(1.05, 1.2309594173407747, 3.8212664724980367, {{2.95, -1.45}, {-2.95, -1.45}, {-2.95, 1.45}, {2.95, 1.45}});
  d.paints.push_back({{-2.975, 0.0}, steel});

  // Mounted at the notch's centre; the shield's 0.995 outer radius leaves 5 mm to the notch's 1.0.
  d.mount_turret("main gun", 2.6, gun_shield());
  d.engines.push_back(Engine{"diesel", {-2.0, 0.0}, 0.0, 150000.0});
  d.tracks.push_back(Track{{-2.9, 1.75}, {2.9, 1.75}, 0.45});
  d.tracks.push_back(Track{{-2.9, -1.75}, {2.9, -1.75}, 0.45});
  for (const auto& [side, y] : {std::pair{"left", 1.1}, std::pair{"right", -1.1}})
    d.tanks.push_back(FuelTank{fmt::format("{} tank", side), {-2.0, y}, 0.0, 0.9, 0.3});
  for (const auto& [side, y] : {std::pair{"left", 1.05}, std::pair{"right", -1.05}})
    d.racks.push_back(rack(fmt::format("{} rack", side), {0.2, y}, 0.7, 0.6,
                           {{"75 mm AP", 20}, {"75 mm APHE", 8}, {"75 mm HE", 12}, {"75 mm AP-cluster", 4},
                            {"75 mm canister", 4}}));
  d.stations.push_back(station(driver(), {2.15, 1.2}));
  d.stations.push_back(station(gunner(0), {1.3, 0.25}));
  d.stations.push_back(station(loader(0, 0), {1.3, -0.35}));
  d.stations.push_back(station(commander(), {0.8, 0.5}));
  // The bins are sized from d.scrap as it stands now; changing it later does not resize them.
  stow_scrap_pair(d, -2.75, 1.15, 0.3, std::numbers::pi / 2.0);
  return d;
}

void cut_loading_port(Blueprint& d) {
  constexpr double behind = -2.7401669256310974, beside = -2.4609142453120048;  // -157° and -141°
  auto at = [](double r, double angle) { return Vec2{r * maths::cos(angle) + 2.6, r * maths::sin(angle)}; };
  // Radii 0.997 to 1.075 span the notch wall, which lies between 1.0 and 1.05. The straight outer
  // edge still clears it: 1.075 * cos(8°) is about 1.065.
  const std::vector<std::vector<Vec2>> port = {{at(0.997, behind), at(0.997, beside), at(1.075, beside), at(1.075, behind)}};
  // Carving nothing is as good as carving: the port may already be open.
  (void)blueprint::carve(d.lines, d.arcs, d.paints, port, d.materials);
}

Blueprint rail_casemate() {
  Blueprint d = casemate_tank();
  d.name = "rail-fed casemate";
  cut_loading_port(d);
  // Assignment replaces both of the casemate's racks instead of adding a third.
  d.racks = {rack("rear rack", {-0.45, -1.05}, 0.7, 0.6, {{"75 mm AP", 30}, {"75 mm HE", 12}})};
  auto arm = [](std::string name, Vec2 pos, double reach) {
    LoaderArm a;
    a.name = std::move(name);
    a.pos = pos;
    a.reach = reach;
    a.class_ = ArmClass::light;
    a.facing = 0.0;
    a.arc = whole_turn;
    return a;
  };
  d.arms.push_back(arm("lift", {-0.45, -0.45}, 0.5));
  d.rails.push_back(Rail{"feed rail", {{-0.05, -0.45}, {1.25, -0.45}}, {}});
  // The rail's end is about 0.36 m away and the gun mount at (2.6, 0) about 1.23 m, both within
  // the 1.4 reach.
  d.arms.push_back(arm("rammer", {1.55, -0.65}, 1.4));
  return d;
}

double scrap_bin_length(double scrap_kg, double width) {
  // Negative or NaN scrap counts as none.
  const double kg = scrap_kg > 0.0 ? scrap_kg : 0.0;
  double length = kg / ((width * 0.8) * 1500.0);
  // Written as a negation so that NaN, from no scrap over zero width, also becomes 0.05.
  if (!(length > 0.05)) length = 0.05;
  // Rounds up so the bin is not shorter than needed: 0.2778 becomes 0.28.
  return std::ceil(length * 100.0) / 100.0;
}

void stow_scrap(Blueprint& d, double x, double y, double width) {
  ScrapBin bin;
  bin.name = "scrap bin";
  bin.pos = {x, y};
  bin.length = scrap_bin_length(d.scrap, width);
  bin.width = width;
  d.scrap_bins.push_back(std::move(bin));
}

void stow_scrap_pair(Blueprint& d, double x, double y, double width, double angle) {
  // Halved before rounding, so both bins get the same length and each rounds up on its own.
  const double length = scrap_bin_length(d.scrap / 2.0, width);
  for (const auto& [side, sy, a] : {std::tuple{"left", y, angle}, std::tuple{"right", -y, -angle}}) {
    ScrapBin bin;
    bin.name = fmt::format("{} scrap bin", side);
    bin.pos = {x, sy};
    bin.angle = a;
    bin.length = length;
    bin.width = width;
    d.scrap_bins.push_back(std::move(bin));
  }
}

}  // namespace sim::samples
