/*
 * Keeps the pictures of the viewer's own recent hits and works out what each shows at a given
 * moment. HitPreview::update reads the world's reports, filters them and either adds a hit to a
 * picture or starts a new one with its own Geometry. The Shown constructor turns a report's world
 * times into progress from 0 to 1, and hit_play turns a play clock into a state on that same
 * scale. crew_marks_at and caption_lines then read the finished picture without changing it. The
 * options MODE and PACE are read afresh on each call, so a change of pace also changes how long a
 * picture lives.
 */
#include "client/range/hit_preview.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

#include <fmt/format.h>
#include <numbers>

#include "sim/core/minmax.hpp"
#include "sim/shell/shell.hpp"
#include "sim/world/world.hpp"
#include "sim/core/angles.hpp"
#include "sim/core/format.hpp"

namespace client::hit_preview {

// MODE and PACE are defined with the options they mirror (options_ui.cpp).
thread_local std::optional<double> PLAYHEAD;
// While this is empty, pointer_over answers false for every point.
thread_local std::optional<Area> AREA;

std::optional<double> playhead() { return PLAYHEAD; }

// The edges count as inside, so a pointer exactly on x1 or y1 is still over the area.
bool pointer_over(float x, float y) {
  return AREA && AREA->x0 <= x && x <= AREA->x1 && AREA->y0 <= y && y <= AREA->y1;
}

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// `lead` is the seconds before the flight starts and `flight` the seconds a hit of span 1 takes.
// `gap` is a factor, not a time: play seconds for each world second between two hits.
struct PaceTiming {
  double lead = 0.0, flight = 0.0, gap = 0.0;
};
// Off gives zeros, which makes play_len 0. The return after the switch serves a value that is none
// of the enumerators.
PaceTiming timing(Pace p) {
  switch (p) {
    case Pace::Off: return {0.0, 0.0, 0.0};
    case Pace::Slow: return {0.35, 2.15, 1.5};
    case Pace::Slower: return {0.6, 4.4, 3.0};
  }
  return {};
}

// The span is held between 0.28 and 1, so a tiny hit still takes long enough to follow. At Slow, a
// span of 0.1 plays for 0.28 * 2.15 = 0.602 s and a span of 0.5 for 1.075 s.
double flight_of(double span, Pace p) { return std::min(std::max(span, 0.28), 1.0) * timing(p).flight; }

// The playing state at clock x of a hit with that span; none once it is over.
std::optional<HitPlay::Playing> playing_at(double x, double span, Pace p) {
  // Both callers turn Pace::Off away first, because its zero flight would be a divisor below.
  const PaceTiming t = timing(p);
  const double f = flight_of(span, p);
  if (x >= t.lead + f) return std::nullopt;
  const double g = std::max(x, 0.0);
  // During the lead the progress is -1, below every moment on the 0 to 1 scale, so a harm at
  // moment 0 does not show yet.
  if (g < t.lead) return HitPlay::Playing{g / t.lead, -1.0, 0.0, f, p};
  const double flight_t = g - t.lead;
  const double e = std::clamp(flight_t / f, 0.0, 1.0);
  double lo = 0.0, hi = 1.0;
  // Inverts ease by bisection, which works because ease rises steadily; 40 halvings leave an
  // interval of about 1e-12. Halfway through the flight e is 0.5 and the progress comes out near
  // 0.32.
  for (int k = 0; k < 40; ++k) {
    const double mid = (lo + hi) / 2;
    if (e > ease(mid)) lo = mid;
    else hi = mid;
  }
  return HitPlay::Playing{1.0, (lo + hi) / 2, flight_t, f, p};
}

// Without a timeline the span is 0, which flight_of then raises to its minimum.
double span_of(const Shown& s) { return s.timeline ? s.timeline->span : 0.0; }

}  // namespace

// Maps progress to the share of the flight time spent reaching it. The divisor is ln 31, the
// logarithm at v = 1, so that ease(0) is 0 and ease(1) is 1. The curve is steep at first:
// ease(0.1) is about 0.25, so the first tenth of the events gets a quarter of the time. playing_at
// and crew_marks_at must use the same curve, or harms would drift from the paths.
double ease(double u) {
  // Drawing only: the platform's logarithm reaches no world.
  const double v = std::clamp(u, 0.0, 1.0);
  return 0.5 * std::log(30.0 * v + 1.0) / 3.4339872044851463 + 0.5 * v;
}

// ---- Timing ----------------------------------------------------------------------------

std::optional<HitPlay::Playing> Picture::play_frame(double t) const {
  const Pace p = PACE;
  if (p == Pace::Off) return std::nullopt;
  // The newest hit sets the length, as it is the one hit_play gives a Frame's state to. An empty
  // picture counts as a full span.
  const double span = hits.empty() ? 1.0 : span_of(hits.back());
  return playing_at(t, span, p);
}

// Play seconds by which hit i starts after the picture does. At Slow, a hit 0.4 world seconds
// after the first starts 0.4 * 1.5 = 0.6 s in. A pinned hit plays alone, so it starts at once.
double Picture::offset(std::size_t i) const {
  if (i >= hits.size() || pinned) return 0.0;
  const double d = std::max(hits[i].report.time - first, 0.0);
  return d * timing(PACE).gap;
}

// The order of the tests matters. Still and Frame are answered before the pin is looked at, so a
// pin hides the other hits only under a running clock.
HitPlay Picture::hit_play(std::size_t i, const PlayClock& clock) const {
  if (i >= hits.size()) return {HitPlay::Hidden{}};
  if (std::holds_alternative<PlayClock::Still>(clock.value)) return {HitPlay::Complete{}};
  if (const auto* f = std::get_if<PlayClock::Frame>(&clock.value)) {
    if (i + 1 == hits.size()) return {f->state};
    return {HitPlay::Complete{}};
  }
  const double s = std::get<PlayClock::At>(clock.value).seconds;
  if (pinned && hits[i].number != *pinned) return {HitPlay::Hidden{}};
  // Only the last four hits are played; with six, indices 0 and 1 stand complete from the start.
  // The size test comes first because the subtraction is unsigned and would wrap. play_len skips
  // the same hits.
  if (hits.size() > 4 && i < hits.size() - 4) return {HitPlay::Complete{}};
  const double x = s - offset(i);
  if (x < 0.0) return {HitPlay::NotYet{}};
  const Pace p = PACE;
  if (p == Pace::Off) return {HitPlay::Complete{}};
  // playing_at gives nothing once the flight is over, and the hit then falls through to Complete.
  if (const auto state = playing_at(x, span_of(hits[i]), p)) return {*state};
  return {HitPlay::Complete{}};
}

