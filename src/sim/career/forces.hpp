#pragma once
// Enemy forces bought from a budget: the stock vehicles priced once, and
// draws among the dearest that the money left still pays for, until the
// wanted number is reached or nothing more is affordable. Deterministic: the
// randomness lives in a state the caller seeds.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "sim/unit/skill.hpp"
#include "sim/roster/stock_design.hpp"

namespace sim {

struct Mission;

namespace career::missions {

// Every stock vehicle with its price in whole credits, cheapest first (equal
// prices in roster order). Built on first use, on whichever thread asks
// first (others wait), then shared read-only.
std::span<const std::pair<StockDesign, std::uint32_t>> roster_prices();

// Up to `count` stock vehicles bought from `budget`, each drawn among the
// three dearest affordable ones (none dearer than `max_each` unless it is 0),
// never the battleship. `rng` advances one SplitMix64 step per vehicle drawn.
std::vector<StockDesign> draw(std::uint32_t budget, std::uint32_t count, std::uint32_t max_each, std::uint64_t& rng);

// The enemy of a career mission for this many players (0 counts as 1): its
// budget and count scaled, drawn from the seed, every vehicle with the
// mission's skill.
std::vector<std::pair<StockDesign, AiSkill>> enemy_force(const Mission& mission, std::uint32_t players,
                                                         std::uint64_t seed);

}  // namespace career::missions

}  // namespace sim
