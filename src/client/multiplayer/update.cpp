// The multiplayer state's work of every frame, and whom the view follows.

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "client/multiplayer/multiplayer.hpp"
#include "client/drive/drive_state.hpp"
#include "net/client/session.hpp"
#include "net/protocol/client_msg.hpp"
#include "sim/world/world.hpp"

namespace client {

std::vector<net::Event> Multiplayer::update(double dt) {
  if (dt > 0.0) clock += dt;
  send_career();

  if (connecting) {
    auto got = connecting->receiver.try_recv();
    std::optional<sim::Result<net::Client>> answer;
    if (auto* value = std::get_if<sim::Result<net::Client>>(&got)) answer = std::move(*value);
    else if (std::get<net::RecvError>(got) == net::RecvError::Disconnected)
      answer = std::unexpected(std::string("the connection attempt failed"));
    if (answer) {
      connecting.reset();
      if (!*answer) {
        error = mp::sentence(answer->error());
        server.reset();
        host_note.reset();
        settings_on_connect.reset();
        pick_on_connect.reset();
      } else {
        // The design chosen in the last lobby goes to this one, unless the
        // join brings one of its own (a career mission's choice).
        std::optional<DesignPick> kept = std::exchange(pick, std::nullopt);
        if (!pick_on_connect) pick_on_connect = std::move(kept);
        reset_session();
        sent_card.reset();
        const std::optional<net::MatchSettings> asked = std::exchange(settings_on_connect, std::nullopt);
        if (asked) {
          // A career mission judges every design against its player's
          // career: the card goes ahead of the mission, so that the design
          // sent next is never judged without it.
          if (asked->career) {
            (*answer)->send(net::ClientMsg{net::ClientMsg::Career{career_card}});
            sent_card = career_card;
            career_asked = true;
          }
          (*answer)->set_settings(*asked);
        }
        client = std::move(**answer);
        showing = true;
        // After the card and the settings, which the server judges it by;
        // judged here by those settings too, not by the lobby's first state.
        if (pick_on_connect)
          offer_design(*std::exchange(pick_on_connect, std::nullopt), asked ? *asked : client->lobby.settings);
      }
    }
  }

  for (net::Client& extra : extra_clients) (void)extra.poll();
  if (!client) return {};

  std::vector<net::Event> events = client->poll();
  bool lobby_came = false;
  for (const net::Event& e : events) {
    on_event(e, client ? client->you : 0);
    if (e.get<net::Event::LobbyChanged>()) {
      lobby_came = true;
      answer_ahead_ = false;
    } else if (e.get<net::Event::DesignAccepted>() || e.get<net::Event::DesignRefused>()) {
      answer_ahead_ = true;
    }
  }
  if (client) settings_changed();
  if (client && lobby_came && !answer_ahead_) follow_held_design();
  return events;
}

void Multiplayer::on_event(const net::Event& event, std::uint32_t me) {
  const double now = clock;
  if (event.get<net::Event::LobbyChanged>()) {
    lobby_at = now;
    if (!client) return;
    const net::LobbyState& lobby = client->lobby;
    const bool host_now = lobby.host == me;
    if (!host_now && was_host && lobby.host) {
      for (const net::LobbyPlayer& p : lobby.players)
        if (p.id == *lobby.host && !p.name.empty()) notice = fmt::format("{} is now the host.", p.name);
    }
    was_host = host_now;
  } else if (const auto* c = event.get<net::Event::Chat>()) {
    const net::ChatLine& line = c->line;
    const bool server_line = !line.from;
    // The server's answer to a change of tank is this player's alone and
    // of this moment: shown once, in the feed (and under the change-tank
    // buttons), never kept in the chat, where it stood beside the feed's
    // copy and went on into the lobby's chat after the match.
    if (server_line && mp::is_redeploy_answer(line.text)) {
      if (redeploy.waiting) {
        redeploy.waiting = false;
        redeploy.open = false;
      }
      redeploy.status = line.text;
      redeploy.status_ok = true;
      feed.drop(line.text);
      feed.push(line.text, now, true);
      return;
    }
    chat.add(ChatEntry{line.name, line.text, now, server_line, line.from && *line.from == me});
  } else if (const auto* a = event.get<net::Event::DesignAccepted>()) {
    verdict = ServerVerdict{ServerVerdict::Accepted{a->name}};
    accepted_notes = a->notes;
    if (redeploy.sent) {
      redeploy.sent = false;
      if (client) client->send(net::ClientMsg{net::ClientMsg::Redeploy{}});
      redeploy.waiting = true;
    }
  } else if (const auto* d = event.get<net::Event::DesignRefused>()) {
    verdict = ServerVerdict{ServerVerdict::Refused{d->reason}};
    refused_under = client ? std::optional(client->lobby.settings) : std::nullopt;
    if (redeploy.sent) {
      redeploy.sent = false;
      redeploy.status = fmt::format("The server refused the design: {}", d->reason);
      redeploy.status_ok = false;
    }
  } else if (const auto* r = event.get<net::Event::Refused>()) {
    const std::string text = mp::sentence(r->reason);
    if (redeploy.waiting) {
      redeploy.waiting = false;
      redeploy.status = text;
      redeploy.status_ok = false;
    }
    if (client && client->session) feed.push(text, now, true);
    notice = text;
  } else if (event.get<net::Event::MatchStarted>()) {
    opening_zoom_due = zoom;
    results.reset();
    death_note.reset();
    smoother.clear();
    view.reset();
    feed = KillFeed{};
    menu_open = false;
    notice.reset();
  } else if (const auto* g = event.get<net::Event::Game>()) {
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, net::GameEvent::Kill>) {
            if (e.victim == me) {
              feed.push(e.text, now, true);
              death_note = e.text;
            } else {
              feed.push(e.text, now, e.killer && *e.killer == me);
            }
          } else if constexpr (std::is_same_v<E, net::GameEvent::Respawn>) {
            // The new vehicle is here: what said when it would come goes.
            if (e.player == me) {
              if (redeploy.status && mp::is_given_up_answer(*redeploy.status)) {
                feed.drop(*redeploy.status);
                redeploy.status.reset();
              }
            }
          } else if constexpr (std::is_same_v<E, net::GameEvent::Joined>) {
            feed.push(fmt::format("{} joined the match", e.name), now, false);
          } else if constexpr (std::is_same_v<E, net::GameEvent::Left>) {
            feed.push(fmt::format("{} left", e.name), now, false);
          }
          // The outcome is the banner's to tell, from the decided tick on:
          // the feed does not say it again beside it.
        },
        g->event.value);
  } else if (const auto* end = event.get<net::Event::MatchEnded>()) {
    std::optional<Unrecorded> gone;
    if (server)
      if (std::optional<std::filesystem::path> last = server->last_recording()) gone = recording_ended(last);
    results = end->results;
    // The server words its own refusals; a recording this computer deleted
    // as too short is said here. Either way the Replays list says it too.
    if (gone && !results->not_recorded) results->not_recorded = gone->why;
    if (results->not_recorded)
      note_unrecorded(Unrecorded{results->map, results->mode, results->duration_s, *results->not_recorded});
    redeploy.status.reset();  // of the match that ended
    view.reset();
    menu_open = false;
    scores_shown = false;
    chat.open = false;
    chat.draft.clear();
  } else if (const auto* gone = event.get<net::Event::Closed>()) {
    client.reset();
    server.reset();
    host_note.reset();
    reset_session();
    if (gone->reason == "you left") error.reset();
    else error = fmt::format("Disconnected: {}", mp::sentence(gone->reason));
    if (skirmish) {
      showing = false;
      skirmish = false;
    }
  }
}

