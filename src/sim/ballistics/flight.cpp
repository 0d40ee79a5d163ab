// The flight of one projectile: straight steps across its lanes to the next
// face, the point its energy runs out, its fuse, the range's end or where a
// jet decays; and at each face what the armour does to it (impact, ricochet,
// a barrel passed, a fuse on contact, penetration and perforation).

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "sim/ballistics/finite.hpp"
#include "sim/ballistics/sim.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/angles.hpp"

namespace sim {

namespace {

using ballistics::material_of;

// Caps the critical angle: with a ricochet factor of 0 the formula gives 90°, yet a hit beyond
// this angle still glances off unless the plate is overmatched.
constexpr double max_critical_angle = 1.5533430342749532;  // 89°

// Which body's solid holds a lane point; no target and material 0 in the open.
struct LaneState {
  std::optional<std::size_t> target;
  MaterialId material;
  bool solid() const { return material.value != 0; }
};

// Go carries on with the remaining lanes. EndHandling means the lanes were read anew, so the hits
// of this step are stale and a new step must start. EndFlight ends the projectile.
enum class Next { Go, EndHandling, EndFlight };

// A wound whose capsule lies off the ray's line, or behind its origin, by a
// margin (a millimetre and a millionth of the distance) has no boundary
// ahead: every point of the line is then farther than the margin beyond the
// wound's radius from its axis, and each candidate crossing would fail the
// wound's own test (within 1e-7 of the radius). For a unit or zero direction.
bool wound_far(const Wound& w, Vec2 o, Vec2 d) {
  const Vec2 q = (w.a + w.b) * 0.5 - o;
  // Half the axis plus the radius bounds the wound by a circle around its midpoint; the rest is
  // the margin.
  const double reach =
      geom::length(w.b - w.a) * 0.5 + w.radius + 1e-3 + 1e-6 * (std::fabs(q.x) + std::fabs(q.y));
  // Distance of the midpoint along the ray. With a zero direction it is 0, and the last test
  // becomes a plain distance from the origin.
  const double u = geom::dot(q, d);
  if (u < -reach) return true;
  // Squared distance from the line against squared reach. A midpoint 5 ahead and 0.5 aside leaves
  // 25.25 - 25 = 0.25; with a reach of about 0.12 the bound is about 0.015, so the wound is
  // skipped.
  return geom::length_sq(q) - u * u > reach * reach;
}

// Working state of one projectile, used for a single run(). The projectile is sampled along
// parallel lanes spread over its diameter, and the per-lane vectors share one index and have n_
// entries. run() finds the next step and moves; cross_faces() updates the lanes that reached a
// face; impact() settles a strike. Whatever changes the direction or skip_ must call
// recompute_lanes() before the next step.
class Flight {
 public:
  Flight(Sim& sim, Projectile p) : sim_(sim), p_(std::move(p)) {}

  void run();

