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
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "sim/compiler/compiler.hpp"
#include "sim/unit/ai_state.hpp"
#include "sim/automation/state.hpp"
#include "sim/ballistics/shot.hpp"
#include "sim/unit/upgrades.hpp"
#include "sim/core/describe.hpp"
#include "sim/core/rng.hpp"
#include "sim/core/special_members.hpp"
#include "sim/crew/member.hpp"
#include "sim/crew/priorities.hpp"
#include "sim/crew/wants.hpp"
#include "sim/fittings/component.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/vehicle/unit_stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/geom/geom.hpp"
#include "sim/nav/floors.hpp"
#include "sim/shell/shell.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/unit/auto_turret.hpp"
#include "sim/unit/centre_pin.hpp"
#include "sim/unit/records.hpp"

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

// A gun's reload cycle for its selected round and feed.
struct GunCycle {
  double interval = 0.0;     // s between two rounds of one clip
  double time = 0.0;         // s of a full reload
  std::uint32_t rounds = 1;  // rounds one load holds
  bool operator==(const GunCycle&) const = default;
};

// What struck the rounds of a rack; each cause reaches, cooks off and
// lights a different share of them.
enum class StrikeCause : std::uint8_t { Jet, Blast, Penetrator, Fragments, Heat };

// The dispersion of one gun of a unit in battle, rad, and its factors.
struct Scatter {
  double gun = 0.0;        // the gun with its round
  double condition = 1.0;  // 1 to 2, from the gun's damage
  double motion = 1.0;     // 1 to 4, from turning and driving
  double haste = 1.0;      // 1 to 1.6, from the rate of fire
  double total = 0.0;      // the product: the σ of a shot
  bool operator==(const Scatter&) const = default;
};

// The grouping of a gun of a design with its first round, as the designer
// shows it: aimed, standing, unhurried and undamaged.
struct Grouping {
  std::optional<std::string> round;  // the round's name; none when the gun has no round
  double sigma = 0.0;                // the gun's dispersion with it, rad
  double rapid = 0.0;                // sigma when firing as fast as the gun cycles, rad
  double at_100 = 0.0;               // width holding 95 % of the shots at 100 m, m
  double at_500 = 0.0;               // the same at 500 m
  bool operator==(const Grouping&) const = default;
};

// A member's last test of whether he stood off the walking floor: the
// masked hull grid and the spot it was made for, and the answer. A grid is
// never changed once made (and this one is kept alive here), so the same
// grid and the same bits of the spot give the same answer.
struct FloorTest {
  std::shared_ptr<const NavGrid> grid;
  Vec2 pos;
  bool off = false;
};

struct ArmStatus;
struct CartStatus;
struct FireStatus;
struct MendStatus;
struct RepairAccount;
struct RepairStatus;
struct StoreStatus;
struct WheelStatus;
struct CrewLayout;
struct Floors;
struct Joint;

namespace detail {
constexpr bool all_at_rest(const std::vector<GunIdle>& idle) {
  for (const GunIdle& g : idle)
    if (!g.at_rest()) return false;
  return true;
}
}  // namespace detail

struct Unit {
  std::string name;                               // shown in log lines ("{} is knocked out")
  Vehicle vehicle = compiler::empty_vehicle();          // never changed by the battle; not stored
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
  std::vector<FloorTest> floor_tests;             // per member, by index: the crew tick's last floor test
  CentrePin centre_pin;                           // the centre held through a step's phases (world/mass.cpp)

  // A unit read from a stored state, holding the default vehicle until its
  // own is attached.
  TAVROSEL_SPECIAL_MEMBERS(Unit);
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

  // ---- Mass (world/mass.cpp) ----
  // The loaded mass: fuel, racked, staged, breeched, carried and machinery rounds.
  BodyMass body() const;
  // The mass of one round of a rack's load entry; 0 for an entry it has not.
  double round_mass(std::size_t rack, std::size_t entry) const;

