#pragma once
// The ready-made designs of the designer's Samples menu. Loading one is an
// ordinary, undoable commit (EditorState::load_sample).

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include <variant>
#include <vector>

#include "sim/roster/stock_design.hpp"

namespace sim {
struct Blueprint;
}

namespace client {

// A sample of the menu: one of the twelve plain designs, or a stock enemy
// design of the roster. `Sample::Plate` and the other plain names stand for
// the plain variants.
struct Sample {
  enum class Plain : std::uint8_t {
    Plate,
    BoxHull,
    WedgeTank,
    CasemateTank,
    TwinGunCarrier,
    ArmLoadedCasemate,
    RailCasemate,
    CompartmentedCasemate,
    ArmouredCar,
    WheeledCarrier,
    HalfTrack,
    CasemateWithMedBay,
  };
  static constexpr Plain Plate = Plain::Plate;
  static constexpr Plain BoxHull = Plain::BoxHull;
  static constexpr Plain WedgeTank = Plain::WedgeTank;
  static constexpr Plain CasemateTank = Plain::CasemateTank;
  static constexpr Plain TwinGunCarrier = Plain::TwinGunCarrier;
  static constexpr Plain ArmLoadedCasemate = Plain::ArmLoadedCasemate;
  static constexpr Plain RailCasemate = Plain::RailCasemate;
  static constexpr Plain CompartmentedCasemate = Plain::CompartmentedCasemate;
  static constexpr Plain ArmouredCar = Plain::ArmouredCar;
  static constexpr Plain WheeledCarrier = Plain::WheeledCarrier;
  static constexpr Plain HalfTrack = Plain::HalfTrack;
  static constexpr Plain CasemateWithMedBay = Plain::CasemateWithMedBay;

  std::variant<Plain, sim::StockDesign> value;

  constexpr Sample(Plain plain) : value(plain) {}
  constexpr Sample(sim::StockDesign stock) : value(stock) {}

  bool operator==(const Sample&) const = default;
};

// The plain samples in menu order.
inline constexpr std::array<Sample, 12> plain_samples = {
    Sample::Plate,          Sample::BoxHull,           Sample::WedgeTank,    Sample::CasemateTank,
    Sample::TwinGunCarrier, Sample::ArmLoadedCasemate, Sample::RailCasemate, Sample::CompartmentedCasemate,
    Sample::ArmouredCar,    Sample::WheeledCarrier,    Sample::HalfTrack,    Sample::CasemateWithMedBay,
};

// The whole menu: the plain samples, then one entry per stock design in the
// roster's order.
std::vector<Sample> menu_samples();

// What the menu shows: "Plate (100 mm steel)", ..., "Enemy: {} (tier {})".
std::string label(Sample sample);
// What the status line names once it is loaded: a plain sample's label, a
// stock design's display name alone.
std::string sample_name(Sample sample);
// The design of the sample, number for number the same on every call:
// built once a run (the first call builds it, or waits for the thread
// building it), then copied.
sim::Blueprint blueprint(Sample sample);
// Builds every sample of the menu not built yet, in menu order, until
// `stop`: the game does it on a thread of its own as it starts, so that no
// frame that loads a sample builds it.
void build_menu_samples(const std::atomic<bool>& stop);

}  // namespace client
