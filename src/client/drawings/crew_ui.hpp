#pragma once
// The crew of a running unit in words: one roster line per member saying who
// he is and what he is doing now, the roster panel of the heads-up display,
// and the small word functions the other status texts share (a part of the
// vehicle, a rack, a round with its article, what wounded a man).
//
// Everything here reads the unit and never changes it; it runs on the UI
// thread, once a frame, and keeps nothing between frames.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/ui/hud_layout.hpp"
#include "client/platform/painter.hpp"
#include "sim/crew/priorities.hpp"
#include "sim/fittings/station.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
struct Unit;
struct Vehicle;
struct Part;
struct TraceSegment;
struct CrewMember;
struct CompiledRack;
}  // namespace sim

namespace client::crew_ui {

// The colour class of a line's doing text.
enum class RosterTone : std::uint8_t { Quiet, Busy, Warning, Dead };

// One roster line, built afresh every frame.
struct RosterLine {
  sim::CrewRole role;    // chooses the colour of the line's dot
  std::string label;     // who the member is: "Driver", "Gunner 'Main'", ...
  std::string doing;     // what he is doing now
  double health = 0.0;   // clamped to 0..1
  RosterTone tone = RosterTone::Quiet;
  bool operator==(const RosterLine&) const = default;
};

// A crew member hurt after a test shot.
struct Casualty {
  std::string who;      // his role in words ("gunner of 'Main'")
  std::string cause;    // what hurt him ("the shell", "fire", ...)
  double time = 0.0;    // s of the after-hit world's clock
  double health = 0.0;  // after the harm, at least 0
  bool dead = false;    // that health is at or below 0
  bool operator==(const Casualty&) const = default;
};

// The colour of a doing text of that tone, and of a role's dot.
painter::Rgba tone_colour(RosterTone tone);
painter::Rgba role_colour(const sim::CrewRole& role);

// One line per entry of the unit's crew members, in that order.
std::vector<RosterLine> roster(const sim::Unit& unit);

// The crew read-out's count, "{able} of {whole}": the members alive and
// the hurt among them, of the vehicle's whole crew. A member leaves the
// roster only by dying, but a wreck sends its crew off (the able leave the
// list), so the whole is the design's crew, never fewer than are listed:
// a knocked-out vehicle of four with two dead reads "0 of 4", not "0 of 2".
struct CrewCount {
  std::size_t alive = 0;
  std::size_t hurt = 0;
  std::size_t whole = 0;
  bool operator==(const CrewCount&) const = default;
};
CrewCount crew_count(const sim::Unit& unit);

// The roster panel of the heads-up display in the rectangle: a title with
// the count alive, then per member a dot in his role's colour (crossed when
// dead), his label, a wound note and what he is doing: in two columns on
// one line where both fit, else what he is doing on lines below his label,
// wrapped at words. Nothing at all for a unit without crew.
void draw_roster(painter::Painter& painter, const hud_layout::Rect& rect, const sim::Unit& unit);
// The size of the panel that shows every text of the roster whole: as wide
// as its widest member's line needs on one line, but at least `least` and
// at most `most` (where texts move below and wrap), and as tall as its
// lines then are.
painter::Point roster_extent(painter::Painter& painter, const sim::Unit& unit, float least, float most);

// What member i is doing now, as his roster line says it without the
// reason in front of it: "repairing track 1", "at his station", ...
std::string doing(const sim::Unit& unit, std::size_t i);
// Why the mount's guns stand parked while nobody lays it: its idle cause
// recorded (no target in its arc, no round, too slow to load) and no living
// member's task lays it. None while someone lays it or it is wanted.
std::optional<sim::priorities::Idle> parked(const sim::Unit& unit, std::size_t mount);
// What a parked mount's gunner is about, as its alarm says it: "gunner
// repairing track 1: back when you fire" ("back when you fire" only while
// nothing but a target is missing); "its gunner is down" without him.
std::string parked_text(const sim::Unit& unit, std::size_t mount, sim::priorities::Idle cause);

// ---- Word functions -------------------------------------------------------

// The words for a part of the vehicle: "the hull", "fuel tank 'Rear'",
// "track 2", "the gun of 'Main'", ...
std::string part_words(const sim::Vehicle& vehicle, const sim::Part& part);
// "'{}'" with the rack's name, or "a rack" for an index outside the list.
std::string rack_name(std::span<const sim::CompiledRack> racks, std::size_t index);
// The round's name behind its article: "an AP shot", "a HE shell".
std::string a_round(std::string_view name);
// `a_round` of the round gun `gun` has selected, or "a round".
std::string gun_round_words(const sim::Unit& unit, std::size_t gun);
// What hurt a crew member standing at `point` (world frame): the most
// energetic piece flying through empty space within 0.25 m of him ("the
// shell", "a fragment", "spall", "the jet", "a sub-munition"), or "blast".
std::string_view cause_at(std::span<const sim::TraceSegment> segments, sim::Vec2 point);

// ---- The gun-loading plate's pieces ---------------------------------------

// The metres the member still has to walk; 0 when he is not of the unit or
// stands still.
double remaining_walk(const sim::Unit& unit, const sim::CrewMember& member);
// "{} fetching the next round from {}" with who fetches and the rack's
// name, and a flag that is always set.
std::pair<std::string, bool> fetching_line(std::span<const sim::CompiledRack> racks, std::string_view who,
                                           std::size_t rack);

}  // namespace client::crew_ui
