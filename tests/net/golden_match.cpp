// A scripted Teams match (two players on a fixed script, four bots, a fixed
// seed) recorded to a real file and replayed from it: every check line must
// match, and the match's final world checksum is pinned. The pin holds the
// whole battle (world step, crew, commanders, match rules, recording) to
// the same bits in both builds of the test command; a change to any of them
// that changes a result changes it, and re-pinning is the one edit below.
//
// It is a plain program, not a GoogleTest one, because the clang build has
// no GoogleTest. Usage: golden_match [--print]   (--print only prints the checksum)

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "net/admission/admission.hpp"
#include "net/game/game.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "net/replay/replay.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/state/checksums.hpp"
#include "sim/world/world.hpp"

namespace {

constexpr std::uint64_t pinned = 0xe38fd1f7589cee00;

int fail(const std::string& what) {
  std::fprintf(stderr, "golden_match: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace net;
  const bool print = argc > 1 && std::strcmp(argv[1], "--print") == 0;
  const auto dir = std::filesystem::temp_directory_path() / ("tavrosel-golden-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto recorder = replay::Recorder::create(dir, "Crossroads", "Golden server");
  if (!recorder) return fail("cannot record: " + recorder.error().message);

  MatchSettings s;
  s.bots = 4;
  s.time_limit_s = 40;
  s.score_limit = 0;
  // Sample designs rather than the roster's: admitting all eleven stock
  // vehicles would cost more than the match.
  std::vector<AcceptedDesign> designs;
  for (const sim::Blueprint& b : {sim::samples::casemate_tank(), sim::samples::light_tank(),
                                  sim::samples::armoured_car(), sim::samples::rail_casemate()}) {
    auto accepted = check_design(b.to_json());
    if (!accepted) return fail(accepted.error());
    designs.push_back(std::move(*accepted));
  }
  std::vector<Entrant> entrants;
  entrants.push_back(Entrant{designs[0], "Ann", 1, false, 0});
  entrants.push_back(Entrant{designs[1], "Bob", 2, false, 1});
  for (std::uint32_t k = 0; k < 4; ++k)
    entrants.push_back(Entrant{designs[2 + k % 2], "Bot " + std::to_string(k + 1), 100 + k, true,
                               static_cast<std::uint8_t>(k % 2)});
  auto game = Game::start(s, std::move(entrants), 20261217, std::move(*recorder), {});
  if (!game) return fail(game.error());
  const std::filesystem::path path = game->recorder->path();

  std::uint64_t checks = 0;
  while (!game->closed) {
    const std::uint64_t t = game->world->tick;
    sim::Controls a;
    a.throttle = t % 1200 < 600 ? 1.0 : -0.4;
    a.steer = (t / 300) % 2 == 0 ? 0.25 : -0.25;
    a.aim = sim::Vec2{60.0, static_cast<double>(t % 400) / 10.0 - 20.0};
    a.fire = t % 240 < 30;
    game->set_controls(1, a);
    sim::Controls b;
    b.throttle = 0.7;
    b.steer = -0.1;
    b.aim = sim::Vec2{-60.0, 5.0};
    b.fire = t % 300 < 20;
    game->set_controls(2, b);
    if (t == 600) (void)game->cycle_shell(1);
    if (t == 900) (void)game->set_hold_fire(2, true);
    if (t == 1500) (void)game->redeploy(2);
    game->step();
    if (game->world->tick % 60 == 0) ++checks;
    if (game->world->tick > 3000) return fail("the match did not close");
  }
  const std::uint64_t final_world = sim::state::world_checksums(*game->world).world;
  const std::uint64_t final_tick = game->world->tick;
  if (game->recorder->error()) return fail(*game->recorder->error());
  game->recorder.reset();

  auto replayer = replay::Replayer::open(path);
  if (!replayer) return fail(replayer.error().display());
  while (replayer->step()) {
  }
  std::filesystem::remove_all(dir);
  if (replayer->divergence) return fail(replayer->divergence->display());
  if (!replayer->ended) return fail("the replay never met the end line");
  if (replayer->world.tick != final_tick) return fail("the replay ended at another tick");
  if (replayer->checks != checks + 1) return fail("not every check line was compared");
  if (sim::state::world_checksums(replayer->world).world != final_world) return fail("the replay ended elsewhere");
  if (print) {
    std::printf("0x%016llx\n", static_cast<unsigned long long>(final_world));
    return 0;
  }
  if (final_world != pinned) {
    std::fprintf(stderr, "golden_match: final world checksum 0x%016llx, pinned 0x%016llx\n",
                 static_cast<unsigned long long>(final_world), static_cast<unsigned long long>(pinned));
    return 1;
  }
  std::printf("golden_match: %llu ticks, %llu checks matched\n", static_cast<unsigned long long>(final_tick),
              static_cast<unsigned long long>(replayer->checks));
  return 0;
}
