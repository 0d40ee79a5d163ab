#pragma once
// Prices in credits: of a compiled vehicle line by line, of one round of
// ammunition, of armour by the kilogram, and the texts that show prices,
// budgets and masses. Prices are 64-bit floats, rounded only when shown.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/part.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::cost {

// The kinds of part a priced line counts under, in the order shown.
enum class Group : std::uint8_t {
  Armour,
  Doors,
  Guns,
  TurretDrives,
  Engines,
  RunningGear,
  FuelAndTanks,
  Racks,
  Ammunition,
  Automation,
  Crew,
  Scrap,
};

// "armour", "doors", "guns", "turret drives", ...
std::string_view label(Group group);

struct PriceItem {
  std::optional<Part> part;  // the vehicle part priced; none for hull armour, the tyre compressor, crew and scrap
  std::string name;          // what is priced
  std::string detail;        // the numbers behind the price
  double price = 0.0;        // credits
  Group group = Group::Armour;

  bool operator==(const PriceItem&) const = default;
};

struct PriceBreakdown {
  std::vector<PriceItem> items;    // in pricing order
  std::vector<std::string> notes;  // how something was priced, each a sentence

  // Appends a line with no part; a price of 0 is kept too.
  void add(Group group, std::string_view name, std::string detail, double price);
  // The n dearest lines, dearest first; equal prices keep their order.
  std::vector<const PriceItem*> top(std::size_t n) const;
  // Each group's subtotal, those above 0 only, dearest first; equal ones in group order.
  std::vector<std::pair<Group, double>> by_group() const;
  // The sum of every line in order, from -0 (an empty breakdown totals -0).
  double total() const;

  bool operator==(const PriceBreakdown&) const = default;
};

// A budget test no price that is not a number, or is infinite, can pass.
bool within_budget(double price, std::optional<std::uint32_t> budget);

// ---- Price texts and round prices ----

// Credits per kilogram of a material on the price list, by name with ASCII
// letter case ignored; none for a name not on it (and for "empty").
std::optional<double> material_price(std::string_view name);

// x rounded to a whole number (halves away from zero) with commas between
// groups of three digits: "1,234,567", "-1,235"; NaN shows as "0".
std::string thousands(double x);

// "unlimited", "Medium (40,000 cr)" for a budget class, else "35,000 cr".
std::string budget_text(std::optional<std::uint32_t> budget);

// "0.3 kg" to one decimal below 10 kg, else "1,235 kg".
std::string kg_text(double kg);

struct RoundItem {
  std::string label;
  double price = 0.0;
  bool operator==(const RoundItem&) const = default;
};

// The bill of one round; never holds a line of price 0.
struct RoundPrice {
  std::vector<RoundItem> items;
  double total = 0.0;  // the lines' sum in line order from 0

  // Appends the line unless its price is 0 (a NaN price is added).
  void add(std::string_view label, double price);

  bool operator==(const RoundPrice&) const = default;
};

// Steel, explosive, liner, (with the case: powder and brass), body, fuse, cap,
// liner kind and, for a carrier, each batch with its sub-munitions.
RoundPrice round_price(const ShellDesign& design, bool with_case);

}  // namespace sim::cost
