#pragma once
// The problems a compiler finds in a design: what each is about, where to
// mark it, and the order every list of them is kept in.

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/geom/geom.hpp"

namespace sim {

// What a design problem is about: one entry of one of the design's own lists
// (its mounts, engines, ..., crew stations), or the design as a whole.
// Subjects order by kind in the order below, then by index; Design is last.
struct Subject {
#define TAVROSEL_SUBJECT_KIND(Name)                                   \
  struct Name {                                                       \
    std::uint32_t index = 0; /* position in the design's own list */  \
    static constexpr std::string_view type_name = #Name;              \
    bool operator==(const Name&) const = default;                     \
  };
  TAVROSEL_SUBJECT_KIND(Mount)
  TAVROSEL_SUBJECT_KIND(Engine)
  TAVROSEL_SUBJECT_KIND(Track)
  TAVROSEL_SUBJECT_KIND(Tank)
  TAVROSEL_SUBJECT_KIND(Rack)
  TAVROSEL_SUBJECT_KIND(Arm)
  TAVROSEL_SUBJECT_KIND(Rail)
  TAVROSEL_SUBJECT_KIND(Wheel)
  TAVROSEL_SUBJECT_KIND(Door)
  TAVROSEL_SUBJECT_KIND(MedBay)
  TAVROSEL_SUBJECT_KIND(ScrapBin)
  TAVROSEL_SUBJECT_KIND(Station)
#undef TAVROSEL_SUBJECT_KIND
  struct Design {
    static constexpr std::string_view type_name = "Design";
    bool operator==(const Design&) const = default;
  };

  std::variant<Mount, Engine, Track, Tank, Rack, Arm, Rail, Wheel, Door, MedBay, ScrapBin, Station, Design> value =
      Design{};

  // The index into the design's list; none for the whole design.
  std::optional<std::uint32_t> index() const;

  bool operator==(const Subject&) const = default;
  std::strong_ordering operator<=>(const Subject& other) const;
};

// One design problem or warning.
struct Issue {
  std::string text;         // one sentence for the player
  Subject subject;          // what it is about
  std::optional<Vec2> at;   // where to mark it on the drawing, hull frame
  std::uint8_t kind = 0;    // the compiler's check that raised it, 0 to 68; picks the fix offered

  bool operator==(const Issue&) const = default;
};

namespace issue {

// The warning about a track or a wheel that touches no hull armour: it
// stands apart from the vehicle, in the air.
inline constexpr std::uint8_t apart_from_hull = 66;
// The problem of a design whose hull holds no armour at all.
inline constexpr std::uint8_t no_armour = 67;
// The problem of a mount free at rest whose guns turn less than a degree in
// all: held by the hull's armour or a part, they fire only where the hull
// points them. Once a warning (kind 65); a problem has its own number, so
// what reads 65 as a warning never takes it for a problem.
inline constexpr std::uint8_t hardly_turns = 68;
// Running gear this near the hull's armour stands beside it: the designs
// set tracks 2.5 to 5 cm off the hull's side, and the armoured car's front
// wheels stand 15 cm ahead of its wide hull, beside its narrow nose.
inline constexpr double beside_hull = 0.25;

// Sorts by subject, keeping the order in which the issues of one subject were
// raised.
void sort(std::vector<Issue>& issues);

}  // namespace issue

}  // namespace sim
