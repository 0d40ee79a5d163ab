/*
 * Places the sandbox's dummies and brings them back to their posts. sandbox_step notes when a
 * dummy goes out of the fight and, once the delay has passed, spawns it again with the design and
 * name kept in its slot.
 */
#include "net/game/sandbox.hpp"

#include <algorithm>
#include <cmath>

#include "net/admission/admission.hpp"
#include "net/game/game.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/world/world.hpp"

namespace net {

namespace sandbox {

std::vector<sim::Pose> dummy_posts(const sim::Map& map, std::uint32_t count) {
  const auto& spawns = map.team_spawns[1].empty() ? map.ffa_spawns : map.team_spawns[1];
  std::vector<sim::Pose> out;
  for (std::uint32_t i = 0; i < std::min(count, most_dummies); ++i) {
    if (spawns.empty()) {
      out.push_back(sim::Pose{{12.0 * i, 0.0}, 0.0});
      continue;
    }
    const auto& s = spawns[i % spawns.size()];
    // The round number: with 5 spawns dummy 7 takes spawn 2 in round 1 and moves 44 m.
    const double k = static_cast<double>(i / spawns.size());
    const double d = sim::geom::length(sim::Vec2{s.pos.x, s.pos.y});
    sim::Vec2 p = s.pos;
    // A spawn at the centre has no direction to move in, and dividing by its distance would fail.
    if (d >= 1e-12) {
      const double move = 30.0 + 14.0 * k;
      p = {s.pos.x - s.pos.x / d * move, s.pos.y - s.pos.y / d * move};
    }
    out.push_back(sim::Pose{p, s.facing});
  }
  return out;
}

}  // namespace sandbox

void Game::sandbox_step() {
  const double now = world->time;
  for (Post& post : posts) {
    // The down flag keeps down_at at the first moment; without it the wait would restart at each
    // step.
    if (post.unit < world->units.size() && out_of_fight(post.unit) && !post.down) {
      post.down = true;
      post.down_at = now;
    }
    if (post.down && now - post.down_at >= sandbox::back_after_s) {
      const SlotInfo slot = post.unit < slots.size() ? slots[post.unit] : SlotInfo{};
      // If the spawn is refused the post stays down and the next step tries again.
      if (apply(Op{Op::Spawn{post.unit, slot.name, 255, sim::Brain{sim::Brain::Dummy{}}, slot.design, post.home}})) {
        post.down = false;
        outputs.changed_units.push_back(post.unit);
      }
    }
  }
}

}  // namespace net
