#pragma once
// The stock design table: one row per stock vehicle with the texts it is
// shown under, its tier of strength and its variant, in roster order
// (ascending tier). Every operation that goes through all stock vehicles
// goes in this order.

#include <array>
#include <cstdint>
#include <string_view>

#include "sim/roster/stock_design.hpp"

namespace sim::roster {

struct Entry {
  std::string_view name;               // display name, and the name of the design built for it
  std::string_view class_name;         // lower case, for battle texts ("Raider 2 (heavy tank)")
  std::string_view slug;               // "enemy-" and the class with hyphens
  std::string_view short_description;  // one line on armament and armour
  std::string_view long_description;   // strengths and weak spots: the hover text of its menu entry
  std::uint32_t tier = 0;              // 1 (weakest) to 7 (the boss vehicle)
  StockDesign design = StockDesign::LightTank;
};

// The eleven rows in roster order.
extern const std::array<Entry, 11> ENTRIES;

// The variant's row, by its declaration index.
const Entry& entry(StockDesign design);

}  // namespace sim::roster
