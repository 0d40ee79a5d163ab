// The bug-report glue of the frame: the first frame's work, the sending
// queue's results, the game log and journal lines, the crash context, the
// report request and its capture, pausing, the report dialog, the crash
// notice, the "Open a bug report" window and the floating button.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/app/shortcut_keys.hpp"
#include "client/ui/options_ui.hpp"
#include "client/ui/widgets.hpp"
#include "client/windows/table.hpp"
#include "client/bugreport/glue.hpp"
#include "client/drawings/crew_priorities_ui.hpp"
#include "client/drive/drive_state.hpp"
#include "client/editor/journal.hpp"
#include "client/platform/open_folder.hpp"
#include "client/platform/spots.hpp"
#include "client/recordings/auto_replay.hpp"
#include "client/recordings/drive_tape.hpp"
#include "client/replays/replays_ui.hpp"
#include "net/admission/admission.hpp"
#include "net/client/client.hpp"
#include "net/client/session.hpp"
#include "net/platform/guarded.hpp"
#include "net/protocol/results.hpp"
#include "net/replay/recording.hpp"
#include "net/replay/replay.hpp"
#include "net/server/host.hpp"
#include "sim/core/format.hpp"
#include "sim/core/json.hpp"
#include "sim/crew/priorities.hpp"
#include "sim/design/design.hpp"
#include "sim/world/world.hpp"

namespace client::bug_report {

// An index past the end gives no fact rather than an error, so callers may hand in a slot number
// or a chosen unit without checking it first. The design's name is the caller's knowledge: it is
// passed empty for units that are merely watched.
std::optional<net::VehicleFact> vehicle(const std::vector<sim::Unit>& units, std::size_t index, std::string design) {
  if (index >= units.size()) return std::nullopt;
  return net::VehicleFact{index, units[index].name, std::move(design)};
}

// One line per entry, with the time right-aligned in eight columns so that the texts line up: a
// time printed as 12.50 gets three spaces before it.
std::string world_log(const std::vector<sim::LogEntry>& log) {
  std::string out = "--- the battle's log (recent) ---\n";
  for (const sim::LogEntry& e : log) out += fmt::format("{:>8} s  {}\n", sim::fixed(e.time, 2), e.text);
  return out;
}

// Writes one JSON object to a line. The message goes in as it stands, without quoting, so each
// entry's text must itself be valid JSON. The doubled braces are the format library's way to print
// a single one.
std::string sent_jsonl(net::Guarded<std::deque<net::Sent>>& log) {
  std::string out;
  // When the lock gives nothing the result stays empty, and the report goes on without the sent
  // messages.
  if (auto held = log.lock())
    for (const net::Sent& e : **held) out += fmt::format("{{\"tick\":{},\"msg\":{}}}\n", e.tick, e.text);
  return out;
}

// Lists a report's designs from oldest to newest, an order the "Open a bug report" window leans
// on: it loads the last entry first and steps backwards for "Older". The history is sorted by path
// as text, so its numbers need leading zeros: "02.json" sorts before "10.json", but "2.json" would
// sort after it.
std::vector<std::filesystem::path> report_design_files(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> out;
  std::error_code ec;
  fs::directory_iterator it(folder / "history", ec);
  // The error_code forms are used throughout, so a missing or unreadable history folder does not
  // throw. The files gathered until then still count, and design.json is looked for in either
  // case.
  if (!ec)
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      const std::string name = it->path().filename().string();
      const std::size_t dot = name.rfind('.');
      // Only the part after the last dot counts as the extension: "00.json" passes, "00.json.tmp"
      // does not. A name that is nothing but ".json" has its dot at 0 and is refused too.
      if (dot == std::string::npos || dot == 0 || name.substr(dot + 1) != "json") continue;
      out.push_back(it->path());
    }
  std::sort(out.begin(), out.end());
  std::error_code kind;
  if (fs::is_regular_file(folder / "design.json", kind)) out.push_back(folder / "design.json");
  return out;
}

}  // namespace client::bug_report

namespace client::app {

namespace fs = std::filesystem;
using bug_report::BugGlue;
using bug_report::Capture;
using bug_report::ReplaySource;

namespace {

// These words serve three readers: the mode of a report, the mode of the crash context, and the
// journal's "mode:" lines. bug_frame finds a change of mode by comparing the texts, so two modes
// with the same word would look like one there.
const char* workplace_name(Mode m) {
  switch (m) {
    case Mode::Design: return "designer";
    case Mode::Range: return "firing range";
    case Mode::Drive: return "test drive";
  }
  return "designer";
}

// The enumerator's value is the index into its table of names, so the table has to keep the
// enumerators' order and have an entry for each. The same holds for the names in option_rows.
std::string tool_text(Tool t) { return std::string(names_of(t)[static_cast<std::size_t>(t)]); }

// The seven option rows every report carries.
std::vector<std::pair<std::string, std::string>> option_rows(const remembered::Remembered& r) {
  const options_ui::Options& o = r.options;
  const auto name = [](auto v) { return std::string(names_of(v)[static_cast<std::size_t>(v)]); };
  std::vector<std::pair<std::string, std::string>> rows;
  rows.reserve(8);  // and the match's row
  rows.emplace_back("key layout", name(o.layout));
  rows.emplace_back("display", name(r.hud));
  // The setting is a fraction and the row a percentage: 0.25 is written as "25 %".
  rows.emplace_back("view leans toward the mouse", fmt::format("{} %", sim::fixed(o.camera_lean * 100.0, 0)));
  rows.emplace_back("names over bots", name(o.bot_names));
  rows.emplace_back("hit preview", fmt::format("{}, {}", name(o.hit_preview), name(o.hit_anim)));
  const remembered::Retention kept = r.replays.effective();
  if (const auto* n = std::get_if<remembered::retention::Newest>(&kept.value))
    rows.emplace_back("automatic replays kept", fmt::format("Newest({})", n->count));
  else
    rows.emplace_back("automatic replays kept", "All");
  std::string jobs;
  // The separator goes before each job but the first, so jobs a and b give "[a, b]" and an empty
  // list gives "[]".
  for (const auto j : r.crew_priorities.jobs) jobs += (jobs.empty() ? "" : ", ") + name(j);
  rows.emplace_back("crew priorities", "[" + jobs + "]");
  return rows;
}

// The world point under the centre of the rectangle, y up; none unless finite.
std::optional<std::array<double, 3>> camera_of(double ox, double oy, double ppm, const Rect& r) {
  // ox and oy are where the world's origin lies on the screen, and ppm is the number of screen
  // units to one of the world. With a centre of (400, 300), an origin at (100, 500) and ppm 50,
  // the point is (6, 4). Screen y grows downwards, hence the swapped subtraction for y. A ppm of
  // zero divides to infinity or NaN, which the check below turns into no camera.
  const float cx = (r.x0 + r.x1) / 2.0f, cy = (r.y0 + r.y1) / 2.0f;
  const double x = (cx - ox) / ppm, y = (oy - cy) / ppm;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(ppm)) return std::nullopt;
  return std::array<double, 3>{x, y, ppm};
}

// True from the moment a connection is being made, before there is a session. That is why
// bug_capture asks for the session separately and calls everything short of it the lobby.
bool multiplayer_active(const Multiplayer& mp) { return mp.client || mp.server || mp.connecting; }

}  // namespace

