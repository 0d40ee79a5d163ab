// Edits a design through the selection as the designer does, each
// operation and its arguments drawn from the bytes: clicks, boxes, select
// all, turret scopes, drags of the selection, nudges, turns, flips, typed
// and dragged scales (some cancelled), offsets, copy, cut, paste,
// duplicate, undo and redo, with symmetry switched on and off. Nothing may
// crash or hang, every committed design must be the one compiled, no
// interaction may stay open after an operation, and undoing everything
// must give back the start.
//
// Bounded per input: at most `max_ops` operations, on an editor copied from
// one built once per process. Every change compiles the design, the check
// after it compiles it again and the undo at the end once more, so the
// designs are small: the casemate's parts in a hull of straight walls (the
// casemate itself, whose notch's arcs are cut into hundreds of pieces, took
// a twentieth of a second a compile in the sanitizer build), a hull with
// rounded corners, a turret and a rack, a box with an engine, a tank and a
// track, and the wedge tank.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "client/editor/compiled.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/samples.hpp"
#include "fuzz/editor_fixture.hpp"
#include "fuzz/fuzz_target.hpp"
#include "sim/design/samples.hpp"
#include "sim/core/angles.hpp"

namespace fuzz_selection {

namespace {

using client::EditorState;
using sim::Vec2;

constexpr std::size_t max_ops = 3;
constexpr sim::MaterialId steel{1};
constexpr double quarter_turn = sim::half_pi;

// A hull `length` x `width` with walls 5 cm thick, painted steel, the
// outer front corners cut straight or rounded (8 cm: an arc of few pieces).
sim::Blueprint hull(double length, double width, bool rounded) {
  sim::Blueprint d(rounded ? "rounded hull" : "cut hull");
  constexpr double r = 0.08;
  const double x = length / 2, y = width / 2, c = x - r, yc = y - r;
  d.lines.push_back({{-x, -y}, {c, -y}, 0});
  if (rounded) d.arcs.push_back({{c, -yc}, r, -quarter_turn, quarter_turn, 0});
  else d.lines.push_back({{c, -y}, {x, -yc}, 0});
  d.lines.push_back({{x, -yc}, {x, yc}, 0});
  if (rounded) d.arcs.push_back({{c, yc}, r, 0.0, quarter_turn, 0});
  else d.lines.push_back({{x, yc}, {c, y}, 0});
  d.lines.push_back({{c, y}, {-x, y}, 0});
  d.lines.push_back({{-x, y}, {-x, -y}, 0});
  d.add_rect(-x + 0.05, -y + 0.05, x - 0.05, y - 0.05);
  d.paints.push_back({{-x + 0.025, 0.0}, steel});
  return d;
}

// The casemate's engine, tracks, fuel tanks, racks and their loads, driver,
// commander and scrap bins in a hull of straight walls.
sim::Blueprint casemate_parts() {
  sim::Blueprint d = hull(6.0, 3.0, false);
  d.name = "casemate parts";
  d.engines.push_back({"diesel", {-2.0, 0.0}, 0.0, 150000.0});
  d.tracks.push_back({{-2.9, 1.75}, {2.9, 1.75}, 0.45});
  d.tracks.push_back({{-2.9, -1.75}, {2.9, -1.75}, 0.45});
  for (const double y : {1.1, -1.1}) d.tanks.push_back({y > 0 ? "left tank" : "right tank", {-2.0, y}, 0.0, 0.9, 0.3});
  for (const double y : {1.05, -1.05})
    d.racks.push_back(sim::samples::rack(y > 0 ? "left rack" : "right rack", {0.2, y}, 0.7, 0.6,
                                         {{"75 mm AP", 20}, {"75 mm APHE", 8}, {"75 mm HE", 12},
                                          {"75 mm AP-cluster", 4}, {"75 mm canister", 4}}));
  d.stations.push_back(sim::samples::station(sim::samples::driver(), {2.15, 1.2}));
  d.stations.push_back(sim::samples::station(sim::samples::commander(), {0.8, 0.5}));
  sim::samples::stow_scrap_pair(d, -2.75, 1.15, 0.3, quarter_turn);
  return d;
}

// The designs every input starts from.
sim::Blueprint design_of(std::size_t pick) {
  switch (pick) {
    case 0: return casemate_parts();
    case 1: {
      // A hull with rounded corners, a small turret on a mount and parts to carry.
      sim::Blueprint d = hull(4.0, 2.4, true);
      sim::Turret t;
      t.name = "small";
      t.lines = {{{-0.4, -0.4}, {0.4, -0.4}, 1}, {{0.4, -0.4}, {0.4, 0.4}, 2}, {{0.4, 0.4}, {-0.4, 0.4}, 3},
                 {{-0.4, 0.4}, {-0.4, -0.4}, 4}};
      t.paints.push_back({{0.0, 0.0}, sim::MaterialId{1}});
      d.mount_turret("mount 1", 0.8, t);
      d.racks.push_back({"rack 1", {-1.0, 0.6}, 0.0, std::nullopt, 0.5, 0.3, {}});
      return d;
    }
    case 2: {
      sim::Blueprint d = sim::samples::box_hull(4.0, 2.4, 0.05);
      d.engines.push_back({"engine 1", {-1.2, 0.0}, 0.0, 150000.0});
      d.tanks.push_back({"fuel tank 1", {0.4, 0.7}, 0.0, 0.9, 0.3});
      d.tracks.push_back({{-2.0, 1.5}, {2.0, 1.5}, 0.45});
      return d;
    }
    default: return sim::samples::wedge_tank();
  }
}

// The compiled vehicle is the current design's: the figures compared are
// worked out afresh from the design (the vehicle and the painted faces),
// without the rest of a rebuild.
bool compiled_follows(const EditorState& e) {
  const sim::Vehicle fresh = e.design.compile_vehicle();
  const std::size_t faces = fresh.hull.arrangement.faces.empty() ? 0 : fresh.hull.arrangement.faces.size() - 1;
  return e.design.lines.size() == e.compiled.line_count && faces == e.compiled.face_count &&
         client::fills_of(fresh.hull).second == e.compiled.painted_faces &&
         fresh.engines.size() == e.compiled.engine_count && fresh.tracks.size() == e.compiled.track_count &&
         fresh.issues.size() == e.compiled.vehicle.issues.size();
}

// One editor per design, made before the first input; each input edits a
// copy, so that every input starts from the same state.
const std::vector<EditorState>& editors() {
  static const std::vector<EditorState> all = [] {
    std::vector<EditorState> out;
    for (std::size_t k = 0; k < 4; ++k) {
      out.emplace_back(design_of(k));
      out.back().snap_radius = 0.05;
    }
    return out;
  }();
  return all;
}

int made_once(int*, char***) {
  (void)editors();
  fuzz::fill_journal();
  return 0;
}

// Bytes read one at a time, 0 past the end. Each read is a statement of its
// own (never two arguments of one call, whose order the language leaves
// open), so that an input means the same with every compiler.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size, at = 0;
  std::uint8_t next() { return at < size ? data[at++] : 0; }
  double unit() { return next() / 255.0; }
  bool done() const { return at >= size; }
};

}  // namespace

