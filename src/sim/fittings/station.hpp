#pragma once
// The crew stations a design places and a compiled vehicle keeps: the
// records of the stations and their roles. Who stands where and what each
// reaches and tends is the crew layout's (crew/layout.hpp).

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <variant>

#include "sim/core/describe.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

// The job at a station.
struct CrewRole {
  struct Driver {
    static constexpr std::string_view type_name = "driver";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const Driver&) const = default;
  };
  struct Gunner {
    std::uint32_t mount = 0;  // the design's mount whose guns they lay
    static constexpr std::string_view type_name = "gunner";
    static constexpr std::string_view reported_name = "Gunner";  // in length sentences
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("mount", &Gunner::mount)); }
    bool operator==(const Gunner&) const = default;
  };
  struct Loader {
    std::uint32_t mount = 0;  // the design's mount
    std::uint32_t gun = 0;    // position of the gun in that mount's guns
    static constexpr std::string_view type_name = "loader";
    static constexpr std::string_view reported_name = "Loader";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("mount", &Loader::mount), J::field("gun", &Loader::gun));
    }
    bool operator==(const Loader&) const = default;
  };
  struct Commander {
    static constexpr std::string_view type_name = "commander";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const Commander&) const = default;
  };
  struct Spare {
    static constexpr std::string_view type_name = "spare";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const Spare&) const = default;
  };

  // Stored as "driver", {"gunner": {"mount": 0}}, {"loader": {"mount": 0, "gun": 1}}, ...
  std::variant<Driver, Gunner, Loader, Commander, Spare> value;

  static constexpr std::string_view type_name = "CrewRole";
  static constexpr json::Tagging tagging = json::Tagging::external();

  bool operator==(const CrewRole&) const = default;
};

// Where one crew member sits and what they do.
struct CrewStation {
  CrewRole role;
  Vec2 pos;                            // vehicle frame, or the mount's frame when `mount` is set, m
  std::optional<std::uint32_t> mount;  // the mount whose turret carries the station; none in the hull

  static constexpr std::string_view type_name = "CrewStation";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("role", &CrewStation::role), J::field("pos", &CrewStation::pos),
                   J::field("mount", &CrewStation::mount).omit_none());
  }

  bool operator==(const CrewStation&) const = default;
};

TAVROSEL_JSON_DECLARE(CrewRole);
TAVROSEL_JSON_DECLARE(CrewStation);

}  // namespace sim
