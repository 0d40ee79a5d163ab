#pragma once
// The application object: everything the window shows and everything the
// player is doing in it. The window's creation builds it once; every frame
// calls `ui`, which reads the keys, handles the shortcuts, draws the top
// bar, the status bar, the hint line, the tool strip and the canvas, runs
// the designer windows' pass, and ends with the options, the performance
// read-out and a screenshot run's picture.
//
// The Design, Firing range and Drive workplaces, the Multiplayer, Career
// and Replays screens; the bug reports and the tutorial each keep a field
// here and a step late in the frame.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/ammo/ammo_ui.hpp"
#include "client/ui/scene.hpp"
#include "client/app/scene_staging.hpp"
#include "client/app/screenshot.hpp"
#include "client/career/career_state.hpp"
#include "client/drawings/aftermath.hpp"
#include "client/drawings/crew_draw.hpp"
#include "client/drive/lean.hpp"
#include "client/editor/costing.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/services.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/multiplayer/scene_folder.hpp"
#include "client/platform/labels.hpp"
#include "client/platform/shell.hpp"
#include "client/range/range.hpp"
#include "client/range/shot_log.hpp"
#include "client/tutorial/tutorial.hpp"
#include "client/tutorial/tutorial_ui.hpp"
#include "client/ui/on_display.hpp"
#include "client/ui/rect.hpp"
#include "client/windows/compile_worker.hpp"
#include "client/windows/context.hpp"
#include "client/windows/sketch_draw.hpp"
#include "client/windows/staging.hpp"
#include "client/windows/table.hpp"
#include "client/workplace/tools.hpp"
#include "client/workplace/view.hpp"
#include "sim/world/unit_status.hpp"

namespace sim {
struct AutomationLayout;
struct CrewLayout;
struct Subject;
}  // namespace sim

namespace client {
class DriveState;
}
namespace client::bench {
class BenchState;
}
namespace client::bug_report {
struct BugGlue;
struct Capture;
struct DesignerExtras;
}  // namespace client::bug_report
namespace client::replays {
struct ReplaysUi;
}
namespace client::app::top_bar {
struct Item;
struct Facts;
enum class Control : std::uint8_t;
}  // namespace client::app::top_bar
namespace client::app::summaries {
struct Text;
}
namespace sim::benchmark {
enum class Level : std::uint8_t;
}

