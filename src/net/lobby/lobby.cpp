/*
 * Keeps the room in which players gather before and between matches, and decides whether a match
 * may start. The lobby functions check and tidy what players send: names, chat, career cards and
 * settings. The Lobby class holds the members, the host and the stored settings. Whatever changes
 * a design, a career or the settings ends in check_designs(), which refreshes each member's
 * problem and takes back a ready mark that no longer holds; check_start() relies on those marks.
 * Idle times are measured against the field `now`.
 */
#include "net/lobby/lobby.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "net/career/career.hpp"
#include "net/game/stock.hpp"
#include "sim/career/missions.hpp"
#include "sim/career/research.hpp"
#include "sim/core/format.hpp"
#include "sim/core/utf8.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/maps/builtin.hpp"

namespace net {

namespace lobby {

namespace {

// The maps on offer; `maps::all` copies every obstacle on each call, so the
// lobby keeps the few fields it shows.
const std::vector<MapInfo>& map_infos() {
  static const std::vector<MapInfo> infos = [] {
    std::vector<MapInfo> out;
    for (const sim::Map& m : sim::maps::all()) out.push_back(MapInfo{m.name, m.description, m.half_size});
    return out;
  }();
  return infos;
}

// Stops at the largest 32-bit value instead of wrapping: 4294967295 + 1 would otherwise give 0 and
// slip under the limit on bots.
std::uint32_t saturating_sum(std::uint32_t a, std::uint32_t b) {
  const std::uint64_t s = std::uint64_t{a} + b;
  return s > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                       : static_cast<std::uint32_t>(s);
}

}  // namespace

// Returns the name without blanks at its ends, or the reason it is refused. The limit is in
// characters, not bytes, and applies after trimming.
sim::Result<std::string> check_name(std::string_view name) {
  const std::string_view trimmed = sim::utf8::trim(name);
  if (trimmed.empty()) return std::unexpected(std::string("choose a name"));
  if (sim::utf8::count(trimmed) > max_name_chars)
    return std::unexpected(fmt::format("a name can be at most {} characters", max_name_chars));
  for (std::size_t i = 0; i < trimmed.size();) {
    const auto cp = sim::utf8::next_code_point(trimmed, i);
    if (!cp) {
      ++i;
      continue;
    }
    if (sim::utf8::is_control(cp->first)) return std::unexpected(std::string("a name cannot contain control characters"));
    // A code point comes with its length in bytes, so the index jumps from one character to the
    // next.
    i += cp->second;
  }
  return std::string(trimmed);
}

// Shortens text that is too long instead of refusing it. The cut falls between characters, since
// whole ones are added until the limit is reached.
std::optional<std::string> clean_chat(std::string_view text) {
  std::string kept;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size() && chars < max_chat_chars;) {
    const auto cp = sim::utf8::next_code_point(text, i);
    if (!cp) {
      // A byte that starts no character stands for one, shown as U+FFFD.
      kept += "\xEF\xBF\xBD";
      ++chars;
      ++i;
      continue;
    }
    // Dropped control characters do not use up the limit.
    if (!sim::utf8::is_control(cp->first)) {
      kept.append(text.substr(i, cp->second));
      ++chars;
    }
    i += cp->second;
  }
  // Trimming comes last, so a message of nothing but blanks and control characters yields none.
  const std::string_view trimmed = sim::utf8::trim(kept);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// The same filter as for chat, but without a limit or trimming.
std::string strip_controls(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto cp = sim::utf8::next_code_point(text, i);
    if (!cp) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    if (!sim::utf8::is_control(cp->first)) out.append(text.substr(i, cp->second));
    i += cp->second;
  }
  return out;
}

// Refuses a card that is too large but merely thins out one with unknown research keys. The size
// limits come first, so the stripping and the key lookups run on bounded input.
sim::Result<sim::CareerCard> check_card(sim::CareerCard card) {
  bool known = sim::utf8::count(card.name) <= max_career_name && card.bought.size() <= max_career_keys;
  for (const std::string& key : card.bought) known = known && key.size() <= max_career_key_bytes;
  if (!known) return std::unexpected(std::string("that career is not one this game knows"));
  card.name = strip_controls(card.name);
  std::erase_if(card.bought, [](const std::string& key) { return sim::research::find(key) == nullptr; });
  return card;
}

// Returns the settings to store, which can differ from those sent: the map's name as name_of gives
// it, the bots summed, or a mission's own settings.
sim::Result<MatchSettings> check_settings(const MatchSettings& sent, std::uint32_t players) {
  auto fail = [](std::string s) -> sim::Result<MatchSettings> { return std::unexpected(std::move(s)); };
  const auto map = sim::maps::name_of(sent.map);
  if (!map) return fail(fmt::format("there is no map called '{}'", sent.map));
  if (sent.time_limit_s > max_time_limit_hours * 3600)
    return fail(fmt::format("the time limit can be at most {} hours", max_time_limit_hours));
  if (sent.score_limit > max_score_limit) return fail(fmt::format("the score limit can be at most {}", max_score_limit));
  std::uint32_t bots = sent.bots;
  // A split per team overrides the plain number: 3 and 4 store 7 bots, whatever `bots` says.
  if (sent.bot_split) bots = saturating_sum((*sent.bot_split)[0], (*sent.bot_split)[1]);
  if (bots > max_bots) return fail(fmt::format("at most {} bots", max_bots));
  if (sent.attackers > 1) return fail("the attackers are team 1 or team 2");
  if (sent.waves >= 100 || sent.lives >= 100) return fail("at most 99 waves and 99 lives");
  // Only these two modes are held to this rule; the others may be sent with both limits at 0.
  if ((sent.mode == Mode::FreeForAll || sent.mode == Mode::Teams) && sent.time_limit_s == 0 && sent.score_limit == 0)
    return fail("set a time limit, a score limit or both, or the match never ends");
  if (sent.dummies > max_dummies) return fail(fmt::format("at most {} target dummies", max_dummies));
  if (auto b = check_budget(sent.budget); !b) return fail(b.error());
  // The size in the message is rounded up, so 1025 bytes read as 2 KB and not as 1.
  if (sent.boss_design && sent.boss_design->size() > max_boss_design_bytes)
    return fail(fmt::format("the boss design file is too big ({} KB; the limit is {} KB)",
                            (sent.boss_design->size() + 1023) / 1024, max_boss_design_bytes / 1024));
  // In a career only the mission and the fog are taken from what was sent; the rest follows from
  // the mission and the number of players, counted as at least one. The checks above apply all the
  // same.
  if (sent.career) {
    auto mission = sim::career::missions::mission(sent.career->mission);
    if (!mission) return fail(fmt::format("there is no career mission '{}'", sent.career->mission));
    return settings_for(*mission, sent.fog, std::max<std::uint32_t>(players, 1));
  }
  MatchSettings stored = sent;
  stored.map = *map;
  stored.bots = bots;
  return stored;
}

}  // namespace lobby

