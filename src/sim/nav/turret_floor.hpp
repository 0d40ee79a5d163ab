#pragma once
// The walking floor of one turret, laid out once in the turret frame (origin
// at the mount's pivot, x along the mount's angle 0) and posed at the
// turret's angle whenever the vehicle's floors are assembled; with the
// clearance questions asked about the turret's solid parts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sim/geom/geom.hpp"
#include "sim/nav/nav_grid.hpp"
#include "sim/vehicle/thing.hpp"

namespace sim {

struct Vehicle;
struct CompiledGun;
struct CompiledMount;

// Coarse index of a turret's solid shapes: each 0.25 m bucket lists the
// shapes whose box, grown by 0.20500000000000002 m, touches it.
struct SolidBuckets {
  std::vector<std::vector<std::uint32_t>> cells;  // per bucket, ascending shape indices
  Vec2 origin;                                    // lower corner of bucket (0, 0)
  double size = 0.0;                              // 0.25 m; 0 without shapes
  std::size_t cols = 0;
  std::size_t rows = 0;
  bool operator==(const SolidBuckets&) const = default;
};

// The clearance to a turret's shapes sampled every 2 cm, built on first use.
struct RoomRaster {
  std::vector<double> values;  // per node, row by row; +inf where no shape is near
  // Per node: the clearance class (0 to 3) every point within half a step's
  // diagonal of it has, read off its value; UNDECIDED where that value sits
  // too near a class boundary. A byte a node keeps a turning turret's
  // masking, which reads thousands of nodes a tick, in the cache.
  std::vector<std::uint8_t> classes;
  static constexpr std::uint8_t UNDECIDED = 0xFF;
  Vec2 origin;                 // node (0, 0)
  double step = 0.0;           // 0.02 m; 0 when empty
  std::size_t cols = 0;
  std::size_t rows = 0;

  static RoomRaster make(const struct TurretFloor& floor);
  bool operator==(const RoomRaster&) const = default;
};

// Where a crew member stands on a turret floor; the world stores it as a
// crew member's "aboard" (null on the hull floor).
struct Aboard {
  std::size_t mount = 0;  // the mount whose turret floor it is
  Vec2 at;                // the spot, turret frame

  static constexpr std::string_view type_name = "Aboard";
  template <class J = json::Describe>
  static constexpr auto fields() { return J::list(J::field("mount", &Aboard::mount), J::field("at", &Aboard::at)); }
  bool operator==(const Aboard&) const = default;
};

// A box as (least corner, greatest corner).
using Box2 = std::pair<Vec2, Vec2>;

struct TurretFloor {
  NavGrid grid;                                            // the rooms grid or the outline grid
  std::vector<Vec2> outline;                               // convex outline of everything it sweeps
  std::vector<std::vector<Vec2>> shapes;                   // per gun breech, barrel, recoil; carried things; armour quads
  std::vector<Box2> shape_boxes;                           // one per shape
  SolidBuckets solids;
  std::vector<std::size_t> open_cells;                     // cells where crew step to and from the hull floor
  std::vector<std::size_t> anchors;                        // per piece with a usable cell: the one nearest the pivot
  std::vector<std::pair<Thing, std::vector<std::uint32_t>>> reach;  // pieces from which each carried thing is reached
  std::size_t mount = 0;
  double radius = 0.0;                                     // farthest point of shapes or outline from the pivot, m
  bool crewed = false;                                     // set by the crew layout
  bool enclosed = false;                                   // the rooms grid was chosen

  // None for a mount without a floor (bad index, bad gun index, no outline, no clear cell).
  static std::optional<TurretFloor> build(const Vehicle& v, std::size_t m);

  std::vector<std::uint32_t> reaching(const Thing& t) const;
  // A usable cell: floor, tier below 2, no hazard mark.
  bool usable(std::size_t c) const;

