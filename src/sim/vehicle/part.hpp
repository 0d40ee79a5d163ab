#pragma once
// The reference to one part of a vehicle: the hull, or an entry of one of
// its lists. Battle records (crew tasks, shot owners, wound lists) name parts
// by it without needing the vehicle itself.

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <variant>

#include "sim/core/describe.hpp"

namespace sim {

// ---- Part references ---------------------------------------------------------

// Names one part of a vehicle: the hull, or an entry of one of its lists
// (`MountArmour` indexes the mounts, `Gun` the guns). Stored as "Hull" or as
// {"Gun": 2}.
struct Part {
#define TAVROSEL_PART_KIND(Name)                                                   \
  struct Name {                                                                    \
    std::uint32_t index = 0; /* position in the vehicle's list of this kind */     \
    static constexpr bool newtype = true;                                          \
    static constexpr std::string_view type_name = #Name;                           \
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Name::index)); } \
    bool operator==(const Name&) const = default;                                  \
  };
  struct Hull {
    static constexpr std::string_view type_name = "Hull";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(); }
    bool operator==(const Hull&) const = default;
  };
  TAVROSEL_PART_KIND(MountArmour)
  TAVROSEL_PART_KIND(Gun)
  TAVROSEL_PART_KIND(Engine)
  TAVROSEL_PART_KIND(Track)
  TAVROSEL_PART_KIND(Tank)
  TAVROSEL_PART_KIND(Rack)
  TAVROSEL_PART_KIND(Arm)
  TAVROSEL_PART_KIND(Rail)
  TAVROSEL_PART_KIND(Wheel)
  TAVROSEL_PART_KIND(Door)
  TAVROSEL_PART_KIND(MedBay)
  TAVROSEL_PART_KIND(ScrapBin)
#undef TAVROSEL_PART_KIND

  std::variant<Hull, MountArmour, Gun, Engine, Track, Tank, Rack, Arm, Rail, Wheel, Door, MedBay, ScrapBin> value;

  static constexpr std::string_view type_name = "Part";
  static constexpr json::Tagging tagging = json::Tagging::external();

  // The index into the part's list; none for the hull.
  std::optional<std::uint32_t> index() const;

  bool operator==(const Part&) const = default;
};

TAVROSEL_JSON_DECLARE(Part);

}  // namespace sim
