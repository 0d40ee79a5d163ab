#include "client/range/hit_picture.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <variant>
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

float unhit_fill(const sim::Part& part) {
  switch (part.value.index()) {
    case 2: case 4: case 9: return 0.5f;
    case 0: case 1: case 10: return 0.62f;
    default: return 0.32f;
  }
}

sim::Vec2 lerp(sim::Vec2 a, sim::Vec2 b, double f) { return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}; }

// ---- The picture's steps, in the order they are drawn ----------------------------

// 1. Fit: the vehicle and every hit's entry, with half a metre around, as
// large as the rectangle holds, at its middle.
Map fit(Rect rect, const Picture& picture, const Geometry& geo) {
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
  return Map{{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2}, {(rect.min.x + rect.max.x) / 2, (rect.min.y + rect.max.y) / 2}, s};
}

// 2. Play states: each hit's, as the clock stands.
std::vector<HitPlay> play_states(const Picture& picture, const PlayClock& clock) {
  std::vector<HitPlay> plays;
  plays.reserve(picture.hits.size());
  for (std::size_t i = 0; i < picture.hits.size(); ++i) plays.push_back(picture.hit_play(i, clock));
  return plays;
}

bool shown(const HitPlay& p) {
  return !std::holds_alternative<HitPlay::NotYet>(p.value) && !std::holds_alternative<HitPlay::Hidden>(p.value);
}

