/*
 * Puts the designer into a fixed state for each prepared scene: a design, a tool or selected part,
 * open windows, a framed view and a status line. stage_machine_scene first asks
 * stages_machine_scene and then hands the scene to one of three functions, by the kind of scene
 * held. They work through the Staging alone, changing the editor and window state under st.c and
 * leaving view, pointer and drag requests on st itself. Where a scene brings its own design it is
 * loaded first, because parts are selected by their index in it. A resize drag comes last, as it
 * takes hold of the selected part's handles.
 */
#include "client/windows/machine_scenes.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/windows/staging.hpp"
#include "client/ui/scene.hpp"
#include "client/editor/services.hpp"
#include "sim/armour/blueprint.hpp"
#include "sim/design/samples.hpp"
#include "sim/roster/designs.hpp"

namespace client::windows {

using sim::Vec2;

namespace {

// Only records the box and raises the request; the view is not moved here. Every caller gives the
// lower corner first and the upper one second.
void machine_view(Staging& st, Vec2 a, Vec2 b) {
  st.scene_fit_box = std::pair{a, b};
  st.fit_view_requested = true;
}

void machine_tool(Staging& st, Tool t) {
  pick_tool(st.c, t);
  // The staging keeps its own note of the tool, so it is set along with the real one; the two
  // would differ otherwise.
  st.last_tool = t;
}

// A size handle of the selected part dragged by `by` in two steps and held there.
void machine_drag_handle(Staging& st, Handle handle, Vec2 by) {
  EditorState& e = st.c.editor;
  const auto handles = e.size_handles(100.0);
  // Without size handles, as when nothing that has them is selected, the scene simply stays
  // without a drag.
  if (!handles) return;
  const auto it = std::ranges::find_if(handles->handles, [&](const auto& h) {
    return h.first.kind == SizeHandle::Kind::Box && h.first.sx == handle.a && h.first.sy == handle.b;
  });
  if (it == handles->handles.end()) return;
  // The drag starts at the handle's own position, so the total motion is exactly `by`, with no
  // offset from where it was gripped.
  const Vec2 at = it->second;
  // When the editor refuses the grip, neither the held drag nor the pointer is set, so the scene
  // never claims a drag that did not begin.
  if (!e.begin_move(handle, at)) return;
  // Both targets are measured from the start, not from each other: with `by` = (0.6, 0) the
  // pointer goes to 0.3 and then 0.6 from the handle.
  for (const Vec2 step : {at + by * 0.5, at + by}) {
    // begin_move settles which kind of drag is open; a resize has its own move call, and anything
    // else goes through the general one.
    if (e.resize_drag) e.resize_move(step, DragKeys{0.01, false, false, false});
    else e.drag_move(step, true);
  }
  // The drag is not ended here. The flag says that it is still held, and the pointer is put where
  // the last step left it so that both agree.
  st.scene_holds_drag = true;
  st.scene_pointer = at + by;
}

std::string arm_selected_words(const sim::Blueprint& d) {
  // Gives an empty status for a design without arms. It names arm 0, the same one its callers
  // select.
  if (d.arms.empty()) return {};
  return fmt::format("Loader arm '{}' selected: drag it, drag the blue knob for its reach, the amber one for its arc",
                     d.arms[0].name);
}

// The box hull with a bulkhead across its back, an opening 0.45 m wide on
// the centre line, a gun whose recoil runs through it and a spare whose way
// forward crosses that recoil path.
sim::Blueprint bulkhead_behind_a_breech() {
  sim::Blueprint d = sim::samples::box_hull(6.0, 3.0, 0.05);
  // Two pieces 0.05 thick with a gap from -0.225 to 0.225, which is the 0.45 opening. Their outer
  // ends at 1.45 are half the hull's 3.0 less its 0.05 wall, so they meet the inner faces.
  d.add_rect(-1.9525, -1.45, -1.9025, -0.225);
  d.add_rect(-1.9525, 0.225, -1.9025, 1.45);
  // One seed point inside each piece: x = -1.9275 is the middle of its thickness, and y = -1 and 1
  // fall in the lower and upper piece. If the bulkhead moves, these must move with it.
  for (const Vec2 at : {Vec2{-1.9275, -1.0}, Vec2{-1.9275, 1.0}})
    sim::blueprint::paint_region(d.lines, d.arcs, d.paints, at, sim::MaterialId(1));
  sim::Turret turret;
  turret.name = "gun";
  turret.drive.power = 2000.0;
  sim::GunSlot slot;
  slot.gun.caliber = 0.075;
  slot.gun.barrel_length = 3.6;
  // Breech and recoil add up to 0.7875, while the mount at x = -1.2 stands 0.7525 from the
  // bulkhead's rear face at -1.9525. Shortening either length or moving the mount can take the
  // recoil out of the opening.
  slot.gun.breech_length = 0.45;
  slot.gun.recoil_length = 0.3375;
  turret.guns.push_back(slot);
  d.mount_turret("gun", -1.2, std::move(turret));
  d.crew = 2;
  // The commander sits ahead of the bulkhead and the spare behind it, so the opening lies between
  // them. The crew number above equals the stations listed here.
  d.stations = {sim::samples::station(sim::samples::commander(), {1.0, 1.0}),
                sim::samples::station(sim::CrewRole{sim::CrewRole::Spare{}}, {-2.4, 1.0})};
  d.name = "bulkhead behind a breech";
  return d;
}

// Each case ends by itself with a return, and a scene without a case changes nothing.
void stage_machine_part(Staging& st, scenes::PartScene scene) {
  EditorState& e = st.c.editor;
  using P = scenes::PartScene;
  switch (scene) {
    case P::DoorTool: {
      sim::Blueprint d = blueprint(Sample::CompartmentedCasemate);
      // The doors are removed from a copy before it becomes the edited design, so the editor gets
      // the bare bulkhead as a whole and not as an edit.
      d.doors.clear();
      d.name = "casemate with a bare bulkhead";
      replace_design(st, std::move(d));
      machine_tool(st, Tool::Door);
      st.c.own.fitting_tools.door_width = 0.7;
      st.scene_pointer = Vec2{0.2, 0.55};
      st.c.own.fitting_tools.door_placed = true;  // the window opens on the next frame
      machine_view(st, {-2.4, -1.7}, {2.8, 1.7});
      st.c.status = "Door tool: point at a straight wall; the mouse wheel sets the width";
      return;
    }
    case P::DoorFloor:
      load_sample(st, Sample::CompartmentedCasemate);
      if (!e.design.doors.empty()) e.select_picked(Picked::of(Picked::Kind::Door, 0));
      st.c.own.view_aids.crew_floor = true;
      st.c.own.fitting_tools.door_placed = true;
      st.c.own.windows.scroll = client::windows::DesignerWindows::Scroll{"doors", 160.0f, 8};
      machine_view(st, {-2.4, -1.7}, {2.8, 1.7});
      st.c.status = part_status_text(st.c.editor.design, Picked::Kind::Door, 0);
      return;
    case P::DoorArm:
      load_sample(st, Sample::CompartmentedCasemate);
      // The arm is moved and given its reach before it is selected; a sample without arms skips
      // all three and gets an empty status.
      if (!e.design.arms.empty()) {
        e.move_arm(0, {-0.25, -0.45});
        e.set_arm_reach(0, 0.95);
        e.select_picked(Picked::of(Picked::Kind::Arm, 0));
      }
      st.c.own.automation_panel.open_window = true;
      machine_view(st, {-2.0, -1.7}, {2.2, 1.0});
      st.c.own.windows.show("problems");
      st.c.status = arm_selected_words(e.design);
      return;
    case P::MedbayDesign:
      load_sample(st, Sample::CasemateWithMedBay);
      if (!e.design.medbays.empty()) e.select_picked(Picked::of(Picked::Kind::MedBay, 0));
      st.c.own.windows.show("stores");
      st.c.own.windows.scroll = client::windows::DesignerWindows::Scroll{"stores", 330.0f, 8};
      machine_view(st, {-3.4, -1.9}, {3.6, 1.9});
      // The question mark stands for the name when the design has no med bay, since element 0 may
      // not be read then.
      st.c.status = fmt::format("Med bay '{}' selected", e.design.medbays.empty() ? "?" : e.design.medbays[0].name);
      return;
    case P::MedbayTool:
      load_sample(st, Sample::BoxHull);
      e.symmetry = true;
      machine_tool(st, Tool::MedBay);
      st.scene_pointer = Vec2{0.5, 0.9};
      machine_view(st, {-3.4, -1.9}, {3.6, 1.9});
      st.c.status = "Med bay tool: click where the bay goes";
      return;
    case P::RecoilFloor:
      replace_design(st, bulkhead_behind_a_breech());
      st.c.own.view_aids.crew_floor = true;
      st.c.own.windows.show("crew");
      machine_view(st, {-3.2, -1.7}, {1.0, 1.7});
      st.c.status = "The opening is the recoil path: crossed slowly, at a risk";
      return;
    default: return;
  }
}

void stage_machine_auto(Staging& st, scenes::AutoScene scene) {
  EditorState& e = st.c.editor;
  using A = scenes::AutoScene;
  switch (scene) {
    case A::Design:
      load_sample(st, Sample::ArmLoadedCasemate);
      if (!e.design.arms.empty()) e.select_picked(Picked::of(Picked::Kind::Arm, 0));
      st.c.own.automation_panel.open_window = true;
      st.c.status = arm_selected_words(e.design);
      return;
    case A::Rail:
      load_sample(st, Sample::RailCasemate);
      if (!e.design.rails.empty()) {
        e.select_picked(Picked::of(Picked::Kind::Rail, 0));
        // Point 1 is the rail's second, so it is picked only when there are at least two. It
        // follows the selection of the rail it belongs to.
        if (e.design.rails[0].points.size() > 1) e.rail_point = 1;
      }
      st.c.own.automation_panel.open_window = true;
      st.c.own.automation_panel.shown_chains = {0};
      st.c.status = e.design.rails.empty()
                       ? std::string()
                       : fmt::format("Rail '{}' selected: drag its points, double-click on it to add one",
                                     e.design.rails[0].name);
      return;
    case A::Draw:
      // Loads no sample: the unfinished rail is laid over the design already in the editor.
      e.symmetry = true;
      st.c.own.automation_panel.cancel();
      // Assigned after cancel(), which ends whatever was being drawn. The status below says 3
      // points and must be changed along with this list.
      st.c.own.automation_panel.rail_points = std::vector<Vec2>{{-1.2, 0.6}, {0, 0.6}, {0.6, 0.3}};
      st.c.own.automation_panel.open_window = true;
      st.c.status = "Rail: 3 points; double-click or Enter to finish";
      return;
    case A::Totals:
      // The window scrolled to its end, where the machinery's totals and
      // the layout's warnings stand.
      load_sample(st, Sample::RailCasemate);
      st.c.own.automation_panel.open_window = true;
      st.c.own.windows.show("automation");
      st.c.own.windows.scroll = client::windows::DesignerWindows::Scroll{"automation", 10000.0f, 8};
      st.c.status = "Two loader arms and a rail: their mass and power at the end of the Automation window";
      return;
    case A::Gap: {
      // Also works on the design already present, which may have arms of its own; the returned
      // index, not 0, is therefore used for the reach and the name.
      const std::size_t i = e.add_arm({1.55, -0.65});
      e.set_arm_reach(i, 0.9);
      e.rename_arm(i, "rammer");
      e.set_name("casemate with a gap");
      st.c.own.windows.show("problems");
      st.c.status = "The rammer reaches the breech, but no rack: nothing brings it rounds";
      return;
    }
    default: return;
  }
}

void stage_machine_resize(Staging& st, scenes::DesignScene::Resize which) {
  EditorState& e = st.c.editor;
  using R = scenes::DesignScene::Resize;
  machine_tool(st, Tool::Select);
  // Drag and Stop share everything but the distance, 0.6 against 2.5. These two and Bin use the
  // design already loaded; only the last case brings its own.
  if (which == R::Drag || which == R::Stop) {
    if (!e.design.tanks.empty()) e.select_picked(Picked::of(Picked::Kind::Tank, 0));
    st.c.own.windows.show("stores");
    machine_view(st, {-3.3, -0.4}, {1.2, 2.4});
    machine_drag_handle(st, Handle::box(1, 0), {which == R::Drag ? 0.6 : 2.5, 0.0});
    st.c.status = "Dragging the front of 'left tank'";
    return;
  }
  if (which == R::Bin) {
    if (!e.design.scrap_bins.empty()) e.select_picked(Picked::of(Picked::Kind::ScrapBin, 0));
    st.c.own.windows.show("stores");
    st.c.own.windows.scroll = client::windows::DesignerWindows::Scroll{"stores", 600.0f, 8};
    if (const auto handles = e.size_handles(100.0); handles && handles->size_box) {
      const SizeBox& box = *handles->size_box;
      // The view is centred on the part, 2.8 wide and 2.0 high, wherever the design has it.
      machine_view(st, box.centre - Vec2{1.4, 1.0}, box.centre + Vec2{1.4, 1.0});
      // The motion follows the box's own axis instead of the drawing's, so it also fits a bin that
      // stands at an angle.
      machine_drag_handle(st, Handle::box(-1, 0), SizeBox::axes(box.angle).first * 0.06);
    }
    st.c.status = "Dragging the end of the scrap bin: what it holds";
    return;
  }
  // Reached for every other value; the check in stages_machine_scene leaves only Turret.
  replace_design(st, sim::roster::medium_tank());
  const sim::Vehicle& v = e.compiled.vehicle;
  std::optional<std::size_t> rack;
  if (!v.mounts.empty())
    for (const std::size_t gun : v.mounts[0].guns)
      if (!rack && gun < v.ready_racks.size() && !v.ready_racks[gun].empty() && v.ready_racks[gun][0] < v.racks.size())
        rack = v.racks[v.ready_racks[gun][0]].index;
  // With no ready rack found, the design's first rack serves; with no racks at all, nothing is
  // selected here.
  if (!rack && !e.design.racks.empty()) rack = 0;
  if (rack) e.select_picked(Picked::of(Picked::Kind::Rack, *rack));
  st.c.own.windows.show("stores");
  if (const auto handles = e.size_handles(100.0); handles && handles->size_box) {
    const SizeBox& box = *handles->size_box;
    const auto [u, w] = SizeBox::axes(box.angle);
    machine_view(st, box.centre - Vec2{1.6, 1.1}, box.centre + Vec2{1.6, 1.1});
    // Moves 0.15 against both of the box's axes at once, so the pointer goes diagonally to the box
    // at any angle.
    machine_drag_handle(st, Handle::box(0, -1), (u + w) * -0.15);
  }
  st.c.status = "The ready rack in the Warden's turret";
}

}  // namespace

// The lists here must match the cases of the staging functions. A scene named here without a case
// would be accepted and then left unstaged, and a case not named here is never reached.
bool stages_machine_scene(const scenes::Scene& scene) {
  if (const auto* d = std::get_if<scenes::DesignScene>(&scene.value)) {
    // The kind is tested before the choice is read, because std::get throws when the variant holds
    // another type.
    if (d->kind != scenes::DesignScene::Kind::Resize) return false;
    const auto r = std::get<scenes::DesignScene::Resize>(d->choice);
    using R = scenes::DesignScene::Resize;
    return r == R::Drag || r == R::Stop || r == R::Turret || r == R::Bin;
  }
  if (const auto* p = std::get_if<scenes::PartScene>(&scene.value)) {
    using P = scenes::PartScene;
    return *p == P::DoorTool || *p == P::DoorFloor || *p == P::DoorArm || *p == P::MedbayDesign ||
           *p == P::MedbayTool || *p == P::RecoilFloor;
  }
  if (const auto* a = std::get_if<scenes::AutoScene>(&scene.value)) {
    using A = scenes::AutoScene;
    return *a == A::Design || *a == A::Rail || *a == A::Draw || *a == A::Gap || *a == A::Totals;
  }
  return false;
}

void stage_machine_scene(Staging& st, const scenes::Scene& scene) {
  // This check also guarantees that a DesignScene below holds a Resize, so reading it cannot
  // throw.
  if (!stages_machine_scene(scene)) return;
  if (const auto* d = std::get_if<scenes::DesignScene>(&scene.value))
    stage_machine_resize(st, std::get<scenes::DesignScene::Resize>(d->choice));
  else if (const auto* p = std::get_if<scenes::PartScene>(&scene.value)) stage_machine_part(st, *p);
  else if (const auto* a = std::get_if<scenes::AutoScene>(&scene.value)) stage_machine_auto(st, *a);
}

}  // namespace client::windows
