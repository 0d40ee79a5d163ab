#pragma once
// The movable contents of a design: crew stations, ammunition racks and
// scrap bins. Each stands in the hull or rides in one mount's turret, whose
// contents turn with it; the operations on them are Blueprint's (contents.cpp).

#include <compare>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

// One movable item by kind and index. It may name an index that no longer
// exists: every operation treats that as nothing.
struct Content {
  enum class Kind : std::uint8_t { Station, Rack, ScrapBin };
  Kind kind = Kind::Station;
  std::size_t index = 0;  // into the design's stations, racks or scrap_bins

  static constexpr Content station(std::size_t i) { return {Kind::Station, i}; }
  static constexpr Content rack(std::size_t i) { return {Kind::Rack, i}; }
  static constexpr Content scrap_bin(std::size_t i) { return {Kind::ScrapBin, i}; }

  // By kind (station, rack, scrap bin), then by index.
  auto operator<=>(const Content&) const = default;
};

// The indices (ascending) removed with a mount, so callers can mend references.
struct DroppedContents {
  std::vector<std::size_t> stations;
  std::vector<std::size_t> racks;
  std::vector<std::size_t> scrap_bins;

  bool operator==(const DroppedContents&) const = default;
};

}  // namespace sim
