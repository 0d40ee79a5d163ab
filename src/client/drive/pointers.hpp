#pragma once
// What the player must find that lies off the world view: the zone of a
// battle with rules, a boss battle's boss and the enemies the viewing team
// sees. The world view points at each from its edge with its distance from
// the shown unit, and the objective plate words the zone's way the same:
// one account (`off_view`) for both.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/drive/world_view.hpp"
#include "client/platform/labels.hpp"
#include "sim/geom/geom.hpp"

namespace client {
class DriveState;
}

namespace client::drive_ui {

struct Target {
  // `Sighting`: where the viewing team last saw an enemy by a zone that an
  // enemy it does not see contests (`unseen_contest`).
  enum class Kind : std::uint8_t { Zone, Boss, Enemy, Sighting };
  Kind kind = Kind::Enemy;
  sim::Vec2 at;              // the world point pointed at: the zone's centre, a unit's body centre
  double metres = 0.0;       // from the shown unit's body centre (the view's centre without one)
  std::string_view compass;  // the way from there on the map, north up: "north-east"
  std::string distance;      // the metres as read: "216 m"
  std::string text;          // what the pointer reads: "zone 216 m", "boss 320 m", "180 m"
  painter::Rgba colour;
};

// The zone contested while the viewing team sees no enemy in it: the rules
// count every side standing in the zone, seen or not, and tell every side
// that it is contested, but the map and the pointers show only what the
// team sees. What the team knows of where to look is its own memory: the
// last place it saw an enemy in the zone or by its ring (within the ring
// and 30 m past it), while it remembers it. None without fog, without a
// viewing team, or while the team sees an enemy in the zone.
struct UnseenContest {
  std::optional<sim::Vec2> last_seen;  // the world point of the latest such sighting
  double seen_at = 0.0;                // its world time, s
  bool operator==(const UnseenContest&) const = default;
};
std::optional<UnseenContest> unseen_contest(const DriveState& drive);

// The compass point nearest a way on the map (y north): "north",
// "north-east", "east", ...
std::string_view compass_point(sim::Vec2 way);

// What lies off the view to be pointed at, the most important first: the
// zone of a wave defence or an attack and defence, which it decides, while
// the shown unit is outside it (the rules make it known to everyone; a boss
// battle's zone decides nothing and is not pointed at), then where the team
// last saw an enemy by a zone contested by one it does not see
// (`unseen_contest`), then the boss, then the enemies nearest first, both
// only while the viewing team sees them and they fight. A point off the view lies
// outside its rectangle less the 8 points at its edges where the pointers
// stand (a unit there is all but cut off by the view's edge).
std::vector<Target> off_view(const DriveState& drive, const ScreenRect& rect, const WorldToScreen& view);
// The zone's entry of `off_view`, or none.
std::optional<Target> zone_off_view(const DriveState& drive, const ScreenRect& rect, const WorldToScreen& view);

// One pointer as it stands: an arrow whose tip points the way, its label
// beside it on the inside, and the box of both.
struct PointerPlace {
  std::array<painter::Point, 3> arrow;  // the tip first
  labels::Box label;                    // the label's plate
  labels::Box box;
  bool bare = false;  // its label the distance alone ("163 m"), where the whole found no room
  bool over = false;  // it stands over a plate of the display, and is drawn over it
};

// Where each target's pointer stands, in the targets' order: its tip at the
// view's edge (8 points in) where the line from the view's centre toward the
// target leaves it, moved along the edge, the nearer way first and at most
// half the view's longer side, until the pointer lies on no box of
// `keep_off` (the display's plates, the windows over the view, the units on
// it) and on no pointer before it, its arrow pointing from where it stands
// to the target; none for an enemy whose tip would stand within 28 points
// of a nearer enemy's (that one points the way for both). Every other
// target is always pointed at, an enemy as much as the zone and the boss:
// where the whole label finds no room, the bare arrow with its distance;
// else over boxes of `yielding` (the lesser plates of the display, among
// `keep_off`), whole or bare, where it covers least of the boxes; else
// bare where the line leaves the view.
std::vector<std::optional<PointerPlace>> place_pointers(painter::Painter& painter, const ScreenRect& rect,
                                                        const WorldToScreen& view, std::span<const Target> targets,
                                                        std::span<const labels::Box> keep_off,
                                                        std::span<const labels::Box> yielding = {});

// The text size of a pointer's label.
inline constexpr float pointer_text_size = 12.0f;

}  // namespace client::drive_ui