  // ---- Status (world/status.cpp) ----
  // s until a broken engine runs again by repair; none when none can.
  std::optional<double> engine_back_in() const;
  // Loose scrap (never below 0) and what the unbroken bins hold, kg.
  double available_scrap() const;
  // The share, 0 to 1, of a part's area opened by its wounds (0 for wheels).
  double volume_lost(const Part& part) const;
  // Working order of a part: (2 - h) h of its health, 0 when broken, 1 without a state.
  static double condition(const Component* c);
  // The parts below full health or broken, kind by kind (gun, engine, track,
  // tank, rack, arm, rail, door, wheel, med bay, scrap bin) and index by
  // index, each with its broken flag; only the broken ones while any is.
  std::vector<std::pair<Part, bool>> broken_or_damaged() const;
  // The state of a repairable part; none for a part the unit has none for.
  const Component* part_state(const Part& part) const;
  // Seconds of one member's work the listed parts need.
  double repair_work_left() const;
  // The same of the list broken_or_damaged() gave, while it still holds.
  double repair_work_left(std::span<const std::pair<Part, bool>> listed) const;
  // Kilograms of scrap the listed parts need.
  double repair_scrap_needed() const;
  // The work (s of one member) and the scrap (kg) the part's repair still
  // needs; nothing for a part the unit has no state for.
  std::pair<double, double> repair_left(const Part& part) const;
  // What the unit can hold: the unbroken bins' capacity, or without bins the
  // design's loose scrap (0 when loose scrap is limited), kg.
  double scrap_capacity() const;
  // Scrap found: into the loose store up to its cap, or into the unbroken
  // bins in order until they are full; the rest is lost.
  void add_scrap(double kg);
  // The scrap held set outright (at least 0): loose, or filled into the bins
  // in order, broken ones included; what does not fit is lost.
  void set_scrap(double kg);
  // The engines' output this step, W: 0 with limited fuel used up.
  double power_generated() const;
  // The repairs under way, when able crew have parts to repair and scrap (or
  // a bin to mend) to work with.
  std::optional<RepairStatus> repair_status() const;
  // The holes still to mend, when there are any.
  std::optional<MendStatus> mend_status() const;
  // The repairs job by job (who works on each, what stops it), with the
  // repair and mend statuses above: one choice of the crew's tasks for all.
  RepairAccount repair_account() const;
  // The fires and the crew at them, when something burns.
  std::optional<FireStatus> fire_status() const;
  // What stops or does the mending of the part's holes: "mending", "no crew",
  // "waiting" or "no scrap"; none when it has none left to mend.
  std::optional<std::string> holes_note(const Part& part) const;
  // The stores as the heads-up display shows them.
  StoreStatus store_status() const;
  // Each wheel's present load, kg, in wheel order.
  std::vector<double> wheel_loads() const;
  // Wheel i as the player is shown it, with its present load, the power of
  // the tyre compressor and the crew repairing it; none unless i is below
  // both the vehicle's wheels and the unit's wheel states.
  std::optional<WheelStatus> wheel_status(std::size_t i) const;
  // The same of every wheel with a state, in order.
  std::vector<WheelStatus> wheel_statuses() const;

  // ---- Ammunition (world/ammunition.cpp) ----
  // The rounds gun g may be switched to.
  std::vector<Shell> shell_choices(std::size_t g) const;
  // Rounds of that name the unit holds, optionally in unbroken racks only.
  std::uint32_t count_rounds(std::string_view name, bool intact_only) const;
  // The rack entry gun g's next round comes from.
  std::optional<RoundSource> round_source(std::size_t g) const;
  // Whether round_source(g) finds one (without measuring the racks).
  bool any_round_source(std::size_t g) const;
  // The hull-frame point of gun g's breech, when it has one.
  std::optional<Vec2> breech_point(std::size_t g) const;

  // ---- Crew walks (aboard/walks.cpp) ----
  // Whether the member stands at the goal, within the slack (m).
  bool goal_met_by(const CrewMember& member, const crew::Goal& goal, double slack) const;
  // How far the member is from the thing for reaching it, m; may be infinite.
  double reach_of(const CrewMember& member, const Thing& thing) const;
  // Whether the member is at his post: able, not walking, and at his goal if he has one.
  bool at_post(const CrewMember& member) const;
  // A driver is at the controls: only then do throttle and steer reach the
  // running gear.
  bool driven() const;
  // How far member i is from the goal, m, for comparing candidates.
  double goal_distance_of(std::size_t i, const crew::Goal& goal) const;
  // Member i's remaining walk in the hull frame (his own spot left out).
  std::vector<Vec2> member_path_world(std::size_t i) const;
  // Per member: the walking component he stands in.
  std::vector<std::optional<std::uint32_t>> member_components(const CrewLayout& layout) const;
  // Per room of the hull floor, its group's name, while some door cuts rooms apart.
  std::optional<std::vector<std::uint32_t>> room_groups(const CrewLayout& layout) const;
  // Whether member i (in that component) is at the goal or can walk there.
  bool can_reach(const CrewLayout& layout, std::size_t i, std::optional<std::uint32_t> component,
                 const crew::Goal& goal) const;
  // Steps member i onto his next leg: 0 failed (plan again), 1 entered, 2 nothing to enter or still climbing.
  int enter_leg(const Floors& floors, std::size_t i);

