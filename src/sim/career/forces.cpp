/*
 * Turns a mission's budget into an enemy line-up by pricing the stock vehicles and then buying
 * them one at a time. enemy_force scales the mission to the number of players and seeds a random
 * state, and draw spends the budget through that state. Both rest on one price list, kept in
 * ascending order so that the dearest affordable vehicles end each candidate list.
 */
#include "sim/career/forces.hpp"

#include <algorithm>
#include <cmath>

#include "sim/career/missions.hpp"
#include "sim/core/rng.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/roster/designs.hpp"
#include "sim/roster/table.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::career::missions {

namespace {

using Priced = std::pair<StockDesign, std::uint32_t>;

// Whole credits, halves away from zero, limited to the u32 range.
std::uint32_t whole_credits(double x) {
  const double r = std::round(x);
  // The negated test sends NaN to 0 along with zero and negatives; casting NaN to an integer would
  // be undefined.
  if (!(r > 0.0)) return 0;
  if (r >= 4294967295.0) return UINT32_MAX;
  return static_cast<std::uint32_t>(r);
}

std::vector<Priced> build_prices() {
  std::vector<Priced> prices;
  for (const roster::Entry& e : roster::ENTRIES) {
    // Priced whatever design problems the compile lists.
    const cost::PriceBreakdown breakdown = roster::blueprint(e.design).compile_vehicle().price();
    double sum = 0.0;
    for (const cost::PriceItem& item : breakdown.items) sum += item.price;
    prices.push_back({e.design, whole_credits(sum)});
  }
  std::stable_sort(prices.begin(), prices.end(), [](const Priced& a, const Priced& b) { return a.second < b.second; });
  return prices;
}

}  // namespace

std::span<const Priced> roster_prices() {
  static const std::vector<Priced> prices = build_prices();
  return prices;
}

std::vector<StockDesign> draw(std::uint32_t budget, std::uint32_t count, std::uint32_t max_each, std::uint64_t& rng) {
  const auto prices = roster_prices();
  std::vector<StockDesign> out;
  std::uint32_t left = budget;
  std::vector<const Priced*> candidates;
  while (out.size() < count) {
    candidates.clear();
    for (const Priced& p : prices)
      if (p.first != StockDesign::Battleship && p.second <= left && (max_each == 0 || p.second <= max_each))
        candidates.push_back(&p);
    if (candidates.empty()) break;
    SplitMix64 step{rng};
    const std::uint64_t z = step.next();
    rng = step.state;
    const std::size_t n = candidates.size();
    // Candidates keep the ascending price order, so counting back from the end picks among the
    // last three: n = 5 and r = 2 give index 2. The break above keeps n at 1 or more, so the
    // modulo never divides by zero.
    const std::size_t r = static_cast<std::size_t>(z % std::min<std::uint64_t>(n, 3));
    const Priced& pick = *candidates[n - 1 - r];
    out.push_back(pick.first);
    left -= pick.second;
  }
  return out;
}

std::vector<std::pair<StockDesign, AiSkill>> enemy_force(const Mission& mission, std::uint32_t players,
                                                         std::uint64_t seed) {
  const std::uint32_t p = players == 0 ? 1 : players;
  // One player gives a factor of 1.0 and three give 2.2, so a budget of 1000 becomes 2200.
  const std::uint32_t budget = whole_credits(mission.budget * (p * 0.6 + 0.4));
  const std::uint32_t m = mission.max_count;
  // With m = 5 and three players this is 5 + max(5 - 2, 1) * 2 = 11.
  std::uint32_t c = m + std::max<std::uint32_t>(m - m / 2, 1) * (p - 1);  // wraps, as counts do
  if (c == 0) c = 1;
  c = std::min<std::uint32_t>(c, 12);
  std::uint64_t rng = seed ^ 0xca2ee2f02ce50001ULL;
  std::vector<std::pair<StockDesign, AiSkill>> out;
  for (const StockDesign d : draw(budget, c, mission.max_each, rng)) out.push_back({d, mission.skill});
  return out;
}

}  // namespace sim::career::missions
