#include "client/app/app.hpp"

#include "client/ammo/library.hpp"
#include "client/ammo/window.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>

#include "client/app/layout.hpp"
#include "client/app/shortcut_keys.hpp"
#include "client/platform/keys.hpp"
#include "client/app/options_window.hpp"
#include "client/ui/perf.hpp"
#include "client/ui/widgets.hpp"
#include "client/bench/state.hpp"
#include "client/bugreport/glue.hpp"
#include "client/drive/drive_state.hpp"
#include "client/hud/hud_frame.hpp"
#include "client/recordings/auto_replay.hpp"
#include "client/replays/replay_ui.hpp"
#include "client/replays/replays_ui.hpp"
#include "client/multiplayer/screens_ui.hpp"
#include "client/settings/settings_file.hpp"
#include "client/windows/materials.hpp"
#include "client/windows/turret_fields.hpp"
#include "sim/core/format.hpp"
#include "sim/core/utf8.hpp"

namespace client::app {

namespace {

// What the status line says after a change cleared the range, behind the
// sentence of the change itself when there is one.
std::string range_cleared_line(std::string_view said) {
  constexpr std::string_view why = "the range's shots were cleared: the tank changed";
  if (said.empty()) return fmt::format("The {}", why.substr(4));
  if (said.ends_with('.')) return fmt::format("{} The {}", said, why.substr(4));
  return fmt::format("{}; {}", said, why);
}

// A picture run leaves an unreadable settings file where it stands, as it
// leaves every other file of the player's.
remembered::Remembered read_settings(const std::filesystem::path& path, bool picture_run) {
  return remembered::Remembered::load(path, !picture_run);
}


// A note that stands alone at the head of the line, its first letter a capital.
std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

}  // namespace

TavroselApp::TavroselApp(std::optional<Screenshot> shot, const std::filesystem::path& folder, SceneStaging staging)
    : screenshot(std::move(shot)),
      editor(sim::Blueprint("untitled")),
      designs_dir(folder / "designs"),
      mp(read_settings(folder / settings_file::file_name, screenshot.has_value()), folder / settings_file::file_name,
         screenshot.has_value()),
      career(folder / "careers"),
      replays_ui(std::make_unique<replays::ReplaysUi>()),
      bench(std::make_unique<bench::BenchState>()),
      bug(std::make_unique<bug_report::BugGlue>()) {
  // A picture or timing run installs no crash hook, shows no notice and
  // sends nothing left over.
  bug->first_frame_work = !screenshot.has_value();
  // The empty design stays behind as the one undo step.
  editor.load_sample(Sample::CasemateTank);
  editor.name_steps(0, status, true);
  filed_design = editor.design;
  seen_revision = editor.revision;
  seen_lineage = editor.lineage;
  options_ui::publish(mp.remembered.options);
  // A picture shows the offers of the frame it is taken on.
  designer.fix_search.synchronous = screenshot.has_value();
  designer.plan_search.synchronous = screenshot.has_value();
  designer.layouts.synchronous = screenshot.has_value();
  compiles.synchronous = screenshot.has_value();
  career.price_synchronously = screenshot.has_value();
  // The design the game starts with was compiled on the spot; every change
  // from here on is compiled away from the frame.
  editor.compiles.service = &compiles;
  if (screenshot) {
    // A picture shows what the command line asked for, not what the player
    // last chose, and no read-out; neither is written back.
    designer.windows.remember = false;
    mp.remembered.hud = screenshot->hud.value_or(hud_layout::Density::Compact);
    perf::MODE = perf::PerfMode::Off;
  } else {
    designer.windows.layout = mp.remembered.designer_windows;
    designer.windows.saved = designer.windows.layout;
  }
  tutorial.progress = mp.remembered.tutorial;
  tutorial.start_up(screenshot.has_value());
  // The career in use when the game last ran comes back with its check; a
  // picture or timing run shows what it stages, never the player's career.
  if (!mp.quiet() && mp.remembered.career) career.resume(mp.remembered.career->file, mp.remembered.career->checks);
  // A picture run starts no worker process (an automatic run due before
  // the picture goes on a thread of the game): the program taking the
  // picture need not be the game, as with the scene runner.
  if (screenshot) bench->worker_program.clear();
  if (screenshot && screenshot->scene) {
    // Whatever the scene saves goes into its own folder; the families that
    // need more of one make their own over it.
    scene_files = PrivateFolder::make();
    if (!scene_files) {
      scene_failure = "the scene cannot make a folder of its own in the temporary folder";
    } else {
      mp.settings_path = scene_files->path() / "tavrosel-scene-settings.json";
      bug->reporter.base = scene_files->path() / "bug-reports";
    }
  }
  // The design the range starts with; a scene's own design is a change.
  range_design = editor.design;
  if (screenshot && screenshot->scene && !scene_failure) {
    if (staging) staging(*this, *screenshot->scene);
    else scene_failure = "this program stages no prepared scenes";
  }
  shown_mode = mode;
}

// The drive ends its recording as it goes; a bug scene's folder goes.
TavroselApp::~TavroselApp() {
  // The samples' builder ends after the sample it is building.
  samples_stop->store(true, std::memory_order_relaxed);
  samples_builder = {};
  leave_drive();
  bug.reset();
  if (!bug_scene_dir.empty()) {
    // A scene's match server records into the folder: it stops first.
    if (mp.server) mp.server->shut_down();
    std::error_code ec;
    std::filesystem::remove_all(bug_scene_dir, ec);
  }
}

// ---- What the controls do ---------------------------------------------------------

void TavroselApp::leave_drive() {
  if (!drive) return;
  // What the drive said of itself ("Driving…") no longer holds.
  status = drive_ended_line(*drive);
  // Dropping the drive ends its recording, "left the drive" (`DriveState`).
  drive.reset();
}

void TavroselApp::undo() { step_history(false); }

void TavroselApp::redo() { step_history(true); }

// Every undo and redo, whatever asked for it (the top bar's buttons, the
// keys in any workplace). A step over a replacement brings another design
// in place of the one shown, and all that follows a replacement follows it;
// any other step keeps the range's round with the shells the design carries
// now, and fits the view when the design's outline reaches elsewhere, out
// of the canvas as the player's view shows it. An undo of a moved corner
// kept in sight leaves the view alone: fitted, the player's zoom and pan
// went with every small undo.
void TavroselApp::step_history(bool redo) {
  const std::uint64_t lineage = editor.lineage;
  const auto bounds = editor.bounds();
  if (!workplace::step_history({editor, status, tool, tools}, redo)) return;
  if (editor.lineage != lineage) {
    workplace::drop_design_input(editor, tools);
    another_design_shown();
    return;
  }
  range.follow_design_shells(editor.design.shells);
  const auto now = editor.bounds();
  const auto in_sight = [&](sim::Vec2 w) {
    const sim::Vec2 p = workplace::to_screen(view, w);
    return p.x >= canvas_rect.x0 && p.x <= canvas_rect.x1 && p.y >= canvas_rect.y0 && p.y <= canvas_rect.y1;
  };
  if (now != bounds && !(now && in_sight(now->first) && in_sight(now->second))) fit_view_requested = true;
  follow_design_shown();
}

std::optional<std::string> TavroselApp::replace_design(sim::Blueprint next) {
  std::optional<std::string> put_away;
  if (editor.design != next && (!filed_design || editor.design != *filed_design)) put_away = editor.design.name;
  workplace::take_design(editor, tools, std::move(next));
  filed_design = editor.design;
  another_design_shown();
  return put_away;
}

void TavroselApp::another_design_shown() {
  if (auto kept = range.follow_new_design(editor.design.shells)) kept_round = std::move(kept);
  if (mode == Mode::Range) range.fit_guns(editor.design.shells, ammo::guns_of(editor.compiled.vehicle));
  fit_view_requested = true;
  follow_design_shown();
}

void TavroselApp::follow_design_shown() {
  if (editor.lineage == seen_lineage) return;
  seen_lineage = editor.lineage;
  // The layouts kept to show while a change's are built, and the crew
  // floor, belong to the design they were built for: the Worth knowing
  // rows and the gun lines would list it and point at its places.
  designer.kept_crew.reset();
  designer.automation_panel.layout.reset();
  floor_view.reset();
}

std::string TavroselApp::with_way_back(std::string line, const std::optional<std::string>& put_away) {
  if (!put_away) return line;
  // The name last: a status line too long for its room loses the name, not the way back.
  if (sim::utf8::trim(*put_away).empty()) return fmt::format("{}. Undo (Ctrl+Z) brings back the unsaved design", line);
  return fmt::format("{}. Undo (Ctrl+Z) brings back the unsaved design '{}'", line, *put_away);
}

void TavroselApp::new_design() {
  const auto put_away = replace_design(sim::Blueprint("untitled"));
  status = with_way_back("New design", put_away);
}

void TavroselApp::load_sample(Sample sample) {
  const auto put_away = replace_design(blueprint(sample));
  status = with_way_back(fmt::format("Loaded sample: {}", sample_name(sample)), put_away);
}

void TavroselApp::pick_tool(Tool t) {
  windows::Asked asked;
  windows::Context c = designer_context(asked);
  windows::pick_tool(c, t);
}

void TavroselApp::show_subject(const sim::Subject& subject, std::optional<sim::Vec2> at) {
  windows::Asked asked;
  windows::Context c = designer_context(asked);
  windows::show_subject(c, subject, at);
}

std::string TavroselApp::part_status_text(Picked::Kind kind, std::size_t index) const {
  return windows::part_status_text(editor.design, kind, index);
}

std::optional<std::string_view> TavroselApp::context_window() const {
  return windows::context_window(editor, tool, tools, designer.automation_panel);
}

windows::Context TavroselApp::designer_context(windows::Asked& asked) {
  return windows::Context{
      .editor = editor,
      .status = status,
      .tools = tools,
      .tool = tool,
      .view = view,
      .canvas = canvas_rect,
      .pointer = pointer,
      .scene_pointer = scene_pointer,
      .floor_view = floor_view,
      .price = price,
      .faces = faces,
      .own = designer,
      .design_shown = mode == Mode::Design,
      .career_checks = career.checks,
      .career = career.current,
      .lobby_budget = mp.client ? &mp.client->lobby.settings.budget : nullptr,
      .design_budget = mp.remembered.design_budget,
      .asked = asked,
  };
}

windows::Staging TavroselApp::designer_staging(windows::Context& c) {
  return windows::Staging{
      .c = c,
      .scene_pointer = scene_pointer,
      .scene_holds_drag = scene_holds_drag,
      .scene_fit_box = scene_fit_box,
      .fit_view_requested = fit_view_requested,
      .last_tool = last_tool,
  };
}

void TavroselApp::carry_out(windows::Context& c) {
  windows::Asked& asked = c.asked;
  if (asked.open_round) {
    // The range entered with the round the player opened: it stays the
    // range round even where no gun of the design fires it (the entry's
    // choice of round is for a round the player did not pick).
    mode = Mode::Range;
    shown_mode = Mode::Range;
    fit_view_requested = true;
    range.open(std::move(*asked.open_round), range::RangeState::design_marker);
    ammo.open = true;
    ammo.follow(range.opened);
    ammo.select({});
  }
  if (asked.save_settings) mp.save_remembered();
  asked = {};
  c.design_shown = mode == Mode::Design;
}

void TavroselApp::follow_design_change() {
  follow_design_shown();
  if (editor.revision == seen_revision) {
    said_selection = workplace::selection_status(editor);
    return;
  }
  seen_revision = editor.revision;
  const std::string selection = workplace::selection_status(editor);
  if (status == said_selection) status = selection;
  (void)editor.check_said_part(status, selection);
  said_selection = selection;
  if (range_design) {
    sim::Blueprint same_shells = editor.design;
    same_shells.shells = range_design->shells;
    // The name is no part of what the shots were fired at: a renamed
    // design's Save to design keeps them as well.
    if (same_shells.same_but_name(*range_design)) {
      range_design->shells = editor.design.shells;
      return;
    }
  }
  // Any other change (a rack resized, a station moved, another design) is
  // a new target: the shots were traced through the old parts and the
  // after-hit world carries the old vehicle's racks, tanks and crew, which
  // cannot be carried over to the new one. What was on the range goes, and
  // the player is told so beside what made the change.
  const bool fired_at = !range.shots.empty() || aftermath.world ||
                        std::ranges::any_of(range.wounds, [](const auto& w) { return !w.empty(); });
  range_design = editor.design;
  range.clear();
  range.wounds.clear();
  range.armour.clear();
  aftermath.reset();
  if (fired_at) {
    std::string& line = editor.pending_note ? *editor.pending_note : status;
    line = range_cleared_line(line);
  }
}

void TavroselApp::refresh_price() {
  // The price of the compile being done comes with it: the last one stands meanwhile.
  price.refresh(editor, editor.drag_start.has_value() || editor.dragging().has_value() || editor.compile_pending());
}

// ---- The frame ------------------------------------------------------------------------

void TavroselApp::close_menu_on_escape(InputLayer& input) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  // The drop-downs open now: the popups above the topmost modal one (a
  // modal window answers Escape itself).
  const auto above_modal = [&]() -> int {
    int level = g.OpenPopupStack.Size;
    while (level > 0) {
      const ImGuiWindow* w = g.OpenPopupStack[level - 1].Window;
      if (w && (w->Flags & ImGuiWindowFlags_Modal)) break;
      --level;
    }
    return level;
  };
  // Each press closes the topmost one and is taken from the frame.
  while (g.OpenPopupStack.Size > above_modal()) {
    const auto events = input.events();
    const auto press = std::ranges::find_if(events, [](const InputEvent& e) {
      const auto* k = std::get_if<KeyEvent>(&e);
      return k && k->down && k->key == Key::Escape;
    });
    if (press == events.end() || !input.consume_key(Key::Escape, std::get<KeyEvent>(*press).mods)) break;
    ImGui::ClosePopupToLevel(g.OpenPopupStack.Size - 1, true);
  }
}

