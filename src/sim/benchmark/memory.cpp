/*
 * Compiles and prices the stock designs once per process and keeps a mutex-guarded list of their
 * reports. Every read or write of that list here goes through with_memory, while the JSON
 * functions work only on lists passed to them, so a parsed list reaches the memory only through
 * learn.
 */
#include "sim/benchmark/memory.hpp"

#include <array>

#include "sim/benchmark/engine.hpp"
#include "sim/core/json.hpp"
#include "sim/design/design.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/roster/designs.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::benchmark {

namespace {

constexpr std::array<StockDesign, 11> stock_order{
    StockDesign::ScoutCar,   StockDesign::LightTank,  StockDesign::GunCarrier,  StockDesign::Jackal,
    StockDesign::CasemateTank, StockDesign::AssaultGun, StockDesign::MediumTank, StockDesign::MultiTurret,
    StockDesign::HeavyTank,  StockDesign::Tavrosel,   StockDesign::Battleship};

std::vector<StockEntry> build(unsigned threads) {
  // Never more threads than designs: 0 or 1 gives 1, 4 stays 4, 32 becomes 11.
  const unsigned n = threads <= 1 ? 1 : std::min(threads, 11u);
  return par_map(stock_order, n, [](StockDesign d) {
    StockEntry e;
    e.design = d;
    auto vehicle = std::make_shared<const Vehicle>(roster::blueprint(d).compile_vehicle());
    for (const cost::PriceItem& item : vehicle->price().items) e.price += item.price;
    e.vehicle = std::move(vehicle);
    return e;
  });
}

// Runs f with the memory locked; a failure inside marks it broken.
template <class F>
void with_memory(F f) {
  // The lock is held while f runs and the mutex is not recursive, so f must not call remember or
  // remembered. Once broken is set f is skipped, and callers see an empty list or a store without
  // effect.
  ReportMemory& m = cache();
  std::lock_guard lock(m.mutex);
  if (m.broken) return;
  try {
    f(m.entries);
  } catch (...) {
    m.broken = true;
    throw;
  }
}

}  // namespace

std::shared_ptr<const std::vector<StockEntry>> stock(unsigned threads) {
  // Concurrent first callers wait for one build; if it throws, the next call tries again.
  static const std::shared_ptr<const std::vector<StockEntry>> list =
      std::make_shared<const std::vector<StockEntry>>(build(threads));
  return list;
}

ReportMemory& cache() {
  static ReportMemory memory;
  return memory;
}

std::vector<Remembered> remembered() {
  std::vector<Remembered> out;
  with_memory([&](const std::vector<Remembered>& entries) { out = entries; });
  return out;
}

void remember(StockDesign design, std::uint64_t seed, const TankReport& report) {
  with_memory([&](std::vector<Remembered>& entries) {
    // Search and insertion share one lock, so two threads cannot both add the same design and
    // seed.
    for (const Remembered& e : entries)
      if (std::get<0>(e) == design && std::get<1>(e) == seed) return;
    entries.emplace_back(design, seed, report);
  });
}

void learn(std::vector<Remembered> entries) {
  // Locks anew for each entry, so other threads may store in between.
  for (Remembered& e : entries) remember(std::get<0>(e), std::get<1>(e), std::get<2>(e));
}

std::string memory_to_json(const std::vector<Remembered>& entries) { return json::to_string(entries); }

Result<std::vector<Remembered>> memory_from_json(std::string_view text) {
  return json::from_str<std::vector<Remembered>>(text);
}

}  // namespace sim::benchmark

namespace sim {
TAVROSEL_JSON_DEFINE(std::vector<benchmark::Remembered>);
}  // namespace sim
