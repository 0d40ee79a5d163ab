/*
 * Turns a sketch's constraints and dimensions into scalar equations and computes their residuals,
 * with or without derivatives. build_system hands items to a Maker, which resolves references
 * through the topology, lists the slots in a scratch vector and freezes sign and tangency choices
 * from the current values; finished equations then move into the System with their source. Later,
 * value and eval load an equation's slots into a local array and run one shared residual routine
 * over it. That routine finds points and lines by fixed position, so Maker's put order and the
 * positions read must change together.
 */
#include "client/sketch/equations.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

namespace client::sketch {

namespace {

// ---- The number operations, once for plain doubles and once for D ----------------------
// Each computes its value with the same operations in both forms, so the
// residual alone and the residual with derivatives agree bit for bit.

D operator+(const D& a, const D& b) {
  D r;
  r.v = a.v + b.v;
  for (int k = 0; k < 8; ++k) r.d[k] = a.d[k] + b.d[k];
  return r;
}

D operator-(const D& a, const D& b) {
  D r;
  r.v = a.v - b.v;
  for (int k = 0; k < 8; ++k) r.d[k] = a.d[k] - b.d[k];
  return r;
}

D operator*(const D& a, const D& b) {
  D r;
  r.v = a.v * b.v;
  for (int k = 0; k < 8; ++k) r.d[k] = a.d[k] * b.v + a.v * b.d[k];
  return r;
}

D operator+(const D& a, double c) {
  D r = a;
  r.v = a.v + c;
  return r;
}

D operator-(const D& a, double c) {
  D r = a;
  r.v = a.v - c;
  return r;
}

double scale(double k, double a) { return k * a; }
D scale(double k, const D& a) {
  D r;
  r.v = k * a.v;
  for (int j = 0; j < 8; ++j) r.d[j] = k * a.d[j];
  return r;
}

// Both forms multiply by the reciprocal instead of dividing: a / b can round to another last bit,
// and value and eval would then disagree.
double quotient(double a, double b) { return a * (1.0 / b); }
D quotient(const D& a, const D& b) {
  const double inv = 1.0 / b.v;
  D r;
  r.v = a.v * inv;
  for (int k = 0; k < 8; ++k) r.d[k] = (a.d[k] * b.v - a.v * b.d[k]) * inv * inv;
  return r;
}

// std::max(a, 0.0) keeps a NaN, which passes on into the residual.
double root(double a) { return std::sqrt(std::max(a, 0.0)); }
D root(const D& a) {
  D r;
  r.v = std::sqrt(std::max(a.v, 0.0));
  // The slope of a square root grows without bound towards zero, so the divisor stops at 1e-12. A
  // NaN root stays NaN, because std::max returns its first argument when the comparison fails.
  const double below = std::max(r.v, 1e-12);
  for (int k = 0; k < 8; ++k) r.d[k] = a.d[k] * 0.5 / below;
  return r;
}

double arctan2(double y, double x) { return std::atan2(y, x); }
D arctan2(const D& y, const D& x) {
  D r;
  r.v = std::atan2(y.v, x.v);
  // With x and y both zero the numerators are zero too; the floor gives partials of 0 instead of
  // NaN from 0 / 0.
  const double den = std::max(x.v * x.v + y.v * y.v, 1e-300);
  for (int k = 0; k < 8; ++k) r.d[k] = (x.v * y.d[k] - y.v * x.d[k]) / den;
  return r;
}

template <class N>
struct P {
  N x, y;
};

template <class N>
P<N> minus(const P<N>& a, const P<N>& b) {
  return {a.x - b.x, a.y - b.y};
}

// Positive when w lies anticlockwise of u: (1, 0) with (0, 1) gives 1. The side tests in Maker
// rest on this sign.
template <class N>
N cross(const P<N>& u, const P<N>& w) {
  return u.x * w.y - u.y * w.x;
}

template <class N>
N dot(const P<N>& u, const P<N>& w) {
  return u.x * w.x + u.y * w.y;
}

// A zero vector has length 1e-12 here, so residuals that divide by a norm, or by a product of two,
// do not divide by zero.
template <class N>
N norm(const P<N>& u) {
  return root(u.x * u.x + u.y * u.y + 1e-24);
}

template <class N>
N radius_of(const Rad& r, const N* s) {
  if (!r.through) return s[r.p];
  return norm(minus(P<N>{s[r.p], s[r.p + 1]}, P<N>{s[r.c], s[r.c + 1]}));
}

template <class N>
N residual(const Equation& e, const N* s) {
  using K = Equation::Kind;
  const auto pt = [s](int i) { return P<N>{s[i], s[i + 1]}; };
  switch (e.kind) {
    case K::ArcEnds: return norm(minus(pt(2), pt(0))) - norm(minus(pt(4), pt(0)));
    case K::Horizontal: return s[1] - s[3];
    case K::Vertical: return s[0] - s[2];
    // Dividing by both lengths leaves the sine of the angle, so long and short lines weigh the
    // same and opposite directions count as parallel. Directions (1, 0) and (3, 4) give 4 / (1 ·
    // 5) = 0.8.
    case K::Parallel: {
      const P<N> u = minus(pt(2), pt(0)), w = minus(pt(6), pt(4));
      return quotient(cross(u, w), norm(u) * norm(w));
    }
    case K::Perpendicular: {
      const P<N> u = minus(pt(2), pt(0)), w = minus(pt(6), pt(4));
      return quotient(dot(u, w), norm(u) * norm(w));
    }
    case K::EqualLength: return norm(minus(pt(2), pt(0))) - norm(minus(pt(6), pt(4)));
    case K::EqualRadius: return radius_of(e.ra, s) - radius_of(e.rb, s);
    case K::SameX: return s[0] - s[2];
    case K::SameY: return s[1] - s[3];
    // The line (0, 0) to (4, 0) and the point (1, 3) give a cross product of 4 · 3 - 0 · 1 = 12,
    // and 12 / 4 = 3: positive to the left of the line.
    case K::OnLine: {
      const P<N> d = minus(pt(4), pt(2));
      return quotient(cross(d, minus(pt(0), pt(2))), norm(d));
    }
    case K::OnCircle: return norm(minus(pt(0), pt(2))) - radius_of(e.rb, s);
    case K::MidX: return s[0] - scale(0.5, s[2] + s[4]);
    case K::MidY: return s[1] - scale(0.5, s[3] + s[5]);
    // The joint comes first, then the centres of b and a. The sine between the two radii is zero
    // whether the centres lie on the same side of the joint or on opposite sides.
    case K::TangentAtJoint: {
      const P<N> to_b = minus(pt(0), pt(2)), to_a = minus(pt(0), pt(4));
      return quotient(cross(to_b, to_a), norm(to_b) * norm(to_a));
    }
    case K::SquareAtJoint: {
      const P<N> d = minus(pt(6), pt(4)), to_b = minus(pt(0), pt(2));
      return quotient(dot(d, to_b), norm(d) * norm(to_b));
    }
    // A circle takes three slots with a radius unknown and four when it goes through a point, so
    // b's centre starts at 3 or at 4. Hence the centres are found through ra.c and rb.c, not at
    // fixed positions.
    case K::TangentOutside: {
      const N apart = norm(minus(pt(e.rb.c), pt(e.ra.c)));
      return apart - (radius_of(e.ra, s) + radius_of(e.rb, s));
    }
    // One circle inside the other: radii 5 and 2 touch when the centres are 3 apart. The stored
    // sign is -1 when a was the smaller, which keeps the wanted distance positive.
    case K::TangentInside: {
      const N apart = norm(minus(pt(e.rb.c), pt(e.ra.c)));
      return apart - scale(e.sign, radius_of(e.ra, s) - radius_of(e.rb, s));
    }
    // The sign records the side the centre was on when the system was built. On the other side the
    // signed distance is negative, so the residual cannot reach zero there while the radius is
    // positive.
    case K::TangentLine: {
      const P<N> d = minus(pt(2), pt(0));
      return quotient(scale(e.sign, cross(d, minus(pt(4), pt(0)))), norm(d)) - radius_of(e.rb, s);
    }
    case K::FixX: return s[0] - e.target;
    case K::FixY: return s[1] - e.target;
    case K::SymmetricMid: {
      const P<N> axis = minus(pt(6), pt(4));
      const P<N> mid{scale(0.5, s[0] + s[2]), scale(0.5, s[1] + s[3])};
      return quotient(cross(axis, minus(mid, pt(4))), norm(axis));
    }
    // Divided by the axis length alone, this is the part of b - a that runs along the axis, a
    // length and not a cosine. It is simply zero when a and b coincide.
    case K::SymmetricSquare: {
      const P<N> axis = minus(pt(6), pt(4));
      return quotient(dot(minus(pt(2), pt(0)), axis), norm(axis));
    }
    case K::Length: return norm(minus(pt(2), pt(0))) - e.target;
    case K::Distance: return norm(minus(pt(2), pt(0))) - e.target;
    case K::HorizontalDistance: return scale(e.sign, s[2] - s[0]) - e.target;
    case K::VerticalDistance: return scale(e.sign, s[3] - s[1]) - e.target;
    case K::PointLine: {
      const P<N> d = minus(pt(4), pt(2));
      return quotient(scale(e.sign, cross(d, minus(pt(0), pt(2)))), norm(d)) - e.target;
    }
    case K::Angle: {
      const P<N> u = minus(pt(2), pt(0)), w = minus(pt(6), pt(4));
      // + 0 turns a cross product of -0 into +0: opposite directions give π, never -π.
      return scale(e.sign, arctan2(cross(u, w) + 0.0, dot(u, w))) - e.target;
    }
    case K::Radius: return scale(e.factor, radius_of(e.rb, s)) - e.target;
  }
  return s[0];
}

}  // namespace

D Rad::get(std::span<const D> slots) const { return radius_of(*this, slots.data()); }
double Rad::get(std::span<const double> slots) const { return radius_of(*this, slots.data()); }

double Equation::value(std::span<const double> values) const {
  std::array<double, 8> s{};
  for (std::uint8_t i = 0; i < size; ++i) s[i] = slot_value(slots[i], values);
  return residual(*this, s.data());
}

// Gives each distinct unknown one derivative component, seeded with 1. Slots on unknowns 4, 5, 4,
// 9 use components 0, 1, 0, 2, leaving size 3 and unknowns {4, 5, 9}; both slots of unknown 4 add
// into the same partial.
Gradient Equation::eval(std::span<const double> values) const {
  std::array<D, 8> s{};
  Gradient g;
  for (std::uint8_t i = 0; i < size; ++i) {
    const Slot slot = slots[i];
    if (!slot.is_var()) {
      s[i].v = slot.value;
      continue;
    }
    std::uint8_t k = 0;
    while (k < g.size && g.unknowns[k] != slot.var) ++k;
    if (k == g.size) g.unknowns[g.size++] = slot.var;
    s[i].v = values[slot.var];
    s[i].d[k] = 1.0;
  }
  const D r = residual(*this, s.data());
  g.value = r.v;
  for (std::uint8_t k = 0; k < g.size; ++k) g.partials[k] = r.d[k];
  return g;
}

// ---- Building the system ------------------------------------------------------------------

namespace {

using K = Equation::Kind;
using sim::Constraint;
using sim::Measure;

// Appends the equations of one sketch item to `out`. Its methods resolve all references before the
// first add, so a false return has added nothing. `values` serve only to choose signs and the kind
// of tangency.
struct Maker {
  const Topology& t;
  std::span<const double> values;
  std::vector<Equation>& out;