// The latest end among the hits that play, not the sum of their lengths. At Slow, two hits of span
// 1 that lie 0.4 s apart end at 2.5 s and 3.1 s, so the result is 3.1.
double Picture::play_len() const {
  const Pace p = PACE;
  const std::size_t n = hits.size();
  double longest = 0.0;
  // Taking the smaller of n and 4 keeps the unsigned start from wrapping when there are fewer than
  // four hits.
  for (std::size_t i = n - std::min<std::size_t>(n, 4); i < n; ++i) {
    if (pinned && hits[i].number != *pinned) continue;
    longest = std::max(longest, offset(i) + timing(p).lead + flight_of(span_of(hits[i]), p));
  }
  return longest;
}

// ---- Shown hits ------------------------------------------------------------------------

Shown::Shown(sim::HitReport r, std::uint32_t n) : report(std::move(r)), number(n) {
  auto t = std::make_shared<Timeline>();
  // Read the report through the member, since `r` has been moved from by now.
  const sim::HitReport& h = report;
  // A single path whose times do not pair up with its pieces spoils the whole report's timing:
  // each progress becomes 0 and harms take the fallback moment.
  bool inconsistent = false;
  for (const sim::hit_report::HitPath& p : h.paths)
    if (p.times.size() != p.pieces.size()) inconsistent = true;
  const auto mark_time = [](const sim::hit_report::Mark& m) {
    return std::visit([](const auto& v) { return v.time; }, m.value);
  };
  // The start comes from stages, marks and sprays. Piece times are used for it only when there are
  // none of those, so a piece that began earlier is clamped to progress 0.
  double lo = inf, hi = -inf;
  for (const sim::hit_report::HitPath& p : h.paths)
    for (const sim::hit_report::Stage& s : p.stages) lo = std::min(lo, s.time);
  for (const auto& m : h.marks) lo = std::min(lo, mark_time(m));
  for (const sim::hit_report::Spray& s : h.sprays) lo = std::min(lo, s.t0);
  if (!std::isfinite(lo))
    for (const sim::hit_report::HitPath& p : h.paths)
      for (const auto& [a, b] : p.times) lo = std::min(lo, a);
  for (const sim::hit_report::HitPath& p : h.paths)
    for (const auto& [a, b] : p.times) hi = std::max({hi, a, b});
  for (const sim::hit_report::Spray& s : h.sprays) hi = std::max(hi, s.t1);
  for (const auto& m : h.marks) hi = std::max(hi, mark_time(m));
  // A report without times leaves the infinities in place; zeros keep them out of the arithmetic
  // below.
  if (!std::isfinite(lo) || !std::isfinite(hi) || inconsistent) lo = hi = 0.0;
  t->origin = lo;
  // The floor avoids a division by zero when all the moments coincide. Events that last less than
  // 0.1 ms fill only part of the scale: 0.05 ms reaches 0.5.
  t->length = std::max(hi - lo, 1e-4);
  // With an origin of 10.000 s and a length of 0.002 s, a time of 10.0005 s gives 0.25.
  const auto progress = [&](double time) {
    if (inconsistent) return 0.0;
    return std::clamp((time - t->origin) / t->length, 0.0, 1.0);
  };
  std::size_t stage_steps = 0, piece_steps = 0;
  for (const sim::hit_report::HitPath& p : h.paths) {
    PathTime pt;
    for (std::size_t k = 0; k < p.pieces.size(); ++k) {
      // A piece without a time still gets an entry, because the crew search below indexes these by
      // piece number and would otherwise read past the end.
      const auto times = k < p.times.size() ? p.times[k] : std::pair{0.0, 0.0};
      pt.pieces.push_back({progress(times.first), progress(times.second)});
    }
    for (const sim::hit_report::Stage& s : p.stages) pt.stages.push_back(progress(s.time));
    pt.start = pt.pieces.empty() ? 0.0 : pt.pieces.front().first;
    // Only shells arrive from outside. `at` is the point the approach is drawn to, taken from the
    // path's first piece.
    if (p.kind == sim::ProjectileKind::Shell && !p.pieces.empty()) {
      pt.arrives = true;
      const auto& [from, to, solid] = p.pieces.front();
      // When the first piece is not solid and ends within 20 microseconds of the origin, the
      // arrival point moves to that piece's end; otherwise it is the piece's start.
      const bool early = !p.times.empty() && p.times.front().second <= lo + 2e-5;
      pt.at = !solid && !p.times.empty() && early ? to : from;
      t->any_arrives = true;
    }
    // Counts the steps between stages, one fewer than the stages. The empty case is kept apart
    // because the unsigned subtraction would wrap.
    stage_steps += p.stages.empty() ? 0 : p.stages.size() - 1;
    piece_steps += p.pieces.empty() ? 0 : p.pieces.size() - 1;
    t->paths.push_back(std::move(pt));
  }
  for (const sim::hit_report::Spray& s : h.sprays) t->sprays.push_back({progress(s.t0), progress(s.t1)});
  for (const auto& m : h.marks) {
    t->marks.push_back(progress(mark_time(m)));
    // The first burst among the marks is the one kept; later ones do not replace it.
    if (!t->burst && std::holds_alternative<sim::hit_report::Mark::Burst>(m.value)) t->burst = t->marks.back();
  }
  // Harms without a time of their own happen at the burst, or halfway through when nothing burst.
  const double fallback = t->burst.value_or(0.5);
  for (const sim::hit_report::PartDamage& d : h.parts)
    t->parts.push_back(d.time && !inconsistent ? progress(*d.time) : fallback);
  for (const sim::hit_report::CrewHarm& c : h.crew) {
    // A report whose times do not match its pieces says nothing of when a
    // piece passed anyone: its harms take the default, as its parts do.
    if (inconsistent) {
      t->crew.push_back(fallback);
      continue;
    }
    // A crew harm has no time in the report, so the earliest moment at which a piece or harmful
    // spray passed within 0.45 m of the member is taken.
    std::optional<double> best;
    // Finds the point of the segment nearest the member and reads the progress there. For a piece
    // from (0,0) to (4,0) with progress 0.2 to 0.6 and a member at (1,0.3), k is 0.25, the
    // distance 0.3 and the moment 0.2 + 0.4 * 0.25 = 0.3.
    const auto test = [&](sim::Vec2 a, sim::Vec2 b, double s0, double s1) {
      const sim::Vec2 ab = b - a;
      const double len2 = ab.x * ab.x + ab.y * ab.y;
      // A segment with no length would divide by zero, so its first point stands for it.
      double k = len2 < 1e-18 ? 0.0 : std::clamp(((c.pos.x - a.x) * ab.x + (c.pos.y - a.y) * ab.y) / len2, 0.0, 1.0);
      const sim::Vec2 near = a + ab * k;
      if (std::hypot(c.pos.x - near.x, c.pos.y - near.y) < 0.45) {
        const double v = s0 + (s1 - s0) * k;
        best = best ? std::min(*best, v) : v;
      }
    };
    for (std::size_t j = 0; j < h.paths.size(); ++j)
      for (std::size_t k = 0; k < h.paths[j].pieces.size(); ++k) {
        const auto& [a, b, solid] = h.paths[j].pieces[k];
        const auto pr = t->paths[j].pieces[k];
        test(a, b, pr.first, pr.second);
      }
    for (std::size_t k = 0; k < h.sprays.size(); ++k)
      if (h.sprays[k].harmful) test(h.sprays[k].a, h.sprays[k].b, t->sprays[k].first, t->sprays[k].second);
    t->crew.push_back(best.value_or(fallback));
  }
  // A busier hit plays longer. One path with 3 stages and 5 pieces, plus 1 mark, 1 part and 4
  // sprays, counts 2 + 2 + 2 + 1 = 7, which makes a span of 0.875. From a count of 8 the span
  // stays at 1.
  const double count = static_cast<double>(stage_steps) + 0.5 * static_cast<double>(piece_steps) +
                       static_cast<double>(h.marks.size() + h.parts.size() + h.crew.size()) +
                       0.25 * static_cast<double>(h.sprays.size());
  t->span = std::clamp(0.125 * count, 0.0, 1.0);
  timeline = std::move(t);
}

