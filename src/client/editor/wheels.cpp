/*
 * Finds a wheel's mirror twin, converts its index into the compiled vehicle's count, and adds
 * wheels to the design. add_wheel changes a copy, commits it, then notes how the crew moved and
 * selects the new wheel; after a failed validation or a refused commit it neither notes nor
 * selects anything.
 */
#include "client/editor/wheels.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/wheel.hpp"

namespace client {

namespace wheels {

std::optional<std::size_t> wheel_twin(std::span<const sim::Wheel> wheels, std::size_t index) {
  // A wheel this near the axis would be its own mirror image, so it has no twin.
  if (index >= wheels.size() || !(std::fabs(wheels[index].pos.y) >= axis_tolerance)) return std::nullopt;
  const sim::Vec2 mirror{wheels[index].pos.x, -wheels[index].pos.y};
  for (std::size_t j = 0; j < wheels.size(); ++j)
    if (j != index && sim::geom::length(wheels[j].pos - mirror) < 0.0001) return j;
  return std::nullopt;
}

std::optional<std::size_t> vehicle_wheel(std::span<const sim::Wheel> wheels, std::size_t index) {
  if (index >= wheels.size() || !wheels[index].validate()) return std::nullopt;
  std::size_t before = 0;
  // Invalid wheels are left out of the count: if wheel 1 is invalid, index 2 gives 1.
  for (std::size_t i = 0; i < index; ++i) before += wheels[i].validate() ? 1 : 0;
  return before;
}

}  // namespace wheels

std::pair<bool, std::size_t> EditorState::add_wheel(sim::Vec2 point, double diameter, double width) {
  sim::Wheel wheel;
  wheel.pos = point;
  wheel.diameter = diameter;
  wheel.width = width;
  wheel.lock = 0.6108652381980153;
  wheel.driven = true;
  wheel.steered = false;
  if (!wheel.validate()) return {false, 0};
  sim::Blueprint work = design;
  const std::size_t first = work.wheels.size();
  const sim::Vec2 mirror{point.x, -point.y};
  // With a wheel already at the mirror point, a pair would put a second one on top of it, so just
  // the one is added.
  const bool mirrored_there = std::ranges::any_of(
      work.wheels, [&](const sim::Wheel& w) { return sim::geom::length(w.pos - mirror) < 0.0001; });
  if (std::fabs(point.y) < axis_tolerance || !symmetry || mirrored_there) work.wheels.push_back(wheel);
  else work.add_wheel_pair(wheel);
  // The seats are read before and after the commit, since the note compares the two.
  const std::vector<editor::CrewSeat> seats = editor::seats_of(compiled.vehicle);
  if (!commit(std::move(work))) return {false, 0};
  add_note(editor::crew_moves(seats, editor::seats_of(compiled.vehicle)));
  select_picked(Picked::of(Picked::Kind::Wheel, first));
  return {true, first};
}

std::string EditorState::wheel_label(std::span<const sim::Wheel> wheels, std::size_t index) {
  const std::vector<std::string> labels = sim::wheels::wheel_labels(wheels);
  if (index < labels.size()) return labels[index];
  return fmt::format("wheel {}", index + 1);
}

}  // namespace client
