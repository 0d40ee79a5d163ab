// The memory of munition reports: the first report of a key stays, the
// oldest entry makes room once 65 are held, and learning is remembering
// each entry in turn.

#include <gtest/gtest.h>

#include <string>

#include "sim/benchmark/munition_memory.hpp"
#include "tests/sim/benchmark/munition_rounds.hpp"

namespace sim::benchmark::munition {
namespace munition_memory_test {

using namespace munition_fixtures;

MunitionReport named(std::string round) {
  MunitionReport r;
  r.round = std::move(round);
  return r;
}


}  // namespace munition_memory_test

using namespace munition_memory_test;

TEST(MunitionMemory, TheFirstReportOfAKeyStays) {
  forget_everything();
  EXPECT_TRUE(remembered().empty());
  remember("a", named("first"));
  remember("a", named("second"));
  remember("A", named("other key"));
  const std::vector<KeyedReport> all = remembered();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].second.round, "first");
  EXPECT_EQ(all[1].first, "A");
  EXPECT_EQ(recall("a")->round, "first");
  EXPECT_FALSE(recall("b"));
  learn({{"a", named("again")}, {"A", named("again")}});
  EXPECT_EQ(remembered(), all);
}

TEST(MunitionMemory, KeepsTheNewest65) {
  forget_everything();
  std::vector<KeyedReport> seventy;
  for (int i = 0; i < 70; ++i) seventy.emplace_back("key " + std::to_string(i), named(std::to_string(i)));
  learn(seventy);
  const std::vector<KeyedReport> all = remembered();
  ASSERT_EQ(all.size(), 65u);
  EXPECT_EQ(all.front().first, "key 5");
  EXPECT_EQ(all.back().first, "key 69");
  EXPECT_FALSE(recall("key 4"));

  // A known key changes nothing; a new one pushes the oldest out.
  remember("key 30", named("late"));
  EXPECT_EQ(remembered(), all);
  remember("key 70", named("70"));
  const std::vector<KeyedReport> after = remembered();
  ASSERT_EQ(after.size(), 65u);
  EXPECT_EQ(after.front().first, "key 6");
  EXPECT_EQ(after.back().first, "key 70");
}

}  // namespace sim::benchmark::munition
