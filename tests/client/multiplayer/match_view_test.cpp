// The match as the player sees and steers it, over a connection fed by
// hand: the view of the world copy, the keys that become controls and
// messages, watching team-mates, and the match's heads-up pieces.

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/drive/drive_state.hpp"
#include "client/multiplayer/match_ui.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/multiplayer/overlays.hpp"
#include "client/platform/keys.hpp"
#include "client/platform/recording_painter.hpp"
#include "client/platform/shell.hpp"
#include "client/ui/hud_plate.hpp"
#include "net/client/session.hpp"
#include "net/platform/io.hpp"
#include "net/protocol/client_msg.hpp"
#include "net/wire/frame.hpp"
#include "sim/design/samples.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/world/world.hpp"
#include "tests/client/platform/drawn_text.hpp"

namespace client {
namespace match_view_test {

const sim::Vehicle& tank() {
  static const sim::Vehicle v = sim::samples::casemate_tank().compile_vehicle();
  return v;
}

// A unit the scenario has seen enter the fight, with nothing pending.
sim::Tracked entered(std::uint8_t team, bool human, bool in_fight) {
  sim::Tracked t{};
  t.team = team;
  t.known = true;
  t.human = human;
  t.in_fight = in_fight;
  return t;
}

struct Match {
  std::pair<net::Sender<net::Bytes>, net::Receiver<net::Bytes>> out = net::channel<net::Bytes>();
  std::pair<net::Sender<net::FromServer>, net::Receiver<net::FromServer>> in = net::channel<net::FromServer>();
  Multiplayer mp{remembered::Remembered{}, std::filesystem::path(), true};

  // Units 0 (me, id 1), then team-mates of players 2, 3, 4 and a bot.
  explicit Match(bool career = false) {
    mp.client.emplace(std::move(out.first), std::move(in.second), net::TcpStream());
    mp.client->you = 1;
    auto s = std::make_unique<net::Session>();
    s->settings.career = career ? std::optional<net::CareerMatch>(net::CareerMatch{"m1"}) : std::nullopt;
    for (std::uint32_t id : {1u, 2u, 3u, 4u, 0u}) {
      sim::Unit u("u", 0, sim::Brain{sim::Brain::Player{}}, tank(), sim::Pose{{10.0 * id, 0.0}, 0.0});
      s->replica.world.units.push_back(std::move(u));
      net::SlotInfo slot;
      if (id) slot.player = id;
      slot.bot = id == 0;
      slot.name = id ? fmt::format("P{}", id) : "bot";
      s->slots.push_back(slot);
      net::ScoreRow row;
      row.player = id;
      row.name = slot.name;
      s->scoreboard.rows.push_back(row);
    }
    mp.client->session = std::move(s);
  }
  net::Session& session() { return *mp.client->session; }
  sim::World& world() { return session().replica.world; }
  std::vector<net::ClientMsg> sent() {
    std::vector<net::ClientMsg> msgs;
    for (;;) {
      auto got = out.second.try_recv();
      auto* frame = std::get_if<net::Bytes>(&got);
      if (!frame) break;
      net::MemoryInput input(*frame);
      auto payload = net::frame::read(input, net::frame::client_limit);
      if (!payload) continue;
      if (auto m = net::frame::decode<net::ClientMsg>(*payload)) msgs.push_back(std::move(*m));
    }
    return msgs;
  }
  template <class M> std::size_t count(const std::vector<net::ClientMsg>& msgs) {
    std::size_t n = 0;
    for (const net::ClientMsg& m : msgs) n += m.get<M>() != nullptr;
    return n;
  }
};

TEST(MatchView, FollowsTheOwnUnitAndCopiesOnlyNewStates) {
  Match m;
  DriveState* view = m.mp.refresh_view(std::nullopt);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->shown_unit(), 0u);
  EXPECT_EQ(view->bots, (std::vector<bool>{false, false, false, false, true}));
  EXPECT_EQ(m.mp.art_designs.size(), 5u);
  ASSERT_TRUE(m.mp.main_gun_round);
  ASSERT_EQ(m.mp.feed.entries.size(), 1u);
  EXPECT_EQ(m.mp.feed.entries[0].text, "Main guns: " + *m.mp.main_gun_round);

  // The same tick is not copied again: a change of the copy stays unseen
  // but for the slid poses.
  m.world().units[1].name = "renamed";
  (void)m.mp.refresh_view(std::nullopt);
  EXPECT_EQ(view->world->units[1].name, "u");
  // A new state: another tick with one unit more, drawn at its own pose.
  m.world().tick = 2;
  m.world().time = 2.0 / 60.0;
  sim::Unit extra("new", 1, sim::Brain{sim::Brain::Player{}}, tank(), sim::Pose{{100.0, 5.0}, 1.0});
  m.world().units.push_back(std::move(extra));
  view = m.mp.refresh_view(std::nullopt);
  ASSERT_EQ(view->world->units.size(), 6u);
  EXPECT_EQ(view->world->units[1].name, "renamed");
  EXPECT_EQ(view->art.size(), 6u);
  EXPECT_EQ(m.mp.art_designs.size(), 6u);
  EXPECT_EQ(view->world->units[5].pose.pos, (sim::Vec2{100.0, 5.0}));
  EXPECT_EQ(view->bots.back(), true);  // no slot: a computer's

