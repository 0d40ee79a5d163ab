#include "sim/core/json_scan.hpp"

#include <cmath>

#include <fmt/format.h>

namespace sim::json {

void ScanWriter::float_(double v) {
  if (!non_finite && !std::isfinite(v)) non_finite = path();
}

bool ScanWriter::field(std::string_view key) {
  frames_.back().key = key;
  return true;
}

void ScanWriter::push(Frame::Kind k, std::size_t levels) {
  frames_.push_back({k, {}, 0, levels});
  levels_ += levels;
  note();
}

void ScanWriter::pop() {
  levels_ -= frames_.back().levels;
  frames_.pop_back();
}

void ScanWriter::note() {
  if (levels_ > depth) depth = levels_;
}

std::string ScanWriter::path() const {
  std::string out;
  for (const Frame& f : frames_) {
    if (f.kind == Frame::Record) {
      if (!out.empty()) out += '.';
      out += f.key;
    } else {
      out += fmt::format("[{}]", f.index == 0 ? 0 : f.index - 1);
    }
  }
  return out;
}

}  // namespace sim::json
