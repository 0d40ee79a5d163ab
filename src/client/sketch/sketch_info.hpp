#pragma once
// What the sketch panel and the canvas show of the scope being edited, built
// once per design revision and scope (EditorState::sketch_info).

#include <vector>

#include "client/sketch/analysis.hpp"
#include "sim/core/result.hpp"

namespace client {

// The sketch of the scope being edited as the panel and the canvas show it:
// its analysis, each dimension's value (or why none) and each parameter's.
struct SketchInfo {
  sketch::Analysis analysis;
  std::vector<sim::Result<double>> dimension_results;
  std::vector<sim::Result<double>> parameter_results;
};

}  // namespace client
