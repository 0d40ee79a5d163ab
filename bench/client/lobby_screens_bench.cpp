// The lobby's screens drawn by a headless shell at 1360 by 820: a frame of
// the lobby of a full game (16 players with designs, prices, a problem and
// ready marks, the host's settings editor with the map's picture, the last
// match's table of 28 rows and a chat of 60 lines), and a frame of the
// results window of that match over it.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <imgui.h>

#include "bench/client/frame_bench.hpp"
#include "client/multiplayer/match_ui.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/multiplayer/screens_ui.hpp"
#include "client/platform/shell.hpp"
#include "net/client/session.hpp"
#include "sim/design/samples.hpp"

namespace {

using namespace net;

// Shared by the results table and the lobby, so ids 1 to 16 and the names "Player 1" to "Player
// 16" agree in both.
constexpr int players = 16;

Results full_results() {
  Results r;
  r.map = "Crossroads";
  r.mode = Mode::Teams;
  r.reason = "the time ran out";
  r.summary = "Team 1 won, 14 to 11";
  r.duration_s = 600.0;
  r.winners = {1, 3, 5, 7, 9, 11, 13, 15};
  // The first 16 rows are players and the last 12 are bots, as many as the lobby's settings ask
  // for.
  for (int i = 0; i < players + 12; ++i) {
    ScoreRow row;
    // Player ids start at 1, which leaves 0 for the bots' rows. Row 16 is the first bot and gets
    // the name "Bot 1" (16 - 16 + 1); row 27 is "Bot 12".
    row.player = i < players ? static_cast<std::uint32_t>(i + 1) : 0;
    row.name = i < players ? fmt::format("Player {}", i + 1) : fmt::format("Bot {}", i - players + 1);
    row.bot = i >= players;
    row.team = static_cast<std::uint8_t>(i % 2);
    row.kills = static_cast<std::uint32_t>(i % 5);
    row.deaths = static_cast<std::uint32_t>(i % 3);
    row.score = static_cast<std::int32_t>(i % 5);
    r.scoreboard.rows.push_back(row);
  }
  return r;
}

// Plays the server's side without a network: it keeps the far ends of both channels, and the
// lobby's state is written straight into the client. The channels are declared before `mp`, so
// they outlive the client that uses them.
struct Lobby {
  std::pair<Sender<Bytes>, Receiver<Bytes>> out = channel<Bytes>();
  std::pair<Sender<FromServer>, Receiver<FromServer>> in = channel<FromServer>();
  ::client::Multiplayer mp{::client::remembered::Remembered{}, {}, true};
  sim::Blueprint designer = sim::samples::casemate_tank();

  Lobby() {
    // The client takes the sending end of `out` and the receiving end of `in`. `out.second` stays
    // here for drain(), and nothing is sent through `in.first`.
    mp.client.emplace(std::move(out.first), std::move(in.second), TcpStream());
    // The same id as `l.host` below, so the screens are drawn as the host sees them.
    mp.client->you = 1;
    mp.client->server_name = "Player 1's game";
    mp.client->name = "Player 1";
    LobbyState& l = mp.client->lobby;
    l.host = 1;
    l.stock_design = "casemate tank";
    l.settings.bots = 12;
    l.settings.budget = 40000;
    l.maps = {MapInfo{"Crossroads", "Two teams, east against west", 180.0}, MapInfo{"Steppe", "Open ground", 160.0}};
    for (int i = 0; i < players; ++i) {
      LobbyPlayer p;
      p.id = static_cast<std::uint32_t>(i + 1);
      p.name = fmt::format("Player {}", i + 1);
      p.team = static_cast<std::uint8_t>(i % 2);
      // Players 1, 4, 7, 10, 13 and 16 are not ready, so both states are drawn.
      p.ready = i % 3 != 0;
      p.host = i == 0;
      // Players 4, 8, 12 and 16 are left without a design name.
      if (i % 4 != 3) p.design = fmt::format("Design {}", i + 1);
      p.design_cr = 30000.0 + 1000.0 * i;
      if (i == 5)
        p.problem = "the design costs 45,000 cr; this match allows 40,000 cr: 5,000 cr over. The most expensive items: hull";
      l.players.push_back(p);
    }
    l.last_results = full_results();
    for (int i = 0; i < 60; ++i)
      mp.chat.add(::client::ChatEntry{fmt::format("Player {}", i % players + 1), fmt::format("line {} of the chat", i),
                                      static_cast<double>(i), i % 7 == 0, i % players == 0});
    mp.pick = ::client::DesignPick::make(std::nullopt, designer.to_json());
    (void)mp.update(1.0 / 60.0);  // the host's working copy
  }

  // Index 0 is a received message; the loop ends at the first other result. Without this, whatever
  // the panels send would stay queued from frame to frame.
  void drain() {
    while (out.second.try_recv().index() == 0) {
    }
  }

  // The three panels as the frame lays them out.
  void lobby_frame() {
    // ImGui wants End() after every Begin(), even one that returns false, so only the drawing is
    // conditional.
    const auto panel = [](const char* id, float x, float w, const auto& draw) {
      ImGui::SetNextWindowPos(ImVec2(x, 36));
      ImGui::SetNextWindowSize(ImVec2(w, 784));
      if (ImGui::Begin(id, nullptr, ImGuiWindowFlags_NoDecoration)) draw();
      ImGui::End();
    };
    // The widths 380, 640 and 340 add up to the shell's 1360, and 36 + 784 to its 820.
    panel("##players", 0, 380, [&] { ::client::mp_ui::players_panel(mp, "designs", designer); });
    panel("##centre", 380, 640, [&] { ::client::mp_ui::match_panel(mp, "designs"); });
    panel("##chat", 1020, 340, [&] { ::client::mp_ui::chat_panel(mp); });
    drain();
  }
};

void report(benchmark::State& state, const FrameFigures& f) {
  state.counters["update_ms"] = f.update_ms;
  state.counters["tess_ms"] = f.tess_ms;
  state.counters["vertices"] = static_cast<double>(f.vertices);
}

void BM_LobbyFrame16Players(benchmark::State& state) {
  ::client::HeadlessShell shell(1360, 820);
  // ImGui calls act on the current context, which must be this shell's.
  ImGui::SetCurrentContext(shell.context());
  Lobby lobby;
  report(state, measure_frames(state, shell, [&](::client::Shell&) { lobby.lobby_frame(); }));
}

void BM_ResultsFrame(benchmark::State& state) {
  ::client::HeadlessShell shell(1360, 820);
  ImGui::SetCurrentContext(shell.context());
  Lobby lobby;
  // Built once outside the loop; each frame only copies it.
  const Results results = full_results();
  report(state, measure_frames(state, shell, [&](::client::Shell&) {
           lobby.mp.results = results;  // the window stays: nothing is clicked
           ::client::mp_ui::results_window(lobby.mp);
         }));
}

}  // namespace

BENCHMARK(BM_LobbyFrame16Players)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultsFrame)->Unit(benchmark::kMillisecond);
