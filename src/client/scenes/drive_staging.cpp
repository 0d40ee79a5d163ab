// The prepared scenes that show a drive: each enters drive mode with the
// design it needs, sets the vehicle up and runs the world frame by frame
// until the moment the picture is to show, then usually pauses. Everything
// is fixed numbers and the world's own stepping, so a scene always looks the
// same for the same design; a design that cannot be driven leaves the
// refusal on the status line and only the zoom is set.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <variant>

#include "client/app/app.hpp"
#include "client/scenes/families.hpp"
#include "client/ui/perf.hpp"
#include "client/drive/drive_state.hpp"
#include "client/drive/scene_designs.hpp"
#include "sim/automation/status.hpp"
#include "sim/career/starter.hpp"
#include "sim/design/design.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/fittings/door_status.hpp"
#include "sim/vehicle/running.hpp"
#include "sim/world/unit_status.hpp"
#include "sim/world/world.hpp"

namespace client {

namespace {

// One frame of a scene: 1/60 s of the drive.
void scene_frame(DriveState& d) { d.advance(DriveState::tick_s); }

std::size_t player_of(const DriveState& d) { return d.shown_unit(); }

// A fragment of a cook-off still flying: a shot that no gun fired (the
// record a cook-off leaves) whose trace runs on past the time since it went
// off.
bool cook_off_in_flight(const sim::World& w) {
  for (const sim::Shot& s : w.shots) {
    if (s.mount != std::numeric_limits<std::uint64_t>::max()) continue;
    const double age = w.time - s.time;
    for (const sim::TraceSegment& seg : s.result.segments)
      if (seg.t1 > age) return true;
  }
  return false;
}

}  // namespace

namespace hud_scenes {

// The twin gun carrier crowded with machinery and crew, so that every plate
// of the heads-up display has something to say.
sim::Blueprint busy_carrier() {
  sim::Blueprint b = sim::samples::twin_gun_carrier();
  b.name = "busy carrier";
  b.crew = 6;
  for (const double y : {0.5, -0.5}) {
    sim::CrewStation spare;
    spare.role = {sim::CrewRole::Spare{}};
    spare.pos = {-0.2, y};
    b.stations.push_back(spare);
  }
  const auto arm = [](std::string name, sim::Vec2 pos, double reach) {
    sim::LoaderArm a;
    a.name = std::move(name);
    a.pos = pos;
    a.reach = reach;
    a.class_ = sim::ArmClass::light;
    a.facing = 0.0;
    a.arc = 2.0 * std::numbers::pi;
    return a;
  };
  b.arms.push_back(arm("left lifter", {0.8, 0.6}, 0.9));
  b.arms.push_back(arm("right lifter", {0.8, -0.6}, 0.9));
  b.arms.push_back(arm("rear hoist", {-0.6, 0}, 0.7));
  b.rails.push_back(sim::Rail{"left rail", {{-0.4, 0.4}, {1.6, 0.4}}, {}});
  b.rails.push_back(sim::Rail{"right rail", {{-0.4, -0.4}, {1.6, -0.4}}, {}});
  return b;
}

// The unit's crew, machinery and stores damaged as the scene asks.
void damage(sim::Unit& u, bool alarms) {
  if (alarms) {
    for (std::size_t k = 0; k < u.crew_members.size(); ++k) {
      const auto& role = u.crew_members[k].role.value;
      if (std::holds_alternative<sim::CrewRole::Driver>(role) || std::holds_alternative<sim::CrewRole::Loader>(role))
        u.hurt_member(k, 2.0);
    }
    if (u.automation.arms.size() > 1) u.automation.arms[1].part = {0.0, true};
    if (!u.stores.holes.empty()) u.stores.holes[0] = 0.004;
    u.ignite(sim::Store{sim::Store::Tank{0}}, 0.6);
    u.ignite(sim::Store{sim::Store::Rack{0}}, 0.8);
    return;
  }
  if (u.tracks.size() > 1) u.tracks[1] = {0.0, true};
  if (!u.engines.empty()) u.engines[0].health = 0.55;
  for (std::size_t k = 0; k < u.crew_members.size(); ++k)
    if (std::holds_alternative<sim::CrewRole::Spare>(u.crew_members[k].role.value)) {
      u.hurt_member(k, 0.45);
      break;
    }
  if (!u.automation.carts.empty()) u.automation.carts[0].part = {0.0, true};
  u.ignite(sim::Store{sim::Store::Rack{1}}, 0.5);
}

}  // namespace hud_scenes

namespace stores_scenes {

void run(DriveState& drive, double seconds) {
  const double frames = std::round(seconds * 60.0);
  for (double k = 0; k < frames; ++k) scene_frame(drive);
}

// The stores scenes of a drive: fires, a cook-off, empty racks, a burnt-out
// hull; or why the scene cannot be staged.
std::optional<std::string> stage(DriveState& d, scenes::TopScene scene) {
  using T = scenes::TopScene;
  d.quieten();
  sim::Unit& u = d.world->units[player_of(d)];
  using Tank = sim::Store::Tank;
  using Rack = sim::Store::Rack;
  switch (scene) {
    case T::StoresHud: {
      // The camera on the hulk; the script's own input (driving at its
      // target, not firing) carries on for the last two seconds.
      d.run_script(8.0);
      d.camera_unit.reset();
      for (std::size_t i = 0; i < d.world->units.size(); ++i)
        if (d.world->units[i].name == "Target hulk") {
          d.camera_unit = i;
          break;
        }
      run(d, 2.0);
      break;
    }
    case T::StoresFire:
      // The fire needs a fuel tank to hole and to burn.
      if (u.stores.holes.empty()) return "the scene 'stores-fire' needs a fuel tank on the player's vehicle";
      u.stores.holes[0] = 0.006;
      if (!u.stores.tanks.empty()) u.stores.tanks[0].health = 0.45;
      u.ignite(sim::Store{Tank{0}}, 0.9);
      run(d, 2.5);
      break;
    case T::StoresCookoff: {
      u.ignite(sim::Store{Rack{0}}, 1.0);
      const auto under_way = [&] {
        return !d.world->units[player_of(d)].stores.cook_offs.empty() && cook_off_in_flight(*d.world);
      };
      for (int f = 0; f < 1800 && !under_way(); ++f) scene_frame(d);
      run(d, 0.05);
      break;
    }
    case T::StoresEmpty:
      for (auto& rack : u.stores.rounds)
        for (std::uint32_t& n : rack) n = 0;
      run(d, 0.5);
      break;
    case T::StoresBurnt:
      u.stores.fire_seconds = 59.0;
      u.ignite(sim::Store{Tank{1}}, 1.0);
      for (int f = 0; f < 600 && !d.world->units[player_of(d)].stores.burnt_out; ++f) scene_frame(d);
      run(d, 1.5);
      break;
    default: break;
  }
  d.paused = true;
  return std::nullopt;
}

}  // namespace stores_scenes


namespace scenes {

namespace {

// The first member of that role, or none.
template <class Role>
std::optional<std::size_t> first_with_role(const sim::Unit& u) {
  for (std::size_t k = 0; k < u.crew_members.size(); ++k)
    if (std::holds_alternative<Role>(u.crew_members[k].role.value)) return k;
  return std::nullopt;
}

bool some_gun_reloading(const sim::Unit& u) {
  for (const double r : u.reload)
    if (r > 0.0) return true;
  return false;
}

// Member k walks on with a load, more than `at_least` metres still to go.
bool carrying_far(const sim::Unit& u, std::size_t k, double at_least) {
  const sim::CrewMember& m = u.crew_members[k];
  if (m.state != sim::MemberState::carrying) return false;
  double walk = 0.0;
  sim::Vec2 from = m.pos;
  for (const sim::Vec2& p : u.member_path_world(k)) {
    walk += sim::geom::length(p - from);
    from = p;
  }
  return walk > at_least;
}

// The held input aims at a point of the unit's own frame as it stands now.
void aim_in_frame(DriveState& d, std::size_t unit, sim::Vec2 local, bool fire) {
  const sim::Unit& u = d.world->units[unit];
  d.aim = u.pose.to_world(local);
  d.forward = d.back = d.left = d.right = false;
  d.fire = fire;
  d.fire_secondary = false;
}

bool mount_near(const sim::Unit& u, double angle, double within) {
  return !u.mounts.empty() && std::fabs(u.mounts[0].angle - angle) < within;
}

// ---- The steps every drive scene shares -------------------------------------------

// (D) A drive of the design, or none when it cannot be driven (the refusal
// on the status line).
DriveState* enter(TavroselApp& app) {
  app.enter_drive();
  return app.drive.get();
}

void load_design(TavroselApp& app, sim::Blueprint design) { app.replace_design(std::move(design)); }
void load_sample_design(TavroselApp& app, Sample sample) { app.replace_design(blueprint(sample)); }
// (Z) The zoom the picture is taken at.
void zoom(TavroselApp& app, double ppm) { app.view.ppm = ppm; }

// No held input: no aim, no driving, no firing.
void let_go(DriveState& d) {
  d.aim.reset();
  d.forward = d.back = d.left = d.right = d.fire = d.fire_secondary = false;
}

// ---- The performance read-out ----------------------------------------------------------

// The casemate tank driven one second with the detailed read-out.
void stage_perf_drive(TavroselApp& app) {
  perf::MODE = perf::PerfMode::Detailed;
  load_sample_design(app, Sample::CasemateTank);
  if (DriveState* d = enter(app)) {
    d->quieten();
    for (int f = 0; f < 60; ++f) scene_frame(*d);
  }
}

// ---- The top scenes of a drive ----------------------------------------------------------

void scripted_drive(TavroselApp&, DriveState& d, TopScene) {
  d.quieten();
  d.run_script(5.0);
}
void damaged_drive(TavroselApp&, DriveState& d, TopScene) { d.stage_damage(); }
void twin_volley(TavroselApp&, DriveState& d, TopScene) {
  d.quieten();
  d.stage_volley();
  d.paused = true;
}
void repair_drive(TavroselApp&, DriveState& d, TopScene) {
  d.stage_repair(8.0);
  d.paused = true;
}
void shield_hits(TavroselApp&, DriveState& d, TopScene) {
  d.stage_shield_hits();
  d.paused = true;
}
void mending_drive(TavroselApp&, DriveState& d, TopScene) {
  d.stage_mending();
  d.paused = true;
}
void holed_drive(TavroselApp&, DriveState& d, TopScene) {
  d.stage_holed();
  d.paused = true;
}
void stores_drive(TavroselApp& app, DriveState& d, TopScene top) { app.scene_failure = stores_scenes::stage(d, top); }

// A top scene of a drive: its zoom (none when 0, set also when the design
// cannot be driven) and what it does to the drive.
struct TopDrive {
  TopScene scene;
  double zoom;
  void (*stage)(TavroselApp& app, DriveState& d, TopScene scene);
};

constexpr std::array<TopDrive, 12> top_drives{{
    {TopScene::Drive, 0.0, scripted_drive},
    {TopScene::Damage, 70.0, damaged_drive},
    {TopScene::TwinDrive, 0.0, twin_volley},
    {TopScene::Repair, 0.0, repair_drive},
    {TopScene::TurretHit, 130.0, shield_hits},
    {TopScene::Mending, 0.0, mending_drive},
    {TopScene::Holed, 0.0, holed_drive},
    {TopScene::StoresHud, 0.0, stores_drive},
    {TopScene::StoresFire, 58.0, stores_drive},
    {TopScene::StoresCookoff, 58.0, stores_drive},
    {TopScene::StoresEmpty, 0.0, stores_drive},
    {TopScene::StoresBurnt, 58.0, stores_drive},
}};

void stage_top_drive(TavroselApp& app, TopScene top) {
  if (top == TopScene::TwinDrive) load_sample_design(app, Sample::TwinGunCarrier);
  const auto entry = std::ranges::find(top_drives, top, &TopDrive::scene);
  if (entry == top_drives.end()) return;
  DriveState* d = enter(app);
  if (entry->zoom > 0.0) zoom(app, entry->zoom);
  if (d) entry->stage(app, *d, top);
}

// ---- The part scenes: a door, a flat wheel, the med bay ----------------------------------

// A part scene's design, zoom and the most frames it waits for its moment.
struct PartDrive {
  PartScene scene;
  Sample sample;
  double zoom;
  int limit;
};

constexpr std::array<PartDrive, 4> part_drives{{
    {PartScene::DoorDrive, Sample::CompartmentedCasemate, 110.0, 1200},
    {PartScene::WheelFlat, Sample::ArmouredCar, 100.0, 1800},
    {PartScene::MedbayCarry, Sample::CasemateWithMedBay, 110.0, 1200},
    {PartScene::MedbayDrive, Sample::CasemateWithMedBay, 110.0, 3600},
}};

// The harm the scene starts from: the engines worn (the crew goes out by
// the door to mend them), a wheel holed and flat, or the loader hurt; the
// member hurt (0 when none).
std::size_t harm_for_part_scene(sim::Unit& u, PartScene part) {
  switch (part) {
    case PartScene::DoorDrive:
      for (sim::Component& e : u.engines) e.health = 0.4;
      return 0;
    case PartScene::WheelFlat:
      u.set_scrap(6.0);
      if (!u.wheels.empty()) {
        u.wheels[0].part.health = 0.55;
        u.wheels[0].pressure = 0.3;
        u.wheels[0].holes = 0.004;
        u.wheels[0].punctures = 3;
      }
      return 0;
    default: {
      const std::size_t hurt = first_with_role<sim::CrewRole::Loader>(u).value_or(0);
      if (hurt < u.crew_members.size()) u.hurt_member(hurt, 2.0);
      return hurt;
    }
  }
}

// Whether the drive has come to the moment the part scene shows: a crew
// member wanting a door that is opening, the flat wheel under repair, a
// casualty carried, the hurt member treated past a third of his health.
bool part_scene_caught(const sim::Unit& now, PartScene part, std::size_t hurt) {
  switch (part) {
    case PartScene::DoorDrive: {
      const sim::DoorUserNames names = sim::door::names_for(now.vehicle.arms, now.vehicle.rails);
      for (const sim::DoorStatus& s : sim::door::statuses(now.doors, now.vehicle.doors, names))
        if (s.look == sim::DoorLook::Opening && s.open > 0.25)
          for (const sim::DoorUser& w : s.wanted)
            if (std::holds_alternative<sim::DoorUser::Crew>(w.value)) return true;
      return false;
    }
    case PartScene::WheelFlat: {
      const auto status = sim::running::wheel_status(now.vehicle, now.wheels, 0, sim::WheelStatusInputs{});
      if (!status || status->condition != sim::WheelCondition::Flat) return false;
      for (const sim::CrewMember& m : now.crew_members)
        if (const auto* r = std::get_if<sim::Task::Repair>(&m.task.value);
            r && m.state == sim::MemberState::repairing && r->part == sim::Part{sim::Part::Wheel{0}})
          return true;
      return false;
    }
    case PartScene::MedbayCarry:
      for (const sim::CrewMember& m : now.crew_members)
        if (m.casualty) return true;
      return false;
    default: {
      const auto treatment = now.treatment(0);
      if (!treatment || std::get<0>(*treatment) != hurt || hurt >= now.crew_members.size()) return false;
      const sim::CrewMember& m = now.crew_members[hurt];
      return (m.health > 0.0 ? m.health : m.recovery) > 0.35;
    }
  }
}

void stage_part_drive(TavroselApp& app, PartScene part) {
  if (part == PartScene::Perf) {
    stage_perf_drive(app);
    return;
  }
  const auto entry = std::ranges::find(part_drives, part, &PartDrive::scene);
  if (entry == part_drives.end()) return;
  load_sample_design(app, entry->sample);
  if (DriveState* d = enter(app)) {
    d->quieten();
    const std::size_t unit = player_of(*d);
    for (int i = 0; i < 30; ++i) scene_frame(*d);
    const std::size_t hurt = harm_for_part_scene(d->world->units[unit], part);
    let_go(*d);
    for (int f = 0; f < entry->limit; ++f) {
      scene_frame(*d);
      if (part_scene_caught(d->world->units[unit], part, hurt)) {
        if (part == PartScene::MedbayCarry)
          for (int k = 0; k < 42; ++k) scene_frame(*d);
        break;
      }
    }
    d->paused = true;
  }
  zoom(app, entry->zoom);
}

// ---- The crew scenes of a drive ----------------------------------------------------------

// The crew's alarms on the heads-up display: the loader and the driver hurt
// under fire at the hulk.
void stage_crew_alarm(TavroselApp& app) {
  if (DriveState* d = enter(app)) {
    d->quieten();
    sim::Unit& u = d->world->units[player_of(*d)];
    if (const auto k = first_with_role<sim::CrewRole::Loader>(u)) u.hurt_member(*k, 2.0);
    if (const auto k = first_with_role<sim::CrewRole::Driver>(u)) u.hurt_member(*k, 0.45);
    crew_scenes::shoot_at_hulk(*d);
    crew_scenes::run(*d, 9.0);
    d->paused = true;
  }
  zoom(app, 40.0);
}

// Firing at the hulk with the second rack's first round gone, until a
// member carrying a round has more than 0.35 m still to walk while a gun
// reloads.
void crew_reloading(TavroselApp&, DriveState& d, std::size_t unit, CrewScene) {
  d.quieten();
  crew_scenes::shoot_at_hulk(d);
  sim::Unit& u = d.world->units[unit];
  if (u.stores.rounds.size() > 1 && !u.stores.rounds[1].empty()) u.stores.rounds[1][0] = 0;
  for (int f = 0; f < 1800; ++f) {
    scene_frame(d);
    const sim::Unit& now = d.world->units[unit];
    bool walking = false;
    for (std::size_t k = 0; k < now.crew_members.size() && !walking; ++k) walking = carrying_far(now, k, 0.35);
    if (walking && some_gun_reloading(now)) break;
  }
  d.fire = false;
}

// The second fuel tank holed and burning, the crew at it.
void crew_at_fire(TavroselApp&, DriveState& d, std::size_t unit, CrewScene) {
  d.quieten();
  sim::Unit& u = d.world->units[unit];
  if (u.stores.holes.size() > 1) u.stores.holes[1] = 0.004;
  if (u.vehicle.tanks.size() >= 2) {
    bool lit = false;
    for (sim::Fire& f : u.stores.fires)
      if (const auto* t = std::get_if<sim::Store::Tank>(&f.source.value); t && t->index == 1) {
        f.strength = std::min(f.strength + 0.8, 1.0);
        lit = true;
      }
    if (!lit) u.stores.fires.push_back({sim::Store{sim::Store::Tank{1}}, u.vehicle.tanks[1].pos, 0.8, 0.0, false});
  }
  crew_scenes::run(d, 3.2);
}

void crew_repairing(TavroselApp&, DriveState& d, std::size_t, CrewScene) { d.stage_repair(3.0); }

// Stood in the enemy's fire until a member is hurt (the status line says
// when none is in 90 s).
void crew_casualty(TavroselApp& app, DriveState& d, std::size_t unit, CrewScene) {
  sim::Unit& u = d.world->units[unit];
  u.pose = {{60.0, 30.0}, std::numbers::pi / 2.0};
  bool hurt = false;
  for (int f = 0; f < 5400 && !hurt; ++f) {
    scene_frame(d);
    for (const sim::CrewMember& m : d.world->units[unit].crew_members) hurt = hurt || m.health < 1.0;
  }
  if (!hurt) app.status = "No crew casualty in 90 s of fire";
  d.quieten();
  crew_scenes::run(d, 0.15);
}

// The turret turned to one side and firing, until a loader aboard the
// turret walks a round while the gun reloads.
void crew_in_turning_turret(TavroselApp&, DriveState& d, std::size_t unit, CrewScene crew) {
  const double t = crew == CrewScene::TurretDrive ? 0.7 : -0.7;
  d.quieten();
  const sim::Unit& u = d.world->units[unit];
  const sim::Vec2 pivot = u.vehicle.mounts.empty() ? sim::Vec2{} : u.vehicle.mounts[0].pivot;
  const sim::Vec2 q = pivot + sim::Vec2{std::cos(t), std::sin(t)} * 60.0;
  for (int f = 0; f < 2400; ++f) {
    aim_in_frame(d, unit, q, true);
    scene_frame(d);
    const sim::Unit& now = d.world->units[unit];
    bool aboard = false;
    for (const sim::CrewMember& m : now.crew_members)
      aboard = aboard || (m.state == sim::MemberState::carrying && m.aboard && !m.path.empty());
    if (aboard && some_gun_reloading(now) && mount_near(now, t, 0.05)) break;
  }
  d.fire = false;
}

// A track broken and holes in the hull, firing at the hulk with the loader
// alone left of the crew but the driver's place: he lays and loads the gun,
// nobody is free for the track, and the track and the holes together need
// more scrap than there is (the holes alone less).
void crew_repairs_stopped(TavroselApp& app, DriveState& d, std::size_t unit, CrewScene) {
  d.stage_mending();
  sim::Unit& u = d.world->units[unit];
  for (std::size_t k = 0; k < u.crew_members.size(); ++k)
    if (!std::holds_alternative<sim::CrewRole::Loader>(u.crew_members[k].role.value)) u.hurt_member(k, 2.0);
  if (u.tracks.empty()) {
    app.scene_failure = "the scene 'crew-repair-stopped' needs a tracked design";
    return;
  }
  u.tracks[0] = sim::Component{0.0, true};
  const std::optional<sim::MendStatus> holes = u.mend_status();
  u.set_scrap(u.repair_scrap_needed() + 0.5 * (holes ? holes->scrap_needed : 0.0));
  crew_scenes::shoot_at_hulk(d);
  crew_scenes::run(d, 1.0);
}

// Firing at the hulk with the gunner and the commander dead, until the
// loader, who lays the gun too, loads it by hand.
void crew_gunner_down(TavroselApp&, DriveState& d, std::size_t unit, CrewScene) {
  d.quieten();
  sim::Unit& u = d.world->units[unit];
  if (const auto k = first_with_role<sim::CrewRole::Gunner>(u)) u.hurt_member(*k, 2.0);
  if (const auto k = first_with_role<sim::CrewRole::Commander>(u)) u.hurt_member(*k, 2.0);
  crew_scenes::shoot_at_hulk(d);
  bool laid = false;
  for (int f = 0; f < 3600; ++f) {
    scene_frame(d);
    const sim::Unit& now = d.world->units[unit];
    const auto loader = first_with_role<sim::CrewRole::Loader>(now);
    if (!loader) break;
    const sim::Task& task = now.crew_members[*loader].task;
    laid = laid || std::holds_alternative<sim::Task::Lay>(task.value);
    if (laid && std::holds_alternative<sim::Task::Load>(task.value) && some_gun_reloading(now)) break;
  }
  d.fire = false;
}

// The casemate turned away from the targets, aimed at the empty ground
// ahead of it with the trigger up, its gun damaged: the gun parks for want
// of a target, and its gunner leaves it to repair its breech.
void crew_gun_parked(TavroselApp&, DriveState& d, std::size_t unit, CrewScene) {
  d.quieten();
  sim::Unit& u = d.world->units[unit];
  u.pose.angle = std::numbers::pi;
  if (!u.guns.empty()) u.guns[0].health = 0.4;
  for (int f = 0; f < 3600; ++f) {
    aim_in_frame(d, unit, {60.0, 0.0}, false);
    scene_frame(d);
    const sim::Unit& now = d.world->units[unit];
    const auto gunner = first_with_role<sim::CrewRole::Gunner>(now);
    if (!gunner || now.gun_idle.empty() || !now.gun_idle[0].away) continue;
    if (now.crew_members[*gunner].state == sim::MemberState::repairing) break;
  }
}

// The engine out, the gun's breech jammed and holes in the hull, with scrap
// for the two parts and half of what the holes need: the parts are
// repaired, the holes stay short.
void crew_scrap_short(TavroselApp&, DriveState& d, std::size_t unit, CrewScene) {
  d.stage_mending();
  sim::Unit& u = d.world->units[unit];
  for (sim::Component& e : u.engines) e = sim::Component{0.3, true};
  if (!u.guns.empty()) u.guns[0] = sim::Component{0.75, true};
  const std::optional<sim::MendStatus> holes = u.mend_status();
  u.set_scrap(u.repair_scrap_needed() + 0.5 * (holes ? holes->scrap_needed : 0.0));
  crew_scenes::run(d, 0.3);
}

// The Recruit, which carries no scrap, standing with a track broken.
void recruit_track(TavroselApp&, DriveState& d, std::size_t unit, CrewScene) {
  d.quieten();
  sim::Unit& u = d.world->units[unit];
  if (!u.tracks.empty()) u.tracks[0] = sim::Component{0.0, true};
  crew_scenes::run(d, 1.0);
}

// A crew scene of a drive: the design it drives rather than the design as
// it is (none), its zoom, and what it does to the drive.
struct CrewDrive {
  CrewScene scene;
  sim::Blueprint (*design)();
  double zoom;
  void (*stage)(TavroselApp& app, DriveState& d, std::size_t unit, CrewScene scene);
};

constexpr std::array<CrewDrive, 11> crew_drives{{
    {CrewScene::Drive, nullptr, 90.0, crew_reloading},
    {CrewScene::Fire, nullptr, 90.0, crew_at_fire},
    {CrewScene::Repair, nullptr, 72.0, crew_repairing},
    {CrewScene::Casualty, nullptr, 72.0, crew_casualty},
    {CrewScene::TurretDrive, crew_scenes::walk_in_turret_tank, 90.0, crew_in_turning_turret},
    {CrewScene::TurretDriveRight, crew_scenes::walk_in_turret_tank, 90.0, crew_in_turning_turret},
    {CrewScene::RepairStopped, nullptr, 72.0, crew_repairs_stopped},
    {CrewScene::GunnerDown, nullptr, 72.0, crew_gunner_down},
    {CrewScene::RecruitTrack, sim::starter::recruit, 72.0, recruit_track},
    {CrewScene::GunParked, nullptr, 72.0, crew_gun_parked},
    {CrewScene::ScrapShort, nullptr, 72.0, crew_scrap_short},
}};

void stage_crew_drive(TavroselApp& app, CrewScene crew) {
  if (crew == CrewScene::Alarm) {
    stage_crew_alarm(app);
    return;
  }
  const auto entry = std::ranges::find(crew_drives, crew, &CrewDrive::scene);
  if (entry == crew_drives.end()) return;
  if (entry->design) load_design(app, entry->design());
  if (DriveState* d = enter(app)) {
    entry->stage(app, *d, player_of(*d), crew);
    d->paused = true;
  }
  zoom(app, entry->zoom);
}

// ---- The automation scenes of a drive ----------------------------------------------------

// The machinery's alarm on the heads-up display: the second loader arm
// broken under fire.
void stage_auto_hud(TavroselApp& app) {
  load_sample_design(app, Sample::RailCasemate);
  if (DriveState* d = enter(app)) {
    d->quieten();
    crew_scenes::shoot_at_hulk(*d);
    for (int f = 0; f < 60; ++f) scene_frame(*d);
    sim::Unit& u = d->world->units[player_of(*d)];
    if (u.automation.arms.size() < 2) {
      app.scene_failure = "the scene 'auto-hud' needs a second loader arm on the player's vehicle";
      return;
    }
    u.automation.arms[1].part = {0.0, true};
    for (int f = 0; f < 300; ++f) scene_frame(*d);
    d->paused = true;
  }
  zoom(app, 60.0);
}

// Firing at the hulk until, after three seconds, an arm swings a round or a
// cart carries one along the middle of its rail.
void stage_auto_drive(TavroselApp& app, AutoScene automation) {
  if (automation == AutoScene::Hud) {
    stage_auto_hud(app);
    return;
  }
  if (automation != AutoScene::Drive && automation != AutoScene::Cart) return;
  const bool arm = automation == AutoScene::Drive;
  load_sample_design(app, arm ? Sample::ArmLoadedCasemate : Sample::RailCasemate);
  if (DriveState* d = enter(app)) {
    d->quieten();
    crew_scenes::shoot_at_hulk(*d);
    const std::size_t unit = player_of(*d);
    for (int f = 0; f < 1800; ++f) {
      scene_frame(*d);
      if (!(d->world->time > 3.0)) continue;
      const sim::Unit& u = d->world->units[unit];
      if (arm) {
        const auto s = u.arm_status(0);
        if (s && s->phase == sim::ArmPhase::swinging && s->holding) break;
      } else {
        const auto s = u.cart_status(0);
        if (s && s->load && s->at > 0.5 && s->at < 0.8) break;
      }
    }
    d->fire = false;
    d->paused = true;
  }
  zoom(app, 110.0);
}

// ---- The turret scenes of a drive --------------------------------------------------------

// The automatic carrier's turret plate, the gunners turned into still
// targets; with `Hold` its fire held and the full display.
void stage_turret_plate(TavroselApp& app, TurretScene turret) {
  load_design(app, turret_scenes::auto_carrier());
  if (turret == TurretScene::Hold) app.mp.remembered.hud = hud_layout::Density::Full;
  DriveState* d = enter(app);
  if (!d) return;
  for (sim::Unit& u : d->world->units)
    if (std::holds_alternative<sim::Brain::Gunner>(u.brain.value)) {
      u.brain = {sim::Brain::Dummy{}};
      u.pose = {{34.0, -4.0}, 2.4};
    }
  let_go(*d);
  d->aim = sim::Vec2{30.0, 22.0};
  if (turret == TurretScene::Hold) d->world->units[player_of(*d)].set_hold_fire(true);
  for (int f = 0; f < 210; ++f) scene_frame(*d);
  d->paused = true;
}

// The contents tank's turret turned until it points 0.7 rad off the hull.
void stage_contents_drive(TavroselApp& app) {
  load_design(app, turret_scenes::contents_tank());
  DriveState* d = enter(app);
  if (!d) return;
  d->quieten();
  const std::size_t unit = player_of(*d);
  const sim::Unit& u = d->world->units[unit];
  const sim::Vec2 pivot = u.vehicle.mounts.empty() ? sim::Vec2{} : u.vehicle.mounts[0].pivot;
  const sim::Vec2 t = pivot + sim::Vec2{45.89053123706931, 38.65306123426146};
  for (int f = 0; f < 480; ++f) {
    aim_in_frame(*d, unit, t, false);
    scene_frame(*d);
    if (mount_near(d->world->units[unit], 0.7, 0.02)) break;
  }
  for (int f = 0; f < 30; ++f) scene_frame(*d);
  d->paused = true;
  zoom(app, 90.0);
}

void stage_turret_drive(TavroselApp& app, TurretScene turret) {
  if (turret == TurretScene::Plate || turret == TurretScene::Hold) stage_turret_plate(app, turret);
  else if (turret == TurretScene::ContentsDrive) stage_contents_drive(app);
}

// ---- The heads-up display's scenes -------------------------------------------------------

// Driving and firing at the hulk, then the crew, machinery and stores
// damaged: the rail casemate with the alarms, or the busy carrier at the
// display density the scene names.
void stage_hud_drive(TavroselApp& app, HudScene hud) {
  const bool alarms = hud == HudScene::Alarms;
  if (hud == HudScene::Compact) app.mp.remembered.hud = hud_layout::Density::Compact;
  if (hud == HudScene::Full) app.mp.remembered.hud = hud_layout::Density::Full;
  if (hud == HudScene::Off) app.mp.remembered.hud = hud_layout::Density::Off;
  if (alarms) load_sample_design(app, Sample::RailCasemate);
  else load_design(app, hud_scenes::busy_carrier());
  DriveState* d = enter(app);
  if (!d) return;
  d->quieten();
  d->aim.reset();
  for (const sim::Unit& u : d->world->units)
    if (u.name == "Target hulk") {
      if (alarms) {
        d->aim = u.com();
      } else {
        const sim::BodyMass body = u.body();
        d->aim = u.pose.to_world(body.centre);
      }
      break;
    }
  d->forward = true;
  d->left = !alarms;
  d->fire = true;
  d->fire_secondary = !alarms;
  const int before = alarms ? 30 : 120, after = alarms ? 36 : 60;
  for (int f = 0; f < before; ++f) scene_frame(*d);
  hud_scenes::damage(d->world->units[player_of(*d)], alarms);
  for (int f = 0; f < after; ++f) scene_frame(*d);
  d->paused = true;
}

// Each family's drive scenes; a scene of any other family is no drive.
constexpr std::array<FamilyStaging, 6> drive_families{
    only<TopScene, stage_top_drive>,   only<PartScene, stage_part_drive>,   only<CrewScene, stage_crew_drive>,
    only<AutoScene, stage_auto_drive>, only<TurretScene, stage_turret_drive>, only<HudScene, stage_hud_drive>,
};

}  // namespace

void stage_drive_scene(TavroselApp& app, const Scene& scene) {
  for (const FamilyStaging staging : drive_families) staging(app, scene);
}

}  // namespace scenes
}  // namespace client
