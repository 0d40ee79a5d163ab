// The Replays screen's state: opening the list and recordings, keeping and
// deleting, the "Open a file:" text, and the list's texts.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <unistd.h>

#include <fstream>
#include <algorithm>
#include <functional>
#include <numbers>
#include <thread>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/multiplayer/mp_scenes.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/platform/fonts.hpp"
#include "client/platform/input.hpp"
#include "client/platform/shell.hpp"
#include "client/platform/spots.hpp"
#include "client/ui/hud_layout.hpp"
#include "client/drive/drive_state.hpp"
#include "client/range/hit_preview.hpp"
#include "client/replays/replay_ui.hpp"
#include "client/replays/replay_scenes.hpp"
#include "client/replays/replays_ui.hpp"
#include "client/ui/perf.hpp"
#include "net/replay/replay.hpp"
#include "sim/world/world.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "tests/client/replays/replay_fixtures.hpp"

namespace client {
namespace replays_ui_test {

namespace fs = std::filesystem;
using replays::ReplaysUi;

struct UiFolder {
  fs::path root = fs::temp_directory_path() / fmt::format("tavrosel-replays-ui-{}", ::getpid());
  fs::path dir = root / "replays";
  UiFolder() {
    fs::remove_all(root);
    fs::create_directories(dir);
  }
  ~UiFolder() { fs::remove_all(root); }
};

// Frames of the list screen in a window "list" without decoration of that
// size at the screen's corner, each drawing `after` over it.
void list_frames(HeadlessShell& shell, ReplaysUi& ui, Multiplayer& mp, int frames, ImVec2 size,
                 const std::function<void()>& after = {}) {
  for (int i = 0; i < frames; ++i)
    shell.pass(1.0f / 60.0f, [&](Shell&) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(size);
      ImGui::Begin("list", nullptr, ImGuiWindowFlags_NoDecoration);
      replay_ui::list_screen(ui, mp, fonts::Faces{});
      ImGui::End();
      if (after) after();
    });
}

TEST(ReplaysUi, WatchKeepDeleteAndOpenText) {
  UiFolder f;
  const fs::path rec = f.dir / "2024-05-01T12-34-56Z-proving-ground.tvr";
  ASSERT_TRUE(replay_fixtures::write_drive(rec, {.ticks = 300, .end = true, .log_every = 0}));
  std::ofstream(f.dir / "junk.tvr") << "not a recording";
  ReplaysUi ui;
  ui.show_list(f.dir);
  EXPECT_TRUE(ui.open && ui.loaded);
  ASSERT_EQ(ui.library.listings.size(), 2u);
  EXPECT_TRUE(ui.reports.empty());

  ui.watch(f.dir / "junk.tvr");
  EXPECT_FALSE(ui.playback.has_value());
  ASSERT_TRUE(ui.message.has_value());
  EXPECT_TRUE(ui.message_is_error);
  EXPECT_TRUE(ui.message->starts_with(fmt::format("Cannot open {}: cannot read the recording: ", (f.dir / "junk.tvr").string())))
      << *ui.message;
  ui.watch(rec);
  ASSERT_TRUE(ui.playback.has_value());
  EXPECT_FALSE(ui.message.has_value());
  ui.show_list(f.dir);
  EXPECT_FALSE(ui.playback.has_value());

  EXPECT_EQ(ui.resolve_open("  \"" + rec.string() + "\" "), rec);
  EXPECT_EQ(ui.resolve_open("2024-05-01T12-34-56Z-proving-ground"), rec);
  EXPECT_EQ(ui.resolve_open("nothing"), fs::path("nothing"));
  EXPECT_EQ(ui.resolve_open("   "), fs::path());

  ui.check(rec);
  ui.keep(rec);
  EXPECT_EQ(*ui.message, fmt::format("Kept for good: {}", (f.dir / "kept" / rec.filename()).string()));
  EXPECT_FALSE(ui.message_is_error);
  EXPECT_TRUE(fs::exists(f.dir / "kept" / rec.filename()));
  EXPECT_EQ(ui.library.listings.size(), 2u);
  EXPECT_EQ(ui.resolve_open(rec.filename().string()), f.dir / "kept" / rec.filename());

  ui.check(f.dir / "junk.tvr");
  ASSERT_EQ(ui.verifications.size(), 2u);
  ui.remove(f.dir / "junk.tvr");
  EXPECT_EQ(*ui.message, fmt::format("Deleted {}", (f.dir / "junk.tvr").string()));
  EXPECT_EQ(ui.verifications.size(), 1u);
  EXPECT_EQ(ui.library.listings.size(), 1u);
  ui.remove(f.dir / "junk.tvr");
  EXPECT_TRUE(ui.message_is_error);
  EXPECT_TRUE(ui.message->starts_with("Cannot delete ")) << *ui.message;
}

TEST(ReplaysUi, WatchingABugReportStartsTenSecondsBeforeIt) {
  UiFolder f;
  const fs::path reports = f.root / "bug-reports";
  const auto report_in = [&](const std::string& name, std::uint64_t tick, bool replay) {
    const fs::path dir = reports / name;
    fs::create_directories(dir);
    net::ReportFacts facts("skirmish");
    facts.description = "  The gun fired twice\nmore";
    facts.tick = tick;
    facts.map = "proving ground";
    facts.camera_vehicle = net::VehicleFact{0, "Ann", ""};
    const auto json = facts.to_json();
    EXPECT_TRUE(json.has_value());
    std::ofstream(dir / "report.json") << *json;
    if (replay) {
      EXPECT_TRUE(replay_fixtures::write_drive(dir / "replay.tvr", {.ticks = 1200, .end = true, .log_every = 0}));
    }
    return dir;
  };
  const fs::path with = report_in("2024-05-01T12-00-00Z-gun", 900, true);
  const fs::path early = report_in("2024-05-01T12-00-01Z-early", 300, true);
  const fs::path without = report_in("2024-05-01T12-00-02Z-none", 900, false);
  ReplaysUi ui;
  ui.show_list(f.dir);
  ASSERT_EQ(ui.reports.size(), 3u);

  ui.watch_report(without);
  EXPECT_FALSE(ui.playback.has_value());
  EXPECT_EQ(ui.message, "This report has no replay (skirmish): open its folder to read it.");
  ui.watch_report(f.root / "missing");
  EXPECT_TRUE(ui.message->starts_with("Cannot open the report: ")) << *ui.message;

  ui.watch_report(with);
  ASSERT_TRUE(ui.playback.has_value());
  ASSERT_TRUE(ui.watched_report.has_value());
  replays::Playback& p = *ui.playback;
  EXPECT_FALSE(p.playing);
  ASSERT_TRUE(p.seek.has_value());
  EXPECT_EQ(p.seek->target, 300u);
  const auto report = std::find_if(p.markers.begin(), p.markers.end(),
                                   [](const replays::Marker& m) { return m.kind == replays::MarkerKind::Report; });
  ASSERT_NE(report, p.markers.end());
  EXPECT_EQ(report->text, "Bug report: The gun fired twice");
  EXPECT_EQ(report->tick, 900u);
  EXPECT_TRUE(std::is_sorted(p.markers.begin(), p.markers.end(),
                             [](const replays::Marker& a, const replays::Marker& b) { return a.tick < b.tick; }));
  ui.watch_report(early);
  EXPECT_EQ(ui.playback->tick(), 0u);
  EXPECT_FALSE(ui.playback->seek.has_value());
}

// A click on the timeline that starts the play or a seek asks for the next
// frame at once, as the keys do: otherwise a window with nothing else to
// draw waits for its next event, up to a second, before the play or the
// catch-up goes on.
TEST(ReplaysUi, TheTimelinesClicksAskForTheNextFrameAtOnce) {
  UiFolder f;
  const fs::path rec = f.dir / "2024-05-01T12-34-56Z-proving-ground.tvr";
  ASSERT_TRUE(replay_fixtures::write_drive(rec, {.ticks = 1200, .end = true, .log_every = 0}));
  ReplaysUi ui;
  ui.show_list(f.dir);
  ui.watch(rec);
  ASSERT_TRUE(ui.playback.has_value());
  Multiplayer mp(remembered::Remembered{}, f.root / "settings.json", true);
  HeadlessShell shell(1360, 820);
  spots::record(true);
  double time = 0;
  const auto frame = [&](const std::vector<InputEvent>& events) {
    shell.repaint_requested = false;
    shell.pass(time, 1.0f / 60.0f, events, [&](Shell& s) { replay_ui::show(s, ui, mp, fonts::Faces{}); });
    time += 1.0 / 60.0;
  };
  const auto space = [&] {
    KeyEvent k;
    k.key = Key::Space;
    k.physical = Key::Space;
    k.down = true;
    frame({k});
    k.down = false;
    frame({k});
  };
  // Moved to, pressed and released, where the button acts.
  const auto click = [&](std::string_view label) {
    const auto spot = spots::find(label);
    if (!spot) return false;
    const ImVec2 c = spot->centre();
    frame({PointerMove{c.x, c.y}, ButtonEvent{Button::Primary, true, {}}});
    frame({ButtonEvent{Button::Primary, false, {}}});
    // The press waits a frame for the move, the release for the press.
    while (shell.input().backlog()) frame({});
    return true;
  };
  for (int i = 0; i < 3; ++i) frame({});
  space();
  frame({});
  replays::Playback& p = *ui.playback;
  ASSERT_FALSE(p.playing);
  EXPECT_FALSE(shell.repaint_requested);  // paused, nothing to draw

  ASSERT_TRUE(click("Play button"));
  EXPECT_TRUE(p.playing);
  EXPECT_TRUE(shell.repaint_requested);

  space();
  frame({});
  ASSERT_FALSE(p.playing);
  ASSERT_TRUE(click(">|"));
  ASSERT_TRUE(p.seek.has_value());
  EXPECT_EQ(p.seek->target, p.last_tick);
  EXPECT_TRUE(shell.repaint_requested);

  // The speeds' hover text stands above the row, clear of the time beside
  // them that a player choosing a speed reads.
  const auto speed = spots::find("\u00d72");
  ASSERT_TRUE(speed);
  frame({PointerMove{speed->centre().x, speed->centre().y}});
  frame({});
  ASSERT_TRUE(spots::last_tip());
  EXPECT_TRUE(spots::last_tip()->ends_with(" change the speed")) << *spots::last_tip();
  const ImGuiWindow* tip = nullptr;
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip)) tip = w;
  ASSERT_NE(tip, nullptr);
  EXPECT_LE(tip->Pos.y + tip->Size.y, speed->min.y);  // the time stands on the speeds' row
  spots::record(false);
}

