#include "sim/armour/outline_fit.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "sim/core/maths.hpp"

namespace sim::outline_fit {

namespace {

constexpr double whole_turn = 2.0 * std::numbers::pi;

// Whether every corner between c_i and c_j lies within the tolerance of the
// line joining them (the stretches between corners then do too).
bool line_fits(std::span<const Vec2> c, std::size_t i, std::size_t j, double tolerance) {
  for (std::size_t k = i + 1; k < j; ++k)
    if (!(geom::point_segment_distance(c[k], c[i], c[j]) <= tolerance)) return false;
  return true;
}

struct Circle {
  Vec2 centre;
  double radius = 0.0;
  double turn = 0.0;  // +1 when the run goes round counter-clockwise, -1 clockwise
};

// The circle through p and q whose arc bulges s from the middle of their
// chord (to the left of p to q for s > 0): the circles through two points,
// taken by their bulge, are nested, so each corner's distance from them
// falls to none at one bulge and rises on either side of it.
Circle bulging(Vec2 p, Vec2 q, double s) {
  const Vec2 m = (p + q) * 0.5;
  const Vec2 chord = q - p;
  const double len = geom::length(chord);
  const Vec2 n{-chord.y / len, chord.x / len};
  const double half = 0.5 * len;
  const double radius = (half * half + s * s) / (2.0 * std::fabs(s));
  const double toward = s > 0.0 ? 1.0 : -1.0;
  return Circle{m + n * (s - toward * radius), radius, 0.0};
}

// The worst distance of the run's corners from the circle.
double misfit(std::span<const Vec2> run, const Circle& c) {
  double worst = 0.0;
  for (const Vec2 x : run) worst = std::max(worst, std::fabs(geom::length(x - c.centre) - c.radius));
  return worst;
}

// The circle through p and q that the run's corners (those between p and
// q, `to` excluded, are the arc's middle) miss least at worst: its bulge
// first read off the middle corner nearest the chord's bisector, then
// found by golden section near there (a fixed number of steps, the same on
// every machine). None for a run that does not bulge.
std::optional<Circle> best_circle(std::span<const Vec2> run, Vec2 p, Vec2 q, std::size_t to, double tolerance) {
  const Vec2 m = (p + q) * 0.5;
  const Vec2 chord = q - p;
  const double len = geom::length(chord);
  const Vec2 u{chord.x / len, chord.y / len}, n{-u.y, u.x};
  std::size_t middle = 1;
  for (std::size_t k = 2; k < to; ++k)
    if (std::fabs(geom::dot(u, run[k] - m)) < std::fabs(geom::dot(u, run[middle] - m))) middle = k;
  const double bulge = geom::dot(n, run[middle] - m);
  if (!(std::fabs(bulge) > tolerance)) return std::nullopt;
  // Within a few tolerances of the middle corner's bulge, never through a
  // flat chord.
  const double room = 4.0 * tolerance + 0.01 * std::fabs(bulge);
  double lo = bulge - room, hi = bulge + room;
  if (bulge > 0.0) lo = std::max(lo, 0.5 * tolerance);
  else hi = std::min(hi, -0.5 * tolerance);
  constexpr double golden = 0.6180339887498949;  // (√5 − 1) / 2
  double a = hi - golden * (hi - lo), b = lo + golden * (hi - lo);
  double fa = misfit(run, bulging(p, q, a)), fb = misfit(run, bulging(p, q, b));
  for (int step = 0; step < 60; ++step) {
    if (fa <= fb) {
      hi = b;
      b = a;
      fb = fa;
      a = hi - golden * (hi - lo);
      fa = misfit(run, bulging(p, q, a));
    } else {
      lo = a;
      a = b;
      fa = fb;
      b = lo + golden * (hi - lo);
      fb = misfit(run, bulging(p, q, b));
    }
  }
  return bulging(p, q, (lo + hi) * 0.5);
}

// The circle a run of corners keeps to when no point of it is fixed: its
// centre the least-squares fit of the corners (taken about their mean), its
// radius halfway between the nearest corner and the farthest; none unless
// every corner lies within the tolerance of it, no stretch between two
// corners dips deeper inside, and the corners go round it one way (a step
// back no longer than the tolerance let by), once for a closed run (back to
// its first corner), less than once for an open one.
std::optional<Circle> free_circle(std::span<const Vec2> run, bool closed, double tolerance) {
  const std::size_t n = run.size();
  if (n < 3) return std::nullopt;
  Vec2 mean;
  for (const Vec2 c : run) mean = mean + c;
  mean = mean * (1.0 / static_cast<double>(n));
  double suu = 0.0, suv = 0.0, svv = 0.0, su3 = 0.0, sv3 = 0.0, suvv = 0.0, svuu = 0.0;
  for (const Vec2 c : run) {
    const double u = c.x - mean.x, v = c.y - mean.y;
    suu += u * u;
    suv += u * v;
    svv += v * v;
    su3 += u * u * u;
    sv3 += v * v * v;
    suvv += u * v * v;
    svuu += v * u * u;
  }
  const double det = suu * svv - suv * suv;
  if (!(std::fabs(det) > 1e-30) || !std::isfinite(det)) return std::nullopt;
  const double ru = 0.5 * (su3 + suvv), rv = 0.5 * (sv3 + svuu);
  const Vec2 o{mean.x + (ru * svv - rv * suv) / det, mean.y + (rv * suu - ru * suv) / det};
  double lo = std::numeric_limits<double>::infinity(), hi = 0.0;
  for (const Vec2 c : run) {
    const double r = geom::length(c - o);
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  const double radius = 0.5 * (lo + hi);
  if (!(hi - lo <= 2.0 * tolerance) || !(radius > 1e-6) || !std::isfinite(radius)) return std::nullopt;
  double turned = 0.0;
  const std::size_t steps = closed ? n : n - 1;
  std::vector<double> step_turns(steps);
  for (std::size_t k = 0; k < steps; ++k) {
    const Vec2 a = run[k], b = run[(k + 1) % n];
    if (!(geom::point_segment_distance(o, a, b) >= radius - tolerance)) return std::nullopt;
    step_turns[k] = maths::atan2(geom::cross(a - o, b - o), geom::dot(a - o, b - o));
    turned += step_turns[k];
  }
  const double turn = turned > 0.0 ? 1.0 : -1.0;
  for (const double step : step_turns)
    if (!(step * turn >= -tolerance / radius)) return std::nullopt;
  if (closed ? !(std::fabs(turned * turn - whole_turn) < 1e-6) : !(turned * turn < whole_turn - 1e-6)) return std::nullopt;
  return Circle{o, radius, turn};
}

// The circle a run of corners keeps to: every corner within the tolerance
// of it, every stretch between two corners no deeper inside it than that,
// and the corners going round it one way, by less than a whole turn. None when
// the run is not such an arc.
std::optional<Circle> circle_of(std::span<const Vec2> run, double tolerance) {
  const std::size_t n = run.size();
  if (n < 3) return std::nullopt;
  const Vec2 p = run.front(), q = run.back();
  if (!(geom::length(q - p) > 1e-9)) return std::nullopt;
  const std::optional<Circle> best = best_circle(run, p, q, n - 1, tolerance);
  if (!best) return std::nullopt;
  Circle out = *best;
  const Vec2 o = out.centre;
  // Through p to the rounding of its coordinates, so that the arc starts
  // where the chain's piece before it ends.
  out.radius = geom::length(p - o);
  if (!(out.radius > 1e-6) || !std::isfinite(out.radius)) return std::nullopt;
  for (const Vec2 c : run)
    if (!(std::fabs(geom::length(c - o) - out.radius) <= tolerance)) return std::nullopt;
  // The corners on the grid may step back a little where several of them
  // crowd together: a step back no longer than the tolerance is let by.
  double turned = 0.0;
  const std::size_t steps = n - 1;
  std::vector<double> step_turns(steps);
  for (std::size_t k = 0; k < steps; ++k) {
    const Vec2 a = run[k], b = run[k + 1];
    if (!(geom::point_segment_distance(o, a, b) >= out.radius - tolerance)) return std::nullopt;
    step_turns[k] = maths::atan2(geom::cross(a - o, b - o), geom::dot(a - o, b - o));
    turned += step_turns[k];
  }
  out.turn = turned > 0.0 ? 1.0 : -1.0;
  const double back = tolerance / out.radius;
  for (const double step : step_turns)
    if (!(step * out.turn >= -back)) return std::nullopt;
  if (!(turned * out.turn < whole_turn - 1e-6)) return std::nullopt;
  return out;
}

double angle_of(Vec2 v) { return maths::atan2(v.y, v.x); }

// The arc of the circle from p round to q the way the run went, each end
// lengthened by the given length along it.
StructArc arc_from(const Circle& circle, Vec2 p, Vec2 q, double longer_p, double longer_q) {
  const double at_p = angle_of(p - circle.centre), at_q = angle_of(q - circle.centre);
  // Counter-clockwise from `from` to `to`.
  const double from = circle.turn > 0.0 ? at_p : at_q, to = circle.turn > 0.0 ? at_q : at_p;
  double sweep = to - from;
  if (!(sweep > 0.0)) sweep += whole_turn;
  const double before = (circle.turn > 0.0 ? longer_p : longer_q) / circle.radius;
  const double after = (circle.turn > 0.0 ? longer_q : longer_p) / circle.radius;
  return StructArc{circle.centre, circle.radius, from - before, sweep + before + after, 0};
}

// The largest j up to `last` for which fits(j) holds, from one known to:
// the step doubled while it fits, then halved between the last that fitted
// and the first that did not.
template <class Fits>
std::size_t farthest(std::size_t i, std::size_t last, std::size_t good, Fits&& fits) {
  std::size_t bad = last + 1;
  for (std::size_t step = good - i; good < last;) {
    step *= 2;
    const std::size_t j = std::min(last, i + step);
    if (!fits(j)) {
      bad = j;
      break;
    }
    good = j;
  }
  while (bad - good > 1) {
    const std::size_t mid = good + (bad - good) / 2;
    if (fits(mid)) good = mid;
    else bad = mid;
  }
  return good;
}

// Where an arc from corner i that keeps to `free` as far as `reach` ends,
// and the circle it is drawn on: it passes through its ends, so it ends at
// the chain's end when it can, else at the last corner, of the last few,
// that lies within half the tolerance of that circle, or the nearest of
// them (the corners of a sweep's rim stray in and out by the chord
// allowance, and the next arc starts there), going back while the arc
// through the two ends does not keep to the run. None when no arc past
// the line's reach keeps to it.
std::optional<std::pair<std::size_t, Circle>> arc_end(std::span<const Vec2> c, std::size_t i, std::size_t reach,
                                                      std::size_t by_line, const Circle& free, double tolerance) {
  const auto off = [&](std::size_t k) { return std::fabs(geom::length(c[k] - free.centre) - free.radius); };
  // The chain's own end ends it whenever the arc through it keeps to the run.
  if (reach + 1 == c.size())
    if (const auto circle = circle_of(c.subspan(i, reach - i + 1), tolerance)) return std::pair{reach, *circle};
  std::size_t end = reach;
  for (std::size_t k = reach; k > by_line && k + 8 > reach; --k) {
    if (off(k) <= 0.5 * tolerance) {
      end = k;
      break;
    }
    if (off(k) < off(end)) end = k;
  }
  for (std::size_t tries = 0; end > by_line && tries < 16; ++tries, --end)
    if (const auto circle = circle_of(c.subspan(i, end - i + 1), tolerance)) return std::pair{end, *circle};
  return std::nullopt;
}

void draw_open(std::span<const Vec2> c, double extend_first, double extend_last, double tolerance, Drawn& out) {
  const std::size_t last = c.size() - 1;
  for (std::size_t i = 0; i < last;) {
    const std::size_t by_line = farthest(i, last, i + 1, [&](std::size_t j) { return line_fits(c, i, j, tolerance); });
    // Past the line's reach, a run that bends is drawn as an arc: the run
    // is lengthened while it keeps to a line or an arc, which it does for
    // a while past the line's end before it bends enough to be an arc.
    const auto run = [&](std::size_t j) { return c.subspan(i, j - i + 1); };
    std::size_t j = by_line;
    std::optional<Circle> circle;
    if (by_line < last) {
      const std::size_t reach = farthest(i, last, by_line, [&](std::size_t k) {
        return line_fits(c, i, k, tolerance) || free_circle(run(k), false, tolerance).has_value();
      });
      if (const auto free = reach > by_line ? free_circle(run(reach), false, tolerance) : std::nullopt)
        if (const auto end = arc_end(c, i, reach, by_line, *free, tolerance)) {
          j = end->first;
          circle = end->second;
        }
    }
    const double before = i == 0 ? extend_first : 0.0, after = j == last ? extend_last : 0.0;
    if (circle) {
      out.arcs.push_back(arc_from(*circle, c[i], c[j], before, after));
    } else {
      Vec2 a = c[i], b = c[j];
      const Vec2 along = b - a;
      const double len = geom::length(along);
      const Vec2 u = len < 1e-12 ? Vec2{} : Vec2{along.x / len, along.y / len};
      if (before > 0.0) a = a - u * before;
      if (after > 0.0) b = b + u * after;
      out.lines.push_back({a, b, 0});
    }
    i = j;
  }
}

// The corner where the chain turns most, the first of equals.
std::size_t sharpest(std::span<const Vec2> c) {
  const std::size_t n = c.size();
  std::size_t best = 0;
  double most = -1.0;
  for (std::size_t k = 0; k < n; ++k) {
    const Vec2 in = c[k] - c[(k + n - 1) % n], out = c[(k + 1) % n] - c[k];
    const double turned = maths::atan2(std::fabs(geom::cross(in, out)), geom::dot(in, out));
    if (turned > most) {
      most = turned;
      best = k;
    }
  }
  return best;
}

}  // namespace

void draw_chain(std::span<const Vec2> chain, bool closed, double extend_first, double extend_last, double tolerance,
                Drawn& out) {
  if (chain.size() < 2) return;
  if (!closed || chain.size() < 3) {
    draw_open(chain, extend_first, extend_last, tolerance, out);
    return;
  }
  if (const auto circle = free_circle(chain, true, tolerance)) {
    out.arcs.push_back(StructArc{circle->centre, circle->radius, 0.0, whole_turn, 0});
    return;
  }
  const std::size_t from = sharpest(chain);
  std::vector<Vec2> round;
  round.reserve(chain.size() + 1);
  for (std::size_t k = 0; k <= chain.size(); ++k) round.push_back(chain[(from + k) % chain.size()]);
  draw_open(round, 0.0, 0.0, tolerance, out);
}

}  // namespace sim::outline_fit
