#pragma once
// The "Engines and running gear" window: the engines, tracks and wheels of
// the design, each listed, picked and edited; how a wheeled design steers;
// what the running gear bears and does; and the problems and notes about
// wheels and running gear. The view model turns the editor's state into
// plain rows; the handlers make the changes and give the status line;
// `engines_body` draws them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim/geom/geom.hpp"
#include "sim/fittings/issue.hpp"

namespace sim {
struct Blueprint;
struct Engine;
struct RunningReport;
struct Track;
struct Vehicle;
enum class SteeringKind : std::uint8_t;
}  // namespace sim
namespace client {
class EditorState;
}
namespace client::workplace {
struct Tools;
}

namespace client::windows {
struct Context;
}

namespace client::windows::engines {

struct Rgb {
  std::uint8_t r = 255, g = 255, b = 255;
  bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb gear_red{255, 100, 100}, gear_amber{235, 190, 90}, gear_green{110, 220, 130};
// A load share's colour: red above 1, amber above 0.75, else green.
Rgb load_colour(double share);
// "{} t" with one decimal.
std::string tonnes_text(double kg);

// One row of a list: its text, whether it is picked, whether a problem names it.
struct ListRow {
  std::string text;
  bool selected = false;
  bool faulty = false;
  bool operator==(const ListRow&) const = default;
};
std::vector<ListRow> engine_rows(const EditorState& editor);
std::vector<ListRow> track_rows(const EditorState& editor);
// "Size {} x {} m, mass {}" of an engine of that power (W).
std::string engine_size_line(double power);
// "Length {} m, contact {} m², mass {}".
std::string track_size_line(const sim::Track& track);
// "A new wheel carries {}, weighs {} kg; with symmetry a pair is placed."
std::string new_wheel_line(double diameter, double width);
// The hover text of a steering kind, which the window repeats under its row.
std::string steering_words(sim::SteeringKind kind);

// A wheel's load bar.
struct WheelBar {
  double fill = 0.0;  // 0 to 1
  Rgb colour;
  std::string text;   // "{} / {}"
  std::string hover;
  bool operator==(const WheelBar&) const = default;
};
struct WheelRow {
  ListRow row;
  std::optional<WheelBar> bar;
  bool operator==(const WheelRow&) const = default;
};
// The wheel that counts as selected: a picked wheel while the selection is
// empty or another scope's.
std::optional<std::size_t> selected_wheel(const EditorState& editor);
std::vector<WheelRow> wheel_rows(const EditorState& editor, const sim::RunningReport* report);
// "Bears {} of {} ({} %), {} kPa on the ground, {} kg", or none without a report of that wheel.
std::optional<std::string> wheel_report_line(const sim::Blueprint& design, const sim::RunningReport* report,
                                             std::size_t wheel);

// The "Running gear" block.
struct RunningView {
  double fill = 0.0;
  Rgb colour;
  std::string bar_text;
  std::optional<std::string> tracks_line;
  std::string pressure_line;
  std::string speed_line;
  std::string turning_line;  // capitalised
  bool turning_amber = false;
  bool steered = false;      // the turning circle's switch is offered
};
RunningView running_view(const sim::RunningReport& report);

// A problem or note of the wheels and running gear.
struct GearIssue {
  std::size_t index = 0;  // into the compiled vehicle's issues (or warnings, for notes)
  std::string text;
  sim::Subject subject;
  std::optional<sim::Vec2> at;
  bool fixable = false;
};
// The vehicle's problems (or its notes) about a wheel or the running gear as a whole.
std::vector<GearIssue> gear_issues(const sim::Blueprint& design, const sim::Vehicle& vehicle, bool notes);

// ---- Requests --------------------------------------------------------------------

// "Add engine": flips the engine placing and ends a mount's.
void toggle_add_engine(workplace::Tools& tools);
// A grid's edited copy, inside an interaction opened when none is; false when it changed nothing.
bool edit_engine(EditorState& editor, std::size_t index, const sim::Engine& engine);
// Under symmetry a track's edit is made to its mirror twin too, mirrored.
bool edit_track(EditorState& editor, std::size_t index, const sim::Track& track);
// The other steering: "Steering: {}" with its label, or none when it was in force.
std::optional<std::string> set_steering(EditorState& editor, sim::SteeringKind kind);
// One field of the selected wheel's grid, given to its mirror twin too
// under symmetry.
struct WheelEdit {
  struct Size { double diameter = 0, width = 0; };
  struct Angle { double degrees = 0; };
  struct Lock { double degrees = 0; };
  struct Centre { sim::Vec2 pos; };
  struct Driven { bool on = false; };
  struct Steered { bool on = false; };
  struct Name { std::string text; };
  std::variant<Size, Angle, Lock, Centre, Driven, Steered, Name> value;
};
// The checkboxes make their own step; the others open an interaction.
bool edit_wheel(EditorState& editor, std::size_t index, const WheelEdit& edit);
// The running-gear problem's fix: the status line.
std::string fix_gear_issue(EditorState& editor, std::size_t index);

// The lines of the resize drag in progress, one coloured line each, in the
// windows that list the part; nothing while no resize drag lasts.
void size_panel_lines(const EditorState& editor);

void engines_body(Context& c);

}  // namespace client::windows::engines
