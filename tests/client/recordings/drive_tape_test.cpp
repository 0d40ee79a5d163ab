// A test drive's recording: what it writes, when it leaves no file, and that
// the replayer rebuilds the drive from it with every checksum agreeing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include "client/drive/drive_state.hpp"
#include "client/recordings/auto_replay.hpp"
#include "client/recordings/drive_tape.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/replay.hpp"
#include "sim/design/samples.hpp"
#include "sim/world/world.hpp"

namespace client {
namespace drive_tape_test {

namespace fs = std::filesystem;

// A folder path for one test, cleared before and after it. The constructor does not make the
// folder, so a recording found there also shows that the drive made the folder itself. The process
// id keeps test processes running side by side apart.
struct Folder {
  fs::path path;
  explicit Folder(std::string_view name) : path(fs::temp_directory_path() / fmt::format("tavrosel-{}-{}", name, ::getpid())) {
    fs::remove_all(path);
  }
  ~Folder() { fs::remove_all(path); }
  // Lists by recordings_in, which also returns recordings whose names are not automatic, such as
  // mine.tvr in the pruning test.
  std::vector<fs::path> files() const {
    std::vector<fs::path> out;
    for (const auto& [p, t] : auto_replay::recordings_in(path)) out.push_back(p);
    return out;
  }
};

// Built at the first call and then shared, so the returned reference stays valid for the whole
// run.
const sim::Blueprint& design() {
  static const sim::Blueprint d = sim::samples::casemate_tank();
  return d;
}

// A test drive that records into dir. The tape gets the design's name and JSON beside the compiled
// vehicle.
DriveState drive_in(const fs::path& dir, remembered::Retention retention = remembered::Retention::all()) {
  return DriveState::test_drive(design().compile_vehicle(),
                                TapeSetup{dir, retention, design().name, design().to_json()});
}

net::replay::Replay read_back(const fs::path& path) {
  auto r = net::replay::Replay::open(path);
  // EXPECT and not ASSERT, since gtest's fatal checks return without a value and cannot stand in a
  // function that returns one. A file that fails to open gives an empty replay.
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
  return r ? std::move(*r) : net::replay::Replay{};
}

template <class R>
std::size_t count(const net::replay::Replay& r) {
  std::size_t n = 0;
  // get returns null for a record of another kind, so each comparison adds 0 or 1.
  for (const auto& rec : r.records) n += rec.template get<R>() != nullptr;
  return n;
}

TEST(DriveTape, ShortDrivesLeaveNoFile) {
  Folder folder("drive-short");
  // The shortest drive kept is 180 ticks, 3 s at 60 ticks a second; one tick less leaves no file.
  // The 179 case runs first, so the folder is still empty when the 180 case counts its one file.
  for (const int ticks : {179, 180}) {
    {
      // The drive lives in a block of its own because its destruction ends the recording; the
      // files are counted only after that.
      DriveState d = drive_in(folder.path);
      ASSERT_TRUE(d.tape);
      for (int t = 0; t < ticks; ++t) d.tick();
    }
    EXPECT_EQ(folder.files().size(), ticks == 179 ? 0u : 1u) << ticks;
  }
}

TEST(DriveTape, ADriveReplaysWithEveryChecksumAgreeing) {
  Folder folder("drive-replay");
  {
    DriveState d = drive_in(folder.path);
    // The controls are set before the first tick of each stretch of 200, so every stretch begins
    // with one recorded change: forward and aim, then fire and left, then fire released. The
    // change of round comes on top as an operation of its own.
    d.forward = true;
    d.aim = sim::Vec2{45.0, -14.0};
    for (int t = 0; t < 200; ++t) d.tick();
    d.fire = true;
    d.left = true;
    for (int t = 0; t < 200; ++t) d.tick();
    d.fire = false;
    ASSERT_TRUE(d.cycle_shell());
    for (int t = 0; t < 200; ++t) d.tick();
  }
  const auto files = folder.files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(auto_replay::is_automatic(files[0])) << files[0];
  EXPECT_TRUE(files[0].filename().string().ends_with("-proving-ground.tvr"));

  const net::replay::Replay r = read_back(files[0]);
  EXPECT_EQ(r.header.server_name, "Test drive");
  EXPECT_EQ(r.header.map, "proving ground");
  EXPECT_EQ(r.header.seed, 7u);
  EXPECT_EQ(r.header.settings, drive_settings());
  EXPECT_EQ(r.header.settings.mode, net::Mode::Sandbox);
  ASSERT_EQ(r.header.players.size(), 3u);
  EXPECT_EQ(r.header.players[0], (net::replay::PlayerEntry{1, "You", 0, false}));
  EXPECT_TRUE(r.header.players[2].bot);
  // Three changes of the controls, and the round.
  EXPECT_EQ(count<net::replay::Record::Op>(r), 4u);
  // The start, and every 60 ticks up to 600, where the drive ended.
  EXPECT_EQ(count<net::replay::Record::Check>(r), 11u);
  // The end must be the last record of the file, with nothing written behind it.
  const auto* end = r.records.back().get<net::replay::Record::End>();
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->footer.reason, "left the drive");
  EXPECT_EQ(end->footer.t, 600u);

