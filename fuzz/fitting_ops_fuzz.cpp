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
#include "fuzz/fitting_designs.hpp"
#include "fuzz/fuzz_target.hpp"
#include "sim/armour/blueprint.hpp"
#include "sim/armour/material.hpp"
#include "sim/core/json.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/design/design.hpp"
#include "sim/vehicle/price.hpp"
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

constexpr std::size_t max_ops = 1;

// One editor per design, made before the first input; each input edits a
// copy, so that every input starts from the same state (a copy has its own
// editor id, and works out its rack fixes again).
const std::vector<EditorState>& editors() {
  static const std::vector<EditorState> all = [] {
    std::vector<EditorState> out;
    for (sim::Blueprint& d : fuzz::fitting_designs::designs()) out.emplace_back(std::move(d));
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
