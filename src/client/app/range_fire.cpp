// Firing on the range: one round at the design standing at the range's
// origin, from a gun of the design or the external gun, recorded as the
// range's last shot, summed up on the status line and handed to the
// after-hit world, where what it started plays out.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <numbers>

#include "client/app/app.hpp"
#include "client/drawings/crew_ui.hpp"
#include "client/range/hit_preview.hpp"
#include "sim/ballistics/sim.hpp"
#include "sim/crew/bursts.hpp"
#include "sim/crew/layout.hpp"
#include "sim/fittings/fittings.hpp"
#include "sim/hit_report/build.hpp"
#include "sim/shell/shell_fix.hpp"
#include "sim/world/world.hpp"

namespace client::app {

namespace {

// The mounts' angles as the editor shows them, one per mount; a mount
// without a state stands at rest.
std::vector<double> shown_mount_angles(const EditorState& editor) {
  std::vector<double> angles = editor.compiled.vehicle.rest_angles();
  for (std::size_t i = 0; i < angles.size() && i < editor.mount_states.size(); ++i)
    angles[i] = editor.mount_states[i].angle;
  return angles;
}

// The chamber refusal of the rule checker, for this one gun.
std::string chamber_text(const sim::ShellDesign& round, const sim::Gun& gun) {
  const std::vector<sim::Gun> guns{gun};
  for (const sim::Problem& p : round.find_all(guns))
    if (p.rule == sim::Rule::ChamberTooShort) return p.text;
  return "its charge is longer than the gun's chamber";
}

// The same fired shell the shot was made with: its velocity from the gun
// and a time fuse set by aim.
sim::Shell fired_shell(const range::RangeState& range) {
  const sim::ShellDesign& round = range.shell;
  sim::Gun gun = sim::Gun::standard(round.caliber);
  if (range.last_gun && std::fabs(range.last_gun->caliber - round.caliber) < 0.0005 &&
      sim::shell_model::chamber_calibres(range.last_gun->caliber, range.last_gun->breech_length) + 1e-9 >=
          round.charge_calibres)
    gun = *range.last_gun;
  const double velocity = round.velocity(gun);
  sim::Shell shell = round.to_shell_at(velocity);
  if (auto* timed = std::get_if<sim::Fuse::Timed>(&shell.fuse.value); timed && timed->set_by_aim)
    timed->time_s =
        std::max(std::max(range.fuse_distance + timed->offset_m, 0.0) / std::max(velocity, 1e-9), 1e-6);
  return shell;
}

// The crew members hurt since their health was noted, as casualties.
void note_casualties(aftermath::Aftermath& after, const std::vector<double>& before,
                     std::span<const sim::TraceSegment> segments) {
  const sim::Unit& unit = after.world->units.front();
  for (std::size_t j = 0; j < unit.crew_members.size(); ++j) {
    const sim::CrewMember& m = unit.crew_members[j];
    const double threshold = j < before.size() ? before[j] - 1e-9 : 0.999999999;
    if (!(m.health < threshold)) continue;
    const sim::Vec2 at = unit.pose.to_world(m.pos);
    after.casualties.push_back({sim::crew::describe(m.role, unit.vehicle), std::string(crew_ui::cause_at(segments, at)),
                                after.world->time, m.health > 0.0 ? m.health : 0.0, !(m.health > 0.0)});
  }
}

// The report of the shot on the one unit on the range; none when it
// touched nothing there.
std::optional<sim::HitReport> report_of(sim::hit_report::Draft draft, const sim::World& world,
                                        const sim::ShotResult& result, std::span<const sim::Owner> owners,
                                        const sim::Shell& fired) {
  // Every piece of the shot that passed within the design's outline lies in it.
  const sim::geom::Box outline = world.units.front().solid_outline();
  std::vector<std::optional<std::uint64_t>> segment_units;
  segment_units.reserve(result.segments.size());
  for (const sim::TraceSegment& s : result.segments)
    segment_units.push_back(sim::geom::point_in_outline((s.a + s.b) * 0.5, outline) ? std::optional<std::uint64_t>(0)
                                                                               : std::nullopt);
  std::vector<sim::HitReport> made =
      std::move(draft).finish({world.units, {}, 0, world.time}, result, owners, segment_units, fired, 0, 0);
  if (made.empty()) return std::nullopt;
  return std::move(made.front());
}

// Each stop of the log said as the hit card says it: the report's own stage
// where its path has it (with what the round could have pierced there),
// else one made of the impact before the stop; a stop in a fitting by the
// fitting's name in any case.
void say_stops(range::Shot& shot, std::span<const sim::Target> targets, const sim::Vehicle& vehicle) {
  const std::vector<sim::Event>& events = shot.result.events;
  for (std::size_t i = 0; i < events.size() && i < shot.lines.size(); ++i) {
    const auto* stop = std::get_if<sim::EventKind::Stopped>(&events[i].event.value);
    if (!stop || !events[i].target || *events[i].target >= vehicle.parts.size()) continue;
    const std::size_t t = *events[i].target;
    sim::hit_report::Stage stage;
    stage.part = vehicle.parts[t];
    stage.material = "armour";
    stage.cut = stop->depth;
    stage.thickness = stop->depth;
    stage.could_pierce = {std::numeric_limits<double>::infinity()};
    stage.result = {sim::hit_report::StageResult::Stopped{}};
    bool met = false;  // the impact that led to the stop is known
    for (std::size_t k = i; k-- > 0;) {
      const sim::Event& e = events[k];
      if (e.projectile != events[i].projectile) continue;
      const auto* impact = std::get_if<sim::EventKind::Impact>(&e.event.value);
      if (!impact) continue;
      if (e.target == events[i].target) {
        met = true;
        stage.material = sim::ballistics::material_of(*targets[t].hull, impact->material).name;
        stage.thickness = impact->los_thickness;
        if (shot.report)
          for (const sim::hit_report::HitPath& path : shot.report->paths)
            for (const sim::hit_report::Stage& s : path.stages)
              if (s.result.is<sim::hit_report::StageResult::Stopped>() && s.part == stage.part &&
                  s.time == sim::hit_report::round_time(e.time))
                stage = s;
      }
      break;
    }
    // A piece born inside a plate (a burst's fragment) met no face of it:
    // its own line says how far it went in the armour, which is all there is.
    const bool plate = std::holds_alternative<sim::Part::Hull>(stage.part.value) ||
                       std::holds_alternative<sim::Part::MountArmour>(stage.part.value) ||
                       std::holds_alternative<sim::Part::Door>(stage.part.value);
    if (plate && !met) continue;
    // The line's head ("0.5000 s  shell #0") stays as the event's own line has it.
    std::string& line = shot.lines[i].text;
    line = fmt::format("{}  {}", line.substr(0, line.find("  ", line.find('#'))), hit_preview::stopped_text(stage));
  }
  if (vehicle.mounts.empty()) return;
  for (std::size_t i = 0; i < shot.lines.size() && i < events.size(); ++i)
    if (events[i].target && *events[i].target < vehicle.parts.size())
      shot.lines[i].text += fmt::format("  [{}]", range::part_name(vehicle, vehicle.parts[*events[i].target]));
}

}  // namespace

void TavroselApp::fire() {
  // A shot fired right after a change of the design (a prepared scene
  // loads its design, then fires) is of the new design: what the old one
  // left goes first, not with the shot at the next frame.
  (void)editor.settled();
  follow_design_change();
  const sim::Vehicle& vehicle = editor.compiled.vehicle;
  const std::vector<double> angles = shown_mount_angles(editor);
  const sim::ShellDesign& round = range.shell;

  // The round by itself, then the gun it is fired from.
  if (const std::vector<sim::Problem> problems = round.problems_for({}); !problems.empty()) {
    status = fmt::format("Cannot fire: {}", problems.front().text);
    return;
  }
  sim::Vec2 muzzle = range.gun_at, direction = range.gun_dir;
  std::optional<sim::Gun> fired_from;
  if (const auto* mounted = std::get_if<range::GunSource::Mounted>(&range.gun.value)) {
    if (mounted->gun >= vehicle.guns.size()) {
      status = fmt::format("Cannot fire: gun {} does not exist", mounted->gun + 1);
      return;
    }
    const sim::CompiledGun& g = vehicle.guns[mounted->gun];
    if (std::fabs(round.caliber - g.gun.caliber) >= 0.0005) {
      status = fmt::format("Cannot fire: a {} mm round does not fit a {} mm gun",
                           sim::shell_fix::number_text(round.caliber * 1000.0),
                           sim::shell_fix::number_text(g.gun.caliber * 1000.0));
      return;
    }
    if (round.charge_calibres > sim::shell_model::chamber_calibres(g.gun.caliber, g.gun.breech_length) + 1e-9) {
      status = fmt::format("Cannot fire: {}", chamber_text(round, g.gun));
      return;
    }
    const double angle = g.mount < angles.size() ? angles[g.mount] : 0.0;
    const auto end = vehicle.muzzle(mounted->gun, sim::Pose{}, angle);
    if (!end) {
      status = fmt::format("Cannot fire: gun {} does not exist", mounted->gun + 1);
      return;
    }
    muzzle = end->first;
    direction = end->second;
    fired_from = g.gun;
  }
  range.last_gun = fired_from;

  // The target as it stands, its barrels, and the damage kept from before.
  const std::vector<double> openings = range.door_openings(vehicle.doors.size());
  const std::vector<sim::Target> targets = vehicle.targets_with_doors(sim::Pose{}, angles, openings);
  sim::SimConfig config;
  config.groups.assign(targets.size(), 0);
  for (std::size_t t = 0; t < targets.size() && t < vehicle.parts.size(); ++t) {
    const auto* gun = std::get_if<sim::Part::Gun>(&vehicle.parts[t].value);
    if (!gun || gun->index >= vehicle.guns.size()) continue;
    const sim::CompiledGun& g = vehicle.guns[gun->index];
    config.barrels.push_back({t, g.exit, 1.6 * g.gun.caliber, gun->index});
  }
  std::vector<std::vector<sim::Wound>> holes;
  if (range.keep_damage) {
    range.wounds.resize(targets.size());
    range.armour.assign(targets.size(), false);
    for (std::size_t t = 0; t < targets.size() && t < vehicle.parts.size(); ++t)
      range.armour[t] = std::holds_alternative<sim::Part::Hull>(vehicle.parts[t].value) ||
                        std::holds_alternative<sim::Part::MountArmour>(vehicle.parts[t].value);
    holes = range.wounds;
  }
  config.seed = range.seed;
  config.max_range = 150.0;
  config.max_projectiles = 20000;
  config.min_speed = 40.0;
  config.min_energy = 30.0;
  config.firepower = 1.0;
  config.max_generation = 4;

  const sim::Shell shell = fired_shell(range);
  sim::ShotResult result = sim::ballistics::fire_from(targets, holes, {}, shell, muzzle, direction, config);
  ++tutorial.shots_fired;  // wraps past the largest count

  if (range.keep_damage) {
    for (const sim::Hole& h : result.holes) {
      if (h.projectile != 0 || h.diameter < 0.015) continue;
      const double length = std::hypot(h.exit.x - h.entry.x, h.exit.y - h.entry.y);
      if (std::numbers::pi * h.diameter * h.diameter / 4.0 * length < 2e-5) continue;
      sim::Vec2 exit = h.exit;
      if (!h.through && length > 0.0) exit = exit - (h.exit - h.entry) * (std::min(h.diameter / 2, length) / length);
      if (h.target < range.wounds.size()) range.wounds[h.target].push_back({h.entry, exit, h.diameter / 2});
    }
    for (const sim::Crater& c : result.craters)
      if (c.target < range.wounds.size()) range.wounds[c.target].push_back({c.center, c.center, c.radius});
  }

  // The shot's record, each line said with the materials of the body its
  // event met (a wheel's rubber, an engine's machinery), then in the words
  // of the parts struck.
  std::vector<sim::Pose> poses;
  poses.reserve(targets.size());
  for (const sim::Target& t : targets) poses.push_back(t.pose);
  range::Shot shot(round.name, result, std::move(poses), vehicle.hull.table.materials, range.seed);
  const auto part_of = [&](const sim::Event& e) -> const sim::Part* {
    return e.target && *e.target < vehicle.parts.size() ? &vehicle.parts[*e.target] : nullptr;
  };
  for (std::size_t i = 0; i < shot.lines.size() && i < result.events.size(); ++i)
    if (const sim::Event& e = result.events[i]; e.target && *e.target < targets.size())
      shot.lines[i].text = e.describe(targets[*e.target].hull->table.materials);
  for (const sim::Event& e : result.events) {
    const sim::Part* p = e.projectile == 0 ? part_of(e) : nullptr;
    if (p && std::ranges::find(shot.hits, *p) == shot.hits.end()) shot.hits.push_back(*p);
  }

  // Kept, with a new seed for the next one.
  if (!range.keep_shots) range.shots.clear();
  range.shots.push_back(std::move(shot));
  range::Shot& kept = range.shots.back();
  if (range.new_seed) {
    std::uint64_t z = range.seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    range.seed = (z ^ (z >> 31)) & 0xFFFFFFFFull;
  }
  range.playing = kept.duration > 0.0 && range.replay;
  range.time = range.playing ? 0.0 : kept.duration;

  // What the hit starts plays out in the after-hit world.
  if (!range.keep_damage || !aftermath.world) {
    aftermath.reset();
    auto world = sim::World::make(60.0, kept.seed);
    aftermath.world = std::make_unique<sim::World>(world ? std::move(*world) : sim::World{});
    aftermath.world->add_unit(sim::Unit("Target", 0, sim::Brain{sim::Brain::Dummy{}}, vehicle, sim::Pose{}));
  }
  sim::World& world = *aftermath.world;
  sim::Unit& unit = world.units.front();
  for (std::size_t i = 0; i < unit.mounts.size() && i < angles.size(); ++i) unit.mounts[i] = {angles[i], 0.0};
  std::vector<double> before = aftermath::crew_health(unit);
  std::vector<sim::Owner> owners;
  owners.reserve(targets.size());
  for (std::size_t t = 0; t < targets.size(); ++t)
    owners.push_back(sim::Owner{sim::Owner::Unit{0, t < vehicle.parts.size() ? vehicle.parts[t] : sim::Part{}}});
  // The shot's report is drawn up as a hit in battle is: the design as it
  // stood before the damage, then what the damage and the crew's harm did.
  const std::size_t on_range[] = {0};
  sim::hit_report::Draft draft = sim::hit_report::draft_of(world.units, kept.result, targets, owners, on_range);
  world.apply_damage(kept.result, owners);
  note_casualties(aftermath, before, kept.result.segments);
  aftermath.quiet_since.reset();
  aftermath.take_log();
  for (std::size_t d = 0; d < unit.doors.size() && d < range.doors.size(); ++d) {
    sim::DoorState& door = unit.doors[d];
    const bool open = range.doors[d];
    door.open = open ? 1.0 : 0.0;
    door.opening = open;
    door.mode = open ? sim::DoorMode::KeepOpen : sim::DoorMode::Auto;
  }
  before = aftermath::crew_health(unit);
  const std::vector<sim::crew::Burst> bursts = sim::crew::shot_bursts(kept.result.events, fired_shell(range));
  world.harm_crew(kept.result.segments, bursts, kept.seed);
  note_casualties(aftermath, before, kept.result.segments);
  aftermath.take_log();
  kept.report = report_of(std::move(draft), world, kept.result, owners, fired_shell(range));
  say_stops(kept, targets, vehicle);

  // The status line: what the shell met, the parts it hit, and the newest
  // word of the after-hit world.
  status = kept.summary();
  if (!kept.hits.empty()) {
    std::string names;
    for (const sim::Part& p : kept.hits) names += (names.empty() ? "" : ", ") + range::part_name(vehicle, p);
    status += fmt::format(" - hit: {}", names);
  }
  for (auto it = aftermath.log.rbegin(); it != aftermath.log.rend(); ++it)
    if (it->time >= world.time - 1e-9) {
      status = fmt::format("{} - {}", status, it->text);
      break;
    }
}

}  // namespace client::app
