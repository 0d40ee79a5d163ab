#pragma once
// The crew stations a compiled vehicle keeps. So far only the records; the
// layout of the crew (who stands where, reaches and tends what) comes with
// the crew layout itself.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "sim/geom.hpp"

namespace sim {

// The job at a station.
struct CrewRole {
  struct Driver {
    static constexpr std::string_view type_name = "driver";
    bool operator==(const Driver&) const = default;
  };
  struct Gunner {
    std::uint32_t mount = 0;  // the design's mount whose guns they lay
    static constexpr std::string_view type_name = "gunner";
    bool operator==(const Gunner&) const = default;
  };
  struct Loader {
    std::uint32_t mount = 0;  // the design's mount
    std::uint32_t gun = 0;    // position of the gun in that mount's guns
    static constexpr std::string_view type_name = "loader";
    bool operator==(const Loader&) const = default;
  };
  struct Commander {
    static constexpr std::string_view type_name = "commander";
    bool operator==(const Commander&) const = default;
  };
  struct Spare {
    static constexpr std::string_view type_name = "spare";
    bool operator==(const Spare&) const = default;
  };

  std::variant<Driver, Gunner, Loader, Commander, Spare> value;

  bool operator==(const CrewRole&) const = default;
};

// Where one crew member sits and what they do.
struct CrewStation {
  CrewRole role;
  Vec2 pos;                            // vehicle frame, or the mount's frame when `mount` is set, m
  std::optional<std::uint32_t> mount;  // the mount whose turret carries the station; none in the hull

  bool operator==(const CrewStation&) const = default;
};

// Where the crew of a vehicle stand and what each can reach and tend; built
// by the crew layout once per compiled vehicle and kept in its cache.
struct CrewLayout;

}  // namespace sim
