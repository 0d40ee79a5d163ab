#pragma once
// The "Battle" section of the Drive workplace's panel: the proving ground
// or a skirmish, the skirmish's set-up, what the design costs against its
// budget, a small picture of the map, the mode's description and the start.
// The texts are worked out here from plain values, so that they are tested
// without a window; `battle_chooser` draws them with Dear ImGui, and the
// map's picture with `mp_ui::map_preview` (drawings/map_preview.hpp).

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

namespace mp_ui {

// Draws the section (the Drive panel calls it every frame); `status` takes
// the start's outcome. Its heading is in the `heading` face when given.
void battle_chooser(Multiplayer& mp, const sim::Vehicle* vehicle, const sim::cost::PriceBreakdown* price,
                    const std::string& design_json, std::string& status, ImFont* heading = nullptr);
// Before an entry of a map list: the map's place as a heading when it
// differs from the entry before's.
void place_heading(std::string& previous_place, std::string_view map_name);

}  // namespace mp_ui
}  // namespace client
