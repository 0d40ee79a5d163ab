#include "client/hud/hud_frame.hpp"

#include <algorithm>
#include <chrono>

#include "client/ui/perf.hpp"

namespace client::hud {

using painter::Across;
using painter::Down;
using painter::Painter;

thread_local std::optional<std::string> OPENED;
thread_local NoticeRoom NOTICE;

Piece Piece::label(std::string name, Anchor anchor, std::uint8_t priority, std::int32_t order, Painter& painter,
                   std::string text, float size, painter::Rgba colour) {
  Piece piece;
  piece.want.name = std::move(name);
  piece.want.anchor = anchor;
  piece.want.priority = priority;
  piece.order = order;
  piece.want.offer(Form::Full, {hud_plate::text_width(painter, text, size) + 20, size + 10});
  piece.paint = [text = std::move(text), size, colour](Painter& p, const Rect& r, Form) {
    p.fill_rect({r.left, r.top}, {r.right, r.bottom}, 5, hud_plate::plate_fill);
    p.text({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, {Across::Centre, Down::Centre}, size, colour,
           hud_plate::clip_text(p, text, r.width() - 16, size));
  };
  return piece;
}

Piece Piece::lines(std::string name, Anchor anchor, std::uint8_t priority, Painter& painter, hud_plate::Lines lines,
                   std::size_t mid, float max_width) {
  Piece piece;
  piece.want.name = std::move(name);
  piece.want.anchor = anchor;
  piece.want.priority = priority;
  piece.order = 5;
  std::array<hud_plate::Lines, 3> forms{lines, lines.last(mid), lines.last(1)};
  constexpr std::array<Form, 3> form_of{Form::Full, Form::Medium, Form::Small};
  for (std::size_t i = 0; i < 3; ++i) {
    float widest = 0;
    for (const hud_plate::Line& l : forms[i].lines)
      widest = std::max(widest, hud_plate::text_width(painter, l.text, forms[i].size));
    piece.want.offer(form_of[i], {std::min(widest + 12, max_width), forms[i].height()});
  }
  piece.paint = [forms = std::move(forms)](Painter& p, const Rect& r, Form form) {
    forms[form == Form::Full ? 0 : form == Form::Medium ? 1 : 2].draw(p, r);
  };
  return piece;
}

Piece Piece::plate(std::string name, Anchor anchor, std::uint8_t priority, std::int32_t order, FormRows full,
                   FormRows medium, FormRows small) {
  Piece piece;
  piece.want.name = std::move(name);
  piece.want.anchor = anchor;
  piece.want.priority = priority;
  piece.order = order;
  std::array<std::vector<Row>, 3> rows;
  const std::array<FormRows*, 3> given{&full, &medium, &small};
  constexpr std::array<Form, 3> form_of{Form::Full, Form::Medium, Form::Small};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!*given[i]) continue;
    rows[i] = std::move((*given[i])->first);
    piece.want.offer(form_of[i], {(*given[i])->second, hud_plate::plate_height(rows[i])});
  }
  piece.paint = [rows = std::move(rows)](Painter& p, const Rect& r, Form form) {
    const std::vector<Row>& chosen = rows[form == Form::Full ? 0 : form == Form::Medium ? 1 : 2];
    if (!chosen.empty()) hud_plate::draw_plate(p, r, chosen);
  };
  return piece;
}

Piece Piece::reserved(std::string name, Anchor anchor, std::uint8_t priority, std::int32_t order,
                      hud_layout::Size size) {
  Piece piece;
  piece.want.name = std::move(name);
  piece.want.anchor = anchor;
  piece.want.priority = priority;
  piece.order = order;
  piece.want.offer(Form::Full, size);
  piece.paint = [](Painter&, const Rect&, Form) {};
  return piece;
}

void apply_density(Piece& piece, Density density) {
  if (density != Density::Full && piece.want.option(Form::Medium)) piece.want.max = Form::Medium;
}

