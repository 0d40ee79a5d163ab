/*
 * Runs a drive from its making to its end and answers whose view of the world it shows. Frame time
 * enters through advance, which turns it into whole ticks; the scripts and scenes call tick
 * directly. A tick turns the held inputs into rounded controls, passes them to the recording or
 * straight to the player's unit, steps the world and then updates the blocked and mending
 * readings. Operations take a separate path through act, which records them once they have been
 * applied. The viewer decides which unit is shown and whether this drive may step or change its
 * world, and nearly everything here relies on the world pointer being set.
 */
#include "client/drive/drive_state.hpp"

#include <cmath>
#include <cstdio>
#include <utility>

#include "client/drawings/moving_off.hpp"
#include "client/editor/compiled.hpp"
#include "client/range/hit_preview.hpp"
#include "client/recordings/drive_tape.hpp"
#include "net/ops/ops.hpp"
#include "sim/compiler/compiler.hpp"
#include "sim/core/maths.hpp"
#include "sim/world/world.hpp"
#include "sim/core/angles.hpp"

namespace client {

namespace {

// A control value within -1..1 in thousandths, halves away from zero.
double quantised(double v) {
  // Clamping comes before rounding, so 1.7 becomes 1.0 while 0.12345 becomes 0.123.
  const double c = v < -1.0 ? -1.0 : v > 1.0 ? 1.0 : v;
  return std::round(c * 1000.0) / 1000.0;
}

// The aim point to the millimetre; none when it is not finite or 100 km or
// more from the origin on either axis.
std::optional<sim::Vec2> quantised_aim(const std::optional<sim::Vec2>& aim) {
  if (!aim || !std::isfinite(aim->x) || !std::isfinite(aim->y)) return std::nullopt;
  if (!(std::fabs(aim->x) < 100000.0) || !(std::fabs(aim->y) < 100000.0)) return std::nullopt;
  // Rounds to three decimals, so 12.34567 becomes 12.346.
  return sim::Vec2{std::round(aim->x * 1000.0) / 1000.0, std::round(aim->y * 1000.0) / 1000.0};
}

// The lowest index wins when several units have a player's brain, so the controls of a tick go to
// that one unit.
std::optional<std::size_t> first_player(const sim::World& world) {
  for (std::size_t i = 0; i < world.units.size(); ++i)
    if (world.units[i].brain.is<sim::Brain::Player>()) return i;
  return std::nullopt;
}

// The round the main guns would be switched to: the kind after the first
// main gun's selected one among its choices, wrapping round; none without a
// main gun or a kind to choose.
std::optional<std::string> next_round(const sim::Unit& u) {
  const auto& guns = u.vehicle.guns;
  for (std::size_t g = 0; g < guns.size(); ++g) {
    if (!guns[g].main) continue;
    const std::vector<sim::Shell> choices = u.shell_choices(g);
    // The first main gun decides alone: if it has no choices or no entry in shells, later main
    // guns are not tried.
    if (choices.empty() || g >= u.shells.size()) return std::nullopt;
    std::size_t next = 0;
    if (const auto& chosen = u.shells[g])
      for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].name == chosen->name) {
          // Of three choices, the one at index 2 leads to (2 + 1) % 3 = 0. With nothing selected,
          // or a selection that is no longer among the choices, next stays 0 and the first choice
          // is named.
          next = (i + 1) % choices.size();
          break;
        }
    return choices[next].name;
  }
  return std::nullopt;
}

}  // namespace

// ---- Making and dropping ----------------------------------------------------------------

DriveState::DriveState() : preview(std::make_unique<hit_preview::HitPreview>()) {}
// Defaulted here because the header only declares the types behind the unique pointers. The move
// leaves the source without a tape, so its destructor ends no recording.
DriveState::DriveState(DriveState&&) noexcept = default;

DriveState& DriveState::operator=(DriveState&& o) noexcept {
  if (this == &o) return *this;
  // Must come before the members are replaced: finishing the old recording reads the old world,
  // which the moves below destroy.
  end_tape("left the drive");
  aim = o.aim;
  forward = o.forward;
  back = o.back;
  left = o.left;
  right = o.right;
  fire = o.fire;
  fire_secondary = o.fire_secondary;
  camera_unit = o.camera_unit;
  vehicle = std::move(o.vehicle);
  tape = std::move(o.tape);
  world = std::move(o.world);
  art = std::move(o.art);
  bots = std::move(o.bots);
  viewer = o.viewer;
  seed = o.seed;
  accumulator = o.accumulator;
  paused = o.paused;
  preview = std::move(o.preview);
  return *this;
}

