#include "sim/design/traverse.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/result.hpp"
#include "sim/core/angles.hpp"

namespace sim {

namespace {

using std::numbers::pi;

// lo and hi as given; a NaN value comes out as lo.
double clamp_to(double v, double lo, double hi) { return geom::min_num(geom::max_num(v, lo), hi); }

}  // namespace

// ---- Traverse ------------------------------------------------------------------

namespace {

// The offset from the centre at which an angle lies on the arc, or the nearer
// end when it lies off it (a tie goes to the counter-clockwise end).
double in_arc_offset(const Traverse& t, double x) {
  const double b = mount::wrap(x - t.centre);
  if (t.full_circle) return b;
  const double lo = -t.room_neg;
  const double hi = t.room_pos;
  for (const double candidate : {b, b + two_pi, b - two_pi})
    if (candidate >= lo && candidate <= hi) return candidate;
  return std::fabs(mount::wrap(b - lo)) >= std::fabs(mount::wrap(b - hi)) ? hi : lo;
}

void check_arc(const Traverse& t) {
  if (t.room_pos < -t.room_neg) panic("a traverse whose counter-clockwise room lies below its clockwise end");
}

}  // namespace

double Traverse::clamp(double angle) const { return centre + in_arc_offset(*this, angle); }

bool Traverse::contains(double angle) const {
  if (full_circle) return true;
  return std::fabs(mount::wrap(centre + in_arc_offset(*this, angle) - angle)) < 1e-9;
}

double Traverse::step(double current, double target, double max_step) const {
  check_arc(*this);
  const double s = max_step > 0.0 ? max_step : 0.0;
  if (full_circle) return current + clamp_to(mount::wrap(target - current), -s, s);
  const double o = in_arc_offset(*this, target);
  const double c = clamp_to(current - centre, -room_neg, room_pos);
  return centre + c + clamp_to(o - c, -s, s);
}

std::pair<double, double> Traverse::drive(double angle, double velocity, double target, double top_speed,
                                          double accel, double dt) const {
  check_arc(*this);
  if (!(dt > 0.0) || top_speed <= 0.0 || accel <= 0.0) return {angle, 0.0};
  const double lo = -room_neg;
  const double hi = room_pos;
  double c;
  double o;
  if (full_circle) {
    c = angle - centre;
    o = c + mount::wrap(target - angle);
  } else {
    c = clamp_to(angle - centre, lo, hi);
    o = in_arc_offset(*this, target);
  }
  const double l = accel * dt;
  const double e = o - c;
  // The speed from which braking at 0.8 of the acceleration stops on the target.
  const double braking = std::sqrt(std::fabs(e) * accel * 1.6);
  const double wanted = geom::min_num(braking, top_speed) * (std::signbit(e) ? -1.0 : 1.0);
  double u = velocity + clamp_to(wanted - velocity, -l, l);
  double next = c + dt * u;
  if ((o - next) * e <= 0.0 && std::fabs(u) <= 4.0 * l + 1e-12) {
    u = 0.0;
    next = o;
  }
  if (!full_circle) {
    if (next <= lo) {
      next = lo;
      u = geom::max_num(u, 0.0);
    } else if (next >= hi) {
      next = hi;
      u = geom::min_num(u, 0.0);
    }
  }
  return {centre + next, u};
}

// ---- Rotors and the sweep ----------------------------------------------------------

namespace {

using geom::signed_area;

double farthest_corner(std::span<const Vec2> quad) {
  double far = 0.0;
  for (const Vec2 c : quad) far = geom::max_num(far, geom::length(c));
  return far;
}

// max_num of two numbers known not to be NaN: the same value, signed zeros
// included, in one instruction.
constexpr double larger(double a, double b) { return b > a ? b : a; }

// The distance between two boxes; 0 when they overlap. Scaled so that boxes
// far apart give a finite distance rather than overflowing to infinity.
double box_distance(Vec2 a_lo, Vec2 a_hi, Vec2 b_lo, Vec2 b_hi) {
  const double dx = geom::max_num(geom::max_num(a_lo.x - b_hi.x, b_lo.x - a_hi.x), 0.0);
  const double dy = geom::max_num(geom::max_num(a_lo.y - b_hi.y, b_lo.y - a_hi.y), 0.0);
  const double m = geom::max_num(dx, dy);
  if (m == 0.0 || std::isinf(m)) return m;
  const double sx = dx / m;
  const double sy = dy / m;
  return m * std::sqrt(sx * sx + sy * sy);
}

// The outline's extent along the axis, as the separation test takes it. The
// bounds start as infinities and take only a value that compares past them,
// so they are never NaN: min_num and max_num would pick the same.
std::pair<double, double> extent(std::span<const Vec2> outline, Vec2 axis) {
  double lo = inf, hi = -inf;
  const auto take = [&](Vec2 c) {
    const double p = c.x * axis.x + c.y * axis.y;
    lo = p < lo ? p : lo;
    hi = p > hi ? p : hi;
  };
  if (outline.size() == 4) {
    // Quads, the common case, without the loop.
    take(outline[0]);
    take(outline[1]);
    take(outline[2]);
    take(outline[3]);
  } else {
    for (const Vec2 c : outline) take(c);
  }
  return {lo, hi};
}

// geom::convex_separation(a, b) with each outline's own axes and extents
// worked beforehand: the same sums in the same order, so the same value.
// (`best` starts at minus infinity and never becomes NaN either.)
double separation(std::span<const Vec2> a, const SweepAxes& a_axes, std::span<const Vec2> b, const SweepAxes& b_axes) {
  double best = -inf;
  for (std::size_t i = 0; i < a_axes.count; ++i) {
    const auto [lo, hi] = extent(b, a_axes.axis[i]);
    const double v = geom::max_num(a_axes.lo[i] - hi, lo - a_axes.hi[i]);
    best = v > best ? v : best;
  }
  for (std::size_t i = 0; i < b_axes.count; ++i) {
    const auto [lo, hi] = extent(a, b_axes.axis[i]);
    const double v = geom::max_num(lo - b_axes.hi[i], b_axes.lo[i] - hi);
    best = v > best ? v : best;
  }
  return std::isfinite(best) ? best : 0.0;
}

}  // namespace

Rotor Rotor::make(const geom::Box& quad, std::span<const bool> trim) {
  Rotor r;
  r.quad = quad;
  const double o = signed_area(quad) >= 0.0 ? 1.0 : -1.0;
  for (std::size_t i = 4; i < trim.size(); ++i)
    if (trim[i]) panic("a rotor quad has four edges; an edge past the fourth was asked to be trimmed");
  std::vector<Vec2> poly(quad.begin(), quad.end());
  bool gone = false;
  for (std::size_t i = 0; i < 4 && i < trim.size() && !gone; ++i) {
    if (!trim[i]) continue;
    const Vec2 e = quad[i];
    const Vec2 f = quad[(i + 1) % 4];
    const double len = geom::length(f - e);
    if (len < 1e-12) continue;
    const Vec2 n = (f - e) * (1.0 / len);
    // 0.5 mm less the point's depth inside the edge's line: at most 0 is kept.
    const auto level = [&](Vec2 j) { return o * (n.y * (j.x - e.x) - n.x * (j.y - e.y)) + 0.0005; };
    std::vector<Vec2> kept;
    kept.reserve(poly.size() + 2);
    for (std::size_t k = 0; k < poly.size(); ++k) {
      const Vec2 j = poly[k];
      const Vec2 next = poly[(k + 1) % poly.size()];
      const double lj = level(j);
      const double lk = level(next);
      if (lj <= 0.0) kept.push_back(j);
      if (lj != lk && ((lj < 0.0) != (lk < 0.0))) kept.push_back(j + (next - j) * (lj / (lj - lk)));
    }
    poly = std::move(kept);
    if (poly.size() < 3) gone = true;
  }
  if (!gone && std::fabs(signed_area(poly)) > 1e-12) r.inner = std::move(poly);
  r.near = geom::point_convex_distance(Vec2{}, quad);
  r.far = farthest_corner(quad);
  return r;
}

Rotor Rotor::whole(const geom::Box& quad) {
  constexpr std::array<bool, 4> all{true, true, true, true};
  return make(quad, all);
}

bool SweepAxes::of(std::span<const Vec2> outline) {
  count = 0;
  const std::size_t n = outline.size();
  if (n > most) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 e = outline[i + 1 == n ? 0 : i + 1] - outline[i];
    const double l = std::sqrt(e.x * e.x + e.y * e.y);
    if (l < 1e-12) continue;
    const Vec2 a{-e.y / l, e.x / l};
    if (a.x == 0.0 && a.y == 0.0) continue;
    const auto [l0, h0] = extent(outline, a);
    axis[count] = a;
    lo[count] = l0;
    hi[count] = h0;
    ++count;
  }
  return true;
}