 private:
  Vec2 side() const { return {-p_.dir.y, p_.dir.x}; }
  // Offsets stay fixed while side() follows the direction, so the lanes turn with the projectile
  // on a ricochet.
  Vec2 lane_point(std::size_t i) const { return p_.pos + side() * offsets_[i]; }
  // The lane point moved `ahead` along the path: where a lane's solid is read.
  Vec2 lane_point(std::size_t i, double ahead) const { return lane_point(i) + p_.dir * ahead; }
  // The wound list may be shorter than the list of bodies; a body past its end has no wounds.
  std::span<const Wound> wounds_of(std::size_t t) const {
    return t < sim_.wounds.size() ? std::span<const Wound>(sim_.wounds[t]) : std::span<const Wound>();
  }
  bool in_wound(std::size_t t, Vec2 world) const {
    const auto w = wounds_of(t);
    if (w.empty()) return false;
    const Vec2 local = sim_.bodies[t].to_local(world);
    return std::any_of(w.begin(), w.end(), [&](const Wound& x) { return x.contains(local); });
  }
  LaneState raw_at(Vec2 q, std::span<const std::size_t> skip) const {
    const auto s = ballistics::world_material(sim_.posed(), skip, q);
    return s ? LaneState{s->target, s->material} : LaneState{};
  }
  // A point inside a wound of the body that holds it counts as open air.
  LaneState open_of(const LaneState& raw, Vec2 q) const {
    return raw.target && in_wound(*raw.target, q) ? LaneState{} : raw;
  }
  void recompute_lanes() {
    for (std::size_t i = 0; i < n_; ++i) {
      // Read slightly ahead, so that a point lying on a face takes the side being entered.
      const Vec2 q = lane_point(i, 1e-5);
      raw_[i] = raw_at(q, skip_);
      open_[i] = open_of(raw_[i], q);
    }
  }
  // The middle lane speaks for the projectile if it is in solid, otherwise the lowest such index:
  // with five lanes the order is 2, 0, 1, 3, 4.
  std::optional<std::size_t> first_in_solid() const {
    if (open_[n_ / 2].solid()) return n_ / 2;
    for (std::size_t i = 0; i < n_; ++i)
      if (open_[i].solid()) return i;
    return std::nullopt;
  }
  void enter(std::size_t target) {
    entry_target_ = target;
    // Kept in the body's own coordinates, as a hole is recorded.
    entry_point_ = sim_.bodies[target].to_local(p_.pos);
  }
  // After the lanes were recomputed (a ricochet, a barrel passed).
  void take_entry_from_lanes() {
    if (const auto f = first_in_solid()) {
      enter(*open_[*f].target);
      last_solid_ = open_[*f];
    }
  }
  std::optional<double> wound_distance(std::size_t i, Vec2 from) const;
  void close_hole(bool through);
  bool perforate();
  Next cross_faces(double step);
  Next impact(const WorldHit* hit, Vec2 x, std::size_t t, MaterialId m);

