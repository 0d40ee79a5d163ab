// Stage 18: the solid block of every fitting, in the fittings materials, for
// the shot simulator to pass through like armour.

#include <cmath>

#include "sim/compiler/work.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/fittings.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"

namespace sim::compiler {

namespace {

// Ids in the fittings table, not in the design's own material table; the shapes below are compiled
// against the former.
constexpr MaterialId track_m{1}, machinery{2}, fuel{5}, ammunition{6}, rubber{7}, rim{8}, medbay_m{9}, scrap_m{10};

// Centred on the origin with the corners running counter-clockwise, so a block lies in its
// fitting's own frame.
std::array<Vec2, 4> rect(double l, double w) {
  return {Vec2{-l / 2, -w / 2}, Vec2{l / 2, -w / 2}, Vec2{l / 2, w / 2}, Vec2{-l / 2, w / 2}};
}

Hull rect_block(double l, double w, MaterialId m) { return drivetrain::block_hull(rect(l, w), m); }

void closed_lines(std::vector<StructLine>& out, std::span<const Vec2> corners) {
  // The modulo joins the last corner to the first; an open outline would close no face to paint.
  for (std::size_t k = 0; k < corners.size(); ++k)
    out.push_back(StructLine{corners[k], corners[(k + 1) % corners.size()], 0});
}

}  // namespace

// Each loop appends exactly one shape per fitting, so shape k belongs to fitting k. It must run
// once, after the vehicle's lists are final: a later removal would shift the pairing and a second
// run would append everything again.
void blocks(Work& w) {
  Vehicle& v = w.v;
  const std::vector<Material> table = fittings::table().materials;
  for (const Engine& e : v.engines) {
    // The floor area grows with power and is shaped 1.6 times as long as wide. An engine of 65000
    // W takes 0.4 + 0.006 x 65 = 0.79 m², which makes a block about 1.12 m by 0.70 m.
    const double a = 0.4 + 0.006 * geom::max_num(e.power, 0.0) / 1000.0;
    const double l = std::sqrt(1.6 * a);
    v.engine_shapes.push_back(rect_block(l, a / l, machinery));
  }
  for (const Track& t : v.tracks) v.track_shapes.push_back(rect_block(geom::length(t.b - t.a), t.width, track_m));
  for (const FuelTank& t : v.tanks) v.tank_shapes.push_back(rect_block(t.length, t.width, fuel));
  for (const CompiledRack& r : v.racks) v.rack_shapes.push_back(rect_block(r.rack.length, r.rack.width, ammunition));
  for (const LoaderArm& a : v.arms) {
    const auto pedestal = a.pedestal_outline();
    std::array<Vec2, 8> local;
    // Moves the pedestal to the arm's own origin; the pedestal outline comes in hull coordinates.
    for (std::size_t k = 0; k < 8; ++k) local[k] = pedestal[k] - a.pos;
    v.arm_shapes.push_back(drivetrain::block_hull(local, machinery));
  }
  for (const CompiledRail& r : v.rails) {
    std::vector<StructLine> lines;
    std::vector<PaintMark> marks;
    const auto& p = r.rail.points;
    // Each stretch between two points becomes its own strip, 0.06 m to either side of the line.
    // Unlike the other shapes these stay in the coordinates of the rail's points.
    for (std::size_t k = 0; k + 1 < p.size(); ++k) {
      const Vec2 d = p[k + 1] - p[k];
      const double len = geom::length(d);
      // Two points in the same place have no direction, and the next line would divide by zero.
      if (!(len > 1e-9)) continue;
      const Vec2 n = Vec2{-d.y, d.x} * (0.06 / len);
      const std::array<Vec2, 4> strip = {p[k] - n, p[k + 1] - n, p[k + 1] + n, p[k] + n};
      closed_lines(lines, strip);
      marks.push_back(PaintMark{(strip[0] + strip[2]) * 0.5, machinery});
    }
    // Pushed even if no stretch was long enough, to keep the shapes in step with the rails.
    v.rail_shapes.push_back(blueprint::compile_shape(lines, {}, marks, table));
  }
  for (const Wheel& wh : v.wheels) {
    std::vector<StructLine> lines;
    closed_lines(lines, rect(wh.diameter, wh.width));
    // The inner rectangle is the rim and the band around it the rubber. On a wheel 1.0 m across,
    // the rim ends 0.3 m from the centre and the tyre at 0.5 m, so the rubber mark at 0.4 m falls
    // in the band and the one at the centre in the rim.
    closed_lines(lines, rect(0.6 * wh.diameter, 0.7 * wh.width));
    const std::vector<PaintMark> marks = {PaintMark{Vec2{0.4 * wh.diameter, 0.0}, rubber}, PaintMark{Vec2{}, rim}};
    v.wheel_shapes.push_back(blueprint::compile_shape(lines, {}, marks, table));
  }
  for (const MedBay& m : v.medbays) v.medbay_shapes.push_back(rect_block(m.length, m.width, medbay_m));
  for (const ScrapBin& b : v.scrap_bins) v.scrap_bin_shapes.push_back(rect_block(b.length, b.width, scrap_m));
}

}  // namespace sim::compiler