namespace client::app {

using ui::Rect;
using windows::DesignerWindows;
// The prepared scenes' names are the screens' too (ui/scene.hpp); the
// application stages them under their short names.
using scenes::MpScene;
using scenes::ReplayScene;
using scenes::FixScene;
using scenes::TopScene;
using scenes::PveScene;
using scenes::CrewScene;
using scenes::AutoScene;
using scenes::PartScene;
using scenes::DesignScene;
using scenes::CostScene;
using scenes::BenchScene;
using scenes::HudScene;
using scenes::HitScene;
using scenes::ShellScene;
using scenes::TurretScene;
using scenes::PlayScene;
using scenes::CareerScene;
using scenes::BugScene;
using scenes::Scene;
using scenes::scene_names;
using scenes::parse_mp_scene;
using scenes::parse_fix_scene;
using scenes::parse_design_scene;
using scenes::parse_hit_scene;
using scenes::parse_shell_scene;
using scenes::read_hold;

struct Panels;
struct PanelRect;

// The workplace.
enum class Mode : std::uint8_t { Design = 0, Range = 1, Drive = 2 };

using workplace::View;
struct Panels;
struct PanelRect;

// The kinds of part the canvas paints one by one, in the order it paints
// them: under the drawing's lines, then (from Station on) over them.
enum class PartLayer : std::uint8_t {
  Track,
  Engine,
  Tank,
  Rack,
  ScrapBin,
  MedBay,
  Guns,  // of one mount
  Station,
  Rail,
  Arm,
  Wheel,
  Door,
};

// What the canvas works out once a frame before it paints the parts: each
// design mount's angle as shown, the crew and automation layouts when they
// are at hand, and how the design's entries pair with the compiled ones.
struct PartsFrame {
  std::vector<double> shown;         // per design mount
  std::vector<double> mount_angles;  // per compiled mount
  const sim::CrewLayout* layout = nullptr;
  const sim::AutomationLayout* automation = nullptr;
  double scrap_fill = 0.0;                                   // the share of every scrap bin filled
  std::vector<std::optional<std::size_t>> compiled_bins;     // per design bin
  // On the range after a hit: the hit vehicle's stores as they stand, and
  // the after-hit world's clock (0 without them).
  std::optional<sim::StoreStatus> stores;
  double clock = 0.0;
  std::vector<std::optional<std::size_t>> valid_tanks;       // per design tank: its place among the sound ones
  std::vector<std::optional<std::size_t>> valid_racks;       // per design rack
  std::vector<std::optional<std::size_t>> valid_rails;       // per design rail: its place among the valid ones
  std::vector<std::optional<std::size_t>> valid_arms;        // per design arm
  bool floor_shown = false;
  bool crew_window = false;  // the crew window open over the hull: the automatic stations show
};

// A size label of the selected part as laid out this frame: its dimension,
// its text and its box on the screen.
struct SizeChip {
  SizeDim dim = SizeDim::Length;
  std::string text;
  std::string name;
  Rect box;
  sim::Vec2 handle;    // the screen point it measures from
  bool moved = false;  // set apart from what it would lie on: drawn with a leader
};

class TavroselApp {
 public:
  // `folder` holds the designs folder and the settings file (the working
  // folder when empty). A `Screenshot` makes a picture run: the settings
  // file is read but never written, and the designer window memory is
  // neither read nor written. Its scene, if any, is staged by `staging`;
  // a scene without a staging is refused (`scene_failure`).
  explicit TavroselApp(std::optional<Screenshot> screenshot, const std::filesystem::path& folder = {},
                       SceneStaging staging = nullptr);
  ~TavroselApp();

  std::optional<Screenshot> screenshot;
  // A prepared scene's files (its settings file, replays and reports) go
  // into a folder of the run's own, never among the player's; it goes last.
  std::optional<PrivateFolder> scene_files;
  // Why the prepared scene could not be staged: the entry point says so and
  // ends the run with a refusal.
  std::optional<std::string> scene_failure;
  // The editor's compile away from the frame (declared first: it outlives
  // the editor that asks it).
  windows::CompileWorker compiles;
  EditorState editor;
  std::string status = "Loaded sample: casemate tank";
  std::string status_at_start;  // the status line as the frame began
  std::uint64_t steps_at_start = 0;  // the editor's undo steps made as the frame began
  std::string workplace_line;  // the status line as the last workplace frame ended
  // Names the undo steps the frame made with what the status line said of
  // them (`EditorState::name_steps`), and starts the count anew.
  void name_frame_steps();
  // A shorter form of a status line that may not fit its bar: the bar shows
  // it in the line's place, and the whole line on hover, while `status`
  // still reads `of`; where that does not fit either, `last` when there is one.
  struct ShorterStatus {
    std::string of, text;
    std::string last = {};
  };
  ShorterStatus status_shorter;
  std::filesystem::path designs_dir;
  Multiplayer mp;
  CostCache price;
  // What the designer windows keep between frames: the Automation window's
  // and the fitting tools' state, the Inspector's numbers, the kept crew
  // layout, the server's check, the view aids and the windows' memory.
  windows::DesignerState designer;

