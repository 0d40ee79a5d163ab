// A match hosted on this computer and joined by a second game in the same
// process, both over 127.0.0.1, each drawn frame by frame by its own
// application: in every match of the session (several maps, modes, sides
// and numbers of bots, one after the other as a host plays them, its window
// at 1360 x 820 or 1024 x 640), each player's own tank stands inside that
// player's view from the first frame of the match on, after some seconds of
// play, and after the host gave its vehicle up and got the next one.
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/app/drive_steps.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/drive/drive_state.hpp"
#include "client/multiplayer/match_texts.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/platform/spots.hpp"
#include "client/ui/perf.hpp"
#include "net/client/session.hpp"
#include "net/protocol/client_msg.hpp"
#include "net/server/host.hpp"
#include "sim/world/world.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "tests/wait_until.hpp"

namespace client::app {
namespace host_view_app_test {

struct Player : app_test::AppFrames {
  Player() { spots::record(true); }
  ~Player() { spots::record(false); }
  std::optional<spots::Spot> spot(std::string_view label) {
    frame();
    return spots::find(label);
  }
  void click(std::string_view label) {
    const auto s = spot(label);
    ASSERT_TRUE(s) << "no control " << label;
    const ImVec2 p = s->centre();
    run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", p.x, p.y));
  }
  void connect(const std::string& address, std::string name) {
    click("Multiplayer");
    ASSERT_TRUE(app->multiplayer_shown());
    app->mp.remembered.address = address;
    app->mp.remembered.name = std::move(name);
    click("Connect");
  }
  Multiplayer& mp() { return app->mp; }
  void display(float width, float height) {
    ImGui::SetCurrentContext(shell.context());
    ImGui::GetIO().DisplaySize = ImVec2(width, height);
  }
  const net::ScoreRow* own_row() const {
    if (!app->mp.client || !app->mp.client->session) return nullptr;
    for (const net::ScoreRow& r : app->mp.client->session->scoreboard.rows)
      if (r.player == app->mp.client->you) return &r;
    return nullptr;
  }

  // The match view's panel on the screen, when it is drawn.
  std::optional<ImRect> panel() const {
    for (ImGuiWindow* w : shell.context()->Windows)
      if (w->Active && std::string_view(w->Name).find("##match_view_panel") != std::string_view::npos)
        return ImRect(w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y));
    return std::nullopt;
  }

  // What is wrong with this player's view of its own tank this frame, or
  // nothing: the view follows the player's own unit, and that unit, where
  // the world copy has it, is drawn inside the match view's panel.
  std::optional<std::string> own_tank_problem() const {
    const Multiplayer& m = app->mp;
    if (!m.client || !m.client->session) return "no match";
    const std::optional<std::size_t> mine = m.client->my_unit();
    if (!mine) return "no slot of this player";
    if (!m.view) return "no view";
    const sim::World& copy = m.client->session->replica.world;
    if (*mine >= copy.units.size()) return fmt::format("slot {} has no unit", *mine);
    if (m.view->shown_unit() != *mine) return fmt::format("the view follows unit {}, the player's is {}", m.view->shown_unit(), *mine);
    const auto rect = panel();
    if (!rect) return "the match view is not drawn";
    const sim::Vec2 at = copy.units[*mine].com();
    const sim::Vec2 on_screen{m.pan.x + at.x * m.zoom, m.pan.y - at.y * m.zoom};
    if (on_screen.x < rect->Min.x || on_screen.x > rect->Max.x || on_screen.y < rect->Min.y || on_screen.y > rect->Max.y)
      return fmt::format("the tank at ({:.1f}, {:.1f}) m is drawn at ({:.0f}, {:.0f}), outside the view ({:.0f}, {:.0f})-({:.0f}, {:.0f})",
                         at.x, at.y, on_screen.x, on_screen.y, rect->Min.x, rect->Min.y, rect->Max.x, rect->Max.y);
    return std::nullopt;
  }

