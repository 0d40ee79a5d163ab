/*
 * Turns a drive state into a painted display in two steps: lay_out_hud gathers the pieces, sorts
 * them, asks the layout for places and lets the pointer enlarge one, then paint_hud runs the
 * callbacks in the rectangles given. The Piece builders measure their texts up front, offer a size
 * per form and move the same data into the callback, so what was measured is what gets painted.
 * The vectors of pieces, wants and placements share one index, fixed by the sort. OPENED carries
 * the enlarged piece into the next frame, while NOTICE brings a size in and takes a room back.
 */
#include "client/hud/hud_frame.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "client/drawings/draw.hpp"
#include "client/drive/drive_state.hpp"
#include "client/drive/world_view.hpp"
#include "client/platform/labels.hpp"
#include "client/ui/perf.hpp"
#include "sim/world/world.hpp"

namespace client::hud {

using painter::Across;
using painter::Down;
using painter::Painter;

thread_local std::optional<std::string> OPENED;
thread_local NoticeRoom NOTICE;
thread_local std::vector<hud_layout::Placed> LAID_OUT;

Piece Piece::label(std::string name, Anchor anchor, std::uint8_t priority, std::int32_t order, Painter& painter,
                   std::string text, float size, painter::Rgba colour) {
  Piece piece;
  piece.want.name = std::move(name);
  piece.want.anchor = anchor;
  piece.want.priority = priority;
  piece.order = order;
  // The box is 20 wider than the text but painting clips at 16 less than the box: a text 100 wide
  // gets a box of 120 and may fill 104, so it is cut only when the layout gives less.
  piece.want.offer(Form::Full, {hud_plate::text_width(painter, text, size) + 20, size + 10});
  piece.paint = [text = std::move(text), size, colour](Painter& p, const Rect& r, Form) {
    p.fill_rect({r.left, r.top}, {r.right, r.bottom}, 5, hud_plate::plate_fill);
    p.text({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, {Across::Centre, Down::Centre}, size, colour,
           hud_plate::clip_text(p, text, r.width() - 16, size));
  };
  return piece;
}

Piece Piece::banner(std::string name, Anchor anchor, std::uint8_t priority, std::int32_t order, Painter& painter,
                    std::span<const hud_plate::BannerPart> parts, float size, painter::Rgba colour, float widest) {
  Piece piece;
  piece.want.name = std::move(name);
  piece.want.anchor = anchor;
  piece.want.priority = priority;
  piece.order = order;
  // Measured once here; the callback owns this banner and draws from it in whichever of its forms
  // the layout picks.
  hud_plate::Banner banner = hud_plate::banner(painter, parts, size, colour, widest);
  for (const hud_plate::Banner::Shown& s : banner.forms) piece.want.offer(s.form, s.size);
  piece.paint = [banner = std::move(banner)](Painter& p, const Rect& r, Form form) { banner.draw(p, r, form); };
  return piece;
}

Piece Piece::lines(std::string name, Anchor anchor, std::uint8_t priority, Painter& painter, hud_plate::Lines lines,
                   std::size_t mid, float max_width) {
  Piece piece;
  piece.want.name = std::move(name);
  piece.want.anchor = anchor;
  piece.want.priority = priority;
  piece.order = 5;
  // Broken to fit rather than cut: a line list keeps whole texts.
  lines = lines.wrapped(painter, max_width);
  // All three forms are taken from the wrapped list, so wrapping has to come first.
  std::array<hud_plate::Lines, 3> forms{lines, lines.last(mid), lines.last(1)};
  constexpr std::array<Form, 3> form_of{Form::Full, Form::Medium, Form::Small};
  for (std::size_t i = 0; i < 3; ++i) {
    float widest = 0;
    for (const hud_plate::Line& l : forms[i].lines)
      widest = std::max(widest, hud_plate::text_width(painter, l.text, forms[i].size));
    // With max_width 300, a widest line of 200 asks for 212 and one of 295 for 300, not 307.
    piece.want.offer(form_of[i], {std::min(widest + 12, max_width), forms[i].height()});
  }
  // The indexes must match form_of above; whatever is neither Full nor Medium draws the last
  // entry.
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
    // An absent form is not offered, and its slot stays empty so that the indexes still match the
    // forms.
    if (!*given[i]) continue;
    // Moved before measuring, so the height comes from rows[i]; the width in second is untouched
    // by the move.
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
  piece.want.fixed = true;
  // An empty callback rather than none: the piece takes part in the layout and leaves its
  // rectangle blank.
  piece.paint = [](Painter&, const Rect&, Form) {};
  return piece;
}

void apply_density(Piece& piece, Density density) {
  // Compact and Off are treated alike here. The Full option stays on offer, which is what lets the
  // pointer still open the piece.
  if (density != Density::Full && piece.want.option(Form::Medium)) piece.want.max = Form::Medium;
}

Density next_density(Density d) {
  switch (d) {
    case Density::Compact: return Density::Full;
    case Density::Full: return Density::Off;
    case Density::Off: return Density::Compact;
  }
  // Reached only by a value outside the three enumerators.
  return Density::Compact;
}

std::vector<hud_layout::Placed> place(std::span<const Want> wants, const Rect& screen, std::string_view name,
                                      std::span<const Rect> clear) {
  // The caller's wants stay as they are, so the same list can be laid out again with another name
  // or with none. A name that matches nothing gives the plain layout.
  std::vector<Want> copies(wants.begin(), wants.end());
  for (Want& w : copies)
    if (w.name == name) w.priority = 254, w.max = Form::Full;
  return hud_layout::layout(screen, copies, clear);
}

namespace {

// Relies on the Form enumerators rising with size. It looks at the options and not at max, so a
// piece held to Medium by its density still counts as able to open to Full.
bool opens_larger(const Want& w, Form placed) {
  return std::any_of(w.options.begin(), w.options.end(), [&](const auto& o) { return o.first > placed; });
}

// Layout and painting both add to the same counter, so it sums the two and leaves out what runs
// between them. Relaxed order is enough for a plain total.
void time_stage(bool timed, std::chrono::steady_clock::time_point start) {
  if (!timed) return;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
  perf::STAGE_NS[2].fetch_add(static_cast<std::uint64_t>(ns.count()), std::memory_order_relaxed);
}

// A box the display keeps clear: what it holds, a margin round it, no
// larger than the middle of the screen the display keeps clear, so that a
// vehicle zoomed to fill the view, or a wide zone, leaves the plates their
// corners. None for an empty box.
std::optional<Rect> kept_box(const Rect& screen, const Rect& box) {
  // Written as a negation so that an edge that is not a number is turned away along with an
  // inverted box. A box of zero size passes and grows by the margin.
  if (!(box.left <= box.right && box.top <= box.bottom)) return std::nullopt;
  const Rect middle = hud_layout::keep_out(screen);
  constexpr float margin = 6.0f;
  const float cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  // With a middle 400 wide, a box 100 wide gives a half width of 56, and one 1000 wide is held to
  // 200. The result stays centred on the box, not on the screen.
  const float hw = std::min(box.width() / 2 + margin, middle.width() / 2);
  const float hh = std::min(box.height() / 2 + margin, middle.height() / 2);
  return Rect{cx - hw, cy - hh, cx + hw, cy + hh};
}

}  // namespace

std::vector<Rect> units_kept_clear(const Rect& screen, const DriveState& drive, const draw::ScreenMap& world) {
  std::vector<Rect> out;
  const sim::World& w = *drive.world;
  // The followed unit, then the others the display leaves in sight: the
  // enemies still fighting (a boss among them), every vehicle in a replay
  // watched as everything.
  std::vector<std::size_t> units{drive.shown_unit()};
  // The shown unit already heads the list, so its index is skipped to avoid a second box for it.
  for (std::size_t i = 0; i < w.units.size(); ++i)
    if (i != units.front()) units.push_back(i);
  // No larger than the middle keep-out: zoomed in on a vehicle that fills
  // the view, the plates keep off its middle only.
  for (const std::size_t i : units) {
    // Asked of the shown unit too, which can therefore be absent from the result.
    if (!drive.kept_in_sight(i)) continue;
    if (std::optional<Rect> box = kept_box(screen, drive_ui::unit_screen_box(w.units[i], world))) out.push_back(*box);
  }
  return out;
}

std::optional<Rect> zone_kept_clear(const Rect& screen, const DriveState& drive, const draw::ScreenMap& world) {
  if (!drive.world->scenario) return std::nullopt;
  const sim::Zone& z = drive.world->scenario->zone;
  const painter::Point c = world.to_screen(z.pos);
  const float r = world.length(z.radius);
  // A ring the view lies inside draws no line and no name on it: nothing
  // there to keep clear.
  const auto within = [&](float x, float y) { return std::hypot(x - c.x, y - c.y) <= r; };
  // A circle is convex, so four corners inside it mean the whole view is inside.
  if (within(screen.left, screen.top) && within(screen.right, screen.top) && within(screen.left, screen.bottom) &&
      within(screen.right, screen.bottom))
    return std::nullopt;
  // The square round the ring, cut down about the ring's centre: radius 300 with a middle 400 wide
  // leaves 200 to either side.
  return kept_box(screen, {c.x - r, c.y - r, c.x + r, c.y + r});
}

LaidOut lay_out_hud(Painter& painter, const Rect& screen, const DriveState& drive, const Hover& hover,
                    std::vector<Piece> extra, const draw::ScreenMap* world) {
  const bool timed = perf::on();
  const auto start = std::chrono::steady_clock::now();
  std::vector<Piece> pieces = hud_pieces(painter, screen, drive, hover.density, world);
  for (Piece& p : extra) pieces.push_back(std::move(p));
  // After the caller's pieces of the same order: under a score line.
  if (NOTICE.size) pieces.push_back(Piece::reserved("notice", Anchor::Top, 85, -10, *NOTICE.size));
  // Stable, so pieces of equal order keep the order they were added in: the drive's own, the
  // caller's, then the notice.
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.order < b.order; });
  std::vector<Want> wants;
  wants.reserve(pieces.size());
  // Copied after the sort, since the code below pairs wants[i] with used[i] and paint_hud pairs
  // pieces[i] with used[i].
  for (const Piece& p : pieces) wants.push_back(p.want);
  std::vector<Rect> clear;
  if (world) {
    clear = units_kept_clear(screen, drive, *world);
    if (std::optional<Rect> zone = zone_kept_clear(screen, drive, *world)) clear.push_back(*zone);
  }
  // The layout with nothing opened; it stands unless the pointer keeps or opens a piece below.
  std::vector<hud_layout::Placed> used = hud_layout::layout(screen, wants, clear);
  if (hover.pointer) {
    const float x = hover.pointer->x, y = hover.pointer->y;
    bool kept = false;
    if (OPENED) {
      // The pointer is tested against the enlarged rectangle, not the shrunk one, so the piece
      // stays open while the pointer moves about in the room it gained.
      std::vector<hud_layout::Placed> again = place(wants, screen, *OPENED, clear);
      const auto it = std::find_if(again.begin(), again.end(), [&](const auto& e) { return e.name == *OPENED; });
      if (it != again.end() && it->form != Form::Hidden && it->rect.contains(x, y)) {
        used = std::move(again);
        kept = true;
      } else {
        // The piece is gone, hidden or no longer under the pointer. Since used still holds the
        // plain layout, another piece can open in this same frame.
        OPENED.reset();
      }
    }
    // A held button blocks opening only; the check above has already run and may have closed a
    // piece.
    if (!kept && !hover.held) {
      for (std::size_t i = 0; i < used.size(); ++i) {
        const hud_layout::Placed& e = used[i];
        if (e.form == Form::Hidden || !e.rect.contains(x, y) || !opens_larger(wants[i], e.form)) continue;
        // The name is stored before used is replaced, because e refers into the old vector. The
        // loop has to end right after.
        OPENED = e.name;
        used = place(wants, screen, e.name, clear);
        break;
      }
    }
  } else {
    OPENED.reset();
  }
  // Set even when no notice stands, so its width limit is known before it first gives a size.
  NOTICE.widest = hud_layout::zone(screen, Anchor::Top).width();
  // Cleared first, so a notice that was hidden or not asked for leaves no room from an earlier
  // layout.
  NOTICE.at.reset();
  labels::Board* const board = painter.board();
  for (std::size_t i = 0; i < used.size(); ++i) {
    const hud_layout::Placed& e = used[i];
    if (e.form == Form::Hidden) continue;
    if (e.name == "notice") NOTICE.at = e.rect;
    // Appended and not replaced, so several displays laid out in one frame add up.
    LAID_OUT.push_back(e);
    // What the player must always see keeps even the pointers off it.
    if (board && wants[i].kept) board->hold({e.rect.left, e.rect.top, e.rect.right, e.rect.bottom});
  }
  time_stage(timed, start);
  return {std::move(pieces), std::move(used)};
}

std::vector<hud_layout::Placed> paint_hud(Painter& painter, LaidOut laid) {
  const bool timed = perf::on();
  const auto start = std::chrono::steady_clock::now();
  const std::vector<Piece>& pieces = laid.pieces;
  const std::vector<hud_layout::Placed>& used = laid.used;
  // Painting follows the sorted order, so where pieces overlap the one with the higher order lies
  // on top.
  for (std::size_t i = 0; i < used.size() && i < pieces.size(); ++i)
    if (used[i].form != Form::Hidden && pieces[i].paint) pieces[i].paint(painter, used[i].rect, used[i].form);
  time_stage(timed, start);
  // The explicit move is needed: a member of a parameter is not moved implicitly on return and
  // would be copied.
  return std::move(laid.used);
}

std::vector<hud_layout::Placed> draw_hud_with(Painter& painter, const Rect& screen, const DriveState& drive,
                                              const Hover& hover, std::vector<Piece> extra) {
  // Passes no world, so no units or zone are kept clear in this path.
  return paint_hud(painter, lay_out_hud(painter, screen, drive, hover, std::move(extra)));
}

}  // namespace client::hud
