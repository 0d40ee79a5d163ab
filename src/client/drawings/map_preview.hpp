#pragma once
// The small square picture of a battle map, north up: its ground and
// border, its obstacles, the zone of the modes that have one, the spawns of
// the mode and the map's width. The battle chooser, the lobby's match panel
// and a career mission's page show it, one drawing for all three.

#include <cstdint>
#include <string_view>

#include "client/platform/painter.hpp"
#include "net/protocol/settings.hpp"

namespace sim {
struct Map;
}

namespace client {

namespace map_preview {

// Pixels per metre of a preview `side` points wide, 4 points free on every side.
double scale(const sim::Map& map, float side);
// Where a world point is drawn in a preview whose top-left corner is `at`
// (north up).
painter::Point to_screen(const sim::Map& map, painter::Point at, float side, double x, double y);
// The square picture of the map for a mode: ground and border, obstacles,
// the zone of the modes that have one, the spawns and the map's width. A
// side that starts round the zone (`net::starts_round_zone`, `attackers`
// the attacking team of attack and defence) is drawn where the battle
// places it there, not at its spawns.
// The sides' starts are coloured as the player on `own_team` sees them.
void paint(painter::Painter& p, painter::Point at, const sim::Map& map, net::Mode mode, std::uint8_t attackers,
           float side, std::uint8_t own_team = 0);
// The built-in map of that name (`sim::maps::by_name`), made once on the
// interface's thread: a generated map is not cheap to build every frame.
// None when no map has the name.
const sim::Map* builtin(std::string_view name);

}  // namespace map_preview

namespace mp_ui {

// The picture of a map taken from the layout, then its attribution line.
void map_preview(const sim::Map& map, net::Mode mode, std::uint8_t attackers, float side, std::uint8_t own_team = 0);

}  // namespace mp_ui
}  // namespace client
