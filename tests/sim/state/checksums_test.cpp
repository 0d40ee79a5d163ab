// The world checksums: the hasher's folds, the rest, unit and world values,
// and copies of a world that step as the original does.

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <thread>

#include "sim/core/checksum.hpp"
#include "sim/crew/layout.hpp"
#include "sim/state/checksums.hpp"
#include "tests/sim/world/world_fixtures.hpp"

namespace sim {
namespace {

TEST(WorldChecksums, HasherFoldsAsItsTagsSay) {
  EXPECT_EQ(checksum::hash_of(Vec2{1.5, -2.0}), 0xa875e9fd5749809aULL);
  EXPECT_NE(checksum::hash_of(Vec2{0.0, 0.0}), checksum::hash_of(Vec2{-0.0, 0.0}));
  // Worked folds of the walks: a record of no fields, a newtype variant, a wrapper.
  const auto fold = [](std::initializer_list<std::uint8_t> bytes) {
    checksum::Hasher h;
    for (std::uint8_t b : bytes) h.byte(b);
    return h.state;
  };
  EXPECT_EQ(checksum::hash_of(NavCache{}), fold({0x15, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(checksum::hash_of(Owner{Owner::Obstacle{3}}),
            fold({0x0F, 1, 0, 0, 0, 0, 0, 0, 0, 0x03, 3, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(checksum::hash_of(MaterialId{2}), fold({0x0E, 0x03, 2, 0, 0, 0, 0, 0, 0, 0}));
  Upgrades u;
  u.tnt = 2;
  EXPECT_EQ(checksum::hash_of(u), fold({0x15, 0x03, 2, 0, 0, 0, 0, 0, 0, 0, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0}));
  // A word as the hasher folds it: eight bytes, lowest first.
  const auto word = [](std::uint64_t v, std::vector<std::uint8_t>& out) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const auto folds = [&](std::initializer_list<std::pair<int, std::uint64_t>> tagged) {
    // Each entry: a tag (-1 for none), then a word (skipped when the tag has none to follow).
    checksum::Hasher h;
    std::vector<std::uint8_t> bytes;
    for (const auto& [tag, value] : tagged) {
      if (tag >= 0) bytes.push_back(static_cast<std::uint8_t>(tag));
      if (tag != 0x15 && tag != 0x10 && tag != 0x11 && tag != 0x0A && tag != 0x09 && tag != 0x0E) word(value, bytes);
    }
    for (std::uint8_t b : bytes) h.byte(b);
    return h.state;
  };
  const auto bits = [](double d) { return std::bit_cast<std::uint64_t>(d); };
  // Tagged inside the object: a record whose first field is the variant's name.
  EXPECT_EQ(checksum::hash_of(Warhead{}), fold({0x15, 0x07, 5, 0, 0, 0, 0, 0, 0, 0, 's', 'o', 'l', 'i', 'd', 0xFF, 1, 0,
                                                0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(checksum::hash_of(std::string()), fold({0x07, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The scenario's worked folds: a plain variant by index, a variant of one
  // named field, and a tracked unit whose quiet fields are all left out.
  EXPECT_EQ(checksum::hash_of(StockDesign::Jackal), fold({0x0D, 4, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(checksum::hash_of(WavePhase{WavePhase::Wave{12.5}}),
            fold({0x16, 1, 0, 0, 0, 0, 0, 0, 0, 0x04, 0, 0, 0, 0, 0, 0, 0x29, 0x40, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0}));
  Tracked tracked;
  tracked.team = 1;
  EXPECT_EQ(checksum::hash_of(tracked), fold({0x15, 0x03, 1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0}));
  // Lists nest, each with its end mark and count.
  EXPECT_EQ(checksum::hash_of(std::vector<std::vector<double>>{{1.0}, {}}),
            folds({{0x10, 0}, {0x10, 0}, {0x04, bits(1.0)}, {0xFF, 1}, {0x10, 0}, {0xFF, 0}, {0xFF, 2}}));
  // Quiet fields are left out and not counted; a pair is a tuple of two.
  GunService g;
  g.staged_from = std::pair<std::uint64_t, std::uint64_t>{3, 4};
  g.unload = -0.0;
  EXPECT_EQ(checksum::hash_of(g), folds({{0x15, 0}, {0x0D, 0}, {0x03, 0}, {0x0A, 0}, {0x11, 0}, {0x03, 3}, {0x03, 4},
                                         {0xFF, 2}, {0x04, bits(0.0)}, {0xFF, 4}}));
  // Every width of unsigned integer folds alike.
  EXPECT_EQ(checksum::hash_of(std::uint8_t{7}), checksum::hash_of(std::uint64_t{7}));
  EXPECT_EQ(checksum::hash_of(std::uint32_t{7}), checksum::hash_of(std::uint64_t{7}));
  // The skip rule leaves out only the outermost record's field.
  const std::vector<std::uint8_t> none;
  EXPECT_NE(checksum::hash_of(Vec2{1, 2}, "x"), checksum::hash_of(Vec2{1, 2}));
  EXPECT_EQ(checksum::hash_of(Vec2{1, 2}, "x"), checksum::hash_of(Vec2{9, 2}, "x"));
  EXPECT_NE(checksum::hash_of(Pose{{1, 2}, 0}, "x"), checksum::hash_of(Pose{{9, 2}, 0}, "x"));
}

TEST(WorldChecksums, AWorldWithoutUnitsFoldsItsRestAndAZeroCount) {
  const World w = test::square();
  const state::WorldChecksums c = state::world_checksums(w);
  EXPECT_TRUE(c.units.empty());
  checksum::Hasher fold;
  fold.u64(c.rest);
  fold.u64(0);
  EXPECT_EQ(c.world, fold.state);
}

TEST(WorldChecksums, EachUnitHasAValueOfItsOwn) {
  World w = test::four_unit_square();
  const state::WorldChecksums a = state::world_checksums(w);
  ASSERT_EQ(a.units.size(), 4u);
  // Renaming a unit changes its value and the world's, not the rest or the others.
  w.units[2].name = "renamed";
  const state::WorldChecksums b = state::world_checksums(w);
  EXPECT_EQ(a.rest, b.rest);
  EXPECT_NE(a.units[2], b.units[2]);
  EXPECT_EQ(a.units[0], b.units[0]);
  EXPECT_NE(a.world, b.world);
  // Swapping two units swaps their values and leaves the rest.
  std::swap(w.units[0], w.units[1]);
  const state::WorldChecksums s = state::world_checksums(w);
  EXPECT_EQ(s.units[0], b.units[1]);
  EXPECT_EQ(s.units[1], b.units[0]);
  EXPECT_EQ(s.rest, b.rest);
  EXPECT_NE(s.world, b.world);
  // Flags clear hash as if they were not there.
  World flags = test::square();
  const auto clear = state::world_checksums(flags).rest;
  flags.no_scatter = true;
  EXPECT_NE(state::world_checksums(flags).rest, clear);
}

TEST(WorldChecksums, CopiesStepLikeTheOriginal) {
  const World start = test::four_unit_square();
  World original = start;
  for (int i = 0; i < 600; ++i) original.step();
  const state::WorldChecksums want = state::world_checksums(original);

  // Copies stepped at the same time on threads of their own.
  constexpr int copies = 3;
  std::vector<state::WorldChecksums> got(copies);
  std::vector<std::thread> threads;
  for (int t = 0; t < copies; ++t)
    threads.emplace_back([&, t] {
      World copy = start;
      for (int i = 0; i < 600; ++i) copy.step();
      got[static_cast<std::size_t>(t)] = state::world_checksums(copy);
    });
  for (std::thread& t : threads) t.join();
  for (const auto& g : got) EXPECT_EQ(g, want);

  // A copy keeps the obstacle index and shares the layouts built once.
  World ground = World::proving_ground(test::light_tank(), 2);
  ground.step();
  const World copy = ground;
  ASSERT_TRUE(copy.obstacle_index);
  EXPECT_EQ(copy.obstacle_index, ground.obstacle_index);
  EXPECT_EQ(copy.units[0].vehicle.crew_layout_cache, ground.units[0].vehicle.crew_layout_cache);
  // A layout not yet built is shared still: whichever copy builds it first
  // builds it for both, and the copy outlives its source.
  auto source = std::make_unique<World>(World::proving_ground(test::light_tank(), 4));
  source->units[0].vehicle.crew_layout_cache = std::make_shared<OnceCache<CrewLayout>>();  // as freshly compiled
  const World early = *source;
  const CrewLayout& built = crew::layout(early.units[0].vehicle);
  EXPECT_EQ(source->units[0].vehicle.crew_layout_cache->ready(), &built);
  source.reset();
  EXPECT_EQ(early.units[0].vehicle.crew_layout_cache->ready(), &built);
  // Stepping one leaves the other's checksums alone.
  const auto before = state::world_checksums(copy);
  ground.step();
  EXPECT_EQ(state::world_checksums(copy), before);
}

}  // namespace
}  // namespace sim
