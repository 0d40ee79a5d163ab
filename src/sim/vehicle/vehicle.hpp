#pragma once
// The compiled, runnable vehicle: everything a battle, the firing range, the
// benchmarks and the designer's windows need to know about a design, worked
// out once by the compiler. Also the part reference `Part` that names one
// part of a vehicle, and a mount's running state in a battle unit.
//
// A vehicle is a plain value that units, replicas and benchmark stands copy
// freely, across threads. The costly layouts built from it (crew, loading
// machinery, boom walls) sit in holders that every copy shares: a copy points
// at the same holder, so a layout is built at most once per compilation,
// whichever copy asks first.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/core/describe.hpp"
#include "sim/core/special_members.hpp"
#include "sim/design/traverse.hpp"
#include "sim/fittings/steering.hpp"
#include "sim/geom/arrangement.hpp"
#include "sim/geom/geom.hpp"
#include "sim/shell/gun.hpp"

namespace sim {

// The records the vehicle holds in its lists, each from its own header: a
// vehicle names them, and whoever reads a list includes the record's header.
struct ArmTouch;      // fittings/loader.hpp
struct CompiledDoor;  // fittings/door.hpp
struct CompiledRack;  // fittings/rack.hpp
struct CompiledRail;  // fittings/loader.hpp
struct CrewStation;   // fittings/station.hpp
struct Engine;        // fittings/drivetrain.hpp
struct FuelTank;      // fittings/stores.hpp
struct Issue;         // fittings/issue.hpp
struct LoaderArm;     // fittings/loader.hpp
struct MedBay;        // fittings/medbay.hpp
struct Part;          // vehicle/part.hpp
struct ScrapBin;      // fittings/stores.hpp
struct Shell;         // shell/shell.hpp
struct ShellDesign;   // shell/shell_model.hpp
struct Spot;          // fittings/loader.hpp
struct Track;         // fittings/drivetrain.hpp
struct Wheel;         // fittings/wheel.hpp
// Built from a vehicle and kept in its holders.
struct RunningReport;     // vehicle/running.hpp
struct MassShape;         // world/mass.cpp
struct CrewLayout;        // crew/layout.hpp
struct AutomationLayout;  // automation/automation.hpp
namespace cost {
struct PriceBreakdown;
}  // namespace cost

// One mount's running state in a battle unit.
struct MountState {
  double angle = 0.0;     // the mount's angle in the hull frame, rad (the sense of its rest angle)
  double velocity = 0.0;  // traverse speed, rad/s

  static constexpr std::string_view type_name = "MountState";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("angle", &MountState::angle), J::field("velocity", &MountState::velocity));
  }
  bool operator==(const MountState&) const = default;
};

// ---- Mass and turning --------------------------------------------------------

// A mass with its own moment of inertia, placed at a point.
struct PointMass {
  Vec2 pos;             // m
  double mass = 0.0;    // kg
  double inertia = 0.0; // about its own centre, kg·m²
};

struct MassRecord {
  Vec2 centre;          // centre of mass
  double mass = 0.0;    // kg
  double inertia = 0.0; // about the vertical axis through `centre` (a vehicle's) or the pivot (a mount's), kg·m²

  // The record of the point masses with the inertia about their centre; all
  // zero when the total mass is not above 0.
  static MassRecord about_centre(std::span<const PointMass> points);
  // The same with the inertia about the origin (a mount's pivot).
  static MassRecord about_pivot(std::span<const PointMass> points);

  bool operator==(const MassRecord&) const = default;
};

// How a vehicle turns, as the compiler works it out.
struct Turning {
  double pivot_x = 0.0;         // x of the line it turns about, m; 0 when it turns on the spot
  double centre_y = 0.0;        // mean y of the running gear's contacts, m
  double wheelbase = 0.0;       // from pivot_x to the farthest counting steered wheel, m
  double curvature = 0.0;       // of the tightest path, 1/m; 0 when none
  double min_radius = 0.0;      // 1 / curvature, inf without curvature; 0 when it turns on the spot
  double swept_diameter = 0.0;  // circle needed from wall to wall, m
  SteeringKind steering = SteeringKind::Differential;
  bool pivots = true;           // turns on the spot

  bool operator==(const Turning&) const = default;
};

// ---- Compiled mounts and guns -------------------------------------------------

struct CompiledMount {
  Hull hull;                       // turret armour in the mount's frame (origin at the pivot, x along angle 0)
  std::string name;
  std::vector<std::size_t> guns;   // into Vehicle::guns, slot order
  Traverse traverse;               // centred on the rest angle
  Vec2 pivot;                      // hull frame
  std::size_t turret = 0;          // the design's turret design it carries
  double power = 0.0;              // traverse drive, W
  double radius = 0.0;             // reach of the turning parts from the pivot, m
  MassRecord body;                 // armour, guns and drive; mount frame, inertia about the pivot
  MassRecord carried;              // racks, bins and stations riding in it; zero when none
  double speed = 0.0;              // top traverse speed with the carried load, rad/s
  double accel = 0.0;              // traverse acceleration with the carried load, rad/s²
  bool mirrored = false;
  MountMode mode = MountMode::Player;