void TavroselApp::close_options_on_escape(InputLayer& input) {
  // The Options window stands over the screen it was opened from: Escape
  // closes it first, as its close box does, and does nothing under it.
  // A field being typed in (the receiver's address) keeps the key.
  if (!mp.options_open || ImGui::GetCurrentContext()->ActiveId != 0) return;
  const auto events = input.events();
  const auto press = std::ranges::find_if(events, [](const InputEvent& e) {
    const auto* k = std::get_if<KeyEvent>(&e);
    return k && k->down && k->key == Key::Escape;
  });
  if (press != events.end() && input.consume_key(Key::Escape, std::get<KeyEvent>(*press).mods))
    mp.options_open = false;
}

void TavroselApp::ui(Shell& shell) {
  if (perf::on()) perf::FRAME_START = std::chrono::steady_clock::now();
  faces = shell.faces();
  // Before any screen reads the keys: Escape closes an open drop-down
  // (a list, a menu), wherever it is, and does nothing else.
  close_menu_on_escape(shell.input());
  close_options_on_escape(shell.input());
  keyboard_window = shortcuts::pressed_window(keyboard_window);
  take_compile(shell);
  // What the frame before did on a screen that ends early is named now.
  name_frame_steps();
  // Before any window is drawn: a display that shrank or grew since the
  // frame before moves the windows in, or back to their own places.
  on_display.keep();
  bar_foot = 0.0f;
  status_top = ImGui::GetMainViewport()->Pos.y + ImGui::GetMainViewport()->Size.y;
  // The display's plates are this frame's, once it lays them out.
  hud::LAID_OUT.clear();

  // Keys, and the keyboard layout they show: on the first frame the layout
  // the system's keyboard types, as the platform tells it before any key is
  // pressed (not in a picture run, whose keys are its scene's); then the
  // letters the player presses.
  keys::KeyInput keys = keys::read_frame(shell.input().events());
  if (!std::exchange(layout_asked, true) && !screenshot && keys.layout_candidates.empty())
    keys.layout_candidates = keys::layouts_typing([&](Key place) { return shell.typed_at(place); });
  options_ui::Options& options = mp.remembered.options;
  if (const auto layout = keys::switch_to(keys, options.layout, options.detect_layout)) {
    options_ui::Options changed = options;
    changed.layout = *layout;
    mp.set_options(changed);
    mp.layout_note = LayoutNote{keys::switch_notice(*layout), ImGui::GetTime()};
  }
  // The multiplayer state hears from its connection every frame, whichever
  // screen is shown; a long frame advances it by a tenth of a second only.
  (void)mp.update(std::min(static_cast<double>(ImGui::GetIO().DeltaTime), 0.1));
  bench_step(shell);
  // What the multiplayer screens asked for: the designer ("Edit in the
  // designer" of the change-tank window), the Replays list, a recording to
  // watch.
  if (std::exchange(mp.design_request, false) && mode != Mode::Design) mode = Mode::Design;
  if (std::exchange(mp.replays_request, false)) replays_ui->show_list(mp.replays_dir());
  if (mp.watch_request) replays_ui->watch(*std::exchange(mp.watch_request, std::nullopt));
  // The career's card and mission follow the connection; its screen opens
  // when another screen asks for it.
  career_upkeep(shell);
  // A screen over the Drive workplace (Multiplayer, Replays, Career, a
  // skirmish started from the drive) leaves the test drive: its recording
  // ends now, as a finished one, rather than wait open (and listed as
  // unfinished) behind the screen. Leaving the skirmish ("Back to Drive",
  // "Leave the skirmish") comes back to Drive with a new test drive, unless
  // the player went to another workplace meanwhile or a skirmish that ended
  // under another screen leaves that screen standing (a drive begun behind
  // it would be left again the next frame, an empty recording); the other
  // screens go back to the designer, as their buttons say.
  const bool skirmish = mp.skirmish && mp.client;
  const bool screen_over = replays_ui->open || career.open || multiplayer_shown();
  if (drive && (skirmish || screen_over)) {
    skirmish_from_drive = skirmish;
    leave_drive();
  }
  if (skirmish_from_drive && !mp.skirmish) {
    skirmish_from_drive = false;
    if (mode == Mode::Drive && !drive && !screen_over) enter_drive();
  }
  // The oldest automatic recordings go once per run (never in a picture
  // run, which leaves the player's files as they are).
  if (!std::exchange(pruned, true) && !screenshot)
    auto_replay::prune(mp.replays_dir(), mp.remembered.replays.effective());
  // One screen fills the window, first match wins: the Replays screen, the
  // Career screen, the multiplayer screen; otherwise the workplace.
  if (replays_frame(shell)) return;
  if (career.open) {
    career_screen(shell);
    options_frame(shell);
    run_screenshot(shell);
    return;
  }
  // What the workplace last said is over once a match fills the screen:
  // back in the designer after it, "Test drive ... ended after 16 s" told
  // of a drive left for the match, minutes before.
  if (!std::exchange(match_was_shown, match_shown()) && match_was_shown) status.clear();
  if (multiplayer_shown()) {
    multiplayer_frame(shell);
    return;
  }
  // The Drive workplace without its drive, left for a screen: the designer.
  if (mode == Mode::Drive && !drive) mode = Mode::Design;
  // Lobby and match traffic shows without input while connected.
  if (mp.client) shell.request_repaint_after(std::chrono::milliseconds(100));

  if (!ImGui::GetIO().WantTextInput) handle_shortcuts(shell);
  follow_design_change();
  if (const auto* m = std::get_if<range::GunSource::Mounted>(&range.gun.value);
      m && m->gun >= editor.compiled.vehicle.guns.size())
    range.gun = {};
  // The mounts turn only while the Traverse tool is held in the Design
  // workplace; leaving it puts them back at rest, once.
  if (mode == Mode::Design && tool == Tool::Traverse) {
    mount_states_live = true;
  } else if (mount_states_live) {
    editor.reset_mount_states();
    mount_states_live = false;
  }
  if (mode == Mode::Range) range_frame(shell);
  if (editor.pending_note) {
    status = std::move(*editor.pending_note);
    editor.pending_note.reset();
  }
  refresh_price();
  if (price.revision != editor.revision) shell.request_repaint();  // the price follows the drag's end

  // The top bar takes a second row where one cannot hold it.
  const Panels panels = layout_panels(top_bar_rows());
  if (begin_panel("##top_bar", panels.top)) top_bar();
  ImGui::End();
  bar_foot = panels.top.pos.y + panels.top.size.y;
  // Leaving the Drive workplace ends the drive; a return starts a new one.
  if (shown_mode == Mode::Drive && mode != Mode::Drive) {
    leave_drive();
    fit_view_requested = true;
  }
  // Entering the range: a round the design's guns fire, and the design
  // fitted into the room the range's panels leave, as Fit view fits it.
  if (shown_mode != Mode::Range && mode == Mode::Range) {
    range.fit_guns(editor.design.shells, ammo::guns_of(editor.compiled.vehicle));
    fit_view_requested = true;
  }
  // A line another workplace said is not this one's: a workplace entered
  // with the line the one left showed last, nothing said since (here or on
  // a screen between them), starts with an empty status line.
  if (shown_mode != mode && status == workplace_line) status.clear();
  shown_mode = mode;
  status_top = panels.status.pos.y;
  // After whatever showed the other design said so.
  if (kept_round) status = range::with_round_kept(status, *std::exchange(kept_round, std::nullopt));
  if (begin_panel("##status_bar", panels.status)) status_bar();
  ImGui::End();
  if (mode == Mode::Design) {
    if (begin_panel("##hint_line", panels.hint)) hint_line();
    ImGui::End();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 3));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(5, 6));
    if (begin_panel("##tool_strip", panels.strip, ImGuiWindowFlags_NoScrollbar)) tool_strip();
    ImGui::End();
    ImGui::PopStyleVar(2);
  }
  const PanelRect canvas_panel = mode == Mode::Range   ? range_panels(panels)
                                 : mode == Mode::Drive ? drive_panels(panels)
                                                       : panels.canvas;
  // The edited design's layouts, for the canvas and the windows; the frames
  // go on while they are built, to show them once they are.
  if (!designer.layouts.ensure(editor) && designer.layouts.busy()) shell.request_repaint();
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  if (begin_panel("##canvas", canvas_panel,
                  ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground))
    canvas(shell);
  ImGui::End();
  ImGui::PopStyleVar();

  const ImGuiIO& io = ImGui::GetIO();
  const bool button_held = io.MouseDown[0] || io.MouseDown[1] || io.MouseDown[2];
  if (mode == Mode::Design) {
    windows::Asked asked;
    windows::Context context = designer_context(asked);
    if (!::client::windows::turret::keep_layouts(context, button_held)) shell.request_repaint();
    if (windows_pass(button_held)) shell.request_repaint();
    ::client::windows::materials::compare_window(context);
  }
  if (mode == Mode::Range) {
    follow_career_in_ammo();
    ammo::ammo_window(ammo, range, editor, status, faces, bar_foot, status_top);
    keep_below_bar("Ammunition", ammo.open, true);
    if (ammo.open_research) open_research_page(*std::exchange(ammo.open_research, std::nullopt));
  }
  bench_windows(shell);
  keep_below_bar("Benchmark", bench->window_open, true);

  options_frame(shell);
  // A drag whose button was let go outside the canvas still ends as one step.
  // A drag the canvas no longer serves (the tool changed under it) ends the same way.
  if ((editor.drag_start || editor.dragging()) && !ImGui::GetIO().WantTextInput && !button_held && !scene_holds_drag)
    editor.end_move();
  take_turn_note();
  name_frame_steps();
  workplace_line = status;
  run_screenshot(shell);
}