// The reports lie beside the settings file: "cfg/settings.json" gives "cfg/bug-reports". A bare
// file name has no parent, and the folder is then relative to the working directory.
fs::path TavroselApp::bug_base(const fs::path& settings_file) {
  const fs::path parent = settings_file.parent_path();
  return parent.empty() ? fs::path("bug-reports") : parent / "bug-reports";
}

bug_report::DesignerExtras TavroselApp::designer_extras() const {
  bug_report::DesignerExtras x;
  x.design = bug_report::design_json(editor.design);
  const std::size_t n = editor.undo_stack.size();
  // Takes the newest history_kept undo states, oldest of them first. If the limit were 30, a stack
  // of 50 would give entries 20 to 49 and a stack of 5 all five. The comparison before the
  // subtraction matters because the sizes are unsigned and would wrap.
  for (std::size_t i = n > bug_report::history_kept ? n - bug_report::history_kept : 0; i < n; ++i)
    x.history.push_back(bug_report::design_json(editor.undo_stack[i]));
  x.journal = journal::text();
  return x;
}

// Gathers what a report says about the moment it was asked for. The cases are tried from the top
// of the screen down, and the first that fits returns: Replays screen, lobby, match, career
// screen, test drive, designer or firing range. Their order is the rule, since the editor's mode
// and a drive can still be set underneath a match or a replay. bug_frame hands the result to the
// reporter, which does the writing.
Capture TavroselApp::bug_capture(const Rect& content) {
  // Every case starts from this, so the option rows are in each report whatever the screen. Fields
  // a case does not fill keep their defaults.
  const auto fresh = [&](std::string_view mode) {
    Capture c;
    c.facts = net::ReportFacts(mode);
    c.facts.settings = option_rows(mp.remembered);
    return c;
  };
  // The Replays screen wins over everything under it.
  if (replays_ui->open) {
    // With only the list of recordings on screen there is no world to describe, so the report has
    // the mode and the settings and no replay.
    if (!replays_ui->playback) return fresh("replays screen");
    const replays::Playback& p = *replays_ui->playback;
    const net::replay::Header& header = p.replayer->replay->header;
    const sim::World& world = p.replayer->world;
    Capture c = fresh("replay");
    c.facts.map = header.map;
    c.facts.seed = header.seed;
    c.facts.tick = world.tick;
    c.facts.match_time_s = world.time;
    c.facts.camera_vehicle = bug_report::vehicle(world.units, p.chosen, "");
    c.facts.camera = camera_of(replays_ui->pan[0], replays_ui->pan[1], replays_ui->zoom, content);
    const std::string path = net::report::path_text(p.path);
    c.facts.watched_replay = path;
    c.facts.notes.push_back(fmt::format("Watching {} (recorded by game {} on '{}', {})", path, header.game_version,
                                        header.server_name, header.started_utc));
    // A replay that has parted from its recording no longer shows what happened in the original
    // match, so the report says so beside the facts taken from its world.
    if (p.replayer->divergence)
      c.facts.notes.push_back(
          fmt::format("The replay had parted from its recording: {}", p.replayer->divergence->display()));
    c.world_log = bug_report::world_log(world.log);
    // Names the watched file alone, while the Session sources further down also carry the tick at
    // which the report was asked for.
    c.replay.value = ReplaySource::Watched{p.path};
    return c;
  }
  // Screens without a world.
  const bool match = mp.client && mp.client->session;
  // Covers connecting, a client that has no session yet and a server without a client. The server
  // can be named only in the case where a client exists.
  if (multiplayer_active(mp) && !match) {
    Capture c = fresh("multiplayer lobby");
    if (mp.client) c.facts.server = fmt::format("'{}' at {}", mp.client->server_name, mp.client->address);
    return c;
  }
  if (match) {
    const net::Client& client = *mp.client;
    const net::Session& s = *client.session;
    const bool solo = mp.skirmish;
    const bool career_mission = s.settings.career.has_value();
    const bool hosted = mp.server.has_value();
    // Solo is tested before hosted because the player's own skirmish can have a server inside the
    // game as well: bug_pause stops such a match through mp.server. In the other order it would be
    // reported as a hosted match.
    Capture c = fresh(solo ? (career_mission ? "career mission" : "skirmish")
                      : hosted ? (career_mission ? "hosted career mission" : "hosted match")
                               : "match on someone else's server");
    const sim::World& world = s.replica.world;
    c.facts.map = s.settings.map;
    c.facts.seed = s.seed;
    c.facts.tick = world.tick;
    c.facts.match_time_s = world.time;
    bool has_slot = false;
    // The design the player fights with, as the match's check named it.
    const std::string design = mp.pick && mp.pick->accepted ? mp.pick->accepted->name : std::string();
    // A slot's index is also the index of its unit in the world, which is what lets the slot
    // number be passed to vehicle(). The camera is taken to follow the player's own unit until the
    // career check below finds otherwise.
    for (std::size_t i = 0; i < s.slots.size(); ++i)
      if (s.slots[i].player == client.you) {
        c.facts.player_vehicle = bug_report::vehicle(world.units, i, design);
        c.facts.camera_vehicle = c.facts.player_vehicle;
        has_slot = true;
        break;
      }
    // A career mission's player whose vehicle is gone watches a team-mate.
    if (career_mission) {
      const auto row = std::find_if(s.scoreboard.rows.begin(), s.scoreboard.rows.end(),
                                    [&](const net::ScoreRow& r) { return r.player == client.you; });
      // Without a scoreboard yet, nothing tells that the vehicle is lost.
      const bool lost = !s.scoreboard.rows.empty() &&
                        (!has_slot || (row != s.scoreboard.rows.end() && (row->respawn_at || row->deaths > 0)));
      // With a scoreboard present, a player without a slot counts as lost, and so does one whose
      // row shows a death or a coming respawn. A slot with no deaths and no respawn does not. Only
      // the camera's vehicle is replaced then, and only if a watched unit is known; the player's
      // vehicle stays as found above.
      if (lost)
        if (const auto unit = mp.watched_unit()) {
          c.facts.camera_vehicle = bug_report::vehicle(world.units, *unit, "");
          const std::string name = *unit < world.units.size() ? world.units[*unit].name : std::string();
          c.facts.notes.push_back(
              fmt::format("The player's vehicle was lost: watching a team-mate, unit {} '{}'.", *unit, name));
        }
    }
    if (mp.view) c.facts.camera = camera_of(mp.pan.x, mp.pan.y, mp.zoom, content);
    // This is the eighth row for which option_rows reserved room. It is added to this capture
    // only, after the rows shared by all.
    c.facts.settings.emplace_back("match settings", sim::json::to_string(s.settings));
    c.facts.match_started_utc = s.started;
    c.world_log = bug_report::world_log(world.log);
    // Parts the client could not read are added to the log, so that a gap in the world's state can
    // be told from something that went wrong in the match.
    if (!s.problems.empty()) {
      c.world_log += "--- parts of the state this client could not read ---\n";
      for (const std::string& p : s.problems) c.world_log += p + "\n";
    }
    // Only the player's own solo session stops for a report: a match with
    // other players goes on for them.
    c.can_pause = solo;
    // The server in this process is asked for its recording and given one second to answer.
    // Without an answer the report is still made, with the reason standing where the replay would
    // be.
    if (hosted) {
      const net::RecordingAnswer answer = mp.server->recording(std::chrono::seconds(1));
      if (answer) {
        c.facts.session_replay = net::report::path_text(answer->first);
        // The tick is that of the client's replica, the world the player was looking at, and not
        // one asked of the server.
        c.replay.value = ReplaySource::Session{answer->first, world.tick};
      } else {
        c.replay.value = ReplaySource::NoReplay{"the server inside the game was not recording"};
      }
      return c;
    }
    // Reached only without a server in this process. No recording can be attached, so the capture
    // brings together what this computer holds and tells the reader where the full record is.
    c.facts.server = fmt::format("'{}' at {}", client.server_name, client.address);
    c.facts.notes.push_back(fmt::format(
        "Made on a client of someone else's server: that server runs the match and records it. Its replay is the full "
        "record: ask the host for the .tvr in its replays folder named by the match's start ({} as this computer saw "
        "it, the host's clock may differ by a little), map {}.",
        s.started, s.settings.map));
    c.facts.notes.emplace_back(
        "This folder holds what this computer has: what it sent (sent.jsonl, with the tick it had), the world as it last "
        "received it (state.json), the designs of the match and the picture.");
    c.replay.value = ReplaySource::NoReplay{
        "this computer is a client of someone else's server: the host's computer records the match"};
    // Each design goes in as the JSON it arrived as. The name is looked up only for a label: if
    // the text does not parse, is no object, or has no "name" that is a string, the label stays
    // "design" with its id and the JSON is kept all the same.
    for (const auto& [id, json] : s.designs) {
      std::string name = fmt::format("design {}", id);
      if (auto v = sim::json::from_str<sim::json::Value>(json); v)
        if (const auto* o = v->as_object())
          if (const auto it = o->find("name"); it != o->end())
            if (const auto text = it->second.as_string()) name = std::string(*text);
      c.designs.emplace_back(std::move(name), json);
    }
    c.sent = client.sent ? bug_report::sent_jsonl(*client.sent) : std::string();
    c.state = sim::json::to_string(world);
    return c;
  }
  // Tested after the match, so a career mission being played is reported as a mission even while
  // the career screen counts as open.
  if (career.open) return fresh("career screen");

  // Both halves are needed: Drive mode without a drive has no world to read, and falls through to
  // the designer's capture at the end.
  if (mode == Mode::Drive && drive) {
    Capture c = fresh("test drive");
    const DriveState& d = *drive;
    const sim::World& world = *d.world;
    c.facts.map = "proving ground";
    c.facts.seed = world.seed;
    c.facts.tick = world.tick;
    c.facts.match_time_s = world.time;
    // The unit shown as the player's is named with the editor's design. The camera may follow
    // another unit, which is recorded without a design name; with no such choice both facts name
    // the same unit.
    const std::size_t player = d.shown_unit();
    c.facts.player_vehicle = bug_report::vehicle(world.units, player, editor.design.name);
    c.facts.camera_vehicle = bug_report::vehicle(world.units, d.camera_unit.value_or(player), "");
    // The view's origin and scale belong to the canvas, so the centre is taken from the canvas
    // rectangle. The whole work area stands in while the canvas has no proper rectangle.
    c.facts.camera = camera_of(view.ox, view.oy, view.ppm, canvas_rect.proper() ? canvas_rect : content);
    c.world_log = bug_report::world_log(world.log);
    if (!d.tape) {
      c.replay.value = ReplaySource::NoReplay{"the drive was not recorded"};
    } else {
      (void)d.tape->flush();
      // Position and design come from the tape, so they describe the drive as recorded.
      // designer_extras below adds the editor's present design and history, which may have moved
      // on.
      c.facts.journal_position = d.tape->journal_position();
      c.designs.emplace_back(d.tape->design_name(), d.tape->design_json());
      // A tape can exist without a file. Its journal position and design are still of use and stay
      // in the report, but there is no replay to point to.
      if (!d.tape->path().empty()) {
        c.facts.session_replay = net::report::path_text(d.tape->path());
        c.replay.value = ReplaySource::Session{d.tape->path(), world.tick};
      } else {
        c.replay.value = ReplaySource::NoReplay{"the drive was not recorded"};
      }
    }
    c.facts.notes.emplace_back(
        "The designer's design.json and journal.txt are included: many drive bugs are designer bugs. The drive started "
        "at the journal position above.");
    c.extras = designer_extras();
    return c;
  }

  // What is left is the designer and the firing range. Neither has a recording, so the journal
  // position, the undo history and the summary note are what the report offers for repeating the
  // steps.
  Capture c = fresh(workplace_name(mode));
  c.facts.journal_position = journal::position();
  const std::size_t problems = editor.compiled.vehicle.issues.size();
  c.facts.notes.push_back(fmt::format(
      "Design '{}': {} line(s), {} mount(s), {}; {} undo state(s); tool {}, scope {}", editor.design.name,
      editor.design.lines.size(), editor.design.mounts.size(),
      problems == 0 ? std::string("no problems") : fmt::format("{} problem(s)", problems), editor.undo_stack.size(),
      tool_text(tool), editor.scope.text()));
  c.extras = designer_extras();
  return c;
}

