#include "client/windows/table.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "client/windows/automation.hpp"
#include "client/windows/cost.hpp"
#include "client/windows/crew.hpp"
#include "client/windows/doors.hpp"
#include "client/windows/engines.hpp"
#include "client/windows/inspector.hpp"
#include "client/windows/materials.hpp"
#include "client/windows/mounts.hpp"
#include "client/windows/problems_window.hpp"
#include "client/windows/sketch_panel.hpp"
#include "client/windows/stores.hpp"
#include "client/windows/summary.hpp"
#include "client/windows/view_window.hpp"


namespace client::windows {

namespace {

// The nearest 32-bit floats to the decimals, as the table gives them.
constexpr float f40 = 0.40f, f44 = 0.44f, f66 = 0.66f;

const std::array<Row, 13> rows{{
    {"inspector", "Inspector", 0.0f, f40, false, true, inspector_body},
    {"summary", "Design summary", 0.0f, f44, true, true, summary_body},
    {"problems", "Problems", f44, f66, true, true, problems_body},
    {"materials", "Materials and paint", f40, 1.0f, false, false, materials::materials_body},
    {"sketch", "Sketch", f40, 1.0f, false, false, sketch_body},
    {"mounts", "Mounts and guns", f44, 1.0f, true, false, mounts::mounts_body},
    {"engines", "Engines and running gear", f44, 1.0f, true, false, engines::engines_body},
    {"doors", "Doors and hatches", f44, 1.0f, true, false, doors_window::doors_body},
    {"stores", "Fuel and ammunition", f44, 1.0f, true, false, stores::stores_body},
    {"crew", "Crew", f44, 1.0f, true, false, crew::crew_body},
    {"automation", "Automation", f44, 1.0f, true, false, automation_window::automation_panel},
    {"view", "Grid and view", f40, 1.0f, false, false, view::view_body},
    {"cost", "Cost", f40, 1.0f, false, false, cost_body},
}};

}  // namespace

const std::array<Row, 13>& table() { return rows; }

const Row* row(std::string_view id) {
  for (const Row& s : rows)
    if (s.id == id) return &s;
  return nullptr;
}

const std::array<Preset, 3>& presets() {
  static const std::array<Preset, 3> all{{
      {"Standard",
       "The inspector, the design's numbers and Problems",
       {{"inspector", 0.0f, f40, false}, {"summary", 0.0f, f44, true}, {"problems", f44, f66, true}}},
      {"Drawing",
       "The inspector, the sketch, Problems and the materials, for drawing armour",
       {{"inspector", 0.0f, 0.36f, false},
        {"sketch", 0.36f, 1.0f, false},
        {"problems", 0.0f, 0.30f, true},
        {"materials", 0.30f, 1.0f, true}}},
      {"Fitting out",
       "Mounts, crew, engines, fuel and ammunition, and Problems, for fitting out a hull",
       {{"mounts", 0.0f, 0.55f, false},
        {"crew", 0.55f, 1.0f, false},
        {"engines", 0.0f, 0.36f, true},
        {"stores", 0.36f, 0.78f, true},
        {"problems", 0.78f, 1.0f, true}}},
  }};
  return all;
}

std::array<float, 4> default_geometry(const Rect& canvas, float top, float bottom, bool right) {
  const float w = std::clamp(0.2f * canvas.width(), 270.0f, 350.0f);
  const float usable = canvas.height() - 12.0f;
  const float x = right ? canvas.x1 - w - 6.0f : canvas.x0 + 6.0f;
  const float y = canvas.y0 + 6.0f + usable * top;
  const float h = std::max(usable * (bottom - top) - (bottom < 1.0f ? 6.0f : 0.0f), 60.0f);
  return {x, y, w, h};
}

namespace {

// One step down and in from the window's side, its bottom kept; none when
// it would then be less than 120 points tall.
std::optional<std::array<float, 4>> step_in(std::array<float, 4> place, bool right, float step) {
  if (place[3] - step < 120.0f) return std::nullopt;
  place[0] += right ? -step : step;
  place[1] += step;
  place[3] -= step;
  return place;
}

// Moved more than 2 points, or its width changed by more than 2.
bool departs(const std::array<float, 4>& from, const std::array<float, 4>& to) {
  const float dx = to[0] - from[0], dy = to[1] - from[1];
  return std::sqrt(dx * dx + dy * dy) > 2.0f || std::abs(to[2] - from[2]) > 2.0f;
}

}  // namespace

Opening opening_place(const Rect& canvas, const Row& row, const std::optional<std::array<float, 4>>& remembered,
                      std::span<const std::array<float, 4>> standing, float step) {
  Opening o{remembered.value_or(default_geometry(canvas, row.top, row.bottom, row.right))};
  const auto taken = [&] {
    return std::ranges::any_of(standing, [&](const std::array<float, 4>& s) {
      return std::abs(s[0] - o.place[0]) <= 2.0f && std::abs(s[1] - o.place[1]) <= 2.0f;
    });
  };
  while (taken()) {
    const auto next = step_in(o.place, row.right, step);
    if (!next) break;
    o.place = *next;
    ++o.steps;
  }
  return o;
}

std::array<float, 4> stepped_place(const Rect& canvas, const Row& row, int steps, float step) {
  std::array<float, 4> place = default_geometry(canvas, row.top, row.bottom, row.right);
  for (int k = 0; k < steps; ++k) {
    const auto next = step_in(place, row.right, step);
    if (!next) break;
    place = *next;
  }
  return place;
}

float scroll_area_height(float body, std::optional<float> content) {
  const float greatest = std::max(body - 48.0f, 80.0f);
  if (!content || !std::isfinite(*content)) return greatest;
  // Never 0: the toolkit takes a child of no height for one that fills the window.
  return std::clamp(std::ceil(*content), 1.0f, greatest);
}

std::optional<float> room_below(const std::array<float, 4>& place, std::span<const std::array<float, 4>> others) {
  std::optional<float> room;
  for (const std::array<float, 4>& o : others) {
    const bool below = o[1] > place[1] + 1.0f;
    const bool across = o[0] < place[0] + place[2] && place[0] < o[0] + o[2];
    if (below && across) room = std::min(room.value_or(o[1]), o[1] - place[1] - 6.0f);
  }
  return room;
}

bool DesignerWindows::is_open(std::string_view id) const {
  const auto it = layout.windows.find(id);
  if (it != layout.windows.end()) return it->second.open;
  const Row* s = row(id);
  return s && s->open_at_first;
}

bool DesignerWindows::showing(std::string_view id) const {
  return is_open(id) && !layout.collapsed(id);
}

void DesignerWindows::show(std::string_view id) {
  layout.set_open(id, true);
  std::erase(auto_opened, id);
  raise.emplace_back(id);
}

void DesignerWindows::close(std::string_view id) { layout.set_open(id, false); }

namespace {

void reset_to(DesignerWindows& w, auto is_open) {
  std::vector<std::pair<std::string, bool>> open;
  for (const Row& s : table()) open.emplace_back(std::string(s.id), is_open(s.id));
  w.layout.reset(open);
  w.auto_opened.clear();
  // Every window is new to the toolkit: each opens at its place again.
  w.standing.clear();
  ++w.generation;
}

}  // namespace

void DesignerWindows::apply_preset(std::size_t n) {
  if (n >= presets().size()) return;
  const Preset& preset = presets()[n];
  reset_to(*this, [&](std::string_view id) {
    return std::ranges::any_of(preset.windows, [&](const PresetWindow& p) { return p.id == id; });
  });
  if (!canvas.proper()) return;
  for (const PresetWindow& p : preset.windows) {
    const auto rect = default_geometry(canvas, p.top, p.bottom, p.right);
    window_layout::WinMemory& m = layout.set_open(p.id, true);
    m.rect = rect;
    m.cap = rect[3];
    m.collapsed = false;
  }
}

void DesignerWindows::reset_layout() {
  reset_to(*this, [](std::string_view id) { return row(id)->open_at_first; });
}

bool remember_geometry(window_layout::WindowLayout& layout, std::string_view id, const std::array<float, 4>& rect,
                       bool collapsed) {
  auto it = layout.windows.find(id);
  const window_layout::WinMemory* m = it == layout.windows.end() ? nullptr : &it->second;
  if (m && m->rect && m->collapsed == collapsed && !departs(*m->rect, rect)) return false;
  window_layout::WinMemory& entry = layout.windows.try_emplace(std::string(id)).first->second;
  // A folded window keeps the place and size it had open.
  if (!(collapsed && entry.rect))
    entry.rect = std::array<float, 4>{std::round(rect[0]), std::round(rect[1]), std::round(rect[2]),
                                      std::round(rect[3])};
  entry.collapsed = collapsed;
  return true;
}

bool remember_standing(window_layout::WindowLayout& layout, std::string_view id, DesignerWindows::Standing& standing,
                       const std::array<float, 4>& rect, bool collapsed) {
  if (departs(standing.place, rect)) {
    standing = {rect, std::nullopt};
    return remember_geometry(layout, id, rect, collapsed);
  }
  window_layout::WinMemory& m = layout.windows.try_emplace(std::string(id)).first->second;
  if (m.collapsed == collapsed) return false;
  m.collapsed = collapsed;
  return true;
}

}  // namespace client::windows