  Mode mode = Mode::Design;
  Mode shown_mode = Mode::Design;
  Tool tool = Tool::Select;
  Tool last_tool = Tool::Select;   // the tool the canvas saw last frame
  bool fit_view_requested = true;  // the canvas fits the design at its next frame
  unsigned keyboard_window = 0;     // the window last clicked in, when one stands in front (`shortcuts::pressed_window`)
  // The view as Fit view left it, while nothing has moved it since: a canvas
  // of another size (the display, the top bar's rows) fits the design again.
  std::optional<View> fitted_view;
  View view;
  Rect canvas_rect;                      // where the canvas was drawn last frame
  // A test drive began at this zoom: the canvas's first frame of it opens at
  // the opening zoom, unless something set another zoom meanwhile.
  std::optional<double> drive_zoom_due;
  ui::OnDisplay on_display;              // keeps the windows inside the display
  // Where the workplace's top bar ends this frame, in points; 0 on the
  // screens without it. The windows the game places over a workplace stand
  // below it, and the keeper holds them there (`keep_below_bar`), so no
  // window covers the bar's controls.
  float bar_foot = 0.0f;
  // Where the workplace's status bar begins this frame (the display's foot
  // on the screens without it). A window that fits between the two bars is
  // held between them (`between_bars`); one that never fits (the
  // ammunition window) only below the top bar.
  float status_top = 0.0f;
  void keep_below_bar(const char* window, bool shown, bool between_bars = false);
  // Puts the editor's turn note on the status line (after the edit's own words).
  void take_turn_note();
  // The frame's first step in every screen: the editor's compile adopted
  // once it has come, and waited for when the frame's input acts.
  void take_compile(Shell& shell);
  // The samples of the menu, built on a thread of their own as the game's
  // window opens (a picture run, and a test, builds the one it loads when
  // it loads it); stopped after the sample it is building and joined as
  // the game ends.
  void build_samples_ahead();
  std::shared_ptr<std::atomic<bool>> samples_stop = std::make_shared<std::atomic<bool>>(false);
  net::NamedThread samples_builder;
  std::optional<sim::Vec2> pointer;      // the world point under the pointer, while over the canvas
  // Set by prepared scenes: a world point standing in for the real pointer,
  // and a drag held open as if the button were down.
  std::optional<sim::Vec2> scene_pointer;
  bool scene_holds_drag = false;
  std::uint64_t seen_revision = 0;       // the design revision the frame last reacted to
  // A design changed since `seen_revision` drops the range's shots, its kept
  // damage and the after-hit world, which belong to the design before; a
  // status line that said what was selected says it again of the design
  // as it is now (a renamed arm by its new name).
  // A change of the design's shell list alone (a round saved with the
  // design) leaves them: the design the shots were fired at is unchanged.
  void follow_design_change();
  std::optional<sim::Blueprint> range_design;  // the design the range's shots and damage belong to
  std::string said_selection;  // what the selection's status line read of the design at `seen_revision`
  std::uint64_t seen_lineage = 0;  // the editor's `lineage` the designer's kept layouts belong to
  // Another design shown (a replacement, or the undo or redo of one) drops
  // the crew and automation layouts kept of the one before and its crew floor.
  void follow_design_shown();
  bool mount_states_live = false;        // the Traverse tool turned the mounts; put back when it ends
  workplace::Tools tools;        // the canvas tools' half-done input and the placement requests
  std::vector<SizeChip> chips;   // the selected part's size labels, laid out this frame
  // The board the canvas's labels gather on while the canvas is drawn, and
  // what the drawing kept clear of them last frame (the size labels are
  // laid out before this frame's drawing, against it).
  labels::Board* canvas_labels = nullptr;
  std::vector<labels::Box> drawn_marks;
  // Where the pointer rests on the canvas for its labels (a picture run's
  // scene pointer), in screen points.
  std::optional<painter::Point> label_pointer;
  ::client::windows::sketch_draw::SketchLayout sketch_layout;  // the sketch's labels and markers this frame
  // The crew floor, built for a design revision and turret angles; built
  // again when either changes while no drag is under way.
  std::optional<crew_draw::FloorView> floor_view;
  fonts::Faces faces;  // the shell's, taken at the start of every frame