// Brings the pause in line with the reporter's stage, and acts only when the two differ, so it may
// be called any number of times. bug_frame calls it before the reporter's step, to stop things
// once a report has begun, and again after it. g.paused remembers what was stopped and the flag it
// had, so a drive the player had paused stays paused afterwards.
void TavroselApp::bug_pause() {
  BugGlue& g = *bug;
  bool wants = false;
  // The capture decides whether anything stops, through can_pause. It is read from whichever stage
  // holds it; in other stages wants stays false, which is what brings the resume.
  if (g.reporter.stage.writing()) {
    if (const auto* b = std::get_if<bug_report::Stage::Begun>(&g.reporter.stage.value)) wants = b->capture.can_pause;
    if (const auto* w = std::get_if<bug_report::Stage::Writing>(&g.reporter.stage.value)) wants = w->w->capture.can_pause;
  }
  if (wants && !g.paused) {
    // The first of the playback, the player's own solo match and the drive.
    replays::ReplaysUi& ui = *replays_ui;
    if (ui.open && ui.playback) {
      // For the playback the remembered flag is whether it was playing. For the server and the
      // drive below it is whether they were paused, the opposite sense, and the resume treats them
      // accordingly.
      g.paused = std::pair{bug_report::Paused::Playback, ui.playback->playing};
      ui.playback->playing = false;
      ui.playback->carry = 0.0;
    } else if (multiplayer_active(mp) && mp.skirmish) {
      // If the server has no pause flag, g.paused stays unset. Nothing is then put back later, and
      // the next call looks again.
      if (mp.server && mp.server->paused) {
        g.paused = std::pair{bug_report::Paused::Server, mp.server->paused->load()};
        mp.server->paused->store(true);
      }
    } else if (mode == Mode::Drive && drive) {
      g.paused = std::pair{bug_report::Paused::Drive, drive->paused};
      drive->paused = true;
    }
  } else if (!wants && g.paused) {
    // What was stopped may have gone while the report was written, so each case checks that its
    // object still exists before touching it.
    const auto [what, before] = *g.paused;
    switch (what) {
      case bug_report::Paused::Drive:
        if (drive) drive->paused = before;
        break;
      case bug_report::Paused::Server:
        if (mp.server && mp.server->paused) mp.server->paused->store(before);
        break;
      case bug_report::Paused::Playback:
        // The playback starts again only if it was playing before and is still stopped. One that
        // was already halted when the report began is left so.
        if (replays::Playback* p = replays_ui->playback ? &*replays_ui->playback : nullptr; p && before && !p->playing) {
          p->playing = true;
          p->carry = 0.0;
        }
        break;
    }
    // Cleared even when there was nothing left to put back, otherwise the next report would find
    // g.paused set and stop nothing.
    g.paused.reset();
  }
}

