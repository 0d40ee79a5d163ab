/*
 * Turns the state of a multiplayer game into the words, rows and yes-or-no answers its screens
 * show, and carries out the actions behind their buttons. Most functions only read the Multiplayer
 * object, a lobby state or a match's results and return text; the actions change that object or
 * send a message through its client. A chosen design is judged here first, then submitted, and its
 * verdict stands at waiting until an answer replaces it. Match settings are edited in a draft,
 * which is adjusted when the mode or the bots change and sent at a limited rate. Several texts are
 * picked by phrases found in a refusal, so those phrases have to agree with the code that words
 * the refusals.
 */
#include "client/multiplayer/screens.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "client/multiplayer/menu.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "net/career/career.hpp"
#include "net/lobby/lobby.hpp"
#include "net/protocol/client_msg.hpp"
#include "net/protocol/match_clock.hpp"
#include "net/protocol/results.hpp"
#include "sim/core/utf8.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/core/format.hpp"
#include "sim/design/design.hpp"

namespace client::screens {

namespace {

// Goes by code point rather than by byte, so that white space encoded in several bytes is found
// too.
bool sc_has_white_space(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto cp = sim::utf8::next_code_point(s, i);
    if (!cp) {
      // A byte that does not decode is stepped over alone, so the loop still moves on and checks
      // the text after it.
      ++i;
      continue;
    }
    if (sim::utf8::is_white_space(cp->first)) return true;
    i += cp->second;
  }
  return false;
}

bool sc_contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The pointer leads into the lobby's own list and holds only as long as that list is unchanged.
// Null means that nobody in the lobby has this id, so callers must check it.
const net::LobbyPlayer* sc_lobby_player(const net::LobbyState& lobby, std::uint32_t id) {
  for (const net::LobbyPlayer& p : lobby.players)
    if (p.id == id) return &p;
  return nullptr;
}

}  // namespace

// ---- Connect screen ----

std::string address_hint() {
  return fmt::format("e.g. {} or {}:{}", sample_address, sample_host, net::client::default_port);
}

bool is_default_server(std::string_view address) {
  // Only white space at the ends is forgiven: the default address with a port typed after it does
  // not count as the default.
  return sim::utf8::trim(address) == remembered::default_address;
}

std::string default_server_hint() {
  return fmt::format("{} {}:{}", default_server_sentence, remembered::default_address, net::client::default_port);
}

// Counts code points, not bytes, so the cut never falls inside a character; a byte that does not
// decode counts as one. A name of exactly name_most code points ends the loop with `at` at its end
// and is left alone. True means that something was cut off.
bool clip_name(std::string& name) {
  std::size_t at = 0, n = 0;
  while (at < name.size() && n < name_most) {
    const auto cp = sim::utf8::next_code_point(name, at);
    at += cp ? cp->second : 1;
    ++n;
  }
  if (at >= name.size()) return false;
  name.resize(at);
  return true;
}

// The checks run in order, and the first that fails leaves its sentence in mp.error and returns
// with nothing saved or started. An empty password is handed on as none.
bool connect_action(Multiplayer& mp) {
  const std::string_view address = sim::utf8::trim(mp.remembered.address);
  if (address.empty()) {
    mp.error = fmt::format("Type the server's address, for example {} or {}:{}.", sample_address, sample_host,
                           net::client::default_port);
    return false;
  }
  // The ends are trimmed already, so what is found here stands inside the address.
  if (sc_has_white_space(address)) {
    mp.error = "A server address has no spaces in it.";
    return false;
  }
  if (auto name = net::lobby::check_name(mp.remembered.name); !name) {
    mp.error = fmt::format("Your name: {}.", name.error());
    return false;
  }
  mp.save_remembered();
  mp.error.reset();
  // The new attempt replaces any earlier one, whose late answer is dropped
  // with its channel.
  mp.connecting = Connecting::start(std::string(address), std::string(sim::utf8::trim(mp.remembered.name)),
                                    mp.password.empty() ? std::nullopt : std::optional<std::string>(mp.password));
  return true;
}

bool connect_submit(Multiplayer& mp, bool enter) {
  // Enter does nothing while an attempt is under way; connect_action called directly would replace
  // that attempt.
  if (!enter || mp.connecting) return false;
  return connect_action(mp);
}

std::string server_line(const Multiplayer& mp) {
  if (!mp.client) return {};
  return fmt::format("{} as {}", mp.client->server_name, mp.client->name);
}

