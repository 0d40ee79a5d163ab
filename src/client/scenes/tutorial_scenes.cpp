// The tour's "Design a tank" steps, each over the tank the rows before it
// have built, with the designer windows those rows opened: what a player
// who followed them sees on arriving at the step. The places and sizes are
// the rows' own.
#include <algorithm>
#include <optional>
#include <string_view>

#include "client/app/app.hpp"
#include "client/editor/doors.hpp"
#include "client/editor/rectangle.hpp"
#include "client/editor/stores.hpp"
#include "client/scenes/families.hpp"
#include "client/tutorial/tutorial.hpp"
#include "client/windows/stores.hpp"
#include "sim/fittings/door.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client::scenes {

using sim::Vec2;

void stage_tutorial_scene(TavroselApp& app, TutorialScene scene) {
  const auto at = tutorial::index_of(scene.step);
  if (!at) return;
  // Whether the row `id` was followed before the scene's step began.
  const auto followed = [&](std::string_view id) {
    const auto row = tutorial::index_of(id);
    return row && *row < *at;
  };
  EditorState& e = app.editor;
  auto& shown = app.designer.windows;
  // "Back to Design, empty page" asks for Design and New: before it the
  // player stands on the Firing range, where chapter 2 ended, over the sample.
  if (followed("to_design")) {
    app.new_design();
  } else {
    app.mode = Mode::Range;
    app.range.replay = false;
  }
  if (followed("draw")) {
    // "click at (-3 m, 1.5 m) ... type 6 x 3 and press Enter", then Ctrl+A
    // and an Offset of 0.1 in the Sketch window.
    RectangleRequest r;
    r.corners = {Vec2{-3.0, 1.5}, Vec2{3.0, 1.5}, Vec2{3.0, -1.5}, Vec2{-3.0, -1.5}};
    r.typed = rectangle::split_size("6 x 3");
    (void)e.add_rectangle(r);
    e.select_all();
    (void)e.offset_selection("0.1");
    shown.show("sketch");
  }
  if (followed("paint")) {
    (void)e.paint({-2.95, 0.0}, sim::MaterialId{1});
    shown.show("materials");
  }
  if (followed("engine")) {
    (void)e.add_engine({-2.0, 0.0});
    shown.show("engines");
  }
  if (followed("tracks")) {
    e.symmetry = true;
    (void)e.add_track({-2.5, 1.8}, {2.5, 1.8}, e.track_width);
  }
  if (followed("gun")) {
    const std::size_t mount = e.add_mount({4.0, 0.0});
    if (mount < e.design.mounts.size()) e.add_gun(e.design.mounts[mount].turret);
    shown.show("mounts");
  }
  if (followed("problems")) shown.show("problems");
  if (followed("stores")) {
    (void)e.add_store(StoreKind::Tank, {-2.0, 1.0});
    if (const auto rack = e.add_store(StoreKind::Rack, {0.2, 1.0}))
      (void)windows::stores::load_request(e, *rack, windows::stores::LoadRequest{windows::stores::LoadRequest::Fill{"75 mm AP"}});
    shown.show("stores");
  }
  // "Click the total in the top bar for the Cost window".
  if (followed("cost")) shown.show("cost");
  if (followed("crew")) shown.show("crew");
  // The arm is placed and taken off again.
  if (followed("automation")) shown.show("automation");
  if (followed("doors")) {
    // A line across, its Offset of 0.1, the strip between painted, a door in it.
    const std::size_t line = e.design.lines.size();
    if (e.add_line({-1.0, 1.4}, {-1.0, -1.4})) {
      e.click_armour(ArmourPick{ArmourPick::Kind::Line, {}, line}, false);
      (void)e.offset_selection("0.1");
      (void)e.paint({-0.95, 0.0}, sim::MaterialId{1});
      const auto fit = doors::door_preview(e.compiled.vehicle.hull, {-0.95, 0.0}, 0.6, e.grid_snap, e.grid_step);
      if (fit && fit->fits) {
        sim::Blueprint copy = e.design;
        copy.add_door(sim::Door(doors::fresh_door_name(copy.doors, copy.doors.size(), fit->passable), fit->centre,
                                fit->angle, 0.6));
        (void)e.commit(std::move(copy));
      }
    }
  }
  // The wheels are placed and taken off again.
  e.select_picked(std::nullopt);
  app.fit_view_requested = true;
  app.tutorial.stage(scene.step, tutorial::Page::Tutorial);
}

}  // namespace client::scenes
