#pragma once
// The geometry under an arm's reach, shared by the touch queries and the
// layout build.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/automation/automation.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::automation {

// Into [-pi, pi); the remainder keeps the sign of the dividend.
double wrap(double x);
// Whether bearing b lies in the arm's working sector (always, for a full circle).
bool within_arc(const LoaderArm& arm, double b);
// May the arm's hand be at p? The boom, stopped 2 mm short of p so that a
// wall through p itself does not block, is tested against `walls` if given.
std::optional<ArmTouch> touch_point(const LoaderArm& arm, Vec2 p, std::optional<std::span<const WallSegment>> walls);
// Boom walls held as several lists taken together; the tests below ask
// whether any wall of any list blocks.
using WallParts = std::span<const std::span<const WallSegment>>;
// Walls split by the direction a boom from one pedestal points in: a boom
// in one of the sectors can cross only the walls listed for it (see
// reach.cpp for why). The sectors are equal steps of the direction's
// "diamond angle", 0 to 4 round the turn, which needs no arc tangent.
struct DirectionWalls {
  static constexpr std::size_t sectors = 32;
  std::vector<std::uint32_t> start;  // sectors + 1 offsets into `walls`
  std::vector<WallSegment> walls;    // each sector's in turn
  std::vector<WallSegment> all;      // for a boom of no direction

  // The walls a boom along v can cross.
  std::span<const WallSegment> toward(Vec2 v) const;
};
// What one arm's tests need to know of one wall of a mount, in the mount's
// frame (see reach.cpp): the box beyond which its boom never crosses the
// wall, and the wall's middle and half length.
struct MountWallBound {
  Vec2 lo, hi;
  Vec2 mid;
  double half = 0.0;
};
// A mount's walls in its own frame and its pose in a step; a test turns
// into the hull frame only the walls it may meet, as door::pose_walls
// would (the cosine and sine of the step's angle).
struct TurnedWalls {
  std::span<const WallSegment> walls;
  std::span<const MountWallBound> bounds;  // per wall, for the arm asking
  Vec2 pivot;
  double c = 1.0, s = 0.0;
};
// What a boom is tested against: every wall of `parts`, the walls of
// `by_direction` listed for its direction, and the mounts' walls.
struct BoomWalls {
  WallParts parts;
  const DirectionWalls* by_direction = nullptr;
  std::span<const TurnedWalls> turned;
};
// What a folded swing's pie is tested against.
struct SwingWalls {
  WallParts parts;
  std::span<const TurnedWalls> turned;
};
// Whether door::segment_meets_pie finds any of the walls, the mounts'
// turned into the hull frame.
bool swing_meets(const SwingWalls& walls, Vec2 centre, double radius, double start, double sweep);
// touch_point against those walls.
std::optional<ArmTouch> touch_point_among(const LoaderArm& arm, Vec2 p, std::optional<BoomWalls> walls);
// Vehicle::arm_touch_with against those walls.
std::optional<ArmTouch> arm_touch_among(const Vehicle& v, std::size_t arm, const Spot& spot,
                                        std::span<const double> angles, std::optional<BoomWalls> walls);

// The boom walls of one step of the machinery, as each arm can meet them.
// Of the hull's walls an arm is given only those its boom (no longer than
// its reach) or its folded swing (no wider than its pedestal) could meet
// by the tests' own arithmetic, found once per vehicle and arm and kept per
// thread; of the mounts' walls, those of each mount such an arm could meet
// at some angle, with bounds in the mount's frame that let a test turn
// only the walls near its boom or pie. The tests answer over these lists
// exactly what they answer over all the walls.
class StepWalls {
 public:
  StepWalls(const Vehicle& v, std::span<const double> angles);
  ~StepWalls();
  StepWalls(const StepWalls&) = delete;
  StepWalls& operator=(const StepWalls&) = delete;

  struct ForArm {
    BoomWalls boom;    // for touch_point_among and arm_touch_among
    SwingWalls swing;  // for swing_meets about the pedestal, the radius no more than its half width
  };
  // The lists for arm `arm` (an index into the vehicle's arms); they stand
  // until the next call.
  ForArm arm(std::size_t arm);

  // What the lists are made of, reused from step to step on a thread.
  struct Scratch {
    std::vector<TurnedWalls> boom, swing;
    std::vector<std::span<const WallSegment>> swing_parts;
  };

 private:
  const Vehicle& v_;
  const std::vector<std::vector<WallSegment>>& lists_;
  std::vector<double> cos_, sin_;  // of each posed mount's angle
  Scratch s_;
};
// The point `distance` along the rail's polyline from its first point; the
// first point for a negative distance, the last beyond its end, (0, 0) for a
// rail without points.
Vec2 rail_point(const Rail& rail, double distance);
// Where a gun's breech face stands with its mount at `angle`.
Vec2 breech_point(const Vehicle& v, std::size_t gun, double angle);
// The hull-frame point a spot names with the mounts at these angles; none for
// an index outside its list (and for an arm's hand, which depends on the arm asking).
std::optional<Vec2> spot_point(const Vehicle& v, const Spot& spot, std::span<const double> angles);

}  // namespace sim::automation