  double now(Slot s) const { return slot_value(s, values); }

  // The reference is good until the next add, which may move the vector's storage, so callers
  // finish one equation before starting another.
  Equation& add(K kind) {
    out.push_back(Equation{});
    out.back().kind = kind;
    return out.back();
  }

  // There is room for eight slots. Two lines, or two points with an axis, fill the array exactly.
  static void put(Equation& e, Slot s) { e.slots[e.size++] = s; }
  static void put(Equation& e, const PointSlots& p) {
    put(e, p[0]);
    put(e, p[1]);
  }
  static void put(Equation& e, const LineSlots& l) {
    for (const Slot& s : l) put(e, s);
  }
  // Positions are recorded before putting, because each put moves e.size. After a point (size 2)
  // the centre is at c = 2 and the radius or point at p = 4, leaving the size at 5 or 6.
  static Rad put(Equation& e, const CircleSlots& c) {
    Rad r;
    r.c = e.size;
    put(e, c.centre);
    r.through = c.through;
    r.p = e.size;
    if (c.through) put(e, c.point);
    else put(e, c.radius);
    return r;
  }

  bool two_points(K kind, const sim::PointRef& a, const sim::PointRef& b) {
    const auto pa = t.point(a), pb = t.point(b);
    if (!pa || !pb) return false;
    Equation& e = add(kind);
    put(e, *pa);
    put(e, *pb);
    return true;
  }

