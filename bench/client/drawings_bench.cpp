// The vehicle drawings' costs:
// - one headless Design frame of the Behemoth land battleship and of the
//   rail-fed casemate with every fitting overlay on (the crew floor with
//   the loaders' ways and stations, rails, arms with their reach profiles
//   and the first arm's touches, wheels, doors), the interface pass, the
//   render step and the vertices;
// - `FloorView::build_at` on the light tank with its turret turned;
// - a frame of 10 rail-fed casemates as a battle shows them: full crews,
//   three fires each, a rack of 600 round symbols each, the arms with their
//   reach profiles, rails, doors, painted through the ImGui painter.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "bench/client/frame_bench.hpp"
#include "client/app/app.hpp"
#include "client/drawings/automation_draw.hpp"
#include "client/drawings/crew_draw.hpp"
#include "client/drawings/doors_draw.hpp"
#include "client/drawings/stores_draw.hpp"
#include "client/drawings/wheels_draw.hpp"
#include "client/editor/samples.hpp"
#include "client/platform/painter.hpp"
#include "client/platform/shell.hpp"
#include "sim/automation/build.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/vehicle/unit_stores.hpp"
#include "sim/shell/shell.hpp"
#include "sim/unit/unit.hpp"

namespace {

using namespace client;

// Loads the sample into a running app, opens a fixed set of windows, lets the view settle and then
// measures. `Sample` also takes a `StockDesign`, so both kinds of design go through here.
void design_frame(benchmark::State& state, Sample sample) {
  HeadlessShell shell(1360, 820);
  ImGui::SetCurrentContext(shell.context());
  app::Screenshot shot;
  shot.file = std::filesystem::temp_directory_path() / "tavrosel-bench-unused.png";
  app::TavroselApp a(shot, std::filesystem::temp_directory_path() / "tavrosel-drawings-bench");
  auto frame = [&](Shell& s) {
    a.ui(s);
    shell.picture_requests.clear();
  };
  // The app draws one frame with its starting design before the sample replaces it.
  shell.pass(1.0f / 60.0f, frame);
  a.load_sample(sample);
  // Every window is closed first, so that only the two shown below are measured, whatever is open
  // by default.
  for (const client::windows::Row& row : client::windows::table()) a.designer.windows.close(row.id);
  a.designer.windows.show("crew");
  a.designer.windows.show("automation");
  a.designer.view_aids.turning_circle = true;
  // Selects the first arm, which brings up its touches; a design without arms keeps its selection.
  if (!a.editor.design.arms.empty()) a.editor.part = std::pair{FittingKind::Arm, std::size_t{0}};
  // Asked for after the load, so that the view is fitted to the new design during the warm-up
  // passes.
  a.fit_view_requested = true;
  for (int i = 0; i < 30; ++i) shell.pass(1.0f / 60.0f, frame);
  // Checked only after the warm-up, since the floor view is made by the frames themselves.
  if (!a.floor_view) state.SkipWithError("no crew floor");
  const std::uint64_t revision = a.editor.revision;
  const FrameFigures f = measure_frames(state, shell, frame);
  state.counters["update_ms"] = f.update_ms;
  state.counters["tess_ms"] = f.tess_ms;
  state.counters["vertices"] = static_cast<double>(f.vertices);
  // Stays at 0 as long as no measured frame changes the design; anything else means that builds
  // are mixed into the frame times.
  state.counters["builds"] = static_cast<double>(a.editor.revision - revision);
}
void BM_DesignFrameBehemoth(benchmark::State& state) { design_frame(state, sim::StockDesign::Battleship); }
void BM_DesignFrameRailCasemate(benchmark::State& state) { design_frame(state, Sample::RailCasemate); }
BENCHMARK(BM_DesignFrameBehemoth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignFrameRailCasemate)->Unit(benchmark::kMillisecond);

// The design is compiled once, before the loop; each iteration builds the floor view afresh for
// the same angles.
void BM_FloorViewLightTankTurned(benchmark::State& state) {
  const EditorState e{blueprint(sim::StockDesign::LightTank)};
  const sim::Vehicle& v = e.compiled.vehicle;
  std::vector<double> angles = v.rest_angles();
  // After `SkipWithError` the loop below does not run, so a design without a turret reports the
  // error and no time.
  if (angles.empty()) state.SkipWithError("no turret");
  else angles[0] += 1.1;
  std::size_t rects = 0;
  for (auto _ : state) {
    const crew_draw::FloorView view = crew_draw::FloorView::build_at(v, 1, angles);
    rects = view.floor.size();
    benchmark::DoNotOptimize(view.ways.data());
  }
  state.counters["floor_runs"] = static_cast<double>(rects);
}
BENCHMARK(BM_FloorViewLightTankTurned)->Unit(benchmark::kMicrosecond);

// The round and rack that show as close to 600 symbols as a slot grid allows.
struct FullRack {
  sim::Shell shell;
  sim::AmmoRack rack;
  std::size_t symbols = 0;
};
// Lengthens the round a millimetre at a time and stops at the first length whose slot count is
// within `max_symbols`. By area alone, the 1.8 x 0.9 rack holds 2,025 rounds of 0.04 x 0.02, so
// the search starts far above 600 and comes down to the cap. If no length below 1 m fitted,
// `symbols` would stay 0.
FullRack full_rack() {
  FullRack r;
  r.rack.length = 1.8;
  r.rack.width = 0.9;
  r.shell.name = "20 mm";
  r.shell.diameter = 0.02;
  for (double l = 0.04; l < 1.0; l += 0.001) {
    const std::size_t n = stores_draw::rack_slots(r.rack.length, r.rack.width, l, r.shell.diameter).count();
    if (n <= stores_draw::max_symbols) {
      r.shell.round.stowed.length = l;
      r.symbols = n;
      break;
    }
  }
  return r;
}

// Calls the drawing functions directly, without the app. The units are never stepped, so only
// `time` changes between frames.
void BM_TenUnitsFrame(benchmark::State& state) {
  HeadlessShell shell(1360, 820);
  ImGui::SetCurrentContext(shell.context());
  const EditorState e{blueprint(Sample::RailCasemate)};
  // `v` refers into `e`, and the layout is made from `v`, so `e` has to outlive the drawing.
  const sim::Vehicle& v = e.compiled.vehicle;
  const sim::AutomationLayout& automation = sim::automation::layout(v);
  std::vector<sim::Unit> units;
  for (int i = 0; i < 10; ++i)
    units.emplace_back("unit", 0, sim::Brain{}, v, sim::Pose{{-12.0 + 6.0 * (i % 5), i < 5 ? -4.0 : 4.0}, 0.3 * i});
  // One set of three fires, at x = -1, 0 and 1 with ages 1, 2 and 3, is drawn again at each unit's
  // pose: 30 in a frame.
  std::vector<sim::Fire> fires(3);
  for (std::size_t k = 0; k < fires.size(); ++k) {
    fires[k].pos = {-1.0 + static_cast<double>(k), 0.3};
    fires[k].strength = 0.6;
    fires[k].age = 1.0 + static_cast<double>(k);
  }
  const FullRack full = full_rack();
  // The share points at the shell inside `full`, which must stay in place while frames are drawn.
  // 1.0 gives the whole rack to this one round.
  const std::array shares{stores_draw::RackShare{&full.shell, 1.0}};
  std::size_t crew = 0;
  for (const sim::Unit& u : units) crew += u.crew_members.size();
  double time = 0;
  auto frame = [&](Shell&) {
    // Made anew in each pass, as ImGui clears its draw lists every frame. The background list
    // needs no window.
    painter::ImGuiPainter p(*ImGui::GetBackgroundDrawList());
    // The middle of the 1360 x 820 shell at 40 points to the metre: the units at x = -12 and 12
    // land at 200 and 1160, so all ten are in the picture.
    const draw::ScreenMap map{{680, 410}, 40};
    for (const sim::Unit& u : units) {
      stores_draw::draw_rack(p, map, full.rack, u.pose, shares, static_cast<std::uint32_t>(full.symbols), {}, time);
      automation_draw::draw_unit_rails(p, map, u, 1.0f);
      // Bounded by both lists, because the arm and its reach are read with the same index.
      for (std::size_t a = 0; a < v.arms.size() && a < automation.reach.size(); ++a)
        doors_draw::draw_reach_profile(p, map, v.arms[a], automation.reach[a].profile, 0.35f, false);
      automation_draw::draw_unit_arms(p, map, u, 1.0f);
      doors_draw::draw_unit_doors(p, map, u, 1.0f);
      stores_draw::draw_fires(p, map, fires, u.pose, time);
      crew_draw::draw_unit_crew(p, map, u, 1.0f, true, time);
    }
    // Advances by the same sixtieth of a second that each pass is given, so the drawings that take
    // `time` move as in play.
    time += 1.0 / 60.0;
  };
  for (int i = 0; i < 5; ++i) shell.pass(1.0f / 60.0f, frame);
  const FrameFigures f = measure_frames(state, shell, frame);
  state.counters["update_ms"] = f.update_ms;
  state.counters["tess_ms"] = f.tess_ms;
  state.counters["vertices"] = static_cast<double>(f.vertices);
  state.counters["crew"] = static_cast<double>(crew);
  state.counters["symbols_per_rack"] = static_cast<double>(full.symbols);
}
BENCHMARK(BM_TenUnitsFrame)->Unit(benchmark::kMillisecond);

}  // namespace