Sweep Sweep::build(std::span<const Rotor> rotors, Vec2 pivot, std::span<const geom::Box> quads,
                   std::span<const std::pair<Vec2, double>> round_obstacles) {
  Sweep s;
  s.rotors = rotors;
  s.pivot = pivot;
  for (std::size_t k = 0; k < quads.size(); ++k) {
    const geom::Box& q = quads[k];
    geom::Box local;
    for (std::size_t i = 0; i < 4; ++i) local[i] = q[i] - pivot;
    // The ring about the pivot the quad occupies (from 0 when it holds the pivot).
    const double lower = geom::point_convex_distance(Vec2{}, local) + 0.0005;
    const double upper = farthest_corner(local) - 0.0005;
    const Aabb box = Aabb::of(q);
    for (std::size_t r = 0; r < rotors.size(); ++r)
      if (lower < rotors[r].far && upper > rotors[r].near) s.pairs.push_back({q, r, box.min, box.max, k});
  }
  for (const auto& [centre, radius] : round_obstacles) {
    const double d = geom::length(centre - pivot);
    for (std::size_t r = 0; r < rotors.size(); ++r)
      if (d - radius + 0.0005 < rotors[r].far && d + radius - 0.0005 > rotors[r].near)
        s.circles.push_back({centre, r, radius});
  }
  s.prepare();
  return s;
}