namespace {

// The titles of the windows a report lists, as the toolkit names them,
// besides the designer windows' (their table).
constexpr std::array<const char*, 13> known_window_titles{
    "Ammunition", "Benchmark", "Crew priorities", "Help", "Options", "Armour materials", "Change tank", "Menu",
    "Match over", "Open a bug report", "Delete this recording?", "Shot (benchmark)", "Summary"};

// `name` is the window `title`, or that title with "##" and an id after it.
bool titled(std::string_view name, std::string_view title) {
  // "Options" and "Options##2" both match the title "Options", while "Options menu" does not: what
  // follows the title has to begin with "##".
  return name == title || (name.starts_with(title) && name.substr(title.size()).starts_with("##"));
}

// Reads the toolkit's internal list of windows, since its public interface has none. WasActive
// speaks of the last frame, which suits a call in the middle of a frame, when later windows have
// not been drawn. Positions are multiplied by the framebuffer scale to match pixels: at a scale of
// 2, a window at x 100 and 200 wide spans 200 to 600.
std::vector<net::WindowFact> visible_windows() {
  std::vector<net::WindowFact> out;
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
  for (ImGuiWindow* w : g.Windows) {
    if (!w->WasActive || w->Hidden || (w->Flags & ImGuiWindowFlags_ChildWindow) || (w->Flags & ImGuiWindowFlags_Tooltip))
      continue;
    const std::string_view name = w->Name;
    // Names that begin with "##" show no title, as with the floating bug button's own window, and
    // "Debug##" starts the name of the toolkit's fallback window.
    if (name.starts_with("##") || name.starts_with("Debug##")) continue;
    // A window that matches neither table is listed under this text and not under its raw name, so
    // a new window needs its title in one of the tables to be told apart in reports.
    std::string title = "(a window without a known title)";
    for (const char* known : known_window_titles)
      if (titled(name, known)) title = known;
    for (const client::windows::Row& row : client::windows::table())
      if (titled(name, row.title)) title = std::string(row.title);
    out.push_back({title, {w->Pos.x * scale, w->Pos.y * scale, (w->Pos.x + w->Size.x) * scale,
                           (w->Pos.y + w->Size.y) * scale}});
  }
  return out;
}

}  // namespace

