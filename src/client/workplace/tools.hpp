#pragma once
// The Design workplace's canvas tools without a window: the pointer facts
// of a frame, the tools' half-done input kept between frames, the
// placement requests the windows raise, and the dispatch that hands each
// frame's pointer to exactly one handler (a placement, a size label, a
// handle of the selection, or the current tool). The application gathers
// the facts from its toolkit and draws what the tools leave for drawing
// (previews, ghosts, the hover pick); the fuzz build, which has no toolkit,
// gathers them from the raw events and drives the same handlers.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "client/editor/drawing.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/rectangle.hpp"
#include "client/editor/resize.hpp"
#include "client/editor/stores.hpp"
#include "client/editor/tool.hpp"
#include "client/selection/rescale.hpp"
#include "client/selection/selection.hpp"
#include "client/platform/input.hpp"
#include "client/workplace/sketch_ui.hpp"
#include "sim/core/function_ref.hpp"
#include "sim/fittings/station.hpp"
#include "sim/geom/geom.hpp"

namespace client::workplace {

// Screen points the tools judge by.
inline constexpr double pick_points = 9.0;    // the radius of every snap and pick
inline constexpr double select_moved = 3.0;   // a Select press farther than this drags
inline constexpr double rectangle_moved = 4.0;  // a Rectangle release farther than this ends the rectangle
inline constexpr double shortest_circle = 0.001;  // m

// What the pointer did on the canvas this frame, gathered once before any handler runs.
struct Pointer {
  std::optional<sim::Vec2> world;   // the canvas pointer: a prepared scene's, else the toolkit's, in metres
  std::optional<sim::Vec2> hover;   // the world point under the pointer while the canvas is hovered
  std::optional<sim::Vec2> screen;  // the toolkit's pointer position, points
  bool hovered = false;
  bool clicked = false;            // a primary click on the canvas
  bool double_clicked = false;     // and it was the second of a double-click
  bool secondary_clicked = false;
  bool pressed = false;            // a primary press event arrived this frame
  bool released = false;           // a primary release event arrived this frame
  bool down = false;               // the primary button is held
  double ppm = 100.0;              // points per metre
  double wheel = 0.0;              // scrolled up this frame, points (40 a notch)
  bool alt = false, shift = false, command = false;
  bool scene_pointer = false;      // a prepared scene stands in for the pointer
  bool scene_holds_drag = false;   // a prepared scene holds a drag open
  bool dialog_open = false;        // the bug-report dialog stands over the canvas

  double pick_radius() const { return pick_points / ppm; }
};

// The Rectangle tool between its inputs.
struct RectPending {
  std::optional<sim::Vec2> first;     // the first corner (scope frame)
  std::optional<sim::Vec2> side_end;  // the end of a turned rectangle's first side
  std::optional<sim::Vec2> press;     // the screen position of the press that made the first corner
  std::string text;                   // the size typed so far
  bool keep_rectangles = true;        // "Rectangles stay rectangles"

  bool operator==(const RectPending&) const = default;
};

// The typed-size box of the selected part, and a size label pressed.
struct SizeUi {
  struct Edit {
    Picked picked;
    std::string text;
    std::optional<std::string> error;
    bool focus = false;
    SizeDim dim = SizeDim::Length;
    bool operator==(const Edit&) const = default;
  };
  std::optional<Edit> edit;
  std::optional<std::pair<SizeDim, sim::Vec2>> pressed;  // label, pointer position on screen