  // Nothing to follow: the view goes.
  m.session().slots[0].player = 9;
  EXPECT_FALSE(m.mp.refresh_view(std::nullopt));
  EXPECT_FALSE(m.mp.view);
}

TEST(MatchView, SlidesBetweenStates) {
  Match m;
  (void)m.mp.refresh_view(std::nullopt);
  m.world().tick = 6;
  m.world().time = 0.1;
  m.world().units[1].pose.pos = {20.0 + 4.0, 0.0};  // slides
  m.world().units[2].pose.pos = {30.0 + 8.0, 0.0};  // jumps
  (void)m.mp.refresh_view(std::nullopt);
  m.mp.clock += 0.05;  // half of the 0.1 s between the states
  DriveState* view = m.mp.refresh_view(std::nullopt);
  EXPECT_NEAR(view->world->units[1].pose.pos.x, 22.0, 1e-9);
  EXPECT_NEAR(view->world->units[2].pose.pos.x, 38.0, 1e-9);
}

// The give-up key pressed once, as the player does: the prompt the match
// overlays then show (empty when none).
std::string prompt(Match& m) {
  MatchInput r;
  r.restart = true;
  m.mp.give_up_at.reset();
  (void)m.mp.drive(r);
  painter::RecordingPainter p;
  for (const overlays::MatchPiece& x : overlays::build(p, m.mp, 1000.0f, m.mp.clock))
    if (x.name == "give-up") return std::get<overlays::MatchPiece::GiveUp>(x.content).text;
  return {};
}

TEST(MatchView, GiveUpNeedsTwoPressesWithinThreeSeconds) {
  Match m;
  MatchInput r;
  r.restart = true;
  (void)m.mp.drive(r);
  m.mp.clock += 3.5;
  (void)m.mp.drive(r);  // too late: armed again
  EXPECT_EQ(m.count<net::ClientMsg::Respawn>(m.sent()), 0u);
  m.mp.clock += 2.0;
  (void)m.mp.drive(r);
  (void)m.mp.drive(MatchInput{});
  EXPECT_EQ(m.count<net::ClientMsg::Respawn>(m.sent()), 1u);
  EXPECT_FALSE(m.mp.give_up_at);
}

// The give-up prompt says what abandoning the vehicle brings, by the
// battle's rules: in a boss battle with no lives left the vehicle does not
// come back, and with no other defender left that ends the battle.
TEST(MatchView, TheGiveUpPromptSaysWhatComes) {
  Match m;
  EXPECT_EQ(prompt(m), "Press R again to abandon this vehicle (it counts as a death; you get a new one 5 s later)");
  // The sandbox's server brings a new vehicle after a second.
  m.session().settings.mode = net::Mode::Sandbox;
  EXPECT_EQ(prompt(m), "Press R again to abandon this vehicle (it counts as a death; you get a new one 1 s later)");
  m.session().settings.mode = net::MatchSettings{}.mode;
  sim::BossBattle boss;
  boss.settings.name = "Behemoth";
  boss.phase.value = sim::BossPhase::Fight{0.0};
  boss.lives = 2;
  sim::Scenario sc;
  sc.rules.value = sim::Rules::BossBattle{boss};
  for (std::size_t i = 0; i < m.world().units.size(); ++i)
    sc.units.push_back(entered(0, i == 0, true));
  m.world().scenario = sc;
  EXPECT_EQ(prompt(m), "Press R again to abandon this vehicle (it counts as a death; you get a new one 5 s later)");
  m.world().scenario->rules.boss_battle()->lives = 0;
  EXPECT_EQ(prompt(m), "Press R again to abandon this vehicle (no lives left: you will watch the rest of the battle)");
  // The team-mates gone for good: the player's vehicle is the last defender.
  for (std::size_t i = 1; i < m.world().scenario->units.size(); ++i) m.world().scenario->units[i].in_fight = false;
  EXPECT_EQ(prompt(m), "Press R again to abandon this vehicle (no lives left: this ends the battle)");
  // One of them coming back keeps the battle going.
  m.world().scenario->units[2].respawn_at = m.world().time + 3.0;
  EXPECT_EQ(prompt(m), "Press R again to abandon this vehicle (no lives left: you will watch the rest of the battle)");
  // A wave's defender with no lives left waits for the wave's end while a
  // team-mate fights on; the last one lost ends the battle.
  sim::WaveDefence wave;
  wave.phase.value = sim::WavePhase::Wave{0.0};
  wave.lives = 0;
  m.world().scenario->rules.value = sim::Rules::WaveDefence{wave};
  EXPECT_EQ(prompt(m), "Press R again to abandon this vehicle (no lives left: you come back when this wave is beaten)");
  m.world().scenario->units[2].respawn_at.reset();
  EXPECT_EQ(prompt(m), "Press R again to abandon this vehicle (no lives left and no other defender: this ends the battle)");
  // A career mission's vehicle is the only one.
  Match career(true);
  EXPECT_EQ(prompt(career),
            "Press R again to abandon this vehicle (your only one: you will watch the rest of the mission)");
}

// Once the vehicle is knocked out the plate says what the battle brings,
// from the battle's record of it, and R no longer offers to abandon it: in
// a boss battle with no lives left no vehicle comes and none is promised.
TEST(MatchView, AKnockedOutVehicleIsNotOfferedForAbandoning) {
  struct Case {
    std::string_view name;
    std::uint32_t lives;
    bool single_life;
    std::optional<double> back_at;  // the record's return time
    std::string_view bottom;
  };
  for (const Case& c : {
           Case{"no lives", 0, false, std::nullopt, "No lives left: you watch the rest of the battle"},
           Case{"only one", 3, true, std::nullopt, "Your only vehicle: you watch the rest of the battle"},
           Case{"a life spent", 2, false, 44.2, "New vehicle in 5 s"},
       }) {
    SCOPED_TRACE(c.name);
    Match m;
    m.world().time = 40.0;
    sim::BossBattle boss;
    boss.settings.name = "Behemoth";
    boss.phase.value = sim::BossPhase::Fight{0.0};
    boss.lives = c.lives;
    sim::Scenario sc;
    sc.rules.value = sim::Rules::BossBattle{boss};
    sc.single_life = c.single_life;
    for (std::size_t i = 0; i < m.world().units.size(); ++i)
      sc.units.push_back(entered(0, i == 0, i != 0));
    sc.units[0].respawn_at = c.back_at;
    m.world().scenario = sc;
    net::ScoreRow& mine = m.session().scoreboard.rows[0];
    mine.deaths = 1;
    mine.respawn_at = c.back_at ? *c.back_at : 40.0 + 1e6;

    MatchInput r;
    r.restart = true;
    (void)m.mp.drive(r);
    EXPECT_FALSE(m.mp.give_up_at);
    m.mp.clock += 1.0;
    (void)m.mp.drive(r);
    EXPECT_EQ(m.count<net::ClientMsg::Respawn>(m.sent()), 0u);
    painter::RecordingPainter p;
    std::optional<std::string> bottom;
    bool give_up = false;
    for (const overlays::MatchPiece& x : overlays::build(p, m.mp, 1000.0f, m.mp.clock)) {
      if (x.name == "respawn") {
        const auto& plate = std::get<overlays::MatchPiece::Respawn>(x.content);
        bottom = plate.bottom;
        // The plate holds its last line.
        EXPECT_GE(plate.width, p.text_size(18.0f, plate.bottom).x + 20.0f);
      }
      give_up = give_up || x.name == "give-up";
    }
    EXPECT_EQ(bottom, std::optional<std::string>(c.bottom));
    EXPECT_FALSE(give_up);
  }
  // A prompt armed just before the vehicle was knocked out goes with it.
  Match m;
  MatchInput r;
  r.restart = true;
  (void)m.mp.drive(r);
  ASSERT_TRUE(m.mp.give_up_at);
  m.session().scoreboard.rows[0].respawn_at = 45.0;
  painter::RecordingPainter p;
  for (const overlays::MatchPiece& x : overlays::build(p, m.mp, 1000.0f, m.mp.clock)) EXPECT_NE(x.name, "give-up");
  (void)m.mp.drive(r);
  EXPECT_EQ(m.count<net::ClientMsg::Respawn>(m.sent()), 0u);
}

// In attack and defence an attacker comes back with the next attack wave
// and a defender after the defenders' delay, as the battle rules them.
TEST(MatchView, TheGiveUpPromptSaysWhenAnAttackOrDefenceVehicleComes) {
  struct Case {
    std::uint8_t team;
    double time;
    double delay;
    bool single;
    std::string_view says;
  };
  // Attack waves every 30 s from the start at 10 s; the defenders wait 12 s.
  for (const Case c : {
           Case{1, 12.0, 12.0, false, "it counts as a death; you come back with the next attack wave, in 28 s"},
           Case{1, 36.0, 12.0, false, "it counts as a death; you come back with the next attack wave, in 34 s"},
           Case{0, 36.0, 12.0, false, "it counts as a death; you get a new one 12 s later"},
           Case{0, 36.0, 0.0, false, "it counts as a death; you get a new one at once"},
           Case{1, 12.0, 12.0, true, "your only one: you will watch the rest of the battle"},
       }) {
    Match m;
    sim::AttackDefence ad;
    ad.settings.attackers = 1;
    ad.settings.attack_wave_every = 30.0;
    ad.settings.defender_delay = c.delay;
    sim::Scenario sc;
    sc.rules.value = sim::Rules::AttackDefence{ad};
    sc.started = 10.0;
    sc.single_life = c.single;
    for (std::size_t i = 0; i < m.world().units.size(); ++i)
      sc.units.push_back(entered(i == 0 ? c.team : std::uint8_t{0}, i == 0, true));
    m.world().scenario = sc;
    m.world().time = c.time;
    EXPECT_EQ(prompt(m), fmt::format("Press R again to abandon this vehicle ({})", c.says)) << c.says;
  }
}

TEST(MatchView, BlockedKeysScriptedControlsAndTurretKeys) {
  Match m;
  MatchInput in;
  in.aim = sim::Vec2{3.0, 4.0};
  in.forward = in.left = in.fire = in.next_shell = true;
  m.mp.chat.open = true;
  const std::optional<sim::Controls> c = m.mp.drive(in);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->throttle, 0.0);
  EXPECT_EQ(c->steer, 0.0);
  EXPECT_FALSE(c->fire);
  EXPECT_EQ(c->aim, in.aim);  // the aim still follows the pointer
  EXPECT_EQ(m.count<net::ClientMsg::CycleShell>(m.sent()), 0u);

