/*
 * Turns a door's running state into a status record with the slid leaf's corners, a look, the
 * seconds left and a line of text. `statuses` calls `status` for each pair of state and compiled
 * door, and `status` calls `describe` for each request. The names of crew, arms and rails come
 * through callbacks, which `names_for` builds. Since the door update empties the requests, the
 * text names askers only when the status is taken between the requests and that update.
 */
#include "sim/fittings/door_status.hpp"

#include <algorithm>
#include <variant>

#include <fmt/format.h>

#include "sim/core/format.hpp"

namespace sim::door {

namespace {

// Each callback may be unset or may return nothing; both end in the same fallback, such as "a crew
// member" or "arm '?'".
std::string describe(const DoorUser& user, const DoorUserNames& names) {
  struct Visit {
    const DoorUserNames& names;
    std::string operator()(const DoorUser::Crew& c) const {
      std::optional<std::string> role;
      if (names.crew_role) role = names.crew_role(c.id);
      return role ? fmt::format("the {}", *role) : std::string("a crew member");
    }
    std::string operator()(const DoorUser::Arm& a) const {
      std::optional<std::string> name;
      if (names.arm_name) name = names.arm_name(a.index);
      return fmt::format("arm '{}'", name ? *name : std::string("?"));
    }
    std::string operator()(const DoorUser::Cart& c) const {
      std::optional<std::string> name;
      if (names.rail_name) name = names.rail_name(c.index);
      return fmt::format("the cart of rail '{}'", name ? *name : std::string("?"));
    }
  };
  return std::visit(Visit{names}, user.value);
}

}  // namespace

DoorStatus status(const DoorState& state, const CompiledDoor& door, const DoorUserNames& names) {
  DoorStatus out;
  out.name = door.name;
  out.open = state.open;
  out.health = state.part.health;
  out.broken = state.part.broken;
  out.mode = state.mode;
  out.wanted = state.wanted;
  // The shut quad is moved towards the pocket: a 0.8 m leaf a quarter open shifts by 0.2 m. The
  // clamp keeps the drawn leaf within its travel.
  const Vec2 slide = door.dir * (geom::clamp_unit(state.open) * door.width);
  for (std::size_t k = 0; k < 4; ++k) out.quad[k] = door.quad[k] + slide;

  std::string words;
  // Broken is tested first because the update still sets `opening` on a broken leaf left open,
  // which would otherwise read as plain open.
  if (state.part.broken) {
    out.look = state.open > shut_limit ? DoorLook::JammedOpen : DoorLook::JammedShut;
    words = state.open > shut_limit ? "jammed open" : "jammed shut";
  } else if (state.opening && state.open >= fully_open) {
    out.look = DoorLook::Open;
    words = "open";
  } else if (state.opening) {
    out.look = DoorLook::Opening;
    // The remaining share of the full travel: 0.25 open with a 2 s travel time leaves 1.5 s.
    // Shutting uses the open share instead, 0.5 s here.
    out.seconds = (1.0 - state.open) * door.travel_time;
    words = fmt::format("opening ({} s)", fixed(out.seconds, 1));
  } else if (state.open <= shut_limit) {
    out.look = DoorLook::Shut;
    words = "shut";
  } else {
    out.look = DoorLook::Shutting;
    out.seconds = state.open * door.travel_time;
    words = fmt::format("shutting ({} s)", fixed(out.seconds, 1));
  }

  const char* kind = door.crew_fit ? "door" : "hatch";
  // A full line reads like "door 'aft' opening (1.5 s) for the gunner and arm 'left'".
  if (state.wanted.empty()) {
    out.text = fmt::format("{} '{}' {}", kind, door.name, words);
  } else {
    std::string askers;
    for (std::size_t k = 0; k < state.wanted.size(); ++k) {
      if (k > 0) askers += " and ";
      askers += describe(state.wanted[k], names);
    }
    out.text = fmt::format("{} '{}' {} for {}", kind, door.name, words, askers);
  }
  return out;
}

std::vector<DoorStatus> statuses(std::span<const DoorState> states, std::span<const CompiledDoor> doors,
                                 const DoorUserNames& names) {
  std::vector<DoorStatus> out;
  // A door that has no state yet gets no entry; entry i still belongs to door i.
  const std::size_t n = std::min(states.size(), doors.size());
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(status(states[i], doors[i], names));
  return out;
}

// The lambdas copy the spans, not the arms and rails behind them, so that storage must outlive the
// returned names and stay in place. An index past the end gives no name, which the text shows as
// '?'.
DoorUserNames names_for(std::span<const LoaderArm> arms, std::span<const CompiledRail> rails,
                        std::function<std::optional<std::string>(std::uint32_t)> crew_role) {
  DoorUserNames names;
  names.crew_role = std::move(crew_role);
  names.arm_name = [arms](std::size_t j) -> std::optional<std::string> {
    if (j < arms.size()) return arms[j].name;
    return std::nullopt;
  };
  names.rail_name = [rails](std::size_t j) -> std::optional<std::string> {
    if (j < rails.size()) return rails[j].rail.name;
    return std::nullopt;
  };
  return names;
}

}  // namespace sim::door
