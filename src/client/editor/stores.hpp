#pragma once
// The stores of a design: fuel tanks, ammunition racks and scrap bins, and
// the med bays the same canvas tool places. Here: a store's mirror twin.
// Adding, finding and removing stores, the room left in a rack and the
// notes on removed rounds are EditorState's (add_store, pick_store,
// remove_tank, remove_rack, remove_scrap_bin, room_for, drop_unknown_rounds,
// removed_shell_note, design_guns; stores.cpp).

#include <cstddef>
#include <cstdint>
#include <optional>

namespace sim {
struct Blueprint;
}

namespace client {

enum class StoreKind : std::uint8_t { Tank, Rack, MedBay, ScrapBin };

namespace stores {

// The first other store of the same kind (fuel tank, rack or scrap bin)
// standing as the store's mirror image about y = 0 (placed poses, mounts at
// rest): position within 1e-6 m, angle negated within 1e-6, the same length
// and width within 1e-9 m. None for a med bay or a store that cannot be placed.
std::optional<std::size_t> store_twin(const sim::Blueprint& design, StoreKind kind, std::size_t index);

}  // namespace stores

}  // namespace client
