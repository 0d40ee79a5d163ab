// The built-in maps: Crossroads and Steppe laid out in code, the six stored
// map texts read once and shared, and the search by name.

#include "sim/maps/builtin.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "sim/core/maths.hpp"
#include "sim/core/utf8.hpp"
#include "sim/maps/stored_maps.hpp"
#include "sim/core/angles.hpp"

namespace sim::maps {

namespace {

using std::numbers::pi;
constexpr MaterialId concrete{3};
constexpr MaterialId steel{4};
constexpr std::string_view crossroads_name = "Crossroads";
constexpr std::string_view steppe_name = "Steppe";

Map coded(std::string name, std::string description, double half_size) {
  Map m;
  m.name = std::move(name);
  m.description = std::move(description);
  m.half_size = half_size;
  m.max_vehicle_width = 6.0;
  return m;
}

}  // namespace

Map crossroads() {
  Map m = coded(std::string(crossroads_name),
                "Two teams, east against west: walled spawns, a fort in the middle, flanking lanes. 360 m across.", 180.0);
  struct Block {
    Vec2 centre;
    double length, width, turn;  // m, m, degrees
    MaterialId material;
  };
  static constexpr Block blocks[] = {
      {{-128, 0}, 3, 70, 0, concrete},     {{-112, 52}, 3, 24, -30, concrete}, {{-112, -52}, 3, 24, 30, concrete},
      {{-82, 22}, 6, 6, 20, concrete},     {{-72, -36}, 9, 4, -12, concrete},  {{-96, 104}, 12, 3, 0, concrete},
      {{-58, 128}, 5, 5, 40, concrete},    {{-92, -112}, 14, 3, 10, concrete}, {{-46, -98}, 4, 9, 0, concrete},
      {{-140, 140}, 8, 8, 15, concrete},   {{-140, -140}, 8, 8, -15, concrete}, {{-36, 14}, 0.08, 9, 0, steel},
      {{-52, 44}, 0.05, 7, 35, steel},     {{0, 72}, 90, 3, 0, concrete},      {{0, 15}, 18, 2.5, 0, concrete},
      {{-15, 0}, 2.5, 18, 0, concrete},
  };
  // Each block, then its mirror through the centre.
  for (const Block& b : blocks) {
    m.obstacles.push_back(Obstacle::block(b.centre, b.length, b.width, b.turn * degree, b.material));
    m.obstacles.push_back(Obstacle::block(-b.centre, b.length, b.width, b.turn * degree, b.material));
  }
  m.obstacles.push_back(Obstacle::block({0, 0}, 4, 4, pi / 4, steel));

  // The spawns stand behind the long wall 20 m ahead of them; each faces
  // past the nearer end of it, down the lane between the wall and the short
  // wall beyond, so that a vehicle driving straight off meets neither (the
  // inner two turn the more); team 1's are team 0's turned through the
  // centre.
  static constexpr std::pair<double, double> spawn_rows[] = {{-27, -46}, {-9, -62}, {9, 62}, {27, 46}};  // y, degrees
  for (const auto& [y, turn] : spawn_rows) m.team_spawns[0].push_back({{-150, y}, turn * degree});
  for (const auto& [y, turn] : spawn_rows) m.team_spawns[1].push_back({{150, -y}, pi + turn * degree});
  std::reverse(m.team_spawns[1].begin(), m.team_spawns[1].end());  // y = -27, -9, 9, 27, as team 0's
  m.ffa_spawns = m.team_spawns[0];
  m.ffa_spawns.insert(m.ffa_spawns.end(), m.team_spawns[1].begin(), m.team_spawns[1].end());
  // The four others face the centre; the two with a block 20 m along that
  // line face 5 degrees to its left.
  m.ffa_spawns.push_back({{-60, 150}, -1.1902899496825317 + 5 * degree});
  m.ffa_spawns.push_back({{60, -150}, 1.9513027039072617 + 5 * degree});
  m.ffa_spawns.push_back({{60, 150}, -1.9513027039072617});
  m.ffa_spawns.push_back({{-60, -150}, 1.1902899496825317});
  m.objectives.push_back({{0, 0}, 28.0});
  return m;
}

Map steppe() {
  Map m = coded(std::string(steppe_name),
                "Open ground for a free-for-all: eight spawns on a ring, sparse cover, long sight lines. 320 m across.",
                160.0);
  const auto at = [](double r, double bearing) { return Vec2{r * maths::cos(bearing), r * maths::sin(bearing)}; };

  // The ring of spawns, each behind a wall across its line to the centre,
  // facing 30 degrees to the left of that line: past the wall's end, down
  // an open lane.
  for (int i = 0; i < 8; ++i) {
    const double theta = (i * 2.0 * pi) * 0.125;
    m.ffa_spawns.push_back({at(135.0, theta), theta + pi + 30 * degree});
    m.obstacles.push_back(Obstacle::block(at(116.0, theta), 3, 10, theta, concrete));
  }
  for (int k = 0; k < 8; ++k) {
    const double theta = pi / 8 + k * pi / 4;
    const Vec2 c = at(k % 2 == 0 ? 72.0 : 88.0, theta);
    switch (k % 4) {
      case 0: m.obstacles.push_back(Obstacle::block(c, 16, 3, theta + pi / 2, concrete)); break;
      case 1: m.obstacles.push_back(Obstacle::block(c, 7, 7, theta + 0.4, concrete)); break;
      case 2: m.obstacles.push_back(Obstacle::block(c, 12, 3, theta + 0.8, concrete)); break;
      default: m.obstacles.push_back(Obstacle::block(c, 0.06, 10, theta, steel)); break;
    }
  }
  for (int j = 0; j < 6; ++j) {
    const double theta = 0.3 + j * pi / 3;
    m.obstacles.push_back(Obstacle::block(at(42.0, theta), 5, 4, 1.7 * theta, concrete));
  }
  m.obstacles.push_back(Obstacle::block({0, 6}, 8, 5, 10 * degree, concrete));
  m.obstacles.push_back(Obstacle::block({-7, -5}, 5, 6, -25 * degree, concrete));
  m.obstacles.push_back(Obstacle::block({8, -6}, 4, 4, 30 * degree, concrete));

  // The eastern half of the ring is team 1's.
  for (const Spawn& s : m.ffa_spawns) {
    const bool east = s.pos.x > 1.0 || (std::abs(s.pos.x) <= 1.0 && s.pos.y > 0.0);
    m.team_spawns[east ? 1 : 0].push_back(s);
  }
  m.objectives.push_back({{0, 0}, 22.0});
  return m;
}

namespace {

// The stored maps, read on first use. A stored text that does not read is
// a fault of the program itself: it stops with the sentence.
const std::vector<Map>& stored() {
  static std::once_flag once;
  static std::vector<Map> maps;
  std::call_once(once, [] {
    for (const StoredMap& s : stored_map_texts()) {
      auto map = Map::from_json(s.text);
      if (!map) {
        std::fprintf(stderr, "the built-in map %.*s does not read: %s\n", static_cast<int>(s.stem.size()),
                     s.stem.data(), map.error().c_str());
        std::abort();
      }
      maps.push_back(std::move(*map));
    }
  });
  return maps;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

std::vector<Map> all() {
  std::vector<Map> out;
  out.push_back(crossroads());
  out.push_back(steppe());
  const std::vector<Map>& s = stored();
  out.insert(out.end(), s.begin(), s.end());
  return out;
}

std::optional<std::string> name_of(std::string_view name) {
  const std::string_view wanted = utf8::trim(name);
  for (const std::string_view coded : {crossroads_name, steppe_name})
    if (same_name(coded, wanted)) return std::string(coded);
  for (const Map& m : stored())
    if (same_name(m.name, wanted)) return m.name;
  return std::nullopt;
}

std::optional<Map> by_name(std::string_view name) {
  const std::string_view wanted = utf8::trim(name);
  // The map found as `all` would list it, without building or copying the
  // others.
  if (same_name(crossroads_name, wanted)) return crossroads();
  if (same_name(steppe_name, wanted)) return steppe();
  for (const Map& m : stored())
    if (same_name(m.name, wanted)) return m;
  return std::nullopt;
}

}  // namespace sim::maps
