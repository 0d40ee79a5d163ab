#pragma once
// Ready-made fixes of a design's ammunition problems: stow rounds for a gun
// that has none, make a rack big enough, move rounds that do not fit to
// another rack, take them out, or add a whole rack on free floor. A fix is
// offered only after it was applied to a copy that compiled without a new
// problem (EditorState::tried); the searches and the per-revision cache are
// EditorState's (rack_fixes, fixes_for, rack_on_free_floor), the proposed
// resize of a rack is rack_resize.hpp's.
//
// A fix remembers the editor and the revision that offered it: its rack
// indices mean those racks only, so an editor applies a fix (apply_fix)
// only while its design is still the one the fix was made for.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "client/editor/editor_id.hpp"
#include "client/editor/rack_resize.hpp"
#include "sim/fittings/rack.hpp"

namespace sim {
struct Blueprint;
struct Issue;
struct Vehicle;
}

namespace client {

// The editor and the design revision a fix was offered for.
struct OfferedFor {
  std::uint64_t editor = 0;  // EditorId::value; 0 for a fix no editor offered
  std::uint64_t revision = 0;

  bool operator==(const OfferedFor&) const = default;
};

struct RackFix {
  // Rack `rack` takes the size in its place and holds `count` of `shell`;
  // `stow` when made to stow rounds for a gun, not to fit rounds it holds.
  struct Grow {
    std::string shell;
    std::size_t rack = 0;
    double length = 0.0;
    double width = 0.0;
    std::uint32_t count = 0;
    bool stow = false;
    bool operator==(const Grow&) const = default;
  };
  // Every load line of `shell` leaves rack `rack`.
  struct TakeOut {
    std::string shell;
    std::size_t rack = 0;
    bool operator==(const TakeOut&) const = default;
  };
  // The rounds of `shell` leave rack `from` (which held `total`) and
  // `count` of them go into rack `to`.
  struct Move {
    std::string shell;
    std::size_t from = 0;
    std::size_t to = 0;
    std::uint32_t count = 0;
    std::uint32_t total = 0;
    bool operator==(const Move&) const = default;
  };
  // `count` more rounds of `shell` in rack `rack`.
  struct Stow {
    std::string shell;
    std::size_t rack = 0;
    std::uint32_t count = 0;
    bool operator==(const Stow&) const = default;
  };
  // A new rack appended to the design.
  struct AddRack {
    sim::AmmoRack rack;
    bool operator==(const AddRack&) const = default;
  };
  // The rack takes the size and centre the resize names.
  struct Resize {
    RackResize resize;
    bool operator==(const Resize&) const = default;
  };
  // A resize that cannot be made, kept so that the player sees why: of a
  // rack to take a round it cannot hold at all, or, with `grow`, of an
  // overfull rack to hold all it stows.
  struct CannotResize {
    std::string reason;
    std::size_t rack = 0;
    bool grow = false;
    bool operator==(const CannotResize&) const = default;
  };

  std::variant<Grow, TakeOut, Move, Stow, AddRack, Resize, CannotResize> value = TakeOut{};
  OfferedFor offered;

  // Changes the design in place; whether anything changed. Indices past the
  // ends are absent: nothing changes.
  bool apply(sim::Blueprint& design) const;
  // The button's caption and the sentence shown when the pointer rests on
  // it; racks are named from the design by index ("?" past the end).
  std::pair<std::string, std::string> label(const sim::Blueprint& design) const;

  bool operator==(const RackFix&) const = default;
};

// The fixes of the whole design at one revision: one list per problem of the
// compiled vehicle and one per warning, in the vehicle's order.
struct RackFixes {
  std::vector<std::vector<RackFix>> problems;
  std::vector<std::vector<RackFix>> warnings;

  bool operator==(const RackFixes&) const = default;
};

// A place a new rack could stand on free floor: its centre, its distance to
// the breech it serves, its angle (0 or a quarter turn), and whether a gun
// barrel passes over it as its mount turns through the arc it has now.
struct FreeSpot {
  sim::Vec2 pos;
  double distance = 0.0;
  double angle = 0.0;
  bool swept = false;

  bool operator==(const FreeSpot&) const = default;
};

// Marks the fixes as offered by that editor at that revision.
void stamp(std::vector<RackFix>& fixes, const EditorId& editor, std::uint64_t revision);

namespace rack_fix {

// The first round the compiled gun can fire; none past the end or without one.
std::optional<sim::Shell> round_for_gun(const sim::Vehicle& vehicle, std::size_t gun);
// A rack's contents with its lines of `round` replaced by n of it: each line
// of another round that is not empty and resolves, then (round, n) when n
// is not 0.
std::vector<sim::RackRound> loadout(const sim::Blueprint& design, std::span<const sim::RackLoad> lines,
                                    const sim::Shell& round, std::uint32_t n);
// Whether the rounds fit a rack of that size (halved for an autoloader's).
bool fits(std::span<const sim::RackRound> loadout, double length, double width, bool autoloader);
// The most rounds of `round`, up to `most`, that the rack holds beside its other rounds.
std::uint32_t most_that_fit(const sim::Blueprint& design, const sim::AmmoRack& rack, const sim::Shell& round,
                            std::uint32_t most, bool autoloader);
// How far a rack may grow each way, in steps of 1 cm.
inline constexpr int grow_steps = 200;
// The smallest rack, grown in 1 cm steps up to `grow_steps` each way, that
// holds the rack's other rounds and `count` of `round`: (length, width), or none.
std::optional<std::pair<double, double>> grown_size(const sim::Blueprint& design, const sim::AmmoRack& rack,
                                                    const sim::Shell& round, bool autoloader,
                                                    std::uint32_t count = 1);
// The rounds of `shell` on all the rack's rows (held at 4294967295).
std::uint32_t held_of(const sim::AmmoRack& rack, std::string_view shell);
// n more rounds on the first line of `shell` (held at 4294967295), or a new line.
void add_rounds(sim::AmmoRack& rack, std::string_view shell, std::uint32_t n);
// The first line of `shell` set to n and its later lines removed, or a new line.
void set_rounds(sim::AmmoRack& rack, std::string_view shell, std::uint32_t n);
// The centre of a gun's breech (the mean of its outline's corners); (0, 0)
// for a gun without one.
sim::Vec2 breech_centre(const sim::Vehicle& vehicle, std::size_t gun);
// "1 round", "{} rounds".
std::string count_text(std::uint32_t n);
// What a fix leaves behind, for its status line: the warnings among `after`
// that `before` had not (a gun left with no round stowed, say), as " It
// leaves a warning: {}." or " It leaves 2 warnings: {}; {}."; empty for none.
std::string warnings_left(std::span<const sim::Issue> before, std::span<const sim::Issue> after);
// Compiles a design a fix search tries, counting it: the searches compile a
// copy per candidate, and the benchmarks report how many a search made.
sim::Vehicle compile_trial(const sim::Blueprint& design);
std::uint64_t trials_compiled();

}  // namespace rack_fix

}  // namespace client
