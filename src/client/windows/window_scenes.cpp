#include "client/windows/window_scenes.hpp"

#include <algorithm>

#include "client/app/app.hpp"
#include "client/ui/scene.hpp"
#include "client/workplace/tools.hpp"
#include "sim/design/samples.hpp"
#include "sim/roster/designs.hpp"

namespace client::windows {

namespace {

void stage_designer_scene(app::TavroselApp& app, const app::DesignScene& scene) {
  using K = app::DesignScene::Kind;
  switch (scene.kind) {
    case K::Window:
      if (scene.window == "inspector") {
        app.editor.select_in_rect({-3.3, -1.75}, {-0.9, 1.75}, false);
        app.status = workplace::selection_status(app.editor);
      }
      app.windows.show(scene.window);
      return;
    case K::WindowsMenu:
      app.windows.open_menu = true;
      return;
    case K::CrewDoubles: {
      sim::Blueprint d = sim::samples::casemate_tank();
      if (d.stations.size() >= 4) d.stations[3].role = sim::samples::driver();
      d.name = "casemate with two drivers";
      app.replace_design(std::move(d));
      app.windows.show("problems");
      app.status = "An older design whose commander's station was set to driver";
      return;
    }
    case K::BossDesigner: {
      app.replace_design(sim::roster::blueprint(sim::StockDesign::Battleship));
      const sim::Vehicle boss = app.editor.design.compile_vehicle();
      sim::Vec2 lo = boss.outline[0], hi = boss.outline[0];
      for (const sim::Vec2& p : boss.outline) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
      }
      const double mx = 0.08 * (hi.x - lo.x), my = 0.08 * (hi.y - lo.y);
      app.scene_fit_box = std::pair{sim::Vec2{lo.x - mx, lo.y - my}, sim::Vec2{hi.x + mx, hi.y + my}};
      app.status = "The Behemoth land battleship, the boss of the boss battle";
      return;
    }
    default: return;
  }
}

}  // namespace

void stage_window_scene(app::TavroselApp& app, const app::Scene& scene) {
  if (const auto* d = std::get_if<app::DesignScene>(&scene.value)) {
    stage_designer_scene(app, *d);
    return;
  }
  if (const auto* c = std::get_if<app::CostScene>(&scene.value)) {
    if (*c == app::CostScene::Window) {
      app.windows.show("cost");
      app.status = "The Cost window: the total against the budget aimed at, what it is spent on, the dearest items";
    } else if (*c == app::CostScene::Over) {
      // A picture run never writes the settings file: the budget is set in memory only.
      app.mp.remembered.design_budget = 20000;
      app.windows.show("cost");
      app.windows.show("problems");
      app.status = "Aiming at Light: the casemate is over it";
    } else if (*c == app::CostScene::Hover) {
      app.tool = Tool::Select;
      app.last_tool = Tool::Select;
      // The pointer on the paint mark furthest forward (the last of equals).
      sim::Vec2 at{0.0, 0.0};
      const auto& marks = app.editor.design.paints;
      for (std::size_t i = 0; i < marks.size(); ++i)
        if (i == 0 || marks[i].at.x >= at.x) at = marks[i].at;
      app.scene_pointer = at;
      app.windows.show("materials");
      app.status = "The price of the region under the mouse: its area, material and weight";
    }
    return;
  }
  const auto* top = std::get_if<app::TopScene>(&scene.value);
  if (!top) return;
  if (*top == app::TopScene::StoresWarnings) {
    sim::Blueprint d = sim::samples::casemate_tank();
    d.tanks.clear();
    d.racks.clear();
    d.name = "casemate tank (old file)";
    app.replace_design(std::move(d));
    app.windows.show("problems");
    app.status = "Loaded a design from before fuel tanks and racks: it has unlimited fuel and ammunition for now";
  } else if (*top == app::TopScene::StoresRackFix) {
    sim::Blueprint d = sim::samples::casemate_tank();
    if (d.racks.size() >= 2) {
      d.racks[0].load.push_back(sim::RackLoad("152 mm HE", 2));
      std::erase_if(d.racks[0].load, [](const sim::RackLoad& l) { return l.shell != "152 mm HE"; });
      d.racks[1].load.clear();
    }
    app.replace_design(std::move(d));
    app.windows.show("problems");
    app.status = "A rack with a round too big for it, a gun with nothing to fire";
  }
}

}  // namespace client::windows
