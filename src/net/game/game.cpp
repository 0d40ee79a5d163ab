/*
 * Holds the parts of a match that the other rules build on: the single path by which operations
 * reach the world and the recording, the player lookups, and the rounding of controls. Commands
 * normally go from a player id through live_unit to a unit number and then to apply.
 */
#include "net/game/game.hpp"

#include <cmath>

#include "net/admission/admission.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "sim/career/missions.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/world/world.hpp"

namespace net {

Game::Game() : world(std::make_unique<sim::World>()) {}
// Moving hands over the world pointer, so the Game moved from has a null world and must not be
// used until it is assigned again.
Game::Game(Game&&) noexcept = default;
Game& Game::operator=(Game&&) noexcept = default;
Game::~Game() = default;

sim::FogSettings match_fog() { return sim::FogSettings{250.0, 25.0, 2.0, 400.0, 30.0}; }

sim::Result<void> Game::apply(const Op& op) {
  auto r = ops::apply(*world, designs, op);
  if (r && recorder) recorder->op(world->tick, op);
  return r;
}

void Game::say(std::string text) { (void)apply(Op{Op::Log{std::move(text)}}); }

// The pointer refers into the player list and is valid only until that list grows or is
// rearranged.
GamePlayer* Game::connected_player(std::uint32_t id) {
  for (GamePlayer& p : players)
    if (p.id == id && p.connected) return &p;
  return nullptr;
}

const GamePlayer* Game::connected_player(std::uint32_t id) const {
  for (const GamePlayer& p : players)
    if (p.id == id && p.connected) return &p;
  return nullptr;
}

// Unlike connected_player, this also finds players who have left.
GamePlayer* Game::player_by_id(std::uint32_t id) {
  for (GamePlayer& p : players)
    if (p.id == id) return &p;
  return nullptr;
}

sim::Result<std::uint64_t> Game::live_unit(std::uint32_t player) const {
  const GamePlayer* p = connected_player(player);
  if (!p) return std::unexpected("you are not in this match");
  // Both tests are needed: a player waiting for a respawn can still have a unit number, because
  // the slot stays reserved.
  if (!p->unit || p->respawn_at) return std::unexpected("you have no vehicle at the moment");
  return *p->unit;
}

bool Game::objective_mode() const {
  return settings.mode == Mode::WaveDefence || settings.mode == Mode::AttackDefence || settings.mode == Mode::BossBattle;
}

std::optional<sim::Mission> Game::mission() const {
  if (!settings.career) return std::nullopt;
  return sim::career::missions::mission(settings.career->mission);
}

sim::Controls quantised(const sim::Controls& c) {
  auto axis = [](double v) {
    // This must come before the clamp: every comparison with NaN is false, so NaN would pass
    // through it. As examples, 1.7 becomes 1, and -0.12345 becomes -0.123.
    if (!std::isfinite(v)) return 0.0;
    v = v < -1.0 ? -1.0 : v > 1.0 ? 1.0 : v;
    return std::round(v * 1000.0) / 1000.0;
  };
  // Starts from default controls, so an aim point that is refused below leaves the default aim and
  // not the one that was sent.
  sim::Controls q;
  q.throttle = axis(c.throttle);
  q.steer = axis(c.steer);
  if (c.aim && std::isfinite(c.aim->x) && std::isfinite(c.aim->y) && std::fabs(c.aim->x) < 100000.0 &&
      std::fabs(c.aim->y) < 100000.0)
    q.aim = sim::Vec2{std::round(c.aim->x * 1000.0) / 1000.0, std::round(c.aim->y * 1000.0) / 1000.0};
  q.fire = c.fire;
  q.fire_secondary = c.fire_secondary;
  return q;
}

}  // namespace net
