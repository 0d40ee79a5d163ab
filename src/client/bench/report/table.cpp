// The "Resistance table" tab: one row per measured cell, a pop-up replay of
// one of its shots under the pointer (a click pins it), and the hits the
// vehicle survived at 100 m per round and side.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/bench/report/draw.hpp"
#include "client/bench/report/tabs.hpp"
#include "sim/benchmark/tank_report.hpp"
#include "sim/core/format.hpp"

namespace client::bench::report {

namespace {

constexpr std::string_view ellipsis = "\u2026";

void dash_cell() { draw::coloured(sb::dash, grey); }

// Where the table's pop-up stands for a pointer, in a window's content rectangle.
Point popup_at(Point pointer, Point content_min, Point content_max) {
  // The pop-up is 290 wide and stands 18 from the pointer, hence 308. With the content ending at
  // 1000 and the pointer at 700, 1008 does not fit, so it goes to the left at 392 and ends at 682.
  const float x = content_max.x < pointer.x + 308 ? pointer.x - 308 : pointer.x + 18;
  // The pop-up is 330 high and keeps 4 free below: with the bottom at 800 and the pointer at 600
  // it starts at 466, not 612. The outer max lets the top edge win when the content is too low for
  // both.
  const float y = std::max(content_min.y, std::min(pointer.y + 12, content_max.y - 334));
  return {x, y};
}

// The height a drawn row takes up, in screen coordinates. It is gathered while the table is drawn
// and used afterwards to find the row under the pointer.
struct Extent {
  float top = 0, bottom = 0;
  std::size_t cell = 0;  // into the report's cells
};

// The comparison is exact, with no tolerance, so v has to be the very value in the list. The first
// match wins.
std::optional<std::size_t> index_of(std::span<const double> values, double v) {
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i] == v) return i;
  return std::nullopt;
}

// The try of the row's cell the pop-up shows: its key, when there is one.
std::optional<ShotKey> popup_key(const TankReport& r, const BenchState& s, const sb::ResistCell& row) {
  // A row holds its bearing and range as values while a key holds indices, so both are looked up
  // again here.
  const std::optional<std::size_t> b = index_of(r.bearings, row.bearing), g = index_of(r.ranges, row.range);
  if (!b || !g) return std::nullopt;
  const sb::ResistCell* cell = r.cell(*b, *g, row.round);
  if (!cell) return std::nullopt;
  // Typical is judged by the Disabled measure, whatever view is chosen for the shares. A cell
  // without a typical try has no key, and so no pop-up.
  const std::optional<std::size_t> t = cell->typical(Measure::Disabled);
  if (!t || *t >= cell->tries.size()) return std::nullopt;
  // The key carries the serial of the report on show; pinned_shot drops a pin whose run differs
  // from it.
  return ShotKey{s.report_serial, *b, *g, row.round, cell->tries[*t].k};
}

void popup(const TankReport& r, BenchState& s, const sb::ResistCell& row, const ShotKey& key, Point pointer) {
  // The root window's inner rectangle is used so that the pop-up is fitted to the whole window,
  // even when the table is drawn in a child of it.
  const ImGuiWindow* root = ImGui::GetCurrentWindow()->RootWindow;
  const Point at = popup_at(pointer, {root->InnerRect.Min.x, root->InnerRect.Min.y},
                            {root->InnerRect.Max.x, root->InnerRect.Max.y});
  ImGui::SetNextWindowPos(ImVec2(at.x, at.y));
  // This size is built into the 308 and 334 of popup_at and the rectangle filled below; they have
  // to change together.
  ImGui::SetNextWindowSize(ImVec2(290, 330));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  // NoInputs matters most: the pop-up must not take the mouse from the table, or the row beneath
  // would stop being hovered and could not be clicked.
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoDecoration |
                                     ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoBackground |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                     ImGuiWindowFlags_NoNav;
  if (ImGui::Begin("##bench_shot_inset", nullptr, flags)) {
    painter::ImGuiPainter p(*ImGui::GetWindowDrawList());
    const Point min = at, max{at.x + 290, at.y + 330};
    // Opaque: the table's rows under it must not read through.
    p.fill_rect(min, max, 6, Rgba::opaque(15, 17, 21));
    const std::string round = row.round < r.rounds.size() ? r.rounds[row.round] : std::string();
    p.text({min.x + 6, min.y + 4}, {}, 12, Rgba::opaque(255, 255, 255),
           fmt::format("{}, {} m, {}\u00b0", round, sim::fixed(row.range, 0), sim::fixed(row.bearing, 0)));
    shot_inset(p, {min.x + 4, min.y + 22}, {max.x - 4, max.y - 4}, s, r, key);
  }
  ImGui::End();
  // Matches the two pushes above, and runs along with End even if Begin returned false.
  ImGui::PopStyleVar(2);
}