std::optional<std::string> ping_text(const Multiplayer& mp) {
  if (!mp.client || !mp.client->round_trip) return std::nullopt;
  // The count is divided by 1000 to give milliseconds. Until a round trip has been measured there
  // is no text at all, rather than a zero.
  return fmt::format("ping {} ms", mp.client->round_trip->count() / 1000);
}

// ---- Stopping the hosted server ----

std::vector<std::string> players_left_behind(const Multiplayer& mp) {
  std::vector<std::string> names;
  // Only a server run here for others can leave somebody behind. In a skirmish, or without a
  // client to read the lobby from, the list stays empty, which stops_nobody_else takes as leave to
  // go ahead.
  if (!mp.server || mp.skirmish || !mp.client) return names;
  for (const net::LobbyPlayer& p : mp.client->lobby.players)
    if (p.id != mp.client->you) names.push_back(p.name);
  return names;
}

// True lets the caller act at once. False means the action is only noted in stop_question and has
// to wait for the player's answer.
bool stops_nobody_else(Multiplayer& mp, Stopping action) {
  if (players_left_behind(mp).empty()) return true;
  mp.stop_question = action;
  return false;
}

// A solo game's own question comes before the one about the hosted server. At most one of the two
// solo questions can stand, since solo_game gives a single name to compare with.
bool leaves_now(Multiplayer& mp) {
  for (const Stopping asked : {Stopping::LeaveMission, Stopping::LeaveSkirmish})
    if (question_stands(mp, asked)) {
      mp.stop_question = asked;
      return false;
    }
  return stops_nobody_else(mp, Stopping::Disconnect);
}

// Judges from the present state whether there is still something to ask about, so a question
// raised earlier can be found out of date. Disconnect, PlayAlone and Skirmish share the last test,
// which looks at the hosted server and not at who is in it.
bool question_stands(const Multiplayer& mp, Stopping action) {
  // A mission played alone is on until its results come; once they have,
  // the career has paid it and nothing is given up.
  if (action == Stopping::LeaveMission)
    return menu::solo_game(mp) == std::optional<std::string>("mission") && mp.client && !mp.results;
  // A skirmish's battle, while it runs, has results to lose: left, it
  // shows none; before it starts or once they have come, nothing is lost.
  if (action == Stopping::LeaveSkirmish)
    return menu::solo_game(mp) == std::optional<std::string>("skirmish") && mp.client && mp.client->session &&
           !mp.results;
  // The hosted game ended meanwhile: nothing is left to stop.
  return mp.server && !mp.skirmish;
}

Question question(const Multiplayer& mp, Stopping action) {
  if (action == Stopping::LeaveMission)
    return {"Leave the mission?", "Leaving ends the mission now: it pays nothing.", {}, stop_button(action),
            "Keep playing"};
  if (action == Stopping::LeaveSkirmish)
    return {"Leave the skirmish?", "Leaving ends the battle now, with no results.",
            "\"End the battle now\" in the menu (Esc) ends it with its results.", stop_button(action), "Keep playing"};
  // The third text names the other players and is empty when they have all left while the question
  // still stands.
  return {"Stop your server?", "You are hosting: leaving stops the server for everyone.", still_in_game(mp),
          stop_button(action), "Keep hosting"};
}

std::string still_in_game(const Multiplayer& mp) {
  const std::vector<std::string> names = players_left_behind(mp);
  if (names.empty()) return {};
  return fmt::format("Still in your game: {}.", fmt::join(names, ", "));
}

const char* stop_button(Stopping action) {
  switch (action) {
    case Stopping::Disconnect: return "Disconnect (stops your server)";
    case Stopping::PlayAlone: return "Play alone (stops your server)";
    case Stopping::Skirmish: return "Start the skirmish (stops your server)";
    case Stopping::LeaveMission: return "Leave the mission";
    case Stopping::LeaveSkirmish: return "Leave the skirmish";
  }
  // Reached only by a value outside the cases above.
  return "Disconnect (stops your server)";
}

// ---- Players panel ----

bool chooses_teams(net::Mode mode) {
  // Outside a career mission these are the modes for which sides_line has no sentence. A new mode
  // needs its place in both functions.
  return mode == net::Mode::Teams || mode == net::Mode::AttackDefence || mode == net::Mode::Sandbox;
}