  m.mp.chat.open = false;
  const std::optional<sim::Controls> open = m.mp.drive(in);
  EXPECT_EQ(open->throttle, 1.0);
  EXPECT_EQ(open->steer, 1.0);
  EXPECT_TRUE(open->fire);
  EXPECT_EQ(m.count<net::ClientMsg::CycleShell>(m.sent()), 1u);

  sim::Controls script;
  script.throttle = -0.5;
  m.mp.scripted_controls = script;
  m.mp.menu_open = true;
  EXPECT_EQ(m.mp.drive(in), script);

  // A turret key without a view sends nothing.
  m.mp.menu_open = false;
  MatchInput keys;
  keys.auto_turrets = keys.hold_fire = true;
  (void)m.sent();
  (void)m.mp.drive(keys);
  const auto msgs = m.sent();
  EXPECT_EQ(m.count<net::ClientMsg::MountMode>(msgs) + m.count<net::ClientMsg::HoldFire>(msgs), 0u);
  // With a view, hold fire goes out.
  (void)m.mp.refresh_view(std::nullopt);
  MatchInput hold;
  hold.hold_fire = true;
  (void)m.mp.drive(hold);
  EXPECT_EQ(m.count<net::ClientMsg::HoldFire>(m.sent()), 1u);
}

TEST(MatchView, WatchingTeamMatesOutOfACareerMission) {
  Match m(true);
  m.session().scoreboard.rows[0].deaths = 1;
  ASSERT_TRUE(m.mp.out_of_career());
  EXPECT_EQ(m.mp.watchable(), (std::vector<std::size_t>{1, 2, 3}));
  m.mp.watching = 3;
  MatchInput r;
  r.restart = true;
  const std::optional<sim::Controls> c = m.mp.drive(r);
  EXPECT_EQ(m.mp.watching, 1u);  // after the last comes the first
  EXPECT_EQ(c, sim::Controls{});
  EXPECT_EQ(m.mp.refresh_view(std::nullopt)->shown_unit(), 1u);
  EXPECT_FALSE(m.mp.give_up_at);  // R watches, it never gives up here
}

