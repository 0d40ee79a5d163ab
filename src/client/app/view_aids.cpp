// The Design workplace's sense of size: the reference figures, the
// multiplayer box, the design's overall box, the rulers and the scale bar.
#include <cfloat>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "client/app/app.hpp"
#include "client/app/canvas.hpp"
#include "client/app/canvas_paint.hpp"
#include "client/editor/limits.hpp"
#include "client/workplace/overlays.hpp"
#include "client/workplace/scale_aids.hpp"
#include "sim/core/format.hpp"

namespace client::app {

using paint::point;
using paint::rgba;
using sim::Vec2;

namespace {

// A box in metres as four dashed sides: the side at min y left to right,
// at max x upward, at max y right to left, at min x downward.
void dashed_box(ImDrawList& draw, const View& v, Vec2 lo, Vec2 hi, const ImU32 (&colours)[4], float width) {
  // The corners go round in world order, so colours[0] and colours[2] land on the sides that run
  // along x, and colours[1] and colours[3] on those along y. The limit box relies on this pairing.
  const ImVec2 a = point(view::to_screen(v, lo)), b = point(view::to_screen(v, {hi.x, lo.y}));
  const ImVec2 c = point(view::to_screen(v, hi)), d = point(view::to_screen(v, {lo.x, hi.y}));
  paint::dashed_line(draw, a, b, colours[0], width, 9.0f, 5.0f);
  paint::dashed_line(draw, b, c, colours[1], width, 9.0f, 5.0f);
  paint::dashed_line(draw, c, d, colours[2], width, 9.0f, 5.0f);
  paint::dashed_line(draw, d, a, colours[3], width, 9.0f, 5.0f);
}

}  // namespace

// The shapes go into one draw list, where later ones cover earlier ones: figures and boxes first,
// then the rulers' strips over them, then the scale bar. Moving a block changes what hides what.
void TavroselApp::draw_view_aids(ImDrawList& draw, const Rect& r) {
  const View v = view;
  auto screen = [&](Vec2 p) { return point(view::to_screen(v, p)); };
  painter::ImGuiPainter lp(draw);
  lp.set_board(canvas_labels);
  // Overwrites whatever priority the label came with, so the calls below leave it out.
  const auto aid = [&](labels::Label l) {
    l.priority = labels::priority::aid;
    labels::put(lp, std::move(l));
  };

  if (tools.figures_shown) {
    const ImU32 c = IM_COL32(83, 88, 96, 140);
    const Vec2 anchor = workplace::figure_anchor(editor, tools.figure_anchor);
    for (const scale_aids::Figure& f : scale_aids::reference_figures(anchor)) {
      for (const std::vector<Vec2>& outline : f.outlines) {
        std::vector<ImVec2> s;
        s.reserve(outline.size());
        for (const Vec2& p : outline) s.push_back(screen(p));
        draw.AddPolyline(s.data(), static_cast<int>(s.size()), c, ImDrawFlags_Closed, 1.2f);
      }
      for (const auto& [a, b] : f.segments) draw.AddLine(screen(a), screen(b), c, 1.2f);
      for (const auto& [centre, radius] : f.circles)
        draw.AddCircle(screen(centre), static_cast<float>(radius * v.ppm), c, 48, 1.2f);
      // v.ppm turns metres into pixels (a radius of 0.5 at 40 is drawn as 20 pixels), so names
      // appear only once a metre covers more than 25 pixels; the shapes are drawn at any zoom.
      if (v.ppm > 25.0) {
        const ImVec2 at = screen(f.label_at);
        aid({.text = f.label, .size = 11.0f, .colour = rgba(c), .anchor = {at.x, at.y}, .at = {at.x, at.y + 4},
             .side = {painter::Across::Centre, painter::Down::Top}});
      }
    }
  }

  // Without a result neither box is drawn, even with both switched on; the rulers and the scale
  // bar do not depend on it.
  const auto limits = limits::size_check(editor.compiled.vehicle);
  if (limits) {
    const bool over = limits->too_long || limits->too_wide;
    const ImU32 red = IM_COL32(255, 100, 100, 255);
    if (designer.view_aids.limit_box) {
      const ImU32 olive = IM_COL32(110, 110, 66, 140);
      // Excess width crosses the sides along x and excess length the two ends, so each pair has
      // its own test. A design that is only too long gives olive, red, olive, red: just the left
      // and right ends turn red.
      const ImU32 wide = limits->too_wide ? red : olive, long_ = limits->too_long ? red : olive;
      dashed_box(draw, v, limits->allowed_min, limits->allowed_max, {wide, long_, wide, long_}, over ? 2.0f : 1.2f);
      const ImVec2 corner = screen({limits->allowed_min.x, limits->allowed_max.y});
      aid({.text = fmt::format("Largest allowed in multiplayer: {} x {} m", sim::fixed(limits::largest_side, 0),
                               sim::fixed(limits::largest_side, 0)),
           .size = 12.0f,
           .colour = rgba(over ? red : olive),
           .anchor = {corner.x, corner.y},
           .at = {corner.x + 6, corner.y + 4},
           .side = {}});
    }
    // An oversized design gets its box and measures even with this aid switched off.
    if (designer.view_aids.design_box || over) {
      const ImU32 c = over ? red : IM_COL32(66, 110, 129, 140);
      dashed_box(draw, v, limits->min, limits->max, {c, c, c, c}, 1.0f);
      // World y grows upward and screen y downward, so lo is the lower left corner on screen and
      // hi the upper right. Adding 14 to lo.y therefore lands below the box.
      const ImVec2 lo = screen(limits->min), hi = screen(limits->max);
      // The length under the box, the width left of it.
      const float y = lo.y + 14;
      draw.AddLine(ImVec2(lo.x, y), ImVec2(hi.x, y), c, 1.0f);
      draw.AddLine(ImVec2(lo.x, y - 5), ImVec2(lo.x, y + 5), c, 1.0f);
      draw.AddLine(ImVec2(hi.x, y - 5), ImVec2(hi.x, y + 5), c, 1.0f);
      aid({.text = fmt::format("{} m", sim::fixed(limits->sides[0], 2)),
           .size = 12.0f,
           .colour = rgba(limits->too_long ? red : c),
           .anchor = {(lo.x + hi.x) / 2, y},
           .at = {(lo.x + hi.x) / 2, y + 3},
           .side = {painter::Across::Centre, painter::Down::Top}});
      const float x = lo.x - 14;
      draw.AddLine(ImVec2(x, lo.y), ImVec2(x, hi.y), c, 1.0f);
      draw.AddLine(ImVec2(x - 5, lo.y), ImVec2(x + 5, lo.y), c, 1.0f);
      draw.AddLine(ImVec2(x - 5, hi.y), ImVec2(x + 5, hi.y), c, 1.0f);
      aid({.text = fmt::format("{} m", sim::fixed(limits->sides[1], 2)),
           .size = 12.0f,
           .colour = rgba(limits->too_wide ? red : c),
           .anchor = {x, (lo.y + hi.y) / 2},
           .at = {x - 4, (lo.y + hi.y) / 2},
           .side = {painter::Across::Right, painter::Down::Centre}});
    }
  }

  if (designer.view_aids.rulers) {
    const ImU32 strip = IM_COL32(17, 19, 23, 215), ink = IM_COL32(175, 175, 175, 255);
    const float t = view::ruler_thickness;
    draw.AddRectFilled(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y0 + t), strip);
    draw.AddRectFilled(ImVec2(r.x0, r.y0 + t), ImVec2(r.x0 + t, r.y1), strip);
    ImFont* font = ImGui::GetFont();
    const double x_from = view::to_world(v, {r.x0 + t, 0.0}).x, x_to = view::to_world(v, {r.x1, 0.0}).x;
    const scale_aids::RulerTicks top = scale_aids::ruler_ticks(x_from, x_to, v.ppm);
    // Each label whole on the ruler, or left out.
    const auto length = [&](const std::string& text) { return font->CalcTextSizeA(10.0f, FLT_MAX, 0.0f, text.c_str()).x; };
    double free_from = r.x0 + t;
    for (const auto& [at, major] : top.ticks) {
      const float x = static_cast<float>(view::to_screen(v, {at, 0.0}).x);
      draw.AddLine(ImVec2(x, r.y0 + t), ImVec2(x, r.y0 + t - (major ? 10.8f : 5.4f)), ink, 1.0f);
      if (!major) continue;
      const std::string text = scale_aids::ruler_label(at, top.major);
      const float w = length(text);
      // A label without room leaves its tick bare and free_from untouched. One placed at 100 and
      // 20 pixels wide moves free_from to 122, two pixels past its end.
      if (const auto start = scale_aids::ruler_label_start(x, w, free_from, r.x1)) {
        paint::label(draw, ImVec2(static_cast<float>(*start), r.y0 + 1), text, ink, 10.0f, paint::Anchor::LeftTop);
        free_from = *start + w + 2.0;
      }
    }
    // The foot of the canvas has the lowest world y, so it gives the start of the range, and the
    // edge under the top ruler gives its end.
    const double y_from = view::to_world(v, {0.0, r.y1}).y, y_to = view::to_world(v, {0.0, r.y0 + t}).y;
    const scale_aids::RulerTicks left = scale_aids::ruler_ticks(y_from, y_to, v.ppm);
    // Along this ruler the labels read upward: measured from its bottom.
    free_from = 0.0;
    for (const auto& [at, major] : left.ticks) {
      const float y = static_cast<float>(view::to_screen(v, {0.0, at}).y);
      draw.AddLine(ImVec2(r.x0 + t, y), ImVec2(r.x0 + t - (major ? 10.8f : 5.4f), y), ink, 1.0f);
      if (!major) continue;
      // Written along the ruler, reading upward: the text's vertices turned
      // a quarter turn about its anchor.
      const std::string text = scale_aids::ruler_label(at, left.major);
      const float w = length(text);
      // Screen y becomes a distance up from the foot: with r.y1 at 600, a tick at y 500 is passed
      // as 100. A start of 103 then goes back to screen y 497 for the anchor.
      const auto start = scale_aids::ruler_label_start(r.y1 - y, w, free_from, r.y1 - (r.y0 + t));
      if (!start) continue;
      free_from = *start + w + 2.0;
      const ImVec2 anchor(r.x0 + 2, static_cast<float>(r.y1 - *start));
      // Taken before AddText so that the loop turns only the vertices this label adds; everything
      // already in the list keeps its place.
      const int first = draw.VtxBuffer.Size;
      draw.AddText(font, 10.0f, anchor, ink, text.c_str());
      for (int k = first; k < draw.VtxBuffer.Size; ++k) {
        ImVec2& p = draw.VtxBuffer[k].pos;
        const float dx = p.x - anchor.x, dy = p.y - anchor.y;
        // An offset (dx, dy) becomes (dy, -dx): a point 10 pixels right of the anchor ends up 10
        // above it, and one 8 below ends up 8 to the right. Both offsets are read first because p
        // refers to the vertex being overwritten.
        p = ImVec2(anchor.x + dy, anchor.y - dx);
      }
    }
    draw.AddRectFilled(ImVec2(r.x0, r.y0), ImVec2(r.x0 + t, r.y0 + t), strip);
    paint::label(draw, ImVec2(r.x0 + t / 2, r.y0 + t / 2), "m", ink, 10.0f, paint::Anchor::CentreMiddle);
  }

  paint::scale_bar(draw, r.x0 + (designer.view_aids.rulers ? 20.0f : 0.0f), r.y1, v.ppm, canvas_labels);
}

}  // namespace client::app
