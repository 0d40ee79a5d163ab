// The benchmark in the frame: the automatic run's step early in it, the
// report and pinned-shot windows late in it (with the munition run the
// ammunition window asked for), and the top bar's Benchmark button with its
// indicator.
#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <imgui.h>

#include "client/app/app.hpp"
#include "client/bench/messages.hpp"
#include "client/platform/spots.hpp"
#include "client/ui/widgets.hpp"
#include "client/bench/report/window.hpp"
#include "client/bench/state.hpp"

namespace client::app {

namespace {

// The run the report window shows: the job's, else the kept report's.
std::uint64_t shown_run(const bench::BenchState& b) { return b.job ? b.job->run : b.report_run; }

}  // namespace

void TavroselApp::start_tank_benchmark(sim::benchmark::Level level) {
  // Of the design as it stands: its compile, waited for.
  if (!editor.settled().vehicle.issues.empty()) {
    status = "Benchmark: the design has problems to fix first (see Problems)";
    return;
  }
  bench->launch(bench::Subject{bench::Subject::Tank{editor.design}}, level, false);
  bench->window_open = true;
  status = fmt::format("Benchmarking {} ({} run)", editor.design.name, bench::level_word(level));
  // A run that could not start is told by the report window; this line stays.
  if (bench->job) bench_announced.emplace(bench->job->run, status);
}

void TavroselApp::settle_bench_status() {
  if (!bench_announced || (bench->job && bench->job->run == bench_announced->first)) return;
  // Unless something else has written the line since.
  if (status == bench_announced->second) status = bench->status;
  bench_announced.reset();
}

void TavroselApp::bench_step(Shell& shell) {
  const options_ui::Options& options = mp.remembered.options;
  bench::Repaint repaint;
  bench->frame_step(bench::FrameFacts{options.bench_threads, options.bench_auto, editor.revision, &editor.design,
                                      editor.compiled.vehicle.issues.empty(), mp.client && mp.client->session, editor.lineage},
                    repaint);
  if (repaint.within) shell.request_repaint_after(std::chrono::duration<double>(*repaint.within));
  settle_bench_status();
}

void TavroselApp::bench_windows(Shell& shell) {
  // "Benchmark this round" in the ammunition window, drawn before this.
  if (std::optional<std::pair<sim::ShellDesign, sim::Gun>> round = std::exchange(ammo.bench_request, std::nullopt)) {
    bench->launch(bench::Subject{bench::Subject::Munition{std::move(*round)}}, sim::benchmark::Level::Quick, false);
    bench->window_open = true;
  }
  if (bench->poll()) shell.request_repaint_after(std::chrono::duration<double>(0.1));
  const std::uint64_t noted = shown_run(*bench);
  const std::optional<bench::ShotKey> pinned = bench->previews.pinned;
  const bench::report::WindowRequest request = bench::report::window(*bench, designs_dir, shell, bar_foot);
  const bool pinned_now = bench->previews.pinned && bench->previews.pinned != pinned;
  bench::report::shot_window(*bench, shell, pinned_now);
  if (request.set_auto) {
    options_ui::Options changed = mp.remembered.options;
    changed.bench_auto = *request.set_auto;
    mp.set_options(changed);
    bench->auto_ = *request.set_auto || bench->auto_forced;
  }
  if (request.start_tank) start_tank_benchmark(*request.start_tank);
  settle_bench_status();
  if (bench->window_open && shown_run(*bench) != noted) ImGui::SetWindowFocus("Benchmark");
}

float TavroselApp::bench_indicator_width() {
  float widest = 0.0f;
  for (const bench::Indicator& i : bench::Indicator::longest()) {
    const std::string text = i.text();
    widest = std::max(widest, ImGui::CalcTextSize(text.data(), text.data() + text.size()).x);
  }
  return widest + 2.0f * ImGui::GetStyle().FramePadding.x;
}

void TavroselApp::bench_button() {
  if (ImGui::Button("Benchmark")) start_tank_benchmark(sim::benchmark::Level::Quick);
  ui::widgets::tooltip("Put this design through the tank benchmark: mobility, firepower, repair and resistance "
                   "to a panel of rounds from every side, with findings");
  const std::optional<bench::Indicator> indicator = bench->indicator();
  ImGui::SameLine();
  if (!indicator) {
    // Its place stays while there is none: the controls after it do not
    // jump, nor the bar take a row more, when the first run begins.
    ImGui::Dummy(ImVec2(bench_indicator_width(), ImGui::GetFrameHeight()));
    return;
  }
  ImGui::PushStyleColor(ImGuiCol_Text, bench::report::indicator_colour(indicator->kind).to_imgui());
  const bool open = ui::widgets::text_button(indicator->text(), "bench_indicator", bench_indicator_width());
  spots::note("Benchmark indicator");
  ImGui::PopStyleColor();
  ui::widgets::tooltip("Whether the benchmark's figures are of the design as it is now. Click for the report.");
  if (open) bench->window_open = true;
}

}  // namespace client::app
