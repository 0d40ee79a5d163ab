#pragma once
// The ready-made designs of the designer's Samples menu. Loading one is an
// ordinary, undoable commit (EditorState::load_sample).

#include <array>
#include <cstdint>
#include <string_view>

namespace sim {
struct Blueprint;
}

namespace client {

// The plain samples in menu order. (The stock enemy designs join the menu
// with the roster.)
enum class Sample : std::uint8_t {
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

inline constexpr std::array<Sample, 12> plain_samples = {
    Sample::Plate,       Sample::BoxHull,           Sample::WedgeTank,    Sample::CasemateTank,
    Sample::TwinGunCarrier, Sample::ArmLoadedCasemate, Sample::RailCasemate, Sample::CompartmentedCasemate,
    Sample::ArmouredCar, Sample::WheeledCarrier,    Sample::HalfTrack,    Sample::CasemateWithMedBay,
};

// What the menu shows ("Plate (100 mm steel)", ...).
std::string_view label(Sample sample);
// The design of the sample, number for number the same on every call.
sim::Blueprint blueprint(Sample sample);

}  // namespace client
