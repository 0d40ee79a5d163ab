#pragma once
// The stock designs the tank benchmark compares a design with, and the
// memory of their reports. Stock designs never change, so their reports are
// kept for the life of the process under the seed they were measured with;
// the memory travels to and from a benchmark worker process as JSON under
// the key "tank_memory".

#include <cstdint>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "sim/benchmark/tank_report.hpp"
#include "sim/core/result.hpp"
#include "sim/roster/stock_design.hpp"

namespace sim {
struct Vehicle;
}  // namespace sim

namespace sim::benchmark {

// One stock design compiled, with its price (credits).
struct StockEntry {
  StockDesign design = StockDesign::LightTank;
  double price = 0.0;
  std::shared_ptr<const Vehicle> vehicle;  // never null
};

// Every stock design in a fixed order (scout car, light tank, gun carrier,
// jackal, casemate tank, assault gun, medium tank, multi-turret, heavy
// tank, Tavrosel, battleship), built once on the first call (on up to 11
// threads) and read-only afterwards; later calls ignore the thread count.
std::shared_ptr<const std::vector<StockEntry>> stock(unsigned threads);

// A remembered report: its design, the seed it was measured with, the report.
using Remembered = std::tuple<StockDesign, std::uint64_t, TankReport>;

// The memory: one mutex round a list in the order of insertion, at most one
// entry per design and seed (the first one stays).
struct ReportMemory {
  std::mutex mutex;
  std::vector<Remembered> entries;
  bool broken = false;  // a failure while it was held: from then on it is not used
};

ReportMemory& cache();
// A copy of every entry, in memory order; empty when the memory is broken.
std::vector<Remembered> remembered();
// Keeps a copy unless the memory holds that design and seed already.
void remember(StockDesign design, std::uint64_t seed, const TankReport& report);
// remember() for each entry, in order.
void learn(std::vector<Remembered> entries);

// The memory's JSON form: an array of [design, seed, report] arrays.
std::string memory_to_json(const std::vector<Remembered>& entries);
Result<std::vector<Remembered>> memory_from_json(std::string_view text);

}  // namespace sim::benchmark

namespace sim {
TAVROSEL_JSON_DECLARE(std::vector<benchmark::Remembered>);
}  // namespace sim