TEST(MatchView, AimTurnsOnlyTheOwnLaidTurretsAhead) {
  Match m;
  DriveState* view = m.mp.refresh_view(std::nullopt);
  ASSERT_TRUE(view);
  sim::Unit& u = view->world->units[0];
  ASSERT_FALSE(u.vehicle.mounts.empty());
  ASSERT_FALSE(u.crew_members.empty());
  const sim::Vec2 aim{0.0, 50.0};
  const double before = u.mounts[0].angle;
  // Nobody lays the gun: it stays.
  for (sim::CrewMember& c : u.crew_members) c.task = sim::Task{sim::Task::Idle{}};
  m.mp.aim_view(aim);
  EXPECT_EQ(u.mounts[0].angle, before);
  // Its layer at his post turns it toward the aim, ahead of the server.
  u.crew_members[0].task = sim::Task{sim::Task::Lay{0}};
  ASSERT_TRUE(u.at_post(u.crew_members[0]));
  m.mp.aim_view(aim);
  EXPECT_NE(u.mounts[0].angle, before);
  // Not for a team-mate's unit the view follows.
  m.mp.view->viewer = Viewer{Viewer::Follow{1}};
  sim::Unit& other = view->world->units[1];
  other.crew_members[0].task = sim::Task{sim::Task::Lay{0}};
  const double theirs = other.mounts[0].angle;
  m.mp.aim_view(aim);
  EXPECT_EQ(other.mounts[0].angle, theirs);
  m.mp.sent_controls.throttle = -1.0;
  m.mp.aim_view(std::nullopt);
  EXPECT_TRUE(view->back);
  EXPECT_FALSE(view->forward);
  EXPECT_FALSE(view->aim);
}

TEST(MatchOverlays, TextsAndPieces) {
  EXPECT_EQ(overlays::place_text(1), "1st");
  EXPECT_EQ(overlays::place_text(11), "11th");
  EXPECT_EQ(overlays::place_text(12), "12th");
  EXPECT_EQ(overlays::place_text(13), "13th");
  EXPECT_EQ(overlays::place_text(21), "21st");
  EXPECT_EQ(overlays::place_text(22), "22nd");
  EXPECT_EQ(overlays::clock_text(61), "1:01");

  painter::RecordingPainter p;
  Multiplayer none(remembered::Remembered{}, {}, true);
  EXPECT_TRUE(overlays::build(p, none, 1000.0f, 0.0).empty());

  Match m;
  m.session().settings.mode = net::Mode::FreeForAll;
  m.session().settings.score_limit = 0;
  m.session().scoreboard.rows[0].score = 1;
  std::swap(m.session().scoreboard.rows[0], m.session().scoreboard.rows[1]);  // P2 leads
  m.session().scoreboard.rows[1].player = 1;
  m.session().scoreboard.rows[1].respawn_at = 1e6;
  m.mp.feed.push("old", 0.0, false);
  m.mp.feed.push("fading", 3.0, true);
  const std::vector<overlays::MatchPiece> pieces = overlays::build(p, m.mp, 1000.0f, 10.0);
  const auto find = [&](std::string_view name) -> const overlays::MatchPiece* {
    for (const overlays::MatchPiece& x : pieces)
      if (x.name == name) return &x;
    return nullptr;
  };
  ASSERT_TRUE(find("score"));
  EXPECT_EQ(std::get<overlays::MatchPiece::Banner>(find("score")->content).text(),
            "You: 1 kill, 2nd of 5   \u00b7   leader: P2 (0)");
  EXPECT_EQ(std::get<overlays::MatchPiece::Label>(find("ping")->content).text, "ping -");
  const auto& feed = std::get<overlays::MatchPiece::Lines>(find("feed")->content);
  ASSERT_EQ(feed.lines.size(), 1u);  // the 10 s old line is gone
  EXPECT_NEAR(feed.lines[0].alpha, 2.0 / 3.0, 1e-9);  // 7 s old
  EXPECT_EQ(find("feed")->largest_form, 2);  // Compact
  const auto& plate = std::get<overlays::MatchPiece::Respawn>(find("respawn")->content);
  EXPECT_EQ(plate.bottom, "New vehicle when this wave is beaten");
  EXPECT_FALSE(find("give-up"));
  EXPECT_FALSE(find("outcome"));
  EXPECT_FALSE(find("credit"));  // the match's map carries no credit line
}

