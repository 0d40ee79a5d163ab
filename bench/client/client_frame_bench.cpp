// One headless interface frame of a busy panel: the interface pass (ImGui's
// widgets, which triangulate as they draw) and the render step that merges
// the layers into draw data, with the vertex count of the frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "bench/client/frame_bench.hpp"
#include "client/platform/controls.hpp"
#include "client/platform/painter.hpp"
#include "client/platform/shell.hpp"
#include "sim/core/maths.hpp"

namespace {

using namespace client;

// A panel as crowded as the designer's busiest: a table of figures, help
// texts with key names, buttons, a plot with dashed grid lines and a concave
// hull outline.
void busy_panel(Shell& shell) {
  ImGui::SetNextWindowPos(ImVec2(10, 10));
  ImGui::SetNextWindowSize(ImVec2(620, 780));
  ImGui::Begin("Busy panel");
  ImGui::PushFont(shell.faces().heading);
  ImGui::TextUnformatted("Design summary");
  ImGui::PopFont();
  ImGui::TextUnformatted(controls::shown("{forward}/{back} throttle, {left}/{right} steer", keys::Layout::Azerty).c_str());
  if (ImGui::BeginTable("figures", 4, ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg)) {
    for (int row = 0; row < 40; ++row) {
      ImGui::TableNextRow();
      for (int col = 0; col < 4; ++col) {
        ImGui::TableSetColumnIndex(col);
        const std::string cell = fmt::format("{} mm \u00B7 {}\u00B0", 20 + row * 3 + col, row * 9 % 360);
        ImGui::TextUnformatted(cell.c_str());
      }
    }
    ImGui::EndTable();
  }
  for (int i = 0; i < 12; ++i) {
    ImGui::PushID(i);
    ImGui::Button("Fire");
    ImGui::SameLine();
    ImGui::PopID();
  }
  ImGui::NewLine();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 o = ImGui::GetCursorScreenPos();
  for (int i = 0; i <= 10; ++i) {
    painter::dashed_line(draw, ImVec2(o.x, o.y + i * 20.0f), ImVec2(o.x + 580, o.y + i * 20.0f),
                         painter::Rgba::from_straight(200, 200, 200, 90), 1.0f, 6.0f, 4.0f);
  }
  std::vector<ImVec2> hull;
  for (int i = 0; i < 64; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / 64.0f;
    const float r = (i % 2 ? 60.0f : 95.0f);
    hull.push_back(ImVec2(o.x + 300 + r * static_cast<float>(sim::maths::cos(a)), o.y + 100 + r * static_cast<float>(sim::maths::sin(a))));
  }
  painter::concave_fill(draw, hull, painter::Rgba::from_straight(90, 120, 160, 200));
  draw.AddPolyline(hull.data(), static_cast<int>(hull.size()), IM_COL32(230, 230, 230, 255), ImDrawFlags_Closed, 1.5f);
  painter::rotated_text(draw, shell.faces().body, 14.0f, ImVec2(o.x + 20, o.y + 200), painter::Rgba::opaque(255, 255, 255),
                        "\u2300 75 mm, 620 m/s", 0.5f);
  ImGui::End();
}

void BM_BusyFrame(benchmark::State& state) {
  HeadlessShell shell(1360, 820);
  // Warm the windows and tables up, as the first frames of a run would.
  for (int i = 0; i < 30; ++i) shell.pass(1.0f / 60.0f, busy_panel);
  const FrameFigures f = measure_frames(state, shell, busy_panel);
  state.counters["update_us"] = 1000.0 * f.update_ms;
  state.counters["render_us"] = 1000.0 * f.tess_ms;
  state.counters["vertices"] = static_cast<double>(f.vertices);
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
