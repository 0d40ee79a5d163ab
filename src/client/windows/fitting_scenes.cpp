/*
 * Puts the editor into a prepared state for one scene, by loading or changing a design, picking a
 * part and tool, opening windows and writing the status line. stage_fitting_scene hands canvas
 * scenes on first, then looks at which alternative the scene's variant holds and calls the stage
 * function for it. These work on the Staging passed in: edits go through its editor state, while
 * the view box, scroll position and held pointer are only left there as requests.
 * stages_fitting_scene answers from its own list of cases, so a scene added to a stage function
 * has to be added there too if it is staged whole.
 */
#include "client/windows/fitting_scenes.hpp"

#include <algorithm>
#include <cstdio>

#include <numbers>

#include "client/windows/staging.hpp"
#include "client/ui/scene.hpp"
#include "client/editor/services.hpp"
#include "client/windows/canvas_scenes.hpp"
#include "client/windows/motion.hpp"
#include "sim/core/angles.hpp"
#include "sim/core/maths.hpp"

namespace client::windows {

using sim::Vec2;

namespace {

using SceneKind = scenes::DesignScene::Kind;
using SceneResize = scenes::DesignScene::Resize;

// Moves no view itself: it leaves the box and a flag in the Staging. A later call in the same
// scene replaces the box.
void fit_view(Staging& st, Vec2 a, Vec2 b) {
  st.scene_fit_box = std::pair{a, b};
  st.fit_view_requested = true;
}

// Shows the window as well as asking for the scroll, so callers need no show() of their own. There
// is one scroll request, so a second call replaces the first.
void scroll_window(Staging& st, const char* id, float y) {
  st.c.own.windows.show(id);
  st.c.own.windows.scroll = client::windows::DesignerWindows::Scroll{id, y, 8};
}

// Keeps last_tool equal to the tool picked. A scene that needs the two to differ, as Materials
// does, calls pick_tool and sets last_tool itself.
void take_tool(Staging& st, Tool t) {
  pick_tool(st.c, t);
  st.last_tool = t;
}

// A size handle of the selected part dragged by (dx, dy) in two steps and
// held there, as the pointer would leave it.
void drag_size_handle(Staging& st, Handle handle, Vec2 by) {
  // The part must be selected before this is called, since the handles asked for are those of the
  // selection. With no handles, no matching handle or a refused begin_move it returns early, and
  // no held drag is recorded.
  EditorState& e = st.c.editor;
  const auto handles = e.size_handles(100.0);
  if (!handles) return;
  // A box handle is matched by its two sides, an end handle by its number alone: Handle::box(0, 1)
  // finds the handle with sx 0 and sy 1, Handle::end(0) the one with k 0.
  const auto matches = [&](const SizeHandle& h) {
    if (handle.kind == Handle::Kind::Box) return h.kind == SizeHandle::Kind::Box && h.sx == handle.a && h.sy == handle.b;
    return h.kind == SizeHandle::Kind::End && h.k == static_cast<std::uint8_t>(handle.a);
  };
  const auto it = std::ranges::find_if(handles->handles, [&](const auto& h) { return matches(h.first); });
  if (it == handles->handles.end()) return;
  const Vec2 at = it->second;
  if (!e.begin_move(handle, at)) return;
  // The steps are absolute positions, not increments: with by = (0.35, 0) the pointer goes to
  // 0.175 and then to 0.35 from the handle. Which kind of move is running is asked at each step.
  for (const Vec2 step : {at + by * 0.5, at + by}) {
    if (e.resize_drag) e.resize_move(step, DragKeys{0.01, false, false, false});
    else e.drag_move(step, true);
  }
  // The move is left open on purpose, with no end_move here, so the scene shows the drag in
  // progress with the pointer at its last place.
  st.scene_holds_drag = true;
  st.scene_pointer = at + by;
}

// Returns false when the kind, window or choice has no staging here, and also when the mounts or
// engines window is asked for but the design has no such part to pick.
bool stage_design(Staging& st, const scenes::DesignScene& scene) {
  EditorState& e = st.c.editor;
  switch (scene.kind) {
    case SceneKind::Window:
      if (scene.window == "materials") {
        take_tool(st, Tool::Paint);
        st.c.tools.paint_material = sim::MaterialId(2);
      } else if (scene.window == "mounts" && !e.design.mounts.empty()) {
        e.select_picked(Picked::of(Picked::Kind::Mount, 0));
      } else if (scene.window == "engines" && !e.design.engines.empty()) {
        e.select_picked(Picked::of(Picked::Kind::Engine, 0));
      } else {
        return false;
      }
      return true;
    case SceneKind::Layout:
      st.c.own.windows.preset_pending = std::get<scenes::DesignScene::Preset>(scene.choice) == scenes::DesignScene::Preset::Drawing
                                       ? 1
                                       : 2;
      return true;
    case SceneKind::ScaleAids:
      fit_view(st, {-11, -11}, {11, 10.5});
      st.c.status = "Rulers, a person, a small car and a medium tank at true size, and the largest design a server accepts";
      return true;
    case SceneKind::TooBig: {
      e.set_name("land cruiser");
      // Scaling works on the selection, so everything is selected first and the selection is
      // cleared again afterwards.
      e.select_all();
      if (const auto scaled = e.scale_selection(3.4, 3.4); !scaled)
        std::fprintf(stderr, "too-big scene: %s\n", scaled.error().c_str());
      e.clear_selection();
      e.end_move();
      fit_view(st, {-14, -11}, {14, 11});
      st.c.own.windows.show("problems");
      st.c.status = "Scaled up 3.4 times: longer than a multiplayer server accepts";
      return true;
    }
    case SceneKind::BigFile: {
      // A circle drawn in the armour as 2400 short lines, as a turret
      // ring's cut once came out.
      sim::Blueprint d = e.design;
      constexpr int n = 2400;
      for (int k = 0; k < n; ++k) {
        // Line k runs from angle 2πk/n to 2π(k+1)/n, so each line starts where the one before
        // ended and the last closes the circle. With n = 2400 and a radius of 0.3 each spans 0.15
        // degrees and is about 0.0008 long.
        const double a = sim::two_pi * k / n, b = sim::two_pi * (k + 1) / n;
        d.lines.push_back({{-1.0 + 0.3 * sim::maths::cos(a), 0.3 * sim::maths::sin(a)},
                           {-1.0 + 0.3 * sim::maths::cos(b), 0.3 * sim::maths::sin(b)}, 0});
      }
      replace_design(st, std::move(d));
      st.c.own.windows.show("problems");
      st.c.status = "A circle drawn as 2400 lines: the design file is more than a server admits";
      return true;
    }
    case SceneKind::Motion: {
      const auto which = std::get<scenes::DesignScene::Motion>(scene.choice);
      if (!e.design.mounts.empty()) e.select_picked(Picked::of(Picked::Kind::Mount, 0));
      pick_tool(st.c, Tool::Traverse);
      scroll_window(st, "mounts", 560.0f);
      // The design's mount and the compiled one are both needed: the pick goes by the design, the
      // room to turn comes from the compiled vehicle.
      if (!e.design.mounts.empty() && !e.compiled.vehicle.mounts.empty()) {
        const sim::Traverse& t = e.compiled.vehicle.mounts[0].traverse;
        // Asks for 20 degrees more than the mount has on each side, held between none and a full
        // turn. A room of 30 degrees becomes 50, and one of 350 becomes 360 instead of 370.
        constexpr double more = (std::numbers::pi / 9.0), turn = sim::two_pi;
        e.motion_drag = MotionDrag{0, MotionRange{std::clamp(t.room_neg + more, 0.0, turn),
                                                  std::clamp(t.room_pos + more, 0.0, turn)}};
      }
      if (which == scenes::DesignScene::Motion::Arc) return true;
      // The arc scene has returned by now; the remaining motion scenes also have path clearing
      // open for mount 0.
      st.c.tools.clearing_path = 0;
      if (which == scenes::DesignScene::Motion::Cleared) {
        // The plan worked out here and now, then applied as Apply does.
        e.clear_path_plan(0);
        if (const auto said = motion::apply_plan(e, st.c.tools, 0)) st.c.status = *said;
      }
      return true;
    }
    case SceneKind::Resize: {
      const SceneResize which = std::get<SceneResize>(scene.choice);
      if (which == SceneResize::Wheel) {
        take_tool(st, Tool::Select);
        // The wheel scene loads a sample of its own, while the engine and track scenes below work
        // on the design already there. The pick and the view box have to follow the load, as they
        // are taken from the new design's wheels.
        load_sample(st, Sample::ArmouredCar);
        if (!e.design.wheels.empty()) {
          e.select_picked(Picked::of(Picked::Kind::Wheel, 0));
          const Vec2 at = e.design.wheels[0].pos;
          // The box is placed around the wheel wherever it stands: a wheel at (2, 1) gives (0.4,
          // 0) to (3.6, 2.2).
          fit_view(st, at - Vec2{1.6, 1.0}, at + Vec2{1.6, 1.2});
        }
        st.c.own.windows.show("engines");
        st.c.status = part_status_text(st.c.editor.design, Picked::Kind::Wheel, 0);
        return true;
      }
      if (which == SceneResize::Engine) {
        take_tool(st, Tool::Select);
        if (!e.design.engines.empty()) e.select_picked(Picked::of(Picked::Kind::Engine, 0));
        st.c.own.windows.show("engines");
        fit_view(st, {-3.6, -1.4}, {0.4, 1.6});
        // Comes after the engine is picked, because the handle is looked up among those of the
        // selected part. In a design without engines nothing is picked here.
        drag_size_handle(st, Handle::end(0), {0.35, 0});
        st.c.status = "Dragging the front of the engine: its power";
        return true;
      }
      if (which == SceneResize::Track) {
        take_tool(st, Tool::Select);
        if (!e.design.tracks.empty()) e.select_picked(Picked::of(Picked::Kind::Track, 0));
        st.c.own.windows.show("engines");
        fit_view(st, {-3.4, 0.2}, {0.6, 2.6});
        drag_size_handle(st, Handle::box(0, 1), {0, 0.15});
        st.c.status = "Dragging the outer side of the left track: its width";
        return true;
      }
      return false;
    }
    default: return false;
  }
}

// Mount k picked directly, the selection left alone: its turret is edited.
void pick_mount(EditorState& e, std::size_t k) {
  // A mount number past the end changes nothing, so callers may pass 0 without checking for
  // mounts.
  if (k >= e.design.mounts.size()) return;
  // The picked gun belongs to the mount edited before, so it is dropped on a change of mount and
  // kept when the same mount is picked again.
  if (e.mount != k) e.gun.reset();
  e.mount = k;
  const std::size_t t = e.design.mounts[k].turret;
  // A mount whose turret number is not in the design falls back to the hull as the scope.
  e.scope = t < e.design.turrets.size() ? Scope::of_turret(t) : Scope::hull();
}

// Returns false only for a part scene without a case here. Most cases load their own sample, and
// the pick, edits and status line follow the load.
bool stage_part(Staging& st, scenes::PartScene scene) {
  EditorState& e = st.c.editor;
  using P = scenes::PartScene;
  switch (scene) {
    case P::WheelCar:
      load_sample(st, Sample::ArmouredCar);
      if (!e.design.wheels.empty()) e.select_picked(Picked::of(Picked::Kind::Wheel, 0));
      scroll_window(st, "engines", 560.0f);
      st.c.status = part_status_text(st.c.editor.design, Picked::Kind::Wheel, 0);
      return true;
    case P::WheelRows:
      // The list of wheels, each row with its load bar, none picked.
      load_sample(st, Sample::ArmouredCar);
      scroll_window(st, "engines", 330.0f);
      st.c.status = "The armoured car's four wheels, each with the load it bears";
      return true;
    case P::WheelOverloaded: {
      // Wheels a size too small for the car: no repair, and the rows say
      // what to do instead.
      load_sample(st, Sample::ArmouredCar);
      // The sizes are changed on a copy and handed over in one commit, so the four wheels do not
      // pass through the editor one by one.
      sim::Blueprint d = e.design;
      for (sim::Wheel& w : d.wheels) w.diameter = 0.6, w.width = 0.2;
      e.commit(std::move(d));
      // The Problems window where the Inspector stands, beside the engines'.
      st.c.own.windows.layout.set_open("inspector", false);
      st.c.own.windows.layout.windows["problems"].rect = {{52.0f, 70.0f, 400.0f, 200.0f}};
      st.c.own.windows.show("problems");
      scroll_window(st, "engines", 900.0f);
      st.c.status = "The wheels carry less than the car weighs";
      return true;
    }
    case P::WheelPlace:
      load_sample(st, Sample::BoxHull);
      // Symmetry is switched on before the wheel is added, so that add_wheel runs under it.
      e.symmetry = true;
      e.add_wheel({-2.0, 1.75}, 1.0, 0.3);
      take_tool(st, Tool::Wheel);
      // The wheel added stands at x = -2.0 and the pointer waits at x = 2.0 on the same line, over
      // the spot for the next one.
      st.scene_pointer = Vec2{2.0, 1.75};
      scroll_window(st, "engines", 330.0f);
      st.c.status = "Wheel tool: click where the wheel goes";
      return true;
    case P::WheelTurret:
      // The Wheel tool clicked on the hull while the turret's design is
      // edited: no wheel, and the status line's way back.
      pick_mount(e, 0);
      take_tool(st, Tool::Wheel);
      st.scene_pointer = Vec2{-2.5, 1.6};
      st.c.status = std::string(workplace::wheels_on_the_hull);
      return true;
    case P::HalfTrack:
      load_sample(st, Sample::HalfTrack);
      st.c.own.view_aids.turning_circle = true;
      scroll_window(st, "engines", 330.0f);
      st.c.status = "Half-track: steered wheels in front, driven tracks behind";
      return true;
    default: return false;
  }
}

bool stage_top(Staging& st, scenes::TopScene scene) {
  EditorState& e = st.c.editor;
  using T = scenes::TopScene;
  switch (scene) {
    case T::Materials:
      st.c.own.materials_compare = true;
      st.c.tools.paint_material = sim::MaterialId(4);
      pick_tool(st.c, Tool::Paint);
      // Paint is picked with pick_tool and last_tool is set apart, so the scene has Paint in hand
      // and Select as the tool before it.
      st.last_tool = Tool::Select;
      return true;
    case T::Turret:
      take_tool(st, Tool::Line);
      load_sample(st, Sample::TwinGunCarrier);
      if (e.design.mounts.size() >= 2) {
        pick_mount(e, 1);
        const std::size_t t = e.design.mounts[1].turret;
        // The gun is set after pick_mount, which clears it when the mount changes. Gun 1 is the
        // second one, hence the check for at least two.
        if (t < e.design.turrets.size() && e.design.turrets[t].guns.size() >= 2) e.gun = 1;
      }
      scroll_window(st, "mounts", 300.0f);
      st.c.status = "Editing the light turret through the right-hand (mirrored) mount";
      return true;
    case T::Gizmo:
      if (!e.design.engines.empty()) e.select_picked(Picked::of(Picked::Kind::Engine, 0));
      return true;
    case T::GizmoGun:
      // The picture is of the gun's handles, with an empty status line: the
      // start's "Loaded sample" would name the sample no longer shown.
      replace_design(st, blueprint(Sample::TwinGunCarrier));
      st.c.status.clear();
      e.select_picked(Picked::gun(1, 1));
      scroll_window(st, "mounts", 300.0f);
      return true;
    case T::Feed:
      if (!e.design.mounts.empty()) {
        pick_mount(e, 0);
        e.select_picked(Picked::gun(0, 0));
      }
      // The feed is changed in turret 0's design, whereas the pick above goes by mount 0.
      if (!e.design.turrets.empty() && !e.design.turrets[0].guns.empty())
        e.edit_turret(0, [](sim::Turret& t) { t.guns[0].gun.feed.value = sim::Feed::Clip{5}; });
      e.end_interaction();
      scroll_window(st, "mounts", 420.0f);
      return true;
    default: return false;
  }
}

}  // namespace

// Must agree with the cases of the stage functions. The Window kind is left to the default
// although stage_design has cases for it, because those scenes are staged with every window's.
bool stages_fitting_scene(const scenes::Scene& scene) {
  if (stages_canvas_scene(scene)) return true;
  if (const auto* d = std::get_if<scenes::DesignScene>(&scene.value)) {
    switch (d->kind) {
      case SceneKind::Layout: case SceneKind::ScaleAids: case SceneKind::TooBig: case SceneKind::Motion:
      case SceneKind::BigFile: return true;
      case SceneKind::Resize: {
        const SceneResize r = std::get<SceneResize>(d->choice);
        return r == SceneResize::Wheel || r == SceneResize::Engine || r == SceneResize::Track;
      }
      default: return false;
    }
  }
  if (const auto* p = std::get_if<scenes::PartScene>(&scene.value))
    return *p == scenes::PartScene::WheelCar || *p == scenes::PartScene::WheelPlace ||
           *p == scenes::PartScene::HalfTrack || *p == scenes::PartScene::WheelRows ||
           *p == scenes::PartScene::WheelOverloaded || *p == scenes::PartScene::WheelTurret;
  if (const auto* t = std::get_if<scenes::TopScene>(&scene.value)) {
    using T = scenes::TopScene;
    return *t == T::Materials || *t == T::Turret || *t == T::Gizmo || *t == T::GizmoGun || *t == T::Feed;
  }
  return false;
}

void stage_fitting_scene(Staging& st, const scenes::Scene& scene) {
  // Asked first, in the same order as in stages_fitting_scene, so both functions agree on who
  // stages a scene.
  if (stages_canvas_scene(scene)) {
    stage_canvas_scene(st, scene);
    return;
  }
  // The stage functions' results are not used: a scene none of them has a case for simply leaves
  // the Staging as it was.
  if (const auto* d = std::get_if<scenes::DesignScene>(&scene.value)) stage_design(st, *d);
  else if (const auto* p = std::get_if<scenes::PartScene>(&scene.value)) stage_part(st, *p);
  else if (const auto* t = std::get_if<scenes::TopScene>(&scene.value)) stage_top(st, *t);
}

}  // namespace client::windows
