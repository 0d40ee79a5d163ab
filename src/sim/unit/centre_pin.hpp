#pragma once
// A unit's centre of mass in the world, held while the world's step runs
// the phases in which no unit moves or changes what it carries (the fog of
// war, the brains, the automatic turrets and the threat flags, which ask for
// every unit's centre many times; see `world::Still`): `Unit::com` gives
// the held value then instead of
// working the loaded mass out again. The step takes each centre afresh
// when it starts holding, takes a unit's centre again after every change
// it makes to that unit while holding (`centre_pin::renew`), and lets go
// before the units advance. A copy or a move of a unit holds nothing, so a
// copy that is changed never gives a stale centre. A build with assertions
// checks every held centre against a fresh one.

#include <optional>
#include <vector>

#include "sim/geom/geom.hpp"

namespace sim {

struct Unit;

struct CentrePin {
  std::optional<Vec2> at;

  CentrePin() = default;
  CentrePin(const CentrePin&) {}
  CentrePin(CentrePin&&) noexcept {}
  CentrePin& operator=(const CentrePin&) {
    at.reset();
    return *this;
  }
  CentrePin& operator=(CentrePin&&) noexcept {
    at.reset();
    return *this;
  }
};

namespace centre_pin {

// Every unit's centre held, as it stands now, until the hold ends; the list
// must not grow or shrink meanwhile.
class Hold {
 public:
  explicit Hold(std::vector<Unit>& units);
  ~Hold();
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  std::vector<Unit>& units_;
};

// The unit's centre taken again after a change to it, when it is held.
void renew(Unit& unit);

}  // namespace centre_pin

}  // namespace sim
