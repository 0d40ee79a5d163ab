/*
 * Stages the prepared scenes by driving the editor through picks, constraints, dimensions and
 * edits, then setting the tool, windows, pointer and status line. stage_sketch_scene sends a scene
 * to its builder, and stages_sketch_scene answers for the same set, so the two have to be changed
 * together. Builders start from a new design and refer to lines, arcs and dimensions by index, so
 * the order in which they add things matters. Some scenes build on another one and then adjust its
 * tool and windows.
 */
#include "client/windows/sketch_scenes.hpp"

#include <numbers>

#include <fmt/format.h>

#include "client/windows/staging.hpp"
#include "client/editor/rectangle.hpp"
#include "client/selection/follow.hpp"
#include "client/ui/scene.hpp"
#include "client/sketch/editing.hpp"
#include "sim/core/format.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/door.hpp"

namespace client::windows {

namespace {

using sim::Measure;
using sim::PointRef;
using sim::Vec2;

void fresh_design(Staging& st, std::string name) {
  st.c.editor.new_design();
  st.c.editor.set_name(std::move(name));
}

// Lines joining the points in order and back to the first.
void outline(EditorState& e, const std::vector<Vec2>& points) {
  for (std::size_t i = 0; i < points.size(); ++i) e.add_line(points[i], points[(i + 1) % points.size()]);
}

// These three stand in for clicks on the canvas: a node is given by its position, a line or an arc
// by its index, with the other field left at zero.
void pick_node(EditorState& e, Vec2 at, bool extend) { e.click_armour({ArmourPick::Kind::Node, at, 0}, extend); }
void pick_line(EditorState& e, std::size_t i, bool extend) { e.click_armour({ArmourPick::Kind::Line, {}, i}, extend); }
void pick_arc(EditorState& e, std::size_t i, bool extend) { e.click_armour({ArmourPick::Kind::Arc, {}, i}, extend); }

// Also cancels a move that is still under way, so that the next step does not start inside a drag.
void drop_selection(EditorState& e) {
  e.clear_selection();
  if (e.dragging()) e.cancel_move();
}

// Sets the tool the canvas saw last frame as well, so the canvas finds no change of tool at its
// next frame.
void use_tool(Staging& st, Tool tool) {
  st.c.tool = tool;
  st.last_tool = tool;
}

void sketch_dimension_scene(Staging& st) {
  EditorState& e = st.c.editor;
  fresh_design(st, "wall");
  outline(e, {{-3, -1.5}, {2, -1.5}, {3.2, -0.5}, {3.2, 0.5}, {2, 1.5}, {-3, 1.5}});
  e.select_all();
  (void)e.offset_selection("50 mm");
  drop_selection(e);
  // The point lies in the middle of the rear wall: the outer line is at x = -3 and the 50 mm
  // offset puts the inner one at -2.95.
  e.paint({-2.975, 0}, sim::MaterialId{1});
  use_tool(st, Tool::Dimension);
  // The check keeps the index inside the list should the outline have failed to give its lines.
  if (e.design.lines.size() > 1) st.c.tools.sketch.picks = {SketchPick::line(e.design.lines[1].id)};
  st.scene_pointer = Vec2{2.6, -2.3};
  st.c.status = "Dimension: a line picked. Click where the number goes, or pick one more.";
}

void scale_drag_scene(Staging& st) {
  EditorState& e = st.c.editor;
  // The builder also opens the Sketch window and selects its own tool, both of which are
  // overridden below.
  build_sketch_scene(st, false, false);
  e.select_all();
  use_tool(st, Tool::Scale);
  if (const auto box = e.scale_box()) {
    if (auto drag = e.begin_scale(1, 1)) {
      // A quarter beyond the box, measured from its first corner: for a box from (-3, -1.5) to
      // (3.2, 1.5) the handle goes to (4.75, 2.25).
      const Vec2 to = box->first + (box->second - box->first) * 1.25;
      e.drag_scale(*drag, to, true, false, false);
      // The drag is handed to the tool and kept open by the flag below, so the scene shows it half
      // done. The pointer is given in hull coordinates, hence the conversion.
      st.c.tools.scale.drag = std::move(drag);
      st.scene_pointer = e.scope_to_hull(to);
      st.scene_holds_drag = true;
    }
  }
  st.c.own.windows.layout.set_open("sketch", false);
  st.c.status = "Scale: drag a handle; Ctrl keeps proportions, Alt scales about the centre, Shift does not snap";
}

// The walled hull's length grown from 6.5 to 7 m through its parameter,
// the Sketch window open on the parameter.
void sketch_follow_scene(Staging& st) {
  EditorState& e = st.c.editor;
  build_walled_hull(st, true);
  use_tool(st, Tool::Select);
  st.c.own.windows.show("sketch");
  st.c.own.windows.scroll = client::windows::DesignerWindows::Scroll{"sketch", 330.0f};
  // Without the parameter there is nothing to grow; the tool and window are already set by then.
  if (e.design.parameters.empty()) return;
  const auto set = e.set_parameter(0, "p1", "7");
  st.c.status = set ? follow::status("p1 = 7", *set) : set.error();
}

}  // namespace

void build_walled_hull(Staging& st, bool parameter) {
  EditorState& e = st.c.editor;
  fresh_design(st, "walled hull");
  RectangleRequest box;
  box.corners = {Vec2{-3.25, -1.5}, {3.25, -1.5}, {3.25, 1.5}, {-3.25, 1.5}};
  // The typed sizes agree with the corners: from -3.25 to 3.25 is 6.5 and from -1.5 to 1.5 is 3.
  box.typed = std::pair{std::string("6.5"), std::string("3")};
  (void)e.add_rectangle(box);
  e.select_all();
  (void)e.offset_selection("0.1");
  drop_selection(e);
  // The rear wall spans x = -3.25 to -3.15, so -3.2 is its middle; the door below sits on the same
  // line.
  e.paint({-3.2, 0.0}, sim::MaterialId{1});
  // The fittings are added to one copy and committed together. This has to happen before the
  // motion path is cleared, which needs the turret in the design.
  sim::Blueprint d = e.design;
  d.mount_turret("main", 2.6, sim::samples::light_turret());
  d.add_door(sim::Door("door 1", {-3.2, 0.6}, std::numbers::pi / 2.0, 0.6));
  d.tracks.push_back(sim::Track{{-3.0, 1.775}, {3.0, 1.775}, 0.45});
  d.tracks.push_back(sim::Track{{-3.0, -1.775}, {3.0, -1.775}, 0.45});
  d.engines.push_back(sim::Engine{"diesel", {-2.4, 0.0}, 0.0, 150000.0});
  e.commit(std::move(d));
  // The gun's path cleared through the front wall, 34 degrees either way.
  e.motion_drag = MotionDrag{0, MotionRange{0.6, 0.6}};
  (void)e.clear_motion_path(0);
  // The range was set only to tell clear_motion_path how far the gun swings; left in place it
  // would look like a drag still going on.
  e.motion_drag.reset();
  if (!parameter) return;
  // The parameter gets its value before the dimension names it. As 6.5 is the length already
  // typed, the hull keeps its shape at this step.
  const std::size_t p = e.add_parameter();
  (void)e.set_parameter(p, "p1", "6.5");
  (void)e.set_dimension_value(0, "p1");
}

void build_sketch_scene(Staging& st, bool changed, bool parameters) {
  EditorState& e = st.c.editor;
  fresh_design(st, "sketched hull");
  outline(e, {{-3, -1.5}, {2, -1.5}, {3.2, -0.5}, {3.2, 0.5}, {2, 1.5}, {-3, 1.5}});
  e.paint({0, 0}, sim::MaterialId{1});
  // Each pair holds two corners mirrored across the x axis, at the rear, the shoulders and the
  // nose.
  for (const auto& [a, b] : {std::pair{Vec2{-3, 1.5}, Vec2{-3, -1.5}}, {Vec2{2, 1.5}, Vec2{2, -1.5}},
                             {Vec2{3.2, 0.5}, Vec2{3.2, -0.5}}}) {
    pick_node(e, a, false);
    pick_node(e, b, true);
    (void)e.constrain(ConstraintKind::Symmetric);
  }
  pick_line(e, 4, false);
  (void)e.constrain(ConstraintKind::Horizontal);
  drop_selection(e);
  if (e.design.lines.size() == 6) {
    // Dimensions refer to lines by id. Their order matters further down: 0 is the rear edge (3 m),
    // 1 the nose edge (1 m), 2 the overall length (6.2 m).
    const auto id = [&](std::size_t i) { return e.design.lines[i].id; };
    (void)e.add_dimension({Measure::Length{id(5)}}, {-3.7, 0});
    (void)e.add_dimension({Measure::Length{id(2)}}, {3.9, 0});
    (void)e.add_dimension({Measure::HorizontalDistance{PointRef::end(id(4)), PointRef::start(id(3))}}, {0, 2.2});
    (void)e.add_dimension({Measure::HorizontalDistance{PointRef::origin(), PointRef::end(id(5))}}, {-1.5, -2.1});
    const std::vector<SketchPick> picks{SketchPick::line(id(4)), SketchPick::line(id(3))};
    if (const auto angle = e.propose_dimension(picks, {1.6, 1.1})) (void)e.add_dimension(*angle, {1.35, 0.95});
  }
  if (changed) {
    (void)e.set_dimension_value(0, "3.6");
    (void)e.set_dimension_value(2, "7");
    st.c.status = "Beam set to 3.6 m and length to 7 m: the outline follows, still symmetric, still fully defined";
  } else {
    st.c.status = fmt::format("{} constraints and {} dimensions: fully defined", e.scope_sketch().constraints.size(),
                             e.scope_sketch().dimensions.size());
  }
  // Parameters are created before the dimensions that name them. With hull_width at 3.4 the nose
  // comes to about 1.133 m.
  if (parameters) {
    (void)e.set_parameter(e.add_parameter(), "hull_width", "3.4");
    (void)e.set_parameter(e.add_parameter(), "nose_width", "hull_width / 3");
    (void)e.set_dimension_value(0, "hull_width");
    (void)e.set_dimension_value(1, "nose_width");
    st.c.own.windows.scroll = client::windows::DesignerWindows::Scroll{"sketch", 330.0f};
    st.c.status = "hull_width = 3.4 drives the beam, nose_width = hull_width / 3 the nose";
  }
  use_tool(st, Tool::Select);
  st.c.own.windows.show("sketch");
}

void build_circle_scene(Staging& st) {
  EditorState& e = st.c.editor;
  fresh_design(st, "rounded corner");
  e.add_line({-2.5, -1}, {1, -1});
  e.add_line({2, 0}, {2, 1.8});
  constexpr double pi = std::numbers::pi;
  // The quarter arc starts at (1, -1) and ends at (2, 0), where the two lines end and begin.
  e.add_arc({{1, 0}, 1, -pi / 2, pi / 2, 0});
  // The circle's lowest point is at y = -0.85, 0.15 above the first line, so its tangent
  // constraint has to move or resize something.
  e.add_arc({{-1.2, -0.3}, 0.55, 0, 2 * pi, 0});
  // The first pick starts a new selection and the second adds to it, so every call constrains just
  // its own pair.
  const auto tangent = [&](std::size_t line, std::size_t arc) {
    pick_line(e, line, false);
    pick_arc(e, arc, true);
    (void)e.constrain(ConstraintKind::Tangent);
  };
  tangent(0, 0);
  tangent(1, 0);
  tangent(0, 1);
  pick_line(e, 0, false);
  (void)e.constrain(ConstraintKind::Horizontal);
  pick_line(e, 1, false);
  (void)e.constrain(ConstraintKind::Vertical);
  drop_selection(e);
  if (e.design.arcs.size() == 2) {
    (void)e.add_dimension({Measure::Radius{e.design.arcs[0].id}}, {2.4, -1.0});
    (void)e.add_dimension({Measure::Diameter{e.design.arcs[1].id}}, {-0.2, 0.8});
  }
  (void)e.set_dimension_value(0, "0.8");
  use_tool(st, Tool::Circle);
  st.c.own.windows.show("sketch");
  st.c.status = "The corner's radius set to 0.8 m: the arc still touches both lines";
}

// The rounded corner's circle picked, the Inspector's scale rows beside it:
// its size is the circle's own.
void scale_circle_scene(Staging& st) {
  build_circle_scene(st);
  EditorState& e = st.c.editor;
  use_tool(st, Tool::Select);
  // Arc 1 is the circle, added after the corner's arc; without both there is nothing to pick.
  if (e.design.arcs.size() != 2) return;
  pick_arc(e, 1, false);
  st.c.own.windows.layout.set_open("sketch", false);
  st.c.own.windows.show("inspector");
  st.c.status = fmt::format("The circle picked: {} m across, and its box as wide",
                            sim::up_to(2.0 * e.design.arcs[1].radius, 4));
}

bool stages_sketch_scene(const scenes::Scene& scene) {
  if (const auto* top = std::get_if<scenes::TopScene>(&scene.value)) {
    using T = scenes::TopScene;
    return *top == T::Sketch || *top == T::SketchChanged || *top == T::SketchParams || *top == T::SketchCircle ||
           *top == T::SketchDimension;
  }
  // A window scene counts only when its window is the Sketch window.
  if (const auto* d = std::get_if<scenes::DesignScene>(&scene.value))
    return d->kind == scenes::DesignScene::Kind::ScaleDrag || d->kind == scenes::DesignScene::Kind::ScaleCircle ||
           d->kind == scenes::DesignScene::Kind::SketchFollow ||
           (d->kind == scenes::DesignScene::Kind::Window && d->window == "sketch");
  return false;
}

void stage_sketch_scene(Staging& st, const scenes::Scene& scene) {
  if (const auto* top = std::get_if<scenes::TopScene>(&scene.value)) {
    switch (*top) {
      case scenes::TopScene::Sketch: build_sketch_scene(st, false, false); return;
      case scenes::TopScene::SketchChanged: build_sketch_scene(st, true, false); return;
      case scenes::TopScene::SketchParams: build_sketch_scene(st, false, true); return;
      case scenes::TopScene::SketchCircle: build_circle_scene(st); return;
      case scenes::TopScene::SketchDimension: sketch_dimension_scene(st); return;
      default: return;
    }
  }
  const auto* d = std::get_if<scenes::DesignScene>(&scene.value);
  if (!d) return;
  if (d->kind == scenes::DesignScene::Kind::ScaleDrag) scale_drag_scene(st);
  if (d->kind == scenes::DesignScene::Kind::ScaleCircle) scale_circle_scene(st);
  if (d->kind == scenes::DesignScene::Kind::SketchFollow) sketch_follow_scene(st);
  if (d->kind == scenes::DesignScene::Kind::Window && d->window == "sketch") build_sketch_scene(st, false, true);
}

}  // namespace client::windows
