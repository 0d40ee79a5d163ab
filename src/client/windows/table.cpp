#include "client/windows/table.hpp"

#include <algorithm>
#include <cfloat>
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
#include "client/ui/window_place.hpp"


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

Slot slot_of(const Row& row) { return {row.top, row.bottom, row.right}; }

namespace {

// Moved more than 2 points, or its width changed by more than 2.
bool departs(const std::array<float, 4>& from, const std::array<float, 4>& to) {
  const float dx = to[0] - from[0], dy = to[1] - from[1];
  return std::sqrt(dx * dx + dy * dy) > 2.0f || std::abs(to[2] - from[2]) > 2.0f;
}

ui::Rect rect_of(const std::array<float, 4>& p) { return {p[0], p[1], p[0] + p[2], p[1] + p[3]}; }
ui::Rect title_of(const std::array<float, 4>& p, float title) { return {p[0], p[1], p[0] + p[2], p[1] + title}; }

// The tops a window may take in a column from `x` to `x + w`: the canvas's
// top and 6 points under each window across the column, the nearest to
// `near` first.
std::vector<float> column_tops(const Rect& canvas, float x, float w, std::span<const std::array<float, 4>> standing,
                               float near) {
  std::vector<float> tops{canvas.y0 + 6.0f};
  for (const std::array<float, 4>& s : standing)
    if (s[0] < x + w && x < s[0] + s[2]) tops.push_back(s[1] + s[3] + 6.0f);
  std::ranges::stable_sort(tops, {}, [&](float y) { return std::abs(y - near); });
  return tops;
}

}  // namespace

std::array<float, 4> opening_place(const Rect& canvas, const Slot& slot, const std::optional<std::array<float, 4>>& again,
                                   const std::optional<std::array<float, 4>>& before, float height,
                                   std::span<const std::array<float, 4>> standing, const Bars& bars) {
  const std::array<float, 4> own = default_geometry(canvas, slot.top, slot.bottom, slot.right);
  const float w = own[2];
  const float near = own[0];
  const float far = slot.right ? canvas.x0 + 6.0f : canvas.x1 - w - 6.0f;
  // Within the canvas's margins, top and bottom, as the places the table gives.
  const Rect room{canvas.x0, canvas.y0 + 6.0f, canvas.x1, canvas.y1 - 6.0f};
  // A title bar stays in sight above the least height of a window the game
  // places, which stops short of what stands under it.
  ui::Placing p{room, w, std::min(height, room.height()), {}, {{{}, bars.least()}, {{}, {}}}};
  for (const std::array<float, 4>& s : standing) {
    p.clear[0].rects.push_back(title_of(s, bars.title));
    p.clear[1].rects.push_back(rect_of(s));
  }
  // Where it stood on this very canvas, over no title: the player saw it
  // there, and a display grown back shows what it showed, though another
  // place would cover less of the windows' bodies.
  if (again && ui::covered(p.clear[0].rects, {(*again)[0], (*again)[1]}, w, std::min(p.height, bars.least())) <= 0.5)
    return *again;
  if (again) p.offers.push_back({(*again)[0], (*again)[1]});
  p.offers.push_back({own[0], own[1]});
  if (before) p.offers.push_back({(*before)[0], (*before)[1]});
  for (const float x : {near, far})
    for (const float y : column_tops(canvas, x, w, standing, own[1])) p.offers.push_back({x, y});
  std::vector<float> cascade;
  for (const std::array<float, 4>& s : standing)
    if (s[0] < near + w && near < s[0] + s[2]) cascade.push_back(s[1] + bars.title);
  std::ranges::sort(cascade);
  for (const float y : cascade) p.offers.push_back({near, y});
  const ui::Corner at = ui::place_window(p);
  if (again && at.x == (*again)[0] && at.y == (*again)[1]) return *again;
  if (at.x == own[0] && at.y == own[1]) return own;
  if (before && at.x == (*before)[0] && at.y == (*before)[1]) return *before;
  return {at.x, at.y, w, std::max(room.y1 - at.y, 60.0f)};
}

