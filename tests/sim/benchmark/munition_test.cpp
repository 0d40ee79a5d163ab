// The munition benchmark's entry: the gun a round is fired from, the stock
// rounds it is compared with and what the report says of them, the memory
// keys, and whole benchmarks: measured once, then answered from the memory
// without a shot; nothing and nothing remembered when halted.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "sim/benchmark/munition.hpp"
#include "sim/benchmark/munition_memory.hpp"
#include "sim/benchmark/text.hpp"
#include "sim/shell/shell_model.hpp"
#include "tests/sim/benchmark/munition_rounds.hpp"

namespace sim::benchmark::munition {
namespace munition_test {

using namespace munition_fixtures;


std::vector<std::string> names_of_rounds(const std::vector<ShellDesign>& rounds) {
  std::vector<std::string> out;
  for (const ShellDesign& r : rounds) out.push_back(r.name);
  return out;
}


// A report standing in for a measured one, with lists the entry must drop.
MunitionReport stand_in(std::string round) {
  MunitionReport r;
  r.round = std::move(round);
  r.reference_note = "left over";
  r.references.push_back(MunitionReport{});
  return r;
}

}  // namespace munition_test

using namespace munition_test;

TEST(MunitionBenchmark, TheGunItIsFiredFrom) {
  const ShellDesign ap = stock("75 mm AP");
  const Gun standard = Gun::standard(0.075);
  Gun given{0.0754, 4.0, 0.9, 0.3, Feed{Feed::Autoloader{}}};
  EXPECT_EQ(chosen_gun(ap, given), given);
  given.caliber = 0.0755;  // 0.5 mm off
  EXPECT_EQ(chosen_gun(ap, given), standard);
  given.caliber = 0.075;
  given.breech_length = 0.075 * (ap.charge_calibres + 1.5) - 0.001;  // a chamber too short for the charge
  EXPECT_EQ(chosen_gun(ap, given), standard);
  given.breech_length = 0.075 * (ap.charge_calibres + 1.5);
  EXPECT_EQ(chosen_gun(ap, given), given);
}

TEST(MunitionBenchmark, ReferenceRounds) {
  using names = std::vector<std::string>;
  EXPECT_EQ(names_of_rounds(reference_rounds(stock("75 mm AP"))),
            (names{"75 mm APHE", "75 mm HE", "75 mm AP-cluster", "75 mm canister"}));
  ShellDesign renamed = stock("75 mm AP");
  renamed.name = "my AP";
  EXPECT_EQ(names_of_rounds(reference_rounds(renamed)),
            (names{"75 mm AP", "75 mm APHE", "75 mm HE", "75 mm AP-cluster"}));
  // The only stock round of its calibre is itself: none, and no other calibre.
  EXPECT_TRUE(reference_rounds(stock("37 mm AP")).empty());
  ShellDesign odd = stock("37 mm AP");
  odd.name = "50 mm test";
  odd.caliber = 0.05;
  EXPECT_EQ(names_of_rounds(reference_rounds(odd)), (names{"37 mm AP"}));
  odd.caliber = 0.2;
  EXPECT_EQ(names_of_rounds(reference_rounds(odd)), (names{"152 mm HE"}));
}

TEST(MunitionBenchmark, MemoryKeys) {
  const ShellDesign ap = stock("75 mm AP");
  const Gun gun = Gun::standard(0.075);
  const std::string key = memory_key(ap, gun, Level::Quick, 1);
  EXPECT_EQ(memory_key(stock("75 mm AP"), Gun::standard(0.075), Level::Quick, 1), key);
  EXPECT_TRUE(key.ends_with("|Quick|1")) << key;
  ShellDesign other = ap;
  other.wall = 0.001;
  EXPECT_NE(memory_key(other, gun, Level::Quick, 1), key);
  Gun longer = gun;
  longer.barrel_length += 0.01;
  EXPECT_NE(memory_key(ap, longer, Level::Quick, 1), key);
  EXPECT_NE(memory_key(ap, gun, Level::Full, 1), key);
  EXPECT_NE(memory_key(ap, gun, Level::Quick, 2), key);
}

// Everything remembered: no shot fired, the references and the note filled
// in from the remembered reports.
TEST(MunitionBenchmark, ReferencesFromTheMemory) {
  forget_everything();
  ShellDesign odd = stock("37 mm AP");
  odd.name = "50 mm test";
  odd.caliber = 0.05;
  const Gun off{0.052, 2.4, 0.3, 0.2, Feed{}};  // not its calibre: the standard gun is used
  remember(memory_key(odd, Gun::standard(0.05), Level::Full, 1), stand_in("50 mm test"));
  remember(memory_key(stock("37 mm AP"), Gun::standard(0.037), Level::Quick, 1), stand_in("37 mm AP"));
  Ticker ticker = Ticker::make(Halt{}, 2);
  ticker.counters = std::make_shared<Counters>();
  const Cancellable<MunitionReport> r = benchmark(odd, off, Level::Full, ticker);
  ASSERT_TRUE(r);
  EXPECT_EQ(ticker.counters->started.load(), 0u);
  EXPECT_EQ(r->round, "50 mm test");
  ASSERT_EQ(r->references.size(), 1u);
  EXPECT_EQ(r->references[0].round, "37 mm AP");
  EXPECT_TRUE(r->references[0].references.empty());
  EXPECT_TRUE(r->references[0].reference_note.empty());
  EXPECT_EQ(r->reference_note,
            "no stock round of 50 mm: the stock 37 mm rounds from a standard gun of theirs, quick level");

  const ShellDesign ap = stock("75 mm AP");
  remember(memory_key(ap, Gun::standard(0.075), Level::Quick, 1), stand_in("75 mm AP"));
  for (const ShellDesign& ref : reference_rounds(ap))
    remember(memory_key(ref, Gun::standard(0.075), Level::Quick, 1), stand_in(ref.name));
  const Cancellable<MunitionReport> same = benchmark(ap, Gun::standard(0.075), Level::Quick, ticker);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->references.size(), 4u);
  EXPECT_EQ(same->references[3].round, "75 mm canister");
  EXPECT_EQ(same->reference_note, "the stock 75 mm rounds, fired from the same gun, quick level");
  EXPECT_EQ(ticker.counters->started.load(), 0u);