  auto p = net::replay::Replayer::open(files[0]);
  ASSERT_TRUE(p.has_value()) << p.error().display();
  // Steps until the recording runs out. The results are read afterwards, from the divergence, the
  // count of checks and the final tick.
  while (p->step()) {
  }
  // gtest evaluates the streamed message only when the check fails, and then divergence holds a
  // value, so the dereference is sound.
  EXPECT_EQ(p->divergence, std::nullopt) << p->divergence->display();
  EXPECT_TRUE(p->ended);
  EXPECT_EQ(p->checks, 11u);
  EXPECT_EQ(p->world.tick, 600u);
}

TEST(DriveTape, ControlsAreRecordedOnlyWhenTheyChange) {
  Folder folder("drive-controls");
  sim::World world = sim::World::proving_ground(design().compile_vehicle(), 7);
  // The tape is used here without a DriveState, so the test itself decides when controls and
  // checks are passed to it.
  auto tape = DriveTape::start(folder.path, remembered::Retention::all(), "casemate tank", design().to_json(), world);
  ASSERT_TRUE(tape.has_value()) << tape.error();
  sim::Controls held;
  held.throttle = 1.0;
  for (int t = 0; t < 100; ++t) {
    // The same controls are handed in 100 times, but only the first call differs from what the
    // unit holds and is recorded. With the release below and the repeat after the outside change
    // that makes three operations.
    tape->controls(world, 0, held);
    world.step();
  }
  tape->controls(world, 0, sim::Controls{});
  // Something else changed the unit's controls: the same ones again are
  // applied and recorded once more.
  world.units[0].controls.steer = 1.0;
  tape->controls(world, 0, sim::Controls{});
  EXPECT_EQ(world.units[0].controls, sim::Controls{});
  // A unit that is not there: refused, nothing recorded.
  tape->controls(world, 9, held);
  // 100 steps before and 80 now make 180, just long enough for the file to survive finish.
  for (int t = 0; t < 80; ++t) world.step();
  ASSERT_EQ(world.tick, 180u);
  // The world passed ticks 60 and 120 without a call to check, so only the one from the start, at
  // tick 0, and this one are in the file.
  tape->check(world);  // tick 180, a multiple of 60
  const fs::path path = tape->path();
  tape->finish(world, "left the drive");
  EXPECT_TRUE(tape->finished());
  tape->finish(world, "again");  // nothing more

  const net::replay::Replay r = read_back(path);
  EXPECT_EQ(count<net::replay::Record::Op>(r), 3u);
  std::vector<std::uint64_t> checks;
  for (const auto& rec : r.records)
    if (const auto* c = rec.get<net::replay::Record::Check>()) checks.push_back(c->t);
  // Ending on the tick of a check already written writes none again.
  EXPECT_EQ(checks, (std::vector<std::uint64_t>{0, 180}));
  EXPECT_EQ(count<net::replay::Record::End>(r), 1u);
}

TEST(DriveTape, RestartFinishesAndStartsAgain) {
  Folder folder("drive-restart");
  {
    DriveState d = drive_in(folder.path);
    // Beyond the 180 ticks needed, so this first recording survives the restart.
    for (int t = 0; t < 200; ++t) d.tick();
    // These three are moved off their starting values so that the checks below can see restart put
    // them back.
    d.paused = true;
    d.accumulator = 0.01;
    d.camera_unit = 2;
    d.restart();
    EXPECT_EQ(d.world->tick, 0u);
    EXPECT_FALSE(d.paused);
    EXPECT_EQ(d.accumulator, 0.0);
    EXPECT_EQ(d.camera_unit, std::nullopt);
    ASSERT_TRUE(d.tape);
    EXPECT_FALSE(d.tape->finished());
    // The second tape is dropped when the drive is destroyed, which leaves the first recording as
    // the only file.
    for (int t = 0; t < 10; ++t) d.tick();  // too short to keep
  }
  const auto files = folder.files();
  ASSERT_EQ(files.size(), 1u);
  const net::replay::Replay r = read_back(files[0]);
  // The reason tells which tape this is: one ended by leaving would read "left the drive".
  EXPECT_EQ(r.records.back().get<net::replay::Record::End>()->footer.reason, "restarted");
}

TEST(DriveTape, AFolderThatCannotBeMadeLeavesTheDriveUnrecorded) {
  Folder folder("drive-blocked");
  fs::create_directories(folder.path.parent_path());
  {
    // A plain file now holds the folder's path, so no directory can be made beneath it and
    // starting a tape there must fail.
    std::ofstream(folder.path.string()) << "a file where the folder would be";
  }
  const sim::World world = sim::World::proving_ground(design().compile_vehicle(), 7);
  auto tape = DriveTape::start(folder.path / "replays", remembered::Retention::all(), "x", "{}", world);
  ASSERT_FALSE(tape.has_value());
  EXPECT_TRUE(tape.error().starts_with(fmt::format("cannot record the drive in {}: ", (folder.path / "replays").string())))
      << tape.error();
  // The same failure inside a drive is not fatal: the drive starts without a tape, and its
  // controls still reach the unit, forward becoming a throttle of 1.0.
  DriveState d = drive_in(folder.path / "replays");
  EXPECT_FALSE(d.tape);
  d.forward = true;
  for (int t = 0; t < 30; ++t) d.tick();
  EXPECT_EQ(d.world->units[0].controls.throttle, 1.0);
  fs::remove(folder.path);
}

TEST(DriveTape, FinishPrunesOldAutomaticRecordings) {
  Folder folder("drive-prune");
  fs::create_directories(folder.path);
  for (int i = 0; i < 3; ++i) {
    std::ofstream(folder.path / fmt::format("2001-01-0{}T00-00-00Z-proving-ground.tvr", i + 1)) << "old";
  }
  std::ofstream(folder.path / "mine.tvr") << "kept";
  {
    // The new recording counts among the two retained. Of the three old ones only that of
    // 2001-01-03 stays beside it, and mine.tvr is neither counted nor deleted.
    DriveState d = drive_in(folder.path, remembered::Retention::newest(2));
    for (int t = 0; t < 180; ++t) d.tick();
  }
  std::vector<std::string> names;
  for (const fs::path& p : folder.files()) names.push_back(p.filename().string());
  // Sorted by name, so the checks do not depend on the order of listing: digits come before
  // letters, which puts mine.tvr last and the new recording in the middle.
  std::ranges::sort(names);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "2001-01-03T00-00-00Z-proving-ground.tvr");
  EXPECT_EQ(names[2], "mine.tvr");
}

}  // namespace drive_tape_test
}  // namespace client
