/*
 * Builds recordings in memory and checks what reading, rewriting and replaying them gives. Text is
 * packed by `gzipped`, or a short drive is simulated and recorded by `record_drive`; the bytes
 * then go through `Replay::read`, which returns either an error or a Replay whose `problem` tells
 * of an incomplete ending. For playback the Replay is moved into a shared const pointer, given to
 * `Replayer::start`, and stepped until `step` returns false. The tests then look at the replayer's
 * divergence, tick, matched checks and keyframes. Edits to the records must come before the move,
 * since the replayer holds them as const.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "net/ops/ops.hpp"
#include "net/platform/deflate.hpp"
#include "net/platform/file.hpp"
#include "net/replay/recorder.hpp"
#include "net/replay/replay.hpp"
#include "sim/core/json.hpp"
#include "sim/design/samples.hpp"
#include "sim/state/checksums.hpp"
#include "sim/world/world.hpp"
#include "tests/net/replay/shared_output.hpp"

namespace net {
namespace {

using replay::Record;
using replay::Recorder;
using replay::Replay;
using replay::Replayer;

// `finish` has to run before the bytes are taken, because it writes the end of the gzip stream;
// without it a reader would report a cut file. The calls use EXPECT because ASSERT returns without
// a value and cannot stand in a function that returns one.
Bytes gzipped(std::string_view text) {
  MemoryOutput out;
  deflate::GzipWriter w(out, 6);
  EXPECT_TRUE(w.write(bytes_of(text)).has_value());
  EXPECT_TRUE(w.finish().has_value());
  return out.bytes();
}

sim::Result<Replay> read_bytes(const Bytes& bytes) {
  MemoryInput in(bytes);
  return Replay::read(in);
}

std::string header_line(std::uint32_t format = 1, std::string map = "proving ground") {
  replay::Header h;
  h.format = format;
  h.map = std::move(map);
  h.server_name = "Test drive";
  h.seed = 5;
  return sim::json::to_string(Record{Record::Header{h}}) + "\n";
}

// A test drive of the sample casemate tank, `ticks` long, recorded the way
// the designer records one: its design at tick 0, controls now and then, a
// check every 60 ticks, the end line. `after_check` sees the recorder after
// each check (the bytes so far are complete lines).
struct Drive {
  // Shared with the output that the recorder owns, so the bytes can still be read while the
  // recorder is writing and after it is gone. It stays empty when the caller of `record_drive`
  // passes an output of its own.
  std::shared_ptr<Bytes> bytes = std::make_shared<Bytes>();
  // Byte counts of the stream after each check: index 0 belongs to tick 60, index 1 to tick 120.
  // Cutting the bytes at one of these sizes imitates a writer that stopped there.
  std::vector<std::size_t> sizes_after_checks;
};

// Each pass applies and records an operation if one is due, steps the world, then writes a check
// if the new tick is a multiple of 60. With 130 ticks the controls fall on ticks 0 and 90 and the
// checks on 60 and 120, which is where the counts expected by later tests come from.
Drive record_drive(std::uint64_t ticks, const std::function<void(std::size_t)>& after_check = {},
                   std::unique_ptr<Output> output = nullptr) {
  Drive d;
  const std::string json = sim::samples::casemate_tank().to_json();
  auto design = replay::designer_design(json);
  EXPECT_TRUE(design.has_value());
  std::vector<Design> designs;
  designs.push_back(*design);
  // The seed 5 must be the one passed to `rec.header` below, as the replay can rebuild the world
  // only from what the recording holds.
  sim::World world = sim::World::proving_ground(designs[0].vehicle, 5);
  Recorder rec = Recorder::over(output ? std::move(output) : std::make_unique<SharedOutput>(d.bytes), "Test drive");
  rec.header("proving ground", 5, MatchSettings{}, {replay::PlayerEntry{1, "Ann", 0, false}});
  rec.design(0, 0, designs[0].name, json);
  std::size_t checks = 0;
  for (std::uint64_t t = 0; t < ticks; ++t) {
    if (t % 90 == 0) {
      sim::Controls c;
      // Whole-number division alternates the throttle: t = 0 gives 1.0, t = 90 gives -0.5, t = 180
      // gives 1.0 again. The changes make the checksums depend on operations being replayed at the
      // right tick.
      c.throttle = (t / 90) % 2 == 0 ? 1.0 : -0.5;
      c.steer = 0.3;
      const Op op{Op::Controls{0, c}};
      EXPECT_TRUE(ops::apply(world, designs, op).has_value());
      // Recorded before the step, so the stamp is the tick at which the operation was applied.
      // Recording it after `world.step()` would stamp it one tick late and the replay would drift
      // from the recorded checksums.
      rec.op(world.tick, op);
    }
    world.step();
    if (world.tick % 60 == 0) {
      rec.check(world);
      d.sizes_after_checks.push_back(d.bytes->size());
      if (after_check) after_check(++checks);
    }
  }
  rec.end(replay::Footer{world.tick, "closed", {}, std::nullopt, std::nullopt});
  return d;
}

// No bytes at all is not even a gzip stream, so the message comes with the unpacking failure. The
// next test has a valid stream with no text in it and gets a different sentence.
TEST(Replay, AFileOfZeroBytes) {
  auto r = read_bytes(Bytes{});
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("not a Tavrosel recording, or empty: the file is cut short (")) << r.error();
}

TEST(Replay, AnEmptyGzipStream) {
  auto r = read_bytes(gzipped(""));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "the file is empty");
}

// A readable header is enough for a result. What is wrong with the ending goes into `problem`, not
// into the error, so that a recording of a match that broke off can still be opened.
TEST(Replay, AHeaderAlone) {
  auto r = read_bytes(gzipped(header_line()));
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_TRUE(r->records.empty());
  EXPECT_EQ(r->problem, "the recording stops before the match ends");
}

// The unfinished text is not parsed as a record; parsing it would turn a file that was merely cut
// into an error.
TEST(Replay, AHalfLine) {
  auto r = read_bytes(gzipped(header_line() + "{\"op\":"));
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->problem, "the file ends in the middle of a line");
}

// The format is an upper bound: 0 and 1 are read and 2 is refused. Raising the format that the
// build reads means changing the number 2 and the message here.
TEST(Replay, Formats) {
  auto two = read_bytes(gzipped(header_line(2)));
  ASSERT_FALSE(two.has_value());
  EXPECT_EQ(two.error(), "this recording has format 2 and this build reads format 1 at most");
  EXPECT_TRUE(read_bytes(gzipped(header_line(0))).has_value());
  EXPECT_TRUE(read_bytes(gzipped(header_line(1))).has_value());
}

TEST(Replay, LinesThatAreNotRecords) {
  auto r = read_bytes(gzipped(header_line() + "{\"nonsense\":1}\n"));
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("line 2 cannot be read: ")) << r.error();
  auto headless = read_bytes(gzipped("{\"op\":{\"t\":0,\"op\":{\"log\":{\"text\":\"x\"}}}}\n"));
  ASSERT_FALSE(headless.has_value());
  EXPECT_EQ(headless.error(), "this is not a Tavrosel recording (no header)");
  auto twice = read_bytes(gzipped(header_line() + header_line()));
  ASSERT_FALSE(twice.has_value());
  EXPECT_EQ(twice.error(), "line 2: a second header");
}

TEST(Replay, ALineLongerThanTheBound) {
  std::string text = header_line() + "{\"op\":{\"t\":0,\"op\":{\"log\":{\"text\":\"";
  // The filler alone is as long as the bound, so the JSON around it is what pushes the line over.
  text.append(replay::max_line_bytes, 'x');
  text += "\"}}}}\n";
  auto r = read_bytes(gzipped(text));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "line 2 is longer than 4 MiB");
}

TEST(Replay, TheRecordsKeptAreBoundedBeforeTheText) {
  // Short lines cost a record's room each: the bound on what is kept
  // refuses them where the text bound would let them through.
  const std::string op = "{\"op\":{\"t\":0,\"op\":{\"log\":{\"text\":\"x\"}}}}\n";
  // Kept in a variable because its length is part of the room worked out below.
  const std::string header = header_line();
  std::string text = header;
  for (int i = 0; i < 100; ++i) text += op;
  // Room for the header and 40 operations, the lines without their ends.
  const std::uint64_t room = sizeof(Record) + header.size() - 1 + 40 * (sizeof(Record) + op.size() - 1);
  const Bytes bytes = gzipped(text);
  MemoryInput in(bytes);
  const auto r = Replay::read(in, room);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "line 42: the recording holds more than a replay keeps in memory (0 MiB)");
  MemoryInput again(bytes);
  // The same bytes pass with room for 200 operations, which shows that the first refusal came from
  // the bound and not from the text.
  EXPECT_TRUE(Replay::read(again, 200 * (sizeof(Record) + op.size())).has_value());
  // A check line names at most as many units as a match holds.
  std::string check = "{\"check\":{\"t\":60,\"world\":\"0000000000000000\",\"rest\":\"0000000000000000\",\"units\":[";
  // The loop includes `most_units` itself, so the line holds one checksum more than allowed: 4097
  // against the 4096 named in the error.
  for (std::size_t i = 0; i <= most_units; ++i) check += std::string(i ? "," : "") + "\"0000000000000000\"";
  const auto many = read_bytes(gzipped(header_line() + check + "]}}\n"));
  ASSERT_FALSE(many.has_value());
  EXPECT_NE(many.error().find("more than 4096 elements under `units`"), std::string::npos) << many.error();
}

// Compares the parsed header and records, not the packed bytes, so the test does not depend on how
// the writer splits or compresses its output.
TEST(Replay, WrittenBackItReadsTheSame) {
  const Drive d = record_drive(130);
  auto r = read_bytes(*d.bytes);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->problem, std::nullopt);
  MemoryOutput out;
  ASSERT_TRUE(r->write(out).has_value());
  auto again = read_bytes(out.bytes());
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ(again->header, r->header);
  EXPECT_EQ(again->records, r->records);
}

// Checks at ticks 60, 120, 180, 240 and 300 make five. After the end `step` keeps returning false,
// so calling it again does no harm.
TEST(Replayer, ATestDriveReplaysCheckForCheck) {
  const Drive d = record_drive(300);
  auto r = read_bytes(*d.bytes);
  ASSERT_TRUE(r.has_value()) << r.error();
  auto p = Replayer::start(std::make_shared<const Replay>(std::move(*r)));
  ASSERT_TRUE(p.has_value()) << p.error().display();
  while (p->step()) {
  }
  // The streamed message is evaluated only if the comparison fails, and then the divergence has a
  // value, so the dereference never meets an empty optional.
  EXPECT_EQ(p->divergence, std::nullopt) << p->divergence->display();
  EXPECT_TRUE(p->ended);
  EXPECT_EQ(p->checks, 5u);
  EXPECT_EQ(p->world.tick, 300u);
  EXPECT_FALSE(p->step());
}

// A drive of 200 ticks has checks at 60, 120 and 180. The cut at index 1 keeps everything up to
// the check of tick 120, which must then be the last record read.
TEST(Replayer, ACutRecordingOpensWithEveryCompleteLine) {
  const Drive d = record_drive(200);
  ASSERT_EQ(d.sizes_after_checks.size(), 3u);
  Bytes cut(d.bytes->begin(), d.bytes->begin() + static_cast<std::ptrdiff_t>(d.sizes_after_checks[1]));
  auto r = read_bytes(cut);
  ASSERT_TRUE(r.has_value()) << r.error();
  ASSERT_TRUE(r->problem.has_value());
  EXPECT_TRUE(r->problem->starts_with("the file is cut short (")) << *r->problem;
  ASSERT_FALSE(r->records.empty());
  const auto* last = r->records.back().get<Record::Check>();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->t, 120u);
}

TEST(Replayer, AWriterKilledAfterACheck) {
  const auto dir = std::filesystem::temp_directory_path() / ("tavrosel-kill-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto path = dir / "killed.tvr";
  // The drive runs in a child process because SIGKILL ends it with no destructor or final flush,
  // leaving in the file just what the recorder had already handed over. The child leaves with
  // `_exit`, so it never runs the parent's test code or exit handlers; codes 3 and 4 tell a file
  // that was not created from a drive that was not killed.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto file = FileOutput::create_new(path);
    if (!file) ::_exit(3);
    (void)record_drive(
        600, [](std::size_t checks) {
          // The callback runs after the check is written, so the fourth one, of tick 4 * 60 = 240,
          // is expected in the file.
          if (checks == 4) ::raise(SIGKILL);
        },
        std::make_unique<FileOutput>(std::move(*file)));
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  auto r = Replay::open(path);
  ASSERT_TRUE(r.has_value()) << r.error();
  ASSERT_TRUE(r->problem.has_value());
  EXPECT_TRUE(r->problem->starts_with("the file is cut short (")) << *r->problem;
  const auto* last = r->records.back().get<Record::Check>();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->t, 240u);
  // The standard tools agree: the text up to the cut unpacks, the stream is incomplete.
  const std::string quoted = "'" + path.string() + "'";
  EXPECT_NE(std::system(("gzip -t " + quoted + " 2>/dev/null").c_str()), 0);
  const std::string lines = (dir / "lines").string();
  (void)std::system(("zcat " + quoted + " 2>/dev/null > '" + lines + "'").c_str());
  std::ifstream in(lines);
  std::size_t count = 0;
  for (std::string line; std::getline(in, line);) ++count;
  // One line for the header, which `records` does not hold, and one for each record. `getline`
  // would also count an unfinished last line, so equality shows that the unpacked text ends on a
  // whole one.
  EXPECT_EQ(count, 1 + r->records.size());
  std::filesystem::remove_all(dir);
}

// Designs must come numbered in sequence. Design 0 is accepted, so 1 is due, and the 2 makes
// `start` fail; `read` accepts the file because it does not check this order.
TEST(Replayer, ADesignOutOfTurn) {
  const std::string json = sim::samples::casemate_tank().to_json();
  const std::string text =
      header_line() + sim::json::to_string(Record{Record::Design{0, 0, "A", json}}) + "\n" +
      sim::json::to_string(Record{Record::Design{0, 2, "B", json}}) + "\n";
  auto r = read_bytes(gzipped(text));
  ASSERT_TRUE(r.has_value()) << r.error();
  auto p = Replayer::start(std::make_shared<const Replay>(std::move(*r)));
  ASSERT_FALSE(p.has_value());
  EXPECT_EQ(p.error().display(), "diverged at tick 0: design 2 recorded where design 1 was due");
}

TEST(Replayer, AMatchDesignOutOfTurn) {
  const std::string json = sim::samples::casemate_tank().to_json();
  const std::string text = header_line(1, "Crossroads") +
                           sim::json::to_string(Record{Record::Design{0, 1, "A", json}}) + "\n";
  auto r = read_bytes(gzipped(text));
  ASSERT_TRUE(r.has_value()) << r.error();
  auto p = Replayer::start(std::make_shared<const Replay>(std::move(*r)));
  ASSERT_FALSE(p.has_value());
  EXPECT_EQ(p.error().display(), "diverged at tick 0: design 1 recorded where design 0 was due");
}

// The map is looked up when the replay starts, not when the file is read, so the header of such a
// recording can still be shown.
TEST(Replayer, AnUnknownMap) {
  auto r = read_bytes(gzipped(header_line(1, "Nowhere")));
  ASSERT_TRUE(r.has_value());
  auto p = Replayer::start(std::make_shared<const Replay>(std::move(*r)));
  ASSERT_FALSE(p.has_value());
  EXPECT_EQ(p.error().display(), "cannot read the recording: this build does not know the map 'Nowhere'");
}

// The drive's recording with its records changed by `edit`, replayed to the end.
Replayer replay_edited(const std::function<void(std::vector<Record>&)>& edit, std::uint64_t ticks = 130) {
  const Drive d = record_drive(ticks);
  auto r = read_bytes(*d.bytes);
  EXPECT_TRUE(r.has_value());
  edit(r->records);
  auto p = Replayer::start(std::make_shared<const Replay>(std::move(*r)));
  EXPECT_TRUE(p.has_value());
  while (p->step()) {
  }
  // `p` wraps the replayer and `*p` is an lvalue, so the return would not move it without being
  // told to.
  return std::move(*p);
}

// `n` counts from 0: in a drive of 130 ticks, 0 is the check of tick 60 and 1 that of tick 120.
// The reference points into `records` and is lost if that vector grows. Asking for too many
// throws, which fails the test.
Record::Check& nth_check(std::vector<Record>& records, std::size_t n) {
  for (Record& r : records)
    if (auto* c = std::get_if<Record::Check>(&r.value))
      if (n-- == 0) return *c;
  throw std::runtime_error("no such check");
}

TEST(Replayer, OnlyTheWorldChecksumDecides) {
  Replayer p = replay_edited([](std::vector<Record>& records) {
    Record::Check& c = nth_check(records, 0);
    // Flipping one bit gives a value sure to differ from the recorded one, whatever that was.
    c.rest.value ^= 1;
    c.units[0].value ^= 1;
  });
  EXPECT_EQ(p.divergence, std::nullopt);
  EXPECT_EQ(p.checks, 2u);
}

TEST(Replayer, AChecksumDivergenceNamesWhatDiffers) {
  Replayer p = replay_edited([](std::vector<Record>& records) {
    Record::Check& c = nth_check(records, 1);
    // The world's checksum has to differ for a divergence to arise; the changed units then serve
    // to explain it. `rest` is left alone, so two differences are listed: the count and unit 0.
    c.world.value ^= 1;
    c.units.push_back(Hash{1});
    c.units[0].value ^= 1;
  });
  ASSERT_TRUE(p.divergence.has_value());
  const auto* d = std::get_if<replay::Divergence::Checksum>(&p.divergence->value);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->tick, 120u);
  ASSERT_EQ(d->differing.size(), 2u);
  const std::size_t now = p.world.units.size();
  EXPECT_EQ(d->differing[0], fmt::format("the number of units ({} recorded, {} now)", now + 1, now));
  EXPECT_TRUE(d->differing[1].starts_with("unit 0 '")) << d->differing[1];
  EXPECT_TRUE(p.divergence->display().starts_with("diverged at tick 120 (2.00 s): checksum ")) << p.divergence->display();
  // The replay went on to the end.
  EXPECT_TRUE(p.ended);
  // Only the matching check of tick 60 is counted; the one of tick 120 is not.
  EXPECT_EQ(p.checks, 1u);
}

TEST(Replayer, ARecordOutOfOrder) {
  Replayer p = replay_edited([](std::vector<Record>& records) {
    // A log line of tick 5 put after the check of tick 60.
    for (std::size_t i = 0; i < records.size(); ++i)
      if (records[i].get<Record::Check>()) {
        // Inserting shifts the records and may move the vector's storage; the loop breaks right
        // after it.
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(i) + 1, Record{Record::Op{5, Op{Op::Log{"late"}}}});
        break;
      }
  });
  ASSERT_TRUE(p.divergence.has_value());
  EXPECT_EQ(p.divergence->display(), "diverged at tick 60: a record of tick 5 comes after tick 60");
  EXPECT_TRUE(p.ended);
}

TEST(Replayer, AnOperationThatFailsNow) {
  const Drive d = record_drive(130);
  auto r = read_bytes(*d.bytes);
  ASSERT_TRUE(r.has_value());
  // Copied before `r` is edited and moved from, so the second half starts from the untouched
  // recording.
  Replay later = *r;
  // At tick 0 the replayer does not open.
  r->records.insert(r->records.begin() + 1, Record{Record::Op{0, Op{Op::Controls{7, sim::Controls{}}}}});
  auto p = Replayer::start(std::make_shared<const Replay>(std::move(*r)));
  ASSERT_FALSE(p.has_value());
  const auto* d0 = std::get_if<replay::Divergence::OpFailed>(&p.error().value);
  ASSERT_NE(d0, nullptr) << p.error().display();
  EXPECT_EQ(d0->tick, 0u);
  EXPECT_TRUE(p.error().display().starts_with("diverged at tick 0: the recorded ")) << p.error().display();
  // Later on it is kept, and the replay goes on.
  for (std::size_t i = 0; i < later.records.size(); ++i)
    if (later.records[i].tick() == 60) {
      // Placed in front of the check of tick 60, so the operation fails first and the check then
      // runs against the world it left. Both checks still match at the end, so the failed
      // operation did not alter the world's checksum.
      later.records.insert(later.records.begin() + static_cast<std::ptrdiff_t>(i),
                           Record{Record::Op{60, Op{Op::Controls{7, sim::Controls{}}}}});
      break;
    }
  auto q = Replayer::start(std::make_shared<const Replay>(std::move(later)));
  ASSERT_TRUE(q.has_value()) << q.error().display();
  while (q->step()) {
  }
  ASSERT_TRUE(q->divergence.has_value());
  const auto* d60 = std::get_if<replay::Divergence::OpFailed>(&q->divergence->value);
  ASSERT_NE(d60, nullptr) << q->divergence->display();
  EXPECT_EQ(d60->tick, 60u);
  EXPECT_TRUE(q->ended);
  EXPECT_EQ(q->checks, 2u);
}

TEST(Replayer, KeyframesEveryTwentySecondsAndRestore) {
  // Three minutes with nothing recorded but the design and the end.
  const std::string json = sim::samples::casemate_tank().to_json();
  replay::Footer footer{10800, "closed", {}, std::nullopt, std::nullopt};
  const std::string text = header_line() + sim::json::to_string(Record{Record::Design{0, 0, "A", json}}) + "\n" +
                           sim::json::to_string(Record{Record::End{footer}}) + "\n";
  auto r = read_bytes(gzipped(text));
  ASSERT_TRUE(r.has_value()) << r.error();
  auto p = Replayer::start(std::make_shared<const Replay>(std::move(*r)));
  ASSERT_TRUE(p.has_value()) << p.error().display();
  while (p->step()) {
  }
  EXPECT_TRUE(p->ended);
  // Keyframes stand at 0, 1200, ... 10800, both ends included: 10800 / 1200 + 1 = 10.
  ASSERT_EQ(p->keyframes.size(), 10u);
  for (std::size_t i = 0; i < p->keyframes.size(); ++i) EXPECT_EQ(p->keyframes[i].world.tick, 1200 * i);
  // Taken before the first `restore`, which replaces the world.
  const std::uint64_t at_end = sim::state::world_checksums(p->world).world;
  // `restore` goes to the last keyframe at or before the tick asked for: 5000 gives 4 * 1200 =
  // 4800, and 20000, past the end, gives 10800. Going back drops no later keyframes, or the jump
  // forward after `restore(0)` could not reach the end again.
  p->restore(5000);
  EXPECT_EQ(p->world.tick, 4800u);
  EXPECT_FALSE(p->ended);
  p->restore(0);
  EXPECT_EQ(p->world.tick, 0u);
  // The keyframe of tick 0 is taken after the design recorded at that tick was applied, so the
  // design is still there.
  EXPECT_EQ(p->designs.size(), 1u);
  p->restore(20000);
  EXPECT_EQ(p->world.tick, 10800u);
  EXPECT_EQ(sim::state::world_checksums(p->world).world, at_end);
}

// Spaces and tabs are cut from both ends while the inner space stays. A name of blanks alone gets
// a substitute, so a recorded design has a name to show.
TEST(DesignerDesign, NameTrimmedOrUnnamed) {
  sim::Blueprint b = sim::samples::casemate_tank();
  b.name = "  Iron Box \t";
  auto d = replay::designer_design(b.to_json());
  ASSERT_TRUE(d.has_value()) << d.error();
  EXPECT_EQ(d->name, "Iron Box");
  b.name = "   ";
  EXPECT_EQ(replay::designer_design(b.to_json())->name, "unnamed design");
  auto bad = replay::designer_design("{");
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(bad.error().starts_with("the design file could not be read: ")) << bad.error();
}

}  // namespace
}  // namespace net