  // Opens the box on the sizable part's dimension with its value as text (a
  // power without " kW"); nothing when the part has no such size.
  void open(const EditorState& editor, SizeDim dim);
  void cancel();
};

// A ghost drawn under the pointer while something waits to be placed.
struct Ghost {
  enum class Kind : std::uint8_t { Tank, Rack, MedBay, ScrapBin, Engine, Mount, Wheel };
  Kind kind = Kind::Tank;
  sim::Vec2 at;  // hull frame
};

// The Scale tool: its handle drag, and the typed targets of its rows.
struct ScaleTool {
  std::optional<ScaleDrag> drag;  // the handle drag in progress
  double factor = 1.0;            // "By"
  double width_to = 0.0;          // "Width to", m
  double height_to = 0.0;         // "Height to", m
  sim::Vec2 seen_size;            // the box's width and height when the rows last looked
};

// Everything the tools keep from frame to frame, and what a frame leaves
// for the drawing.
struct Tools {
  // Half-done input, cleared when the tool changes, when another handler
  // takes the pointer, and on Undo and Redo.
  std::optional<sim::Vec2> line_start;    // scope frame
  std::optional<sim::Vec2> circle_centre; // scope frame
  std::optional<sim::Vec2> track_start;   // hull frame
  ArcSketch arc_sketch;
  RectPending rect;
  std::optional<sim::Vec2> press_point;   // the Select tool's press, screen
  bool moved = false;
  std::optional<std::pair<sim::Vec2, bool>> box_select;  // first corner (hull frame), additive
  sim::MaterialId paint_material{1};

  // Requests the windows and the tool strip raise; the canvas consumes them.
  std::optional<StoreKind> placing_store;
  std::optional<sim::CrewRole> placing_station;  // the role whose station the next click places
  bool placing_engine = false;
  bool placing_mount = false;
  std::optional<std::size_t> mount_design;
  bool figure_placing = false;
  std::optional<sim::Vec2> figure_anchor;
  bool figures_shown = true;
  std::optional<std::size_t> clearing_path;  // the mount whose path-clearing preview is on
  std::optional<std::uint8_t> motion_end;     // the range-of-motion handle being dragged (1: the increasing end)
  double new_wheel_diameter = 1.0;  // m, of each wheel the Wheel tool places
  double new_wheel_width = 0.3;     // m, its tyre

  SizeUi size_ui;
  ScaleTool scale;
  SketchUi sketch;  // the sketch panel's and the Dimension tool's state

  // The last arc the Arc tool added (scope frame), until the application
  // takes it for the Inspector's numbers.
  std::optional<sim::StructArc> drawn_arc;

  // For the system clipboard: the line a copy or cut leaves; the caller takes it.
  std::optional<std::string> system_clipboard;

  // Left for this frame's drawing.
  std::optional<sim::Vec2> snapped;         // the tool's snapped pointer (scope frame; hull for tracks)
  std::optional<Ghost> ghost;
  std::optional<Picked> hover_pick;         // what the Select tool would pick
  std::optional<ArmourPick> hover_armour;
  std::optional<LineOrArc> erase_hover;
  std::optional<Handle> hot_handle;         // the handle under the pointer or being dragged
  std::optional<std::string> tooltip;
  // The price of what lies under the pointer, with the point (hull frame) it stands by.
  std::optional<std::pair<std::string, sim::Vec2>> price_label;
  bool text_cursor = false;                 // over a size label
  std::optional<SizeHandle> resize_cursor;  // over a size handle
  std::optional<std::pair<std::int8_t, std::int8_t>> scale_hot;  // the scale handle under the pointer or dragged
  // The Dimension tool: the sketch piece under its point, the measure a
  // click would add there, and the point itself (hull frame).
  std::optional<SketchPick> sketch_hover;
  std::optional<sim::Measure> proposal;
  std::optional<sim::Vec2> dimension_point;