  bool two_lines(K kind, const sim::LineRef& a, const sim::LineRef& b) {
    const auto la = t.line(a), lb = t.line(b);
    if (!la || !lb) return false;
    Equation& e = add(kind);
    put(e, *la);
    put(e, *lb);
    return true;
  }

  // c.b must resolve to a circle; c.a may be an arc or a line. Pieces that share a joint compare
  // directions there, since the joint already lies on both. Other pairs compare distances, with
  // the side or kind of touching fixed from the current values.
  bool tangent(const Constraint::Tangent& c) {
    const auto cb = t.circle(c.b);
    if (!cb) return false;
    const auto ea = t.ends(c.a), eb = t.ends(c.b);
    const auto is_end_of_b = [&](std::uint32_t p) { return (*eb)[0] == p || (*eb)[1] == p; };
    const auto pa = t.piece(c.a);
    if (ea && eb && (is_end_of_b((*ea)[0]) || is_end_of_b((*ea)[1]))) {
      const std::uint32_t joint = is_end_of_b((*ea)[0]) ? (*ea)[0] : (*ea)[1];
      const PointSlots p{Slot::unknown(2 * joint), Slot::unknown(2 * joint + 1)};
      if (pa->kind == Piece::Kind::Arc) {
        const auto ca = t.circle(c.a);
        if (!ca) return false;
        Equation& e = add(K::TangentAtJoint);
        put(e, p);
        put(e, cb->centre);
        put(e, ca->centre);
        return true;
      }
      const auto la = t.line(sim::LineRef::line(c.a));
      if (!la) return false;
      Equation& e = add(K::SquareAtJoint);
      put(e, p);
      put(e, cb->centre);
      put(e, *la);
      return true;
    }
    if (!pa) return false;
    if (pa->kind == Piece::Kind::Arc) {
      const auto ca = t.circle(c.a);
      if (!ca) return false;
      const double dx = now(cb->centre[0]) - now(ca->centre[0]), dy = now(cb->centre[1]) - now(ca->centre[1]);
      const double d = std::sqrt(dx * dx + dy * dy);
      const double ra = circle_radius_now(t, c.a, values), rb = circle_radius_now(t, c.b, values);
      // Picks the touching distance nearer to the present one, outside on a tie. For radii 5 and 2
      // these are 3 and 7: centres 6 apart miss them by 3 and 1, so outside; 4 apart, by 1 and 3,
      // so inside.
      const bool outside = std::fabs(d - std::fabs(ra - rb)) >= std::fabs(d - (ra + rb));
      Equation& e = add(outside ? K::TangentOutside : K::TangentInside);
      // Equal radii keep +1. TangentOutside does not read the sign.
      e.sign = ra - rb < 0.0 ? -1.0 : 1.0;
      e.ra = put(e, *ca);
      e.rb = put(e, *cb);
      return true;
    }
    const auto la = t.line(sim::LineRef::line(c.a));
    if (!la) return false;
    Equation& e = add(K::TangentLine);
    put(e, *la);
    const Rad rb = put(e, *cb);
    e.rb = rb;
    const double a0x = now((*la)[0]), a0y = now((*la)[1]), a1x = now((*la)[2]), a1y = now((*la)[3]);
    const double cx = now(cb->centre[0]), cy = now(cb->centre[1]);
    // This is cross(line, centre - start) < 0 written out. Line (0, 0) to (4, 0) with centre (1,
    // -3): 1 · 0 > -3 · 4 holds, so the sign is -1 and the distance counts as +3. A centre on the
    // line gets +1.
    e.sign = (cx - a0x) * (a1y - a0y) > (cy - a0y) * (a1x - a0x) ? -1.0 : 1.0;
    return true;
  }

