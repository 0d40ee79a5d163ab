#include "sim/armour/material.hpp"

namespace sim {

MaterialTable MaterialTable::standard() {
  return {{
      // Air: an empty face weighs and stops next to nothing.
      {"empty", 1.2, 0.0, 0.0, 0.0, {0, 0, 0}},
      {"steel", 7850.0, 4.5e9, 1.0, 0.35, {140, 150, 160}},
      {"hardened steel", 7850.0, 6.0e9, 1.1, 0.5, {95, 110, 135}},
      {"aluminium", 2700.0, 1.6e9, 0.8, 0.25, {190, 195, 200}},
      {"composite", 3200.0, 3.8e9, 0.6, 0.1, {170, 140, 90}},
      {"wood", 700.0, 1.2e8, 0.3, 0.05, {140, 100, 60}},
  }};
}

TAVROSEL_JSON_DEFINE(MaterialId);
TAVROSEL_JSON_DEFINE(Material);
TAVROSEL_JSON_DEFINE(MaterialTable);

}  // namespace sim