// The rows are copies in the lobby's order, so they stay valid when the lobby state is replaced. A
// player without a design of their own gets the lobby's stock design, marked as such.
std::vector<PlayerRow> player_rows(const net::LobbyState& lobby, std::uint32_t me) {
  std::vector<PlayerRow> rows;
  rows.reserve(lobby.players.size());
  const bool teams = chooses_teams(lobby.settings.mode);
  // A career counts only in a career mission: the server keeps a card it
  // was sent once, and after "Back to ordinary matches" the tag would say
  // the player's design is still checked against it.
  const bool careers = lobby.settings.career.has_value();
  for (const net::LobbyPlayer& p : lobby.players) {
    PlayerRow r;
    r.name = p.name;
    r.design = p.design ? *p.design : fmt::format("{} (stock)", lobby.stock_design);
    r.design_cr = p.design_cr;
    r.problem = p.problem;
    r.id = p.id;
    r.teams = teams;
    r.team = p.team;
    r.ready = p.ready;
    r.host = p.host;
    r.me = p.id == me;
    if (careers) r.career = p.career;
    rows.push_back(std::move(r));
  }
  return rows;
}

std::string price_cell(const std::optional<double>& cr) {
  if (!cr) return {};
  return fmt::format("{} cr", sim::cost::thousands(*cr));
}

// Shortens a long refusal for a narrow cell. The text is taken piece by piece between ": " marks
// until one speaks of an amount "cr over"; that piece is cut at its first sentence end. "Design
// 'A': 120 cr over. Remove armour" skips "Design 'A'", keeps "120 cr over" and gives "120 cr over
// budget".
std::string short_reason(std::string_view problem) {
  constexpr std::string_view over = "cr over";
  for (std::size_t start = 0;;) {
    const std::size_t cut = problem.find(": ", start);
    std::string_view piece = problem.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
    if (sc_contains(piece, over)) {
      if (const std::size_t stop = piece.find(". "); stop != std::string_view::npos) piece = piece.substr(0, stop);
      std::string out;
      for (std::size_t at = 0;;) {
        const std::size_t found = piece.find(over, at);
        if (found == std::string_view::npos) {
          out.append(piece.substr(at));
          break;
        }
        out.append(piece.substr(at, found - at));
        out.append("cr over budget");
        // Continues behind the phrase in the source piece, so the words just added are not
        // searched again.
        at = found + over.size();
      }
      return out;
    }
    if (cut == std::string_view::npos) break;
    start = cut + 2;
  }
  // Reached when no piece names an amount. The test goes by wording: if the refusal were phrased
  // differently, the cell would fall back to the general text below.
  if (sc_contains(problem, "nothing is free")) return "must carry its fuel and rounds";
  return "cannot be used";
}

std::string problem_line(const PlayerRow& row) {
  return fmt::format("{}: {}", price_cell(row.design_cr), short_reason(row.problem ? *row.problem : std::string()));
}

std::string ready_cell(const PlayerRow& row) {
  // Ready is tested first, so a host who has marked themselves ready shows the tick and not
  // "starts it".
  if (row.ready) return "\xE2\x9C\x94 ready";
  return row.host ? "starts it" : "not yet";
}

// There is no line when the lobby gives no time away, nor for the host themselves.
std::optional<std::string> host_away(const net::LobbyState& lobby, std::uint32_t me, double clock, double lobby_at) {
  if (!lobby.host_away_s) return std::nullopt;
  if (lobby.host && *lobby.host == me) return std::nullopt;
  const net::LobbyPlayer* host = lobby.host ? sc_lobby_player(lobby, *lobby.host) : nullptr;
  // The lobby's figure was true at lobby_at, so the time since then is added. With 12.4 s reported
  // at clock 100 and the clock now at 103.7, the sum is 16.1 and 16 is shown. A clock behind
  // lobby_at adds nothing.
  const double seconds = std::floor(*lobby.host_away_s + std::max(0.0, clock - lobby_at));
  // Bounded before the cast below, because converting a double that does not fit the integer type
  // is undefined. An infinite value or a NaN shows as 0.
  const double shown = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1e15) : 0.0;
  return fmt::format("The host ({}) has been away for {} s.", host ? host->name : std::string("?"),
                     static_cast<std::uint64_t>(shown));
}

std::string host_away_room(const net::LobbyState& lobby) {
  const net::LobbyPlayer* host = lobby.host ? sc_lobby_player(lobby, *lobby.host) : nullptr;
  // The sentence of host_away with a seven-digit count, for the longest line to expect. The
  // wording has to stay the same in both, or the lengths no longer agree.
  return fmt::format("The host ({}) has been away for {} s.", host ? host->name : std::string("?"), 9999999);
}

