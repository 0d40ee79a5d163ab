/*
 * Builds the sample career by playing it through the career model, and stops the program when a
 * mission or the player's name is refused.
 */
#include "client/career/career_scenes.hpp"

#include <fmt/format.h>

#include "sim/career/missions.hpp"
#include "sim/core/result.hpp"

namespace client::career_scenes {

sim::Mission scene_mission(std::string_view id) {
  auto m = sim::career::missions::mission(id);
  if (!m) sim::panic(fmt::format("the career scenes need mission '{}'", id));
  return std::move(*m);
}

sim::Career played_career() {
  auto made = sim::Career::make(player);
  if (!made) sim::panic(fmt::format("the career scenes' player name is refused: {}", made.error()));
  sim::Career c = std::move(*made);
  (void)c.finish(scene_mission("m01"), true, true, true);
  (void)c.finish(scene_mission("m02"), true, true, true);
  (void)c.finish(scene_mission("m03"), true, false, true);
  // A refused purchase is passed over in silence, so the order counts: each one meets the points
  // and research the earlier ones left.
  for (const std::string_view key : {"budget-1", "scrap-bins", "crew-4", "budget-2"}) (void)c.buy(key);
  return c;
}

}  // namespace client::career_scenes