  // ---- The firing range (range_*.cpp) ----
  range::RangeState range;
  ammo::AmmoUi ammo;  // the ammunition window, hosted on the firing range
  aftermath::Aftermath aftermath;  // the hit design after the last shot
  bool primary_shell_only = false;  // the Last shot panel's switch
  range::ShotLog shot_log;          // the Last shot panel's lines, wrapped to its width
  bool aiming = false;              // a press on the range canvas is held
  std::optional<float> side_scroll;  // the side panel held at this offset
  float last_shot_width = 430.0f;   // the Last shot panel, as the player sized it
  // One round at the design, as the range panel has it set; the status line
  // tells what it did or why it could not.
  void fire();
  // The drive's next shell, from the key, Tab, the wheel click or the panel's
  // button: the status names the round now loaded.
  void next_shell();
  // The view fitted to the design at the player's asking (F, Fit view).
  void fit_view();
  // The frame's range steps: play-back or the after-hit world, the panels.
  void range_frame(Shell& shell);
  // Draws the side panel, the timeline bar and the Last shot panel around
  // the canvas; the canvas's rectangle.
  PanelRect range_panels(const Panels& panels);
  void range_keys(InputLayer& input);
  void workplace_panel();
  void range_panel();
  void mount_sliders();
  void range_door_rows();
  void aftermath_panel();
  void timeline_bar();
  void last_shot_panel();
  // The range canvas (range_canvas.cpp): the pointer aims, the shots'
  // damage under the design's parts, the hit vehicle, traces and the gun
  // over them.
  void range_pointer(bool hovered);
  void draw_range_damage(painter::Painter& p);
  void draw_range_layers(painter::Painter& p, const Rect& area);
  void draw_burst_mark(painter::Painter& p, sim::Vec2 gun, sim::Vec2 dir);
  // Set by prepared scenes: the box the view fits instead of the design's.
  std::optional<std::pair<sim::Vec2, sim::Vec2>> scene_fit_box;
  // ---- Drive mode (drive_*.cpp) ----
  std::unique_ptr<DriveState> drive;  // while the Drive workplace is in use
  lean::Lean drive_lean;              // how far the drive camera looks ahead toward the pointer
  bool skirmish_from_drive = false;   // a skirmish started in the Drive workplace is under way
  bool match_was_shown = false;       // the last frame showed a match (`match_shown`)
  // A test drive of the design in the proving ground, or the status line
  // saying why not (and the Design workplace).
  void enter_drive();
  // Why Drive does not take a design: the one rule every way into a test
  // drive keeps. The whole sentence, and a shorter one that points to the
  // Problems window, which lists what the sentence names.
  struct DriveRefusal {
    std::string text, shorter;
  };
  static std::optional<DriveRefusal> drive_refusal(const sim::Vehicle& vehicle);
  // Every way out of a test drive (another workplace, a screen over it, a
  // skirmish, a new drive, the window closing) ends it here: its recording
  // ends the same way each time, finished with "left the drive".
  void leave_drive();
  // The status line a test drive leaves as it ends: how long it ran, and
  // whether Replays keeps its recording.
  static std::string drive_ended_line(const DriveState& drive);
  // The side panel (the battle choice, then the drive panel); the canvas's rectangle.
  PanelRect drive_panels(const Panels& panels);
  void drive_panel();
  // The drive on the canvas: the camera, the controls, the ticks, the world.
  void drive_canvas(Shell& shell, const Rect& area, bool hovered);
  void drive_keys(Shell& shell);
  // ---- The career (career_host.cpp) ----
  CareerState career;
  // Every frame: the card the server hears, the career mission in play (paid
  // when its match ends), the multiplayer state's request for the screen.
  void career_upkeep(Shell& shell);
  // Writes the career in use and its check to the settings file when
  // either changed, whatever changed them.
  void remember_career();
  // Shows the Career screen as the top bar's button asks for it.
  void open_career_screen();
  // The Career screen in place of the workplace, and its action carried out.
  void career_screen(Shell& shell);
  // `asked`: the host agreed to stop the game friends are in.
  void play_mission_alone(bool asked = false);
  void host_mission();
  void open_career_design(const std::string& text);
  // What the career the designer checks against does not allow in the
  // design, a line each; empty while the designer does not check.
  std::vector<std::string> career_locks() const;
  // The ammunition window checks rounds against the career while its rules
  // apply (a design opened from the career); the link is replaced only when
  // the career or its research changed.
  void follow_career_in_ammo();
  // The Career screen on its Research page at that node.
  void open_research_page(std::string node);

