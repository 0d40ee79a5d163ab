/*
 * Translates between a selected fitting and the general pick, and counts a fitting kind's entries
 * in a blueprint. Both conversions go name by name, because the numbering differs: a cast would
 * turn the fitting Engine (0) into the pick Gun (0). The functions keep no state, and a new
 * fitting kind needs a case in all three switches.
 */
#include "client/selection/picked.hpp"

#include "sim/design/design.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"

namespace client {

// The index passes through unchecked. The ten cases mirror those of fitting_of, so converting the
// result's kind back gives the same fitting kind.
Picked picked_of(FittingKind kind, std::size_t index) {
  switch (kind) {
    case FittingKind::Engine: return Picked::of(Picked::Kind::Engine, index);
    case FittingKind::Track: return Picked::of(Picked::Kind::Track, index);
    case FittingKind::Tank: return Picked::of(Picked::Kind::Tank, index);
    case FittingKind::Rack: return Picked::of(Picked::Kind::Rack, index);
    case FittingKind::Arm: return Picked::of(Picked::Kind::Arm, index);
    case FittingKind::Rail: return Picked::of(Picked::Kind::Rail, index);
    case FittingKind::Wheel: return Picked::of(Picked::Kind::Wheel, index);
    case FittingKind::Door: return Picked::of(Picked::Kind::Door, index);
    case FittingKind::MedBay: return Picked::of(Picked::Kind::MedBay, index);
    case FittingKind::ScrapBin: return Picked::of(Picked::Kind::ScrapBin, index);
  }
  // Reached only by a value outside the enumerators; the switch has no default, which lets a
  // compiler warn about a missing case.
  return Picked::of(Picked::Kind::Engine, index);
}

std::optional<FittingKind> fitting_of(Picked::Kind kind) {
  switch (kind) {
    case Picked::Kind::Engine: return FittingKind::Engine;
    case Picked::Kind::Track: return FittingKind::Track;
    case Picked::Kind::Tank: return FittingKind::Tank;
    case Picked::Kind::Rack: return FittingKind::Rack;
    case Picked::Kind::Arm: return FittingKind::Arm;
    case Picked::Kind::Rail: return FittingKind::Rail;
    case Picked::Kind::Wheel: return FittingKind::Wheel;
    case Picked::Kind::Door: return FittingKind::Door;
    case Picked::Kind::MedBay: return FittingKind::MedBay;
    case Picked::Kind::ScrapBin: return FittingKind::ScrapBin;
    // Spelled out rather than left to a default, so that a new pick kind has to be sorted here on
    // purpose.
    case Picked::Kind::Gun:
    case Picked::Kind::Mount:
    case Picked::Kind::Station: return std::nullopt;
  }
  return std::nullopt;
}

// Valid indices for the kind run from 0 to one below this count; an empty list has none.
std::size_t fitting_count(const sim::Blueprint& d, FittingKind kind) {
  switch (kind) {
    case FittingKind::Engine: return d.engines.size();
    case FittingKind::Track: return d.tracks.size();
    case FittingKind::Tank: return d.tanks.size();
    case FittingKind::Rack: return d.racks.size();
    case FittingKind::Arm: return d.arms.size();
    case FittingKind::Rail: return d.rails.size();
    case FittingKind::Wheel: return d.wheels.size();
    case FittingKind::Door: return d.doors.size();
    case FittingKind::MedBay: return d.medbays.size();
    case FittingKind::ScrapBin: return d.scrap_bins.size();
  }
  return 0;
}

}  // namespace client
