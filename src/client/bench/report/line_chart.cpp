// A small chart of two measured curves, millimetres upwards, with the value
// of the point nearest the pointer read out. Built anew every frame.
#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <imgui.h>

#include "client/bench/report/tabs.hpp"
#include "sim/core/format.hpp"

namespace client::bench::report {

namespace {

using painter::Across;
using painter::Anchor;
using painter::Down;
using painter::Stroke;

// Used both for the space reserved in the window and for the painting, so the two agree.
constexpr float height = 190;

// Starts from a tiny positive value, so that empty or all-zero series still give an axis length
// that can be divided by. NaN values are passed over.
double largest(std::span<const Series, 2> series, bool of_y) {
  double m = 1e-9;
  for (const Series& s : series)
    for (const auto& [x, y] : s.points) {
      const double v = of_y ? y : x;
      if (!std::isnan(v)) m = std::max(m, v);
    }
  return m;
}

}  // namespace

// Adds a tenth of headroom, then rounds up to 1, 2, 2.5, 5 or 10 times a power of ten. For 180, m
// is 198 and p is 100, so the top is 200; for 600, m is 660, past 5 · 100, and the top is 1000.
double chart_top(double largest_y) {
  const double m = std::max(largest_y, 1e-9) * 1.1;
  const double p = std::pow(10.0, std::floor(std::log10(std::max(m, 1e-9))));
  for (const double f : {1.0, 2.0, 2.5, 5.0})
    if (f * p >= m) return f * p;
  return 10 * p;
}

void paint_line_chart(painter::Painter& p, Point min, float width, std::string_view x_unit,
                      std::span<const Series, 2> series, std::optional<Point> pointer) {
  const Point max{min.x + width, min.y + height};
  // The margins hold the texts outside the frame: value labels at the left, x labels and the unit
  // below. A chart 300 wide leaves a plot of 236 by 152.
  const float left = min.x + 52, top = min.y + 8, right = max.x - 12, bottom = max.y - 30;
  const float pw = right - left, ph = bottom - top;
  const double x_top = largest(series, false);
  const double y_top = chart_top(largest(series, true));
  // Maps a data point to the screen. Both axes start at 0, and y is subtracted from the bottom
  // because screen y grows downwards.
  const auto screen = [&](double x, double y) {
    return Point{left + static_cast<float>(x / x_top) * pw, bottom - static_cast<float>(y / y_top) * ph};
  };

  p.rect({left, top}, {right, bottom}, 0, Stroke{1.0f, Rgba::opaque(80, 80, 80)});
  for (int i = 0; i <= 4; ++i) {
    const double v = y_top * i * 0.25;
    const float y = screen(0, v).y;
    p.line({left, y}, {right, y}, Stroke{0.5f, Rgba::opaque(55, 55, 55)});
    p.text({left - 6, y}, Anchor{Across::Right, Down::Centre}, 11, grey, sim::fixed(v, 0));
  }
  // The x axis is labelled at the measured points, not at even steps. Both curves' values are
  // merged, and sorted first because unique drops only neighbouring duplicates.
  std::vector<double> xs;
  for (const Series& s : series)
    for (const auto& pt : s.points) xs.push_back(pt.first);
  std::ranges::sort(xs);
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  for (const double x : xs)
    p.text({screen(x, 0).x, bottom + 4}, Anchor{Across::Centre, Down::Top}, 11, grey,
           sim::fixed(x, 0));
  p.text({(left + right) / 2, max.y - 2}, Anchor{Across::Centre, Down::Bottom}, 11, grey, x_unit);
  p.text({min.x + 2, top}, Anchor{}, 11, grey, "mm");

  for (std::size_t i = 0; i < series.size(); ++i) {
    const Series& s = series[i];
    std::vector<Point> pts;
    for (const auto& [x, y] : s.points) pts.push_back(screen(x, y));
    // A single point makes no line and shows as its disc alone.
    if (pts.size() >= 2) p.polyline(pts, false, Stroke{2.0f, s.colour});
    for (const Point& q : pts) p.disc(q, 3, s.colour);
    // The second name is placed by an estimate of 9 points per byte of the first, not by measuring
    // it: a name of 10 bytes puts it at left + 114.
    const float x = i == 0 ? left + 8 : left + 8 + 16 + 9.0f * static_cast<float>(series[0].name.size());
    p.text({x, top + 4}, Anchor{}, 12, s.colour, s.name);
  }

  if (!pointer) return;
  std::optional<std::pair<Point, std::pair<std::size_t, std::size_t>>> nearest;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < series.size(); ++i)
    for (std::size_t j = 0; j < series[i].points.size(); ++j) {
      const Point q = screen(series[i].points[j].first, series[i].points[j].second);
      const double d = std::hypot(q.x - pointer->x, q.y - pointer->y);
      // A point with a NaN coordinate gives a NaN distance, which fails this test, so it is never
      // picked. On a tie the earlier point stays.
      if (d < best) {
        best = d;
        nearest = {q, {i, j}};
      }
    }
  // The read-out appears only within 30 points of a measured point; values between points are not
  // interpolated.
  if (!nearest || best >= 30) return;
  const auto [q, at] = *nearest;
  const Series& s = series[at.first];
  const auto [x, y] = s.points[at.second];
  p.circle(q, 6, Stroke{1.5f, s.colour});
  p.text({q.x + 8, q.y - 8}, Anchor{Across::Left, Down::Bottom}, 12, Rgba::opaque(255, 255, 255),
         fmt::format("{}: {} {} at {} {}", s.name, sim::fixed(y, 0), "mm", sim::fixed(x, 0), x_unit));
}

void line_chart(float width, std::string_view x_unit, std::span<const Series, 2> series) {
  // Read before the button, which moves the cursor on. The button reserves the chart's space and
  // supplies the hover test; its id is fixed, so several charts in one window each need an id
  // pushed around the call, as mun_chart does.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::InvisibleButton("bench_chart", ImVec2(width, height));
  std::optional<Point> pointer;
  if (ImGui::IsItemHovered() && ImGui::IsMousePosValid()) pointer = Point{ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y};
  ImDrawList& list = *ImGui::GetWindowDrawList();
  // Keeps labels and the read-out inside the chart's area, intersected with the window's own
  // clipping; the pop below must match it.
  list.PushClipRect(at, ImVec2(at.x + width, at.y + height), true);
  painter::ImGuiPainter p(list);
  paint_line_chart(p, {at.x, at.y}, width, x_unit, series, pointer);
  list.PopClipRect();
}

}  // namespace client::bench::report
