// The status of a unit's arms and carts for the player, with the sentence
// that says what an arm does.

#include "sim/automation/status.hpp"

#include <fmt/format.h>

#include "sim/core/maths.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/unit/unit.hpp"

namespace sim {

namespace {

// The name of the round a load holds; empty for a rack line the vehicle has not.
std::string round_name(const Vehicle& v, const Load& load) {
  if (load.rack >= v.racks.size() || load.entry >= v.racks[load.rack].rounds.size()) return {};
  return v.racks[load.rack].rounds[load.entry].first.name;
}

// No value means nothing is carried. A load whose rack line is missing still gives a pair, with an
// empty name and its count.
std::optional<std::pair<std::string, std::uint32_t>> named(const Vehicle& v, const std::optional<Load>& load) {
  if (!load) return std::nullopt;
  return std::pair{round_name(v, *load), load->count};
}

// Builds the two optional phrases first, each with its own leading space, so that an empty one
// joins without a gap. An arm swinging with two rounds named AP gives "swinging with 2 x AP", then
// the gun's name if it serves one.
std::string phase_text(const Vehicle& v, const ArmState& arm) {
  std::string with;
  if (arm.holding) {
    const std::string name = round_name(v, *arm.holding);
    with = arm.holding->count <= 1 ? fmt::format(" with {}", name) : fmt::format(" with {} x {}", arm.holding->count, name);
  }
  const std::string for_gun = arm.serving ? fmt::format(" for the {}", v.gun_name(*arm.serving)) : std::string{};
  switch (arm.phase) {
    case ArmPhase::idle: return "idle";
    case ArmPhase::swinging: return "swinging" + with + for_gun;
    // The held load is left out here, as the round is still being taken.
    case ArmPhase::picking: return "picking up a round" + for_gun;
    case ArmPhase::putting: return "putting down" + with + for_gun;
    case ArmPhase::waiting: return "waiting" + with + for_gun;
    case ArmPhase::stalled: return "no power";
    case ArmPhase::broken: return "broken";
  }
  return {};
}

}  // namespace

std::optional<ArmStatus> Unit::arm_status(std::size_t a) const {
  // The fitted arms and their states are parallel lists, so the index must be good in both before
  // either is read.
  if (a >= vehicle.arms.size() || a >= automation.arms.size()) return std::nullopt;
  const LoaderArm& fitted = vehicle.arms[a];
  const ArmState& arm = automation.arms[a];
  ArmStatus s;
  s.serving = arm.serving;
  s.name = fitted.name;
  s.text = phase_text(vehicle, arm);
  s.holding = named(vehicle, arm.holding);
  s.pos = fitted.pos;
  s.angle = arm.angle;
  // The hand lies arm.hand out from the pivot along the arm's angle: at angle 0 and 1.5 out, it is
  // at pos.x + 1.5.
  s.hand = fitted.pos + Vec2{maths::cos(arm.angle), maths::sin(arm.angle)} * arm.hand;
  s.health = arm.part.health;
  s.broken = arm.part.broken;
  s.phase = arm.phase;
  return s;
}

std::optional<CartStatus> Unit::cart_status(std::size_t c) const {
  if (c >= vehicle.rails.size() || c >= automation.carts.size()) return std::nullopt;
  const CompiledRail& rail = vehicle.rails[c];
  const CartState& cart = automation.carts[c];
  CartStatus s;
  s.serving = cart.serving;
  s.rail = rail.rail.name;
  s.load = named(vehicle, cart.load);
  // The drawn point is held at the rail's start for a negative distance, while s.at below passes
  // on the raw value.
  s.point = automation::point_along(rail.rail, geom::max_num(cart.at, 0.0));
  s.at = cart.at;
  s.speed = cart.speed;
  s.health = cart.part.health;
  s.broken = cart.part.broken;
  return s;
}

std::vector<ArmStatus> Unit::arm_statuses() const {
  std::vector<ArmStatus> out;
  // An arm without a status is skipped, so a place in the result need not be the arm's index.
  for (std::size_t a = 0; a < vehicle.arms.size(); ++a)
    if (auto s = arm_status(a)) out.push_back(std::move(*s));
  return out;
}

std::vector<CartStatus> Unit::cart_statuses() const {
  std::vector<CartStatus> out;
  for (std::size_t c = 0; c < vehicle.rails.size(); ++c)
    if (auto s = cart_status(c)) out.push_back(std::move(*s));
  return out;
}

}  // namespace sim
