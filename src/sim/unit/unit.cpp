/*
 * Builds a unit's starting state from its compiled vehicle and answers questions about whether it
 * can still fight and where its parts lie. The constructor sizes the per-gun, per-mount and
 * per-part lists to match the vehicle's own, so one index serves both. It then fills stores, picks
 * shells and stages first rounds, each step reading what earlier ones set. The state queries build
 * on one another, from fuel and engines up to being knocked out, while the geometry queries work
 * from the pose.
 */
#include "sim/unit/unit.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"
#include "sim/crew/layout.hpp"
#include "sim/fittings/drivetrain.hpp"

namespace sim {

namespace {

// Crew at creation: each member takes the next seat of the layout's seat
// order; the rest are spares standing at the spare spots in turn.
std::vector<CrewMember> seat_crew(const Vehicle& v) {
  std::vector<CrewMember> members;
  if (v.crew == 0) return members;
  const CrewLayout& layout = crew::layout(v);
  const std::size_t seats = layout.order.size();
  members.reserve(v.crew);
  for (std::uint32_t k = 0; k < v.crew; ++k) {
    CrewMember m;
    // A seat order entry that names no existing station leaves this member a spare instead of
    // reading past the stations.
    if (k < seats && layout.order[k] < layout.stations.size()) {
      m = layout.seated(layout.order[k]);
    } else {
      m.role = CrewRole{CrewRole::Spare{}};
      // With 3 seats, members 3 and 4 ask for spare spots 0 and 1.
      m.pos = layout.spare_spot(v, k >= seats ? k - seats : k);
    }
    m.id = k;
    members.push_back(std::move(m));
  }
  return members;
}

}  // namespace

// The parameter `v` is moved from here, so the body must read the member `vehicle` instead.
Unit::Unit(std::string unit_name, std::uint8_t unit_team, Brain unit_brain, Vehicle v, Pose unit_pose)
    : name(std::move(unit_name)), vehicle(std::move(v)), team(unit_team), brain(unit_brain), pose(unit_pose) {
  const std::size_t guns_n = vehicle.guns.size();
  clip.reserve(guns_n);
  for (const CompiledGun& g : vehicle.guns) {
    const auto* c = std::get_if<Feed::Clip>(&g.gun.feed.value);
    // A clip is held between 1 and 60 rounds, so 0 counts as 1 and 100 as 60; a gun with another
    // feed gets 1.
    clip.push_back(c ? std::clamp<std::uint32_t>(c->rounds, 1, 60) : 1);
  }
  mounts.reserve(vehicle.mounts.size());
  for (const CompiledMount& m : vehicle.mounts) mounts.push_back({m.traverse.centre, 0.0});
  reload.assign(guns_n, 0.0);
  shells.assign(guns_n, std::nullopt);
  guns.assign(guns_n, Component{});
  engines.assign(vehicle.engines.size(), Component{});
  tracks.assign(vehicle.tracks.size(), Component{});
  wounds.assign(vehicle.parts.size(), {});
  wound_litres.assign(vehicle.parts.size(), {});

  crew_members = seat_crew(vehicle);
  gun_service.assign(guns_n, GunService{});

  stores = UnitStores::fresh(vehicle);
  // The loose scrap pool is filled here when the vehicle has no bins; an infinite or NaN amount
  // becomes 0.
  if (vehicle.scrap_bins.empty()) scrap = std::isfinite(vehicle.scrap) ? vehicle.scrap : 0.0;
  automation.sync(vehicle);

  doors.reserve(vehicle.doors.size());
  for (const CompiledDoor& d : vehicle.doors) {
    DoorState s;
    s.mode = d.mode;
    s.open = d.mode == DoorMode::KeepOpen ? 1.0 : 0.0;
    s.opening = d.mode == DoorMode::KeepOpen;
    doors.push_back(s);
  }
  wheels.assign(vehicle.wheels.size(), WheelState{});
  medbays.assign(vehicle.medbays.size(), MedBayState{});

  // A mount counts as automatic only when it has a gun to work.
  std::vector<MountMode> modes;
  bool any_automatic = false;
  for (const CompiledMount& m : vehicle.mounts) {
    const bool automatic = m.mode == MountMode::Automatic && !m.guns.empty();
    modes.push_back(automatic ? MountMode::Automatic : MountMode::Player);
    any_automatic = any_automatic || automatic;
  }
  if (any_automatic) auto_ = AutoTurrets::with_modes(modes);
  crew = vehicle.crew;

  // Shells must be chosen before the staging below, which sizes a bundle from the mass of
  // `shells[g]`. A gun without choices keeps none.
  for (std::size_t g = 0; g < guns_n; ++g) {
    std::vector<Shell> choices = shell_choices(g);
    if (!choices.empty()) shells[g] = std::move(choices.front());
  }

  // Light guns, and autoloaders whose chain already reaches the breech,
  // start with rounds taken out of a rack and staged beside them.
  for (std::size_t g = 0; g < guns_n && stores.ammo_limited; ++g) {
    const Gun& design = vehicle.guns[g].gun;
    if (std::holds_alternative<Feed::Autoloader>(design.feed.value)) {
      if (!arm_fed(g)) continue;
    } else {
      const double c = design.caliber;
      // The round's mass is estimated from the calibre alone: 0.02 gives 16000 * 0.000008 = 0.128.
      // Negating the comparison also skips a gun whose loading time is NaN.
      if (!(mount::loading_time(c, 16000.0 * c * c * c) < 0.5)) continue;
    }
    const auto source = round_source(g);
    if (!source) continue;
    // A clip, or a bundle of about 15 kg of small rounds, is taken at once.
    std::uint32_t want = 1;
    if (std::holds_alternative<Feed::Clip>(design.feed.value)) {
      want = clip[g];
    } else if (shells[g]) {
      want = crew::trip_size(vehicle.guns, g, shells[g]->round.stowed.mass, shells[g]->mass);
    }
    // This is a reference into the rack's own count, so staged rounds leave the stores and the
    // total is kept. With 3 left and 5 wanted, 3 are staged and the rack entry drops to 0.
    std::uint32_t& left = stores.rounds[source->rack][source->entry];
    const std::uint32_t take = std::min(left, want);
    // Read before the subtraction: a gun that takes the last rounds must still record where they
    // came from, while one that found the entry empty records no source.
    const bool had = left > 0;
    left -= take;
    gun_service[g].staged = take;
    if (had) gun_service[g].staged_from = std::pair<std::uint64_t, std::uint64_t>{source->rack, source->entry};
  }
  // Which chain feeds each gun from the start.
  plan_supply();
}

// ---- State -----------------------------------------------------------------

double Unit::fuel_held() const {
  double total = 0.0;
  for (double f : stores.fuel) total += f;
  return total;
}

// False for a vehicle without engines too, since the loop finds no whole one; callers that treat
// such vehicles differently must test for engines themselves.
bool Unit::engine_can_run() const {
  const bool fuel = !stores.fuel_limited || fuel_held() > 0.0;
  if (!fuel) return false;
  for (const Component& e : engines)
    if (!e.broken) return true;
  return false;
}

bool Unit::immobile() const { return !vehicle.engines.empty() && !engine_can_run(); }

bool Unit::stuck_for_good() const {
  if (!immobile()) return false;
  const auto back = engine_back_in();
  // No estimate counts as stuck, and so does one above 60; exactly 60 does not.
  return !back || *back > 60.0;
}

// The order matters. Burning out or losing the whole crew decides before the engines are looked
// at, so these can knock out even a vehicle built without engines, which the later tests never do.
bool Unit::is_knocked_out() const {
  if (stores.burnt_out) return true;
  if (stores.casualties > 0 && crew == 0) return true;
  if (vehicle.engines.empty()) return false;
  if (engine_can_run()) return false;
  if (crew == 0) return true;
  if (available_scrap() > 0.0) return false;
  // With no scrap available, one bin that is broken or below full health still keeps the unit from
  // counting as knocked out.
  for (const Component& bin : stores.scrap_bins)
    if (bin.broken || bin.health < 1.0) return false;
  return true;
}

// ---- Geometry -----------------------------------------------------------------

double Unit::forward_speed() const {
  // The velocity projected on the heading, so it is negative in reverse: at angle 0, velocity (-3,
  // 4) gives -3 and the sideways 4 drops out.
  return velocity.x * maths::cos(pose.angle) + velocity.y * maths::sin(pose.angle);
}

double Unit::bearing_from_mount(std::size_t m, Vec2 p) const {
  const Vec2 local = pose.to_local(p);
  const Vec2 pivot = vehicle.mounts[m].pivot;
  // Measured in the vehicle's frame from the mount's pivot, not from the mount's present angle or
  // the middle of its traverse.
  return maths::atan2(local.y - pivot.y, local.x - pivot.x);
}

std::vector<double> Unit::mount_angles() const {
  std::vector<double> out;
  out.reserve(mounts.size());
  for (const MountState& m : mounts) out.push_back(m.angle);
  return out;
}

std::vector<double> Unit::door_openings() const { return door::openings(doors, vehicle.doors); }

Vec2 Unit::mount_world(std::size_t m) const { return pose.to_world(vehicle.mounts[m].pivot); }

geom::Box Unit::quad() const {
  // Pose::to_world of each corner, operation for operation, with the sine
  // and cosine of the heading taken once rather than once a corner.
  const double s = maths::sin(pose.angle);
  const double c = maths::cos(pose.angle);
  geom::Box q;
  for (std::size_t i = 0; i < 4; ++i) {
    const Vec2 p = vehicle.outline[i];
    // Keep the grouping of these terms, as regrouping can change the last bits. At a quarter turn,
    // corner (2, 1) lands at (-1, 2) from the unit's position.
    q[i] = {((p.x * c) - (p.y * s)) + pose.pos.x, ((p.y * c) + (p.x * s)) + pose.pos.y};
  }
  return q;
}

namespace world {

double wrap_upper(double x) {
  const double w = mount::wrap(x);
  // Both ends of the half turn name the same direction; mapping -pi to pi leaves one value for it.
  return w == -std::numbers::pi ? std::numbers::pi : w;
}

}  // namespace world

TAVROSEL_SPECIAL_MEMBERS_DEFINE(Unit);
TAVROSEL_JSON_DEFINE(Unit);

}  // namespace sim