  // Whether a window's request waits for the next click: a store, a crew
  // station, an engine or a mount (the scale figures do not count).
  bool placing() const { return placing_store || placing_station || placing_engine || placing_mount; }
  // Whether anything waits that Escape would drop: a drawing tool's points
  // or typing, or a placement waiting for its click.
  bool holds_input() const;
  // Drops the drawing tools' pending points (and the rectangle's typing).
  void clear_pending();
  // Drops what the last frame left for the drawing.
  void clear_frame();
};

// What a frame's handlers work on.
struct Desk {
  EditorState& editor;
  std::string& status;
  Tool tool;
  Tools& tools;
};

// The frame's typed input the Rectangle tool reads: the text events in
// order, and a way to take a no-modifier press of Enter or Backspace out of
// the frame (true when there was one).
struct Typing {
  std::span<const InputEvent> events;
  sim::FunctionRef<bool(Key)> consume;
};

// Whether the Rectangle tool's size box takes the typed character: a digit
// or "." to start it, then letters and digits of any script, a space and
// " .*×_+-/()" (units, the sign between the sizes, expressions).
bool size_character(char32_t c, bool first);

// The designer windows' side of the canvas, offered the pointer at their
// places in the dispatch; each says whether it took the pointer. The
// application's windows derive from it; the headless shell has none, and
// these defaults take nothing.
class WindowInput {
 public:
  virtual ~WindowInput() = default;
  // A crew station, a loader arm or a rail waiting on the canvas, in that
  // order: after a store, before an engine or a mount.
  virtual bool placements(const Pointer&, const Typing&) { return false; }
  // The sketch's dimension value labels (Select and Dimension tools).
  virtual bool labels(const Pointer&) { return false; }
  // The handles of the focused loader arm or rail, then the focused door's
  // end handles (Select tool).
  virtual bool handles(const Pointer&) { return false; }
  // The Traverse tool's range-of-motion ends of the selected mount.
  virtual bool motion_handles(const Pointer&) { return false; }
  // The Door tool.
  virtual void door_tool(const Pointer&) {}
  // The Erase tool's click where no line or arc is near, before the parts:
  // a crew station, else a loader arm or a rail.
  virtual bool erase(sim::Vec2, double) { return false; }
  // The Select tool's press on nothing: the automatic crew stations taken
  // over, the press going on as a drag of one.
  virtual bool ghost_station(sim::Vec2, double) { return false; }
};

// The frame's pointer to one handler (the Design workplace). `label` is
// the size label of the selected part under the pointer, if any.
void design_pointer(Desk desk, const Pointer& p, const Typing& typing, std::optional<SizeDim> label,
                    WindowInput* windows = nullptr);

// The Dimension tool's click at the point (hull frame) with the piece under
// it: a new pick, or the dimension the picks propose placed there and its
// value box opened; what it did goes to the status line.
void dimension_click(Desk desk, const std::optional<SketchPick>& hover, sim::Vec2 point);

// The Wheel tool (wheel_tool.cpp): a click on the hull places a wheel of
// the new-wheel size (with its twin under symmetry); the snapped point where
// the preview stands, none while a turret is edited or the pointer is away.
// A click while a turret is edited places nothing and says so.
std::optional<sim::Vec2> wheel_tool(Desk desk, const Pointer& pointer);
inline constexpr std::string_view wheels_on_the_hull =
    "Wheels go on the hull: Esc, or Hull in Mounts and guns, goes back to it";

// The Select tool's status texts.
std::string selection_status(const EditorState& editor);
// Selects nothing and says so; when a turret was being edited, that the
// hull is edited again: "Nothing selected: editing the hull again" (the
// next drawing, paint or part goes into the hull).
std::string select_nothing(EditorState& editor);
std::string picked_status(const EditorState& editor, const Picked& picked);
// A picked part as the status line names it: "Engine 1", "Rack 'ready'",
// "Crew station 2 (driver)", "The left front wheel", a mount's label.
std::string picked_name(const EditorState& editor, const Picked& picked);
// "{} deleted" (or the verb given) with the picked part's name, said
// before it goes; the driver's station adds who drives instead
// (crew::station_removal_note). Every way of taking a part out says it so.
std::string removed_status(const EditorState& editor, const Picked& picked, std::string_view verb = "deleted");

// The tool tip of a size handle of a part of that kind.
std::string handle_tip(Picked::Kind kind, const SizeHandle& handle);
// The resize cursor a size handle shows: which way it drags on the screen.
enum class ResizeCursor : std::uint8_t { Horizontal, Vertical, DiagonalDown, DiagonalUp };  // down: upper left to lower right
ResizeCursor cursor_of(const SizeHandles& handles, const SizeHandle& handle);

// The keys of the Design workplace that act on the design (read by the
// caller from the frame's input): what they did goes to the status line.
struct DesignKeys {
  bool escape = false, del = false, select_tool = false;
  bool left = false, right = false, up = false, down = false;
  bool undo = false, redo = false, symmetry = false, select_all = false;
  // The automation window's arm or rail input waits on the canvas: the
  // Select keys keep still as for a placement.
  bool automation_pending = false;
  std::optional<double> turn;  // R: degrees, anticlockwise
  std::optional<Tool> tool;  // a tool key
  // Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+D: with the Select tool and nothing waiting to be placed.
  bool copy = false, cut = false, paste = false, duplicate = false;
  std::optional<sim::Vec2> pointer;  // the canvas pointer (hull frame), where Ctrl+V pastes
  // A constraint letter (H, I, P, L, E, O, T, S, A, K) pressed alone; it
  // constrains a live selection under the Select tool.
  std::optional<ConstraintKind> constrain;
};
// What the keys did beyond the design: the tool to use from now on, and
// whether Escape cleared the tools' input (the caller cancels the windows'
// pending input with it).
struct KeysDone {
  Tool tool = Tool::Select;
  bool input_cleared = false;
};
// Undo and Redo are the caller's one operation of the history (`history`,
// true for Redo), run where they come among the keys. Escape steps back one
// thing a press: a drag, then a tool's pending input or a placement, then a
// turret's design for the hull, then any tool but Select for Select.
KeysDone design_keys(Desk desk, const DesignKeys& keys, sim::FunctionRef<void(bool redo)> history);
// The editor's side of Undo (Redo with `redo`): a drag in progress ends as
// its own step, the tools' half-done input and a scale drag go, then the
// design steps back (forward) and the status line says so; whether it
// stepped. Whatever else follows the design is the caller's.
bool step_history(Desk desk, bool redo);
// The constraint of a constraint letter `pressed` says was pressed this
// frame, the first in the order H I P L E O T S A K when several were, or none.
std::optional<ConstraintKind> constraint_key(sim::FunctionRef<bool(Key)> pressed);
// Turns the selection as one edit: "Turned {}°", or why it cannot.
void turn_selection(EditorState& editor, std::string& status, double degrees);

// The clipboard commands (clipboard.cpp), each saying what it did in the
// status line. Copy and cut leave "Tavrosel: {}" with the summary in
// `system_clipboard`; paste puts the clipboard at the pointer snapped to
// the grid, or one small step from where it was copied.
void copy_command(EditorState& editor, Tools& tools, std::string& status);
void cut_command(EditorState& editor, Tools& tools, std::string& status);
void paste_command(EditorState& editor, std::string& status, std::optional<sim::Vec2> pointer);
void duplicate_command(EditorState& editor, std::string& status);

// The Scale tool's pointer (scale_tool.cpp): a press near a handle of the
// selection's box starts a drag, which follows the pointer (Ctrl: the same
// both ways, Alt: about the middle, Shift: off the grid) and ends on the
// release as one undo step. True when it took the pointer this frame.
bool scale_input(Desk desk, const Pointer& p);
// Drops a running scale drag, the design and the selection back as they
// were; false when none ran.
bool cancel_scale_drag(EditorState& editor, Tools& tools);
// The text beside the scale box: its size, after the factors while a drag runs.
std::optional<std::string> scale_label(const EditorState& editor, const ScaleTool& scale);
// The selection's size as the player reads it (across, up): the scale box
// with the whole outlines of the selected tracks, engines, turrets' swing,
// tanks, racks, med bays and wheels, as the status bar measures a design, so that
// the whole design selected reads as its size; none without a scale box.
std::optional<sim::Vec2> selection_size(const EditorState& editor);
// The factor that scales the selection to read `to` along x (axis 0) or y
// (1), what keeps its size under a scale (a track's width, an engine's
// block) kept; NaN without a scale box.
double size_factor(const EditorState& editor, int axis, double to);
// A selection's size as the Scale fields and the label by its box read it:
// to the millimetre.
sim::Vec2 read_size(sim::Vec2 size);

// The mounts that have an aim turn toward it, speeding up and braking as
// their drives allow; true while any has an aim or is still moving.
bool turn_mounts(EditorState& editor, double dt);

// Another whole design in place of the current one (New, Load, the samples,
// a prepared scene): one undo step when it differs, the selection and the
// tools' half-done input cleared. The caller fits the view and says so.
void take_design(EditorState& editor, Tools& tools, sim::Blueprint next);
// What the tools held of a design that another took the place of (a
// replacement, or the undo or redo of one) goes: a motion or size drag,
// the selection, half-done input and a waiting "Mount again".
void drop_design_input(EditorState& editor, Tools& tools);

}  // namespace client::workplace