// The members still exist while this body runs, so the recording can be finished against its
// world.
DriveState::~DriveState() { end_tape("left the drive"); }

// Time is measured on the world's clock, so asking several times at one world time does not
// shorten the wait. A way first seen at 10.0 and found unchanged since is returned from 11.0 on.
std::optional<moving_off::Blocked> DriveState::blocked() const {
  const std::size_t unit = shown_unit();
  const double now = world->time;
  const std::optional<moving_off::Blocked> way = moving_off::blocked(*world, unit);
  // A new unit, another way, time run back (a replay sought) or a frame
  // that found it free starts the count again.
  if (!way || !pressing_ || pressing_->unit != unit || pressing_->way != *way || now < pressing_->seen)
    pressing_ = way ? std::optional<Pressing>(Pressing{unit, *way, now, now}) : std::nullopt;
  else
    pressing_->seen = now;
  if (pressing_ && now - pressing_->since >= blocked_after_s) return pressing_->way;
  return std::nullopt;
}

// Does nothing without a tape, so it may be called repeatedly. The world has to be the one
// recorded, hence the calls before it is replaced or destroyed.
void DriveState::end_tape(std::string_view reason) noexcept {
  if (!tape) return;
  if (world) tape->finish(*world, reason);
  tape.reset();
}

// Keeps art[i] matched to units[i]. It has to run again whenever the world is replaced.
void DriveState::build_art() {
  art.clear();
  art.reserve(world->units.size());
  for (const sim::Unit& u : world->units) art.push_back(UnitArt::of(u.vehicle));
}

DriveState DriveState::test_drive(sim::Vehicle driven, std::optional<TapeSetup> recording) {
  DriveState d;
  d.vehicle = std::make_shared<const sim::Vehicle>(std::move(driven));
  d.seed = test_seed;
  // The world is built from the stored vehicle, which restart uses again with the same seed, and
  // it has to exist before the recording starts from it.
  d.world = std::make_unique<sim::World>(sim::World::proving_ground(*d.vehicle, d.seed));
  d.build_art();
  if (recording) {
    auto tape = DriveTape::start(recording->dir, recording->retention, std::move(recording->design_name),
                                 std::move(recording->design_json), *d.world);
    if (tape) d.tape = std::make_unique<DriveTape>(std::move(*tape));
    else std::fprintf(stderr, "%s\n", tape.error().c_str());
  }
  return d;
}

DriveState DriveState::remote(sim::World w, std::size_t unit) {
  DriveState d;
  d.vehicle = std::make_shared<const sim::Vehicle>(sim::compiler::empty_vehicle());
  // The seed is read before w is moved from on the next line.
  d.seed = w.seed;
  d.world = std::make_unique<sim::World>(std::move(w));
  d.build_art();
  // A followed view is not an own drive, so advance, act and restart all turn it away.
  d.viewer = Viewer{Viewer::Follow{unit}};
  return d;
}

// ---- Who is shown --------------------------------------------------------------------------

std::size_t shown_unit(const Viewer& viewer, const sim::World& world) {
  // The index of a followed unit is returned unchecked, and Own falls back to 0 even in an empty
  // world, so callers compare it with the number of units before using it.
  return std::visit(
      [&](const auto& v) -> std::size_t {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, Viewer::Own>) return first_player(world).value_or(0);
        else return v.unit;
      },
      viewer.value);
}

std::uint8_t own_side(const Viewer& viewer, const sim::World& world) {
  if (const auto* t = std::get_if<Viewer::Team>(&viewer.value); t && t->team) return *t->team;
  const std::size_t i = shown_unit(viewer, world);
  return i < world.units.size() ? world.units[i].team : std::uint8_t{0};
}

std::size_t DriveState::shown_unit() const { return client::shown_unit(viewer, *world); }

std::optional<std::size_t> DriveState::ordered_unit() const {
  if (!viewer.own()) return shown_unit();
  // Unlike shown_unit there is no fallback to unit 0, so orders do not land on a unit without a
  // player's brain.
  return first_player(*world);
}

const sim::Unit* DriveState::shown() const {
  const std::size_t i = shown_unit();
  return i < world->units.size() ? &world->units[i] : nullptr;
}

std::optional<std::uint8_t> DriveState::viewing_team() const {
  // An empty result means sight without limits, which is not the same as team 0, the fallback when
  // no unit is shown.
  if (const auto* t = std::get_if<Viewer::Team>(&viewer.value)) return t->team;
  const sim::Unit* u = shown();
  return u ? u->team : std::uint8_t{0};
}

