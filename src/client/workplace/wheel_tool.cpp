// The Wheel tool on the canvas: a click on the hull places a wheel.
#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "client/editor/losses.hpp"
#include "client/editor/wheels.hpp"
#include "client/workplace/tools.hpp"

namespace client::workplace {

std::optional<sim::Vec2> wheel_tool(Desk d, const Pointer& p) {
  Tools& t = d.tools;
  t.press_point.reset();
  if (!p.world || !(p.hovered || p.scene_pointer)) return std::nullopt;
  EditorState& e = d.editor;
  const sim::Vec2 at = e.snap_hull(*p.world, 9.0 / p.ppm);
  // Wheels belong to the hull: a click on a turret's design places none,
  // and says where the hull is.
  if (!e.scope.is_hull()) {
    if (p.clicked) d.status = std::string(wheels_on_the_hull);
    return std::nullopt;
  }
  t.snapped = at;
  t.ghost = Ghost{Ghost::Kind::Wheel, at};
  if (!p.clicked) return at;
  const auto [placed, index] = e.add_wheel(at, t.new_wheel_diameter, t.new_wheel_width);
  if (!placed) {
    d.status = "No wheel: its size is not one the simulation accepts";
    return at;
  }
  const auto& list = e.design.wheels;
  const bool twin = list.size() > 1 && client::wheels::wheel_twin(list, index);
  e.say_part(d.status,
             fmt::format("The {} placed{}: drag its handles for its size", EditorState::wheel_label(list, index),
                         twin ? " with its twin" : ""),
             Picked::of(Picked::Kind::Wheel, index));
  // The twin mirrored off the hull's side is said at once: Problems lists it too.
  std::vector<std::size_t> placed_now;
  for (std::size_t i = index; i < list.size(); ++i) placed_now.push_back(i);
  const std::string apart = editor::apart_note(e.compiled.vehicle, false, placed_now, [&](std::size_t i) {
    return fmt::format("the {}", EditorState::wheel_label(e.design.wheels, i));
  });
  if (!apart.empty()) d.status = fmt::format("{}; {}", d.status, apart);
  return at;
}

}  // namespace client::workplace
