// The messages that act on the running match.

#include <fmt/format.h>

#include "net/admission/admission.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "net/server/server.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/world/world.hpp"

namespace net {

namespace {

// Finishes the sentence "the new tank comes ..." in `match_message`, so each text has to read on
// from there. The switch has no default, which lets a compiler warn about a mode that was added
// and not handled; the last return covers values outside the enumeration.
std::string_view comes_text(Mode m) {
  switch (m) {
    case Mode::WaveDefence: return "when you may come back (a life during a wave, free between waves)";
    case Mode::AttackDefence: return "with your side's next reinforcements";
    case Mode::BossBattle: return "in a few seconds if your side has a life left";
    case Mode::Sandbox:
    case Mode::FreeForAll:
    case Mode::Teams: return "in a few seconds";
  }
  return "in a few seconds";
}

}  // namespace

// `pos` must be a valid position, as it is not checked here. Refusals go to the sender alone, and
// most successful requests get no reply.
void Server::match_message(std::size_t pos, const ClientMsg& msg) {
  const std::uint32_t who = conns[pos].player;
  auto refuse = [&](std::string reason) { send(pos, ServerMsg{ServerMsg::Refused{std::move(reason)}}); };
  auto answer = [&](const sim::Result<void>& r) {
    if (!r) refuse(r.error());
  };

  if (msg.get<ClientMsg::EndMatch>()) {
    const bool sandbox = game && game->settings.mode == Mode::Sandbox;
    // In a sandbox any player may end the match. The right is checked before the match's
    // existence, so without a match a player who is not host is told about the host.
    if (!sandbox && !(lobby.host && *lobby.host == who)) return refuse("only the host can end the match");
    if (!game) return refuse("no match is being played");
    // The game is not destroyed here; `step_match` finds it closed and does the rest.
    game->finish("ended by the host");
    return;
  }
  // Controls without a match are dropped silently, since they can still arrive just after one has
  // ended.
  if (const auto* m = msg.get<ClientMsg::Controls>()) {
    if (game) game->set_controls(who, m->controls);
    return;
  }
  if (!game) return refuse("no match is being played");
  Game& g = *game;
  if (msg.get<ClientMsg::CycleShell>()) {
    if (auto r = g.cycle_shell(who); !r) refuse(r.error());
  } else if (const auto* m = msg.get<ClientMsg::SelectShell>()) {
    answer(g.select_shell(who, m->gun, m->shell));
  } else if (const auto* m = msg.get<ClientMsg::MountMode>()) {
    answer(g.set_mount_mode(who, m->mount, m->mode));
  } else if (const auto* m = msg.get<ClientMsg::HoldFire>()) {
    answer(g.set_hold_fire(who, m->hold));
  } else if (msg.get<ClientMsg::Respawn>()) {
    answer(g.request_respawn(who));
  } else if (const auto* m = msg.get<ClientMsg::CrewPriorities>()) {
    answer(g.set_crew_priorities(who, m->order));
  } else if (msg.get<ClientMsg::Redeploy>()) {
    auto r = g.redeploy(who);
    if (!r) return refuse(r.error());
    std::string sentence;
    switch (*r) {
      case Redeployed::Now: sentence = "Your new tank is on the map."; break;
      // In `AttackDefence` this reads "Vehicle given up: the new tank comes with your side's next
      // reinforcements."
      case Redeployed::GaveUp: sentence = fmt::format("Vehicle given up: the new tank comes {}.", comes_text(g.settings.mode)); break;
      case Redeployed::Waiting: sentence = "Your next vehicle will be the new design."; break;
    }
    log.line(fmt::format("'{}' changed tank", server::log_text(conns[pos].name)));
    send(pos, ServerMsg{ServerMsg::Chat{ChatLine{std::nullopt, config.name, std::move(sentence)}}});
  }
}

}  // namespace net
