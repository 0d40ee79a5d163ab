// The boss battle: where the boss enters, where its escorts stand, the
// boss's condition as the players' side sees it, and the records' stored
// forms.

#include "sim/rules/boss.hpp"

#include <array>

#include "sim/world/nav_cache.hpp"
#include "sim/ai/nav_graph.hpp"
#include "sim/ai/orders.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/core/json.hpp"
#include "sim/vision/vision.hpp"
#include "sim/world/world.hpp"

namespace sim {

namespace {

constexpr double entry_width = 4.0;    // m: the route a boss entry must have
constexpr double escort_room = 4.0;    // m of clearance round an escort's spot

// Escort spots in the boss's frame (forward, lateral), in the order taken.
constexpr std::array<std::array<double, 2>, 9> escort_spots{{
    {-4.0, 12.0}, {-4.0, -12.0}, {-20.0, 6.0}, {-20.0, -6.0}, {8.0, 14.0},
    {8.0, -14.0}, {-30.0, 0.0}, {-18.0, 18.0}, {-18.0, -18.0},
}};

}  // namespace

Pose scenario::boss::choose_entry(World& world, std::span<const Pose> options, Vec2 goal) {
  for (const Pose& option : options)
    if (world.nav.graph(world, entry_width).route(option.pos, goal)) return option;
  return options.front();
}

std::vector<Pose> scenario::boss::escort_poses(const World& world, const Pose& boss, std::size_t count) {
  std::vector<Pose> out;
  for (const auto& [forward, lateral] : escort_spots) {
    if (out.size() >= count) break;
    const Vec2 p = boss.to_world({forward, lateral});
    if (orders::spot_is_clear(world, p, escort_room)) out.push_back({p, boss.angle});
  }
  return out;
}

BossStatus scenario::boss::status_of(const Unit& boss, double now) {
  BossStatus s;
  s.seen_at = now;
  for (const CompiledMount& m : boss.vehicle.mounts) {
    if (m.guns.empty()) continue;
    bool working = false;
    for (std::size_t g : m.guns) working = working || (g < boss.guns.size() && !boss.guns[g].broken);
    s.mounts.emplace_back(m.name, working);
  }
  for (const Component& e : boss.engines) s.engines.emplace_back(!e.broken);
  for (const Component& t : boss.tracks) s.tracks.emplace_back(!t.broken);
  s.crew = {boss.crew, boss.vehicle.crew};
  s.moving = ai::can_move(boss);
  // Out for good, or unable to drive and not driving again within a minute:
  // the rule by which a unit is out of play.
  s.out = !vision::in_fight(boss);
  return s;
}

TAVROSEL_JSON_DEFINE(BossSettings);
TAVROSEL_JSON_DEFINE(BossPhase);
TAVROSEL_JSON_DEFINE(BossStatus);
TAVROSEL_JSON_DEFINE(BossBattle);

}  // namespace sim
