/*
 * Checks and measures doors, finds where they sit in a hull's walls, and moves their leaves tick
 * by tick. The geometric helpers work on the hull's arrangement of faces, where a face counts as
 * armour when its material is not 0. Door states and compiled doors are paired by position in
 * their lists, so both must keep the same order. Requests gathered through `want` are used up by
 * the next `update`, which moves each leaf and then empties them; `openings` reads the result.
 */
#include "sim/fittings/door.hpp"
#include "sim/core/minmax.hpp"

#include <cmath>

#include <fmt/format.h>

#include "sim/core/format.hpp"
#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/angles.hpp"

namespace sim {

namespace {

constexpr double full_turn = sim::two_pi - 1e-12;  // a sweep of 2π less 1e-12 is the whole disc
// Seconds that one call of `update` stands for, so idle and travel times are true only at 60 calls
// a second.
constexpr double tick = 1.0 / 60.0;

// A face id past the end of the material list counts as not armour, so a lookup result can be
// passed in unchecked.
bool solid(const Hull& hull, FaceId face) {
  return face < hull.face_material.size() && hull.face_material[face] != MaterialId{0};
}


}  // namespace

// The finite check comes first because a NaN width would pass both range comparisons below, which
// are false for NaN.
Result<void> Door::validate() const {
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(angle) || !std::isfinite(width))
    return std::unexpected("a door's position, direction or width is not a number");
  if (width < min_width || width > max_width)
    return std::unexpected(fmt::format("a door must be between {} m and {} m wide", shortest(min_width),
                                       shortest(max_width)));
  return {};
}

// With dir (1, 0), width 1 and thickness 0.1 about the origin, the corners run (-0.5, -0.05),
// (0.5, -0.05), (0.5, 0.05), (-0.5, 0.05). `dir` must be a unit vector, or the leaf is scaled with
// it.
std::array<Vec2, 4> CompiledDoor::leaf_quad(Vec2 pos, Vec2 dir, double width, double thickness) {
  const Vec2 n{-dir.y, dir.x};
  const Vec2 along = dir * (width / 2.0);
  const Vec2 across = n * (thickness / 2.0);
  return {pos - along - across, pos + along - across, pos + along + across, pos - along + across};
}

double CompiledDoor::leaf_mass(const Hull& leaf) {
  double sum = 0.0;
  const auto& faces = leaf.arrangement.faces;
  for (FaceId f = 1; f < faces.size(); ++f) {
    if (!solid(leaf, f)) continue;
    const std::size_t row = leaf.face_material[f].value;
    // A material row outside the leaf's own table weighs nothing.
    const double density = row < leaf.table.materials.size() ? leaf.table.materials[row].density : 0.0;
    sum += faces[f].area * density;
  }
  // The leaf is taken to be 2 m high.
  return 2.0 * sum;
}

// A leaf of 780 kg takes 0.25 + 1.95 = 2.2 s; from 3900 kg upwards the 10 s cap holds.
double CompiledDoor::travel_time_for(double mass) { return geom::min_num(10.0, 0.25 + mass / 400.0); }

// Requests keep the order in which they were first made, which is also the order the status text
// names them in.
void DoorState::want(const DoorUser& user) {
  for (const DoorUser& u : wanted)
    if (u == user) return;
  wanted.push_back(user);
}

