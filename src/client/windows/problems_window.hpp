#pragma once
// The Problems window: what stands between the design and one a match, a
// career or the simulation accepts, each problem with the fixes it has, and
// at its end the "Worth knowing" notes (warnings, load notes, crew and
// automation warnings, doubled roles). The fixes themselves are
// problems.hpp's; this is the window's drawing and the parts of it other
// windows share (the rack offers' buttons, the crew warnings' fixes).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/editor/compile_link.hpp"
#include "client/selection/picked.hpp"

namespace sim {
struct Blueprint;
struct CrewLayout;
struct CrewWarning;
struct Issue;
struct Vehicle;
namespace gate {
struct Lock;
}
}  // namespace sim

namespace client {
struct RackFix;
}
namespace client::ui::widgets {
class FlowRow;
}

namespace client::windows {

struct Context;

// The window's body, once a frame while it is shown.
void problems_body(Context& c);

// How many problems and notes the design has, counted once for the top
// bar's summary and the window's heading: the design's problems, plus one
// for what a multiplayer server would refuse and one for each thing the
// career does not allow; the notes of "Worth knowing" but the load notes
// of the design file.
struct Tally {
  std::size_t problems = 0;
  std::size_t notes = 0;
  // Counted of the last compile while the design's is still to come (`updating`).
  std::optional<std::string_view> updating;
};
Tally tally(const Context& c);
// "1 problem, 2 notes" in red, "No problems, 3 notes" in amber, "No
// problems" in green: a design with notes (a gun that cannot turn among
// them) never reads a green "No problems".
struct TallyText {
  std::string text;
  std::uint8_t r = 0, g = 0, b = 0;
};
TallyText tally_text(const Tally& tally);

// The match server's design check of the design, once per editor revision
// and never during a drag: the size of its file always, the whole check
// while the design has no problem of its own and is not too big to send.
void refresh_server_check(Context& c);
// The match server's check of a design whose compile found problems or
// none, as refresh_server_check keeps it (worked out on the designer's
// compile thread too).
DesignCheck check_design_file(const sim::Blueprint& design, bool problems);
// "too big to send to a server: {} kB of {} kB" when the design file is
// bigger than a server admits, whatever else is wrong with it.
std::optional<std::string> size_problem(const Context& c);
// The sentence a multiplayer server would refuse the design with, if any.
std::optional<std::string> server_refusal(const Context& c);
// What the career the designer checks against does not allow, each with the
// change that lifts it where one exists; empty while it does not check.
std::vector<sim::gate::Lock> career_lock_list(const Context& c);

// The offers as small buttons in the row; a click applies one as one undo
// step and says so on the status line. True when one was clicked.
bool rack_fix_buttons(Context& c, std::span<const RackFix> fixes, ui::widgets::FlowRow& row);

// The "Worth knowing" list, or nothing when there is nothing to know. While
// the crew and automation layouts of this revision are being built, their
// rows are listed from the layouts kept from before.
void warnings_list(Context& c);
// The automation layout's warnings with its arm and rail numbers (among the
// valid ones) turned into the design's.
std::vector<sim::Issue> automation_warnings(std::span<const sim::Issue> warnings, const sim::Blueprint& design);
// A crew warning's content-fix buttons in the row, and one clicked applied.
void crew_warning_fix(Context& c, const sim::CrewWarning& warning, ui::widgets::FlowRow& row);
// What a crew warning is about, in the design: a station, a gun, a mount, a
// rack, a tank, an engine or a track; none for anything else.
std::optional<Picked> crew_warning_pick(const sim::Blueprint& design, const sim::Vehicle& vehicle,
                                        const sim::CrewLayout& layout, const sim::CrewWarning& warning);
// Selects what the warning is about, centres the canvas on it, asks for the
// Crew window and puts the warning on the status line. While the layout of
// this revision is being built, the one kept from before shows the place
// and the sentence and selects nothing.
void show_crew_warning(Context& c, const sim::CrewWarning& warning);

}  // namespace client::windows
