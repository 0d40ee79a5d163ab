// Feeds arbitrary bytes to the reading of a design from a peer and edits
// whatever it admits as the designer would: commits it, then picks, snaps,
// bounds and drags at points drawn from the bytes, then undoes and redoes.
// Nothing may crash or hang, a drag must leave no interaction open, and a
// redo after an undo must give back the design that was undone.
//
// Each input edits a copy of an editor made once per process.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "client/editor/editor_state.hpp"
#include "fuzz/editor_fixture.hpp"
#include "fuzz/fuzz_target.hpp"
#include "sim/core/rng.hpp"
#include "sim/intake/design_file.hpp"

namespace fuzz_editor {

namespace {

const client::EditorState& start() {
  static const client::EditorState e(sim::Blueprint("start"));
  return e;
}

int made_once(int*, char***) {
  (void)start();
  fuzz::fill_journal();
  return 0;
}

}  // namespace

TAVROSEL_FUZZ_TARGET_INIT(editor, made_once) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto design = sim::design_file::from_peer(text);
  if (!design) return 0;
  client::EditorState e = start();
  e.commit(std::move(*design));

  // Points over the design's box (or about the origin), drawn from the bytes.
  std::uint64_t seed = 1469598103934665603ull;
  for (std::size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 1099511628211ull;
  sim::SplitMix64 rng{seed};
  const auto box = e.bounds();
  sim::Vec2 lo{-5.0, -5.0}, hi{5.0, 5.0};
  if (box && std::isfinite(box->first.x) && std::isfinite(box->first.y) && std::isfinite(box->second.x) &&
      std::isfinite(box->second.y)) {
    lo = box->first - sim::Vec2{0.5, 0.5};
    hi = box->second + sim::Vec2{0.5, 0.5};
  }
  const auto point = [&] { return sim::Vec2{lo.x + (hi.x - lo.x) * rng.unit(), lo.y + (hi.y - lo.y) * rng.unit()}; };

  e.snap_radius = 0.05;
  for (int i = 0; i < 3; ++i) {
    const sim::Vec2 p = point();
    e.snap(p, 0.05);
    e.snap_hull(p, 0.05);
    e.pick_near(p, 0.05);
    if (const auto hit = e.pick(p, 0.05)) e.select_picked(hit);
  }
  if (const auto gizmo = e.gizmo(100.0)) e.hit_handle(gizmo->origin, 100.0);
  const client::Handle::Kind kinds[] = {client::Handle::Kind::AxisX, client::Handle::Kind::AxisY,
                                        client::Handle::Kind::Centre, client::Handle::Kind::Ring};
  if (e.begin_move(client::Handle::of(kinds[rng.next() % 4]), point())) {
    e.drag_move(point(), true);
    e.drag_move(point(), false);
    e.end_move();
  }
  if (e.drag_start || e.part_drag) __builtin_trap();
  if (e.undo_stack.size() + e.redo_stack.size() > client::EditorState::max_undo) __builtin_trap();

  const sim::Blueprint before = e.design;
  if (e.undo()) {
    if (!e.redo() || !(e.design == before)) __builtin_trap();
  }
  return 0;
}

}  // namespace fuzz_editor