  // ---- The Replays screen (src/client/replays) ----
  std::unique_ptr<replays::ReplaysUi> replays_ui;  // never null
  bool pruned = false;  // the first frame pruned the automatic recordings
  bool layout_asked = false;  // the first frame asked the system's keyboard layout
  // The Replays screen's frame while it is open; true when it drew the frame.
  bool replays_frame(Shell& shell);

  // ---- The benchmark (bench_frame.cpp) ----
  std::unique_ptr<bench::BenchState> bench;
  // A tank benchmark of the design as it is now, its report window opened;
  // or the status line saying why not.
  void start_tank_benchmark(sim::benchmark::Level level);
  // The run the status line announced ("Benchmarking …") and the line: when
  // that run ends, the line gives way to the benchmark's own ending sentence.
  std::optional<std::pair<std::uint64_t, std::string>> bench_announced;
  void settle_bench_status();
  // The automatic benchmark's step, early in the frame; the report and
  // pinned-shot windows with what they ask, late in it.
  void bench_step(Shell& shell);
  void bench_windows(Shell& shell);
  // The top bar's Benchmark button and indicator, the indicator's place
  // kept blank while there is none.
  void bench_button();
  // The indicator's one width: its longest text in a button, so that the
  // controls after it stay put while its text changes, or when it appears.
  static float bench_indicator_width();

  // ---- The guided tutorial (tutorial_hook.cpp) ----
  tutorial::Tutorial tutorial;
  // The facts the tutorial's done tests read, as they are now; its count of
  // problems is the top bar's (`problem_count`).
  tutorial::Snapshot tutorial_snapshot();
  // Late in every frame: a help request, the facts and the current step's
  // test while the Help window is open, the window, and the progress
  // written when it changed (never in a picture run).
  void tutorial_frame();
  // Where the Help window was last left clear of the windows around it,
  // the place it keeps over the steps, and for which step; `by_hand` once
  // the player moved it, which holds it where the player put it until the
  // next step.
  struct HelpPlace {
    std::size_t step = 0;
    tutorial_ui::Spot at;
    ImVec2 display{0, 0};     // the display it was placed on
    std::uint8_t screen = 0;  // and the screen: the workplace (0 to 3), the Career (4) or Replays (5) screen
    bool by_hand = false;
    // Frames still judged as on a new display, while the windows around
    // are laid out for it.
    std::uint8_t afresh = 0;
    ImVec2 size{0, 0};  // its size when it was placed, in the form it stood in
  };
  std::optional<HelpPlace> help_place;
  // The Help window's sizes as last measured, whole and folded to its strip
  // on a step (none yet: zero), which the place of either form is judged at.
  struct HelpSizes {
    ImVec2 whole{0, 0}, strip{0, 0};
    std::size_t strip_step = 0;
    int settling = 0;  // frames until the form just changed to is measured
  };
  HelpSizes help_size;
  // Before the Help window is begun: where it stands this frame.
  void place_help();
  // Inside a workplace panel, after its content: a control the current step
  // sends the player to, scrolled out of the panel's sight, is scrolled
  // into it, once on that step (the player's own scroll then holds).
  void scroll_step_target_into_view();
  std::optional<std::size_t> step_scrolled_on;
  // Where the range panel's Shell list, Fire and Edit ammunition... stand in
  // its content (top, foot), as laid out this frame.
  std::pair<float, float> shell_controls_y{0, 0};

  // ---- Bug reports (bug_glue.cpp; their scenes in src/client/scenes) ----
  std::unique_ptr<bug_report::BugGlue> bug;
  bool scene_bug_base = false;  // a prepared scene chose the reports folder
  std::filesystem::path bug_scene_dir;  // a bug scene's private folder, removed with the application
  // The reports folder beside the settings file: "bug-reports".
  static std::filesystem::path bug_base(const std::filesystem::path& settings_file);
  // Everything a report needs of the game as it is now; never fails.
  bug_report::Capture bug_capture(const Rect& content);
  bug_report::DesignerExtras designer_extras() const;
  // The glue's work of every frame, first in the options part.
  void bug_frame(Shell& shell);
  // Pauses the drive while a report that may pause is written; resumes.
  void bug_pause();
  // The bug-report dialog stands open (a canvas drag waits under it).
  bool bug_dialog_open() const;
  void crash_notice_window(Shell& shell);
  // The Replays screen's list of reports read again, once it has a folder.
  void reread_reports();
  void show_open_report();
  void open_report_window();
  // Loads a report's design file as one undo step, or says why not.
  sim::Result<void> load_report_design(const std::filesystem::path& path);

