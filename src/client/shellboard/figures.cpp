/*
 * Turns a round and the path of the drawn shell into the board's numbers and strings, without
 * changing either. `figures` derives twice: the drawn shell supplies masses, hollowness and jet,
 * while the root round supplies velocity, energy, penetration, stowage and price, so the two
 * groups differ as soon as a sub-munition is drawn. Velocity comes first, since the compiled
 * shell, the energy, the ranges and the flight time all build on it. `text` and `edit_text` both
 * read their value through `get` and give an empty string when it has none. `part_of` works on
 * paths and numbers alone.
 */
#include "client/shellboard/figures.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "client/rounds/ammo.hpp"
#include "client/shellboard/drag.hpp"
#include "sim/core/maths.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/shell/shell.hpp"
#include "sim/core/format.hpp"

namespace client::shellboard {

namespace {

using K = Value::Kind;

// Not finite gives 0, infinity included, and so does a negative number. The check is needed
// because `std::clamp` hands a NaN straight back.
double clamped(double x, double hi) { return std::isfinite(x) ? std::clamp(x, 0.0, hi) : 0.0; }

// Null when the shell is no carrier or the index is past its batches. The pointer reaches into
// `s`, so it lasts only while `s` lives and its batches are left alone.
const sim::Batch* batch_at(const sim::ShellDesign& s, std::size_t i) {
  const auto* carrier = std::get_if<sim::Body::Carrier>(&s.body.value);
  return carrier && i < carrier->batches.size() ? &carrier->batches[i] : nullptr;
}

// The wall's millimetres: two decimals below 10 mm, else one, trimmed.
std::string wall_text(double metres) {
  // The decimals follow the value in millimetres: 0.0075 m is 7.5, below 10, and prints as "7.50"
  // before trimming; 0.0125 m prints as "12.5".
  const double mm = metres * 1000.0;
  return trim(sim::fixed(mm, std::fabs(mm) < 10.0 ? 2 : 1));
}

// Seconds to cover 500 m, stepped at 1/60 s. `k` is the loss per metre, negative for a shell that
// slows, so each step multiplies the speed by exp(k · step). With `k` 0 and 600 m/s, 49 steps of
// 10 m reach 490 m and the last 10 m take 1/60 s more, which makes 0.833 s, the same as 500 / 600.
double time_to_500(double v, double k) {
  const double u = std::max(v, 1e-9);
  // Speeds of 1 m/s or less, and those that cross 500 m within the first step (30,000 m/s and up),
  // skip the loop and are taken as constant. Written as a negation so that a NaN leaves here as
  // well. The floor of 1e-9 above keeps a speed of 0 from dividing by zero.
  if (!(u > 1.0 && u / 60.0 < 500.0)) return 500.0 / u;
  double speed = u, distance = 0.0, time = 0.0;
  for (;;) {
    const double step = speed / 60.0;
    // Tested before the step is added, so `distance` stays below 500. The 1 m/s floor also bounds
    // the loop: each pass covers more than 1/60 m, so it ends within 30,000 passes.
    if (!std::isfinite(speed) || speed <= 1.0 || distance + step >= 500.0) break;
    distance += step;
    speed *= sim::maths::exp(k * step);
    time += 1.0 / 60.0;
  }
  // What is left of the 500 m is covered at the last speed, without further slowing.
  return time + std::max(500.0 - distance, 0.0) / speed;
}

}  // namespace

// One and a half calibres of the breech's length do not count as chamber: a 0.075 m bore with a
// 0.45 m breech is 6 calibres long and leaves 4.5. A breech shorter than 1.5 calibres gives 0, not
// a negative chamber.
double chamber_of(double gun_calibre, double gun_breech) {
  if (!std::isfinite(gun_calibre) || !std::isfinite(gun_breech) || !(gun_calibre > 0.0)) return 0.0;
  return std::max(std::clamp(gun_breech, 0.0, 100.0) / std::clamp(gun_calibre, 0.0, 10.0) - 1.5, 0.0);
}

Figures figures(const sim::ShellDesign& root, std::span<const std::size_t> path, const Setting& setting,
                std::span<const std::pair<sim::AmmoRack, bool>> racks) {
  Figures f;
  const sim::ShellDesign* found = resolve(root, path);
  // A path that leads nowhere falls back to the root round, so the figures are still filled in.
  const sim::ShellDesign& drawn = found ? *found : root;
  const sim::Derived der = drawn.derive();
  const sim::Derived rd = root.derive();
  if (der.fragments) f.fragments = std::pair{der.fragments->pieces, der.fragments->speed};
  f.mass = der.mass;
  f.steel_kg = der.steel_kg;
  f.tnt_kg = der.tnt_kg;
  f.liner_kg = der.liner_kg;
  f.fuse_kg = der.fuse_kg;
  f.payload_kg = der.payload_kg;
  f.throwing_tnt_kg = der.throwing_tnt_kg;
  f.hollow = der.hollow;
  f.quality = der.quality;
  f.glance_deg = der.glance_deg;
  f.submunitions = drawn.submunition_count();
  if (std::holds_alternative<sim::Body::ShapedCharge>(drawn.body.value))
    f.jet_mm = der.jet_calibres * drawn.caliber * 1000.0;

  const sim::Gun& gun = setting.gun;
  f.velocity = root.velocity(gun);
  const sim::Shell fired = root.to_shell_at(f.velocity);

  // The inputs are brought into finite ranges before they are cubed and divided. `D` and `C`
  // describe the round, `g`, `breech` and `barrel` the gun; the two calibres may differ when the
  // round is not bound to the bore.
  const double D = clamped(root.caliber, 10.0);
  const double C = clamped(root.charge_calibres, 1000.0);
  const double g = clamped(gun.caliber, 10.0);
  const double breech = clamped(gun.breech_length, 100.0);
  const double barrel = clamped(gun.barrel_length, 1000.0);
  const double chamber = g > 0.0 ? std::max(breech / g - 1.5, 0.0) : 0.0;
  // The charge is a length in calibres, so its mass grows with the cube of the calibre: 0.075 m
  // and 4 calibres give 800 · 0.000421875 · 4 = 1.35 kg. The full chamber uses the same formula
  // with the gun's bore, and the share is not capped, so an overlong charge shows more than 1.
  f.gunpowder_kg = 800.0 * D * D * D * C;
  const double full = 800.0 * g * g * g * chamber;
  f.chamber_share = full > 0.0 ? f.gunpowder_kg / full : 0.0;
  const double chamber_volume = g * g * g * chamber;
  // `r` is how many times the gas expands: chamber plus barrel volume over chamber volume. No
  // chamber gives 1 and with it an efficiency of 0. At `r` = 16, r^-0.25 is 0.5 and the efficiency
  // 0.4375; it can approach 0.875 but not pass it.
  const double r = chamber_volume > 0.0 ? 1.0 + sim::cross_section(g) * barrel / chamber_volume : 1.0;
  f.efficiency = (1.0 - sim::maths::pow(r, -0.25)) * 0.875;
  const double m = rd.mass;
  const double v = f.velocity;
  f.energy_j = 0.5 * m * v * v;

  // The speed left after x metres is v · exp(k · x). An area of 0.0044 m² and a mass of 6 kg give
  // about -0.00013 per metre, which leaves 94 % of the speed at 500 m. The least mass avoids
  // dividing by zero.
  const double k = -0.18 * sim::cross_section(fired.diameter) / std::max(fired.mass, 1e-9);
  if (std::holds_alternative<sim::Body::ShapedCharge>(root.body.value)) {
    f.penetration_mm.fill(rd.jet_calibres * D * 1000.0);
  } else {
    const double distances[3] = {0.0, 500.0, 1000.0};
    for (int i = 0; i < 3; ++i) {
      const double vx = v * sim::maths::exp(k * distances[i]);
      // Kinetic energy at that range, scaled by quality, over the shell's cross-section times
      // 4.5e9, then metres to millimetres. It falls with the square of the speed: 94 % of the
      // speed keeps 88 % of the depth. A result that is not finite is stored as 0.
      const double p = rd.quality * 0.5 * fired.mass * vx * vx / (sim::cross_section(D) * 4.5e9) * 1000.0;
      f.penetration_mm[i] = std::isfinite(p) ? p : 0.0;
    }
  }
  f.time_to_500 = time_to_500(v, k);

  // The comparison gun is rebuilt at the round's calibre and keeps the barrel's length in
  // calibres. Its breech is `C` + 2 calibres because 1.5 of them are no chamber: at `C` = 4 it is
  // 6 long and holds 4.5, exactly the raised charge. Changing either 0.5 or 2.0 alone breaks that
  // match.
  sim::ShellDesign more = root;
  more.charge_calibres = C + 0.5;
  const sim::Gun longer{D, barrel / std::max(g, 1e-9) * D, (C + 2.0) * D, 4.5 * D, sim::Feed{}};
  f.more_charge_velocity = more.velocity(longer);

  const sim::Stowed stowed = root.stowed();
  f.stowed_length = stowed.length;
  f.stowed_mass = stowed.mass;
  f.hand_loading_time = stowed.hand_loading_time;
  const ammo::Loading loading = ammo::loading_in(root, setting.gun);
  f.loading_time = loading.seconds;
  f.autoloader = loading.autoloader;

  // The round is compiled once for all racks, and not at all when the caller passes none, as
  // `typed_outcome` does.
  if (!racks.empty()) {
    const sim::Shell compiled = sim::rack::compile_round(root, setting.guns);
    for (const auto& [rack, halved] : racks)
      f.racks.emplace_back(rack.name, sim::AmmoRack::capacity_as(rack.length, rack.width, compiled.round.stowed.length,
                                                                 compiled.diameter, halved));
  }
  f.price = ammo::round_price_of(root, true).total;
  return f;
}

std::string text(const sim::ShellDesign& root, std::span<const std::size_t> path, Value value, double gun_calibre,
                 double gun_breech) {
  const std::optional<double> got = get(root, path, value);
  if (!got) return {};
  const double v = *got;
  // Relies on `get` having returned nothing for a path that resolves to null; the same goes for
  // the batch values below, which dereference `batch_at` unchecked.
  const sim::ShellDesign& s = *resolve(root, path);
  const double d = s.caliber;
  switch (value.kind) {
    case K::Length:
    case K::Standoff: return fmt::format("{} cal · {} mm", sim::fixed(v, 2), mm_text(v * d));
    case K::Calibre: return fmt::format("{} mm", ammo::calibre_text(v));
    case K::Wall: return fmt::format("{} mm", wall_text(v));
    case K::Cavity: return fmt::format("{} mm{}", mm_text(v), s.cavity_length ? "" : " · full");
    case K::Charge: {
      // Equality within tolerances: the charge may be 0.005 calibres off, half the last digit
      // shown, and the calibre 0.5 mm. The calibre has to match too, since the same number of
      // calibres in another bore is a different amount of powder.
      const bool full = std::fabs(v - chamber_of(gun_calibre, gun_breech)) <= 0.005 &&
                        std::fabs(d - gun_calibre) <= 0.0005;
      return fmt::format("{} cal · {}{}", sim::fixed(v, 2), kg3(sim::ShellDesign::gunpowder_kg(d, v)),
                         full ? " · full chamber" : "");
    }
    case K::Throw: return fmt::format("{} m/s", sim::fixed(v, 0));
    case K::Direction: {
      const sim::Batch& b = *batch_at(s, value.batch);
      return ammo::direction_text(v, b.mirrored) + (b.over_ground ? " · over the ground" : "");
    }
    case K::Spread:
      // The two limits follow rounding to whole degrees: what would print as 360 or as 0 gets
      // words instead.
      if (v >= 359.5) return "all round";
      if (v < 0.5) return "no fan: one line";
      return fmt::format("{}° fan", sim::fixed(v, 0));
    case K::Count: return fmt::format("× {}{}", sim::fixed(v, 0),
                                      batch_at(s, value.batch)->mirrored ? " each side" : "");
  }
  return {};
}

// Bare numbers without a unit, unlike `text`. Length, stand-off and charge stay in calibres;
// calibre, wall and cavity go from metres to millimetres, so a cavity of 0.3 m starts from 300.
// The default takes the batch values, which are edited as whole numbers.
std::string edit_text(const sim::ShellDesign& root, std::span<const std::size_t> path, Value value) {
  const std::optional<double> got = get(root, path, value);
  if (!got) return {};
  const double v = *got;
  switch (value.kind) {
    case K::Length:
    case K::Standoff:
    case K::Charge: return sim::fixed(v, 2);
    case K::Calibre:
    case K::Cavity: return trim(sim::fixed(v * 1000.0, 1));
    case K::Wall: return trim(sim::fixed(v * 1000.0, 2));
    default: return sim::fixed(v, 0);
  }
}

std::optional<Anchor> part_of(std::span<const std::size_t> problem_path, bool batch_flag, std::size_t batch,
                              std::uint8_t subject, std::span<const std::size_t> drawn) {
  using A = Anchor::Kind;
  // A problem deeper than the drawn shell is shown on the batch that leads to it: with {1} drawn
  // and the problem at {1, 0, 2}, that is batch 0. The size test must come first, as both `first`
  // and the index need the longer path.
  if (problem_path.size() > drawn.size() && std::ranges::equal(problem_path.first(drawn.size()), drawn))
    return Anchor{A::Batch, problem_path[drawn.size()]};
  // What remains is either the drawn shell itself or a shell elsewhere, above it or in another
  // branch, which has no place in this drawing.
  if (!std::ranges::equal(problem_path, drawn)) return std::nullopt;
  if (batch_flag) return Anchor{A::Batch, batch};
  A kind = A::Body;
  // The numbers are a contract with the caller, so renumbering subjects there means changing the
  // cases here. One without a case, such as 2 or 11, marks the body.
  switch (subject) {
    case 0: kind = A::Calibre; break;
    case 1: kind = A::Nose; break;
    case 3: case 7: case 23: case 24: case 25: case 26: case 27: case 28: kind = A::Fuse; break;
    case 4: case 5: kind = A::Wall; break;
    case 6: case 8: case 29: kind = A::Cavity; break;
    case 9: case 10: kind = A::Standoff; break;
    case 13: kind = A::Payload; break;
    case 20: case 21: case 22: kind = A::Charge; break;
    default: kind = A::Body; break;
  }
  return Anchor{kind, batch};
}

}  // namespace client::shellboard