void Sweep::prepare() {
  obstacles.clear();
  runs.clear();
  // The pairs of one quad stand together: they share its axes.
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    SweepPair& pair = pairs[k];
    if (k == 0 || !(pair.quad == pairs[k - 1].quad)) {
      obstacles.emplace_back();
      obstacles.back().of(pair.quad);  // a quad: never more edges than axes
    }
    pair.obstacle = obstacles.size() - 1;
  }
  constexpr double inf_ = std::numeric_limits<double>::infinity();
  for (std::size_t first = 0; first < pairs.size(); first += run) {
    Aabb box{{inf_, inf_}, {-inf_, -inf_}};
    bool finite = true;
    for (std::size_t k = first; k < pairs.size() && k < first + run; ++k) {
      const SweepPair& p = pairs[k];
      finite = finite && std::isfinite(p.lower.x) && std::isfinite(p.lower.y) && std::isfinite(p.upper.x) &&
               std::isfinite(p.upper.y);
      box.min = {geom::min_num(box.min.x, p.lower.x), geom::min_num(box.min.y, p.lower.y)};
      box.max = {geom::max_num(box.max.x, p.upper.x), geom::max_num(box.max.y, p.upper.y)};
    }
    // A run holding a box that is not finite is never passed over.
    runs.push_back(finite ? box : Aabb{{inf_, inf_}, {-inf_, -inf_}});
  }
  reach = 1e-6;
  for (const Rotor& r : rotors) reach = geom::max_num(reach, geom::max_num(r.far, 1e-6));
  std::vector<bool> met(rotors.size(), false);
  for (const SweepPair& p : pairs)
    if (p.rotor < met.size()) met[p.rotor] = true;
  for (const SweepCircle& c : circles)
    if (c.rotor < met.size()) met[c.rotor] = true;
  moving.clear();
  for (std::size_t r = 0; r < met.size(); ++r)
    if (met[r]) moving.push_back(r);
  // No polygon of a rotor that no longer moves is left behind, and none
  // turned from outlines since changed.
  turned_.assign(rotors.size() + 1, Turned{});
  for (std::size_t r = 0; r < rotors.size(); ++r) {
    for (const Vec2 p : rotors[r].quad)
      turned_[r].held[0].spread = geom::max_num(turned_[r].held[0].spread, std::fabs(p.x) + std::fabs(p.y));
    if (rotors[r].inner)
      for (const Vec2 p : *rotors[r].inner)
        turned_[r].held[1].spread = geom::max_num(turned_[r].held[1].spread, std::fabs(p.x) + std::fabs(p.y));
  }
  boxes_.clear();
  boxes_.reserve(pairs.size());
  for (const SweepPair& p : pairs) {
    const bool named = p.rotor < rotors.size();
    boxes_.push_back({p.lower, p.upper, named ? geom::max_num(rotors[p.rotor].far, 1e-6) : 1e-6,
                      named ? p.rotor : rotors.size()});
  }
}

void Sweep::turn(Turned& t, std::size_t r, bool fine, double c, double s) {
  std::span<const Vec2> source;
  if (!fine) {
    source = rotors[r].quad;
  } else if (rotors[r].inner) {
    source = *rotors[r].inner;
  }
  Held& h = t.held[fine ? 1 : 0];
  h.polygon.resize(source.size());
  h.finite = true;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const Vec2 p = source[i];
    h.polygon[i] = Vec2{p.x * c - p.y * s, p.x * s + p.y * c} + pivot;
    h.finite = h.finite && std::isfinite(h.polygon[i].x) && std::isfinite(h.polygon[i].y);
  }
  h.box = Aabb::of(h.polygon);
  h.c = c;
  h.s = s;
  h.pivot = pivot;
  h.turned = true;
  t.bound = h.box;
  t.exact = true;
}