void table_rows(const TankReport& r, BenchState& s) {
  const bool all = !s.round_filter;
  // Indices into r.cells of the rows that pass the filter, so that a row can be traced back to its
  // cell after filtering.
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < r.cells.size(); ++i)
    if (all || r.cells[i].round == *s.round_filter) rows.push_back(i);

  const ImVec2 top = ImGui::GetCursorScreenPos();
  // The count has to agree with the headings and the row items: fifteen with the Round column,
  // fourteen when a filter makes it needless and both loops leave it out.
  if (!draw::begin_grid("bench_resistance", all ? 15 : 14, 10, 3)) return;
  float left = top.x, right = top.x;
  // The table's outer edges can be read only while it is current, so this comes before end_grid.
  if (const ImGuiTable* t = ImGui::GetCurrentTable()) left = t->OuterRect.Min.x, right = t->OuterRect.Max.x;
  for (const char* h : {"Round", "Range", "Bearing", "Hit", "Perforated", "Cannot move", "Cannot fire", "Out",
                        "Disabled", "Crew killed", "Harmed", "Worst", "Fires", "Cook-offs", "Part lost most"}) {
    if (!all && std::string_view(h) == "Round") continue;
    draw::cell();
    draw::strong(h);
  }
  std::vector<Extent> extents;
  for (const std::size_t i : rows) {
    const sb::ResistCell& c = r.cells[i];
    // Starts inside out, so that the first measured item sets both top and bottom.
    Extent e{1e30f, -1e30f, i};
    const auto measured = [&] {
      e.top = std::min(e.top, ImGui::GetItemRectMin().y);
      e.bottom = std::max(e.bottom, ImGui::GetItemRectMax().y);
    };
    const bool tried = !c.tries.empty();
    // Measuring asks ImGui for the last item's rectangle, so it has to follow the drawing
    // directly; going through this helper keeps that order for the whole row.
    const auto item = [&](auto&& draw_it) {
      draw::cell();
      draw_it();
      measured();
    };
    if (all) item([&] { draw::label(c.round < r.rounds.size() ? r.rounds[c.round] : std::string()); });
    item([&] { draw::label(fmt::format("{} m", sim::fixed(c.range, 0))); });
    item([&] { draw::label(fmt::format("{}\u00b0 {}", sim::fixed(c.bearing, 0), side_of(c.bearing))); });
    item([&] {
      // An unsettled cell with 12 hits in 20 shots reads "12/20 …".
      if (tried) draw::label(fmt::format("{}/{}{}", c.hits.yes, c.hits.n, c.settled ? "" : fmt::format(" {}", ellipsis)));
      else dash_cell();
    });
    for (const Measure m : {Measure::Perforated, Measure::Immobile, Measure::Silenced, Measure::Out, Measure::Disabled})
      item([&] { draw::share(c.share_in(m, s.view)); });
    const CrewCount crew = crew_count(c, s.view);
    item([&] {
      // The mean is per hit, so no hits gives a dash instead of a division by zero: 6 killed in 4
      // hits reads 1.50.
      draw::label(crew.hits ? sim::fixed(double(crew.killed) / crew.hits, 2) : std::string(sb::dash));
      draw::hover(fmt::format("{} killed in {} hits; hits killing {}", sim::grouped(static_cast<std::int64_t>(crew.killed)), sim::grouped(static_cast<std::int64_t>(crew.hits)),
                              kills_text(crew)));
    });
    item([&] { draw::label(crew.hits ? sim::fixed(crew.harm / crew.hits, 2) : std::string(sb::dash)); });
    item([&] {
      // A cell with shots shows a real 0 where nothing happened; the dash is kept for a cell not
      // yet tried.
      if (tried) draw::label(fmt::format("{}", crew.worst));
      else dash_cell();
    });
    item([&] {
      if (tried) draw::label(fmt::format("{}", c.fires));
      else dash_cell();
    });
    item([&] {
      if (tried) draw::label(fmt::format("{}", c.cook_offs));
      else dash_cell();
    });
    item([&] {
      draw::label(c.worst_part ? fmt::format("{} ({})", c.worst_part->first, c.worst_part->second)
                               : std::string(sb::dash));
    });
    // Takes in some of the gap between rows, so the outline does not sit tight on the text. Where
    // two spans meet, the search below picks the upper row.
    e.top -= 1.5f;
    e.bottom += 1.5f;
    extents.push_back(e);
  }
  // The clip rectangle of the tab, before the table's own columns clip it.
  draw::end_grid();
  const ImVec2 clip_min = ImGui::GetWindowDrawList()->GetClipRectMin(),
               clip_max = ImGui::GetWindowDrawList()->GetClipRectMax();
  const float bottom = extents.empty() ? ImGui::GetCursorScreenPos().y : extents.back().bottom;
  const ImVec2 grid_min(left, top.y), grid_max(right, std::max(bottom, top.y));

  // The row under the pointer, else the one held by a prepared scene.
  std::optional<Extent> row;
  Point pointer{};
  bool from_pointer = false;
  const ImVec2 m = ImGui::GetIO().MousePos;
  // Besides lying in the grid, the pointer has to be in the tab's visible part, with half a pixel
  // of slack, since rows scrolled out of view still have extents.
  const bool over = ImGui::IsMousePosValid() && ImGui::IsWindowHovered() && m.x >= grid_min.x && m.x <= grid_max.x &&
                    m.y >= grid_min.y && m.y <= grid_max.y && ImGui::IsRectVisible(grid_min, grid_max) &&
                    m.x >= clip_min.x - 0.5f && m.x <= clip_max.x + 0.5f && m.y >= clip_min.y - 0.5f &&
                    m.y <= clip_max.y + 0.5f;
  if (over) {
    for (const Extent& e : extents)
      if (m.y >= e.top && m.y <= e.bottom) {
        row = e;
        break;
      }
    pointer = {m.x, m.y};
    // Over the headings there is no row, and the held row is not tried either, since that branch
    // is for a pointer outside the grid.
    from_pointer = row.has_value();
  } else if (s.held_row && std::ranges::find(rows, *s.held_row) != rows.end()) {
    for (const Extent& e : extents)
      if (e.cell == *s.held_row) row = e;
    // Stands in for the mouse: 320 from the grid's left edge and halfway down the row, which
    // popup_at then treats like a real pointer.
    if (row) pointer = {grid_min.x + 320, (row->top + row->bottom) / 2};
  }
  if (!row) return;

  painter::ImGuiPainter outline(*ImGui::GetWindowDrawList());
  outline.rect({grid_min.x - 2, row->top}, {grid_max.x + 2, row->bottom}, 2, painter::Stroke{1.5f, Rgba::opaque(255, 255, 255)});
  const sb::ResistCell& cell = r.cells[row->cell];
  const std::optional<ShotKey> key = popup_key(r, s, cell);
  if (!key) return;
  popup(r, s, cell, *key, pointer);
  // Only a row found by the mouse can be pinned; with a held row, a click elsewhere must not count
  // as one on it.
  if (from_pointer && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    s.previews.pinned = *key;
    s.previews.pinned_started.reset();
    // With the list empty, the "Shot" window steps through this cell's tries instead of an earlier
    // weak spot's shots.
    s.previews.pinned_list.clear();
  }
}