// A recording watched as one side saw it under fog keeps the enemy's
// secrets: its battle log and feed lines about the enemy's racks and
// stores and its hit card's crew and racks are left out, what its outside showed stays; watched as
// everything, all of it is shown. (The card takes its one-line form beside
// the replay's panels: the picture it would draw is asked of the preview.)
TEST(ReplaysUi, UnderFogASidesViewKeepsTheEnemysInsideOutOfTheLogAndTheHitCard) {
  UiFolder f;
  const fs::path rec = f.dir / "2024-05-01T12-34-56Z-proving-ground.tvr";
  ASSERT_TRUE(replay_fixtures::write_drive(rec, {.ticks = 600, .end = true, .log_every = 0}));
  Multiplayer mp(remembered::Remembered{}, f.root / "settings.json", true);
  struct Seen {
    std::string said;
    std::optional<bool> outside;  // the hit card's picture, when there is one
  };
  const auto watched = [&](std::optional<std::uint8_t> side) {
    Seen seen;
    ReplaysUi ui;
    ui.show_list(f.dir);
    ui.watch(rec);
    if (!ui.playback) return seen;
    replays::Playback& p = *ui.playback;
    p.playing = false;
    sim::World& w = p.replayer->world;
    const auto hulk = std::find_if(w.units.begin(), w.units.end(), [](const sim::Unit& u) { return u.name == "Target hulk"; });
    if (hulk == w.units.end() || w.units[0].team == hulk->team) return seen;
    const auto target = static_cast<std::uint64_t>(hulk - w.units.begin());
    w.vision = sim::Vision{};
    w.vision->teams.push_back(sim::TeamVision{w.units[0].team, {static_cast<std::uint32_t>(target)}, {}});
    w.vision->teams.push_back(sim::TeamVision{hulk->team, {}, {}});
    w.log.push_back({w.time, "Target hulk: propellant burning in rack 'right rack'"});
    w.log.push_back({w.time, "Target hulk: track broken"});
    sim::HitReport r;
    r.shooter = 0;
    r.target = target;
    r.design = hulk->vehicle.name;
    r.shell = "75 mm AP";
    r.time = w.time;
    r.tick = w.tick;
    r.parts = {{sim::Part{sim::Part::Rack{0}}, "rack 'right rack'", 0.5, true, std::nullopt},
               {sim::Part{sim::Part::Track{0}}, "track 1", 0.2, false, std::nullopt}};
    sim::hit_report::CrewHarm harm;
    harm.killed = true;
    r.crew = {harm};
    w.reports.push_back(r);
    // The match's own notices reach the feed: one about the enemy's stores, one about no unit.
    p.markers.push_back({"Target hulk: stranded or out of ammunition, abandoned by its crew", p.tick(), replays::MarkerKind::Log});
    p.markers.push_back({"Somebody joined", p.tick(), replays::MarkerKind::Joined});
    p.team_view = side;
    p.chosen = 0;
    HeadlessShell shell(1360, 820);
    for (int i = 0; i < 3; ++i) shell.pass(1.0f / 60.0f, [&](Shell& s) { replay_ui::show(s, ui, mp, fonts::Faces{}); });
    // Every text of the frame as one, however its lines were broken.
    for (const drawn_text::Run& run : drawn_text::runs())
      for (const char ch : run.text + " ")
        if (ch != ' ' || (!seen.said.empty() && seen.said.back() != ' ')) seen.said += ch;
    if (p.drive && p.drive->preview && p.drive->preview->current) {
      seen.outside = p.drive->preview->current->outside;
      for (const hit_preview::CaptionLine& l : hit_preview::caption_lines(*p.drive->preview->current, 4))
        seen.said += " " + l.text;
    }
    return seen;
  };
  const Seen own = watched(std::uint8_t{0});
  EXPECT_EQ(own.outside, std::optional<bool>(true));
  EXPECT_NE(own.said.find("Target hulk: track broken"), std::string::npos) << own.said;
  EXPECT_NE(own.said.find("track 1 damaged"), std::string::npos);
  EXPECT_EQ(own.said.find("propellant burning"), std::string::npos);
  EXPECT_EQ(own.said.find("crew killed"), std::string::npos);
  EXPECT_EQ(own.said.find("right rack' destroyed"), std::string::npos);
  EXPECT_EQ(own.said.find("stranded or out of ammunition"), std::string::npos);
  EXPECT_NE(own.said.find("Somebody joined"), std::string::npos);

  const Seen everything = watched(std::nullopt);
  EXPECT_EQ(everything.outside, std::optional<bool>(false));
  EXPECT_NE(everything.said.find("Target hulk: propellant burning in rack 'right rack'"), std::string::npos)
      << everything.said;
  EXPECT_NE(everything.said.find("1 crew killed"), std::string::npos);
  EXPECT_NE(everything.said.find("right rack' destroyed"), std::string::npos);
  EXPECT_NE(everything.said.find("Target hulk: stranded or out of ammunition, abandoned by its crew"), std::string::npos);
}

