/*
 * Gives the display's pieces their form and rectangle by trial: everything is stacked in its
 * preferred form, conflicts are marked, the least important marked piece is lowered by one form,
 * and the placement starts over until no mark is left. layout() drives this loop and place_pass()
 * does one trial, both working from the zones that zones_of() derives from the screen. Between
 * trials only the forms carry over; the rectangles are built afresh. Nothing is kept from one call
 * to the next, so the same input gives the same result.
 */
#include "client/ui/hud_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace client::hud_layout {

namespace {

constexpr float hud_gap = 6.0f;

// The hundredth of a point lets neighbours touch: a piece ending at 50.005 does not overlap one
// starting at 50. empty_rect() overlaps nothing, since its right edge is minus infinity.
bool overlaps(const Rect& a, const Rect& b) {
  return a.right - 0.01f > b.left && b.right - 0.01f > a.left && b.bottom - 0.01f > a.top &&
         a.bottom - 0.01f > b.top;
}

bool is_side(Anchor a) {
  return a == Anchor::TopLeft || a == Anchor::TopRight || a == Anchor::BottomLeft || a == Anchor::BottomRight;
}
bool is_bottom(Anchor a) { return a == Anchor::Bottom || a == Anchor::BottomLeft || a == Anchor::BottomRight; }
bool is_centred(Anchor a) {
  return a == Anchor::Top || a == Anchor::Centre || a == Anchor::BelowTop || a == Anchor::Bottom;
}

// The largest option form allowed, else the smallest offered, else Hidden.
Form starting_form(const Want& w) {
  // With Medium and Full on offer and max at Small, nothing is allowed, so the piece starts at
  // Medium, above its max, rather than not being shown.
  Form best = Form::Hidden, smallest = Form::Hidden;
  for (const auto& [form, size] : w.options) {
    if (form == Form::Hidden) continue;
    if (form <= w.max && form > best) best = form;
    if (smallest == Form::Hidden || form < smallest) smallest = form;
  }
  return best != Form::Hidden ? best : smallest;
}

// Hidden means that nothing smaller is offered. The result is below `current` whenever `current`
// is a visible form, which is what brings the loop in layout() to an end.
Form smaller_form(const Want& w, Form current) {
  Form best = Form::Hidden;
  for (const auto& [form, size] : w.options)
    if (form != Form::Hidden && form < current && form > best) best = form;
  return best;
}

struct LayoutZones {
  std::array<Rect, 8> zone{};
  Rect keep_out;
  float L = 0, T = 0, R = 0, B = 0, cx = 0;
};

LayoutZones zones_of(const Rect& s) {
  LayoutZones z;
  const float W = s.width(), H = s.height();
  z.L = s.left + 8, z.T = s.top + 8, z.R = s.right - 8, z.B = s.bottom - 8;
  z.cx = (z.L + z.R) / 2;
  // About a quarter of the screen, but at least 180 by 140 points and no more than the screen
  // itself: 1000 by 500 gives 260 by 140, because 0.26 × 500 is only 130.
  const float kw = std::min(W, std::max(0.26f * W, 180.0f)), kh = std::min(H, std::max(0.26f * H, 140.0f));
  const float mx = (s.left + s.right) / 2, my = (s.top + s.bottom) / 2;
  z.keep_out = {mx - kw / 2, my - kh / 2, mx + kw / 2, my + kh / 2};
  const float L = z.L, T = z.T, R = z.R, B = z.B, cx = z.cx;
  z.zone[static_cast<int>(Anchor::TopLeft)] = {L, T, L + 0.36f * W, B};
  z.zone[static_cast<int>(Anchor::TopRight)] = {R - 0.34f * W, T, R, B};
  z.zone[static_cast<int>(Anchor::Top)] = {cx - 0.35f * W, T, cx + 0.35f * W, T + 0.45f * H};
  z.zone[static_cast<int>(Anchor::Centre)] = {cx - 0.35f * W, T, cx + 0.35f * W, T + 0.75f * H};
  z.zone[static_cast<int>(Anchor::BelowTop)] = {cx - 0.30f * W, T, cx + 0.30f * W, T + 0.50f * H};
  z.zone[static_cast<int>(Anchor::Bottom)] = {cx - 0.30f * W, B - 0.36f * H, cx + 0.30f * W, B};
  z.zone[static_cast<int>(Anchor::BottomLeft)] = {L, B - 0.42f * H, L + 0.42f * W, B};
  z.zone[static_cast<int>(Anchor::BottomRight)] = {R - 0.42f * W, B - 0.42f * H, R, B};
  // Held to the margins first, then widened by a hundredth of a point, so that a piece exactly as
  // wide as its zone is not put outside by float rounding.
  for (Rect& r : z.zone) {
    r.left = std::max(r.left, L) - 0.01f;
    r.top = std::max(r.top, T) - 0.01f;
    r.right = std::min(r.right, R) + 0.01f;
    r.bottom = std::min(r.bottom, B) + 0.01f;
  }
  return z;
}

bool inside(const Rect& r, const Rect& zone) {
  // Written so that a comparison with NaN counts as outside.
  return r.left >= zone.left && r.top >= zone.top && r.right <= zone.right && r.bottom <= zone.bottom;
}

bool on_any(const Rect& r, std::span<const Rect> clear) {
  return std::any_of(clear.begin(), clear.end(), [&](const Rect& c) { return overlaps(r, c); });
}

// A piece of a centred stack keeps its row and moves aside off the units
// kept clear: the least shift, left or right, that clears every one of them
// and stays within its zone; none found, it stays (and is then shrunk). The
// shifts tried are those that put the piece just beside a unit in its row.
Rect aside(const Rect& r, const Rect& zone, std::span<const Rect> clear) {
  if (!on_any(r, clear)) return r;
  std::vector<float> shifts;
  for (const Rect& c : clear) {
    // Only a unit in the piece's row can be in its way. A piece from 100 to 200 and a unit from
    // 180 to 260 give the shifts -26 and 166, and -26 is tried first.
    if (!(c.bottom - 0.01f > r.top && r.bottom - 0.01f > c.top)) continue;
    shifts.push_back(c.left - hud_gap - r.right);
    shifts.push_back(c.right + hud_gap - r.left);
  }
  std::stable_sort(shifts.begin(), shifts.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
  for (const float dx : shifts) {
    const Rect moved{r.left + dx, r.top, r.right + dx, r.bottom};
    if (moved.left >= zone.left && moved.right <= zone.right && !on_any(moved, clear)) return moved;
  }
  return r;
}

void place_pass(const LayoutZones& z, std::span<const Want> wants, std::span<const Form> forms,
                std::span<const Rect> clear, std::vector<Rect>& rects) {
  std::fill(rects.begin(), rects.end(), empty_rect());
  float shared = z.T;
  std::vector<std::size_t> centre_pieces;
  // The top and bottom stacks come before the corners because the corner pieces dodge what
  // centre_pieces holds by then. Top, BelowTop and Centre must keep this order, since `shared`
  // hands on the height where the stack before ended.
  constexpr std::array<Anchor, 8> visit{Anchor::Top,    Anchor::BelowTop, Anchor::Centre,     Anchor::Bottom,
                                        Anchor::TopLeft, Anchor::TopRight, Anchor::BottomLeft, Anchor::BottomRight};
  for (const Anchor anchor : visit) {
    const bool top_column = anchor == Anchor::Top || anchor == Anchor::BelowTop || anchor == Anchor::Centre;
    float cursor = top_column ? shared : is_bottom(anchor) ? z.B : z.T;
    for (std::size_t i = 0; i < wants.size(); ++i) {
      const Want& w = wants[i];
      if (w.anchor != anchor || forms[i] == Form::Hidden) continue;
      const Size* size = w.option(forms[i]);
      if (!size) continue;
      Rect r;
      r.left = (anchor == Anchor::TopLeft || anchor == Anchor::BottomLeft) ? z.L
               : is_centred(anchor)                                       ? z.cx - size->w / 2
                                                                          : z.R - size->w;
      r.top = is_bottom(anchor) ? cursor - size->h : cursor;
      r.right = r.left + size->w;
      r.bottom = r.top + size->h;
      if (!is_side(anchor) && !w.fixed) r = aside(r, z.zone[static_cast<int>(anchor)], clear);
      if (is_side(anchor)) {
        // Dodge the more important centre pieces and the units kept clear,
        // scanning again after each move; every move goes one way, along
        // the stack, so the scan ends.
        const auto past = [&](const Rect& other) {
          if (!overlaps(r, other)) return false;
          r.top = is_bottom(anchor) ? other.top - hud_gap - size->h : other.bottom + hud_gap;
          r.bottom = r.top + size->h;
          return true;
        };
        for (bool moved = true; moved;) {
          moved = false;
          for (const std::size_t c : centre_pieces)
            if ((wants[c].priority > w.priority || (wants[c].kept && !w.kept)) && past(rects[c])) {
              moved = true;
              break;
            }
          if (moved || w.fixed) continue;
          for (const Rect& unit : clear)
            if (past(unit)) {
              moved = true;
              break;
            }
        }
      }
      rects[i] = r;
      // The next piece continues from where this one really ended up, so the gap left by a dodge
      // is not filled again.
      cursor = is_bottom(anchor) ? r.top - hud_gap : r.bottom + hud_gap;
      if (anchor == Anchor::Top || anchor == Anchor::Bottom) centre_pieces.push_back(i);
    }
    if (top_column && !std::isnan(cursor)) shared = std::max(shared, cursor);
  }
}

}  // namespace

Rect empty_rect() {
  constexpr float inf = std::numeric_limits<float>::infinity();
  return {inf, inf, -inf, -inf};
}

Rect keep_out(const Rect& screen) { return zones_of(screen).keep_out; }

Rect zone(const Rect& screen, Anchor anchor) { return zones_of(screen).zone[static_cast<int>(anchor)]; }

// The height passed on does not affect the result. At 1000 points across TopLeft runs from 8 to
// 368, which makes 360.02 with the widening on both sides.
float zone_width(float screen_width, Anchor anchor) {
  return zone({0, 0, screen_width, std::max(screen_width, 100.0f)}, anchor).width();
}

void Want::offer(Form form, Size size) {
  std::erase_if(options, [&](const auto& o) { return o.first == form; });
  options.emplace_back(form, size);
}

const Size* Want::option(Form form) const {
  for (const auto& o : options)
    if (o.first == form) return &o.second;
  return nullptr;
}

std::vector<Placed> layout(const Rect& screen, std::span<const Want> wants, std::span<const Rect> clear) {
  const LayoutZones z = zones_of(screen);
  const std::size_t n = wants.size();
  std::vector<Form> forms(n);
  for (std::size_t i = 0; i < n; ++i) forms[i] = starting_form(wants[i]);
  std::vector<Rect> rects(n);
  std::vector<bool> marked(n);
  // A kept piece in its smallest form shrinks no further: it stays as it
  // stands, and a piece in its way gives way instead.
  const auto stuck = [&](std::size_t i) { return wants[i].kept && smaller_form(wants[i], forms[i]) == Form::Hidden; };
  // A round that does not end the loop lowers one form, and a piece has three visible forms at
  // most, so n pieces need no more than 3n + 1 rounds.
  for (;;) {
    place_pass(z, wants, forms, clear, rects);
    std::fill(marked.begin(), marked.end(), false);
    for (std::size_t i = 0; i < n; ++i) {
      if (forms[i] == Form::Hidden) continue;
      const Want& w = wants[i];
      if (!inside(rects[i], z.zone[static_cast<int>(w.anchor)]))
        marked[i] = true;
      else if (w.anchor != Anchor::Centre && overlaps(rects[i], z.keep_out))
        marked[i] = true;
      else if (!w.fixed && on_any(rects[i], clear))
        marked[i] = true;
      for (std::size_t j = i + 1; j < n; ++j) {
        if (forms[j] == Form::Hidden || !overlaps(rects[i], rects[j])) continue;
        // At equal priority the later piece gives way. A stuck piece passes the mark to the other
        // one; where both are stuck, the marks are dropped below and the overlap stays.
        const bool lower_j = wants[j].priority <= w.priority;
        if (lower_j ? !stuck(j) || stuck(i) : stuck(i) && !stuck(j)) marked[j] = true;
        else marked[i] = true;
      }
    }
    for (std::size_t i = 0; i < n; ++i)
      if (stuck(i)) marked[i] = false;
    std::optional<std::size_t> lowest;
    // `<=` picks the last among equals: with priorities 5, 3, 3 all marked, the third piece is
    // lowered. Only one is lowered per round, because its new size may already free the others.
    for (std::size_t i = 0; i < n; ++i)
      if (marked[i] && (!lowest || wants[i].priority <= wants[*lowest].priority)) lowest = i;
    if (!lowest) break;
    forms[*lowest] = smaller_form(wants[*lowest], forms[*lowest]);
  }
  std::vector<Placed> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    out.push_back({wants[i].name, forms[i] == Form::Hidden ? empty_rect() : rects[i], forms[i]});
  return out;
}

}  // namespace client::hud_layout