void survived(const TankReport& r) {
  draw::gap(10);
  draw::strong("Hits survived at 100 m");
  draw::how(
      "Hits taken before the one that put it out, shooting on once a reload at points spread across it; a run not "
      "out by the cap counts the cap. Mean \u00b1 half its 95 % interval, and the runs behind it: more runs where "
      "they disagree and end quickly.");
  if (!draw::begin_grid("bench_survive", 4, 16, 3)) return;
  for (const char* h : {"Round", "Front", "Side", "Rear"}) {
    draw::cell();
    draw::strong(h);
  }
  for (std::size_t i = 0; i < r.rounds.size(); ++i) {
    draw::cell();
    draw::label(r.rounds[i]);
    // Rows of one name share the first such round's entries.
    const std::size_t first =
        static_cast<std::size_t>(std::ranges::find(r.rounds, r.rounds[i]) - r.rounds.begin());
    for (const std::string_view aspect : {"front", "side", "rear"}) {
      // For rounds named A, B, A the third row looks for round 0, as the first does. A missing
      // entry reaches survive_text as a null pointer.
      const auto e = std::ranges::find_if(r.survive, [&](const sb::Survive& v) {
        return v.aspect == aspect && v.round == first;
      });
      draw::cell();
      draw::label(survive_text(e == r.survive.end() ? nullptr : &*e));
    }
  }
  draw::end_grid();
}

}  // namespace

void resistance_table(const TankReport& r, BenchState& s) {
  draw::how(
      "One row per round, range and bearing: each shot on a fresh vehicle, aimed across what the shooter sees, the "
      "round from a standard gun of its calibre with its scatter. Hits of shots behind each row (\u2026 while more "
      "are coming); shares are of hits, \u00b1 half their 95 % interval; crew killed and harmed are means a hit "
      "(harm weighs wounds, a man killed counting one), the worst the most one hit killed. Point at a row for one "
      "of its shots; click it to open its shots.");
  view_selector(s.view);
  // The filter outlives the report it was chosen in. A filter of 5 with four rounds would index
  // past the end just below, so it goes back to all.
  if (s.round_filter && *s.round_filter >= r.rounds.size()) s.round_filter.reset();
  draw::label("Round:");
  ImGui::SameLine();
  // A copy, so the text given to the combo stays valid while a choice inside it changes the
  // filter.
  const std::string current = s.round_filter ? r.rounds[*s.round_filter] : std::string("all");
  ImGui::SetNextItemWidth(std::max(160.0f, ImGui::CalcTextSize(current.c_str()).x + 40));
  if (ImGui::BeginCombo("##bench_round", current.c_str())) {
    if (ImGui::Selectable("all", !s.round_filter)) s.round_filter.reset();
    for (std::size_t i = 0; i < r.rounds.size(); ++i) {
      // Rounds may share a name, and ImGui tells items apart by label, so the index is pushed to
      // keep their identities distinct.
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(r.rounds[i].c_str(), s.round_filter == i)) s.round_filter = i;
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  // Drawn after the combo, so a newly chosen round filters the rows in the same frame.
  table_rows(r, s);
  survived(r);
}

}  // namespace client::bench::report
