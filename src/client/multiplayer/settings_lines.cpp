/*
 * Builds the lines as a vector of strings in the order they are to be read, from the settings
 * alone and with no state kept between calls. A career match whose mission is found goes to
 * career_lines and is told by the mission's kind. Other matches get the map, mode, budget and fog
 * first, then a switch on the mode adds its rules, limits and bots. The small helpers above return
 * words or whole lines, so that modes sharing a rule also share its wording.
 */
#include "client/multiplayer/settings_lines.hpp"

#include <fmt/format.h>

#include "net/protocol/settings.hpp"
#include "sim/career/missions.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/core/format.hpp"

namespace client::mp {

namespace {

const char* skill_word(sim::AiSkill s) {
  switch (s) {
    case sim::AiSkill::Easy: return "easy";
    case sim::AiSkill::Normal: return "normal";
    case sim::AiSkill::Hard: return "hard";
  }
  // Reached only by a value outside the enumerators. With no default case above, a compiler can
  // warn when a new enumerator is left without a word.
  return "normal";
}

const char* difficulty_word(sim::Difficulty d) {
  switch (d) {
    case sim::Difficulty::Easy: return "easy";
    case sim::Difficulty::Normal: return "normal";
    case sim::Difficulty::Hard: return "hard";
  }
  return "normal";
}

const char* mode_name(net::Mode m) {
  switch (m) {
    case net::Mode::FreeForAll: return "free-for-all";
    case net::Mode::Teams: return "two teams";
    case net::Mode::WaveDefence: return "wave defence";
    case net::Mode::AttackDefence: return "attack and defence";
    case net::Mode::Sandbox: return "sandbox";
    case net::Mode::BossBattle: return "boss battle";
  }
  return "two teams";
}

// Whole minutes as such, anything else to one decimal (90 s is 1.5 min).
std::string minutes(std::uint32_t s) {
  // The division is exact here, so 120 s gives "2 min"; 0 would give "0 min", which is why callers
  // test for zero first.
  if (s % 60 == 0) return fmt::format("{} min", s / 60);
  return fmt::format("{} min", sim::fixed(s / 60.0, 1));
}

// Zero takes the plural too: "0 kills", "1 kill", "2 kills".
const char* plural_s(std::uint32_t n) { return n == 1 ? "" : "s"; }
const char* enemy_ending(std::uint32_t n) { return n == 1 ? "y" : "ies"; }

constexpr const char* fog_line = "Fog of war: each side sees only what its vehicles see";

// The boss battle's clock is the scenario's own, not the match's.
std::string time_line(std::uint32_t time_limit_s) {
  return time_limit_s > 0 ? fmt::format("Time limit: {}", minutes(time_limit_s)) : std::string("No time limit");
}

// The limits the server ends the match by, and only those.
void limit_lines(std::vector<std::string>& out, const net::MatchSettings& s, const char* who) {
  // Asks the net helper instead of reading the field, so the text follows the limit it reports for
  // this mode; no value becomes 0, which time_line words as "No time limit".
  out.push_back(time_line(net::match_time_limit(s).value_or(0)));
  if (const std::optional<std::uint32_t> score = net::match_score_limit(s))
    out.push_back(fmt::format("Ends when {} reaches {} kill{}", who, *score, plural_s(*score)));
  else
    out.emplace_back("No score limit");
}

std::string mates_line(const net::MatchSettings& s) {
  if (s.bots == 0) return "No bot team-mates";
  return fmt::format("{} bot team-mate{} ({})", s.bots, plural_s(s.bots), skill_word(s.bot_skill));
}

std::string plain_bots_line(const net::MatchSettings& s) {
  if (s.bots == 0) return "No bots";
  return fmt::format("{} bot{} ({})", s.bots, plural_s(s.bots), skill_word(s.bot_skill));
}

std::string sided_bots_line(const net::MatchSettings& s) {
  if (s.bots == 0) return "No bots";
  // A split replaces the total with the count for each side: {2, 3} at normal skill reads "Bots
  // (normal): 2 on team 1, 3 on team 2". With zero bots the split is not looked at.
  if (s.bot_split)
    return fmt::format("Bots ({}): {} on team 1, {} on team 2", skill_word(s.bot_skill), (*s.bot_split)[0], (*s.bot_split)[1]);
  return plain_bots_line(s);
}

std::vector<std::string> career_lines(const net::MatchSettings& s, const sim::Mission& m) {
  std::vector<std::string> out;
  out.push_back(fmt::format("Map: {}", s.map));
  out.push_back(m.kind.describe());
  out.emplace_back("Budget: each player's own career");
  if (s.fog) out.emplace_back(fog_line);
  const char* skill = skill_word(s.bot_skill);
  // The number shown comes from different places: Destroy and Take count the match's bots, while
  // Hold and the last branch read the mission kind itself. One bot at hard skill gives "1 enemy
  // (hard)", three give "3 enemies (hard)". The last branch takes any other kind, so a new kind
  // with a bots field would compile and be described as the Behemoth until it gets a branch of its
  // own.
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, sim::MissionKind::Destroy>)
          out.push_back(fmt::format("{} enem{} ({})", s.bots, enemy_ending(s.bots), skill));
        else if constexpr (std::is_same_v<K, sim::MissionKind::Hold>)
          out.push_back(fmt::format("{} waves of {} raiders", k.waves, skill));
        else if constexpr (std::is_same_v<K, sim::MissionKind::Take>)
          out.push_back(fmt::format("{} enem{} ({}) holding the zone", s.bots, enemy_ending(s.bots), skill));
        else
          out.push_back(fmt::format("The Behemoth land battleship, {} bot team-mate{}", k.bots, plural_s(k.bots)));
      },
      m.kind.value);
  out.emplace_back("One life: one vehicle each, never replaced; lose it and you watch the others");
  // Without a limit a career match gets no line about time, unlike the modes that go through
  // time_line.
  if (s.time_limit_s > 0) out.push_back(fmt::format("Time limit: {}", minutes(s.time_limit_s)));
  out.emplace_back("The enemy grows with the number of players");
  return out;
}

}  // namespace