const net::MatchSettings& shown_settings(const Multiplayer& mp) {
  // Static, because a reference to it is returned and must outlive the call.
  static const net::MatchSettings none;
  if (!mp.client) return none;
  const net::LobbyState& lobby = mp.client->lobby;
  const bool host = lobby.host && *lobby.host == mp.client->you;
  // The host sees their own draft, which may not have been sent yet; everybody else sees what the
  // lobby holds. The reference points into `mp`, so it must not be kept past a change of the
  // client or the draft.
  return host && mp.draft_settings ? *mp.draft_settings : lobby.settings;
}

// A career mission is answered before the mode is looked at. None means that the players pick
// their sides, so there is no fixed arrangement to state.
std::optional<std::string> sides_line(const net::MatchSettings& settings) {
  if (settings.career) return "Career mission: all on one side.";
  switch (settings.mode) {
    case net::Mode::FreeForAll: return "Free-for-all: everyone fights for themselves.";
    case net::Mode::WaveDefence: return "Wave defence: everyone defends the zone together.";
    case net::Mode::BossBattle: return "Boss battle: everyone against the boss together.";
    case net::Mode::Teams:
    case net::Mode::AttackDefence:
    case net::Mode::Sandbox: return std::nullopt;
  }
  return std::nullopt;
}

std::uint8_t my_team(const net::LobbyState& lobby, std::uint32_t me) {
  const net::LobbyPlayer* p = sc_lobby_player(lobby, me);
  // A player the lobby does not list counts as team 0, so choose_team sends nothing when such a
  // player picks team 0.
  return p ? p->team : 0;
}

bool my_ready(const net::LobbyState& lobby, std::uint32_t me) {
  const net::LobbyPlayer* p = sc_lobby_player(lobby, me);
  return p && p->ready;
}

// Compares with the team in the lobby state and leaves that state alone: the choice goes out only
// as a message. Picking the present team sends nothing.
bool choose_team(Multiplayer& mp, std::uint8_t team) {
  if (!mp.client || my_team(mp.client->lobby, mp.client->you) == team) return false;
  mp.client->send(net::ClientMsg{net::ClientMsg::SetTeam{team}});
  return true;
}

std::string ready_label(bool ready) { return ready ? "\xE2\x9C\x94 Ready (click to undo)" : "I'm ready"; }

void toggle_ready(Multiplayer& mp) {
  if (!mp.client) return;
  // The new value is the opposite of what the lobby state says now. A second click before that
  // state changes therefore sends the same value again instead of undoing the first.
  mp.client->send(net::ClientMsg{net::ClientMsg::SetReady{!my_ready(mp.client->lobby, mp.client->you)}});
}

// Reports activity only in the lobby, not during a session, and at most once in five seconds.
// After a report at clock 20, activity at 24.9 is dropped and not kept for later; at 25 it is
// sent.
bool presence(Multiplayer& mp, bool activity) {
  if (!activity || !mp.client || mp.client->session || mp.clock - mp.lobby_active_at < 5.0) return false;
  mp.client->send(net::ClientMsg{net::ClientMsg::LobbyActive{}});
  mp.lobby_active_at = mp.clock;
  return true;
}

// ---- Design picker ----

std::string pick_label(const std::optional<DesignPick>& pick, std::string_view designer_name) {
  // The order of the tests tells the three kinds of pick apart: a starter, then a design with no
  // saved name, which is the one open in the designer, then a saved one. follow_designer relies on
  // the same rule.
  if (!pick) return "choose a design";
  if (pick->starter) return fmt::format("Starter: {}", *pick->starter);
  if (!pick->saved_name) return fmt::format("Open in the designer: {}", designer_name);
  return fmt::format("Saved: {}", *pick->saved_name);
}

void choose_pick(Multiplayer& mp, DesignPick pick) {
  // Judged against the lobby's budget before it is stored, so the screens read a verdict that fits
  // this lobby. Without a client the pick keeps the judgement it came with.
  if (mp.client) pick.judge(mp.client->lobby.settings.budget);
  mp.pick = std::move(pick);
}

