#pragma once
// The running state of a battle unit's loading machinery: where each loader
// arm's boom points and what its hand holds, where each rail's cart stands
// and what it carries, the chain that feeds each gun and the power drawn in
// the last step. Indices inside a state are not checked against the vehicle
// when it is made or read; their users check them against the lists they
// point into.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "sim/automation/automation.hpp"
#include "sim/core/describe.hpp"
#include "sim/fittings/component.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

struct Vehicle;

// A batch of rounds of one kind held by an arm or carried by a cart; already
// taken out of the unit's count for that rack line.
struct Load {
  std::uint64_t gun = 0;    // the gun they are for, and the chain slot governing them
  std::uint64_t rack = 0;   // taken from this rack
  std::uint64_t entry = 0;  // line of the rack's load
  std::uint32_t count = 0;

  static constexpr std::string_view type_name = "Load";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("gun", &Load::gun), J::field("rack", &Load::rack), J::field("entry", &Load::entry),
                   J::field("count", &Load::count));
  }
  bool operator==(const Load&) const = default;
};

enum class ArmPhase : std::uint8_t { idle, swinging, picking, putting, waiting, stalled, broken };
constexpr std::array<std::string_view, 7> names_of(ArmPhase) {
  return {"idle", "swinging", "picking", "putting", "waiting", "stalled", "broken"};
}

struct ArmState {
  double angle = 0.0;                    // boom heading, the frame of the arm's facing, rad
  double hand = 0.0;                     // pivot to hand, m
  std::optional<Load> holding;
  double busy = 0.0;                     // s spent on the pick-up or put-down under way
  ArmPhase phase = ArmPhase::idle;
  std::optional<std::uint64_t> serving;  // the gun (chain slot) it works for
  Component part;

  static constexpr std::string_view type_name = "ArmState";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("angle", &ArmState::angle), J::field("hand", &ArmState::hand),
                   J::field("holding", &ArmState::holding), J::field("busy", &ArmState::busy),
                   J::field("phase", &ArmState::phase), J::field("serving", &ArmState::serving),
                   J::field("part", &ArmState::part));
  }
  bool operator==(const ArmState&) const = default;
};

struct CartState {
  double at = 0.0;                       // along the rail from its first point, m
  double speed = 0.0;                    // signed, positive towards the far end, m/s
  std::optional<Load> load;
  std::optional<std::uint64_t> serving;
  Component part;

  static constexpr std::string_view type_name = "CartState";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("at", &CartState::at), J::field("speed", &CartState::speed),
                   J::field("load", &CartState::load), J::field("serving", &CartState::serving),
                   J::field("part", &CartState::part));
  }
  bool operator==(const CartState&) const = default;
};

// Rounds on their way in the machinery, with where they are (hull frame).
struct TransitRound {
  Load load;
  Vec2 pos;
  bool operator==(const TransitRound&) const = default;
};

struct AutomationState {
  std::vector<ArmState> arms;                 // per loader arm of the vehicle
  std::vector<CartState> carts;               // per rail
  std::vector<std::optional<Chain>> chains;   // per gun: the chain feeding it now
  double power_used = 0.0;                    // W drawn by arms and carts in the last step

  static constexpr std::string_view type_name = "AutomationState";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("arms", &AutomationState::arms), J::field("carts", &AutomationState::carts),
                   J::field("chains", &AutomationState::chains),
                   J::field("power_used", &AutomationState::power_used));
  }

  // Sizes the lists to the vehicle's arms, rails and guns: fresh entries
  // appended, surplus ones cut off; kept entries and `power_used` untouched.
  // Allocates nothing when the counts already match.
  void sync(const Vehicle& vehicle);
  // The loads held by arms (at their hands), then those carried by carts
  // (along their rails), for arms and rails the vehicle has.
  std::vector<TransitRound> loads(const Vehicle& vehicle) const;

  bool operator==(const AutomationState&) const = default;
};

namespace automation {
// A fresh arm state for this arm: its facing brought into [-π, π), its hand
// half way between the pedestal's edge and full reach.
ArmState fresh_arm(const LoaderArm& arm);
// The point at distance d along the rail's points (d below 0 at the first
// point, beyond the end at the last; (0, 0) for a rail without points).
Vec2 point_along(const Rail& rail, double d);
}  // namespace automation

TAVROSEL_JSON_DECLARE(Load);
TAVROSEL_JSON_DECLARE(ArmPhase);
TAVROSEL_JSON_DECLARE(ArmState);
TAVROSEL_JSON_DECLARE(CartState);
TAVROSEL_JSON_DECLARE(AutomationState);

}  // namespace sim