void Multiplayer::settings_changed() {
  const net::MatchSettings& now = client->lobby.settings;
  if (seen_settings && *seen_settings == now) return;
  // The host's edits not yet sent stand over an answer to earlier ones;
  // the server's answer to them replaces them in turn. A career mission
  // coming or going (set whole, from the Career screen or "Back to
  // ordinary matches") replaces them.
  const bool host = client->lobby.host && *client->lobby.host == client->you;
  const bool career_turn = now.career || (seen_settings && seen_settings->career);
  seen_settings = now;
  if (settings_unsent && host && draft_settings && !career_turn) return;
  settings_unsent = false;
  draft_settings = now;
  if (now.career) career_asked = false;
  if (pick) pick->judge(now.budget);
  for (DesignPick& p : redeploy.picks) p.judge(now.budget);
}

void Multiplayer::follow_held_design() {
  const net::LobbyState& lobby = client->lobby;
  const net::LobbyPlayer* mine = nullptr;
  for (const net::LobbyPlayer& p : lobby.players)
    if (p.id == client->you) mine = &p;
  if (!mine) return;
  // The submission line gives one answer for the design the server holds,
  // the latest: the lobby judges that design again whenever the settings
  // or the player's career change, and tells only a player who was ready.
  // A refusal of a design sent under these same settings stands: the
  // server never took that design, and the lobby shows the older one.
  const auto* refused = std::get_if<ServerVerdict::Refused>(&verdict.value);
  if (refused && !refused->held && refused_under == lobby.settings) return;
  if (!refused && !std::holds_alternative<ServerVerdict::Accepted>(verdict.value)) return;
  if (refused && !refused->held) accepted_notes.clear();  // they came with another design
  if (mine->design && mine->problem) {
    verdict = ServerVerdict{ServerVerdict::Refused{*mine->problem, true}};
    refused_under = lobby.settings;
  } else if (mine->design) {
    verdict = ServerVerdict{ServerVerdict::Accepted{*mine->design}};
    refused_under.reset();
  } else {
    accepted_notes.clear();
    verdict = ServerVerdict{ServerVerdict::NotSent{}};
    refused_under.reset();
  }
}

