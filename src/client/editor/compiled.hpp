#pragma once
// Everything the designer derives from the design being edited, built anew
// after every change: the compiled vehicle with its design problems, the
// painted faces ready to draw, the shapes of the turret designs, the snap
// points of every scope and the figures the windows show. Nothing in it is
// changed in place but the vehicle's name, which a rename sets (a rename is
// no change of the design); the editor replaces it whole.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/geom/arrangement.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
struct Blueprint;
}

namespace client {

// A painted piece of a face, painted in its material's colour.
struct Fill {
  sim::MaterialId material;  // never 0
  sim::Quad quad;

  bool operator==(const Fill&) const = default;
};

struct Compiled {
  sim::Vehicle vehicle;                    // with its design problems and warnings
  std::optional<sim::Vec2> centre;         // of the whole vehicle ready for battle, hull frame; none without armour
  std::optional<double> power_per_tonne;   // kW per tonne, when the mass is above 0
  std::optional<double> ground_pressure;   // kPa, with at least one track or wheel
  std::size_t line_count = 0;              // of the design's hull
  std::size_t arc_count = 0;
  std::size_t face_count = 0;              // hull faces without the outside
  std::size_t painted_faces = 0;           // hull faces with a material
  double mass = 0.0;                       // kg
  std::size_t engine_count = 0;
  std::size_t track_count = 0;
  double power_kw = 0.0;                   // sum of the engines' power
  double top_speed_kmh = 0.0;
  std::vector<Fill> hull_fills;
  std::vector<std::vector<Fill>> mount_fills;     // per compiled mount: its turret's fills, turret frame
  std::vector<sim::Vec2> hull_snaps;              // hull frame
  std::vector<std::vector<sim::Vec2>> turret_snaps;  // per turret design, its own frame
  std::vector<sim::Hull> turret_hulls;            // per turret design, its own frame

  // Never fails: a design with problems compiles to a vehicle that lists them.
  static Compiled build(const sim::Blueprint& design);
};

// The painted faces of a shape as fill quads, and how many faces are painted.
std::pair<std::vector<Fill>, std::size_t> fills_of(const sim::Hull& hull);

}  // namespace client
