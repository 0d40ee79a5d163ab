// Runs the fittings editors' operations on small designs with arguments
// drawn from the bytes: the first byte picks the design, then the
// operation takes a byte for its kind and more for its arguments (indices,
// some past the ends, and points over the design's box). The operation
// must either leave the design and the undo list as they were (a refusal,
// with a sentence where it gives one) or make exactly one undo step whose
// design compiles and survives a write and a read. A fix kept across a
// change must be refused.
//
// Bounded per input: `max_ops` operation, on an editor copied from one
// built once per process. Every change compiles the design, and the fix
// searches and the clear path plans compile or carve it many times over,
// so an input is one operation (the designs include states with the
// problems the fixes answer, which other operations would have made), and
// the designs are the samples' fittings (racks and their loads, tanks,
// bins, crew, arms and rails, doors, med bays, wheels, tracks, turrets
// whose guns turn as far as the walls let them) on hulls of straight walls:
// the samples themselves, whose arcs and close-fitting turrets make each
// compile take a tenth to a third of a second in the sanitizer build,
// would leave a handful of inputs to the test command's fuzz step.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "client/editor/automation.hpp"
#include "client/editor/clear_plan.hpp"
#include "client/editor/costing.hpp"
#include "client/editor/crew.hpp"
#include "client/editor/doors.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/rack_fix.hpp"
#include "client/editor/samples.hpp"
#include "fuzz/editor_fixture.hpp"
#include "fuzz/fuzz_target.hpp"
#include "sim/core/json.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/design/blueprint.hpp"
#include "sim/design/design.hpp"
#include "sim/design/material.hpp"
#include "sim/design/price.hpp"
#include "sim/design/samples.hpp"
#include "sim/shell/shell_model.hpp"

namespace fuzz_fitting_ops {

namespace {

using client::EditorState;
using sim::Vec2;

// The bytes read one after the other; zeros past the end. Each read is a
// statement of its own (never two arguments of one call, whose order the
// language leaves open), so that an input means the same with every compiler.
struct Bytes {
  std::span<const std::uint8_t> data;
  std::size_t at = 0;