// Every enemy off the view is pointed at from the view's edge, whatever
// plates and pointers stand along that edge: a two-team match of twin gun
// carriers watched mid-match, following a vehicle with its plates and the
// score line over the top edge; one enemy 400 m straight north under the
// score line and another 150 m away all the way round, at both window sizes
// and every density of the display. Each pointer reads its distance in the
// enemies' red. Where the nearer one came up under the score line, the
// farther was left out.
TEST(ReplaysUi, EveryEnemyOffTheViewIsPointedAt) {
  UiFolder f;
  net::MatchSettings s;
  s.map = "Crossroads";
  s.mode = net::Mode::Teams;
  s.time_limit_s = 150;
  s.score_limit = 0;
  s.bots = 3;
  s.bot_skill = sim::AiSkill::Hard;
  const std::string host(replay_scenes::host_name);
  const auto recorded = replay_scenes::record(f.dir, s, {{host, 0}, {"Bot 1", 1}, {"Bot 2", 0}, {"Bot 3", 1}}, 11, 4200);
  ASSERT_TRUE(recorded.has_value());
  Multiplayer mp(remembered::Remembered{}, f.root / "settings.json", true);
  ReplaysUi ui;
  ui.show_list(f.dir);
  ui.watch(*recorded);
  ASSERT_TRUE(ui.playback);
  replays::Playback& p = *ui.playback;
  p.seek_to(4000);
  while (p.seek) p.update(0.0, 100'000'000);
  p.playing = false;
  ui.zoom = 5.0;
  sim::World& w = p.replayer->world;
  // The followed vehicle and two enemies still fighting; the rest of its
  // side far away, where no pointer shows them.
  std::optional<std::size_t> own;
  std::vector<std::size_t> enemies;
  for (std::size_t i = 0; i < w.units.size() && !own; ++i) {
    enemies.clear();
    for (std::size_t j = 0; j < w.units.size(); ++j)
      if (!w.units[i].is_knocked_out() && !w.units[j].is_knocked_out() && w.units[i].team != w.units[j].team)
        enemies.push_back(j);
    if (enemies.size() >= 2) own = i;
  }
  ASSERT_TRUE(own);
  p.chosen = *own;
  p.camera = replays::CameraMode::Chosen;
  const sim::Vec2 from = w.units[*own].com();
  const auto place = [&](std::size_t unit, sim::Vec2 at) { w.units[unit].pose.pos = w.units[unit].pose.pos + (at - w.units[unit].com()); };
  for (std::size_t i = 0; i < w.units.size(); ++i)
    if (i != *own && w.units[i].team == w.units[*own].team) place(i, from + sim::Vec2{0, -3000});
  place(enemies[1], from + sim::Vec2{0, 400});
  constexpr ImU32 enemy_red = IM_COL32(235, 110, 95, 255);
  for (const auto& [width, height] : {std::pair{1360, 820}, std::pair{1024, 640}})
    for (const hud_layout::Density density :
         {hud_layout::Density::Compact, hud_layout::Density::Full, hud_layout::Density::Off}) {
      HeadlessShell shell(width, height);
      mp.remembered.hud = density;
      for (int step = 0; step < 72; ++step) {
        const double angle = step * std::numbers::pi / 36;
        place(enemies[0], from + sim::Vec2{150 * std::cos(angle), 150 * std::sin(angle)});
        for (int i = 0; i < 2; ++i) shell.pass(1.0f / 60.0f, [&](Shell& sh) { replay_ui::show(sh, ui, mp, fonts::Faces{}); });
        const std::vector<drawn_text::Run> runs = drawn_text::runs();
        for (const std::string distance : {"150 m", "400 m"})
          EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), [&](const drawn_text::Run& r) {
            return r.text == distance && r.colour == enemy_red;
          })) << distance << " at " << width << "x" << height << ", density " << static_cast<int>(density) << ", the other "
              << step * 5 << " degrees round";
      }
    }
}

