// The stock list and the memory of stock designs' reports, and the memory's
// JSON form that travels with a benchmark worker.

#include <gtest/gtest.h>

#include <thread>

#include "sim/benchmark/memory.hpp"

namespace sim::benchmark {
namespace memory_test {

TankReport named(std::string name) {
  TankReport r;
  r.name = std::move(name);
  return r;
}

}  // namespace memory_test

using namespace memory_test;

// The memory is shared by the whole process and is not emptied here, so the count of three below
// needs that nothing was remembered earlier.
TEST(BenchmarkMemory, TheFirstReportOfADesignAndSeedStays) {
  remember(StockDesign::LightTank, 1, named("first"));
  remember(StockDesign::LightTank, 1, named("second"));
  learn({{StockDesign::HeavyTank, 9, named("heavy")}, {StockDesign::HeavyTank, 9, named("again")},
         {StockDesign::LightTank, 2, named("other seed")}});
  const std::vector<Remembered> all = remembered();
  ASSERT_EQ(all.size(), 3u);
  // Entries come back in the order they were first remembered, not sorted by design: light tank
  // with seed 1, heavy tank with seed 9, light tank with seed 2. The key is design and seed
  // together, so the second light tank is an entry of its own.
  EXPECT_EQ(std::get<2>(all[0]).name, "first");
  EXPECT_EQ(std::get<2>(all[1]).name, "heavy");
  EXPECT_EQ(std::get<1>(all[2]), 2u);
}

TEST(BenchmarkMemory, TravelsAsJson) {
  // The largest 64-bit seed must survive exactly. Read through a double it would be rounded, as
  // doubles hold whole numbers exactly only up to 2^53.
  const std::vector<Remembered> entries{{StockDesign::Battleship, 18446744073709551615ull, named("big")},
                                        {StockDesign::ScoutCar, 0, named("small")}};
  const std::string text = memory_to_json(entries);
  EXPECT_TRUE(text.starts_with(R"([["Battleship",18446744073709551615,{"name":"big",)")) << text;
  const Result<std::vector<Remembered>> back = memory_from_json(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, entries);
  // An entry must be an array of exactly design, seed and report. Too few values, an object in its
  // place and an unknown design name are all refused.
  EXPECT_FALSE(memory_from_json(R"([["Battleship",1]])"));
  EXPECT_FALSE(memory_from_json(R"([{"design":"Battleship"}])"));
  EXPECT_FALSE(memory_from_json(R"([["Nothing",1,{}]])"));
  const Result<std::vector<Remembered>> none = memory_from_json("[]");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(BenchmarkMemory, StockListBuiltOnce) {
  std::shared_ptr<const std::vector<StockEntry>> a, b;
  // Two threads ask at once, with different arguments, and must still be handed the same list.
  std::thread other([&] { a = stock(4); });
  b = stock(0);
  // The join has to come before `a` is read, since the other thread writes it.
  other.join();
  ASSERT_EQ(a.get(), b.get());
  ASSERT_EQ(a->size(), 11u);
  EXPECT_EQ((*a)[0].design, StockDesign::ScoutCar);
  EXPECT_EQ((*a)[4].design, StockDesign::CasemateTank);
  EXPECT_EQ((*a)[10].design, StockDesign::Battleship);
  for (const StockEntry& e : *a) EXPECT_GT(e.price, 0.0);
  // A later call with yet another argument gets the same object, not a rebuilt copy.
  EXPECT_EQ(stock(1).get(), a.get());
}

}  // namespace sim::benchmark