  // One branch per constraint type, chosen at compile time. The static_assert in the last branch
  // stops the build when a type is added without its own branch.
  bool constraint(const Constraint& constraint) {
    return std::visit(
        [&](const auto& c) -> bool {
          using C = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<C, Constraint::Horizontal>) {
            return two_points(K::Horizontal, c.a, c.b);
          } else if constexpr (std::is_same_v<C, Constraint::Vertical>) {
            return two_points(K::Vertical, c.a, c.b);
          } else if constexpr (std::is_same_v<C, Constraint::Parallel>) {
            return two_lines(K::Parallel, c.a, c.b);
          } else if constexpr (std::is_same_v<C, Constraint::Perpendicular>) {
            return two_lines(K::Perpendicular, c.a, c.b);
          } else if constexpr (std::is_same_v<C, Constraint::EqualLength>) {
            return two_lines(K::EqualLength, sim::LineRef::line(c.a), sim::LineRef::line(c.b));
          } else if constexpr (std::is_same_v<C, Constraint::EqualRadius>) {
            const auto ca = t.circle(c.a), cb = t.circle(c.b);
            if (!ca || !cb) return false;
            Equation& e = add(K::EqualRadius);
            e.ra = put(e, *ca);
            e.rb = put(e, *cb);
            return true;
          } else if constexpr (std::is_same_v<C, Constraint::Coincident>) {
            const auto pa = t.point(c.a), pb = t.point(c.b);
            if (!pa || !pb) return false;
            // Returning true with no equation keeps the item out of `unresolved`. Equations
            // between identical slots would be zero with zero partials.
            if (*pa == *pb) return true;  // welded already, or the origin twice
            for (const K kind : {K::SameX, K::SameY}) {
              Equation& e = add(kind);
              put(e, *pa);
              put(e, *pb);
            }
            return true;
          } else if constexpr (std::is_same_v<C, Constraint::OnLine>) {
            const auto p = t.point(c.point);
            const auto l = t.line(c.line);
            if (!p || !l) return false;
            Equation& e = add(K::OnLine);
            put(e, *p);
            put(e, *l);
            return true;
          } else if constexpr (std::is_same_v<C, Constraint::OnCircle>) {
            const auto p = t.point(c.point);
            const auto circle = t.circle(c.arc);
            if (!p || !circle) return false;
            Equation& e = add(K::OnCircle);
            put(e, *p);
            e.rb = put(e, *circle);
            return true;
          } else if constexpr (std::is_same_v<C, Constraint::Midpoint>) {
            const auto p = t.point(c.point);
            const auto l = t.line(sim::LineRef::line(c.line));
            if (!p || !l) return false;
            // Both equations carry the whole line so that positions match the residual. The
            // coordinate each one ignores still appears in its gradient, with a zero partial.
            for (const K kind : {K::MidX, K::MidY}) {
              Equation& e = add(kind);
              put(e, *p);
              put(e, *l);
            }
            return true;
          } else if constexpr (std::is_same_v<C, Constraint::Tangent>) {
            return tangent(c);
          } else if constexpr (std::is_same_v<C, Constraint::Concentric>) {
            const auto ca = t.circle(c.a), cb = t.circle(c.b);
            if (!ca || !cb) return false;
            for (const K kind : {K::SameX, K::SameY}) {
              Equation& e = add(kind);
              put(e, ca->centre);
              put(e, cb->centre);
            }
            return true;
          } else if constexpr (std::is_same_v<C, Constraint::Fix>) {
            const auto p = t.point(c.point);
            if (!p) return false;
            Equation& x = add(K::FixX);
            put(x, *p);
            x.target = c.at.x;
            Equation& y = add(K::FixY);
            put(y, *p);
            y.target = c.at.y;
            return true;
          } else {
            static_assert(std::is_same_v<C, Constraint::Symmetric>);
            const auto pa = t.point(c.a), pb = t.point(c.b);
            const auto axis = t.line(c.axis);
            if (!pa || !pb || !axis) return false;
            // A mirror image needs both conditions: the midpoint on the axis, and b - a square to
            // it. Either alone leaves the pair free to lose its symmetry.
            for (const K kind : {K::SymmetricMid, K::SymmetricSquare}) {
              Equation& e = add(kind);
              put(e, *pa);
              put(e, *pb);
              put(e, *axis);
            }
            return true;
          }
        },
        constraint.value);
  }

