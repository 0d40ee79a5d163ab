// The summary reading of a recording: the same verdict as a full reading for
// every kind of bad file, the header, last record and greatest tick of a
// good one, and a bounded cost for a file that unpacks to far too much.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "net/platform/deflate.hpp"
#include "net/replay/replay.hpp"
#include "net/replay/skim.hpp"
#include "sim/core/json.hpp"

namespace net {
namespace skim_test {

using replay::Record;
using replay::Replay;
using replay::Skim;

Bytes packed(std::string_view text) {
  MemoryOutput out;
  deflate::GzipWriter w(out, 6);
  EXPECT_TRUE(w.write(bytes_of(text)).has_value());
  EXPECT_TRUE(w.finish().has_value());
  return out.bytes();
}

std::string line_of(const Record& r) { return sim::json::to_string(r) + "\n"; }

std::string header_text(std::uint32_t format = 1) {
  replay::Header h;
  h.format = format;
  h.map = "Crossroads";
  h.server_name = "Ann's game";
  h.started_utc = "2024-05-01T12:34:56Z";
  return line_of(Record{Record::Header{h}});
}

sim::Result<Skim> skim_bytes(const Bytes& b) {
  MemoryInput in(b);
  return Skim::read(in);
}
sim::Result<Replay> full_bytes(const Bytes& b) {
  MemoryInput in(b);
  return Replay::read(in);
}

TEST(Skim, RefusesWhatTheFullReadingRefusesInItsWords) {
  const std::string op = line_of(Record{Record::Op{3, Op{Op::Log{"x"}}}});
  const std::vector<Bytes> cases{
      Bytes{},
      packed(""),
      packed(op),
      packed(header_text(2)),
      packed(header_text() + header_text()),
      packed(header_text() + op + "{\"op\": nonsense}\n" + op),
      packed(header_text() + std::string(5u << 20, 'x')),
      Bytes{'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 'c'},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto skim = skim_bytes(cases[i]);
    const auto full = full_bytes(cases[i]);
    ASSERT_FALSE(full.has_value()) << i;
    ASSERT_FALSE(skim.has_value()) << i;
    EXPECT_EQ(skim.error(), full.error()) << i;
  }
}

TEST(Skim, KeepsTheHeaderTheLastRecordAndTheGreatestTick) {
  replay::Footer end{50, "closed", {replay::PlayerEntry{1, "Ann", 0, false}}, std::nullopt, std::nullopt};
  // A score written after the end line at a later tick: the length is the
  // greatest tick, not the last line's.
  const std::string text = header_text() + line_of(Record{Record::Op{3, Op{Op::Log{"hello"}}}}) +
                           line_of(Record{Record::Op{120, Op{Op::Log{"later"}}}}) + line_of(Record{Record::End{end}});
  const auto skim = skim_bytes(packed(text));
  ASSERT_TRUE(skim.has_value()) << skim.error();
  const auto full = full_bytes(packed(text));
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(skim->header, full->header);
  EXPECT_EQ(skim->records, 3u);
  ASSERT_TRUE(skim->last.has_value());
  EXPECT_EQ(*skim->last, full->records.back());
  EXPECT_EQ(skim->last_tick, 120u);
  EXPECT_EQ(skim->problem, std::nullopt);

  const auto alone = skim_bytes(packed(header_text()));
  ASSERT_TRUE(alone.has_value());
  EXPECT_EQ(alone->records, 0u);
  EXPECT_EQ(alone->last_tick, 0u);
  EXPECT_EQ(alone->problem, "the recording stops before the match ends");
  const auto half = skim_bytes(packed(header_text() + "{\"op\":"));
  ASSERT_TRUE(half.has_value());
  EXPECT_EQ(half->problem, "the file ends in the middle of a line");
}

TEST(Skim, AFileThatUnpacksToGigabytesStopsAtTheLineBound) {
  // 64 MiB of zeros pack into about 64 KiB: the reading stops at the first
  // 4 MiB line without unpacking the rest.
  MemoryOutput out;
  deflate::GzipWriter w(out, 9);
  EXPECT_TRUE(w.write(bytes_of(header_text())).has_value());
  const std::string zeros(1u << 20, '\0');
  for (int i = 0; i < 64; ++i) EXPECT_TRUE(w.write(bytes_of(zeros)).has_value());
  EXPECT_TRUE(w.finish().has_value());
  const auto skim = skim_bytes(out.bytes());
  ASSERT_FALSE(skim.has_value());
  EXPECT_EQ(skim.error(), "line 2 is longer than 4 MiB");
}

}  // namespace skim_test
}  // namespace net
