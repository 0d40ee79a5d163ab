// The prepared scenes of the benchmarks: a stock round or a stock tank
// benchmarked at once while the application is made, its report window
// open on a chosen tab with chosen selections, a shot pinned, or a report
// still coming in.
#include <variant>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/bench/messages.hpp"
#include "client/scenes/families.hpp"
#include "client/bench/bench_scenes.hpp"
#include "client/bench/state.hpp"
#include "sim/benchmark/prepare.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client::scenes {

namespace {

namespace sb = sim::benchmark;
using bench::BenchState;
using B = BenchScene;
using bench_scenes::broken;

}  // namespace

namespace {

// The munition scenes leave the edited design as it is: the round is fired
// from its first gun, or from the standard 75 mm gun when it has none.
void stage_munition_scene(TavroselApp& app, BenchState& b, bench::MunitionTab tab) {
  const sim::ShellDesign round = bench_scenes::scene_round();
  const sim::Gun gun =
      app.editor.compiled.vehicle.guns.empty() ? sim::Gun::standard(0.075) : app.editor.compiled.vehicle.guns.front().gun;
  b.run_now(bench::Subject{bench::Subject::Munition{{round, gun}}}, sb::Level::Quick);
  if (!b.munition_report) broken("the scene's munition report");
  b.munition_tab = tab;
  app.status = fmt::format("The munition benchmark of the {}", round.name);
}

}  // namespace

void stage_bench_scene(TavroselApp& app, const Scene& scene) {
  const auto* s = std::get_if<BenchScene>(&scene.value);
  if (!s) return;
  BenchState& b = *app.bench;
  if (*s == B::Munition || *s == B::Penetration || *s == B::Against) {
    stage_munition_scene(app, b,
                         *s == B::Penetration ? bench::MunitionTab::Penetration
                         : *s == B::Against   ? bench::MunitionTab::Targets
                                              : bench::MunitionTab::Summary);
    return;
  }

  const bool casemate = *s == B::WeakSpots || *s == B::Aftermath || *s == B::DamageControl || *s == B::ShotAftermath;
  app.replace_design(blueprint(*s == B::Wheels ? Sample(Sample::ArmouredCar)
                               : Sample(casemate ? sim::StockDesign::CasemateTank : sim::StockDesign::MediumTank)));
  b.previews.synchronous = true;
  b.run_now(bench::Subject{bench::Subject::Tank{app.editor.design}},
            *s == B::WeakSpots ? sb::Level::Full : sb::Level::Quick);
  const bool checked = *s != B::RoseQuarter && *s != B::RoseHalf && *s != B::ComingIn && *s != B::WeakSpots &&
                       *s != B::CrewRose && *s != B::CrewWorst;
  if (checked && !b.tank_report) broken("the scene's report");

  std::string line = bench_scenes::stage_report(b, *s, app.editor.design);
  if (*s == B::Auto) app.editor.set_name(fmt::format("{} (thicker glacis)", app.editor.design.name));
  app.status = std::move(line);
}

}  // namespace client::scenes
