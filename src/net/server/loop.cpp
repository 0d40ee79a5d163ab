// The server thread's loop: messages between ticks of a fixed period, the
// tick that steps the match and sends what changed, the queues of the
// players and stopping.

#include <algorithm>

#include <fmt/format.h>

#include "net/admission/admission.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "net/server/server.hpp"
#include "net/server/threads.hpp"
#include "net/state/wire_shot.hpp"
#include "net/wire/frame.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/world/world.hpp"

namespace net {

namespace {

using namespace std::chrono_literals;
using server::max_queued_bytes;

}  // namespace

// Each turn handles messages until the deadline, then runs one tick. The stop flag is read once a
// turn, so a stop can take up to a whole period to be noticed. The server is taken by value: its
// state belongs to this thread and goes when the function returns.
void Server::run(Server s, Receiver<Inbound> inbound, std::shared_ptr<std::atomic<bool>> stop) {
  const auto period = server::tick_period(s.config.speed);
  auto deadline = Clock::now() + period;
  for (;;) {
    if (stop->load()) break;
    bool senders_gone = false;
    for (;;) {
      const auto now = Clock::now();
      // Once the deadline has passed, no message is taken and the tick runs at once.
      if (now >= deadline) break;
      auto got = inbound.recv_timeout(deadline - now);
      if (auto* item = std::get_if<Inbound>(&got)) {
        s.handle(std::move(*item));
      } else if (std::get<RecvError>(got) == RecvError::Disconnected) {
        senders_gone = true;
        break;
      }
    }
    if (senders_gone) break;
    if (s.routes_pending()) s.hold_tick();
    else s.tick();
    deadline += period;
    const auto now = Clock::now();
    // A short delay is caught up by ticks run back to back: at speed 1 a period is about 16.7 ms,
    // so a loop 100 ms late runs about six of them in a row. Beyond 250 ms the missed ticks are
    // given up and the schedule starts again from now, so a long stall is not followed by a long
    // rush.
    if (now > deadline + 250ms) deadline = now + period;
  }
  s.stop();
}

void Server::tick() {
  // `run` comes here only after `routes_done` is set, so this waits at most for the thread to
  // finish ending. Called directly, `tick` blocks until the graphs are built.
  if (routes.joinable()) routes.join();
  advance_clock();
  check_host_away();
  if (game && !paused->load()) step_match();
  remove_lagging();
}

void Server::hold_tick() {
  advance_clock();
  check_host_away();
  remove_lagging();
}

// `send_frame` only marks a connection as lagging, because its callers are walking `conns` by
// position; the removal happens here, after those walks. The search starts afresh each time, since
// `remove` erases from the vector and its own broadcasts may mark further connections. It ends
// because each round leaves one connection fewer.
void Server::remove_lagging() {
  for (;;) {
    auto lagging = std::find_if(conns.begin(), conns.end(), [](const Conn& c) { return c.lagging; });
    if (lagging == conns.end()) break;
    remove(static_cast<std::size_t>(lagging - conns.begin()), "could not keep up with the server");
  }
}

void Server::step_match() {
  bool failed = false;
  try {
    game->step();
  } catch (const std::exception&) {
    failed = true;
  }
  if (failed) {
    log.line("the simulation failed: match ended");
    // Three attempts, each asking less of the broken match: a regular finish, the results alone,
    // then bare results made from the settings. Whichever succeeds, `closed` holds a value
    // afterwards, so the branch below ends the match instead of stepping it again.
    try {
      game->finish("the simulation failed");
    } catch (const std::exception&) {
      // The match's state is broken past closing: it ends with the
      // results as they stood, and the lobby goes on.
      std::optional<Results> r;
      try {
        r = game->results_now("the simulation failed");
      } catch (const std::exception&) {
      }
      if (!r) {
        r = Results{};
        r->map = game->settings.map;
        r->mode = game->settings.mode;
        r->reason = "the simulation failed";
      }
      game->closed = std::move(r);
    }
  }
  if (game->closed) {
    end_match_if_over();
  } else {
    bool unsynced = false;
    for (const Conn& c : conns) unsynced = unsynced || !c.synced;
    // Zero counts as one, since the remainder below would otherwise divide by zero. With
    // `send_every` at 3, tick 7 is not sent and its outputs stay in `g.outputs` until tick 9; a
    // connection that is not synced yet makes tick 7 go out too.
    const std::uint64_t every = config.send_every == 0 ? 1 : config.send_every;
    if (unsynced || game->world->tick % every == 0) send_tick();
  }
}

void Server::end_match_if_over() {
  // The results are copied because `game.reset()` destroys the original. `recording_problem` and
  // `log_replay` both look into the running game, so they must come before that reset as well.
  Results results = *game->closed;
  results.not_recorded = recording_problem();
  log.line(fmt::format("match over ({}): {}", server::log_text(results.reason), server::log_text(results.summary)));
  log_replay();
  game.reset();
  broadcast(ServerMsg{ServerMsg::MatchEnd{results}}, false);
  lobby.reopen();
  lobby.last_results = results;
  broadcast_lobby();
}

void Server::send_tick() {
  Game& g = *game;
  // The exchange leaves empty outputs behind, so each event, shot or log line is sent once and the
  // next steps collect from nothing.
  Outputs out = std::exchange(g.outputs, Outputs{});
  state::Encoder::Delta delta = encoder.delta(*g.world);
  TickUpdate t;
  for (std::uint64_t d : out.new_designs)
    if (d < g.designs.size()) t.designs.emplace_back(d, g.designs[d].json);
  // A unit can be reported several times between two sends. `std::unique` drops only neighbouring
  // repeats, hence the sort: 5, 2, 5 becomes 2, 5, 5 and then 2, 5.
  std::sort(out.changed_units.begin(), out.changed_units.end());
  out.changed_units.erase(std::unique(out.changed_units.begin(), out.changed_units.end()), out.changed_units.end());
  for (std::uint64_t i : out.changed_units)
    if (i < g.slots.size()) t.slots.emplace_back(i, g.slots[i]);
  t.world.object = std::move(delta.world);
  for (auto& [i, o] : delta.units) t.units.emplace_back(i, JsonObject{std::move(o)});
  for (const sim::Shot& shot : out.shots) t.shots.push_back(sim::json::to_value(state::wire_shot(shot)));
  t.log = std::move(out.log);
  t.events = std::move(out.events);
  t.hits = std::move(out.hits);
  if (out.scores_changed) t.scoreboard = g.scoreboard();
  broadcast(ServerMsg{ServerMsg::Tick{std::move(t)}}, true);

  // Those already synced have just had the delta; the rest get the whole state instead. It is
  // taken from the encoder after `delta` ran for this tick, so both groups continue from the same
  // point. With no connections `all_of` is true and nothing is built.
  if (std::all_of(conns.begin(), conns.end(), [](const Conn& c) { return c.synced; })) return;
  MatchStart m;
  m.map = g.map.name;
  m.seed = g.world->seed;
  m.settings = g.settings;
  for (std::size_t d = 0; d < g.designs.size(); ++d) m.designs.emplace_back(d, g.designs[d].json);
  m.slots = g.slots;
  m.world.object = encoder.world_object;
  for (const auto& o : encoder.unit_objects) m.units.push_back(JsonObject{o});
  for (const sim::Shot& shot : g.world->shots) m.shots.push_back(sim::json::to_value(state::wire_shot(shot)));
  m.log = g.world->log;
  m.scoreboard = g.scoreboard();
  m.ends_at = g.time_limit;
  if (g.decided) m.decided = std::pair{*g.decided, g.decided_time};
  const Frame f = frame_of(frame::encode_msg(ServerMsg{ServerMsg::MatchStart{std::move(m)}}, true));
  for (std::size_t i = 0; i < conns.size(); ++i)
    if (!conns[i].synced) {
      // Marked only now, after the broadcast above, so a newcomer does not get a delta before the
      // state it applies to.
      conns[i].synced = true;
      send_frame(i, f);
    }
}

void Server::broadcast(const ServerMsg& msg, bool only_synced) {
  broadcast_frame(frame_of(frame::encode_msg(msg, true)), only_synced);
}

void Server::broadcast_frame(const Frame& f, bool only_synced) {
  for (std::size_t i = 0; i < conns.size(); ++i)
    if (!only_synced || conns[i].synced) send_frame(i, f);
}

void Server::broadcast_lobby() { broadcast(ServerMsg{ServerMsg::Lobby{lobby.state()}}, false); }

void Server::send(std::size_t pos, const ServerMsg& msg) { send_frame(pos, frame_of(frame::encode_msg(msg, true))); }

// Never waits for a slow player: a frame that would exceed the byte limit, or that the queue
// refuses, marks the connection as lagging. From then on it gets nothing more, as a later delta
// would be applied over a gap.
void Server::send_frame(std::size_t pos, const Frame& f) {
  if (pos >= conns.size()) sim::panic("a frame for a connection that is not there");
  Conn& c = conns[pos];
  if (c.lagging) return;
  const std::uint64_t n = f->size();
  if (c.queued_bytes->load() + n > max_queued_bytes) {
    c.lagging = true;
    return;
  }
  // Counted before it is queued, so the count already covers the frame when the receiving end can
  // see it; a refused frame is taken off again.
  c.queued_bytes->fetch_add(n);
  if (!c.queue.try_send(f)) {
    server::take_back(*c.queued_bytes, n);
    c.lagging = true;
  }
}

void Server::notice(std::string text) {
  broadcast(ServerMsg{ServerMsg::Chat{ChatLine{std::nullopt, config.name, std::move(text)}}}, false);
}

void Server::log_replay() {
  if (!game || !game->recorder) return;
  const replay::Recorder& r = *game->recorder;
  if (r.error()) log.line(fmt::format("{}: {}", r.path().string(), *r.error()));
  else log.line(fmt::format("recorded to {}", r.path().string()));
}

// The refusal at the start takes precedence over an error during writing. The second needs `game`
// to be still there.
std::optional<std::string> Server::recording_problem() const {
  if (not_recorded) return not_recorded;
  if (game && game->recorder)
    if (const std::optional<std::string>& e = game->recorder->error())
      return replay::stopped_text(game->recorder->path(), *e);
  return std::nullopt;
}

void Server::stop() {
  if (game) {
    if (!game->closed) {
      // A failing finish must not keep the players from getting the goodbye below.
      try {
        game->finish("the server stopped");
      } catch (const std::exception&) {
      }
    }
    log_replay();
  }
  const Frame goodbye = frame_of(frame::encode_msg(ServerMsg{ServerMsg::Goodbye{std::string(shutting_down)}}, false));
  // A queue without room simply goes without the goodbye. Unlike `remove`, nothing shuts the
  // streams down, which leaves the writers a chance to deliver what is queued.
  for (Conn& c : conns) (void)c.queue.try_send(goodbye);
  conns.clear();
  log.line("stopped");
  game.reset();
}

}  // namespace net