  // (speed, accel) of a turret of these masses on this much drive power (W):
  // what the compiler stores, and what the world step works out again with
  // the share of power a unit can spend.
  static std::pair<double, double> traverse_figures(const MassRecord& body, const MassRecord& carried, double power);
  // Sets speed and accel from the other fields.
  void set_traverse_figures();
};

struct CompiledGun {
  Hull hull;                  // barrel and breech in the slot frame (origin at the slot, x along the barrel)
  std::vector<Shell> rounds;  // what it fires: the design's own fitting rounds first, then stock ones
  Gun gun;                    // as designed
  std::size_t mount = 0;      // into Vehicle::mounts
  Vec2 offset;                // the slot in the mount's frame
  double angle = 0.0;         // the slot's angle in the mount's frame
  double exit = 0.0;          // from the slot along the barrel to where the armour stops closing round it, m
  bool main = false;          // calibre at least 0.6 of the vehicle's largest
};

// ---- Shared once-built caches -----------------------------------------------

// A value built once, by whichever caller asks first; callers asking at the
// same time wait for that build, and all then read the same value without
// locks. A builder that throws leaves it unbuilt for the next caller.
template <class T>
class OnceCache {
 public:
  template <class Build>
  const T& get(Build&& build) const {
    std::call_once(once_, [&] {
      value_ = std::make_shared<const T>(build());
      ready_.store(value_.get(), std::memory_order_release);
    });
    return *value_;
  }
  // The value when some caller has built it already, else null; never builds.
  const T* ready() const { return ready_.load(std::memory_order_acquire); }

 private:
  mutable std::once_flag once_;
  mutable std::shared_ptr<const T> value_;  // a pointer, so the holder compiles where T is only declared
  mutable std::atomic<const T*> ready_{nullptr};
};

// ---- The vehicle ---------------------------------------------------------------

struct Vehicle {
  TAVROSEL_SPECIAL_MEMBERS(Vehicle);

  std::string name;
  Hull hull;                                  // the armour, door leaves cut out
  std::vector<CompiledMount> mounts;          // design order
  std::vector<CompiledGun> guns;              // mount 0's in slot order, then mount 1's, ...
  std::vector<Engine> engines;
  std::vector<Track> tracks;
  std::vector<ShellDesign> shells;            // the design's own shell designs
  std::vector<FuelTank> tanks;
  std::vector<CompiledRack> racks;
  std::vector<LoaderArm> arms;
  std::vector<CompiledRail> rails;
  std::vector<Wheel> wheels;
  std::vector<std::string> wheel_labels;      // one per wheel
  std::vector<CompiledDoor> doors;
  std::vector<MedBay> medbays;
  std::vector<ScrapBin> scrap_bins;
  // Per scrap bin: the mount whose turret carries it and its pose in that
  // mount's frame; none for a bin in the hull.
  std::vector<std::optional<std::pair<std::size_t, Pose>>> scrap_bin_mounts;
  std::vector<std::vector<std::size_t>> ready_racks;  // per gun: the racks feeding its autoloader
  std::vector<Issue> issues;                  // keep it from being driven; sorted by subject
  std::vector<Issue> warnings;                // do not; sorted by subject
  // Shapes per fitting, entry i for fitting i, each in the fitting's frame
  // (rails already in the hull frame).
  std::vector<Hull> engine_shapes;
  std::vector<Hull> track_shapes;
  std::vector<Hull> tank_shapes;
  std::vector<Hull> rack_shapes;
  std::vector<Hull> arm_shapes;
  std::vector<Hull> rail_shapes;
  std::vector<Hull> wheel_shapes;
  std::vector<Hull> medbay_shapes;
  std::vector<Hull> scrap_bin_shapes;
  std::vector<Part> parts;                    // every part, in the order every per-part list follows; the hull alone in a new vehicle
  std::vector<std::pair<std::size_t, CrewStation>> stations;  // valid stations with their design index
  // Shared by every copy; empty in a newly compiled vehicle.
  std::shared_ptr<const OnceCache<CrewLayout>> crew_layout_cache = std::make_shared<OnceCache<CrewLayout>>();
  std::shared_ptr<const OnceCache<AutomationLayout>> automation_cache =
      std::make_shared<OnceCache<AutomationLayout>>();
  // Entry 0: the hull's wall segments (hull frame); entry 1 + i: mount i's (its frame).
  std::shared_ptr<const OnceCache<std::vector<std::vector<WallSegment>>>> boom_walls_cache =
      std::make_shared<OnceCache<std::vector<std::vector<WallSegment>>>>();
  // Where the tanks', racks' and breeches' loads sit (see Unit::body).
  std::shared_ptr<const OnceCache<MassShape>> mass_shape_cache = std::make_shared<OnceCache<MassShape>>();
  Turning turning;
  double scrap = 0.0;                         // kg carried
  MassRecord full_mass;                       // ready for battle
  MassRecord empty_mass;                      // without fuel and rounds
  std::array<Vec2, 4> outline{};              // footprint box: (min x, min y), (max x, min y), (max x, max y), (min x, max y)
  double top_speed = 0.0;                     // m/s for a wheeled vehicle; 0 without wheels
  std::uint32_t crew = 0;
  SteeringKind steering = SteeringKind::Differential;