void TavroselApp::build_samples_ahead() {
  if (samples_builder.joinable() || screenshot) return;
  try {
    samples_builder = net::spawn("sample designs", [stop = samples_stop] { build_menu_samples(*stop); });
  } catch (const std::exception&) {
    // No thread: a sample is built when it is loaded.
  }
}

void TavroselApp::take_compile(Shell& shell) {
  if (!editor.compile_pending()) {
    if (editor.checking_server()) shell.request_repaint();
    return;
  }
  // What a press or a key acts on is the design as it compiles now: a
  // click, a key or the end of a drag waits for the compile still being
  // done (a drag's steps and the frames that only show do not).
  const bool acts = std::ranges::any_of(shell.input().events(), [](const InputEvent& e) {
    if (const auto* k = std::get_if<KeyEvent>(&e)) return k->down;
    return std::holds_alternative<ButtonEvent>(e);
  });
  if (acts) (void)editor.settled();
  else (void)editor.take_compile();
  // The frames go on while it is done, and the server's check of it, to
  // show them once they come.
  if (editor.compile_pending() || editor.checking_server()) shell.request_repaint();
}

void TavroselApp::name_frame_steps() {
  editor.name_steps(steps_at_start, status, status != status_at_start);
  steps_at_start = editor.steps_made;
  status_at_start = status;
}

