// Fires arbitrary shells, read from bytes as a peer's design would reach the
// battle, at a fixed fixture of bodies with a small cap on projectiles so
// each input stays cheap. Whatever the shell, the record must pass its own
// check, read back unchanged and come out the same when fired again.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_target.hpp"
#include "sim/armour/blueprint.hpp"
#include "sim/ballistics/sim.hpp"
#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"

namespace fuzz_shot_fire {

namespace {

sim::Hull plate(double x0, double y0, double x1, double y1, std::uint16_t material) {
  const std::vector<sim::StructLine> lines{{{x0, y0}, {x1, y0}}, {{x1, y0}, {x1, y1}}, {{x1, y1}, {x0, y1}},
                                           {{x0, y1}, {x0, y0}}};
  const std::vector<sim::PaintMark> paint{{{(x0 + x1) / 2, (y0 + y1) / 2}, material}};
  return sim::blueprint::compile_shape(lines, {}, paint, sim::MaterialTable::standard().materials);
}

struct Fixture {
  std::vector<sim::Hull> hulls;
  std::vector<sim::Target> targets;
  std::vector<std::vector<sim::Wound>> wounds;
  sim::SimConfig config;

  Fixture() {
    hulls.push_back(plate(-0.05, -2.0, 0.05, 2.0, 3));
    hulls.push_back(plate(-1.5, -1.0, 1.5, 1.0, 1));
    hulls.push_back(plate(0.0, -0.04, 2.0, 0.04, 2));
    targets = {{&hulls[0], {{6.0, 0.0}, 0.0}}, {&hulls[1], {{10.0, 0.5}, 0.4}}, {&hulls[2], {{10.0, 0.5}, 2.8}}};
    wounds = {{}, {sim::Wound{{-1.6, 0.0}, {0.0, 0.0}, 0.05}}, {}};
    config.groups = {0, 1, 1};
    config.barrels = {sim::Barrel{2, 0.5, 0.12, 3}};
    config.max_range = 40.0;
    config.max_projectiles = 48;
  }
};

}  // namespace

TAVROSEL_FUZZ_TARGET(shot_fire) {
  static const Fixture f;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto v = sim::json::from_str<sim::json::Value>(text);
  if (!v) return 0;
  auto shell = sim::json::from_value<sim::Shell>(*v);
  if (!shell) return 0;
  sim::SimConfig config = f.config;
  config.seed = size;
  const sim::ShotResult r =
      sim::ballistics::fire_from(f.targets, f.wounds, {}, *shell, {0.0, 0.3}, {1.0, 0.05}, config);
  if (!r.check(f.targets.size(), 6)) __builtin_trap();
  if (r.projectiles > config.max_projectiles) __builtin_trap();
  auto back = sim::json::from_value<sim::ShotResult>(sim::json::to_value(r));
  if (!back || !(*back == r)) __builtin_trap();
  const sim::ShotResult again =
      sim::ballistics::fire_from(f.targets, f.wounds, {}, *shell, {0.0, 0.3}, {1.0, 0.05}, config);
  if (sim::checksum::hash_of(again) != sim::checksum::hash_of(r)) __builtin_trap();
  return 0;
}

}  // namespace fuzz_shot_fire
