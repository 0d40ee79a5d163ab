// A career tried as a new user would, through whole frames of the
// application: the top bar's Career button, a new career typed in, the
// first mission played with "Play alone" on a server of the game's own on
// 127.0.0.1 (the player's vehicle laid and fired through its controls, as
// the match view will), the win paid, research bought on the board, and the
// career read back with the same points and research after a restart.
#include "tests/client/app/app_fixtures.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "client/app/summaries.hpp"
#include "client/platform/spots.hpp"
#include "net/career/career.hpp"
#include "net/client/session.hpp"
#include "net/server/host.hpp"
#include "sim/career/missions.hpp"
#include "sim/career/starter.hpp"
#include "sim/career/research.hpp"
#include "sim/design/samples.hpp"
#include "sim/roster/designs.hpp"
#include "sim/world/world.hpp"
#include "tests/client/app/drive_steps.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "tests/wait_until.hpp"

namespace client::app {
namespace career_app_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct CareerFrames : app_test::AppFrames {
  CareerFrames() { spots::record(true); }
  // The next run of a game whose folder that was.
  explicit CareerFrames(const app_test::Folder& before) : AppFrames(before) { spots::record(true); }
  ~CareerFrames() { spots::record(false); }

  ImVec2 at(std::string_view label) {
    const auto spot = spots::find(label);
    EXPECT_TRUE(spot) << "no control " << label;
    return spot ? spot->centre() : ImVec2(-1, -1);
  }
  void click(std::string_view label) {
    frame();
    const ImVec2 p = at(label);
    run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", p.x, p.y));
  }
  // As a player clicks: the pointer rests on the control until its hover
  // text shows, then presses and lets go.
  void rest_and_click(std::string_view label) {
    frame();
    const ImVec2 p = at(label);
    run(fmt::format("0 move {} {}\n20 press\n21 release\n22 mods\n", p.x, p.y));
  }
  void double_click(std::string_view label) {
    frame();
    const ImVec2 p = at(label);
    run(fmt::format("0 move {} {}\n1 press\n2 release\n3 press\n4 release\n5 mods\n", p.x, p.y));
  }
};

// The player's controls for this frame: the vehicle stays where it
// starts, its gun laid on the nearest enemy still fighting and firing.
std::optional<sim::Controls> attack(const net::Client& client) {
  const auto mine = client.my_unit();
  if (!client.session || !mine) return std::nullopt;
  const sim::World& w = client.session->replica.world;
  if (*mine >= w.units.size()) return std::nullopt;
  const sim::Unit& me = w.units[*mine];
  const sim::Unit* target = nullptr;
  double best = 1e18;
  for (const sim::Unit& u : w.units) {
    if (u.team == me.team || u.is_knocked_out()) continue;
    const double d = sim::geom::length(u.pose.pos - me.pose.pos);
    if (d < best) {
      best = d;
      target = &u;
    }
  }
  if (!target) return std::nullopt;
  sim::Controls c;
  c.aim = target->pose.pos;
  c.fire = true;
  return c;
}

// Where the match stood, for a failure's message.
std::string match_state(const TavroselApp& app) {
  if (!app.mp.client) return fmt::format("no connection ({})", app.mp.error.value_or("no error"));
  const net::Client& client = *app.mp.client;
  if (!client.session) return "no match running";
  const sim::World& w = client.session->replica.world;
  int mine = 0, theirs = 0;
  const auto me = client.my_unit();
  for (const sim::Unit& u : w.units)
    if (!u.is_knocked_out()) ++(me && *me < w.units.size() && u.team == w.units[*me].team ? mine : theirs);
  return fmt::format("battle time {:.1f} s of {}, {} of ours and {} of theirs fighting, decided {}", w.time,
                     client.session->ends_at ? fmt::format("{:.0f} s", *client.session->ends_at) : "no limit", mine,
                     theirs, client.session->decided.has_value());
}

std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The ammunition window asks for the research a round needs: the career
// screen opens on the Research page at that node, with a career or without
// one (its page is then empty below the top bar).
TEST(CareerApp, TheAmmunitionWindowOpensResearchAtTheNode) {
  CareerFrames f;
  ASSERT_FALSE(f.app->career.current);
  f.app->mode = Mode::Range;  // where the ammunition window is
  f.app->ammo.open_research = "heat_rounds";
  f.frame();
  EXPECT_TRUE(f.app->career.open);
  EXPECT_EQ(f.app->career.page, Page::Research);
  EXPECT_EQ(f.app->career.focus, std::optional<std::string>("heat_rounds"));
  EXPECT_FALSE(f.app->ammo.open_research);
}

TEST(CareerApp, ANewCareerWinsItsFirstMissionAndKeepsItsResearch) {
  CareerFrames f;
  f.frame();
  f.click("Career");
  ASSERT_TRUE(f.app->career.open);
  EXPECT_EQ(f.app->career.page, Page::Careers);

  // A career with no name is refused; then one named Ace.
  f.click("Start a new career");
  EXPECT_EQ(f.app->career.message, std::optional<std::string>("Cannot start it: give the career a name"));
  const ImVec2 field = f.at("new career name");
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 text Ace\n4 key Enter\n5 mods\n", field.x, field.y));
  ASSERT_TRUE(f.app->career.current);
  const fs::path file = f.folder.path / "careers" / "Ace.json";
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(f.app->career.selected, std::optional<std::string>("m01"));

  // The page judges the designs; the Recruit, the first starter, is chosen.
  for (int i = 0; i < 5 && f.app->career.choices.empty(); ++i) f.frame();
  ASSERT_FALSE(f.app->career.choices.empty());
  ASSERT_NE(f.app->career.chosen_fit(), nullptr);
  EXPECT_EQ(f.app->career.chosen_fit()->name, "Recruit");

  // Played alone: the game's own server on the loopback address, the match
  // started at once. It runs faster than real time so the test is short.
  f.app->mp.skirmish_speed = 6.0;
  f.click("Play alone");
  ASSERT_TRUE(f.app->mp.client) << f.app->career.message.value_or("");
  ASSERT_TRUE(f.app->mp.server);
  EXPECT_EQ(f.app->mp.server->addr.ip_text(), "127.0.0.1");
  EXPECT_FALSE(f.app->career.open);
  ASSERT_TRUE(f.app->career.playing);
  EXPECT_EQ(f.app->career.playing->id, "m01");
  EXPECT_EQ(f.app->career.current->last_design, std::optional<std::string>("starter:Recruit"));

  // About a minute on a quiet machine; a loaded one runs the server and the
  // frames slower, so the bound is generous.
  (void)waiting::wait_until([&] {
    // The match view sends the frame's controls; the test's go through it
    // as a prepared scene's do.
    if (f.app->mp.client) f.app->mp.scripted_controls = attack(*f.app->mp.client);
    f.frame();
    return f.app->career.outcome.has_value();
  }, std::chrono::seconds(600));
  ASSERT_TRUE(f.app->career.outcome) << "the match did not end in time: " << match_state(*f.app);
  const Outcome& o = *f.app->career.outcome;
  EXPECT_TRUE(o.won) << o.summary << " / " << o.reason;
  EXPECT_TRUE(o.first_win);
  EXPECT_GE(o.gained, 100u);  // the reward, a quarter more without a loss
  EXPECT_EQ(f.app->career.current->points, o.gained);
  EXPECT_EQ(f.app->status, fmt::format("Mission 'First contact' over: +{} RP", o.gained));
  EXPECT_FALSE(f.app->mp.client);  // the private server was left in the same frame
  EXPECT_FALSE(f.app->mp.server);
  EXPECT_TRUE(f.app->career.open);
  EXPECT_EQ(f.app->career.page, Page::LastResult);
  EXPECT_NE(file_text(file).find(fmt::format("\"points\": {}", o.gained)), std::string::npos);
  // The Missions page moves on to the next mission not won yet.
  EXPECT_EQ(f.app->career.selected, std::optional<std::string>("m02"));

  // On to Research; a double-click buys Procurement I.
  f.click("Research##result");
  ASSERT_EQ(f.app->career.page, Page::Research);
  f.double_click("career_node:budget-1");
  const std::uint32_t left = o.gained - sim::research::find("budget-1")->cost;
  EXPECT_EQ(f.app->career.current->bought, std::vector<std::string>{"budget-1"});
  EXPECT_EQ(f.app->career.message, std::optional<std::string>(fmt::format("Researched Procurement I; {} RP left", left)));

  // A restart in the same folder: the career is taken up again as it was,
  // and the Career screen opens on its missions.
  f.app.reset();
  f.app.emplace(std::nullopt, f.folder.path);
  f.frame();
  ASSERT_TRUE(f.app->career.current);
  f.click("Career");
  ASSERT_EQ(f.app->career.list.size(), 1u);
  ASSERT_TRUE(f.app->career.current);
  EXPECT_EQ(f.app->career.current->points, left);
  EXPECT_EQ(f.app->career.current->bought, std::vector<std::string>{"budget-1"});
  ASSERT_EQ(f.app->career.current->missions.size(), 1u);
  EXPECT_EQ(f.app->career.current->missions[0].wins, 1u);
  EXPECT_EQ(f.app->career.page, Page::Missions);
  EXPECT_EQ(f.app->career.selected, std::optional<std::string>("m02"));  // as before the restart
}

// A mission taken from the running match of the game's own private server
// (as after "Play again" there) is one played alone: the server is left
// when it ends, as it is after the first.
// A new career's first mission played alone, its match under way.
void playing_alone(CareerFrames& f) {
  f.frame();
  f.click("Career");
  const ImVec2 field = f.at("new career name");
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 text Ace\n4 key Enter\n5 mods\n", field.x, field.y));
  ASSERT_TRUE(f.app->career.current);
  for (int i = 0; i < 5 && f.app->career.choices.empty(); ++i) f.frame();
  ASSERT_NE(f.app->career.chosen_fit(), nullptr);
  f.click("Play alone");
  ASSERT_TRUE(f.app->mp.client) << f.app->career.message.value_or("");
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!f.app->mp.client->session && Clock::now() < deadline) {
    f.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(f.app->mp.client->session) << match_state(*f.app);
}

TEST(CareerApp, AMissionOnTheOwnPrivateServerIsLeftWhenItEnds) {
  CareerFrames f;
  ASSERT_NO_FATAL_FAILURE(playing_alone(f));

  // The mission in play forgotten, as between two matches: the next frame
  // takes it from the lobby again.
  f.app->career.playing.reset();
  f.app->career.playing_alone = false;
  f.frame();
  ASSERT_TRUE(f.app->career.playing);
  EXPECT_EQ(f.app->career.playing->id, "m01");
  EXPECT_TRUE(f.app->career.playing_alone);
}

// A mission played alone is named a mission on the multiplayer window's
// bar, in its hover text and in the match's corner, not a skirmish; left
// from there before its end, it pays nothing, and the player is asked
// first and told afterwards.
TEST(CareerApp, AMissionPlayedAloneIsLeftAsAMission) {
  CareerFrames f;
  ASSERT_NO_FATAL_FAILURE(playing_alone(f));
  f.frame();
  const std::vector<drawn_text::Run> runs = drawn_text::runs();
  const auto drawn = [&](std::string_view text) {
    return std::ranges::any_of(runs, [&](const drawn_text::Run& r) { return r.text == text; });
  };
  // At the bar's right end, on one line with the buttons before it.
  EXPECT_TRUE(drawn_text::find("Leave the mission"));
  EXPECT_TRUE(drawn("Career mission"));
  EXPECT_TRUE(drawn("mission"));  // where a game with others shows the ping
  EXPECT_FALSE(drawn_text::find("skirmish"));
  EXPECT_FALSE(drawn_text::find("Skirmish"));
  f.app->status = "Skirmish started";  // what an earlier skirmish left on the status line
  f.rest_and_click("Leave the mission");
  EXPECT_EQ(spots::last_tip(), std::optional<std::string>("Ends the mission early: it pays nothing"));

  // The first click asks; "Keep playing" goes on with the mission.
  const auto asked = [&] {
    f.frame();
    EXPECT_EQ(f.app->mp.stop_question, std::optional<Stopping>(Stopping::LeaveMission));
    EXPECT_TRUE(drawn_text::find("Leave the mission?"));
    EXPECT_TRUE(drawn_text::find("Leaving ends the mission now: it pays nothing."));
    EXPECT_FALSE(drawn_text::find("Stop your server?"));
    EXPECT_TRUE(f.app->mp.client);
    EXPECT_TRUE(f.app->career.playing);
  };
  asked();
  f.click("Keep playing");
  for (int i = 0; i < 3; ++i) f.frame();
  EXPECT_FALSE(f.app->mp.stop_question);
  ASSERT_TRUE(f.app->mp.client);
  EXPECT_TRUE(f.app->career.playing);
  EXPECT_FALSE(drawn_text::find("Leave the mission?"));

  // The menu's button asks the same question; its red button leaves.
  f.tap(Key::Escape);
  ASSERT_TRUE(f.app->mp.menu_open);
  f.click("Leave the mission");
  asked();
  // An earlier mission's result, which the Last result page would show.
  Outcome earlier;
  earlier.mission = *sim::career::missions::mission("m01");
  earlier.won = true;
  f.app->career.outcome = earlier;
  f.click("Leave the mission");  // the question's, drawn over the bar and the menu
  f.frame();
  EXPECT_FALSE(f.app->mp.client);
  EXPECT_FALSE(f.app->mp.server);
  EXPECT_FALSE(f.app->career.playing);
  EXPECT_FALSE(f.app->career.outcome);
  EXPECT_EQ(f.app->career.current->points, 0u);

  // Back on the Career screen it came from, which says what happened, as
  // does the status line the designer shows, naming the mission.
  EXPECT_TRUE(f.app->career.open);
  EXPECT_FALSE(f.app->mp.showing);
  EXPECT_EQ(f.app->career.message, std::optional<std::string>("Left early: it paid nothing"));
  EXPECT_FALSE(f.app->career.message_is_error);
  EXPECT_EQ(f.app->status, "Mission 'First contact' left before its end: it paid nothing");
  f.frame();
  EXPECT_TRUE(drawn_text::find("Left early: it paid nothing"));
  EXPECT_FALSE(drawn_text::find("Skirmish started"));
  // The news goes from the bar after a while, as a notice does; the status
  // line the designer shows keeps it.
  const auto after = [&](float seconds) {
    f.time += seconds;
    f.shell.pass(f.time, seconds, {}, [&](client::Shell& s) { f.app->ui(s); });
  };
  after(8.0f);
  EXPECT_TRUE(drawn_text::find("Left early: it paid nothing"));
  after(1.5f);
  f.frame();
  EXPECT_FALSE(f.app->career.message);
  EXPECT_FALSE(drawn_text::find("Left early: it paid nothing"));
  f.click("Back to the designer");
  EXPECT_FALSE(f.app->career.open);
  f.frame();
  EXPECT_TRUE(drawn_text::find("Mission 'First contact' left before its end: it paid nothing"));
}

// ---- A career lobby with a friend ----

// A new career of that name typed on the Careers page, its designs judged.
void new_career(CareerFrames& f, std::string_view name) {
  f.click("Career");
  const ImVec2 field = f.at("new career name");
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 text {}\n4 key Enter\n5 mods\n", field.x, field.y, name));
  ASSERT_TRUE(f.app->career.current);
  for (int i = 0; i < 5 && f.app->career.choices.empty(); ++i) f.frame();
  ASSERT_NE(f.app->career.chosen_fit(), nullptr);
}

// A restart takes up the career in use again with "Designer checks against
// it" as the player left it, so the designer goes on counting what the
// career refuses of a tank over its budget; a check the player turned off
// stays off, and a career whose file went is no career in use.
TEST(CareerApp, ARestartTakesUpTheCareerWithItsCheck) {
  const sim::Blueprint dear = sim::roster::blueprint(sim::StockDesign::HeavyTank);
  CareerFrames first;
  first.frame();
  ASSERT_NO_FATAL_FAILURE(new_career(first, "Ace"));
  first.click("Designer checks against it");
  ASSERT_TRUE(first.app->career.checks);
  first.click("Back to the designer");
  ASSERT_FALSE(first.app->career.open);
  first.app.reset();

  CareerFrames second(first.folder);
  second.frame();
  ASSERT_TRUE(second.app->career.current);
  EXPECT_EQ(second.app->career.current->name, "Ace");
  EXPECT_TRUE(second.app->career.checks);
  second.app->replace_design(dear);
  second.frame();
  const std::vector<std::string> locks = second.app->career_locks();
  EXPECT_TRUE(std::ranges::any_of(locks, [](const std::string& l) { return l.find("the career allows") != std::string::npos; }))
      << fmt::format("{}", fmt::join(locks, " / "));
  EXPECT_FALSE(second.app->problems_summary().text.starts_with("No problems")) << second.app->problems_summary().text;
  // The check turned off on the Career screen, the screen left.
  second.click("Career");
  ASSERT_EQ(second.app->career.page, Page::Missions);
  second.click("Designer checks against it");
  ASSERT_FALSE(second.app->career.checks);
  second.click("Back to the designer");
  second.app.reset();

  CareerFrames third(first.folder);
  third.frame();
  ASSERT_TRUE(third.app->career.current);
  EXPECT_FALSE(third.app->career.checks);
  third.app.reset();

  // The career's file removed between two runs.
  fs::remove(first.folder.path / "careers" / "Ace.json");
  CareerFrames fourth(first.folder);
  fourth.frame();
  EXPECT_FALSE(fourth.app->career.current);
  EXPECT_FALSE(fourth.app->career.checks);
  fourth.click("Career");
  EXPECT_EQ(fourth.app->career.page, Page::Careers);
  EXPECT_TRUE(fourth.app->career.message_is_error);
  EXPECT_EQ(fourth.app->career.message.value_or(""),
            fmt::format("The career last in use, 'Ace', is no longer in {}", (first.folder.path / "careers").string()));
}

// A career taken up, its Missions page says the enemy is being loaded
// until the stock vehicles it is drawn from are priced, then names it.
TEST(CareerApp, TheMissionsEnemyIsLoadedOffTheFrame) {
  CareerFrames f;
  f.frame();
  ASSERT_NO_FATAL_FAILURE(new_career(f, "Ace"));
  ASSERT_EQ(f.app->career.page, Page::Missions);
  const std::string_view loading = "Loading the enemy's vehicles...";
  const std::string_view enemy = "of vehicles, at most 1 (for example: scout car); easy drivers";
  const bool named = waiting::wait_until([&] {
    f.frame();
    const bool says_loading = drawn_text::find(loading).has_value(), says_enemy = drawn_text::find(enemy).has_value();
    EXPECT_NE(says_loading, says_enemy);
    return says_enemy;
  }, std::chrono::seconds(60));
  EXPECT_TRUE(named);
  EXPECT_FALSE(drawn_text::find(loading));
}

// The Missions page shows where a mission is fought: the map's picture
// beside the objective, its width and its data's source under it, and what
// its dots and ring are. "The square" is fought on Rihour (360 m across)
// for its zone; "First contact" on Trafalgar Square (400 m), a battle with
// no zone. The mission is picked in the list as a player picks it.
TEST(CareerApp, TheMissionsPageShowsWhereTheZoneAndTheSpawnsAre) {
  CareerFrames f;
  f.frame();
  ASSERT_NO_FATAL_FAILURE(new_career(f, "Ace"));
  struct Case {
    const char* mission;
    const char* width;
    const char* caption;
    const char* objective;
  };
  for (const Case& c : {Case{"m02", "360 m", "the ring is the zone to take.", "Take the zone"},
                        Case{"m01", "400 m", "the enemy at the orange ones.", "Destroy the enemy force"}}) {
    f.click(c.mission);
    f.frame();
    const std::vector<drawn_text::Run> runs = drawn_text::runs();
    const auto width = drawn_text::find(runs, c.width);
    const auto objective = drawn_text::find(runs, c.objective);
    ASSERT_TRUE(width) << c.mission;
    ASSERT_TRUE(objective) << c.mission;
    EXPECT_GT(width->x0, objective->x1) << c.mission << ": the picture stands beside the objective";
    EXPECT_TRUE(drawn_text::find(runs, c.caption)) << c.mission;
    EXPECT_TRUE(drawn_text::find(runs, "Map data")) << c.mission;
  }
  EXPECT_FALSE(drawn_text::find("the ring is the zone"));  // none for a battle without a zone
}

// The game hosted here as hosting does it, but on the loopback address
// only: the server, the join under way and, for a mission, its settings.
std::string host_here(CareerFrames& f, std::optional<net::MatchSettings> mission) {
  net::ServerConfig config = host_config("Ace", "", f.app->mp.replays_dir(), 0);
  config.bind = "127.0.0.1:0";
  config.record_dir.reset();
  auto server = net::spawn_local(std::move(config));
  EXPECT_TRUE(server) << server.error();
  if (!server) return {};
  const std::string address = fmt::format("127.0.0.1:{}", server->addr.port());
  Multiplayer& mp = f.app->mp;
  mp.remembered.name = "Ace";
  mp.server = std::move(*server);
  mp.settings_on_connect = std::move(mission);
  mp.connecting = Connecting::start(address, "Ace", std::nullopt);
  mp.showing = true;
  f.app->career.open = false;
  return address;
}

// The friend joins through the connect screen.
void join(CareerFrames& f, const std::string& address, std::string name) {
  f.app->career.open = false;
  f.click("Multiplayer");
  ASSERT_TRUE(f.app->multiplayer_shown());
  f.app->mp.remembered.address = address;
  f.app->mp.remembered.name = std::move(name);
  f.click("Connect");
}

const net::LobbyPlayer* entry(const Multiplayer& mp, std::uint32_t id) {
  if (!mp.client) return nullptr;
  for (const net::LobbyPlayer& p : mp.client->lobby.players)
    if (p.id == id) return &p;
  return nullptr;
}

std::string verdict_text(const Multiplayer& mp) {
  if (const auto* r = std::get_if<ServerVerdict::Refused>(&mp.verdict.value)) return "refused: " + r->reason;
  return std::holds_alternative<ServerVerdict::Accepted>(mp.verdict.value) ? "accepted" : "not answered";
}

// A mission hosted for a friend: each design goes to the server after the
// career it is judged by, so both are accepted and stand as the designs of
// the two rows; back to ordinary matches, no row names a career.
TEST(CareerApp, ACareerLobbyJudgesEachDesignWithItsCareer) {
  CareerFrames host;
  CareerFrames guest;
  host.frame();
  guest.frame();
  new_career(host, "Ace");
  new_career(guest, "Bea");
  host.app->replace_design(sim::starter::recruit());
  guest.app->replace_design(sim::starter::recruit());

  const auto mission = sim::career::missions::mission("m01");
  ASSERT_TRUE(mission);
  const std::string address = host_here(host, net::settings_for(*mission, false, 1));
  ASSERT_FALSE(address.empty());
  ASSERT_TRUE(app_test::until(host, guest, [&] {
    return host.app->mp.client && host.app->mp.client->lobby.settings.career &&
           !std::holds_alternative<ServerVerdict::Waiting>(host.app->mp.verdict.value) &&
           !std::holds_alternative<ServerVerdict::NotSent>(host.app->mp.verdict.value);
  })) << host.app->mp.error.value_or("no error");
  EXPECT_EQ(verdict_text(host.app->mp), "accepted");

  join(guest, address, "Bea");
  ASSERT_TRUE(app_test::until(host, guest, [&] {
    const Multiplayer& g = guest.app->mp;
    return g.client && host.app->mp.client->lobby.players.size() == 2 &&
           !std::holds_alternative<ServerVerdict::Waiting>(g.verdict.value) &&
           !std::holds_alternative<ServerVerdict::NotSent>(g.verdict.value) && entry(host.app->mp, g.client->you) &&
           entry(host.app->mp, g.client->you)->career;
  })) << guest.app->mp.error.value_or("no error");
  EXPECT_EQ(verdict_text(guest.app->mp), "accepted");
  ASSERT_TRUE(app_test::until(host, guest, [&] {
    const auto& players = host.app->mp.client->lobby.players;
    return std::all_of(players.begin(), players.end(), [](const net::LobbyPlayer& p) { return p.design.has_value(); });
  }));
  for (const net::LobbyPlayer& p : host.app->mp.client->lobby.players) {
    EXPECT_EQ(p.design, std::optional<std::string>("Recruit")) << p.name;
    EXPECT_FALSE(p.problem) << p.name << ": " << *p.problem;
    EXPECT_TRUE(p.career) << p.name;
  }
  EXPECT_EQ(verdict_text(host.app->mp), "accepted");

  // The guest's career beside its name on the host's screen, until the
  // lobby goes back to ordinary matches.
  const std::string label = *entry(host.app->mp, guest.app->mp.client->you)->career;
  host.frame();
  EXPECT_TRUE(drawn_text::find_glyphs(drawn_text::frame_glyphs(), label)) << label;
  host.click("Back to ordinary matches");
  ASSERT_TRUE(app_test::until(host, guest, [&] { return !host.app->mp.client->lobby.settings.career; }));
  host.frame();
  EXPECT_FALSE(drawn_text::find_glyphs(drawn_text::frame_glyphs(), label)) << label;
  host.app->mp.leave();
  guest.app->mp.leave();
}

// An ordinary lobby set to a mission from the Career screen: the host's
// design chosen there comes with it, and each player reads one answer for
// the design the server holds. The friend's, accepted for ordinary
// matches, is refused by the friend's career now, and reads so; back to
// ordinary matches (one click, after its hover text), accepted again.
TEST(CareerApp, ALobbySetToAMissionBringsTheDesignChosenForIt) {
  CareerFrames host;
  CareerFrames guest;
  host.frame();
  guest.frame();
  new_career(host, "Ace");
  new_career(guest, "Bea");
  host.app->replace_design(sim::samples::casemate_tank());
  guest.app->replace_design(sim::samples::casemate_tank());
  const std::string address = host_here(host, std::nullopt);
  ASSERT_FALSE(address.empty());
  ASSERT_TRUE(app_test::until(host, guest, [&] { return host.app->mp.client && !host.app->mp.client->lobby.players.empty(); }))
      << host.app->mp.error.value_or("no error");
  join(guest, address, "Bea");
  const ServerVerdict casemate{ServerVerdict::Accepted{"casemate tank"}};
  ASSERT_TRUE(app_test::until(host, guest, [&] {
    return guest.app->mp.client && host.app->mp.verdict == casemate && guest.app->mp.verdict == casemate;
  })) << verdict_text(host.app->mp) << " / " << verdict_text(guest.app->mp);

  host.click("Play a career mission...");
  ASSERT_TRUE(host.app->career.open);
  for (int i = 0; i < 5 && host.app->career.choices.empty(); ++i) host.frame();
  host.click("Hornet (starter)");
  ASSERT_NE(host.app->career.chosen_fit(), nullptr);
  ASSERT_EQ(host.app->career.chosen_fit()->name, "Hornet");
  host.click("Set the lobby to it");
  ASSERT_FALSE(host.app->career.open);
  Multiplayer& h = host.app->mp;
  Multiplayer& g = guest.app->mp;
  ASSERT_TRUE(app_test::until(host, guest, [&] {
    const net::LobbyPlayer* friend_row = entry(h, g.client->you);
    return h.client->lobby.settings.career && entry(h, h.client->you)->design == std::optional<std::string>("Hornet") &&
           h.verdict == ServerVerdict{ServerVerdict::Accepted{"Hornet"}} && friend_row && friend_row->career &&
           friend_row->problem && g.client->lobby.settings.career && entry(g, g.client->you)->career;
  })) << verdict_text(h) << " / " << verdict_text(g);
  host.frame();
  EXPECT_TRUE(drawn_text::find("Starter: Hornet"));
  EXPECT_TRUE(drawn_text::find("The server accepted 'Hornet'."));
  guest.frame();
  EXPECT_TRUE(drawn_text::find("Cannot fight here: "));
  EXPECT_TRUE(drawn_text::find("The server refused it: "));
  EXPECT_FALSE(drawn_text::find("The server accepted")) << verdict_text(g);

  host.rest_and_click("Back to ordinary matches");
  ASSERT_TRUE(app_test::until(host, guest, [&] {
    return !h.client->lobby.settings.career && !g.client->lobby.settings.career && g.verdict == casemate;
  })) << verdict_text(g);
  guest.frame();
  EXPECT_TRUE(drawn_text::find("The server accepted 'casemate tank'."));
  EXPECT_FALSE(drawn_text::find("The server refused it"));
  h.leave();
  g.leave();
}

// A lobby hosted with a budget the Hornet is over, set to a mission from
// the Career screen with the Hornet chosen there: a mission has no budget,
// so the starter goes to the server with it, though the lobby still showed
// its budget when the starter was judged.
TEST(CareerApp, ALobbySetToAMissionTakesTheStarterItsOldBudgetRefused) {
  CareerFrames host;
  host.frame();
  new_career(host, "Ace");
  host.app->replace_design(sim::samples::casemate_tank());
  net::MatchSettings budgeted;
  budgeted.budget = 1000;
  ASSERT_FALSE(host_here(host, budgeted).empty());
  Multiplayer& mp = host.app->mp;
  const auto until = [&](auto done) {
    return waiting::wait_until([&] {
      host.frame();
      return done();
    }, std::chrono::seconds(20));
  };
  ASSERT_TRUE(until([&] { return mp.client && mp.client->lobby.settings.budget == budgeted.budget; }))
      << mp.error.value_or("no error");

  host.click("Play a career mission...");
  ASSERT_TRUE(host.app->career.open);
  for (int i = 0; i < 5 && host.app->career.choices.empty(); ++i) host.frame();
  host.click("Hornet (starter)");
  const Choice* hornet = host.app->career.chosen_fit();
  ASSERT_NE(hornet, nullptr);
  ASSERT_EQ(hornet->name, "Hornet");
  DesignPick over = DesignPick::make(std::nullopt, *hornet->text);
  over.judge(budgeted.budget);
  ASSERT_NE(over.refused(), nullptr) << "the Hornet fits the old budget";
  host.click("Set the lobby to it");
  ASSERT_TRUE(until([&] {
    const net::LobbyPlayer* me = entry(mp, mp.client->you);
    return mp.client->lobby.settings.career && me && me->design == std::optional<std::string>("Hornet") &&
           mp.verdict == ServerVerdict{ServerVerdict::Accepted{"Hornet"}};
  })) << verdict_text(mp);
  host.frame();
  EXPECT_TRUE(drawn_text::find("Starter: Hornet"));
  EXPECT_TRUE(drawn_text::find("The server accepted 'Hornet'."));
  mp.leave();
}

// A mission hosted with a design in the designer that the career cannot
// pay for: it stays here, the picker says why and the player drives the
// stock design; the server is never asked, so the lobby shows no refusal.
TEST(CareerApp, HostingAMissionSendsNoDesignTheCareerRefuses) {
  CareerFrames host;
  host.frame();
  new_career(host, "Ace");
  host.app->replace_design(sim::samples::casemate_tank());
  const auto mission = sim::career::missions::mission("m01");
  ASSERT_TRUE(mission);
  ASSERT_FALSE(host_here(host, net::settings_for(*mission, false, 1)).empty());
  Multiplayer& mp = host.app->mp;
  const auto until = [&](auto done) {
    return waiting::wait_until([&] {
      host.frame();
      return done();
    }, std::chrono::seconds(20));
  };
  ASSERT_TRUE(until([&] {
    const net::LobbyPlayer* me = mp.client ? entry(mp, mp.client->you) : nullptr;
    return me && me->career && mp.client->lobby.settings.career;
  })) << mp.error.value_or("no error");
  // The server answers in order: past the echo of a later chat line, any
  // verdict on a design sent before it has come.
  mp.client->send_chat("checked");
  ASSERT_TRUE(until([&] {
    return std::ranges::any_of(mp.chat.entries, [](const ChatEntry& e) { return e.text == "checked"; });
  }));
  host.frame();
  EXPECT_TRUE(std::holds_alternative<ServerVerdict::NotSent>(mp.verdict.value)) << verdict_text(mp);
  EXPECT_TRUE(drawn_text::find("Cannot fight here: the design costs "));
  EXPECT_FALSE(drawn_text::find("The server refused it"));
  mp.leave();
}

// Playing a mission alone, or starting a skirmish, while a friend is in the
// game hosted here would stop that game: the host is asked first. "Keep
// hosting" keeps the friend in it; going ahead plays the mission on a
// private server, and the friend reads that the server shut down.
TEST(CareerApp, PlayingAloneWhileAFriendIsInTheHostsGameAsksFirst) {
  CareerFrames host;
  CareerFrames guest;
  host.frame();
  guest.frame();
  new_career(host, "Ace");
  const std::string address = host_here(host, std::nullopt);
  ASSERT_FALSE(address.empty());
  ASSERT_TRUE(app_test::until(host, guest, [&] { return host.app->mp.client && !host.app->mp.client->lobby.players.empty(); }))
      << host.app->mp.error.value_or("no error");
  join(guest, address, "Bea");
  ASSERT_TRUE(app_test::until(host, guest, [&] {
    return guest.app->mp.client && host.app->mp.client->lobby.players.size() == 2;
  })) << guest.app->mp.error.value_or("no error");
  const std::uint16_t port = host.app->mp.server->addr.port();
  const auto still_hosting = [&] {
    for (int i = 0; i < 10; ++i) {
      host.frame();
      guest.frame();
    }
    EXPECT_FALSE(host.app->mp.stop_question);
    ASSERT_TRUE(host.app->mp.server && host.app->mp.client);
    EXPECT_EQ(host.app->mp.server->addr.port(), port);
    EXPECT_FALSE(host.app->mp.skirmish);
    EXPECT_TRUE(guest.app->mp.client) << guest.app->mp.error.value_or("");
  };
  const auto asked = [&](Stopping action) {
    EXPECT_EQ(host.app->mp.stop_question, std::optional<Stopping>(action));
    host.frame();
    EXPECT_TRUE(drawn_text::find("You are hosting: leaving stops the server for everyone."));
    EXPECT_TRUE(drawn_text::find("Still in your game: Bea."));
  };

  // A skirmish from the Drive workplace.
  host.click("Back to the designer");
  drive_steps::click_top_bar(host, "Drive");
  host.app->mp.skirmish_chosen = true;
  host.click("Start the skirmish");
  asked(Stopping::Skirmish);
  host.click("Keep hosting");
  still_hosting();

  // The career's mission played alone.
  host.click("Career");
  host.click("Play alone");
  asked(Stopping::PlayAlone);
  host.click("Keep hosting");
  still_hosting();
  EXPECT_TRUE(host.app->career.open);

  host.click("Play alone");
  asked(Stopping::PlayAlone);
  host.click("Play alone (stops your server)");
  ASSERT_TRUE(host.app->mp.server);
  EXPECT_NE(host.app->mp.server->addr.port(), port);
  EXPECT_TRUE(host.app->mp.skirmish);  // the private server goes with the mission
  ASSERT_TRUE(host.app->career.playing);
  EXPECT_EQ(host.app->career.playing->id, "m01");
  ASSERT_TRUE(app_test::until(host, guest, [&] { return !guest.app->mp.client; }));
  EXPECT_NE(guest.app->mp.error.value_or("").find("shutting down"), std::string::npos) << guest.app->mp.error.value_or("");
  host.app->mp.leave();
}

// A click that moves straight from one mission row to another, press and
// release in the same gap between two slow frames, selects the row it
// lands on: the press is taken where the pointer went, whatever the frame
// before hovered.
TEST(CareerApp, AClickThatJumpsFromRowToRowSelectsTheSecondRow) {
  CareerFrames f;
  f.frame();
  f.click("Career");
  f.click("Start a new career");
  const ImVec2 field = f.at("new career name");
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 text Ace\n4 key Enter\n5 mods\n", field.x, field.y));
  ASSERT_TRUE(f.app->career.current);
  EXPECT_EQ(f.app->career.selected, std::optional<std::string>("m01"));
  for (const char* to : {"m02", "m03", "m01"}) {
    SCOPED_TRACE(to);
    f.frame();
    const ImVec2 from = f.at(*f.app->career.selected);
    f.frame({PointerMove{from.x, from.y}});
    f.frame();  // the row under the pointer is hovered
    const ImVec2 p = f.at(to);
    f.frame({PointerMove{(from.x + p.x) / 2, (from.y + p.y) / 2}, PointerMove{p.x, p.y},
             ButtonEvent{Button::Primary, true, {}}, ButtonEvent{Button::Primary, false, {}}});
    for (int i = 0; i < 4; ++i) f.frame();
    EXPECT_EQ(f.app->career.selected, std::optional<std::string>(to));
  }
}

}  // namespace career_app_test
}  // namespace client::app