// ---- Crew ---------------------------------------------------------------------------

namespace {

// The member a harm concerns: its own index, else the nearest within 0.3 m.
std::optional<std::size_t> member_of(std::span<const CrewPlace> places, const sim::hit_report::CrewHarm& harm) {
  // An index that is out of range gives no member at all; it does not fall back to the nearest
  // one.
  if (harm.member) {
    if (*harm.member < places.size()) return *harm.member;
    return std::nullopt;
  }
  std::optional<std::size_t> best;
  double best_d = 0.3;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const double d = std::hypot(places[i].pos.x - harm.pos.x, places[i].pos.y - harm.pos.y);
    // A place exactly 0.3 m away still counts, and of two equally near places the earlier one
    // wins.
    if (d <= best_d && (!best || d < best_d)) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

}  // namespace

// Rebuilds the crew as it stood before the hit. The members passed in may already carry the harm,
// so each one harmed is put back at the position and health the report gives from before it.
std::vector<CrewPlace> aboard_at_hit(std::span<const sim::CrewMember> crew, std::span<const sim::hit_report::CrewHarm> harms) {
  std::vector<CrewPlace> out;
  for (const sim::CrewMember& m : crew) {
    // Health below zero is shown as zero.
    const double h = std::max(m.health, 0.0);
    out.push_back({m.role, m.pos, h, m.health > 0.0});
  }
  for (const sim::hit_report::CrewHarm& harm : harms) {
    const auto i = member_of(out, harm);
    if (!i) continue;
    out[*i].pos = harm.pos;
    // A harm without recorded health is taken to have struck a member in full health.
    out[*i].health = harm.health ? harm.health->first : 1.0;
    out[*i].alive = out[*i].health > 0.0;
  }
  return out;
}

// Starts from the crew stored in the geometry and lays the harms of each hit over it, oldest hit
// first, so that a later wound builds on an earlier one.
std::vector<CrewMark> crew_marks_at(const Picture& picture, const PlayClock& clock) {
  std::vector<CrewMark> marks;
  if (!picture.geometry) return marks;
  const std::vector<CrewPlace>& places = picture.geometry->crew;
  // One mark is made for each place in the same order, because the index from member_of is used
  // for both lists.
  for (const CrewPlace& c : places) marks.push_back({c.role, 0.0f, PulseKind::None, c.pos, c.health, !c.alive, false});
  for (std::size_t i = 0; i < picture.hits.size(); ++i) {
    const HitPlay play = picture.hit_play(i, clock);
    if (std::holds_alternative<HitPlay::NotYet>(play.value) || std::holds_alternative<HitPlay::Hidden>(play.value))
      continue;
    const auto* timed = std::get_if<HitPlay::Playing>(&play.value);
    const Shown& hit = picture.hits[i];
    for (std::size_t k = 0; k < hit.report.crew.size(); ++k) {
      const sim::hit_report::CrewHarm& harm = hit.report.crew[k];
      const auto m = member_of(places, harm);
      if (!m) continue;
      // Infinity stands for a hit that has finished playing: the health below then lands on its
      // final value and no pulse shows.
      double o = inf;
      if (timed) {
        const double at = k < hit.timeline->crew.size() ? hit.timeline->crew[k] : 0.0;
        if (at > timed->progress) continue;
        // Play seconds since the harm happened. With a flight of 2 s and a harm at progress 0.1,
        // the harm falls at about 0.25 * 2 = 0.5 s; at 0.6 s into the flight, o is 0.1.
        o = timed->flight_t - ease(at) * timed->flight_len;
      }
      CrewMark& mark = marks[*m];
      const double w = harm.health ? harm.health->first : mark.health;
      // Without recorded health a wound costs 0.35 but leaves at least 0.15, so three such wounds
      // from full health read 0.65, 0.30 and 0.15. A kill goes to 0.
      const double d = harm.health ? harm.health->second : harm.killed ? 0.0 : std::max(w - 0.35, 0.15);
      // Health slides from w to d over a quarter of a second, the time the pulse lasts. From 1.0
      // to 0.5 with o at 0.1, it reads 0.8.
      mark.health = w + (d - w) * std::clamp(4.0 * o, 0.0, 1.0);
      if (harm.killed) mark.dead = true;
      mark.harmed = true;
      mark.pos = harm.pos;
      mark.pulse = static_cast<float>(4.0 * o);
      mark.pulse_kind = o < 0.25 ? (harm.killed ? PulseKind::Killed : PulseKind::Wounded) : PulseKind::None;
    }
  }
  return marks;
}

// ---- Geometry ------------------------------------------------------------------------

Geometry Geometry::build(const sim::Unit& unit, const UnitArt* art, std::span<const double> angles,
                         std::vector<CrewPlace> crew) {
  // The shapes are built in the vehicle's own frame, with a default pose, so the picture does not
  // depend on where the unit stood. Only the mount angles come from the hit.
  Geometry g;
  const sim::Vehicle& v = unit.vehicle;
  const std::vector<sim::Target> targets = v.targets_with_doors(sim::Pose{}, angles, {});
  // Gives the paint order, lowest first. It goes by the index of the variant's alternative, so
  // reordering the alternatives of sim::Part would change the layers without a compile error.
  const auto layer = [](const sim::Part& p) {
    switch (p.value.index()) {
      case 4: case 9: return 0;  // track, wheel
      case 0: return 1;          // hull
      case 10: return 3;         // door
      case 1: return 4;          // mount armour
      case 2: return 5;          // gun
      default: return 2;
    }
  };
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const sim::Target& t = targets[i];
    PartShape shape;
    // Targets pair with the vehicle's parts by index, and any targets beyond those get a default
    // part.
    shape.part = i < v.parts.size() ? v.parts[i] : sim::Part{};
    const sim::Hull& hull = *t.hull;
    std::vector<Fill> fills;
    const auto* mount = std::get_if<sim::Part::MountArmour>(&shape.part.value);
    // Art replaces the fills of the hull and of any mount that has its own art; other parts are
    // filled from their own hull.
    if (art && std::holds_alternative<sim::Part::Hull>(shape.part.value)) fills = art->hull;
    else if (art && mount && mount->index < art->turrets.size() && art->turrets[mount->index])
      fills = *art->turrets[mount->index];
    else fills = fills_of(hull).first;
    const double c = std::cos(t.pose.angle), s = std::sin(t.pose.angle);
    // Turns first, then shifts. At 90 degrees with the target at (2,0), the point (1,0) lands on
    // (2,1).
    const auto place = [&](sim::Vec2 p) {
      return sim::Vec2{p.x * c - p.y * s + t.pose.pos.x, p.x * s + p.y * c + t.pose.pos.y};
    };
    for (const Fill& f : fills) {
      Quad q;
      for (std::size_t k = 0; k < 4; ++k) q.corners[k] = place(f.quad[k]);
      // A material the hull's table does not hold falls back to the first one. With an empty table
      // the quad keeps its default colour.
      const std::size_t m = f.material.value < hull.table.materials.size() ? f.material.value : 0;
      if (!hull.table.materials.empty()) {
        const auto& rgb = hull.table.materials[m].color;
        q.colour = painter::Rgba::opaque(rgb[0], rgb[1], rgb[2]);
      }
      shape.quads.push_back(q);
    }
    for (const auto& [a, b] : sim::ballistics::solid_outline(t)) shape.edges.push_back({a, b});
    g.parts.push_back(std::move(shape));
  }
  // The bounds start from a real point, so the outline must hold at least one. They then grow over
  // the quads as well, since art or a gun may reach past the outline.
  g.min = g.max = v.outline[0];
  for (const sim::Vec2& p : v.outline) {
    g.min = {std::min(g.min.x, p.x), std::min(g.min.y, p.y)};
    g.max = {std::max(g.max.x, p.x), std::max(g.max.y, p.y)};
  }
  for (const PartShape& p : g.parts)
    for (const Quad& q : p.quads)
      for (const sim::Vec2& c : q.corners) {
        g.min = {std::min(g.min.x, c.x), std::min(g.min.y, c.y)};
        g.max = {std::max(g.max.x, c.x), std::max(g.max.y, c.y)};
      }
  // Must come after the pairing by index above, because g.parts no longer follows the vehicle's
  // order from here on. The stable sort keeps that order within a layer.
  std::ranges::stable_sort(g.parts, [&](const PartShape& a, const PartShape& b) { return layer(a.part) < layer(b.part); });
  g.crew = std::move(crew);
  g.medbays = v.medbays;
  // Kept so that update can tell whether the mounts have turned since this was built.
  g.angles.assign(angles.begin(), angles.end());
  return g;
}

