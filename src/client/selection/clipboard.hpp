#pragma once
// The designer's own clipboard: one self-contained record of what was
// copied (structure lines and arcs with the paint of the faces they close,
// the sketch items among them, and copies of the parts), all in the hull
// frame, with an anchor that pasting puts at the target. Only a summary of
// it goes to the system clipboard; nothing reads the system clipboard back.
// Copying is EditorState's (editor/copying.cpp); pasting is paste.hpp.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/automation/automation.hpp"
#include "sim/fittings/station.hpp"
#include "sim/design/mount.hpp"
#include "sim/design/sketch.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"

namespace sim {
struct Blueprint;
}

namespace client {

// What rides on one copied mount, in the mount's own frame.
struct Carried {
  std::vector<sim::CrewStation> stations;  // the design's stations on this mount, in design order
  std::vector<sim::AmmoRack> racks;
  std::vector<sim::ScrapBin> scrap_bins;
  std::size_t mount = 0;                   // the mount's index in the design it was copied from

  static Carried of(const sim::Blueprint& design, std::size_t mount);

  bool operator==(const Carried&) const = default;
};

struct Clipboard {
  std::vector<sim::StructLine> lines;                        // ids of the source design
  std::vector<sim::StructArc> arcs;
  std::vector<sim::PaintMark> paints;                        // at most one per face the copied pieces close
  std::vector<sim::Engine> engines;
  std::vector<sim::Track> tracks;
  std::vector<std::pair<sim::Mount, sim::Turret>> mounts;    // the mount (its turret index the source's) and its turret
  std::vector<Carried> carried;                              // one per entry of `mounts`
  std::vector<sim::GunSlot> guns;
  std::vector<sim::FuelTank> tanks;
  std::vector<sim::AmmoRack> racks;                          // standing in the hull
  std::vector<sim::CrewStation> stations;                    // standing in the hull
  std::vector<sim::LoaderArm> arms;
  std::vector<sim::Rail> rails;
  std::vector<sim::Door> doors;
  std::vector<sim::Wheel> wheels;
  std::vector<sim::MedBay> medbays;
  std::vector<sim::ScrapBin> scrap_bins;                     // standing in the hull
  std::vector<sim::Constraint> constraints;                  // naming only copied pieces (or the origin and axes)
  std::vector<sim::Dimension> dimensions;
  sim::Vec2 anchor;                                          // what pasting puts at the target

  // "1 line, 2 ammunition racks"; "nothing" when nothing counted is held.
  std::string summary() const;
  // Every list empty: nothing to paste.
  bool empty() const;

  bool operator==(const Clipboard&) const = default;
};

}  // namespace client
