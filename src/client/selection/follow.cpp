// Parts, free line ends and paint marks following the walls a re-solve moved.
#include "client/selection/follow.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "client/selection/rescale.hpp"
#include "client/sketch/settling.hpp"
#include "client/sketch/sketch.hpp"
#include "sim/core/maths.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/station.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"

namespace client::follow {

using sim::Vec2;

namespace {

using Shape = std::vector<Vec2>;

// What a part covers, scope frame: shapes of three or more corners are
// closed, a shorter one is a point or a path (a rail).
using Footprint = std::vector<Shape>;

// From segment a-b to the shape: 0 where they cross or a closed shape holds it.
double distance(const Shape& shape, Vec2 a, Vec2 b) {
  double d = std::numeric_limits<double>::infinity();
  for (const Vec2 p : shape) d = std::min(d, sim::geom::point_segment_distance(p, a, b));
  const std::size_t n = shape.size();
  const bool closed = n >= 3;
  for (std::size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
    const Vec2 p = shape[i], q = shape[(i + 1) % n];
    if (sim::geom::segment_segment(a, b, p, q)) return 0.0;
    d = std::min({d, sim::geom::point_segment_distance(a, p, q), sim::geom::point_segment_distance(b, p, q)});
  }
  if (closed && sim::geom::point_in_outline(a, shape)) return 0.0;
  return d;
}

// A wall and the segments it is drawn with: a line, or an arc's chords.
struct Wall {
  sketch::Piece piece;
  std::vector<std::pair<Vec2, Vec2>> segments;
};

double distance(const Footprint& f, const Wall& wall) {
  double d = std::numeric_limits<double>::infinity();
  for (const Shape& shape : f)
    for (const auto& [a, b] : wall.segments) d = std::min(d, distance(shape, a, b));
  return d;
}

// The walls of a scope: the pieces its sketch names, lines first.
std::vector<sketch::Piece> named_pieces(sketch::ScopePieces pieces, const sim::Sketch& sketch) {
  std::set<std::uint32_t> named;
  for (const sim::Constraint& c : sketch.constraints)
    for (const std::uint32_t id : c.pieces()) named.insert(id);
  for (const sim::Dimension& d : sketch.dimensions)
    for (const std::uint32_t id : d.measure.pieces()) named.insert(id);
  std::vector<sketch::Piece> out;
  for (std::size_t i = 0; i < pieces.lines.size(); ++i)
    if (named.contains(pieces.lines[i].id)) out.push_back({sketch::Piece::Kind::Line, i});
  for (std::size_t i = 0; i < pieces.arcs.size(); ++i)
    if (named.contains(pieces.arcs[i].id)) out.push_back({sketch::Piece::Kind::Arc, i});
  return out;
}

// Those pieces where `pieces` draws them.
std::vector<Wall> walls_at(sketch::ScopePieces pieces, const std::vector<sketch::Piece>& named) {
  std::vector<Wall> out;
  out.reserve(named.size());
  for (const sketch::Piece& p : named) {
    if (p.kind == sketch::Piece::Kind::Line) out.push_back({p, {{pieces.lines[p.index].a, pieces.lines[p.index].b}}});
    else out.push_back({p, pieces.arcs[p.index].segments()});
  }
  return out;
}

// How nearly the wall runs along `axis` (a unit vector): 1 along it, 0
// across it or round an arc.
double alignment(const Wall& w, Vec2 axis) {
  if (w.piece.kind != sketch::Piece::Kind::Line || w.segments.empty()) return 0.0;
  const Vec2 e = w.segments.front().second - w.segments.front().first;
  const double len = sim::geom::length(e);
  return len < 1e-12 ? 0.0 : std::fabs(sim::geom::dot(e, axis)) / len;
}

// The wall nearest the footprint within `reach`, the earliest of equal
// distances; for a part that runs along an axis (a track), of the walls as
// near as the nearest (within a millimetre) the one it runs along: a track
// drawn from corner to corner touches the end walls too, and would go with
// one of them rather than stretch with its side.
const Wall* wall_under(const Footprint& f, const std::vector<Wall>& walls, double reach,
                       std::optional<Vec2> axis = std::nullopt) {
  const Wall* best = nullptr;
  double best_d = reach;
  std::vector<std::pair<const Wall*, double>> near;
  for (const Wall& w : walls) {
    const double d = distance(f, w);
    if (d <= reach) near.emplace_back(&w, d);
    if (d < best_d || (!best && d <= reach)) best = &w, best_d = d;
  }
  if (!best || !axis) return best;
  for (const auto& [w, d] : near)
    if (d <= best_d + 0.001 && alignment(*w, *axis) > alignment(*best, *axis) + 1e-9) best = w;
  return best;
}

bool moved(sketch::ScopePieces was, sketch::ScopePieces now, sketch::Piece p) {
  if (p.kind == sketch::Piece::Kind::Line) return !(was.lines[p.index] == now.lines[p.index]);
  return !(was.arcs[p.index] == now.arcs[p.index]);
}

// The map a point near wall `p` follows it by, the paint marks' own: along a
// line, its fraction along and its distance to the left kept (an affine
// map); round an arc, its fraction of the sweep and its distance off the
// circle kept, which at the point `at` is the arc's turn about it.
Affine map_of(sketch::ScopePieces was, sketch::ScopePieces now, sketch::Piece p, Vec2 at) {
  if (p.kind == sketch::Piece::Kind::Line) {
    const sim::StructLine& l = was.lines[p.index];
    const sim::StructLine& m = now.lines[p.index];
    const Vec2 e = l.b - l.a;
    const double l2 = std::max(e.x * e.x + e.y * e.y, 1e-30), root = std::sqrt(l2);
    const Vec2 along = m.b - m.a;
    const double len = sim::geom::length(along);
    const Vec2 u = len < 1e-12 ? Vec2{} : along * (1.0 / len);
    const Vec2 left{-u.y, u.x};
    Affine map;
    map.x_axis = along * (e.x / l2) + left * (-e.y / root);
    map.y_axis = along * (e.y / l2) + left * (e.x / root);
    map.offset = m.a - (map.x_axis * l.a.x + map.y_axis * l.a.y);
    return map;
  }
  const sim::StructArc& a = was.arcs[p.index];
  const sim::StructArc& b = now.arcs[p.index];
  const Vec2 r = at - a.center;
  const double theta = sim::maths::atan2(r.y, r.x);
  double phi = std::fmod(theta - a.start, sim::two_pi);
  if (phi < 0.0) phi += sim::two_pi;
  const double f = phi / std::max(std::min(a.sweep, sim::two_pi), 1e-12);
  const double turned = b.start + f * std::min(b.sweep, sim::two_pi);
  const Vec2 on = a.center + Vec2::from_angle(theta) * a.radius;
  const Vec2 onto = b.center + Vec2::from_angle(turned) * b.radius;
  Affine map = Affine::turn_about(on, turned - theta);
  map.offset = map.offset + (onto - on);
  return map;
}

Shape corners(const SizeBox& box) {
  const auto [u, v] = SizeBox::axes(box.angle);
  const Vec2 du = u * (box.length / 2.0), dv = v * (box.width / 2.0);
  return {box.centre - du - dv, box.centre + du - dv, box.centre + du + dv, box.centre - du + dv};
}

template <std::size_t N>
Shape shape_of(const std::array<Vec2, N>& points) {
  return Shape(points.begin(), points.end());
}

// A part of the scope: what it covers, whether it follows a wall (one in,
// on or through it) or stays (a fitting on the floor), and the room the
// fixes cut for it in the armour (a track's run, a wheel swept from lock
// to lock), along whose rim its cut lines lie.
struct Standing {
  Footprint footprint;
  bool follows = false;
  Footprint cut = {};
  std::optional<Vec2> axis = {};  // the unit direction a track runs in
};

// The room cut for a wheel or a track: what the fix of its "runs through
// armour" carves.
Footprint cut_room(const sim::Blueprint& d, PartKind kind, std::size_t i) {
  Footprint out;
  if (kind == PartKind::Track && i < d.tracks.size()) out.push_back(shape_of(d.tracks[i].outline()));
  if (kind == PartKind::Wheel && i < d.wheels.size() && d.wheels[i].validate())
    for (const auto& o : d.wheels[i].swept_outlines()) out.push_back(shape_of(o));
  return out;
}

// Whether a point is within `reach` of the room (inside it counts as 0).
bool near_room(const Footprint& room, Vec2 p, double reach) {
  return std::ranges::any_of(room, [&](const Shape& s) { return distance(s, p, p) <= reach; });
}

// A hull part; none for a fitting a turret carries, which the turret holds.
std::optional<Standing> standing_in_hull(const sim::Blueprint& d, PartKind kind, std::size_t i) {
  const auto point = [&]() -> Footprint {
    const auto a = part_kind::anchor(kind, d, Scope::hull(), i);
    return a ? Footprint{{*a}} : Footprint{};
  };
  const auto box = [&]() -> Footprint {
    const auto b = part_kind::size_box(kind, d, i);
    return b ? Footprint{corners(*b)} : Footprint{};
  };
  switch (kind) {
    case PartKind::Door:
    case PartKind::Mount: return Standing{point(), true};
    case PartKind::Track: {
      const Vec2 run = d.tracks[i].b - d.tracks[i].a;
      const double len = sim::geom::length(run);
      return Standing{box(), true, cut_room(d, kind, i),
                      len > 1e-12 ? std::optional<Vec2>(run * (1.0 / len)) : std::nullopt};
    }
    case PartKind::Wheel: return Standing{box(), true, cut_room(d, kind, i)};
    case PartKind::Engine: return Standing{{shape_of(d.engines[i].outline())}, false};
    case PartKind::Arm: return Standing{{shape_of(d.arms[i].pedestal_outline())}, false};
    case PartKind::Rail: return Standing{{d.rails[i].points}, false};
    case PartKind::Tank:
    case PartKind::MedBay: return Standing{box(), false};
    case PartKind::Rack:
      if (d.racks[i].mount) return std::nullopt;
      return Standing{box(), false};
    case PartKind::ScrapBin:
      if (d.scrap_bins[i].mount) return std::nullopt;
      return Standing{box(), false};
    case PartKind::Station:
      if (d.stations[i].mount) return std::nullopt;
      return Standing{point(), false};
    case PartKind::Gun: return std::nullopt;
  }
  return std::nullopt;
}

// The parts of the scope with what they cover and whether they follow: the
// hull's parts, or a turret design's guns (which follow the wall they pass through).
std::vector<std::pair<SelPart, Standing>> parts_of(const sim::Blueprint& d, Scope scope) {
  std::vector<std::pair<SelPart, Standing>> out;
  if (scope.is_hull()) {
    for (const PartKind k : part_kind::hull_kinds)
      for (std::size_t i = 0; i < part_kind::count(k, d); ++i)
        if (auto part = standing_in_hull(d, k, i)) out.push_back({sel_part_of(k, i), std::move(*part)});
    return out;
  }
  const auto drawing = drawing_in(d, scope);
  if (!drawing) return out;
  for (std::size_t i = 0; i < drawing->guns->size(); ++i) {
    const sim::GunSlot& g = (*drawing->guns)[i];
    Footprint through{shape_of(g.barrel_outline()), shape_of(g.recoil_outline())};
    out.push_back({{SelPart::Kind::Gun, i}, Standing{std::move(through), true}});
  }
  return out;
}

// How far inside a wall's end a cut is held that would cross it past that end.
constexpr double wall_margin = 0.001;

// Where the line through `from` along the unit `u` crosses a wall: a
// line's own line (`clamped`: the point of the wall itself nearest that
// crossing), or an arc's circle at the crossing nearest `near`; none when
// it runs along the wall (within about 3 degrees) or misses it.
std::optional<Vec2> crossing(Vec2 from, Vec2 u, const std::variant<sim::StructLine, sim::StructArc>& wall, Vec2 near,
                             bool clamped) {
  if (const auto* l = std::get_if<sim::StructLine>(&wall)) {
    const Vec2 e = l->b - l->a;
    const double len = sim::geom::length(e);
    if (len < 1e-9) return std::nullopt;
    const double c = sim::geom::cross(u, e * (1.0 / len));
    if (std::fabs(c) < 0.05) return std::nullopt;
    const double t = sim::geom::cross(l->a - from, e) / sim::geom::cross(u, e);
    if (!clamped) return from + u * t;
    // Held on the wall itself, a millimetre inside its ends, so that the
    // cut still crosses it.
    const Vec2 along = e * (1.0 / len);
    const double margin = std::min(wall_margin, len / 2.0);
    const double at = std::clamp(sim::geom::dot(from + u * t - l->a, along), margin, len - margin);
    return l->a + along * at;
  }
  const sim::StructArc& a = std::get<sim::StructArc>(wall);
  // |from + u t - centre| = radius.
  const Vec2 w = from - a.center;
  const double b = sim::geom::dot(w, u), c = sim::geom::dot(w, w) - a.radius * a.radius;
  const double disc = b * b - c;
  if (!(disc > 0.0)) return std::nullopt;
  const Vec2 p = from + u * (-b - std::sqrt(disc)), q = from + u * (-b + std::sqrt(disc));
  const Vec2 hit = sim::geom::length(p - near) <= sim::geom::length(q - near) ? p : q;
  // A line through the circle nearly along it crosses it at a grazing angle.
  const Vec2 r = hit - a.center;
  if (std::fabs(sim::geom::dot(u, r)) < 0.05 * sim::geom::length(r)) return std::nullopt;
  return hit;
}

const sim::Sketch* sketch_of(const sim::Blueprint& d, Scope scope) {
  if (scope.is_hull()) return &d.sketch;
  return *scope.turret < d.turrets.size() ? &d.turrets[*scope.turret].sketch : nullptr;
}

}  // namespace

Followed walls(sim::Blueprint& after, const sim::Blueprint& before, Scope scope) {
  const auto was_drawing = drawing_in(before, scope);
  const auto now_drawing = drawing_in(after, scope);
  const sim::Sketch* sketch = sketch_of(before, scope);
  if (!was_drawing || !now_drawing || !sketch) return {};
  const sketch::ScopePieces was{*was_drawing->lines, *was_drawing->arcs};
  if (was.lines.size() != now_drawing->lines->size() || was.arcs.size() != now_drawing->arcs->size()) return {};
  // The settled walls, before the free lines among them follow.
  const std::vector<sim::StructLine> settled_lines = *now_drawing->lines;
  const sketch::ScopePieces now{settled_lines, *now_drawing->arcs};
  const std::vector<sketch::Piece> named = named_pieces(was, *sketch);
  std::vector<sketch::Piece> moving;
  for (const sketch::Piece& w : named)
    if (moved(was, now, w)) moving.push_back(w);
  if (moving.empty()) return {};
  // Where each wall was and where it is; the walls that moved where they are.
  const std::vector<Wall> walls = walls_at(was, named), moved_to = walls_at(now, moving);

  std::vector<bool> wall_line(was.lines.size(), false);
  for (const sketch::Piece& w : named)
    if (w.kind == sketch::Piece::Kind::Line) wall_line[w.index] = true;
  std::vector<sim::StructLine>& lines = *now_drawing->lines;
  // The free lines that went with a part as its cut, and where each of
  // their ends went from: the other free lines ending there stay joined.
  std::vector<bool> carried(lines.size(), false);
  std::vector<std::pair<Vec2, Vec2>> joints;

  // The wall a cut line's end stood on, where it was and where it is now: a
  // wall of the sketch, or a free line no part carries as its cut, that the
  // cut crosses (ends 0.3 mm past); the nearest within end_reach.
  using Drawn = std::variant<sim::StructLine, sim::StructArc>;
  const auto closing_wall = [&](Vec2 end) -> std::optional<std::pair<Drawn, Drawn>> {
    std::optional<std::pair<Drawn, Drawn>> best;
    double best_d = end_reach;
    // A line whose own end is there is joined to the cut at a corner, not crossed by it.
    const auto ends_there = [&](const sim::StructLine& l) {
      return sim::geom::length(l.a - end) <= joint_reach || sim::geom::length(l.b - end) <= joint_reach;
    };
    const auto consider = [&](double d, Drawn was_at, Drawn now_at) {
      if (const auto* l = std::get_if<sim::StructLine>(&was_at); l && ends_there(*l)) return;
      if (d <= best_d) best_d = d, best = std::pair{std::move(was_at), std::move(now_at)};
    };
    for (const Wall& w : walls) {
      const double d = distance({{end}}, w);
      if (w.piece.kind == sketch::Piece::Kind::Line) consider(d, was.lines[w.piece.index], now.lines[w.piece.index]);
      else consider(d, was.arcs[w.piece.index], now.arcs[w.piece.index]);
    }
    for (std::size_t j = 0; j < was.lines.size(); ++j) {
      if (wall_line[j] || carried[j]) continue;
      const sim::StructLine& l = was.lines[j];
      consider(sim::geom::point_segment_distance(end, l.a, l.b), l, lines[j]);
    }
    return best;
  };

  Followed out;
  for (const auto& [part, standing] : parts_of(before, scope)) {
    const Wall* wall = wall_under(standing.footprint, walls, part_reach, standing.axis);
    const bool on_moved = wall && moved(was, now, wall->piece);
    const auto at = part_kind::anchor(part_kind_of(part.kind), before, scope, part.index);
    if (on_moved && standing.follows && at) {
      const Affine map = map_of(was, now, wall->piece, *at);
      rescale::scale_part(after, before, scope, part, map);
      out.parts.push_back(part);
      // The rim of the room cut for it goes by the same map: a wheel left
      // beside its well would run through the armour the well was cut from.
      if (standing.cut.empty()) continue;
      std::vector<std::size_t> rim;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const sim::StructLine& l = was.lines[i];
        if (wall_line[i] || carried[i]) continue;
        if (!near_room(standing.cut, l.a, cut_reach) || !near_room(standing.cut, l.b, cut_reach) ||
            !near_room(standing.cut, (l.a + l.b) * 0.5, cut_reach))
          continue;
        rim.push_back(i);
        carried[i] = true;
        lines[i].a = map.apply(l.a);
        lines[i].b = map.apply(l.b);
      }
      // An end on a wall that closes the well slides along that wall, as far
      // past it as it stood: the map keeps the cut beside its part, and a
      // wall that moved otherwise than the part (an inner wall stretched
      // less than the outer one, or left where it stood) would leave the end
      // short of it or past its end, the well open and its faces merged.
      // Where the wall ends before the cut would cross it, the cut crosses
      // it at its end: the well stays closed round the part.
      for (const std::size_t i : rim) {
        const sim::StructLine& l = was.lines[i];
        const sim::StructLine mapped = lines[i];
        const double was_len = sim::geom::length(l.b - l.a), now_len = sim::geom::length(mapped.b - mapped.a);
        if (was_len > 1e-9 && now_len > 1e-9) {
          const Vec2 u0 = (l.b - l.a) * (1.0 / was_len), u = (mapped.b - mapped.a) * (1.0 / now_len);
          // Each end: the point the cut now passes through and how far past it the end lies.
          std::array<std::pair<Vec2, double>, 2> through{std::pair{mapped.a, 0.0}, std::pair{mapped.b, 0.0}};
          bool slid = false;
          for (const std::size_t k : {0u, 1u}) {
            const Vec2 end = k == 0 ? l.a : l.b;
            const auto closing = closing_wall(end);
            if (!closing) continue;
            const auto was_at = crossing(l.a, u0, closing->first, end, false);
            const auto now_at = crossing(mapped.a, u, closing->second, k == 0 ? mapped.a : mapped.b, true);
            if (!was_at || !now_at) continue;
            through[k] = {*now_at, sim::geom::dot(end - *was_at, u0)};
            slid = true;
          }
          const Vec2 run = through[1].first - through[0].first;
          const double run_len = sim::geom::length(run);
          if (slid && run_len > 1e-9) {
            const Vec2 dir = run * (1.0 / run_len);
            lines[i].a = through[0].first + dir * through[0].second;
            lines[i].b = through[1].first + dir * through[1].second;
          }
        }
        joints.push_back({l.a, lines[i].a});
        joints.push_back({l.b, lines[i].b});
        ++out.cuts;
      }
    } else if (on_moved || wall_under(standing.footprint, moved_to, part_reach)) {
      // It stays, against a wall that moved away or under one that came onto it.
      out.left.push_back(part);
    }
  }

  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (wall_line[i] || carried[i]) continue;
    for (Vec2* end : {&lines[i].a, &lines[i].b}) {
      const auto joint = std::ranges::find_if(
          joints, [&](const std::pair<Vec2, Vec2>& j) { return sim::geom::length(j.first - *end) <= joint_reach; });
      if (joint != joints.end()) {
        if (!(joint->second == *end)) *end = joint->second, ++out.ends;
        continue;
      }
      const Wall* under = wall_under({{*end}}, walls, end_reach);
      if (!under || !moved(was, now, under->piece)) continue;
      // An end the wall still passes by (a wall drawn longer) stays: moved
      // along, it would bend the cut it ends.
      const auto there =
          std::find_if(moved_to.begin(), moved_to.end(), [&](const Wall& w) { return w.piece == under->piece; });
      if (distance({{*end}}, *there) <= end_reach) continue;
      *end = map_of(was, now, under->piece, *end).apply(*end);
      ++out.ends;
    }
  }

  const std::size_t marks = was_drawing->paints->size();
  *now_drawing->paints = sketching::carried_marks(was, {*now_drawing->lines, *now_drawing->arcs}, *was_drawing->paints);
  out.marks_dropped = marks - std::min(marks, now_drawing->paints->size());
  return out;
}