  // ---- Crew tick (aboard/tick.cpp) ----
  // One step of the crew; the battle-log lines it produced, in order.
  std::vector<std::string> crew_tick();
  // The task every member would take now, in two passes.
  std::vector<Task> choose_tasks(const CrewLayout& layout) const;
  // Why the drive want is demoted, or none.
  std::optional<std::string_view> drive_demotion() const;
  // The walking floors at the present turret angles (cached under the floor key).
  std::shared_ptr<const Floors> floors_now(const CrewLayout& layout) const;
  // The angle mount m's floor is posed at: its own exact angle (0 when that
  // is no number, so a broken angle still poses a floor).
  double floor_angle(std::size_t m) const;
  // How hull and turret floors connect now; none without a crewed turret floor.
  std::shared_ptr<const Joint> joint_now(const CrewLayout& layout) const;
  // Per crewed turret floor, the bits of its mount's angle (0 without a state).
  std::vector<std::uint64_t> floor_key(const CrewLayout& layout) const;
  // The floor key, then 2^40 + d for every blocked door d.
  std::vector<std::uint64_t> joint_key(const CrewLayout& layout) const;

  // ---- Walk planning (aboard/planning.cpp) ----
  // Plans member i's walk to the goal and stores it (path, legs, planned).
  void replan(const CrewLayout& layout, const Floors* floors, std::size_t i, const std::optional<crew::Goal>& goal);
  // A path on the layout's hull floor to the goal, hull frame; empty when none.
  std::vector<Vec2> plan(const CrewLayout& layout, std::size_t i, const crew::Goal& goal) const;

  // ---- Rounds for the guns (aboard/fetching.cpp) ----
  // The entry of rack r holding gun g's selected round with rounds left.
  std::optional<std::size_t> rack_entry_for(std::size_t g, std::size_t r) const;
  // Rounds of the selected round in gun g's ready racks, and their capacity.
  std::pair<std::uint32_t, std::uint32_t> ready_stock(std::size_t g) const;
  // The ready-rack entry with the most room for the selected round: (rack, entry, room).
  std::optional<std::tuple<std::size_t, std::size_t, std::uint32_t>> ready_slot(std::size_t g) const;
  // The rack to refill gun g's ready racks from.
  std::optional<std::size_t> refill_source(std::size_t g) const;
  // The first back item of gun g that goes back whole: (its position, rack, entry).
  std::optional<std::tuple<std::size_t, std::size_t, std::size_t>> back_job(std::size_t g) const;
  // Per door index from `first` for `count` doors: whether it blocks a walk.
  std::vector<bool> blocked_doors(std::size_t first, std::size_t count) const;

  // ---- Wanted work (aboard/wants.cpp) ----
  // The wants of this step in the order the assignment takes them.
  std::vector<crew::Wanted> wants(std::span<const std::size_t> excluded) const;
  // The seats of a wants list, demoted or not, in order.
  static std::vector<crew::Seat> demanded_seats(std::vector<crew::Wanted> wants);
  bool load_needed(std::size_t g) const;
  bool load_urgent(std::size_t g) const;
  // Rounds gun g wants brought at a time.
  std::uint32_t wanted_by(std::size_t g) const;
  // The hole the crew mend: (part index, spot to stand at).
  std::optional<std::pair<std::size_t, Thing>> mend_target(const CrewLayout& layout, std::span<const std::size_t> members,
                                                           std::span<const std::optional<std::uint32_t>> components) const;

