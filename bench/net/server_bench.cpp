// The match server with a full lobby: 16 players and 12 bots (28 units).
//
// - LoopbackMatch/speed: a real server and 16 real clients on 127.0.0.1,
//   all polled from one thread while the players drive; the counters give
//   the ticks per second the clients saw and the bytes per client.
// - ServerTick and GameStep: the server thread's tick (step, deltas,
//   encoding, queueing for 16 players) and the match step alone, on a
//   server fed without sockets; their difference is the server's own cost.
// - ClientPollTick: one client applying a tick in which all 28 units changed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "net/admission/admission.hpp"
#include "net/client/session.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "net/server/server.hpp"
#include "net/wire/frame.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/world/world.hpp"

namespace {

using namespace net;
using namespace std::chrono_literals;

constexpr int players = 16;

ServerConfig bench_config() {
  ServerConfig c = ServerConfig::local_config();
  c.seed = 3;
  c.settings.bots = 12;
  // An hour is far more than the benchmarks use: 120 warm-up and 600 measured ticks are 12 seconds
  // at 60 ticks a second, so the clock does not end the match.
  c.settings.time_limit_s = 3600;
  c.settings.score_limit = 0;
  return c;
}

// The integer division holds each phase for 30 steps, and adding i puts neighbouring players one
// phase apart. For i = 1 and t = 60 the phase is (2 + 1) % 4 = 3: reverse at half throttle,
// steering -0.6. The pattern repeats after 120 steps.
sim::Controls driving(int i, int t) {
  const double phase = (t / 30 + i) % 4;
  return sim::Controls{phase < 2 ? 1.0 : -0.5, phase == 1 ? 0.6 : phase == 3 ? -0.6 : 0.0, std::nullopt, false, false};
}

// A server fed by hand with every player ready and the match started.
Server started_server() {
  auto made = Server::make(bench_config());
  Server s = std::move(*made);
  for (int i = 0; i < players; ++i)
    s.handle(Inbound{Inbound::Hello{Hello{fmt::format("P{}", i + 1), std::nullopt}, std::nullopt,
                                    static_cast<std::uint64_t>(i + 1), SocketAddr::loopback(1), std::nullopt}});
  // Player 1 is left out: it sends Start instead, and that has to come after the others are ready.
  for (int i = 1; i < players; ++i)
    s.handle(Inbound{Inbound::Message{ClientMsg{ClientMsg::SetReady{true}}, static_cast<std::uint64_t>(i + 1), std::nullopt}});
  s.handle(Inbound{Inbound::Message{ClientMsg{ClientMsg::Start{}}, 1, std::nullopt}});
  // handle gives no result that is looked at here, so the presence of a game is the test that
  // Start was accepted.
  if (!s.game) throw std::runtime_error("the match did not start");
  return s;
}

// The parts of the tick messages the first player got: units, shots, the rest.
struct Parts {
  // The units, shots, all and frame fields are sums over ticks, to be divided by that count. The
  // two whole_ fields hold the sizes of the latest match start and are overwritten, not summed.
  double units = 0, shots = 0, all = 0, whole_json = 0, whole_frame = 0, frame = 0;
  std::size_t ticks = 0;
};
// Filled by drain and read by BM_ServerTick, which resets it after the warm-up so that the
// averages cover measured ticks alone.
Parts parts;

// Takes the place of the sockets: empties the queue of each connection, returns the framed bytes
// and adds the number of messages to frames. Just the first connection's messages are decoded for
// the size breakdown.
std::uint64_t drain(Server& s, std::size_t& frames) {
  std::uint64_t bytes = 0;
  for (Conn& c : s.conns)
    for (;;) {
      auto got = c.unsent->try_recv();
      auto* f = std::get_if<Frame>(&got);
      if (!f) break;
      bytes += (*f)->size();
      ++frames;
      if (&c == &s.conns[0]) {
        MemoryInput in(**f);
        auto payload = frame::read(in, frame::server_limit);
        // A frame that cannot be read becomes a failed decode, so a valid m also means that
        // payload may be dereferenced below.
        auto m = payload ? frame::decode<ServerMsg>(*payload) : sim::Result<ServerMsg>(std::unexpected(std::string()));
        if (m && m->get<ServerMsg::MatchStart>()) {
          parts.whole_json = static_cast<double>(payload->size());
          parts.whole_frame = static_cast<double>((*f)->size());
        }
        if (m && m->get<ServerMsg::Tick>()) parts.frame += static_cast<double>((*f)->size());
        if (m && m->get<ServerMsg::Tick>()) {
          const TickUpdate& t = m->get<ServerMsg::Tick>()->tick;
          // The units and shots are encoded again on their own to find their share of the payload.
          parts.units += static_cast<double>(sim::json::to_string(t.units).size());

          parts.shots += static_cast<double>(sim::json::to_string(t.shots).size());
          parts.all += static_cast<double>(payload->size());
          ++parts.ticks;
        }
      }
    }
  // The queues were emptied by hand, so the counts of waiting bytes are set to zero to agree with
  // them.
  for (Conn& c : s.conns) c.queued_bytes->store(0);
  return bytes;
}

void drive(Server& s, int t) {
  for (int i = 0; i < players; ++i)
    s.handle(Inbound{Inbound::Message{ClientMsg{ClientMsg::Controls{driving(i, t)}}, static_cast<std::uint64_t>(i + 1), std::nullopt}});
}

void BM_ServerTick(benchmark::State& state) {
  Server s = started_server();
  std::size_t frames = 0;
  s.tick();  // the whole state to everyone
  (void)drain(s, frames);
  // Copied now because parts is cleared before the measured loop, and the match start is sent
  // ahead of it.
  const double whole_json = parts.whole_json, whole = parts.whole_frame;
  // 120 ticks are one full round of the driving pattern, four phases of 30; the measured loop
  // carries on from t = 120 without a jump.
  for (int t = 0; t < 120; ++t) {
    drive(s, t);
    s.tick();
  }
  (void)drain(s, frames);
  frames = 0;
  parts = Parts{};
  std::uint64_t bytes = 0;
  int t = 120;
  for (auto _ : state) {
    // Feeding controls and draining the queues stay off the clock, leaving s.tick() as the
    // measured work.
    state.PauseTiming();
    drive(s, t++);
    state.ResumeTiming();
    s.tick();
    state.PauseTiming();
    bytes += drain(s, frames);
    state.ResumeTiming();
  }
  state.counters["whole_state_B"] = whole;
  state.counters["tick_msg_B"] = parts.frame / static_cast<double>(parts.ticks);
  state.counters["B_per_client_per_tick"] = static_cast<double>(bytes) / players / static_cast<double>(state.iterations());
  // Scales the per-tick figure to 60 ticks a second: 100 bytes a tick would show as 6000.
  state.counters["B_per_client_per_s"] = static_cast<double>(bytes) / players / static_cast<double>(state.iterations()) * 60.0;
  state.counters["whole_state_json_B"] = whole_json;
  state.counters["json_units_B"] = parts.units / static_cast<double>(parts.ticks);
  state.counters["json_shots_B"] = parts.shots / static_cast<double>(parts.ticks);
  state.counters["json_tick_B"] = parts.all / static_cast<double>(parts.ticks);
  // Counts messages of every kind: 16 frames in an iteration, one for each player, give 1.0, and
  // anything above that is extra traffic.
  state.counters["tick_msgs_per_tick"] = static_cast<double>(frames) / players / static_cast<double>(state.iterations());
}
// The count is fixed, and equal to that of BM_GameStep, so both cover the same length of match and
// their times can be subtracted.
BENCHMARK(BM_ServerTick)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_GameStep(benchmark::State& state) {
  Server s = started_server();
  for (int t = 0; t < 120; ++t) {
    drive(s, t);
    s.game->step();
  }
  int t = 120;
  for (auto _ : state) {
    state.PauseTiming();
    drive(s, t++);
    // No server tick runs here to take the outputs, so they are replaced before each step and do
    // not carry over into the next measurement.
    s.game->outputs = Outputs{};
    state.ResumeTiming();
    s.game->step();
  }
}
BENCHMARK(BM_GameStep)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_ClientPollTick(benchmark::State& state) {
  Server s = started_server();
  s.tick();
  std::vector<Bytes> frames;
  // Replaces the contents of frames with copies of what the first connection has been sent since
  // the last call.
  auto take = [&] {
    frames.clear();
    for (;;) {
      auto got = s.conns[0].unsent->try_recv();
      auto* f = std::get_if<Frame>(&got);
      if (!f) break;
      frames.push_back(**f);
    }
  };
  take();
  std::optional<ServerMsg> start;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    MemoryInput in(frames[i]);
    auto m = frame::decode<ServerMsg>(*frame::read(in, frame::server_limit));
    if (m && m->get<ServerMsg::MatchStart>()) start = *m;
  }
  // Drive until a tick message names every unit.
  std::optional<ServerMsg> tick;
  for (int t = 0; t < 600 && !tick; ++t) {
    drive(s, t);
    s.tick();
    take();
    for (const Bytes& f : frames) {
      MemoryInput in(f);
      auto m = frame::decode<ServerMsg>(*frame::read(in, frame::server_limit));
      // Compares counts, not ids: a tick listing as many units as the world holds is taken as the
      // full-size message to measure.
      if (m && m->get<ServerMsg::Tick>() && m->get<ServerMsg::Tick>()->tick.units.size() == s.game->world->units.size())
        tick = *m;
    }
  }
  if (!start || !tick) {
    state.SkipWithError("no tick changed every unit");
    return;
  }
  // Channels stand where the network threads would be. out_rx is never read, but keeping it in
  // scope holds the receiving end of the client's outgoing channel open.
  auto [out_tx, out_rx] = channel<Bytes>();
  auto [in_tx, in_rx] = channel<FromServer>();
  Client c(std::move(out_tx), std::move(in_rx), TcpStream());
  // The match start is sent together with its built vehicles and polled once before the loop, so
  // the timed polls have a match to apply their tick to.
  client::DesignCache cache;
  (void)in_tx.send(FromServer{FromServer::Message{*start, *client::build_vehicles(*start, cache)}});
  (void)c.poll();
  for (auto _ : state) {
    state.PauseTiming();
    (void)in_tx.send(FromServer{FromServer::Message{*tick, {}}});
    state.ResumeTiming();
    benchmark::DoNotOptimize(c.poll());
  }
  state.counters["units_changed"] = static_cast<double>(tick->get<ServerMsg::Tick>()->tick.units.size());
}
BENCHMARK(BM_ClientPollTick)->Unit(benchmark::kMicrosecond);

