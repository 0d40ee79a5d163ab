// Whole wave defences on the built-in maps with the match layer's part
// played by the fixture.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "sim/core/checksum.hpp"
#include "tests/sim/scenario/battle_fixture.hpp"

namespace sim {
namespace {

TEST(WaveBattle, Probe) {
  const StockDesign defenders[] = {StockDesign::MediumTank, StockDesign::LightTank};
  test::Battle b = test::wave_defence(maps::crossroads(), {3, Difficulty::Normal, 0}, defenders, AiSkill::Normal, 5);
  const auto t0 = std::chrono::steady_clock::now();
  while (b.world.tick < 7200) {
    const double before = b.world.time;
    b.step();
    for (const LogEntry& e : b.world.log)
      if (e.time == before) std::printf("%7.2f %s\n", e.time, e.text.c_str());
  }
  const auto t1 = std::chrono::steady_clock::now();
  std::printf("units %zu, %.1f s\n", b.world.units.size(), std::chrono::duration<double>(t1 - t0).count());
  std::printf("hash %016llx\n", (unsigned long long)checksum::hash_of(b.world));
}

}  // namespace
}  // namespace sim