// A limit of 0 places is raised to 1, and an empty password means the lobby has none.
Lobby::Lobby(MatchSettings s, std::optional<std::string> pw, std::size_t most)
    : settings(std::move(s)), max_players(most == 0 ? 1 : most) {
  if (pw && !pw->empty()) password = std::move(pw);
}

// Null when nobody has this id. The pointer leads into the members vector, so adding or removing a
// member makes it invalid.
Member* Lobby::member(std::uint32_t id) {
  for (Member& m : members)
    if (m.player.id == id) return &m;
  return nullptr;
}

const Member* Lobby::member(std::uint32_t id) const {
  for (const Member& m : members)
    if (m.player.id == id) return &m;
  return nullptr;
}

std::uint32_t Lobby::add_member(std::string name) {
  const std::uint32_t id = next_id;
  // Ids count upward and skip 0 when the counter wraps round.
  next_id = next_id + 1 == 0 ? 1 : next_id + 1;
  std::size_t on_zero = 0;
  for (const Member& m : members) on_zero += m.player.team == 0 ? 1 : 0;
  Member m;
  m.player.id = id;
  m.player.name = std::move(name);
  // The newcomer joins team 1 only if more than half of those present are on team 0. With one
  // member there, 2 > 1 sends the second to team 1; at one each, 2 > 2 fails and the third gets
  // team 0. In a career everyone is on team 0.
  m.player.team = on_zero * 2 > members.size() && !settings.career ? 1 : 0;
  m.last_active = now;
  members.push_back(std::move(m));
  // Makes the first arrival the host, since until then there is none.
  settle_host();
  // Nobody waited for a host who was alone: its time away counts from the
  // arrival of the first player who does.
  if (members.size() == 2 && host)
    if (Member* h = member(*host)) h->last_active = std::max(h->last_active, now);
  (void)check_designs();
  return id;
}