// The feed's plate fades with its lines: as dark as its most opaque line,
// so no black plate stands on after the text has faded.
TEST(MatchOverlays, TheFeedsPlateFadesWithItsLines) {
  painter::RecordingPainter p;
  Match m;
  m.mp.feed.push("old news", 0.0, false);
  for (const double clock : {1.0, 7.0, 7.9}) {
    SCOPED_TRACE(clock);
    const std::vector<overlays::MatchPiece> pieces = overlays::build(p, m.mp, 1000.0f, clock);
    const auto feed = std::ranges::find_if(pieces, [](const overlays::MatchPiece& x) { return x.name == "feed"; });
    ASSERT_NE(feed, pieces.end());
    const auto& lines = std::get<overlays::MatchPiece::Lines>(feed->content);
    ASSERT_EQ(lines.lines.size(), 1u);
    const double alpha = lines.lines[0].alpha;
    p.clear();
    overlays::paint(p, *feed, hud_layout::Rect{10, 10, 310, 40}, 3);
    const std::vector<const painter::Primitive*> plates = p.of(painter::Shape::FillRect);
    ASSERT_EQ(plates.size(), 1u);
    EXPECT_NEAR(plates[0]->colour.a, hud_plate::plate_fill.a * alpha, 1.0);
    const std::vector<const painter::Primitive*> texts = p.of(painter::Shape::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(texts[0]->colour.a, 255.0 * alpha, 1.0);
  }
}

// The outcome banner is the joined match's own, once that match is decided:
// the results the client keeps of the last match that ended draw nothing
// over the next one. The score line's time left stops where the outcome
// was decided.
TEST(MatchOverlays, OutcomeOfTheJoinedMatchOnly) {
  painter::RecordingPainter p;
  struct Shown {
    std::string text;
    painter::Rgba colour;
  };
  const auto piece = [&](const Match& m, std::string_view name) -> std::optional<Shown> {
    for (const overlays::MatchPiece& x : overlays::build(p, m.mp, 1000.0f, 0.0))
      if (x.name == name) {
        const auto& banner = std::get<overlays::MatchPiece::Banner>(x.content);
        return Shown{banner.text(), banner.shown.colour};
      }
    return std::nullopt;
  };

  Match next;
  next.session().settings.mode = net::Mode::Teams;
  next.session().settings.score_limit = 0;
  next.session().ends_at = 100.0;
  next.world().time = 50.0;
  next.mp.client->results = net::Results{};
  next.mp.client->results->summary = "A draw, 0 to 0";
  next.mp.client->results->scoreboard = next.session().scoreboard;
  EXPECT_FALSE(piece(next, "outcome"));
  EXPECT_TRUE(piece(next, "score")->text.ends_with("0:50 left")) << piece(next, "score")->text;

  struct Case {
    net::Mode mode;
    std::vector<std::uint32_t> winners;
    std::optional<std::uint8_t> winning_team;
    bool in_scoreboard;
    std::string word;
    painter::Rgba colour;
  };
  const std::vector<Case> cases = {
      {net::Mode::Teams, {}, std::nullopt, true, "Draw", overlays::amber},
      {net::Mode::Teams, {1, 2}, 0, true, "Victory", overlays::green},
      {net::Mode::Teams, {}, 0, true, "Victory", overlays::green},
      {net::Mode::Teams, {5}, 1, true, "Defeat", overlays::red},
      {net::Mode::FreeForAll, {1}, std::nullopt, true, "Victory", overlays::green},
      {net::Mode::FreeForAll, {1, 2}, std::nullopt, true, "Draw", overlays::amber},
      {net::Mode::FreeForAll, {2}, std::nullopt, true, "Defeat", overlays::red},
      {net::Mode::Teams, {}, std::nullopt, false, "Match over", overlays::amber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Match m;
    m.session().settings.mode = c.mode;
    m.session().ends_at = 100.0;
    m.world().time = 50.0;
    net::Results r;
    r.mode = c.mode;
    r.summary = "It is settled";
    r.winners = c.winners;
    r.winning_team = c.winning_team;
    if (c.in_scoreboard) r.scoreboard = m.session().scoreboard;
    m.session().decided = std::pair{r, 30.0};
    const auto outcome = piece(m, "outcome");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->text, c.word + ": It is settled");
    EXPECT_EQ(outcome->colour, c.colour);
    EXPECT_TRUE(piece(m, "score")->text.ends_with("1:10 left")) << piece(m, "score")->text;
  }
}

// Out of the fight, the plate counts down to the next vehicle only while
// one comes: once the match is decided none does, and the outcome stands
// alone; a career mission's lost vehicle stays lost, decided or not.
TEST(MatchOverlays, NoCountdownToAVehicleThatNeverComes) {
  painter::RecordingPainter p;
  struct Case {
    bool career;
    bool decided;
    std::optional<std::string> bottom;  // the plate's last line, none without a plate
  };
  const Case cases[] = {
      {false, false, "New vehicle in 3 s"},
      {false, true, std::nullopt},
      {true, false, "Watching P2 (R: the next team-mate)"},
      {true, true, "Watching P2 (R: the next team-mate)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("career {} decided {}", c.career, c.decided));
    Match m(c.career);
    m.session().settings.mode = net::Mode::Teams;
    m.world().time = 40.0;
    net::ScoreRow& mine = m.session().scoreboard.rows[0];
    mine.deaths = 1;
    mine.respawn_at = 42.5;
    if (c.decided) {
      net::Results r;
      r.mode = net::Mode::Teams;
      r.summary = "Team 2 wins 10 to 0";
      r.winning_team = 1;
      r.scoreboard = m.session().scoreboard;
      m.session().decided = std::pair{r, 39.0};
    }
    std::optional<std::string> bottom;
    bool outcome = false;
    for (const overlays::MatchPiece& x : overlays::build(p, m.mp, 1000.0f, 0.0)) {
      if (x.name == "respawn") bottom = std::get<overlays::MatchPiece::Respawn>(x.content).bottom;
      outcome = outcome || x.name == "outcome";
    }
    EXPECT_EQ(bottom, c.bottom);
    EXPECT_EQ(outcome, c.decided);
  }
}

// The score line and the outcome are banners that shrink to the top
// centre's zone of the match view rather than go: on a view 1024 points
// wide a long free-for-all line has smaller forms, the smallest the time
// left, and an outcome wider than the zone breaks into lines.
TEST(MatchOverlays, TheBannersShrinkToTheirZone) {
  painter::RecordingPainter p;  // 0.6 of the size a character
  Match m;
  m.session().settings.mode = net::Mode::FreeForAll;
  m.session().settings.score_limit = 10;
  m.session().ends_at = 300.0;
  m.world().time = 48.0;
  for (net::ScoreRow& r : m.session().scoreboard.rows) r.name = "Commander " + r.name + " of the Northern Marches";
  std::swap(m.session().scoreboard.rows[0], m.session().scoreboard.rows[1]);
  net::Results r;
  r.mode = net::Mode::FreeForAll;
  r.summary = "Commander P2 of the Northern Marches wins with 10 kills, ahead of Commander P1 of the Northern Marches";
  r.scoreboard = m.session().scoreboard;
  m.session().decided = std::pair{r, 48.0};
  const float zone = hud_layout::zone_width(1024.0f, hud_layout::Anchor::Top);
  const auto banner = [&](std::string_view name) -> hud_plate::Banner {
    for (const overlays::MatchPiece& x : overlays::build(p, m.mp, 1024.0f, 0.0))
      if (x.name == name) return std::get<overlays::MatchPiece::Banner>(x.content).shown;
    ADD_FAILURE() << "no " << name;
    return {};
  };
  const hud_plate::Banner score = banner("score");
  ASSERT_FALSE(score.forms.empty());
  EXPECT_GT(score.forms.front().size.w, zone) << "the whole line is wider than the zone";
  const hud_plate::Banner::Shown* small = score.form(hud_layout::Form::Small);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->lines, (std::vector<std::string>{"4:12 left"}));
  const hud_plate::Banner::Shown* medium = score.form(hud_layout::Form::Medium);
  ASSERT_TRUE(medium);
  EXPECT_LE(medium->size.w, zone);
  EXPECT_EQ(medium->lines[0].find("first to"), std::string::npos) << medium->lines[0];
  const hud_plate::Banner outcome = banner("outcome");
  const hud_plate::Banner::Shown& least = outcome.forms.back();
  EXPECT_GT(least.lines.size(), 1u);
  EXPECT_LE(least.size.w, zone);
}

// Each mode's score line says its own goal: a score limit only where a
// score ends the match, and attack and defence the zone this player's side
// is there to take or hold.
TEST(MatchOverlays, EachModesScoreLineSaysItsOwnGoal) {
  painter::RecordingPainter p;
  struct Case {
    net::Mode mode;
    std::uint8_t attackers;
    std::string line;
  };
  const Case cases[] = {
      {net::Mode::FreeForAll, 0, "You: 0 kills, 1st of 5   \u00b7   first to 2   \u00b7   1:40 left"},
      {net::Mode::Teams, 0, "Team 1 (you) 0  :  0 Team 2   \u00b7   first to 2   \u00b7   1:40 left"},
      {net::Mode::AttackDefence, 0,
       "Objective: take the zone   \u00b7   Team 1 (you) 0  :  0 Team 2   \u00b7   1:40 left"},
      {net::Mode::AttackDefence, 1,
       "Objective: hold the zone   \u00b7   Team 1 (you) 0  :  0 Team 2   \u00b7   1:40 left"},
      {net::Mode::Sandbox, 0, "Team 1 (you) 0  :  0 Team 2   \u00b7   1:40 left"},
      {net::Mode::WaveDefence, 0, "Raiders knocked out: 0 (you 0)   \u00b7   1:40 left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Match m;
    m.session().settings.mode = c.mode;
    m.session().settings.attackers = c.attackers;
    m.session().settings.score_limit = 2;
    m.session().ends_at = 100.0;
    std::optional<std::string> line;
    for (const overlays::MatchPiece& x : overlays::build(p, m.mp, 2000.0f, 0.0))
      if (x.name == "score") line = std::get<overlays::MatchPiece::Banner>(x.content).text();
    EXPECT_EQ(line, c.line);
  }
}

// The credit line is the joined match's own map's, whatever map the settings
// name: the world copy was built from it.
TEST(MatchOverlays, CreditComesFromTheJoinedMatchsMap) {
  painter::RecordingPainter p;
  Match m;
  m.session().settings.map = "Crossroads";
  m.session().replica.map.attribution = "\u00a9 the surveyors";
  const std::vector<overlays::MatchPiece> pieces = overlays::build(p, m.mp, 1000.0f, 0.0);
  const auto credit = std::find_if(pieces.begin(), pieces.end(), [](const auto& x) { return x.name == "credit"; });
  ASSERT_NE(credit, pieces.end());
  EXPECT_EQ(std::get<overlays::MatchPiece::Credit>(credit->content).text, "Map data \u00a9 the surveyors");
  EXPECT_EQ(credit->anchor, 7);
}

// What floats over a match, as drawn: the scoreboard's heading in bold at
// 20 points, the menu's first two buttons at 16, the change-tank window's
// Deploy in bold.
TEST(MatchPanels, HeadingsAndButtonsInTheirFaces) {
  HeadlessShell shell(1360, 820);
  Match m;
  const auto pass = [&](const std::function<void(Shell&)>& draw) {
    shell.pass(1.0f / 60.0f, [&](Shell& sh) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(1360, 820));
      ImGui::Begin("match", nullptr, ImGuiWindowFlags_NoDecoration);
      draw(sh);
      ImGui::End();
    });
  };
  const ImVector<ImFont*>& fonts = ImGui::GetIO().Fonts->Fonts;
  ASSERT_GE(fonts.Size, 2);

  pass([&](Shell&) { mp_ui::scoreboard(m.mp, {}); });
  const auto scores = drawn_text::find("Scores");
  ASSERT_TRUE(scores);
  EXPECT_EQ(scores->font, fonts[1]);
  EXPECT_NEAR(scores->size, 20.0f, 0.01f);

  m.mp.menu_open = true;
  bool change = false;
  for (int i = 0; i < 2; ++i) pass([&](Shell&) { mp_ui::menu_window(m.mp, change); });  // sized on the first
  for (const std::string_view text : {"Back to the game", "Change tank ("}) {
    const auto button = drawn_text::find(text);
    ASSERT_TRUE(button) << text;
    EXPECT_NEAR(button->size, 16.0f, 0.01f) << text;
    EXPECT_EQ(button->font, fonts[0]) << text;
  }
  const auto options = drawn_text::find("Options");
  ASSERT_TRUE(options);
  EXPECT_NEAR(options->size, 14.0f, 0.01f);

  m.mp.menu_open = false;
  m.mp.redeploy.picks.push_back(DesignPick::make(std::nullopt, sim::samples::casemate_tank().to_json()));
  m.mp.redeploy.selected = 0;
  m.mp.redeploy.open = true;
  const sim::Blueprint designer = sim::samples::casemate_tank();
  for (int i = 0; i < 2; ++i) pass([&](Shell& sh) { mp_ui::match_view(sh, m.mp, {}, designer); });
  const auto deploy = drawn_text::find("Deploy now");
  ASSERT_TRUE(deploy);
  EXPECT_EQ(deploy->font, fonts[1]);
  EXPECT_NEAR(deploy->size, 14.0f, 0.01f);
  const auto edit = drawn_text::find("Edit in the designer");
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->font, fonts[0]);
}