void TavroselApp::take_turn_note() {
  if (!editor.edit_note) return;
  std::string note = std::move(*editor.edit_note);
  std::string shorter = editor.edit_note_shorter.value_or(note);
  editor.edit_note.reset();
  editor.edit_note_shorter.reset();
  // Said after what the edit's own path says, whether that is still to be
  // taken or was set in this frame; alone when the line still shows an older
  // action's words. Where the line has little room the note gives way to
  // its shorter form, after the path's own words.
  if (editor.pending_note) {
    editor.pending_note = fmt::format("{}; {}", *editor.pending_note, note);
  } else if (status != status_at_start && !status.empty()) {
    const std::string head = std::move(status);
    status = fmt::format("{}; {}", head, note);
    // The path's own words up to what followed them ("Dimension set to
    // 6.5 m"), then the note in few words; at the least, those alone.
    if (shorter != note)
      status_shorter = {status, fmt::format("{}; {}", head.substr(0, head.find(": ")), shorter), capitalised(shorter)};
  } else {
    status = std::move(note);
    if (shorter != status) status_shorter = {status, capitalised(shorter)};
  }
}

void TavroselApp::keep_below_bar(const char* window, bool shown, bool between_bars) {
  ImGuiWindow* w = ImGui::FindWindowByName(window);
  if (!w || !shown || bar_foot <= 0.0f) return;
  const ImGuiViewport* display = ImGui::GetMainViewport();
  const float foot = between_bars ? status_top : display->Pos.y + display->Size.y;
  on_display.within(*w, {display->Pos.x, bar_foot}, {display->Pos.x + display->Size.x, foot});
}