// Restores the rule that the host is a present member whenever there are members. The role passes
// to the front of the list, the one who has been here longest, because members are appended and
// removal keeps their order.
void Lobby::settle_host() {
  if (!(host && member(*host))) {
    if (members.empty()) {
      host.reset();
    } else {
      host = members.front().player.id;
      // Its idle time starts afresh, or a host who has only just inherited the role could be taken
      // for away at once.
      members.front().last_active = std::max(members.front().last_active, now);
    }
  }
  // The flag shown to players repeats `host`, so it is rewritten for everyone after a change.
  for (Member& m : members) m.player.host = host && m.player.id == *host;
}

void Lobby::give_host(Member& m) {
  host = m.player.id;
  m.last_active = now;
  // Clears the mark a former host may carry from take_host(), so that check_start() waits for this
  // member again whenever it is not the one starting.
  m.away = false;
  settle_host();
}

void Lobby::touch(std::uint32_t player) {
  if (Member* m = member(player)) {
    m->last_active = now;
    m->away = false;
  }
}

// The one removed may be the host, so the role is settled again.
void Lobby::remove_member(std::uint32_t id) {
  std::erase_if(members, [&](const Member& m) { return m.player.id == id; });
  settle_host();
}

void Lobby::reopen() {
  in_match = false;
  // host_away() counts from here at the earliest, so time spent in the match is not held against
  // the host.
  lobby_since = now;
  for (Member& m : members) m.player.ready = false;
}

sim::Result<void> Lobby::set_team(std::uint32_t player, std::uint8_t team) {
  if (team > 1) return std::unexpected(std::string("there are only two teams"));
  if (team == 1 && settings.career) return std::unexpected(std::string("in a career mission everyone is on the same side"));
  Member* m = member(player);
  if (!m) return std::unexpected(std::string("you are not in the lobby"));
  m->player.team = team;
  return {};
}

sim::Result<void> Lobby::set_ready(std::uint32_t player, bool ready) {
  Member* m = member(player);
  if (!m) return std::unexpected(std::string("you are not in the lobby"));
  // Taking the mark back is always possible; setting it needs a design without a problem, as last
  // found by check_designs().
  if (ready && m->player.problem)
    return std::unexpected(fmt::format("you cannot be ready with this design: {}", *m->player.problem));
  m->player.ready = ready;
  return {};
}

sim::Result<void> Lobby::set_design(std::uint32_t player, AcceptedDesign design) {
  Member* m = member(player);
  if (!m) return std::unexpected(std::string("you are not in the lobby"));
  // The name is copied first, because the next line moves the design away.
  m->player.design = design.name;
  m->design = std::move(design);
  (void)check_designs();
  return {};
}

