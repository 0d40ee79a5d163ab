// Composing waves: stock waves by difficulty, wave and defence; priced waves.

#include <gtest/gtest.h>

#include "sim/career/forces.hpp"
#include "sim/roster/table.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/world/world.hpp"

namespace sim {
namespace {

std::uint32_t tier_of(StockDesign d) { return roster::entry(d).tier; }

TEST(Waves, FirstWaveOnNormal) {
  for (std::uint64_t seed : {0ULL, 1ULL, 99ULL}) {
    const auto wave = scenario::stock_wave({5, Difficulty::Normal, 0}, 1, 1, seed);
    ASSERT_EQ(wave.size(), 2u);
    // One scout car and one light tank, in an order the seed sets.
    EXPECT_NE(wave[0].design, wave[1].design);
    for (const WaveBot& b : wave) EXPECT_EQ(tier_of(b.design), 1u);
  }
}

TEST(Waves, LastWaveOfThreeOnHardBeginsWithAHeavyTank) {
  const auto wave = scenario::stock_wave({3, Difficulty::Hard, 0}, 3, 2, 7);
  ASSERT_EQ(wave.size(), 3u);
  EXPECT_EQ(wave[0].design, StockDesign::HeavyTank);
  EXPECT_EQ(tier_of(wave[1].design), 3u);
  EXPECT_EQ(tier_of(wave[2].design), 1u);
}

TEST(Waves, BossWaves) {
  EXPECT_TRUE(scenario::is_boss_wave(3, 3));
  EXPECT_FALSE(scenario::is_boss_wave(3, 2));
  EXPECT_TRUE(scenario::is_boss_wave(4, 2));
  EXPECT_TRUE(scenario::is_boss_wave(0, 5));
  EXPECT_TRUE(scenario::is_boss_wave(0, 10));
  EXPECT_FALSE(scenario::is_boss_wave(0, 4));
  // Every tenth endless wave begins with the battleship.
  EXPECT_EQ(scenario::stock_wave({0, Difficulty::Easy, 0}, 10, 1, 3).front().design, StockDesign::Battleship);
  EXPECT_NE(scenario::stock_wave({0, Difficulty::Easy, 0}, 5, 1, 3).front().design, StockDesign::Battleship);
}

// However strong the defence and late the wave, twelve raiders at most,
// and a strength beyond any count is cut before it is counted out.
TEST(Waves, NeverMoreThanTwelve) {
  for (std::uint32_t w : {1u, 9u, 39u, 1000u, 4000000000u})
    for (std::uint32_t n : {1u, 40u, 4000000000u}) {
      const auto wave = scenario::stock_wave({0, Difficulty::Hard, 0}, w, n, 5);
      EXPECT_LE(wave.size(), 12u) << w << " " << n;
      EXPECT_FALSE(wave.empty());
    }
  // Two picks of a tier in a row are the tier's two designs.
  const auto wave = scenario::stock_wave({0, Difficulty::Normal, 0}, 3, 40, 11);
  ASSERT_GE(wave.size(), 2u);
  EXPECT_EQ(tier_of(wave[0].design), tier_of(wave[1].design));
  EXPECT_NE(wave[0].design, wave[1].design);
}

TEST(Waves, Skills) {
  // Easy waves 1 and 2 are all Easy, Hard ones from wave 7 on all Hard; a
  // Normal wave 3 is Normal but for about a quarter of Easy raiders.
  for (const WaveBot& b : scenario::stock_wave({0, Difficulty::Easy, 0}, 1, 3, 1)) EXPECT_EQ(b.skill, AiSkill::Easy);
  for (const WaveBot& b : scenario::stock_wave({0, Difficulty::Hard, 0}, 7, 3, 1)) EXPECT_EQ(b.skill, AiSkill::Hard);
  std::size_t normal = 0, easy = 0;
  for (std::uint64_t seed = 0; seed < 20; ++seed)
    for (const WaveBot& b : scenario::stock_wave({0, Difficulty::Normal, 0}, 3, 3, seed)) {
      EXPECT_NE(b.skill, AiSkill::Hard);
      ++(b.skill == AiSkill::Normal ? normal : easy);
    }
  EXPECT_GT(normal, easy);
  EXPECT_GT(easy, 0u);
}

TEST(Waves, DefenceStrength) {
  World world = World::make(100, 1).value();
  Scenario s;
  EXPECT_EQ(scenario::defence_strength(s, world), 1u);
}

TEST(Waves, PricedWaves) {
  std::uint32_t price = 0;
  for (const auto& [d, c] : career::missions::roster_prices())
    if (d == StockDesign::Battleship) price = c;
  ASSERT_GT(price, 0u);
  const career::missions::PricedWaves p{price, 0.0, AiSkill::Hard, 4, 0};
  for (std::uint32_t w = 1; w <= 11; ++w) {
    const auto wave = scenario::priced_wave(p, w, 9);
    const bool boss = !wave.empty() && wave.front().design == StockDesign::Battleship;
    EXPECT_EQ(boss, (w - 1) % 5 == 0) << w;
    for (const WaveBot& b : wave) EXPECT_EQ(b.skill, AiSkill::Hard);
  }
  // A price limit below the battleship keeps it out; one vehicle is it alone.
  auto limited = p;
  limited.max_each = price - 1;
  for (const WaveBot& b : scenario::priced_wave(limited, 1, 9)) EXPECT_NE(b.design, StockDesign::Battleship);
  auto alone = p;
  alone.max_count = 1;
  const auto one = scenario::priced_wave(alone, 6, 9);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].design, StockDesign::Battleship);
  // No count, or no money: no raiders; never more than twelve.
  EXPECT_TRUE(scenario::priced_wave({price, 0.0, AiSkill::Easy, 0, 0}, 1, 9).empty());
  EXPECT_TRUE(scenario::priced_wave({0, 0.0, AiSkill::Easy, 5, 0}, 2, 9).empty());
  EXPECT_LE(scenario::priced_wave({4000000000u, 1e9, AiSkill::Easy, 4000000000u, 0}, 3, 9).size(), 12u);
}

}  // namespace
}  // namespace sim