// 3. Damage map: each part the shown hits have harmed so far, and whether
// one of them destroyed it, in the order they were first harmed.
class DamageMap {
 public:
  DamageMap(const Picture& picture, std::span<const HitPlay> plays) {
    for (std::size_t i = 0; i < picture.hits.size(); ++i) {
      if (!shown(plays[i])) continue;
      const auto* timed = std::get_if<HitPlay::Playing>(&plays[i].value);
      const Shown& hit = picture.hits[i];
      for (std::size_t k = 0; k < hit.report.parts.size(); ++k) {
        const hr::PartDamage& d = hit.report.parts[k];
        if (timed && k < hit.timeline->parts.size() && timed->progress < hit.timeline->parts[k]) continue;
        const auto found = std::ranges::find_if(damage_, [&](const auto& e) { return e.first == d.part; });
        if (found != damage_.end()) found->second = found->second || d.destroyed;
        else damage_.emplace_back(d.part, d.destroyed);
      }
    }
  }
  // None when the part is unharmed; else whether it is destroyed.
  std::optional<bool> of(const sim::Part& part) const {
    const auto found = std::ranges::find_if(damage_, [&](const auto& e) { return e.first == part; });
    if (found == damage_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::vector<std::pair<sim::Part, bool>> damage_;
};

// 4. Parts: the fills of the parts shown, then their edges, thinnest first.
struct Edge {
  Point a, b;
  Stroke stroke;
};
struct PartFigures {
  std::vector<Point> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<Rgba> vertex_colours;
  std::vector<Edge> edges;
};

Stroke edge_stroke(const sim::Part& part, std::optional<bool> hit, float alpha) {
  const bool armour = part.value.index() == 0 || part.value.index() == 1 || part.value.index() == 10;
  return !hit   ? (armour ? Stroke{1.0f, at(190, 200, 214, 0.55f * alpha)} : Stroke{0.8f, at(190, 200, 214, 0.28f * alpha)})
         : *hit ? Stroke{2.0f, at(255, 100, 90, alpha)}
                : Stroke{1.5f, at(255, 200, 80, alpha)};
}

PartFigures part_figures(const Geometry& geo, const Picture& picture, const DamageMap& damage, const Map& map,
                         float alpha) {
  PartFigures out;
  for (const PartShape& part : geo.parts) {
    const std::optional<bool> hit = damage.of(part.part);
    if (!outer_part(part.part) && ((!picture.all_parts && !hit) || picture.outside)) continue;
    if (!std::holds_alternative<sim::Part::MedBay>(part.part.value)) {
      const float f = hit ? 1.0f : unhit_fill(part.part);
      for (const Quad& q : part.quads) {
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        for (const sim::Vec2& c : q.corners) {
          out.vertices.push_back(map(c));
          out.vertex_colours.push_back(draw::times(q.colour, f * alpha));
        }
        for (const std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) out.indices.push_back(base + k);
      }
    }
    const Stroke stroke = edge_stroke(part.part, hit, alpha);
    for (const auto& [a, b] : part.edges) out.edges.push_back({map(a), map(b), stroke});
  }
  return out;
}

void draw_parts(painter::Painter& painter, PartFigures figures) {
  const std::vector<Point>& vertices = figures.vertices;
  const std::vector<Rgba>& vertex_colours = figures.vertex_colours;
  // The painter's mesh takes one colour: the quads go as meshes of their own
  // colour, in order, runs of one colour together.
  for (std::size_t q = 0; q * 4 < vertices.size();) {
    std::size_t end = q + 1;
    while (end * 4 < vertices.size() && vertex_colours[end * 4] == vertex_colours[q * 4]) ++end;
    std::vector<std::uint32_t> run;
    for (std::size_t k = q * 6; k < end * 6; ++k) run.push_back(figures.indices[k] - static_cast<std::uint32_t>(q * 4));
    painter.fill_mesh(std::span(vertices).subspan(q * 4, (end - q) * 4), run, vertex_colours[q * 4]);
    q = end;
  }
  std::ranges::stable_sort(figures.edges, [](const Edge& a, const Edge& b) {
    return std::strong_order(a.stroke.width, b.stroke.width) < 0;
  });
  for (const Edge& e : figures.edges) painter.line(e.a, e.b, e.stroke);
}

// 5. Med bays: drawn in the vehicle's frame turned a quarter, which is the picture's mapping.
void draw_medbays(painter::Painter& painter, const Geometry& geo, const Picture& picture, const DamageMap& damage,
                  const Map& map, float alpha) {
  if (picture.outside) return;
  const float s = map.s;
  const draw::ScreenMap bay_map{{map.mid.x + s * map.centre.y, map.mid.y + s * map.centre.x}, s};
  const sim::Pose quarter{{0.0, 0.0}, sim::half_pi};
  for (std::size_t i = 0; i < geo.medbays.size(); ++i) {
    const std::optional<bool> hit = damage.of(sim::Part{sim::Part::MedBay{static_cast<std::uint32_t>(i)}});
    if (hit) medbay_draw::draw_medbay(painter, bay_map, geo.medbays[i], quarter, draw::PartLook{alpha, false, false, *hit});
    else if (picture.all_parts)
      medbay_draw::draw_medbay(painter, bay_map, geo.medbays[i], quarter, draw::PartLook{0.5f * alpha});
  }
}

// The size of a crew figure, which the casualties' rings go round.
float crew_size(const Map& map) { return std::max(0.2125f * map.s, 3.0f); }

// 6. Crew: the harmed (or, with every part shown, all), facing the vehicle's
// front, each harm's pulse round its figure.
void draw_crew(painter::Painter& painter, const Picture& picture, const PlayClock& clock, const Map& map, float alpha) {
  if (picture.outside) return;
  Point facing = [&] {
    const Point o = map({0, 0}), x = map({1, 0});
    Point v{x.x - o.x, x.y - o.y};
    const float l = length(v);
    if (l > 0) v = {v.x / l, v.y / l};
    return v;
  }();
  const float z = crew_size(map);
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
}

// 7. Casualties, once the last hit is complete: a ring, crossed for the killed.
void draw_casualties(painter::Painter& painter, const Picture& picture, std::span<const HitPlay> plays, const Map& map,
                     float alpha) {
  if (picture.outside || plays.empty() || !std::holds_alternative<HitPlay::Complete>(plays.back().value)) return;
  const float z = crew_size(map);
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
}

// 8. Hits: one shown hit as its play stands, what each of its steps draws with.
struct HitFrame {
  painter::Painter& pen;
  const Map& map;
  float alpha;
  const Shown& hit;
  const HitPlay::Playing* timed;  // none once the hit is complete
  double p;                       // its progress; untimed once complete

  // The seconds since progress u was reached.
  double dt(double u) const { return timed ? timed->flight_t - ease(u) * timed->flight_len : untimed; }
};

// An older hit while the picture is not pinned: a dot at its first entry.
void draw_faded_hit(const HitFrame& f) {
  const hr::HitReport& r = f.hit.report;
  for (const hr::HitPath& path : r.paths)
    if (path.entry) {
      f.pen.disc(f.map(*path.entry), 2.2f, draw::times(outcome_colour(r.outcome), 0.8f * f.alpha));
      break;
    }
}

// a. Sprays, of the last four hits only.
void draw_sprays(const HitFrame& f) {
  const hr::HitReport& r = f.hit.report;
  const Timeline& tl = *f.hit.timeline;
  for (std::size_t k = 0; k < r.sprays.size(); ++k) {
    const hr::Spray& sp = r.sprays[k];
    const auto [t0, t1] = k < tl.sprays.size() ? tl.sprays[k] : std::pair{0.0, 0.0};
    const auto done = fraction(f.timed, t0, t1);
    if (!done) continue;
    const float width = sp.harmful ? 1.2f : 0.8f;
    const Point a = f.map(sp.a), b = f.map(lerp(sp.a, sp.b, *done));
    f.pen.line(a, b, {width, sp.harmful ? at(255, 150, 60, 0.85f * f.alpha) : at(255, 190, 120, 0.35f * f.alpha)});
    if (*done < 1.0)
      tip(f.pen, a, b, 9.0f, {width + 0.8f, sp.harmful ? at(255, 203, 158, f.alpha) : at(255, 223, 188, f.alpha)});
  }
}

// b. Marks: a crater's ring growing to its size, a release's small ring, a
// burst's flash and spokes; `g` is how far each has grown, 0..1.
void draw_mark(const HitFrame& f, const hr::Mark::Crater& m, double, float g) {
  f.pen.circle(f.map(m.at), std::max(static_cast<float>(m.radius) * f.map.s * g, 2.5f),
                   {1.2f, at(255, 150, 70, f.alpha)});
}
void draw_mark(const HitFrame& f, const hr::Mark::Release& m, double, float g) {
  f.pen.circle(f.map(m.at), 2 + 3 * g, {1.3f, at(200, 110, 255, f.alpha)});
}
void draw_mark(const HitFrame& f, const hr::Mark::Burst& m, double t, float g) {
  const Point c = f.map(m.at);
  if (t < 0.4) {
    const float q = static_cast<float>(t / 0.4);
    f.pen.disc(c, 5 + 15 * q, at(255, 225, 140, 0.6f * (1 - q) * f.alpha));
  }
  for (int spoke = 0; spoke < 8; ++spoke) {
    const float a = static_cast<float>(spoke) * static_cast<float>(sim::half_pi / 2);
    const Point d{std::cos(a), std::sin(a)};
    const float r1 = 3 + 4 * g;
    f.pen.line({c.x + d.x * 2.5f, c.y + d.y * 2.5f}, {c.x + d.x * r1, c.y + d.y * r1},
                   {1.3f, at(255, 180, 50, f.alpha)});
  }
}

void draw_marks(const HitFrame& f) {
  const hr::HitReport& r = f.hit.report;
  const Timeline& tl = *f.hit.timeline;
  for (std::size_t k = 0; k < r.marks.size(); ++k) {
    const double u = k < tl.marks.size() ? tl.marks[k] : 0.0;
    if (f.timed && f.p < u) continue;
    const double t = f.dt(u);
    const float g = static_cast<float>(std::clamp(4.0 * t, 0.0, 1.0));
    std::visit([&](const auto& m) { draw_mark(f, m, t, g); }, r.marks[k].value);
  }
}

// c. Paths. How far from `pos` along `e` per metre the rectangle's edge
// between `min_` and `max_` lies, in metres.
double edge_reach(float pos, float e_, float min_, float max_) {
  if (e_ > 1e-6f) return (max_ - pos) / e_;
  if (e_ < -1e-6f) return (min_ - pos) / e_;
  return std::numeric_limits<double>::infinity();
}

// The lead-in: the shell flies in from the rectangle's edge.
void draw_lead_in(const HitFrame& f, Rect rect, const hr::HitPath& path, const PathTime& T) {
  const Rgba c = outcome_colour(path.outcome);
  const sim::Vec2 back{-path.dir_in.x, -path.dir_in.y};
  const Point a = f.map(T.at), e = f.map.per_metre(back);
  double d = edge_reach(a.x, e.x, rect.min.x, rect.max.x);
  const double dy_ = edge_reach(a.y, e.y, rect.min.y, rect.max.y);
  if (!std::isnan(dy_)) d = std::min(d, dy_);
  const double D = std::isfinite(d) ? d + 0.3 : 6.0;
  const sim::Vec2 S{T.at.x + back.x * D, T.at.y + back.y * D};
  const Point sp = f.map(S), cp = f.map(lerp(S, T.at, f.timed->lead));
  f.pen.line(sp, cp, {1.2f, draw::times(c, 0.7f * f.alpha)});
  f.pen.disc(cp, 2.4f, draw::times(lighter(c), f.alpha));
  tip(f.pen, sp, cp, 13.5f, {2.4f, white(f.alpha)});
}

// The way in to the path's first point at `strength`, then each piece as
// far as it has come, a head on the one still running.
void draw_course(const HitFrame& f, const hr::HitPath& path, const PathTime* T, double strength) {
  const Rgba c = outcome_colour(path.outcome), c2 = lighter(c);
  const std::optional<sim::Vec2> p0 =
      path.pieces.empty() ? std::nullopt : std::optional(std::get<0>(path.pieces.front()));
  if (p0)
    f.pen.line(f.map({p0->x - 40 * path.dir_in.x, p0->y - 40 * path.dir_in.y}), f.map(*p0),
                   {1.2f, draw::times(c, 0.7f * f.alpha * static_cast<float>(strength))});
  for (std::size_t k = 0; k < path.pieces.size(); ++k) {
    const auto& [from, to, solid] = path.pieces[k];
    const auto [t0, t1] = T && k < T->pieces.size() ? T->pieces[k] : std::pair{0.0, 0.0};
    const auto done = fraction(f.timed, t0, t1);
    if (!done) continue;
    const float width = solid ? 3.2f : 1.6f;
    const Point a = f.map(from), b = f.map(lerp(from, to, *done));
    f.pen.line(a, b, {width, draw::times(c, f.alpha)});
    if (*done < 1.0) {
      f.pen.disc(b, 2.2f, draw::times(c2, f.alpha));
      tip(f.pen, a, b, 9.0f, {width + 0.8f, white(f.alpha)});
    }
  }
}

// Each stage reached: a ring spreading as it is reached, a cross where the
// shell stopped, a diamond where it glanced off.
void draw_stages(const HitFrame& f, const hr::HitPath& path, const PathTime* T) {
  const Rgba c = outcome_colour(path.outcome);
  for (std::size_t k = 0; k < path.stages.size(); ++k) {
    const hr::Stage& st = path.stages[k];
    const double u = T && k < T->stages.size() ? T->stages[k] : 0.0;
    if (f.timed && f.p < u) continue;
    const Point at_ = f.map(st.at);
    const double t = f.dt(u);
    if (f.timed && t < 0.25)
      f.pen.circle(at_, static_cast<float>(3 + 36 * t), {1.4f, white(static_cast<float>(1 - 4 * t) * f.alpha)});
    if (st.result.is<hr::StageResult::Stopped>()) {
      f.pen.line({at_.x - 3.5f, at_.y - 3.5f}, {at_.x + 3.5f, at_.y + 3.5f}, {1.6f, white(f.alpha)});
      f.pen.line({at_.x - 3.5f, at_.y + 3.5f}, {at_.x + 3.5f, at_.y - 3.5f}, {1.6f, white(f.alpha)});
    } else if (st.result.is<hr::StageResult::Ricochet>()) {
      const Point diamond[4] = {{at_.x, at_.y - 4}, {at_.x + 4, at_.y}, {at_.x, at_.y + 4}, {at_.x - 4, at_.y}};
      f.pen.polyline(diamond, true, {1.4f, draw::times(c, f.alpha)});
    }
  }
}

void draw_paths(const HitFrame& f, Rect rect) {
  const hr::HitReport& r = f.hit.report;
  const Timeline& tl = *f.hit.timeline;
  for (std::size_t j = 0; j < r.paths.size(); ++j) {
    const hr::HitPath& path = r.paths[j];
    const PathTime* T = j < tl.paths.size() ? &tl.paths[j] : nullptr;
    if (T && T->arrives && f.timed && f.p < 0.0) {
      draw_lead_in(f, rect, path, *T);
      continue;
    }
    double strength = 1.0;
    if (T && !T->arrives && f.timed) {
      if (f.p < T->start) continue;
      strength = std::clamp(2.0 * f.dt(T->start), 0.0, 1.0);
    }
    draw_course(f, path, T, strength);
    draw_stages(f, path, T);
    // The entry, once the first stage is reached.
    if (path.entry) {
      const double first = T && !T->stages.empty() ? T->stages.front() : 0.0;
      if (!(f.timed && f.p < first)) f.pen.circle(f.map(*path.entry), 3.5f, {1.5f, white(f.alpha)});
    }
  }
}

// d. The number label, by the first entry (or the first path's start),
// moved right past the labels already set.
void draw_number(const HitFrame& f, std::vector<Point>& labels) {
  const hr::HitReport& r = f.hit.report;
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
  if (!anchor) return;
  const Point m = f.map(*anchor);
  Point pos{m.x + 6, m.y - 6};
  const auto crowded = [&] {
    return std::ranges::any_of(labels, [&](Point l) { return length({l.x - pos.x, l.y - pos.y}) < 9.0f; });
  };
  while (crowded()) pos.x += 13;
  labels.push_back(pos);
  f.pen.text(pos, {painter::Across::Left, painter::Down::Bottom}, 11.0f, at(230, 233, 238, f.alpha),
                 std::to_string(f.hit.number));
}

void draw_hits(painter::Painter& painter, Rect rect, const Picture& picture, std::span<const HitPlay> plays,
               const Map& map, float alpha) {
  const std::size_t n = picture.hits.size();
  const std::size_t recent = n > 4 ? n - 4 : 0;
  std::vector<Point> labels;
  for (std::size_t i = 0; i < n; ++i) {
    if (!shown(plays[i])) continue;
    const Shown& hit = picture.hits[i];
    const auto* timed = std::get_if<HitPlay::Playing>(&plays[i].value);
    const HitFrame f{painter, map, alpha, hit, timed, timed ? timed->progress : untimed};
    if (i < recent && !picture.pinned) {
      draw_faded_hit(f);
      continue;
    }
    // The fragments' spray is what the round did inside.
    if (!picture.outside && picture.hits.back().number < hit.number + 4) draw_sprays(f);
    draw_marks(f);
    draw_paths(f, rect);
    if (n >= 2 && !picture.pinned) draw_number(f, labels);
  }
}

}  // namespace

void draw_picture(painter::Painter& painter, Rect rect, const Picture& picture, float alpha, const PlayClock& clock) {
  if (!picture.geometry) return;
  const Geometry& geo = *picture.geometry;
  const Map map = fit(rect, picture, geo);                                   // 1
  const std::vector<HitPlay> plays = play_states(picture, clock);            // 2
  const DamageMap damage(picture, plays);                                    // 3
  draw_parts(painter, part_figures(geo, picture, damage, map, alpha));       // 4
  draw_medbays(painter, geo, picture, damage, map, alpha);                   // 5
  draw_crew(painter, picture, clock, map, alpha);                            // 6
  draw_casualties(painter, picture, plays, map, alpha);                      // 7
  draw_hits(painter, rect, picture, plays, map, alpha);                      // 8
}

}  // namespace client::hit_preview