Clearance Sweep::clearance(double angle, bool fine) {
  const double c = maths::cos(angle);
  const double s = maths::sin(angle);
  if (runs.size() != (pairs.size() + run - 1) / run || boxes_.size() != pairs.size()) prepare();
  const std::size_t kind = fine ? 1 : 0;
  // One more than the rotors (the place of a pair that names none, never
  // live), as prepare left it.
  if (turned_.size() != rotors.size() + 1) prepare();
  constexpr double inf_ = std::numeric_limits<double>::infinity();
  Aabb all{{inf_, inf_}, {-inf_, -inf_}};  // holds every turned rotor
  bool all_finite = true;
  // Only the rotors something may meet are turned (a turret drawn with many
  // faces and one long barrel has dozens of armour rotors out of every
  // obstacle's reach), and each of those only when a pair cannot be passed
  // over without it. Until then it is known by the box of its last turn,
  // grown by the most any of its points can have moved since: between two
  // angles a point (x, y) moves by at most (|x| + |y|) times the larger
  // change of the cosine and the sine, and the rounding of either turn by
  // far less than the 1e-13 of the coordinates added for it. A pair whose
  // box is too far from that grown box is too far from the rotor itself.
  // A mount creeping round in small steps thus turns only the parts near
  // something, where it used to turn every part at every step.
  for (const std::size_t r : moving) {
    Turned& t = turned_[r];
    t.axes_ready = false;
    Held& h = t.held[kind];
    const std::size_t points = !fine ? 4 : rotors[r].inner ? rotors[r].inner->size() : 0;
    t.live = points > 0;
    if (!t.live) continue;
    // A rotor a pair or circle needed last time is likely needed again:
    // it is turned at once rather than after a test of its grown box.
    if (!h.turned || !h.finite || h.needed || !(h.pivot == pivot)) {
      turn(t, r, fine, c, s);
    } else if (h.c == c && h.s == s) {
      t.bound = h.box;
      t.exact = true;
    } else {
      const double moved = h.spread * geom::max_num(std::fabs(c - h.c), std::fabs(s - h.s)) * (1.0 + 1e-12) +
                           1e-13 * (h.spread + std::fabs(pivot.x) + std::fabs(pivot.y)) + 1e-300;
      if (std::isfinite(moved)) {
        t.bound = {{h.box.min.x - moved, h.box.min.y - moved}, {h.box.max.x + moved, h.box.max.y + moved}};
        t.exact = false;
      } else {
        turn(t, r, fine, c, s);
      }
    }
    h.needed = false;
    all_finite = all_finite && t.held[kind].finite && std::isfinite(t.bound.min.x) && std::isfinite(t.bound.min.y) &&
                 std::isfinite(t.bound.max.x) && std::isfinite(t.bound.max.y);
    all.min = {geom::min_num(all.min.x, t.bound.min.x), geom::min_num(all.min.y, t.bound.min.y)};
    all.max = {geom::max_num(all.max.x, t.bound.max.x), geom::max_num(all.max.y, t.bound.max.y)};
  }

  Clearance out{std::nullopt, inf, inf};
  std::uint64_t count = 0;
  for (std::size_t first = 0; first < pairs.size(); first += run) {
    // The run's box no nearer the turned rotors than the larger of its two
    // axis gaps: no pair in it is nearer either, nor does any reach further,
    // so when that gap already passes both tests below every pair of the run
    // would be passed over one by one.
    const Aabb& box = runs[first / run];
    // Finite boxes on both sides: no difference below is NaN, and max_num
    // is the plain larger of two.
    const bool tame = all_finite && box.min.x <= box.max.x;
    if (tame) {
      const double dx = larger(larger(box.min.x - all.max.x, all.min.x - box.max.x), 0.0);
      const double dy = larger(larger(box.min.y - all.max.y, all.min.y - box.max.y), 0.0);
      const double m = larger(dx, dy);
      if (m >= out.gap && m / reach >= out.step) continue;
    }
    const std::size_t end = std::min(pairs.size(), first + run);
    for (std::size_t k = first; k < end; ++k) {
      const PairBox& b = boxes_[k];
      Turned& t = turned_[b.rotor];
      if (!t.live) continue;
      const double far = b.far;
      // The larger axis gap is at most the boxes' distance: when it passes
      // the tests, the distance does too. So is the plain hypotenuse, taken
      // a little short: its rounding and the distance's own differ by a few
      // units in the last place, far less than the 1e-14 it gives up. Where
      // the squares could overflow or vanish, only the distance decides.
      // Against a grown box both only pass over a pair the rotor's own box
      // would pass over; what they cannot pass over has the rotor turned.
      const auto passed_over = [&](const Aabb& rotor_box) {
        const double dx = tame ? larger(larger(b.lower.x - rotor_box.max.x, rotor_box.min.x - b.upper.x), 0.0)
                               : geom::max_num(geom::max_num(b.lower.x - rotor_box.max.x, rotor_box.min.x - b.upper.x), 0.0);
        const double dy = tame ? larger(larger(b.lower.y - rotor_box.max.y, rotor_box.min.y - b.upper.y), 0.0)
                               : geom::max_num(geom::max_num(b.lower.y - rotor_box.max.y, rotor_box.min.y - b.upper.y), 0.0);
        const double m = tame ? larger(dx, dy) : geom::max_num(dx, dy);
        if (m >= out.gap && m / far >= out.step) return true;
        if (m > 1e-140 && m < 1e140) {
          const double low = std::sqrt(dx * dx + dy * dy) * (1.0 - 1e-14);
          if (low >= out.gap && low / far >= out.step) return true;
        }
        return false;
      };
      if (passed_over(t.bound)) continue;
      t.held[kind].needed = true;
      if (!t.exact) {
        turn(t, b.rotor, fine, c, s);
        if (passed_over(t.bound)) continue;
      }
      const Held& h = t.held[kind];
      const SweepPair& pair = pairs[k];
      const double d = box_distance(pair.lower, pair.upper, h.box.min, h.box.max);
      // Neither the gap nor the step can shrink through this pair.
      if (d >= out.gap && d / far >= out.step) continue;
      if (!t.axes_ready) {
        t.axes_held = t.axes.of(h.polygon);
        t.axes_ready = true;
      }
      // A polygon with more edges than the axes hold (none of the
      // compiler's rotors) is tested the plain way, to the same value.
      const double sep = t.axes_held ? separation(h.polygon, t.axes, pair.quad, obstacles[pair.obstacle])
                                     : geom::convex_separation(h.polygon, pair.quad);
      const double g = sep > 0.0 ? geom::max_num(sep, d) : sep;
      if (g < out.gap) {
        out.gap = g;
        out.point = geom::box_centre(pair.quad);
      }
      ++count;
      out.step = geom::min_num(out.step, g / far);
    }
  }
  for (const SweepCircle& circle : circles) {
    if (circle.rotor >= rotors.size()) continue;
    Turned& t = turned_[circle.rotor];
    if (!t.live) continue;
    t.held[kind].needed = true;
    if (!t.exact) turn(t, circle.rotor, fine, c, s);
    const double g = geom::point_convex_distance(circle.centre, t.held[kind].polygon) - circle.radius;
    if (g < out.gap) {
      out.gap = g;
      out.point = circle.centre;
    }
    ++count;
    out.step = geom::min_num(out.step, g / geom::max_num(rotors[circle.rotor].far, 1e-6));
  }
  // A box check costs about a sixteenth of a convex test.
  tests += count + pairs.size() / 16;
  return out;
}

