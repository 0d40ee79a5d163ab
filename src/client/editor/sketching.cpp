/*
 * Renumbers the pieces of each scope and then prunes its sketch, one scope at a time, so the hull
 * and a turret may use equal ids without a clash.
 */
#include "client/editor/sketching.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "client/sketch/sketch.hpp"
#include "sim/design/design.hpp"

namespace client::sketching {

namespace {

void normalize_scope(std::vector<sim::StructLine>& lines, std::vector<sim::StructArc>& arcs, sim::Sketch& sketch) {
  std::uint32_t largest = 0;
  for (const sim::StructLine& l : lines) largest = std::max(largest, l.id);
  for (const sim::StructArc& a : arcs) largest = std::max(largest, a.id);
  // Past the largest 32-bit id the numbering wraps; 0 is skipped so a
  // renumbered piece always holds an id.
  std::uint32_t next = largest + 1;
  std::set<std::uint32_t> seen;
  const auto renumber = [&](std::uint32_t& id) {
    // Lines with ids 5, 5, 0 and an arc with id 5 become 5, 6, 7 and 8: the first holder keeps its
    // id.
    if (id == 0 || seen.contains(id)) {
      while (next == 0 || seen.contains(next)) ++next;
      id = next++;
    }
    seen.insert(id);
  };
  for (sim::StructLine& l : lines) renumber(l.id);
  for (sim::StructArc& a : arcs) renumber(a.id);
  // Pruning comes after the renumbering because it compares the sketch with the final ids.
  if (!sketch.empty()) sketch::prune({lines, arcs}, sketch);
}

}  // namespace

void normalize(sim::Blueprint& design) {
  normalize_scope(design.lines, design.arcs, design.sketch);
  for (sim::Turret& t : design.turrets) normalize_scope(t.lines, t.arcs, t.sketch);
}

}  // namespace client::sketching