  // ---- clearance around the turret's parts (turret frame) ----
  // Exact distance to the nearest shape, +inf when none is near.
  double room_at(Vec2 p) const;
  // A value of the same clearance class as room_at, read from the floor's
  // raster (fetched by the caller) where it decides: the raster's own class
  // is read here, anything else is worked out out of line.
  double room_class_in(const RoomRaster& r, Vec2 p) const {
    if (!r.values.empty()) {
      const double cx = nav::round_half_away((p.x - r.origin.x) / r.step);
      const double cy = nav::round_half_away((p.y - r.origin.y) / r.step);
      if (cx >= 0.0 && cy >= 0.0 && cx < static_cast<double>(r.cols) && cy < static_cast<double>(r.rows)) {
        const std::size_t node = static_cast<std::size_t>(cy) * r.cols + static_cast<std::size_t>(cx);
        const std::uint8_t cl = r.classes[node];
        if (cl != RoomRaster::UNDECIDED) return ROOM_CLASS_VALUE[cl];
        return room_class_near(r, p, node, cx, cy);
      }
      // Off the raster, which reaches 0.225 m past every shape's box: each
      // shape's box lies more than the 0.205 m the measure looks at away,
      // so it finds the point clear.
      return ROOM_CLASS_VALUE[3];
    }
    return room_class_measured(p);
  }
  const RoomRaster& raster() const;
  // A value standing for each clearance class (blocked, tight, close, clear).
  static constexpr double ROOM_CLASS_VALUE[4] = {0.0, 0.08, nav::CLOSE_FROM, 0.155};
  // The class room_class_in gives at p (0 blocked to 3 clear) and a distance
  // from p within which every point's clearance has that class too, read off
  // what decided it: the raster node's bounds, or the exact measure.
  struct RoomClass {
    std::uint8_t room = 3;
    double margin = 0.0;
  };
  RoomClass room_class_margin(const RoomRaster& r, Vec2 p) const;
  // Shared by the copies of this floor, which have the same shapes: what a
  // cache of facts about the shapes is kept under (holding it, no other
  // floor's shapes can come to stand under the same key).
  std::shared_ptr<const void> shapes_key() const { return raster_; }
  // The point in the turret frame when this floor claims the hull-frame point.
  std::optional<Vec2> claims(std::span<const CompiledMount> mounts, Vec2 p) const;

  // The recoil zone of gun g in the turret frame.
  static std::optional<std::array<Vec2, 4>> recoil_local(std::span<const CompiledGun> guns, std::size_t g);
  // The breech of gun g as a polygon in the turret frame.
  static std::optional<std::array<Vec2, 4>> breech_shape(std::span<const CompiledGun> guns, std::size_t g);

 private:
  // room_class_in past an undecided raster node (at column cx, row cy), and
  // off the raster.
  double room_class_near(const RoomRaster& r, Vec2 p, std::size_t node, double cx, double cy) const;
  double room_class_measured(Vec2 p) const;
  // The least distance to a shape, or `most` when none is nearer (at most
  // SHAPE_MARGIN); once it is below `enough` the shapes left are not asked.
  double room_up_to(Vec2 p, double most, double enough = -std::numeric_limits<double>::infinity()) const;
  // Filled once by the first reader; shared by copies, which have the same shapes.
  struct RasterOnce {
    std::once_flag once;
    RoomRaster raster;
  };
  std::shared_ptr<RasterOnce> raster_ = std::make_shared<RasterOnce>();
};

namespace nav {

// The outline of a carried thing in the turret frame (breech, rack or scrap bin on a mount).
std::optional<Shape> local_shape(const Vehicle& v, const Thing& t);
// The recoil zone of gun g in the hull frame at its mount's compiled angle.
std::optional<std::array<Vec2, 4>> recoil_path(const Vehicle& v, std::size_t g);

// What a walk is for, as the floors test it.
struct Goal {
  struct Point {
    Vec2 spot;  // hull frame
  };
  struct Near {
    Thing thing;
  };
  struct Aboard {
    std::size_t mount = 0;
    Vec2 at;  // turret frame
  };
  std::variant<Point, Near, Aboard> value;
};

// Metres from a walker (aboard a turret floor, or at hull point p) to a thing, +inf out of reach.
double reach_distance(std::span<const TurretFloor> floors, const Vehicle& v, const std::optional<Aboard>& aboard,
                      Vec2 p, const Thing& target);

}  // namespace nav

TAVROSEL_JSON_DECLARE(Aboard);

}  // namespace sim