std::string words(const Followed& f) {
  std::vector<std::string> sentences;
  std::vector<std::string> groups;
  count_parts(groups, f.parts);
  count_words(groups, f.cuts, "cut line", "cut lines");
  count_words(groups, f.ends, "line end", "line ends");
  const auto listed = [](const std::vector<std::string>& g) {
    if (g.size() < 2) return g.empty() ? std::string() : g.front();
    return fmt::format("{} and {}", fmt::join(g.begin(), g.end() - 1, ", "), g.back());
  };
  if (!groups.empty())
    sentences.push_back(
        fmt::format("{} {} the walls", listed(groups), f.parts.size() + f.cuts + f.ends == 1 ? "follows" : "follow"));
  std::vector<std::string> stay;
  count_parts(stay, f.left);
  if (!stay.empty())
    sentences.push_back(fmt::format("{} {} where {} stood", listed(stay), f.left.size() == 1 ? "stays" : "stay",
                                    f.left.size() == 1 ? "it" : "they"));
  if (f.marks_dropped > 0)
    sentences.push_back(fmt::format("{} paint mark{} dropped", f.marks_dropped, f.marks_dropped == 1 ? "" : "s"));
  return fmt::format("{}", fmt::join(sentences, "; "));
}

std::string status(std::string_view head, std::string_view words) {
  if (words.empty()) return std::string(head);
  return fmt::format("{}: {}", head, words);
}

}  // namespace client::follow