bool follow_designer(Multiplayer& mp, const sim::Blueprint& designer) {
  // Only a pick of the open design follows the designer's edits; a saved design or a starter stays
  // as it was picked.
  if (!mp.pick || mp.pick->saved_name || mp.pick->starter) return false;
  std::string text = designer.to_json();
  // The same text means nothing was edited, so the pick keeps its judgement and is not judged
  // anew.
  if (text == mp.pick->text) return false;
  choose_pick(mp, DesignPick::make(std::nullopt, std::move(text)));
  return true;
}

namespace {

// In a career mission the server judges the design against the player's
// career as well: the same judgement here, so the picker never calls a
// design fit that the server is bound to refuse.
std::optional<std::string> sc_career_problem(const Multiplayer& mp) {
  // Answers only for a pick that the design check has accepted, and makes sure `accepted` is set
  // before it is read below.
  if (!mp.pick || !mp.pick->accepted || !mp.pick->is_accepted() || !mp.client || !mp.client->lobby.settings.career)
    return std::nullopt;
  return net::career_refusal(*mp.pick->accepted, mp.career_card);
}

// Why the pick cannot fight in this lobby (the check's refusal, or the
// career's in a career mission); none for a pick that can.
std::optional<std::string> sc_pick_refusal(const Multiplayer& mp) {
  if (!mp.pick) return std::nullopt;
  // Asking the career first hides no refusal of the check, since sc_career_problem gives nothing
  // for a pick the check has refused.
  if (std::optional<std::string> career = sc_career_problem(mp)) return career;
  if (const std::string* refused = mp.pick->refused()) return *refused;
  return std::nullopt;
}

}  // namespace

// Shows the judgement made on this side, before anything is sent: one line for a design that can
// fight, or its cost, the reason and, where one is known, a way to mend it.
std::vector<Line> verdict_lines(const Multiplayer& mp) {
  std::vector<Line> lines;
  if (!mp.pick) return lines;
  const DesignPick& pick = *mp.pick;
  std::optional<std::string> cost = pick.price_text();
  if (cost && mp.client && mp.client->lobby.settings.budget)
    cost = fmt::format("{} of {}", *cost, sim::cost::budget_text(mp.client->lobby.settings.budget));
  const std::optional<std::string> refusal = sc_pick_refusal(mp);
  // Both tests are needed: a design the check accepts can still be refused by the career.
  if (const auto* a = std::get_if<DesignPick::Accepted>(&pick.judgement); a && !refusal) {
    lines.push_back({fmt::format("'{}' can fight: {}.", a->name, cost.value_or("")), good, false});
    return lines;
  }
  const std::string reason = refusal.value_or(std::string());
  if (cost) lines.push_back({fmt::format("Costs {}.", *cost), bad, false});
  lines.push_back({fmt::format("Cannot fight here: {}", reason), bad, false});
  // The advice is chosen by a phrase in the reason, and only the first that matches is given. A
  // refusal with none of these phrases gets no advice.
  if (sc_contains(reason, "which cannot be fired"))
    lines.push_back({"To mend it: open the design in the designer (Load); in Problems, Fix the shell makes the smallest "
                     "change that lets it be fired, or Open shows it in the ammunition editor.",
                     amber, false});
  else if (sc_contains(reason, "this match allows"))
    lines.push_back(
        {"The Cost window of the designer says what the money goes on; the host may also raise the budget.", amber, false});
  else if (sc_contains(reason, "nothing is free"))
    lines.push_back({"Add a fuel tank or a rack in the designer (Windows, Fuel and ammunition).", amber, false});
  return lines;
}

std::optional<std::string> why_not_use(const Multiplayer& mp) {
  if (!mp.pick) return "Choose a design in the list first.";
  if (const std::optional<std::string> refusal = sc_pick_refusal(mp))
    return fmt::format("This design cannot fight here: {}", *refusal);
  // Holds back a second submission while the first has no verdict.
  if (std::holds_alternative<ServerVerdict::Waiting>(mp.verdict.value))
    return "Sent: waiting for the server's verdict.";
  return std::nullopt;
}

bool can_use_pick(const Multiplayer& mp) { return !why_not_use(mp); }

bool use_pick(Multiplayer& mp) {
  // why_not_use does not look at the client, so it is tested here as well.
  if (!can_use_pick(mp) || !mp.client) return false;
  mp.client->submit_design(mp.pick->text);
  // Set at once, so that why_not_use refuses another press straight away.
  mp.verdict = ServerVerdict{ServerVerdict::Waiting{}};
  return true;
}

