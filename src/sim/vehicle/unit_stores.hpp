#pragma once
// The running stores of a battle unit: fuel, rounds and scrap left in each
// tank, rack and bin, their damage, the fires and cook-offs under way and the
// flows of the last step.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "sim/core/describe.hpp"
#include "sim/fittings/component.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

struct Vehicle;

// Where a fire burns: a fuel tank or a compiled rack, by index.
struct Store {
  struct Tank {
    std::size_t index = 0;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Tank";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("0", &Tank::index)); }
    bool operator==(const Tank&) const = default;
  };
  struct Rack {
    std::size_t index = 0;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Rack";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("0", &Rack::index)); }
    bool operator==(const Rack&) const = default;
  };

  std::variant<Tank, Rack> value = Tank{};

  static constexpr std::string_view type_name = "Store";
  static constexpr json::Tagging tagging = json::Tagging::external();
  bool operator==(const Store&) const = default;
};

struct Fire {
  Store source;           // the burning tank or rack
  Vec2 pos;               // where it burns, hull frame, m
  double strength = 0.0;  // at most 1; out at 0 or below
  double age = 0.0;       // s since lit
  bool fought = false;    // the crew fought it since the last fire phase

  static constexpr std::string_view type_name = "Fire";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("source", &Fire::source), J::field("pos", &Fire::pos),
                   J::field("strength", &Fire::strength), J::field("age", &Fire::age),
                   J::field("fought", &Fire::fought));
  }
  bool operator==(const Fire&) const = default;
};

struct CookOff {
  std::size_t rack = 0;             // the rack the rounds were struck in
  Vec2 at;                          // point of the explosion, hull frame
  double filler_kg = 0.0;           // explosive of the rounds together
  double case_kg = 0.0;             // the rest of their mass thrown about
  std::vector<std::string> rounds;  // names of the rounds, in the order struck
  double delay = 0.0;               // s until it goes off

  static constexpr std::string_view type_name = "CookOff";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("rack", &CookOff::rack),           J::field("at", &CookOff::at),
                   J::field("filler_kg", &CookOff::filler_kg), J::field("case_kg", &CookOff::case_kg),
                   J::field("rounds", &CookOff::rounds),       J::field("delay", &CookOff::delay));
  }
  bool operator==(const CookOff&) const = default;
};

struct UnitStores {
  bool fuel_limited = false;                     // engines run on the tanks' fuel
  bool ammo_limited = false;                     // guns fire only rounds from the racks
  std::vector<double> fuel;                      // litres per tank
  std::vector<Component> tanks;                  // per tank
  std::vector<double> holes;                     // per tank, at most 0.02
  std::vector<Component> racks;                  // per compiled rack
  std::vector<std::vector<std::uint32_t>> rounds;  // per rack, per entry of its rounds
  std::vector<double> cooking;                   // per rack: fire heat not yet spent on cook-offs
  std::vector<Fire> fires;                       // in the order they started
  std::vector<CookOff> cook_offs;                // waiting to go off
  double burn_rate = 0.0;                        // L/s the engines drew in the last step
  double leak_rate = 0.0;                        // L/s that leaked in the last step
  double fire_rate = 0.0;                        // L/s burnt in tanks in the last step
  double fire_seconds = 0.0;                     // seconds burnt at full strength
  bool burnt_out = false;                        // set at 60 fire seconds, never cleared
  std::uint32_t casualties = 0;                  // crew killed so far
  bool scrap_limited = false;                    // a unit without bins may carry no loose scrap
  std::vector<double> scrap;                     // kg per bin
  std::vector<Component> scrap_bins;             // per bin

  static constexpr std::string_view type_name = "UnitStores";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("fuel_limited", &UnitStores::fuel_limited),
                   J::field("ammo_limited", &UnitStores::ammo_limited),
                   J::field("fuel", &UnitStores::fuel),
                   J::field("tanks", &UnitStores::tanks),
                   J::field("holes", &UnitStores::holes),
                   J::field("racks", &UnitStores::racks),
                   J::field("rounds", &UnitStores::rounds),
                   J::field("cooking", &UnitStores::cooking),
                   J::field("fires", &UnitStores::fires),
                   J::field("cook_offs", &UnitStores::cook_offs),
                   J::field("burn_rate", &UnitStores::burn_rate),
                   J::field("leak_rate", &UnitStores::leak_rate),
                   J::field("fire_rate", &UnitStores::fire_rate),
                   J::field("fire_seconds", &UnitStores::fire_seconds),
                   J::field("burnt_out", &UnitStores::burnt_out),
                   J::field("casualties", &UnitStores::casualties),
                   J::field("scrap_limited", &UnitStores::scrap_limited).omit_false(),
                   J::field("scrap", &UnitStores::scrap).omit_empty(),
                   J::field("scrap_bins", &UnitStores::scrap_bins).omit_empty());
  }

  // The stores of a new unit of this vehicle: full tanks, the compiled load
  // in every rack, the vehicle's scrap spread over its bins, all whole.
  static UnitStores fresh(const Vehicle& vehicle);

  bool operator==(const UnitStores&) const = default;
};

TAVROSEL_JSON_DECLARE(Store);
TAVROSEL_JSON_DECLARE(Fire);
TAVROSEL_JSON_DECLARE(CookOff);
TAVROSEL_JSON_DECLARE(UnitStores);

}  // namespace sim
