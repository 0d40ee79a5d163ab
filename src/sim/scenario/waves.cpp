// Composing the waves of a wave defence: stock waves by difficulty, wave
// number and the strength of the defence; priced waves bought from a budget.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "sim/career/forces.hpp"
#include "sim/core/rng.hpp"
#include "sim/roster/table.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/world/world.hpp"

namespace sim {

// Turns a wave number, a seed and either the defence's strength or a credit budget into a list of
// raiders, each a design with a skill. Stock waves spend a strength value on tiers of designs: a
// battleship, a boss or a head group goes first, then lighter raiders use up what is left. Priced
// waves may put a battleship in front and leave the rest to the career draw. The composers here
// keep nothing between calls, so a wave is worked out from its arguments and the fixed tables
// alone.
std::string WaveDefence::hunt_text(std::uint32_t left) {
  return left == 1 ? "The last raider located: hunt it down" : "The last raiders located: hunt them down";
}

namespace {

constexpr std::uint64_t phi = SplitMix64::gamma;
constexpr std::size_t max_raiders = 12;
constexpr std::array<double, 3> difficulty_factor{0.75, 1.0, 1.3};
constexpr std::array<double, 7> tier_cost{0.0, 1.0, 2.0, 3.5, 5.0, 8.0, 14.0};  // by tier, 1 to 6
constexpr double battleship_cost = 40.0;
// Absorbs floating-point rounding, so a tier costing exactly what is left still counts as
// affordable.
constexpr double slack = 0.000000001;

// The designs of each tier, in roster order (built from the table).
const std::array<std::vector<StockDesign>, 8>& by_tier() {
  // Built on the first call and kept until the program ends, so the spans handed out by
  // wave_designs stay valid.
  static const std::array<std::vector<StockDesign>, 8> table = [] {
    std::array<std::vector<StockDesign>, 8> t;
    for (const roster::Entry& e : roster::ENTRIES)
      if (e.tier < t.size()) t[e.tier].push_back(e.design);
    return t;
  }();
  return table;
}

}  // namespace

std::span<const StockDesign> roster::wave_designs(std::uint32_t tier) {
  if (tier >= by_tier().size()) return {};
  return by_tier()[tier];
}

// An endless run (waves is 0) has a boss every fifth wave. Otherwise the last wave is one, and
// from four waves up the middle one too: 10 waves give 5 and 10, 7 give 4 and 7.
bool scenario::is_boss_wave(std::uint32_t waves, std::uint32_t wave) {
  if (waves == 0) return wave % 5 == 0;
  return wave == waves || (waves >= 4 && wave == waves - waves / 2);
}

// Crewed units of team 0 count one for a human and half for others, rounded up: 2 humans and 3
// others make 4. The result is at least 1, even with nobody left.
std::uint32_t scenario::defence_strength(const Scenario& s, const World& world) {
  std::uint32_t humans = 0;
  std::uint32_t others = 0;
  const std::size_t n = std::min(s.units.size(), world.units.size());
  for (std::size_t i = 0; i < n; ++i) {
    const Tracked& t = s.units[i];
    if (!t.known || t.team != 0 || world.units[i].crew == 0) continue;
    ++(t.human ? humans : others);
  }
  return std::max<std::uint32_t>(humans + (others + 1) / 2, 1);
}

std::vector<WaveBot> scenario::stock_wave(const WaveSettings& settings, std::uint32_t w, std::uint32_t defence,
                                          std::uint64_t seed) {
  const auto d = static_cast<std::uint32_t>(settings.difficulty);
  const bool boss = is_boss_wave(settings.waves, w);
  // The difficulty indexes the factor table, so it must be 0 to 2. Wave 3 at difficulty 1 against
  // a defence of 1 gives 1.0 * 5.0 * 1.0 = 5.
  double strength = (0.3 * defence + 0.7) * ((static_cast<double>(w) - 1.0) * 1.5 + 2.0) * difficulty_factor[d];
  if (boss) strength *= 1.5;
  const std::uint32_t tier = std::min<std::uint32_t>((w + d - 1) / 2 + 1, 5);
  const std::uint32_t lowest = tier > 4 ? tier - 3 : 1;

  std::array<std::uint64_t, 7> counter{};
  const std::uint64_t base = (static_cast<std::uint64_t>(w) * 0xa0761d6478bd642fULL) ^ seed ^ 0x57a7e5ULL;
  // Each tier starts its round at a seeded place, so one seed repeats the same designs.
  for (std::uint64_t m = 0; m < counter.size(); ++m) counter[m] = SplitMix64::mix(base + (m + 1) * phi) % 7;

  std::vector<StockDesign> picked;
  // A pick of a tier goes round the tier's designs from its counter; a tier
  // without designs gives none.
  const auto pick = [&](std::uint32_t t) {
    const std::span<const StockDesign> designs = roster::wave_designs(t);
    // Nothing is spent here, so the filling loop has to notice that no raider was added.
    if (designs.empty()) return;
    picked.push_back(designs[counter[t] % designs.size()]);
    ++counter[t];
    strength -= tier_cost[t];
  };

  if (w % 10 == 0) {
    // Taken whatever the strength; if that falls below zero, the filling adds nothing and the
    // battleship comes alone.
    picked.push_back(StockDesign::Battleship);
    strength -= battleship_cost;
  } else if (boss) {
    std::uint32_t g = 1;
    for (std::uint32_t t = 6; t >= 2; --t)
      if (tier_cost[t] <= strength + slack) {
        g = t;
        break;
      }
    // Picking lowers the strength, so the test for a second tier 6 raider needs the value from
    // before: at least 35.
    const double before = strength;
    pick(g);
    if (g == 6 && before >= 2.5 * tier_cost[6]) pick(6);
  } else {
    // The head's size is cut to the wave's bound before it is counted out:
    // a strength beyond any count still gives twelve raiders, not a loop
    // that runs as long as the number is large.
    const double k = std::floor(0.6 * strength / tier_cost[tier]);
    const std::size_t head = !(k < static_cast<double>(max_raiders)) ? max_raiders : std::max<std::size_t>(
                                                                                       static_cast<std::size_t>(k), 1);
    for (std::size_t i = 0; i < head; ++i) pick(tier);
  }

  // Escorts of a boss may be of the wave's own tier, others start one below. In the example of
  // strength 5, tier 2 gives a head of one for 2.0, and the remaining 3.0 buys three of tier 1.
  const std::uint32_t top = boss ? tier : std::max(tier - 1, lowest);
  while (picked.size() < max_raiders) {
    std::uint32_t found = 0;
    for (std::uint32_t t = top; t >= lowest && t >= 1; --t)
      if (tier_cost[t] <= strength + slack) {
        found = t;
        break;
      }
    if (found == 0) break;
    const std::size_t before = picked.size();
    pick(found);
    if (picked.size() == before) break;  // a tier without designs ends the filling
  }
  if (picked.size() > max_raiders) picked.resize(max_raiders);

  // Ranges from -1 to 3 before the clamp, so at the highest difficulty from wave 7 on even the
  // one-in-four drop leaves skill 2.
  int skill_base = static_cast<int>(d) + (w >= 7 ? 1 : 0) - (w <= 2 ? 1 : 0);
  std::vector<WaveBot> out;
  out.reserve(picked.size());
  for (std::size_t i = 0; i < picked.size(); ++i) {
    const std::uint64_t x = ((static_cast<std::uint64_t>(i) + 1) * 0xc2b2ae3d27d4eb4fULL) ^
                            (static_cast<std::uint64_t>(w) * phi) ^ seed;
    // The top 53 bits scaled by 2^-53 give an even value from 0 up to but not including 1.
    const double u = static_cast<double>(SplitMix64::mix(x + phi) >> 11) * 0x1.0p-53;
    const int skill = std::clamp(skill_base - (u < 0.25 ? 1 : 0), 0, 2);
    out.push_back({static_cast<AiSkill>(skill), picked[i]});
  }
  return out;
}

namespace {

std::uint32_t wave_budget(const career::missions::PricedWaves& p, std::uint32_t w) {
  const double b = std::round(((static_cast<double>(w) - 1.0) * p.growth + 1.0) * p.budget);
  // The negated tests also catch NaN, and both bounds are checked first because casting an
  // out-of-range double is undefined.
  if (!(b > 0.0)) return 0;
  if (!(b < 4294967295.0)) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(b);
}

}  // namespace

std::vector<WaveBot> scenario::priced_wave(const career::missions::PricedWaves& p, std::uint32_t w,
                                           std::uint64_t seed) {
  std::uint32_t budget = wave_budget(p, w);
  std::uint64_t rng = (static_cast<std::uint64_t>(w) * phi) ^ seed ^ 0xca2ee2f00a7e0002ULL;
  // A wave never holds more than twelve: the draw stops there (its first
  // twelve are those of a longer draw).
  std::uint32_t count = std::min<std::uint32_t>(p.max_count, max_raiders);

  std::vector<StockDesign> designs;
  std::uint32_t price = 0;
  for (const auto& [design, credits] : career::missions::roster_prices())
    if (design == StockDesign::Battleship) price = credits;
  if (p.max_each == 0 || p.max_each >= price) {
    std::optional<std::uint32_t> first;
    // Searches again from wave 1 for the first budget that covers the battleship; it then returns
    // every fifth wave, so a first at 4 means 4, 9 and 14.
    for (std::uint32_t f = 1; f <= w && !first; ++f)
      if (wave_budget(p, f) >= price) first = f;
    if (first && (w - *first) % 5 == 0 && count > 0) {
      designs.push_back(StockDesign::Battleship);
      // With a shrinking budget a later wave may hold less than the price; stopping at 0 keeps the
      // unsigned subtraction from wrapping.
      budget = budget > price ? budget - price : 0;
      --count;
    }
  }
  const std::vector<StockDesign> drawn = career::missions::draw(budget, count, p.max_each, rng);
  designs.insert(designs.end(), drawn.begin(), drawn.end());

  std::vector<WaveBot> out;
  for (StockDesign d : designs) out.push_back({p.skill, d});
  return out;
}

}  // namespace sim
