// The zoom a battle opens at: how far the enemy's guns fight from, and a
// view of the display's size that shows an enemy that far off.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "client/drive/opening_zoom.hpp"
#include "sim/career/starter.hpp"
#include "sim/design/samples.hpp"
#include "sim/roster/designs.hpp"
#include "sim/world/world.hpp"

namespace client::opening_zoom {
namespace {

const sim::Vehicle& scout_car() {
  static const sim::Vehicle v = sim::roster::blueprint(sim::StockDesign::ScoutCar).compile_vehicle();
  return v;
}
const sim::Vehicle& casemate() {
  static const sim::Vehicle v = sim::samples::casemate_tank().compile_vehicle();
  return v;
}

struct Enemy {
  const sim::Vehicle* vehicle;
  sim::Brain brain;
  std::uint8_t team = 1;
};

// The Recruit at the origin, unit 0, and the others round it.
sim::World battle(const std::vector<Enemy>& others) {
  sim::World w = sim::World::make(300, 1).value();
  w.add_unit(sim::Unit("You", 0, sim::Brain{sim::Brain::Player{}}, sim::starter::recruit().compile_vehicle(),
                       sim::Pose{{0, 0}, 0}));
  double y = 60;
  for (const Enemy& e : others) {
    w.add_unit(sim::Unit("other", e.team, e.brain, *e.vehicle, sim::Pose{{100, y}, std::numbers::pi}));
    y -= 30;
  }
  return w;
}

sim::Brain hunter(sim::AiSkill s) { return sim::Brain{sim::Brain::Hunter{s}}; }

TEST(OpeningZoom, TheDistanceTheEnemysGunsFightFrom) {
  using enum sim::AiSkill;
  struct Case {
    const char* what;
    std::vector<Enemy> others;
    std::optional<double> distance;
  };
  // A computer commander stands off at 80, 65 or 50 m by its skill (easy to
  // hard); a scout car's 20 mm in its manned turret fires within 45 m at
  // any skill; a player or a gun crew counts as the middle skill.
  const sim::Brain player{sim::Brain::Player{}}, gunner{sim::Brain::Gunner{}};
  const Case cases[] = {
      {"an easy scout car", {{&scout_car(), hunter(Easy)}}, 45.0},
      {"a hard scout car", {{&scout_car(), hunter(Hard)}}, 45.0},
      {"an easy casemate", {{&casemate(), hunter(Easy)}}, 80.0},
      {"a normal casemate", {{&casemate(), hunter(Normal)}}, 65.0},
      {"a hard casemate", {{&casemate(), hunter(Hard)}}, 50.0},
      {"a player's casemate", {{&casemate(), player}}, 65.0},
      {"a casemate's gun crew", {{&casemate(), gunner}}, 65.0},
      {"the farthest of two", {{&scout_car(), hunter(Easy)}, {&casemate(), hunter(Hard)}}, 50.0},
      // No enemy (a team-mate is none): the followed vehicle's own 37 mm
      // in its turret, at the middle skill.
      {"a team-mate only", {{&casemate(), hunter(Easy), 0}}, 65.0},
      {"alone", {}, 65.0},
  };
  for (const Case& c : cases) {
    const sim::World w = battle(c.others);
    EXPECT_EQ(fighting_distance(w, 0), c.distance) << c.what;
  }
  EXPECT_EQ(fighting_distance(battle({}), 1), std::nullopt) << "no such unit";
}

// At both display sizes a vehicle at the distance, in any direction from
// the view's centre, lies whole inside the view, clear of its edge; and the
// view is no wider than it must be: half as close again, it would not.
TEST(OpeningZoom, AnEnemyThatFarOffIsInsideTheView) {
  constexpr double nose = 2.2;  // m from a scout car's centre to its nose: the farthest it reaches
  for (const sim::Vec2 size : {sim::Vec2{1024, 600}, sim::Vec2{1360, 780}, sim::Vec2{780, 1360}})
    for (const double d : {45.0, 65.0, 80.0}) {
      const double ppm = for_distance(size, d);
      const auto inside = [&](double zoom) {
        for (int k = 0; k < 16; ++k) {
          const double a = k * std::numbers::pi / 8;
          const double x = size.x / 2 + std::cos(a) * (d + nose) * zoom, y = size.y / 2 - std::sin(a) * (d + nose) * zoom;
          if (!(x >= 8 && x <= size.x - 8 && y >= 8 && y <= size.y - 8)) return false;
        }
        return true;
      };
      EXPECT_TRUE(inside(ppm)) << size.x << " x " << size.y << " at " << d << " m: " << ppm;
      EXPECT_FALSE(inside(ppm * 1.5)) << size.x << " x " << size.y << " at " << d << " m: " << ppm;
    }
  // Without a distance, and for a near one, the old zoom; the match view's
  // widest for a distance no view holds.
  EXPECT_EQ(for_distance({1360, 780}, std::nullopt), closest);
  EXPECT_EQ(for_distance({1360, 780}, 5.0), closest);
  EXPECT_EQ(for_distance({1360, 780}, 5000.0), 2.0);
  EXPECT_EQ(for_distance({20, 20}, 45.0), 2.0);
}

}  // namespace
}  // namespace client::opening_zoom
