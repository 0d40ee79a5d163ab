// The multiplayer state's frame while a match runs: `Multiplayer::update`
// taking a tick in which all 28 units of a full match (16 players, 12 bots)
// changed, over a connection fed by hand; the same with the smoother
// taking that state and sampling every unit; and a whole frame of the
// in-match view of that match drawn by a headless shell.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <imgui.h>

#include "bench/client/frame_bench.hpp"
#include "client/drive/drive_state.hpp"
#include "client/multiplayer/match_ui.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/platform/shell.hpp"
#include "sim/design/samples.hpp"
#include "net/client/session.hpp"
#include "net/server/server.hpp"
#include "net/wire/frame.hpp"
#include "sim/world/world.hpp"

namespace {

using namespace net;

// Plays a real server in-process up to the first tick that lists every unit, then replays the
// captured messages into a `Multiplayer` whose connection is a pair of channels held by the
// benchmark. `full_match` produces the start and tick messages, and both `run` and the view
// benchmark feed them in that order, since the tick needs the session that the start opens.
// Building the match happens before any timed loop, and a match that cannot be built skips the
// benchmark with an error.
constexpr int players = 16;

// Both messages come from the same server and the same connection, so the tick's units belong to
// the match that `start` describes.
struct Match {
  ServerMsg start;
  ServerMsg tick;
};

// Empties the first connection's queue without waiting and stops at the first result that is not a
// frame. Frames that fail to read or decode are dropped, and a second call returns only what was
// queued since.
std::vector<ServerMsg> taken(Server& s) {
  std::vector<ServerMsg> out;
  for (;;) {
    auto got = s.conns[0].unsent->try_recv();
    auto* f = std::get_if<Frame>(&got);
    if (!f) break;
    MemoryInput in(**f);
    auto payload = frame::read(in, frame::server_limit);
    if (!payload) continue;
    if (auto m = frame::decode<ServerMsg>(*payload)) out.push_back(std::move(*m));
  }
  return out;
}

// A match of 16 players and 12 bots driven until one tick changes every unit.
std::optional<Match> full_match() {
  ServerConfig c = ServerConfig::local_config();
  c.seed = 3;
  c.settings.bots = 12;
  c.settings.time_limit_s = 3600;
  c.settings.score_limit = 0;
  auto made = Server::make(c);
  if (!made) return std::nullopt;
  Server s = std::move(*made);
  for (int i = 0; i < players; ++i)
    s.handle(Inbound{Inbound::Hello{Hello{fmt::format("P{}", i + 1), std::nullopt}, std::nullopt,
                                    static_cast<std::uint64_t>(i + 1), SocketAddr::loopback(1), std::nullopt}});
  // Starts at 1 because the first player, connection 1, sends Start below instead of a ready
  // message.
  for (int i = 1; i < players; ++i)
    s.handle(Inbound{Inbound::Message{ClientMsg{ClientMsg::SetReady{true}}, static_cast<std::uint64_t>(i + 1), std::nullopt}});
  s.handle(Inbound{Inbound::Message{ClientMsg{ClientMsg::Start{}}, 1, std::nullopt}});
  if (!s.game) return std::nullopt;
  s.tick();
  std::optional<ServerMsg> start;
  // Reading the queue here also clears it, so the loop below sees only later messages.
  for (ServerMsg& m : taken(s))
    if (m.get<ServerMsg::MatchStart>()) start = std::move(m);
  for (int t = 0; t < 600 && start; ++t) {
    for (int i = 0; i < players; ++i) {
      // Integer division holds each phase for 30 ticks, and adding `i` staggers the players. At t
      // = 65 and i = 3, 65 / 30 is 2, 2 + 3 is 5, and 5 % 4 gives phase 1: controls 1.0 and 0.6.
      // The values are whole, so comparing doubles with == is exact.
      const double phase = (t / 30 + i) % 4;
      const sim::Controls drive{phase < 2 ? 1.0 : -0.5, phase == 1 ? 0.6 : phase == 3 ? -0.6 : 0.0, std::nullopt, false, false};
      s.handle(Inbound{Inbound::Message{ClientMsg{ClientMsg::Controls{drive}}, static_cast<std::uint64_t>(i + 1), std::nullopt}});
    }
    s.tick();
    for (ServerMsg& m : taken(s))
      if (const auto* tick = m.get<ServerMsg::Tick>(); tick && tick->tick.units.size() == s.game->world->units.size())
        return Match{*start, std::move(m)};
  }
  return std::nullopt;
}

void run(benchmark::State& state, bool smooth) {
  const std::optional<Match> match = full_match();
  if (!match) {
    state.SkipWithError("no tick changed every unit");
    return;
  }
  auto [out_tx, out_rx] = channel<Bytes>();
  auto [in_tx, in_rx] = channel<FromServer>();
  ::client::Multiplayer mp(::client::remembered::Remembered{}, {}, true);
  mp.client.emplace(std::move(out_tx), std::move(in_rx), TcpStream());
  // The start message travels with its vehicles already built, and one update before the loop
  // takes it, which keeps that work out of the timing.
  net::client::DesignCache cache;
  (void)in_tx.send(FromServer{FromServer::Message{match->start, *net::client::build_vehicles(match->start, cache)}});
  (void)mp.update(1.0 / 60.0);
  double world_time = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    (void)in_tx.send(FromServer{FromServer::Message{match->tick, {}}});
    // Whatever the client sent is discarded while the clock is paused, so the queue does not grow
    // from one iteration to the next.
    while (out_rx.try_recv().index() == 0) {
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(mp.update(1.0 / 60.0));
    if (smooth && mp.client && mp.client->session) {
      // The same state each time: make it a new one, as the next tick is.
      sim::World& w = mp.client->session->replica.world;
      // `world_time` lives outside the loop and so keeps rising: 1/30 s in the first iteration,
      // 2/30 s in the second.
      w.time = (world_time += 1.0 / 30.0);
      mp.smoother.take(w, mp.clock);
      for (std::size_t i = 0; i < w.units.size(); ++i) benchmark::DoNotOptimize(mp.smoother.sample(i, mp.clock));
    }
  }
  state.counters["units"] = mp.client && mp.client->session ? static_cast<double>(mp.client->session->replica.world.units.size()) : 0.0;
}

// A frame of the in-match view of player 1 in the full match: a new state
// every `range(0)` frames (the world copied; in between the units only
// slid), the world with its 28 units, the match's pieces and the scale bar.
void BM_MatchViewFrame16Players(benchmark::State& state) {
  const std::optional<Match> match = full_match();
  if (!match) {
    state.SkipWithError("no tick changed every unit");
    return;
  }
  ::client::HeadlessShell shell(1360, 820);
  ImGui::SetCurrentContext(shell.context());
  auto [out_tx, out_rx] = channel<Bytes>();
  auto [in_tx, in_rx] = channel<FromServer>();
  ::client::Multiplayer mp(::client::remembered::Remembered{}, {}, true);
  mp.client.emplace(std::move(out_tx), std::move(in_rx), TcpStream());
  // The id under which `full_match` sent its first Hello.
  mp.client->you = 1;
  net::client::DesignCache cache;
  (void)in_tx.send(FromServer{FromServer::Message{match->start, *net::client::build_vehicles(match->start, cache)}});
  (void)in_tx.send(FromServer{FromServer::Message{match->tick, {}}});
  (void)mp.update(1.0 / 60.0);
  // The frame lambda below dereferences the client and its session unchecked, so both must be
  // there before it runs.
  if (!mp.client || !mp.client->session || !mp.client->my_unit()) {
    state.SkipWithError("player 1 holds no unit");
    return;
  }
  const sim::Blueprint designer = sim::samples::casemate_tank();
  std::size_t views = 0, frames = 0;
  const auto every = static_cast<std::size_t>(state.range(0));
  const auto frame = [&](::client::Shell& s) {
    sim::World& w = mp.client->session->replica.world;
    // The post-increment makes the very first frame a new state. With `every` at 2, frames 0, 2
    // and 4 each add 2/60 s, so the world's time keeps pace with the clock, which gains 1/60 s per
    // frame.
    if (frames++ % every == 0) {
      ++w.tick;
      w.time += static_cast<double>(every) / 60.0;
    }
    mp.clock += 1.0 / 60.0;
    while (out_rx.try_recv().index() == 0) {
    }
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1360, 820));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    if (ImGui::Begin("##bench_match", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground))
      ::client::mp_ui::match_view(s, mp, "designs", designer);
    // ImGui requires End even when Begin returned false, so it stands outside the condition.
    ImGui::End();
    ImGui::PopStyleVar();
    // Counts the frames that left a view behind; zero at the end turns the result into an error
    // instead of a time for an empty window.
    views += mp.view != nullptr;
  };
  const FrameFigures f = measure_frames(state, shell, frame);
  state.counters["update_ms"] = f.update_ms;
  state.counters["tess_ms"] = f.tess_ms;
  state.counters["vertices"] = static_cast<double>(f.vertices);
  state.counters["units"] = static_cast<double>(mp.client->session->replica.world.units.size());
  if (views == 0) state.SkipWithError("the view showed nothing");
}

void BM_MultiplayerUpdate28Units(benchmark::State& state) { run(state, false); }
void BM_MultiplayerUpdateAndSmoother28Units(benchmark::State& state) { run(state, true); }

}  // namespace

BENCHMARK(BM_MultiplayerUpdate28Units)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MultiplayerUpdateAndSmoother28Units)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchViewFrame16Players)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
