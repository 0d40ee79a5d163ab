/*
 * Works out the texts a player reads about a match from plain state: the world's scenario, the
 * lobby and the score rows. The two vehicle prompts take their outcome from the scenario's return
 * rules and word it for the player. The kill feed and the chat log are bounded lists, oldest
 * first, read from the back with the caller's clock. The `mp` functions word failures, lobby
 * blockers and scoreboard rows, and recognise the server's answers about a changed vehicle by
 * their exact text.
 */
#include "client/multiplayer/match_texts.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "client/drawings/doors_ui.hpp"
#include "sim/core/utf8.hpp"
#include "sim/scenario/returns.hpp"
#include "sim/world/world.hpp"

namespace client {

std::string give_up_prompt(bool career, net::Mode mode, const sim::World& world, std::optional<std::size_t> unit) {
  constexpr std::string_view press = "Press R again to abandon this vehicle";
  // A career mission gives no second vehicle, so the scenario's return rules are not asked.
  if (career) return fmt::format("{} (your only one: you will watch the rest of the mission)", press);
  const auto said = [&](std::string_view what) { return fmt::format("{} ({})", press, what); };
  const std::string usual =
      fmt::format("it counts as a death; you get a new one {} s later", static_cast<int>(net::respawn_delay_s(mode)));
  // Without a scenario, or a record of this unit in it, only the mode's usual delay can be told.
  if (!world.scenario || !unit || *unit >= world.scenario->units.size()) return said(usual);
  const sim::Scenario& sc = *world.scenario;
  const sim::Tracked& me = sc.units[*unit];
  const bool defender = me.team == 0;
  const bool one_life = me.human && sc.single_life;
  const bool boss = sc.rules.boss_battle() != nullptr;
  const bool wave = sc.rules.wave_defence() != nullptr;
  // Read from the rule the battle applies when the vehicle leaves, so the
  // prompt and the return cannot disagree.
  using When = sim::scenario::Return::When;
  const sim::scenario::Return r = sim::scenario::on_leaving(sc, me, world.time);
  if (r.when == When::Never) {
    // Losing the last defender ends only a boss or wave battle, so in other battles, and for
    // attackers, the text says the player will watch the rest.
    const bool ends = (boss || wave) && defender && sim::scenario::only_defender_left(sc.units, *unit, world.time);
    // The most personal reason wins: a single life is named before the boss battle's spent lives.
    const std::string_view why = one_life ? "your only one" : boss ? "no lives left" : "it does not come back";
    return said(fmt::format("{}: {}", why, ends ? "this ends the battle" : "you will watch the rest of the battle"));
  }
  if (r.when == When::AfterWave)
    return said(sim::scenario::only_defender_left(sc.units, *unit, world.time)
                    ? "no lives left and no other defender: this ends the battle"
                    : "no lives left: you come back when this wave is beaten");
  const double left = r.at - world.time;
  // Below 0.5 the wait would round to "0 s", so it is left empty and reads "at once" at the end. A
  // wait of 3.6 gives "4 s". The cap keeps a huge value within what `lround` can return.
  const std::string in = left >= 0.5 ? fmt::format("{} s", static_cast<long long>(std::lround(left < 1e6 ? left : 1e6)))
                                     : std::string();
  // An attacker's wave is always at least the usual wait away.
  if (r.attack_wave) return said(fmt::format("it counts as a death; you come back with the next attack wave, in {}", in));
  return said(in.empty() ? std::string("it counts as a death; you get a new one at once")
                         : fmt::format("it counts as a death; you get a new one {} later", in));
}

std::optional<std::string> out_of_fight_text(const sim::World& world, std::optional<std::size_t> unit) {
  if (!world.scenario || !unit || *unit >= world.scenario->units.size()) return std::nullopt;
  const sim::Scenario& sc = *world.scenario;
  const sim::Tracked& me = sc.units[*unit];
  // Reads the return already recorded for the vehicle, where `give_up_prompt` asks what leaving
  // now would bring.
  const std::optional<sim::scenario::Return> r = sim::scenario::awaited(me);
  if (!r) return std::nullopt;
  using When = sim::scenario::Return::When;
  if (r->when == When::AfterWave) return std::string("New vehicle when this wave is beaten");
  if (r->when == When::At) {
    // Rounded up, so 3.2 s left reads "4 s" and "0 s" shows only once the time has come. The lower
    // clamp also keeps a negative number out of the unsigned cast.
    const double left = std::clamp(r->at - world.time, 0.0, 1e6);
    return fmt::format("New vehicle in {} s", static_cast<std::uint64_t>(std::ceil(left)));
  }
  const sim::BossBattle* boss = sc.rules.boss_battle();
  const std::string_view why = me.human && sc.single_life ? "Your only vehicle"
                               : boss && boss->lives == 0  ? "No lives left"
                                                           : "No vehicle comes back";
  return fmt::format("{}: you watch the rest of the battle", why);
}

void KillFeed::push(std::string text, double at, bool highlight) {
  // Makes room before adding: with 50 entries one is erased, leaving 49 and then 50 again.
  if (entries.size() >= most) entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(entries.size() - most + 1));
  entries.push_back(Line{std::move(text), at, highlight});
}

void KillFeed::drop(std::string_view text) {
  std::erase_if(entries, [&](const Line& l) { return l.text == text; });
}

