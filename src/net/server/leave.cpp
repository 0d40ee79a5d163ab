// Players leaving, and the host counting as away.

#include <fmt/format.h>

#include "net/admission/admission.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "net/server/server.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/world/world.hpp"

namespace net {

// The connection leaves `conns` first, so the player who goes gets none of the messages sent
// below. Every later position moves down by one, which makes a position or iterator kept across
// this call stale.
void Server::remove(std::size_t pos, std::string_view reason) {
  if (pos >= conns.size()) sim::panic("removing a connection that is not there");
  Conn c = std::move(conns[pos]);
  conns.erase(conns.begin() + static_cast<std::ptrdiff_t>(pos));
  // Only a shutdown ends the connection: the reader and writer hold
  // descriptors of their own, and closing one of several ends nothing.
  if (c.stream) (void)c.stream->shutdown(Shutdown::Both);
  log.line(fmt::format("'{}' left: {}", server::log_text(c.name), server::log_text(reason)));
  lobby.remove_member(c.player);

  if (game) {
    Game& g = *game;
    for (GamePlayer& p : g.players) {
      if (p.id != c.player || !p.connected) continue;
      p.connected = false;
      p.respawn_at.reset();
      if (p.unit) {
        // The id is copied out because the next line empties `p.unit`, while the wreck, the slot
        // and the changed-unit list still need it. The `GamePlayer` entry itself stays in the
        // list, marked as not connected.
        const std::uint64_t unit = *p.unit;
        p.unit.reset();
        (void)g.apply(Op{Op::Wreck{unit}});
        if (unit < g.slots.size()) {
          g.slots[unit].player.reset();
          g.slots[unit].name = fmt::format("{} (left)", p.name);
        }
        g.outputs.changed_units.push_back(unit);
      }
      g.outputs.events.push_back(GameEvent{GameEvent::Left{p.id, p.name}});
      g.outputs.scores_changed = true;
      g.say(fmt::format("{} left", p.name));
      break;
    }
  }
  broadcast_lobby();
  notice(fmt::format("{} left", c.name));

  // `log_replay` reads the recorder out of `game`, so it has to come before the reset. A match
  // that is already closed keeps its own results.
  if (game && conns.empty()) {
    log.line("everyone left: match abandoned");
    if (!game->closed) game->finish("everyone left");
    log_replay();
    game.reset();
    lobby.reopen();
  }
}

void Server::check_host_away() {
  const bool away = lobby.host_away().has_value();
  // Only a change is logged and broadcast; without this check every tick would send the lobby to
  // everyone.
  if (away == host_away_shown) return;
  host_away_shown = away;
  if (away)
    if (const Member* h = lobby.host ? lobby.member(*lobby.host) : nullptr)
      log.line(fmt::format("the host '{}' is away: anyone may take over", server::log_text(h->player.name)));
  broadcast_lobby();
}

}  // namespace net