// The replay scenes' made-up matches are hosted by the player whom the
// multiplayer scenes show, under the game name those scenes give it.
TEST(ReplayScenes, TheHostIsTheMultiplayerScenesPlayer) {
  UiFolder f;
  net::MatchSettings s;
  s.time_limit_s = 1;
  s.score_limit = 0;
  const auto recorded =
      replay_scenes::record(f.dir, s, {{std::string(replay_scenes::host_name), 0}, {"Bot 1", 1}}, 4, 30);
  ASSERT_TRUE(recorded.has_value());
  const auto whole = net::replay::Replay::open(*recorded);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->header.server_name, fmt::format("{}'s game", mp_scenes::host_name));
  ASSERT_EQ(whole->header.players.size(), 2u);
  EXPECT_EQ(whole->header.players[0].name, mp_scenes::host_name);
  EXPECT_FALSE(whole->header.players[0].bot);
  EXPECT_TRUE(whole->header.players[1].bot);
}

TEST(ReplaysUi, ListTexts) {
  using P = net::replay::PlayerEntry;
  const net::MatchSettings match;
  EXPECT_EQ(replays::players_text(match, {}), "nobody");
  EXPECT_EQ(replays::players_text(match, {P{1, "Ann", 0, false}, P{2, "Bot 1", 1, true}}), "Ann + 1 bot");
  EXPECT_EQ(replays::players_text(match, {P{1, "B1", 0, true}, P{2, "B2", 1, true}}), "2 bots");
  // A player who left and joined again (a new id, the same name) is named once.
  const std::vector<P> rejoined{P{1, "Player", 0, false}, P{2, "Joiner", 1, false}, P{3, "Joiner", 1, false}};
  EXPECT_EQ(replays::players_text(match, rejoined), "Player, Joiner");
  EXPECT_EQ(replays::players_tip(match, rejoined), "Player\nJoiner");
  EXPECT_EQ(replays::players_tip(match, {P{1, "Ann", 0, false}, P{2, "B", 1, true}}), "Ann\nB (bot)");
  // A test drive's computer-driven vehicles are its targets, in the list
  // as in the playback's lines.
  net::MatchSettings drive;
  drive.map = "proving ground";
  const std::vector<P> driven{P{1, "Ann", 0, false}, P{2, "Target 1", 1, true}, P{3, "Target 2", 1, true}};
  EXPECT_EQ(replays::players_text(drive, driven), "Ann + 2 targets");
  EXPECT_EQ(replays::players_tip(drive, driven), "Ann\nTarget 1 (target)\nTarget 2 (target)");
  net::MatchSettings s;
  s.map = "proving ground";
  s.fog = true;
  EXPECT_EQ(replays::mode_text(s), "test drive");
  s.map = "Crossroads";
  s.mode = net::Mode::WaveDefence;
  EXPECT_EQ(replays::mode_text(s), "wave defence, fog");
  // A career mission by its name, whatever mode the server played it in;
  // one this game does not know by its id alone.
  s.mode = net::Mode::Teams;
  s.career = net::CareerMatch{"m01"};
  EXPECT_EQ(replays::mode_text(s), "career m01: First contact, fog");
  s.fog = false;
  s.career = net::CareerMatch{"m99"};
  EXPECT_EQ(replays::mode_text(s), "career m99");
  // The playback names a mission under its map as the list does; its fog
  // has a line of its own.
  net::replay::Header h;
  h.settings = s;
  h.settings.map = "Crossroads";
  h.settings.career = net::CareerMatch{"m01"};
  h.settings.fog = true;
  const std::vector<std::string> lines = replays::match_lines(h);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Map: Crossroads");
  EXPECT_EQ(lines[1], "Mode: career m01: First contact");
  EXPECT_EQ(std::ranges::count(lines, std::string("Fog of war: each side sees only what its vehicles see")), 1);
  using V = replays::Verdict;
  EXPECT_EQ(replays::verdict_short(V{V::Agrees{10, 1, true}}), "OK");
  EXPECT_EQ(replays::verdict_short(V{V::Agrees{10, 1, false}}), "OK so far");
  EXPECT_EQ(replays::verdict_short(V{V::Differs{"x", 1200}}), "Differs at 0:20");
  EXPECT_EQ(replays::verdict_short(V{V::Unreadable{"x"}}), "Unreadable");
}

