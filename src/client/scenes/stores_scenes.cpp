/*
 * Puts the application into the states in which the fuel and ammunition window and the crew window
 * are pictured. stage_stores_scene looks at which kind of scene it was given and hands it to the
 * helper for that kind; a helper that does not know the value returns false before it has touched
 * the application. The helpers work on the shared editor, range, ammunition and window state, so
 * order matters: a design is loaded first, then picked from, turned or scrolled to. View fitting
 * and scrolling are left behind as requests in that state.
 */
#include "client/scenes/stores_scenes.hpp"

#include <fmt/format.h>
#include <numbers>

#include "client/app/app.hpp"
#include "client/scenes/families.hpp"
#include "client/ui/scene.hpp"
#include "client/drive/scene_designs.hpp"
#include "client/windows/crew.hpp"
#include "client/windows/stores.hpp"
#include "sim/design/samples.hpp"
#include "sim/shell/shell_model.hpp"

namespace client::scenes {

using sim::Vec2;

namespace {

// a and b are opposite corners of the area to picture, in design coordinates. Nothing is fitted
// here: the box is stored and the flag asks for the fit later, so both have to be set together.
void stores_fit(TavroselApp& app, Vec2 a, Vec2 b) {
  app.scene_fit_box = std::pair{a, b};
  app.fit_view_requested = true;
}

// The same id goes to the show call and to the scroll request, so the offset y belongs to the
// window just opened.
void stores_scroll(TavroselApp& app, const char* id, float y) {
  app.designer.windows.show(id);
  app.designer.windows.scroll = client::windows::DesignerWindows::Scroll{id, y, 8};
}

void stores_tool(TavroselApp& app, Tool t) {
  app.pick_tool(t);
  // Written after the pick, so last_tool ends equal to the picked tool whatever the pick itself
  // left there.
  app.last_tool = t;
}

// The pick and the status text take different enums for the same thing, so a caller has to pass a
// matching pair. Both refer to index 0, the first of its kind in the design.
void select_store(TavroselApp& app, Picked::Kind kind, StoreKind store) {
  app.editor.select_picked(Picked::of(kind, 0));
  app.status = client::windows::stores::store_status_text(app.editor.design, store, 0);
}

// A built design loaded as opening one would: one step, nothing picked,
// the view fitted.
void stores_load(TavroselApp& app, sim::Blueprint design) {
  app.replace_design(std::move(design));
  // This clears the pick, so a scene that wants something selected has to select it after loading,
  // as the crew and turret scenes do.
  app.editor.select_picked(std::nullopt);
}

// Mount k's turret turned through the Traverse tool, so the frame keeps the angle.
void turn_turret(TavroselApp& app, double angle) {
  app.tool = Tool::Traverse;
  app.mount_states_live = true;
  // The mount turned is the first one, index 0, and the angle is in radians. A design without
  // mounts still gets the tool change above.
  if (!app.editor.design.mounts.empty()) app.editor.set_mount_angle(0, angle);
}

// A bulkhead across the casemate behind the fighting compartment, with the
// commander's station on its far side.
void wall_off(TavroselApp& app) {
  // Works on the design already loaded and leaves the windows alone, so one wall serves both the
  // crew window's scene and the problems window's.
  EditorState& e = app.editor;
  e.add_line({-0.55, -1.45}, {-0.55, 1.45});
  e.add_line({-0.5, -1.45}, {-0.5, 1.45});
  // The two lines stand at x = -0.55 and x = -0.5, so x = -0.525 is the middle of the 0.05 strip
  // between them. The lines have to be there first, or the paint would land in the open
  // compartment.
  e.paint({-0.525, 0}, sim::MaterialId(1));
  // Station 3 goes to x = -1.1, beyond the strip's far line at -0.55, which is what cuts it off.
  e.move_station(3, {-1.1, 0.55});
  e.set_name("casemate with a bulkhead");
  app.status = "A bulkhead walls off the engine room: the commander's station is cut off";
}

// Counts what the first mount carries, for the status texts; zero when there is no mount to ask
// about.
std::size_t contents_count(const EditorState& e) {
  return e.design.mounts.empty() ? 0 : e.design.contents_of(0).size();
}

// Turns a stock round's name into the index that select_preset takes. The match is exact, and an
// unknown name gives 0, which is also the index of the first round.
std::size_t preset_named(std::string_view name) {
  const std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
  for (std::size_t i = 0; i < stock.size(); ++i)
    if (stock[i].name == name) return i;
  return 0;
}

bool stage_stores_top(TavroselApp& app, TopScene scene) {
  using T = TopScene;
  switch (scene) {
    case T::StoresRack:
      if (!app.editor.design.racks.empty()) app.editor.select_picked(Picked::of(Picked::Kind::Rack, 0));
      stores_scroll(app, "stores", 250.0f);
      app.status = client::windows::stores::store_status_text(app.editor.design, StoreKind::Rack, 0);
      return true;
    case T::StoresOld: {
      // The old file is imitated by emptying the sample's tanks and racks before it is loaded, so
      // the editor receives it already without stores.
      sim::Blueprint d = sim::samples::casemate_tank();
      d.tanks.clear();
      d.racks.clear();
      d.name = "casemate tank (old file)";
      stores_load(app, std::move(d));
      app.designer.windows.show("stores");
      app.status = "Loaded a design from before fuel tanks and racks: it has unlimited fuel and ammunition for now";
      return true;
    }
    case T::StoresScrap:
      select_store(app, Picked::Kind::ScrapBin, StoreKind::ScrapBin);
      stores_scroll(app, "stores", 330.0f);
      return true;
    default: return false;
  }
}

bool stage_stores_cost(TavroselApp& app, CostScene scene) {
  if (scene == CostScene::Rack) {
    if (!app.editor.design.racks.empty()) app.editor.select_picked(Picked::of(Picked::Kind::Rack, 0));
    stores_scroll(app, "stores", 560.0f);
    app.status = "The left rack's loadout, priced row by row";
    return true;
  }
  // The ammunition window is pictured over the Firing range, so the mode changes too. The preset
  // is picked before follow is handed range.opened, and the tab and scroll are set last, on the
  // round being followed.
  if (scene == CostScene::Ammo) {
    app.mode = Mode::Range;
    app.range.replay = false;
    app.range.select_preset(preset_named("75 mm AP-cluster"));
    app.ammo.open = true;
    app.ammo.follow(app.range.opened);
    app.ammo.select({});
    app.ammo.fields_tab = true;
    app.ammo.summary_scroll = 330.0f;
    return true;
  }
  return false;
}

bool stage_stores_design(TavroselApp& app, const DesignScene& scene) {
  using K = DesignScene::Kind;
  // The kind is tested first because std::get throws when the variant holds another alternative;
  // the short circuit keeps it from being reached for other kinds.
  if (scene.kind != K::Resize || std::get<DesignScene::Resize>(scene.choice) != DesignScene::Resize::Rack)
    return false;
  stores_tool(app, Tool::Select);
  if (!app.editor.design.racks.empty()) app.editor.select_picked(Picked::of(Picked::Kind::Rack, 0));
  app.designer.windows.show("stores");
  stores_fit(app, {-1.7, -0.2}, {2.1, 2.3});
  app.status = "Rack 'left rack' selected: drag a square to size it, click a number to type it";
  return true;
}

bool stage_stores_turret(TavroselApp& app, TurretScene scene) {
  using T = TurretScene;
  EditorState& e = app.editor;
  if (scene == T::Inspector) {
    stores_load(app, turret_scenes::auto_carrier());
    // The scene is about the second mount, index 1. Its turret becomes the scope being edited, or
    // the hull does if the mount's turret index is outside the turret list.
    if (e.design.mounts.size() >= 2) {
      e.mount = 1;
      e.gun.reset();
      const std::size_t t = e.design.mounts[1].turret;
      e.scope = t < e.design.turrets.size() ? Scope::of_turret(t) : Scope::hull();
    }
    return true;
  }
  // Tested before the load below, so a turret scene that belongs elsewhere leaves the current
  // design in place.
  if (scene != T::Contents && scene != T::ContentsMoved && scene != T::ContentsTraverse) return false;
  stores_load(app, turret_scenes::contents_tank());
  stores_fit(app, {-3.4, -2.8}, {3.4, 2.8});
  const bool mounted = !e.design.mounts.empty();
  if (scene == T::ContentsTraverse) {
    // 40 degrees in radians: 40 * pi / 180 = 0.698.
    turn_turret(app, 0.6981317007977318);
    app.designer.open_crew_window = true;
    app.status = "The traverse test, the turret turned 40 degrees: its ready rack and its crew turn with it";
    return true;
  }
  if (mounted) e.select_picked(Picked::of(Picked::Kind::Mount, 0));
  if (scene == T::ContentsMoved && mounted) {
    // A copy, not a reference: the drag may change the mount's own pivot, while the target has to
    // be reckoned from where it started. The drag ends 0.6 towards negative x.
    const Vec2 pivot = e.design.mounts[0].pivot;
    // The drag and its end run only if the editor accepts the grab; the turn that follows is made
    // either way.
    if (e.begin_move(Handle::of(Handle::Kind::Centre), pivot)) {
      e.drag_move(pivot - Vec2{0.6, 0.0}, true);
      e.end_move();
    }
    e.turn_selected(30.0);
    e.select_picked(Picked::of(Picked::Kind::Mount, 0));
    app.status = fmt::format("Turret 'main gun' moved back and turned: the {} things it carries came with it",
                             contents_count(e));
    return true;
  }
  app.status = fmt::format("Turret 'main gun' selected: it carries {} things, outlined", contents_count(e));
  return true;
}

bool stage_stores_part(TavroselApp& app, PartScene scene) {
  using P = PartScene;
  if (scene == P::RackFull) {
    // The left rack as full as it gets of one round: its loadout's last
    // line, where "Fill with..." has nothing left to offer.
    EditorState& e = app.editor;
    // With no rack to fill the design stays as it is, yet the scene still counts as handled.
    if (e.design.racks.empty()) return true;
    sim::Blueprint d = e.design;
    // room_for is asked of the editor, not of this copy, so the emptied rack is committed first;
    // otherwise the old load would still take up room. The copy is then given the full count and
    // committed a second time.
    d.racks[0].load.clear();
    (void)e.commit(d);
    d.racks[0].load = {{"75 mm AP", e.room_for(0, "75 mm AP").value_or(0)}};
    (void)e.commit(std::move(d));
    e.select_picked(Picked::of(Picked::Kind::Rack, 0));
    stores_scroll(app, "stores", 640.0f);
    app.status = "The left rack full of 75 mm AP";
    return true;
  }
  // Half the width and half the height of the view, centred on (1.2, 0). CrewZoomNear, with 1.2
  // and 0.68, pictures x from 0 to 2.4 and y from -0.68 to 0.68.
  double hx = 0, hy = 0;
  switch (scene) {
    case P::CrewZoomFar: hx = 14; hy = 8; break;
    case P::CrewZoomMid: hx = 3.6; hy = 2; break;
    case P::CrewZoomNear: hx = 1.2; hy = 0.68; break;
    default: return false;
  }
  app.designer.view_aids.crew_floor = true;
  app.designer.windows.show("crew");
  stores_fit(app, {1.2 - hx, -hy}, {1.2 + hx, hy});
  app.status = "Crew stations at true size";
  return true;
}

bool stage_stores_crew(TavroselApp& app, CrewScene scene) {
  using C = CrewScene;
  // A reference to the application's editor, so it still reads the current design after a case
  // below has loaded another one.
  EditorState& e = app.editor;
  switch (scene) {
    case C::Design:
      app.designer.open_crew_window = true;
      e.select_picked(Picked::of(Picked::Kind::Station, 2));
      app.status = client::windows::crew::station_status_text(e, 2);
      return true;
    case C::Auto:
      app.load_sample(Sample::WedgeTank);
      app.designer.open_crew_window = true;
      app.status = "The wedge tank has no stations of its own: they are placed automatically";
      return true;
    case C::Walled:
      wall_off(app);
      app.designer.open_crew_window = true;
      app.designer.windows.scroll = client::windows::DesignerWindows::Scroll{"crew", 260.0f, 8};
      return true;
    case C::Problems:
      wall_off(app);
      app.designer.windows.show("problems");
      return true;
    case C::TurretDesign:
      stores_load(app, crew_scenes::walk_in_turret_tank());
      app.designer.open_crew_window = true;
      // Picked after stores_load, which would otherwise clear it; the status text is then built
      // from the loaded design.
      e.select_picked(Picked::of(Picked::Kind::Station, 1));
      app.status = client::windows::crew::station_status_text(e, 1);
      stores_fit(app, {-3.4, -2.8}, {3.4, 2.8});
      return true;
    case C::TurretDesignTurned:
      stores_load(app, crew_scenes::walk_in_turret_tank());
      app.designer.open_crew_window = true;
      turn_turret(app, (std::numbers::pi / 4.0));
      app.status = "The turret turned 45 degrees: its floor and its crew turn with it";
      stores_fit(app, {-3.4, -2.8}, {3.4, 2.8});
      return true;
    default: return false;
  }
}

}  // namespace

// Lists by hand the values the helpers above handle, without touching the application. A scene
// added to a helper has to be added here too, or the two answers drift apart.
bool stages_stores_scene(const Scene& scene) {
  if (const auto* t = std::get_if<TopScene>(&scene.value))
    return *t == TopScene::StoresRack || *t == TopScene::StoresOld || *t == TopScene::StoresScrap;
  if (const auto* c = std::get_if<CostScene>(&scene.value))
    return *c == CostScene::Rack || *c == CostScene::Ammo;
  if (const auto* d = std::get_if<DesignScene>(&scene.value))
    return d->kind == DesignScene::Kind::Resize &&
           std::get<DesignScene::Resize>(d->choice) == DesignScene::Resize::Rack;
  if (const auto* t = std::get_if<TurretScene>(&scene.value))
    return *t == TurretScene::Inspector || *t == TurretScene::Contents ||
           *t == TurretScene::ContentsMoved || *t == TurretScene::ContentsTraverse;
  if (const auto* p = std::get_if<PartScene>(&scene.value))
    return *p == PartScene::CrewZoomFar || *p == PartScene::CrewZoomMid ||
           *p == PartScene::CrewZoomNear || *p == PartScene::RackFull;
  if (const auto* c = std::get_if<CrewScene>(&scene.value))
    return *c == CrewScene::Design || *c == CrewScene::Auto || *c == CrewScene::Walled ||
           *c == CrewScene::Problems || *c == CrewScene::TurretDesign ||
           *c == CrewScene::TurretDesignTurned;
  return false;
}

// The helpers' results are dropped, so a value that none of them handles passes through without
// effect.
void stage_stores_scene(TavroselApp& app, const Scene& scene) {
  if (const auto* t = std::get_if<TopScene>(&scene.value)) stage_stores_top(app, *t);
  else if (const auto* c = std::get_if<CostScene>(&scene.value)) stage_stores_cost(app, *c);
  else if (const auto* d = std::get_if<DesignScene>(&scene.value)) stage_stores_design(app, *d);
  else if (const auto* u = std::get_if<TurretScene>(&scene.value)) stage_stores_turret(app, *u);
  else if (const auto* p = std::get_if<PartScene>(&scene.value)) stage_stores_part(app, *p);
  else if (const auto* w = std::get_if<CrewScene>(&scene.value)) stage_stores_crew(app, *w);
}

}  // namespace client::scenes
