// The fixed practice battle in which the player drives a design: a hulk to
// shoot at, a stationary enemy gunner, steel plates of three thicknesses and
// concrete blocks, on a square of 300 m. Everything is fixed, so the same
// vehicle and seed always give the same world.

#include <numbers>

#include "sim/design/samples.hpp"
#include "sim/world/world.hpp"

namespace sim {

namespace {

constexpr MaterialId concrete{3};  // rows of the fittings material table
constexpr MaterialId steel{4};

struct Block {
  double x, y, length, width, angle;
  MaterialId material;
};

constexpr Block blocks[] = {
    {28, 16, 0.03, 8, 0, steel},
    {34, 16, 0.06, 8, 0, steel},
    {40, 16, 0.12, 8, 0, steel},
    {34, 30, 0.06, 8, 0.9599310885968813, steel},  // 55 degrees
    {20, -12, 4, 4, 0.3, concrete},
    {55, 2, 3, 6, 0, concrete},
    {62, 24, 6, 2, -0.4, concrete},
    {-18, 10, 5, 5, 0.8, concrete},
    {70, -20, 8, 1, 0.2, concrete},
    {78, 14, 2, 7, 0, concrete},
    {92, 30, 7, 2, 0.5, concrete},
};

}  // namespace

World World::proving_ground(Vehicle vehicle, std::uint64_t seed) {
  World w;
  w.half_size = 150.0;
  w.seed = seed;
  w.add_unit(Unit("You", 0, Brain{Brain::Player{}}, std::move(vehicle), Pose{{0.0, 0.0}, 0.0}));
  w.add_unit(Unit("Target hulk", 1, Brain{Brain::Dummy{}}, samples::wedge_tank().compile_vehicle(),
                  Pose{{45.0, -14.0}, 2.6}));
  // The hulk has no able crew; its members stay as they were seated.
  w.units.back().crew = 0;
  w.add_unit(Unit("Enemy casemate", 1, Brain{Brain::Gunner{}}, samples::casemate_tank().compile_vehicle(),
                  Pose{{120.0, 18.0}, std::numbers::pi}));
  for (const Block& b : blocks)
    w.obstacles.push_back(Obstacle::block({b.x, b.y}, b.length, b.width, b.angle, b.material));
  return w;
}

}  // namespace sim
