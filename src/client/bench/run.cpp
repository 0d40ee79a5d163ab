/*
 * Turns a benchmark subject into an outcome: a fired round goes straight to the munition
 * benchmark, while a design is compiled, priced and measured in one batch with the nearest stock
 * designs that the process does not yet remember. A halted run comes back as an empty value from
 * each stage, so no partial result leaves here. Results are tied back to designs by their place in
 * the batch alone: the design comes first and the fresh references follow in the order of `refs`.
 */
#include "client/bench/run.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <memory>
#include <thread>
#include <utility>

#include "client/bench/messages.hpp"
#include "sim/benchmark/findings.hpp"
#include "sim/benchmark/munition.hpp"
#include "sim/benchmark/prepare.hpp"
#include "sim/benchmark/tank_run.hpp"
#include "sim/core/result.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/roster/table.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client::bench {

namespace sb = sim::benchmark;

unsigned run_threads(std::uint64_t threads) {
  std::uint64_t n = threads;
  if (n == 0) n = std::thread::hardware_concurrency();
  // Clamped in 64 bits before the narrowing cast, so a huge value ends as 32 instead of being
  // truncated. The lower bound also covers `hardware_concurrency`, which may return 0.
  return static_cast<unsigned>(std::clamp<std::uint64_t>(n, 1, 32));
}

std::optional<Outcome> run(Subject subject, Level level, sb::Ticker& ticker) {
  if (auto* t = std::get_if<Subject::Tank>(&subject.value)) {
    sb::Cancellable<TankReport> report = tank::benchmark(t->design, level, ticker);
    if (!report) return std::nullopt;
    return Outcome{Outcome::Tank{std::move(*report)}};
  }
  const auto& [round, gun] = std::get<Subject::Munition>(subject.value).fired;
  sb::Cancellable<sb::MunitionReport> report = sb::munition::benchmark(round, gun, level, ticker);
  if (!report) return std::nullopt;
  return Outcome{Outcome::Munition{std::move(*report)}};
}

namespace tank {

std::size_t reference_count(Level level) { return level == Level::Quick ? 2 : 3; }

// For stock prices 90, 100, 130 and 105, a price of 100 and a count of 2, the keys are 10, 0, 30
// and 5 and the result is indices 1 and 3. A short stock gives fewer than `count`.
std::vector<std::size_t> nearest_priced(std::span<const sb::StockEntry> stock, std::string_view name, double price,
                                        std::size_t count) {
  std::vector<std::pair<double, std::size_t>> keyed;
  for (std::size_t i = 0; i < stock.size(); ++i)
    if (sim::roster::entry(stock[i].design).name != name) keyed.emplace_back(std::fabs(stock[i].price - price), i);
  // The total order of doubles, so that a price that is not a number still
  // sorts somewhere fixed; equal keys keep the stock order.
  std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) {
    return std::strong_order(a.first, b.first) < 0;
  });
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < keyed.size() && out.size() < count; ++i) out.push_back(keyed[i].second);
  return out;
}

sb::Cancellable<TankReport> benchmark(const sim::Blueprint& design, Level level, sb::Ticker& ticker) {
  const sim::Vehicle vehicle = design.compile_vehicle();
  double price = 0.0;
  for (const sim::cost::PriceItem& item : vehicle.price().items) price += item.price;

  const unsigned threads = std::clamp(ticker.threads, 1u, 32u);
  const std::shared_ptr<const std::vector<sb::StockEntry>> stock = sb::stock(threads);
  const std::vector<std::size_t> refs = nearest_priced(*stock, vehicle.name, price, reference_count(level));

  // What the memory holds of each reference, looked up under its lock once.
  std::vector<std::optional<TankReport>> known(refs.size());
  {
    const std::vector<sb::Remembered> memory = sb::remembered();
    for (std::size_t i = 0; i < refs.size(); ++i)
      for (const auto& [stock_design, seed, report] : memory)
        if (stock_design == (*stock)[refs[i]].design && seed == bench_seed) {
          known[i] = report;
          break;
        }
  }

  // The design at its level first, then every reference not remembered at
  // the quick level, prepared together and run in one go.
  std::vector<std::pair<const sim::Vehicle*, Level>> items{{&vehicle, level}};
  // The items are plain pointers; the locals `vehicle` and `stock` keep what they point to alive
  // until this function returns.
  for (std::size_t i = 0; i < refs.size(); ++i)
    if (!known[i]) items.emplace_back((*stock)[refs[i]].vehicle.get(), Level::Quick);
  sb::Cancellable<std::vector<sb::Prepared>> prepared =
      sb::Prepared::make_all(items, bench_seed, threads, ticker.halt);
  if (!prepared) return sb::cancelled;
  sb::Cancellable<std::vector<TankReport>> reports = sb::run_prepared(*prepared, ticker);
  if (!reports) return sb::cancelled;
  if (reports->size() != items.size()) sim::panic("a report for every prepared vehicle");

  TankReport report = std::move(reports->front());
  // Walks the batch past the design at 0. If the references are A, B, C and B is remembered, the
  // batch is design, A, C: A is read at 1, B from `known`, C at 2, and the price order survives.
  std::size_t fresh = 1;
  for (std::size_t i = 0; i < refs.size(); ++i) {
    if (known[i]) {
      report.references.push_back(std::move(*known[i]));
      continue;
    }
    TankReport& measured = (*reports)[fresh++];
    // Has to come before the move below, which leaves `measured` without its contents.
    sb::remember((*stock)[refs[i]].design, bench_seed, measured);
    report.references.push_back(std::move(measured));
  }
  // Last, because the findings are drawn from the report with its references attached.
  report.findings = sb::findings(report, vehicle);
  return report;
}

}  // namespace tank

}  // namespace client::bench