std::vector<Line> submission_lines(const Multiplayer& mp) {
  std::vector<Line> lines;
  // The last branch takes whatever is not named before it and reads its `reason`, so a new kind of
  // verdict needs a branch of its own above it. The notes are shown only with an accepted design.
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, ServerVerdict::NotSent>) {
          const std::string stock = mp.client ? mp.client->lobby.stock_design : std::string();
          lines.push_back({fmt::format("Until you send one you drive the stock {}.", stock), near_white, true});
        } else if constexpr (std::is_same_v<V, ServerVerdict::Waiting>) {
          lines.push_back({"Sent; waiting for the server's verdict ...", near_white, true});
        } else if constexpr (std::is_same_v<V, ServerVerdict::Accepted>) {
          lines.push_back({fmt::format("\xE2\x9C\x94 The server accepted '{}'.", v.name), good, false});
          for (const std::string& note : mp.accepted_notes) lines.push_back({fmt::format("Note: {}", note), amber, false});
        } else {
          lines.push_back({fmt::format("The server refused it: {}", v.reason), bad, false});
        }
      },
      mp.verdict.value);
  return lines;
}

// ---- Match settings editor ----

namespace {

// Zero stands for no limit. 1800 gives "30 min", while 90 does not divide evenly and gets one
// decimal, "1.5 min".
std::string limit_minutes(std::uint32_t s) {
  if (s == 0) return "none";
  if (s % 60 == 0) return fmt::format("{} min", s / 60);
  return fmt::format("{} min", sim::fixed(s / 60.0, 1));
}

}  // namespace

// Call it after draft.mode has been changed, with the mode from before. The caller keeps
// limit_before_boss between calls. From teams with 600 s to a boss battle, 600 is remembered and
// 1800 set, and the text says "30 min (it was 10 min)"; going back restores 600. The sentence
// returned is for the player and is none when no limit moved.
std::optional<std::string> mode_chosen(net::MatchSettings& draft, net::Mode before,
                                       std::optional<std::uint32_t>& limit_before_boss) {
  if (draft.mode == before) return std::nullopt;
  constexpr std::uint32_t boss_limit = 1800;
  // Both limits are noted before any change, so that the end can tell whether something moved and
  // what it was.
  const std::uint32_t time_was = draft.time_limit_s;
  const std::uint32_t score_was = draft.score_limit;
  if (draft.mode == net::Mode::BossBattle) {
    limit_before_boss = draft.time_limit_s;
    draft.time_limit_s = boss_limit;
  } else if (before == net::Mode::BossBattle) {
    // A limit still at 1800 is taken as untouched and gives way to the remembered one; any other
    // value was set during the boss battle and is kept.
    if (limit_before_boss && draft.time_limit_s == boss_limit) draft.time_limit_s = *limit_before_boss;
    limit_before_boss.reset();
  }
  // A mode a limit ends, picked where the mode before needed none: the
  // usual limits come with it, so that the pick is sent (and shown to
  // everyone) at once rather than wait behind the endless warning.
  if (endless_warning(draft)) {
    // Comes after the boss limit is undone, because the remembered limit may itself be 0. The
    // usual values are those of freshly made settings.
    const net::MatchSettings usual;
    draft.time_limit_s = usual.time_limit_s;
    draft.score_limit = usual.score_limit;
  }
  if (draft.time_limit_s == time_was && draft.score_limit == score_was) return std::nullopt;
  std::string said = fmt::format("The time limit is now {} (it was {})", limit_minutes(draft.time_limit_s),
                                 limit_minutes(time_was));
  if (draft.score_limit != score_was) said += fmt::format(", the score limit {} kills", draft.score_limit);
  return said + ".";
}

void bots_changed(net::MatchSettings& draft, std::uint32_t bots) {
  // The same number again leaves the split alone. A real change drops it, since it was made for
  // the old count.
  if (draft.bots == bots) return;
  draft.bots = bots;
  draft.bot_split.reset();
}

std::optional<std::string_view> endless_warning(const net::MatchSettings& draft) {
  // Zero means no limit, and only these two modes are held to have one; the others may have both
  // at zero.
  if (draft.time_limit_s == 0 && draft.score_limit == 0 &&
      (draft.mode == net::Mode::FreeForAll || draft.mode == net::Mode::Teams))
    return "Set a time limit or a score limit, or the match never ends.";
  return std::nullopt;
}

