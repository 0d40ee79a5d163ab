/*
 * Builds the ready-made designs and hands out copies of them. A sample's variant decides the path:
 * a plain one goes through plain_blueprint to a builder here or in sim::samples, a stock one goes
 * to the roster. Both blueprint and build_menu_samples go through built, which keeps one finished
 * design per place in the menu, so a design built ahead on one thread serves a later load on
 * another. The labels follow the same split between plain and stock, but need no design to be
 * built.
 */
#include "client/editor/samples.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fmt/format.h>

#include "sim/crew/sample_vehicles.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/roster/designs.hpp"
#include "sim/roster/table.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/result.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/core/angles.hpp"

namespace client {

namespace {

using sim::Blueprint;
using sim::Vec2;

constexpr sim::MaterialId steel{1};
constexpr double quarter_turn = sim::half_pi;
constexpr double full_turn_arc = sim::two_pi;
// 35 degrees in radians: 35 * pi / 180 = 0.61087.
constexpr double lock_35 = 0.6108652381980153;

// A closed rectangle 0.1 wide and 2.0 long around the origin. The paint mark at (0, 0) lies inside
// it and so gives that face its steel.
Blueprint plate() {
  Blueprint d("plate");
  d.add_rect(-0.05, -1.0, 0.05, 1.0);
  d.paints.push_back({{0.0, 0.0}, steel});
  return d;
}

// Starts from the plain casemate and adds what the arm needs: the loading port and one arm whose
// arc is a whole turn, so its facing of 0 shuts out no direction.
Blueprint arm_loaded_casemate() {
  Blueprint d = sim::samples::casemate_tank();
  d.name = "arm-loaded casemate";
  sim::samples::cut_loading_port(d);
  sim::LoaderArm rammer;
  rammer.name = "rammer";
  rammer.pos = {1.55, -0.65};
  rammer.reach = 1.4;
  rammer.facing = 0.0;
  rammer.arc = full_turn_arc;
  d.arms.push_back(rammer);
  return d;
}

Blueprint compartmented_casemate() {
  Blueprint d = sim::samples::rail_casemate();
  d.name = "compartmented casemate";
  // A 20 mm bulkhead across the hull, with a door for the crew and a hatch for the rail.
  d.lines.push_back({{0.19, -1.45}, {0.19, 1.45}, 0});
  // The two lines stand 0.02 apart, at x = 0.19 and x = 0.21, and the paint mark at x = 0.2 falls
  // in the strip between them. A change to the wall's place has to move the lines, the mark and
  // both doors together.
  d.lines.push_back({{0.21, -1.45}, {0.21, 1.45}, 0});
  d.paints.push_back({{0.2, 0.0}, steel});
  d.add_door(sim::Door("bulkhead door", {0.2, 0.45}, quarter_turn, 0.65));
  d.add_door(sim::Door("rail hatch", {0.2, -0.45}, -quarter_turn, 0.4));
  return d;
}

// The lock angle is filled in for an unsteered wheel too; the steered flag tells the two apart.
sim::Wheel wheel(Vec2 pos, double diameter, double width, bool driven, bool steered) {
  sim::Wheel w;
  w.pos = pos;
  w.angle = 0.0;
  w.diameter = diameter;
  w.width = width;
  w.lock = lock_35;
  w.driven = driven;
  w.steered = steered;
  return w;
}

// A square rack with a single load: side serves as both of its measures.
sim::AmmoRack hull_rack(std::string name, Vec2 pos, double side, std::uint32_t rounds, std::string round) {
  return sim::samples::rack(std::move(name), pos, side, side, {sim::RackLoad(std::move(round), rounds)});
}

Blueprint wheeled_carrier() {
  Blueprint d = sim::samples::box_hull(6.0, 2.8, 0.025);
  d.name = "wheeled carrier";
  d.turrets.push_back(sim::samples::light_turret());
  // The index of the turret just added. Both mounts below refer to it, so the two share one turret
  // design, and a change to that design shows on both.
  const auto t = static_cast<std::uint32_t>(d.turrets.size() - 1);
  d.mounts.push_back({"left turret", {3.7, 0.9}, 0.0, t, false, sim::MountMode::Player});
  d.mounts.push_back({"right turret", {3.7, -0.9}, 0.0, t, true, sim::MountMode::Player});
  d.engines.push_back({"diesel", {-1.8, 0.0}, 0.0, 110000.0});
  // Four pairs make the eight wheels. Each call gives the wheel on the positive y side, and all
  // are driven and none steered.
  for (const double x : {2.2, 0.75, -0.75, -2.2}) d.add_wheel_pair(wheel({x, 1.6}, 1.1, 0.35, true, false));
  // The factor s is 1 for left and -1 for right, so one body places both sides: the tanks come out
  // at y = 1.1 and y = -1.1.
  for (const auto& [side, s] : {std::pair{"left", 1.0}, std::pair{"right", -1.0}}) {
    d.tanks.push_back({fmt::format("{} tank", side), {-1.8, 1.1 * s}, 0.0, 0.9, 0.3});
    d.racks.push_back(hull_rack(fmt::format("{} 37 mm rack", side), {0.5, 1.05 * s}, 0.3, 90, "37 mm AP"));
    d.racks.push_back(hull_rack(fmt::format("{} belt box", side), {1.0, 1.15 * s}, 0.2, 2000, "7.92 mm ball"));
  }
  d.stations.push_back(sim::samples::station(sim::samples::driver(), {2.7, 0.0}));
  // The gunners' numbers follow the order in which the mounts were added: gunner 0 sits at y = 1.0
  // by the left mount at 0.9, gunner 1 at y = -1.0 by the right one.
  d.stations.push_back(sim::samples::station(sim::samples::gunner(0), {2.7, 1.0}));
  d.stations.push_back(sim::samples::station(sim::samples::gunner(1), {2.7, -1.0}));
  d.stations.push_back(sim::samples::station(sim::samples::loader(0, 0), {2.7, 0.6}));
  sim::samples::stow_scrap_pair(d, -2.8, 0.75, 0.3, quarter_turn);
  // This comes last because d is moved from here; anything added to the design must be added
  // above.
  return sim::contents::crewed_turrets(std::move(d), false);
}

Blueprint half_track() {
  Blueprint d = sim::samples::waisted_hull(5.6, 2.2, 1.4, 1.5, 0.015);
  d.name = "half-track";
  d.crew = 3;
  d.turrets.push_back(sim::samples::light_turret());
  const auto t = static_cast<std::uint32_t>(d.turrets.size() - 1);
  d.mounts.push_back({"turret", {3.5, 0.0}, 0.0, t, false, sim::MountMode::Player});
  d.engines.push_back({"petrol engine", {-2.0, 0.0}, 0.0, 80000.0});
  // The front wheel pair is the steered one and is not driven; the tracks behind it are added
  // separately, one for each side.
  d.steering = sim::SteeringKind::Steered;
  d.add_wheel_pair(wheel({2.0, 1.25}, 0.9, 0.25, false, true));
  d.tracks.push_back({{-2.7, 1.3}, {0.5, 1.3}, 0.35});
  d.tracks.push_back({{-2.7, -1.3}, {0.5, -1.3}, 0.35});
  d.tanks.push_back({"fuel tank", {-2.0, 0.8}, 0.0, 0.8, 0.3});
  d.racks.push_back(hull_rack("37 mm rack", {-0.5, 0.8}, 0.3, 60, "37 mm AP"));
  d.racks.push_back(hull_rack("belt box", {-0.5, -0.8}, 0.2, 1500, "7.92 mm ball"));
  // Long enough for all the scrap, in whole centimetres, at least 5 cm.
  const double scrap = sim::geom::max_num(d.scrap, 0.0);
  // The length is scrap / 360, raised to at least 0.05 and then rounded up to a hundredth. A scrap
  // of 100 gives 0.2778, which becomes 27.78, then 28, then 0.28. Rounding up instead of to the
  // nearest keeps the bin from coming out shorter than the quotient.
  const double length = std::ceil(sim::geom::max_num(scrap / 360.0, 0.05) * 100.0) / 100.0;
  d.scrap_bins.push_back({"scrap bin", {1.85, -0.4}, quarter_turn, std::nullopt, length, 0.3});
  return sim::contents::crewed_turrets(std::move(d), false);
}

Blueprint casemate_with_med_bay() {
  Blueprint d = sim::samples::casemate_tank();
  d.name = "casemate with med bay";
  d.medbays.push_back({"med bay", {-0.3, 0.0}, 0.0, 1.6, 0.6});
  return d;
}

}  // namespace

// The order matters beyond the display: built uses a sample's position in this list as the index
// of its kept design.
std::vector<Sample> menu_samples() {
  std::vector<Sample> out(plain_samples.begin(), plain_samples.end());
  for (const sim::roster::Entry& e : sim::roster::ENTRIES) out.push_back(e.design);
  return out;
}

namespace {

// The switch has no default, so a compiler can warn when a new enumerator lacks a label. The empty
// string is for a value that is no enumerator.
std::string_view plain_label(Sample::Plain sample) {
  switch (sample) {
    case Sample::Plate: return "Plate (100 mm steel)";
    case Sample::BoxHull: return "Box hull (50 mm walls)";
    case Sample::WedgeTank: return "Wedge tank";
    case Sample::CasemateTank: return "Casemate tank (75 mm gun)";
    case Sample::TwinGunCarrier: return "Twin gun carrier (37 mm + machine gun, twice)";
    case Sample::ArmLoadedCasemate: return "Arm-loaded casemate (a loader arm rams the rounds)";
    case Sample::RailCasemate: return "Rail-fed casemate (arm, rail, arm)";
    case Sample::CompartmentedCasemate: return "Compartmented casemate (a bulkhead with a door and a rail hatch)";
    case Sample::ArmouredCar: return "Armoured car (four wheels, the front pair steered)";
    case Sample::WheeledCarrier: return "Wheeled carrier (eight wheels, skid steer)";
    case Sample::HalfTrack: return "Half-track (steered wheels in front, tracks behind)";
    case Sample::CasemateWithMedBay: return "Casemate with a med bay";
  }
  return "";
}

// Builds from scratch on every call; the keeping is done in built. A new plain sample needs a case
// here, a label above and a place in plain_samples, since built finds samples through the menu.
Blueprint plain_blueprint(Sample::Plain sample) {
  switch (sample) {
    case Sample::Plate: return plate();
    case Sample::BoxHull: return sim::samples::box_hull(6.0, 3.0, 0.05);
    case Sample::WedgeTank: return sim::samples::wedge_tank();
    case Sample::CasemateTank: return sim::samples::casemate_tank();
    case Sample::TwinGunCarrier: return sim::samples::twin_gun_carrier();
    case Sample::ArmLoadedCasemate: return arm_loaded_casemate();
    case Sample::RailCasemate: return sim::samples::rail_casemate();
    case Sample::CompartmentedCasemate: return compartmented_casemate();
    case Sample::ArmouredCar: return sim::samples::armoured_car();
    case Sample::WheeledCarrier: return wheeled_carrier();
    case Sample::HalfTrack: return half_track();
    case Sample::CasemateWithMedBay: return casemate_with_med_bay();
  }
  return Blueprint();
}

}  // namespace

std::string label(Sample sample) {
  if (const auto* plain = std::get_if<Sample::Plain>(&sample.value)) return std::string(plain_label(*plain));
  // The variant has two alternatives, so once get_if has found no plain sample the value is a
  // stock design and std::get finds it.
  const sim::roster::Entry& e = sim::roster::entry(std::get<sim::StockDesign>(sample.value));
  return fmt::format("Enemy: {} (tier {})", e.name, e.tier);
}

std::string sample_name(Sample sample) {
  if (const auto* plain = std::get_if<Sample::Plain>(&sample.value)) return std::string(plain_label(*plain));
  return std::string(sim::roster::entry(std::get<sim::StockDesign>(sample.value)).name);
}

namespace {

Blueprint build(Sample sample) {
  if (const auto* plain = std::get_if<Sample::Plain>(&sample.value)) return plain_blueprint(*plain);
  return sim::roster::blueprint(std::get<sim::StockDesign>(sample.value));
}

// Each sample built once a run: a stock design places its ready racks by
// compiling it again and again (tens of milliseconds for the Hydra, a
// frame's time several times over), and every build is the same.
const Blueprint& built(Sample sample) {
  // Function statics are initialised once even when several threads arrive together. The menu must
  // come before kept, which takes its size from it, and neither changes afterwards, so an index
  // stays good for the whole run.
  static const std::vector<Sample> menu = menu_samples();
  static const std::vector<sim::OnceCache<Blueprint>> kept(menu.size());
  // A sample that is not in the menu makes find return the end, so i equals the size and the check
  // below stops the program before kept is indexed.
  const std::size_t i = static_cast<std::size_t>(std::ranges::find(menu, sample) - menu.begin());
  if (i >= kept.size()) sim::panic("a sample outside the menu");
  return kept[i].get([&] { return build(sample); });
}

}  // namespace

// built returns a reference to the kept design; returning by value here makes the copy, so a
// caller's edits don't reach the next load.
Blueprint blueprint(Sample sample) { return built(sample); }

void build_menu_samples(const std::atomic<bool>& stop) {
  for (const Sample s : menu_samples()) {
    // The flag is read between samples, so a build under way is finished first. Relaxed order is
    // enough because the flag is used just as a signal and no other data is read on the strength
    // of it.
    if (stop.load(std::memory_order_relaxed)) return;
    (void)built(s);
  }
}

}  // namespace client