Density next_density(Density d) {
  switch (d) {
    case Density::Compact: return Density::Full;
    case Density::Full: return Density::Off;
    case Density::Off: return Density::Compact;
  }
  return Density::Compact;
}

std::vector<hud_layout::Placed> place(std::span<const Want> wants, const Rect& screen, std::string_view name) {
  std::vector<Want> copies(wants.begin(), wants.end());
  for (Want& w : copies)
    if (w.name == name) w.priority = 254, w.max = Form::Full;
  return hud_layout::layout(screen, copies);
}

namespace {

bool opens_larger(const Want& w, Form placed) {
  return std::any_of(w.options.begin(), w.options.end(), [&](const auto& o) { return o.first > placed; });
}

void time_stage(bool timed, std::chrono::steady_clock::time_point start) {
  if (!timed) return;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
  perf::STAGE_NS[2].fetch_add(static_cast<std::uint64_t>(ns.count()), std::memory_order_relaxed);
}

}  // namespace

LaidOut lay_out_hud(Painter& painter, const Rect& screen, const DriveState& drive, const Hover& hover,
                    std::vector<Piece> extra) {
  const bool timed = perf::on();
  const auto start = std::chrono::steady_clock::now();
  std::vector<Piece> pieces = hud_pieces(painter, screen, drive, hover.density);
  for (Piece& p : extra) pieces.push_back(std::move(p));
  // After the caller's pieces of the same order: under a score line.
  if (NOTICE.size) pieces.push_back(Piece::reserved("notice", Anchor::Top, 85, -10, *NOTICE.size));
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.order < b.order; });
  std::vector<Want> wants;
  wants.reserve(pieces.size());
  for (const Piece& p : pieces) wants.push_back(p.want);
  std::vector<hud_layout::Placed> used = hud_layout::layout(screen, wants);
  if (hover.pointer) {
    const float x = hover.pointer->x, y = hover.pointer->y;
    bool kept = false;
    if (OPENED) {
      std::vector<hud_layout::Placed> again = place(wants, screen, *OPENED);
      const auto it = std::find_if(again.begin(), again.end(), [&](const auto& e) { return e.name == *OPENED; });
      if (it != again.end() && it->form != Form::Hidden && it->rect.contains(x, y)) {
        used = std::move(again);
        kept = true;
      } else {
        OPENED.reset();
      }
    }
    if (!kept && !hover.held) {
      for (std::size_t i = 0; i < used.size(); ++i) {
        const hud_layout::Placed& e = used[i];
        if (e.form == Form::Hidden || !e.rect.contains(x, y) || !opens_larger(wants[i], e.form)) continue;
        OPENED = e.name;
        used = place(wants, screen, e.name);
        break;
      }
    }
  } else {
    OPENED.reset();
  }
  NOTICE.widest = hud_layout::zone(screen, Anchor::Top).width();
  NOTICE.at.reset();
  for (const hud_layout::Placed& e : used)
    if (e.name == "notice" && e.form != Form::Hidden) NOTICE.at = e.rect;
  time_stage(timed, start);
  return {std::move(pieces), std::move(used)};
}

std::vector<hud_layout::Placed> paint_hud(Painter& painter, LaidOut laid) {
  const bool timed = perf::on();
  const auto start = std::chrono::steady_clock::now();
  const std::vector<Piece>& pieces = laid.pieces;
  const std::vector<hud_layout::Placed>& used = laid.used;
  for (std::size_t i = 0; i < used.size() && i < pieces.size(); ++i)
    if (used[i].form != Form::Hidden && pieces[i].paint) pieces[i].paint(painter, used[i].rect, used[i].form);
  time_stage(timed, start);
  return std::move(laid.used);
}

std::vector<hud_layout::Placed> draw_hud_with(Painter& painter, const Rect& screen, const DriveState& drive,
                                              const Hover& hover, std::vector<Piece> extra) {
  return paint_hud(painter, lay_out_hud(painter, screen, drive, hover, std::move(extra)));
}

}  // namespace client::hud
