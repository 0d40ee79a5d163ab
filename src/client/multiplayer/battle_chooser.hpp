#pragma once
// The "Battle" section of the Drive workplace's panel: the proving ground
// or a skirmish, the skirmish's set-up, what the design costs against its
// budget, a small picture of the map, the mode's description and the start.
// The texts and the picture are worked out here from plain values, so that
// they are tested without a window; `battle_chooser` and `map_preview` draw
// them with Dear ImGui.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/platform/painter.hpp"
#include "net/protocol/settings.hpp"

namespace sim {
struct Map;
struct Vehicle;
namespace cost {
struct PriceBreakdown;
}
}  // namespace sim

namespace client {

class Multiplayer;

namespace battle_chooser {

// What the design costs against the skirmish budget, and how it is shown.
struct PriceLine {
  enum class Tone : std::uint8_t { Fits, Refused, Weak };
  std::string text;
  Tone tone = Tone::Weak;
  bool operator==(const PriceLine&) const = default;
};
PriceLine price_line(const sim::Vehicle& vehicle, const sim::cost::PriceBreakdown& price, std::optional<std::uint32_t> budget);

// The short description of a skirmish mode under the picture.
std::string_view mode_description(net::Mode mode, bool attack);

// The map whose name is exactly this one, byte for byte; none without.
const sim::Map* exact_map(const std::vector<sim::Map>& maps, std::string_view name);

// Starts the set-up's skirmish with the design's file text; the side
// panel's status text: "Skirmish started" or why not.
std::string start(Multiplayer& mp, const std::string& design_json);

}  // namespace battle_chooser

namespace map_preview {

// Pixels per metre of a preview `side` points wide, 4 points free on every side.
double scale(const sim::Map& map, float side);
// Where a world point is drawn in a preview whose top-left corner is `at`
// (north up).
painter::Point to_screen(const sim::Map& map, painter::Point at, float side, double x, double y);
// The square picture of the map for a mode: ground and border, obstacles,
// the zone of the modes that have one, the spawns and the map's width.
void paint(painter::Painter& p, painter::Point at, const sim::Map& map, net::Mode mode, float side);

}  // namespace map_preview

namespace mp_ui {

// Draws the section (the Drive panel calls it every frame); `status` takes
// the start's outcome. Its heading is in the `heading` face when given.
void battle_chooser(Multiplayer& mp, const sim::Vehicle* vehicle, const sim::cost::PriceBreakdown* price,
                    const std::string& design_json, std::string& status, ImFont* heading = nullptr);
// The picture of a map taken from the layout, then its attribution line.
void map_preview(const sim::Map& map, net::Mode mode, float side);
// Before an entry of a map list: the map's place as a heading when it
// differs from the entry before's.
void place_heading(std::string& previous_place, std::string_view map_name);

}  // namespace mp_ui
}  // namespace client