// ---- The preview ------------------------------------------------------------------------

namespace {

// A picture lives for its play length plus 4 s of idling and 0.7 s of fading, counted from its
// first hit or from the last touch, whichever is later. First hit at 10 s with 3.1 s of play: the
// fade starts at 17.1 s and ends at 17.8 s. A NaN in `touched` means it was not touched.
bool alive(const Picture& p, double now) {
  const double touched = std::isnan(p.touched) ? -inf : p.touched;
  const double idle = now - std::max(p.first, touched) - p.play_len();
  if (idle <= 4.0) return true;
  const double fade = std::clamp(1.0 - (idle - 4.0) / 0.7, 0.0, 1.0);
  return static_cast<float>(fade) > 0.0f;
}

// A hit joins a picture when it comes no more than 0.8 s after the last hit and 3 s after the
// first. With a first hit at 10.0 and a last at 12.5, one at 13.0 joins and one at 13.2 does not.
// The small margins absorb rounding.
bool fits(const Picture& p, double t) {
  return t >= p.last - 1e-9 && t - p.last <= 0.800000001 && t - p.first <= 3.000000001;
}

// The shorter way round between two angles, above -pi and up to pi. For 3.1 and -3.1 the plain
// difference of 6.2 becomes about -0.08.
double wrapped_difference(double a, double b) {
  double d = std::fmod(a - b, sim::two_pi);
  if (d > std::numbers::pi) d -= sim::two_pi;
  if (d <= -std::numbers::pi) d += sim::two_pi;
  return d;
}

}  // namespace

