#pragma once
// What an edit cost the design, for the status line. A typed size, a
// parameter or a drag moves walls and parts the player did not pick: a
// line driven through the outer walls splits the paint, a wall carries its
// door off, the crew's stations come out in the open. The compiled designs
// before and after say what was lost, and every edit path that moves more
// than it was pointed at says it the same way.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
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
// A crew member whose place moves farther than this was moved by the edit:
// the layout picks the spots of the crew it places itself afresh for every
// floor, and a hull grown by half a metre shifts them by about as much.
inline constexpr double crew_move_reach = 1.0;

// Where one crew member of the layout works, as the account compares it.
struct CrewSeat {
  std::string who;                     // "driver", "gunner of turret 'A'"
  std::optional<std::uint32_t> turret; // the mount whose floor carries it
  sim::Vec2 at;                        // from the middle of the hull's drawing; on a turret, in its floor's frame
  std::optional<sim::Vec2> placed;     // where the design's station stands; none for an automatic one

  bool operator==(const CrewSeat&) const = default;
};

// One warning of the crew layout.
struct CrewNote {
  std::uint8_t kind = 0;
  std::string text;
  bool station = false;  // about one crew member's station

  bool operator==(const CrewNote&) const = default;
};

// What the status compares of one compiled design.
struct EditFacts {
  // The armour of the hull and of the turrets on their mounts, kg: the net
  // figure the mass and the price weigh (sim::armour_kg).
  double armour_kg = 0.0;
  // Every problem and warning by the check that raised it and its subject.
  std::vector<std::pair<std::uint8_t, sim::Subject>> problems;
  std::size_t issues = 0;  // of `problems`, the first ones, those that keep the design from being driven
  // The crew layout's warnings and where each member works.
  std::vector<CrewNote> crew;
  std::vector<CrewSeat> seats;
};

// The facts of a compiled design; its crew layout is built if it was not.
EditFacts facts_of(const sim::Vehicle& vehicle);
// Where its crew works, as facts_of has it.
std::vector<CrewSeat> seats_of(const sim::Vehicle& vehicle);

// "10.90 t of armour lost, 1 door off its wall, 2 new problems, the
// driver's station is in the open: Undo brings it back": the armour lost
// (when it is at least armour_loss_share of what there was), the armour
// gained past armour_gain_share ("37.68 t of armour added"), the doors no
// longer on a wall, the tracks and wheels no longer beside the hull ("1
// track off the hull") or now in armour ("2 tracks in armour"), a hull left
// with no armour, the other problems and warnings that were not there
// before, each new crew warning but the hints by its first clause (the
// stations one wording fits counted together: "3 crew stations are in the
// open"), and the crew moved (crew_moves); empty when the edit lost nothing.
std::string losses(const EditFacts& before, const EditFacts& after);
// The same account in few words, for a status line with little room: the
// first thing lost and how many more ("10.90 t of armour lost and 3 more:
// Undo brings it back"); empty when the edit lost nothing.
std::string losses_shorter(const EditFacts& before, const EditFacts& after);

// The crew members the edit moved more than crew_move_reach, where the
// design's station of each stood still (a design moved whole takes its
// crew along, and CrewSeat places them from its middle): "the driver moves
// 2.200 m", "the driver and the commander move (up to 2.200 m)", "3 of the
// crew move (up to 2.200 m)"; empty when nobody moved or the crew changed.
std::string crew_moves(std::span<const CrewSeat> before, std::span<const CrewSeat> after);

// Of the tracks (or the wheels) just added, those the compiled vehicle
// finds apart from the hull, for the status of the tool that added them
// (a twin mirrored off the hull's side), each called by `name`: "track 2
// touches no hull armour: it stands in the air"; empty when none.
std::string apart_note(const sim::Vehicle& vehicle, bool tracks, std::span<const std::size_t> added,
                       const std::function<std::string(std::size_t)>& name);

}  // namespace client::editor
