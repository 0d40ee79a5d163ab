// The prepared scenes that show a drive: each enters drive mode with the
// design it needs, sets the vehicle up and runs the world frame by frame
// until the moment the picture is to show, then usually pauses. Everything
// is fixed numbers and the world's own stepping, so a scene always looks the
// same for the same design; a design that cannot be driven leaves the
// refusal on the status line and only the zoom is set.
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <variant>

#include "client/app/app.hpp"
#include "client/ui/perf.hpp"
#include "client/drive/drive_state.hpp"
#include "client/drive/scene_designs.hpp"
#include "sim/automation/status.hpp"
#include "sim/design/design.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/fittings/door_status.hpp"
#include "sim/fittings/running.hpp"
#include "sim/world/world.hpp"

namespace client {

namespace {

// One frame of a scene: 1/60 s of the drive.
void scene_frame(DriveState& d) { d.advance(DriveState::tick_s); }

// Scenes keep this index into the world's units across frames and fetch the unit again after
// stepping, so none of them relies on a unit staying where it was in memory.
std::size_t player_of(const DriveState& d) { return d.shown_unit(); }

// A fragment of a cook-off still flying: a shot that no gun fired (the
// record a cook-off leaves) whose trace runs on past the time since it went
// off.
bool cook_off_in_flight(const sim::World& w) {
  for (const sim::Shot& s : w.shots) {
    // The largest 64-bit value in the mount field stands for "no gun", so shots from real mounts
    // are skipped.
    if (s.mount != std::numeric_limits<std::uint64_t>::max()) continue;
    // Segment times count from the moment of the shot. For a fragment sent off at 10.0 s whose
    // last segment ends at 0.3, the age at 10.2 s is 0.2 and it still flies; at 10.4 s it has
    // landed.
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
  // One spare station on each side of the centre line. Spare is also the role that damage() looks
  // for when it runs without alarms.
  for (const double y : {0.5, -0.5}) {
    sim::CrewStation spare;
    spare.role = {sim::CrewRole::Spare{}};
    spare.pos = {-0.2, y};
    b.stations.push_back(spare);
  }
  // The three lifting arms share their class, facing and full-turn arc; only name, place and reach
  // differ.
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
  // The two sets of damage never mix, because the alarm set returns early. Entries of arms, holes,
  // tracks, engines and carts are touched only where they exist, so a design without them just
  // shows less damage.
  if (alarms) {
    for (std::size_t k = 0; k < u.crew_members.size(); ++k) {
      const auto& role = u.crew_members[k].role.value;
      // Every driver and loader is hurt, not just the first. The 2.0 is twice the 1.0 below which
      // the Casualty scene counts a member as hurt.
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
      // One spare member is enough, so the loop stops here and any further spares keep their
      // health.
      u.hurt_member(k, 0.45);
      break;
    }
  if (!u.automation.carts.empty()) u.automation.carts[0].part = {0.0, true};
  u.ignite(sim::Store{sim::Store::Rack{1}}, 0.5);
}

}  // namespace hud_scenes

namespace stores_scenes {

void run(DriveState& drive, double seconds) {
  // Rounding keeps a product that lands a hair above a whole number from adding a frame. 2.5 s
  // gives 150 frames and 0.05 s gives 3.
  const double frames = std::round(seconds * 60.0);
  for (double k = 0; k < frames; ++k) scene_frame(drive);
}

// The stores scenes of a drive: fires, a cook-off, empty racks, a burnt-out
// hull; or why the scene cannot be staged.
std::optional<std::string> stage(DriveState& d, app::TopScene scene) {
  using T = app::TopScene;
  d.quieten();
  // Used only to set the unit up before its frames run; the waiting loops below look the unit up
  // again on every pass.
  sim::Unit& u = d.world->units[player_of(d)];
  using Tank = sim::Store::Tank;
  using Rack = sim::Store::Rack;
  switch (scene) {
    case T::StoresHud: {
      // The script plays first because the lines after it replace the aim and the held keys, which
      // then stay as set for the last 2 s, or 120 frames.
      d.run_script(8.0);
      // Cleared before the search, so that a world without a unit of that name leaves no aim point
      // instead of the script's last one.
      d.aim.reset();
      for (const sim::Unit& t : d.world->units)
        if (t.name == "Target hulk") {
          // The aim is a point taken now; it does not follow the hulk if the hulk moves later.
          d.aim = t.com();
          break;
        }
      d.forward = d.right = false;
      d.back = d.left = true;
      d.fire = true;
      d.fire_secondary = false;
      run(d, 2.0);
      break;
    }
    case T::StoresFire:
      // The fire needs a fuel tank to hole and to burn.
      if (u.stores.holes.empty()) return "the scene 'stores-fire' needs a fuel tank on the player's vehicle";
      // A vehicle without a hole entry has already returned its message, unpaused, so index 0
      // exists here. Tank health is a separate list and gets its own check.
      u.stores.holes[0] = 0.006;
      if (!u.stores.tanks.empty()) u.stores.tanks[0].health = 0.45;
      u.ignite(sim::Store{Tank{0}}, 0.9);
      run(d, 2.5);
      break;
    case T::StoresCookoff: {
      u.ignite(sim::Store{Rack{0}}, 1.0);
      // Both halves are needed: the unit must have a cook-off on record, and a fragment must still
      // be in the air for the picture to show it.
      const auto under_way = [&] {
        return !d.world->units[player_of(d)].stores.cook_offs.empty() && cook_off_in_flight(*d.world);
      };
      // Waits at most 1800 frames, 30 s of the drive, and tests before each step. If no cook-off
      // comes, the scene still runs its last 3 frames and pauses without reporting a failure.
      for (int f = 0; f < 1800 && !under_way(); ++f) scene_frame(d);
      run(d, 0.05);
      break;
    }
    case T::StoresEmpty:
      // The counts are set to zero but the lists keep their length, so anything that indexes a
      // rack or a round type still finds its entry.
      for (auto& rack : u.stores.rounds)
        for (std::uint32_t& n : rack) n = 0;
      run(d, 0.5);
      break;
    case T::StoresBurnt:
      u.stores.fire_seconds = 59.0;
      u.ignite(sim::Store{Tank{1}}, 1.0);
      // Gives the hull up to 10 s to be marked burnt out, then shows it 1.5 s later.
      for (int f = 0; f < 600 && !d.world->units[player_of(d)].stores.burnt_out; ++f) scene_frame(d);
      run(d, 1.5);
      break;
    default: break;
  }
  d.paused = true;
  // No text means success. The caller assigns this result to scene_failure, so a staged scene also
  // clears an earlier message there.
  return std::nullopt;
}

}  // namespace stores_scenes


namespace app {

namespace {

// The first member of that role, or none.
template <class Role>
std::optional<std::size_t> first_with_role(const sim::Unit& u) {
  // An index is returned, not a pointer, so a scene can hold on to the member while the world
  // steps.
  for (std::size_t k = 0; k < u.crew_members.size(); ++k)
    if (std::holds_alternative<Role>(u.crew_members[k].role.value)) return k;
  return std::nullopt;
}

bool some_gun_reloading(const sim::Unit& u) {
  // A positive entry is a reload still running; a unit without guns gives false.
  for (const double r : u.reload)
    if (r > 0.0) return true;
  return false;
}

// Member k walks on with a load, more than `at_least` metres still to go.
bool carrying_far(const sim::Unit& u, std::size_t k, double at_least) {
  const sim::CrewMember& m = u.crew_members[k];
  if (m.state != sim::MemberState::carrying) return false;
  // Adds up the legs from the member through each point of the path. From (0, 0) by (0.2, 0) to
  // (0.2, 0.3) the walk is 0.2 + 0.3 = 0.5, which passes a limit of 0.35. An empty path gives 0.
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
  // The point is turned into world coordinates with the pose of this moment, so a caller must
  // repeat the call each frame for the aim to turn with the hull. The movement keys are released
  // as well.
  d.aim = u.pose.to_world(local);
  d.forward = d.back = d.left = d.right = false;
  d.fire = fire;
  d.fire_secondary = false;
}

bool mount_near(const sim::Unit& u, double angle, double within) {
  // Only the first mount counts, and a unit without mounts is never near. The difference is plain,
  // without wrapping at a full turn: for 0.7 within 0.05, 0.66 passes and 0.64 does not.
  return !u.mounts.empty() && std::fabs(u.mounts[0].angle - angle) < within;
}

}  // namespace

// The branches run in order and each handled family returns. CrewScene::Alarm, AutoScene::Hud and
// the turret scenes Plate and Hold must be tested before the general branch of their family, which
// leaves at once for values it does not list.
void TavroselApp::stage_drive_scene(const Scene& scene) {
  // (D) a drive of the design, or the refusal; (H) held still; (Z) the zoom.
  const auto enter = [&]() -> DriveState* {
    // enter_drive() makes a drive only when the design is accepted. Without one the pointer is
    // null, which is why each branch tests it before staging.
    enter_drive();
    return drive.get();
  };
  // A design has to be loaded before enter(), since enter_drive() compiles and drives whatever the
  // editor holds at that moment.
  const auto load = [&](sim::Blueprint design) { replace_design(std::move(design)); };
  const auto load_sample_design = [&](Sample sample) { replace_design(blueprint(sample)); };
  // Must follow enter(), because enter_drive() sets the scale to its opening value and would
  // overwrite an earlier one.
  const auto zoom = [&](double ppm) { view.ppm = ppm; };

  if (const auto* part = std::get_if<PartScene>(&scene.value); part && *part == PartScene::Perf) {
    // This mode is global and stays set after the scene. The drive runs for 1 s and is left
    // unpaused, so its timings go on.
    perf::MODE = perf::PerfMode::Detailed;
    load_sample_design(Sample::CasemateTank);
    if (DriveState* d = enter()) {
      d->quieten();
      for (int f = 0; f < 60; ++f) scene_frame(*d);
    }
    return;
  }

  if (const auto* top = std::get_if<TopScene>(&scene.value)) {
    using T = TopScene;
    // The other scenes of this family drive the design already in the editor.
    if (*top == T::TwinDrive) load_sample_design(Sample::TwinGunCarrier);
    DriveState* d = nullptr;
    // This first switch only sorts out which scenes show a drive; the rest return before drive
    // mode is touched.
    switch (*top) {
      case T::Drive: case T::Damage: case T::TwinDrive: case T::Repair: case T::TurretHit: case T::Mending:
      case T::Holed: case T::StoresHud: case T::StoresFire: case T::StoresCookoff: case T::StoresEmpty:
      case T::StoresBurnt:
        d = enter();
        break;
      default: return;
    }
    // The scale is set ahead of the null check, so that it applies even when the design was
    // refused. Scenes not named in these lines keep the scale from enter_drive().
    if (*top == T::StoresFire || *top == T::StoresCookoff || *top == T::StoresBurnt) zoom(58.0);
    if (*top == T::Damage) zoom(70.0);
    if (*top == T::TurretHit) zoom(130.0);
    if (!d) return;
    switch (*top) {
      case T::Drive: d->quieten(); d->run_script(5.0); break;
      case T::Damage: d->stage_damage(); break;
      case T::TwinDrive: d->quieten(); d->stage_volley(); d->paused = true; break;
      case T::Repair: d->stage_repair(8.0); d->paused = true; break;
      case T::TurretHit: d->stage_shield_hits(); d->paused = true; break;
      case T::Mending: d->stage_mending(); d->paused = true; break;
      case T::Holed: d->stage_holed(); d->paused = true; break;
      case T::StoresHud: case T::StoresFire: case T::StoresCookoff: case T::StoresEmpty: case T::StoresBurnt:
        scene_failure = stores_scenes::stage(*d, *top);
        break;
      default: break;
    }
    return;
  }

  if (const auto* part = std::get_if<PartScene>(&scene.value)) {
    using P = PartScene;
    double scale = 110.0;
    switch (*part) {
      case P::DoorDrive: load_sample_design(Sample::CompartmentedCasemate); break;
      case P::WheelFlat: load_sample_design(Sample::ArmouredCar); scale = 100.0; break;
      case P::MedbayCarry: case P::MedbayDrive: load_sample_design(Sample::CasemateWithMedBay); break;
      default: return;
    }
    DriveState* d = enter();
    if (d) {
      d->quieten();
      const std::size_t unit = player_of(*d);
      for (int i = 0; i < 30; ++i) scene_frame(*d);
      // Fetched after the half second above and used only to set the damage; caught() finds the
      // unit by index in each frame.
      sim::Unit& u = d->world->units[unit];
      std::size_t hurt = 0;
      // The limits count frames: 1200 is 20 s, 1800 is 30 s and 3600 is 60 s.
      int limit = 1200;
      switch (*part) {
        case P::DoorDrive:
          // Damaged engines give the crew repair work, and with it a reason to walk through a
          // door, which is what caught() waits for.
          for (sim::Component& e : u.engines) e.health = 0.4;
          break;
        case P::WheelFlat:
          limit = 1800;
          // The crew repair only while there is scrap, so the wheel's repair needs a supply.
          u.set_scrap(6.0);
          if (!u.wheels.empty()) {
            u.wheels[0].part.health = 0.55;
            u.wheels[0].pressure = 0.3;
            u.wheels[0].holes = 0.004;
            u.wheels[0].punctures = 3;
          }
          break;
        default:
          limit = *part == P::MedbayDrive ? 3600 : 1200;
          // Without a loader the first member is hurt instead, and the check below covers a
          // vehicle with no crew at all.
          hurt = first_with_role<sim::CrewRole::Loader>(u).value_or(0);
          if (hurt < u.crew_members.size()) u.hurt_member(hurt, 2.0);
          break;
      }
      d->aim.reset();
      // With every key released the vehicle stands and holds its fire while the crew work.
      d->forward = d->back = d->left = d->right = d->fire = d->fire_secondary = false;
      const auto caught = [&] {
        const sim::Unit& now = d->world->units[unit];
        switch (*part) {
          case P::DoorDrive: {
            for (const sim::DoorStatus& s :
                 sim::door::statuses(now.doors, now.vehicle.doors, sim::door::names_for(now.vehicle)))
              if (s.look == sim::DoorLook::Opening && s.open > 0.25)
                for (const sim::DoorUser& w : s.wanted)
                  if (std::holds_alternative<sim::DoorUser::Crew>(w.value)) return true;
            return false;
          }
          case P::WheelFlat: {
            // The wheel has to be flat still while somebody is at work on it. A member who has the
            // task but is only walking there does not count.
            const auto status = sim::running::wheel_status(now.vehicle, now.wheels, 0, sim::WheelStatusInputs{});
            if (!status || status->condition != sim::WheelCondition::Flat) return false;
            for (const sim::CrewMember& m : now.crew_members)
              if (const auto* r = std::get_if<sim::Task::Repair>(&m.task.value);
                  r && m.state == sim::MemberState::repairing && r->part == sim::Part{sim::Part::Wheel{0}})
                return true;
            return false;
          }
          case P::MedbayCarry:
            for (const sim::CrewMember& m : now.crew_members)
              if (m.casualty) return true;
            return false;
          default: {
            const auto treatment = now.treatment(0);
            // The first element of the treatment is the patient's index, and it must be the member
            // hurt above.
            if (!treatment || std::get<0>(*treatment) != hurt || hurt >= now.crew_members.size()) return false;
            const sim::CrewMember& m = now.crew_members[hurt];
            // Progress is read from health once that is above zero, and from recovery before then.
            // Health 0 with recovery 0.4 is caught; health 0.2 is not.
            return (m.health > 0.0 ? m.health : m.recovery) > 0.35;
          }
        }
      };
      // If the moment never comes, the loop ends at its limit and the scene pauses on whatever the
      // world shows then.
      for (int f = 0; f < limit; ++f) {
        scene_frame(*d);
        if (caught()) {
          // The carry has only just begun when it is noticed, so 42 more frames, 0.7 s, let it get
          // under way.
          if (*part == P::MedbayCarry)
            for (int k = 0; k < 42; ++k) scene_frame(*d);
          break;
        }
      }
      d->paused = true;
    }
    zoom(scale);
    return;
  }

  // The heads-up display's scenes of the other families.
  if (const auto* crew = std::get_if<CrewScene>(&scene.value); crew && *crew == CrewScene::Alarm) {
    if (DriveState* d = enter()) {
      d->quieten();
      sim::Unit& u = d->world->units[player_of(*d)];
      if (const auto k = first_with_role<sim::CrewRole::Loader>(u)) u.hurt_member(*k, 2.0);
      if (const auto k = first_with_role<sim::CrewRole::Driver>(u)) u.hurt_member(*k, 0.45);
      crew_scenes::shoot_at_hulk(*d);
      crew_scenes::run(*d, 9.0);
      d->paused = true;
    }
    zoom(40.0);
    return;
  }
  if (const auto* automation = std::get_if<AutoScene>(&scene.value); automation && *automation == AutoScene::Hud) {
    load_sample_design(Sample::RailCasemate);
    if (DriveState* d = enter()) {
      d->quieten();
      crew_scenes::shoot_at_hulk(*d);
      for (int f = 0; f < 60; ++f) scene_frame(*d);
      sim::Unit& u = d->world->units[player_of(*d)];
      // The scene breaks arm 1, so it needs two. Too few leaves a message and returns before the
      // pause and the zoom.
      if (u.automation.arms.size() < 2) {
        scene_failure = "the scene 'auto-hud' needs a second loader arm on the player's vehicle";
        return;
      }
      u.automation.arms[1].part = {0.0, true};
      // Five more seconds with the arm broken, so the display shows how the vehicle carries on
      // without it.
      for (int f = 0; f < 300; ++f) scene_frame(*d);
      d->paused = true;
    }
    zoom(60.0);
    return;
  }
  if (const auto* turret = std::get_if<TurretScene>(&scene.value);
      turret && (*turret == TurretScene::Plate || *turret == TurretScene::Hold)) {
    load(turret_scenes::auto_carrier());
    // The density is written to the remembered settings and stays there after the scene.
    if (*turret == TurretScene::Hold) mp.remembered.hud = hud_layout::Density::Full;
    DriveState* d = enter();
    if (!d) return;
    // This scene does not call quieten(). It takes the gunner's brain away instead and puts the
    // unit at a fixed place and heading.
    for (sim::Unit& u : d->world->units)
      if (std::holds_alternative<sim::Brain::Gunner>(u.brain.value)) {
        u.brain = {sim::Brain::Dummy{}};
        u.pose = {{34.0, -4.0}, 2.4};
      }
    d->aim = sim::Vec2{30.0, 22.0};
    d->forward = d->back = d->left = d->right = d->fire = d->fire_secondary = false;
    if (*turret == TurretScene::Hold) d->world->units[player_of(*d)].set_hold_fire(true);
    // 3.5 s of turning towards the aim point with no key held.
    for (int f = 0; f < 210; ++f) scene_frame(*d);
    d->paused = true;
    return;
  }

  if (const auto* crew = std::get_if<CrewScene>(&scene.value)) {
    using C = CrewScene;
    switch (*crew) {
      case C::Drive: case C::Fire: case C::Repair: case C::Casualty: break;
      case C::TurretDrive: case C::TurretDriveRight: load(crew_scenes::walk_in_turret_tank()); break;
      default: return;
    }
    DriveState* d = enter();
    const double scale = *crew == C::Repair || *crew == C::Casualty ? 72.0 : 90.0;
    if (d) {
      const std::size_t unit = player_of(*d);
      switch (*crew) {
        case C::Drive: {
          d->quieten();
          crew_scenes::shoot_at_hulk(*d);
          sim::Unit& u = d->world->units[unit];
          if (u.stores.rounds.size() > 1 && !u.stores.rounds[1].empty()) u.stores.rounds[1][0] = 0;
          // Waits up to 30 s for a frame in which a gun reloads while some member still has more
          // than 0.35 m to carry a load.
          for (int f = 0; f < 1800; ++f) {
            scene_frame(*d);
            const sim::Unit& now = d->world->units[unit];
            bool walking = false;
            for (std::size_t k = 0; k < now.crew_members.size() && !walking; ++k) walking = carrying_far(now, k, 0.35);
            if (walking && some_gun_reloading(now)) break;
          }
          d->fire = false;
          break;
        }
        case C::Fire: {
          d->quieten();
          sim::Unit& u = d->world->units[unit];
          if (u.stores.holes.size() > 1) u.stores.holes[1] = 0.004;
          // A fire already burning in tank 1 is strengthened, not doubled by a second entry: 0.5 +
          // 0.8 is capped at 1.0. Otherwise a new fire of 0.8 is added at the tank's place. With
          // fewer than two tanks nothing is lit.
          if (u.vehicle.tanks.size() >= 2) {
            bool lit = false;
            for (sim::Fire& f : u.stores.fires)
              if (const auto* t = std::get_if<sim::Store::Tank>(&f.source.value); t && t->index == 1) {
                f.strength = std::min(f.strength + 0.8, 1.0);
                lit = true;
              }
            if (!lit) u.stores.fires.push_back({sim::Store{sim::Store::Tank{1}}, u.vehicle.tanks[1].pos, 0.8, 0.0, false});
          }
          crew_scenes::run(*d, 3.2);
          break;
        }
        case C::Repair: d->stage_repair(3.0); break;
        case C::Casualty: {
          sim::Unit& u = d->world->units[unit];
          // The vehicle is moved to a fixed place and quieten() waits until after the loop,
          // because the scene needs incoming fire to hurt somebody. The 5400 frames are the 90 s
          // named in the status text.
          u.pose = {{60.0, 30.0}, std::numbers::pi / 2.0};
          bool hurt = false;
          for (int f = 0; f < 5400 && !hurt; ++f) {
            scene_frame(*d);
            for (const sim::CrewMember& m : d->world->units[unit].crew_members) hurt = hurt || m.health < 1.0;
          }
          if (!hurt) status = "No crew casualty in 90 s of fire";
          d->quieten();
          crew_scenes::run(*d, 0.15);
          break;
        }
        default: {
          // The two turret scenes mirror each other. The aim lies 60 m from the pivot at this
          // angle, in the vehicle's own frame.
          const double t = *crew == C::TurretDrive ? 0.7 : -0.7;
          d->quieten();
          const sim::Unit& u = d->world->units[unit];
          const sim::Vec2 pivot = u.vehicle.mounts.empty() ? sim::Vec2{} : u.vehicle.mounts[0].pivot;
          const sim::Vec2 q = pivot + sim::Vec2{std::cos(t), std::sin(t)} * 60.0;
          for (int f = 0; f < 2400; ++f) {
            // The aim is renewed each frame so that it stays at the same angle to the hull, and
            // firing keeps the reloads coming.
            aim_in_frame(*d, unit, q, true);
            scene_frame(*d);
            const sim::Unit& now = d->world->units[unit];
            bool aboard = false;
            for (const sim::CrewMember& m : now.crew_members)
              aboard = aboard || (m.state == sim::MemberState::carrying && m.aboard && !m.path.empty());
            // Three things must coincide: a loaded member walking aboard, a gun reloading, and the
            // mount within 0.05 of the wanted angle. The wait ends after 2400 frames, 40 s, in any
            // case.
            if (aboard && some_gun_reloading(now) && mount_near(now, t, 0.05)) break;
          }
          d->fire = false;
          break;
        }
      }
      d->paused = true;
    }
    zoom(scale);
    return;
  }

  if (const auto* automation = std::get_if<AutoScene>(&scene.value)) {
    // AutoScene::Hud has been dealt with above.
    if (*automation != AutoScene::Drive && *automation != AutoScene::Cart) return;
    const bool arm = *automation == AutoScene::Drive;
    load_sample_design(arm ? Sample::ArmLoadedCasemate : Sample::RailCasemate);
    if (DriveState* d = enter()) {
      d->quieten();
      crew_scenes::shoot_at_hulk(*d);
      const std::size_t unit = player_of(*d);
      for (int f = 0; f < 1800; ++f) {
        scene_frame(*d);
        // Nothing is looked for in the first 3 s, so an early match cannot end the scene.
        if (!(d->world->time > 3.0)) continue;
        const sim::Unit& u = d->world->units[unit];
        if (arm) {
          const auto s = u.arm_status(0);
          // The arm must be holding something while it swings; an empty swing is passed over.
          if (s && s->phase == sim::ArmPhase::swinging && s->holding) break;
        } else {
          const auto s = u.cart_status(0);
          // The cart must be loaded and between 0.5 and 0.8 of its position value: 0.65 stops the
          // loop, 0.85 waits for another run.
          if (s && s->load && s->at > 0.5 && s->at < 0.8) break;
        }
      }
      d->fire = false;
      d->paused = true;
    }
    zoom(110.0);
    return;
  }

  if (const auto* hud = std::get_if<HudScene>(&scene.value)) {
    const bool alarms = *hud == HudScene::Alarms;
    // Only these three scenes change the remembered density; Alarms shows whichever is set.
    if (*hud == HudScene::Compact) mp.remembered.hud = hud_layout::Density::Compact;
    if (*hud == HudScene::Full) mp.remembered.hud = hud_layout::Density::Full;
    if (*hud == HudScene::Off) mp.remembered.hud = hud_layout::Density::Off;
    if (alarms) load_sample_design(Sample::RailCasemate);
    else load(hud_scenes::busy_carrier());
    DriveState* d = enter();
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
    // With alarms the vehicle drives straight and fires its main gun only; the other scenes also
    // steer left and fire the secondary.
    d->forward = true;
    d->left = !alarms;
    d->fire = true;
    d->fire_secondary = !alarms;
    // Frames before and after the damage: 30 + 36 make 1.1 s with alarms, 120 + 60 make 3 s
    // without. The second run lets fires and wounds take effect before the pause.
    const int before = alarms ? 30 : 120, after = alarms ? 36 : 60;
    for (int f = 0; f < before; ++f) scene_frame(*d);
    hud_scenes::damage(d->world->units[player_of(*d)], alarms);
    for (int f = 0; f < after; ++f) scene_frame(*d);
    d->paused = true;
    return;
  }

  if (const auto* turret = std::get_if<TurretScene>(&scene.value)) {
    // Plate and Hold returned earlier, so only ContentsDrive is staged here.
    if (*turret != TurretScene::ContentsDrive) return;
    load(turret_scenes::contents_tank());
    DriveState* d = enter();
    if (!d) return;
    d->quieten();
    const std::size_t unit = player_of(*d);
    const sim::Unit& u = d->world->units[unit];
    const sim::Vec2 pivot = u.vehicle.mounts.empty() ? sim::Vec2{} : u.vehicle.mounts[0].pivot;
    // The offset is 60 m at an angle of 0.7: 60 × cos 0.7 is about 45.89 and 60 × sin 0.7 about
    // 38.65. That is the angle the loop below waits for.
    const sim::Vec2 t = pivot + sim::Vec2{45.89053123706931, 38.65306123426146};
    for (int f = 0; f < 480; ++f) {
      aim_in_frame(*d, unit, t, false);
      scene_frame(*d);
      if (mount_near(d->world->units[unit], 0.7, 0.02)) break;
    }
    // Half a second more after the mount arrives, or after the 8 s limit. The aim is no longer
    // renewed and stays at its last world point.
    for (int f = 0; f < 30; ++f) scene_frame(*d);
    d->paused = true;
    zoom(90.0);
  }
}

}  // namespace app
}  // namespace client