TAVROSEL_FUZZ_TARGET_INIT(selection, made_once) {
  if (size < 1) return 0;
  Bytes b{data, size};
  EditorState e = editors()[b.next() % editors().size()];
  const sim::Blueprint start = e.design;

  const auto point = [&] {
    const auto box = e.bounds().value_or(std::pair{Vec2{-4, -3}, Vec2{4, 3}});
    const double x = box.first.x - 1.0 + (box.second.x - box.first.x + 2.0) * b.unit();
    const double y = box.first.y - 1.0 + (box.second.y - box.first.y + 2.0) * b.unit();
    return Vec2{x, y};
  };
  const auto factor = [&] {
    constexpr double factors[] = {0.0, 0.01, 0.02, 0.5, 0.9, 1.0, 1.25, 2.0, 50.0, 60.0, -1.0, 1e-300};
    return factors[b.next() % std::size(factors)];
  };

  for (std::size_t op = 0; op < max_ops && !b.done(); ++op) {
    const sim::Blueprint before = e.design;
    switch (b.next() % 20) {
      case 0: {
        const Vec2 from = point(), to = point();
        e.select_in_rect(from, to, b.next() & 1);
        break;
      }
      case 1:
        if (const auto pick = e.pick_armour(point(), 0.1)) e.click_armour(*pick, b.next() & 1);
        break;
      case 2:
        if (const auto hit = e.pick(point(), 0.1)) {
          if (b.next() & 1) e.toggle_part(*hit);
          else e.select_picked(hit);
        }
        break;
      case 3: e.select_all(); break;
      case 4:
        // A turret's scope through one of its mounts, or back to the hull.
        if (!e.design.mounts.empty() && (b.next() & 1))
          e.select_picked(client::Picked::of(client::Picked::Kind::Mount, b.next() % e.design.mounts.size()));
        else
          e.select_picked(std::nullopt);
        break;
      case 5: {
        const Vec2 from = point(), to = point();
        if (e.grab_selection(from)) {
          e.drag_move((from + to) * 0.5, b.next() & 1);
          e.drag_move(to, b.next() & 1);
          if (b.next() % 4 == 0) e.cancel_move();
          else e.end_move();
        }
        break;
      }
      case 6: {
        const int dx = static_cast<int>(b.next() % 3) - 1;
        e.nudge_selection(dx, static_cast<int>(b.next() % 3) - 1);
        break;
      }
      case 7: e.turn_selection_by(static_cast<double>(b.next()) * 3.0 - 360.0); break;
      case 8: e.flip_selection(b.next() & 1); break;
      case 9: {
        const double sx = factor();
        (void)e.scale_selection(sx, b.next() & 1 ? sx : factor());
        break;
      }
      case 10: {
        const auto handles = e.scale_handles();
        if (handles.empty()) break;
        const client::ScaleHandle h = handles[b.next() % handles.size()];
        if (auto drag = e.begin_scale(h.hx, h.hy)) {
          const std::uint8_t keys = b.next();
          e.drag_scale(*drag, point(), keys & 1, keys & 2, keys & 4);
          e.drag_scale(*drag, point(), keys & 1, keys & 2, keys & 4);
          if (keys & 8) e.cancel_scale(*drag);
          else e.end_scale(*drag);
        }
        break;
      }
      case 11: {
        constexpr const char* distances[] = {"0.05", "-0.02", "20", "0", "x", "1e9", "0.3 m", "-"};
        (void)e.offset_selection(distances[b.next() % std::size(distances)]);
        break;
      }
      case 12: e.copy_selection(); break;
      case 13:
        if (e.copy_selection()) e.delete_picked();
        break;
      case 14:
        if (e.clipboard) e.paste_clip(*e.clipboard, point());
        break;
      case 15: e.duplicate_selection(); break;
      case 16: e.undo(); break;
      case 17: e.redo(); break;
      case 18: e.symmetry = !e.symmetry; break;
      default: e.clear_selection(); break;
    }
    if (e.drag_start || e.part_drag || e.sel_drag || e.resize_drag) __builtin_trap();
    if (!(e.design == before) && !compiled_follows(e)) __builtin_trap();
    if (e.undo_stack.size() + e.redo_stack.size() > EditorState::max_undo) __builtin_trap();
  }

  // Undo to the start.
  while (e.undo()) {
  }
  if (!(e.design == start)) __builtin_trap();
  return 0;
}

}  // namespace fuzz_selection