void TavroselApp::multiplayer_frame(Shell& shell) {
  const Panels panels = layout_panels(1);
  if (begin_panel("##top_bar", panels.top)) mp_ui::top_bar(mp);
  ImGui::End();
  // A click on the window's bar that leaves it (back to the designer, the
  // Replays screen) has handed the vehicle neutral controls: the match
  // view, which would drive it with this frame's keys again, waits.
  if (mp.showing && !mp.replays_request) multiplayer_screen(shell, panels);
  options_frame(shell);
  run_screenshot(shell);
}

bool TavroselApp::replays_frame(Shell& shell) {
  if (!replays_ui->open) return false;
  replay_ui::show(shell, *replays_ui, mp, faces);
  options_frame(shell);
  run_screenshot(shell);
  return true;
}

void TavroselApp::handle_shortcuts(Shell& shell) {
  // The firing range's keys come with it.
  if (mode == Mode::Drive) {
    drive_keys(shell);
    return;
  }
  InputLayer& input = shell.input();
  // The keys that act on the range (fire, play, step, fit the view, drop
  // a pending tool) do nothing while a window in front of it holds the
  // keyboard, the one clicked last (the ammunition window, Options) or an
  // open menu: a Space meant for a field there fired a shot.
  const bool range_keyed = mode == Mode::Range && shortcuts::workplace_has_keyboard(keyboard_window);
  if (range_keyed) range_keys(input);
  if (mode != Mode::Design) {
    const shortcuts::Keys k = shortcuts::read(input);
    // On the range with the ammunition window open the keys step the round
    // first, and the design only when the round has nothing to step.
    const bool round_keys = mode == Mode::Range && ammo.open;
    if (round_keys) ammo.follow(range.opened);
    if (k.redo) {
      if (round_keys && ammo.redo_shell(range.shell)) status = "Redid the change to the shell";
      else redo();
    } else if (k.undo) {
      if (round_keys && ammo.undo_shell(range.shell)) status = "Undid the last change to the shell";
      else undo();
    }
    if (!range_keyed) return;
    if (k.fit) fit_view();
    if (k.escape && !editor.dragging()) {
      tools.clear_pending();
      pick_tool(tool);
    }
    if (shortcuts::counted(input.events(), Key::Space) > 0) fire();
    return;
  }
  workplace::DesignKeys keys;
  // While a rectangle is being typed or dragged only Escape counts: its
  // size's letters and digits are no shortcuts.
  if (tool == Tool::Rectangle && tools.rect.first) {
    keys.escape = shortcuts::counted(input.events(), Key::Escape) > 0;
    tool = workplace::design_keys({editor, status, tool, tools}, keys, [](bool) {}).tool;
    return;
  }
  const shortcuts::Keys k = shortcuts::read(input);
  keys.escape = k.escape;
  keys.select_tool = k.strip.v;
  keys.del = k.strip.del;
  keys.left = k.strip.left;
  keys.right = k.strip.right;
  keys.up = k.strip.up;
  keys.down = k.strip.down;
  keys.undo = k.undo;
  keys.redo = k.redo;
  keys.symmetry = k.symmetry;
  const windows::AutomationPanel& automation = designer.automation_panel;
  keys.automation_pending = automation.placing_arm || automation.rail_points.has_value();
  // The Select keys are read only while they may act: with the Select tool
  // (V in this frame picks it first) and nothing waiting on the canvas.
  const Tool keyed = k.strip.v ? Tool::Select : tool;
  if (keyed == Tool::Select && !tools.placing() && !keys.automation_pending) {
    const shortcuts::SelectionKeys s = shortcuts::selection_keys(input);
    keys.turn = s.turn;
    keys.select_all = s.select_all;
    keys.duplicate = s.duplicate;
    keys.copy = s.copy;
    keys.cut = s.cut;
    keys.paste = s.paste;
    keys.pointer = scene_pointer ? scene_pointer : pointer;
    if (shortcuts::no_modifiers(input.current_modifiers()))
      keys.constrain = workplace::constraint_key([&](Key key) { return shortcuts::counted(input.events(), key) > 0; });
  }
  if (!shortcuts::workplace_has_keyboard(keyboard_window)) keys.del = keys.select_all = keys.cut = false;
  const Modifiers held = input.current_modifiers();
  if (shortcuts::counted(input.events(), Key::G) > 0 && shortcuts::no_modifiers(held)) {
    windows::Asked asked;
    windows::Context context = designer_context(asked);
    ::client::windows::crew::toggle_floor(context);
  }
  const auto picked = shortcuts::tool_pick(input.events(), input.current_modifiers(), keys::input());
  if (picked) keys.tool = picked->tool;
  const Tool before = tool;
  const workplace::KeysDone done =
      workplace::design_keys({editor, status, tool, tools}, keys, [this](bool redo) { step_history(redo); });
  tool = done.tool;
  if (done.input_cleared) designer.automation_panel.cancel();
  if (tools.system_clipboard) shell.set_clipboard(*std::exchange(tools.system_clipboard, std::nullopt));
  // A tool key ends a placement even when it names the tool in use.
  if (keys.select_tool || keys.tool || tool != before) pick_tool(tool);
  if (picked && !picked->status.empty()) status = picked->status;
  if (k.fit) fit_view();
}

