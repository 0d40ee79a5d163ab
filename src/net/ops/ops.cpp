/*
 * Carries out operation records on a running battle and gives them their JSON and text forms. An
 * operation enters through `ops::apply`, which first turns away non-finite numbers, then visits
 * the variant: spawns, log lines and setups act on the world itself, while the other kinds first
 * look up their unit by index and then change that unit. Refusals come back as sentences in the
 * result. Order matters between operations: a setup stores the scrap rule that later spawns read,
 * and a spawn must precede the operations that name its unit.
 */
#include "net/ops/ops.hpp"

#include <fmt/format.h>

#include "net/admission/admission.hpp"
#include "sim/core/json.hpp"
#include "sim/core/json_scan.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/world/world.hpp"

TAVROSEL_JSON_DEFINE(net::Op);

namespace net {

// Only a leading stored name is swapped, so the same word inside a field's value stays: a text
// starting with `cycle_shell` starts with `CycleShell` afterwards.
std::string Op::debug_text() const {
  // The text form names a variant by its stored name; messages show the
  // operation's own.
  std::string text = sim::json::to_text(*this);
  std::visit(
      [&](const auto& o) {
        using T = std::decay_t<decltype(o)>;
        if (text.starts_with(T::type_name)) text.replace(0, T::type_name.size(), T::text_name);
      },
      value);
  return text;
}

namespace game {

// The first main gun decides the round for all main guns: its choices and its present shell give
// the next one, which is then offered to each main gun.
std::optional<std::string> cycle_shell(sim::Unit& u) {
  const auto& guns = u.vehicle.guns;
  std::size_t first = guns.size();
  for (std::size_t g = 0; g < guns.size(); ++g)
    if (guns[g].main) {
      first = g;
      break;
    }
  // `guns.size()` marks that no main gun was found.
  if (first == guns.size()) return std::nullopt;
  // A local list, so `round` below stays valid while `select_shell` changes the unit.
  const std::vector<sim::Shell> choices = u.shell_choices(first);
  if (choices.empty() || first >= u.shells.size()) return std::nullopt;

  // Index 0 also serves a gun with no chosen shell, or one whose shell is no longer among the
  // choices.
  std::size_t next = 0;
  if (const auto& chosen = u.shells[first]) {
    for (std::size_t i = 0; i < choices.size(); ++i)
      if (choices[i].name == chosen->name) {
        // Wraps at the end: with three choices and the last chosen, (2 + 1) % 3 gives 0. With a
        // single choice the same round is offered again.
        next = (i + 1) % choices.size();
        break;
      }
  }
  const sim::Shell& round = choices[next];
  // Every main gun is offered the round; the operation stands when any took
  // it, so that what is recorded is what changed the world.
  bool taken = false;
  for (std::size_t g = 0; g < guns.size(); ++g)
    if (guns[g].main && u.select_shell(g, round)) taken = true;
  if (!taken) return std::nullopt;
  return round.name;
}

}  // namespace game

// An empty optional leaves the pointer null, which is how the box represents no scenario.
ScenarioBox::ScenarioBox(std::optional<sim::Scenario> scenario) {
  if (scenario) scenario_ = std::make_shared<const sim::Scenario>(std::move(*scenario));
}

ScenarioBox::ScenarioBox(sim::Scenario scenario)
    : scenario_(std::make_shared<const sim::Scenario>(std::move(scenario))) {}

std::optional<sim::Scenario> ScenarioBox::get() const {
  if (!scenario_) return std::nullopt;
  return *scenario_;
}

void ScenarioBox::write_json(sim::json::Writer& w) const {
  if (!scenario_) {
    w.none();
    return;
  }
  w.some();
  sim::json::write_value(w, *scenario_);
  w.end_some();
}

// `out` is assigned only after the whole value was read, so a failed read leaves it as it was.
sim::json::Status ScenarioBox::read_json(sim::json::Source& s, ScenarioBox& out) {
  std::optional<sim::Scenario> scenario;
  if (auto st = sim::json::read_value(s, scenario); !st) return st;
  out = ScenarioBox(std::move(scenario));
  return {};
}

bool ScenarioBox::operator==(const ScenarioBox& o) const {
  // Covers two empty boxes and copies that share one scenario, without comparing contents. Boxes
  // read separately fall through to the comparison by value.
  if (scenario_ == o.scenario_) return true;
  return scenario_ && o.scenario_ && *scenario_ == *o.scenario_;
}

namespace ops {

namespace {

using sim::World;

sim::Result<void> wreck(sim::Unit& u) {
  // The dummy brain replaces whatever drove the unit, and the controls are cleared too, so no last
  // input stays set.
  u.brain = sim::Brain{sim::Brain::Dummy{}};
  u.controls = sim::Controls{};
  u.crew = 0;
  u.scrap = 0.0;
  for (double& kg : u.stores.scrap) kg = 0.0;
  for (sim::Component& e : u.engines) {
    e.health = 0.0;
    e.broken = true;
  }
  return {};
}

sim::Result<void> mount_mode(sim::Unit& u, const Op::MountMode& op) {
  const auto& mounts = u.vehicle.mounts;
  if (op.mount >= mounts.size()) return std::unexpected("there is no such mount");
  if (mounts[op.mount].guns.empty()) return std::unexpected(fmt::format("'{}' has no gun", mounts[op.mount].name));
  const sim::MountMode current =
      u.auto_ && op.mount < u.auto_->modes.size() ? u.auto_->modes[op.mount] : sim::MountMode::Player;
  // Setting the mode a mount already has succeeds without touching its gunner or creating `auto_`;
  // a unit without `auto_` counts as all `Player`.
  if (current == op.mode) return {};
  if (!u.auto_) {
    const std::vector<sim::MountMode> modes(mounts.size(), sim::MountMode::Player);
    u.auto_ = sim::AutoTurrets::with_modes(modes);
  }
  // Both lists may be shorter than the mounts, so they are grown before being indexed by
  // `op.mount`.
  if (u.auto_->modes.size() < mounts.size()) u.auto_->modes.resize(mounts.size(), sim::MountMode::Player);
  if (u.auto_->gunners.size() < mounts.size()) u.auto_->gunners.resize(mounts.size());
  u.auto_->modes[op.mount] = op.mode;
  // A change of mode starts with a fresh gunner, so nothing from the earlier mode carries over.
  u.auto_->gunners[op.mount] = sim::AutoGunner{};
  return {};
}

sim::Result<void> upgrade(sim::Unit& u, const sim::Upgrades& given) {
  // Engine power is multiplied in place below, so a second improvement would compound with the
  // first.
  if (!u.upgrades.is_none()) return std::unexpected("this vehicle is already improved");
  // Levels above the maximum are lowered rather than refused.
  auto cap = [](std::uint8_t v, std::uint8_t most) { return v > most ? most : v; };
  sim::Upgrades l = given;
  l.sturdy = cap(l.sturdy, 3);
  l.tuning = cap(l.tuning, 3);
  l.tnt = cap(l.tnt, 2);
  l.armour = cap(l.armour, 2);
  l.hardy = cap(l.hardy, 3);
  l.medicine = cap(l.medicine, 1);
  l.drill = cap(l.drill, 2);
  l.mechanics = cap(l.mechanics, 2);
  if (l.tuning > 0) {
    // A tuning of 5 is capped to 3, giving 3 * 0.1 + 1.0 = 1.3: an engine of power 100 gets 130.
    const double factor = l.tuning * 0.1 + 1.0;
    for (sim::Engine& e : u.vehicle.engines) e.power *= factor;
  }
  u.upgrades = l;
  return {};
}

// Both indices are checked before anything is built. With three units, index 3 appends, index 1
// replaces and 4 is refused, so the list never gets gaps.
sim::Result<void> spawn(World& world, std::span<const Design> designs, const Op::Spawn& op) {
  if (op.design >= designs.size()) return std::unexpected(fmt::format("there is no design {}", op.design));
  if (op.unit > world.units.size())
    return std::unexpected(fmt::format("unit {} is past the end ({} units)", op.unit, world.units.size()));
  sim::Unit unit(op.name, op.team, op.brain, designs[op.design].vehicle, op.pose);
  // Read at the moment of spawning: units already present are not adjusted when a setup changes
  // this flag.
  if (world.no_free_scrap) {
    unit.scrap = 0.0;
    unit.stores.scrap_limited = true;
  }
  if (op.unit == world.units.size()) world.add_unit(std::move(unit));
  else world.units[op.unit] = std::move(unit);
  return {};
}

}  // namespace

sim::Result<void> apply(World& world, std::span<const Design> designs, const Op& op) {
  // Such a number would be written as null and could not be read back: the
  // recording would no longer replay. Every tick applies an operation per
  // player and almost none holds one, so its path is found only then.
  if (!sim::json::all_finite(op))
    if (const sim::json::Scan scan = sim::json::scan(op); scan.non_finite)
      return std::unexpected(fmt::format("the operation holds {}, which is not a finite number", *scan.non_finite));

  const auto unit_of = [&](std::uint64_t i) -> sim::Result<sim::Unit*> {
    if (i >= world.units.size())
      return std::unexpected(fmt::format("there is no unit {} (there are {})", i, world.units.size()));
    // Points into the world's unit list, so it must not be kept beyond this operation: a later
    // spawn may move or replace the unit.
    return &world.units[i];
  };

  return std::visit(
      [&](const auto& o) -> sim::Result<void> {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, Op::Spawn>) {
          return spawn(world, designs, o);
        } else if constexpr (std::is_same_v<T, Op::Log>) {
          world.log.push_back(sim::LogEntry{world.time, o.text});
          return {};
        } else if constexpr (std::is_same_v<T, Op::Setup>) {
          // A setup replaces all three settings: leaving out the fog switches vision off, and an
          // empty box removes the scenario.
          if (o.fog) world.enable_fog(*o.fog);
          else world.vision.reset();
          world.scenario = o.scenario.get();
          world.no_free_scrap = o.budgeted;
          return {};
        } else {
          auto found = unit_of(o.unit);
          if (!found) return std::unexpected(std::move(found.error()));
          sim::Unit& u = **found;
          if constexpr (std::is_same_v<T, Op::Controls>) {
            u.controls = o.controls;
            return {};
          } else if constexpr (std::is_same_v<T, Op::Brain>) {
            u.brain = o.brain;
            return {};
          } else if constexpr (std::is_same_v<T, Op::CycleShell>) {
            if (!game::cycle_shell(u)) return std::unexpected("no other shell fits your main guns");
            return {};
          } else if constexpr (std::is_same_v<T, Op::SelectShell>) {
            // Checked before the gun index is used to ask for its choices.
            if (o.gun >= u.vehicle.guns.size()) return std::unexpected("there is no such gun");
            // The rounds the player may cycle to are the ones that may be
            // chosen by name.
            for (const sim::Shell& s : u.shell_choices(o.gun))
              if (s.name == o.shell) return u.select_shell(o.gun, s);
            return std::unexpected(fmt::format("that gun cannot fire '{}'", o.shell));
          } else if constexpr (std::is_same_v<T, Op::Wreck>) {
            return wreck(u);
          } else if constexpr (std::is_same_v<T, Op::CrewPriorities>) {
            // The list is converted first and stored only on success, so a refused order keeps the
            // earlier priorities.
            auto p = sim::CrewPriorities::from_list(o.order);
            if (!p) return std::unexpected(std::move(p.error()));
            u.crew_priorities = *p;
            return {};
          } else if constexpr (std::is_same_v<T, Op::MountMode>) {
            return mount_mode(u, o);
          } else if constexpr (std::is_same_v<T, Op::HoldFire>) {
            u.set_hold_fire(o.hold);
            return {};
          } else {
            // A new kind of operation without a branch above stops the build here instead of being
            // treated as an upgrade.
            static_assert(std::is_same_v<T, Op::Upgrade>);
            return upgrade(u, o.upgrades);
          }
        }
      },
      op.value);
}

}  // namespace ops
}  // namespace net
