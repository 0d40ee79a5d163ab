// Turning what the connection threads passed on into the client's lobby,
// match copy and results.

#include <algorithm>

#include <fmt/format.h>

#include "net/client/session.hpp"
#include "net/replay/recording.hpp"
#include "sim/maps/builtin.hpp"

namespace net {

namespace {

// How long the world copy keeps its recent entries, s.
inline constexpr double shots_kept_s = 8.0;
// Every limit here is an age in world time, measured against the time of the world copy and not
// this computer's clock.
inline constexpr double log_kept_s = 12.0;
inline constexpr double hits_kept_s = 1.0;

// An entry goes only when it is older than its limit, so one exactly at the limit stays. With the
// world at 20 s, a shot from 12 s is kept (8 is not over 8) and one from 11.9 s is dropped, while
// a log line from 11.9 s stays until its age passes 12 s.
void prune(sim::World& w) {
  const double now = w.time;
  std::erase_if(w.shots, [&](const sim::Shot& s) { return now - s.time > shots_kept_s; });
  std::erase_if(w.log, [&](const sim::LogEntry& l) { return now - l.time > log_kept_s; });
  std::erase_if(w.reports, [&](const sim::HitReport& h) { return now - h.time > hits_kept_s; });
}

}  // namespace

namespace client {

// One bad shot does not cost the others: it is left out and the rest keep their order. Each
// failure overwrites the text of the one before, so the caller reports at most one problem per
// call, however many shots failed.
std::pair<std::vector<sim::Shot>, std::optional<std::string>> decode_shots(const sim::World& world,
                                                                           const std::vector<sim::json::Value>& shots) {
  std::pair<std::vector<sim::Shot>, std::optional<std::string>> out;
  for (const sim::json::Value& v : shots) {
    auto shot = world.shot_from_outside(v);
    if (shot) out.first.push_back(std::move(*shot));
    else out.second = fmt::format("unreadable shot skipped: {}", shot.error());
  }
  return out;
}

}  // namespace client

// Events gathered since the last call come first in the result, then those of the messages read
// now, in arrival order. The exchange leaves the member empty, so no event is handed out twice.
// The loop tests closed before each item, so nothing further is read from the inbox once it is
// set.
std::vector<Event> Client::poll() {
  std::vector<Event> out = std::exchange(events, {});
  flush_controls();
  while (!closed) {
    auto got = inbox.try_recv();
    if (auto* err = std::get_if<RecvError>(&got)) {
      // Both receive errors end the loop, but only Disconnected closes the client; otherwise there
      // is simply nothing more to read in this call.
      if (*err == RecvError::Disconnected) close("the connection was lost", out);
      break;
    }
    FromServer& item = std::get<FromServer>(got);
    if (auto* rt = std::get_if<FromServer::RoundTrip>(&item.value)) {
      round_trip = rt->time;
    } else if (auto* lost = std::get_if<FromServer::Lost>(&item.value)) {
      close(std::move(lost->reason), out);
    } else {
      auto& m = std::get<FromServer::Message>(item.value);
      on_message(std::move(m.msg), std::move(m.vehicles), out);
    }
  }
  return out;
}

// The visitor takes the message by non-const reference so that each branch can move its strings
// and state out; msg is this call's own copy and is not used afterwards.
void Client::on_message(ServerMsg msg, ArrivedVehicles vehicles, std::vector<Event>& out) {
  std::visit(
      [&](auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, ServerMsg::Lobby>) {
          // The event carries no state of its own: whoever handles LobbyChanged has to read the
          // lobby member, which is therefore replaced first.
          lobby = std::move(m.state);
          out.push_back(Event{Event::LobbyChanged{}});
        } else if constexpr (std::is_same_v<M, ServerMsg::Chat>) {
          out.push_back(Event{Event::Chat{std::move(m.line)}});
        } else if constexpr (std::is_same_v<M, ServerMsg::DesignAccepted>) {
          out.push_back(Event{Event::DesignAccepted{std::move(m.name), std::move(m.notes)}});
        } else if constexpr (std::is_same_v<M, ServerMsg::DesignRefused>) {
          out.push_back(Event{Event::DesignRefused{std::move(m.reason)}});
        } else if constexpr (std::is_same_v<M, ServerMsg::Refused>) {
          out.push_back(Event{Event::Refused{std::move(m.reason)}});
        } else if constexpr (std::is_same_v<M, ServerMsg::Goodbye>) {
          close(std::move(m.reason), out);
        } else if constexpr (std::is_same_v<M, ServerMsg::MatchEnd>) {
          session.reset();
          // The copy has to come before the move in the next line, which empties m.results into
          // the event.
          results = m.results;
          out.push_back(Event{Event::MatchEnded{std::move(m.results)}});
        } else if constexpr (std::is_same_v<M, ServerMsg::MatchStart>) {
          start_session(m.start, std::move(vehicles), out);
        } else if constexpr (std::is_same_v<M, ServerMsg::Tick>) {
          // Without a session there is no world copy to update, so a tick that arrives before a
          // match start or after a match end is dropped along with its vehicles.
          if (session) apply_tick(m.tick, std::move(vehicles), out);
        }
      },
      msg.value);
}

