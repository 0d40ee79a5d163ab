/*
 * Builds the one-vehicle world the tests copy, and works out a round's flight without running a
 * world. `fly` and `fuse_time_by_aim` use the same drag and the same 1/60 s steps, so `arriving`
 * can subtract the flight time of one from the fuse time of the other. The rest makes a painted
 * test plate and names bearings.
 */
#include "sim/benchmark/stand.hpp"

#include <array>
#include <cmath>
#include <numbers>

#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/world/world.hpp"

namespace sim::benchmark {

namespace {

// The drag constant of a round: speed is multiplied by exp(k × metres flown).
double drag_constant(const Shell& shell) {
  // Negative, and proportional to frontal area over mass. A 0.1 m round of 10 kg gets about
  // -0.00014, which leaves 87 % of its speed after 1000 m. The floor on mass avoids dividing by
  // zero.
  const double d = shell.diameter;
  return -0.18 * (std::numbers::pi * d * d * 0.25) / geom::max_num(shell.mass, 1e-9);
}

}  // namespace

Stand::Stand(const Vehicle& v, std::uint64_t seed) : vehicle(std::make_shared<const Vehicle>(v)) {
  auto made = std::make_shared<World>(*World::make(2000.0, seed));
  made->add_unit(Unit("target", 1, Brain{Brain::Dummy{}}, v, Pose{}));
  world = std::move(made);
  // Measured from the vehicle's origin, not from the centre of its box, so an off-centre outline
  // gives a longer reach.
  for (const Vec2& corner : vehicle->outline) reach = geom::max_num(reach, geom::length(corner));
}

double Flown::time_to(double s) const { return time + geom::max_num(s - flown, 0.0) / speed; }

std::optional<Flown> fly(const Shell& shell, double s) {
  const double k = drag_constant(shell);
  Flown f;
  f.speed = geom::max_num(shell.muzzle_velocity, 1e-9);
  double step = f.speed / 60.0;
  // A distance within the first step needs no whole step: speed stays at the muzzle value and
  // `time_to` covers the rest.
  if (step >= s) return f;
  do {
    // Also ends the loop for a round that drag would stop short of s, whose steps would otherwise
    // shrink without end.
    if (f.speed <= 50.0) return std::nullopt;
    f.flown = f.flown + step;
    f.time = f.time + 1.0 / 60.0;
    f.speed = f.speed * maths::exp(k * step);
    step = f.speed / 60.0;
  } while (s > f.flown + step);
  return f;
}

double fuse_time_by_aim(const Shell& shell, const Fuse::Timed& fuse, double distance) {
  const double k = drag_constant(shell);
  // The aimed distance plus the fuse's offset, held to 0 to 600 m: 300 m with an offset of -10
  // gives 290.
  const double target = geom::min_num(600.0, geom::max_num(0.0, distance + fuse.offset_m));
  double v = geom::max_num(shell.muzzle_velocity, 1e-9);
  double flown = 0.0;
  double t = 0.0;
  double step = v / 60.0;
  if (!(v <= 1.0 || step >= target)) {
    do {
      flown = flown + step;
      t = t + 1.0 / 60.0;
      v = v * maths::exp(k * step);
      if (v <= 1.0) break;
      step = v / 60.0;
    } while (target > flown + step);
  }
  return geom::max_num(t + geom::max_num(target - flown, 0.0) / v, 0.0001);
}

std::optional<Shell> arriving(const Shell& shell, double range) {
  const double r = geom::max_num(range, 0.0);
  const std::optional<Flown> f = fly(shell, r);
  if (!f) return std::nullopt;
  Shell out = shell;
  out.muzzle_velocity = f->speed;
  const double t = f->time_to(r);
  if (auto* timed = std::get_if<Fuse::Timed>(&out.fuse.value)) {
    // Takes `shell`, not `out`, whose muzzle velocity is already the speed at the range; the fuse
    // time must count from the real muzzle.
    const double from_muzzle = timed->set_by_aim ? fuse_time_by_aim(shell, *timed, r) : timed->time_s;
    // What is left of the fuse on arrival: 1.0 s set and 0.4 s flown leave 0.6 s. A fuse already
    // run down keeps a tiny positive time.
    timed->time_s = geom::max_num(from_muzzle - t, 0.000001);
  } else if (auto* proximity = std::get_if<Fuse::Proximity>(&out.fuse.value)) {
    proximity->arming_m = geom::max_num(proximity->arming_m - r, 0.0);
  }
  return out;
}

Plate plate(double x, double width, double angle, MaterialId material, double thickness) {
  const double w = width / 2.0;
  const double h = thickness / 2.0;
  const Vec2 bl{-w, -h}, br{w, -h}, tr{w, h}, tl{-w, h};
  const std::array<StructLine, 4> lines{StructLine{bl, br}, StructLine{br, tr}, StructLine{tr, tl},
                                        StructLine{tl, bl}};
  const std::array<PaintMark, 1> paints{PaintMark{Vec2{}, material}};
  const MaterialTable table = MaterialTable::standard();
  Plate p;
  p.shape = blueprint::compile_shape(lines, {}, paints, table.materials);
  // Half a width along the angle from (x, 0), because the shape is centred on its own middle.
  p.centre = {x + maths::cos(angle) * w, maths::sin(angle) * w};
  p.angle = angle;
  p.width = width;
  p.thickness = thickness;
  return p;
}

std::string_view bearing_name(double bearing_deg) {
  // "front" stands at both ends, for 0° and 360°, so 350° finds it 10° away.
  static constexpr std::array<std::string_view, 9> names{"front",      "left front", "left side",
                                                         "left rear",  "rear",       "right rear",
                                                         "right side", "right front", "front"};
  double b = std::fmod(bearing_deg, 360.0);
  if (b < 0.0) b += 360.0;
  std::size_t best = 0;
  double nearest = std::fabs(b);
  for (std::size_t i = 1; i < names.size(); ++i) {
    const double d = std::fabs(b - 45.0 * static_cast<double>(i));
    // Strict, so a tie keeps the earlier name: 22.5° is "front".
    if (d < nearest) {
      nearest = d;
      best = i;
    }
  }
  return names[best];
}

}  // namespace sim::benchmark
