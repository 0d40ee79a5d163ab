// Feeds arbitrary bytes to the munition report readers, as the game reads a
// report back from a benchmark worker and the memory's keyed list from a
// file: a refusal must be a sentence; an accepted report must write and read
// back unchanged, and its text and headline figures must be made without
// fault; an accepted keyed list must write and read back unchanged too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_target.hpp"
#include "sim/benchmark/munition_report.hpp"
#include "sim/benchmark/text.hpp"

namespace fuzz_munition_report {

namespace {

void report(std::string_view text) {
  using sim::benchmark::MunitionReport;
  const sim::Result<MunitionReport> read = MunitionReport::from_json(text);
  if (!read) {
    if (read.error().empty()) __builtin_trap();
    return;
  }
  const std::string written = read->to_json();
  const sim::Result<MunitionReport> back = MunitionReport::from_json(written);
  if (!back || !(*back == *read) || back->to_json() != written) __builtin_trap();
  const std::string markdown = sim::benchmark::text::munition(*read);
  if (!markdown.starts_with("# Munition benchmark: ")) __builtin_trap();
  (void)read->headlines();
  (void)read->mean_shots_to_ko();
}

void keyed(std::string_view text) {
  using sim::benchmark::KeyedReport;
  const sim::Result<std::vector<KeyedReport>> read = sim::benchmark::keyed_reports_from_json(text);
  if (!read) {
    if (read.error().empty()) __builtin_trap();
    return;
  }
  const std::string written = sim::benchmark::keyed_reports_to_json(*read);
  const sim::Result<std::vector<KeyedReport>> back = sim::benchmark::keyed_reports_from_json(written);
  if (!back || !(*back == *read) || sim::benchmark::keyed_reports_to_json(*back) != written) __builtin_trap();
}

}  // namespace

TAVROSEL_FUZZ_TARGET(munition_report) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  report(text);
  keyed(text);
  return 0;
}

}  // namespace fuzz_munition_report
