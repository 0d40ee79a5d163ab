// Burning stores and struck rounds: lighting tanks and racks, the rounds a
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
// strike reaches, cook-offs in groups and propellant fires.

#include <gtest/gtest.h>

#include "tests/sim/world/weapons_fixtures.hpp"

namespace sim {
namespace {

// Sums the counts of the rack's loads, since a rack keeps one count per kind of round; the tests
// compare this total before and after a strike.
std::uint32_t rounds_in(const Unit& u, std::size_t rack) {
  std::uint32_t n = 0;
  for (std::uint32_t c : u.stores.rounds[rack]) n += c;
  return n;
}

TEST(StruckRounds, FragmentsAffectThreeRoundsInTen) {
  // The share of trials that lose a round is the measured chance. Over 400 trials at 0.3 its
  // standard deviation is about 0.023, so the 0.07 tolerance is roughly three of them. Seeds come
  // from the trial number, so each run starts from the same states.
  int touched = 0;
  const int trials = 400;
  for (int t = 0; t < trials; ++t) {
    // A new unit each time, so rounds lost or fires lit in one trial cannot sway the next.
    Unit u("u", 0, Brain{Brain::Player{}}, test::light_tank(), Pose{});
    const std::uint32_t before = rounds_in(u, 0);
    SplitMix64 state{static_cast<std::uint64_t>(t) * 104729};
    std::vector<std::string> messages;
    u.strike_rounds(0, 1.0, StrikeCause::Fragments, state, messages);
    touched += rounds_in(u, 0) < before ? 1 : 0;
  }
  EXPECT_NEAR(touched / static_cast<double>(trials), 0.3, 0.07);
}

TEST(StruckRounds, AFractionOfARoundIsAChance) {
  int three = 0;
  const int trials = 400;
  Unit u("u", 0, Brain{Brain::Player{}}, test::light_tank(), Pose{});
  for (int t = 0; t < trials; ++t) {
    // The unit is shared by the trials, so its count and fires are put back first. The subtraction
    // below relies on load 0 holding all the rack's rounds: any others would make the unsigned
    // result wrap.
    u.stores.rounds[0][0] = 60;
    u.stores.fires.clear();
    SplitMix64 state{static_cast<std::uint64_t>(t) * 7};
    std::vector<std::string> messages;
    u.strike_rounds(0, 2.4, StrikeCause::Penetrator, state, messages);  // solid rounds: each reached is gone
    const std::uint32_t gone = 60 - rounds_in(u, 0);
    EXPECT_TRUE(gone == 2 || gone == 3) << gone;
    three += gone == 3 ? 1 : 0;
  }
  // A reach of 2.4 takes two rounds for certain and a third with chance 0.4, so about 160 of the
  // 400 trials should lose three.
  EXPECT_NEAR(three / static_cast<double>(trials), 0.4, 0.07);
  // Never more than the rack holds.
  u.stores.rounds[0][0] = 1;
  SplitMix64 state{1};
  std::vector<std::string> messages;
  // Two or three rounds are asked for and one is there; the count must stop at zero, not wrap
  // round.
  u.strike_rounds(0, 2.4, StrikeCause::Penetrator, state, messages);
  EXPECT_EQ(rounds_in(u, 0), 0u);
  // An index beyond the racks does nothing and draws nothing.
  const SplitMix64 kept = state;
  u.strike_rounds(9, 5.0, StrikeCause::Jet, state, messages);
  EXPECT_EQ(state.state, kept.state);
}

TEST(StruckRounds, PropellantFiresAndHeat) {
  Unit u("u", 0, Brain{Brain::Player{}}, test::light_tank(), Pose{});
  // A strike that lights the propellant: found by trying seeds.
  std::vector<std::string> messages;
  // The same unit is struck until a fire starts, so messages from seeds that lit nothing may pile
  // up; the check below therefore reads only the last one.
  for (std::uint64_t seed = 0; u.stores.fires.empty() && seed < 200; ++seed) {
    SplitMix64 state{seed};
    u.strike_rounds(0, 1.0, StrikeCause::Jet, state, messages);
  }
  ASSERT_EQ(u.stores.fires.size(), 1u);
  EXPECT_EQ(u.stores.fires[0].source, (Store{Store::Rack{0}}));
  EXPECT_EQ(u.stores.fires[0].strength, 0.3);
  EXPECT_EQ(messages.back(), "propellant burning in rack '37 mm rack'");
  // A lit jet strike on a burning rack feeds it without a message; heat never does.
  const std::size_t said = messages.size();
  // Runs until a strike changes the strength. The exact comparison with 0.3 works because the fire
  // was just checked to hold that very value.
  for (std::uint64_t seed = 0; u.stores.fires[0].strength == 0.3 && seed < 200; ++seed) {
    SplitMix64 state{seed};
    u.strike_rounds(0, 1.0, StrikeCause::Jet, state, messages);
  }
  // The second lighting adds its 0.3 to the 0.3 already burning.
  EXPECT_NEAR(u.stores.fires[0].strength, 0.6, 1e-12);
  EXPECT_EQ(messages.size(), said);
  const double strength = u.stores.fires[0].strength;
  for (std::uint64_t seed = 0; seed < 50; ++seed) {
    SplitMix64 state{seed};
    u.strike_rounds(0, 1.0, StrikeCause::Heat, state, messages);
  }
  EXPECT_EQ(u.stores.fires[0].strength, strength);
}

TEST(StruckRounds, SevenRoundsCookOffInThreeGroups) {
  // The casemate's racks hold high-explosive rounds.
  for (std::uint64_t seed = 0; seed < 400; ++seed) {
    Unit u("u", 0, Brain{Brain::Player{}}, test::casemate(), Pose{});
    auto& counts = u.stores.rounds[0];
    const auto& load = u.vehicle.racks[0].rounds;
    std::size_t he = load.size();
    for (std::size_t k = 0; k < load.size(); ++k) {
      // An index equal to the load's size means none found yet, so the first explosive load is
      // kept.
      if (std::holds_alternative<Warhead::Explosive>(load[k].first.warhead.value) && he == load.size()) he = k;
    }
    ASSERT_LT(he, load.size());
    // Only explosive rounds are left, so a reach of seven can touch nothing else.
    for (std::size_t k = 0; k < counts.size(); ++k) counts[k] = k == he ? 7 : 0;
    SplitMix64 state{seed};
    std::vector<std::string> messages;
    u.strike_rounds(0, 7.0, StrikeCause::Jet, state, messages);
    std::size_t cooked = 0;
    for (const CookOff& c : u.stores.cook_offs) cooked += c.rounds.size();
    // Not every seed sets off all seven rounds; the grouping is checked on the first that does.
    if (cooked != 7) continue;
    const auto& c = u.stores.cook_offs;
    ASSERT_EQ(c.size(), 3u);
    // Groups hold up to three rounds, so seven split into 3, 3 and 1.
    EXPECT_EQ(c[0].rounds.size(), 3u);
    EXPECT_EQ(c[1].rounds.size(), 3u);
    EXPECT_EQ(c[2].rounds.size(), 1u);
    EXPECT_EQ(c[0].delay, 0.0);
    // Delays are counted from the strike and add up: with gaps of 0.15 to 0.6 the third group goes
    // between 0.3 and 1.2.
    EXPECT_GE(c[1].delay - c[0].delay, 0.15);
    EXPECT_LE(c[1].delay - c[0].delay, 0.6);
    EXPECT_GE(c[2].delay - c[1].delay, 0.15);
    EXPECT_LE(c[2].delay - c[1].delay, 0.6);
    const double filler = std::get<Warhead::Explosive>(load[he].first.warhead.value).filler_kg;
    // A round's stowed TNT figure counts when it is above zero, otherwise its warhead's filler;
    // the group carries three times that.
    EXPECT_NEAR(c[0].filler_kg, 3 * (load[he].first.round.stowed.tnt_kg > 0 ? load[he].first.round.stowed.tnt_kg : filler),
                1e-9);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "ammunition cooking off in rack 'left rack'"), 1);
    // A later strike while they are pending says nothing more of it.
    counts[he] = 7;
    // Cleared so that the count below sees the second strike alone, while the pending cook-offs
    // stay in place.
    messages.clear();
    SplitMix64 again{seed + 1};
    u.strike_rounds(0, 3.0, StrikeCause::Jet, again, messages);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "ammunition cooking off in rack 'left rack'"), 0);
    return;
  }
  FAIL() << "no seed cooked off all seven";
}

TEST(Ignite, LightsOrFeedsOneFirePerStore) {
  Unit u("u", 0, Brain{Brain::Player{}}, test::light_tank(), Pose{});
  u.ignite(Store{Store::Tank{0}}, 0.3);
  // 0.3 and 0.9 would make 1.2, but strength is capped at 1.0. The tank and rack asked for next
  // are not in the vehicle, so they add no fire.
  u.ignite(Store{Store::Tank{0}}, 0.9);
  u.ignite(Store{Store::Tank{5}}, 0.3);
  u.ignite(Store{Store::Rack{7}}, 0.3);
  ASSERT_EQ(u.stores.fires.size(), 1u);
  EXPECT_EQ(u.stores.fires[0].strength, 1.0);
  EXPECT_EQ(u.stores.fires[0].pos, u.vehicle.tanks[0].pos);
  EXPECT_EQ(world::store_name(u.vehicle, Store{Store::Rack{7}}), "rack '?'");
}

}  // namespace
}  // namespace sim