// Everything that can be refused is checked before the first change, so a failed call leaves the
// lobby as it was. `boss_check` carries the result for a boss design that has already been
// checked.
sim::Result<SettingsChange> Lobby::set_settings(std::uint32_t by, const MatchSettings& sent,
                                           std::optional<sim::Result<AcceptedDesign>> boss_check) {
  if (!host || *host != by) return std::unexpected(std::string("only the host can change the match settings"));
  if (in_match) return std::unexpected(std::string("the settings can be changed once the match is over"));
  auto checked = lobby::check_settings(sent, static_cast<std::uint32_t>(members.size()));
  if (!checked) return std::unexpected(std::move(checked.error()));
  std::optional<AcceptedDesign> boss_design;
  if (checked->boss_design) {
    // The check belongs on the connection's reader thread; only a caller
    // without one (a test, a fuzz target) has it made here.
    if (!boss_check) boss_check = check_design(*checked->boss_design);
    if (!*boss_check) return std::unexpected(fmt::format("the boss design cannot be used: {}", boss_check->error()));
    boss_design = std::move(**boss_check);
  }
  // A career has one side only, so players already on team 1 are brought over.
  if (checked->career)
    for (Member& m : members) m.player.team = 0;
  // Compared before the old settings are overwritten.
  const bool changed = settings != *checked;
  settings = std::move(*checked);
  boss = std::move(boss_design);
  // Runs before the remaining ready marks are cleared: a player whose design no longer suits is
  // reported there with the reason, and so does not appear in `unreadied` as well.
  SettingsChange change{check_designs(), {}};
  // A player was ready for the match as it was set; another map, mode or
  // limit is another match, to be ready for again.
  if (changed)
    for (Member& m : members)
      if (m.player.ready) {
        m.player.ready = false;
        change.unreadied.push_back(m.player.id);
      }
  return change;
}

// Stores a checked card, or clears the present one when none is given. Returns those whose ready
// mark was withdrawn.
sim::Result<Withdrawn> Lobby::set_career(std::uint32_t player, std::optional<sim::CareerCard> card) {
  if (card) {
    auto checked = lobby::check_card(std::move(*card));
    if (!checked) return std::unexpected(std::move(checked.error()));
    card = std::move(*checked);
  }
  Member* m = member(player);
  if (!m) return std::unexpected(std::string("you are not in the lobby"));
  std::optional<std::string> label;
  if (card) {
    const sim::Research research = sim::Research::from_bought(card->bought);
    // The label shows the budget worked out from the research bought, not a figure sent by the
    // player.
    label = fmt::format("{} ({} cr)", card->name, sim::cost::thousands(research.budget));
  }
  m->player.career = std::move(label);
  m->career = std::move(card);
  return check_designs();
}

sim::Result<void> Lobby::make_host(std::uint32_t by, std::uint32_t new_host) {
  if (!host || *host != by) return std::unexpected(std::string("only the host can hand the role over"));
  if (new_host == by) return std::unexpected(std::string("you are the host already"));
  Member* m = member(new_host);
  if (!m) return std::unexpected(std::string("that player is not here"));
  give_host(*m);
  return {};
}

// Lets any member take the role from a host who has been idle too long. Returns the former host's
// name.
sim::Result<std::string> Lobby::take_host(std::uint32_t by) {
  Member* m = member(by);
  if (!m) return std::unexpected(std::string("you are not in the lobby"));
  if (host && *host == by) return std::unexpected(std::string("you are the host already"));
  if (in_match) return std::unexpected(std::string("the host can be taken over in the lobby, between matches"));
  Member* old = host ? member(*host) : nullptr;
  if (!old || !host_away())
    return std::unexpected(fmt::format("{} is not away: only a host who has been away for {} s can be taken over",
                                       old ? old->player.name : std::string(), sim::shortest(away_limit_s)));
  // From now on check_start() does not wait for the former host; touch() lifts the mark at its
  // next activity.
  old->away = true;
  std::string name = old->player.name;
  give_host(*m);
  return name;
}

