#pragma once
// What stands on the walls a re-solve of the sketch moves goes with them. A
// typed size or a parameter moves walls the player did not pick; the doors
// in them, the mounts on them, the running gear beside them, the guns
// through a turret's wall and the ends of free lines that end on them (the
// cuts the fixes make) would be left where the walls were. Each follows the
// wall it stands on through the map that carries a paint mark along its
// nearest piece (its place along the wall kept in proportion, its distance
// off the wall kept), a part as the selection's scale takes it; a line's
// end only when the wall has left it (a wall drawn longer still passes
// through the end of a cut, which would bend if its end slid along). The
// rim of the room cut for a wheel or a track goes with it by its map, its
// ends on the walls that close the room sliding along them (so the room
// stays closed where those walls moved otherwise than the part), and the
// free lines joined to that rim keep their corners on it. The
// fittings inside (an engine, a rack, a crew station) stay where they are;
// those a moved wall stood against or came onto are counted, and so are
// the paint marks that no face keeps.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "client/selection/selection.hpp"
#include "client/sketch/scope.hpp"

namespace sim {
struct Blueprint;
}

namespace client::follow {

// A part this near a wall stands on it: running gear is set 2.5 cm off the
// hull's side, and a door stands anywhere across the wall's thickness.
inline constexpr double part_reach = 0.05;
// A line's end this near a wall ends on it: a carve's cuts run 0.3 mm past
// the armour they cut.
inline constexpr double end_reach = 0.001;
// A free line this near the room cut for a wheel or a track, at both ends
// and its middle, is that cut's rim: a fix's cut keeps 0.5 mm off the part
// and runs 0.3 mm past the armour.
inline constexpr double cut_reach = 0.002;
// Line ends this close are one corner.
inline constexpr double joint_reach = 1e-4;

struct Followed {
  std::vector<SelPart> parts;     // moved with their walls
  std::vector<SelPart> left;      // parts that stay where they are against a moved wall, before or after it moved
  std::size_t ends = 0;           // ends of free lines moved with their walls
  std::size_t marks_dropped = 0;  // paint marks of the design before that no face keeps
  std::size_t cuts = 0;           // free lines moved whole with their part, the rim of the room cut for it

  bool operator==(const Followed&) const = default;
};

// After a re-solve took the lines and arcs of `scope` in `after` from those
// of `before` (the same pieces in the same order, everything else as in
// `before`): the parts and free line ends that stood on a moved wall follow
// it, and the scope's paint marks are carried from `before` to the final
// drawing. A wall is a line or arc the sketch names: a free line's end meets
// other free lines, and is carried by the wall it meets. Nothing changes
// when the drawing did not move.
Followed walls(sim::Blueprint& after, const sim::Blueprint& before, Scope scope);

// What followed, stayed and was dropped, for the status line: "1 door and
// 2 tracks follow the walls; 1 engine stays where it stood; 2 paint marks
// dropped"; empty when there is none of it.
std::string words(const Followed& followed);
// The status of an edit that moved walls: "{head}: {words}", or the head
// alone when the words are empty.
std::string status(std::string_view head, std::string_view words);

}  // namespace client::follow