  // The frame, once per frame on the UI thread.
  void ui(Shell& shell);
  // The multiplayer screen takes the window from the workplaces (mp_screen.cpp).
  bool multiplayer_shown() const;
  // A match on the screen: the Multiplayer screen shown over a match this
  // game is in. Its read-outs (the ping, the Report bug button) go with it:
  // the designer, come back to while the match goes on, shows none of them.
  bool match_shown() const;
  // The frame while it does: the multiplayer header, the screen, the end of the frame.
  void multiplayer_frame(Shell& shell);
  void multiplayer_screen(Shell& shell, const Panels& panels);

  // ---- What the controls do ----
  // Steps the design back (forward) one step: the one operation every
  // button and key of Undo and Redo runs.
  void undo();
  void redo();
  void step_history(bool redo);
  // New, Load and the samples: one undo step when the design differs; the
  // selection and the tools' half-done input cleared, the view fitted.
  // The name of the design it put away when that held changes no file or
  // sample holds: only Undo brings those back.
  std::optional<std::string> replace_design(sim::Blueprint next);
  // What follows another design in place of the one shown, a replacement's
  // or its undo's: the range's round, the view fitted, what was kept of the old.
  void another_design_shown();
  // The player's own round another design left open, by its name: the
  // status line says so once the frame has said what showed that design.
  std::optional<std::string> kept_round;
  // The design as it was last saved, loaded or taken whole (New, a sample,
  // the start): what differs from it is unsaved.
  std::optional<sim::Blueprint> filed_design;
  // A replacement's status line, with the way back to the design it put
  // away unsaved, by its name.
  static std::string with_way_back(std::string line, const std::optional<std::string>& put_away);
  void new_design();
  void save_design();
  void load_design(const editor::DesignEntry& entry);
  void load_sample(Sample sample);
  // From the strip or a key: the tool, with any pending input ended.
  void pick_tool(Tool t);
  // Shows the part a note is about (windows/shared.cpp): selects it (a
  // mount: works on its turret), drops the tools' unfinished input and,
  // given a position and a canvas drawn already, centres the view on it.
  void show_subject(const sim::Subject& subject, std::optional<sim::Vec2> at);
  // The status line of a picked door or wheel; empty for anything else.
  std::string part_status_text(Picked::Kind kind, std::size_t index) const;
  // The designer window that fits what is being edited, if any.
  std::optional<std::string_view> context_window() const;
  // What a designer window is handed this frame, its requests going to `asked`.
  windows::Context designer_context(windows::Asked& asked);
  // Carries out what a window asked, then empties the request; the context
  // follows a change of workplace.
  void carry_out(windows::Context& c);
  // What the windows' prepared scenes are handed: the context and the scene hooks.
  windows::Staging designer_staging(windows::Context& c);
  // Works the price out again when the design changed, unless held (a drag
  // is in progress) and a price exists.
  void refresh_price();