std::array<float, 4> followed(const std::array<float, 4>& place, const Rect& from, const Rect& to) {
  const bool right = place[0] + place[2] / 2.0f >= (from.x0 + from.x1) / 2.0f;
  const float x = right ? to.x1 - (from.x1 - place[0]) : to.x0 + (place[0] - from.x0);
  const float usable_from = from.height() - 12.0f, usable_to = to.height() - 12.0f;
  const float t = usable_from > 0.0f ? (place[1] - from.y0 - 6.0f) / usable_from : 0.0f;
  return {x, to.y0 + 6.0f + t * usable_to, place[2], place[3] * (usable_from > 0.0f ? usable_to / usable_from : 1.0f)};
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

float stopped_area(float area, std::optional<float> room, float frame) {
  // Never 0: the toolkit takes a child of no height for one that fills the window.
  return room ? std::clamp(*room - frame, 1.0f, area) : area;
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
  asked = std::string(id);
  asked_now = true;
  use(id);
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
  w.layout_slots.clear();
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
    layout_slots[std::string(p.id)] = Slot{p.top, p.bottom, p.right};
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

std::array<float, 4> DesignerWindows::covers(std::string_view id, const Bars& bars) const {
  std::array<float, 4> place = standing.find(id)->second.place;
  if (const auto seen = body_content.find(id); seen != body_content.end())
    place[3] = std::min(place[3], bars.frame + seen->second);
  return place;
}

float DesignerWindows::judged_height(std::string_view id, const Bars& bars) const {
  // Two fifths of the canvas (160 points at least) show the head of any
  // window: past that a window scrolls as well in one place as another.
  const float enough = std::max(160.0f, 0.4f * (canvas.height() - 12.0f));
  const auto seen = body_content.find(id);
  if (seen != body_content.end()) return std::min(bars.frame + seen->second, enough);
  return enough;
}

namespace {

std::vector<std::array<float, 4>> places_of(const DesignerWindows& w, const Bars& bars) {
  std::vector<std::array<float, 4>> out;
  for (const auto& [id, s] : w.standing) out.push_back(w.covers(id, bars));
  return out;
}

}  // namespace

std::array<float, 4> DesignerWindows::open_window(const Row& row, const Bars& bars) {
  const std::vector<std::array<float, 4>> others = places_of(*this, bars);
  const auto layout_slot = layout_slots.find(row.id);
  const auto memory = layout.windows.find(row.id);
  const std::optional<std::array<float, 4>> remembered =
      memory == layout.windows.end() || layout_slot != layout_slots.end() ? std::nullopt : memory->second.rect;
  Standing& s = standing[std::string(row.id)];
  s.order = opened++;
  // Where the player put it, unless another window stands there now (its
  // corner within 2 points): opened over it, it would hide that one whole.
  const auto on = [&](const std::array<float, 4>& o) {
    return std::abs(o[0] - (*remembered)[0]) <= 2.0f && std::abs(o[1] - (*remembered)[1]) <= 2.0f;
  };
  if (remembered && std::ranges::none_of(others, on)) {
    s.place = *remembered;
    s.slot.reset();
    return s.place;
  }
  s.slot = layout_slot != layout_slots.end() ? layout_slot->second : slot_of(row);
  s.place = opening_place(canvas, *s.slot, std::nullopt, std::nullopt, judged_height(row.id, bars), others, bars);
  s.seen = {{canvas, s.place}};
  if (layout_slot != layout_slots.end()) {
    window_layout::WinMemory& m = layout.set_open(row.id, true);
    m.rect = s.place;
    m.cap = s.place[3];
  }
  return s.place;
}

bool DesignerWindows::waits(const Row& row) const {
  const Slot slot = layout_slots.contains(row.id) ? layout_slots.find(row.id)->second : slot_of(row);
  const ui::Rect own = rect_of(default_geometry(canvas, slot.top, slot.bottom, slot.right));
  return std::ranges::any_of(standing, [&](const auto& s) {
    const ui::Rect r = rect_of(s.second.place);
    return !body_content.contains(s.first) && r.x0 < own.x1 && own.x0 < r.x1 && r.y0 < own.y1 && own.y0 < r.y1;
  });
}

std::vector<std::string> DesignerWindows::lay_out_again(const Bars&) {
  std::vector<std::pair<std::uint64_t, std::string>> game;
  for (const auto& [id, s] : standing)
    if (s.slot) game.emplace_back(s.order, id);
  std::ranges::sort(game);
  std::vector<std::string> placed;
  for (const auto& [order, id] : game) {
    Standing& s = standing.find(id)->second;
    // Taken along in its column, in the order it stood there: `make_room`
    // shares the column out again, so a display grown back gives back the
    // layout it had.
    const Rect from = laid;
    if (from.proper()) s.place = followed(s.place, from, canvas);
    // A layout's window: its memory is where the layout put it on this
    // canvas, as it was on a canvas it stood on before (a display grown back).
    std::optional<std::array<float, 4>> again;
    for (const auto& [on, place] : s.seen)
      if (on == canvas) again = place;
    window_layout::WinMemory* m = layout_slots.contains(id) ? &layout.set_open(id, true) : nullptr;
    std::array<float, 4> kept = s.place;
    if (m && m->rect) kept = again ? *again : from.proper() ? followed(*m->rect, from, canvas) : *m->rect;
    std::erase_if(s.seen, [&](const auto& e) { return e.first == canvas; });
    s.seen.emplace_back(canvas, kept);
    if (s.seen.size() > 4) s.seen.erase(s.seen.begin());
    if (m) {
      m->rect = kept;
      m->cap = kept[3];
    }
    placed.push_back(id);
  }
  laid = canvas;
  refit = true;
  return placed;
}

float DesignerWindows::unstopped_area(std::string_view id, const Bars& bars) const {
  const std::array<float, 4>& place = standing.find(id)->second.place;
  const auto memory = layout.windows.find(id);
  const Standing& s = standing.find(id)->second;
  float body = std::max(canvas.y1 - place[1] - 6.0f, std::min(160.0f, place[3]));
  if (memory != layout.windows.end() && memory->second.cap) body = *memory->second.cap;
  // The game's own stops where the column's room says (`make_room`).
  else if (s.slot) body = FLT_MAX;
  const auto seen = body_content.find(id);
  const float tallest = std::max(canvas.height() - bars.frame, least_body);
  return std::min(scroll_area_height(body, seen == body_content.end() ? std::nullopt : std::optional<float>(seen->second)),
                  tallest);
}

void DesignerWindows::use(std::string_view id) {
  used[std::string(id)] = ++use_clock;
  std::erase(auto_opened, id);
}

void DesignerWindows::opened_for(std::string_view id) {
  used[std::string(id)] = ++use_clock;
  asked = std::string(id);
  asked_now = true;
}

DesignerWindows::Room DesignerWindows::make_room(const Bars& bars) {
  Room out;
  // Asked for: it opens if folded (and, used last, keeps its body), and
  // its column is laid out again.
  std::optional<std::string> asked_for;
  if (asked && std::exchange(asked_now, false) && is_open(*asked)) {
    asked_for = *asked;
    if (layout.collapsed(*asked)) {
      layout.windows.find(*asked)->second.collapsed = false;
      out.unfold.push_back(*asked);
      std::erase(folded_for_room, *asked);
    }
  }
  asked.reset();
  if (!canvas.proper()) return out;
  // The windows the game placed, by column (the side of the canvas each
  // stands nearer), each by its top; the player's own stand where the
  // player put them and are never folded by the game.
  std::array<std::vector<std::pair<float, std::string>>, 2> columns;
  const float middle = (canvas.x0 + canvas.x1) / 2.0f;
  for (const auto& [id, s] : standing)
    if (s.slot && is_open(id)) columns[s.place[0] + s.place[2] / 2.0f >= middle ? 1 : 0].emplace_back(s.place[1], id);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    auto& column = columns[c];
    std::ranges::sort(column);
    std::vector<ui::Stacking> stacking;
    std::vector<std::string> ids;
    std::vector<bool> folds;
    for (const auto& [top, id] : column) {
      const float area = unstopped_area(id, bars);
      const bool game_folded = std::ranges::find(folded_for_room, id) != folded_for_room.end();
      const auto u = used.find(id);
      stacking.push_back({bars.frame + area, bars.frame + std::min(area, 160.0f), u == used.end() ? 0 : u->second,
                          // After a display change every window is laid out afresh.
                          !refit && layout.collapsed(id) && !game_folded});
      ids.push_back(id);
      folds.push_back(layout.collapsed(id));
    }
    // The column is laid out again only when what stands in it changed: a
    // window opened, closed, was moved out of it, folded or unfolded, or was
    // asked for, or the display changed; and then for the few frames its
    // windows take to show what they hold. What a window holds, and which
    // window was used last, move nothing by themselves: a window that holds
    // more scrolls inside, and no window moves under the pointer.
    LaidColumn& was = laid_columns[c];
    // A window asked for that already shows a body lays nothing out again
    // (what it holds past its room scrolls): Add mount, a placement asking
    // for the open Mounts window, folded Problems and moved the summary.
    // One left with no body, its title alone, is given one.
    bool asked_bodiless = false;
    if (asked_for)
      for (std::size_t i = 0; i < column.size(); ++i)
        if (column[i].second == *asked_for) {
          const float foot = i + 1 < column.size() ? column[i + 1].first - 6.0f : canvas.y1 - 6.0f;
          asked_bodiless = foot - column[i].first < 2.0f * bars.frame;
        }
    const bool event = refit || ids != was.ids || folds != was.folds || asked_bodiless;
    // Only closed or moved out (what stands is what stood, less some): the
    // windows above the first that went keep their tops and folds, and the
    // nearest of them may grow into the room; those under it move up. Laid
    // out afresh, the column had the summary push Problems down by the line
    // a deleted engine added to it, and a window the game had folded open
    // and push the one under it down.
    if (event) {
      was.held = 0;
      if (!refit && folds.size() == ids.size() && ids.size() < was.ids.size()) {
        std::size_t k = 0;
        for (const std::string& id : was.ids)
          if (k < ids.size() && ids[k] == id) ++k;
        if (k == ids.size()) {
          std::size_t same = 0;
          while (same < ids.size() && ids[same] == was.ids[same] && folds[same] == was.folds[same]) ++same;
          was.held = same;
        }
      }
    }
    bool lay = event;
    if (event) {
      was.settling = settle_frames;
    } else if (was.settling > 0) {
      lay = stacking != was.inputs;
      --was.settling;
    }
    if (!event && was.settling <= 0 && !lay) was.held = 0;
    was.ids = ids;
    was.inputs = stacking;
    if (!lay) {
      was.folds = folds;
      continue;
    }
    std::vector<ui::Stacking> laying = stacking;
    for (std::size_t i = 0; i < std::min(was.held, laying.size()); ++i) {
      if (folds[i]) {
        laying[i].kept_folded = true;
      } else if (i + 1 < was.held) {
        const float height = column[i + 1].first - 6.0f - column[i].first;
        laying[i].want = laying[i].readable = height;
      }
    }
    const std::vector<ui::Stacked> laid_out =
        ui::stack_column(laying, bars.title, canvas.y0 + 6.0f, canvas.y1 - 6.0f);
    for (std::size_t i = 0; i < column.size(); ++i) {
      const std::string& id = column[i].second;
      Standing& s = standing.find(id)->second;
      const bool folded = layout.collapsed(id);
      if (laid_out[i].folded && !folded) {
        layout.windows.try_emplace(id).first->second.collapsed = true;
        out.fold.push_back(id);
      } else if (!laid_out[i].folded && folded) {
        layout.windows.find(id)->second.collapsed = false;
        out.unfold.push_back(id);
      }
      folds[i] = laid_out[i].folded;
      std::erase(folded_for_room, id);
      if (laid_out[i].folded && !stacking[i].kept_folded) folded_for_room.push_back(id);
      if (std::abs(s.place[1] - laid_out[i].top) > 0.5f) {
        s.place[1] = laid_out[i].top;
        // Where it was laid out (`seen`, a layout's memory) stays as it
        // was: a display grown back lays the column out again from there.
        out.moved.push_back(id);
      }
    }
    was.folds = folds;
  }
  refit = false;
  return out;
}

bool DesignerWindows::remember_standing(std::string_view id, const std::array<float, 4>& rect, bool collapsed) {
  Standing& s = standing[std::string(id)];
  if (departs(s.place, rect)) {
    s.place = rect;
    s.slot.reset();
    if (const auto slot = layout_slots.find(id); slot != layout_slots.end()) layout_slots.erase(slot);
    return remember_geometry(layout, id, rect, collapsed);
  }
  window_layout::WinMemory& m = layout.windows.try_emplace(std::string(id)).first->second;
  if (m.collapsed == collapsed) return false;
  m.collapsed = collapsed;
  return true;
}

}  // namespace client::windows
