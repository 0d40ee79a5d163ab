#include "sim/shell/shell.hpp"

#include <cmath>
#include <limits>
#include <memory>

#include <fmt/format.h>

#include "sim/core/json.hpp"
#include "sim/shell/gun.hpp"
#include "sim/shell/shell_model.hpp"

namespace sim {

namespace {

// ---------------------------------------------------------------------------
// The check of one shell's own numbers

bool positive_finite(double x) { return x > 0.0 && x < std::numeric_limits<double>::infinity(); }
// Zero of either sign passes; NaN fails every comparison.
bool non_negative_finite(double x) { return x >= 0.0 && x < std::numeric_limits<double>::infinity(); }

Result<void> check_own(const Shell& s) {
  if (!positive_finite(s.diameter) || !positive_finite(s.mass) || !positive_finite(s.penetrator_quality))
    return std::unexpected(fmt::format("'{}' has no sensible size, mass or quality", s.name));
  if (!non_negative_finite(s.muzzle_velocity) || !(s.ricochet_angle_deg >= 0.0 && s.ricochet_angle_deg <= 90.0))
    return std::unexpected(fmt::format("'{}' has no sensible velocity or ricochet angle", s.name));
  if (const auto* e = std::get_if<Warhead::Explosive>(&s.warhead.value); e && !non_negative_finite(e->filler_kg))
    return std::unexpected(fmt::format("'{}' has no sensible filler", s.name));
  return {};
}

}  // namespace

Result<void> Shell::check() const {
  // Depth first, each shell before its payload and the payload in order, so
  // the first fault is the one a recursive check would find; an explicit stack
  // keeps a deeply nested payload from a peer off the call stack.
  std::vector<const Shell*> pending{this};
  while (!pending.empty()) {
    const Shell& shell = *pending.back();
    pending.pop_back();
    if (auto own = check_own(shell); !own) return own;
    if (const auto* cluster = std::get_if<Warhead::Cluster>(&shell.warhead.value)) {
      for (auto it = cluster->payload.rbegin(); it != cluster->payload.rend(); ++it) pending.push_back(&it->shell);
    }
  }
  return {};
}

std::vector<Shell> Shell::presets() {
  std::vector<Shell> out;
  for (const ShellDesign& design : shell_model::stock_rounds()) {
    // 48 calibres of barrel, 6 of breech, 4.5 of recoil, loaded by hand.
    const Gun gun = Gun::standard(design.caliber);
    out.push_back(design.to_shell_at(design.velocity(gun)));
  }
  return out;
}

TAVROSEL_JSON_DEFINE(Warhead);
TAVROSEL_JSON_DEFINE(Fuse);
TAVROSEL_JSON_DEFINE(Casing);
TAVROSEL_JSON_DEFINE(Round);
TAVROSEL_JSON_DEFINE(Shell);
TAVROSEL_JSON_DEFINE(Submunition);

}  // namespace sim