std::vector<std::string> settings_lines(const net::MatchSettings& s) {
  // A mission id that is not found falls through to the ordinary lines below, so the mission is
  // dereferenced only when there is one.
  if (s.career)
    if (auto m = sim::career::missions::mission(s.career->mission)) return career_lines(s, *m);
  std::vector<std::string> out;
  out.push_back(fmt::format("Map: {}", s.map));
  out.push_back(fmt::format("Mode: {}", mode_name(s.mode)));
  if (s.budget) out.push_back(fmt::format("Budget: {} a vehicle, fuel and rounds carried", sim::cost::budget_text(s.budget)));
  else out.emplace_back("Budget: unlimited");
  if (s.fog) out.emplace_back(fog_line);
  switch (s.mode) {
    case net::Mode::WaveDefence: {
      // Zero waves means the mode has no last wave, not that there are none.
      const std::string waves = s.waves == 0 ? std::string("endless waves") : fmt::format("{} waves", s.waves);
      out.push_back(fmt::format("Hold the zone: {}, {} raiders, {} shared lives", waves, difficulty_word(s.difficulty), s.lives));
      out.push_back(mates_line(s));
      break;
    }
    case net::Mode::AttackDefence:
      // The attackers are numbered from zero and shown from one: 0 reads "Team 1", any other value
      // "Team 2". A time limit of zero is told as 8 min, since this mode's line always names a
      // time.
      out.push_back(fmt::format("Team {} attacks: {} to take the zone", s.attackers == 0 ? 1 : 2,
                                s.time_limit_s > 0 ? minutes(s.time_limit_s) : std::string("8 min")));
      out.push_back(sided_bots_line(s));
      break;
    case net::Mode::BossBattle: {
      const char* boss = s.boss_design ? "a custom boss" : "the Behemoth land battleship";
      std::string lives = "lives scaled with the players";
      // Three cases: no value keeps the scaled wording, 0 means no respawns, and a number such as
      // 5 gives "5 shared lives".
      if (s.boss_lives) lives = *s.boss_lives == 0 ? std::string("no respawns") : fmt::format("{} shared lives", *s.boss_lives);
      out.push_back(fmt::format("Everyone together against {}, {} driver, {}", boss, difficulty_word(s.difficulty), lives));
      out.push_back(time_line(s.time_limit_s));
      out.push_back(mates_line(s));
      break;
    }
    case net::Mode::Teams:
      limit_lines(out, s, "a team");
      out.push_back(sided_bots_line(s));
      break;
    case net::Mode::FreeForAll:
      limit_lines(out, s, "a player");
      out.push_back(plain_bots_line(s));
      break;
    case net::Mode::Sandbox:
      out.emplace_back(sandbox_limits_line);
      out.push_back(plain_bots_line(s));
      break;
  }
  return out;
}

}  // namespace client::mp
