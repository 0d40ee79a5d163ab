#pragma once
// The career upgrades a battle unit carries: eight small levels (each counts
// up to 3 in battle) that strengthen its parts, engines, shells, armour and
// crew.

#include <cstdint>
#include <string_view>
#include <tuple>

#include "sim/core/describe.hpp"

namespace sim {

namespace detail {
constexpr bool level_zero(const std::uint8_t& v) { return v == 0; }
}  // namespace detail

struct Upgrades {
  std::uint8_t sturdy = 0;     // less part damage from shots
  std::uint8_t tuning = 0;
  std::uint8_t tnt = 0;        // stronger explosive in the unit's shells
  std::uint8_t armour = 0;     // stronger armour against shots
  std::uint8_t hardy = 0;      // less harm to the crew
  std::uint8_t medicine = 0;
  std::uint8_t drill = 0;
  std::uint8_t mechanics = 0;

  static constexpr std::string_view type_name = "Upgrades";
  template <class J = json::Describe> static constexpr auto fields() {
    using U = Upgrades;
    return J::list(J::field("sturdy", &U::sturdy).omit_if(detail::level_zero),
                   J::field("tuning", &U::tuning).omit_if(detail::level_zero),
                   J::field("tnt", &U::tnt).omit_if(detail::level_zero),
                   J::field("armour", &U::armour).omit_if(detail::level_zero),
                   J::field("hardy", &U::hardy).omit_if(detail::level_zero),
                   J::field("medicine", &U::medicine).omit_if(detail::level_zero),
                   J::field("drill", &U::drill).omit_if(detail::level_zero),
                   J::field("mechanics", &U::mechanics).omit_if(detail::level_zero));
  }

  bool is_none() const { return *this == Upgrades{}; }

  bool operator==(const Upgrades&) const = default;
};

TAVROSEL_JSON_DECLARE(Upgrades);

}  // namespace sim
