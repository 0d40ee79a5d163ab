#include "sim/career/starter.hpp"

#include <utility>

#include "sim/core/result.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/roster/builders.hpp"

namespace sim::starter {

namespace {

// Neither starter carries scrap: bins would need the field workshop research.
void without_scrap(Blueprint& d) {
  d.scrap_bins.clear();
  d.scrap = 0.0;
}

}  // namespace

Blueprint recruit() {
  Blueprint d = samples::light_tank();
  // A 5.0 m x 2.6 m box with walls of 20, 30, 20 and 12 mm of steel (right
  // side, front, left side, rear) in place of the sample's hull.
  Blueprint hull("hull");
  const Vec2 corners[] = {{-2.5, -1.3}, {2.5, -1.3}, {2.5, 1.3}, {-2.5, 1.3}};
  const roster::Wall walls[] = {{0.02, roster::steel}, {0.03, roster::steel}, {0.02, roster::steel},
                                {0.012, roster::steel}};
  (void)roster::walled_hull(hull, corners, walls, {});
  d.lines = std::move(hull.lines);
  d.arcs = std::move(hull.arcs);
  d.paints = std::move(hull.paints);
  d.name = "Recruit";
  d.crew = 3;
  if (d.engines.empty()) panic("the light tank sample has no engine");
  d.engines[0].name = "small petrol engine";
  d.engines[0].power = 65000.0;
  d.tracks = {Track{{-2.4, 1.5}, {2.4, 1.5}, 0.3}, Track{{-2.4, -1.5}, {2.4, -1.5}, 0.3}};
  without_scrap(d);
  return d;
}

std::vector<Blueprint> designs() {
  Blueprint hornet = samples::armoured_car();
  hornet.name = "Hornet";
  without_scrap(hornet);
  std::vector<Blueprint> out;
  out.push_back(recruit());
  out.push_back(std::move(hornet));
  return out;
}

}  // namespace sim::starter
