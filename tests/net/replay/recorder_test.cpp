/*
 * Checks what a Recorder writes, from the file name to the last line, and how it behaves when its
 * output fails. Most tests record into a byte buffer shared with the test, then read it back
 * through Replay::read or unpack it to look at the raw text. A recording starts with header, takes
 * designs, operations, checks and scores, and is closed by end. After a write error the later
 * calls are accepted but add nothing. The file name test alone uses the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "net/platform/deflate.hpp"
#include "net/replay/recorder.hpp"
#include "net/replay/replay.hpp"
#include "sim/core/json.hpp"
#include "sim/design/samples.hpp"
#include "sim/world/world.hpp"
#include "tests/net/replay/shared_output.hpp"

namespace net {
namespace {

using replay::Record;
using replay::Recorder;

// Fails every write once `broken` is set.
class BreakingOutput final : public Output {
 public:
  // The recorder owns its output, so the bytes and the switch are shared pointers: the test keeps
  // its own hold on both and can break the output while recording goes on.
  BreakingOutput(std::shared_ptr<Bytes> bytes, std::shared_ptr<bool> broken)
      : bytes_(std::move(bytes)), broken_(std::move(broken)) {}
  IoResult<void> write_all(std::span<const std::uint8_t> b) override {
    // The refusal comes before the insert, so a failed write leaves the bytes as they were.
    if (*broken_) return std::unexpected(IoError{IoKind::Other, "the disk is full"});
    bytes_->insert(bytes_->end(), b.begin(), b.end());
    return {};
  }

 private:
  std::shared_ptr<Bytes> bytes_;
  std::shared_ptr<bool> broken_;
};

// Returns the records after the header, the closing end record included. Unreadable bytes mark the
// test as failed and give an empty list, so callers check the size before they index.
std::vector<Record> lines_of(const Bytes& bytes) {
  MemoryInput in(bytes);
  auto r = replay::Replay::read(in);
  if (!r) {
    ADD_FAILURE() << r.error();
    return {};
  }
  return r->records;
}

TEST(CleanTag, FileNameTags) {
  EXPECT_EQ(replay::clean_tag("Proving Ground"), "proving-ground");
  EXPECT_EQ(replay::clean_tag(""), "match");
  // Spaces and hyphens alone leave nothing once the hyphens at the ends are trimmed, so the
  // fallback name is used, as for empty text.
  EXPECT_EQ(replay::clean_tag(" - -  "), "match");
  EXPECT_EQ(replay::clean_tag("Crossroads!"), "crossroads");
  // Hyphens inside the name are neither trimmed nor merged.
  EXPECT_EQ(replay::clean_tag("a  b"), "a--b");
  // The letter becomes one hyphen, giving "-7", and the leading hyphen is then trimmed.
  EXPECT_EQ(replay::clean_tag("Ä7"), "7");
  // One hyphen for each character that is not an ASCII letter or digit,
  // however many bytes it takes; a stray byte is one character too.
  EXPECT_EQ(replay::clean_tag("Ünïcode"), "n-code");
  EXPECT_EQ(replay::clean_tag("a€b"), "a-b");
  EXPECT_EQ(replay::clean_tag("a😀b"), "a-b");
  // Two stray bytes give two hyphens. The literal is split because b is a hex digit and would
  // otherwise be taken into the \xfe escape.
  EXPECT_EQ(replay::clean_tag("a\xff\xfe" "b"), "a--b");
}

TEST(Recorder, TheSameNameTwiceInOneSecondGetsMinusTwo) {
  // The process id keeps test programs running at the same time out of each other's folder; the
  // removal clears what an earlier run with that id left.
  const auto dir = std::filesystem::temp_directory_path() / ("tavrosel-rec-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  bool compared = false;
  // Names carry the time to the second, so two files made one after the other may fall into
  // different seconds. Such a pair proves nothing and is tried again, three times at most.
  for (int attempt = 0; attempt < 3 && !compared; ++attempt) {
    // A folder of its own per try: a try whose clock turned leaves its files.
    const auto here = dir / std::to_string(attempt) / "deep";
    // The folder does not exist yet, so create has to make it with its parents. The second call
    // then meets the first one's file.
    auto a = Recorder::create(here, "Crossroads!", "S");
    auto b = Recorder::create(here, "Crossroads!", "S");
    ASSERT_TRUE(a.has_value()) << a.error().message;
    ASSERT_TRUE(b.has_value()) << b.error().message;
    const std::string first = a->path().filename().string();
    const std::string second = b->path().filename().string();
    ASSERT_TRUE(first.ends_with("-crossroads.tvr")) << first;
    // Drops the four characters of ".tvr", so that the number can be expected before the
    // extension.
    const std::string stem = first.substr(0, first.size() - 4);
    // The first 20 characters are the time, as in 2025-03-07T14-05-09Z.
    if (!second.starts_with(first.substr(0, 20))) continue;  // the second ticked between the two
    EXPECT_EQ(second, stem + "-2.tvr");
    compared = true;
  }
  EXPECT_TRUE(compared);
  std::filesystem::remove_all(dir);
}

TEST(Recorder, ScoreOnlyWhenTheBoardChanged) {
  auto bytes = std::make_shared<Bytes>();
  {
    // The recorder lives in a block of its own, so it is gone before the bytes are read; the
    // shared buffer outlives it.
    Recorder rec = Recorder::over(std::make_unique<SharedOutput>(bytes), "S");
    rec.header("Crossroads", 1, MatchSettings{}, {});
    Scoreboard board;
    // The first board is written although it is still a default one, since there is no earlier
    // board to equal. Tick 2 repeats it and is dropped, tick 3 has a new team score and is
    // written, tick 4 is dropped: with the end, three records.
    rec.score(1, board);
    rec.score(2, board);
    board.team_scores = {1, 0};
    rec.score(3, board);
    rec.score(4, board);
    rec.end(replay::Footer{5, "time", {}, std::nullopt, std::nullopt});
  }
  const auto lines = lines_of(*bytes);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].tick(), 1u);
  EXPECT_EQ(lines[1].tick(), 3u);
  EXPECT_TRUE(lines[2].get<Record::End>());
}

TEST(Recorder, AfterAWriteErrorNothingIsWrittenAndNothingFails) {
  auto bytes = std::make_shared<Bytes>();
  auto broken = std::make_shared<bool>(false);
  Recorder rec = Recorder::over(std::make_unique<BreakingOutput>(bytes, broken), "S");
  rec.header("Crossroads", 1, MatchSettings{}, {});
  // Flushing while the output still works gets the header out, so the failure below can come from
  // nothing but the switch.
  rec.flush();
  ASSERT_TRUE(rec.recording());
  *broken = true;
  rec.op(0, Op{Op::Log{"a line"}});
  // The flush pushes the line through to the output while it is broken, so the error is seen here
  // and not at some later write.
  rec.flush();
  EXPECT_FALSE(rec.recording());
  ASSERT_TRUE(rec.error().has_value());
  EXPECT_EQ(*rec.error(), "recording stopped: the disk is full");
  *broken = false;
  // The output works again from here on, so an unchanged size shows that the recorder itself stays
  // stopped after its first error.
  const std::size_t size = bytes->size();
  sim::World world = sim::World::proving_ground(sim::samples::casemate_tank().compile_vehicle(), 1);
  rec.op(1, Op{Op::Log{"another"}});
  rec.check(world);
  rec.score(1, Scoreboard{});
  rec.end(replay::Footer{});
  // Ending still counts as ended, although no footer was written.
  EXPECT_TRUE(rec.ended());
  EXPECT_EQ(bytes->size(), size);
}

TEST(Recorder, FooterKeys) {
  const std::string bare = sim::json::to_string(replay::Footer{7, "closed", {}, std::nullopt, std::nullopt});
  // The two empty optionals are treated differently: decided is left out, results is written as
  // null. Both read back as empty.
  EXPECT_EQ(bare.find("\"decided\""), std::string::npos) << bare;
  EXPECT_NE(bare.find("\"results\":null"), std::string::npos) << bare;
  const std::string decided = sim::json::to_string(replay::Footer{7, "closed", {}, std::nullopt, 3});
  EXPECT_NE(decided.find("\"decided\":3"), std::string::npos) << decided;
  EXPECT_EQ(sim::json::from_str<replay::Footer>(bare), (replay::Footer{7, "closed", {}, std::nullopt, std::nullopt}));
}

TEST(Recorder, TheRecordingsLinesInOrder) {
  auto bytes = std::make_shared<Bytes>();
  sim::World world = sim::World::proving_ground(sim::samples::casemate_tank().compile_vehicle(), 3);
  {
    Recorder rec = Recorder::over(std::make_unique<SharedOutput>(bytes), "Test drive");
    rec.header("proving ground", 3, MatchSettings{}, {replay::PlayerEntry{1, "Ann", 0, false}});
    rec.design(0, 0, "Casemate", sim::samples::casemate_tank().to_json());
    rec.check(world);
    rec.end(replay::Footer{0, "closed", {}, std::nullopt, std::nullopt});
    EXPECT_TRUE(rec.ended());
    EXPECT_EQ(rec.error(), std::nullopt);
  }
  MemoryInput in(*bytes);
  auto r = replay::Replay::read(in);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->header.server_name, "Test drive");
  EXPECT_EQ(r->header.map, "proving ground");
  EXPECT_EQ(r->header.format, 1u);
  EXPECT_EQ(r->header.check_every, 60u);
  // Twenty characters is the length of a stamp such as 2025-03-07T14:05:09Z.
  EXPECT_EQ(r->header.started_utc.size(), 20u);
  EXPECT_EQ(r->header.sim_fingerprint, Hash{replay::sim_fingerprint()});
  // The header is kept apart, so the three records are the design, the check and the end.
  ASSERT_EQ(r->records.size(), 3u);
  EXPECT_TRUE(r->records[0].get<Record::Design>());
  EXPECT_TRUE(r->records[1].get<Record::Check>());
  EXPECT_EQ(r->problem, std::nullopt);
  // The text is compact JSON lines, one key each.
  MemoryInput again(*bytes);
  // The bytes are unpacked a second time without the record reader, which would not show spacing,
  // key order or line breaks.
  deflate::GzipReader gz(again);
  std::string text;
  std::array<std::uint8_t, 4096> buf{};
  for (;;) {
    auto got = gz.read_some(buf);
    ASSERT_TRUE(got.has_value());
    // A read of zero bytes marks the end of the unpacked stream.
    if (*got == 0) break;
    text.append(reinterpret_cast<const char*>(buf.data()), *got);
  }
  EXPECT_TRUE(text.starts_with("{\"header\":{\"format\":1,")) << text.substr(0, 80);
  EXPECT_NE(text.find("\n{\"design\":{\"t\":0,\"id\":0,"), std::string::npos);
  EXPECT_NE(text.find("\n{\"check\":{\"t\":0,"), std::string::npos);
  // The last line ends with a line break too. Null results come last because decided is empty and
  // has no key.
  EXPECT_TRUE(text.ends_with("\"results\":null}}\n")) << text.substr(text.size() - 80);
}

}  // namespace
}  // namespace net
