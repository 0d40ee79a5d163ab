// Edits a sample design through the selection as the designer does, each
// operation and its arguments drawn from the bytes: clicks, boxes, select
// all, turret scopes, drags of the selection, nudges, turns, flips, typed
// and dragged scales (some cancelled), offsets, copy, cut, paste,
// duplicate, undo and redo, with symmetry switched on and off. Nothing may
// crash or hang, every committed design must be the one compiled, no
// interaction may stay open after an operation, and undoing everything
// must give back the start.
//
// Bounded per input: at most 12 operations (fewer than the undo list
// keeps), 6 on the casemate tank, so that every unit stays well inside the
// time-out of the sanitizer build.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "client/editor/editor_state.hpp"
#include "client/editor/samples.hpp"
#include "fuzz/fuzz_target.hpp"
#include "sim/design/samples.hpp"

namespace fuzz_selection {

namespace {

using client::EditorState;
using sim::Vec2;

constexpr std::size_t max_ops = 12;

// The sample design and how many operations it takes. The casemate tank
// comes without its turret (whose sweep every compile works out, seconds in
// the sanitizer build) and without the crew who served it.
std::pair<sim::Blueprint, std::size_t> design_of(std::uint8_t pick) {
  switch (pick % 4) {
    case 0: {
      sim::Blueprint d = client::blueprint(client::Sample::CasemateTank);
      d.mounts.clear();
      d.turrets.clear();
      std::erase_if(d.stations, [](const sim::CrewStation& s) {
        return std::holds_alternative<sim::CrewRole::Gunner>(s.role.value) ||
               std::holds_alternative<sim::CrewRole::Loader>(s.role.value);
      });
      return {d, 6};
    }
    case 1: {
      // A painted box with a small turret on a mount and parts to carry.
      sim::Blueprint d = sim::samples::box_hull(4.0, 2.4, 0.05);
      sim::Turret t;
      t.name = "small";
      t.lines = {{{-0.4, -0.4}, {0.4, -0.4}, 1}, {{0.4, -0.4}, {0.4, 0.4}, 2}, {{0.4, 0.4}, {-0.4, 0.4}, 3},
                 {{-0.4, 0.4}, {-0.4, -0.4}, 4}};
      t.paints.push_back({{0.0, 0.0}, sim::MaterialId{1}});
      d.mount_turret("mount 1", 0.8, t);
      d.racks.push_back({"rack 1", {-1.0, 0.6}, 0.0, std::nullopt, 0.5, 0.3, {}});
      return {d, max_ops};
    }
    case 2: {
      sim::Blueprint d = sim::samples::box_hull(4.0, 2.4, 0.05);
      d.engines.push_back({"engine 1", {-1.2, 0.0}, 0.0, 150000.0});
      d.tanks.push_back({"fuel tank 1", {0.4, 0.7}, 0.0, 0.9, 0.3});
      d.tracks.push_back({{-2.0, 1.5}, {2.0, 1.5}, 0.45});
      return {d, max_ops};
    }
    default: return {sim::samples::wedge_tank(), max_ops};
  }
}

// The compiled vehicle is the current design's.
bool compiled_follows(const EditorState& e) {
  const client::Compiled fresh = client::Compiled::build(e.design);
  return fresh.line_count == e.compiled.line_count && fresh.face_count == e.compiled.face_count &&
         fresh.painted_faces == e.compiled.painted_faces && fresh.engine_count == e.compiled.engine_count &&
         fresh.track_count == e.compiled.track_count &&
         fresh.vehicle.issues.size() == e.compiled.vehicle.issues.size();
}

// Bytes read one at a time, 0 past the end.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size, at = 0;
  std::uint8_t next() { return at < size ? data[at++] : 0; }
  double unit() { return next() / 255.0; }
  bool done() const { return at >= size; }
};

}  // namespace

TAVROSEL_FUZZ_TARGET(selection) {
  if (size < 1) return 0;
  Bytes b{data, size};
  auto [design, ops] = design_of(b.next());
  EditorState e(std::move(design));
  const sim::Blueprint start = e.design;
  e.snap_radius = 0.05;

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

  for (std::size_t op = 0; op < ops && !b.done(); ++op) {
    const sim::Blueprint before = e.design;
    switch (b.next() % 20) {
      case 0: e.select_in_rect(point(), point(), b.next() & 1); break;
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
      case 6: e.nudge_selection(static_cast<int>(b.next() % 3) - 1, static_cast<int>(b.next() % 3) - 1); break;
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
