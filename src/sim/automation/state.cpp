/*
 * Keeps the running state of the loading machinery matched to a vehicle's lists and turns the
 * loads in it into places in the hull frame. State and vehicle are paired by index alone: sync
 * brings the list lengths together, and loads stops at the shorter list of each pair, so it also
 * works on a state not yet synced.
 */
#include "sim/automation/state.hpp"

#include <cmath>
#include <numbers>

#include "sim/core/json.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {

namespace automation {

ArmState fresh_arm(const LoaderArm& arm) {
  ArmState s;
  // std::fmod keeps the sign of its first argument, so a negative remainder is lifted by a full
  // turn: a facing of -3π/2 gives -π/2, then 3π/2, and ends as π/2.
  double r = std::fmod(arm.facing + std::numbers::pi, 2.0 * std::numbers::pi);
  if (r < 0.0) r += 2.0 * std::numbers::pi;
  s.angle = r - std::numbers::pi;
  s.hand = (arm.rating().pedestal_half_width + arm.reach) * 0.5;
  return s;
}

Vec2 point_along(const Rail& rail, double d) {
  if (rail.points.empty()) return {};
  double left = geom::max_num(d, 0.0);
  for (std::size_t i = 0; i + 1 < rail.points.size(); ++i) {
    const Vec2 a = rail.points[i];
    const Vec2 b = rail.points[i + 1];
    const double len = geom::length(b - a);
    if (left <= len) {
      // Two equal points give a length of 0, and dividing by it would yield NaN.
      if (!(len > 0.0)) return a;
      return a + (b - a) * (left / len);
    }
    left -= len;
  }
  return rail.points.back();
}

}  // namespace automation

void AutomationState::sync(const Vehicle& vehicle) {
  // New arms need their own vehicle arm for a starting pose; new carts and chains start from
  // default values.
  for (std::size_t k = arms.size(); k < vehicle.arms.size(); ++k) arms.push_back(automation::fresh_arm(vehicle.arms[k]));
  if (arms.size() > vehicle.arms.size()) arms.resize(vehicle.arms.size());
  if (carts.size() != vehicle.rails.size()) carts.resize(vehicle.rails.size());
  if (chains.size() != vehicle.guns.size()) chains.resize(vehicle.guns.size());
}

std::vector<TransitRound> AutomationState::loads(const Vehicle& vehicle) const {
  std::vector<TransitRound> out;
  for (std::size_t a = 0; a < arms.size() && a < vehicle.arms.size(); ++a) {
    const ArmState& s = arms[a];
    if (!s.holding) continue;
    out.push_back({*s.holding, vehicle.arms[a].pos + Vec2::from_angle(s.angle) * s.hand});
  }
  for (std::size_t c = 0; c < carts.size() && c < vehicle.rails.size(); ++c) {
    const CartState& s = carts[c];
    if (!s.load) continue;
    out.push_back({*s.load, automation::point_along(vehicle.rails[c].rail, s.at)});
  }
  return out;
}

TAVROSEL_JSON_DEFINE(Load);
TAVROSEL_JSON_DEFINE(ArmPhase);
TAVROSEL_JSON_DEFINE(ArmState);
TAVROSEL_JSON_DEFINE(CartState);
TAVROSEL_JSON_DEFINE(AutomationState);

}  // namespace sim