// Can be called again on the same world: last_seen holds the highest (tick, seq) handled, so a
// report that is still in the list is not taken twice.
void HitPreview::update(const Sight& sight) {
  if (!sight.world) return;
  const sim::World& world = *sight.world;
  const double now = world.time;
  // The world's time has gone back, as when another world is shown. last_seen must be cleared too,
  // or the reports of the new timeline could rank below it and be skipped.
  if (clock > now + 1e-9) {
    last_seen.reset();
    others.clear();
    current.reset();
  }
  clock = now;
  // Reports are still marked as seen while the preview is off, so that turning it on does not
  // bring up old hits.
  if (MODE == HitPreviewMode::Off) {
    for (const sim::HitReport& r : world.reports) {
      const std::pair key{r.tick, r.seq};
      if (!last_seen || key > *last_seen) last_seen = key;
    }
    current.reset();
    others.clear();
    return;
  }
  // A given side wins over the viewer's own team. With neither, every target counts as seen below.
  const auto viewer_team = [&]() -> std::optional<std::uint8_t> {
    if (sight.side) return sight.side;
    if (sight.viewer && *sight.viewer < world.units.size()) return world.units[*sight.viewer].team;
    return std::nullopt;
  }();
  for (const sim::HitReport& r : world.reports) {
    const std::pair key{r.tick, r.seq};
    if (last_seen && !(key > *last_seen)) continue;
    // Moves forward before the filters, so a rejected report is not weighed again. It also means
    // the reports must come in rising key order, as a lower key after a higher one is skipped.
    last_seen = key;
    if (now - r.time > 4.0) continue;
    if (r.target >= world.units.size() || !sight.viewer || r.target == *sight.viewer || r.shooter != *sight.viewer)
      continue;
    const sim::Unit& target = world.units[r.target];
    // When the unit no longer has the design that was hit, its parts would not match the report.
    if ((viewer_team && target.team == *viewer_team) || target.cleared || target.vehicle.name != r.design) continue;
    if (r.paths.empty() && r.parts.empty() && r.crew.empty() && r.fires.empty() && !r.knocked_out) continue;
    // Outside an ordinary sight, a hit on a vehicle already out of the fight can extend the
    // current picture of it but not open a new one.
    if (!sight.ordinary && r.was_out &&
        !(current && current->unit == r.target && current->design == r.design))
      continue;
    // The hit may continue a picture that was set aside. That one becomes current again and the
    // present one takes a place among the others.
    for (std::size_t i = 0; i < others.size(); ++i) {
      const Picture& o = *others[i];
      if (o.unit == r.target && o.design == r.design && alive(o, now) && fits(o, r.time)) {
        // Holds a reference across the erase, which would otherwise drop the list's own.
        std::shared_ptr<Picture> taken = others[i];
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
        if (current) others.push_back(std::move(current));
        current = std::move(taken);
        break;
      }
    }
    const UnitArt* art =
        r.target < sight.art.size() && sight.art[r.target] ? &*sight.art[r.target] : nullptr;
    // A lambda, so the geometry is built only when a picture is new or its mounts have moved.
    const auto geometry_for = [&] {
      return std::make_shared<const Geometry>(
          Geometry::build(target, art, r.mount_angles, aboard_at_hit(target.crew_members, r.crew)));
    };
    if (current && current->unit == r.target && current->design == r.design && alive(*current, now) &&
        fits(*current, r.time)) {
      // Someone else may still hold this picture, so it is copied before the change and their view
      // stays as it was.
      if (current.use_count() > 1) current = std::make_shared<Picture>(*current);
      Picture& p = *current;
      // Numbers go on from the last hit, not from the count, so they stay steady when old hits are
      // dropped. The list has at least one hit from the picture's creation on.
      p.hits.emplace_back(r, p.hits.back().number + 1);
      // The 25th hit pushes out the oldest, which leaves 24, and `earlier` counts those pushed
      // out.
      if (p.hits.size() == 25) {
        p.hits.erase(p.hits.begin());
        ++p.earlier;
      }
      p.last = r.time;
      // A reference into the geometry that may be replaced below, so the comparison has to finish
      // first.
      const std::vector<double>& had = p.geometry->angles;
      // A different number of mounts counts as moved, which also keeps the loop inside both lists.
      // Otherwise one mount must have turned by more than 0.03 rad, about 1.7 degrees.
      bool moved = had.size() != r.mount_angles.size();
      for (std::size_t k = 0; !moved && k < had.size(); ++k)
        moved = std::fabs(wrapped_difference(had[k], r.mount_angles[k])) > 0.03;
      if (moved) p.geometry = geometry_for();
      continue;
    }
    auto p = std::make_shared<Picture>();
    const bool seen = !viewer_team || world.sees(*viewer_team, r.target);
    p->target = seen ? target.name : "an unseen vehicle";
    p->outside = r.target < sight.outside.size() && sight.outside[r.target] != 0;
    // The order decides what may be shown: an unseen or outside-only target hides its inner parts
    // even in XRay mode. After that come XRay, the setting for the unit, and last whether a player
    // drives it.
    if (!seen || p->outside) p->all_parts = false;
    else if (MODE == HitPreviewMode::XRay) p->all_parts = true;
    else if (r.target < sight.all_parts.size() && sight.all_parts[r.target]) p->all_parts = *sight.all_parts[r.target];
    else p->all_parts = !std::holds_alternative<sim::Brain::Player>(target.brain.value);
    p->design = r.design;
    p->hits.emplace_back(r, 1);
    p->geometry = geometry_for();
    p->unit = r.target;
    p->first = p->last = r.time;
    // Clears out the other pictures of this unit and those whose last hit is over 0.8 s old,
    // before the current one may join them; at most three stay.
    std::erase_if(others, [&](const auto& o) { return o->unit == r.target || o->last < r.time - 0.8; });
    if (current && current->unit != r.target && current->last >= r.time - 0.8) others.push_back(std::move(current));
    if (others.size() > 3) others.resize(3);
    current = std::move(p);
  }
  if (!current) return;
  // Both must hold: the picture's time is up and its `fade` has come down to zero. The pictures
  // set aside go with it.
  if (!alive(*current, now) && !(current->fade > 0.0f)) {
    current.reset();
    others.clear();
  }
}