DriveState::Known DriveState::known(std::size_t unit) const {
  if (unit >= world->units.size()) return Known::Nothing;
  const std::optional<std::uint8_t> team = viewing_team();
  // Without fog every side sees everything.
  if (!team || !world->vision || world->units[unit].team == *team) return Known::Whole;
  // Reached only under fog and for another side's unit: team 1 looking at a unit of team 2 gets
  // Outside while it sees it, otherwise Nothing.
  return world->sees(*team, unit) ? Known::Outside : Known::Nothing;
}

bool DriveState::kept_in_sight(std::size_t unit) const {
  if (unit >= world->units.size() || world->units[unit].cleared || !sees(unit)) return false;
  // Tested before the knocked-out check, so the shown unit stays in sight after it is knocked out,
  // though not once it is cleared.
  if (unit == shown_unit()) return true;
  const sim::Unit& u = world->units[unit];
  if (u.is_knocked_out()) return false;
  const std::optional<std::uint8_t> team = viewing_team();
  return !team || u.team != *team;
}

std::uint8_t DriveState::own_side() const { return client::own_side(viewer, *world); }

turret_modes::DriveView DriveState::turret_view() const {
  turret_modes::DriveView v;
  v.units = world->units;
  if (const auto* f = std::get_if<Viewer::Follow>(&viewer.value)) {
    v.kind = turret_modes::ViewKind::Match;
    v.fixed_unit = f->unit;
  } else if (const auto* t = std::get_if<Viewer::Team>(&viewer.value)) {
    v.kind = turret_modes::ViewKind::Replay;
    v.fixed_unit = t->unit;
  }
  return v;
}

// ---- Stepping ------------------------------------------------------------------------------

int DriveState::advance(double dt) {
  if (paused || !viewer.own()) return 0;
  // A NaN or infinity added to the accumulator would stay there and spoil later frames.
  if (!std::isfinite(dt)) return 0;
  accumulator += dt > 0.0 ? dt : 0.0;
  // The small tolerance counts a tick that rounding left just short, such as 2.9999999999, as 3
  // instead of delaying it by a frame.
  double whole = std::floor(accumulator / tick_s + 1e-9);
  if (!(whole > 0.0)) whole = 0.0;
  int n = 0;
  // A frame of 0.25 s holds 15 ticks: six run and the remainder is dropped, so a slow frame does
  // not pile up work for the next.
  if (whole > max_ticks_per_frame) {
    n = max_ticks_per_frame;
    accumulator = 0.0;
  } else {
    n = static_cast<int>(whole);
    // The unused part carries over: 0.04 s runs two ticks and keeps about 0.0067 s. The tolerance
    // above can push the difference just below zero, hence the lower bound.
    accumulator = std::max(accumulator + n * -tick_s, 0.0);
  }
  for (int i = 0; i < n; ++i) tick();
  return n;
}

// Checks neither paused nor the viewer; advance does that, while scripts and scenes step
// regardless.
void DriveState::tick() {
  if (const auto player = first_player(*world)) {
    sim::Controls c;
    // Opposite keys held together cancel to 0. Forward and left are the positive directions.
    c.throttle = quantised((forward ? 1.0 : 0.0) - (back ? 1.0 : 0.0));
    c.steer = quantised((left ? 1.0 : 0.0) - (right ? 1.0 : 0.0));
    c.aim = quantised_aim(aim);
    c.fire = fire;
    c.fire_secondary = fire_secondary;
    if (tape) tape->controls(*world, *player, c);
    else world->units[*player].controls = c;
  }
  world->step();
  if (tape && world->tick % 60 == 0) tape->check(*world);
  // The drive's own steps keep the count of a drive held against a block,
  // whether a frame asks in between or not.
  (void)blocked();
  // And the mending's pace, four times a second of the world's time.
  if (world->tick % 15 == 0) (void)mend_report();
}

sim::Result<void> DriveState::act(const net::Op& op) {
  if (!viewer.own()) return std::unexpected("not a world played here");
  if (!tape) return net::ops::apply(*world, {}, op);
  // The same copy is applied and then recorded. A refused operation returns before it reaches the
  // tape, so a replay does not meet it.
  const net::Op copy = op;
  auto applied = net::ops::apply(*world, {}, copy);
  if (!applied) return applied;
  tape->applied(*world, copy);
  return {};
}

