#pragma once
// The stores of a design: fuel tanks, ammunition racks and scrap bins, and
// the med bays the same canvas tool places. Here so far: a store's mirror
// twin. Finding and removing stores are EditorState's (pick_store,
// remove_tank, remove_rack, remove_scrap_bin).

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