// Swaps a picture that was set aside with the current one, which takes its slot. The two clocks
// are kept apart: `started` is on the interface's clock, while `touched` is on the world's and
// restarts the idle time that update measures.
void HitPreview::show_other(std::size_t i, double interface_now, double world_now) {
  if (i >= others.size()) return;
  std::shared_ptr<Picture> p = others[i];
  others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
  p->pinned.reset();
  p->started = interface_now;
  p->touched = world_now;
  // The erase has shortened the list by one, so the slot is capped at its new end.
  if (current) others.insert(others.begin() + static_cast<std::ptrdiff_t>(std::min(i, others.size())), current);
  current = std::move(p);
}

// ---- Captions ----------------------------------------------------------------------------

painter::Rgba outcome_colour(sim::hit_report::Outcome o) {
  using O = sim::hit_report::Outcome;
  switch (o) {
    case O::DetonatedInside: case O::Penetrated: case O::Overpenetrated: return painter::Rgba::opaque(255, 96, 72);
    case O::DetonatedInArmour: case O::DetonatedOutside: return painter::Rgba::opaque(255, 172, 52);
    case O::Stopped: return painter::Rgba::opaque(196, 206, 222);
    case O::Ricochet: return painter::Rgba::opaque(255, 232, 120);
    case O::Fragments: return painter::Rgba::opaque(255, 140, 60);
  }
  // Reached only by a value that is none of the enumerators.
  return painter::Rgba::opaque(255, 140, 60);
}

namespace {

// Takes metres: 0.1204 reads "120 mm". Infinity and NaN get the same text as a value too large for
// four digits.
std::string thickness(double v) {
  if (std::isfinite(v) && v <= 9.999) return fmt::format("{} mm", sim::fixed(v * 1000.0, 0));
  return ">9999 mm";
}

// The first stage with the wanted result on a plate, else the first on any part, else null. A
// plate is preferred because its thickness can be told to the player.
template <class R>
const sim::hit_report::Stage* preferred(const std::vector<sim::hit_report::Stage>& stages) {
  for (const sim::hit_report::Stage& s : stages)
    if (s.result.is<R>() && (std::holds_alternative<sim::Part::Hull>(s.part.value) ||
                             std::holds_alternative<sim::Part::MountArmour>(s.part.value) ||
                             std::holds_alternative<sim::Part::Door>(s.part.value)))
      return &s;
  for (const sim::hit_report::Stage& s : stages)
    if (s.result.is<R>()) return &s;
  return nullptr;
}

std::string_view jet(const sim::hit_report::Stage& s) { return s.jet ? "its jet " : ""; }

// Whole millimetres, as the thickness texts read: a depth that reads as the
// plate's own is the plate's.
double read_mm(double metres) { return std::round(metres * 1000.0); }

// Armour a player reads by its thickness: the hull, a mount's armour, a door.
bool is_plate(const sim::hit_report::Stage& s) {
  return std::holds_alternative<sim::Part::Hull>(s.part.value) ||
         std::holds_alternative<sim::Part::MountArmour>(s.part.value) ||
         std::holds_alternative<sim::Part::Door>(s.part.value);
}

// A fitting the shot met, by what it is. Its depth is no figure a player can
// read: a track is a block about an eighteenth as hard as steel, so "394 mm
// of track" says less than "the track".
std::string_view fitting(const sim::Part& part) {
  // There is no catch-all overload, so a new kind of part fails to compile until it gets a name
  // here.
  struct Visit {
    std::string_view operator()(const sim::Part::Hull&) const { return "the hull"; }
    std::string_view operator()(const sim::Part::MountArmour&) const { return "the mount's armour"; }
    std::string_view operator()(const sim::Part::Gun&) const { return "the gun"; }
    std::string_view operator()(const sim::Part::Engine&) const { return "the engine"; }
    std::string_view operator()(const sim::Part::Track&) const { return "the track"; }
    std::string_view operator()(const sim::Part::Tank&) const { return "the fuel tank"; }
    std::string_view operator()(const sim::Part::Rack&) const { return "the ammunition rack"; }
    std::string_view operator()(const sim::Part::Arm&) const { return "the loader arm"; }
    std::string_view operator()(const sim::Part::Rail&) const { return "the loader rail"; }
    std::string_view operator()(const sim::Part::Wheel&) const { return "the wheel"; }
    std::string_view operator()(const sim::Part::Door&) const { return "the door"; }
    std::string_view operator()(const sim::Part::MedBay&) const { return "the med bay"; }
    std::string_view operator()(const sim::Part::ScrapBin&) const { return "the scrap bin"; }
  };
  return std::visit(Visit{}, part.value);
}

// What a stage met: a plate with its thickness ("120 mm of steel"; in the
// short wording its thickness alone), a fitting by name ("the track").
std::string met(const sim::hit_report::Stage& s, Wording wording) {
  if (!is_plate(s)) return std::string(fitting(s.part));
  if (wording != Wording::Whole) return thickness(s.thickness);
  return fmt::format("{} of {}", thickness(s.thickness), s.material);
}

}  // namespace

