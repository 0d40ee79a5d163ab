#pragma once
// The stowage numbers of a complete round: cartridge case, gunpowder and shell
// together, as racks, crews and loaders see them. Every fired shell's round
// holds one, and the shell design model fills one from a design. It sits in a
// header of its own so that the shell records and the design model can both
// hold it without including each other.

#include <string_view>
#include <tuple>

#include "sim/core/describe.hpp"

namespace sim {

// Holds whatever numbers it is given: nothing here judges them, and a stored
// round is read back exactly as written (all seven members required).
struct Stowed {
  double length = 0.0;             // case rear to nose tip, m
  double width = 0.0;              // widest part of the round, m
  double mass = 0.0;               // shell, gunpowder and brass, kg
  double gunpowder_kg = 0.0;       // propellant in the case, kg
  double brass_kg = 0.0;           // the cartridge case itself, kg
  double tnt_kg = 0.0;             // explosive in the round, sub-munitions' included, kg
  double hand_loading_time = 0.0;  // loading the round by hand, s

  static constexpr std::string_view type_name = "Stowed";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("length", &Stowed::length),
                   J::field("width", &Stowed::width),
                   J::field("mass", &Stowed::mass),
                   J::field("gunpowder_kg", &Stowed::gunpowder_kg),
                   J::field("brass_kg", &Stowed::brass_kg),
                   J::field("tnt_kg", &Stowed::tnt_kg),
                   J::field("hand_loading_time", &Stowed::hand_loading_time));
  }
  bool operator==(const Stowed&) const = default;
};

TAVROSEL_JSON_DECLARE(Stowed);

}  // namespace sim
