/*
 * Puts the editor into fixed canvas situations, such as a half-drawn rectangle, a handle drag in
 * mid-air or a turned mount, by calling the editing operations directly. One public function tells
 * whether a scene is staged here and the other dispatches it to its helper; the two lists of kinds
 * have to agree. The helpers share the Staging object: they pick a tool, change the design or
 * selection, then leave a pointer position, a view box, a held-drag flag or a status text in it.
 */
#include "client/windows/canvas_scenes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "client/windows/staging.hpp"
#include "client/ui/scene.hpp"
#include "client/editor/rectangle.hpp"
#include "client/editor/services.hpp"

namespace client::windows {

using sim::Vec2;

namespace {

using CanvasSceneKind = scenes::DesignScene::Kind;
using CanvasSceneResize = scenes::DesignScene::Resize;

// `last_tool` is written after the pick, so the value given here stands whatever picking does to
// it.
void canvas_scene_tool(Staging& st, Tool t, Tool previous) {
  pick_tool(st.c, t);
  st.last_tool = previous;
}

void canvas_scene_view(Staging& st, Vec2 a, Vec2 b) {
  st.scene_fit_box = std::pair{a, b};
  st.fit_view_requested = true;
}

// Mount k picked: its turret design is the one edited.
void canvas_scene_pick_mount(EditorState& e, std::size_t k) {
  if (k >= e.design.mounts.size()) return;
  // A gun picked on another mount is dropped; picking the same mount again keeps it.
  if (e.mount != k) e.gun.reset();
  e.mount = k;
  const std::size_t t = e.design.mounts[k].turret;
  // A turret index past the end falls back to the hull scope.
  e.scope = t < e.design.turrets.size() ? Scope::of_turret(t) : Scope::hull();
}

// The Traverse tool held, mount 0 turned to the end of its arc
// counter-clockwise (its rest bearing plus its upper room).
void canvas_traverse_scene(Staging& st) {
  EditorState& e = st.c.editor;
  canvas_scene_tool(st, Tool::Traverse, Tool::Select);
  // Without a compiled mount the tool stays held, but nothing turns and the pointer is left alone.
  if (e.compiled.vehicle.mounts.empty()) return;
  const sim::CompiledMount& m = e.compiled.vehicle.mounts[0];
  // Radians: a centre of 0 with 0.5 of upper room gives 0.5, and the pointer lands about (5.27,
  // 2.88) from the pivot.
  const double angle = m.traverse.centre + m.traverse.room_pos;
  e.set_mount_angle(0, angle);
  // The tool turns the guns towards the pointer: it stands where the gun points.
  st.scene_pointer = m.pivot + Vec2{std::cos(angle), std::sin(angle)} * 6.0;
}

// A rectangular hull, and a second rectangle being drawn from (1, -1).
void canvas_rectangle_scene(Staging& st, bool typed) {
  EditorState& e = st.c.editor;
  // The blank design comes first, so the rectangle below is the hull's only outline.
  e.commit(sim::Blueprint("untitled"));
  e.select_picked(std::nullopt);
  e.set_name("boxy hull");
  RectangleRequest r;
  r.corners = {Vec2{-3.0, -1.4}, Vec2{3.0, -1.4}, Vec2{3.0, 1.4}, Vec2{-3.0, 1.4}};
  // A refused rectangle is only reported on stderr; the staging goes on without it.
  if (const auto added = e.add_rectangle(r); !added) std::fprintf(stderr, "rect scene: %s\n", added.error().c_str());
  e.paint({0.0, 0.0}, sim::MaterialId(1));
  st.c.tools.clear_pending();
  canvas_scene_tool(st, Tool::Rectangle, Tool::Rectangle);
  // Set after the clearing and the tool pick, so neither can wipe it. With the pointer below, the
  // open rectangle spans 1.3 by 1.7.
  st.c.tools.rect.first = Vec2{1.0, -1.0};
  st.scene_pointer = Vec2{2.3, 0.7};
  if (typed) {
    st.c.tools.rect.text = "1.2 x 0.8";
    st.c.status = "Rectangle: type its size, then Enter";
  } else {
    st.c.status = "Rectangle: drag or click to the opposite corner (Shift: a turned one), or type its size like 3 x 1.5";
  }
}

// The scene's size handle of the selected part dragged by `by` in two
// steps and held there.
void canvas_scene_drag_handle(Staging& st, std::uint8_t end, Vec2 by) {
  // Returns without holding a drag when there are no handles, none is the End handle numbered
  // `end`, or the move is refused.
  EditorState& e = st.c.editor;
  const auto handles = e.size_handles(100.0);
  if (!handles) return;
  const auto it = std::ranges::find_if(handles->handles, [&](const auto& h) {
    return h.first.kind == SizeHandle::Kind::End && h.first.k == end;
  });
  if (it == handles->handles.end()) return;
  const Vec2 at = it->second;
  if (!e.begin_move(Handle::end(static_cast<std::int8_t>(end)), at)) return;
  // From x = 2.0 with `by` 0.2 along x, the drag passes 2.1 and stops at 2.2.
  for (const Vec2 step : {at + by * 0.5, at + by}) {
    // Which drag is under way is asked at each step: a resize takes its own keys, anything else
    // goes through the plain move.
    if (e.resize_drag) e.resize_move(step, DragKeys{0.01, false, false, false});
    else e.drag_move(step, true);
  }
  // Set only once a drag has really begun; nothing here ends it.
  st.scene_holds_drag = true;
  st.scene_pointer = at + by;
}

void canvas_resize_gun_scene(Staging& st) {
  EditorState& e = st.c.editor;
  canvas_scene_tool(st, Tool::Select, Tool::Select);
  if (!e.design.mounts.empty()) e.select_picked(Picked::gun(0, 0));
  st.c.own.windows.show("mounts");
  canvas_scene_view(st, {1.2, -1.3}, {4.2, 1.3});
  // The handles are read here just for the direction of `axis_v`; the helper looks them up again.
  // The minus sign drags against that axis.
  if (const auto handles = e.size_handles(100.0)) canvas_scene_drag_handle(st, 5, handles->axis_v * -0.006);
  st.c.status = "Dragging the calibre of the casemate's gun";
}

// A box of armour and parts selected and its far corner dragged out by a
// tenth about the centre, proportions kept, the drag held.
void canvas_resize_multi_scene(Staging& st) {
  EditorState& e = st.c.editor;
  canvas_scene_tool(st, Tool::Select, Tool::Select);
  // The selection must exist before the scale box is asked for, as the box is taken from it.
  e.select_in_rect({-2.9, -0.1}, {0.7, 1.4}, false);
  canvas_scene_tool(st, Tool::Scale, Tool::Scale);
  if (const auto box = e.scale_box()) {
    const Vec2 c = (box->first + box->second) * 0.5;
    // A box from (-3, 0) to (1, 2) has its centre at (-1, 1), so its far corner goes to (1.2,
    // 2.1).
    const Vec2 to = c + (box->second - c) * 1.1;
    if (std::optional<ScaleDrag> drag = e.begin_scale(1, 1)) {
      e.drag_scale(*drag, to, true, true, false);
      // The drag is moved into the tool after its last use here; left in the local, it would end
      // with this block.
      st.c.tools.scale.drag = std::move(drag);
      st.scene_holds_drag = true;
      st.scene_pointer = to;
    }
  }
  st.c.own.windows.close("sketch");
  canvas_scene_view(st, {-3.6, -0.6}, {1.4, 2.4});
  st.c.status = "Scale: the tanks and racks scale with the selection; Ctrl keeps proportions, Alt about the centre, "
               "Shift does not snap";
}

// The arc tool after its first two clicks, the pointer swept round.
void canvas_arc_scene(Staging& st) {
  canvas_scene_tool(st, Tool::Arc, Tool::Arc);
  ArcSketch& arc = st.c.tools.arc_sketch;
  arc.click({-1.0, 0.0});
  arc.click({-0.1, 0.0});
  // Seen from the first click, the pointer passes bearings of 90, about 153 and about 212 degrees.
  // Each step is under half a turn, so the sweep reads as counter-clockwise; a single jump to 212
  // could also be taken as 148 the other way.
  for (const Vec2 p : {Vec2{-1.0, 0.9}, Vec2{-1.8, 0.4}, Vec2{-1.8, -0.5}}) arc.hover(p);
  st.scene_pointer = Vec2{-1.8, -0.5};
  st.c.tools.snapped = Vec2{-1.8, -0.5};
}

// A hull drawn with symmetry on: every line, circle and part added on one
// side appears on the other too.
void canvas_symmetry_scene(Staging& st) {
  EditorState& e = st.c.editor;
  constexpr double turn = 2.0 * std::numbers::pi;
  replace_design(st, sim::Blueprint("symmetric hull"));
  e.grid_step = 0.1;
  // Must be on before the first add, or that part would get no twin.
  e.symmetry = true;
  // Only the upper side and slope are drawn; their twins close the outline below. The front and
  // rear lines cross the centre line and are their own mirror images.
  e.add_line({-3.0, 1.4}, {2.0, 1.4});
  e.add_line({2.0, 1.4}, {3.5, 0.5});
  e.add_line({3.5, 0.5}, {3.5, -0.5});
  e.add_line({-3.0, 1.4}, {-3.0, -1.4});
  e.add_arc(sim::StructArc{{0.0, 0.8}, 0.3, 0.0, turn, 0});
  e.add_engine({-1.9, 0.75});
  e.add_track({-2.6, 1.8}, {2.6, 1.8}, e.track_width);
  const std::size_t mount = e.add_mount({1.6, 0.8});
  // An index past the end means there is no new mount to give a gun to.
  if (mount < e.design.mounts.size()) e.add_gun(e.design.mounts[mount].turret);
  e.add_arc(sim::StructArc{{0.0, 0.0}, 0.4, 0.0, turn, 0});
  e.select_picked(std::nullopt);
  e.end_interaction();
  canvas_scene_tool(st, Tool::Line, Tool::Line);
  st.c.status = "Symmetry is on: everything added on one side appears on the other too, as one undo step";
}

}  // namespace

bool stages_canvas_scene(const scenes::Scene& scene) {
  if (const auto* d = std::get_if<scenes::DesignScene>(&scene.value)) {
    if (d->kind == CanvasSceneKind::RectDrag || d->kind == CanvasSceneKind::RectTyped) return true;
    if (d->kind != CanvasSceneKind::Resize) return false;
    // The kind is checked first because `std::get` throws if `choice` holds another type.
    const CanvasSceneResize r = std::get<CanvasSceneResize>(d->choice);
    return r == CanvasSceneResize::Gun || r == CanvasSceneResize::Multi;
  }
  if (const auto* t = std::get_if<scenes::TopScene>(&scene.value)) {
    using T = scenes::TopScene;
    return *t == T::Mount || *t == T::Traverse || *t == T::MountTraverse || *t == T::Arc || *t == T::Symmetry;
  }
  // Scenes of any other variant type are not staged here.
  return false;
}

// Safe to call with a scene not handled here: it falls through and changes nothing.
void stage_canvas_scene(Staging& st, const scenes::Scene& scene) {
  if (const auto* d = std::get_if<scenes::DesignScene>(&scene.value)) {
    if (d->kind == CanvasSceneKind::RectDrag || d->kind == CanvasSceneKind::RectTyped) {
      canvas_rectangle_scene(st, d->kind == CanvasSceneKind::RectTyped);
    } else if (d->kind == CanvasSceneKind::Resize) {
      const CanvasSceneResize r = std::get<CanvasSceneResize>(d->choice);
      if (r == CanvasSceneResize::Gun) canvas_resize_gun_scene(st);
      else if (r == CanvasSceneResize::Multi) canvas_resize_multi_scene(st);
    }
    return;
  }
  const auto* t = std::get_if<scenes::TopScene>(&scene.value);
  if (!t) return;
  EditorState& e = st.c.editor;
  using T = scenes::TopScene;
  switch (*t) {
    case T::Mount:
      canvas_scene_tool(st, Tool::Line, Tool::Line);
      canvas_scene_pick_mount(e, 0);
      return;
    case T::Traverse: canvas_traverse_scene(st); return;
    case T::MountTraverse:
      // Unlike the plain traverse scene, this one also makes mount 0 and its turret the ones
      // edited; the Traverse tool is picked afterwards.
      canvas_scene_pick_mount(e, 0);
      canvas_traverse_scene(st);
      return;
    case T::Arc: canvas_arc_scene(st); return;
    case T::Symmetry: canvas_symmetry_scene(st); return;
    default: return;
  }
}

}  // namespace client::windows