  // The outcome banners this player's last frame drew over its match:
  // texts that begin with an outcome's word and a colon.
  std::vector<std::string> banners() const {
    std::vector<std::string> out;
    ImGui::SetCurrentContext(shell.context());
    for (const drawn_text::Run& r : drawn_text::runs())
      for (std::string_view word : {"Victory: ", "Defeat: ", "Draw: ", "Match over: "})
        if (r.text.starts_with(word)) out.push_back(r.text);
    return out;
  }
};

using app_test::until;

// The host's server as hosting starts it, on the loopback address only and
// recording nothing, at the speed; the host joins it through the connect
// screen, then the guest, each until the server accepted its design.
void both_in_lobby(Player& host, Player& guest, double speed) {
  net::ServerConfig config = host_config("Robin", "", host.mp().replays_dir(), 0);
  config.bind = "127.0.0.1:0";
  config.record_dir.reset();
  config.speed = speed;
  auto server = net::spawn_local(std::move(config));
  ASSERT_TRUE(server) << server.error();
  const std::string address = fmt::format("127.0.0.1:{}", server->addr.port());
  host.mp().server = std::move(*server);
  host.frame();
  guest.frame();
  host.connect(address, "Robin");
  ASSERT_TRUE(until(host, guest, [&] {
    return host.mp().client && std::holds_alternative<ServerVerdict::Accepted>(host.mp().verdict.value);
  })) << host.mp().error.value_or("no error");
  guest.connect(address, "Ugo");
  ASSERT_TRUE(until(host, guest, [&] {
    return guest.mp().client && host.mp().client->lobby.players.size() == 2 &&
           std::holds_alternative<ServerVerdict::Accepted>(guest.mp().verdict.value);
  })) << guest.mp().error.value_or("no error");
}

struct Case {
  std::string map;
  net::Mode mode;
  std::uint32_t bots;
  std::uint8_t guest_team;
};

TEST(HostView, EachPlayersOwnTankIsInItsViewInEveryMatchOfASession) {
  Player host;
  Player guest;

  ASSERT_NO_FATAL_FAILURE(both_in_lobby(host, guest, 4.0));

  const std::vector<Case> cases = {
      {"Crossroads", net::Mode::Teams, 1, 1},       {"Crossroads", net::Mode::Teams, 1, 0},
      {"Steppe", net::Mode::FreeForAll, 2, 0},      {"Arc de Triomphe", net::Mode::Teams, 2, 1},
      {"Rihour", net::Mode::FreeForAll, 0, 0},      {"Flatiron", net::Mode::AttackDefence, 1, 1},
      {"Eiffel Tower", net::Mode::WaveDefence, 0, 0}, {"Trafalgar Square", net::Mode::Teams, 3, 1},
      {"Brandenburg Gate", net::Mode::Sandbox, 0, 0}, {"Crossroads", net::Mode::BossBattle, 0, 0},
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(fmt::format("match {} on {}, mode {}, {} bots, guest on team {}", n + 1, c.map,
                             static_cast<int>(c.mode), c.bots, c.guest_team));
    if (n % 2 == 1) host.display(1024, 640);
    else host.display(1360, 820);
    net::MatchSettings s = host.mp().client->lobby.settings;
    s.map = c.map;
    s.mode = c.mode;
    s.bots = c.bots;
    s.bot_split.reset();
    s.time_limit_s = 600;
    s.score_limit = 0;
    // The server takes about one lobby change a second from each player:
    // what it has not taken yet is asked again a second later.
    auto last_ask = std::chrono::steady_clock::now() - std::chrono::seconds(2);
    ASSERT_TRUE(until(host, guest, [&] {
      const net::LobbyState& l = host.mp().client->lobby;
      const net::LobbyPlayer* g = nullptr;
      for (const net::LobbyPlayer& p : l.players)
        if (p.id == guest.mp().client->you) g = &p;
      const bool set = l.settings.map == c.map && l.settings.mode == c.mode && l.settings.bots == c.bots;
      const bool sided = g && g->team == c.guest_team;
      if (set && sided && l.phase == net::Phase::Lobby && !mp::start_blocker(l, host.mp().client->you)) return true;
      if (std::chrono::steady_clock::now() - last_ask > std::chrono::milliseconds(1200)) {
        last_ask = std::chrono::steady_clock::now();
        if (!set) host.mp().client->set_settings(s);
        if (!sided) guest.mp().client->send(net::ClientMsg{net::ClientMsg::SetTeam{c.guest_team}});
        else if (g && !g->ready) guest.mp().client->set_ready(true);
      }
      return false;
    })) << mp::start_blocker(host.mp().client->lobby, host.mp().client->you).value_or("") << " "
        << host.mp().client->lobby.settings.map << " " << host.mp().notice.value_or("") << " "
        << guest.mp().notice.value_or("");
    host.mp().client->send(net::ClientMsg{net::ClientMsg::Start{}});

    // The first frames in which each game shows its match.
    for (Player* p : {&host, &guest}) {
      const char* who = p == &host ? "host" : "guest";
      ASSERT_TRUE(until(host, guest, [&] { return p->mp().view != nullptr && p->panel(); })) << who;
      for (int k = 0; k < 5; ++k) {
        const auto problem = p->own_tank_problem();
        EXPECT_FALSE(problem) << who << ", frame " << k << " of the match: " << *problem;
        host.frame();
        guest.frame();
      }
    }
    // Some seconds of play later.
    const std::uint64_t from = host.mp().client->last_tick;
    ASSERT_TRUE(until(host, guest, [&] {
      return host.mp().client->last_tick > from + 240 && guest.mp().client->last_tick > from + 240;
    }));
    for (Player* p : {&host, &guest}) {
      const auto problem = p->own_tank_problem();
      EXPECT_FALSE(problem) << (p == &host ? "host" : "guest") << ", later: " << *problem;
    }

    // The host gives its vehicle up; its next one is followed too.
    if (c.mode == net::Mode::Teams || c.mode == net::Mode::FreeForAll) {
      host.mp().client->send(net::ClientMsg{net::ClientMsg::Respawn{}});
      ASSERT_TRUE(until(host, guest, [&] {
        const net::ScoreRow* r = host.own_row();
        return r && r->deaths > 0 && !r->respawn_at;
      }));
      for (int k = 0; k < 3; ++k) {
        host.frame();
        guest.frame();
      }
      const auto problem = host.own_tank_problem();
      EXPECT_FALSE(problem) << "host, after its next vehicle came: " << *problem;
    }

    host.mp().client->send(net::ClientMsg{net::ClientMsg::EndMatch{}});
    ASSERT_TRUE(until(host, guest, [&] {
      return !host.mp().client->session && !guest.mp().client->session && host.mp().client->lobby.phase == net::Phase::Lobby;
    }));
  }
}

// Two matches one after the other: the outcome banner stands over the first
// match once its time is up, and the next match, started from the lobby,
// opens without it for host and guest, while the lobby still shows the last
// match's results.
TEST(HostView, TheNextMatchStartsWithoutTheLastOnesOutcome) {
  Player host;
  Player guest;

  // At its own pace: the decided match stands for three seconds before it ends.
  ASSERT_NO_FATAL_FAILURE(both_in_lobby(host, guest, 1.0));

  // Teams without bots: nobody scores, and the time limit ends it in a draw.
  const auto lobby_ready = [&](std::uint32_t time_limit_s) {
    net::MatchSettings s = host.mp().client->lobby.settings;
    s.map = "Crossroads";
    s.mode = net::Mode::Teams;
    s.bots = 0;
    s.bot_split.reset();
    s.time_limit_s = time_limit_s;
    s.score_limit = 0;
    auto last_ask = std::chrono::steady_clock::now() - std::chrono::seconds(2);
    return until(host, guest, [&] {
      const net::LobbyState& l = host.mp().client->lobby;
      const net::LobbyPlayer* g = nullptr;
      for (const net::LobbyPlayer& p : l.players)
        if (p.id == guest.mp().client->you) g = &p;
      const bool set = l.settings.map == s.map && l.settings.mode == s.mode && l.settings.bots == 0 &&
                       l.settings.time_limit_s == time_limit_s && l.settings.score_limit == 0;
      if (set && l.phase == net::Phase::Lobby && !mp::start_blocker(l, host.mp().client->you)) return true;
      if (std::chrono::steady_clock::now() - last_ask > std::chrono::milliseconds(1200)) {
        last_ask = std::chrono::steady_clock::now();
        if (!set) host.mp().client->set_settings(s);
        else if (g && !g->ready) guest.mp().client->set_ready(true);
      }
      return false;
    });
  };

  ASSERT_TRUE(lobby_ready(5)) << mp::start_blocker(host.mp().client->lobby, host.mp().client->you).value_or("");
  host.click("Start the match");
  // Once the time is up the match is decided and each player reads its
  // outcome over the match until it ends.
  for (Player* p : {&host, &guest}) {
    const char* who = p == &host ? "host" : "guest";
    ASSERT_TRUE(until(host, guest, [&] {
      const net::Client* c = p->mp().client ? &*p->mp().client : nullptr;
      return c && c->session && c->session->decided && p->panel();
    })) << who;
    host.frame();
    guest.frame();
    const std::vector<std::string> drawn = p->banners();
    EXPECT_EQ(drawn, std::vector<std::string>{"Draw: " + p->mp().client->session->decided->first.summary}) << who;
  }
  ASSERT_TRUE(until(host, guest, [&] { return host.mp().results && guest.mp().results; }));
  const std::string summary = host.mp().results->summary;
  host.click("Back to the lobby");
  guest.click("Back to the lobby");
  EXPECT_FALSE(host.mp().results || guest.mp().results);

  // The lobby keeps the last match's results for its match panel.
  ASSERT_TRUE(lobby_ready(600));
  for (Player* p : {&host, &guest}) {
    ASSERT_TRUE(p->mp().client->lobby.last_results) << (p == &host ? "host" : "guest");
    EXPECT_EQ(p->mp().client->lobby.last_results->summary, summary);
  }
  host.click("Start the match");
  for (Player* p : {&host, &guest}) {
    const char* who = p == &host ? "host" : "guest";
    ASSERT_TRUE(until(host, guest, [&] { return p->mp().view != nullptr && p->panel(); })) << who;
  }
  // The first frames of the next match and some seconds of it later.
  for (int k = 0; k < 5; ++k) {
    for (Player* p : {&host, &guest}) {
      const char* who = p == &host ? "host" : "guest";
      EXPECT_EQ(p->banners(), std::vector<std::string>{}) << who << ", frame " << k << " of the next match";
      EXPECT_FALSE(p->mp().results) << who;
    }
    host.frame();
    guest.frame();
  }
  const std::uint64_t from = host.mp().client->last_tick;
  ASSERT_TRUE(until(host, guest, [&] {
    return host.mp().client->last_tick > from + 120 && guest.mp().client->last_tick > from + 120;
  }));
  for (Player* p : {&host, &guest}) {
    ASSERT_TRUE(p->mp().client->session);
    EXPECT_FALSE(p->mp().client->session->decided);
    EXPECT_EQ(p->banners(), std::vector<std::string>{}) << (p == &host ? "host" : "guest") << ", later in the next match";
  }
}

// Leaving a match that others play stops it for them: the host is asked
// first, from the top bar's "Disconnect" and from the menu's. "Keep hosting"
// keeps the match going for both; going ahead ends it, and the guest reads
// that the server shut down.
TEST(HostView, LeavingAMatchOthersPlayAsksTheHostFirst) {
  Player host;
  Player guest;
  ASSERT_NO_FATAL_FAILURE(both_in_lobby(host, guest, 1.0));
  auto last_ask = std::chrono::steady_clock::now() - std::chrono::seconds(2);
  ASSERT_TRUE(until(host, guest, [&] {
    if (!mp::start_blocker(host.mp().client->lobby, host.mp().client->you)) return true;
    if (std::chrono::steady_clock::now() - last_ask > std::chrono::milliseconds(1200)) {
      last_ask = std::chrono::steady_clock::now();
      guest.mp().client->set_ready(true);
    }
    return false;
  })) << guest.mp().error.value_or("no error");
  host.click("Start the match");
  ASSERT_TRUE(until(host, guest, [&] { return host.panel() && guest.panel(); }));

  const auto asked = [&] {
    EXPECT_EQ(host.mp().stop_question, std::optional<Stopping>(Stopping::Disconnect));
    host.frame();
    EXPECT_TRUE(drawn_text::find("You are hosting: leaving stops the server for everyone."));
    EXPECT_TRUE(drawn_text::find("Still in your game: Ugo."));
    EXPECT_TRUE(host.mp().client && host.mp().client->session);
  };
  host.click("Disconnect");
  asked();
  host.click("Keep hosting");
  for (int i = 0; i < 10; ++i) {
    host.frame();
    guest.frame();
  }
  EXPECT_FALSE(host.mp().stop_question);
  ASSERT_TRUE(host.mp().client && host.mp().client->session);
  ASSERT_TRUE(guest.mp().client && guest.mp().client->session);

  host.tap(Key::Escape);
  ASSERT_TRUE(host.mp().menu_open);
  host.click("Disconnect (stops your server)");
  asked();
  host.click("Disconnect (stops your server)");  // the question's, over the menu
  EXPECT_FALSE(host.mp().client || host.mp().server);
  ASSERT_TRUE(until(host, guest, [&] { return !guest.mp().client; }));
  EXPECT_NE(guest.mp().error.value_or("").find("shutting down"), std::string::npos) << guest.mp().error.value_or("");
}

// A match hosted from a test drive, left with "Back to the designer" while
// it runs on: the designer shows none of the match's read-outs (the
// floating Report bug button, the server's pace and ping in the frame-time
// corner), and its status line no longer tells of the drive the match
// ended.
TEST(HostView, BackToTheDesignerLeavesTheMatchsReadOutsWithIt) {
  Player host;
  host.frame();
  drive_steps::click_top_bar(host, "Drive");
  ASSERT_TRUE(host.app->drive);
  for (int i = 0; i < 30; ++i) host.frame();
  net::ServerConfig config = host_config("Robin", "", host.mp().replays_dir(), 0);
  config.bind = "127.0.0.1:0";
  config.record_dir.reset();
  config.settings.mode = net::Mode::FreeForAll;  // a match the host may start alone
  auto server = net::spawn_local(std::move(config));
  ASSERT_TRUE(server) << server.error();
  const std::string address = fmt::format("127.0.0.1:{}", server->addr.port());
  host.mp().server = std::move(*server);
  host.connect(address, "Robin");
  EXPECT_FALSE(host.app->drive);
  EXPECT_TRUE(host.app->status.starts_with("Test drive of ")) << host.app->status;
  const auto alone_until = [&](auto done) {
    return waiting::wait_until([&] {
      if (done()) return true;
      host.frame();
      return static_cast<bool>(done());
    }, std::chrono::seconds(20));
  };
  ASSERT_TRUE(alone_until([&] {
    return host.mp().client && std::holds_alternative<ServerVerdict::Accepted>(host.mp().verdict.value) &&
           !mp::start_blocker(host.mp().client->lobby, host.mp().client->you);
  })) << host.mp().error.value_or("no error");
  host.click("Start the match");
  ASSERT_TRUE(alone_until([&] { return host.panel().has_value() && host.mp().client->round_trip.has_value(); }));
  ASSERT_EQ(perf::MODE, perf::PerfMode::Fps);
  // The floating Report bug button, drawn in the last frame.
  const auto bug_button = [&] {
    ImGui::SetCurrentContext(host.shell.context());
    const ImGuiWindow* w = ImGui::FindWindowByName("##bug_button");
    return w && w->Active;
  };
  for (int i = 0; i < 5; ++i) host.frame();
  EXPECT_TRUE(bug_button());
  EXPECT_TRUE(perf::snapshot(perf::meter()).ping);

  host.click("Back to the designer");
  for (int i = 0; i < 5; ++i) host.frame();
  ASSERT_FALSE(host.app->multiplayer_shown());
  ASSERT_TRUE(host.mp().client && host.mp().client->session) << "the match runs on";
  EXPECT_EQ(host.app->mode, Mode::Design);
  EXPECT_FALSE(bug_button());
  const perf::Snapshot corner = perf::snapshot(perf::meter());
  EXPECT_FALSE(corner.ping);
  EXPECT_FALSE(corner.server);
  EXPECT_EQ(host.app->status, "");
  // Back in the match, its read-outs are there again.
  host.click("Multiplayer");
  for (int i = 0; i < 5; ++i) host.frame();
  EXPECT_TRUE(bug_button());
  host.mp().leave();
}

}  // namespace host_view_app_test
}  // namespace client::app