  bool measure(const Measure& measure, double v) {
    return std::visit(
        [&](const auto& m) -> bool {
          using M = std::decay_t<decltype(m)>;
          if constexpr (std::is_same_v<M, Measure::Length>) {
            const auto l = t.line(sim::LineRef::line(m.line));
            if (!l) return false;
            Equation& e = add(K::Length);
            put(e, *l);
            e.target = v;
            return true;
          } else if constexpr (std::is_same_v<M, Measure::Distance> ||
                               std::is_same_v<M, Measure::HorizontalDistance> ||
                               std::is_same_v<M, Measure::VerticalDistance>) {
            const K kind = std::is_same_v<M, Measure::Distance>             ? K::Distance
                           : std::is_same_v<M, Measure::HorizontalDistance> ? K::HorizontalDistance
                                                                             : K::VerticalDistance;
            if (!two_points(kind, m.a, m.b)) return false;
            Equation& e = out.back();
            e.target = v;
            const int axis = kind == K::VerticalDistance ? 1 : 0;
            // With a.x = 5 and b.x = 2 the difference is -3, so the sign becomes -1 and the
            // residual is 3 - v. With +1, v = 3 would pull b over to x = 8.
            if (kind != K::Distance && now(e.slots[2 + axis]) - now(e.slots[axis]) < 0.0) e.sign = -1.0;
            return true;
          } else if constexpr (std::is_same_v<M, Measure::PointLine>) {
            const auto p = t.point(m.point);
            const auto l = t.line(m.line);
            if (!p || !l) return false;
            Equation& e = add(K::PointLine);
            put(e, *p);
            put(e, *l);
            e.target = v;
            const double px = now((*p)[0]), py = now((*p)[1]);
            const double l0x = now((*l)[0]), l0y = now((*l)[1]), l1x = now((*l)[2]), l1y = now((*l)[3]);
            if ((px - l0x) * (l1y - l0y) > (py - l0y) * (l1x - l0x)) e.sign = -1.0;
            return true;
          } else if constexpr (std::is_same_v<M, Measure::Angle>) {
            const auto la = t.line(sim::LineRef::line(m.a)), lb = t.line(sim::LineRef::line(m.b));
            if (!la || !lb) return false;
            Equation& e = add(K::Angle);
            // Each direction as its tail, then its tip.
            const auto put_direction = [&](const LineSlots& l, bool flip) {
              const PointSlots first{l[0], l[1]}, second{l[2], l[3]};
              put(e, flip ? second : first);
              put(e, flip ? first : second);
            };
            // A flip swaps tail and tip, turning that direction round. Flipping one of the two
            // measures the supplement, 150° for directions 30° apart; flipping both gives 30°
            // again.
            put_direction(*la, m.flip_a);
            put_direction(*lb, m.flip_b);
            e.target = v;
            const double ux = now(e.slots[2]) - now(e.slots[0]), uy = now(e.slots[3]) - now(e.slots[1]);
            const double wx = now(e.slots[6]) - now(e.slots[4]), wy = now(e.slots[7]) - now(e.slots[5]);
            // The slots are read back after the flips, so the sign fits the directions the
            // residual will see. For u = (1, 0) and w = (0, -1), 0 > -1 holds, and -1 times
            // atan2(-1, 0) gives +π/2.
            if (wx * uy > ux * wy) e.sign = -1.0;
            return true;
          } else {
            static_assert(std::is_same_v<M, Measure::Radius> || std::is_same_v<M, Measure::Diameter>);
            const auto circle = t.circle(m.arc);
            if (!circle) return false;
            Equation& e = add(K::Radius);
            e.rb = put(e, *circle);
            e.factor = std::is_same_v<M, Measure::Radius> ? 1.0 : 2.0;
            e.target = v;
            return true;
          }
        },
        measure.value);
  }
};

}  // namespace