  // Halted: nothing, even with every entry remembered.
  auto flag = std::make_shared<std::atomic<bool>>(true);
  Ticker halted = Ticker::make(Halt{flag}, 2);
  EXPECT_FALSE(benchmark(ap, Gun::standard(0.075), Level::Quick, halted));
}

// One whole Quick benchmark of a round without references (about 10 s with
// the sanitizers), then the same call from the memory.
TEST(MunitionBenchmark, AWholeQuickBenchmark) {
  forget_everything();
  const ShellDesign round = stock("37 mm AP");
  const Gun gun = Gun::standard(0.037);

  // Halted on its way: nothing, and nothing remembered.
  auto flag = std::make_shared<std::atomic<bool>>(false);
  Ticker halting = Ticker::make(Halt{flag}, 4);
  halting.callback = [&](double p, std::string_view) {
    if (p > 0.1) flag->store(true);
  };
  EXPECT_FALSE(benchmark(round, gun, Level::Quick, halting));
  EXPECT_TRUE(remembered().empty());

  Ticker ticker = Ticker::make(Halt{}, 4);
  const Cancellable<MunitionReport> r = benchmark(round, gun, Level::Quick, ticker);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->round, "37 mm AP");
  EXPECT_EQ(r->gun, "37 mm L/48, hand-loaded");
  EXPECT_EQ(r->level, Level::Quick);
  EXPECT_EQ(r->seed, 1u);
  EXPECT_TRUE(r->references.empty());
  EXPECT_EQ(r->reference_note, "no stock round to compare with");
  ASSERT_EQ(r->handling.ranges.size(), 5u);
  ASSERT_EQ(r->range_pen.size(), 5u);
  const double ranges[] = {50.0, 100.0, 250.0, 500.0, 1000.0};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(r->handling.ranges[i].range, ranges[i]);
    EXPECT_EQ(r->handling.ranges[i].in_reach, ranges[i] != 1000.0);
    EXPECT_EQ(r->range_pen[i].range, ranges[i]);
    EXPECT_EQ(r->range_pen[i].in_reach, ranges[i] != 1000.0);
  }
  std::vector<double> angles;
  for (const AnglePen& a : r->angle_pen) angles.push_back(a.angle_deg);
  EXPECT_EQ(angles, (std::vector<double>{0.0, 30.0, 45.0, 60.0, 75.0}));
  ASSERT_EQ(r->targets.size(), 30u);
  EXPECT_EQ(r->targets[29].vehicle, "Bastion heavy tank");
  EXPECT_FALSE(r->blast);
  const Result<MunitionReport> back = MunitionReport::from_json(r->to_json());
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, *r);
  EXPECT_TRUE(text::munition(*r).starts_with("# Munition benchmark: 37 mm AP\n\n"));

  // The same call again: from the memory, without a shot.
  ASSERT_EQ(remembered().size(), 1u);
  Ticker again = Ticker::make(Halt{}, 4);
  again.counters = std::make_shared<Counters>();
  const Cancellable<MunitionReport> second = benchmark(round, gun, Level::Quick, again);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *r);
  EXPECT_EQ(again.counters->started.load(), 0u);
}

}  // namespace sim::benchmark::munition