  bool more() const { return at < data.size(); }
  std::uint8_t byte() { return at < data.size() ? data[at++] : 0; }
  double unit() {
    const int high = byte();
    return (high * 256 + byte()) / 65535.0;
  }
  // An index below n, or now and then one or two past the end.
  std::size_t index(std::size_t n) { return byte() % (n + 2); }
};

// A point over the design's box, half a metre beyond it each way.
Vec2 point(Bytes& b, const EditorState& e) {
  Vec2 lo{-3.0, -3.0}, hi{3.0, 3.0};
  if (const auto box = e.bounds(); box && std::isfinite(box->first.x) && std::isfinite(box->first.y) &&
                                   std::isfinite(box->second.x) && std::isfinite(box->second.y)) {
    lo = box->first - Vec2{0.5, 0.5};
    hi = box->second + Vec2{0.5, 0.5};
  }
  const double x = b.unit(), y = b.unit();
  return {lo.x + (hi.x - lo.x) * x, lo.y + (hi.y - lo.y) * y};
}

void refused_sentence(const std::optional<std::string>& note) {
  if (note && note->empty()) __builtin_trap();
}

// The fixes on offer now, problems first.
std::vector<client::RackFix> offered(const EditorState& e) {
  std::vector<client::RackFix> out;
  const auto all = e.rack_fixes();
  if (!all) __builtin_trap();
  for (const auto* lists : {&all->problems, &all->warnings})
    for (const auto& list : *lists)
      for (const client::RackFix& fix : list) {
        if (fix.label(e.design).first.empty()) __builtin_trap();
        out.push_back(fix);
      }
  return out;
}

void operate(Bytes& b, EditorState& e) {
  const sim::Blueprint& d = e.design;
  switch (b.byte() % 20) {
    case 0: {
      const client::StoreKind kinds[] = {client::StoreKind::Tank, client::StoreKind::Rack,
                                         client::StoreKind::ScrapBin, client::StoreKind::MedBay};
      e.pending_note.reset();
      const client::StoreKind kind = kinds[b.byte() % 4];
      const auto added = e.add_store(kind, point(b, e));
      if (!added && !e.pending_note) __builtin_trap();
      break;
    }
    case 1: {
      const std::vector<client::RackFix> fixes = offered(e);
      if (fixes.empty()) break;
      e.pending_note.reset();
      if (!e.apply_fix(fixes[b.byte() % fixes.size()]) && !e.pending_note) __builtin_trap();
      break;
    }
    case 2: {
      // A fix kept while the design changes is refused.
      const std::vector<client::RackFix> fixes = offered(e);
      if (fixes.empty() || d.racks.empty()) break;
      const client::RackFix kept = fixes[b.byte() % fixes.size()];
      sim::Blueprint moved = d;
      moved.racks[b.byte() % moved.racks.size()].pos += Vec2{0.01, 0.0};
      if (!e.commit(std::move(moved))) break;
      const sim::Blueprint now = e.design;
      const std::size_t steps = e.undo_stack.size();
      if (e.apply_fix(kept) || !(e.design == now) || e.undo_stack.size() != steps) __builtin_trap();
      break;
    }
    case 3: {
      const std::size_t rack = b.index(d.racks.size());
      std::optional<sim::ShellDesign> shell;
      if (!d.shells.empty()) shell = d.shells[b.byte() % d.shells.size()];
      else shell = sim::shell_model::stock_round("75 mm AP");
      if (!shell) break;
      const auto resize = e.resize_rack_for(rack, *shell);
      if (resize ? resize->describe().empty() : resize.error().empty()) __builtin_trap();
      for (const auto& [r, each] : e.racks_to_resize(*shell))
        if (r >= d.racks.size() || (!each && each.error().empty())) __builtin_trap();
      if (rack < d.racks.size())
        for (const sim::RackLoad& line : d.racks[rack].load) (void)e.room_for(rack, line.shell);
      break;
    }
    case 4: e.drop_unknown_rounds(b.index(d.racks.size())); break;
    case 5: e.add_arm(point(b, e)); break;
    case 6: {
      const std::size_t arm = b.index(d.arms.size());
      e.move_arm(arm, point(b, e));
      break;
    }
    case 7: {
      const std::size_t arm = b.index(d.arms.size());
      switch (b.byte() % 4) {
        case 0: e.set_arm_reach(arm, b.unit() * 4.0); break;
        case 1: refused_sentence(e.set_arm_class(arm, static_cast<sim::ArmClass>(b.byte() % 4))); break;
        case 2: {
          const double facing = b.unit() * 720.0 - 360.0;
          const bool limited = b.byte() % 2 == 0;
          e.set_arm_arc(arm, facing, limited, b.unit() * 400.0);
          break;
        }
        default: {
          static const char* const names[] = {"loader", "arm 1", "  ", "arm 2", "left arm"};
          e.rename_arm(arm, names[b.byte() % 5]);
          break;
        }
      }
      break;
    }
    case 8: {
      const std::size_t rail = b.index(d.rails.size());
      std::vector<double> stops;
      for (int k = b.byte() % 4; k > 0; --k) stops.push_back(b.unit() * 4.0 - 0.5);
      e.set_rail_stops(rail, stops);
      break;
    }
    case 9: {
      const std::size_t rail = b.index(d.rails.size());
      e.insert_rail_point(rail, point(b, e));
      break;
    }
    case 10: {
      const std::size_t station = b.index(d.stations.size());
      e.move_station(station, point(b, e));
      break;
    }
    case 11: {
      const Vec2 p = point(b, e);
      e.take_station_at(p, b.unit());
      break;
    }
    case 12: e.make_spares(); break;
    case 13: {
      const auto choices = client::crew::role_choices(e.compiled.vehicle);
      if (choices.empty()) __builtin_trap();
      const std::size_t station = b.index(d.stations.size());
      refused_sentence(e.assign_role(station, choices[b.byte() % choices.size()].role));
      break;
    }
    case 14: {
      const std::size_t door = b.index(d.doors.size());
      e.slide_door(door, b.unit() * 2.0 - 1.0);
      break;
    }
    case 15: {
      const double diameter = b.unit() * 2.0, width = b.unit();
      e.add_wheel(point(b, e), diameter, width);
      break;
    }
    case 16: {
      const std::size_t mount = b.index(d.mounts.size());
      const bool increasing = b.byte() % 2 == 0;
      e.drag_motion_end(mount, increasing, point(b, e));
      if (b.byte() % 2 == 0) {
        const auto plan = e.clear_path_plan(mount);
        if (plan && (plan != e.clear_path_plan(mount) || plan->cut_area < 0.0)) __builtin_trap();
        e.pending_note.reset();
        if (plan && !e.clear_motion_path(mount) && !e.pending_note) __builtin_trap();
      }
      break;
    }
    case 17: {
      // The costing queries and the door preview change nothing.
      const Vec2 p = point(b, e);
      const sim::cost::PriceBreakdown price = e.compiled.vehicle.price();
      if (const auto picked = e.pick(p, 0.1)) (void)client::costing::part_price(e, price.items, *picked);
      (void)client::costing::region_price_at(e, p);
      (void)client::costing::standing(price.total(), b.byte() * 1000u);
      if (const auto door = client::doors::door_preview(e.compiled.vehicle.hull, p, b.unit() * 2.0, true, 0.1)) {
        if (!door->fits && !door->problem) __builtin_trap();
        (void)client::doors::twin_preview(*door);
      }
      break;
    }
    case 18: {
      const std::size_t arm = b.index(e.compiled.vehicle.arms.size());
      for (const client::automation::Touch& t : client::automation::live_touches(e.compiled.vehicle, arm))
        if (client::automation::spot_name(t.spot, e.compiled.vehicle).empty()) __builtin_trap();
      break;
    }
    default: {
      // Removing a store, door, med bay or wheel (never its twin), or the symmetry turned over.
      switch (b.byte() % 8) {
        case 0: e.remove_tank(b.index(d.tanks.size())); break;
        case 1: e.remove_rack(b.index(d.racks.size())); break;
        case 2: e.remove_scrap_bin(b.index(d.scrap_bins.size())); break;
        case 3: e.remove_door(b.index(d.doors.size())); break;
        case 4: e.remove_medbay(b.index(d.medbays.size())); break;
        case 5: e.remove_wheel(b.index(d.wheels.size())); break;
        default: e.symmetry = !e.symmetry; break;
      }
      break;
    }
  }
}

// ---- The designs ----------------------------------------------------------

constexpr std::size_t max_ops = 1;
constexpr sim::MaterialId steel{1};
constexpr double quarter_turn = 1.5707963267948966;

// The lines of a closed chain of corners.
void chain(std::vector<sim::StructLine>& lines, std::initializer_list<Vec2> corners) {
  const std::vector<Vec2> c(corners);
  for (std::size_t i = 0; i < c.size(); ++i) lines.push_back({c[i], c[(i + 1) % c.size()], 0});
}

sim::GunSlot gun_slot(double caliber, Vec2 offset) {
  return sim::GunSlot{sim::Gun{caliber, caliber * 48.0, caliber * 6.0, caliber * 4.5, sim::Feed{}}, offset, 0.0};
}

// A square ring of steel `half` from its pivot, walls 6 cm thick, with
// slots cut for its guns.
sim::Turret ring_turret(std::string name, double half, std::vector<sim::GunSlot> guns) {
  sim::Turret t;
  t.name = std::move(name);
  const double in = half - 0.06;
  chain(t.lines, {{-half, -half}, {half, -half}, {half, half}, {-half, half}});
  chain(t.lines, {{-in, -in}, {in, -in}, {in, in}, {-in, in}});
  t.paints.push_back({{-half + 0.03, 0.0}, steel});
  t.guns = std::move(guns);
  t.drive.power = 2000.0;
  (void)t.carve_gun_slots(sim::MaterialTable::standard());
  return t;
}

sim::Turret light_turret() {
  return ring_turret("light turret", 0.38, {gun_slot(0.037, {0.0, 0.0}), gun_slot(0.00792, {0.1, 0.18})});
}

// 37 mm rounds and machine gun belts in hull racks either side.
void stow_rounds(sim::Blueprint& d, double x, double y) {
  for (const double s : {1.0, -1.0}) {
    d.racks.push_back(sim::samples::rack(s > 0 ? "left 37 mm rack" : "right 37 mm rack", {x, y * s}, 0.3, 0.3,
                                         {{"37 mm AP", 60}}));
    d.racks.push_back(sim::samples::rack(s > 0 ? "left belt box" : "right belt box", {x + 0.5, (y + 0.1) * s}, 0.2,
                                         0.2, {{"7.92 mm ball", 1500}}));
  }
}

// The casemate drawn in straight walls: a hull 6 x 3 m, walls 5 cm, with a
// notch in its front in which a turret turns until its guns meet the
// notch's sides; the casemate's engine, tracks, fuel tanks, crew and scrap
// bins, and racks for its guns' rounds.
sim::Blueprint casemate() {
  sim::Blueprint d("casemate");
  chain(d.lines, {{-3.0, -1.5}, {3.0, -1.5}, {3.0, -0.75}, {1.55, -0.75}, {1.55, 0.75}, {3.0, 0.75}, {3.0, 1.5},
                  {-3.0, 1.5}});
  chain(d.lines, {{-2.95, -1.45}, {2.95, -1.45}, {2.95, -0.8}, {1.5, -0.8}, {1.5, 0.8}, {2.95, 0.8}, {2.95, 1.45},
                  {-2.95, 1.45}});
  d.paints.push_back({{-2.975, 0.0}, steel});
  d.mount_turret("main gun", 2.45, light_turret());
  d.engines.push_back({"diesel", {-2.0, 0.0}, 0.0, 150000.0});
  d.tracks.push_back({{-2.9, 1.75}, {2.9, 1.75}, 0.45});
  d.tracks.push_back({{-2.9, -1.75}, {2.9, -1.75}, 0.45});
  for (const double y : {1.1, -1.1}) d.tanks.push_back({y > 0 ? "left tank" : "right tank", {-2.0, y}, 0.0, 0.9, 0.3});
  stow_rounds(d, 0.2, 1.05);
  d.stations.push_back(sim::samples::station(sim::samples::driver(), {2.15, 1.2}));
  d.stations.push_back(sim::samples::station(sim::samples::gunner(0), {1.3, 0.25}));
  d.stations.push_back(sim::samples::station(sim::samples::loader(0, 0), {1.3, -0.35}));
  d.stations.push_back(sim::samples::station(sim::samples::commander(), {0.8, 0.5}));
  sim::samples::stow_scrap_pair(d, -2.75, 1.15, 0.3, quarter_turn);
  return d;
}

sim::LoaderArm arm(std::string name, Vec2 pos, double reach) {
  sim::LoaderArm a;
  a.name = std::move(name);
  a.pos = pos;
  a.reach = reach;
  return a;
}

// A port in the notch's back wall beside the gun, for an arm to load through.
void cut_port(sim::Blueprint& d) {
  const std::vector<std::vector<Vec2>> port = {{{1.45, -0.6}, {1.6, -0.6}, {1.6, -0.3}, {1.45, -0.3}}};
  (void)sim::blueprint::carve(d.lines, d.arcs, d.paints, port, d.materials);
}

sim::Blueprint arm_loaded() {
  sim::Blueprint d = casemate();
  d.name = "arm-loaded";
  cut_port(d);
  d.arms.push_back(arm("rammer", {1.2, -0.45}, 1.4));
  return d;
}

// Fed from one rear rack by a lift, a rail and a rammer.
sim::Blueprint rail_fed() {
  sim::Blueprint d = casemate();
  d.name = "rail-fed";
  cut_port(d);
  d.racks = {sim::samples::rack("rear rack", {-0.45, -1.05}, 0.5, 0.4, {{"37 mm AP", 80}, {"7.92 mm ball", 500}})};
  d.arms.push_back(arm("lift", {-0.45, -0.45}, 0.5));
  d.rails.push_back({"feed rail", {{-0.05, -0.45}, {0.95, -0.45}}, {}});
  d.arms.push_back(arm("rammer", {1.2, -0.45}, 1.4));
  return d;
}

// Rail-fed, with a bulkhead across the hull, a door for the crew and a hatch for the rail.
sim::Blueprint compartmented() {
  sim::Blueprint d = rail_fed();
  d.name = "compartmented";
  d.lines.push_back({{0.49, -1.45}, {0.49, 1.45}, 0});
  d.lines.push_back({{0.51, -1.45}, {0.51, 1.45}, 0});
  d.paints.push_back({{0.5, 0.0}, steel});
  d.add_door(sim::Door("bulkhead door", {0.5, 0.45}, quarter_turn, 0.65));
  d.add_door(sim::Door("rail hatch", {0.5, -0.45}, -quarter_turn, 0.4));
  return d;
}

sim::Blueprint with_med_bay() {
  sim::Blueprint d = casemate();
  d.name = "med bay";
  d.medbays.push_back({"med bay", {-0.3, 0.0}, 0.0, 1.6, 0.6});
  return d;
}

sim::Wheel wheel(Vec2 pos, double diameter, double width, bool driven, bool steered) {
  sim::Wheel w;
  w.pos = pos;
  w.diameter = diameter;
  w.width = width;
  w.driven = driven;
  w.steered = steered;
  return w;
}

// Two turrets ahead of the hull on eight skid-steered wheels, their crew in
// the turrets where they fit.
sim::Blueprint wheeled_carrier() {
  sim::Blueprint d = sim::samples::box_hull(6.0, 2.8, 0.025);
  d.name = "wheeled carrier";
  d.turrets.push_back(light_turret());
  d.mounts.push_back({"left turret", {3.5, 0.9}, 0.0, 0, false, sim::MountMode::Player});
  d.mounts.push_back({"right turret", {3.5, -0.9}, 0.0, 0, true, sim::MountMode::Player});
  d.engines.push_back({"diesel", {-1.8, 0.0}, 0.0, 110000.0});
  for (const double x : {2.2, 0.75, -0.75, -2.2}) d.add_wheel_pair(wheel({x, 1.6}, 1.1, 0.35, true, false));
  for (const double s : {1.0, -1.0}) d.tanks.push_back({s > 0 ? "left tank" : "right tank", {-1.8, 1.1 * s}, 0.0, 0.9, 0.3});
  stow_rounds(d, 0.5, 1.05);
  d.stations.push_back(sim::samples::station(sim::samples::driver(), {2.7, 0.0}));
  d.stations.push_back(sim::samples::station(sim::samples::gunner(0), {2.7, 1.0}));
  d.stations.push_back(sim::samples::station(sim::samples::gunner(1), {2.7, -1.0}));
  d.stations.push_back(sim::samples::station(sim::samples::loader(0, 0), {2.7, 0.6}));
  sim::samples::stow_scrap_pair(d, -2.8, 0.75, 0.3, quarter_turn);
  return sim::contents::crewed_turrets(std::move(d), false);
}

// Steered wheels in front, tracks behind, one turret.
sim::Blueprint half_track() {
  sim::Blueprint d = sim::samples::waisted_hull(5.6, 2.2, 1.4, 1.5, 0.015);
  d.name = "half-track";
  d.crew = 3;
  d.turrets.push_back(light_turret());
  d.mounts.push_back({"turret", {3.3, 0.0}, 0.0, 0, false, sim::MountMode::Player});
  d.engines.push_back({"petrol engine", {-2.0, 0.0}, 0.0, 80000.0});
  d.steering = sim::SteeringKind::Steered;
  d.add_wheel_pair(wheel({2.0, 1.25}, 0.9, 0.25, false, true));
  d.tracks.push_back({{-2.7, 1.3}, {0.5, 1.3}, 0.35});
  d.tracks.push_back({{-2.7, -1.3}, {0.5, -1.3}, 0.35});
  d.tanks.push_back({"fuel tank", {-2.0, 0.8}, 0.0, 0.8, 0.3});
  stow_rounds(d, -0.9, 0.75);
  // Long enough for all the scrap, in whole centimetres.
  const double length = std::ceil(std::max(d.scrap / 360.0, 0.05) * 100.0) / 100.0;
  d.scrap_bins.push_back({"scrap bin", {1.85, -0.4}, quarter_turn, std::nullopt, length, 0.3});
  return sim::contents::crewed_turrets(std::move(d), false);
}

// Designs with the problems the rack fixes answer (rounds that do not fit
// their racks, a gun with no round stowed, rounds with no rack at all) and
// the others the operations mend.
sim::Blueprint overloaded() {
  sim::Blueprint d = casemate();
  d.name = "overloaded";
  d.racks[0].load.push_back({"75 mm HE", 6});
  d.racks[2].load[0].count = 400;
  return d;
}

sim::Blueprint unfed_gun() {
  sim::Blueprint d = casemate();
  d.name = "unfed gun";
  d.turrets[0].guns.push_back(gun_slot(0.02, {0.1, -0.18}));
  (void)d.turrets[0].carve_gun_slots(d.materials);
  return d;
}

sim::Blueprint no_racks() {
  sim::Blueprint d = half_track();
  d.name = "no racks";
  d.racks.clear();
  return d;
}

// Two drivers, and a rack line of a round the design does not know.
sim::Blueprint muddled() {
  sim::Blueprint d = casemate();
  d.name = "muddled";
  d.stations.push_back(sim::samples::station(sim::samples::driver(), {2.15, -1.2}));
  d.racks[1].load.push_back({"90 mm HE", 4});
  return d;
}

std::vector<sim::Blueprint> designs() {
  return {client::blueprint(client::Sample::Plate), client::blueprint(client::Sample::BoxHull),
          client::blueprint(client::Sample::WedgeTank), casemate(), arm_loaded(), rail_fed(), compartmented(),
          with_med_bay(), wheeled_carrier(), half_track(), overloaded(), unfed_gun(), no_racks(), muddled()};
}

// One editor per design, made before the first input; each input edits a
// copy, so that every input starts from the same state (a copy has its own
// editor id, and works out its rack fixes again).
const std::vector<EditorState>& editors() {
  static const std::vector<EditorState> all = [] {
    std::vector<EditorState> out;
    for (sim::Blueprint& d : designs()) out.emplace_back(std::move(d));
    return out;
  }();
  return all;
}

int made_once(int*, char***) {
  (void)editors();
  fuzz::fill_journal();
  return 0;
}

}  // namespace

TAVROSEL_FUZZ_TARGET_INIT(fitting_ops, made_once) {
  Bytes b{std::span(data, size)};
  EditorState e = editors()[b.byte() % editors().size()];
  for (std::size_t op = 0; op < max_ops && b.more(); ++op) {
    const sim::Blueprint before = e.design;
    const std::size_t steps = e.undo_stack.size();
    operate(b, e);
    if (e.drag_start) __builtin_trap();
    if (e.design == before) {
      if (e.undo_stack.size() != steps) __builtin_trap();
      continue;
    }
    // One step (the oldest dropped at the cap), and a design that reads
    // back as written (the editor compiled it on the commit).
    if (e.undo_stack.size() != std::min(steps + 1, EditorState::max_undo) || !e.redo_stack.empty()) __builtin_trap();
    const auto back = sim::json::from_str<sim::Blueprint>(sim::json::to_string(e.design));
    if (!back || !(*back == e.design)) __builtin_trap();
  }
  return 0;
}

}  // namespace fuzz_fitting_ops
