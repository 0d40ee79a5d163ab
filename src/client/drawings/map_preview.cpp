/*
 * Paints a square picture of a map in layers: ground and border, obstacles, then the zone and the
 * starts, and last the width label. World points go through to_screen, which takes its factor from
 * scale, so the layers line up. Two function-local caches keep the built-in maps and the
 * defenders' places between frames; they are filled without a lock, so calls belong on one thread.
 * Their entries are never removed, so the pointers and references handed out stay valid. The ImGui
 * entry point reserves the square in the layout, then paints into the window's draw list.
 */
#include "client/drawings/map_preview.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "client/drawings/side_colour.hpp"
#include "client/ui/widgets.hpp"
#include "sim/core/format.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/maps/map.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/scenario/defenders.hpp"
#include "sim/world/world.hpp"

namespace client {

namespace map_preview {

using painter::Point;
using painter::Rgba;
using painter::Stroke;

namespace {

constexpr Rgba ground = Rgba::opaque(34, 40, 33);
constexpr Rgba border = Rgba::opaque(190, 90, 60);
constexpr Rgba water = Rgba::opaque(78, 118, 150);
constexpr Rgba zone = Rgba::opaque(230, 210, 120);
constexpr Rgba free_for_all = Rgba::opaque(240, 210, 90);
constexpr Rgba grey = Rgba::opaque(150, 156, 166);

Rgba colour_of(const sim::Obstacle& o) {
  if (o.water) return water;
  const auto& table = o.hull.table.materials;
  if (table.empty()) return grey;
  // An index past the end of the hull's table falls back to entry 0: with 3 materials, value 5
  // takes the first one's colour. The empty table has to be dealt with before this, as it has no
  // entry 0.
  const std::size_t i = o.material.value < table.size() ? o.material.value : 0;
  const auto& c = table[i].color;
  return Rgba::opaque(c[0], c[1], c[2]);
}

// Each spawn is a disc with a short line showing its facing. The tip lies 8 pixels from the centre
// and the disc's radius is 4, so about half of the line shows outside it.
void spawn_dots(painter::Painter& p, const sim::Map& map, Point at, float side, const std::vector<sim::maps::Spawn>& spawns,
                Rgba colour) {
  for (const sim::maps::Spawn& s : spawns) {
    const Point c = to_screen(map, at, side, s.pos.x, s.pos.y);
    p.disc(c, 4.0f, colour);
    // Facing counter-clockwise from east; the screen's y grows downward.
    const Point tip{c.x + 8.0f * static_cast<float>(std::cos(s.facing)), c.y - 8.0f * static_cast<float>(std::sin(s.facing))};
    p.line(c, tip, Stroke{1.5f, colour});
  }
}

// Where a side that starts round the zone stands at the start, by the
// battle's own placing of its defenders: as many as the side has spawns,
// each of a tank's usual reach, the ring turned as a battle of seed 0
// turns it (a battle's own seed turns it round the zone), each facing the
// nearest way the attackers come in by in that mode. Made once per map and
// mode: the placing tests every candidate place against the obstacles.
const std::vector<sim::Pose>& round_the_zone(const sim::Map& map, net::Mode mode, std::uint8_t attackers,
                                             std::size_t n) {
  constexpr double usual_reach = 4.0;  // m: a medium tank's farthest corner from its centre
  static std::map<std::tuple<std::string, double, std::size_t, std::size_t, net::Mode, std::uint8_t>,
                  std::vector<sim::Pose>>
      made;
  const std::uint8_t side = attackers != 0 ? 1 : 0;
  // The map is told apart by name, size and obstacle count, not by its address, so an equal copy
  // of it finds the same entry.
  const auto key = std::tuple{map.name, map.half_size, map.obstacles.size(), n, mode, side};
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  std::vector<sim::Pose> poses;
  sim::World world = sim::World::from_map(map, 0);
  // The scenario has to be in place before ways_in is called, since that is given this world.
  // Modes other than these two keep the scenario that from_map gave.
  if (mode == net::Mode::WaveDefence) {
    world.scenario = sim::Scenario::wave_defence(map, sim::WaveSettings{}, 0.0);
  } else if (mode == net::Mode::AttackDefence) {
    sim::AttackDefence rules;
    rules.settings.attackers = side;
    sim::Scenario s;
    s.rules.value = sim::Rules::AttackDefence{rules};
    world.scenario = std::move(s);
  }
  const std::vector<sim::Vec2> ways_in = sim::scenario::defenders::ways_in(world, map);
  sim::Zone zone;
  // A map without objectives gets a zone of 20 m round the origin, the same fallback that paint
  // uses for its circle, so the defenders and the drawn zone agree. Change both together.
  zone.pos = map.objectives.empty() ? sim::Vec2{0.0, 0.0} : map.objectives.front().centre;
  zone.radius = map.objectives.empty() ? 20.0 : map.objectives.front().radius;
  // A defender for whom no place is found is left out, so there can be fewer poses than n, even
  // none.
  for (std::size_t i = 0; i < n; ++i)
    if (std::optional<sim::Pose> p = sim::scenario::defenders::defender_start(world, zone, i, n, usual_reach, ways_in))
      poses.push_back(*p);
  // The nodes of a std::map do not move when others are inserted, so this reference outlives later
  // calls. An empty result is kept too and is not worked out again.
  return made.emplace(key, std::move(poses)).first->second;
}

void pose_dots(painter::Painter& p, const sim::Map& map, Point at, float side, const std::vector<sim::Pose>& poses,
               Rgba colour) {
  std::vector<sim::maps::Spawn> spawns;
  for (const sim::Pose& pose : poses) spawns.push_back(sim::maps::Spawn{pose.pos, pose.angle});
  spawn_dots(p, map, at, side, spawns, colour);
}

}  // namespace

// The 8 is the 4 free points at both edges. For side 208 and half_size 100 this gives 200 / 200 =
// 1 pixel per metre; half_size must not be zero.
double scale(const sim::Map& map, float side) { return (side - 8.0) / (2.0 * map.half_size); }

// World (0, 0) falls on the middle of the square, and y is subtracted because the screen's y grows
// downward. With side 208, half_size 100 and the corner at (0, 0), world (50, 50) lands on (154,
// 54).
Point to_screen(const sim::Map& map, Point at, float side, double x, double y) {
  const double s = scale(map, side);
  const double cx = at.x + side / 2.0;
  const double cy = at.y + side / 2.0;
  return {static_cast<float>(cx + x * s), static_cast<float>(cy - y * s)};
}

void paint(painter::Painter& p, Point at, const sim::Map& map, net::Mode mode, std::uint8_t attackers, float side,
           std::uint8_t own_team) {
  const Point far{at.x + side, at.y + side};
  p.fill_rect(at, far, 4.0f, ground);
  // The inset is half the stroke's width, which keeps a stroke centred on this rectangle inside
  // the square.
  p.rect({at.x + 0.75f, at.y + 0.75f}, {far.x - 0.75f, far.y - 0.75f}, 4.0f, Stroke{1.5f, border});

  std::vector<Point> pts;
  for (const sim::Obstacle& o : map.obstacles) {
    const Rgba colour = colour_of(o);
    const std::vector<sim::Vec2> outline = o.outline();
    // An obstacle of one piece is filled as a convex polygon straight from its outline; one of
    // several pieces need not be convex as a whole and goes through the mesh below.
    if (o.pieces.size() == 1) {
      pts.clear();
      for (const sim::Vec2& v : outline) pts.push_back(to_screen(map, at, side, v.x, v.y));
      p.fill_convex(pts, colour);
      p.polyline(pts, true, Stroke{1.0f, colour});
      continue;
    }
    pts.clear();
    std::vector<std::uint32_t> indices;
    for (const std::vector<sim::Vec2>& piece : o.world_pieces()) {
      // The pieces share one point list, so each piece's indices start from the number of points
      // already there.
      const auto first = static_cast<std::uint32_t>(pts.size());
      for (const sim::Vec2& v : piece) pts.push_back(to_screen(map, at, side, v.x, v.y));
      // A fan from the piece's first corner, which covers a convex piece exactly: four corners
      // from index 0 give triangles 0, 1, 2 and 0, 2, 3. A piece of fewer than three corners adds
      // none.
      for (std::size_t k = 1; k + 1 < piece.size(); ++k) {
        indices.push_back(first);
        indices.push_back(first + static_cast<std::uint32_t>(k));
        indices.push_back(first + static_cast<std::uint32_t>(k + 1));
      }
    }
    if (!indices.empty()) p.fill_mesh(pts, indices, colour);
    // The edge follows the outline of the whole obstacle rather than its pieces, so no seams are
    // stroked inside; the modulo joins the last corner to the first.
    for (std::size_t k = 0; k < outline.size(); ++k) {
      const sim::Vec2& a = outline[k];
      const sim::Vec2& b = outline[(k + 1) % outline.size()];
      p.line(to_screen(map, at, side, a.x, a.y), to_screen(map, at, side, b.x, b.y), Stroke{1.0f, colour});
    }
  }

  switch (mode) {
    case net::Mode::WaveDefence:
    case net::Mode::AttackDefence:
    case net::Mode::BossBattle: {
      sim::Vec2 centre{};
      double radius = 20.0;
      if (!map.objectives.empty()) {
        centre = map.objectives.front().centre;
        radius = map.objectives.front().radius;
      }
      // The radius is in metres and needs the same factor as the points. Drawn before the fall
      // through to the spawns, the circle lies beneath their dots.
      p.circle(to_screen(map, at, side, centre.x, centre.y), static_cast<float>(radius * scale(map, side)), Stroke{1.5f, zone});
      [[fallthrough]];
    }
    case net::Mode::Teams:
    case net::Mode::Sandbox:
      for (const std::uint8_t team : {std::uint8_t{0}, std::uint8_t{1}}) {
        const Rgba colour = side_colour::of(team, own_team);
        // For a side that starts round the zone just the number of spawns matters, raised to at
        // least 1 so that a side with none still shows a defender.
        const std::vector<sim::maps::Spawn>& spawns = map.team_spawns[team];
        if (net::starts_round_zone(mode, attackers, team))
          pose_dots(p, map, at, side, round_the_zone(map, mode, attackers, std::max<std::size_t>(spawns.size(), 1)),
                    colour);
        else spawn_dots(p, map, at, side, spawns, colour);
      }
      break;
    case net::Mode::FreeForAll: spawn_dots(p, map, at, side, map.ffa_spawns, free_for_all); break;
  }

  // half_size reaches from the centre to an edge, so 150 is written as 300 m.
  const std::string width = fmt::format("{} m", sim::shortest(2.0 * map.half_size));
  p.text({at.x + 6.0f, far.y - 4.0f}, {painter::Across::Left, painter::Down::Bottom}, 11.0f, grey, width);
}

const sim::Map* builtin(std::string_view name) {
  // The transparent comparison lets find take the string_view without building a string. An
  // unknown name is stored as an empty optional, so it is looked up in the built-in maps just
  // once.
  static std::map<std::string, std::optional<sim::Map>, std::less<>> made;
  auto it = made.find(name);
  if (it == made.end()) it = made.emplace(std::string(name), sim::maps::by_name(name)).first;
  return it->second ? &*it->second : nullptr;
}

}  // namespace map_preview

namespace mp_ui {

namespace {
constexpr ImU32 attribution_grey = IM_COL32(150, 156, 166, 255);
}

void map_preview(const sim::Map& map, net::Mode mode, std::uint8_t attackers, float side, std::uint8_t own_team) {
  // Read before Dummy, which moves the cursor on past the square.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(side, side));
  painter::ImGuiPainter p(*ImGui::GetWindowDrawList());
  map_preview::paint(p, {at.x, at.y}, map, mode, attackers, side, own_team);
  if (!map.attribution.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, attribution_grey);
    // ImGui takes the wrap position in window coordinates, hence GetCursorPosX rather than at.x.
    // The text then wraps at the picture's width, and both pushes must be popped before returning.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + side);
    ui::widgets::text_wrapped(fmt::format("Map data {}", map.attribution));
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
  }
}

}  // namespace mp_ui
}  // namespace client