void Client::lose_track(const std::string& why, std::vector<Event>& out) {
  close(fmt::format("lost track of the match: {}", why), out);
}

// The match copy is built in local variables and reaches the session member only at the end, so a
// failure on the way never leaves a half-built session there. Any failure to apply the world, a
// design or a unit ends the connection, because later ticks only carry changes to this starting
// state.
void Client::start_session(const MatchStart& start, ArrivedVehicles vehicles, std::vector<Event>& out) {
  auto map = sim::maps::by_name(start.map);
  if (!map) return lose_track(fmt::format("this game does not know the map '{}'", start.map), out);
  state::Replica replica = state::Replica::make(std::move(*map), 0);
  if (auto r = replica.apply_world(start.world.object); !r) return lose_track(r.error(), out);
  for (auto& [id, v] : vehicles) replica.vehicles.insert_or_assign(id, std::move(v));
  // Slot i and unit i describe the same vehicle, and the loop stops at the shorter list. Each
  // unit's design is set before its state is applied.
  for (std::size_t i = 0; i < start.slots.size() && i < start.units.size(); ++i) {
    if (auto r = replica.set_unit_design(i, start.slots[i].design); !r) return lose_track(r.error(), out);
    if (auto r = replica.apply_unit(i, start.units[i].object); !r) return lose_track(r.error(), out);
  }
  auto [shots, shot_problem] = client::decode_shots(replica.world, start.shots);
  replica.world.shots = std::move(shots);
  replica.world.log = start.log;
  prune(replica.world);
  // The values follow the order of the fields in Session; the empty braces are the list of
  // problems. Moving a field there means moving its value here.
  Session s{start.ends_at, std::move(replica), start.settings, start.slots, start.scoreboard, {}, start.designs,
            replay::utc_now().display, start.decided, start.seed};
  if (shot_problem) s.problem(std::move(*shot_problem));
  session = std::make_unique<Session>(std::move(s));
  controls_sent.reset();
  out.push_back(Event{Event::MatchStarted{}});
}

// Needs a session, which on_message checks before the call. Designs and slots come first and a
// failure there closes the client; a world, unit or shot that cannot be read is only noted in the
// session's problems, and the rest of the tick is still applied.
void Client::apply_tick(const TickUpdate& tick, ArrivedVehicles vehicles, std::vector<Event>& out) {
  Session& s = *session;
  state::Replica& r = s.replica;
  for (auto& [id, v] : vehicles) r.vehicles.insert_or_assign(id, std::move(v));
  for (const DesignPair& d : tick.designs) s.designs.push_back(d);
  // A vehicle has to be present for each design of the tick, either from this message or from an
  // earlier one, before a slot may refer to it.
  for (const DesignPair& d : tick.designs)
    if (!r.vehicles.contains(d.first)) return lose_track(fmt::format("design {} could not be built", d.first), out);
  // Every slot is named before the units of the tick, so the new units
  // this tick brings find their designs recorded.
  for (const auto& [index, slot] : tick.slots) {
    if (auto e = r.set_unit_design(index, slot.design); !e) return lose_track(e.error(), out);
    // A new slot may lie past the end of the list. With 3 slots and index 5 the list grows to 6:
    // slots 3 and 4 are placeholders without a player, and slot 5 is overwritten in the next line.
    if (s.slots.size() < index + 1) s.slots.resize(index + 1, SlotInfo{std::nullopt, "", false, slot.design});
    s.slots[index] = slot;
  }
  if (auto e = r.apply_world(tick.world.object); !e) s.problem(e.error());
  for (const auto& [index, delta] : tick.units)
    if (auto e = r.apply_unit(index, delta.object); !e) s.problem(e.error());
  // Shots, log lines and hit reports are added to what the copy already holds, unlike at the match
  // start, so the prune below is what keeps these lists from growing through the match.
  auto [shots, shot_problem] = client::decode_shots(r.world, tick.shots);
  for (sim::Shot& shot : shots) r.world.shots.push_back(std::move(shot));
  if (shot_problem) s.problem(std::move(*shot_problem));
  r.world.log.insert(r.world.log.end(), tick.log.begin(), tick.log.end());
  r.world.reports.insert(r.world.reports.end(), tick.hits.begin(), tick.hits.end());
  prune(r.world);
  if (tick.scoreboard) s.scoreboard = *tick.scoreboard;
  // If a tick holds several decisions the last one stays. The event itself is still passed on by
  // the next loop like the others.
  for (const GameEvent& e : tick.events)
    if (const auto* d = std::get_if<GameEvent::Decided>(&e.value)) s.decided = std::pair{d->results, d->at};
  for (const GameEvent& e : tick.events) out.push_back(Event{Event::Game{e}});
  last_tick = r.world.tick;
}

// Slots and units share their numbering, so the position of the player's slot is the unit's index.
// The result is empty outside a match and when no slot belongs to the player.
std::optional<std::size_t> Client::my_unit() const {
  if (!session) return std::nullopt;
  for (std::size_t i = 0; i < session->slots.size(); ++i)
    if (session->slots[i].player == you) return i;
  return std::nullopt;
}

}  // namespace net
