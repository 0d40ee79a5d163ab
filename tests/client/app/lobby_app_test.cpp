// Three games on this computer, a host and two joiners over 127.0.0.1, each
// drawn frame by frame by its own application and played through its
// screens as players play them: the lobby takes every click. A joiner's
// "I'm ready" stays where the joiner looked while a third player comes; the
// frame-time read-out covers no control of the chat; the start button
// starts the match at the first click; a joiner who leaves during the match
// and joins again is listed once in the results; and while the results
// stand over the lobby its start button reads as held, not ready, and takes
// the click only once they are put away.
#include "tests/client/app/app_fixtures.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/multiplayer/match_texts.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/multiplayer/objective_settings.hpp"
#include "client/platform/spots.hpp"
#include "client/ui/perf.hpp"
#include "net/client/session.hpp"
#include "net/protocol/client_msg.hpp"
#include "net/server/host.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "tests/wait_until.hpp"

namespace client::app {
namespace lobby_app_test {

struct Player : app_test::AppFrames {
  Player() { spots::record(true); }
  explicit Player(Size size) : AppFrames(size) { spots::record(true); }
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
    if (!app->multiplayer_shown()) click("Multiplayer");
    ASSERT_TRUE(app->multiplayer_shown());
    app->mp.remembered.address = address;
    app->mp.remembered.name = std::move(name);
    click("Connect");
  }
  Multiplayer& mp() { return app->mp; }
  bool accepted() const {
    return app->mp.client && std::holds_alternative<ServerVerdict::Accepted>(app->mp.verdict.value);
  }
  // A text this game's last frame drew.
  std::optional<drawn_text::Run> drawn(std::string_view text) const {
    ImGui::SetCurrentContext(shell.context());
    return drawn_text::find(text);
  }
};

// Frames of every game in turn until the condition holds (20 s at most).
template <class F>
bool until(std::vector<Player*> games, F done) {
  return waiting::wait_until([&] {
    if (done()) return true;
    for (Player* g : games) g->frame();
    return static_cast<bool>(done());
  }, std::chrono::seconds(20));
}

std::size_t rows_named(const net::Results& r, std::string_view name) {
  std::size_t n = 0;
  for (const net::ScoreRow& row : r.scoreboard.rows) n += row.name == name ? 1 : 0;
  return n;
}

TEST(LobbyApp, ThreeGamesTakeEveryClick) {
  Player host, bea, cy;
  const std::vector<Player*> all{&host, &bea, &cy};
  net::ServerConfig config = host_config("Robin", "", host.mp().replays_dir(), 0);
  config.bind = "127.0.0.1:0";
  config.record_dir.reset();
  config.speed = 4.0;
  auto server = net::spawn_local(std::move(config));
  ASSERT_TRUE(server) << server.error();
  const std::string address = fmt::format("127.0.0.1:{}", server->addr.port());
  host.mp().server = std::move(*server);
  host.connect(address, "Robin");
  ASSERT_TRUE(until(all, [&] { return host.accepted(); })) << host.mp().error.value_or("");
  bea.connect(address, "Bea");
  ASSERT_TRUE(until(all, [&] { return bea.accepted() && host.mp().client->lobby.players.size() == 2; }));

  // Bea looks at "I'm ready" as Cy comes into the grid above it.
  const auto looked = bea.spot("ready");
  ASSERT_TRUE(looked);
  cy.connect(address, "Cy");
  ASSERT_TRUE(until(all, [&] { return cy.accepted() && bea.mp().client->lobby.players.size() == 3; }));
  const auto clicked = bea.spot("ready");
  ASSERT_TRUE(clicked);
  EXPECT_EQ(clicked->min.y, looked->min.y);
  EXPECT_TRUE(bea.drawn("Players (3)"));

  // The frame-time read-out, two lines of it, stands in the corner under
  // the chat's Send, never over it.
  perf::MODE = perf::PerfMode::Detailed;
  host.frame();
  const auto send = host.spot("Send");
  perf::MODE = perf::PerfMode::Off;
  ASSERT_TRUE(send);
  const float plates_top = ImGui::GetIO().DisplaySize.y - 3.0f - 21.0f - 23.0f;
  EXPECT_LE(send->max.y, plates_top);

  bea.click("ready");
  cy.click("ready");
  ASSERT_TRUE(until(all, [&] { return !mp::start_blocker(host.mp().client->lobby, host.mp().client->you); }));
  host.click("Start the match");
  ASSERT_TRUE(until(all, [&] {
    return host.mp().client->session && bea.mp().client->session && cy.mp().client->session;
  })) << host.mp().notice.value_or("");

  // Cy leaves during the match and comes back into it.
  cy.click("Disconnect");
  ASSERT_TRUE(until(all, [&] { return !cy.mp().client && host.mp().client->lobby.players.size() == 2; }));
  cy.click("Connect");
  ASSERT_TRUE(until(all, [&] { return cy.mp().client && cy.mp().client->session && cy.mp().view; }));
  host.mp().client->send(net::ClientMsg{net::ClientMsg::EndMatch{}});
  ASSERT_TRUE(until(all, [&] { return host.mp().results && bea.mp().results && cy.mp().results; }));
  for (Player* g : all) {
    EXPECT_EQ(rows_named(*g->mp().results, "Cy"), 1u);
    EXPECT_EQ(g->mp().results->scoreboard.rows.size(), 3u);
  }
  // Cy reads the row as Cy's own, under the id Cy plays with now.
  bool own = false;
  for (const net::ScoreRow& r : cy.mp().results->scoreboard.rows) own = own || r.player == cy.mp().client->you;
  EXPECT_TRUE(own);

  // The joiners put their results away and get ready; the host's still
  // stand over its lobby, whose start reads held.
  bea.click("Back to the lobby");
  cy.click("Back to the lobby");
  bea.click("ready");
  cy.click("ready");
  ASSERT_TRUE(until(all, [&] {
    const net::LobbyState& l = host.mp().client->lobby;
    return l.phase == net::Phase::Lobby && !mp::start_blocker(l, host.mp().client->you);
  }));
  host.frame();
  const auto ready_line = host.drawn("Everyone is ready.");
  ASSERT_TRUE(ready_line);
  EXPECT_LT((ready_line->colour >> IM_COL32_A_SHIFT) & 0xFFu, 160u) << "drawn at full strength under the results";
  host.click("Start the match");
  for (int i = 0; i < 10; ++i)
    for (Player* g : all) g->frame();
  EXPECT_EQ(host.mp().client->lobby.phase, net::Phase::Lobby);
  EXPECT_FALSE(host.mp().client->session);

  host.click("Back to the lobby");
  ASSERT_FALSE(host.mp().results);
  host.frame();
  const auto live = host.drawn("Everyone is ready.");
  ASSERT_TRUE(live);
  EXPECT_EQ((live->colour >> IM_COL32_A_SHIFT) & 0xFFu, 255u);
  host.click("Start the match");
  EXPECT_TRUE(until(all, [&] { return host.mp().client->session && cy.mp().client->session; }))
      << host.mp().notice.value_or("");
}

// At 1024 x 640 the host's "Start the match" is on the screen without a
// scroll, and a change of mode moves neither it nor the Map and Mode lists;
// a joiner's "Use this design" stays where the joiner looked while another
// player comes into the grid above it.
TEST(LobbyApp, NothingMovesUnderThePointerInASmallWindow) {
  const app_test::AppFrames::Size small{1024, 640};
  Player host(small), bea(small), cy(small);
  const std::vector<Player*> all{&host, &bea, &cy};
  net::ServerConfig config = host_config("Robin", "", host.mp().replays_dir(), 0);
  config.bind = "127.0.0.1:0";
  config.record_dir.reset();
  auto server = net::spawn_local(std::move(config));
  ASSERT_TRUE(server) << server.error();
  const std::string address = fmt::format("127.0.0.1:{}", server->addr.port());
  host.mp().server = std::move(*server);
  host.connect(address, "Robin");
  ASSERT_TRUE(until(all, [&] { return host.accepted(); })) << host.mp().error.value_or("");
  bea.connect(address, "Bea");
  ASSERT_TRUE(until(all, [&] { return bea.accepted() && host.mp().client->lobby.players.size() == 2; }));

  const auto start = host.spot("Start the match");
  ASSERT_TRUE(start);
  EXPECT_LE(start->max.y, 640.0f);
  EXPECT_GE(start->min.y, 0.0f);
  const auto map = host.spot("Map list"), mode = host.spot("Mode list");
  ASSERT_TRUE(map && mode);
  for (const net::Mode m : {net::Mode::BossBattle, net::Mode::Sandbox, net::Mode::AttackDefence, net::Mode::WaveDefence,
                            net::Mode::FreeForAll}) {
    SCOPED_TRACE(static_cast<int>(m));
    // The host opens the Mode list and clicks the mode in it.
    host.click("Mode list");
    host.frame();
    const auto entry = host.drawn(objective_settings::mode_name(m));
    ASSERT_TRUE(entry);
    host.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", entry->centre_x(), (entry->y0 + entry->y1) / 2));
    ASSERT_TRUE(until(all, [&] { return host.mp().client->lobby.settings.mode == m; }));
    const auto start_now = host.spot("Start the match");
    const auto map_now = host.spot("Map list"), mode_now = host.spot("Mode list");
    ASSERT_TRUE(start_now && map_now && mode_now);
    EXPECT_EQ(start_now->min.x, start->min.x);
    EXPECT_EQ(start_now->min.y, start->min.y);
    EXPECT_EQ(map_now->min.x, map->min.x);
    EXPECT_EQ(map_now->min.y, map->min.y);
    EXPECT_EQ(mode_now->min.x, mode->min.x);
    EXPECT_EQ(mode_now->min.y, mode->min.y);
  }

  const auto looked = bea.spot("Use this design");
  ASSERT_TRUE(looked);
  cy.connect(address, "Cy");
  ASSERT_TRUE(until(all, [&] { return cy.accepted() && bea.mp().client->lobby.players.size() == 3; }));
  const auto now = bea.spot("Use this design");
  ASSERT_TRUE(now);
  EXPECT_EQ(now->min.y, looked->min.y);
  EXPECT_TRUE(bea.drawn("Players (3)"));
}

}  // namespace lobby_app_test
}  // namespace client::app
