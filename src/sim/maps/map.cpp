// Reading and checking map texts, building worlds on maps, and the sampled
// sight test over a map's obstacles.

#include "sim/maps/map.hpp"

#include <cmath>
#include <fmt/format.h>

#include "sim/core/format.hpp"
#include "sim/core/json.hpp"
#include "sim/core/utf8.hpp"
#include "sim/geom/broadphase.hpp"
#include "sim/geom/obstacle.hpp"
#include "sim/obstacles/obstacle.hpp"

namespace sim {

namespace {

constexpr std::string_view format_word = "tavrosel-map";
constexpr std::uint32_t newest_version = 2;
constexpr double edge_slack = 0.000001;  // m an outline point may lie beyond the edge
constexpr MaterialId concrete{3};
constexpr MaterialId steel{4};

// A text of the file quoted in a sentence: as given, but never a control
// character, and never a paragraph.
std::string shown(std::string_view s) { return utf8::shown(s, 80); }

Result<maps::Spawn> spawn_of(const maps::SpawnData& s, double h) {
  if (!(std::fabs(s.x) < h && std::fabs(s.y) < h && std::isfinite(s.facing)))
    return std::unexpected(fmt::format("spawn point ({}, {}) is off the map", shortest(s.x), shortest(s.y)));
  return maps::Spawn{{s.x, s.y}, s.facing};
}

}  // namespace

Result<Map> Map::from_json(std::string_view text) {
  if (text.size() > maps::max_text_bytes)
    return std::unexpected(fmt::format("a map text may be at most {} bytes long", maps::max_text_bytes));
  MapFile file;
  if (auto st = json::read_document(text, [&](json::Source& s) { return json::read_value(s, file); }); !st)
    return std::unexpected("not a map file: " + st.error().text());
  return from_file(file);
}

Result<Map> Map::read(std::string_view file, std::string_view text) {
  auto map = from_json(text);
  if (!map) return std::unexpected(fmt::format("the map file {} does not read: {}", shown(file), map.error()));
  return map;
}

Result<Map> Map::from_file(const MapFile& file) {
  if (file.format != format_word)
    return std::unexpected(fmt::format("not a map file (format '{}')", shown(file.format)));
  if (file.version != 1 && file.version != newest_version)
    return std::unexpected(fmt::format("map file version {} is not supported (this program reads up to {})",
                                       file.version, newest_version));
  const double h = file.half_size;
  if (!(std::isfinite(h) && h > 10.0 && h <= 2000.0))
    return std::unexpected(fmt::format("map size {} is out of range", shortest(h)));

  Map map;
  map.half_size = h;

  // Counted before any obstacle is built: building one is the costly part.
  if (file.obstacles.size() > maps::max_obstacles)
    return std::unexpected(fmt::format("a map may have at most {} obstacles", maps::max_obstacles));
  std::size_t corners = 0;
  for (const maps::ObstacleData& o : file.obstacles) corners += o.outline.size();
  if (corners > maps::max_corners)
    return std::unexpected(fmt::format("a map may have at most {} obstacle corners in all", maps::max_corners));

  map.obstacles.reserve(file.obstacles.size());
  std::vector<Vec2> points;
  for (std::size_t i = 0; i < file.obstacles.size(); ++i) {
    const maps::ObstacleData& o = file.obstacles[i];
    const bool water = o.material == "water";
    if (!water && o.material != "concrete" && o.material != "steel")
      return std::unexpected(fmt::format("obstacle {}: unknown material '{}'", i, shown(o.material)));
    if (o.outline.size() > maps::max_outline_corners)
      return std::unexpected(fmt::format("obstacle {} has more than {} corners", i, maps::max_outline_corners));
    points.clear();
    for (const auto& [x, y] : o.outline) {
      if (!(std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= h + edge_slack && std::fabs(y) <= h + edge_slack))
        return std::unexpected(fmt::format("obstacle {} is off the map", i));
      points.push_back({x, y});
    }
    const std::vector<Vec2> cleaned = obstacle::clean_polygon(points);
    if (cleaned.size() < 3 || !obstacle::is_simple(cleaned))
      return std::unexpected(fmt::format("obstacle {} is not a simple polygon", i));
    map.obstacles.push_back(water ? Obstacle::water_(cleaned)
                                  : Obstacle::polygon(cleaned, o.material == "steel" ? steel : concrete));
  }

  for (std::size_t t = 0; t < 2; ++t)
    if (file.team_spawns[t].size() > maps::max_spawns)
      return std::unexpected(fmt::format("a map may have at most {} spawn points in one list", maps::max_spawns));
  if (file.ffa_spawns.size() > maps::max_spawns)
    return std::unexpected(fmt::format("a map may have at most {} spawn points in one list", maps::max_spawns));
  for (std::size_t t = 0; t < 2; ++t) {
    for (const maps::SpawnData& s : file.team_spawns[t]) {
      auto spawn = spawn_of(s, h);
      if (!spawn) return std::unexpected(std::move(spawn.error()));
      map.team_spawns[t].push_back(*spawn);
    }
  }
  for (const maps::SpawnData& s : file.ffa_spawns) {
    auto spawn = spawn_of(s, h);
    if (!spawn) return std::unexpected(std::move(spawn.error()));
    map.ffa_spawns.push_back(*spawn);
  }

  if (file.objectives.size() > maps::max_objectives)
    return std::unexpected(fmt::format("a map may have at most {} objectives", maps::max_objectives));
  for (const maps::ObjectiveData& o : file.objectives) {
    if (!(std::fabs(o.x) < h && std::fabs(o.y) < h && o.radius < h && o.radius > 2.0 && std::isfinite(o.radius)))
      return std::unexpected(
          fmt::format("objective ({}, {}) is off the map or of a bad size", shortest(o.x), shortest(o.y)));
    map.objectives.push_back({{o.x, o.y}, o.radius});
  }

  if (map.team_spawns[0].empty() || map.team_spawns[1].empty() || map.ffa_spawns.empty())
    return std::unexpected("a map needs spawn points for both teams and for a free-for-all");

  map.name = file.name;
  map.description = file.description;
  map.place = file.place;
  map.attribution = file.attribution;
  const double w = file.max_vehicle_width.value_or(0.0);
  map.max_vehicle_width = std::isfinite(w) && w > 0.0 ? w : 0.0;
  return map;
}

// ---- Sight over a map ---------------------------------------------------------------

// The samples are those of a plain walk along the line (every obstacle at
// every sample); only the samples that can lie in an obstacle's box are
// tested against that obstacle, which gives the same answer.
bool Map::sight_blocked(std::span<const Obstacle> obstacles, Vec2 from, Vec2 to) {
  std::vector<Aabb> boxes;
  std::vector<std::size_t> solid;
  boxes.reserve(obstacles.size());
  solid.reserve(obstacles.size());
  for (std::size_t i = 0; i < obstacles.size(); ++i) {
    if (obstacles[i].water) continue;
    boxes.push_back(Aabb::of(obstacles[i].outline()));
    solid.push_back(i);
  }
  if (solid.empty()) return false;
  const Grid grid(std::move(boxes));

  const Vec2 d = to - from;
  double n = std::ceil(2.0 * geom::length(d));
  // A distance that is no number gives one sample; so does one too long to
  // count samples along (no map is 10^15 m across).
  if (!(n >= 1.0 && n <= 1e15)) n = 1.0;
  // Samples are placed by rounded arithmetic; a box grown by this much holds
  // every sample inside its obstacle.
  const double margin = 1e-6 + 1e-12 * (std::fabs(from.x) + std::fabs(from.y) + std::fabs(to.x) + std::fabs(to.y));

  for (const std::size_t k : grid.query_segment(from, to, margin)) {
    const Obstacle& o = obstacles[solid[k]];
    const Aabb& box = grid.boxes[k];
    // The part of the line inside the grown box, as fractions of the way.
    double t0 = 0.0;
    double t1 = 1.0;
    const auto clip = [&](double a, double e, double lo, double hi) {
      if (e == 0.0) return;
      const double u = (lo - a) / e;
      const double v = (hi - a) / e;
      t0 = geom::max_num(t0, geom::min_num(u, v));
      t1 = geom::min_num(t1, geom::max_num(u, v));
    };
    clip(from.x, d.x, box.min.x - margin, box.max.x + margin);
    clip(from.y, d.y, box.min.y - margin, box.max.y + margin);
    const double first = geom::max_num(std::floor(t0 * n) - 1.0, 0.0);
    const double last = geom::min_num(std::ceil(t1 * n) + 1.0, n - 1.0);
    for (double i = first; i <= last; i += 1.0) {
      const double t = i / n;
      if (o.contains(from + d * t)) return true;
    }
    if (o.contains(to)) return true;
  }
  return false;
}

TAVROSEL_JSON_DEFINE(MapFile);

}  // namespace sim
