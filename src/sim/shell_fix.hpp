#pragma once
// What the automatic fixes of a shell design work with: summaries of a
// carrier's batches, from which a fix records the values before and after it
// and names the batches in its description, and the count scaling with which
// smaller payloads are tried.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sim/shell_model.hpp"

namespace sim::shell_fix {

// Each batch's count as stored: a mirrored batch is not doubled.
std::vector<std::uint32_t> batch_counts(std::span<const Batch> batches);
std::vector<std::string> batch_shell_names(std::span<const Batch> batches);
std::vector<double> batch_throw_speeds(std::span<const Batch> batches);

// Each count times the factor, rounded down; a batch keeps at least one
// sub-munition and never gains any. A NaN factor gives 1 everywhere.
std::vector<std::uint32_t> scaled_counts(std::span<const std::uint32_t> counts, double factor);

}  // namespace sim::shell_fix
