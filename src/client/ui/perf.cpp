/*
 * Measures how long frames take and draws the figures as plates in the corner. At a frame's end
 * `record_frame` empties the stage counters and the start time into the thread's meter, a ring of
 * samples beside smoothed averages. `snapshot` turns the meter into display units, and
 * `corner_lines` words and colours them for the drawing and for both size queries. `draw_corner`
 * clears `IN_HUD`, so the size queries see that flag only when asked before it.
 */
#include "client/ui/perf.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "client/platform/painter.hpp"
#include "client/ui/rect.hpp"
#include "sim/core/format.hpp"

namespace client::perf {

PerfMode MODE = PerfMode::Fps;
std::array<std::atomic<std::uint64_t>, 3> STAGE_NS{};
thread_local std::optional<std::chrono::steady_clock::time_point> FRAME_START;
thread_local bool IN_HUD = false;

namespace {

// Rounding an infinity or a NaN to an integer has no defined result, so these show as 0.
long long whole(double x) { return std::isfinite(x) ? std::llround(x) : 0; }

}  // namespace

std::string Snapshot::line() const {
  std::string out = fmt::format("{} fps, worst {} ms", whole(fps), whole(worst));
  if (sim) out += fmt::format("   sim {} ms/tick", ::sim::fixed(*sim, 2));
  if (server) out += fmt::format("   server {}/s", whole(*server));
  if (ping) out += fmt::format("   ping {} ms", whole(*ping));
  return out;
}

Colour colour_of(const Snapshot& s) {
  // Red is tested first because its cases also meet the amber test. A meter with no frames yet has
  // 0 fps and reads red.
  if (s.fps < 30 || s.worst > 100) return Colour::Red;
  if (s.worst > 50 || s.fps < 50) return Colour::Amber;
  return Colour::Grey;
}

Snapshot snapshot(const Meter& m) {
  Snapshot s;
  s.fps = m.fps;
  double worst = 0.0;
  for (std::size_t seen = 0; seen < m.count; ++seen) {
    // Walks back from the newest sample, just before `next`. Adding the size first keeps the
    // unsigned index from wrapping below zero: with `next` 0 and `seen` 0 it gives slot 255.
    const auto& [time, duration] = m.samples[(m.next + m.samples.size() - 1 - seen) % m.samples.size()];
    // Samples lie in time order, so the first one a second old ends the search.
    if (!(time > m.now - 1.0)) break;
    if (!std::isnan(duration) && duration > worst) worst = duration;
  }
  s.worst = 1000.0 * worst;
  if (m.sim && m.now - m.sim_at < 1.0) s.sim = 1000.0 * *m.sim;
  if (m.net && m.now - m.net_at < 1.0) {
    if (m.net->ping) s.ping = 1000.0 * *m.net->ping;
    // A missing or zero interval leaves the rate unknown instead of dividing by zero; 0.05 s gives
    // 20 updates a second.
    if (m.net->update_interval > 0.000001) s.server = 1.0 / m.net->update_interval;
  }
  s.world = 1000.0 * m.world;
  s.fog = 1000.0 * m.fog;
  s.hud_time = 1000.0 * m.hud_time;
  s.interface = 1000.0 * m.interface;
  return s;
}

void record(Meter& m, double t, double dt, double work, const std::array<double, 3>& stages, double waited) {
  // A step of 0.5 s with 0.49 s of waiting counts as a 0.01 s frame, thus 100 fps. A negative wait
  // counts as none.
  const double duration = dt - std::max(waited, 0.0);
  // A refused frame leaves `now` where it was too, so the ages measured against it stand still.
  if (std::isnormal(dt) && dt > 0 && std::isnormal(duration) && duration > 0) {
    m.now = t;
    m.samples[m.next] = {t, duration};
    m.next = (m.next + 1) % m.samples.size();
    m.count = std::min(m.count + 1, m.samples.size());
    // The first frame sets the rate whole. Later ones pull it by a share that grows with the step,
    // about 3% for 16 ms, so the smoothing runs at the same pace at any frame rate.
    m.fps = m.fps <= 0 ? 1.0 / duration : m.fps + (1.0 / duration - m.fps) * (1.0 - std::exp(-2.0 * dt));
  }
  const double w = 1.0 - std::exp(-2.0 * std::max(dt, 0.0));
  auto smooth = [w](double& value, double fresh) {
    value = (value > 0 || std::isnan(value)) ? value + (fresh - value) * w : fresh;
  };
  smooth(m.world, stages[0]);
  smooth(m.fog, stages[1]);
  smooth(m.hud_time, stages[2]);
  smooth(m.interface, work);
}

void record_sim(Meter& m, double seconds, std::uint32_t ticks) {
  // Also keeps the division below from a zero divisor.
  if (ticks == 0) return;
  const double sample = seconds / ticks;
  if (m.sim && *m.sim > 0.0) *m.sim += (sample - *m.sim) * 0.18126924692201818;
  else m.sim = sample;
  // Stamped with the last recorded frame's time, the clock `snapshot` compares it with.
  m.sim_at = m.now;
}

void record_net(Meter& m, const Net& net) {
  m.net = net;
  m.net_at = m.now;
}

Meter& meter() {
  thread_local Meter m;
  return m;
}

void record_frame(double t, double dt, double waited) {
  if (!on()) return;
  double work = 0.0;
  if (FRAME_START) {
    work = std::chrono::duration<double>(std::chrono::steady_clock::now() - *FRAME_START).count();
    // Taken once: a frame that sets no new start counts as 0 work rather than reusing an old
    // start.
    FRAME_START.reset();
  }
  std::array<double, 3> stages{};
  // Reading and zeroing in one step loses no time that another thread adds in between.
  for (std::size_t i = 0; i < stages.size(); ++i) stages[i] = static_cast<double>(STAGE_NS[i].exchange(0)) * 1e-9;
  record(meter(), t, dt, work, stages, waited);
}

namespace {

// The corner's lines, the last one lowest, with their colours.
struct CornerLines {
  // Room for two lines, the most `corner_lines` fills; a third needs larger arrays.
  std::string text[2];
  painter::Rgba colour[2];
  std::size_t n = 1;
};

CornerLines corner_lines() {
  const Snapshot s = snapshot(meter());
  using painter::Rgba;
  const Rgba grey = Rgba::opaque(150, 156, 166);
  const Colour c = colour_of(s);
  CornerLines out;
  out.text[0] = s.line();
  out.colour[0] = c == Colour::Red ? Rgba::opaque(255, 100, 90) : c == Colour::Amber ? Rgba::opaque(255, 200, 80) : grey;
  out.colour[1] = grey;
  if (MODE == PerfMode::Detailed) out.text[out.n++] = fmt::format("interface {} ms", sim::fixed(s.interface, 1));
  return out;
}

constexpr float corner_size = 11.0f;
constexpr float corner_margin = 4.0f;

float plate_width(ImFont* font, const std::string& text) {
  // Ten points of room on either side of the text.
  return font->CalcTextSizeA(corner_size, FLT_MAX, 0.0f, text.c_str()).x + 20.0f;
}

}  // namespace

float corner_width() {
  if (!on() || IN_HUD) return 0.0f;
  const CornerLines lines = corner_lines();
  float widest = 0.0f;
  for (std::size_t i = 0; i < lines.n; ++i) widest = std::max(widest, plate_width(ImGui::GetFont(), lines.text[i]));
  return widest + corner_margin;
}

float corner_height() {
  if (!on() || IN_HUD) return 0.0f;
  const CornerLines lines = corner_lines();
  if (lines.n == 0) return 0.0f;
  // Must match the layout in `draw_corner`: 3 points below the lowest plate, 21 for a plate, 23
  // for each further one with its gap. Two lines take 3 + 21 + 23 + 4 = 51.
  return 3.0f + 21.0f + 23.0f * static_cast<float>(lines.n - 1) + corner_margin;
}

void draw_corner() {
  if (!on()) return;
  if (IN_HUD) {
    // The flag holds for one frame; the corner returns in the next unless the flag is set again.
    IN_HUD = false;
    return;
  }
  const CornerLines lines = corner_lines();
  ImDrawList& draw = *ImGui::GetForegroundDrawList();
  const ImGuiViewport& view = *ImGui::GetMainViewport();
  ImFont* font = ImGui::GetFont();
  const float right = view.WorkPos.x + view.WorkSize.x - corner_margin;
  const float bottom = view.WorkPos.y + view.WorkSize.y - 3.0f;
  // The plates stand over the status bar's end, which keeps room for them;
  // a window that reaches over the corner (the ammunition window on a small
  // display, a designer window, a tooltip) has text there, so the read-out
  // waits until the corner is clear rather than be drawn over it.
  float widest = 0.0f;
  for (std::size_t i = 0; i < lines.n; ++i) widest = std::max(widest, plate_width(font, lines.text[i]));
  const ui::Rect corner{right - widest, bottom - 23.0f * static_cast<float>(lines.n - 1) - 21.0f, right, bottom};
  if (!ui::windows_over(corner).empty()) return;
  for (std::size_t k = 0; k < lines.n; ++k) {
    const std::size_t i = lines.n - 1 - k;  // the last line lowest
    const std::string& text = lines.text[i];
    const float width = plate_width(font, text);
    const ImVec2 max(right, bottom - 23.0f * static_cast<float>(k));
    const ImVec2 min(right - width, max.y - 21.0f);
    draw.AddRectFilled(min, max, painter::Rgba::from_straight(0, 0, 0, 150).to_imgui(), 5.0f);
    const ImVec2 text_size = font->CalcTextSizeA(corner_size, FLT_MAX, 0.0f, text.c_str());
    const ImVec2 at((min.x + max.x - text_size.x) * 0.5f, (min.y + max.y - text_size.y) * 0.5f);
    const ImVec4 clip(min.x + 8.0f, min.y, max.x - 8.0f, max.y);
    draw.AddText(font, corner_size, at, lines.colour[i].to_imgui(), text.c_str(), nullptr, 0.0f, &clip);
  }
}

}  // namespace client::perf
