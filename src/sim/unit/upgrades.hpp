#pragma once
// The upgrade levels a career's research gives its vehicles. A unit in
// battle carries its owner's upgrades and the battle world applies them.

#include <cstdint>
#include <string_view>

#include "sim/core/describe.hpp"

namespace sim {

namespace detail {
constexpr bool is_zero_level(const std::uint8_t& level) { return level == 0; }
}  // namespace detail

struct Upgrades {
  std::uint8_t sturdy = 0;     // guns, engines, tracks and fittings take damage / (1 + 0.15 level)
  std::uint8_t tuning = 0;     // engines give 10 % more power per level
  std::uint8_t tnt = 0;        // the TNT of the player's rounds gives 10 % more energy per level
  std::uint8_t armour = 0;     // hull and turret armour 10 % stronger per level
  std::uint8_t hardy = 0;      // the crew take harm / (1 + 0.1 level)
  std::uint8_t medicine = 0;   // med bay treatment 10 % faster
  std::uint8_t drill = 0;      // loading by hand 10 % faster per level
  std::uint8_t mechanics = 0;  // repairs and mending 10 % faster per level

  // A level of 0 is neither written nor hashed, and reads as 0 when absent.
  static constexpr std::string_view type_name = "Upgrades";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("sturdy", &Upgrades::sturdy).omit_if(detail::is_zero_level),
                   J::field("tuning", &Upgrades::tuning).omit_if(detail::is_zero_level),
                   J::field("tnt", &Upgrades::tnt).omit_if(detail::is_zero_level),
                   J::field("armour", &Upgrades::armour).omit_if(detail::is_zero_level),
                   J::field("hardy", &Upgrades::hardy).omit_if(detail::is_zero_level),
                   J::field("medicine", &Upgrades::medicine).omit_if(detail::is_zero_level),
                   J::field("drill", &Upgrades::drill).omit_if(detail::is_zero_level),
                   J::field("mechanics", &Upgrades::mechanics).omit_if(detail::is_zero_level));
  }

  // All eight levels 0.
  bool is_none() const { return *this == Upgrades{}; }

  bool operator==(const Upgrades&) const = default;
};

TAVROSEL_JSON_DECLARE(Upgrades);

}  // namespace sim