// Where the round came to rest: how far into the plate it got, against the
// plate's thickness; past the plate, in the armour behind it. What it could
// have pierced is said only where it falls short of the plate (beyond it,
// the figure would say it should have gone through) and reads otherwise
// than the depth it reached (which already says it).
std::string stopped_text(const sim::hit_report::Stage& p, Wording wording) {
  const std::string_view in = jet(p);
  if (!is_plate(p)) {
    // A depth greater than the fitting's own thickness means the round passed it and came to rest
    // beyond.
    const bool behind = p.cut > 0.0 && read_mm(p.cut) > read_mm(p.thickness);
    return fmt::format("{}stopped in {}{}", in, behind ? "the armour behind " : "", fitting(p.part));
  }
  std::string s;
  // A depth that reads as no millimetres is the plate's face: "stopped 0 mm into" says nothing.
  if (!(read_mm(p.cut) > 0.0)) s = fmt::format("{}stopped by {}", in, met(p, wording));
  else if (read_mm(p.cut) <= read_mm(p.thickness))
    s = fmt::format("{}stopped {} into {}", in, thickness(p.cut), met(p, wording));
  else
    s = fmt::format("{}stopped {} into the armour, past {}", in, thickness(p.cut), met(p, wording));
  // For a plate of 120 mm, a depth of 60 and a possible 90, the text ends in "(could pierce 90
  // mm)". With a depth of 90 the bracket is left out. The rounded figures are compared, so the
  // text cannot contradict itself by a fraction of a millimetre.
  const double could = read_mm(p.could_pierce.m);
  if (could < read_mm(p.thickness) && !(read_mm(p.cut) > 0.0 && could == read_mm(p.cut)))
    s += fmt::format(" (could pierce {})", thickness(p.could_pierce.m));
  return s;
}

namespace {

// A plate a round went through, as it stands: its own thickness and the
// angle it was struck at ("16 mm of steel at 88°"; the short wording
// without the material), and why that let the round through. The depth
// along the path says nothing a player can check (426 mm through a 16 mm
// side struck at 88°) and stood beside what the round could pierce as if
// it should have stopped. A round more than three times as wide as the
// plate is thick overmatches it: the plate cannot turn it aside
// ("overmatched"); otherwise what the round could pierce. A report without
// the plate's own thickness keeps the depth it cut.
std::string pierced_text(const sim::HitReport& hit, const sim::hit_report::HitPath& path,
                         const sim::hit_report::Stage& p, std::string_view through, Wording wording) {
  const bool whole = wording == Wording::Whole;
  if (!(read_mm(p.normal_thickness) > 0.0)) {
    if (whole)
      return fmt::format("{}{} {} of {} (could pierce {})", jet(p), through, thickness(p.cut), p.material,
                         thickness(p.could_pierce.m));
    return fmt::format("{}{} {} (could pierce {})", jet(p), through, thickness(p.cut), thickness(p.could_pierce.m));
  }
  std::string plate = thickness(p.normal_thickness);
  if (whole) plate = fmt::format("{} of {}", plate, p.material);
  // The angle where it made the path across the plate thicker than the plate.
  if (std::round(p.angle_deg) >= 1.0 && read_mm(p.thickness) > read_mm(p.normal_thickness))
    plate = fmt::format("{} at {}°", plate, sim::fixed(p.angle_deg, 0));
  // The calibre belongs to the shell that was fired, so it is not held against a plate pierced by
  // a fragment or a jet. At a ratio of three, a 120 mm round overmatches 16 mm (0.120 > 0.048) but
  // not 50 mm (0.150).
  const bool own_round = path.kind == sim::ProjectileKind::Shell && !p.jet;
  const bool overmatched =
      own_round && hit.caliber_mm / 1000.0 > p.normal_thickness * sim::designed_overmatch_ratio;
  if (overmatched) return fmt::format("{}{} {}, overmatched", jet(p), through, plate);
  return fmt::format("{}{} {} (could pierce {})", jet(p), through, plate, thickness(p.could_pierce.m));
}

// Drops the article so that "the engine" can read "engine destroyed" in a list.
std::string without_the(const std::string& name) { return name.starts_with("the ") ? name.substr(4) : name; }

}  // namespace

// Decides which damaged parts a caption names when only the outside is visible. A kind of part not
// listed here counts as inner and stays hidden.
bool outer_part(const sim::Part& part) {
  using P = sim::Part;
  return std::visit(
      [](const auto& p) {
        using T = std::decay_t<decltype(p)>;
        return std::is_same_v<T, P::Hull> || std::is_same_v<T, P::MountArmour> || std::is_same_v<T, P::Gun> ||
               std::is_same_v<T, P::Track> || std::is_same_v<T, P::Wheel> || std::is_same_v<T, P::Door>;
      },
      part.value);
}

