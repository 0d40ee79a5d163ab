/*
 * Answers yes or no on whether the numbers of a shot or of one record can be used, and stores
 * nothing itself. The small predicates chain calls to finite and stop at the first bad number.
 * Optional parts such as a fuse time or a casing are looked at when they are present, and variants
 * go through a visitor or std::get_if. For whole shots, fit_to_fire walks a shell with its nested
 * payload while keeping a running count, and finite_inputs covers the bodies and the settings.
 */
#include "sim/ballistics/finite.hpp"

#include <vector>

namespace sim::ballistics {

namespace {

// Visitor for std::visit: an event kind with floating figures has its own overload, which wins
// over the generic one at the end.
struct FiniteFigures {
  bool operator()(const EventKind::Impact& e) const {
    return finite(e.angle_deg) && finite(e.normal_thickness) && finite(e.los_thickness);
  }
  bool operator()(const EventKind::Ricochet& e) const { return finite(e.angle_deg) && finite(e.exit_speed); }
  bool operator()(const EventKind::Perforation& e) const { return finite(e.los_thickness) && finite(e.exit_speed); }
  bool operator()(const EventKind::Stopped& e) const { return finite(e.depth); }
  bool operator()(const EventKind::Detonation& e) const { return finite(e.crater_radius); }
  bool operator()(const EventKind::JetFormed& e) const { return finite(e.nominal_penetration); }
  bool operator()(const EventKind::Released& e) const { return finite(e.fragment_kg); }
  bool operator()(const EventKind::PassedBarrel& e) const { return finite(e.chance); }
  // Kinds without an overload of their own land here and pass. A new kind that carries a floating
  // figure also compiles into this line, so it needs its own overload above.
  bool operator()(const auto&) const { return true; }
};

// A fuse of any other kind passes; a new kind with numbers needs a branch here.
bool finite_fuse(const Fuse& fuse) {
  if (const auto* d = std::get_if<Fuse::Delayed>(&fuse.value)) return finite(d->delay_s) && finite(d->sensitivity_m);
  if (const auto* t = std::get_if<Fuse::Timed>(&fuse.value)) return finite(t->time_s) && finite(t->offset_m);
  if (const auto* p = std::get_if<Fuse::Proximity>(&fuse.value)) return finite(p->distance_m) && finite(p->arming_m);
  return true;
}

bool finite_shell(const Shell& s) {
  if (!finite(s.diameter) || !finite(s.mass) || !finite(s.muzzle_velocity) || !finite(s.penetrator_quality) ||
      !finite(s.ricochet_angle_deg) || !finite(s.overmatch_ratio) || !finite_fuse(s.fuse))
    return false;
  if (s.round.casing && (!finite(s.round.casing->kg) || !finite(s.round.casing->speed))) return false;
  // A cluster falls through to true: its batches are left to fit_to_fire, which visits them one by
  // one.
  if (const auto* e = std::get_if<Warhead::Explosive>(&s.warhead.value)) return finite(e->filler_kg);
  if (const auto* c = std::get_if<Warhead::ShapedCharge>(&s.warhead.value)) return finite(c->penetration_calibers);
  return true;
}

// Clamps instead of wrapping, so a huge product cannot come out small and slip under the cap. With
// a = 2^40 the quotient is 2^24 - 1, so b = 2^30 gives UINT64_MAX. Testing a first avoids a
// division by zero.
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
  return a * b;
}

}  // namespace

// Runs before a Flight is built. An unset fuse time counts as finite.
bool finite_state(const Projectile& p) {
  return finite(p.pos) && finite(p.dir) && finite(p.speed) && finite(p.mass) && finite(p.diameter) &&
         finite(p.time) && finite(p.travelled) && finite(p.free_depth) && finite(p.arming_distance) &&
         (!p.fuse_time || finite(*p.fuse_time));
}

bool finite_event(const Event& e) {
  return finite(e.time) && finite(e.pos) && std::visit(FiniteFigures{}, e.event.value);
}

