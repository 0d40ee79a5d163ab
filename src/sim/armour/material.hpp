#pragma once
// Armour materials: the physical numbers and colour of what a face is made
// of, and the tables that faces, paint marks and priced regions index by
// position.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "sim/core/describe.hpp"

namespace sim {

// Position of a material in a table; 0 is the empty material. Nothing ties an
// id to one table: an id at or past a table's end names no material of it.
// A wrapper rather than a bare number: it is stored as the bare number, but
// the checksum folds it as a wrapped value (0x0E, then the number).
struct MaterialId {
  std::uint16_t value = 0;  // row of the table

  constexpr MaterialId() = default;
  // From a row number; there is no way back but `value`, so an id never
  // slips into arithmetic or a comparison with a count.
  constexpr MaterialId(std::uint16_t row) : value(row) {}

  static constexpr bool newtype = true;
  static constexpr std::string_view type_name = "MaterialId";
  template <class J = json::Describe>
  static constexpr auto fields() { return J::list(J::field("0", &MaterialId::value)); }

  auto operator<=>(const MaterialId&) const = default;
};

struct Material {
  std::string name;                     // shown to the player; the price list finds a material by it
  double density = 0.0;                 // kg/m³
  double specific_energy = 0.0;         // J/m³ a penetrator spends to push through; shown as GJ/m³
  double ricochet_factor = 0.0;         // tendency to deflect a shell, 1.0 for steel
  double spall_fraction = 0.0;          // 0 to 1: spall a perforation throws off behind the plate
  std::array<std::uint8_t, 3> color{};  // red, green, blue of its painted faces

  static constexpr std::string_view type_name = "Material";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &Material::name),
                      J::field("density", &Material::density),
                      J::field("specific_energy", &Material::specific_energy),
                      J::field("ricochet_factor", &Material::ricochet_factor),
                      J::field("spall_fraction", &Material::spall_fraction),
                      J::field("color", &Material::color));
  }

  bool operator==(const Material&) const = default;
};

struct MaterialTable {
  std::vector<Material> materials;  // index = MaterialId; reads empty, though a design never holds it so

  static constexpr std::string_view type_name = "MaterialTable";
  template <class J = json::Describe>
  static constexpr auto fields() { return J::list(J::field("materials", &MaterialTable::materials)); }

  // The six armour materials every new design starts with: "empty", "steel",
  // "hardened steel", "aluminium", "composite", "wood".
  static MaterialTable standard();

  bool operator==(const MaterialTable&) const = default;
};

TAVROSEL_JSON_DECLARE(MaterialId);
TAVROSEL_JSON_DECLARE(Material);
TAVROSEL_JSON_DECLARE(MaterialTable);

}  // namespace sim