std::optional<std::string> DriveState::cycle_shell() {
  const std::size_t unit = viewer.own() ? first_player(*world).value_or(0) : shown_unit();
  if (unit >= world->units.size()) return std::nullopt;
  // The name is worked out before the switch, since afterwards it would count on from the new
  // round. The operation carries just the unit, so next_round has to follow the same order as the
  // operation does.
  auto name = next_round(world->units[unit]);
  if (!name) return std::nullopt;
  if (!act(net::Op{net::Op::CycleShell{unit}})) return std::nullopt;
  return name;
}

void DriveState::restart() {
  if (!viewer.own()) return;
  // The fresh world is built beside the old one, because finishing the old recording needs the old
  // world and starting the next needs the new one. Only then is the pointer replaced.
  auto fresh = std::make_unique<sim::World>(sim::World::proving_ground(*vehicle, seed));
  if (tape) {
    tape->finish(*world, "restarted");
    auto next = DriveTape::start(tape->dir(), tape->retention(), tape->design_name(), tape->design_json(), *fresh);
    // Without a new recording the finished one stays, and writes nothing more.
    if (next) tape = std::make_unique<DriveTape>(std::move(*next));
  }
  world = std::move(fresh);
  build_art();
  accumulator = 0.0;
  paused = false;
  camera_unit.reset();
  *preview = hit_preview::HitPreview{};
}

sim::Vec2 DriveState::camera_focus() const {
  std::size_t i = shown_unit();
  // An index past the units is ignored in favour of the shown unit; with no such unit either, the
  // focus is the origin.
  if (camera_unit && *camera_unit < world->units.size()) i = *camera_unit;
  if (i >= world->units.size()) return {};
  return world->units[i].com();
}

// Player units and brains of other kinds are left alone. The former gunners can afterwards be
// found as dummies by the scenes and by run_script.
void DriveState::quieten() {
  for (sim::Unit& u : world->units)
    if (u.brain.is<sim::Brain::Gunner>()) u.brain = sim::Brain{sim::Brain::Dummy{}};
}

// ---- Scripted driving -------------------------------------------------------------------

void DriveState::scripted_tick(std::size_t target) {
  const sim::Vec2 t = target < world->units.size() ? world->units[target].com() : sim::Vec2{};
  bool lined_up = false;
  if (const sim::Unit* shooter = shown()) {
    // The target is brought into the vehicle's own frame, because pivots and mount angles are
    // compared there.
    const sim::Vec2 local = shooter->pose.to_local(t);
    for (std::size_t m = 0; m < shooter->vehicle.mounts.size() && m < shooter->mounts.size(); ++m) {
      const sim::CompiledMount& mount = shooter->vehicle.mounts[m];
      if (mount.guns.empty()) continue;
      const sim::Vec2 d = local - mount.pivot;
      const double bearing = sim::maths::atan2(d.y, d.x);
      // Wraps the difference so that directions on both sides of the half turn compare as close.
      // Bearing 3.13 and angle -3.14 differ by 6.27; adding pi and wrapping gives 3.128, which is
      // 0.013 from pi and so within the limit.
      double off = std::fmod(bearing - shooter->mounts[m].angle + sim::two_pi / 2.0, sim::two_pi);
      // fmod keeps the sign of its first argument, so a negative remainder is moved up by a full
      // turn.
      if (off < 0.0) off += sim::two_pi;
      if (std::fabs(off - sim::two_pi / 2.0) < 0.02) {
        lined_up = true;
        break;
      }
    }
  }
  aim = t;
  forward = true;
  back = left = right = false;
  // One armed mount within 0.02 rad, a little over one degree, is enough to press both triggers.
  // The angles are those from before this step.
  fire = fire_secondary = lined_up;
  tick();
}

void DriveState::run_script(double dt) {
  std::optional<std::size_t> target;
  for (std::size_t i = 0; i < world->units.size(); ++i)
    if (world->units[i].brain.is<sim::Brain::Dummy>()) {
      target = i;
      break;
    }
  if (!target) return;
  // Rounds to whole ticks, so 0.5 s runs 30. The target is chosen once, before the first of them.
  const double n = std::round(dt / tick_s);
  for (double k = 0; k < n; ++k) scripted_tick(*target);
  // Read again after the steps, as the target may have moved. The script ends with forward held
  // and the triggers released.
  aim = world->units[*target].com();
  forward = true;
  back = left = right = false;
  fire = fire_secondary = false;
}

}  // namespace client
