#include "client/windows/window_scenes.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "client/editor/compile_link.hpp"
#include "client/editor/compiled.hpp"
#include "client/editor/samples.hpp"
#include "client/windows/staging.hpp"
#include "client/ui/scene.hpp"
#include "client/workplace/tools.hpp"
#include "sim/design/samples.hpp"
#include "sim/roster/designs.hpp"

namespace client::windows {

namespace {

// A compile service whose compiles are never done by themselves: a picture
// of the designer with its compile still to come. A path that must read
// the compile waits for it, and has it done on the spot.
class HeldCompiles final : public CompileService {
 public:
  bool ask(std::shared_ptr<const sim::Blueprint> design, CompileAsked asked) override {
    design_ = std::move(design);
    asked_ = asked;
    return true;
  }
  std::shared_ptr<Compiled> take(CompileAsked asked, std::optional<std::chrono::steady_clock::time_point>,
                                 bool forever) override {
    if (!forever || asked != asked_ || !design_) return nullptr;
    return std::make_shared<Compiled>(Compiled::build(*std::exchange(design_, nullptr)));
  }
  bool pending(CompileAsked asked) const override { return design_ && asked == asked_; }
  std::optional<DesignCheck> check(CompileAsked) override { return std::nullopt; }
  bool checking(CompileAsked) override { return false; }

 private:
  std::shared_ptr<const sim::Blueprint> design_;
  CompileAsked asked_;
};

void stage_designer_scene(Staging& st, const scenes::DesignScene& scene) {
  using K = scenes::DesignScene::Kind;
  switch (scene.kind) {
    case K::Window:
      if (scene.window == "inspector") {
        st.c.editor.select_in_rect({-3.3, -1.75}, {-0.9, 1.75}, false);
        st.c.status = workplace::selection_status(st.c.editor);
      }
      st.c.own.windows.show(scene.window);
      return;
    case K::WindowsMenu:
      st.c.own.windows.open_menu = true;
      return;
    case K::CrewDoubles: {
      sim::Blueprint d = sim::samples::casemate_tank();
      if (d.stations.size() >= 4) d.stations[3].role = sim::samples::driver();
      d.name = "casemate with two drivers";
      replace_design(st, std::move(d));
      st.c.own.windows.show("problems");
      st.c.status = "An older design whose commander's station was set to driver";
      return;
    }
    case K::BossDesigner: {
      replace_design(st, sim::roster::blueprint(sim::StockDesign::Battleship));
      const sim::Vehicle boss = st.c.editor.design.compile_vehicle();
      sim::Vec2 lo = boss.outline[0], hi = boss.outline[0];
      for (const sim::Vec2& p : boss.outline) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
      }
      const double mx = 0.08 * (hi.x - lo.x), my = 0.08 * (hi.y - lo.y);
      st.scene_fit_box = std::pair{sim::Vec2{lo.x - mx, lo.y - my}, sim::Vec2{hi.x + mx, hi.y + my}};
      st.c.status = "The Behemoth land battleship, the boss of the boss battle";
      return;
    }
    case K::BossUpdating: {
      // The Behemoth just loaded from the Samples menu, its compile still
      // to come: the casemate's shown meanwhile, marked as updating. The
      // service lasts as long as the run.
      static HeldCompiles held;
      st.c.editor.compiles.service = &held;
      load_sample(st, sim::StockDesign::Battleship);
      return;
    }
    default: return;
  }
}

}  // namespace

sim::Blueprint rack_fix_design(sim::Blueprint d) {
  if (!d.racks.empty()) {
    d.racks[0].load.push_back(sim::RackLoad("152 mm HE", 2));
    std::erase_if(d.racks[0].load, [](const sim::RackLoad& l) { return l.shell != "152 mm HE"; });
  }
  if (d.racks.size() >= 2) d.racks[1].load.clear();
  return d;
}

void stage_window_scene(Staging& st, const scenes::Scene& scene) {
  if (const auto* d = std::get_if<scenes::DesignScene>(&scene.value)) {
    stage_designer_scene(st, *d);
    return;
  }
  if (const auto* c = std::get_if<scenes::CostScene>(&scene.value)) {
    // Every cost scene aims at Medium unless it says otherwise. A picture
    // run never writes the settings file: the budget is set in memory only.
    st.c.design_budget = 40000;
    if (*c == scenes::CostScene::Window) {
      st.c.own.windows.show("cost");
      st.c.status = "The Cost window: the total against the budget aimed at, what it is spent on, the dearest items";
    } else if (*c == scenes::CostScene::Over) {
      st.c.design_budget = 20000;
      st.c.own.windows.show("cost");
      st.c.own.windows.show("problems");
      st.c.status = "Aiming at Light: the casemate is over it";
    } else if (*c == scenes::CostScene::Hover) {
      st.c.tool = Tool::Select;
      st.last_tool = Tool::Select;
      // The pointer on the paint mark furthest forward (the last of equals).
      sim::Vec2 at{0.0, 0.0};
      const auto& marks = st.c.editor.design.paints;
      for (std::size_t i = 0; i < marks.size(); ++i)
        if (i == 0 || marks[i].at.x >= at.x) at = marks[i].at;
      st.scene_pointer = at;
      st.c.own.windows.show("materials");
      st.c.status = "The price of the region under the mouse: its area, material and weight";
    }
    return;
  }
  const auto* top = std::get_if<scenes::TopScene>(&scene.value);
  if (!top) return;
  if (*top == scenes::TopScene::StoresWarnings) {
    sim::Blueprint d = sim::samples::casemate_tank();
    d.tanks.clear();
    d.racks.clear();
    d.name = "casemate tank (old file)";
    replace_design(st, std::move(d));
    st.c.own.windows.show("problems");
    st.c.status = "Loaded a design from before fuel tanks and racks: it has unlimited fuel and ammunition for now";
  } else if (*top == scenes::TopScene::StoresRackFix) {
    replace_design(st, rack_fix_design(sim::samples::casemate_tank()));
    st.c.own.windows.show("problems");
    st.c.status = "A rack with a round too big for it, a gun with nothing to fire";
  }
}

}  // namespace client::windows