void BM_LoopbackMatch(benchmark::State& state) {
  const double speed = static_cast<double>(state.range(0));
  for (auto _ : state) {
    ServerConfig c = bench_config();
    c.speed = speed;
    // The recording answers the owner's question for the match's tick.
    c.record_dir = std::filesystem::temp_directory_path() / "tavrosel-server-bench";
    // Declared before the clients, so the clients are destroyed first and the server outlives them
    // in each iteration.
    auto h = spawn_local(c);
    if (!h) {
      state.SkipWithError(h.error().c_str());
      return;
    }
    std::vector<Client> clients;
    for (int i = 0; i < players; ++i) {
      auto cl = Client::connect(fmt::format("127.0.0.1:{}", h->addr.port()), fmt::format("P{}", i + 1), std::nullopt);
      if (!cl) {
        state.SkipWithError(cl.error().c_str());
        return;
      }
      clients.push_back(std::move(*cl));
    }
    auto poll_all = [&] {
      for (Client& cl : clients) (void)cl.poll();
    };
    // Polls for at least 200 ms so that the joins can pass between server and clients before
    // anyone reports ready.
    for (int i = 0; i < 100; ++i) {
      poll_all();
      std::this_thread::sleep_for(2ms);
    }
    for (int i = 1; i < players; ++i) clients[i].set_ready(true);
    // Messages on different connections have no order among themselves, so the ready messages get
    // at least 100 ms to arrive before the first client sends Start.
    for (int i = 0; i < 50; ++i) {
      poll_all();
      std::this_thread::sleep_for(2ms);
    }
    clients[0].send(ClientMsg{ClientMsg::Start{}});
    while (!clients[0].session) {
      poll_all();
      std::this_thread::sleep_for(1ms);
    }
    const auto began = std::chrono::steady_clock::now();
    const std::uint64_t first = clients[0].last_tick;
    // Holds a file path and a tick read on the server's side, so the server's rate can be told
    // apart from the rate at which client 0 receives ticks.
    const auto server_first = h->recording();
    int t = 0;
    while (std::chrono::steady_clock::now() - began < 3s) {
      for (int i = 0; i < players; ++i) clients[i].send_controls(driving(i, t));
      // Here t counts polling rounds, not match ticks, so a driving phase lasts at least 30 * 2 =
      // 60 ms of real time at any speed.
      ++t;
      poll_all();
      std::this_thread::sleep_for(2ms);
    }
    const auto server_last = h->recording();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double ticks = static_cast<double>(clients[0].last_tick - first);
    if (server_first && server_last) {
      const double server_ticks = static_cast<double>(server_last->second - server_first->second);
      state.counters["ticks_per_s"] = server_ticks / seconds;
      // The share of the requested speed that was reached. At speed 2 the target is 120 ticks a
      // second, so 270 ticks in 3 seconds are 90 a second and give 0.75.
      state.counters["held_fraction"] = server_ticks / seconds / (60.0 * speed);
      // Removes the recording this run made, so that recordings do not pile up in the temporary
      // folder.
      std::filesystem::remove(server_last->first);
    }
    state.counters["client_ticks_per_s"] = ticks / seconds;
    bool all_following = true;
    // One client without a session, or with its connection closed, is enough to turn the counter
    // to 0.
    for (const Client& cl : clients) all_following = all_following && cl.session && !cl.closed;
    state.counters["all_following"] = all_following ? 1 : 0;
  }
}
// A single iteration already plays for 3 seconds, and much of that is sleeping, so wall time is
// reported instead of this thread's CPU time.
BENCHMARK(BM_LoopbackMatch)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
