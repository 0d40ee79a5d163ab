// Stage 15: the mass of every part estimated from its size and kind, the
// vehicle's empty and loaded mass, centre and inertia, its bounding box, the
// scrap it carries, and each turret's load and traverse figures.

#include <cmath>

#include "sim/compiler/work.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"

namespace sim::compiler {

namespace {

// A lump with its centre, mass and inertia about that centre. Holding inertia about the piece's
// own centre is what lets aggregate and the turret loop move it to another axis by adding mass
// times distance squared.
struct Piece {
  Vec2 centre;
  double mass = 0.0;
  double inertia = 0.0;
};

// NaN fails the comparison and infinity fails isfinite, so one bad size drops its own piece
// instead of spoiling every sum.
bool positive(double m) { return m > 0.0 && std::isfinite(m); }

double pos_part(double x) { return geom::max_num(x, 0.0); }

// Centre the mean of the corners, own inertia from their axis-aligned box.
void add_box(std::vector<Piece>& out, std::span<const Vec2> corners, double mass) {
  if (!positive(mass)) return;
  Vec2 sum;
  for (const Vec2 c : corners) sum += c;
  const Vec2 centre = sum * (1.0 / static_cast<double>(corners.size()));
  const Aabb box = Aabb::of(corners);
  const double dx = box.max.x - box.min.x;
  const double dy = box.max.y - box.min.y;
  // Inertia of a filled rectangle about its middle: 12 kg in an upright 2 by 1 box gives 12 * (4 +
  // 1) / 12 = 5.
  out.push_back({centre, mass, pos_part(mass * (dx * dx + dy * dy) / 12.0)});
}

void add_point(std::vector<Piece>& out, Vec2 at, double mass, double inertia) {
  if (positive(mass)) out.push_back({at, mass, pos_part(inertia)});
}

// The centre must be known before inertia can be summed about it, hence the separate passes.
// Masses 1 at x = 0 and 3 at x = 4 give centre 3 and inertia 1 * 9 + 3 * 1 = 12, plus each piece's
// own.
MassRecord aggregate(std::span<const Piece> pieces) {
  double m = 0.0;
  for (const Piece& p : pieces) m += p.mass;
  // Written as a negation so that NaN also returns the default record, before the division by m.
  if (!(m > 0.0)) return {};
  Vec2 moment;
  for (const Piece& p : pieces) moment += p.centre * p.mass;
  const Vec2 centre = moment * (1.0 / m);
  double inertia = 0.0;
  for (const Piece& p : pieces) inertia += p.mass * geom::length_sq(p.centre - centre) + p.inertia;
  return {centre, m, inertia};
}

double area_lw(double l, double w) { return pos_part(l) * pos_part(w); }

double rounds_mass(const CompiledRack& r) {
  double m = 0.0;
  for (const RackRound& e : r.rounds) {
    // A positive stowed mass wins; otherwise the entry's own mass is used, with negatives counted
    // as zero.
    const double each = e.first.round.stowed.mass > 0.0 ? e.first.round.stowed.mass : pos_part(e.first.mass);
    m += static_cast<double>(e.second) * each;
  }
  return m;
}

// Linear in reach: a medium arm reaching 2 weighs 140 + 70 * 2 = 280. The starting values serve a
// class that matches no case.
double arm_mass(const LoaderArm& a) {
  double base = 60.0, per = 30.0;
  switch (a.class_) {
    case ArmClass::light: base = 60.0, per = 30.0; break;
    case ArmClass::medium: base = 140.0, per = 70.0; break;
    case ArmClass::heavy: base = 350.0, per = 180.0; break;
    case ArmClass::crane: base = 2500.0, per = 900.0; break;
  }
  return base + per * pos_part(a.reach);
}

}  // namespace

void mass(Work& w) {
  const Blueprint& d = w.design;
  Vehicle& v = w.v;
  const MaterialTable& table = d.materials;

  // Scrap: the bins share what was asked in proportion to their size.
  const double asked = w.asked_scrap;
  double capacity = 0.0;
  std::vector<double> caps;
  for (const ScrapBin& b : v.scrap_bins) {
    caps.push_back(b.scrap_capacity());
    capacity += caps.back();
  }
  // Capped at 1 so no bin is overfilled. Bins of 100 and 300 asked to hold 200 fill to 0.5, taking
  // 50 and 150; asked to hold 500 they take 400, and 100 is left loose.
  const double fill = capacity > 0.0 ? geom::min_num(asked / capacity, 1.0) : 0.0;
  // Kept index for index with v.scrap_bins; the loops below rely on that.
  w.bin_scrap.clear();
  double in_bins = 0.0;
  for (const double c : caps) {
    w.bin_scrap.push_back(c * fill);
    in_bins += c * fill;
  }
  v.scrap = v.scrap_bins.empty() ? asked : in_bins;

  std::vector<Piece> pieces;
  for (const SolidQuad& q : w.solids) {
    // An unknown material falls back to row 0. With an empty table the density is 0 and add_box
    // drops the piece.
    const std::size_t row = q.second.value < table.materials.size() ? q.second.value : 0;
    const double density = row < table.materials.size() ? table.materials[row].density : 0.0;
    double area = 0.0;
    for (std::size_t k = 0; k < 4; ++k) area += geom::cross(q.first[k], q.first[(k + 1) % 4]);
    // The cross products sum to twice the signed area, and fabs makes the winding irrelevant.
    // bare_turret applies the same factor of 2, so change both together or hull and turret armour
    // will weigh differently.
    add_box(pieces, q.first, 2.0 * std::fabs(area / 2.0) * density);
  }
  for (const CompiledMount& m : v.mounts) {
    const Vec2 c = m.pivot + m.body.centre.rotated(m.traverse.centre);
    // The body's inertia is about the pivot, so the offset term comes off here and aggregate adds
    // the one for the vehicle's centre. Rounding below zero is clamped in add_point.
    add_point(pieces, c, m.body.mass, m.body.inertia - m.body.mass * geom::length_sq(m.body.centre));
  }
  for (const Engine& e : v.engines) add_box(pieces, e.outline(), 200.0 + 4.5 * pos_part(e.power) / 1000.0);
  for (const Track& t : v.tracks) add_box(pieces, t.outline(), 550.0 * geom::length(t.b - t.a) * pos_part(t.width));
  for (const Wheel& wh : v.wheels) add_box(pieces, wh.outline(0.0), 450.0 * pos_part(wh.diameter) * pos_part(wh.width));
  for (const FuelTank& t : v.tanks) add_box(pieces, t.outline(), t.empty_mass());
  for (const CompiledRack& r : v.racks)
    add_box(pieces, r.rack.outline(), 5.0 + 40.0 * area_lw(r.rack.length, r.rack.width));
  for (std::size_t i = 0; i < v.scrap_bins.size(); ++i) {
    const ScrapBin& b = v.scrap_bins[i];
    add_box(pieces, b.outline(), 10.0 + 30.0 * area_lw(b.length, b.width) + w.bin_scrap[i]);
  }
  for (const LoaderArm& a : v.arms) add_point(pieces, a.pos, arm_mass(a), 0.0);
  for (const MedBay& m : v.medbays) add_box(pieces, m.outline(), 20.0 + 40.0 * area_lw(m.length, m.width));
  for (const CompiledRail& r : v.rails) {
    const auto& p = r.rail.points;
    double total = 0.0;
    for (std::size_t k = 0; k + 1 < p.size(); ++k) total += geom::length(p[k + 1] - p[k]);
    const double rail_mass = 40.0 + 25.0 * total;
    // The floor keeps a rail of zero length from dividing by zero.
    const double len = geom::max_num(r.length, 1e-9);
    for (std::size_t k = 0; k + 1 < p.size(); ++k) {
      const double seg = geom::length(p[k + 1] - p[k]);
      const double m = rail_mass * seg / len;
      // Each segment counts as a thin rod about its midpoint.
      add_point(pieces, (p[k] + p[k + 1]) * 0.5, m, m * seg * seg / 12.0);
    }
  }

  // The bounding box, before the crew-and-scrap piece that sits at its centre.
  std::vector<Vec2> points = v.hull.arrangement.vertices;
  const auto add_all = [&](std::span<const Vec2> corners) { points.insert(points.end(), corners.begin(), corners.end()); };
  for (const Track& t : v.tracks) add_all(t.outline());
  for (const Wheel& wh : v.wheels) add_all(wh.outline(0.0));
  for (const Engine& e : v.engines) add_all(e.outline());
  for (const FuelTank& t : v.tanks) add_all(t.outline());
  for (const CompiledRack& r : v.racks) add_all(r.rack.outline());
  for (const MedBay& m : v.medbays) add_all(m.outline());
  for (const CompiledMount& m : v.mounts) {
    // Two opposite corners are enough for a min and max box, and using the full radius keeps the
    // outline independent of where the turret points.
    points.push_back(m.pivot - Vec2{m.radius, m.radius});
    points.push_back(m.pivot + Vec2{m.radius, m.radius});
  }
  if (points.empty()) {
    v.outline = {};
  } else {
    const Aabb box = Aabb::of(points);
    // Corners run round the box, so 0 and 2 are opposite and their mean is its centre, as the crew
    // piece below needs.
    v.outline = {box.min, Vec2{box.max.x, box.min.y}, box.max, Vec2{box.min.x, box.max.y}};
  }
  // The bins' share of the scrap sits in the bins; only the rest (all of it
  // without bins) rides with the crew, so no kilogram is counted twice.
  const double loose_scrap = pos_part(asked - in_bins);
  add_point(pieces, (v.outline[0] + v.outline[2]) * 0.5, 90.0 * static_cast<double>(v.crew) + loose_scrap, 0.0);
  // Taken before fuel and rounds join the same list; full_mass then builds on these pieces, so the
  // order matters.
  v.empty_mass = aggregate(pieces);

  for (const FuelTank& t : v.tanks) add_box(pieces, t.outline(), 0.84 * t.fuel_capacity());
  for (const CompiledRack& r : v.racks) add_box(pieces, r.rack.outline(), rounds_mass(r));
  v.full_mass = aggregate(pieces);

  for (std::size_t k = 0; k < v.mounts.size(); ++k) {
    std::vector<Piece> load;
    for (const CompiledRack& r : v.racks) {
      // Hull racks and those of other mounts are skipped. This load is already in the vehicle's
      // totals and is gathered again only for the turret.
      if (!r.mount_pose || r.mount_pose->first != k) continue;
      const Pose& p = r.mount_pose->second;
      add_box(load, box_of(p.pos, p.angle, r.rack.length, r.rack.width),
              5.0 + 40.0 * area_lw(r.rack.length, r.rack.width) + rounds_mass(r));
    }
    for (std::size_t i = 0; i < v.scrap_bins.size() && i < v.scrap_bin_mounts.size(); ++i) {
      const auto& frame = v.scrap_bin_mounts[i];
      if (!frame || frame->first != k) continue;
      const ScrapBin& b = v.scrap_bins[i];
      add_box(load, box_of(frame->second.pos, frame->second.angle, b.length, b.width),
              10.0 + 30.0 * area_lw(b.length, b.width) + w.bin_scrap[i]);
    }
    CompiledMount& m = v.mounts[k];
    // Reset first, so a mount with nothing aboard keeps an empty record.
    m.carried = {};
    double total = 0.0;
    for (const Piece& p : load) total += p.mass;
    if (total > 0.0) {
      Vec2 moment;
      double inertia = 0.0;
      for (const Piece& p : load) {
        moment += p.centre * p.mass;
        // Taken about the origin of the mount's frame, the pivot, since that is the axis the
        // turret turns on; aggregate would use the load's own centre.
        inertia += p.mass * geom::length_sq(p.centre) + p.inertia;
      }
      m.carried = {Vec2{moment.x / total, moment.y / total}, total, inertia};
    }
    // Must follow the assignment of carried: mounts() worked these figures out before any load was
    // known.
    m.set_traverse_figures();
  }
}

}  // namespace sim::compiler
