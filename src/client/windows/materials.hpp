#pragma once
// The "Materials and paint" window: the design's materials, each with its
// swatch, to paint with; the chosen one's figures against steel; and the
// "Armour materials" window comparing them all. The view model turns the
// material table into rows of text; `pick` is the one request.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sim {
struct Material;
struct MaterialTable;
}  // namespace sim

namespace client::windows {
struct Context;
}

namespace client::windows::materials {

// A material's figures against steel (7850 kg/m³, 4.5 GJ/m³).
struct Figures {
  double resistance = 0.0;   // GJ/m³
  double steel_worth = 0.0;  // mm of steel per 100 mm
  double per_tonne = 0.0;    // times steel, for the same weight
  double glance = 0.0;       // degrees from square-on
  double spall = 0.0;        // %
  double plate = 0.0;        // kg/m² of a 10 mm plate
  double price_kg = 0.0;     // cr/kg
  double price_litre = 0.0;  // cr/litre
  double per_credit = 0.0;   // protection per credit, times steel
};
Figures figures(const sim::Material& material);

struct ListRow {
  std::string name;
  std::array<std::uint8_t, 3> colour{};
  std::string hover;
  bool selected = false;
  bool operator==(const ListRow&) const = default;
};
// One row per material, the empty one first; selected: the paint material
// while the Paint tool is held.
std::vector<ListRow> list_rows(const sim::MaterialTable& table, std::size_t paint, bool painting);

// The paint material's details: none for an empty table; the open space's
// sentence for material 0; else its name and the (label, value) rows.
struct Details {
  std::string name;
  std::optional<std::string> open_space;
  std::vector<std::pair<std::string, std::string>> rows;
};
std::optional<Details> details(const sim::MaterialTable& table, std::size_t paint);

// The comparison table: the header, then one row of texts per material but
// the empty one (the swatch's column is left out of both).
std::array<std::string, 10> compare_header();
std::vector<std::pair<std::array<std::uint8_t, 3>, std::array<std::string, 10>>> compare_rows(
    const sim::MaterialTable& table);

// Paints with material `index` from now on: the Paint tool.
void pick(Context& c, std::size_t index);

// The window's body, and the comparison window while it is open.
void materials_body(Context& c);
void compare_window(Context& c);

}  // namespace client::windows::materials
