/*
 * Records one test drive through a net::replay::Recorder. start writes the opening records,
 * controls and applied add operations at the world's current tick, check adds checksums, and
 * finish closes the file and prunes the folder. The methods share the recorder, the last controls
 * of each unit and the tick of the last checksum, which together keep repeats out of the file.
 * After a write error the operations still reach the world.
 */
#include "client/recordings/drive_tape.hpp"

#include <cstdio>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "client/editor/journal.hpp"
#include "client/recordings/auto_replay.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/records.hpp"
#include "sim/world/world.hpp"

namespace client {

namespace {

constexpr std::string_view map_name = "proving ground";
constexpr std::string_view server_name = "Test drive";

std::vector<net::replay::PlayerEntry> players_of(const sim::World& world) {
  std::vector<net::replay::PlayerEntry> out;
  out.reserve(world.units.size());
  for (std::size_t i = 0; i < world.units.size(); ++i) {
    const sim::Unit& u = world.units[i];
    // Entries are numbered from 1, so unit 0 is player 1; the last field is true for a unit whose
    // brain is not the player's.
    out.push_back({static_cast<std::uint32_t>(i + 1), u.name, u.team, !u.brain.is<sim::Brain::Player>()});
  }
  return out;
}

}  // namespace

net::MatchSettings drive_settings() {
  net::MatchSettings s;
  s.map = std::string(map_name);
  s.mode = net::Mode::Sandbox;
  s.time_limit_s = 0;
  s.score_limit = 0;
  s.bots = 0;
  s.bot_skill = sim::AiSkill::Normal;
  s.bot_split.reset();
  s.bot_vehicles = net::BotVehicles::Stock;
  s.fog = false;
  s.waves = 0;
  s.difficulty = sim::Difficulty::Normal;
  s.lives = 3;
  s.attackers = 0;
  s.dummies = 0;
  return s;
}

sim::Result<DriveTape> DriveTape::start(const std::filesystem::path& dir, const remembered::Retention& retention,
                                        std::string design_name, std::string design_json, const sim::World& world) {
  auto recorder = net::replay::Recorder::create(dir, map_name, std::string(server_name));
  if (!recorder)
    return std::unexpected(fmt::format("cannot record the drive in {}: {}", dir.string(), recorder.error().message));
  DriveTape tape(std::move(*recorder));
  tape.recorder_.header(map_name, world.seed, drive_settings(), players_of(world));
  tape.recorder_.design(world.tick, 0, design_name, design_json);
  // An empty slot makes a unit's first controls count as new. A unit beyond these slots is never
  // skipped as unchanged.
  tape.last_controls_.assign(world.units.size(), std::nullopt);
  tape.check(world);
  tape.dir_ = dir;
  // The strings are moved only now, since the recorder needed them above.
  tape.design_name_ = std::move(design_name);
  tape.design_json_ = std::move(design_json);
  tape.retention_ = retention;
  tape.start_tick_ = world.tick;
  tape.journal_position_ = journal::position();
  return tape;
}

void DriveTape::controls(sim::World& world, std::size_t unit, const sim::Controls& controls) {
  // The world is compared too: if something else has changed the unit's controls since, the same
  // input must be applied again.
  if (unit < last_controls_.size() && last_controls_[unit] && *last_controls_[unit] == controls &&
      unit < world.units.size() && world.units[unit].controls == controls)
    return;
  const net::Op op{net::Op::Controls{unit, controls}};
  // Applied before it is remembered or recorded, so a refused operation stays out of the file and
  // the next call tries it again.
  if (!net::ops::apply(world, {}, op)) return;
  if (unit < last_controls_.size()) last_controls_[unit] = controls;
  if (recorder_.recording()) recorder_.op(world.tick, op);
  tell_error();
}

void DriveTape::applied(const sim::World& world, const net::Op& op) {
  // Without this, the same controls arriving next through `controls` would be recorded a second
  // time.
  if (const auto* c = op.get<net::Op::Controls>(); c && c->unit < last_controls_.size())
    last_controls_[c->unit] = c->controls;
  if (recorder_.recording()) recorder_.op(world.tick, op);
  tell_error();
}

void DriveTape::check(const sim::World& world) {
  // The optional starts empty, so a drive that begins at tick 0 still gets its first checksum.
  if (last_check_ == world.tick) return;
  last_check_ = world.tick;
  recorder_.check(world);
  tell_error();
}

void DriveTape::tell_error() {
  if (told_ || !recorder_.error()) return;
  told_ = true;
  std::fprintf(stderr, "%s\n", recorder_.error()->c_str());
}

sim::Result<void> DriveTape::flush() {
  if (!recorder_.recording()) return {};
  recorder_.flush();
  tell_error();
  // It was recording on entry, so a stop here comes from this flush.
  if (!recorder_.recording()) return std::unexpected(recorder_.error().value_or("recording stopped"));
  return {};
}

bool DriveTape::long_enough(const sim::World& world) const {
  // Guards the unsigned subtraction against a tick before the start. From tick 100, a drive is
  // long enough at tick 280 but not at 279.
  const std::uint64_t lasted = world.tick > start_tick_ ? world.tick - start_tick_ : 0;
  return lasted >= min_ticks;
}

void DriveTape::finish(const sim::World& world, std::string_view reason) noexcept {
  if (finished_) return;
  // Set before the work, so a failure part of the way through is not followed by a second end
  // line.
  finished_ = true;
  try {
    check(world);
    recorder_.end(net::replay::Footer{world.tick, std::string(reason), players_of(world), std::nullopt, std::nullopt});
    tell_error();
    if (!recorder_.path().empty() && !long_enough(world)) {
      std::error_code ec;
      std::filesystem::remove(recorder_.path(), ec);
    }
    // Pruning comes after the end and the removal, so a drive too short to keep does not take the
    // place of an older recording.
    auto_replay::prune(dir_, retention_);
  } catch (...) {
    // Dropping a drive never fails: what could not be finished stays as it is.
  }
}

}  // namespace client
