// Sending a wave: its composition, the entry points no defender watches,
// the raiders' places in a fixed pattern round them, the spawn requests, the
// wave phase and the announcement.

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "sim/ai/orders.hpp"
#include "sim/core/rng.hpp"
#include "sim/roster/table.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/vision/vision.hpp"
#include "sim/world/world.hpp"

namespace sim {

namespace {

constexpr double watched_within = 80.0;  // m: a defender this near spoils an entry whatever lies between
constexpr double sight_without_fog = 250.0;
constexpr std::size_t raiders_per_entry = 4;
constexpr std::size_t most_entries = 3;

// The slots round an entry point in its own frame (forward, left), tried in order.
constexpr std::array<std::array<double, 2>, 12> slots{{
    {0, 0}, {0, 10}, {0, -10}, {-10, 0}, {-10, 10}, {-10, -10},
    {0, 20}, {0, -20}, {10, 0}, {-10, 20}, {-10, -20}, {-20, 0},
}};

// Body points of team 0's units in play: who might watch an entry.
std::vector<Vec2> watchers(const World& world) {
  std::vector<Vec2> out;
  for (const Unit& u : world.units)
    if (u.team == 0 && vision::in_fight(u)) out.push_back(scenario::body_point(u));
  return out;
}

std::string announcement_suffix(std::uint32_t waves, std::uint32_t w) {
  if (waves != 0 && w == waves) return " (the last, with a boss)";
  if (waves >= 4 && w == waves - waves / 2) return " (a boss wave)";
  if (waves == 0 && w % 5 == 0) return " (a boss wave)";
  return "";
}

}  // namespace

std::vector<Entry> scenario::entry_poses(const World& world, std::span<const Entry> entries) {
  const std::vector<Vec2> eyes = watchers(world);
  const double sight = world.vision ? world.vision->settings.view_range : sight_without_fog;
  const auto far_from_all = [&](const Entry& e) {
    for (const Vec2& p : eyes)
      if (!(geom::length(e.pos - p) >= watched_within)) return false;
    return true;
  };
  std::vector<Entry> unseen;
  for (const Entry& e : entries) {
    bool seen = false;
    for (const Vec2& p : eyes) {
      const double d = geom::length(e.pos - p);
      seen = seen || !(d >= watched_within) || !(d > sight || world.sight_blocked(p, e.pos));
      if (seen) break;
    }
    if (!seen) unseen.push_back(e);
  }
  if (!unseen.empty()) return unseen;
  for (const Entry& e : entries)
    if (far_from_all(e)) unseen.push_back(e);
  if (!unseen.empty()) return unseen;
  return {entries.begin(), entries.end()};
}

void Scenario::release(World& world, WaveDefence& wave) {
  // 1 to 4: the wave's number and its composition.
  const std::uint32_t w = ++wave.wave;
  const std::vector<WaveBot> bots =
      wave.priced ? scenario::priced_wave(*wave.priced, w, world.seed)
                  : scenario::stock_wave(wave.settings, w, scenario::defence_strength(*this, world), world.seed);

  // 5. Up to three entry points, spread over those nobody watches.
  std::vector<Entry> used;
  if (!bots.empty() && !wave.entries.empty()) {
    const std::vector<Entry> usable = scenario::entry_poses(world, wave.entries);
    const std::size_t u = usable.size();
    const std::size_t m = std::min({(bots.size() + raiders_per_entry - 1) / raiders_per_entry, u, most_entries});
    const std::uint64_t start = (5 * static_cast<std::uint64_t>(w) + world.seed % 7) % u;
    const std::uint64_t stride = (u + m - 1) / m;
    for (std::size_t k = 0; k < m; ++k) used.push_back(usable[(start + k * stride) % u]);
  }

  // 6. Places: each raider at the next slot of the next entry point where
  // it fits and keeps its distance from everything not knocked out.
  std::vector<Pose> places;
  if (!used.empty()) {
    std::vector<Vec2> occupied;
    for (const Unit& u : world.units)
      if (!u.is_knocked_out()) occupied.push_back(scenario::body_point(u));
    const bool battleship_first = bots.front().design == StockDesign::Battleship;
    std::vector<std::size_t> next_slot(used.size(), 0);
    std::size_t current = 0;
    std::size_t failures = 0;
    while (places.size() < bots.size() && failures < used.size()) {
      const bool first = places.empty();
      const double clearance = first && battleship_first ? 11.0 : 4.0;
      const double least = battleship_first ? (first ? 16.0 : 14.0) : 9.0;
      if (next_slot[current] >= slots.size()) {
        ++failures;
        current = (current + 1) % used.size();
        continue;
      }
      const Entry& e = used[current];
      const auto [x, y] = slots[next_slot[current]++];
      const Vec2 p = Pose{e.pos, e.facing}.to_world({x, y});
      bool fits = orders::spot_is_clear(world, p, clearance);
      for (std::size_t k = 0; fits && k < occupied.size(); ++k) fits = !(geom::length(occupied[k] - p) < least);
      if (!fits) continue;
      occupied.push_back(p);
      places.push_back({p, e.facing});
      failures = 0;
      current = (current + 1) % used.size();
    }
  }

  // 7. One spawn request per placed raider; the last ones without a place are dropped.
  wave.wave_size = static_cast<std::uint32_t>(places.size());
  for (std::size_t i = 0; i < places.size(); ++i) {
    ++wave.raiders;
    const roster::Entry& row = roster::entry(bots[i].design);
    requests.push_back({Request::Spawn{BotSpawn{1, fmt::format("Raider {} ({})", wave.raiders, row.class_name),
                                                bots[i].design, bots[i].skill, places[i], false}}});
  }

  // 8. The wave is under way.
  wave.phase.value = WavePhase::Wave{world.time};
  wave.last_progress = world.time;
  wave.hunting = false;

  // 9. The announcement.
  const std::string suffix = announcement_suffix(wave.settings.waves, w);
  const bool battleship =
      std::any_of(bots.begin(), bots.end(), [](const WaveBot& b) { return b.design == StockDesign::Battleship; });
  if (battleship) {
    const std::uint32_t e = wave.wave_size > 0 ? wave.wave_size - 1 : 0;
    const std::string escorts = e == 0 ? std::string() : fmt::format(" with {} escort{}", e, e == 1 ? "" : "s");
    world.log.push_back({world.time, fmt::format("Wave {}{}: the {} is coming{}!", w, suffix,
                                                 roster::entry(StockDesign::Battleship).name, escorts)});
  } else {
    world.log.push_back({world.time, fmt::format("Wave {}{}: {} raiders coming", w, suffix, wave.wave_size)});
  }
}

}  // namespace sim
