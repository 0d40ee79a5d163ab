/*
 * Turns a shell design into the numbers and phrases that describe it. A caller can take a gun by
 * calibre from gun_for and pass it to fired_from, which works out the shot; summary needs no gun
 * and words the design alone. Both fired_from and summary derive the round's figures afresh from
 * the design, and nothing is kept between calls.
 */
#include "client/range/round_facts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "sim/core/format.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client::range {

namespace {

// std::clamp lets a NaN through, so values pass here first; an infinity also becomes 0, not the
// clamp's upper bound.
double finite_or_zero(double x) { return std::isfinite(x) ? x : 0.0; }

}  // namespace

std::string calibre_text(double metres) {
  const double mm = metres * 1000.0;
  // 0.12 m gives "120", while 0.0762 m is 76.2 mm, 0.2 off a whole number, and gives "76.2".
  if (std::fabs(mm - std::round(mm)) < 0.05) return fmt::format("{:.0f}", mm);
  return fmt::format("{:.1f}", mm);
}

std::string mass_text(double kg) {
  if (kg < 1.0) return fmt::format("{:.0f} g", kg * 1000.0);
  return fmt::format("{:.2f} kg", kg);
}

NamedGun gun_for(const sim::Vehicle& vehicle, double calibre, std::optional<std::size_t> preferred) {
  // Half a millimetre of tolerance, in metres: it absorbs rounding yet keeps a 75 mm gun apart
  // from a 76.2 mm round.
  const auto matches = [&](std::size_t i) { return std::fabs(vehicle.guns[i].gun.caliber - calibre) < 0.0005; };
  if (preferred && *preferred < vehicle.guns.size() && matches(*preferred))
    return {vehicle.guns[*preferred].gun, vehicle.gun_name(*preferred)};
  for (std::size_t i = 0; i < vehicle.guns.size(); ++i)
    if (matches(i)) return {vehicle.guns[i].gun, vehicle.gun_name(i)};
  // The floor of 1 mm holds for the gun alone; the name still shows the calibre that was asked
  // for.
  return {sim::Gun::standard(std::max(calibre, 0.001)),
          fmt::format("a standard {} mm gun (L/48)", calibre_text(calibre))};
}

Fired fired_from(const sim::ShellDesign& round, const sim::Gun& gun) {
  Fired f;
  const double d = std::clamp(finite_or_zero(round.caliber), 0.0, 10.0);
  const double c = std::clamp(finite_or_zero(round.charge_calibres), 0.0, 1000.0);
  // The charge length is itself in calibres, so the mass grows with the cube of the calibre: 0.1 m
  // and 3 calibres give 800 * 0.001 * 3 = 2.4 kg.
  const double powder = 800.0 * d * d * d * c;
  const sim::Derived derived = round.derive();
  const double m = derived.mass;
  f.velocity = sim::shell_model::muzzle_velocity(gun, m, powder);
  const double w = sim::shell_model::muzzle_velocity(gun, m, 1.1 * powder);
  // Velocities of 800 and 824 m/s give 3 %; a round that does not move gives 0 instead of a
  // division by zero.
  f.more_powder_gain = f.velocity > 0.0 ? (w / f.velocity - 1.0) * 100.0 : 0.0;
  const double g = gun.caliber;
  if (std::isfinite(g) && g > 0.0) {
    const double b = std::isfinite(gun.breech_length) ? gun.breech_length : 0.0;
    // A 0.6 m breech on a 0.1 m gun is 6 calibres, less 1.5 leaves 4.5, which hold 3.6 kg. A short
    // breech stops at 0.
    f.chamber_calibres = std::max(std::min(std::max(b, 0.0), 100.0) / std::min(g, 10.0) - 1.5, 0.0);
    const double k = std::min(std::max(g, 0.0), 10.0);
    f.capacity_kg = 800.0 * k * k * k * f.chamber_calibres;
  }
  // The slack keeps a charge exactly as long as the chamber from failing through rounding. A NaN
  // charge compares false and does not fit.
  f.fits = f.chamber_calibres + 1e-9 >= round.charge_calibres;
  f.energy = 0.5 * m * f.velocity * f.velocity;
  if (std::holds_alternative<sim::Body::ShapedCharge>(round.body.value)) {
    f.penetration = derived.jet_calibres * round.caliber;
  } else {
    // Energy over the area of the round's circle, scaled by quality: 5 MJ at 0.1 m and quality 1
    // gives about 0.14 m. A zero calibre divides by zero, which the next line turns into 0.
    const double p = f.energy * derived.quality / (4.5e9 * 3.141592653589793 / 4.0 * round.caliber * round.caliber);
    f.penetration = std::isfinite(p) ? p : 0.0;
  }
  return f;
}

std::string summary(const sim::ShellDesign& round) {
  const sim::Derived derived = round.derive();
  std::string nose = "a ball";
  if (round.nose != sim::Nose::Ball) {
    // Indexed by the enum's value, so the order must follow sim::Nose; Ball has no entry and is
    // handled before.
    constexpr std::array<std::string_view, 3> names{"pointed", "capped", "blunt"};
    nose = fmt::format("{} nose, {:.2f} calibres", names[static_cast<std::size_t>(round.nose)], round.length_calibres);
  }
  std::string body = "solid";
  if (std::holds_alternative<sim::Body::Explosive>(round.body.value)) {
    body = fmt::format("{} of TNT", mass_text(derived.tnt_kg));
  } else if (std::holds_alternative<sim::Body::ShapedCharge>(round.body.value)) {
    body = fmt::format("shaped charge, jet {:.0f} mm", derived.jet_calibres * round.caliber * 1000.0);
  } else if (const auto* carrier = std::get_if<sim::Body::Carrier>(&round.body.value)) {
    std::string load;
    for (const sim::Batch& b : carrier->batches) {
      std::uint64_t n = b.count;
      // Doubled in 64 bits first, then capped at the largest 32-bit count: 3 mirrored shells read
      // as 6.
      if (b.mirrored) n = std::min<std::uint64_t>(2 * n, std::numeric_limits<std::uint32_t>::max());
      load += fmt::format("{}{} × {}", load.empty() ? "" : " + ", n, b.shell.name);
    }
    body = fmt::format("carries {}", load);
  }
  constexpr std::array<std::string_view, 5> fuses{"no fuse", "impact fuse", "delayed fuse", "timed fuse",
                                                  "proximity fuse"};
  // The names follow the order of the fuse variant's alternatives; an index past 4 reads as the
  // last name.
  return fmt::format("{} mm, {}, {}; {}, {}", calibre_text(round.caliber), nose, body, mass_text(derived.mass),
                     fuses[std::min<std::size_t>(round.fuse.value.index(), 4)]);
}

}  // namespace client::range
