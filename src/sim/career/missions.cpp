/*
 * Keeps the fixed mission table and computes ladder rungs from their number instead of storing
 * them. An id given to `mission` is looked up in the table first, then parsed by `rung_of` and
 * built by `ladder`; `list_for` uses the same parser on a career's records to see how far the
 * ladder is shown. Rows are views on constant data, and `from_def` copies one into a Mission that
 * owns its strings. Whether the requirements of a mission are met is left to the caller.
 */
#include "sim/career/missions.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "sim/career/career.hpp"

namespace sim {

std::string MissionKind::describe() const {
  if (const auto* hold = std::get_if<Hold>(&value)) return fmt::format("Hold the zone against {} waves", hold->waves);
  if (std::holds_alternative<Destroy>(value)) return "Destroy the enemy force";
  if (std::holds_alternative<Take>(value)) return "Take the zone";
  return "Knock out the Behemoth";
}

namespace career::missions {

namespace {

// The rows below hold spans, which own nothing, so these lists are named arrays with static
// lifetime; a temporary list would leave a row's span dangling.
constexpr std::string_view after_m01[] = {"m01"};
constexpr std::string_view after_m02[] = {"m02"};
constexpr std::string_view after_m04[] = {"m04"};
constexpr std::string_view after_m05_m06[] = {"m05", "m06"};
constexpr std::string_view after_m07[] = {"m07"};
constexpr std::string_view after_m08_m09[] = {"m08", "m09"};
constexpr std::string_view after_m10[] = {"m10"};
constexpr std::string_view after_m11_m12[] = {"m11", "m12"};

MissionKind destroy() { return {MissionKind::Destroy{}}; }
MissionKind hold(std::uint32_t waves) { return {MissionKind::Hold{waves}}; }
MissionKind take() { return {MissionKind::Take{}}; }
MissionKind boss(std::uint32_t bots) { return {MissionKind::Boss{bots}}; }

using enum AiSkill;

// After the kind come budget, most vehicles, dearest vehicle, skill, tier, minutes and reward: m02
// has 18000 credits for 1 vehicle of at most 11000, 8 minutes and 120 RP. An empty list means
// nothing need be won first. `list_for` keeps this row order.
const std::array<MissionDef, 13> rows = {{
    {"m01", "First contact", "A scout car is snooping round Trafalgar Square. Find it and knock it out.",
     "Trafalgar Square", {}, destroy(), 11000, 1, 0, Easy, 1, 12, 100},
    {"m02", "The square", "A scout car holds Place Rihour. Drive it out and take the square.", "Rihour", after_m01,
     take(), 18000, 1, 11000, Easy, 1, 8, 120},
    {"m03", "Hold the square", "Now keep it: scout cars will try to take the square back, twice.", "Rihour",
     after_m01, hold(2), 11000, 1, 11000, Easy, 1, 0, 150},
    {"m04", "Steppe patrol",
     "A patrol of light tanks and scout cars is out on the open steppe. Nowhere to hide: shoot first.", "Steppe",
     after_m02, destroy(), 28000, 2, 18000, Easy, 2, 10, 220},
    {"m05", "The Gate", "Hold Pariser Platz under the Brandenburg Gate through three waves.", "Brandenburg Gate",
     after_m04, hold(3), 17000, 1, 18000, Easy, 2, 0, 250},
    {"m06", "The Etoile",
     "Light vehicles hold the Place de l'Etoile under the Arc de Triomphe. Take it before their reinforcements dig "
     "in.",
     "Arc de Triomphe", after_m04, take(), 34000, 1, 18000, Easy, 2, 8, 280},
    {"m07", "Madison Square", "Tank destroyers and gun carriers are moving down Broadway. Stop all of them.",
     "Flatiron", after_m05_m06, destroy(), 45000, 3, 29000, Normal, 3, 10, 380},
    {"m08", "The roundabout",
     "Twelve avenues meet at the Arc de Triomphe; the raiders will use all of them. Three waves.", "Arc de Triomphe",
     after_m07, hold(3), 15000, 2, 37000, Normal, 3, 0, 420},
    {"m09", "Under the tower", "A tank destroyer holds the esplanade under the Eiffel Tower. Take it.",
     "Eiffel Tower", after_m07, take(), 36000, 1, 23000, Normal, 3, 8, 460},
    {"m10", "Breakthrough", "A column is crossing the steppe. Break it.", "Steppe", after_m08_m09, destroy(), 52000,
     2, 37000, Hard, 4, 12, 600},
    {"m11", "Last stand",
     "Everything they have left is coming for Place Rihour. Three waves, the last the heaviest.", "Rihour",
     after_m10, hold(3), 30000, 3, 70000, Normal, 4, 0, 650},
    {"m12", "Behind the Gate", "Their flagship holds the Tiergarten side of the Gate. Take it from them.",
     "Brandenburg Gate", after_m10, take(), 85000, 4, 0, Hard, 4, 8, 700},
    {"m13", "The Behemoth",
     "Their land battleship is crossing the steppe: seven gun mounts, six compartments, two engines. Get round it, "
     "work on one end, and stop it.",
     "Steppe", after_m11_m12, boss(3), 280000, 1, 0, Normal, 4, 20, 1000},
}};

// Indexed by (rung - 1) modulo 8, so adding or moving a name changes the map of existing rungs.
// With three kinds and eight maps, a pairing returns after 24 rungs.
constexpr std::array<std::string_view, 8> ladder_maps = {
    "Steppe", "Rihour", "Trafalgar Square", "Flatiron", "Arc de Triomphe", "Eiffel Tower", "Brandenburg Gate",
    "Crossroads"};

// `ladder` spells this prefix out again in its format string; the two must agree, or `rung_of`
// could not read those ids back.
constexpr std::string_view ladder_prefix = "ladder-";

// round(1.12^(r - 1) x 110000), the power by repeated multiplication, limited
// to 0 .. 10000000. Once the product passes the limit further factors of
// 1.12 only raise it, so the loop stops there: a rung of any size costs at
// most some forty multiplications.
std::uint32_t ladder_budget(std::uint32_t rung) {
  constexpr double base = 110000.0, limit = 10000000.0;
  if (rung <= 1) return 110000;
  // The power starts at the value for rung 2, so the loop adds rung - 2 factors: rung 3 takes one,
  // giving 1.2544 x 110000 = 137984. Rung 40 gets about 9.14 million, and from rung 41 the limit
  // applies.
  double power = 1.12;
  for (std::uint32_t k = 2; k < rung && power * base <= limit; ++k) power *= 1.12;
  const double budget = std::round(power * base);
  return static_cast<std::uint32_t>(std::clamp(budget, 0.0, limit));
}

}  // namespace

std::span<const MissionDef> table() { return rows; }

Mission from_def(const MissionDef& def) {
  Mission m;
  m.id = def.id;
  m.title = def.title;
  m.briefing = def.briefing;
  m.map = def.map;
  m.requires_.assign(def.requires_.begin(), def.requires_.end());
  m.kind = def.kind;
  m.budget = def.budget;
  m.max_count = def.max_count;
  m.max_each = def.max_each;
  m.skill = def.skill;
  m.tier = def.tier;
  m.time_limit_s = def.minutes * 60;
  m.reward = def.reward;
  return m;
}

std::optional<std::uint32_t> rung_of(std::string_view id) {
  if (id.size() <= ladder_prefix.size() || !id.starts_with(ladder_prefix)) return std::nullopt;
  std::string_view digits = id.substr(ladder_prefix.size());
  if (digits.front() == '+') digits.remove_prefix(1);
  // A lone "+" has become empty by now, and a second sign or a space fails the digit test.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint32_t rung = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), rung);
  // A number above 4294967295 is refused here as out of range. Leading zeros pass, so "ladder-007"
  // gives 7.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return rung;
}

std::optional<Mission> mission(std::string_view id) {
  for (const MissionDef& def : rows)
    if (def.id == id) return from_def(def);
  const auto rung = rung_of(id);
  // The range is tested here because `rung_of` has no such test and `ladder` would turn 0 into 1.
  // The result carries the plain id: "ladder-+07" returns the mission "ladder-7".
  if (rung && *rung >= 1 && *rung <= top_rung) return ladder(*rung);
  return std::nullopt;
}

Mission ladder(std::uint32_t rung) {
  const std::uint32_t r = std::max<std::uint32_t>(rung, 1);
  Mission m;
  switch ((r - 1) % 3) {
    case 0: m.kind = {MissionKind::Destroy{}}; break;
    case 1: m.kind = {MissionKind::Hold{5}}; break;
    default: m.kind = {MissionKind::Take{}}; break;
  }
  const bool holds = std::holds_alternative<MissionKind::Hold>(m.kind.value);
  m.budget = ladder_budget(r);
  // The budget of a hold pays for its first wave alone, so it is halved: rung 2 has 123200 / 2 =
  // 61600.
  if (holds) m.budget /= 2;
  m.id = fmt::format("ladder-{}", r);
  m.title = fmt::format("Ladder, rung {}", r);
  m.briefing = "The war goes on, and every rung is harder than the last.";
  m.map = ladder_maps[(r - 1) % ladder_maps.size()];
  // Rung 1 asks for m12, not m13, so the ladder does not depend on beating the Behemoth.
  m.requires_ = {r == 1 ? std::string("m12") : fmt::format("ladder-{}", r - 1)};
  // Rises by one every second rung, from 4 at rung 1 to 12 at rung 16 and beyond.
  m.max_count = 4 + std::min<std::uint32_t>(r / 2, 8);
  m.max_each = 0;
  m.skill = AiSkill::Hard;
  m.tier = 5;
  m.time_limit_s = std::holds_alternative<MissionKind::Destroy>(m.kind.value) ? 720 : holds ? 0 : 480;
  // Saturates rather than wraps for rungs past any a career can reach.
  m.reward = static_cast<std::uint32_t>(std::min<std::uint64_t>(700 + std::uint64_t{60} * r, UINT32_MAX));
  return m;
}

std::vector<Mission> list_for(std::span<const MissionRecord> records) {
  std::vector<Mission> out;
  for (const MissionDef& def : rows) out.push_back(from_def(def));
  std::uint32_t highest = 0;
  for (const MissionRecord& record : records) {
    // A record without wins raises nothing, and table ids give no rung. Gaps are not checked: a
    // win on rung 7 alone lists rungs 1 to 8.
    if (record.wins == 0) continue;
    if (const auto rung = rung_of(record.id)) highest = std::max(highest, *rung);
  }
  // A career file may claim any rung won; the ladder stops at the top rung,
  // which is as far as missions can be started.
  const std::uint64_t last = std::min<std::uint64_t>(std::uint64_t{highest} + 1, top_rung);
  // Rung 1 is listed even when no rung has been won. The sum above is made in 64 bits because a
  // record may name rung 4294967295; adding 1 in 32 bits would wrap to 0 and list no rungs.
  for (std::uint32_t r = 1; r <= last; ++r) out.push_back(ladder(r));
  return out;
}

}  // namespace career::missions

}  // namespace sim
