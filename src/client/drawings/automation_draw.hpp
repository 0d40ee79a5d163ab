#pragma once
// The loading machinery: loader arms (a unit's in their running state, the
// design's with their reach, and what the edited arm touches) and rails with
// their stops and carts (a unit's, the design's, and the rail being drawn).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "client/drawings/draw.hpp"

namespace sim {
struct LoaderArm;
struct Rail;
struct Shell;
struct StopReach;
struct Unit;
struct Spot;
}  // namespace sim

namespace client::automation {
struct Touch;
}

namespace client::automation_draw {

using draw::Painter;
using draw::Point;
using draw::Rgba;
using draw::ScreenMap;
using draw::Stroke;

// The designer's look of an arm, or of a rail without the strength.
struct ArmLook {
  float strength = 0.0f;  // how strongly the reach is painted; 0 paints none
  bool selected = false;
  bool hovered = false;
  bool flagged = false;
  bool greyed = false;
  bool invalid = false;  // fails its check
  bool preview = false;  // the arm the arm tool would place: boom and edge in the tools' preview blue, no name
  bool operator==(const ArmLook&) const = default;
};

// The traverse angles (from the mount's rest angle) between which the arm
// reaches a gun's breech.
struct TurretTouch {
  std::size_t gun = 0;
  double from = 0.0;
  double to = 0.0;
};

// n + 1 screen points at start + span·i/n on the circle, placed by the pose.
std::vector<Point> arc_points(const ScreenMap& map, const sim::Pose& pose, sim::Vec2 centre, double start,
                              double span, std::size_t n, double radius);
// The octagonal pedestal about the arm's pivot.
void draw_pedestal(Painter& painter, const ScreenMap& map, const sim::LoaderArm& arm, const sim::Pose& pose, Rgba fill,
                   Stroke stroke);
// The boom from base to tip, its hub, and the two-fingered hand at the tip.
void draw_boom(Painter& painter, const ScreenMap& map, const sim::Pose& pose, sim::Vec2 base, sim::Vec2 tip,
               Rgba colour, bool dashed);
// A carried round at a screen point pointing along `direction`, with its
// count when there are several; a round of no shell found is grey.
void draw_round(Painter& painter, double scale, Point at, Point direction, const sim::Shell* shell,
                std::uint32_t count, float fade);

void draw_unit_arms(Painter& painter, const ScreenMap& map, const sim::Unit& unit, float fade);
void draw_design_arm(Painter& painter, const ScreenMap& map, const sim::LoaderArm& arm, ArmLook look);
// The touches of the edited arm `arm` of the design, as the editor works
// them out from its compiled vehicle (automation::live_touches): a rack's is
// drawn with the rack's outline, another arm's as a square, a rail stop's
// and a breech's as a ring.
void draw_arm_touches(Painter& painter, const ScreenMap& map, const EditorState& editor, std::size_t arm,
                      std::span<const automation::Touch> touches, std::span<const TurretTouch> turret_touches);

// The polyline moved sideways by d metres, positive to the left.
std::vector<sim::Vec2> offset_line(std::span<const sim::Vec2> points, double d);
// The most ties one rail shows; a longer rail spaces them out.
inline constexpr std::size_t max_ties = 2000;
// A rail as two rails with ties across them.
void draw_track(Painter& painter, const ScreenMap& map, std::span<const sim::Vec2> points, const sim::Pose& pose,
                Rgba rail, Rgba tie, bool dashed);
void draw_unit_rails(Painter& painter, const ScreenMap& map, const sim::Unit& unit, float fade);
void draw_design_rail(Painter& painter, const ScreenMap& map, const sim::Rail& rail, ArmLook look,
                      std::optional<std::span<const sim::StopReach>> reaches, std::optional<std::size_t> selected_point);
void draw_rail_draft(Painter& painter, const ScreenMap& map, std::span<const sim::Vec2> points,
                     std::optional<sim::Vec2> pointer, Rgba colour);

}  // namespace client::automation_draw
