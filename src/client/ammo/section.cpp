/*
 * Draws a round cut open from the side, base on the left and nose on the right. `section_strip`
 * picks the scale and calls `paint_section`, which paints the body, its filling and its fuse in
 * that order. A carrier's cavity goes to `sec_pack`, which calls `paint_section` again, one level
 * deeper, for the rounds it packs. Positions are metres from the middle of the base along the
 * axis; the view's origin and scale turn them into screen points. Packed rounds lose detail as
 * they get smaller and end as plain silhouettes, which also stops the nesting.
 */
#include "client/ammo/section.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <variant>

#include <fmt/format.h>

#include "client/rounds/ammo.hpp"
#include "sim/shell/shell_model.hpp"

namespace client::ammo {

namespace {

using painter::Point;
using painter::Rgba;
using painter::Stroke;

// The body's length in calibres as drawn: one for a ball, 3 when not a number, else 1 to 5.
double sec_length(const sim::ShellDesign& s) {
  if (s.nose == sim::Nose::Ball) return 1.0;
  // Tested before the clamp, which would not catch a NaN; the outline and the scale would inherit
  // it.
  if (!std::isfinite(s.length_calibres)) return 3.0;
  return std::clamp(s.length_calibres, 1.0, 5.0);
}

// The nose's length in calibres. Half a calibre is one radius, which makes the curve of
// `body_outline` a round cap; 1.5 draws the same curve out into a long nose.
double sec_nose(const sim::ShellDesign& s) {
  return s.nose == sim::Nose::Pointed || s.nose == sim::Nose::Capped ? 1.5 : 0.5;
}

// The body's place in its variant, held to 3 so that it can index the four-colour tables below.
// `paint_section` also tests it for 0, 1 and 3, so reordering the alternatives would change what
// is drawn as well as its colour.
std::size_t sec_kind(const sim::ShellDesign& s) { return std::min<std::size_t>(s.body.value.index(), 3); }

// Fills of packed rounds too small for detail, by `sec_kind`.
constexpr std::array<Rgba, 4> sec_silhouettes{Rgba::opaque(216, 182, 59), Rgba::opaque(216, 119, 34),
                                              Rgba::opaque(68, 187, 216), Rgba::opaque(170, 93, 216)};
// Colours of the direction arrows, by the `sec_kind` of the batch's own round.
constexpr std::array<Rgba, 4> sec_arrows{Rgba::opaque(255, 215, 70), Rgba::opaque(255, 140, 40),
                                         Rgba::opaque(80, 220, 255), Rgba::opaque(200, 110, 255)};
constexpr Rgba sec_tnt = Rgba::opaque(255, 140, 40);
constexpr Rgba sec_black = Rgba::opaque(30, 30, 30);
constexpr Rgba sec_liner = Rgba::opaque(80, 220, 255);

// The carrier's batches packed in its cavity from x = w to e (metres), h high each side.
void sec_pack(painter::Painter& p, const SectionView& view, const sim::Body::Carrier& carrier, double w, double e,
              double h, std::size_t depth) {
  // Lives for this call only: `batch` points into the carrier's list. `n` counts a mirrored batch
  // twice.
  struct Packed {
    const sim::Batch* batch;
    std::uint64_t n;
    double weight;
  };
  std::vector<Packed> packed;
  for (const sim::Batch& b : carrier.batches) {
    const double ds = b.shell.caliber;
    // Such a batch gets no share of the cavity; a calibre of 0 would also make the cells below
    // zero in size.
    if (b.count == 0 || !std::isfinite(ds) || !(ds > 0)) continue;
    // Widened to 64 bits before doubling, so that a large 32-bit count cannot wrap.
    const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t{b.count} * (b.mirrored ? 2 : 1),
                                                    std::numeric_limits<std::uint32_t>::max());
    // The share grows with the root of the count, like the side of a square filled with the
    // rounds: four times as many take twice the length.
    packed.push_back({&b, n, ds * std::sqrt(static_cast<double>(n))});
  }
  if (packed.empty()) return;
  double mean = 0;
  for (const Packed& k : packed) mean += k.weight;
  mean /= static_cast<double>(packed.size());
  double sum = 0;
  // Raises small weights to 0.4 of the mean, so that a small batch keeps a visible strip. Weights
  // 0.08 and 0.01 have the mean 0.045 and the floor 0.018, so the second gets 0.018 of 0.098,
  // about 18 % of the length instead of 11 %. The raised weight is stored because the shares below
  // divide it by this sum.
  for (Packed& k : packed) sum += (k.weight = std::max(k.weight, 0.4 * mean));
  const float s = view.scale;
  const auto at = [&](double x, double y) {
    return Point{view.origin.x + static_cast<float>(x) * s, view.origin.y + static_cast<float>(y) * s};
  };
  double start = w;
  for (std::size_t i = 0; i < packed.size(); ++i) {
    const Packed& k = packed[i];
    const double length = k.weight / sum * (e - w);
    if (i > 0) p.line(at(start, -h), at(start, h), Stroke{1, Rgba::opaque(70, 70, 70)});
    const sim::ShellDesign& sub = k.batch->shell;
    const double ds = sub.caliber, ls = sec_length(sub);
    double t = 1, cell_h = 0, cell_l = 0;
    std::uint64_t rows = 0, capacity = 0;
    // Shrinks the rounds by 7 % at a time until all fit, or until the next step would make them
    // under 3 points across. For 20 rounds of 0.02 m and 3 calibres in a strip 0.2 long and 0.1
    // high, full size gives 4 rows of 3; after four steps, at 0.75 of the size, 5 rows of 4 hold
    // them, if the scale allows going that far.
    for (;;) {
      cell_h = t * ds * 1.12;
      cell_l = t * ls * ds * 1.06;
      rows = static_cast<std::uint64_t>(std::max(0.0, std::floor(2 * h / cell_h)));
      const auto cols = static_cast<std::uint64_t>(std::max(0.0, std::floor(length / cell_l)));
      capacity = rows * cols;
      if (capacity >= k.n || 0.93 * t * ds * s < 3.0) break;
      t *= 0.93;
    }
    const double middle = start + length / 2;
    const std::uint64_t drawn = std::min<std::uint64_t>({capacity, k.n, most_drawn});
    if (drawn > 0 && rows > 0) {
      // Columns are filled one after another and the last takes the rest: 7 rounds in 3 rows make
      // columns of 3, 3 and 1. The test above keeps `per` from being 0 in the division.
      const std::uint64_t per = std::min(drawn, rows);
      const std::uint64_t columns = (drawn + per - 1) / per;
      const double first = middle - static_cast<double>(columns) * cell_l / 2;
      for (std::uint64_t c = 0; c < columns; ++c) {
        const std::uint64_t m = std::min(per, drawn - c * per);
        for (std::uint64_t j = 0; j < m; ++j) {
          // Centres each column on the axis by its own count: 3 rounds sit at -1, 0 and 1 cells, a
          // single one at 0.
          const double y = (static_cast<double>(j) - static_cast<double>(m - 1) / 2) * cell_h;
          // The shrinking goes into the scale, so the round itself is passed unchanged.
          paint_section(p, {at(first + static_cast<double>(c) * cell_l, y), static_cast<float>(t) * s}, sub, depth + 1);
        }
      }
    }
    // Written when fewer rounds are drawn than the batch has; the number is the full count, with
    // both sides of a mirrored batch.
    if (capacity < k.n || k.n > most_drawn) {
      const std::string label = fmt::format("× {}", k.n);
      const Point size = p.text_size(14, label);
      const Point c = at(middle, 0);
      const Point lo{c.x - (size.x + 8) / 2, c.y - (size.y + 4) / 2}, hi{c.x + (size.x + 8) / 2, c.y + (size.y + 4) / 2};
      p.fill_rect(lo, hi, 3, Rgba::from_straight(0, 0, 0, 214));
      p.rect(lo, hi, 3, Stroke{1, Rgba::opaque(150, 150, 150)});
      p.text(c, {painter::Across::Centre, painter::Down::Centre}, 14, Rgba::opaque(255, 255, 255), label);
    }
    // Arrows are for the outermost round's batches only, and not where they would say nothing: a
    // spread of nearly the full circle, or an unmirrored batch going straight ahead.
    if (depth == 0 && k.batch->spread_deg < 359.5 && (std::abs(k.batch->direction_deg) >= 0.5 || k.batch->mirrored)) {
      std::vector<double> angles{k.batch->direction_deg};
      const double size = std::abs(k.batch->direction_deg);
      // Straight ahead and straight back are their own mirror images: 30 degrees gives arrows at
      // 30 and -30, 180 gives one.
      if (k.batch->mirrored && size >= 0.5 && size <= 179.5) angles.push_back(-k.batch->direction_deg);
      const Point c = at(middle, 0);
      const Rgba colour = sec_arrows[sec_kind(sub)];
      for (const double a : angles) {
        const double rad = a * std::numbers::pi / 180.0;
        // Screen y grows downwards, so the sine is negated to make positive angles point up: 30
        // degrees gives (0.87, -0.5).
        const float ux = static_cast<float>(std::cos(rad)), uy = static_cast<float>(-std::sin(rad));
        // With a cavity 40 points high on each side, the arrow runs from 24 to 62 points, starting
        // inside it.
        const float from = 0.6f * static_cast<float>(h) * s, to = 1.2f * static_cast<float>(h) * s + 14;
        const Point tip{c.x + ux * to, c.y + uy * to};
        p.line({c.x + ux * from, c.y + uy * from}, tip, Stroke{2, colour});
        const Point back{tip.x - ux * 8, tip.y - uy * 8};
        const std::array<Point, 3> head{tip, Point{back.x - uy * 4.5f, back.y + ux * 4.5f},
                                        Point{back.x + uy * 4.5f, back.y - ux * 4.5f}};
        p.fill_convex(head, colour);
      }
    }
    start += length;
  }
}

}  // namespace

