#include "client/range/hit_picture.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "client/drawings/crew_draw.hpp"
#include "client/drawings/draw.hpp"
#include "client/drawings/medbay_draw.hpp"
#include "sim/core/angles.hpp"

namespace client::hit_preview {

namespace {

using painter::Point;
using painter::Rgba;
using painter::Stroke;
namespace hr = sim::hit_report;

constexpr double untimed = std::numeric_limits<double>::infinity();  // seconds since an untimed event

// (R, G, B) at opacity k, premultiplied.
Rgba at(std::uint8_t r, std::uint8_t g, std::uint8_t b, float k) { return draw::times(Rgba::opaque(r, g, b), k); }
Rgba white(float k) { return at(255, 255, 255, k); }
Rgba lighter(Rgba c) {
  return {static_cast<std::uint8_t>(c.r / 2 + 128), static_cast<std::uint8_t>(c.g / 2 + 128),
          static_cast<std::uint8_t>(c.b / 2 + 128), c.a};
}

// The picture's mapping: the vehicle's +x up the rectangle, its +y to the left.
struct Map {
  sim::Vec2 centre;
  Point mid;
  float s = 1.0f;
  Point operator()(sim::Vec2 v) const {
    return {mid.x - s * static_cast<float>(v.y - centre.y), mid.y - s * static_cast<float>(v.x - centre.x)};
  }
  // How the screen point moves per metre along d.
  Point per_metre(sim::Vec2 d) const { return {-s * static_cast<float>(d.y), -s * static_cast<float>(d.x)}; }
};

float length(Point v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The last min(L, reach) points of the segment from a to b.
void tip(painter::Painter& p, Point a, Point b, float reach, Stroke stroke) {
  const Point v{b.x - a.x, b.y - a.y};
  const float l = length(v);
  if (l < 0.5f) return;
  const float k = std::min(l, reach) / l;
  p.line({b.x - v.x * k, b.y - v.y * k}, b, stroke);
}

// How far a segment that runs from t0 to t1 has come at progress p; none
// when it is not yet shown.
std::optional<double> fraction(const HitPlay::Playing* timed, double t0, double t1) {
  if (!timed) return 1.0;
  const double p = timed->progress;
  if (t0 > p) return std::nullopt;
  const double f = (t0 >= t1 || p >= t1) ? 1.0 : (p - t0) / (t1 - t0);
  if (f <= 0.0) return std::nullopt;
  return f;
}

bool always_drawn(const sim::Part& part) {
  switch (part.value.index()) {
    case 0: case 1: case 2: case 4: case 9: case 10: return true;  // hull, mount armour, gun, track, wheel, door
    default: return false;
  }
}

float unhit_fill(const sim::Part& part) {
  switch (part.value.index()) {
    case 2: case 4: case 9: return 0.5f;
    case 0: case 1: case 10: return 0.62f;
    default: return 0.32f;
  }
}

sim::Vec2 lerp(sim::Vec2 a, sim::Vec2 b, double f) { return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}; }

}  // namespace

void draw_picture(painter::Painter& painter, Rect rect, const Picture& picture, float alpha, const PlayClock& clock) {
  if (!picture.geometry) return;
  const Geometry& geo = *picture.geometry;
  const std::size_t n = picture.hits.size();

  // 1. Fit.
  sim::Vec2 lo = geo.min, hi = geo.max;
  for (const Shown& h : picture.hits)
    for (const hr::HitPath& path : h.report.paths)
      if (path.entry) {
        lo = {std::min(lo.x, path.entry->x), std::min(lo.y, path.entry->y)};
        hi = {std::max(hi.x, path.entry->x), std::max(hi.y, path.entry->y)};
      }
  const float dx = static_cast<float>(hi.x - lo.x + 1.0), dy = static_cast<float>(hi.y - lo.y + 1.0);
  const float w = rect.max.x - rect.min.x, h = rect.max.y - rect.min.y;
  float s = std::numeric_limits<float>::infinity();
  for (const float c : {h / dx, w / dy})
    if (!std::isnan(c)) s = std::min(s, c);
  if (!std::isfinite(s)) s = 1.0f;
  const Map map{{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2}, {(rect.min.x + rect.max.x) / 2, (rect.min.y + rect.max.y) / 2},
                s};

  // 2. Play states.
  std::vector<HitPlay> plays;
  plays.reserve(n);
  for (std::size_t i = 0; i < n; ++i) plays.push_back(picture.hit_play(i, clock));
  const auto shown = [](const HitPlay& p) {
    return !std::holds_alternative<HitPlay::NotYet>(p.value) && !std::holds_alternative<HitPlay::Hidden>(p.value);
  };

  // 3. Damage map.
  std::vector<std::pair<sim::Part, bool>> damage;
  for (std::size_t i = 0; i < n; ++i) {
    if (!shown(plays[i])) continue;
    const auto* timed = std::get_if<HitPlay::Playing>(&plays[i].value);
    const Shown& hit = picture.hits[i];
    for (std::size_t k = 0; k < hit.report.parts.size(); ++k) {
      const hr::PartDamage& d = hit.report.parts[k];
      if (timed && k < hit.timeline->parts.size() && timed->progress < hit.timeline->parts[k]) continue;
      const auto found = std::ranges::find_if(damage, [&](const auto& e) { return e.first == d.part; });
      if (found != damage.end()) found->second = found->second || d.destroyed;
      else damage.emplace_back(d.part, d.destroyed);
    }
  }
  const auto damage_of = [&](const sim::Part& part) -> std::optional<bool> {
    const auto found = std::ranges::find_if(damage, [&](const auto& e) { return e.first == part; });
    if (found == damage.end()) return std::nullopt;
    return found->second;
  };

  // 4. Parts.
  std::vector<Point> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<Rgba> vertex_colours;
  struct Edge {
    Point a, b;
    Stroke stroke;
  };
  std::vector<Edge> edges;
  for (const PartShape& part : geo.parts) {
    const std::optional<bool> hit = damage_of(part.part);
    if (!picture.all_parts && !hit && !always_drawn(part.part)) continue;
    if (!std::holds_alternative<sim::Part::MedBay>(part.part.value)) {
      const float f = hit ? 1.0f : unhit_fill(part.part);
      for (const Quad& q : part.quads) {
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (const sim::Vec2& c : q.corners) {
          vertices.push_back(map(c));
          vertex_colours.push_back(draw::times(q.colour, f * alpha));
        }
        for (const std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
      }
    }
    const bool armour = part.part.value.index() == 0 || part.part.value.index() == 1 || part.part.value.index() == 10;
    const Stroke stroke = !hit   ? (armour ? Stroke{1.0f, at(190, 200, 214, 0.55f * alpha)}
                                           : Stroke{0.8f, at(190, 200, 214, 0.28f * alpha)})
                          : *hit ? Stroke{2.0f, at(255, 100, 90, alpha)}
                                 : Stroke{1.5f, at(255, 200, 80, alpha)};
    for (const auto& [a, b] : part.edges) edges.push_back({map(a), map(b), stroke});
  }
  // The painter's mesh takes one colour: the quads go as meshes of their own
  // colour, in order, runs of one colour together.
  for (std::size_t q = 0; q * 4 < vertices.size();) {
    std::size_t end = q + 1;
    while (end * 4 < vertices.size() && vertex_colours[end * 4] == vertex_colours[q * 4]) ++end;
    std::vector<std::uint32_t> run;
    for (std::size_t k = q * 6; k < end * 6; ++k) run.push_back(indices[k] - static_cast<std::uint32_t>(q * 4));
    painter.fill_mesh(std::span(vertices).subspan(q * 4, (end - q) * 4), run, vertex_colours[q * 4]);
    q = end;
  }
  std::ranges::stable_sort(edges, [](const Edge& a, const Edge& b) {
    return std::strong_order(a.stroke.width, b.stroke.width) < 0;
  });
  for (const Edge& e : edges) painter.line(e.a, e.b, e.stroke);

  // 5. Med bays: drawn in the vehicle's frame turned a quarter, which is the picture's mapping.
  const draw::ScreenMap bay_map{{map.mid.x + s * map.centre.y, map.mid.y + s * map.centre.x}, s};
  const sim::Pose quarter{{0.0, 0.0}, sim::half_pi};
  for (std::size_t i = 0; i < geo.medbays.size(); ++i) {
    const std::optional<bool> hit = damage_of(sim::Part{sim::Part::MedBay{static_cast<std::uint32_t>(i)}});
    if (hit) medbay_draw::draw_medbay(painter, bay_map, geo.medbays[i], quarter, draw::PartLook{alpha, false, false, *hit});
    else if (picture.all_parts)
      medbay_draw::draw_medbay(painter, bay_map, geo.medbays[i], quarter, draw::PartLook{0.5f * alpha});
  }

  // 6. Crew.
  Point facing = [&] {
    const Point o = map({0, 0}), x = map({1, 0});
    Point v{x.x - o.x, x.y - o.y};
    const float l = length(v);
    if (l > 0) v = {v.x / l, v.y / l};
    return v;
  }();
  const float z = std::max(0.2125f * s, 3.0f);
  for (const CrewMark& m : crew_marks_at(picture, clock)) {
    if (!m.harmed && !picture.all_parts) continue;
    const Point c = map(m.pos);
    crew_draw::draw_person(painter, c.x, c.y, facing.x, facing.y, z,
                           {m.role.value.index(), static_cast<float>(m.health), m.dead}, alpha);
    if (m.pulse_kind != PulseKind::None)
      painter.circle(c, 1 + z + 8 * m.pulse,
                     {1.3f, m.pulse_kind == PulseKind::Wounded ? at(255, 200, 80, (1 - m.pulse) * alpha)
                                                               : at(255, 100, 90, (1 - m.pulse) * alpha)});
  }

  // 7. Casualties, once the last hit is complete.
  if (n > 0 && std::holds_alternative<HitPlay::Complete>(plays.back().value))
    for (const auto& [pos, killed] : picture.casualties) {
      const Point c = map(pos);
      const Stroke ring{1.8f, at(255, 140, 40, alpha)};
      painter.circle(c, 3 + z, ring);
      if (killed) {
        const float k = 0.9f * z;
        painter.line({c.x - k, c.y - k}, {c.x + k, c.y + k}, {2.0f, ring.colour});
        painter.line({c.x - k, c.y + k}, {c.x + k, c.y - k}, {2.0f, ring.colour});
      }
    }

  // 8. Hits.
  const std::size_t recent = n > 4 ? n - 4 : 0;
  std::vector<Point> labels;
  for (std::size_t i = 0; i < n; ++i) {
    if (!shown(plays[i])) continue;
    const Shown& hit = picture.hits[i];
    const hr::HitReport& r = hit.report;
    const Timeline& tl = *hit.timeline;
    const auto* timed = std::get_if<HitPlay::Playing>(&plays[i].value);
    const double p = timed ? timed->progress : untimed;
    const auto dt = [&](double u) { return timed ? timed->flight_t - ease(u) * timed->flight_len : untimed; };
    if (i < recent && !picture.pinned) {
      for (const hr::HitPath& path : r.paths)
        if (path.entry) {
          painter.disc(map(*path.entry), 2.2f, draw::times(outcome_colour(r.outcome), 0.8f * alpha));
          break;
        }
      continue;
    }
    // a. Sprays.
    if (picture.hits.back().number < hit.number + 4)
      for (std::size_t k = 0; k < r.sprays.size(); ++k) {
        const hr::Spray& sp = r.sprays[k];
        const auto [t0, t1] = k < tl.sprays.size() ? tl.sprays[k] : std::pair{0.0, 0.0};
        const auto f = fraction(timed, t0, t1);
        if (!f) continue;
        const float width = sp.harmful ? 1.2f : 0.8f;
        const Point a = map(sp.a), b = map(lerp(sp.a, sp.b, *f));
        painter.line(a, b, {width, sp.harmful ? at(255, 150, 60, 0.85f * alpha) : at(255, 190, 120, 0.35f * alpha)});
        if (*f < 1.0)
          tip(painter, a, b, 9.0f, {width + 0.8f, sp.harmful ? at(255, 203, 158, alpha) : at(255, 223, 188, alpha)});
      }
    // b. Marks.
    for (std::size_t k = 0; k < r.marks.size(); ++k) {
      const double u = k < tl.marks.size() ? tl.marks[k] : 0.0;
      if (timed && p < u) continue;
      const double t = dt(u);
      const float g = static_cast<float>(std::clamp(4.0 * t, 0.0, 1.0));
      std::visit(
          [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            const Point c = map(m.at);
            if constexpr (std::is_same_v<M, hr::Mark::Crater>) {
              painter.circle(c, std::max(static_cast<float>(m.radius) * s * g, 2.5f), {1.2f, at(255, 150, 70, alpha)});
            } else if constexpr (std::is_same_v<M, hr::Mark::Release>) {
              painter.circle(c, 2 + 3 * g, {1.3f, at(200, 110, 255, alpha)});
            } else {
              if (t < 0.4) {
                const float q = static_cast<float>(t / 0.4);
                painter.disc(c, 5 + 15 * q, at(255, 225, 140, 0.6f * (1 - q) * alpha));
              }
              for (int spoke = 0; spoke < 8; ++spoke) {
                const float a = static_cast<float>(spoke) * 0.7853981633974483f;
                const Point d{std::cos(a), std::sin(a)};
                const float r1 = 3 + 4 * g;
                painter.line({c.x + d.x * 2.5f, c.y + d.y * 2.5f}, {c.x + d.x * r1, c.y + d.y * r1},
                             {1.3f, at(255, 180, 50, alpha)});
              }
            }
          },
          r.marks[k].value);
    }
    // c. Paths.
    for (std::size_t j = 0; j < r.paths.size(); ++j) {
      const hr::HitPath& path = r.paths[j];
      const Rgba c = outcome_colour(path.outcome), c2 = lighter(c);
      const PathTime* T = j < tl.paths.size() ? &tl.paths[j] : nullptr;
      const std::optional<sim::Vec2> p0 =
          path.pieces.empty() ? std::nullopt : std::optional(std::get<0>(path.pieces.front()));
      double strength = 1.0;
      if (T && T->arrives && timed && p < 0.0) {
        // The lead-in: the shell flies in from the rectangle's edge.
        const sim::Vec2 back{-path.dir_in.x, -path.dir_in.y};
        const Point a = map(T->at), e = map.per_metre(back);
        const auto reach = [](float pos, float e_, float min_, float max_) -> double {
          if (e_ > 1e-6f) return (max_ - pos) / e_;
          if (e_ < -1e-6f) return (min_ - pos) / e_;
          return std::numeric_limits<double>::infinity();
        };
        double d = reach(a.x, e.x, rect.min.x, rect.max.x);
        const double dy_ = reach(a.y, e.y, rect.min.y, rect.max.y);
        if (!std::isnan(dy_)) d = std::min(d, dy_);
        const double D = std::isfinite(d) ? d + 0.3 : 6.0;
        const sim::Vec2 S{T->at.x + back.x * D, T->at.y + back.y * D};
        const Point sp = map(S), cp = map(lerp(S, T->at, timed->lead));
        painter.line(sp, cp, {1.2f, draw::times(c, 0.7f * alpha)});
        painter.disc(cp, 2.4f, draw::times(c2, alpha));
        tip(painter, sp, cp, 13.5f, {2.4f, white(alpha)});
        continue;
      }
      if (T && !T->arrives && timed) {
        if (p < T->start) continue;
        strength = std::clamp(2.0 * dt(T->start), 0.0, 1.0);
      }
      if (p0)
        painter.line(map({p0->x - 40 * path.dir_in.x, p0->y - 40 * path.dir_in.y}), map(*p0),
                     {1.2f, draw::times(c, 0.7f * alpha * static_cast<float>(strength))});
      for (std::size_t k = 0; k < path.pieces.size(); ++k) {
        const auto& [from, to, solid] = path.pieces[k];
        const auto [t0, t1] = T && k < T->pieces.size() ? T->pieces[k] : std::pair{0.0, 0.0};
        const auto f = fraction(timed, t0, t1);
        if (!f) continue;
        const float width = solid ? 3.2f : 1.6f;
        const Point a = map(from), b = map(lerp(from, to, *f));
        painter.line(a, b, {width, draw::times(c, alpha)});
        if (*f < 1.0) {
          painter.disc(b, 2.2f, draw::times(c2, alpha));
          tip(painter, a, b, 9.0f, {width + 0.8f, white(alpha)});
        }
      }
      for (std::size_t k = 0; k < path.stages.size(); ++k) {
        const hr::Stage& st = path.stages[k];
        const double u = T && k < T->stages.size() ? T->stages[k] : 0.0;
        if (timed && p < u) continue;
        const Point at_ = map(st.at);
        const double t = dt(u);
        if (timed && t < 0.25) painter.circle(at_, static_cast<float>(3 + 36 * t), {1.4f, white(static_cast<float>(1 - 4 * t) * alpha)});
        if (st.result.is<hr::StageResult::Stopped>()) {
          painter.line({at_.x - 3.5f, at_.y - 3.5f}, {at_.x + 3.5f, at_.y + 3.5f}, {1.6f, white(alpha)});
          painter.line({at_.x - 3.5f, at_.y + 3.5f}, {at_.x + 3.5f, at_.y - 3.5f}, {1.6f, white(alpha)});
        } else if (st.result.is<hr::StageResult::Ricochet>()) {
          const Point diamond[4] = {{at_.x, at_.y - 4}, {at_.x + 4, at_.y}, {at_.x, at_.y + 4}, {at_.x - 4, at_.y}};
          painter.polyline(diamond, true, {1.4f, draw::times(c, alpha)});
        }
      }
      if (path.entry) {
        const double first = T && !T->stages.empty() ? T->stages.front() : 0.0;
        if (!(timed && p < first)) painter.circle(map(*path.entry), 3.5f, {1.5f, white(alpha)});
      }
    }
    // d. The number label.
    if (n >= 2 && !picture.pinned) {
      std::optional<sim::Vec2> anchor;
      for (const hr::HitPath& path : r.paths)
        if (path.entry) {
          anchor = *path.entry;
          break;
        }
      if (!anchor)
        for (const hr::HitPath& path : r.paths)
          if (!path.pieces.empty()) {
            anchor = std::get<0>(path.pieces.front());
            break;
          }
      if (anchor) {
        const Point m = map(*anchor);
        Point pos{m.x + 6, m.y - 6};
        const auto crowded = [&] {
          return std::ranges::any_of(labels, [&](Point l) { return length({l.x - pos.x, l.y - pos.y}) < 9.0f; });
        };
        while (crowded()) pos.x += 13;
        labels.push_back(pos);
        painter.text(pos, {painter::Across::Left, painter::Down::Bottom}, 11.0f, at(230, 233, 238, alpha),
                     std::to_string(hit.number));
      }
    }
  }
}

}  // namespace client::hit_preview