std::string outcome_text(const sim::HitReport& hit, Wording wording) {
  const bool whole = wording == Wording::Whole;
  if (hit.paths.empty()) return "fragments struck";
  // The path with the lowest outcome value speaks for the hit, and the earliest one on a tie. The
  // order of the Outcome enumerators is therefore a ranking, and changing it would change the
  // captions.
  const sim::hit_report::HitPath* chosen = &hit.paths.front();
  for (const sim::hit_report::HitPath& p : hit.paths)
    if (p.outcome < chosen->outcome) chosen = &p;
  using O = sim::hit_report::Outcome;
  using R = sim::hit_report::StageResult;
  const std::vector<sim::hit_report::Stage>& st = chosen->stages;
  std::string sentence;
  switch (chosen->outcome) {
    case O::DetonatedInside:
      if (const sim::hit_report::Stage* p = preferred<R::Pierced>(st))
        sentence = !is_plate(*p) ? fmt::format("burst inside, through {}", fitting(p->part))
                   : whole           ? fmt::format("burst inside after {} of {}", thickness(p->cut), p->material)
                                     : fmt::format("burst inside after {}", thickness(p->cut));
      else sentence = "burst inside";
      break;
    case O::Penetrated: case O::Overpenetrated:
      if (const sim::hit_report::Stage* p = preferred<R::Pierced>(st)) {
        const bool right = chosen->outcome == O::Overpenetrated;
        const std::string_view through = whole ? (right ? "went right through" : "went through")
                                               : (right ? "right through" : "through");
        if (!is_plate(*p)) sentence = fmt::format("{}{} {}", jet(*p), through, fitting(p->part));
        else sentence = pierced_text(hit, *chosen, *p, through, wording);
      } else {
        sentence = "went in";
      }
      break;
    case O::DetonatedInArmour:
      if (st.empty()) sentence = "burst in the armour";
      else if (is_plate(st.front())) sentence = fmt::format("burst in the armour ({})", met(st.front(), wording));
      else sentence = fmt::format("burst in {}", fitting(st.front().part));
      break;
    // A jet stage here means the charge did go off against the vehicle and its jet failed, which
    // says more than a burst nearby.
    case O::DetonatedOutside:
      if (std::ranges::any_of(st, [](const sim::hit_report::Stage& s) { return s.result.is<R::Jet>(); }))
        sentence = "its jet did not get through";
      else sentence = st.empty() ? "burst nearby" : "burst on the armour";
      break;
    case O::Stopped:
      if (const sim::hit_report::Stage* p = preferred<R::Stopped>(st)) sentence = stopped_text(*p, wording);
      else sentence = "stopped by the armour";
      break;
    case O::Ricochet:
      if (st.empty()) {
        sentence = "ricochet";
      } else {
        const sim::hit_report::Stage& first = st.front();
        sentence = fmt::format("ricochet off {} at {}°", is_plate(first) ? first.material : fitting(first.part),
                               sim::fixed(first.angle_deg, 0));
      }
      break;
    case O::Fragments: sentence = "fragments struck"; break;
  }
  // Counts only the paths that met something, so projectiles that missed do not raise the number
  // struck.
  const auto n = std::ranges::count_if(hit.paths, [](const sim::hit_report::HitPath& p) { return !p.stages.empty(); });
  if (wording == Wording::Bare) return n >= 2 ? fmt::format("{} struck: {}", n, sentence) : sentence;
  if (n >= 2) return fmt::format("{}, {} struck: {}", hit.shell, n, sentence);
  // The path's own name is added only when it differs from the shell's, so that the same name does
  // not appear twice.
  if (chosen->name != hit.shell) return fmt::format("{} ({}): {}", hit.shell, chosen->name, sentence);
  return fmt::format("{}: {}", hit.shell, sentence);
}

// Goes from the newest hit back. The first hit shown gets the outcome's colour and a second line
// with its effects; older ones get one grey line each.
std::vector<CaptionLine> caption_lines(const Picture& picture, std::size_t max, Wording wording) {
  std::vector<CaptionLine> lines;
  const bool several = picture.hits.size() >= 2;
  std::size_t k = 0;
  for (auto it = picture.hits.rbegin(); it != picture.hits.rend() && lines.size() < max; ++it) {
    if (picture.pinned && it->number != *picture.pinned) continue;
    const sim::HitReport& h = it->report;
    // Hits are numbered only when there are at least two, and the effects line is indented to
    // match.
    const std::string prefix = several ? fmt::format("{}  ", it->number) : "";
    lines.push_back({prefix + outcome_text(h, wording), k == 0 ? outcome_colour(h.outcome) : painter::Rgba::opaque(150, 156, 166)});
    if (k == 0) {
      std::vector<std::string> items;
      std::vector<std::string> damaged;
      for (const sim::hit_report::PartDamage& d : h.parts) {
        // Inner damage is left out when only the outside is visible, and so are the crew and the
        // fires further down.
        if (picture.outside && !outer_part(d.part)) continue;
        if (d.destroyed) items.push_back(fmt::format("{} destroyed", without_the(d.name)));
        else damaged.push_back(without_the(d.name));
      }
      if (damaged.size() == 1) items.push_back(fmt::format("{} damaged", damaged[0]));
      else if (damaged.size() == 2) items.push_back(fmt::format("{} and {} damaged", damaged[0], damaged[1]));
      else if (damaged.size() > 2) items.push_back(fmt::format("{} parts damaged", damaged.size()));
      const auto killed = std::ranges::count_if(h.crew, [](const sim::hit_report::CrewHarm& c) { return c.killed; });
      // Every harm that did not kill counts as a wound.
      const auto wounded = static_cast<std::ptrdiff_t>(h.crew.size()) - killed;
      if (!picture.outside) {
        if (killed > 0) items.push_back(fmt::format("{} crew killed", killed));
        if (wounded > 0) items.push_back(fmt::format("{} wounded", wounded));
        for (const std::string& f : h.fires) items.push_back(f);
      }
      if (h.knocked_out) items.push_back("knocked out");
      else if (h.was_out) items.push_back("(already out of the fight)");
      using O = sim::hit_report::Outcome;
      // That nothing vital was hit is known only of what the side sees inside.
      if (items.empty() && !picture.outside &&
          (h.outcome == O::DetonatedInside || h.outcome == O::Penetrated || h.outcome == O::Overpenetrated))
        items.push_back("nothing vital hit");
      // A remark in brackets follows what it remarks on without a comma.
      std::string joined;
      for (const std::string& i : items) joined += (joined.empty() ? "" : i.starts_with("(") ? " " : ", ") + i;
      if (!joined.empty()) lines.push_back({(several ? "    " : "") + joined, painter::Rgba::opaque(230, 233, 238)});
    }
    ++k;
  }
  // The newest hit can add two lines in one pass, so a max of 1 would be exceeded without this.
  if (lines.size() > max) lines.resize(max);
  return lines;
}

}  // namespace client::hit_preview