// A career mission gives one vehicle: its menu offers no change of tank
// (the server would refuse it), and a mission played alone on the game's
// own server is left as a mission, not as a skirmish, nor ended early from
// the menu, which would have it paid by the score of that moment.
TEST(MatchPanels, CareerMissionMenuOffersNoChangeOfTank) {
  HeadlessShell shell(1360, 820);
  Match m(true);
  m.mp.skirmish = true;
  m.mp.client->lobby.host = 1u;
  m.mp.menu_open = true;
  bool change = false;
  for (int i = 0; i < 2; ++i)
    shell.pass(1.0f / 60.0f, [&](Shell&) { mp_ui::menu_window(m.mp, change); });
  EXPECT_FALSE(drawn_text::find("Change tank ("));
  // Nor its list of keys, which ends as it does elsewhere.
  EXPECT_TRUE(drawn_text::find("this menu"));
  EXPECT_FALSE(drawn_text::find("change tank"));
  EXPECT_TRUE(drawn_text::find("One life: one vehicle each, never replaced."));
  EXPECT_TRUE(drawn_text::find("Leave the mission"));
  EXPECT_FALSE(drawn_text::find("Leave the skirmish"));
  EXPECT_FALSE(drawn_text::find("End the battle now"));
  EXPECT_FALSE(change);

  // Nor does the change-tank key open the window in the match view, nor
  // does the heads-up legend offer the key; the view is drawn over the
  // whole window, as the game draws it.
  m.mp.menu_open = false;
  const sim::Blueprint designer = sim::samples::casemate_tank();
  const std::vector<InputEvent> press{KeyEvent{Key::C, std::nullopt, true, false, {}}, KeyEvent{Key::C, std::nullopt, false, false, {}}};
  double clock = 1.0;
  const auto view = [&](Multiplayer& mp, const std::vector<InputEvent>& events) {
    shell.pass(clock, 1.0f / 60.0f, events, [&](Shell& sh) {
      (void)keys::read_frame(sh.input().events());
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(1360, 820));
      ImGui::Begin("match", nullptr, ImGuiWindowFlags_NoDecoration);
      mp_ui::match_view(sh, mp, {}, designer);
      ImGui::End();
    });
    clock += 1.0 / 60.0;
  };
  view(m.mp, press);
  EXPECT_FALSE(m.mp.redeploy.open);
  view(m.mp, {});
  EXPECT_TRUE(drawn_text::find("Tab scores"));
  EXPECT_FALSE(drawn_text::find("change tank"));
  // R twice abandons the vehicle, which is not giving up the match.
  EXPECT_TRUE(drawn_text::find("abandon vehicle"));
  EXPECT_FALSE(drawn_text::find("give up"));

  // Outside a mission the same key opens it, and both lists offer it; a
  // skirmish can be ended from the menu.
  Match plain;
  plain.mp.skirmish = true;
  plain.mp.client->lobby.host = 1u;
  view(plain.mp, press);
  EXPECT_TRUE(plain.mp.redeploy.open);
  plain.mp.redeploy.open = false;
  view(plain.mp, {});
  EXPECT_TRUE(drawn_text::find("C change tank"));
  plain.mp.menu_open = true;
  for (int i = 0; i < 2; ++i)
    shell.pass(1.0f / 60.0f, [&](Shell&) { mp_ui::menu_window(plain.mp, change); });
  EXPECT_TRUE(drawn_text::find("Change tank (C)"));
  EXPECT_TRUE(drawn_text::find("change tank: pick a design and deploy it"));
  EXPECT_TRUE(drawn_text::find("End the battle now"));
}