bool TavroselApp::bug_dialog_open() const { return bug && !bug->reporter.stage.idle(); }

// One frame of everything to do with bug reports; without a glue object it does nothing. The
// sequence matters: the option and address come before anything is sent, the request is read
// before the pause because the pause looks at the new capture, and the floating button comes last,
// so its click is served in the next frame.
void TavroselApp::bug_frame(Shell& shell) {
  if (!bug) return;
  BugGlue& g = *bug;
  bug_report::BugReporter& r = g.reporter;
  const options_ui::Options& options = mp.remembered.options;
  // 1. The option and the address.
  r.report_sending = options.report_sending;
  r.address = report_send::address(options.report_address);
  const bool sends = r.sends();
  // 2. The first frame.
  if (!g.started) {
    g.started = true;
    r.base = bug_base(mp.settings_path);
    g.notice_send = sends;
    // Crash handling, pruning of old replays and the sending of leftovers depend on this flag.
    // Without it the first frame sets just the reports folder and the notice's checkbox.
    if (g.first_frame_work) {
      crash::install(r.base);
      g.notice = crash::crash_notice(r.base);
      auto_replay::prune(mp.replays_dir(), mp.remembered.replays.effective());
      if (sends) {
        std::vector<net::ReportFolder> left = net::report::list(r.base);
        std::size_t queued = 0;
        // Picks up reports the player had chosen to send that have no id yet, as when the game
        // ended before the sending did. Reports marked to stay here, or with an id already, are
        // passed over.
        for (auto it = left.rbegin(); it != left.rend(); ++it)
          if (it->facts.upload.choice == net::UploadChoice::Send && !it->facts.upload.id) {
            r.uploader.send(it->path, r.address);
            ++queued;
          }
        if (queued > 0) bug_report::log(fmt::format("sending {} bug report(s) not sent last time", queued));
      }
    }
  }
  // 3. The reports folder (a prepared scene keeps its own).
  if (!scene_bug_base) r.base = bug_base(mp.settings_path);
  // 4. The sending queue's results; what they wrote into the folders
  // shows in the Replays screen's list of reports.
  const auto drained = r.uploader.drain();
  for (const auto& [folder, outcome] : drained) {
    const std::string name = folder.filename().string();
    if (outcome) {
      bug_report::log(fmt::format("bug report {} sent: id {}{}", name, outcome->id,
                                  outcome->known ? " (it was there already)" : ""));
      journal::note(fmt::format("bug report sent: id {}", outcome->id));
    } else {
      bug_report::log(fmt::format("bug report {} not sent: {}", name, outcome.error()));
    }
  }
  // The list is read again only when a result came in, so an ordinary frame does not go to the
  // disk for it.
  if (!drained.empty()) reread_reports();
  // 5. The Replays screen's table of reports sends through the same queue.
  if (replays_ui) {
    replays::ReplaysUi& ui = *replays_ui;
    ui.may_send = sends;
    ui.send_refusal = r.kept_here() == bug_report::BugReporter::KeptHere::Never
                          ? "Options say bug reports are never sent"
                          : fmt::format("No receiver is named: {}", report_send::name_a_receiver);
    if (ui.send_request) {
      if (sends) r.uploader.send(*ui.send_request, r.address);
      // Dropped even when sending is not allowed. Left in place, a refused request would go out by
      // itself as soon as the options changed.
      ui.send_request.reset();
    }
    ui.sending.clear();
    for (const net::ReportFolder& f : ui.reports)
      if (r.uploader.is_sending(f.path)) ui.sending.push_back(f.path);
  }
  // 6. The game log and the journal.
  if (status != g.last_status) {
    bug_report::log(status);
    g.last_status = status;
  }
  // The journal is fed by comparing this frame with the last one, so code that changes the mode,
  // tool, scope or paint need not write to it. In the first frame there is nothing to compare
  // with, and no line is written.
  bug_report::LastSeen now{workplace_name(mode), tool_text(tool), editor.scope.text(), tools.paint_material.value};
  if (g.last_seen) {
    const bug_report::LastSeen& was = *g.last_seen;
    if (now.workplace != was.workplace) journal::note(fmt::format("mode: {}", now.workplace));
    if (now.tool != was.tool) journal::note(fmt::format("tool: {}", now.tool));
    if (now.scope != was.scope) journal::note(fmt::format("editing: {}", now.scope));
    if (now.paint != was.paint) {
      const auto& table = editor.design.materials.materials;
      // The paint may be an index the design's material table no longer has, for example 7 in a
      // table of 5. It is then noted as "#7" instead of being looked up.
      journal::note(now.paint < table.size() ? fmt::format("paint material: {}", table[now.paint].name)
                                             : fmt::format("paint material: #{}", now.paint));
    }
  }
  g.last_seen = std::move(now);
  // 7. The crash context.
  crash::CrashContext context;
  // The design is turned into text only when the editor's revision has moved or there is no text
  // yet. The context is set every frame, and the shared pointer lets it carry the design without
  // copying the text.
  if (g.design_seen != editor.revision || !g.crash_design) {
    g.design_seen = editor.revision;
    g.crash_design = std::make_shared<const std::string>(bug_report::design_json(editor.design));
  }
  context.design = g.crash_design;
  // The same precedence as in bug_capture: replays first, then multiplayer, then the drive. The
  // context starts empty each frame, so a tick or recording from an earlier screen cannot linger
  // in it.
  if (replays_ui->open) {
    context.mode = "replay";
    if (const auto& p = replays_ui->playback) {
      context.map = p->replayer->replay->header.map;
      context.tick = p->tick();
    }
  } else if (multiplayer_active(mp)) {
    context.mode = mp.skirmish ? "skirmish" : "multiplayer";
    if (mp.client && mp.client->session) {
      context.map = mp.client->session->settings.map;
      context.seed = mp.client->session->seed;
      context.tick = mp.client->session->replica.world.tick;
    }
    context.recording = mp.local_recording();
  } else if (mode == Mode::Drive && drive) {
    context.mode = "test drive";
    context.map = "proving ground";
    context.seed = drive->world->seed;
    context.tick = drive->world->tick;
    if (drive->tape && !drive->tape->path().empty()) context.recording = drive->tape->path();
  } else {
    context.mode = workplace_name(mode);
  }
  crash::set_context(std::move(context));
  // 8. The delayed request (a prepared scene's) begins in this frame.
  bool scripted = false;
  // With frames at 2, this frame and the next count down to 0, and the one after makes the
  // request. The repaint asked for each time keeps frames coming without any input from the
  // player.
  if (g.delayed_request.armed) {
    if (g.delayed_request.frames > 0) {
      --g.delayed_request.frames;
    } else {
      g.delayed_request.armed = false;
      scripted = true;
    }
    shell.request_repaint();
  }
  // 9. A request. F8 begins at once: the frame shows the screen as the
  // player sees it. A click's request waits a frame: this one shows the
  // menu or window it was clicked in, and the clicked entry's hover text.
  const bool clicked = ui::REPORT_REQUESTED.exchange(false);
  // F8 is not counted while a text field has the keyboard.
  const bool key = !ImGui::GetIO().WantTextInput && shortcuts::counted(shell.input().events(), Key::F8) > 0;
  // Takes and clears the mark a click left in an earlier frame. The mark is cleared even if a
  // report is already under way, so such a click is dropped and does not open a second report
  // later.
  const bool after_click = std::exchange(g.clicked_request, false);
  if (r.stage.idle()) {
    if (key || scripted || after_click) {
      const ImGuiViewport& vp = *ImGui::GetMainViewport();
      Capture c =
          bug_capture(Rect{vp.WorkPos.x, vp.WorkPos.y, vp.WorkPos.x + vp.WorkSize.x, vp.WorkPos.y + vp.WorkSize.y});
      // Taken in the same frame as the capture, before begin(), so that the list of windows
      // belongs to the screen being reported.
      c.windows = visible_windows();
      r.begin(std::move(c), shell);
      g.hover_texts_hidden = after_click;
    } else if (clicked) {
      g.clicked_request = true;
      shell.request_repaint();
    }
  }
  // 10 to 12. Pause, the dialog, resume.
  bug_pause();
  const bug_report::StepResult step = r.step(shell);
  if (step.saved) {
    // Written after the status line was compared above, so this text reaches the game log in the
    // next frame.
    status = fmt::format("Bug report saved in {}", net::report::path_text(*step.saved));
    reread_reports();
  }
  // The step may just have ended the report. This second call lets the playback, match or drive go
  // on in the same frame.
  bug_pause();
  // While a report's window is up the playback's keys wait, so that the
  // Escape that ends the report does not close the playback as well.
  replays_ui->keys_held = !r.stage.idle();
  // 13. The crash notice.
  if (!g.notice.empty()) crash_notice_window(shell);
  // 14. The "Open a bug report" window.
  if (g.open_report_shown) open_report_window();
  // 15. The floating button.
  const bool match = match_shown();
  const bool driving = mode == Mode::Drive && drive && !career.open;
  // Without a screenshot run the button is free to appear. In one it is drawn only for a bug
  // scene, and so stays out of the other pictures.
  const bool scene_allows =
      !screenshot || (screenshot->scene && std::holds_alternative<BugScene>(screenshot->scene->value));
  if (!replays_ui->open && (match || driving) && r.stage.idle() && scene_allows) {
    // Over the view's lower left corner, in the room the display keeps
    // there: just above the crew priorities button, clear of it and of the
    // map scale's label under it (beside it, the button stood on both).
    const ImGuiViewport& vp = *ImGui::GetMainViewport();
    const bool whole = match || !canvas_rect.proper();
    const float left = whole ? vp.WorkPos.x : canvas_rect.x0;
    const float bottom = whole ? vp.WorkPos.y + vp.WorkSize.y : canvas_rect.y1;
    // Uses the box the crew button really had if it was shown, and otherwise works out where it
    // would be, so the bug button keeps its place either way.
    const crew_priorities_ui::ButtonBox crew =
        crew_priorities_ui::button_shown().value_or(crew_priorities_ui::button_box(left, bottom));
    // Four units of gap plus the button's own height: with the crew button's top at 700 and a
    // frame height of 20, this window starts at 676.
    ImGui::SetNextWindowPos(ImVec2(crew.left, crew.top - 4 - ImGui::GetFrameHeight()));
    ImGui::SetNextWindowBgAlpha(0.0f);
    // The window no larger than its button, so that none of it lies over
    // the crew button below and takes its clicks.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.0f, 1.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    const bool shown = ImGui::Begin("##bug_button", nullptr,
                                    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                        ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove);
    // Begin has already read the three values pushed above. Popping them here gives the hover text
    // the ordinary style, and keeps the stack even whether or not the window is shown.
    ImGui::PopStyleVar(3);
    if (shown) {
      // Drawn after this frame's request was read: the click waits for the
      // next frame as any click's request does from there.
      if (ImGui::Button("Report bug (F8)")) {
        g.clicked_request = true;
        shell.request_repaint();
      }
      spots::note("Report bug (F8)");
      ui::widgets::tooltip(
          options_ui::report_hover("Save a replay, a screenshot and your description of what went wrong",
                                   r.report_sending));
    }
    // The toolkit wants End for every Begin of a window, including one that returned false.
    ImGui::End();
  }
}

