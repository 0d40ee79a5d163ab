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

#include "sim/component.hpp"
#include "sim/describe.hpp"
#include "sim/geom.hpp"

namespace sim {

struct Vehicle;

// Where a fire burns: a fuel tank or a compiled rack, by index.
struct Store {
  struct Tank {
    std::size_t index = 0;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Tank";
    static constexpr auto fields() { return std::tuple{json::field("0", &Tank::index)}; }
    bool operator==(const Tank&) const = default;
  };
  struct Rack {
    std::size_t index = 0;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Rack";
    static constexpr auto fields() { return std::tuple{json::field("0", &Rack::index)}; }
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
  static constexpr auto fields() {
    return std::tuple{json::field("source", &Fire::source), json::field("pos", &Fire::pos),
                      json::field("strength", &Fire::strength), json::field("age", &Fire::age),
                      json::field("fought", &Fire::fought)};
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
  static constexpr auto fields() {
    return std::tuple{json::field("rack", &CookOff::rack),           json::field("at", &CookOff::at),
                      json::field("filler_kg", &CookOff::filler_kg), json::field("case_kg", &CookOff::case_kg),
                      json::field("rounds", &CookOff::rounds),       json::field("delay", &CookOff::delay)};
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
  static constexpr auto fields() {
    return std::tuple{json::field("fuel_limited", &UnitStores::fuel_limited),
                      json::field("ammo_limited", &UnitStores::ammo_limited),
                      json::field("fuel", &UnitStores::fuel),
                      json::field("tanks", &UnitStores::tanks),
                      json::field("holes", &UnitStores::holes),
                      json::field("racks", &UnitStores::racks),
                      json::field("rounds", &UnitStores::rounds),
                      json::field("cooking", &UnitStores::cooking),
                      json::field("fires", &UnitStores::fires),
                      json::field("cook_offs", &UnitStores::cook_offs),
                      json::field("burn_rate", &UnitStores::burn_rate),
                      json::field("leak_rate", &UnitStores::leak_rate),
                      json::field("fire_rate", &UnitStores::fire_rate),
                      json::field("fire_seconds", &UnitStores::fire_seconds),
                      json::field("burnt_out", &UnitStores::burnt_out),
                      json::field("casualties", &UnitStores::casualties),
                      json::field("scrap_limited", &UnitStores::scrap_limited).omit_false(),
                      json::field("scrap", &UnitStores::scrap).omit_empty(),
                      json::field("scrap_bins", &UnitStores::scrap_bins).omit_empty()};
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