bool finite_segment(const TraceSegment& s) {
  return finite(s.a) && finite(s.b) && finite(s.t0) && finite(s.t1) && finite(s.speed0) && finite(s.speed1) &&
         finite(s.mass);
}

bool finite_hole(const Hole& h) {
  return finite(h.entry) && finite(h.exit) && finite(h.diameter) && finite(h.time);
}

bool finite_crater(const Crater& c) { return finite(c.center) && finite(c.radius) && finite(c.time); }

bool fit_to_fire(const Shell& shell, std::uint64_t cap) {
  // An explicit stack: a payload from a peer may nest as deep as its reader allows.
  struct Pending {
    // Points into the caller's shell or its payload, which must stay alive and unchanged during
    // the walk.
    const Shell* shell;
    std::uint64_t copies;  // how many of this shell the whole round holds
  };
  std::vector<Pending> pending{{&shell, 1}};
  std::uint64_t total = 0;
  while (!pending.empty()) {
    // Copied before the pop, because the push_back below may reallocate the stack.
    const Pending top = pending.back();
    pending.pop_back();
    if (!finite_shell(*top.shell)) return false;
    const auto* cluster = std::get_if<Warhead::Cluster>(&top.shell->warhead.value);
    if (!cluster) continue;
    for (const Submunition& b : cluster->payload) {
      if (!finite(b.spread_deg) || !finite(b.direction_deg)) return false;
      // Widened to 64 bits before doubling, so a large count cannot wrap.
      const std::uint64_t each = std::uint64_t{b.count} * (b.mirrored ? 2u : 1u);
      const std::uint64_t copies = saturating_mul(top.copies, each);
      // total never exceeds cap, so the subtraction cannot wrap, whereas total + copies could.
      // With a cap of 100, a mirrored batch of 10 adds 20; if its shell holds 3 more, 20 * 3
      // brings the total to 80, and a further 21 is refused.
      if (copies > cap - total) return false;
      total += copies;
      // A batch of none releases nothing, so its shell never flies.
      if (copies != 0) pending.push_back({&b.shell, copies});
    }
  }
  return true;
}

bool finite_inputs(std::span<const Target> targets, Vec2 muzzle, Vec2 dir, const SimConfig& config) {
  if (!finite(muzzle) || !finite(dir) || !finite(config.max_range) || !finite(config.min_speed) ||
      !finite(config.min_energy) || !finite(config.firepower))
    return false;
  for (const double f : config.armour_factors)
    if (!finite(f)) return false;
  for (const Barrel& b : config.barrels)
    if (!finite(b.exposed_from) || !finite(b.outer_diameter)) return false;
  // The tables lie apart and are mostly cold: each is asked for some bodies
  // ahead, its header first and its rows once the header is in, so that the
  // waits overlap instead of following one another.
  constexpr std::size_t header_ahead = 8;
  // Smaller than header_ahead, so a header was asked for four bodies before its row pointer and
  // size are read here.
  constexpr std::size_t rows_ahead = 4;
  const std::size_t n = targets.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (k + header_ahead < n && targets[k + header_ahead].hull != nullptr)
      __builtin_prefetch(&targets[k + header_ahead].hull->table);
    if (k + rows_ahead < n && targets[k + rows_ahead].hull != nullptr) {
      const std::vector<Material>& rows = targets[k + rows_ahead].hull->table.materials;
      const char* first = reinterpret_cast<const char*>(rows.data());
      const std::size_t bytes = rows.size() * sizeof(Material);
      for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(first + at);
    }
    const Target& t = targets[k];
    // The null test must come before the loop below, which goes through the hull.
    if (t.hull == nullptr || !finite(t.pose.pos) || !finite(t.pose.angle)) return false;
    for (const Material& m : t.hull->table.materials)
      if (!finite(m.density) || !finite(m.specific_energy) || !finite(m.ricochet_factor) || !finite(m.spall_fraction))
        return false;
  }
  return true;
}

}  // namespace sim::ballistics