std::vector<KillFeed::Shown> KillFeed::visible(double now, std::size_t n) const {
  constexpr double full = 6.5;
  constexpr double fade = 1.5;
  std::vector<Shown> out;
  for (auto it = entries.rbegin(); it != entries.rend() && out.size() < n; ++it) {
    const double age = now - it->at;
    // Lines too old are skipped without using up one of the `n` places. A NaN age would pass the
    // comparison with the limit, so it is tested for by itself.
    if (std::isnan(age) || age >= full + fade) continue;
    // At an age of 7.25 s the line is halfway through its fade: 1 - 0.75 / 1.5 = 0.5.
    const double opacity = age <= full ? 1.0 : 1.0 - (age - full) / fade;
    if (!(opacity > 0.0)) continue;
    out.push_back(Shown{it->text, opacity, it->highlight});
  }
  return out;
}

void ChatLog::add(ChatEntry entry) {
  entries.push_back(std::move(entry));
  // Trims after adding, so the newest entry is kept: at 201 entries the oldest one goes.
  if (entries.size() > most) entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(entries.size() - most));
}

std::vector<ChatEntry> ChatLog::recent(double now, double max_age, std::size_t n) const {
  std::vector<ChatEntry> out;
  for (auto it = entries.rbegin(); it != entries.rend() && out.size() < n; ++it)
    if (now - it->at <= max_age) out.push_back(*it);
  return out;
}

namespace mp {

namespace {

// What comes after "Vehicle given up: the new tank comes " in the server's
// answer, by the match's mode.
constexpr std::array<std::string_view, 4> comes_when = {
    "when you may come back (a life during a wave, free between waves)",
    "with your side's next reinforcements",
    "in a few seconds",
    "in a few seconds if your side has a life left",
};

}  // namespace

std::string sentence(std::string_view text) {
  const std::string_view t = sim::utf8::trim(text);
  // Blank text returns here, because `back()` below needs at least one character.
  if (t.empty()) return {};
  std::string out = doors_ui::capital(t);
  const char last = out.back();
  if (last != '.' && last != '!' && last != '?') out += '.';
  return out;
}

// The checks run from the most basic to the most easily cured, and the first that applies is the
// answer. Unusable designs are listed for all affected players together, and only when there are
// none are the players who are not ready named.
std::optional<std::string> start_blocker(const net::LobbyState& lobby, std::uint32_t me) {
  if (lobby.host != me) return std::string("Only the host can start the match.");
  if (lobby.phase == net::Phase::Match) return std::string("A match is being played.");
  std::string problems;
  for (const net::LobbyPlayer& p : lobby.players) {
    if (!p.problem) continue;
    std::string_view problem = *p.problem;
    // Drops the price list that may follow the refusal, keeping the message short. The cut begins
    // at the full stop, because the format below adds its own.
    if (auto cut = problem.find(". The most expensive items"); cut != std::string_view::npos) problem = problem.substr(0, cut);
    if (!problems.empty()) problems += ' ';
    problems += fmt::format("{}'s design cannot be used: {}.", p.name, problem);
  }
  if (!problems.empty()) return problems;
  std::string waiting;
  for (const net::LobbyPlayer& p : lobby.players) {
    // The host is not waited for: starting the match stands for being ready.
    if (p.id == me || p.ready) continue;
    if (!waiting.empty()) waiting += ", ";
    waiting += p.name;
  }
  if (!waiting.empty()) return fmt::format("Waiting for {} to be ready.", waiting);
  return std::nullopt;
}

std::vector<BoardRow> board_rows(const std::vector<net::ScoreRow>& rows, net::Mode mode, std::uint32_t me,
                                 std::optional<double> now) {
  std::vector<BoardRow> out;
  out.reserve(rows.size());
  for (const net::ScoreRow& r : rows) {
    BoardRow b;
    b.name = r.name;
    b.kills = r.kills;
    b.deaths = r.deaths;
    b.team_kills = r.team_kills;
    b.score = r.score;
    b.teams = mode != net::Mode::FreeForAll;
    b.team = r.team;
    b.bot = r.bot;
    b.me = r.player == me;
    // Leaving comes first, so a player who left while waiting for a vehicle reads "left" and not a
    // countdown.
    if (!r.connected) {
      b.status = "left";
    } else if (r.respawn_at && now) {
      // A wait that is not a number, or absurdly long, stays a readable count.
      const double left = *r.respawn_at - *now;
      // Written so that NaN fails `left > 0.0` and becomes 0. With both ends bounded the cast
      // below is defined; 2.1 s left reads "back in 3 s".
      const double wait = left > 0.0 ? (left < 1e9 ? left : 1e9) : 0.0;
      b.status = fmt::format("back in {} s", static_cast<std::uint64_t>(std::ceil(wait)));
    } else if (r.respawn_at) {
      b.status = "out";
    } else {
      b.status = "fighting";
    }
    out.push_back(std::move(b));
  }
  return out;
}

// Compares whole texts, so the wording here must match the server's to the letter; a changed full
// stop is enough to miss the answer.
bool is_redeploy_answer(std::string_view text) {
  if (text == "Your new tank is on the map." || text == "Your next vehicle will be the new design.") return true;
  return is_given_up_answer(text);
}

bool is_given_up_answer(std::string_view text) {
  constexpr std::string_view given_up = "Vehicle given up: the new tank comes ";
  if (!text.starts_with(given_up) || !text.ends_with('.')) return false;
  // Cuts out the part between the prefix and the closing full stop. The prefix ends in a space, so
  // a text that passed both tests is at least one character longer and the length cannot wrap
  // below zero.
  const std::string_view when = text.substr(given_up.size(), text.size() - given_up.size() - 1);
  for (std::string_view w : comes_when)
    if (when == w) return true;
  return false;
}

}  // namespace mp
}  // namespace client
