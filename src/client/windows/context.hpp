#pragma once
// What a designer window is handed: references into the design workplace,
// the windows' own state and the little they read of other screens,
// gathered once a frame by the application. A window returns what it asks
// of other screens through `Asked`, which the application carries out as
// soon as the body that asked returns, before the next window is drawn.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/drawings/crew_draw.hpp"
#include "client/editor/costing.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/tool.hpp"
#include "client/platform/fonts.hpp"
#include "client/selection/picked.hpp"
#include "client/ui/rect.hpp"
#include "client/windows/automation_state.hpp"
#include "client/windows/crew.hpp"
#include "client/windows/fitting_tools.hpp"
#include "client/windows/fix_search.hpp"
#include "client/windows/plan_search.hpp"
#include "client/windows/inspector.hpp"
#include "client/windows/layout_builder.hpp"
#include "client/windows/table.hpp"
#include "client/windows/view_window.hpp"
#include "client/workplace/tools.hpp"
#include "client/workplace/view.hpp"
#include "sim/career/career.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
struct Blueprint;
struct CrewLayout;
struct Subject;
}  // namespace sim

namespace client::windows {

// The match server's design check of the design at an editor revision: its
// refusal, if any, and the size of the file a server would be sent. Worked
// out once per revision while no drag lasts.
struct ServerCheck {
  std::uint64_t revision = 0;
  std::optional<std::string> refusal;  // worked out for a design without problems that is not too big
  std::size_t bytes = 0;               // the design file's text
};

// What the designer windows keep between frames. The application owns it
// and hands it over whole.
struct DesignerState {
  // The Automation window's state (its pending canvas input is cancelled by
  // Esc and by the other windows' placements).
  AutomationPanel automation_panel;
  // The door tool, the door's and the machinery's handles, and what they leave to draw.
  FittingTools fitting_tools;
  InspectorState inspector;  // the numbers the Inspector edits
  // The crew layout as last built while nothing was dragged, and the editor
  // revision it was built for (the automation layout's copy is the panel's).
  std::shared_ptr<const sim::CrewLayout> kept_crew;
  std::uint64_t kept_crew_revision = 0;
  bool open_crew_window = false;  // a one-shot request: the frame opens the Crew window
  bool crew_window_shown = false;  // set by the frame after the windows: the Crew window is showing
  // The crew station tool's preview of this frame: the role waiting and where it would stand.
  std::optional<crew::StationPreview> station_preview;
  std::optional<ServerCheck> server_check;
  bool materials_compare = false;  // the "Armour materials" window is open
  ViewAids view_aids;        // the "Grid and view" switches
  DesignerWindows windows;  // the window table's memory
  // The Problems window's rack offers and Fix all, and the edited design's
  // crew and automation layouts, each worked out on its own thread so that
  // no frame waits for them.
  FixSearch fix_search;
  LayoutBuilder layouts;
  // "Clear the path…"'s plan, on a thread of its own for the same reason.
  PlanSearch plan_search;
};

// What a window asked of the rest of the game.
struct Asked {
  // The Problems window's "Open": this round in the ammunition window on
  // the firing range (the workplace switches, the window follows the range).
  std::optional<sim::ShellDesign> open_round;
  bool save_settings = false;  // the Cost window changed the player's own budget
};

struct Context {
  // The design workplace.
  EditorState& editor;
  std::string& status;
  workplace::Tools& tools;
  Tool& tool;             // changed through pick_tool
  workplace::View& view;  // show_subject centres it
  const ui::Rect& canvas;                         // where the canvas was drawn last frame
  const std::optional<sim::Vec2>& pointer;        // the world point under the pointer, over the canvas
  const std::optional<sim::Vec2>& scene_pointer;  // a prepared scene's stand-in for it
  std::optional<crew_draw::FloorView>& floor_view;
  const CostCache& price;
  const fonts::Faces& faces;
  DesignerState& own;
  // Outside the designer: read, and written only where a window does so
  // within its own frame (so nothing drawn after the click lags a frame).
  bool design_shown;                                 // the Design workplace is shown
  bool& career_checks;                               // "Designer checks against it"; "Stop" clears it
  const std::optional<sim::Career>& career;          // the current career, if any
  const std::optional<std::uint32_t>* lobby_budget;  // the lobby's budget; null outside a lobby
  std::optional<std::uint32_t>& design_budget;       // the player's own budget (remembered settings)
  Asked& asked;
};

// The operations the windows share with the application: the tool picked
// with every pending placement dropped; a note's part selected and the view
// centred on it; a picked door's or wheel's status line; the window that
// fits the edit.
void pick_tool(Context& c, Tool t);
// Selects the part a note is about (a mount: works on its turret), drops
// the tools' unfinished input and, given a position and a canvas drawn
// already, centres the view on it.
void show_subject(Context& c, const sim::Subject& subject, std::optional<sim::Vec2> at);
// The status line of a picked door or wheel; empty for anything else.
std::string part_status_text(const sim::Blueprint& design, Picked::Kind kind, std::size_t index);
// The designer window that fits what is being edited, if any: the one of
// a placement waiting for its click or of the Automation window's input,
// else `picked_window`.
std::optional<std::string_view> context_window(const EditorState& editor, Tool tool, const workplace::Tools& tools,
                                               const AutomationPanel& automation);
// The window that holds the fields of what is picked, else the one of the
// active tool ("inspector" for a live selection).
std::optional<std::string_view> picked_window(const EditorState& editor, Tool tool);
// "updating…" while the design's compile, or the match server's check of
// it, is still to come (what the windows show is the last one meanwhile);
// none once both are in. The designer windows' titles and the top bar's
// count of problems say it in these words.
std::optional<std::string_view> updating(const EditorState& editor);

}  // namespace client::windows
