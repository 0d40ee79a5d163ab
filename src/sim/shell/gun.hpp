#pragma once
// A gun as a turret design holds it, how rounds reach its breech and the rule
// of thumb for loading a round by hand: what a round is fired from, so it
// sits with the rounds; the turret designs that place guns are the mount's
// (mount.hpp).

#include <cstdint>
#include <string_view>
#include <variant>

#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"

namespace sim {

// How rounds reach a gun's breech.
struct Feed {
  struct Manual {
    static constexpr std::string_view type_name = "manual";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const Manual&) const = default;
  };
  struct Clip {
    std::uint32_t rounds = 0;  // rounds per clip; a usable clip holds 2 to 60 (Gun::validate)
    static constexpr std::string_view type_name = "clip";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("rounds", &Clip::rounds)); }
    bool operator==(const Clip&) const = default;
  };
  struct Autoloader {
    static constexpr std::string_view type_name = "autoloader";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const Autoloader&) const = default;
  };

  std::variant<Manual, Clip, Autoloader> value = Manual{};

  static constexpr std::string_view type_name = "Feed";
  static constexpr json::Tagging tagging = json::Tagging::internal("type");
  bool operator==(const Feed&) const = default;
};

// A gun as a turret design holds it. Lengths are kept in metres, not calibres,
// so that changing the calibre does not silently stretch the barrel.
struct Gun {
  double caliber = 0.0;        // bore diameter, m
  double barrel_length = 0.0;  // barrel in front of the slot's offset, m
  double breech_length = 0.0;  // breech behind the slot's offset, m; holds the chamber
  double recoil_length = 0.0;  // how far the breech runs back on firing, m
  Feed feed;                   // manual when a stored gun names none

  static constexpr std::string_view type_name = "Gun";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("caliber", &Gun::caliber), J::field("barrel_length", &Gun::barrel_length),
                   J::field("breech_length", &Gun::breech_length),
                   J::field("recoil_length", &Gun::recoil_length), J::field("feed", &Gun::feed).default_());
  }

  // The hand-fed gun used wherever a round must be fired and no gun of the
  // design takes it: a barrel of 48 calibres, a breech of 6, a recoil of 4.5.
  static Gun standard(double caliber);

  // Barrel tube and breech block in steel, plus the feed's machinery, kg.
  // The recoil length plays no part.
  double mass() const;
  // The first of the gun's numbers that cannot work, as a sentence for the player.
  Result<void> validate() const;

  bool operator==(const Gun&) const = default;
};

namespace mount {

// Seconds to load one round of this calibre (m) and mass (kg) by hand.
// A NaN calibre or mass counts as 0, as does a negative one.
double loading_time(double caliber, double round_mass);

}  // namespace mount

TAVROSEL_JSON_DECLARE(Feed);
TAVROSEL_JSON_DECLARE(Gun);

}  // namespace sim