// `before` is the draft as it stood ahead of this frame's edits. Calling it again without an edit
// still matters, since that is how a change held back earlier gets sent.
bool send_settings(Multiplayer& mp, const net::MatchSettings& before) {
  if (!mp.draft_settings) return false;
  if (*mp.draft_settings != before) mp.settings_unsent = true;
  // An endless draft is held back but stays marked as unsent, so it goes out once a limit is set.
  if (!mp.settings_unsent || endless_warning(*mp.draft_settings)) return false;
  if (!mp.client || mp.client->lobby.host != mp.client->you) return false;
  // The server takes a few lobby changes at once and one a second after
  // them, and refuses the rest: a drag of a number field made a change a
  // frame, the server kept one of the first values and the editor showed
  // the last. What waits here goes with the allowance back, whole.
  const double now = mp.clock;
  // The allowance grows by one a second up to the burst, and a message costs one. With 0.2 left,
  // half a second brings 0.7 and nothing is sent; 0.4 s later it is 1.1, the draft goes out and
  // 0.1 remains.
  mp.settings_allowance = std::min(Multiplayer::settings_burst,
                                   mp.settings_allowance + std::max(0.0, now - mp.settings_allowance_at));
  // Moved on even when nothing is sent, or the same seconds would be counted again at the next
  // call.
  mp.settings_allowance_at = now;
  if (mp.settings_allowance < 1.0) return false;
  mp.settings_allowance -= 1.0;
  mp.client->send(net::ClientMsg{net::ClientMsg::SetSettings{*mp.draft_settings}});
  mp.settings_unsent = false;
  return true;
}

std::string duration_text(double seconds) { return net::match_clock::elapsed_text(seconds); }

std::string last_match_line(const net::Results& r) {
  // The reason only where the summary does not say it already.
  if (net::says_reason(r.summary, r.reason))
    return fmt::format("{} on {} ({}).", r.summary, r.map, duration_text(r.duration_s));
  return fmt::format("{} on {} ({}, {}).", r.summary, r.map, r.reason, duration_text(r.duration_s));
}

// ---- Results ----

std::string ordinal(std::size_t position) {
  // 11, 12 and 13 take "th" in every hundred, so the last two digits are looked at before the last
  // one: 111 gives "111th", 121 gives "121st".
  const std::size_t hundred = position % 100;
  std::string_view suffix = "th";
  if (hundred < 11 || hundred > 13) {
    switch (position % 10) {
      case 1: suffix = "st"; break;
      case 2: suffix = "nd"; break;
      case 3: suffix = "rd"; break;
      default: break;
    }
  }
  return fmt::format("{}{}", position, suffix);
}

std::string_view mode_words(net::Mode mode) {
  switch (mode) {
    case net::Mode::FreeForAll: return "free-for-all";
    case net::Mode::Teams: return "two teams";
    case net::Mode::WaveDefence: return "wave defence";
    case net::Mode::AttackDefence: return "attack and defence";
    case net::Mode::Sandbox: return "sandbox";
    case net::Mode::BossBattle: return "boss battle";
  }
  return "";
}

std::string outcome_line(const net::Results& r) {
  // A boss battle's summary counts from the boss's arrival; "after" the
  // match's whole time here read as a second, longer fight.
  if (r.mode == net::Mode::BossBattle) return fmt::format("{} on {}: {}.", mode_words(r.mode), r.map, r.reason);
  return fmt::format("{} on {}: {} after {}.", mode_words(r.mode), r.map, r.reason, duration_text(r.duration_s));
}

std::string boss_fight_line(const net::Results& r) {
  const std::string took = duration_text(r.duration_s);
  // A match that lasted exactly the build-up time counts as one the boss came to.
  if (r.duration_s < net::boss_build_up_s) return fmt::format("The match took {}, ended before the boss came", took);
  return fmt::format("The match took {}; the boss came in at {}", took, duration_text(net::boss_build_up_s));
}

bool won(const net::Results& r, std::uint32_t me) {
  return std::find(r.winners.begin(), r.winners.end(), me) != r.winners.end();
}

