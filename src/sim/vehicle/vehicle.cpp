/*
 * Works out what is derived from a compiled vehicle: mass records, the list of its parts, where
 * each part stands, armoured areas, display names, matching rounds and running gear figures. Parts
 * are addressed by kind and index, and the pose and area queries visit the part's kind and look
 * the index up in the vehicle's lists. Poses are chained from the vehicle through the mount to the
 * gun or fitting, with mount angles supplied by the caller or taken from the rest position. Most
 * lookups answer a bad index with a neutral value, so the parts list has to be rebuilt after the
 * lists it is made from change.
 */
#include "sim/vehicle/vehicle.hpp"

#include "sim/core/minmax.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "sim/core/format.hpp"
#include "sim/core/maths.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/issue.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/station.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/vehicle/part.hpp"

namespace sim {

// ---- Parts and mass records -----------------------------------------------------

namespace {

// Σ m·p / Σ m, or none when the total is not above 0.
std::optional<std::pair<double, Vec2>> mass_and_centre(std::span<const PointMass> points) {
  double mass = 0.0;
  Vec2 moment;
  for (const PointMass& p : points) {
    mass += p.mass;
    moment += p.pos * p.mass;
  }
  // Written as a negation so that a NaN total also gives none; a plain test for 0 or below would
  // let it through to the division.
  if (!(mass > 0.0)) return std::nullopt;
  return std::pair{mass, Vec2{moment.x / mass, moment.y / mass}};
}

}  // namespace

// The centre has to be known before the inertia, hence two passes over the points. Each point adds
// its own inertia plus mass times squared distance from the common centre. Two points of 2 kg at x
// = 0 and x = 4 with no inertia of their own give centre 2, mass 4 and inertia 2·4 + 2·4 = 16.
MassRecord MassRecord::about_centre(std::span<const PointMass> points) {
  const auto total = mass_and_centre(points);
  if (!total) return {};
  double inertia = 0.0;
  for (const PointMass& p : points) inertia += p.mass * geom::length_sq(p.pos - total->second) + p.inertia;
  return {total->second, total->first, inertia};
}

// Distances are taken from the frame's origin, so the points must be given relative to the pivot.
// The centre of mass is still returned, but plays no part in the inertia: 2 kg at x = 0 and 2 kg
// at x = 4 give 0 + 2·16 = 32.
MassRecord MassRecord::about_pivot(std::span<const PointMass> points) {
  const auto total = mass_and_centre(points);
  if (!total) return {};
  double inertia = 0.0;
  for (const PointMass& p : points) inertia += p.mass * geom::length_sq(p.pos) + p.inertia;
  return {total->second, total->first, inertia};
}

// Returns speed first, then acceleration. Speed is power over a resisting torque of 0.3 times the
// weight acting at the radius of gyration, capped at 2. With mass 1000, inertia 1000 and power
// 3000 the radius is 1, the speed 3000 / 2943 ≈ 1.02 and the acceleration 0.5 · 3000 / 1000 = 1.5.
std::pair<double, double> CompiledMount::traverse_figures(const MassRecord& body, const MassRecord& carried,
                                                          double power) {
  const bool loaded = carried.mass != 0.0 || carried.inertia != 0.0;
  const double m = loaded ? body.mass + carried.mass : body.mass;
  const double inertia = loaded ? body.inertia + carried.inertia : body.inertia;
  // Infinite, NaN or negative power counts as none, which makes both figures 0.
  const double p = std::isfinite(power) ? geom::max_num(power, 0.0) : 0.0;
  // The floors of 1 keep the divisions below finite for a mount with little or no mass.
  const double m1 = geom::max_num(m, 1.0);
  const double i1 = geom::max_num(inertia, 1.0);
  // The radius of gyration: how far out the turning mass sits, at least 5 cm.
  const double r = geom::max_num(std::sqrt(i1 / m1), 0.05);
  const double speed = geom::min_num(p / (m1 * 0.3 * 9.81 * r), 2.0);
  const double accel = speed > 0.0 ? 0.5 * p / i1 : 0.0;
  return {speed, accel};
}

// The tie must keep the order of the returned pair. Both figures are stored, so call this again
// after body, carried or power changes.
void CompiledMount::set_traverse_figures() { std::tie(speed, accel) = traverse_figures(body, carried, power); }

// ---- The default vehicle -----------------------------------------------------------

void Vehicle::list_parts() {
  // Rebuilt from nothing, with the hull first, then each mount followed by its guns, then the
  // fittings kind by kind.
  parts.clear();
  parts.push_back(Part{});
  const auto u32 = [](std::size_t i) { return static_cast<std::uint32_t>(i); };
  for (std::size_t m = 0; m < mounts.size(); ++m) {
    parts.push_back(Part{Part::MountArmour{u32(m)}});
    // Guns are listed by their index in the vehicle, in the order their mount holds them. Mounts
    // with guns {0, 2} and {1} give hull, mount 0, gun 0, gun 2, mount 1, gun 1, so a position in
    // parts is not a gun index.
    for (const std::size_t g : mounts[m].guns) parts.push_back(Part{Part::Gun{u32(g)}});
  }
  const auto add = [&](std::size_t count, auto make) {
    for (std::size_t i = 0; i < count; ++i) parts.push_back(Part{make(u32(i))});
  };
  add(engines.size(), [](std::uint32_t i) { return Part::Engine{i}; });
  add(tracks.size(), [](std::uint32_t i) { return Part::Track{i}; });
  add(tanks.size(), [](std::uint32_t i) { return Part::Tank{i}; });
  add(racks.size(), [](std::uint32_t i) { return Part::Rack{i}; });
  add(arms.size(), [](std::uint32_t i) { return Part::Arm{i}; });
  add(rails.size(), [](std::uint32_t i) { return Part::Rail{i}; });
  add(doors.size(), [](std::uint32_t i) { return Part::Door{i}; });
  add(wheels.size(), [](std::uint32_t i) { return Part::Wheel{i}; });
  add(medbays.size(), [](std::uint32_t i) { return Part::MedBay{i}; });
  add(scrap_bins.size(), [](std::uint32_t i) { return Part::ScrapBin{i}; });
}

// ---- Poses -----------------------------------------------------------------------------

std::vector<double> Vehicle::rest_angles() const {
  // One angle per mount in mount order, the form the pose methods take; each is the centre of the
  // mount's traverse.
  std::vector<double> out;
  out.reserve(mounts.size());
  for (const CompiledMount& m : mounts) out.push_back(m.traverse.centre);
  return out;
}

namespace {

// The pose of mount m's frame; the vehicle pose for an index naming no mount.
Pose mount_pose(const Vehicle& v, std::size_t m, const Pose& pose, std::span<const double> angles) {
  if (m >= v.mounts.size()) return pose;
  // A list of angles that is short or empty leaves the remaining mounts at their rest angle.
  const double angle = m < angles.size() ? angles[m] : v.mounts[m].traverse.centre;
  return pose.then(Pose{v.mounts[m].pivot, angle});
}

double track_angle(const Track& t) {
  const Vec2 d = t.b - t.a;
  const double len = geom::length(d);
  // Ends that coincide have no direction, and dividing by their distance would give NaN; such a
  // track points along the x axis.
  if (len < 1e-12) return 0.0;
  return maths::atan2(d.y / len, d.x / len);
}

template <class List>
const auto* entry(const List& list, std::uint32_t i) {
  // The pointer reaches into the vehicle's own list, so it holds only while that list is
  // unchanged.
  return i < list.size() ? &list[i] : nullptr;
}

// A fitting placed by its own position and angle; the vehicle pose for none.
template <class Fitting>
Pose placed(const Pose& p, const Fitting* fitting) {
  return fitting ? p.then(Pose{fitting->pos, fitting->angle}) : p;
}

}  // namespace

// Chains frames outward from the given vehicle pose. Hull, rails and doors use that pose as it is,
// and so does a part whose index names nothing, so callers get no sign that an index was bad.
Pose Vehicle::part_pose(const Part& part, const Pose& pose, std::span<const double> angles) const {
  struct Visit {
    const Vehicle& v;
    const Pose& p;
    std::span<const double> angles;

    Pose operator()(const Part::Hull&) const { return p; }
    Pose operator()(const Part::Rail&) const { return p; }
    Pose operator()(const Part::Door&) const { return p; }
    Pose operator()(const Part::MountArmour& m) const { return mount_pose(v, m.index, p, angles); }
    Pose operator()(const Part::Gun& g) const {
      const CompiledGun* gun = entry(v.guns, g.index);
      if (!gun) return p;
      // The gun's offset and angle are measured in its mount's frame, so it swings round the pivot
      // as the mount turns.
      return mount_pose(v, gun->mount, p, angles).then(Pose{gun->offset, gun->angle});
    }
    Pose operator()(const Part::Engine& e) const { return placed(p, entry(v.engines, e.index)); }
    Pose operator()(const Part::Tank& t) const { return placed(p, entry(v.tanks, t.index)); }
    Pose operator()(const Part::Wheel& w) const { return placed(p, entry(v.wheels, w.index)); }
    Pose operator()(const Part::MedBay& b) const { return placed(p, entry(v.medbays, b.index)); }
    Pose operator()(const Part::Track& t) const {
      const Track* track = entry(v.tracks, t.index);
      if (!track) return p;
      // A track's frame sits midway between its ends with x running from a to b.
      return p.then(Pose{(track->a + track->b) * 0.5, track_angle(*track)});
    }
    Pose operator()(const Part::Arm& a) const {
      const LoaderArm* arm = entry(v.arms, a.index);
      return arm ? p.then(Pose{arm->pos, 0.0}) : p;
    }
    Pose operator()(const Part::Rack& r) const {
      const CompiledRack* rack = entry(v.racks, r.index);
      if (!rack) return p;
      // A rack carried by a turret has a mount index and a pose local to that mount, and turns
      // with it; other racks stand in the hull frame.
      if (rack->mount_pose) return mount_pose(v, rack->mount_pose->first, p, angles).then(rack->mount_pose->second);
      return p.then(Pose{rack->rack.pos, rack->rack.angle});
    }
    Pose operator()(const Part::ScrapBin& b) const {
      const ScrapBin* bin = entry(v.scrap_bins, b.index);
      if (!bin) return p;
      // The list of bin mounts may be shorter than the list of bins; a bin without an entry is
      // placed by its own position and angle.
      if (b.index < v.scrap_bin_mounts.size() && v.scrap_bin_mounts[b.index]) {
        const auto& [m, local] = *v.scrap_bin_mounts[b.index];
        return mount_pose(v, m, p, angles).then(local);
      }
      return placed(p, bin);
    }
  };
  return std::visit(Visit{*this, pose, angles}, part.value);
}

// Gives the point and unit direction a shot leaves from, in the frame the pose is given in. The
// mount angle is used as passed, with no fallback to rest.
std::optional<std::pair<Vec2, Vec2>> Vehicle::muzzle(std::size_t gun, const Pose& pose, double mount_angle) const {
  if (gun >= guns.size()) return std::nullopt;
  const CompiledGun& g = guns[gun];
  if (g.mount >= mounts.size()) return std::nullopt;
  const double u = pose.angle + mount_angle + g.angle;
  const Vec2 d = Vec2::from_angle(u);
  // The pivot turns with the vehicle alone, the gun's offset with vehicle and mount together. The
  // point lies 1 mm beyond the barrel's end: pivot x = 1, offset 0.5 and barrel 3, all angles 0,
  // give x = 4.501.
  const Vec2 point = pose.pos + mounts[g.mount].pivot.rotated(pose.angle) + g.offset.rotated(pose.angle + mount_angle) +
                     d * (g.gun.barrel_length + 0.001);
  return std::pair{point, d};
}

// Corners follow one another round the rectangle, in the vehicle's frame because the pose passed
// on is the identity. An unknown rack gives four default points.
std::array<Vec2, 4> Vehicle::rack_outline(std::size_t rack, std::span<const double> angles) const {
  if (rack >= racks.size()) return {};
  const double l = racks[rack].rack.length;
  const double w = racks[rack].rack.width;
  const Pose at = part_pose(Part{Part::Rack{static_cast<std::uint32_t>(rack)}}, Pose{}, angles);
  return {at.to_world({-l / 2.0, -w / 2.0}), at.to_world({l / 2.0, -w / 2.0}), at.to_world({l / 2.0, w / 2.0}),
          at.to_world({-l / 2.0, w / 2.0})};
}

// ---- Areas and solid quads ----------------------------------------------------------

namespace {

double armoured_area(const Hull& h) {
  const auto& faces = h.arrangement.faces;
  // Face 0 is never counted, so an arrangement needs a second face to have any area.
  if (faces.size() < 2) return 0.0;
  double area = 0.0;
  // net_area: a face's holes are other faces, counted on their own.
  for (std::size_t i = 1; i < faces.size(); ++i)
    if (i < h.face_material.size() && h.face_material[i].value != 0) area += faces[i].net_area;
  return area;
}

template <class List>
double area_of(const List& shapes, std::uint32_t i) {
  return i < shapes.size() ? armoured_area(shapes[i]) : 0.0;
}

}  // namespace

// Hull, mounts, guns and doors carry a hull of their own; the other kinds are read from a separate
// list of shapes under the same index. An index beyond the list gives 0.
double Vehicle::part_area(const Part& part) const {
  struct Visit {
    const Vehicle& v;
    double operator()(const Part::Hull&) const { return armoured_area(v.hull); }
    double operator()(const Part::MountArmour& m) const {
      return m.index < v.mounts.size() ? armoured_area(v.mounts[m.index].hull) : 0.0;
    }
    double operator()(const Part::Gun& g) const {
      return g.index < v.guns.size() ? armoured_area(v.guns[g.index].hull) : 0.0;
    }
    double operator()(const Part::Door& d) const {
      return d.index < v.doors.size() ? armoured_area(v.doors[d.index].hull) : 0.0;
    }
    double operator()(const Part::Engine& e) const { return area_of(v.engine_shapes, e.index); }
    double operator()(const Part::Track& t) const { return area_of(v.track_shapes, t.index); }
    double operator()(const Part::Tank& t) const { return area_of(v.tank_shapes, t.index); }
    double operator()(const Part::Rack& r) const { return area_of(v.rack_shapes, r.index); }
    double operator()(const Part::Arm& a) const { return area_of(v.arm_shapes, a.index); }
    double operator()(const Part::Rail& r) const { return area_of(v.rail_shapes, r.index); }
    double operator()(const Part::Wheel& w) const { return area_of(v.wheel_shapes, w.index); }
    double operator()(const Part::MedBay& b) const { return area_of(v.medbay_shapes, b.index); }
    double operator()(const Part::ScrapBin& b) const { return area_of(v.scrap_bin_shapes, b.index); }
  };
  return std::visit(Visit{*this}, part.value);
}

// ---- Names and rounds -------------------------------------------------------------------

std::string Vehicle::gun_name(std::size_t gun) const {
  if (gun >= guns.size() || guns[gun].mount >= mounts.size()) return "gun";
  // Named by its own calibre wherever it is named (the range, the windows,
  // the reports and the battle log), and numbered in its mount only when
  // the mount has another gun of the same calibre to tell it from.
  const CompiledMount& m = mounts[guns[gun].mount];
  const double calibre = guns[gun].gun.caliber;
  const std::string mm = up_to(calibre * 1000.0, 2);
  // The slot is the gun's place among all guns of the mount, whatever their calibre. With calibres
  // 0.075, 0.02 and 0.075 m the last one is called gun 3, and the middle one gets no number.
  // Calibres less than half a millimetre apart count as the same.
  std::size_t slot = 0;
  bool twin = false;
  for (std::size_t k = 0; k < m.guns.size(); ++k) {
    if (m.guns[k] == gun) slot = k;
    else if (m.guns[k] < guns.size() && std::fabs(guns[m.guns[k]].gun.caliber - calibre) < 0.0005) twin = true;
  }
  if (twin) return fmt::format("{} mm gun {} of '{}'", mm, std::uint64_t{slot} + 1, m.name);
  return fmt::format("{} mm gun of '{}'", mm, m.name);
}

std::string Vehicle::barrels_name(std::size_t mount) const {
  if (mount >= mounts.size()) return "gun";
  // A mount with no guns takes the same wording as one with several.
  if (mounts[mount].guns.size() == 1) return gun_name(mounts[mount].guns.front());
  return fmt::format("mount '{}' with its guns", mounts[mount].name);
}

std::string Vehicle::wheel_name(std::size_t wheel) const {
  // Labels may be missing or blank; the number then counts from 1, so index 0 is "wheel 1".
  if (wheel < wheel_labels.size() && !wheel_labels[wheel].empty()) return wheel_labels[wheel];
  return fmt::format("wheel {}", std::uint64_t{wheel} + 1);
}

// The first round of that name wins. The pointer reaches into the gun's own list and is lost if
// that list changes.
const Shell* Vehicle::round_for(std::size_t gun, std::string_view name) const {
  if (gun >= guns.size()) return nullptr;
  for (const Shell& s : guns[gun].rounds)
    if (s.name == name) return &s;
  return nullptr;
}

// Counts the load compiled into the racks, not what a unit in battle has left, and matches on
// diameter alone without regard to chamber length.
std::uint32_t Vehicle::rounds_for_gun(std::size_t gun) const {
  if (gun >= guns.size()) return 0;
  const double caliber = guns[gun].gun.caliber;
  // Summed wide: racks from a peer may hold counts that overflow 32 bits together.
  std::uint64_t total = 0;
  for (const CompiledRack& rack : racks)
    for (const RackRound& entry : rack.rounds)
      if (std::fabs(entry.first.diameter - caliber) < 0.0005) total += entry.second;
  // Clamped before the narrowing, since a bare cast would wrap a huge total round to a small one.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(total, std::numeric_limits<std::uint32_t>::max()));
}

std::vector<Shell> rounds_for_gun(std::span<const ShellDesign> designs, const Gun& gun) {
  const double d = gun.caliber;
  // The 1e-9 lets a charge that fills the chamber exactly pass despite rounding. A calibre that is
  // not finite and positive never reaches chamber_calibres.
  const double limit =
      (std::isfinite(d) && d > 0.0) ? shell_model::chamber_calibres(d, gun.breech_length) + 1e-9 : 1e-9;
  const auto fits = [&](const ShellDesign& s) {
    return std::fabs(s.caliber - d) < 0.0005 && s.charge_calibres <= limit;
  };
  std::vector<Shell> out;
  // The player's designs come before the stock rounds, each in its given order, with the velocity
  // worked out for this very gun.
  for (const ShellDesign& s : designs)
    if (fits(s)) out.push_back(s.to_shell_at(s.velocity(gun)));
  // A design of the player's own shadows a stock round of its name, fitting or not.
  for (const ShellDesign& s : shell_model::stock_rounds()) {
    if (!fits(s)) continue;
    bool shadowed = false;
    for (const ShellDesign& own : designs) shadowed = shadowed || own.name == s.name;
    if (!shadowed) out.push_back(s.to_shell_at(s.velocity(gun)));
  }
  return out;
}

// ---- Running gear ------------------------------------------------------------------------

namespace {

// Σ max(width, 0) × length over the tracks, m².
double track_contact(std::span<const Track> tracks) {
  double area = 0.0;
  for (const Track& t : tracks) area += geom::max_num(t.width, 0.0) * geom::length(t.b - t.a);
  return area;
}

}  // namespace

// Weight over contact area: 20000 kg on two tracks of 0.5 m by 4 m gives 196200 / 4 = 49050 Pa.
// Without contact area the answer is infinite.
double Vehicle::tracked_ground_pressure() const {
  const double area = track_contact(tracks);
  return area > 0.0 ? full_mass.mass * 9.81 / area : inf;
}

double Vehicle::rated_top_speed() const {
  // Any wheel at all makes the stored top speed the answer; the rest is for tracks alone.
  if (!wheels.empty()) return top_speed;
  const double m = full_mass.mass;
  if (tracks.empty() || !(m > 0.0)) return 0.0;
  const double area = track_contact(tracks);
  // Rolling resistance grows with how hard the tracks press on the ground;
  // without any contact area the whole weight drags.
  double resistance;
  if (area > 0.0) {
    const double pressure = 9.81 * m / area;
    // Drag starts at 0.04 of the weight and doubles by 80000 Pa. At 20000 kg and 49050 Pa it is
    // 196200 · 0.04 · 1.613 ≈ 12660 N, so 300 kW gives about 23.7 m/s.
    resistance = 9.81 * m * 0.04 * (1.0 + pressure / 80000.0);
  } else {
    resistance = 9.81 * m;
  }
  // Without engines the sum stays 0, and so does the speed.
  double power = 0.0;
  for (const Engine& e : engines) power += e.power;
  return power / resistance;
}

TAVROSEL_JSON_DEFINE(MountState);

// The special members by hand for the default constructor's one part, the
// hull: the header names Part without its definition.
Vehicle::Vehicle() : parts{Part{}} {}
Vehicle::Vehicle(const Vehicle&) = default;
// Being noexcept lets a std::vector of vehicles move them when it grows instead of copying every
// list.
Vehicle::Vehicle(Vehicle&&) noexcept = default;
Vehicle& Vehicle::operator=(const Vehicle&) = default;
Vehicle& Vehicle::operator=(Vehicle&&) noexcept = default;
Vehicle::~Vehicle() = default;

}  // namespace sim