// F and the top bar's Fit view: the player's own fit, which the tour counts.
void TavroselApp::fit_view() {
  fit_view_requested = true;
  ++tutorial.fits;
}

void TavroselApp::options_frame(Shell& shell) {
  bug_frame(shell);
  if (mp.options_open) {
    options_ui::Options options = mp.remembered.options;
    remembered::ReplaySettings replays = mp.remembered.replays;
    bool open = true;
    options_ui::window(options, replays, open, bar_foot, status_top);
    keep_below_bar("Options", open, false);
    mp.options_open = open;
    mp.set_options(options);
    if (replays.retention != mp.remembered.replays.retention) {
      mp.remembered.replays = replays;
      mp.save_remembered();
    }
  }
  tutorial_frame();
  toast(shell, mp);
  // A match followed: its server's pace and the ping join the read-out,
  // and leave it with the match's screen.
  if (perf::on() && match_shown()) {
    perf::Net net{std::nullopt, mp.update_interval()};
    if (mp.client->round_trip) net.ping = std::chrono::duration<double>(*mp.client->round_trip).count();
    perf::record_net(perf::meter(), net);
  } else {
    perf::meter().net.reset();
  }
  perf::draw_corner();
  perf::record_frame(ImGui::GetTime(), ImGui::GetIO().DeltaTime, shell.input_wait());
  // A report begun after a click photographs this frame: without the hover
  // text of whatever the pointer rests on, as the game stood before.
  if (bug && std::exchange(bug->hover_texts_hidden, false)) ui::widgets::hide_hover_texts();
}

void TavroselApp::run_screenshot(Shell& shell) {
  if (!screenshot) return;
  ++screenshot->frames;
  if (screenshot->saved->load()) {
    shell.close();
    return;
  }
  if (screenshot->frames >= 30 && !screenshot->requested) {
    screenshot->requested = true;
    shell.take_picture(picture_callback(*screenshot));
  }
  shell.request_repaint();
}

}  // namespace client::app
