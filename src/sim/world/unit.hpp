#pragma once
// One vehicle in a battle: the compiled vehicle it was made from and all the
// running state that changes while the battle is stepped. Its running state
// lies in lists parallel to the vehicle's own (one entry per gun, mount,
// engine, track, door, wheel, med bay, part), in the vehicle's order; the
// world step relies on those lengths, which `Unit(...)` sets and a unit read
// from a stored state must be checked for once its vehicle is attached.
//
// The unit owns its vehicle: copies of a unit copy the vehicle, whose costly
// layouts (crew, loading machinery, boom walls) every copy shares.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "sim/ai/ai_state.hpp"
#include "sim/automation/state.hpp"
#include "sim/ballistics/shot.hpp"
#include "sim/career/upgrades.hpp"
#include "sim/core/describe.hpp"
#include "sim/crew/member.hpp"
#include "sim/crew/priorities.hpp"
#include "sim/fittings/component.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/unit_stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/geom/geom.hpp"
#include "sim/nav/floors.hpp"
#include "sim/shell/shell.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/world/auto_turret.hpp"
#include "sim/world/records.hpp"

namespace sim {

// A unit's loaded mass: centre in the hull frame, mass, inertia about the centre.
using BodyMass = MassRecord;

// Where a gun's next round would be fetched from.
struct RoundSource {
  std::size_t rack = 0;
  std::size_t entry = 0;
  double distance = 0.0;  // m from the breech (or the rack's stored distance to the gun)
  bool operator==(const RoundSource&) const = default;
};

namespace detail {
constexpr bool all_at_rest(const std::vector<GunIdle>& idle) {
  for (const GunIdle& g : idle)
    if (!g.at_rest()) return false;
  return true;
}
}  // namespace detail

struct Unit {
  std::string name;                               // shown in log lines ("{} is knocked out")
  Vehicle vehicle = Vehicle::default_();          // never changed by the battle; not stored
  std::uint8_t team = 0;                          // equal teams are friends
  Brain brain;
  Pose pose;                                      // world position (m) and heading (rad)
  Vec2 velocity;                                  // world frame, m/s
  double angular_velocity = 0.0;                  // rad/s
  Controls controls;                              // this step's inputs
  std::vector<MountState> mounts;                 // per mount: angle in the hull frame and traverse rate
  std::vector<double> reload;                     // per gun: s of reloading to go
  std::vector<std::optional<Shell>> shells;       // per gun: the round it is set to use
  std::vector<std::uint32_t> clip;                // per gun: rounds in its clip (1 without clips)
  std::vector<Component> guns;                    // per gun
  std::vector<Component> engines;                 // per engine
  std::vector<Component> tracks;                  // per track
  std::vector<std::vector<Wound>> wounds;         // per entry of the vehicle's parts
  std::vector<std::vector<double>> wound_litres;  // parallel to wounds: open litres of each
  std::uint32_t crew = 0;                         // members still able to act
  std::vector<CrewMember> crew_members;
  std::vector<GunService> gun_service;            // per gun
  double scrap = 0.0;                             // loose scrap, kg; only without scrap bins
  double drive_power_used = 0.0;                  // W drawn by driving in the last step
  double mount_power_used = 0.0;                  // W drawn by turning mounts in the last step
  double repair_goal = 0.0;                       // crew repair bookkeeping
  bool repair_restoring = false;
  double mend_goal = 0.0;
  AiState ai;                                     // the computer commander's state (every unit has one)
  UnitStores stores;
  AutomationState automation;
  std::vector<DoorState> doors;                   // per door
  std::vector<WheelState> wheels;                 // per wheel
  std::vector<MedBayState> medbays;               // per med bay
  std::optional<double> clears_at;                // world time the wreck is cleared
  bool cleared = false;                           // the wreck is gone and takes no further part
  std::optional<AutoTurrets> auto_;               // stored under "auto"; present when some mount is automatic
  bool shoved = false;                            // the last collision pass found it pushing a live unit
  CrewPriorities crew_priorities;
  std::vector<GunIdle> gun_idle;                  // per mount
  bool driver_stays = false;
  Upgrades upgrades;

  // Not stored: rebuilt by every step, and the crew's walking cache.
  std::vector<std::uint8_t> threat_flags;         // per mount: 1 when a hostile unit is near enough
  CrewNav crew_nav;

  // A unit read from a stored state, holding the default vehicle until its
  // own is attached.
  Unit() = default;
  // The one way a unit comes into being from a vehicle.
  Unit(std::string name, std::uint8_t team, Brain brain, Vehicle vehicle, Pose pose);

