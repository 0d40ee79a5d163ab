/*
 * Checks the small values a recording is stamped with: the UTC time in two forms, checksums as hex
 * text, and the simulation's fingerprint, which is computed on first demand and then kept. The
 * fingerprint store is tried first as a local object with several threads, then as the one shared
 * by the whole process, whose state depends on which tests ran before.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/replay/recording.hpp"
#include "net/report/report.hpp"
#include "sim/core/json.hpp"

namespace net {
namespace {

TEST(UtcStamp, BothFormsOnTheGregorianCalendar) {
  // The second form has hyphens in place of the colons and is otherwise the same.
  EXPECT_EQ(replay::utc_stamp(0), (replay::UtcStamp{"1970-01-01T00:00:00Z", "1970-01-01T00-00-00Z"}));
  // 2000 is a leap year because 400 divides it, so the stamp 86400 seconds later is the first of
  // March. 2100 is not one.
  EXPECT_EQ(replay::utc_stamp(951782400).display, "2000-02-29T00:00:00Z");
  EXPECT_EQ(replay::utc_stamp(951868800).display, "2000-03-01T00:00:00Z");
  EXPECT_EQ(replay::utc_stamp(1741356309), (replay::UtcStamp{"2025-03-07T14:05:09Z", "2025-03-07T14-05-09Z"}));
  // 05:06:07 on the fourth of March 2026.
  EXPECT_EQ(replay::utc_stamp(1772600767).display, "2026-03-04T05:06:07Z");
  EXPECT_EQ(replay::utc_stamp(4107542399).display, "2100-02-28T23:59:59Z");
  EXPECT_EQ(replay::utc_stamp(253402300800).display, "10000-01-01T00:00:00Z");
  const std::string now = replay::utc_now().display;
  EXPECT_EQ(now.size(), 20u);
  // Fixed widths with the year first make text order the order of time, as long as years have four
  // digits.
  EXPECT_GE(now, "2025-01-01T00:00:00Z");
}

TEST(Hash, SixteenDigitsWrittenAnyDigitsRead) {
  EXPECT_EQ(sim::json::to_string(Hash{0}), "\"0000000000000000\"");
  EXPECT_EQ(sim::json::to_string(Hash{255}), "\"00000000000000ff\"");
  // Reading goes by value: capitals, a plus sign and extra leading zeros are accepted.
  for (const char* text : {"\"FF\"", "\"+ff\"", "\"000000000000000000ff\""})
    EXPECT_EQ(sim::json::from_str<Hash>(text), Hash{255}) << text;
  EXPECT_EQ(sim::json::from_str<Hash>("\"ffffffffffffffff\""), Hash{UINT64_MAX});
  // The long one is 2^64, one more than the largest value. A sign without digits, a prefix and a
  // trailing space are refused as well.
  for (const char* text : {"-1", "", "+", "-", "0x10", "10000000000000000", "12 "}) {
    auto r = sim::json::from_str<Hash>(std::string("\"") + text + "\"");
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_TRUE(r.error().starts_with(std::string("'") + text + "' is not a checksum")) << r.error();
  }
  EXPECT_FALSE(sim::json::from_str<Hash>("255").has_value());
}

TEST(SimPrint, ComputedOnceAndOnlyPeekedAtBefore) {
  replay::SimPrint store;
  EXPECT_EQ(store.peek(), std::nullopt);
  int runs = 0;
  std::vector<std::thread> threads;
  // Sized beforehand, so each thread writes an element of its own and nothing is moved meanwhile.
  std::vector<std::uint64_t> got(8);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      got[i] = store.get([&] {
        // A plain int is enough because the store lets one thread run this; the count is read
        // after the joins.
        ++runs;
        return std::uint64_t{0x0123456789abcdef};
      });
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(runs, 1);
  for (std::uint64_t v : got) EXPECT_EQ(v, 0x0123456789abcdefu);
  EXPECT_EQ(store.peek(), 0x0123456789abcdefu);
  EXPECT_EQ(replay::hex16(0xff), "00000000000000ff");
  // Keeps the low 32 bits, the last eight digits.
  EXPECT_EQ(replay::hex8(0x1234567890abcdefULL), "90abcdef");
}

}  // namespace
}  // namespace net

namespace net {
namespace {

TEST(SimPrint, ReportFactsShowTheProcessFingerprintOnceComputed) {
  // The store is the process's: another test of this program may have
  // computed the fingerprint already.
  const std::optional<std::uint64_t> before = replay::sim_print().peek();
  // Building the facts only peeks: with nothing computed yet the text is empty, and no computation
  // is started.
  EXPECT_EQ(ReportFacts("designer").sim_fingerprint, before ? replay::hex16(*before) : "");
  // The function runs only if the store is still empty; 0xabc then stays the process's fingerprint
  // for later tests.
  const std::uint64_t print = replay::sim_print().get([] { return std::uint64_t{0xabc}; });
  if (!before) {
    EXPECT_EQ(print, 0xabcu);
  }
  EXPECT_EQ(ReportFacts("designer").sim_fingerprint, replay::hex16(print));
}

}  // namespace
}  // namespace net
