/*
 * Turns the stack of open frames into a path like a.b[2] to locate a non-finite number.
 */
#include "sim/core/json_scan.hpp"

#include <cmath>

#include <fmt/format.h>

namespace sim::json {

bool PathWriter::field(std::string_view key) {
  // Needs at least one open frame.
  frames_.back().key = key;
  return true;
}

std::string PathWriter::path() const {
  std::string out;
  for (const Frame& f : frames_) {
    if (f.kind == Frame::Record) {
      if (!out.empty()) out += '.';
      out += f.key;
    } else {
      // Index 3 prints [2]; 0 stays [0] instead of dropping below zero.
      out += fmt::format("[{}]", f.index == 0 ? 0 : f.index - 1);
    }
  }
  return out;
}

void ScanWriter::float_(double v) {
  // Once set, later NaNs or infinities neither replace it nor build a path.
  if (!non_finite && !std::isfinite(v)) non_finite = path();
}

}  // namespace sim::json