  // The crew layout and the automation layout, made by `build` (called with
  // this vehicle) on the first call through any copy and then the same for
  // all. The crew layout and the loader automation pass their own builders.
  template <class Build>
  const CrewLayout& crew_layout(Build&& build) const {
    return crew_layout_cache->get([&] { return build(*this); });
  }
  template <class Build>
  const AutomationLayout& automation(Build&& build) const {
    return automation_cache->get([&] { return build(*this); });
  }

  // The `parts` list of a vehicle with these lists, in the fixed order.
  void list_parts();

  // ---- Poses and geometry ----
  // Each mount's rest angle, in mount order.
  std::vector<double> rest_angles() const;
  // Where a part stands for a vehicle pose and mount angles (hull frame);
  // an index naming no part gives the vehicle pose.
  Pose part_pose(const Part& part, const Pose& pose, std::span<const double> mount_angles) const;
  // The point 1 mm beyond the end of the barrel and the barrel's direction.
  std::optional<std::pair<Vec2, Vec2>> muzzle(std::size_t gun, const Pose& pose, double mount_angle) const;
  // A rack's corners in the hull frame as the mounts stand; zeros for no rack.
  std::array<Vec2, 4> rack_outline(std::size_t rack, std::span<const double> mount_angles) const;
  // Armoured area of a part's shape, m².
  double part_area(const Part& part) const;
  // One target per entry of `parts`, in that order; doors slid open by their openings.
  std::vector<Target> targets_with_doors(const Pose& pose, std::span<const double> mount_angles,
                                         std::span<const double> door_openings) const;

  // ---- Names and rounds ----
  // "75 mm gun of 'turret'": every gun by its own calibre; "7.92 mm gun 2 of
  // 'turret'" beside another gun of that calibre in the same mount.
  std::string gun_name(std::size_t gun) const;
  // What a mount's barrels are called where the mount, not one gun, is
  // meant (a barrel in the driver's way): its gun's name when it has one,
  // else "mount 'turret' with its guns" (one thing, as a verb after it takes).
  std::string barrels_name(std::size_t mount) const;
  // A wheel's label, or "wheel {}" numbered from 1 when it has none.
  std::string wheel_name(std::size_t wheel) const;
  // The first round of the gun named exactly so.
  const Shell* round_for(std::size_t gun, std::string_view name) const;
  // Rounds in all racks of the gun's calibre.
  std::uint32_t rounds_for_gun(std::size_t gun) const;

  // ---- Running gear ----
  // Pascals; infinity for a vehicle with nothing to stand on. A wheeled
  // vehicle's is that of its most loaded contact.
  double ground_pressure() const;
  // Weight over the tracks' whole contact area, Pa; infinity without any.
  double tracked_ground_pressure() const;
  // The stored top speed of a wheeled vehicle; for a tracked one the speed at
  // which all engine power goes into rolling resistance. (The field of the
  // same name holds the wheeled figure alone.)
  double rated_top_speed() const;

  // ---- Defined with the doors and the running gear ----
  std::vector<WallSegment> boom_walls(std::span<const double> mount_angles) const;
  std::vector<std::size_t> doors_in_pie(Vec2 centre, double radius, double start, double sweep) const;
  std::vector<std::size_t> doors_across(Vec2 a, Vec2 b) const;
  std::vector<Target> door_target_poses(const Pose& pose, std::span<const double> openings) const;
  RunningReport running_report() const;
  // Defined with the design's price.
  cost::PriceBreakdown price() const;

  // ---- Defined with the loader automation ----
  // Where arm `arm`'s hand touches `spot` with the mounts at these angles
  // (past the end of the list, at rest); none when it cannot. The boom is
  // tested against `walls` only when they are given; for a rack, given walls
  // (even none) also let the outline be sampled when its nearest points fail.
  std::optional<ArmTouch> arm_touch_with(std::size_t arm, const Spot& spot, std::span<const double> mount_angles,
                                         std::optional<std::span<const WallSegment>> walls) const;
  // The same against the boom walls at these angles.
  std::optional<ArmTouch> arm_touch(std::size_t arm, const Spot& spot, std::span<const double> mount_angles) const;
};

// The rounds a gun fires: each fitting design of the list in order, then each
// fitting stock round no design of the list is named like.
std::vector<Shell> rounds_for_gun(std::span<const ShellDesign> designs, const Gun& gun);

namespace door {

// The vehicle's boom walls as it keeps them, built on the first call through
// any copy: entry 0 the hull's (hull frame), entry 1 + i mount i's (its frame).
const std::vector<std::vector<WallSegment>>& wall_lists(const Vehicle& v);

}  // namespace door

TAVROSEL_JSON_DECLARE(MountState);

}  // namespace sim