namespace door {

std::optional<std::size_t> door_at(std::span<const Door> doors, Vec2 point, double tolerance) {
  std::optional<std::size_t> best;
  double best_distance = 0.0;
  for (std::size_t i = 0; i < doors.size(); ++i) {
    const Door& d = doors[i];
    // Skipped doors still count in `i`, so the result indexes the full list.
    if (!d.validate()) continue;
    const Vec2 r = point - d.pos;
    const double c = maths::cos(d.angle);
    const double s = maths::sin(d.angle);
    // The offset is turned into the door's own frame: `along` runs down the wall, `across` away
    // from it. For a 1 m door, a point 0.8 along and 0.4 across is hypot(0.3, 0.4) = 0.5 m away.
    const double along = std::fabs(r.x * c + r.y * s);
    const double across = std::fabs(r.y * c - r.x * s);
    const double distance = maths::hypot(geom::max_num(along - d.width / 2.0, 0.0), across);
    // Written as a negated comparison so that a NaN distance is rejected too.
    if (!(distance <= tolerance)) continue;
    if (!best || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

std::size_t add_door(std::vector<Door>& doors, Door door) {
  doors.push_back(std::move(door));
  return doors.size() - 1;
}

// Cuts the range 0 to 1 down by each side's line in turn. For p (-1, 0), q (1, 0) and a quad
// reaching from x = -0.5 to 0.5 around the axis, the left side raises t_in to 0.25 and the right
// side lowers t_out to 0.75.
std::optional<std::pair<double, double>> clip_params(Vec2 p, Vec2 q, const std::array<Vec2, 4>& quad) {
  const Vec2 d = q - p;
  double twice_area = 0.0;
  for (std::size_t i = 0; i < 4; ++i) {
    const Vec2 a = quad[i];
    const Vec2 b = quad[(i + 1) % 4];
    twice_area += a.x * b.y - a.y * b.x;
  }
  // The sign of the area gives the winding; multiplying by it makes `num` positive on the inner
  // side of an edge for either winding.
  const double sense = twice_area * 0.5 >= 0.0 ? 1.0 : -1.0;
  double t_in = 0.0;
  double t_out = 1.0;
  for (std::size_t i = 0; i < 4; ++i) {
    const Vec2 c = quad[i];
    const Vec2 e = quad[(i + 1) % 4] - c;
    const double den = sense * (e.x * d.y - e.y * d.x);
    const double num = sense * (e.x * (p.y - c.y) - e.y * (p.x - c.x));
    // The segment runs parallel to this edge, so it lies wholly on one side: outside ends the
    // search, inside leaves the range alone.
    if (std::fabs(den) < 1e-15) {
      if (num < 0.0) return std::nullopt;
      continue;
    }
    const double t = -num / den;
    if (t == t) {
      // A positive `den` means the segment heads inwards across this edge, so the crossing can
      // only raise the entry; otherwise it can only lower the exit.
      if (den > 0.0) t_in = geom::max_num(t_in, t);
      else t_out = geom::min_num(t_out, t);
    }
    if (t_out < t_in) return std::nullopt;
  }
  return std::pair{t_in, t_out};
}

namespace {

// How deep the armour runs from p along v, walking the faces it crosses until
// it leaves the armour (at most 256 crossings).
double depth(const Hull& hull, Vec2 p, Vec2 v) {
  double sum = 0.0;
  Vec2 at = p;
  for (int i = 0; i < 256; ++i) {
    auto hit = hull.arrangement.raycast(at, v, 1e-6);
    if (!hit) break;
    // The sum is in metres only when `v` is a unit vector.
    sum += hit->t;
    if (!solid(hull, hit->face)) break;
    at = hit->point;
  }
  return sum;
}

}  // namespace

// Probes every centimetre, then narrows the last step by halving. `dir` must be a unit vector. The
// start itself is not probed, so 0 comes back when no point beyond it passes.
double straight_run(const Hull& hull, Vec2 start, Vec2 dir, double thickness, double sign, double max) {
  // Callers ask for a few metres at most; a bound that is no finite length
  // could walk a wall forever.
  if (!std::isfinite(max) || !(max > 0.0)) return 0.0;
  const Vec2 n{-dir.y, dir.x};
  const double half = thickness / 2.0;
  const auto good = [&](double s) {
    const Vec2 p = start + dir * (sign * s);
    if (!solid(hull, hull.arrangement.locate(p))) return false;
    // Half the thickness must lie on each side: for a 50 mm wall both depths must be between 24.5
    // and 25.5 mm. This fails where the wall bends, thickens or meets another.
    return std::fabs(depth(hull, p, n) - half) <= 5e-4 && std::fabs(depth(hull, p, -n) - half) <= 5e-4;
  };
  double s = 0.0;
  double next = 0.0;
  for (;;) {
    next = s + 0.01;
    // The small margin keeps the rounding of repeated 0.01 steps from skipping a probe that falls
    // on `max`.
    if (next > max + 1e-12) return max;
    if (!good(next)) break;
    s = next;
  }
  double lo = s;
  double hi = next;
  // Eight halvings bring 10 mm down to about 0.04 mm; `lo` stays on the passing side, so the run
  // is never overstated by the search.
  for (int i = 0; i < 8; ++i) {
    const double mid = (lo + hi) / 2.0;
    if (good(mid)) lo = mid;
    else hi = mid;
  }
  return lo;
}

std::vector<std::pair<Vec2, Vec2>> boundary_edges(const Hull& hull) {
  std::vector<std::pair<Vec2, Vec2>> out;
  for (const Edge& e : hull.arrangement.edges)
    if (solid(hull, e.left) != solid(hull, e.right)) out.emplace_back(e.a, e.b);
  return out;
}

namespace {

bool within_angles(Vec2 centre, double start, double sweep, Vec2 p) {
  if (std::fabs(sweep) >= full_turn) return true;
  const double theta = maths::atan2(p.y - centre.y, p.x - centre.x);
  // The angle from the start to the point, measured in the direction of the sweep. `fmod` keeps
  // the sign of its first argument, hence the added turn: start 3.0, sweep 1.0 and theta -3.0 give
  // -6.0, then about 0.283, which is inside.
  double delta = sweep >= 0.0 ? std::fmod(theta - start, two_pi) : std::fmod(start - theta, two_pi);
  if (delta < 0.0) delta += two_pi;
  return std::fabs(sweep) + 1e-12 >= delta;
}

}  // namespace

// Cheap rejection by bounding box comes first, then an end inside the sector. A segment with
// neither end inside can only meet the sector through its border, so the two straight edges and
// then the arc are tested.
bool segment_meets_pie(Vec2 centre, double radius, double start, double sweep, Vec2 a, Vec2 b) {
  if (!(radius > 0.0)) return false;
  const double u = radius + 1e-6;
  if (centre.x - u > geom::max_num(a.x, b.x) || geom::min_num(a.x, b.x) > centre.x + u) return false;
  if (centre.y - u > geom::max_num(a.y, b.y) || geom::min_num(a.y, b.y) > centre.y + u) return false;
  if (geom::length(a - centre) <= radius && within_angles(centre, start, sweep, a)) return true;
  if (geom::length(b - centre) <= radius && within_angles(centre, start, sweep, b)) return true;
  const Vec2 first = centre + Vec2{maths::cos(start), maths::sin(start)} * radius;
  if (geom::segment_segment(a, b, centre, first)) return true;
  const Vec2 last = centre + Vec2{maths::cos(start + sweep), maths::sin(start + sweep)} * radius;
  if (geom::segment_segment(a, b, centre, last)) return true;
  const Vec2 d = b - a;
  const double g = geom::dot(d, d);
  // Too short to have a direction, and dividing by `g` below would be meaningless; the end tests
  // above have already decided it.
  if (g < 1e-18) return false;
  const Vec2 f = a - centre;
  const double k = 2.0 * geom::dot(f, d);
  // Solves |a + s d - centre| = radius for s; a root counts only between 0 and 1 and within the
  // sweep.
  const double disc = k * k - 4.0 * g * (geom::dot(f, f) - radius * radius);
  if (disc < 0.0) return false;
  const double root = std::sqrt(disc);
  for (const double s : {(-k - root) / (2.0 * g), (-k + root) / (2.0 * g)})
    if (s >= 0.0 && s <= 1.0 && within_angles(centre, start, sweep, a + d * s)) return true;
  return false;
}

const Hull& empty_hull() {
  // A function-local static: the first caller builds it, concurrent callers wait.
  static const Hull hull = blueprint::compile_shape({}, {}, {}, MaterialTable::standard().materials);
  return hull;
}

// Requests must be added before this call in a tick, since it both reads and clears them.
void update(std::vector<DoorState>& states, std::span<const CompiledDoor> doors) {
  if (states.size() > doors.size()) states.resize(doors.size());
  while (states.size() < doors.size()) {
    const CompiledDoor& d = doors[states.size()];
    DoorState fresh;
    fresh.mode = d.mode;
    // A kept-open door starts fully open instead of sliding open from shut.
    if (d.mode == DoorMode::KeepOpen) {
      fresh.open = 1.0;
      fresh.opening = true;
    }
    states.push_back(std::move(fresh));
  }
  for (std::size_t i = 0; i < doors.size(); ++i) {
    DoorState& st = states[i];
    if (st.part.broken) {
      // A broken leaf snaps to the nearer end and stays there.
      st.open = st.open >= 0.5 ? 1.0 : 0.0;
      st.opening = st.open > 0.0;
      st.wanted.clear();
      continue;
    }
    const bool wanted = !st.wanted.empty();
    bool recently = false;
    if (wanted) {
      st.idle = 0.0;
    } else {
      st.idle += tick;
      recently = st.idle < 1.0;
    }
    // A travel time of 2 s gives 1/120 a tick, so 120 ticks from end to end. The floor of 0.001 s
    // avoids division by zero; the steps clamp the large rate it gives.
    const double rate = tick / geom::max_num(doors[i].travel_time, 0.001);
    const auto open_step = [&] { st.open = geom::min_num(st.open + rate, 1.0); };
    const auto shut_step = [&] { st.open = geom::max_num(st.open - rate, 0.0); };
    // The state's own mode decides, not the compiled door's.
    switch (st.mode) {
      case DoorMode::KeepOpen:
        st.opening = true;
        open_step();
        break;
      case DoorMode::KeepClosed:
        st.opening = false;
        shut_step();
        break;
      // For the first second after the last request the leaf carries on the way it was going, so a
      // door still opening is not reversed by a short gap between requests. After that it shuts.
      case DoorMode::Auto:
        if (wanted) {
          st.opening = true;
          open_step();
        } else if (!recently) {
          st.opening = false;
          shut_step();
        } else if (st.opening) {
          open_step();
        } else {
          shut_step();
        }
        break;
    }
    st.wanted.clear();
  }
}

std::vector<double> openings(std::span<const DoorState> states, std::span<const CompiledDoor> doors) {
  // Sized by the doors, so the result can be indexed by any compiled door.
  std::vector<double> out(doors.size(), 0.0);
  for (std::size_t i = 0; i < doors.size() && i < states.size(); ++i) out[i] = states[i].open;
  return out;
}

}  // namespace door

// ---- Passages through a vehicle's walls ----------------------------------------

namespace door {

// `walls` must not view the storage of `out`, which may be reallocated while it grows.
void pose_walls(std::span<const WallSegment> walls, Vec2 pivot, double angle, std::vector<WallSegment>& out) {
  const double c = maths::cos(angle);
  const double s = maths::sin(angle);
  for (const WallSegment& seg : walls) out.emplace_back(pose_point(seg.first, pivot, c, s), pose_point(seg.second, pivot, c, s));
}

}  // namespace door

TAVROSEL_JSON_DEFINE(DoorMode);
TAVROSEL_JSON_DEFINE(Door);
TAVROSEL_JSON_DEFINE(DoorUser);
TAVROSEL_JSON_DEFINE(DoorState);

}  // namespace sim
