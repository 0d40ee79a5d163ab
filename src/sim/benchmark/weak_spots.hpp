#pragma once
// The weak-spot search: stretches of what a shooter sees from one bearing
// where hits by one round disable the vehicle clearly more often than
// elsewhere on that side, found by sliding a 0.2 m window across the hits.

#include <span>
#include <vector>

#include "sim/benchmark/resist.hpp"

namespace sim::benchmark {

// At most 12 weak spots, at most one a bearing, over the cells of a report
// with these bearings, ranges and number of rounds.
std::vector<WeakSpot> find_weak_spots(std::span<const ResistCell> cells, std::span<const double> bearings,
                                      std::span<const double> ranges, std::size_t rounds);

}  // namespace sim::benchmark