// ---- The crash notice ---------------------------------------------------------------

void TavroselApp::crash_notice_window(Shell& shell) {
  // Shown in each frame for as long as g.notice holds folders. Nothing is written or sent until
  // Close; then the answer is stored in every folder listed and, if it was yes, the folders join
  // the sending queue.
  BugGlue& g = *bug;
  bug_report::BugReporter& r = g.reporter;
  bool close = false;
  const ImGuiViewport& vp = *ImGui::GetMainViewport();
  // Centred by its known width (reporter.cpp says why).
  ImGui::SetNextWindowPos(ImVec2(vp.WorkPos.x + (vp.WorkSize.x - 540) / 2, vp.WorkPos.y + 80), ImGuiCond_Appearing);
  ImGui::SetNextWindowSize(ImVec2(540, 0), ImGuiCond_Appearing);
  // Opaque: it stands over the screen the game starts on.
  ImGui::SetNextWindowBgAlpha(1.0f);
  if (ImGui::Begin("Tavrosel stopped with an error last time", nullptr,
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 520);
    ImGui::TextUnformatted("A crash report was written on this computer:");
    for (std::size_t i = 0; i < g.notice.size(); ++i) {
      // Each row has buttons with the same labels. The pushed index gives them different ids,
      // without which the toolkit would confuse one row's clicks with another's.
      ImGui::PushID(static_cast<int>(i));
      std::error_code ec;
      fs::path shown = fs::absolute(g.notice[i], ec);
      if (ec) shown = g.notice[i];
      const std::string text = net::report::path_text(shown);
      bug_report::path_line(text);
      if (ImGui::SmallButton("Open folder")) open_folder(shown);
      ImGui::SameLine();
      if (ImGui::SmallButton("Copy path")) shell.set_clipboard(text);
      ImGui::PopID();
    }
    ImGui::Dummy(ImVec2(0, 4));
    if (r.sends()) {
      ImGui::Checkbox("Send the report", &g.notice_send);
      ImGui::SameLine();
      bug_report::wrapped_line(fmt::format("to {}, when you close this notice.", r.address));
      ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
      bug_report::wrapped_line(
          "It holds the error, the session's replay, the designer's design and journal, the game's last messages, your "
          "settings and a line about your system (game version, operating system).");
      ImGui::PopStyleColor();
    } else if (r.kept_here() == bug_report::BugReporter::KeptHere::NoReceiver) {
      bug_report::wrapped_line(fmt::format(
          "No receiver is named: zip its folder and send it to the developer by hand, with a word on what you were "
          "doing; or {}, and send it from Replays, Bug reports.",
          report_send::name_a_receiver));
    } else {
      bug_report::wrapped_line(
          "Options say bug reports are never sent: zip its folder and send it to the developer by hand, with a word on "
          "what you were doing.");
    }
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    bug_report::wrapped_line("Nothing has been sent yet. This notice shows once.");
    ImGui::PopStyleColor();
    close = ImGui::Button("Close");
    spots::note("Close");
    ImGui::PopTextWrapPos();
  }
  ImGui::End();
  if (!close) return;
  // The right to send is asked for again, because the checkbox is hidden when sending is off but
  // its value stays: a tick from the first frame must not outlive a change of the options.
  const bool send = g.notice_send && r.sends();
  const net::UploadChoice answer = send ? net::UploadChoice::Send : net::UploadChoice::Local;
  // The list is taken out before the folders are handled, and clearing it leaves the member surely
  // empty after the move. bug_frame tests exactly that, so the notice does not come back even if a
  // folder below fails.
  const std::vector<fs::path> folders = std::move(g.notice);
  g.notice.clear();
  for (const fs::path& f : folders) {
    auto opened = net::ReportFolder::open(f);
    if (!opened) {
      bug_report::log(fmt::format("crash report {}: {}", net::report::path_text(f), opened.error()));
      continue;
    }
    // The answer is written to the folder before anything is queued, and only if it differs from
    // the one there. If writing fails, the folder is skipped, so none is sent whose stored choice
    // does not say so. The other folders go on.
    if (opened->facts.upload.choice != answer) {
      net::ReportFacts facts = opened->facts;
      facts.upload.choice = answer;
      if (auto w = opened->rewrite(std::move(facts)); !w) {
        bug_report::log(fmt::format("crash report {}: {}", net::report::path_text(f), w.error()));
        continue;
      }
    }
    if (send) r.uploader.send(f, r.address);
  }
  reread_reports();
}

