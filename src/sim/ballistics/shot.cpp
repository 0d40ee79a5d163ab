/*
 * Holds the working code of the shot record: the geometry of a wound channel, the one-line event
 * texts and the checks on a record from outside. Event::describe hands the event's variant to a
 * visitor that words each alternative, and adds the time and the projectile in front. A received
 * record takes one path: ShotResult::from_outside reads the JSON, then passes the result to check,
 * which returns the first index out of bounds as a sentence. The wound geometry stands apart from
 * both and depends only on its arguments and the wound's own fields.
 */
#include "sim/ballistics/shot.hpp"

#include <cmath>

#include <fmt/format.h>

#include "sim/core/format.hpp"
#include "sim/core/json.hpp"

namespace sim {

// ---------------------------------------------------------------------------
// Wounds

bool Wound::contains(Vec2 p) const { return radius > geom::point_segment_distance(p, a, b); }

// Collects every distance at which the ray meets the end circles or the side lines, then keeps the
// least one beyond min_t that lies on the channel's real outline. With a (0,0), b (4,0) and radius
// 1, a ray from (-3,0) along +x yields 2, 4, 6 and 8. The points at 4 and 6 lie inside the channel
// and are dropped, so min_t 0 gives 2 and min_t 2 gives 8.
std::optional<double> Wound::next_boundary(Vec2 p, Vec2 d, double min_t) const {
  const double r = radius;
  // At most six candidates: two roots on each end circle, one on each side line.
  std::array<double, 6> candidates{};
  std::size_t n = 0;
  // Solves |q + t d| = r for t. The quadratic has no leading coefficient because d has length 1;
  // any other length gives wrong roots. A negative h means that the ray's line misses the circle.
  const auto circle = [&](Vec2 centre) {
    const Vec2 q = p - centre;
    const double e = geom::dot(q, d);
    const double h = r * r - geom::length_sq(q) + e * e;
    if (h >= 0.0) {
      const double root = std::sqrt(h);
      candidates[n++] = -e - root;
      candidates[n++] = root - e;
    }
  };
  circle(a);
  circle(b);
  const Vec2 ab = b - a;
  const double len = geom::length(ab);
  // A channel of no length is a single circle, already covered above, and has no direction to take
  // a normal from.
  if (len > 1e-12) {
    const Vec2 normal{-ab.y / len, ab.x / len};
    const double c = geom::dot(d, normal);
    // A ray parallel to the sides can enter or leave only through the end circles, and c would be
    // a divisor near zero.
    if (std::fabs(c) > 1e-12) {
      const double off = geom::dot(p - a, normal);
      candidates[n++] = (r - off) / c;
      candidates[n++] = (-r - off) / c;
    }
  }
  std::optional<double> best;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = candidates[i];
    // Strict, so a caller can step from one crossing to the next by passing a distance just past
    // the last. The negated form also drops a NaN.
    if (!(t > min_t)) continue;
    const double dist = geom::point_segment_distance(p + d * t, a, b);
    // The circles and side lines run on past the outline: a root counts only where the distance to
    // the segment itself is the radius, within 1e-7 m for rounding.
    if (!(std::fabs(dist - r) < 1e-7)) continue;
    if (!best || t < *best) best = t;
  }
  return best;
}

// ---------------------------------------------------------------------------
// Event texts

namespace {

std::string_view kind_text(ProjectileKind k) {
  switch (k) {
    case ProjectileKind::Shell: return "shell";
    case ProjectileKind::Fragment: return "fragment";
    case ProjectileKind::Spall: return "spall";
    case ProjectileKind::Jet: return "jet";
    case ProjectileKind::Submunition: return "sub-munition";
  }
  // Reached only by a value outside the enumerators, which the underlying byte can hold.
  return "projectile";
}

// A length shown in whole millimetres; a length that is there but would
// round to none (a fragment clipping a plate's corner) keeps one decimal,
// so that no perforation reads "0 mm".
std::string mm(double metres) {
  const double millimetres = metres * 1000.0;
  std::string whole = fixed(millimetres, 0);
  // 0.0004 m reads "0.4 mm" and 0.00004 m "under 0.1 mm", while a length of exactly zero stays "0
  // mm".
  if (millimetres > 0.0 && whole == "0") {
    whole = fixed(millimetres, 1);
    if (whole == "0.0") return "under 0.1 mm";
  }
  return whole + " mm";
}

// Visitor for std::visit, which needs an overload for every alternative of EventKind's variant: a
// new alternative without one does not compile.
struct Texts {
  std::span<const Material> materials;

