#include "sim/shell_fix.hpp"

#include <algorithm>
#include <cmath>

namespace sim::shell_fix {

std::vector<std::uint32_t> batch_counts(std::span<const Batch> batches) {
  std::vector<std::uint32_t> out;
  out.reserve(batches.size());
  for (const Batch& b : batches) out.push_back(b.count);
  return out;
}

std::vector<std::string> batch_shell_names(std::span<const Batch> batches) {
  std::vector<std::string> out;
  out.reserve(batches.size());
  for (const Batch& b : batches) out.push_back(b.shell.name);
  return out;
}

std::vector<double> batch_throw_speeds(std::span<const Batch> batches) {
  std::vector<double> out;
  out.reserve(batches.size());
  for (const Batch& b : batches) out.push_back(b.throw_speed);
  return out;
}

std::vector<std::uint32_t> scaled_counts(std::span<const std::uint32_t> counts, double factor) {
  constexpr double u32_max = 4294967295.0;
  std::vector<std::uint32_t> out;
  out.reserve(counts.size());
  for (const std::uint32_t c : counts) {
    const double x = std::floor(static_cast<double>(c) * factor);
    // NaN fails both tests and becomes 0, like a factor of 0.
    const std::uint32_t cut = x > 0.0 ? static_cast<std::uint32_t>(std::min(x, u32_max)) : 0;
    out.push_back(cut == 0 ? 1 : std::min(cut, std::max(c, std::uint32_t{1})));
  }
  return out;
}

}  // namespace sim::shell_fix