// Gives the host's idle seconds once they exceed the limit, otherwise none. It does not apply
// during a match or when nobody else is waiting.
std::optional<double> Lobby::host_away() const {
  if (in_match || members.size() < 2 || !host) return std::nullopt;
  const Member* h = member(*host);
  if (!h) return std::nullopt;
  // Counts from the later of two moments: with the lobby open since 100, the host last active at
  // 40 and now at 130, the idle time is 30 and not 90.
  const double idle = now - std::max(lobby_since, h->last_active);
  if (idle > away_limit_s) return idle;
  return std::nullopt;
}

// Judges each member's design against the current settings. Returns only those who were ready and
// no longer may be, with the reason; others just have their `problem` updated.
Withdrawn Lobby::check_designs() {
  Withdrawn withdrawn;
  const std::optional<AcceptedDesign> stock = stock_design_for(settings);
  for (Member& m : members) {
    // The member's own design comes first, then the stock one for these settings. Both outlive the
    // pointer, which is used only within this pass.
    const AcceptedDesign* design = m.design ? &*m.design : stock ? &*stock : nullptr;
    std::optional<std::string> problem;
    if (!design) {
      problem = fmt::format("no stock design fits a budget of {}: choose a design of your own that does",
                            sim::cost::budget_text(settings.budget));
      m.player.design_cr.reset();
    } else {
      m.player.design_cr = price_total(design->price);
      // A career is judged by the member's card instead of the match budget. In other matches the
      // stores matter only when a budget is set and the price has passed.
      if (!settings.career) {
        problem = budget_refusal(design->price.items, settings.budget);
        if (!problem && settings.budget) problem = stores_refusal(*design);
      } else {
        problem = career_refusal(*design, m.career);
      }
    }
    m.player.problem = problem;
    if (problem && m.player.ready) {
      m.player.ready = false;
      withdrawn.emplace_back(m.player.id, *problem);
    }
  }
  return withdrawn;
}

// Copies what the players are shown. The stock design and the host's idle time are worked out
// afresh at each call.
LobbyState Lobby::state() const {
  LobbyState s;
  for (const Member& m : members) s.players.push_back(m.player);
  s.host = host;
  s.maps = lobby::map_infos();
  s.settings = settings;
  s.phase = in_match ? Phase::Match : Phase::Lobby;
  s.last_results = last_results;
  if (auto stock = stock_design_for(settings)) s.stock_design = stock->name;
  s.host_away_s = host_away();
  return s;
}

// Changes nothing: it returns the first reason against starting. Design problems are named before
// missing ready marks, as a player with a problem cannot become ready.
sim::Result<void> Lobby::check_start(std::uint32_t by) const {
  if (!host || *host != by) return std::unexpected(std::string("only the host can start the match"));
  if (in_match) return std::unexpected(std::string("a match is already being played"));
  std::vector<std::string> waiting;
  std::string problems;
  for (const Member& m : members) {
    // The one who starts needs no ready mark, and members marked away are not waited for. Their
    // design problems still count below.
    if (m.player.id != by && !m.player.ready && !m.away) waiting.push_back(m.player.name);
    if (m.player.problem) {
      if (!problems.empty()) problems += ' ';
      problems += fmt::format("{}: {}", m.player.name, *m.player.problem);
    }
  }
  if (!problems.empty())
    return std::unexpected(fmt::format("not every design can be used in this match ({}). {}",
                                       sim::cost::budget_text(settings.budget), problems));
  if (!waiting.empty()) return std::unexpected(fmt::format("not everyone is ready: waiting for {}", fmt::join(waiting, ", ")));
  // Empty only when no stock design at all fits, since bot_choices() falls back on the dearest
  // that does.
  if (settings.bots > 0 && bot_choices(settings).empty())
    return std::unexpected(fmt::format("no design of the computer's fits a budget of {}: raise the budget or play without bots",
                                       sim::cost::budget_text(settings.budget)));
  return {};
}

}  // namespace net