bool Multiplayer::out_of_career() const {
  if (!client || !client->session || !client->session->settings.career) return false;
  const net::Session& s = *client->session;
  bool has_slot = false;
  for (const net::SlotInfo& slot : s.slots) has_slot = has_slot || slot.player == client->you;
  if (!has_slot) return true;
  for (const net::ScoreRow& row : s.scoreboard.rows)
    if (row.player == client->you && (row.respawn_at || row.deaths >= 1)) return true;
  return false;
}

bool Multiplayer::may_give_up() const {
  if (!client || !client->session) return false;
  // The server's own mark of a player out of the fight: its answer to a
  // second press would only say he is already out.
  for (const net::ScoreRow& row : client->session->scoreboard.rows)
    if (row.player == client->you) return !row.respawn_at;
  return true;
}

std::vector<std::size_t> Multiplayer::watchable() const {
  std::vector<std::size_t> out;
  if (!client || !client->session) return out;
  const net::Session& s = *client->session;
  const sim::World& world = s.replica.world;
  std::uint8_t team = 0;
  if (auto mine = client->my_unit(); mine && *mine < world.units.size()) team = world.units[*mine].team;
  const std::size_t n = std::min(s.slots.size(), world.units.size());
  for (std::size_t i = 0; i < n; ++i) {
    const net::SlotInfo& slot = s.slots[i];
    const sim::Unit& u = world.units[i];
    if (slot.bot || !slot.player || *slot.player == client->you || u.team != team) continue;
    if (u.is_knocked_out() || u.stuck_for_good()) continue;
    out.push_back(i);
  }
  return out;
}

std::optional<std::size_t> Multiplayer::watched_unit() const {
  const std::vector<std::size_t> candidates = watchable();
  if (watching && std::find(candidates.begin(), candidates.end(), *watching) != candidates.end()) return watching;
  if (!client) return std::nullopt;
  if (!candidates.empty()) return candidates.front();
  if (auto mine = client->my_unit()) return mine;
  if (client->session && !client->session->replica.world.units.empty()) return std::size_t{0};
  return std::nullopt;
}

}  // namespace client
