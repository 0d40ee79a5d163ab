#pragma once
// What the turrets carry: crew stations, racks and scrap bins may ride in a
// mount's turret and turn with it; everything else stays in the hull. These
// place carried things in the hull frame (for everything that draws, picks,
// mirrors, prices or searches them) and map a store to its place in the
// compiled vehicle; settling added or moved contents between hull and
// turrets, the note for a hull part inside a turret, the contents' names and
// the angles turrets are shown at are EditorState's (settle, settle_next,
// settle_moved, drop_parts, cannot_carry_note, content_name, content_name_in,
// turret_contents, shown_angles).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/editor/stores.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
struct Blueprint;
}

namespace client {

// A hull part's footprint for the turret note: a kind word ("engine", "fuel
// tank", "loader arm", "med bay") and its points in the hull frame.
struct HullOutline {
  std::string kind;
  std::vector<sim::Vec2> points;

  bool operator==(const HullOutline&) const = default;
};

namespace carried {

// The rack with its pos and angle in the hull frame: a carried rack turned
// by its mount's angle (entry m of `angles` when given and long enough,
// else the mount's rest angle) and moved to the pivot. None when the index
// or its mount index names nothing.
std::optional<sim::AmmoRack> rack_placed(const sim::Blueprint& design, std::size_t index,
                                         std::optional<std::span<const double>> angles = std::nullopt);
// The same for a scrap bin, always at rest.
std::optional<sim::ScrapBin> bin_placed(const sim::Blueprint& design, std::size_t index);
// Where a crew station stands in the hull frame.
std::optional<sim::Vec2> station_placed(const sim::Blueprint& design, std::size_t index,
                                        std::optional<std::span<const double>> angles = std::nullopt);
// The rack's (or, for StoreKind::ScrapBin, the scrap bin's) index among the
// compiled vehicle's, which keeps only those of finite pose and size with
// both sides at least 0.05 m; none for one it leaves out or an index past the end.
std::optional<std::size_t> compiled_index(const sim::Blueprint& design, StoreKind kind, std::size_t index);

}  // namespace carried

}  // namespace client