  Sim& sim_;
  Projectile p_;
  std::size_t n_ = 1;
  std::vector<double> offsets_;
  // raw_ is what the bodies' shapes say, open_ the same with wounds cut out. raw_ is still needed
  // inside a wound, to know whose wound boundary comes next.
  std::vector<LaneState> raw_, open_;
  std::vector<std::optional<WorldHit>> hits_;
  std::vector<std::optional<double>> wound_dist_;
  // skip_ holds bodies that rays and material lookups ignore. passed_ holds the barrels added
  // during passing; a proximity fuse can still sense those.
  std::vector<std::size_t> skip_, passed_;
  std::optional<std::size_t> entry_target_;
  Vec2 entry_point_;
  // The solid last flown through. Once the lanes are in the open it is what still tells
  // perforate() which body and material were left.
  std::optional<LaneState> last_solid_;
  bool penetrating_ = false;
  // Solid path since the penetration began, averaged over the lanes.
  double depth_ = 0.0;
  // Widest open gap that still counts as the same penetration.
  double tolerance_ = 0.0;
};

std::optional<double> Flight::wound_distance(std::size_t i, Vec2 from) const {
  // Wounds matter where a body's solid holds the lane; elsewhere the ray cast finds the next face.
  if (!raw_[i].target || !raw_[i].solid()) return std::nullopt;
  const std::size_t t = *raw_[i].target;
  const auto w = wounds_of(t);
  if (w.empty()) return std::nullopt;
  const PosedBody& body = sim_.bodies[t];
  const Vec2 o = body.to_local(from);
  const Vec2 d = body.dir_to_local(p_.dir);
  const double dd = geom::length_sq(d);
  // wound_far assumes a unit or zero direction, so any other length tests every wound in full.
  const bool cull = dd == 0.0 || std::fabs(dd - 1.0) <= 1e-12;
  std::optional<double> best;
  for (const Wound& x : w) {
    if (cull && wound_far(x, o, d)) continue;
    const auto b = x.next_boundary(o, d, 1e-6);
    if (b && (!best || *b < *best)) best = b;
  }
  return best;
}

void Flight::close_hole(bool through) {
  // Without an entry there is no hole to close.
  if (!entry_target_) return;
  Hole h{*entry_target_, entry_point_, sim_.bodies[*entry_target_].to_local(p_.pos), p_.diameter, through,
         p_.time, p_.id};
  if (ballistics::finite_hole(h)) sim_.result.holes.push_back(h);
}

// The passage through armour ends in the open: returns true when the flight ends.
bool Flight::perforate() {
  // Must come before the reset below, since it reads the entry. The caller has checked that
  // last_solid_ is set.
  close_hole(true);
  const std::size_t t = *last_solid_->target;
  sim_.event(p_, t, EventKind{EventKind::Perforation{depth_, p_.speed}});
  sim_.spall(p_, material_of(*sim_.targets[t].hull, last_solid_->material), depth_);
  // A fuse whose time has come by the moment the plate is left bursts at its surface.
  if (p_.fuse_time && p_.time >= *p_.fuse_time) {
    sim_.detonate(p_, t, BurstSite::Surface, last_solid_->material);
    return true;
  }
  depth_ = 0.0;
  entry_target_.reset();
  penetrating_ = false;
  return false;
}

void Flight::run() {
  // Zero lanes is treated as one, which keeps the divisions and the middle index valid.
  n_ = std::max<std::size_t>(p_.lanes, 1);
  offsets_.resize(n_);
  // Centres of n_ equal strips. For five lanes and a diameter of 0.1 they are -0.04, -0.02, 0,
  // 0.02 and 0.04; a single lane runs at 0.
  for (std::size_t i = 0; i < n_; ++i)
    offsets_[i] = ((static_cast<double>(i) + 0.5) / static_cast<double>(n_) - 0.5) * p_.diameter;
  raw_.resize(n_);
  open_.resize(n_);
  hits_.resize(n_);
  wound_dist_.resize(n_);
  skip_ = std::move(p_.skip);
  passed_ = std::move(p_.passed_barrels);
  const SimConfig& config = *sim_.config;

  recompute_lanes();
  if (const auto f = first_in_solid()) {
    // It starts inside armour, as a shell that did not pass a barrel at the muzzle.
    enter(*open_[*f].target);
    last_solid_ = open_[*f];
    penetrating_ = true;
  }
  // Starting value, for a round that begins inside armour; impact() replaces it according to the
  // angle.
  tolerance_ = p_.lanes >= 2 ? p_.diameter : 0.0;
  const double lanes = static_cast<double>(n_);
  // Guarantees that the loop ends: 2560 steps for five lanes.
  const std::uint64_t max_steps = 512 * std::uint64_t{n_};
  std::vector<std::size_t> ignore;

  for (std::uint64_t steps = 0;;) {
    for (std::size_t i = 0; i < n_; ++i) {
      const Vec2 from = lane_point(i);
      hits_[i] = ballistics::world_raycast(sim_.posed(), skip_, from, p_.dir);
      wound_dist_[i] = wound_distance(i, from);
    }
    const auto first = first_in_solid();
    const bool in_solid = first.has_value();
    std::size_t in_solid_lanes = 0;
    for (std::size_t i = 0; i < n_; ++i) in_solid_lanes += open_[i].solid() ? 1 : 0;

    // No lane is in solid. If a penetration is under way, it goes on when some lane meets solid or
    // a wound boundary within the tolerance; otherwise the plate is perforated. This stops slanted
    // faces and narrow gaps from giving several perforations.
    if (!in_solid) {
      if (penetrating_) {
        bool goes_on = false;
        for (std::size_t i = 0; i < n_; ++i) {
          if (hits_[i] && hits_[i]->material.value != 0 && hits_[i]->distance <= tolerance_) goes_on = true;
          if (wound_dist_[i] && *wound_dist_[i] <= tolerance_) goes_on = true;
        }
        if (!goes_on) {
          if (last_solid_) {
            if (perforate()) return;
          } else {
            penetrating_ = false;
          }
        }
      }
      // Free depth does not carry over the open: what is left is lost here. The minimum speed is
      // also tested here alone, while a round in armour runs until its energy is gone.
      p_.free_depth = 0.0;
      if (p_.speed < config.min_speed) {
        sim_.event(p_, std::nullopt, EventKind{EventKind::Spent{}});
        return;
      }
    } else {
      last_solid_ = open_[*first];
    }

    // Step length: the nearest of the candidates.
    const double v = p_.speed;
    const double m = p_.mass;
    const double d = p_.diameter;
    const double energy = (v * (m * 0.5)) * v;
    // Negative zero is the neutral start of a floating sum: adding it to any value leaves that
    // value unchanged.
    double resistance = -0.0;
    for (std::size_t i = 0; i < n_; ++i) {
      if (!open_[i].target) continue;
      const std::size_t t = *open_[i].target;
      double s = material_of(*sim_.targets[t].hull, open_[i].material).specific_energy;
      if (t < config.armour_factors.size() && config.armour_factors[t] != 1.0) s *= config.armour_factors[t];
      resistance += s;
    }
    // Energy lost per unit of path: the circle's area times the mean resistance of the lanes,
    // divided by the penetrator quality. With two of five lanes in the same material the loss is
    // 0.4 of the full value.
    const double loss = (resistance * (((d * std::numbers::pi) * d) * 0.25)) / (p_.penetrator_quality * lanes);

    double boundary = inf;
    for (std::size_t i = 0; i < n_; ++i) {
      if (hits_[i]) boundary = geom::min_num(boundary, hits_[i]->distance);
      if (wound_dist_[i]) boundary = geom::min_num(boundary, *wound_dist_[i]);
    }
    // The free depth costs no energy and is added on top: energy 1000, loss 5000 and free depth
    // 0.05 give 0.2 + 0.05 = 0.25.
    const double exhaustion = loss > 0.0 ? energy / loss + p_.free_depth : inf;
    const double range = geom::max_num(config.max_range - p_.travelled, 0.0);
    const double fuse = p_.fuse_time ? geom::max_num(*p_.fuse_time - p_.time, 0.0) * v : inf;
    double decay = inf;
    if (p_.decay_length && !in_solid) {
      const double floor_energy = ((m * 0.5) * config.min_speed) * config.min_speed;
      // Path after which a jet's energy has fallen to that of the minimum speed. At four times
      // that energy it is ln 4, about 1.386 decay lengths, over which the speed halves.
      decay = *p_.decay_length * maths::log(geom::max_num(energy / floor_energy, 1.0));
    }
    // The outcome tests further down compare step with these candidates by ==, so it must stay an
    // exact copy of one of them; rounding or scaling it would make them miss.
    double step = geom::min_num(geom::min_num(geom::min_num(geom::min_num(boundary, exhaustion), range), fuse), decay);

    std::optional<double> trigger;
    if (const auto* prox = std::get_if<Fuse::Proximity>(&p_.fuse.value); prox && !in_solid) {
      // Path still to fly before the fuse is armed. The search covers the part of the step after
      // that point, hence the shifted origin and the shortened length.
      const double a = geom::max_num(p_.arming_distance - p_.travelled, 0.0);
      if (a < step) {
        // Skipped bodies are hidden from the fuse, except barrels that were passed.
        ignore.clear();
        for (const std::size_t s : skip_)
          if (std::find(passed_.begin(), passed_.end(), s) == passed_.end()) ignore.push_back(s);
        if (const auto hit = ballistics::proximity_trigger(sim_.targets, config.groups, ignore, p_.dir * a + p_.pos,
                                                           p_.dir, step - a, prox->distance_m, prox->on_entry)) {
          // The hit is measured from the arming point, so the unarmed stretch is added back.
          trigger = a + *hit;
          step = geom::min_num(step, *trigger);
        }
      }
    }

    // Motion and segment.
    double v1 = v;
    if (step == exhaustion) {
      // Set outright, since the formula below could leave a small rest from rounding.
      v1 = 0.0;
    } else if (loss > 0.0) {
      // Path within the free depth is subtracted first, so it leaves the energy as it was.
      const double left = geom::max_num(energy - loss * geom::max_num(step - p_.free_depth, 0.0), 0.0);
      v1 = std::sqrt((left + left) / m);
    } else if (p_.decay_length) {
      v1 = maths::exp((step * -0.5) / *p_.decay_length) * v;
    }
    const double mean = (v1 + v) * 0.5;
    // Time follows from the mean of both speeds; for a projectile that hardly moves it stands
    // still rather than dividing by almost zero.
    const double t1 = mean > 1e-9 ? step / mean + p_.time : p_.time;
    const Vec2 a = p_.pos;
    const Vec2 b{p_.dir.x * step + a.x, p_.dir.y * step + a.y};
    const double travelled = p_.travelled + step;
    // Numbers past the finite range (an absurdly fast or heavy round) would
    // make the record unreadable: the flight ends without recording them.
    if (!ballistics::finite(b) || !ballistics::finite(t1) || !ballistics::finite(v1) ||
        !ballistics::finite(travelled))
      return;
    // The old time is saved for the segment before the state is overwritten. Nothing of the state
    // changes until the finite test above has passed.
    const double t0 = p_.time;
    p_.time = t1;
    p_.pos = b;
    p_.speed = v1;
    p_.travelled = travelled;
    // Tiny steps move the projectile but leave no segment.
    if (step > 1e-5) {
      sim_.result.segments.push_back(TraceSegment{p_.id, p_.kind, p_.generation, a, b, t0, t1, v, v1,
                                                  in_solid ? open_[*first].material : MaterialId{}, m});
    }
    if (in_solid) {
      p_.free_depth = geom::max_num(p_.free_depth - step, 0.0);
      // A partly buried round digs in proportion: two of five lanes in solid over a step of 0.1
      // add 0.04.
      depth_ += (static_cast<double>(in_solid_lanes) * step) / lanes;
    }

    // Outcome of the step.
    const std::optional<std::size_t> holder = in_solid ? open_[*first].target : std::nullopt;
    const MaterialId holder_material = in_solid ? open_[*first].material : MaterialId{};
    // The order of these tests settles ties: running out of energy comes before the fuse, then the
    // trigger, the decay and the range. Faces come last, so a face exactly at the range's end is
    // not struck.
    if (step == exhaustion) {
      close_hole(false);
      sim_.event(p_, holder, EventKind{EventKind::Stopped{depth_}});
      // A stopped round still bursts if its timer is running or its fuse acts on contact; a
      // delayed fuse that was never armed does not go off.
      const bool contact_fuse = std::holds_alternative<Fuse::Impact>(p_.fuse.value) ||
                                std::holds_alternative<Fuse::Proximity>(p_.fuse.value);
      if (p_.fuse_time || contact_fuse) sim_.detonate(p_, holder, BurstSite::Buried, holder_material);
      return;
    }
    if (step == fuse) {
      if (in_solid) {
        close_hole(false);
        sim_.detonate(p_, holder, BurstSite::Buried, holder_material);
      } else {
        sim_.detonate(p_, std::nullopt, BurstSite::Air, MaterialId{});
      }
      return;
    }
    if (trigger && step == *trigger) {
      sim_.detonate(p_, std::nullopt, BurstSite::Air, MaterialId{});
      return;
    }
    if (step == decay) {
      sim_.event(p_, std::nullopt, EventKind{EventKind::Spent{}});
      return;
    }
    if (step == range) {
      sim_.event(p_, std::nullopt, EventKind{EventKind::LeftRange{}});
      return;
    }
    // Go and EndHandling both lead to the next turn, which casts the lanes afresh.
    if (cross_faces(step) == Next::EndFlight) return;

    if (++steps >= max_steps) {
      // Out of steps: a projectile creeping along faces.
      sim_.event(p_, std::nullopt, EventKind{EventKind::Spent{}});
      return;
    }
  }
}

Next Flight::cross_faces(double step) {
  // A little slack, so that lanes reaching nearly the same face are handled in one turn.
  const double reach = step + 2e-6;
  std::vector<std::size_t> beyond;
  for (std::size_t i = 0; i < n_; ++i) {
    const bool via_hit = hits_[i] && hits_[i]->distance <= reach;
    const bool via_wound = wound_dist_[i] && *wound_dist_[i] <= reach;
    if (!via_hit && !via_wound) continue;
    // Sampled beyond the face by more than the slack in reach, so it reads what lies behind the
    // face.
    const Vec2 x = lane_point(i, 1.2e-5);
    LaneState raw = raw_[i];
    if (via_hit) {
      const WorldHit& h = *hits_[i];
      // A hit with a material enters that solid. One with material 0 leaves the body, so what
      // comes next is looked up with that body ignored for this one query.
      if (h.material.value != 0) {
        raw = LaneState{h.target, h.material};
      } else {
        beyond.assign(skip_.begin(), skip_.end());
        beyond.push_back(h.target);
        raw = raw_at(x, beyond);
      }
    }
    const LaneState open = open_of(raw, x);
    // A strike needs a lane going from open to solid while no penetration is under way. The later
    // lanes of the same round and plates within the tolerance therefore cause no second impact.
    const bool strikes = !open_[i].solid() && open.solid() && !penetrating_;
    // Stored before impact(), which may recompute the lanes; storing afterwards would overwrite
    // its result with old values.
    raw_[i] = raw;
    open_[i] = open;
    if (!strikes) continue;
    if (!open.target) panic("solid belongs to a target");
    // The hit is null when the lane merely left a wound; impact() then works from the sample
    // point.
    const Next next = impact(via_hit ? &*hits_[i] : nullptr, x, *open.target, open.material);
    if (next != Next::Go) return next;
  }
  return Next::Go;
}

// Settles one strike in a fixed order: a barrel passed, the impact event, ricochet, the contact
// fuse, then penetration. A passed barrel thus gives no impact event, and a round that glances off
// does not set off its fuse.
Next Flight::impact(const WorldHit* hit, Vec2 x, std::size_t t, MaterialId m) {
  const Target& target = sim_.targets[t];
  const PosedBody& body = sim_.bodies[t];
  const SimConfig& config = *sim_.config;
  Vec2 c_t;
  // The contact point in the struck body's coordinates. A hit reported on another body goes
  // through world coordinates.
  if (hit && hit->target == t) {
    c_t = hit->local_point;
  } else {
    const Vec2 c = hit ? sim_.bodies[hit->target].to_world(hit->local_point) : x;
    c_t = body.to_local(c);
  }

  // A gun barrel may be passed without striking it.
  if (p_.kind != ProjectileKind::Jet) {
    const auto barrel = std::find_if(config.barrels.begin(), config.barrels.end(),
                                     [&](const Barrel& b) { return b.target == t; });
    if (barrel != config.barrels.end() && c_t.x > barrel->exposed_from) {
      const auto [passed, chance] =
          Sim::passes_barrel(*barrel, target, p_.pos, p_.dir, p_.diameter, p_.id, config.seed);
      if (passed) {
        // From now on rays and lookups ignore the barrel. The lanes are read again below because
        // they may still name it.
        skip_.push_back(t);
        passed_.push_back(t);
        // Fragments and spall pass without an event.
        if (p_.kind != ProjectileKind::Fragment && p_.kind != ProjectileKind::Spall)
          sim_.event(p_, std::nullopt, EventKind{EventKind::PassedBarrel{chance}});
        recompute_lanes();
        take_entry_from_lanes();
        return Next::EndHandling;
      }
    }
  }

  // A body stays skipped until the first impact after the projectile has left it.
  std::erase_if(skip_, [&](std::size_t s) {
    // One lane still inside is enough to keep the body skipped.
    for (std::size_t i = 0; i < n_; ++i)
      if (ballistics::holds(sim_.bodies[s], lane_point(i, 1e-5))) return false;
    return true;
  });

  // Without a face, the surface is taken as square to the path: the angle is 0 and a ricochet is
  // impossible.
  const Vec2 normal = hit ? hit->normal : -p_.dir;
  // Measured from the normal, 0 being square on. The clamp keeps rounding out of acos and limits
  // the angle to 90°.
  const double angle = maths::acos(geom::min_num(geom::max_num(-geom::dot(normal, p_.dir), 0.0), 1.0));
  const Vec2 at = body.to_world(c_t);
  const PosedBodies bodies = sim_.posed();
  const double normal_thickness = ballistics::world_solid_depth(bodies, skip_, at, -normal);
  const double los_thickness = ballistics::world_solid_depth(bodies, skip_, at, p_.dir);
  const double angle_deg = angle * sim::degrees_per_radian;
  sim_.event(p_, t, EventKind{EventKind::Impact{m, angle_deg, normal_thickness, los_thickness}});

  // Ricochet: never for an overmatched projectile.
  if (!(p_.diameter > normal_thickness * p_.overmatch_ratio)) {
    const double f = geom::max_num(material_of(*target.hull, m).ricochet_factor, 0.0);
    // A factor of 1 gives the round's own ricochet angle, and a larger one makes glancing off
    // easier: for 70° and a factor of 1.5 it is 90 - 1.5 * 20 = 60°.
    const double critical =
        geom::min_num(geom::max_num(half_pi - f * (half_pi - p_.ricochet_angle), 0.0), max_critical_angle);
    if (angle > critical) {
      // Mirrors the direction in the face; the length is normalised next.
      const Vec2 r = p_.dir - normal * (2.0 * geom::dot(normal, p_.dir));
      const double len = geom::length(r);
      p_.dir = len < 1e-12 ? Vec2{} : Vec2{r.x / len, r.y / len};
      const double s = maths::sin(angle);
      // Energy kept grows with the angle. At 80° it is 0.97 * 0.85, about 0.82, so the speed drops
      // to about 0.91 of its value.
      const double kept = geom::max_num((((p_.mass * 0.5) * p_.speed) * p_.speed) * ((s * s) * 0.85), 0.0);
      p_.speed = std::sqrt((kept + kept) / p_.mass);
      sim_.event(p_, t, EventKind{EventKind::Ricochet{angle_deg, p_.speed}});
      recompute_lanes();
      take_entry_from_lanes();
      return Next::EndHandling;
    }
  }

  // The fuse on contact.
  if (const auto* delayed = std::get_if<Fuse::Delayed>(&p_.fuse.value)) {
    // The first plate thick enough along the path starts the timer, and later ones do not restart
    // it. The round flies on, and run() bursts it when the time comes.
    if (los_thickness >= delayed->sensitivity_m && !p_.fuse_time) {
      p_.fuse_time = delayed->delay_s + p_.time;
      sim_.event(p_, t, EventKind{EventKind::FuseArmed{}});
    }
  } else if (std::holds_alternative<Fuse::Impact>(p_.fuse.value) ||
             std::holds_alternative<Fuse::Proximity>(p_.fuse.value)) {
    if (std::holds_alternative<Warhead::Explosive>(p_.warhead->value)) {
      // Moved to the contact point of the lane that struck, which may lie off the centre line.
      p_.pos = at;
      sim_.detonate(p_, t, BurstSite::Surface, m);
      return Next::EndFlight;
    }
    if (const auto* charge = std::get_if<Warhead::ShapedCharge>(&p_.warhead->value)) {
      sim_.form_jet(p_, t, charge->penetration_calibers);
      return Next::EndFlight;
    }
    if (std::holds_alternative<Warhead::Cluster>(p_.warhead->value)) {
      // Its load starts outside the plate.
      p_.pos = p_.pos - p_.dir * (p_.diameter + 0.02);
      sim_.detonate(p_, t, BurstSite::Surface, m);
      return Next::EndFlight;
    }
  }

  // Penetration begins.
  tolerance_ = p_.lanes > 1 ? geom::min_num(p_.diameter * maths::tan(angle), 6.0 * p_.diameter) + 0.001 : 0.0;
  enter(t);
  depth_ = 0.0;
  penetrating_ = true;
  return Next::Go;
}

}  // namespace

void Sim::run_projectile(Projectile p) {
  // A projectile with a number that is not finite is dropped silently, without an event.
  if (!ballistics::finite_state(p)) return;
  Flight(*this, std::move(p)).run();
}

}  // namespace sim
