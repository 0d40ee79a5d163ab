// The munition report's tab bodies: Summary, Penetration, "Behind the
// armour and blast", "Against vehicles" and Handling. Each lays out what
// munition_view.cpp reads from the report, drawn anew every frame.
#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "client/bench/report/draw.hpp"
#include "client/bench/report/munition_view.hpp"

namespace client::bench::report {

namespace {

float text_width(std::string_view text, ImFont* font) {
  if (font) ImGui::PushFont(font);
  const float w = ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
  if (font) ImGui::PopFont();
  return w;
}

// A header's form on two lines, broken at a space (dropped) or after a
// slash, where its longer line is shortest; as it stands when it has no
// such place.
std::string two_lines(std::string_view header, ImFont* font) {
  std::string best(header);
  float narrowest = text_width(header, font);
  for (std::size_t i = 1; i + 1 < header.size(); ++i) {
    if (header[i] != ' ' && header[i] != '/') continue;
    const std::string_view first = header[i] == ' ' ? header.substr(0, i) : header.substr(0, i + 1);
    const std::string_view second = header.substr(i + 1);
    const float wider = std::max(text_width(first, font), text_width(second, font));
    if (wider < narrowest) {
      narrowest = wider;
      best = std::string(first) + "\n" + std::string(second);
    }
  }
  return best;
}

// The header row of a munition table: each header on one line where the
// table holds its columns so, else on two where it has a place to break,
// so that a table of many columns fits the window rather than leave its
// last ones to a sideways scroll. `widest` is each column's widest cell.
void header_row(std::span<const char* const> headers, std::span<const float> widest, float sx, float room) {
  ImFont* font = draw::FACES ? draw::FACES->strong : nullptr;
  float natural = sx;  // the outer padding, half a spacing at each side
  for (std::size_t j = 0; j < headers.size(); ++j)
    natural += std::max(text_width(headers[j], font), j < widest.size() ? widest[j] : 0.0f) + sx;
  const bool split = natural > room;
  for (const char* h : headers) {
    draw::cell();
    draw::strong(split ? two_lines(h, font) : std::string(h));
  }
}

template <class Row, class Text>
std::vector<float> widest_cells(std::size_t columns, const std::vector<Row>& rows, Text text) {
  std::vector<float> widest(columns, 0.0f);
  for (const Row& row : rows)
    for (std::size_t j = 0; j < row.size() && j < columns; ++j)
      widest[j] = std::max(widest[j], text_width(text(row[j]), nullptr));
  return widest;
}

// A striped table of a header row of strong labels and rows of plain labels.
void mun_text_table(const char* id, std::span<const char* const> headers, float sx, float sy,
                    const std::vector<std::vector<std::string>>& rows) {
  const std::vector<float> widest =
      widest_cells(headers.size(), rows, [](const std::string& t) -> std::string_view { return t; });
  const float room = ImGui::GetContentRegionAvail().x;
  if (!draw::begin_grid(id, static_cast<int>(headers.size()), sx, sy)) return;
  header_row(headers, widest, sx, room);
  for (const std::vector<std::string>& row : rows)
    for (const std::string& text : row) {
      draw::cell();
      draw::label(text);
    }
  draw::end_grid();
}

// The same with cells that may carry their colour.
void mun_cell_table(const char* id, std::span<const char* const> headers, float sx, float sy,
                    const std::vector<MunRow>& rows) {
  const std::vector<float> widest =
      widest_cells(headers.size(), rows, [](const MunCell& c) -> std::string_view { return c.text; });
  const float room = ImGui::GetContentRegionAvail().x;
  if (!draw::begin_grid(id, static_cast<int>(headers.size()), sx, sy)) return;
  header_row(headers, widest, sx, room);
  for (const MunRow& row : rows)
    for (const MunCell& c : row) {
      draw::cell();
      if (c.colour) draw::coloured(c.text, *c.colour);
      else draw::label(c.text);
    }
  draw::end_grid();
}

void mun_kv_grid(const char* id, const std::vector<KeyValue>& rows) {
  if (!draw::begin_grid(id, 2, 16, 3)) return;
  for (const auto& [key, value] : rows) draw::kv(key, value);
  draw::end_grid();
}

// A chart as wide as the tab allows, between 300 and 520 points.
void mun_chart(const char* id, std::string_view x_unit, const std::array<Series, 2>& series) {
  const float width = std::clamp(ImGui::GetContentRegionAvail().x, 300.0f, 520.0f);
  ImGui::PushID(id);
  line_chart(width, x_unit, std::span<const Series, 2>(series));
  ImGui::PopID();
}

}  // namespace

void munition_summary(const MunitionReport& r, const std::vector<sb::Headline>* previous, std::string_view coming) {
  draw::heading(munition_heading(r));
  draw::how(munition_how(r));
  if (!coming.empty()) draw::wrapped(coming, amber);
  draw::gap(4);
  const std::vector<sb::Headline> heads = r.headlines();
  headlines("mun_headlines", heads, previous);
  const std::vector<std::vector<std::string>> rows = comparison_rows(r);
  if (rows.empty()) return;
  draw::gap(10);
  draw::strong("Compared with the stock rounds");
  constexpr const char* headers[] = {"Round",       "Pen. 100 m",   "Pen. 60°",   "Hit 250 m",
                                     "Out in one",  "Shots to out", "cr / round", "cr / knock-out"};
  mun_text_table("mun_compare", headers, 12, 3, rows);
}

void penetration(const MunitionReport& r) {
  draw::how(
      "Thickest steel plate perforated, by bisection with the real solver (several seeds): through means the shell, "
      "its jet or a sub-munition came out of the back, or its crater reached the back. Nominal: the formula, square "
      "on, no ricochet or fuse.");
  draw::strong("Against range (square on)");
  mun_chart("mun_range_chart", "m", range_series(r));
  constexpr const char* range_headers[] = {"Range", "Speed left", "Perforated", "Nominal"};
  mun_text_table("mun_range_pen", range_headers, 16, 3, range_pen_rows(r));
  draw::how("* beyond the 600 m a shell flies in battle: as if it flew on.");
  draw::gap(8);
  draw::strong("Against angle (100 m)");
  mun_chart("mun_angle_chart", "degrees from square on", angle_series(r));
  draw::label(ricochet_line(r));
  draw::gap(8);
  draw::strong("Against each material (100 m, square on)");
  constexpr const char* material_headers[] = {"Material", "Perforated", "Nominal"};
  mun_text_table("mun_materials", material_headers, 16, 3, material_rows(r));
  draw::gap(6);
  draw::wrapped(spaced_line(r), Rgba::opaque(230, 230, 230));
}

void behind(const MunitionReport& r) {
  draw::how(
      "Square on at 100 m: fragments and spall flying on behind the plate, the half-angle of the cone nine in ten of "
      "them fill, and how deep the shell or jet goes into a steel block 1.5 m behind (1000 mm: through it).");
  constexpr const char* headers[] = {"Plate", "Perforated", "Fragments + spall", "Energy", "Cone", "Depth beyond"};
  mun_cell_table("mun_behind", headers, 14, 3, behind_rows(r));
  draw::gap(10);
  draw::strong("Explosive effect");
  const std::optional<std::vector<KeyValue>> blast = blast_rows(r);
  if (!blast) {
    draw::label("No bursting charge: no crater, no blast.");
    return;
  }
  draw::how("Each radius is the farthest a burst in the open still does it in half the tries.");
  mun_kv_grid("mun_blast", *blast);
}

void targets(const MunitionReport& r) {
  draw::how(targets_how(r));
  constexpr const char* headers[] = {"Vehicle",    "Aspect",       "Range",     "Hit",
                                     "Perforate",  "Out in one",   "Shots to out", "Parts/hit",
                                     "Crew/hit",   "Fires/hit",    "Cook-offs/hit", "cr / knock-out"};
  // Twelve columns: their headers go on two lines in a window that would
  // not hold them on one, and a window narrower still scrolls sideways to
  // the last of them.
  mun_cell_table("mun_targets", headers, 10, 3, target_rows(r));
}

void handling(const MunitionReport& r) {
  draw::how(
      "Flight with the drag the world flies shells with; hit chance on a 3 m wide target aimed at its middle, the gun "
      "still, from its scatter.");
  mun_kv_grid("mun_handling", handling_rows(r));
  draw::gap(8);
  constexpr const char* headers[] = {"Range", "Time of flight", "Speed left", "Hit chance"};
  mun_cell_table("mun_flight", headers, 16, 3, flight_rows(r));
  draw::how("* beyond the 600 m a shell flies in battle.");
}

}  // namespace client::bench::report
