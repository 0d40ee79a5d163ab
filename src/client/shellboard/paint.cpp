/*
 * Draws a shell design and its callouts through a Painter, turning metres along and across the
 * shell's axis into screen points. paint_drawing layers the round from back to front, so a later
 * step covers an earlier one, and hands payload blocks to paint_packing, which lays out small
 * copies on the grid that pack chooses. The other painters read a Screen filled beforehand by
 * place.cpp and add only small offsets of their own. No state is kept between calls, so a frame
 * follows from the arguments alone.
 */
#include "client/shellboard/paint.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/drawings/doors_ui.hpp"
#include "client/shellboard/figures.hpp"
#include "sim/core/utf8.hpp"

namespace client::shellboard {

namespace {

using painter::Across;
using painter::Dash;
using painter::Down;
using painter::Stroke;

constexpr Dash dashes{5, 4};
constexpr Rgba problem_red{255, 110, 110, 255};

// Maps shell coordinates to the screen: x runs in metres from the base towards the nose, y upwards
// from the axis. ViewFrame in place.cpp has the same formulas, and the two must agree or the
// callouts miss the painted round.
struct Map {
  View view;
  Point at(double x, double y) const {
    // Screen y grows downwards, hence the minus. With origin (100, 200) and scale 1000, the point
    // (0.05, 0.02) lands on (150, 180).
    return {static_cast<float>(view.origin.x + x * view.scale), static_cast<float>(view.origin.y - y * view.scale)};
  }
  float len(double m) const { return static_cast<float>(m * view.scale); }
};

Rect rect_of(const Map& m, double x0, double x1, double half) {
  // Minimum and maximum keep the rectangle upright when a caller gives the stations in falling
  // order, as the tint of an overlong case does.
  const Point a = m.at(x0, half), b = m.at(x1, -half);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void dashed_line(Painter& p, Point a, Point b, Rgba colour, float width = 1) {
  const Point pts[2] = {a, b};
  p.dashed(pts, false, {width, colour}, dashes);
}

std::vector<Point> outline_points(const Map& m, const Drawing& d) {
  std::vector<Point> out;
  out.reserve(d.outline.size());
  for (const auto& [x, y] : d.outline) out.push_back(m.at(x, y));
  return out;
}

// The polygon of the nose between two stations, upper side then lower back.
std::vector<Point> nose_part(const Map& m, const sim::ShellDesign& s, double from, double to, int steps) {
  // Gives 2 * (steps + 1) points, so 18 for 8 steps. Both loops visit the end station, and at a
  // tip of radius zero its two points coincide. steps is a divisor and must be at least 1.
  std::vector<Point> out;
  for (int i = 0; i <= steps; ++i) {
    const double x = from + i * (to - from) / steps;
    out.push_back(m.at(x, radius_at(s, x)));
  }
  for (int i = steps; i >= 0; --i) {
    const double x = from + i * (to - from) / steps;
    out.push_back(m.at(x, -radius_at(s, x)));
  }
  return out;
}

// Chooses by the position of the alternative in the variant: 0 falls to the grey default, then
// come impact, delay, time and proximity. place.cpp indexes its fuse names in the same order, so
// reordering the variant would change both without a compile error.
Rgba fuse_colour(const sim::Fuse& fuse) {
  switch (fuse.value.index()) {
    case 1: return {255, 80, 70, 255};
    case 2: return {255, 190, 60, 255};
    case 3: return {225, 235, 245, 255};
    case 4: return {110, 225, 140, 255};
    default: return {112, 120, 132, 255};
  }
}

// Two arcs ahead of the tip, each of nine points from -0.8 to 0.8 radians; i = 4 lies straight
// ahead. The radii are screen points, so the mark does not grow with the scale.
void proximity_waves(Painter& p, Point tip, Rgba colour) {
  for (const float radius : {8.0f, 16.0f}) {
    Point arc[9];
    for (int i = 0; i < 9; ++i) {
      const float a = (i / 8.0f - 0.5f) * 1.6f;
      arc[i] = {tip.x + radius * std::cos(a), tip.y + radius * std::sin(a)};
    }
    p.polyline(arc, false, {1.2f, colour});
  }
}

// part_of turns a problem's path, batch and rule into an anchor as seen from the drawn shell; a
// problem for which it yields nothing is skipped. An absent batch goes in as false with index 0,
// which keeps it distinct from batch 0.
bool has_problem(std::span<const ammo::Issue> problems, const Path& drawn, const Anchor& anchor) {
  for (const ammo::Issue& i : problems) {
    const sim::Problem& pr = i.problem;
    const auto a = part_of(pr.path, pr.batch.has_value(), pr.batch.value_or(0), static_cast<std::uint8_t>(pr.rule), drawn);
    if (a && *a == anchor) return true;
  }
  return false;
}

// The packed copies of one batch's sub-munition inside its payload block.
std::size_t paint_packing(Painter& p, const Map& m, const Drawing& d, const Block& block, bool trouble) {
  // std::get throws for a body that is not a carrier, so this may be called only for a carrier's
  // payload block.
  const auto& batches = std::get<sim::Body::Carrier>(d.design.body.value).batches;
  if (block.batch >= batches.size()) return 0;
  const sim::Batch& batch = batches[block.batch];
  const sim::ShellDesign& sub = batch.shell;
  const sim::Derived sub_der = sub.derive();
  const float s = m.view.scale;
  const float a = static_cast<float>(sub.caliber) * s, b = static_cast<float>(sub_der.length) * s;
  const std::uint64_t wanted = std::uint64_t{batch.count} * (batch.mirrored ? 2 : 1);
  const Rect r = rect_of(m, block.from, block.to, block.radius);
  const Packing pk = pack(r.height(), r.width(), a, b, wanted);
  if (pk.shown == 0) return 0;
  const Setting standard = Setting::standard(sub.caliber);
  // Built once and reused for each copy, with the sub-munition's own standard gun. It comes after
  // the pk.shown test so that a block with no room for a copy skips this work.
  const std::optional<Drawing> copy = Drawing::build(sub, {}, standard.gun.caliber, standard.gun.breech_length);
  if (!copy) return 0;
  const float f = pk.factor;
  // These pitches must equal those in pack, which counted the rows and columns with them. Larger
  // ones here would push copies out of the block.
  const float pc = 1.08f * a * f, pa = 1.04f * b * f;
  const std::size_t rows = std::max<std::size_t>(pk.rows, 1);
  // The columns really filled, rounded up: 10 copies at 4 to a column need 3. pk.columns can be
  // larger, and centring on it would leave the group off to the left.
  const std::size_t columns = (pk.shown + rows - 1) / rows;
  const float start = r.x0 + (r.width() - columns * pa) / 2;
  const float cy = r.centre().y;
  const float size = a * f;
  const Rgba flat = trouble ? Rgba{216, 93, 93, 255} : [&] {
    switch (sub.body.value.index()) {
      case 0: return Rgba{216, 182, 59, 255};
      case 1: return Rgba{216, 119, 34, 255};
      case 2: return Rgba{68, 187, 216, 255};
      default: return Rgba{170, 93, 216, 255};
    }
  }();
  // A small copy is its outline in one colour: every copy goes into one mesh.
  std::vector<Point> vertices;
  std::vector<std::uint32_t> indices;
  for (std::size_t k = 0; k < pk.shown; ++k) {
    const std::size_t column = k / rows;
    // The last column may be short and is centred on its own count: of 10 copies in 4 rows it
    // holds 10 - 2 * 4 = 2.
    const std::size_t in_column = column + 1 < columns ? rows : pk.shown - column * rows;
    const std::size_t i = k % rows;
    const float base = start + column * pa + (pa - b * f) / 2;
    const float y = cy - in_column * pc / 2 + (i + 0.5f) * pc;
    const Map cm{View{{base, y}, s * f}};
    // size is the same throughout the loop, so either all copies go into the mesh or none do.
    if (size < 7) {
      const auto first = static_cast<std::uint32_t>(vertices.size());
      for (const auto& [x, yy] : copy->outline) vertices.push_back(cm.at(x, yy));
      // A fan of triangles around the first outline point, n - 2 of them for n points. It covers
      // the shape correctly only while the outline is convex, which fill_convex below needs as
      // well.
      for (std::uint32_t v = 1; v + 1 < copy->outline.size(); ++v) {
        indices.push_back(first);
        indices.push_back(first + v);
        indices.push_back(first + v + 1);
      }
      continue;
    }
    const std::vector<Point> outline = outline_points(cm, *copy);
    p.fill_convex(outline, {112, 120, 132, 255});
    if (copy->cavity) {
      for (const Block& cb : copy->blocks) {
        if (!(cb.from < cb.to)) continue;
        Rgba c{32, 32, 32, 255};
        switch (cb.kind) {
          case Block::Kind::Filler: c = {255, 140, 40, 255}; break;
          case Block::Kind::Charge: c = {191, 105, 30, 255}; break;
          case Block::Kind::Payload: c = {120, 66, 153, 255}; break;
          case Block::Kind::Expeller: c = {255, 140, 40, 255}; break;
          default: break;
        }
        // A block may reach past the cavity, so it is cut at the cavity's end. Passing the copy's
        // view keeps the wall gap at 0.6 points on the shrunken copy too.
        p.fill_concave(inside(cm.view, copy->design, cb.from, std::min(cb.to, copy->cavity->to), cb.radius), c);
      }
    }
    if (copy->liner) {
      const Point tri[3] = {cm.at(copy->liner->base, copy->liner->radius), cm.at(copy->liner->base, -copy->liner->radius),
                            cm.at(copy->liner->apex, 0)};
      p.fill_convex(tri, {107, 64, 36, 128});
      p.polyline(tri, true, {1, {214, 128, 72, 255}});
    }
    if (copy->fuse.kind == FuseMark::Kind::Tip) {
      p.fill_convex(nose_part(cm, copy->design, copy->fuse.from, copy->derived.length, 4), {255, 80, 70, 255});
    } else if (copy->fuse.kind == FuseMark::Kind::Chamber) {
      p.fill_concave(inside(cm.view, copy->design, copy->fuse.from, copy->fuse.to, copy->fuse.radius), {255, 80, 70, 255});
    }
    p.polyline(outline, true, trouble ? Stroke{1.5f, problem_red} : Stroke{0.8f, {185, 185, 185, 255}});
  }
  if (!indices.empty()) p.fill_mesh(vertices, indices, flat);
  return pk.shown;
}

}  // namespace

// Sweeps 45 degree stripes from left to right, starting a full height left of the rectangle,
// because a stripe beginning there still reaches the upper left corner. In a rectangle 20 wide and
// 10 high with x0 = 0, the stripe from x = -5 has lo = 0.5 and hi = 1, so just its upper half is
// drawn.
void hatch(Painter& p, const Rect& rect, Rgba colour, float spacing) {
  const float h = rect.height();
  // The negated comparisons also turn away NaN. A spacing of zero would never end the loop, and h
  // is a divisor.
  if (!(h > 0) || !(spacing > 0) || !(rect.width() > 0)) return;
  for (float x = rect.x0 - h; x < rect.x1; x += spacing) {
    // The stripe from (x, bottom) to (x + h, top), cut at the sides.
    const float lo = std::max(0.0f, (rect.x0 - x) / h), hi = std::min(1.0f, (rect.x1 - x) / h);
    if (!(lo < hi)) continue;
    p.line({x + lo * h, rect.y1 - lo * h}, {x + hi * h, rect.y1 - hi * h}, {1, colour});
  }
}

// Samples radius_at at evenly spaced stations, so a curved nose becomes ten straight pieces.
// paint_drawing splits the result at index 11 to stroke the two walls apart, so the number and
// order of the points must not change alone.
std::vector<Point> inside(View view, const sim::ShellDesign& shell, double from, double to, double cap) {
  const double s = std::max<double>(view.scale, 1e-6);
  double xs[11], rs[11];
  for (int k = 0; k <= 10; ++k) {
    xs[k] = from + k * (to - from) / 10.0;
    // The gap becomes metres here: at scale 1000 a radius of 0.05 gives 0.0494. Near a sharp tip
    // the difference would turn negative and the two walls would cross, hence the zero floor.
    rs[k] = std::min(cap, std::max(radius_at(shell, xs[k]) - 0.6 / s, 0.0));
  }
  std::vector<Point> out;
  out.reserve(22);
  for (int k = 0; k <= 10; ++k)
    out.push_back({static_cast<float>(view.origin.x + s * xs[k]), static_cast<float>(view.origin.y - s * rs[k])});
  for (int k = 10; k >= 0; --k)
    out.push_back({static_cast<float>(view.origin.x + s * xs[k]), static_cast<float>(view.origin.y + s * rs[k])});
  return out;
}

void arrow(Painter& p, Point tip, Point direction, Rgba colour) {
  const float len = std::hypot(direction.x, direction.y);
  if (!(len >= 1e-6f)) return;
  // u points along the direction and n across it. With tip (100, 50) and direction (2, 0) the back
  // corners are (93, 53) and (93, 47).
  const Point u{direction.x / len, direction.y / len}, n{-u.y, u.x};
  const Point tri[3] = {tip, {tip.x - 7 * u.x + 3 * n.x, tip.y - 7 * u.y + 3 * n.y},
                        {tip.x - 7 * u.x - 3 * n.x, tip.y - 7 * u.y - 3 * n.y}};
  p.fill_convex(tri, colour);
}

std::string capitalised(std::string_view text) {
  const auto first = sim::utf8::next_code_point(text, 0);
  if (!first) return doors_ui::capital(text);
  // Unicode's full upper case of the characters whose upper case is several.
  std::string_view many;
  switch (first->first) {
    case U'ß': many = "SS"; break;
    case U'ŉ': many = "ʼN"; break;
    case U'ﬀ': many = "FF"; break;
    case U'ﬁ': many = "FI"; break;
    case U'ﬂ': many = "FL"; break;
    case U'ﬃ': many = "FFI"; break;
    case U'ﬄ': many = "FFL"; break;
    case U'ﬅ':
    case U'ﬆ': many = "ST"; break;
    default: return doors_ui::capital(text);
  }
  // first->second is the offset just after the first character, so "ßa" becomes "SSa".
  return std::string(many) + std::string(text.substr(first->second));
}

// Shrinks the copy by 7 percent a time until the grid holds the wanted number or one more step
// would make it thinner than 3 points. For a 100 by 100 block, a 20 by 50 copy and 10 wanted,
// factor 1 gives 4 x 1, 0.93 gives 4 x 2, and 0.8649 gives 5 x 2 and stops.
Packing pack(float across, float along, float copy_across, float copy_along, std::uint64_t wanted) {
  Packing out;
  float f = 1;
  for (;;) {
    const float pc = 1.08f * copy_across * f, pa = 1.04f * copy_along * f;
    out.rows = pc > 0 ? static_cast<std::size_t>(std::max(0.0f, std::floor(across / pc))) : 0;
    out.columns = pa > 0 ? static_cast<std::size_t>(std::max(0.0f, std::floor(along / pa))) : 0;
    // Written as a negation so that a NaN size ends the loop. A copy that starts below 3 points is
    // not shrunk, just counted as it is.
    if (out.rows * out.columns >= wanted || !(copy_across * f * 0.93f >= 3)) break;
    f *= 0.93f;
  }
  out.factor = f;
  out.shown = static_cast<std::size_t>(std::min<std::uint64_t>({wanted, out.rows * out.columns, 1500}));
  return out;
}

Painted paint_drawing(Painter& p, const Drawing& d, const Screen& screen,
                      std::span<const ammo::Issue> problems) {
  Painted painted;
  const Map m{View{screen.origin, screen.scale}};
  const sim::ShellDesign& s = d.design;
  const double dc = s.caliber, L = d.derived.length;
  const Rgba grey{105, 105, 105, 255};

  // 1. Breech.
  if (d.breech) {
    const Breech& b = *d.breech;
    const Rect block = rect_of(m, b.face, b.chamber, b.rim + dc / 4);
    p.fill_rect({block.x0, block.y0}, {block.x1, block.y1}, 2, {40, 40, 40, 255});
    hatch(p, block, {58, 58, 58, 255}, 7);
    if (block.width() > 44) p.text(block.centre(), {Across::Centre, Down::Centre}, 11, {120, 120, 120, 255}, "breech");
    for (const double side : {1.0, -1.0}) {
      dashed_line(p, m.at(b.chamber, side * b.rim), m.at(-0.12 * dc, side * b.rim), grey);
      dashed_line(p, m.at(-0.12 * dc, side * b.rim), m.at(0, side * b.bore), grey);
      const float y = m.at(0, side * b.bore).y - static_cast<float>(side) * 1.5f;
      dashed_line(p, {m.at(0, 0).x, y}, {screen.text_right - 4, y}, grey);
    }
  }
  // 2. The carrier's room.
  if (d.parent) {
    Rect room = rect_of(m, 0, d.parent->cavity_length, d.parent->cavity_diameter / 2);
    room = {room.x0 - 1.5f, room.y0 - 1.5f, room.x1 + 1.5f, room.y1 + 1.5f};
    const Point corners[4] = {{room.x0, room.y0}, {room.x1, room.y0}, {room.x1, room.y1}, {room.x0, room.y1}};
    for (int i = 0; i < 4; ++i) dashed_line(p, corners[i], corners[(i + 1) % 4], grey);
  }
  // 3. Cartridge case.
  if (d.case_) {
    // e is the length of the shoulder, a quarter calibre but at most half the case. A case of 0.03
    // with a calibre of 0.1 gets 0.015, so the corners stay in order.
    const double lc = d.case_->length, h = d.case_->half_width, e = std::min(dc / 4, lc / 2);
    const Point shape[6] = {m.at(-lc, h), m.at(-e, h), m.at(0, 0.48 * dc), m.at(0, -0.48 * dc), m.at(-e, -h), m.at(-lc, -h)};
    p.fill_convex(shape, {96, 77, 35, 255});
    p.polyline(shape, true, {1.2f, {176, 140, 64, 255}});
    const Rect grains = rect_of(m, -lc + 0.06 * dc, -e / 2, 0.8 * h);
    if (grains.width() > 4) {
      // The grains' centres lie inside the rectangle by construction.
      const float pitch = std::max(grains.height() / 9, 4.0f);
      int row = 0;
      for (float y = grains.y0 + pitch / 2; y < grains.y1; y += pitch, ++row)
        for (float x = grains.x0 + (row % 2 ? pitch / 2 : 0); x < grains.x1; x += pitch)
          p.disc({x, y}, 1.1f, {167, 133, 60, 255});
    }
    const Rect rim = rect_of(m, -lc, -lc + 0.06 * dc, 1.07 * h);
    p.fill_rect({rim.x0, rim.y0}, {rim.x1, rim.y1}, 0, {176, 140, 64, 255});
    // The chamber station is negative, so -chamber is the room for the charge. With a calibre of
    // 0.1, 3 calibres of charge and the chamber at -0.25, 0.3 exceeds 0.25 and the overhang is
    // tinted red. The 1e-9 keeps rounding from tinting an exact fit.
    if (d.breech && dc * s.charge_calibres > -d.breech->chamber + 1e-9) {
      const Rect out = rect_of(m, d.breech->chamber, -lc, 1.07 * h);
      p.fill_rect({out.x0, out.y0}, {out.x1, out.y1}, 0, {115, 50, 50, 115});
    }
  }
  // 4. Body.
  const std::vector<Point> outline = outline_points(m, d);
  p.fill_convex(outline, {112, 120, 132, 255});
  // 5. Cap.
  if (s.nose == sim::Nose::Capped) {
    const std::vector<Point> cap = nose_part(m, s, L - 0.45 * dc, L, 8);
    p.fill_convex(cap, {84, 90, 99, 255});
    Rect box{cap[0].x, cap[0].y, cap[0].x, cap[0].y};
    for (const Point& c : cap) {
      box.x0 = std::min(box.x0, c.x), box.y0 = std::min(box.y0, c.y);
      box.x1 = std::max(box.x1, c.x), box.y1 = std::max(box.y1, c.y);
    }
    hatch(p, box, {140, 150, 165, 255}, 5);
  }
  // 6. Driving band.
  if (d.path.empty() && s.nose != sim::Nose::Ball && L > 0.6 * dc) {
    const Rect band = rect_of(m, 0.12 * dc, 0.24 * dc, dc / 2);
    p.fill_rect({band.x0, band.y0}, {band.x1, band.y1}, 0, {161, 96, 54, 191});
  }
  // 7. Cavity.
  if (d.cavity) {
    const Span& c = *d.cavity;
    p.fill_concave(inside(m.view, s, c.from, c.to, c.radius), {30, 30, 30, 255});
    for (const Block& b : d.blocks) {
      if (!(b.from < b.to)) continue;
      const Rect r = rect_of(m, b.from, b.to, b.radius);
      // Follows the inner wall and stops at the cavity's end. As a lambda it is sampled only for
      // the kinds that are not drawn as the plain rectangle r.
      const auto in = [&] { return inside(m.view, s, b.from, std::min(b.to, c.to), b.radius); };
      switch (b.kind) {
        case Block::Kind::Filler: p.fill_concave(in(), {255, 140, 40, 255}); break;
        case Block::Kind::Charge: p.fill_concave(in(), {191, 105, 30, 255}); break;
        case Block::Kind::Standoff: p.fill_concave(in(), {30, 30, 30, 255}); break;
        case Block::Kind::Payload:
          painted.copies += paint_packing(p, m, d, b, has_problem(problems, d.path, {Anchor::Kind::Batch, b.batch}));
          p.rect({r.x0, r.y0}, {r.x1, r.y1}, 0, {1, {80, 80, 80, 255}});
          break;
        case Block::Kind::Expeller: p.fill_rect({r.x0, r.y0}, {r.x1, r.y1}, 0, {255, 140, 40, 255}); break;
        case Block::Kind::Empty: hatch(p, r, {70, 70, 70, 255}, 6); break;
        // Left to the loop below, so that no later block paints over the warning.
        case Block::Kind::Overflow: break;
      }
    }
    for (const Block& b : d.blocks) {
      if (b.kind != Block::Kind::Overflow || !(b.from < b.to)) continue;
      const Rect r = rect_of(m, b.from, b.to, b.radius);
      p.fill_rect({r.x0, r.y0}, {r.x1, r.y1}, 0, {89, 39, 39, 89});
      hatch(p, r, problem_red, 5);
      p.rect({r.x0, r.y0}, {r.x1, r.y1}, 0, {1.5f, problem_red});
    }
    if (d.liner) {
      const Point tri[3] = {m.at(d.liner->base, d.liner->radius), m.at(d.liner->base, -d.liner->radius),
                            m.at(d.liner->apex, 0)};
      p.fill_convex(tri, {96, 58, 32, 115});
      p.polyline(tri, true, {2, {214, 128, 72, 255}});
    }
    // Compares path and rule directly and not through has_problem, because only the two thickness
    // rules may redden the wall.
    const bool wall_problem = std::ranges::any_of(problems, [&](const ammo::Issue& i) {
      return std::ranges::equal(i.problem.path, d.path) &&
             (i.problem.rule == sim::Rule::WallTooThin || i.problem.rule == sim::Rule::WallTooThick);
    });
    const Stroke wall = wall_problem ? Stroke{2, problem_red} : Stroke{1, {190, 190, 190, 255}};
    const std::vector<Point> edge = inside(m.view, s, c.from, c.to, c.radius);
    // Two open lines, so that no stroke closes the cavity at its ends.
    p.polyline(std::span(edge).first(11), false, wall);
    p.polyline(std::span(edge).subspan(11), false, wall);
    if (d.wall_limit)
      for (const double side : {1.0, -1.0})
        dashed_line(p, m.at(c.from, side * *d.wall_limit), m.at(c.to, side * *d.wall_limit), {95, 95, 95, 255});
  }
  // 8. Fuse.
  if (d.fuse.kind != FuseMark::Kind::None) {
    const Rgba c = has_problem(problems, d.path, {Anchor::Kind::Fuse}) ? problem_red : fuse_colour(s.fuse);
    const bool proximity = std::holds_alternative<sim::Fuse::Proximity>(s.fuse.value);
    if (d.fuse.kind == FuseMark::Kind::Chamber) {
      const std::vector<Point> fz = inside(m.view, s, d.fuse.from, d.fuse.to, d.fuse.radius);
      p.fill_concave(fz, {25, 25, 25, 255});
      p.polyline(fz, true, {1, c});
      if (d.cavity && d.fuse.to > d.cavity->to + 1e-9) {
        const Rect r = rect_of(m, d.cavity->to, d.fuse.to, d.fuse.radius);
        p.fill_rect({r.x0, r.y0}, {r.x1, r.y1}, 0, {89, 39, 39, 89});
        hatch(p, r, problem_red, 5);
      }
      if (d.fuse.place == FuseMark::Place::Nose && proximity) proximity_waves(p, m.at(L, 0), c);
    } else {
      const std::vector<Point> tip = nose_part(m, s, d.fuse.from, L, 8);
      p.fill_convex(tip, {25, 25, 25, 255});
      p.polyline(tip, true, {1, c});
      if (proximity) proximity_waves(p, m.at(L, 0), c);
    }
  }
  // 9. Outline.
  p.polyline(outline, true, {1.5f, {205, 205, 205, 255}});
  return painted;
}

void paint_bore_text(Painter& p, const Drawing& d, const Screen& screen, const Setting& setting) {
  if (!d.breech) return;
  const Map m{View{screen.origin, screen.scale}};
  const Point at{screen.text_right - 6, m.at(0, -d.breech->bore).y + 3.0f};
  const std::string text = "bore: " + setting.name;
  const Point size = p.text_size(10.5f, text);
  p.fill_rect({at.x - size.x - 2, at.y - 1}, {at.x + 2, at.y + size.y + 1}, 2, canvas_fill);
  p.text(at, {Across::Right, Down::Top}, 10.5f, {115, 115, 115, 255}, text);
}

void paint_lines(Painter& p, const Screen& screen) {
  for (const Line& l : screen.lines) {
    const Rgba c = l.faint ? Rgba{88, 88, 88, 140} : Rgba{188, 188, 188, 204};
    if (l.dashed) {
      dashed_line(p, l.from, l.to, c);
    } else {
      p.line(l.from, l.to, {1, c});
    }
    if (l.arrows) {
      // Each head points away from the other end. For a line of zero length both directions are
      // zero and arrow draws nothing.
      arrow(p, l.from, {l.from.x - l.to.x, l.from.y - l.to.y}, c);
      arrow(p, l.to, {l.to.x - l.from.x, l.to.y - l.from.y}, c);
    }
  }
}

void paint_roses(Painter& p, const Screen& screen) {
  constexpr double rad = std::numbers::pi / 180.0;
  for (const Rose& r : screen.roses) {
    const Point c = r.centre;
    const float R = r.radius;
    // roses in place.cpp gives a throw handle to the selected batch only, so that handle marks the
    // selected rose here. Changing who gets it changes the ring, the ticks and the caption.
    const bool large = std::ranges::any_of(screen.handles, [&](const Handle& h) {
      return h.value.kind == Value::Kind::Throw && h.value.batch == r.batch;
    });
    // 1. Ring.
    if (large) {
      p.circle(c, R, {1, {110, 110, 110, 255}});
      for (int t = 0; t < 12; ++t) {
        const double a = t * 30 * rad;
        const float len = t % 3 == 0 ? 7.0f : 4.0f;
        const Point u{static_cast<float>(std::cos(a)), static_cast<float>(-std::sin(a))};
        p.line({c.x + u.x * R, c.y + u.y * R}, {c.x + u.x * (R - len), c.y + u.y * (R - len)}, {1, {95, 95, 95, 255}});
      }
    } else {
      p.circle(c, R, {1, {80, 80, 80, 255}});
    }
    // 2. Leader.
    dashed_line(p, r.foot, c, {90, 90, 90, 255});
    // 3. Fans.
    const bool mirror = r.mirrored && std::fabs(r.direction) >= 0.5 && std::fabs(r.direction) <= 179.5;
    for (const bool image : {false, true}) {
      // mirror is false within half a degree of 0 and 180, where the image would nearly coincide
      // with the real fan.
      if (image && !mirror) continue;
      const double dir = image ? -r.direction : r.direction;
      const Rgba fill = image ? Rgba{18, 10, 23, 23} : Rgba{36, 20, 46, 46};
      const float fr = 0.85f * R;
      if (r.spread >= 359) {
        p.disc(c, fr, fill);
      } else if (r.spread > 0.5) {
        std::vector<Point> fan{c};
        for (int j = 0; j <= 24; ++j) {
          // 25 rim points centred on dir: direction 40 and spread 60 run from 10 to 70 degrees in
          // steps of 2.5.
          const double a = (dir - r.spread / 2 + j * r.spread / 24) * rad;
          fan.push_back({c.x + fr * static_cast<float>(std::cos(a)), c.y - fr * static_cast<float>(std::sin(a))});
        }
        // A fan wider than 180 degrees is not convex, so fill_convex would not do.
        p.fill_concave(fan, fill);
        p.polyline(fan, false, {1, {100, 55, 128, 128}});
      }
    }
    const float reach = std::hypot(r.tip.x - c.x, r.tip.y - c.y);
    // 4. Mirror arrow.
    if (mirror) {
      const double a = -r.direction * rad;
      const Point end{c.x + reach * static_cast<float>(std::cos(a)), c.y - reach * static_cast<float>(std::sin(a))};
      const Rgba mc{120, 66, 153, 153};
      dashed_line(p, c, end, mc, 2);
      arrow(p, end, {end.x - c.x, end.y - c.y}, mc);
    }
    // 5. Speed arrow.
    const Rgba violet{200, 110, 255, 255};
    p.line(c, r.tip, {2.5f, violet});
    arrow(p, r.tip, {r.tip.x - c.x, r.tip.y - c.y}, violet);
    p.disc(c, 3, violet);
    // 6. The line of flight.
    dashed_line(p, {c.x - R, c.y}, {c.x + R, c.y}, {70, 70, 70, 255});
    // 7. Caption.
    p.text({c.x - R, c.y + R + 2}, {Across::Left, Down::Top}, 10, {110, 110, 110, 255},
           large ? "flight →" : "click to work on it");
  }
}

void paint_labels(Painter& p, const Screen& screen) {
  for (const Label& l : screen.labels) {
    const std::uint8_t t = l.fixed ? 160 : 235;
    const Rgba text{t, t, t, 255};
    p.fill_rect({l.rect.x0, l.rect.y0}, {l.rect.x1, l.rect.y1}, 3, {0, 0, 0, 210});
    // Notes get no frame. A value's frame is fainter than that of the other kinds: at t = 235 it
    // is grey 82 with alpha 89.
    if (l.key.kind != Key::Kind::Note) {
      const bool value = l.key.kind == Key::Kind::Value;
      const auto g = static_cast<std::uint8_t>(std::lround(t * (value ? 0.35 : 0.7)));
      p.rect({l.rect.x0, l.rect.y0}, {l.rect.x1, l.rect.y1}, 3,
             {1, {g, g, g, static_cast<std::uint8_t>(value ? 89 : 179)}});
    }
    p.text(l.rect.centre(), {Across::Centre, Down::Centre}, 13, text, l.text);
  }
}

void paint_handles(Painter& p, const Screen& screen, const std::optional<Value>& dragged,
                   const std::optional<Value>& hovered, bool bound_root) {
  for (const Handle& h : screen.handles) {
    const bool hot = (dragged && *dragged == h.value) || (hovered && *hovered == h.value);
    // place gives rose handles a radius of 14 and the others 9, so this test picks the rose
    // handles: 6.5 points, or 8 when hot, against 4.5 and 6.
    const float radius = h.radius > 9 ? (hot ? 8.0f : 6.5f) : (hot ? 6.0f : 4.5f);
    p.disc(h.at, radius, hot ? Rgba{255, 255, 255, 255} : Rgba{30, 30, 30, 255});
    const bool held = bound_root && h.value.kind == Value::Kind::Calibre;
    p.circle(h.at, radius, {1.5f, held ? Rgba{235, 190, 90, 255} : Rgba{255, 255, 255, 255}});
  }
}

}  // namespace client::shellboard