// Signs and tangency kinds are chosen here once; evaluating the system later at other values does
// not choose them again.
System build_system(const Topology& topology, const sim::Sketch& sketch, std::span<const std::optional<double>> targets,
                    std::span<const double> values) {
  System sys;
  std::vector<Equation> made;
  Maker maker{topology, values, made};
  // Moves the pending equations into the system under one source. Equations and sources grow
  // together, so e.source indexes both; the clear keeps them from being taken again with the next
  // item.
  const auto take = [&](Source source) {
    for (Equation& e : made) {
      e.source = static_cast<std::uint32_t>(sys.equations.size());
      sys.equations.push_back(e);
      sys.sources.push_back(source);
    }
    made.clear();
  };

  for (std::size_t i = 0; i < topology.arc_ends.size(); ++i) {
    if (!topology.centre[i] || !topology.arc_ends[i]) continue;
    Equation& e = maker.add(K::ArcEnds);
    // `c` is already the index of the centre's x unknown, while the ends are joint numbers to be
    // doubled: c = 10 means unknowns 10 and 11, joint 3 means 6 and 7.
    const std::uint32_t c = *topology.centre[i];
    const auto [s, end] = *topology.arc_ends[i];
    Maker::put(e, PointSlots{Slot::unknown(c), Slot::unknown(c + 1)});
    Maker::put(e, PointSlots{Slot::unknown(2 * s), Slot::unknown(2 * s + 1)});
    Maker::put(e, PointSlots{Slot::unknown(2 * end), Slot::unknown(2 * end + 1)});
    take(Source::arc(static_cast<std::uint32_t>(i)));
  }
  for (std::size_t j = 0; j < sketch.constraints.size(); ++j) {
    const Source source = Source::constraint(static_cast<std::uint32_t>(j));
    if (maker.constraint(sketch.constraints[j])) {
      take(source);
    } else {
      made.clear();
      sys.unresolved.push_back(source);
    }
  }
  for (std::size_t j = 0; j < sketch.dimensions.size(); ++j) {
    // When `targets` is shorter than the dimensions, the rest count as having no value.
    if (j >= targets.size() || !targets[j]) continue;
    const Source source = Source::dimension(static_cast<std::uint32_t>(j));
    if (maker.measure(sketch.dimensions[j].measure, *targets[j])) {
      take(source);
    } else {
      made.clear();
      sys.unresolved.push_back(source);
    }
  }
  return sys;
}

}  // namespace client::sketch