  // ---- The frame's parts (each file of this folder draws one) ----
  void top_bar();
  // Escape with a drop-down open (a list, a menu, on any screen) closes
  // it and does nothing else in this frame: the toolkit, whose keyboard
  // navigation is off, closes one only on a click beside it. The frame's
  // first step.
  void close_menu_on_escape(InputLayer& input);
  // Escape closes the Options window, before any screen reads the key.
  void close_options_on_escape(InputLayer& input);
  // The widths of the top bar's groups of controls, left to right, as this
  // frame draws them, and the rows they take across the window.
  std::vector<float> top_bar_groups();
  std::size_t top_bar_rows();
  top_bar::Facts top_bar_facts() const;
  // The top bar's problems and cost summaries.
  summaries::Text problems_summary();
  // How many problems the design has, as the top bar counts them: the
  // compiler's, what a multiplayer server would refuse, what the career
  // does not allow.
  std::size_t problem_count();
  // The budget the design is priced against: the career's, the player's own or the lobby's.
  Target cost_target();
  summaries::Text cost_summary();
  // One of the bar's first controls drawn (and the Bug menu's drop-down);
  // whether it was clicked. What a click does.
  bool top_bar_item(const top_bar::Item& item);
  // The room one of the first controls takes: its label's, or the widest
  // of the labels it may show.
  float top_bar_room(const top_bar::Item& item) const;
  void top_bar_click(top_bar::Control control);
  void status_bar();
  void tool_strip();
  void hint_line();
  void canvas(Shell& shell);
  // The canvas's parts (canvas_tools.cpp, view_aids.cpp): the pointer to
  // the tools, the tools' previews and the selection's overlays, the typed
  // size box, and the rulers, figures and size boxes.
  void canvas_input(Shell& shell, bool hovered);
  void draw_tool_overlays(ImDrawList& draw, const Rect& area);
  // The selection and what goes along, the part under the pointer, a box
  // selection's band and the Scale tool's box (canvas_selection.cpp).
  void draw_selection_overlays(painter::Painter& p);
  // The design's parts and fittings on the canvas (canvas_parts.cpp): each
  // design mount's angle as shown this frame; the frame's facts; one part
  // (a mount's guns for `Guns`), of which a part that is not drawn (an
  // engine, wheel or arm failing its check, an index past its list) paints
  // nothing; the layers under the drawing's lines; the crew floor and the
  // overlays over them.
  std::vector<double> shown_angles() const;
  PartsFrame parts_frame() const;
  void draw_part(painter::Painter& p, const PartsFrame& frame, PartLayer layer, std::size_t index);
  std::size_t part_count(PartLayer layer) const;
  void draw_parts(painter::Painter& p, const PartsFrame& frame);
  // The design's layers over the grid: fills, parts, mounts, the range's
  // damage, the drawing, the turrets and the problems' markers
  // (canvas_layers.cpp).
  void draw_design_layers(ImDrawList& draw, painter::Painter& p, const Rect& area);
  // The selected mount's range of motion, over the design's layers and
  // under the sketch overlay.
  void draw_motion_overlay(painter::Painter& p);
  bool crew_floor_shown() const;
  // The Crew window open over the hull.
  bool crew_window_over_hull() const;
  // A design with no stations of its own has its automatic ones drawn on
  // the canvas, where a press on one takes them over: with the crew floor,
  // and while the Crew window is open whether the floor shows or not.
  bool automatic_stations_shown() const;
  void refresh_floor_view(Shell& shell);
  void draw_fitting_overlays(painter::Painter& p, const PartsFrame& frame);
  void size_box();
  // The sketch on the canvas (canvas_sketch.cpp): its labels and markers
  // laid out with the ones under the pointer; the press on a value box,
  // which the dispatch offers after the placements (a click opens it for
  // typing, a drag moves it: true when it took the pointer); the overlay,
  // and the box a dimension's value is typed in.
  void sketch_frame(bool hovered);
  bool sketch_label_input(bool hovered);
  // The box a fitted view holds: the design, the sketch's dimension labels
  // while they show, the range's free gun.
  std::pair<sim::Vec2, sim::Vec2> fit_box() const;
  void draw_sketch_overlay(painter::Painter& p);
  void dimension_box();
  void draw_view_aids(ImDrawList& draw, const Rect& area);
  // The designer windows; true while a window's height is still following
  // a change of what it holds, or while the fix search works (drawn once
  // more, it stands or shows what came).
  bool windows_pass(bool button_held);
  void windows_menu();
  void handle_shortcuts(Shell& shell);
  void options_frame(Shell& shell);
  void run_screenshot(Shell& shell);
};

// The designer windows pass's last step: when the layout is remembered, no
// pointer button is held and it differs from the copy last saved, that copy
// follows it, and so does the remembered settings' layout, which is then
// written.
void save_layout(DesignerWindows& windows, Multiplayer& mp, bool button_held);

}  // namespace client::app
