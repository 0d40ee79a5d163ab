// What the server thread does with each inbound item: admission, the
// players' lobby messages, the results of design checks, and the owner's
// question for the current recording.

#include <cmath>
#include <cstdio>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "net/admission/admission.hpp"
#include "net/career/career.hpp"
#include "net/game/stock.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "net/report/receiver.hpp"
#include "net/server/server.hpp"
#include "net/server/threads.hpp"
#include "net/wire/frame.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/world/world.hpp"

namespace net {

namespace {

using server::log_text;

// Capacity of one connection's outgoing queue, counted in frames and not bytes; the bytes are
// counted separately in the `queued` counter made in `admit`.
inline constexpr std::size_t queue_frames = 600;

// Equal texts whatever the position of the first difference: the time taken
// tells a peer nothing about how much of its guess was right.
bool same_secret(std::string_view a, std::string_view b) {
  // Starts at 1 when the lengths differ, because the loop reads 0 past the end of the shorter
  // text. Without it "ab" would equal "ab" followed by a zero byte.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    // Differences are gathered with OR and never end the loop early; a later matching byte cannot
    // clear a bit once set.
    diff |= static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}

// A token of an allowance that grows by one a second up to five.
bool take_token(double& tokens, Clock::time_point& at) {
  const Clock::time_point now = Clock::now();
  // The allowance is brought up to date only when someone asks, from the time since the last call,
  // and fractions are kept. With 0.4 left and 0.3 s gone it is 0.7 and the call fails; 0.5 s later
  // it is 1.2, the call succeeds and 0.2 remains.
  tokens = std::min(5.0, tokens + std::chrono::duration<double>(now - at).count());
  // Set on a failed call too: the elapsed time is already credited in `tokens`, and keeping the
  // old time would count it twice.
  at = now;
  if (tokens < 1.0) return false;
  tokens -= 1.0;
  return true;
}

// Folds only A to Z, independent of the locale; bytes of non-ASCII letters must match exactly.
// `admit` uses it so that "Ann" and "ANN" cannot both be in the lobby.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// Sets the lobby's clock to the seconds since the server started. It never moves backwards, and a
// value that is not finite leaves it as it was.
void Server::advance_clock() {
  const double t = std::chrono::duration<double>(Clock::now() - started).count();
  if (std::isfinite(t) && t >= lobby.now) lobby.now = t;
}

// Finds the index in `conns` of a connection id. Requests carry the id because the connection may
// be gone by the time its item is handled; the index holds only as long as `conns` is unchanged.
std::optional<std::size_t> Server::position_of(std::uint64_t conn) const {
  for (std::size_t i = 0; i < conns.size(); ++i)
    if (conns[i].id == conn) return i;
  return std::nullopt;
}

// The same search by player id, for messages that concern somebody other than the sender. None
// means that the player has no connection here, and callers then skip the message.
std::optional<std::size_t> Server::position_of_player(std::uint32_t player) const {
  for (std::size_t i = 0; i < conns.size(); ++i)
    if (conns[i].player == player) return i;
  return std::nullopt;
}

// Takes the item by value so that each alternative can be moved into its handler. The clock is
// advanced first, so that whatever the handler does in the lobby is measured at the present time.
void Server::handle(Inbound item) {
  advance_clock();
  std::visit(
      [&](auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, Inbound::Hello>) {
          admit(std::move(v));
        } else if constexpr (std::is_same_v<V, Inbound::Message>) {
          dispatch(std::move(v));
        } else if constexpr (std::is_same_v<V, Inbound::Design>) {
          design_result(std::move(v));
        } else if constexpr (std::is_same_v<V, Inbound::Gone>) {
          // A connection that is no longer listed is ignored, so a second report of the same loss
          // does nothing.
          if (auto pos = position_of(v.conn)) remove(*pos, v.reason);
        } else {
          // Takes whatever alternative is left, which must be the recording request: a new kind of
          // item needs its own branch above.
          answer_recording(std::move(v));
        }
      },
      item.value);
}

// Succeeds at once when the lobby has no password. A hello without one is refused but costs no
// try; only a wrong password does.
sim::Result<void> Server::password_check(const net::Hello& hello, const SocketAddr& peer) {
  if (!lobby.password) return {};
  if (!hello.password) return std::unexpected(std::string("this server needs a password"));
  // Tries are counted by the peer's address bucket, not by connection, so that reconnecting does
  // not bring a fresh allowance.
  const std::string bucket = report_upload::Peer::of(peer).bucket;
  const Clock::time_point now = Clock::now();
  // Forget addresses whose allowance is whole again, so the table stays small.
  const double refill = std::max(config.password_refill_s, 1e-3);
  // Each entry holds the tries left and the time of the last wrong password. With 5 tries and 10 s
  // for each, an entry left at 3 is whole, and dropped, after 20 s. The lower bound on `refill`
  // keeps the division away from zero.
  std::erase_if(password_strikes, [&](const auto& e) {
    return e.second.first + std::chrono::duration<double>(now - e.second.second).count() / refill >= config.password_tries;
  });
  auto it = password_strikes.find(bucket);
  double tokens = config.password_tries;
  if (it != password_strikes.end())
    tokens = std::min(config.password_tries,
                      it->second.first + std::chrono::duration<double>(now - it->second.second).count() / refill);
  // Comes before the comparison, so an address with no try left is refused even with the right
  // password. By the defaults, five wrong ones in a burst leave 0 and the next try is possible
  // after about 10 s.
  if (tokens < 1.0) return std::unexpected(std::string("too many wrong passwords: wait a minute and try again"));
  if (same_secret(*hello.password, *lobby.password)) return {};
  // Stores the refilled count less one together with the present time; keeping the old time would
  // credit the same seconds again.
  password_strikes.insert_or_assign(bucket, std::pair{tokens - 1.0, now});
  return std::unexpected(std::string("wrong password"));
}

// Decides on a hello and, if it is accepted, makes the player a lobby member, a connection and,
// during a match, an entrant. The queue and writer are set up before the decision because a
// refusal travels through them too.
void Server::admit(Inbound::Hello h) {
  auto [queue_tx, queue_rx] = bounded_channel<Frame>(queue_frames);
  // Bytes waiting in the queue, shared by the writer thread, the connection and the reader's pong
  // line, hence atomic and jointly owned.
  auto queued = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::optional<Receiver<Frame>> unsent;
  if (h.stream) {
    // The writer gets its own handle of the socket, while `h.stream` stays here for the connection
    // entry.
    auto second = h.stream->try_clone();
    if (!second) return;
    if (!server::start_writer(h.conn, std::move(*second), std::move(queue_rx), queued)) {
      fmt::print(stderr, "{}: could not start a thread for this connection\n", h.peer.text());
      (void)h.stream->shutdown(Shutdown::Both);
      return;
    }
  } else {
    // A player without a socket has no writer; the receiving end is kept in the connection
    // instead, so that the queue stays open and its frames can be taken from there.
    unsent.emplace(std::move(queue_rx));
  }

  std::optional<std::string> refusal;
  std::string name;
  // Without the flag the first player to join becomes host, wherever it
  // comes from. A hosting game listens on every interface and joins its own
  // server a moment after starting it; in that moment only its own address
  // may join, and it is checked before the password so that nobody else can
  // spend password tries either.
  const bool waits_for_host = config.host_joins_locally && !lobby.host && h.peer.ip_text() != "127.0.0.1";
  if (waits_for_host) {
    refusal = std::string(host_not_joined);
  } else if (auto pw = password_check(h.hello, h.peer); !pw) {
    refusal = pw.error();
  } else if (auto checked = lobby::check_name(h.hello.name); !checked) {
    refusal = checked.error();
  } else {
    name = std::move(*checked);
    // Compares the name as `check_name` returned it, not as the peer sent it, since that is the
    // form the members carry.
    for (const Member& m : lobby.members)
      if (equal_ignoring_ascii_case(m.player.name, name)) refusal = fmt::format("the name '{}' is taken; choose another", name);
    // Asked only when the name is free, so a taken name is the reason given even on a full server.
    // With a limit of 16 the sixteenth player still gets in.
    if (!refusal && lobby.members.size() >= lobby.max_players)
      refusal = fmt::format("the server is full ({} players)", lobby.max_players);
  }
  if (refusal) {
    // Logs the name from the hello, because `name` is still empty when an earlier check refused.
    log.peer_line(fmt::format("{}: '{}' refused: {}", h.peer.text(), log_text(h.hello.name), log_text(*refusal)));
    (void)queue_tx.try_send(frame_of(hello::reply_frame(*refusal)));
    // Dropping the queue's sender lets the writer write the refusal, shut
    // the socket down and end; the reader gets no verdict and ends too.
    return;
  }

  // Nothing refuses the player from here on, so the member can be added; its id is needed for the
  // welcome, the connection and the match.
  const std::uint32_t id = lobby.add_member(name);
  log.line(fmt::format("{}: '{}' joined as player {}", h.peer.text(), log_text(name), id));
  Frame welcome = frame_of(hello::reply_frame(Welcome{id, name, config.name}));
  // Counted before the frame is queued and taken back if queuing fails. The writer runs already,
  // and counting afterwards would let it handle a frame that is not yet in the total.
  queued->fetch_add(welcome->size());
  if (!queue_tx.try_send(welcome)) queued->fetch_sub(welcome->size());
  std::shared_ptr<Sender<Frame>> pong_queue;
  if (h.stream) pong_queue = std::make_shared<Sender<Frame>>(queue_tx);
  // Initialised by position, so the order must follow the fields of `Conn`. `name` is copied
  // because it is used again below; both 5.0 values equal the cap in `take_token`, so the
  // allowances start full.
  Conn c{std::move(queue_tx), name, Clock::now(), queued, std::move(h.stream), h.conn, 5.0, id, false, false,
         5.0, Clock::now(), h.peer, std::move(unsent), pong_queue};
  conns.push_back(std::move(c));
  if (h.verdict) (void)h.verdict->try_send(PongLine{pong_queue, queued});
  // Someone who joins during a match enters it at once with a stock design: the one for the
  // match's settings if there is one, otherwise the general one. The team is read back from the
  // lobby member just added.
  if (game) {
    const Member* m = lobby.member(id);
    std::optional<AcceptedDesign> stock = stock_design_for(game->settings);
    game->join(Entrant{stock ? std::move(*stock) : stock_design(), name, id, false, m ? m->player.team : std::uint8_t{0}});
  }
  broadcast_lobby();
  notice(fmt::format("{} joined", name));
}

// Carries out one message of a player. Changes go through the lobby, which may refuse them; a
// refusal goes to the sender alone and ends the handling, a success is broadcast.
void Server::dispatch(Inbound::Message in) {
  const auto pos = position_of(in.conn);
  if (!pos) return;
  // The player is taken from the connection, never from the message, so a client cannot act in
  // another's name.
  const std::uint32_t who = conns[*pos].player;
  const ClientMsg& msg = in.msg;
  auto refuse = [&](std::string reason) { send(*pos, ServerMsg{ServerMsg::Refused{std::move(reason)}}); };

  // Messages that show somebody is at the controls. Pings, career cards and match messages do not
  // count, so they do not keep an absent host present.
  const bool activity = std::visit(
      [](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        return std::is_same_v<M, ClientMsg::SetTeam> || std::is_same_v<M, ClientMsg::SetReady> ||
               std::is_same_v<M, ClientMsg::SetSettings> || std::is_same_v<M, ClientMsg::Start> ||
               std::is_same_v<M, ClientMsg::Chat> || std::is_same_v<M, ClientMsg::LobbyActive> ||
               std::is_same_v<M, ClientMsg::TakeHost> || std::is_same_v<M, ClientMsg::MakeHost>;
      },
      msg.value);
  if (activity) {
    // Must precede the check, so that a host who has just acted is not judged by the earlier time.
    lobby.touch(who);
    check_host_away();
  }
  // Requests whose answer goes to everyone draw on an allowance like chat,
  // so that one player cannot make the server broadcast without end.
  const bool broadcasts = std::visit(
      [](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        return std::is_same_v<M, ClientMsg::SetTeam> || std::is_same_v<M, ClientMsg::SetReady> ||
               std::is_same_v<M, ClientMsg::SetSettings> || std::is_same_v<M, ClientMsg::Start> ||
               std::is_same_v<M, ClientMsg::TakeHost> || std::is_same_v<M, ClientMsg::MakeHost> ||
               std::is_same_v<M, ClientMsg::Career>;
      },
      msg.value);
  // The token is taken before the request is looked at, so a request that is then refused costs
  // one as well.
  if (broadcasts && !take_token(conns[*pos].lobby_tokens, conns[*pos].lobby_at)) {
    refuse("you are changing things too fast: wait a moment");
    return;
  }

  if (const auto* m = msg.get<ClientMsg::SetTeam>()) {
    if (auto r = lobby.set_team(who, m->team); !r) return refuse(r.error());
    broadcast_lobby();
  } else if (const auto* m = msg.get<ClientMsg::SetReady>()) {
    if (auto r = lobby.set_ready(who, m->ready); !r) return refuse(r.error());
    broadcast_lobby();
  } else if (const auto* m = msg.get<ClientMsg::SetSettings>()) {
    // Yields two groups: `withdrawn`, whose designs no longer fit, each with the problem, and
    // `unreadied`, who only have to confirm again. The first get a message of their own, the
    // second share one notice.
    auto r = lobby.set_settings(who, m->settings, std::move(in.boss));
    if (!r) return refuse(r.error());
    for (const auto& [player, problem] : r->withdrawn) {
      auto p = position_of_player(player);
      if (!p) continue;
      send(*p, ServerMsg{ServerMsg::DesignRefused{
                   fmt::format("the host changed the settings and your design no longer fits: {}", problem)}});
      notice(fmt::format("{}'s design no longer fits ({}): not ready", conns[*p].name,
                         sim::cost::budget_text(lobby.settings.budget)));
    }
    std::vector<std::string> unreadied;
    for (std::uint32_t player : r->unreadied)
      if (const Member* m = lobby.member(player)) unreadied.push_back(m->player.name);
    if (!unreadied.empty())
      notice(fmt::format("The host changed the settings: {} {} no longer ready; look them over and get ready again",
                         fmt::join(unreadied, ", "), unreadied.size() == 1 ? "is" : "are"));
    broadcast_lobby();
  } else if (msg.get<ClientMsg::Start>()) {
    // Two stages: the lobby says whether this player may start now, and starting the match can
    // still fail for its own reasons.
    if (auto r = lobby.check_start(who); !r) return refuse(r.error());
    if (auto r = start_match(); !r) return refuse(r.error());
  } else if (const auto* m = msg.get<ClientMsg::Chat>()) {
    Conn& c = conns[*pos];
    // Taken before the text is cleaned, so text that cleans to nothing also uses up a token. Both
    // cases are dropped without an answer.
    const bool may = take_token(c.chat_tokens, c.chat_at);
    auto text = lobby::clean_chat(m->text);
    if (!text || !may) return;
    broadcast(ServerMsg{ServerMsg::Chat{ChatLine{who, c.name, std::move(*text)}}}, false);
  } else if (msg.get<ClientMsg::LobbyActive>()) {
  } else if (msg.get<ClientMsg::TakeHost>()) {
    auto r = lobby.take_host(who);
    if (!r) return refuse(r.error());
    const std::string taker = conns[*pos].name;
    log.line(fmt::format("'{}' took over as host from '{}', who was away", log_text(taker), log_text(*r)));
    // The mark concerned the former host, so it is cleared whenever the role changes hands, here
    // and in `MakeHost`.
    host_away_shown = false;
    broadcast_lobby();
    notice(fmt::format("{} took over as host: {} was away", taker, *r));
  } else if (const auto* m = msg.get<ClientMsg::MakeHost>()) {
    if (auto r = lobby.make_host(who, m->player); !r) return refuse(r.error());
    const Member* nm = lobby.member(m->player);
    const std::string new_name = nm ? nm->player.name : std::string();
    host_away_shown = false;
    broadcast_lobby();
    notice(fmt::format("{} made {} the host", conns[*pos].name, new_name));
  } else if (const auto* m = msg.get<ClientMsg::Ping>()) {
    // A connection's reader answers its pings itself; this answers those
    // of players fed without a socket.
    send(*pos, ServerMsg{ServerMsg::Pong{m->number}});
  } else if (const auto* m = msg.get<ClientMsg::Career>()) {
    // Copied because the message is const here. An absent card skips the check and the match, and
    // reaches the lobby as none.
    std::optional<sim::CareerCard> card = m->card;
    if (card) {
      // Held to the lobby's limits before the match sees it.
      auto checked = lobby::check_card(std::move(*card));
      if (!checked) return refuse(checked.error());
      card = std::move(*checked);
      if (game) game->set_career(who, card->bought);
    }
    auto r = lobby.set_career(who, std::move(card));
    if (!r) return refuse(r.error());
    // A new card can invalidate designs already handed in; each player concerned is told, if still
    // connected.
    for (const auto& [player, problem] : *r)
      if (auto p = position_of_player(player))
        send(*p, ServerMsg{ServerMsg::DesignRefused{fmt::format("your design does not fit this career: {}", problem)}});
    broadcast_lobby();
  } else if (msg.get<ClientMsg::SubmitDesign>()) {
    // Checked on the reader thread; never passed on as a message.
  } else {
    // Everything not named above is taken for a match message, so a new lobby message needs its
    // own branch before this one.
    match_message(*pos, msg);
  }
}

// Finishes a design that the reader thread has checked, applying the rules that depend on the
// lobby's settings at this moment, which may have changed since it was sent.
void Server::design_result(Inbound::Design d) {
  const auto pos = position_of(d.conn);
  if (!pos) return;
  const std::uint32_t who = conns[*pos].player;
  // Submitting a design counts as activity too; it is noted here because `dispatch` does not list
  // it.
  lobby.touch(who);
  check_host_away();
  auto refuse = [&](std::string reason) { send(*pos, ServerMsg{ServerMsg::DesignRefused{std::move(reason)}}); };
  if (!d.result) return refuse(d.result.error());
  AcceptedDesign& design = *d.result;
  design.name = lobby::strip_controls(design.name);
  std::optional<std::string> problem;
  // A career replaces the budget: with it on, the design is held against the member's card and the
  // budget is not consulted. Otherwise the stores are checked only if a budget is set and the
  // price fits it.
  if (lobby.settings.career) {
    const Member* m = lobby.member(who);
    problem = career_refusal(design, m ? m->career : std::nullopt);
  } else {
    problem = budget_refusal(design.price.items, lobby.settings.budget);
    if (!problem && lobby.settings.budget) problem = stores_refusal(design);
  }
  if (problem) return refuse(*problem);
  log.line(fmt::format("'{}' submitted design '{}' ({} cr)", log_text(conns[*pos].name), log_text(design.name),
                       sim::cost::thousands(price_total(design.price))));
  // The match is asked first; if it refuses, the lobby keeps the design it had and the two stay in
  // step.
  if (game)
    if (auto r = game->try_set_design(who, design); !r) return refuse(r.error());
  // Copied for the answer, since `design` is moved into the lobby next.
  const std::string name = design.name;
  const std::vector<std::string> notes = design.notes;
  (void)lobby.set_design(who, std::move(design));
  send(*pos, ServerMsg{ServerMsg::DesignAccepted{name, notes}});
  broadcast_lobby();
}

void Server::answer_recording(Inbound::Recording r) {
  RecordingAnswer answer;
  if (game && game->recorder) {
    replay::Recorder& rec = *game->recorder;
    // Flushed before the path is handed out, so that the owner finds in the file what was recorded
    // so far. A recorder that has stopped still gives its path; without a match, recorder or path
    // the answer stays none.
    if (rec.recording()) rec.flush();
    if (!rec.path().empty()) answer = std::pair{rec.path(), game->world->tick};
  }
  (void)r.reply.try_send(std::move(answer));
}

}  // namespace net
