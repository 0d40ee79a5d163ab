#include "sim/fittings/fittings.hpp"

namespace sim::fittings {

MaterialTable table() {
  return {{
      {"empty", 1.2, 0.0, 0.0, 0.0, {0, 0, 0}},
      {"track", 2500.0, 2.5e8, 0.25, 0.1, {70, 72, 78}},
      {"machinery", 1800.0, 3.0e8, 0.1, 0.2, {150, 110, 60}},
      {"concrete", 2400.0, 3.5e8, 0.4, 0.3, {120, 118, 110}},
      // The standard armour table's steel, value for value, so a plate reads
      // the same whichever table it came from.
      {"steel", 7850.0, 4.5e9, 1.0, 0.35, {140, 150, 160}},
      {"fuel tank", 900.0, 1.2e8, 0.1, 0.05, {180, 150, 50}},
      {"ammunition", 3000.0, 5.0e8, 0.15, 0.2, {170, 80, 55}},
      {"rubber", 600.0, 4.0e7, 0.05, 0.0, {40, 40, 42}},
      {"wheel rim", 2500.0, 5.0e8, 0.3, 0.2, {110, 112, 118}},
      {"med bay", 800.0, 1.5e8, 0.1, 0.1, {205, 210, 200}},
      {"scrap", 1500.0, 8.0e8, 0.3, 0.25, {125, 110, 95}},
  }};
}

}  // namespace sim::fittings