// The menu's buttons stand in one place whatever the match: its cost line
// differs by mode (one line to three), a mission offers no change of tank
// and no end button, a joined match no end button. A player who learned
// where "End the battle now" stands in one mode clicked "Leave the
// skirmish" in another.
TEST(MatchPanels, TheMenusButtonsStandInOnePlaceInEveryMatch) {
  struct Case {
    const char* name;
    std::optional<net::Mode> mode;  // none: a career mission
    bool skirmish;
    bool host;
    const char* end;  // the end button, or null where there is none
    const char* leave;
  };
  const std::vector<Case> cases{
      {"free-for-all", net::Mode::FreeForAll, true, true, "End the battle now", "Leave the skirmish"},
      {"two teams", net::Mode::Teams, true, true, "End the battle now", "Leave the skirmish"},
      {"wave defence", net::Mode::WaveDefence, true, true, "End the battle now", "Leave the skirmish"},
      {"attack and defence", net::Mode::AttackDefence, true, true, "End the battle now", "Leave the skirmish"},
      {"sandbox", net::Mode::Sandbox, true, true, "End the battle now", "Leave the skirmish"},
      {"boss battle", net::Mode::BossBattle, true, true, "End the battle now", "Leave the skirmish"},
      {"career mission", std::nullopt, true, true, nullptr, "Leave the mission"},
      {"joined two teams", net::Mode::Teams, false, false, nullptr, "Disconnect"},
  };
  for (const auto& [w, h] : {std::pair{1360, 820}, std::pair{1024, 640}}) {
    std::optional<float> options_y, end_y, leave_y;
    for (const Case& c : cases) {
      SCOPED_TRACE(fmt::format("{} at {}x{}", c.name, w, h));
      HeadlessShell shell(w, h);
      Match m(!c.mode);
      if (c.mode) m.session().settings.mode = *c.mode;
      m.mp.skirmish = c.skirmish;
      m.mp.client->lobby.host = c.host ? 1u : 2u;
      m.mp.menu_open = true;
      bool change = false;
      for (int i = 0; i < 2; ++i) shell.pass(1.0f / 60.0f, [&](Shell&) { mp_ui::menu_window(m.mp, change); });
      const std::vector<drawn_text::Glyph> glyphs = drawn_text::frame_glyphs();
      const auto top = [&](std::string_view text) -> std::optional<float> {
        if (const auto found = drawn_text::find_glyphs(glyphs, text)) return found->front().y0;
        return std::nullopt;
      };
      const std::optional<float> options = top("Options"), leave = top(c.leave);
      ASSERT_TRUE(options && leave);
      if (!options_y) options_y = options;
      if (!leave_y) leave_y = leave;
      EXPECT_EQ(*options, *options_y);
      EXPECT_EQ(*leave, *leave_y);
      if (c.end) {
        const std::optional<float> end = top(c.end);
        ASSERT_TRUE(end);
        if (!end_y) end_y = end;
        EXPECT_EQ(*end, *end_y);
        EXPECT_LT(*end, *leave);
      } else {
        EXPECT_FALSE(drawn_text::find("End the "));
      }
    }
  }
}