  std::string operator()(const EventKind::Impact& e) const {
    std::string_view name = "?";
    // An empty list has no entry 0 to fall back on, so the name stays "?".
    if (!materials.empty())
      name = materials[e.material.value < materials.size() ? e.material.value : 0].name;
    return fmt::format("impact on {} at {}° ({} normal, {} along path)", name, fixed(e.angle_deg, 0),
                       mm(e.normal_thickness), mm(e.los_thickness));
  }
  std::string operator()(const EventKind::Ricochet& e) const {
    return fmt::format("ricochet at {}°, leaving at {} m/s", fixed(e.angle_deg, 0), fixed(e.exit_speed, 0));
  }
  std::string operator()(const EventKind::Perforation& e) const {
    return fmt::format("perforated {}, leaving at {} m/s", mm(e.los_thickness), fixed(e.exit_speed, 0));
  }
  std::string operator()(const EventKind::Stopped& e) const {
    return fmt::format("stopped after {} of armour", mm(e.depth));
  }
  std::string operator()(const EventKind::FuseArmed&) const { return "fuse armed"; }
  std::string operator()(const EventKind::Detonation& e) const {
    std::string site;
    switch (e.site) {
      case BurstSite::Air: site = "in the open"; break;
      case BurstSite::Surface: site = fmt::format("on the surface, {} crater", mm(e.crater_radius)); break;
      case BurstSite::Buried: site = fmt::format("buried in armour, {} crater", mm(e.crater_radius)); break;
    }
    return fmt::format("detonated {}, {} fragments", site, e.fragments);
  }
  std::string operator()(const EventKind::JetFormed& e) const {
    return fmt::format("shaped charge fired, jet good for {} of steel", mm(e.nominal_penetration));
  }
  std::string operator()(const EventKind::Released& e) const {
    return fmt::format("released {} sub-munitions, casing broke into {} fragments ({} kg)", e.submunitions,
                       e.fragments, fixed(e.fragment_kg, 2));
  }
  std::string operator()(const EventKind::Spent&) const { return "spent"; }
  std::string operator()(const EventKind::LeftRange&) const { return "left the range"; }
  std::string operator()(const EventKind::PassedBarrel& e) const {
    return fmt::format("passed over or under a gun barrel ({} % chance of striking it)", fixed(e.chance * 100.0, 0));
  }
};

}  // namespace

std::string Event::describe(std::span<const Material> materials) const {
  return fmt::format("{} s  {} #{}  {}", fixed(time, 4), kind_text(kind), projectile,
                     std::visit(Texts{materials}, event.value));
}

// ---------------------------------------------------------------------------
// Records from outside

Result<void> ShotResult::check(std::size_t targets, std::size_t materials) const {
  // The bound is the record's own count, whereas the other two checks use limits given by the
  // caller. With a count of 0, any segment, event, hole or crater fails.
  const auto projectile_ok = [&](std::uint32_t id, std::string_view what) -> Result<void> {
    if (id < projectiles) return {};
    return std::unexpected(fmt::format("The shot record's {} names projectile {}, but the shot traced only {}.", what,
                                       id, projectiles));
  };
  const auto target_ok = [&](std::size_t t, std::string_view what) -> Result<void> {
    if (t < targets) return {};
    return std::unexpected(
        fmt::format("The shot record's {} names body {}, but the shot had only {} bodies.", what, t, targets));
  };
  const auto material_ok = [&](MaterialId m, std::string_view what) -> Result<void> {
    // Id 0 passes even when there are no materials, since segments in the open carry it. With 3
    // materials, ids 0 to 2 pass.
    if (m.value == 0 || m.value < materials) return {};
    return std::unexpected(fmt::format("The shot record's {} names material {}, but the bodies have only {}.", what,
                                       m.value, materials));
  };
  for (const TraceSegment& s : segments) {
    if (auto r = projectile_ok(s.projectile, "segment"); !r) return r;
    if (auto r = material_ok(s.medium, "segment"); !r) return r;
  }
  for (const Event& e : events) {
    if (auto r = projectile_ok(e.projectile, "event"); !r) return r;
    if (e.target)
      if (auto r = target_ok(*e.target, "event"); !r) return r;
    // Impact is the only alternative that carries an index of its own.
    if (const auto* impact = std::get_if<EventKind::Impact>(&e.event.value))
      if (auto r = material_ok(impact->material, "impact"); !r) return r;
  }
  for (const Hole& h : holes) {
    if (auto r = projectile_ok(h.projectile, "hole"); !r) return r;
    if (auto r = target_ok(h.target, "hole"); !r) return r;
  }
  for (const Crater& c : craters) {
    if (auto r = projectile_ok(c.projectile, "crater"); !r) return r;
    if (auto r = target_ok(c.target, "crater"); !r) return r;
  }
  return {};
}

Result<ShotResult> ShotResult::from_outside(const json::Value& value, std::size_t targets, std::size_t materials) {
  auto read = json::from_value<ShotResult>(value);
  if (!read) return read;
  // The error is wrapped anew because check returns a Result of another type.
  if (auto ok = read->check(targets, materials); !ok) return std::unexpected(ok.error());
  return read;
}

// These lines match the header's TAVROSEL_JSON_DECLARE list one for one; keep the two in step when
// adding a type.
TAVROSEL_JSON_DEFINE(TraceSegment);
TAVROSEL_JSON_DEFINE(Hole);
TAVROSEL_JSON_DEFINE(Crater);
TAVROSEL_JSON_DEFINE(Wound);
TAVROSEL_JSON_DEFINE(EventKind);
TAVROSEL_JSON_DEFINE(Event);
TAVROSEL_JSON_DEFINE(ShotResult);
TAVROSEL_JSON_DEFINE(ProjectileKind);
TAVROSEL_JSON_DEFINE(BurstSite);
TAVROSEL_JSON_DEFINE(std::vector<std::vector<Wound>>);

}  // namespace sim
