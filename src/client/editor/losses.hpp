#pragma once
// What an edit cost the design, for the status line. A typed size, a
// parameter or a drag moves walls and parts the player did not pick: a
// line driven through the outer walls splits the paint, a wall carries its
// door off. The compiled designs before and after say what was lost, and
// every edit path that moves more than it was pointed at says it the same way.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sim/fittings/issue.hpp"

namespace sim {
struct Vehicle;
}

namespace client::editor {

// Armour lost below this share of the armour there was is the edit's own
// doing (a corner drawn in), not a loss to point out.
inline constexpr double armour_loss_share = 0.01;
// Armour gained past this share of what there was is no edit's plain
// growth: a wall the edit drew thick (an inner line left where it stood
// while the outer one moved), which the player pays for in mass and price.
inline constexpr double armour_gain_share = 0.5;

// What the status compares of one compiled design.
struct EditFacts {
  double armour_kg = 0.0;  // the hull's armour and the turrets' on their mounts
  // Every problem and warning by the check that raised it and its subject.
  std::vector<std::pair<std::uint8_t, sim::Subject>> problems;
  std::size_t issues = 0;  // of `problems`, the first ones, those that keep the design from being driven
};

EditFacts facts_of(const sim::Vehicle& vehicle);

// "10.90 t of armour lost, 1 door off its wall, 2 new problems: Undo brings
// it back": the armour lost (when it is at least armour_loss_share of what
// there was), the armour gained past armour_gain_share ("37.68 t of armour
// added"), the doors no longer on a wall, the tracks and wheels no
// longer beside the hull ("1 track off the hull"), and the other problems and warnings that were
// not there before; empty when the edit lost nothing.
std::string losses(const EditFacts& before, const EditFacts& after);

// Of the tracks (or the wheels) just added, those the compiled vehicle
// finds apart from the hull, for the status of the tool that added them
// (a twin mirrored off the hull's side), each called by `name`: "track 2
// touches no hull armour: it stands in the air"; empty when none.
std::string apart_note(const sim::Vehicle& vehicle, bool tracks, std::span<const std::size_t> added,
                       const std::function<std::string(std::size_t)>& name);

}  // namespace client::editor