std::optional<double> Sweep::room(double start, double direction) {
  constexpr double contact = 2e-6;
  if (pairs.empty() && circles.empty()) return std::nullopt;
  if (tests >= budget) return 0.0;
  double c = 0.0;
  for (;;) {
    const Clearance coarse = clearance(start + direction * c, false);
    if (coarse.gap > contact) {
      c += geom::max_num(coarse.step, 1e-9);
      if (c >= two_pi) return std::nullopt;
      if (tests >= budget) return c;
      continue;
    }
    // The quads touch at c; the trimmed polygons tell whether the touch is
    // real or only armour shared along an edge.
    double t = c;
    for (;;) {
      const Clearance f = clearance(start + direction * t, true);
      if (f.gap <= contact) return c;
      if (tests >= budget) return t;
      t += geom::max_num(f.step, 1e-9);
      if (t >= two_pi) return std::nullopt;
      if (clearance(start + direction * t, false).gap > contact) break;
    }
    c = t;
    if (tests >= budget) return c;
  }
}

namespace mount {

double wrap(double x) {
  // The remainder of a number already within one turn of zero is the number
  // itself (fmod is exact), so the usual differences take no division.
  const double y = x + pi;
  if (y >= 0.0 && y < two_pi) return y - pi;
  if (y < 0.0 && y > -two_pi) return (y + two_pi) - pi;
  double r = std::fmod(y, two_pi);
  if (r < 0.0) r += two_pi;
  return r - pi;
}

}  // namespace mount

}  // namespace sim
