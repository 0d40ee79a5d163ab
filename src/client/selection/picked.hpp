#pragma once
// What the pointer picked in the designer: one part of the design named by
// its kind and its index, the selected fitting, and a drawn line or arc.
// `Picked`, `FittingKind`, `PartKind` and `SelPart` order their kinds
// differently; none is converted to another by its numeric value.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace sim {
struct Blueprint;
}

namespace client {

struct Picked {
  enum class Kind : std::uint8_t {
    Gun,  // gun slot `slot` of the turret that mount `index` carries
    Engine,
    Track,
    Mount,  // a mount, and with it its turret
    Tank,
    Rack,
    Station,
    Arm,
    Rail,
    Door,
    Wheel,
    MedBay,
    ScrapBin,
  };
  Kind kind = Kind::Engine;
  std::size_t index = 0;  // into the design's list of the kind; a gun's mount
  std::size_t slot = 0;   // a gun's slot in its turret's guns; 0 for every other kind

  static Picked gun(std::size_t mount, std::size_t slot) { return {Kind::Gun, mount, slot}; }
  static Picked of(Kind kind, std::size_t index) { return {kind, index, 0}; }

  bool operator==(const Picked&) const = default;
};

// The kind of the selected fitting; mounts, gun slots and crew stations are
// selected through fields of their own.
enum class FittingKind : std::uint8_t { Engine, Track, Tank, Rack, Arm, Rail, Wheel, Door, MedBay, ScrapBin };

// The fitting's pick, and the fitting a pick names (none for a gun, a mount or a station).
Picked picked_of(FittingKind kind, std::size_t index);
std::optional<FittingKind> fitting_of(Picked::Kind kind);
// The number of entries in the design's list of that kind.
std::size_t fitting_count(const sim::Blueprint& design, FittingKind kind);

// A drawn line or arc of the current scope, by its index.
struct LineOrArc {
  enum class Kind : std::uint8_t { Line, Arc };
  Kind kind = Kind::Line;
  std::size_t index = 0;

  bool operator==(const LineOrArc&) const = default;
};

}  // namespace client
