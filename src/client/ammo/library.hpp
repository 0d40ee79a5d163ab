#pragma once
// What the ammunition window's buttons do to the round, the design and the
// window, without drawing anything: opening, copying, renaming, deleting and
// saving rounds, the round's origin line, the repair of saved rounds that
// cannot be fired, and the edits of the carrier tree.
//
// A design shell is a round open from the design (the range's design
// marker) whose name one of the design's shells has: a stock or unsaved
// round that only carries such a name is not one, and never replaces it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/rounds/ammo.hpp"

namespace sim {
struct Blueprint;
struct Vehicle;
}  // namespace sim
namespace client {
class EditorState;
}
namespace client::range {
struct RangeState;
}
namespace client::shellboard {
struct Setting;
}

namespace client::ammo {

struct AmmoUi;

// The `Gun` of every gun of the vehicle, in its order.
std::vector<sim::Gun> guns_of(const sim::Vehicle& vehicle);
bool is_design_shell(const range::RangeState& range, std::span<const sim::ShellDesign> shells);
// "{} copy" of the name, trimmed; then "{} 2", "{} 3", ... of that while taken.
std::string copy_name(std::string_view name, const std::function<bool(std::string_view)>& taken);

// "New from this": the round under a name no design or stock round has,
// saved nowhere; the rename ends.
void new_from_this(AmmoUi& ui, range::RangeState& range, std::span<const sim::ShellDesign> shells);
// Each changes the design as one undo step and says so on the status line;
// false (and nothing changed) when the editor refuses.
bool duplicate_shell(range::RangeState& range, EditorState& editor, std::string& status);
bool delete_shell(range::RangeState& range, EditorState& editor, std::string& status);
// The design shell of the round's name takes the new (trimmed) name, and
// every rack load naming it follows; an empty, unchanged or taken name
// changes nothing.
bool rename_shell(range::RangeState& range, EditorState& editor, std::string_view typed, std::string& status);
// "Save to design" / "Update in design": a design shell is replaced; any
// other round is added, under the free copy name when a design shell has
// its name already.
bool save_to_design(range::RangeState& range, EditorState& editor, std::string& status);
// A rack of the design that stows rounds of the round's name and takes the
// round, but not as many as it stows: the share of the rack its loadout
// takes with the round as it stands (above 1; an autoloader's rack holds
// half as many).
struct Overfull {
  std::size_t rack = 0;
  std::uint32_t held = 0;  // rounds of the round's name the rack stows
  double fill = 0.0;
  bool operator==(const Overfull&) const = default;
};
std::vector<Overfull> overfull_racks(const EditorState& editor, const sim::ShellDesign& round);
// What the racks stow under the round's name is the round as it stands (the
// design's shell of that name, else the stock round, equals it).
bool stowed_as_it_stands(const sim::Blueprint& design, const sim::ShellDesign& round);
// "Rack '{}' cannot hold all {} of this round it stows: its loadout takes {} % of the rack."
// or, for a round not saved as it stands, "Saved, this round would overfill
// rack '{}': the {} it stows would take {} % of the rack."
std::string overfull_text(const sim::Blueprint& design, const Overfull& overfull, bool as_it_stands);
// The heading of a round without problems: `ready_to_fire` while every
// rack that stows it holds it; else that racks cannot, "Valid, but its
// rack cannot hold it all:" or "Valid, but 2 of its racks cannot take it:"
// (take: some rack cannot take the round at all), above their lines.
inline constexpr std::string_view ready_to_fire = "Valid: ready to fire.";
std::string valid_heading(std::size_t misfit_racks, std::size_t overfull_racks);
// The racks' own heading under the problems of a round that has some:
// "And its rack cannot take it:", "And 2 of its racks cannot hold it
// all:"; empty while every rack that stows it holds it.
std::string racks_heading(std::size_t misfit_racks, std::size_t overfull_racks);
// ". Still loaded in rack {}: see Problems" for racks whose loads name it; else empty.
std::string removed_shell_note(const sim::Blueprint& design, std::string_view name);
// "stock round", "edited copy of the stock {}", "saved with this design", ...
std::string origin_text(const range::RangeState& range, std::span<const sim::ShellDesign> shells, bool valid);
// "Fix them all": every saved shell that cannot be fired, repaired and saved
// back (one undo step each); the open round follows when it is one of them.
void fix_saved_shells(range::RangeState& range, EditorState& editor, std::string& status);

// The drawing board's setting for the round: the gun the board's gun pick
// chooses (`drawn` is `gun_for`'s answer), the design's guns and every
// compiled rack with the longest round it takes. The racks an autoloaded
// gun of the design draws from are named as its ready racks, so that a
// drag held by one says whose rack it is.
shellboard::Setting drawing_setting(const AmmoUi& ui, const range::RangeState& range, const EditorState& editor,
                                    const NamedGun& drawn);

// One edit of the carrier tree, on the node at `path`.
struct Action {
  enum class Kind : std::uint8_t { Select, Fold, AddBatch, Duplicate, Remove, Move };
  Kind kind = Kind::Select;
  Path path;
  int step = 0;  // Move: -1 or +1
  bool operator==(const Action&) const = default;
};
// Carries the frame's actions out in order; one undo step before the first
// when any of them edits the tree. An action that fits no node is ignored.
void run_actions(AmmoUi& ui, sim::ShellDesign& round, std::span<const Action> actions);

}  // namespace client::ammo
