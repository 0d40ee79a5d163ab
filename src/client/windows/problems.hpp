#pragma once
// The Problems window without the window: the names its rows show, how many
// problems have a fix button, and the fixes themselves, each a change of the
// edited design made as one undo step that gives the sentence for the status
// line. Fix all repairs every problem it can in one step, within bounds: a
// design whose repairs keep bringing new problems ends after 64 repairs and
// 32 rack fixes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "sim/fittings/issue.hpp"

namespace sim {
struct Blueprint;
struct Issue;
struct LockFix;
struct Subject;
struct Vehicle;
namespace contents {
enum class ContentFix : std::uint8_t;
}
namespace cost {
struct PriceItem;
}
}  // namespace sim

namespace client {
class EditorState;
struct RackFix;
struct RackFixes;
}  // namespace client

namespace client::windows {

// The compiler's kinds of issue the window treats apart.
namespace issue_kind {
inline constexpr std::uint8_t mount_at_rest = 0;    // a mount overlaps armour or a part where it rests
inline constexpr std::uint8_t unknown_shell = 16;   // a rack holds rounds of a shell the design no longer has
inline constexpr std::uint8_t invalid_shell = 17;   // a rack holds rounds its guns cannot fire
inline constexpr std::uint8_t no_round = 20;        // a gun has no round stowed (a warning)
inline constexpr std::uint8_t gunner_seat = 59;     // a gunner's station off its turret's floor
inline constexpr std::uint8_t loader_seat = 60;     // a loader's station off its turret's floor
inline constexpr std::uint8_t wheels_overloaded = 37;
inline constexpr std::uint8_t none_driven = 38;     // no wheel driven and no track
inline constexpr std::uint8_t no_steering = 39;     // steering drive without a usable steered wheel
inline constexpr std::uint8_t med_bay_place = 51;   // a med bay in armour or over another part
inline constexpr std::uint8_t hardly_turns = sim::issue::hardly_turns;  // a mount free at rest turns less than a degree
}  // namespace issue_kind

// What the player can do about a problem that has no fix of its own, in the
// words of a row's second line, for the problems whose sentence does not
// say it: "What to do: ...". None for the others. The rows show it where
// they offer no fix (a mount that overlaps a rack at rest has no armour to
// cut away).
std::optional<std::string_view> what_to_do(const sim::Issue& issue);

// What a row names: the part's name from the design's list ("?" past its
// end), "track 2", "wheel 1", "crew station 3", or "design".
std::string subject_name(const sim::Blueprint& design, const sim::Subject& subject);

// The problems that have a Fix button (a cut-away repair or rack offers),
// and the no-round warnings with offers; counts stop at the shorter list.
std::size_t fixable_count(const EditorState& editor, const RackFixes& fixes);

// What Fix all did to the design it was given.
struct FixAllReport {
  std::size_t changes = 0;   // repairs and rack fixes made
  std::size_t compiles = 0;  // full compiles after a repair
  std::size_t editors = 0;   // fresh editor states built for rack offers
};
inline constexpr std::size_t fix_all_repairs = 64;
inline constexpr std::size_t fix_all_rack_fixes = 32;
// Repairs the problems in list order, compiling again after each, then
// applies rack offers (the first that is not a refusal, else one for a gun
// without rounds) until none is left.
FixAllReport fix_all_design(sim::Blueprint& design, const std::vector<sim::Issue>& problems);
// Fix all on the edited design, one undo step: "Fixed: {} change{} made",
// with what holds a mount that can hardly turn afterwards, or "Nothing to
// cut away: move one of them instead".
std::string fix_all(EditorState& editor);
// What fix_all_design made of the edited design, committed as one undo
// step: the same sentences as fix_all.
std::string fixed_all_status(EditorState& editor, sim::Blueprint work, const FixAllReport& report);

// The armour in the way of problem `index` cut away: the status sentence.
// For a mount that overlapped armour at rest, it names the mount and says
// how far it turns now (its footprint at rest is all that was cut), and,
// when the hull round it still holds it, what cuts that away.
std::string cut_away(EditorState& editor, std::size_t index);

// A career lock's fix applied to the design; whether it changed anything.
bool apply_lock_fix(sim::Blueprint& design, const sim::LockFix& fix);
// The fix as one undo step: "Fixed for the career: {}", or none when it
// changed nothing (the status line keeps its text).
std::optional<std::string> lock_fix(EditorState& editor, const sim::LockFix& fix);

// A content fix's button: its label and its hover text.
std::pair<std::string, std::string> content_fix_label(sim::contents::ContentFix kind, const sim::Issue& issue);
// The content fix applied as one undo step: the status sentence.
std::string content_fix_status(EditorState& editor, const sim::Issue& issue, sim::contents::ContentFix kind);

// A rack offer applied to a copy and committed: "Fixed: {}" with its
// description and the warnings it leaves (a gun left without a round), or
// "Nothing to change".
std::string rack_fix_status(EditorState& editor, const RackFix& fix);

// The first round of the problem's rack that its guns cannot fire (a shell
// design of the design's own), for the "Fix the shell" button.
std::optional<std::string> round_to_mend(const sim::Blueprint& design, const sim::Vehicle& vehicle,
                                         const sim::Issue& issue);
// That round mended for the guns and saved as one undo step: "'{}' fixed:
// {}", or none when nothing was mended.
std::optional<std::string> mend_round(EditorState& editor, const std::string& name);

// When a design file of `bytes` (its text as a server is sent it) is more
// than a server admits: "too big to send to a server: {} kB of {} kB".
std::optional<std::string> too_big_to_send(std::size_t bytes);

// The notes the player's own budget gives a design without problems: each
// "- Budget {}: a match with this budget would refuse it: {}".
std::vector<std::string> budget_notes(const EditorState& editor, const std::vector<sim::cost::PriceItem>& items,
                                      std::optional<std::uint32_t> budget);

}  // namespace client::windows
