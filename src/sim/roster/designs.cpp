/*
 * Builds the stock vehicles as complete Blueprints. blueprint() picks a builder by variant; seven
 * stand here, and the other designs come from the samples and the boss module. A builder takes its
 * name from the table, walls the hull, mounts the guns, adds drive, fuel, racks and stations, then
 * moves the design through finish(). Guns must be mounted before roster_shells_for reads
 * d.turrets, and the crew set before finish() seats it. Racks refer to rounds by name and gunners
 * to turrets by mount order, so renaming a round or reordering mounts means changing those too.
 */
#include "sim/roster/designs.hpp"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "sim/compiler/autoloader.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/roster/boss.hpp"
#include "sim/roster/builders.hpp"
#include "sim/roster/parts.hpp"
#include "sim/roster/rounds.hpp"
#include "sim/roster/table.hpp"
#include "sim/shell/shell_model.hpp"

namespace sim::roster {

namespace {

// A six-sided hull: a box with a chamfered nose. Edges 0 right side, 1 right
// cheek, 2 front, 3 left cheek, 4 left side, 5 rear.
std::vector<Vec2> chamfered(double rear, double cheek, double front, double nose_half, double half_width) {
  // Corners run anticlockwise with +x forward and +y left, so edge n starts at corner n and edge 5
  // closes the outline. Wall lists and port edge numbers count by this order; reordering the
  // corners would move armour and ports to other sides.
  return {{-rear, -half_width}, {cheek, -half_width}, {front, -nose_half},
          {front, nose_half},   {cheek, half_width},  {-rear, half_width}};
}

// Walls of the six edges, each in millimetres of its material.
std::vector<Wall> walls_mm(std::initializer_list<std::pair<double, MaterialId>> walls) {
  std::vector<Wall> out;
  // List order is kept, so the first wall goes to edge 0. Design lengths are in metres: 45 mm
  // becomes 0.045.
  for (const auto& [mm, material] : walls) out.push_back({mm / 1000.0, material});
  return out;
}

void hull(Blueprint& d, const std::vector<Vec2>& outline, const std::vector<Wall>& walls,
          const std::vector<Port>& ports) {
  (void)walled_hull(d, outline, walls, ports);
}

// A plate drawn as a thin rectangle, painted steel at its middle.
void skirt(Blueprint& d, Vec2 from, Vec2 to, Vec2 mark) {
  // The mark has to lie inside this thin rectangle for the paint to land on the plate: with y from
  // 2.22 to 2.23 it is 2.225, which leaves 5 mm either way.
  d.add_rect(from.x, from.y, to.x, to.y);
  d.paints.push_back({mark, steel});
}

void engine(Blueprint& d, std::string name, Vec2 pos, double kw) {
  // Power comes in as kilowatts and is stored in watts: 60.0 becomes 60000.
  d.engines.push_back(Engine{std::move(name), pos, 0.0, kw * 1000.0});
}

// A run of track on each side, the left (+y) one first.
void track_pair(Blueprint& d, double x0, double x1, double y, double width) {
  // y is the middle of the run. On the medium tank, 1.92 with a width of 0.5 covers 1.67 to 2.17,
  // clear of the hull side at 1.65 and of the skirt at 2.22.
  d.tracks.push_back(Track{{x0, y}, {x1, y}, width});
  d.tracks.push_back(Track{{x0, -y}, {x1, -y}, width});
}

void tank(Blueprint& d, std::string name, Vec2 pos, double length, double width) {
  d.tanks.push_back(FuelTank{std::move(name), pos, 0.0, length, width});
}

// "tank 1" to "tank 4" at the given places.
void numbered_tanks(Blueprint& d, std::initializer_list<Vec2> places, double length, double width) {
  // Numbering starts again at 1 on each call, so a second call for the same design would repeat
  // the names.
  int n = 1;
  for (const Vec2 at : places) tank(d, fmt::format("tank {}", n++), at, length, width);
}

void crew(Blueprint& d, std::initializer_list<CrewStation> stations) {
  // The head count comes from the same list as the stations, so the two agree. Both are
  // overwritten, not added to: the whole crew must be given in one call.
  d.crew = static_cast<std::uint32_t>(stations.size());
  d.stations = stations;
}

// The finishing steps: gunners and loaders seated in their turrets (in every
// turret, or only those that turn through half a circle), then ready racks
// beside the autoloaded guns that have none within reach.
Blueprint finish(Blueprint d, bool every_turret, bool ready_racks) {
  // Turrets are crewed before the ready racks go in, so the racks are fitted to a design that
  // already has its seats. The three builders that mount an Autoloader feed (medium tank,
  // multi-turret, tavrosel) ask for ready racks; the others pass false.
  d = contents::crewed_turrets(std::move(d), every_turret);
  if (ready_racks) d = autoloader::with_ready_racks(std::move(d));
  return d;
}

Blueprint scout_car() {
  Blueprint d(std::string(entry(StockDesign::ScoutCar).name));
  // Written out corner by corner, but the same shape and order as chamfered(2.1, 1.5, 2.2, 0.55,
  // 1.0), so the walls read as usual: 14 mm sides, 16 mm cheeks and front, 10 mm rear.
  hull(d, {{-2.1, -1.0}, {1.5, -1.0}, {2.2, -0.55}, {2.2, 0.55}, {1.5, 1.0}, {-2.1, 1.0}},
       walls_mm({{14, steel}, {16, steel}, {16, steel}, {16, steel}, {14, steel}, {10, steel}}), {});
  // The pivot lies 0.42 m ahead of the nose: the turret stands proud of the hull.
  mount(d, "turret", 2.62, 0.0, 0.0,
        mantlet("cannon turret", {slot(cannon_20mm()), slot(machine_gun(), {0.08, 0.13})}, 0.3, 0.34, 60.0, steel,
                2.0));
  engine(d, "petrol engine", {-1.3, 0.0}, 60.0);
  track_pair(d, -2.0, 2.0, 1.22, 0.4);
  tank(d, "fuel tank", {-1.35, 0.68}, 0.6, 0.3);
  // Its cannon fires the stock 20 mm shot from a short case (1.7 calibres
  // of charge, not 4.5): about 480 m/s, cutting some 12.5 mm of steel at
  // the muzzle and less beyond. With the stock round's 31.8 mm it went
  // through both of a new career's starters at street range (the Recruit's
  // 30 mm front, the Hornet's 12 mm anywhere), and the first mission was
  // lost to it two times in three.
  ShellDesign short_ap = shell_model::stock_round("20 mm AP").value();
  // short_ap is a copy, so the stock round keeps its own name and charge. The rack below asks for
  // the same scout_round constant, which keeps shell and rack in step.
  short_ap.name = std::string(scout_round);
  short_ap.charge_calibres = 1.7;
  d.shells.push_back(std::move(short_ap));
  // 300 rounds make thirty of the cannon's clips of ten.
  d.racks.push_back(rack("20 mm rack", {0.3, -0.72}, 0.3, 0.3, {{std::string(scout_round), 300}}));
  d.racks.push_back(rack("belt box", {0.85, -0.75}, 0.2, 0.2, {{"7.92 mm ball", 1500}}));
  crew(d, {station(driver(), {1.35, 0.45}), station(gunner(0), {1.75, -0.2}), station(commander(), {-0.32, -0.47})});
  d.scrap = 80.0;
  samples::stow_scrap(d, -1.95, -0.8, 0.3);
  return finish(std::move(d), false, false);
}

Blueprint jackal() {
  Blueprint d(std::string(entry(StockDesign::Jackal).name));
  // The port's point lies on the edge it names: x = 3.0 is the front, edge 2. If the outline
  // changes, the port must move with it.
  hull(d, chamfered(3.0, 1.9, 3.0, 0.95, 1.4),
       walls_mm({{20, steel}, {35, hardened}, {45, hardened}, {35, hardened}, {20, steel}, {15, steel}}),
       {{{3.0, 0.0}, 2, 0.64}});
  mount(d, "main gun", 2.3, 0.0, 0.0,
        mantlet("gun mantlet", {slot(gun_75mm(Feed{}))}, 0.5, 0.6, 55.0, steel, 2.5));
  engine(d, "diesel", {-2.0, 0.0}, 105.0);
  track_pair(d, -2.9, 2.9, 1.65, 0.45);
  tank(d, "left tank", {-2.0, 0.88}, 0.8, 0.3);
  tank(d, "right tank", {-2.0, -0.88}, 0.8, 0.3);
  // d.shells is left alone because 75 mm is not a calibre of the roster's own round list;
  // roster_shells_for would return nothing for this gun. These names are stock rounds.
  d.racks.push_back(rack("rack", {0.6, -0.97}, 0.7, 0.6, {{"75 mm AP", 24}, {"75 mm APHE", 8}, {"75 mm HE", 12}}));
  // Feed{} means loading by hand, so the gun needs a loader station. Builders whose main gun is
  // autoloaded or clip-fed list none.
  crew(d, {station(driver(), {1.75, 0.75}), station(gunner(0), {0.88, 0.54}), station(loader(0, 0), {1.28, -0.47})});
  d.scrap = 120.0;
  samples::stow_scrap(d, -2.75, -1.15, 0.4);
  return finish(std::move(d), false, false);
}

Blueprint assault_gun() {
  Blueprint d(std::string(entry(StockDesign::AssaultGun).name));
  hull(d, chamfered(3.3, 1.8, 3.3, 1.0, 1.6),
       walls_mm({{30, steel}, {70, steel}, {75, hardened}, {70, steel}, {30, steel}, {20, steel}}),
       {{{3.3, 0.0}, 2, 0.72}});
  mount(d, "main gun", 2.45, 0.0, 0.0,
        mantlet("gun mantlet", {slot(Gun{0.105, 3.2, 0.55, 0.45, Feed{}})}, 0.55, 0.72, 55.0, steel, 4.0));
  // Must follow the mount, since it reads the turrets. The one 105 mm gun yields "105 mm AP" and
  // "105 mm HE", the names the racks below ask for. The assignment replaces the list, so a round
  // added earlier would be lost.
  d.shells = roster_shells_for(d.turrets);
  engine(d, "diesel", {-2.3, 0.0}, 100.0);
  track_pair(d, -3.2, 3.1, 1.88, 0.5);
  tank(d, "left tank", {-2.3, 0.98}, 0.9, 0.3);
  tank(d, "right tank", {-2.3, -0.98}, 0.9, 0.3);
  for (const auto& [side, y] : {std::pair{"left", 1.18}, std::pair{"right", -1.18}})
    d.racks.push_back(rack(fmt::format("{} rack", side), {0.2, y}, 0.9, 0.5, {{"105 mm AP", 8}, {"105 mm HE", 6}}));
  crew(d, {station(driver(), {2.0, 0.9}), station(gunner(0), {0.96, 1.13}), station(loader(0, 0), {1.12, -1.14}),
           station(commander(), {0.1, -0.4})});
  d.scrap = 200.0;
  samples::stow_scrap(d, -2.95, -1.4, 0.3);
  return finish(std::move(d), false, false);
}

Blueprint heavy_tank() {
  Blueprint d(std::string(entry(StockDesign::HeavyTank).name));
  hull(d, chamfered(3.8, 1.9, 3.8, 1.0, 1.8),
       walls_mm({{60, steel}, {100, hardened}, {110, hardened}, {100, hardened}, {60, steel}, {40, steel}}),
       {{{3.8, 0.0}, 2, 0.8}});
  skirt(d, {-3.4, 2.5}, {3.2, 2.51}, {-0.1, 2.505});
  skirt(d, {-3.4, -2.51}, {3.2, -2.5}, {-0.1, -2.505});
  // The mantlet's thickness is the difference of its two radii: 0.7 less 0.5 is the 200 mm the
  // table advertises.
  mount(d, "main gun", 2.95, 0.0, 0.0,
        mantlet("gun mantlet", {slot(gun_88mm()), slot(machine_gun(), {0.1, 0.14})}, 0.5, 0.7, 60.0, hardened, 6.0));
  d.shells = roster_shells_for(d.turrets);
  // The engines stand about 2 m apart lengthwise and on opposite sides, each with two of the four
  // fuel tanks across from it, so one hit is less likely to take both.
  engine(d, "left diesel", {-2.95, 0.95}, 85.0);
  engine(d, "right diesel", {-0.9, -1.15}, 85.0);
  track_pair(d, -3.7, 3.6, 2.15, 0.6);
  numbered_tanks(d, {{-3.35, -0.9}, {-2.65, -0.9}, {-1.75, 1.45}, {-1.05, 1.45}}, 0.6, 0.3);
  // The racks differ in their APHE alone: 24, 24 and 22 rounds, 70 in all.
  auto load = [](std::uint32_t aphe) {
    return std::vector<RackLoad>{{"88 mm AP", 10}, {"88 mm APHE", aphe}, {"88 mm HE", 8}};
  };
  d.racks.push_back(rack("left rack", {0.3, 1.35}, 0.8, 0.5, load(6)));
  d.racks.push_back(rack("right rack", {0.8, -1.35}, 0.8, 0.5, load(6)));
  d.racks.push_back(rack("middle rack", {-0.6, 0.1}, 0.8, 0.5, load(4)));
  d.racks.push_back(rack("belt box", {1.6, -1.0}, 0.2, 0.2, {{"7.92 mm ball", 2500}}));
  crew(d, {station(driver(), {2.5, 1.0}), station(gunner(0), {1.75, 0.5}), station(loader(0, 0), {1.7, -0.45}),
           station(commander(), {1.25, 0.62}), station(spare(), {0.28, -0.56}), station(spare(), {-2.71, 0.04})});
  d.scrap = 350.0;
  samples::stow_scrap(d, -1.2, 1.1, 0.3);
  return finish(std::move(d), true, false);
}

Blueprint multi_turret() {
  Blueprint d(std::string(entry(StockDesign::MultiTurret).name));
  // One port per gun, each point on its own edge: {0.8, 1.8} is on the left side, edge 4, because
  // the half width is 1.8.
  hull(d, chamfered(4.2, 2.3, 4.2, 0.9, 1.8),
       walls_mm({{50, steel}, {80, hardened}, {90, hardened}, {80, hardened}, {50, steel}, {35, steel}}),
       {{{4.2, 0.0}, 2, 0.64}, {{0.8, 1.8}, 4, 0.6}, {{0.8, -1.8}, 0, 0.6}, {{-4.2, 0.0}, 5, 0.3}});
  // Mount order sets the turret numbers the gunners use below: 0 bow, 1 left, 2 right, 3 tail.
  mount(d, "bow gun", 3.5, 0.0, 0.0,
        mantlet("bow mantlet", {slot(gun_75mm(Feed{Feed::Autoloader{}}))}, 0.45, 0.6, 60.0, hardened, 3.0));
  const Turret side = mantlet("side mantlet",
                              {slot(Gun{0.057, 2.85, 0.342, 0.2565, Feed{Feed::Autoloader{}}}),
                               slot(machine_gun(), {0.05, 0.11})},
                              0.4, 0.52, 60.0, steel, 2.5);
  mount(d, "left gun", 0.8, 1.2, 90.0, side);
  // mount returns the new mount's index, used here to flag the right-hand copy as mirrored. Left
  // and right otherwise share one Turret value, so a change to side alters both.
  const std::size_t right = mount(d, "right gun", 0.8, -1.2, -90.0, side);
  d.mounts[right].mirrored = true;
  mount(d, "tail gun", -3.75, 0.0, 180.0, mantlet("tail mantlet", {slot(machine_gun())}, 0.22, 0.3, 60.0, steel, 1.0));
  // The two 57 mm side guns bring in each 57 mm round once, not twice; the 75 mm bow gun matches
  // nothing in the roster's list and fires stock rounds.
  d.shells = roster_shells_for(d.turrets);
  engine(d, "left diesel", {-2.6, 0.95}, 100.0);
  engine(d, "right diesel", {-2.6, -0.95}, 100.0);
  track_pair(d, -4.1, 4.0, 2.07, 0.5);
  numbered_tanks(d, {{-1.3, 1.45}, {-1.3, -1.45}, {-0.6, 1.45}, {-0.6, -1.45}}, 0.6, 0.3);
  for (const auto& [name, s] : {std::pair{"left", 1.0}, std::pair{"right", -1.0}}) {
    // s is the sign of y, so the same numbers serve both sides: 0.55 * s gives 0.55 on the left
    // and -0.55 on the right.
    d.racks.push_back(rack(fmt::format("{} rack", name), {-0.6, 0.55 * s}, 0.9, 0.5,
                           {{"75 mm AP", 20}, {"75 mm APHE", 6}, {"75 mm HE", 8}, {"57 mm AP", 16}}));
    d.racks.push_back(rack(fmt::format("{} belt box", name), {1.6, 1.2 * s}, 0.2, 0.2, {{"7.92 mm ball", 1500}}));
  }
  d.racks.push_back(rack("tail belt box", {-3.6, 0.6}, 0.2, 0.2, {{"7.92 mm ball", 1500}}));
  crew(d, {station(driver(), {3.1, 0.75}), station(gunner(0), {2.5, 0.4}), station(gunner(1), {2.08, 1.12}),
           station(gunner(2), {1.61, -0.39}), station(gunner(3), {-3.2, 0.0}), station(commander(), {2.25, -0.82}),
           station(spare(), {0.3, 0.0}), station(spare(), {-1.49, 0.85})});
  d.scrap = 350.0;
  samples::stow_scrap(d, -2.35, -1.55, 0.3);
  return finish(std::move(d), true, true);
}

Blueprint tavrosel() {
  Blueprint d(std::string(entry(StockDesign::Tavrosel).name));
  hull(d, chamfered(5.0, 2.6, 5.0, 1.1, 2.1),
       walls_mm({{60, steel}, {120, hardened}, {150, hardened}, {120, hardened}, {60, steel}, {50, steel}}),
       {{{5.0, 0.0}, 2, 0.9}, {{0.0, 2.1}, 4, 0.68}, {{0.0, -2.1}, 0, 0.68}, {{-5.0, 0.0}, 5, 0.3}});
  mount(d, "bow gun", 4.0, 0.0, 0.0,
        mantlet("bow mantlet", {slot(Gun{0.122, 5.5, 0.7, 0.55, Feed{}})}, 0.55, 0.8, 60.0, hardened, 8.0));
  const Turret sponson = mantlet("sponson mantlet",
                                 {slot(gun_75mm(Feed{Feed::Autoloader{}})), slot(machine_gun(), {0.1, 0.12})}, 0.5,
                                 0.62, 60.0, hardened, 3.0);
  mount(d, "left sponson", 0.0, 1.35, 90.0, sponson);
  const std::size_t right = mount(d, "right sponson", 0.0, -1.35, -90.0, sponson);
  d.mounts[right].mirrored = true;
  mount(d, "tail gun", -4.55, 0.0, 180.0, mantlet("tail mantlet", {slot(machine_gun())}, 0.22, 0.3, 60.0, steel, 1.0));
  d.shells = roster_shells_for(d.turrets);
  engine(d, "left diesel", {-3.6, 1.0}, 140.0);
  engine(d, "right diesel", {-1.6, -1.15}, 140.0);
  track_pair(d, -4.9, 4.6, 2.47, 0.7);
  // Three tanks lie on the right, across from the left engine, and one on the left, across from
  // the right engine.
  numbered_tanks(d, {{-4.2, -1.2}, {-4.2, -1.7}, {-3.3, -1.7}, {-2.0, 1.75}}, 0.8, 0.3);
  d.racks.push_back(rack("ready rack", {3.075, -1.05}, 1.05, 0.5, {{"122 mm APHE", 10}, {"122 mm HE", 5}}));
  d.racks.push_back(rack("bow rack", {2.0, 1.5}, 1.2, 0.5, {{"122 mm APHE", 9}, {"122 mm HE", 5}}));
  for (const auto& [name, at] : {std::pair{"left 75 mm rack", Vec2{-1.0, 1.6}}, std::pair{"right 75 mm rack", Vec2{1.0, -1.6}}})
    d.racks.push_back(rack(name, at, 0.7, 0.6,
                           {{"75 mm AP", 20}, {"75 mm APHE", 8}, {"75 mm HE", 10}, {"75 mm AP-cluster", 4}}));
  // One store serves three machine guns: one in each sponson and the one in the tail.
  d.racks.push_back(rack("belt boxes", {-0.6, 0.0}, 0.3, 0.3, {{"7.92 mm ball", 5000}}));
  // From the arm's pivot the middle of the ready rack is about 0.87 m away (0.625 forward, 0.6
  // right), inside the 1.15 m reach. The bow rack's middle is about 2 m away, so its rounds lie
  // beyond the arm's sweep; moving rack or arm must keep the first distance short.
  d.arms.push_back(arm("rammer", {2.45, -0.45}, 1.15, ArmClass::medium));
  // The 122 mm is hand-fed and has a loader as well as the arm; the autoloaded sponsons have
  // gunners only.
  crew(d, {station(driver(), {3.6, 1.2}), station(gunner(0), {3.0, 0.7}), station(loader(0, 0), {2.3, 0.25}),
           station(commander(), {1.53, 0.26}), station(gunner(1), {0.55, 0.5}), station(gunner(2), {0.55, -0.5}),
           station(gunner(3), {-4.0, -0.3}), station(spare(), {-1.9, 1.21}), station(spare(), {-2.67, -1.21}),
           station(spare(), {1.9, -1.31})});
  d.scrap = 500.0;
  samples::stow_scrap(d, -1.5, -1.85, 0.3);
  return finish(std::move(d), true, true);
}

}  // namespace

Blueprint medium_tank() {
  Blueprint d(std::string(entry(StockDesign::MediumTank).name));
  hull(d, chamfered(3.4, 1.6, 3.4, 0.8, 1.65),
       walls_mm({{45, steel}, {70, hardened}, {80, hardened}, {70, hardened}, {45, steel}, {30, steel}}),
       {{{3.4, 0.0}, 2, 0.76}});
  // Two 10 mm plates outside the tracks.
  skirt(d, {-3.0, 2.22}, {2.6, 2.23}, {-0.2, 2.225});
  skirt(d, {-3.0, -2.23}, {2.6, -2.22}, {-0.2, -2.225});
  mount(d, "main gun", 2.65, 0.0, 0.0,
        mantlet("gun mantlet", {slot(gun_75mm(Feed{Feed::Autoloader{}})), slot(machine_gun(), {0.1, 0.12})}, 0.48,
                0.64, 60.0, hardened, 4.0));
  engine(d, "diesel", {-2.35, 0.0}, 175.0);
  track_pair(d, -3.3, 3.0, 1.92, 0.5);
  for (const auto& [side, y] : {std::pair{"left", 1.12}, std::pair{"right", -1.12}}) {
    tank(d, fmt::format("{} tank", side), {-2.55, y}, 0.8, 0.3);
    // The factor moves the racks slightly outboard of the tanks: 1.05 * 1.12 puts them at 1.176.
    // Each holds 40 rounds, 80 in all.
    d.racks.push_back(rack(fmt::format("{} rack", side), {-0.5, 1.05 * y}, 0.7, 0.6,
                           {{"75 mm AP", 18}, {"75 mm APHE", 10}, {"75 mm HE", 10}, {"75 mm AP-cluster", 2}}));
  }
  d.racks.push_back(rack("belt box", {1.3, -0.95}, 0.2, 0.2, {{"7.92 mm ball", 2000}}));
  // No loader, because the 75 mm has an autoloader; the two spare hands can bring rounds forward
  // from the hull racks.
  crew(d, {station(driver(), {2.2, 0.8}), station(gunner(0), {1.55, 0.45}), station(commander(), {0.65, -0.86}),
           station(spare(), {0.17, 0.95}), station(spare(), {-1.24, -0.06})});
  d.scrap = 250.0;
  samples::stow_scrap(d, -3.0, 1.45, 0.3);
  return finish(std::move(d), true, true);
}

Blueprint blueprint(StockDesign design) {
  // There is no default case, so a compiler that checks switches over enumerations can point out a
  // variant added without a builder. Each case returns a design of its own, which the caller may
  // change freely.
  switch (design) {
    case StockDesign::LightTank: return samples::light_tank();
    case StockDesign::GunCarrier: return samples::twin_gun_carrier();
    case StockDesign::CasemateTank: return samples::casemate_tank();
    case StockDesign::ScoutCar: return scout_car();
    case StockDesign::Jackal: return jackal();
    case StockDesign::AssaultGun: return assault_gun();
    case StockDesign::MediumTank: return medium_tank();
    case StockDesign::HeavyTank: return heavy_tank();
    case StockDesign::MultiTurret: return multi_turret();
    case StockDesign::Tavrosel: return tavrosel();
    case StockDesign::Battleship: return boss::battleship();
  }
  // Reached by a value that matches no enumerator, such as a bad number cast to StockDesign.
  // entry() treats the same value differently and falls back to a row.
  panic("a stock design outside the eleven");
}

}  // namespace sim::roster
