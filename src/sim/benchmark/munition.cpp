/*
 * Measures a round beside its stock references and returns one report with theirs nested in it.
 * The entries are listed with the round first, looked up in the memory, and only the unknown ones
 * are prepared and measured together in one run. Recalled and new reports are then merged back in
 * entry order, which the final step relies on to tell the round from its references.
 */
#include "sim/benchmark/munition.hpp"

#include <cmath>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "sim/benchmark/munition_memory.hpp"
#include "sim/benchmark/munition_prepare.hpp"
#include "sim/benchmark/munition_run.hpp"
#include "sim/benchmark/panel.hpp"
#include "sim/core/format.hpp"
#include "sim/core/json.hpp"
#include "sim/design/mount.hpp"
#include "sim/shell/shell_model.hpp"

namespace sim::benchmark::munition {

namespace {

// Calibres are in metres, so the limit is half a millimetre: 0.0750 and 0.0754 match, 0.0750 and
// 0.0756 do not.
bool same_calibre(double a, double b) { return std::fabs(a - b) < 0.0005; }

std::string millimetres(double metres) { return fixed(metres * 1000.0, 0); }

// One measuring entry of a call.
struct MeasuringEntry {
  ShellDesign design;
  Gun gun;
  Level level = Level::Quick;
};

}  // namespace

Gun chosen_gun(const ShellDesign& round, const Gun& gun) {
  // The small allowance keeps a charge that exactly fills the chamber from being refused over
  // floating-point rounding.
  const bool fits = same_calibre(gun.caliber, round.caliber) &&
                    round.charge_calibres <= shell_model::chamber_calibres(gun.caliber, gun.breech_length) + 1e-9;
  return fits ? gun : Gun::standard(round.caliber);
}

std::vector<ShellDesign> reference_rounds(const ShellDesign& round) {
  const std::vector<ShellDesign> stock = shell_model::stock_rounds();
  const double c = round.caliber;
  double calibre = c;
  bool any = false;
  for (const ShellDesign& s : stock) any = any || same_calibre(s.caliber, c);
  if (!any && !stock.empty()) {
    calibre = stock[0].caliber;
    // The strict comparison lets the earlier stock round win a tie. With stock calibres of 50, 75
    // and 88 mm, an 80 mm round gets 75, being 5 mm away against 8.
    for (const ShellDesign& s : stock)
      if (std::fabs(s.caliber - c) < std::fabs(calibre - c)) calibre = s.caliber;
  }
  std::vector<ShellDesign> out;
  for (const ShellDesign& s : stock) {
    if (out.size() == 4) break;
    // A stock round under test is not compared with itself, and skipping it does not use up one of
    // the four places.
    if (same_calibre(s.caliber, calibre) && !(s == round)) out.push_back(s);
  }
  return out;
}

std::string memory_key(const ShellDesign& design, const Gun& gun, Level level, std::uint64_t seed) {
  return fmt::format("{}|{}|{}|{}", json::to_text(design), json::to_text(gun), level_name(level), seed);
}

Cancellable<MunitionReport> benchmark(const ShellDesign& round, const Gun& gun, Level level, Ticker& ticker) {
  const Halt& halt = ticker.halt;

  // 1-3. The entries: the round, then its references from standard guns.
  std::vector<MeasuringEntry> entries{{round, chosen_gun(round, gun), level}};
  const std::vector<ShellDesign> references = reference_rounds(round);
  for (const ShellDesign& r : references) entries.push_back({r, Gun::standard(r.caliber), Level::Quick});

  // 4. What is remembered.
  std::vector<std::string> keys;
  // Runs parallel to entries and keys: the same index means the same entry in all three, and an
  // empty optional marks one still to be measured.
  std::vector<std::optional<MunitionReport>> known;
  for (const MeasuringEntry& e : entries) {
    keys.push_back(memory_key(e.design, e.gun, e.level, munition_seed));
    known.push_back(recall(keys.back()));
  }

  // 5-6. The panel, and every entry to measure prepared.
  const unsigned threads = ticker.threads;
  const auto panel =
      std::make_shared<const Panel>(Panel::make(panel_on(threads), munition_seed, threads));
  std::vector<Prepared> prepared;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (known[i]) continue;
    Cancellable<Prepared> p =
        Prepared::make(entries[i].design, entries[i].gun, entries[i].level, munition_seed, panel, halt);
    // Nothing has been stored by this point, nor at the return after the run, so a halted call
    // leaves the memory as it was.
    if (!p) return cancelled;
    prepared.push_back(std::move(*p));
  }

  // 7. One run for all of them.
  Cancellable<std::vector<MunitionReport>> measured = run_prepared(prepared, ticker);
  if (!measured) return cancelled;

  // 8. Remembered and measured reports in entry order; the new ones kept.
  std::vector<MunitionReport> reports;
  std::size_t next = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (known[i]) {
      reports.push_back(std::move(*known[i]));
      continue;
    }
    // The measured list has no gaps for recalled entries, hence its own counter. If entries 1 and
    // 3 of five were recalled, results 0, 1 and 2 belong to entries 0, 2 and 4.
    MunitionReport& r = (*measured)[next++];
    // Must precede the move below, which empties r; the report is stored before any references are
    // attached to it.
    remember(keys[i], r);
    reports.push_back(std::move(r));
  }

  // 9-10. The references under the round's report, and what they are.
  MunitionReport result = std::move(reports[0]);
  result.references.clear();
  bool all_same = true;
  for (std::size_t i = 1; i < reports.size(); ++i) {
    MunitionReport& r = reports[i];
    // Keeps the nesting one level deep: a reference carries no references or note of its own.
    r.references.clear();
    r.reference_note.clear();
    all_same = all_same && same_calibre(entries[i].design.caliber, round.caliber);
    result.references.push_back(std::move(r));
  }
  // Tested first because all_same is also true with no references, and the last branch reads
  // references[0].
  if (references.empty())
    result.reference_note = "no stock round to compare with";
  else if (all_same)
    result.reference_note =
        fmt::format("the stock {} mm rounds, fired from the same gun, quick level", millimetres(round.caliber));
  else
    result.reference_note =
        fmt::format("no stock round of {} mm: the stock {} mm rounds from a standard gun of theirs, quick level",
                    millimetres(round.caliber), millimetres(references[0].caliber));
  return result;
}

}  // namespace sim::benchmark::munition
