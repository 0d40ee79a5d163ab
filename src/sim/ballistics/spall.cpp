// Spall: pieces of a perforated plate driven off its inner face behind the
// projectile, each traced as a projectile of its own.

#include <cmath>
#include <numbers>

#include "sim/ballistics/sim.hpp"
#include "sim/core/maths.hpp"

namespace sim {

// Breaks the plug a projectile drives out of a plate into 3 to 10 pieces and hands each to launch,
// which drops the weak ones. The plug's mass is shared out with a random factor per piece, and
// each piece starts at p's position, one generation up, within 0.6 rad of its direction.
void Sim::spall(const Projectile& p, const Material& material, double depth) {
  if (p.kind == ProjectileKind::Spall || !(p.generation < config->max_generation) || p.speed < 80.0) return;
  constexpr double pi = std::numbers::pi;
  const double d = p.diameter;
  const double v = p.speed;
  const double rho = material.density;
  // The plug under the projectile's cross-section, at most two calibres deep.
  const double plug =
      ((((d * pi) * d) * 0.25) * material.spall_fraction) * geom::min_num(depth, d + d) * rho;
  // Written so that a NaN returns too, before any random number is drawn.
  if (!(plug > 0.0)) return;
  const bool jet = p.kind == ProjectileKind::Jet;
  const double size = jet ? d / 0.1 : d;
  // A 0.05 m projectile gives 0.05 × 60 + 3 = 6 pieces; a 0.01 m jet counts as 0.1 m and gives 9.
  const int count = static_cast<int>(geom::min_num(geom::max_num(std::round(size * 60.0 + 3.0), 3.0), 10.0));
  const double shared = jet ? plug * 20.0 : plug;
  const double speed_scale = geom::min_num(v, 1500.0);
  for (int i = 0; i < count; ++i) {
    // Three separate statements fix the order of the draws, on which the rest of the shot's random
    // sequence depends.
    const double u1 = rng.unit();
    const double u2 = rng.unit();
    const double u3 = rng.unit();
    const double alpha = u1 * 1.2 + (-0.6);
    const double factor = u2 * 0.44999999999999996 + 0.25;
    const double mass = (u3 * 0.7999999999999999 + 0.6) * (shared / count);
    const double c = maths::cos(alpha);
    const double s = maths::sin(alpha);
    const double fv = factor * speed_scale;
    const Vec2 w{fv * (c * p.dir.x - s * p.dir.y), fv * (c * p.dir.y + s * p.dir.x)};
    Projectile piece;
    piece.pos = p.pos;
    piece.speed = geom::length(w);
    piece.dir = piece.speed < 1e-12 ? Vec2{} : Vec2{w.x / piece.speed, w.y / piece.speed};
    piece.mass = mass;
    piece.diameter = maths::cbrt((mass * 6.0) / (rho * pi));
    piece.penetrator_quality = 0.5;
    piece.ricochet_angle = std::numbers::pi / 3.0;
    piece.overmatch_ratio = 3.0;
    piece.lanes = 1;
    piece.time = p.time;
    piece.travelled = p.travelled;
    piece.kind = ProjectileKind::Spall;
    piece.generation = static_cast<std::uint8_t>(p.generation + 1);
    launch(std::move(piece));
  }
}

}  // namespace sim
