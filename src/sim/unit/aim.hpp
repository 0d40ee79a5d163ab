#pragma once
// What a computer gunner aims at on its target and what it has learnt from
// where its own hits went: plain records of the battle state with their
// stored forms. Choosing, keeping and learning belong to the aiming itself.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "sim/core/describe.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

struct World;

namespace aim_kind {
#define TAVROSEL_AIM_PART(Name, Key)                                                   \
  struct Name {                                                                        \
    std::uint64_t index = 0; /* into the target vehicle's list of this kind */         \
    static constexpr bool newtype = true;                                              \
    static constexpr std::string_view type_name = Key;                                 \
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Name::index)); } \
    bool operator==(const Name&) const = default;                                      \
  };
#define TAVROSEL_AIM_PLAIN(Name, Key)                                                  \
  struct Name {                                                                        \
    static constexpr std::string_view type_name = Key;                                 \
    template <class J = json::Describe> static constexpr auto fields() { return J::list(); } \
    bool operator==(const Name&) const = default;                                      \
  };
TAVROSEL_AIM_PLAIN(Centre, "centre")
struct Face {
  std::uint8_t side = 0;  // side n of the target's body box runs from corner n to corner n + 1
  static constexpr bool newtype = true;
  static constexpr std::string_view type_name = "face";
  template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Face::side)); }
  bool operator==(const Face&) const = default;
};
TAVROSEL_AIM_PART(Track, "track")
TAVROSEL_AIM_PART(Wheel, "wheel")
TAVROSEL_AIM_PART(Mount, "mount")
TAVROSEL_AIM_PART(Engine, "engine")
TAVROSEL_AIM_PART(Tank, "tank")
TAVROSEL_AIM_PART(Rack, "rack")
TAVROSEL_AIM_PLAIN(Driver, "driver")
TAVROSEL_AIM_PLAIN(Breach, "breach")
TAVROSEL_AIM_PLAIN(Spread, "spread")
#undef TAVROSEL_AIM_PART
#undef TAVROSEL_AIM_PLAIN
}  // namespace aim_kind

// What an aim point is on the target.
struct AimKind {
  std::variant<aim_kind::Centre, aim_kind::Face, aim_kind::Track, aim_kind::Wheel, aim_kind::Mount,
               aim_kind::Engine, aim_kind::Tank, aim_kind::Rack, aim_kind::Driver, aim_kind::Breach,
               aim_kind::Spread>
      value;

  static constexpr std::string_view type_name = "AimKind";
  static constexpr json::Tagging tagging = json::Tagging::external();
  bool operator==(const AimKind&) const = default;
};

// One chosen aim point, with the circumstances it was chosen under (the
// choice is kept only while they still hold).
struct AimChoice {
  std::uint64_t target = 0;    // the unit it is for
  AimKind kind;
  Vec2 local;                  // the point in the target's vehicle frame, m
  double half_width = 0.0;     // half the width of the aimed-at zone as the shooter sees it, m
  double score = 0.0;          // estimated worth when made
  double at = 0.0;             // world time it was made, s
  double aspect = 0.0;         // bearing of the shooter from the target, target frame, rad
  double range = 0.0;          // m
  std::uint64_t round = 0;     // FNV-1a of the round's name
  std::uint32_t parts = 0;     // the target's broken-parts key
  std::uint32_t threat = 0;    // the target's threat mask
  std::uint32_t lessons = 0;   // the shooter's memory's lessons count

  static constexpr std::string_view type_name = "AimChoice";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("target", &AimChoice::target), J::field("kind", &AimChoice::kind),
                   J::field("local", &AimChoice::local), J::field("half_width", &AimChoice::half_width),
                   J::field("score", &AimChoice::score), J::field("at", &AimChoice::at),
                   J::field("aspect", &AimChoice::aspect), J::field("range", &AimChoice::range),
                   J::field("round", &AimChoice::round), J::field("parts", &AimChoice::parts),
                   J::field("threat", &AimChoice::threat), J::field("lessons", &AimChoice::lessons));
  }
  bool operator==(const AimChoice&) const = default;
};

namespace ai {

// A place on a target where the shooter's own hits landed.
struct Spot {
  std::uint64_t target = 0;
  Vec2 at;                   // target frame, m
  std::uint8_t failed = 0;   // failed hits in a row there, at most 255
  bool pierced = false;      // some hit there got through
  double until = 0.0;        // remembered until this world time, s

  static constexpr std::string_view type_name = "Spot";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("target", &Spot::target), J::field("at", &Spot::at), J::field("failed", &Spot::failed),
                   J::field("pierced", &Spot::pierced), J::field("until", &Spot::until));
  }
  bool operator==(const Spot&) const = default;
};

}  // namespace ai

// What one shooter has learnt from its own hits.
struct AimMemory {
  std::vector<ai::Spot> spots;  // oldest first, at most 8
  double read = 0.0;            // firing time of the newest own shot examined, s
  std::uint32_t lessons = 0;    // goes up whenever what it teaches changes

  static constexpr std::string_view type_name = "AimMemory";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("spots", &AimMemory::spots), J::field("read", &AimMemory::read),
                   J::field("lessons", &AimMemory::lessons));
  }
  // No spots, `read` 0 (either sign) and no lessons: left out of stored forms.
  bool empty() const { return spots.empty() && read == 0.0 && lessons == 0; }

  // Forgets the spots whose time is up, then learns from the shooter's own
  // shots (of the listed guns, when given) that struck since the last look:
  // where each hit, and whether it got through.
  void observe(const World& world, std::size_t me, std::optional<std::span<const std::size_t>> guns,
               const std::optional<AimChoice>& choice);
  // Books one hit on the target at the local point (target frame), seen
  // along the direction when given: a hit near the present aim point is
  // booked on it; the spot lives 20 s from now.
  void note(std::size_t target, Vec2 point, std::optional<Vec2> dir, bool success, bool pierced,
            const std::optional<AimChoice>& choice, double now);

  bool operator==(const AimMemory&) const = default;
};

namespace aim {

// The corners of a part's box, given in the frame of the pose, placed in the
// world by it and projected on the axis (the unit vector across the line of
// sight): one projection per point. The part's shown width is the largest
// less the smallest.
std::vector<double> shown_width(std::span<const Vec2> points, const Pose& pose, Vec2 axis);
// The largest projection less the smallest, NaN ignored; minus infinity for none.
double width_of(std::span<const double> projections);

}  // namespace aim

TAVROSEL_JSON_DECLARE(AimKind);
TAVROSEL_JSON_DECLARE(AimChoice);
TAVROSEL_JSON_DECLARE(ai::Spot);
TAVROSEL_JSON_DECLARE(AimMemory);

}  // namespace sim