  // ---- Gun service (aboard/gun_service.cpp) ----
  // The gun's loading chain ends with an arm putting rounds into its breech.
  bool arm_fed(std::size_t g) const;
  // Limited rounds, and the crew or an arm fill the breech.
  bool crew_served(std::size_t g) const;
  // Loaded by hand, and a full-calibre round takes 0.5 s or more: the loader rams.
  bool heavy_hand(std::size_t g) const;
  // The gun's condition for reloading (reload times are divided by it, at least 0.05).
  double gun_factor(std::size_t g) const;
  // The reload time run down in one step, s.
  double drill_step(std::size_t g) const;
  // An able loader of gun g stands within reach of its breech, idle-handed.
  bool loader_at_breech(std::size_t g) const;
  GunCycle cycle(std::size_t g) const;
  // The round the gun would fire now.
  std::optional<Shell> round_in_breech(std::size_t g) const;
  // Whether a round is at hand for the gun.
  bool has_round(std::size_t g) const;
  void restart_reload(std::size_t g);
  // Every gun's timers for one step, with the engine power of the step (W).
  void serve_guns(double power);
  // What a shot of gun g does to its reload, clip, breech and the racks; the
  // world's firing calls it for every gun that fires.
  void gun_fired(std::size_t g);
  // The player's (or a commander's) choice of round for gun g, or why not.
  Result<void> select_shell(std::size_t g, const Shell& shell);
  // Chooses the first round still at hand once the selected one ran out.
  void switch_if_empty(std::size_t g);
  // Rearranges the gun's service for a new round and selects it.
  void switch_rounds(std::size_t g, const Shell& fresh);
  // Mounts laid by a member whose guns wait for rounds nobody brings.
  std::vector<std::size_t> starved_in(std::span<const Task> tasks, std::span<const crew::Seat> unmet) const;

  // ---- Med bays (aboard/treatment.cpp) ----
  // (patient, progress, attendant) of the treatment at bay b this step.
  std::optional<std::tuple<std::size_t, double, std::size_t>> treatment(std::size_t b) const;
  // Whether bay b's recorded patient is in place, and who (0 without one).
  std::pair<bool, std::size_t> patient_there(std::size_t b) const;
  std::vector<crew::BayPlan> bay_plan(const CrewLayout& layout, std::span<const std::uint8_t> held,
                                      std::span<const std::optional<std::uint32_t>> components) const;
  // The members held back from the look-ahead bay plan.
  std::vector<std::uint8_t> resting(std::span<const std::uint8_t> already, std::span<const crew::Seat> seats) const;

  // ---- Task assignment (aboard/assignment.cpp) ----
  crew::Assignment assign(const CrewLayout& layout, std::span<const std::size_t> excluded) const;
  // A gunner whose mount has no target stays within 4 m of his post.
  bool within_leash(const CrewLayout& layout, std::size_t i, const crew::Goal& goal) const;
  // The broken or damaged components as repair jobs, in order.
  std::vector<crew::RepairJob> repair_jobs() const;
  // Why jobs are demoted, for the player.
  std::vector<priorities::Demotion> job_demotions() const;

  // ---- Loading machinery in battle (aboard/machinery_supply.cpp) ----
  // Which chain feeds each gun this step; loads whose chain went go back.
  void plan_supply();
  // The link arm a works on: (from, gun, to).
  std::optional<std::tuple<Spot, std::size_t, Spot>> arm_job(std::size_t a) const;
  // The link the cart of rail c works on: (gun, from stop, to stop).
  std::optional<std::tuple<std::size_t, std::size_t, std::size_t>> cart_job(std::size_t c) const;
  // Where the crew fetch gun g's next round: a rail stop or a rack.
  std::optional<Thing> fetch_source(std::size_t g) const;
  // The loads of arms and carts, with where they are.
  std::vector<TransitRound> automation_loads() const;

  // ---- Loading machinery at work (aboard/machinery_motion.cpp) ----
  // One step of every arm and cart with the engine power of the step (W),
  // after the turrets drew theirs; sets `automation.power_used`.
  void run_machinery(double power);
  // Whether the spot that arm `giver` carries a load for that gun to takes it now.
  bool accepts(const Spot& to, std::size_t gun, std::size_t giver) const;
  // The mass of a load, kg; 0 for none or a rack line the vehicle has not.
  double load_mass(const std::optional<Load>& load) const;
  // The end of arm a's put-down at `to`, and of its pick-up at `from`.
  void arm_deliver(std::size_t a, const Spot& to);
  void arm_take(std::size_t a, const Spot& from, std::size_t gun);