  static constexpr std::string_view type_name = "Unit";
  template <class J = json::Describe> static constexpr auto fields() {
    using U = Unit;
    return J::list(
        J::field("name", &U::name), J::field("team", &U::team), J::field("brain", &U::brain),
        J::field("pose", &U::pose), J::field("velocity", &U::velocity),
        J::field("angular_velocity", &U::angular_velocity), J::field("controls", &U::controls),
        J::field("mounts", &U::mounts), J::field("reload", &U::reload), J::field("shells", &U::shells),
        J::field("clip", &U::clip), J::field("guns", &U::guns), J::field("engines", &U::engines),
        J::field("tracks", &U::tracks), J::field("wounds", &U::wounds), J::field("wound_litres", &U::wound_litres),
        J::field("crew", &U::crew), J::field("crew_members", &U::crew_members).default_(),
        J::field("gun_service", &U::gun_service).default_(), J::field("scrap", &U::scrap),
        J::field("drive_power_used", &U::drive_power_used), J::field("mount_power_used", &U::mount_power_used),
        J::field("repair_goal", &U::repair_goal), J::field("repair_restoring", &U::repair_restoring),
        J::field("mend_goal", &U::mend_goal), J::field("ai", &U::ai), J::field("stores", &U::stores),
        J::field("automation", &U::automation).default_(), J::field("doors", &U::doors).omit_empty(),
        J::field("wheels", &U::wheels).omit_empty(), J::field("medbays", &U::medbays).omit_empty(),
        J::field("clears_at", &U::clears_at).omit_none(), J::field("cleared", &U::cleared).omit_false(),
        J::field("auto", &U::auto_).omit_none(), J::field("shoved", &U::shoved).omit_false(),
        J::field("crew_priorities", &U::crew_priorities)
            .omit_if(+[](const CrewPriorities& p) { return p.is_default(); }),
        J::field("gun_idle", &U::gun_idle).omit_if(detail::all_at_rest),
        J::field("driver_stays", &U::driver_stays).omit_false(),
        J::field("upgrades", &U::upgrades).omit_if(+[](const Upgrades& u) { return u.is_none(); }));
  }

  // ---- State (unit.cpp) ----
  // The one knock-out rule of the battle.
  bool is_knocked_out() const;
  // Has engines and none can run (all broken, or limited fuel used up).
  bool immobile() const;
  // Immobile, and no engine runs again within 60 s.
  bool stuck_for_good() const;
  // Some engine component works and the fuel is not limited or not used up.
  bool engine_can_run() const;
  // Fuel held over all tanks, L.
  double fuel_held() const;

  // ---- Geometry (unit.cpp) ----
  // The centre of mass in the world.
  Vec2 com() const;
  // The velocity along the heading; negative when reversing.
  double forward_speed() const;
  // Bearing of a world point from mount m's pivot, hull frame; m must be valid.
  double bearing_from_mount(std::size_t m, Vec2 p) const;
  // The angle of every mount, in mount order.
  std::vector<double> mount_angles() const;
  // How far each door is open, by door index.
  std::vector<double> door_openings() const;
  // Where mount m's pivot stands in the world.
  Vec2 mount_world(std::size_t m) const;
  // The four hull corners placed in the world by the pose.
  geom::Box quad() const;

  // ---- Mass (mass.cpp) ----
  // The loaded mass: fuel, racked, staged, breeched, carried and machinery rounds.
  BodyMass body() const;
  // The mass of one round of a rack's load entry; 0 for an entry it has not.
  double round_mass(std::size_t rack, std::size_t entry) const;

  // ---- Status (status.cpp) ----
  // s until a broken engine runs again by repair; none when none can.
  std::optional<double> engine_back_in() const;
  // Loose scrap (never below 0) and what the unbroken bins hold, kg.
  double available_scrap() const;
  // The share, 0 to 1, of a part's area opened by its wounds (0 for wheels).
  double volume_lost(const Part& part) const;
  // Working order of a part: (2 - h) h of its health, 0 when broken, 1 without a state.
  static double condition(const Component* c);

  // ---- Ammunition (ammunition.cpp) ----
  // The rounds gun g may be switched to.
  std::vector<Shell> shell_choices(std::size_t g) const;
  // Rounds of that name the unit holds, optionally in unbroken racks only.
  std::uint32_t count_rounds(std::string_view name, bool intact_only) const;
  // The rack entry gun g's next round comes from.
  std::optional<RoundSource> round_source(std::size_t g) const;
  // The hull-frame point of gun g's breech, when it has one.
  std::optional<Vec2> breech_point(std::size_t g) const;

  // ---- Crew walks (crew/walks.cpp) ----
  // Whether the member stands at the goal, within the slack (m).
  bool goal_met_by(const CrewMember& member, const crew::Goal& goal, double slack) const;
  // How far the member is from the thing for reaching it, m; may be infinite.
  double reach_of(const CrewMember& member, const Thing& thing) const;
  // Whether the member is at his post: able, not walking, and at his goal if he has one.
  bool at_post(const CrewMember& member) const;

  // ---- Aim (auto_turret.cpp) ----
  // The point mount m lays on: its automatic gunner's, a computer gunner's,
  // or the fallback (the unit's own aim point).
  std::optional<Vec2> mount_aim(std::size_t m, std::optional<Vec2> fallback) const;

  // ---- One step (advance.cpp, motion.cpp) ----
  // Advances the unit by one step of 1/60 s; the battle-log texts it produced.
  std::vector<std::string> advance();
  // The running gear and motion of one step with the power left for driving (W).
  std::vector<std::string> run_gear(double power, double throttle, double steer);
};

namespace world {

inline constexpr double dt = 1.0 / 60.0;

// The rounds a gun of this design fires on this vehicle: the rounds of the
// first compiled gun of the same design, else those the design's shells give.
std::vector<Shell> ammunition_for(const Vehicle& vehicle, const Gun& gun);

// The mass of one round: its stowed mass when above 0, else the shell's
// when above 0, else 0 kg.
double round_mass(const Shell& shell);

// The angle brought into (-π, π]: `mount::wrap` with -π taken as π.
double wrap_upper(double x);

// A bearing relative to a mount's rest angle brought into its arc: itself
// when inside, or once round the circle, else the nearer end (world.cpp).
double arc_clamp(const Traverse& traverse, double d);

}  // namespace world

TAVROSEL_JSON_DECLARE(Unit);

}  // namespace sim