std::vector<Point> body_outline(const SectionView& view, double d, double calibres, double nose, std::size_t n) {
  const double r = d / 2, hn = std::min(nose, calibres) * d, a = calibres * d - hn;
  const auto at = [&](double x, double y) {
    return Point{view.origin.x + static_cast<float>(x) * view.scale, view.origin.y + static_cast<float>(y) * view.scale};
  };
  std::vector<Point> out{at(0, -0.85 * r), at(a, -r)};
  const auto theta = [n](std::size_t i) { return static_cast<double>(i) / static_cast<double>(n) * std::numbers::pi / 2; };
  for (std::size_t i = 1; i <= n; ++i) out.push_back(at(a + hn * std::sin(theta(i)), -r * std::cos(theta(i))));
  // Runs from n - 1 down to 0; starting below n keeps the tip, added by the loop above, from
  // appearing twice.
  for (std::size_t i = n; i-- > 0;) out.push_back(at(a + hn * std::sin(theta(i)), r * std::cos(theta(i))));
  out.push_back(at(a, r));
  out.push_back(at(0, 0.85 * r));
  return out;
}

// Later parts cover earlier ones, so the order of painting matters. Depth 0 is the round asked for
// and is never reduced to a silhouette; deeper ones are packed rounds.
void paint_section(painter::Painter& p, const SectionView& view, const sim::ShellDesign& round, std::size_t depth) {
  const double d = round.caliber;
  if (!std::isfinite(d) || !(d > 0)) return;
  const double L = sec_length(round), nose = sec_nose(round), r = d / 2, hn = std::min(nose, L) * d;
  const float s = view.scale, d_px = static_cast<float>(d) * s;
  const bool top = depth == 0;
  const std::size_t kind = sec_kind(round);
  if (!top && (d_px < 7 || (d_px < 18 && kind == 3))) {
    p.fill_convex(body_outline(view, d, L, nose, d_px < 4 ? 1 : 3), sec_silhouettes[kind]);
    return;
  }
  const auto at = [&](double x, double y) {
    return Point{view.origin.x + static_cast<float>(x) * s, view.origin.y + static_cast<float>(y) * s};
  };
  const std::vector<Point> outline = body_outline(view, d, L, nose, d_px >= 12 ? 8 : 4);
  p.fill_convex(outline, Rgba::opaque(112, 120, 132));
  const Stroke edge = top ? Stroke{1.5f, Rgba::opaque(200, 200, 200)}
                      : d_px >= 12 ? Stroke{1, Rgba::opaque(190, 190, 190)}
                                   : Stroke{0.7f, Rgba::opaque(170, 170, 170)};
  p.polyline(outline, true, edge);

  if (round.nose != sim::Nose::Ball && kind != 0) {
    const sim::Derived derived = round.derive();
    const double w = std::clamp(round.wall, 0.0, r);
    // `derive` knows nothing of the length as drawn, which `sec_length` may have cut to 5
    // calibres, so the cavity is ended at the drawn tip at the latest.
    const double e = std::min(w + derived.cavity, L * d);
    const double h = std::max(0.0, derived.bore / 2);
    const float corner = top ? 2.0f : 1.0f;
    // Walls that leave no cavity leave the body solid.
    if (w < e) {
      if (kind == 1) {
        p.fill_rect(at(w, -h), at(e, h), corner, sec_tnt);
      } else if (const auto* shaped = std::get_if<sim::Body::ShapedCharge>(&round.body.value)) {
        p.fill_rect(at(w, -h), at(e, h), corner, sec_black);
        // The charge ends short of the cavity's front by the standoff, held to 0 to 2 calibres.
        // With a calibre of 0.1, a cavity from 0.01 to 0.3 and a standoff of 1, it ends at 0.2 and
        // the black beyond stays visible as the gap. The liner opens there and narrows back by
        // `h`, but not past the cavity's rear.
        const double front = std::max(e - std::min(2.0, std::max(0.0, shaped->standoff_calibres)) * d, w);
        p.fill_rect(at(w, -h), at(front, h), corner, sec_tnt.faded(0.6f));
        const std::array<Point, 3> liner{at(front, -h), at(front, h), at(std::max(front - h, w), 0)};
        p.fill_convex(liner, sec_liner.faded(0.35f));
        p.polyline(liner, true, Stroke{top ? 2.0f : 1.0f, sec_liner});
      } else if (const auto* carrier = std::get_if<sim::Body::Carrier>(&round.body.value)) {
        p.fill_rect(at(w, -h), at(e, h), corner, sec_black);
        sec_pack(p, view, *carrier, w, e, h, depth);
      }
    }
  }

  // The smallest size, in points, of the proximity arcs and the clock on the outermost round; on
  // packed rounds they shrink with the scale.
  const float m = top ? 4.0f : 0.0f;
  const Stroke dark{top ? 1.0f : 0.6f, Rgba::opaque(25, 25, 25)};
  const double tip = L * d;
  const auto& fuse = round.fuse.value;
  if (std::holds_alternative<sim::Fuse::Impact>(fuse)) {
    const std::array<Point, 3> cone{at(tip - 0.22 * hn, -0.45 * r), at(tip, 0), at(tip - 0.22 * hn, 0.45 * r)};
    p.fill_convex(cone, Rgba::opaque(255, 80, 70));
    p.polyline(cone, true, dark);
  } else if (std::holds_alternative<sim::Fuse::Proximity>(fuse)) {
    const Rgba green = Rgba::opaque(110, 225, 140);
    const std::array<Point, 3> cone{at(tip - 0.3 * hn, -0.55 * r), at(tip, 0), at(tip - 0.3 * hn, 0.55 * r)};
    p.fill_convex(cone, green);
    p.polyline(cone, true, dark);
    if (top || d_px >= 12) {
      const Point c = at(tip, 0);
      for (const float radius : {std::max(0.45f * static_cast<float>(r) * s, m),
                                 std::max(0.9f * static_cast<float>(r) * s, 2 * m)}) {
        std::array<Point, 9> arc;
        for (std::size_t k = 0; k < arc.size(); ++k) {
          // From -0.8 to 0.8 radians over the nine points, about 46 degrees to each side of the
          // axis, opening forwards from the tip.
          const double angle = (static_cast<double>(k) * 0.125 - 0.5) * 1.6;
          arc[k] = {c.x + radius * static_cast<float>(std::cos(angle)), c.y + radius * static_cast<float>(std::sin(angle))};
        }
        p.polyline(arc, false, Stroke{top ? 1.2f : 0.7f, green});
      }
    }
  } else if (std::holds_alternative<sim::Fuse::Delayed>(fuse)) {
    // Sits in the base and is painted over the filling, which may begin further back than the box
    // ends.
    p.fill_rect(at(0, -0.25 * d), at(0.28 * d, 0.25 * d), 1, Rgba::opaque(255, 190, 60));
    p.rect(at(0, -0.25 * d), at(0.28 * d, 0.25 * d), 1, dark);
  } else if (std::holds_alternative<sim::Fuse::Timed>(fuse)) {
    const Point c = at(tip - 0.3 * hn, 0);
    const float radius = std::max(0.28f * static_cast<float>(r) * s, m);
    p.disc(c, radius, Rgba::opaque(225, 235, 245));
    p.circle(c, radius, dark);
    // The clock's hands, one up and one to the right, are left out on packed rounds under 12
    // points across.
    if (top || d_px >= 12) {
      const float q = std::max(0.2f * static_cast<float>(r) * s, 0.75f * m);
      p.line(c, {c.x, c.y - q}, dark);
      p.line(c, {c.x + 0.7f * q, c.y}, dark);
    }
  }
}