// The match menu stands at the display's centre, and where the display
// takes another size while it is open it is placed by that rule on the new
// size; on an unchanged display it stays where the player moved it.
TEST(MatchPanels, TheMenuIsPlacedAgainOnANewSize) {
  HeadlessShell shell(1360, 820);
  Match m;
  m.mp.menu_open = true;
  const auto centre = [&] {
    bool change = false;
    shell.pass(1.0f / 60.0f, [&](Shell&) { mp_ui::menu_window(m.mp, change); });
    ImGuiWindow* w = ImGui::FindWindowByName("Menu");
    EXPECT_TRUE(w);
    return w ? ImVec2(w->Pos.x + w->Size.x / 2, w->Pos.y + w->Size.y / 2) : ImVec2(0, 0);
  };
  for (int i = 0; i < 3; ++i) (void)centre();  // sized to its content
  ImGui::SetWindowPos("Menu", ImVec2(700.0f, 500.0f));
  ImVec2 c = centre();
  EXPECT_GT(c.x, 700.0f);  // moved by the player, kept
  ImGui::GetIO().DisplaySize = ImVec2(1024, 640);
  for (int i = 0; i < 3; ++i) c = centre();
  EXPECT_NEAR(c.x, 512.0f, 1.0f);
  EXPECT_NEAR(c.y, 320.0f, 1.0f);
  ImGui::GetIO().DisplaySize = ImVec2(1600, 900);
  c = centre();
  EXPECT_NEAR(c.x, 800.0f, 1.0f);
  EXPECT_NEAR(c.y, 450.0f, 1.0f);
}

TEST(ChangeTank, DeployButtonWaitsAndRespawns) {
  Match m;
  m.mp.redeploy.picks.push_back(DesignPick::make(std::nullopt, sim::samples::casemate_tank().to_json()));
  m.mp.redeploy.selected = 0;
  ASSERT_TRUE(m.mp.redeploy.picks[0].is_accepted());
  EXPECT_EQ(mp_ui::deploy_button(m.mp), (mp_ui::DeployButton{"Deploy now", true}));
  m.session().scoreboard.rows[0].redeploy_from = m.world().time + 2.3;
  EXPECT_EQ(mp_ui::deploy_button(m.mp), (mp_ui::DeployButton{"Deploy now (in 3 s)", false}));
  m.session().scoreboard.rows[0].redeploy_from.reset();
  m.session().scoreboard.rows[0].respawn_at = 5.0;
  EXPECT_EQ(mp_ui::deploy_button(m.mp).label, "Use it for my next vehicle");
  m.mp.redeploy.sent = true;
  EXPECT_FALSE(mp_ui::deploy_button(m.mp).enabled);
  EXPECT_EQ(mp_ui::pick_label(m.mp.redeploy.picks[0], false).substr(m.mp.redeploy.picks[0].price_text()->size()),
            "  can fight");
}

}  // namespace match_view_test
}  // namespace client