// A list narrower than its columns scrolls sideways: the result keeps room
// for its words instead of standing a letter a line.
TEST(ReplaysUi, ANarrowListScrollsSidewaysRatherThanBreakTheResult) {
  UiFolder f;
  ASSERT_TRUE(replay_fixtures::write_drive(f.dir / "2024-05-01T12-34-56Z-proving-ground.tvr",
                                           {.ticks = 120, .end = false, .log_every = 0}));
  ReplaysUi ui;
  ui.show_list(f.dir);
  ASSERT_EQ(ui.library.listings.size(), 1u);
  Multiplayer mp(remembered::Remembered{}, f.root / "settings.json", true);
  HeadlessShell shell(1024, 640);
  list_frames(shell, ui, mp, 3, ImVec2(640, 600));
  EXPECT_TRUE(drawn_text::find("unfinished:"));
  const ImGuiWindow* list = ImGui::FindWindowByName("list");
  ASSERT_NE(list, nullptr);
  bool scrolls = false;
  for (const ImGuiWindow* w : GImGui->Windows) scrolls = scrolls || (w->ParentWindow == list && w->ScrollMax.x > 0);
  EXPECT_TRUE(scrolls);
}

// At the smallest window the usage text offers, the list's long texts
// (a result of four lines' worth, a recording of another version, a wave
// defence with fog) and a running check still leave every row's buttons
// and its Check cell on the screen: the result gives way first, then the
// other texts that wrap, none of them inside a word, and the list does not
// scroll sideways.
TEST(ReplaysUi, AtTheSmallestWindowTheButtonsAndTheCheckStayOnTheScreen) {
  UiFolder f;
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(replay_fixtures::write_drive(f.dir / fmt::format("2024-05-0{}T12-34-56Z-crossroads.tvr", i + 1),
                                             {.ticks = 60, .end = true, .log_every = 0}));
  ReplaysUi ui;
  ui.show_list(f.dir);
  ASSERT_EQ(ui.library.listings.size(), 4u);
  using P = net::replay::PlayerEntry;
  constexpr const char* outcomes[] = {"Ended before the objective was decided (ended by the host)",
                                      "Team 2 wins 3 to 1 (time limit reached)",
                                      "unfinished: the recording stops before the end",
                                      "Bot 1 wins with 1 kill (time limit reached)"};
  for (std::size_t i = 0; i < 4; ++i) {
    auto* s = std::get_if<replays::Summary>(&ui.library.listings[i].summary);
    ASSERT_NE(s, nullptr);
    s->settings.map = "Crossroads";
    s->settings.mode = i == 0 ? net::Mode::WaveDefence : net::Mode::Teams;
    s->settings.fog = i == 0;
    s->players = {P{1, "Irena", 0, false}, P{2, "Bot 1", 1, true}, P{3, "Bot 2", 0, true}, P{4, "Bot 3", 1, true}};
    s->outcome = outcomes[i];
    s->same_sim = i != 3;
    s->game_version = "0.0.9";
  }
  ui.check(ui.library.listings[3].path);  // its progress bar, 110 points wide
  Multiplayer mp(remembered::Remembered{}, f.root / "settings.json", true);
  HeadlessShell shell(1024, 640);
  spots::record(true);
  // With the frame-time read-out on in the window's bottom right corner,
  // which covered the last row's buttons.
  const perf::PerfMode mode = perf::MODE;
  perf::MODE = perf::PerfMode::Fps;
  perf::IN_HUD = false;
  list_frames(shell, ui, mp, 6, ImVec2(1024, 640));
  const float read_out = perf::corner_height();
  perf::MODE = mode;
  ASSERT_GT(read_out, 0.0f);
  const ImGuiWindow* list = ImGui::FindWindowByName("list");
  ASSERT_NE(list, nullptr);
  for (const ImGuiWindow* w : GImGui->Windows)
    if (w->ParentWindow == list) {
      EXPECT_LE(w->Pos.y + w->Size.y, 640.0f - read_out) << w->Name;
    }
  const float right = list->Pos.x + list->Size.x;
  for (const replays::Listing& l : ui.library.listings)
    for (const char* button : {"Watch ", "Verify ", "Keep ", "Delete "}) {
      const auto spot = spots::find(button + l.file_name());
      ASSERT_TRUE(spot) << button << l.file_name();
      EXPECT_LE(spot->max.x, right) << button << l.file_name();
    }
  spots::record(false);
  // The check's bar, or its verdict where the short drive was checked
  // already.
  auto check = drawn_text::find("checking ");
  if (!check) check = drawn_text::find("OK");
  ASSERT_TRUE(check);
  EXPECT_LE(check->x1, right);
  for (const ImGuiWindow* w : GImGui->Windows)
    if (w->ParentWindow == list) {
      EXPECT_EQ(w->ScrollMax.x, 0.0f) << w->Name;
    }
  // Whole words, though wrapped.
  for (const char* word : {"objective", "unfinished:", "recording", "defence,", "version", "(0.0.9)"})
    EXPECT_TRUE(drawn_text::find(word)) << word;
}

// The deletion window stands over the list: its background is opaque, so
// the list's rows do not read through its text.
TEST(ReplaysUi, TheDeletionWindowHidesTheListUnderIt) {
  UiFolder f;
  const fs::path rec = f.dir / "2024-05-01T12-34-56Z-proving-ground.tvr";
  ASSERT_TRUE(replay_fixtures::write_drive(rec, {.ticks = 60, .end = true, .log_every = 0}));
  ReplaysUi ui;
  ui.show_list(f.dir);
  ui.pending_delete = rec;
  Multiplayer mp(remembered::Remembered{}, f.root / "settings.json", true);
  HeadlessShell shell(1024, 640);
  list_frames(shell, ui, mp, 2, ImVec2(1024, 640), [&] { replay_ui::confirm_window(ui); });
  const ImGuiWindow* window = ImGui::FindWindowByName("Delete this recording?");
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(window->DrawList->VtxBuffer.empty());
  // The first shape the window draws is its background.
  EXPECT_EQ(window->DrawList->VtxBuffer[0].col >> IM_COL32_A_SHIFT, 255u);
}

}  // namespace replays_ui_test
}  // namespace client