void TavroselApp::reread_reports() {
  // A screen never opened has no folder yet; it reads its list when it opens.
  if (replays_ui && !replays_ui->library.dir.empty()) replays_ui->refresh_reports();
}

// ---- Opening a report's designs -------------------------------------------------------

void TavroselApp::show_open_report() {
  BugGlue& g = *bug;
  // bug_base is worked out afresh unless a scene has set a folder of its own, the same rule as in
  // bug_frame.
  const fs::path base = scene_bug_base ? g.reporter.base : bug_base(mp.settings_path);
  g.open_report.folders.clear();
  for (net::ReportFolder& f : net::report::list(base)) {
    std::error_code ec;
    // A folder is offered if it has design.json or, failing that, a history folder. The history is
    // not opened here, so an offered report may still turn out to have no design files.
    const bool design = fs::is_regular_file(f.path / "design.json", ec);
    const bool history = !design && fs::is_directory(f.path / "history", ec);
    if (design || history) g.open_report.folders.push_back(std::move(f));
  }
  g.open_report_shown = true;
  g.open_report.error.reset();
}

// The design is read and parsed in full before the editor is touched, so a file that is missing or
// damaged leaves the present design as it was. The error names the path and is returned for the
// caller to show.
sim::Result<void> TavroselApp::load_report_design(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(fmt::format("cannot read {}: {}", net::report::path_text(path), std::strerror(errno)));
  std::stringstream text;
  text << in.rdbuf();
  auto design = sim::Blueprint::from_json(text.str());
  if (!design) return std::unexpected(fmt::format("{}: {}", net::report::path_text(path), design.error()));
  replace_design(std::move(*design));
  journal::note(fmt::format("opened bug report design {}", net::report::path_text(path)));
  // Here, so that a scene that loads a report's design leaves the status
  // line as the window's buttons do.
  status = fmt::format("Loaded {} from a bug report", net::report::path_text(path));
  return {};
}

