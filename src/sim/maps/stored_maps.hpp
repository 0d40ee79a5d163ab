#pragma once
// The six stored map texts, compiled into the library from data/maps/ at
// build time (the generated source stored_maps.cpp); the library reads no
// map from disk.

#include <span>
#include <string_view>

namespace sim::maps {

struct StoredMap {
  std::string_view stem;  // the file's name without ".json"
  std::string_view text;
};

// In their fixed order: brandenburg_gate, rihour, trafalgar_square,
// flatiron, arc_de_triomphe, eiffel_tower.
std::span<const StoredMap> stored_map_texts();

}  // namespace sim::maps
