#pragma once
// The constraint sketch of a drawing (the hull's or a turret design's): its
// constraints and measured dimensions, each list in the order they were added.
//
// Until the sketch model has its own constraint and dimension records, each
// element is kept as the JSON value it was read as, so a design read and
// written again loses none of its sketch. The value tree orders an object's
// members by key, so a rewritten element lists its members alphabetically.

#include <string_view>
#include <tuple>
#include <vector>

#include "sim/describe.hpp"
#include "sim/json.hpp"

namespace sim {

struct Sketch {
  std::vector<json::Value> constraints;  // in the order they were added
  std::vector<json::Value> dimensions;   // in the order they were added

  static constexpr std::string_view type_name = "Sketch";
  static constexpr auto fields() {
    return std::tuple{json::field("constraints", &Sketch::constraints).omit_empty(),
                      json::field("dimensions", &Sketch::dimensions).omit_empty()};
  }

  // A drawing without constraints and dimensions writes no sketch at all.
  bool empty() const { return constraints.empty() && dimensions.empty(); }

  bool operator==(const Sketch&) const = default;
};

TAVROSEL_JSON_DECLARE(Sketch);

}  // namespace sim
