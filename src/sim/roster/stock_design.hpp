#pragma once
// The eleven stock vehicles that computer-driven opponents drive. A plain
// enumeration held by battle texts, spawn requests, boss escorts and enemy
// forces; its display texts and tiers are the roster table's, its designs
// the roster's builders'. The declaration order is the index every stored
// form and checksum counts by; whatever walks "the roster" walks the table's
// order instead (roster::ENTRIES).

#include <array>
#include <cstdint>
#include <string_view>

namespace sim {

enum class StockDesign : std::uint8_t {
  LightTank,
  GunCarrier,
  CasemateTank,
  ScoutCar,
  Jackal,
  AssaultGun,
  MediumTank,
  HeavyTank,
  MultiTurret,
  Tavrosel,
  Battleship,
};

// Stored and shown by the variant's name, spelled exactly so.
constexpr std::array<std::string_view, 11> names_of(StockDesign) {
  return {"LightTank", "GunCarrier", "CasemateTank", "ScoutCar",  "Jackal",    "AssaultGun",
          "MediumTank", "HeavyTank", "MultiTurret",  "Tavrosel", "Battleship"};
}

}  // namespace sim
