#pragma once
// The fog of war of a battle: its settings and, per team, the units it sees
// now and where it last saw those it no longer sees. Plain records with their
// stored forms; the world's vision update keeps them.

#include <cstdint>
#include <string_view>
#include <tuple>
#include <vector>

#include "sim/core/describe.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

struct FogSettings {
  double view_range = 250.0;    // m a team's units see
  double hearing = 25.0;        // m within which a unit counts as seen whatever lies between
  double reveal_time = 2.0;     // s a unit stays revealed after it fired
  double reveal_range = 400.0;  // m within which a revealed unit counts as seen
  double memory = 30.0;         // s a team remembers where it last saw a unit

  static constexpr std::string_view type_name = "FogSettings";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("view_range", &FogSettings::view_range), J::field("hearing", &FogSettings::hearing),
                   J::field("reveal_time", &FogSettings::reveal_time),
                   J::field("reveal_range", &FogSettings::reveal_range), J::field("memory", &FogSettings::memory));
  }
  bool operator==(const FogSettings&) const = default;
};

// Where a team last saw a unit.
struct Sighting {
  std::uint32_t unit = 0;  // into the world's units
  Pose pose;
  double time = 0.0;       // world time of the sighting, s

  static constexpr std::string_view type_name = "Sighting";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("unit", &Sighting::unit), J::field("pose", &Sighting::pose), J::field("time", &Sighting::time));
  }
  bool operator==(const Sighting&) const = default;
};

struct TeamVision {
  std::uint8_t team = 0;
  std::vector<std::uint32_t> seen;  // units it sees now, ascending (searched by bisection)
  std::vector<Sighting> last_seen;  // units it saw earlier

  static constexpr std::string_view type_name = "TeamVision";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("team", &TeamVision::team), J::field("seen", &TeamVision::seen),
                   J::field("last_seen", &TeamVision::last_seen));
  }

  // Whether unit j is in `seen`.
  bool sees(std::uint32_t j) const;

  bool operator==(const TeamVision&) const = default;
};

struct Vision {
  FogSettings settings;
  std::vector<TeamVision> teams;

  static constexpr std::string_view type_name = "Vision";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("settings", &Vision::settings), J::field("teams", &Vision::teams));
  }

  // The entry of a team; none when the team has none yet.
  const TeamVision* team(std::uint8_t t) const;

  bool operator==(const Vision&) const = default;
};

struct Unit;

namespace vision {

// Whether a unit is still in play: not knocked out and not stuck for good (a
// unit without engines stays in the fight until it is knocked out).
bool in_fight(const Unit& unit);

}  // namespace vision

TAVROSEL_JSON_DECLARE(FogSettings);
TAVROSEL_JSON_DECLARE(Sighting);
TAVROSEL_JSON_DECLARE(TeamVision);
TAVROSEL_JSON_DECLARE(Vision);

}  // namespace sim