void TavroselApp::open_report_window() {
  // The buttons only note what was asked, in picked and step, and the work is done after the
  // window has ended. Replacing o.chosen while the list of its files is still being drawn would
  // pull it away from under the reference held there.
  BugGlue& g = *bug;
  bug_report::OpenReport& o = g.open_report;
  std::optional<std::pair<fs::path, std::vector<fs::path>>> picked;
  std::optional<std::size_t> step;
  bool open = true;
  ImGui::SetNextWindowSize(ImVec2(520, 0), ImGuiCond_FirstUseEver);
  // Opaque: it stands over the designer.
  ImGui::SetNextWindowBgAlpha(1.0f);
  if (ImGui::Begin("Open a bug report", &open, ImGuiWindowFlags_NoCollapse)) {
    if (o.folders.empty()) ImGui::TextUnformatted("No bug report with a design in bug-reports yet.");
    // Eight units and 26 for each row, up to 220: three reports take 86, while nine would need 242
    // and scroll within 220.
    ImGui::BeginChild("##open_report_list", ImVec2(0, std::min(220.0f, 8.0f + 26.0f * o.folders.size())));
    for (std::size_t i = 0; i < o.folders.size(); ++i) {
      const net::ReportFolder& f = o.folders[i];
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::SmallButton("Load")) {
        std::vector<fs::path> files = bug_report::report_design_files(f.path);
        // The last file is the newest, design.json when there is one. With no files this is 0,
        // which the size check at the end refuses, so the report is chosen but nothing is loaded.
        const std::size_t last = files.empty() ? 0 : files.size() - 1;
        picked = std::pair{f.path, std::move(files)};
        step = last;
      }
      ui::widgets::tooltip(net::report::path_text(f.path));
      ImGui::SameLine();
      const std::string& stamp = f.facts.reported_utc;
      // Joins the ten characters of the date and the five of the time, leaving out the one between
      // them as well as the seconds. A stamp shorter than 16 characters is shown as it is, which
      // keeps substr within range.
      const std::string date = stamp.size() >= 16 ? stamp.substr(0, 10) + " " + stamp.substr(11, 5) + " UTC" : stamp;
      ImGui::TextUnformatted(date.c_str());
      ImGui::SameLine();
      // A title too long for the row is cut with an ellipsis (all of it
      // in its hover text), so that the mode stays in view.
      const std::string title = f.title();
      // The room is what remains of the row after the mode's text and two gaps between items.
      const float room = ImGui::GetContentRegionAvail().x - ImGui::CalcTextSize(f.facts.mode.c_str()).x -
                         2 * ImGui::GetStyle().ItemSpacing.x;
      std::string shown_title = title;
      if (ImGui::CalcTextSize(shown_title.c_str()).x > room) {
        // Shortens the title by whole UTF-8 characters. For a last character of bytes E2 82 AC,
        // the first pop takes AC, the inner loop takes the continuation byte 82, and the last test
        // takes the lead byte E2. Stopping between them would leave a broken character before the
        // dots. If even the dots do not fit, the loop ends with the title empty.
        while (!shown_title.empty() && ImGui::CalcTextSize((shown_title + "...").c_str()).x > room) {
          shown_title.pop_back();
          while (!shown_title.empty() && (static_cast<unsigned char>(shown_title.back()) & 0xC0) == 0x80)
            shown_title.pop_back();
          if (!shown_title.empty() && static_cast<unsigned char>(shown_title.back()) >= 0xC0) shown_title.pop_back();
        }
        shown_title += "...";
      }
      ImGui::TextUnformatted(shown_title.c_str());
      if (shown_title != title) ui::widgets::tooltip(title);
      ImGui::SameLine();
      ImGui::TextDisabled("%s", f.facts.mode.c_str());
      ImGui::PopID();
    }
    ImGui::EndChild();
    if (o.chosen) {
      ImGui::Separator();
      ui::widgets::strong_text(o.chosen->first.filename().string(), faces.strong);
      const std::vector<fs::path>& files = o.chosen->second;
      // Besides greying the button, this keeps the unsigned index from wrapping below 0. The test
      // before "Newer >" likewise keeps it from passing the last file.
      ImGui::BeginDisabled(o.index == 0);
      if (ImGui::Button("< Older")) step = o.index - 1;
      ImGui::EndDisabled();
      ImGui::SameLine();
      std::string shown;
      if (o.index < files.size()) {
        std::error_code ec;
        // Shown relative to the report's folder with forward slashes, as in "history/00.json",
        // which is how the hint below names the files.
        shown = fs::relative(files[o.index], o.chosen->first, ec).generic_string();
      }
      ImGui::Text("%s", fmt::format("{} of {}: {}", o.index + 1, files.size(), shown).c_str());
      ImGui::SameLine();
      ImGui::BeginDisabled(o.index + 1 >= files.size());
      if (ImGui::Button("Newer >")) step = o.index + 1;
      ImGui::EndDisabled();
      ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
      bug_report::wrapped_line(
          "history/00.json is the oldest undo state; design.json is the design at the report. Each is loaded as one "
          "undo step.");
      ImGui::PopStyleColor();
    }
    // The message stays until a design loads or the window is opened anew through
    // show_open_report.
    if (o.error) ImGui::TextColored(ImVec4(1.0f, 110 / 255.0f, 100 / 255.0f, 1.0f), "%s", o.error->c_str());
  }
  ImGui::End();
  if (picked) {
    o.chosen = std::move(picked);
    // The Load button sets step together with picked, so there is a value to read here.
    o.index = *step;
  }
  // Load, Older and Newer all end in this one place. After Older or Newer the index moves only if
  // the file loaded, so on failure the window still names the design the editor holds and shows
  // the error beneath it.
  if (o.chosen && step && *step < o.chosen->second.size()) {
    const fs::path file = o.chosen->second[*step];
    if (auto loaded = load_report_design(file); loaded) {
      o.index = *step;
      o.error.reset();
    } else {
      o.error = loaded.error();
    }
  }
  // Begin clears open when the player closes the window; storing it here is what keeps the window
  // from being drawn in the next frame.
  g.open_report_shown = open;
}

}  // namespace client::app