// Names the place where `paint_section` draws each fuse, so the two have to change together.
std::string_view fuse_words(const sim::ShellDesign& round) {
  const auto& fuse = round.fuse.value;
  if (std::holds_alternative<sim::Fuse::Impact>(fuse)) return "fuse in the nose, fires on contact";
  if (std::holds_alternative<sim::Fuse::Delayed>(fuse)) return "fuse in the base, fires after it is inside";
  if (const auto* t = std::get_if<sim::Fuse::Timed>(&fuse))
    return t->set_by_aim ? "clock fuse in the nose, set by the gunner" : "clock fuse in the nose";
  if (std::holds_alternative<sim::Fuse::Proximity>(fuse)) return "proximity fuse in the nose";
  return "no fuse";
}

// The background is painted before the calibre is tested, so a round without a usable calibre
// still gets its strip, empty and without words.
void section_strip(painter::Painter& p, Point at, float width, const sim::ShellDesign& round) {
  const Point end{at.x + width, at.y + 130};
  p.fill_rect(at, end, 4, Rgba::opaque(24, 24, 24));
  const double d = round.caliber;
  if (!std::isfinite(d) || !(d > 0)) return;
  const double L = sec_length(round);
  const double inner_w = std::max(0.0, static_cast<double>(width) - 28), inner_h = 130.0 - 36;
  // Points per metre, the smaller of what the width and the height allow. A strip 500 wide with a
  // round of 0.1 m and 4 calibres allows 1180 by width and 940 by height; at 940 the body is 376
  // long, so its base goes 188 left of the centre.
  const float scale = static_cast<float>(std::min(inner_w / (L * d), inner_h / d));
  const Point centre{(at.x + end.x) / 2, (at.y + end.y) / 2};
  paint_section(p, {{centre.x - scale * static_cast<float>(L * d) / 2, centre.y}, scale}, round, 0);
  const Rgba grey = Rgba::opaque(150, 150, 150);
  p.text({at.x + 8, end.y - 5}, {painter::Across::Left, painter::Down::Bottom}, 11, grey, fuse_words(round));
  p.text({end.x - 8, end.y - 5}, {painter::Across::Right, painter::Down::Bottom}, 11, grey,
         fmt::format("{} mm", calibre_text(d)));
}

}  // namespace client::ammo