  // ---- Machinery status (aboard/machinery_status.cpp) ----
  // What arm a and the cart of rail c are doing, for the player; none for an
  // index the vehicle or the state has not.
  std::optional<ArmStatus> arm_status(std::size_t a) const;
  std::optional<CartStatus> cart_status(std::size_t c) const;
  std::vector<ArmStatus> arm_statuses() const;
  std::vector<CartStatus> cart_statuses() const;

  // ---- Aim (ai/auto_turret.cpp) ----
  // The point mount m lays on: its automatic gunner's, a computer gunner's,
  // or the fallback (the unit's own aim point).
  std::optional<Vec2> mount_aim(std::size_t m, std::optional<Vec2> fallback) const;
  // Hold fire on or off for the unit's automatic mounts; switching it on
  // gives a unit without automatic-turret state one, every mount the player's.
  void set_hold_fire(bool on);

  // ---- Dispersion (world/dispersion.cpp) ----
  // Gun g's dispersion now; none for a gun the vehicle has not.
  std::optional<Scatter> scatter(std::size_t g) const;

  // ---- Damage (world/damage.cpp) ----
  // Files a wound channel under a part, keeping at most 48 per part.
  void wound(const Part& part, const Wound& w);

  // ---- Crew harm (world/crew_harm.cpp) ----
  // Harms member k by the amount (less with the hardy upgrade); true when it killed him.
  bool hurt_member(std::size_t k, double amount);
  // The death of member k: down, idle, going nowhere, carrying nothing, counted.
  void lose_member(std::size_t k);
  // The corners of the vehicle's outline in the world; far outside any
  // battlefield once the wreck is cleared.
  geom::Box solid_outline() const;

  // ---- Burning stores (world/stores_fire.cpp) ----
  // Lights a tank or rack, or feeds the fire already burning there.
  void ignite(const Store& store, double strength);
  // Strikes `amount` rounds of a rack (a fraction counting as a chance):
  // rounds cook off or light their propellant. Draws from `state`; its
  // messages are appended for the log.
  void strike_rounds(std::size_t rack, double amount, StrikeCause cause, SplitMix64& state,
                     std::vector<std::string>& messages);

  // ---- One step (world/advance.cpp, world/motion.cpp) ----
  // Advances the unit by one step of 1/60 s; the battle-log texts it produced.
  std::vector<std::string> advance();
  // The running gear and motion of one step with the power left for driving
  // (W); `knocked_out` is `is_knocked_out()` as the unit stands.
  std::vector<std::string> run_gear(double power, double throttle, double steer, bool knocked_out);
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

// The time a round takes to load by hand: its stowed loading time when it
// has a stowed mass, else that of a round of its calibre and mass.
double round_load_time(const Shell& shell);

// The dispersion of a gun of that calibre and barrel length (m) with a round
// of that muzzle velocity (none without a round), rad.
double gun_factor(double caliber, double barrel_length, std::optional<double> muzzle_velocity);
// The grouping of gun g of the vehicle; none for a gun it has not.
std::optional<Grouping> grouping(const Vehicle& vehicle, std::size_t g);

// The share of its speed a shell keeps over a flight of that many metres.
double drag_factor(const Shell& shell, double metres);

// "fuel tank '{}'" or "rack '{}'" with the store's name, "?" for none.
std::string store_name(const Vehicle& vehicle, const Store& store);

// A bearing relative to a mount's rest angle brought into its arc: itself
// when inside, or once round the circle, else the nearer end (world/world.cpp).
double arc_clamp(const Traverse& traverse, double d);

}  // namespace world

namespace crew {

// Rounds one trip carries for gun g and a round of these masses (kg): a
// clip's rounds (at most 60), else about 15 kg of rounds, 1 to 250.
std::uint32_t trip_size(std::span<const CompiledGun> guns, std::size_t g, double round_mass, double shell_mass);

}  // namespace crew

TAVROSEL_JSON_DECLARE(Unit);

}  // namespace sim