// The winners' list is asked first, then the scoreboard, then the winning team. A player missing
// from the winners but on the winning team has still won.
Standing standing(const net::Results& r, std::uint32_t me) {
  const bool ffa = r.mode == net::Mode::FreeForAll;
  // Leaders who share the best score of a free-for-all are all its winners,
  // and none of them beat the others: a draw, whoever ended the match.
  if (won(r, me)) return ffa && r.winners.size() > 1 ? Standing::Drew : Standing::Won;
  const auto& rows = r.scoreboard.rows;
  const auto mine = std::find_if(rows.begin(), rows.end(), [&](const net::ScoreRow& row) { return row.player == me; });
  // Somebody without a row took no side in the match, so they neither won nor lost it.
  if (mine == rows.end()) return Standing::Neither;
  // A team's win is its side's; a free-for-all's is its leaders'.
  if (r.winning_team) return mine->team == *r.winning_team ? Standing::Won : Standing::Lost;
  // Without a winning team, a listed player lost only if somebody else is named as a winner.
  return r.winners.empty() ? Standing::Neither : Standing::Lost;
}

std::optional<Line> standing_line(const net::Results& r, std::uint32_t me) {
  switch (standing(r, me)) {
    case Standing::Won: return Line{"You won!", good, false};
    case Standing::Drew: return Line{"A draw: you share the lead", amber, false};
    case Standing::Lost: return Line{"You lost", bad, false};
    // Neither covers two cases, told apart below: a listed player in a match nobody won, and
    // somebody who is not on the scoreboard.
    case Standing::Neither: break;
  }
  // A player the scoreboard does not list reads the summary alone.
  const auto& rows = r.scoreboard.rows;
  if (std::none_of(rows.begin(), rows.end(), [&](const net::ScoreRow& row) { return row.player == me; }))
    return std::nullopt;
  return Line{"Nobody won", amber, false};
}

std::vector<net::ScoreRow> boss_rows(const net::Results& r) {
  std::vector<net::ScoreRow> rows;
  // Players stay in, with or without a boss entry; a bot needs one to be kept.
  for (const net::ScoreRow& row : r.scoreboard.rows)
    if (!row.bot || row.boss) rows.push_back(row);
  const auto litres = [](const net::ScoreRow& row) { return row.boss ? row.boss->litres : 0.0; };
  // Rows with equal litres keep the scoreboard's order. A row without a boss entry counts as 0 and
  // so comes after any positive amount.
  std::stable_sort(rows.begin(), rows.end(), [&](const net::ScoreRow& a, const net::ScoreRow& b) {
    // Largest first in the total order of doubles (a NaN sorts as its sign
    // says, never breaking the order).
    return std::strong_order(litres(b), litres(a)) < 0;
  });
  return rows;
}

std::string litres_text(double litres) {
  // With the usual rounding mode a half goes to the even number: 2.5 shows as 2 and 3.5 as 4. A
  // value that is not finite shows as 0.
  return sim::fixed(std::isfinite(litres) ? std::nearbyint(litres) : 0.0, 0);
}

// The watch button and the note about the server never appear together: the note needs a match
// with no recording here, no server run from here and no word that recording failed to happen.
ResultsButtons results_buttons(const Multiplayer& mp) {
  ResultsButtons b;
  b.watch = mp.local_recording();
  // A match the server did not record is not said to be on the server.
  b.server_note = !b.watch && !mp.server && !(mp.results && mp.results->not_recorded);
  if (mp.skirmish) {
    b.play_again = true;
    b.back_to_drive = true;
  } else {
    b.back_to_lobby = true;
  }
  return b;
}

std::string_view recording_note(const Multiplayer& mp) {
  // Without a client or a host in the lobby this is false, and the ordinary note is shown.
  const bool host = mp.client && mp.client->lobby.host && *mp.client->lobby.host == mp.client->you;
  return host ? server_recording_note_to_host : server_recording_note;
}

std::optional<std::string> not_recorded_line(const net::Results& results) {
  if (!results.not_recorded) return std::nullopt;
  return mp::sentence(*results.not_recorded);
}

std::string unrecorded_line(const Unrecorded& match) {
  return fmt::format("{}, {}, {}: {}", match.map, mode_words(match.mode), duration_text(match.length_s), match.why);
}

void close_results(Multiplayer& mp, bool play_again) {
  // The results go in either case; a new match is asked for only if there is still a client to
  // send through.
  mp.results.reset();
  if (play_again && mp.client) mp.client->send(net::ClientMsg{net::ClientMsg::Start{}});
}

void watch_replay(Multiplayer& mp, const std::filesystem::path& recording) {
  // Only a skirmish is left for the replay; any other game stays joined. The recording is merely
  // noted as a request here, not opened.
  if (mp.skirmish) mp.leave();
  mp.watch_request = recording;
  close_results(mp, false);
}

}  // namespace client::screens
