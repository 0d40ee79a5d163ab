#pragma once
// The shot simulator: one fired munition traced from the muzzle through a
// list of posed armour bodies, with everything it gives rise to (spall,
// fragments, jets, sub-munitions), into one ShotResult.
//
// A shot is a pure function of its inputs: `fire_from` keeps nothing between
// calls and only reads what it is handed, so any number of shots may be
// traced on different threads at once. Within a shot the projectiles are
// traced first in, first out, and the shot's one SplitMix64 generator is drawn
// only by spall, bursts and carriers, in a fixed order.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/ballistics/shot.hpp"
#include "sim/core/rng.hpp"
#include "sim/geom/geom.hpp"
#include "sim/shell/shell.hpp"

namespace sim {

// A shot names the armour bodies it can meet (`Target`, with the hull) by
// their index in the list it is given.

// A target that is a gun barrel, which a projectile may pass without striking.
struct Barrel {
  std::size_t target = 0;       // the barrel's body in the target list
  double exposed_from = 0.0;    // body-frame x beyond which the body counts as exposed barrel, m
  double outer_diameter = 0.0;  // 1.6 × the gun's calibre, m
  std::uint64_t seed = 0;       // the gun's index | (the owning unit's index << 32)
};

// The settings of one shot, built by the caller.
struct SimConfig {
  std::vector<std::uint32_t> groups;  // per target, the unit or obstacle it belongs to (proximity fuses)
  std::vector<Barrel> barrels;        // the barrels among the targets
  std::vector<double> armour_factors; // per target, a factor on the armour's resistance; missing or 1.0 keeps it
  std::uint64_t seed = 0;             // the shot's random seed
  double max_range = 150.0;           // path length, m, after which a projectile leaves the range
  std::uint64_t max_projectiles = 20000;  // cap on the ids handed out in one shot
  double min_speed = 40.0;            // m/s: below it a projectile is spent and no secondary one starts
  double min_energy = 30.0;           // J: below it no secondary projectile starts
  double firepower = 1.0;             // factor on charges and jet penetration; its square root on ejection speeds
  std::uint8_t max_generation = 4;    // only projectiles of a lower generation break up
};

namespace ballistics {
// The warhead of projectiles that carry none of their own: fragments, spall, jets.
const Warhead& inert_warhead();
}  // namespace ballistics

// One traced projectile.
struct Projectile {
  std::optional<Casing> casing;           // broken into pieces when a carrier releases its load
  std::optional<double> fuse_time;        // projectile time at which the fuse fires
  std::optional<double> decay_length;     // in the open the speed falls as exp(−0.5 d / decay_length)
  std::vector<std::size_t> skip;          // targets it moves through without interacting
  std::vector<std::size_t> passed_barrels;
  // What it does when its fuse goes off; borrowed from the fired shell's tree
  // (or the caller's charge), which outlives the shot. A cluster's payload is
  // never copied: a thousand carriers each copying a large hostile payload
  // would exhaust memory.
  const Warhead* warhead = &ballistics::inert_warhead();
  Fuse fuse;
  Vec2 pos;
  Vec2 dir;                     // unit direction of motion, or zero
  double speed = 0.0;           // m/s
  double mass = 0.0;            // kg
  double diameter = 0.0;        // m
  double penetrator_quality = 0.0;  // divides the armour's resistance
  double ricochet_angle = 0.0;  // radians
  double overmatch_ratio = 0.0;
  double arming_distance = 0.0; // travelled distance from which a proximity fuse is live, m
  double free_depth = 0.0;      // solid still crossed without losing energy, m
  std::uint32_t lanes = 1;      // parallel lanes across the diameter
  double time = 0.0;            // s
  double travelled = 0.0;       // path length since the start of the shot, m
  std::uint32_t id = 0;
  ProjectileKind kind = ProjectileKind::Shell;
  std::uint8_t generation = 0;
};

// A target with what every query of a shot needs of it taken once: the sine
// and cosine of its angle both ways and its reach circle. Its transforms are
// the same operations, in the same order, as Pose's, so they give the same bits.
struct PosedBody {
  const Target* target = nullptr;
  Vec2 pos;               // the target's position, kept beside the rest
  bool bounded = false;   // its hull has bounds; an empty body is never met
  double reach_sq = 0.0;  // squared radius round its position that holds all its armour
  double s_in = 0.0, c_in = 1.0;   // of the negated angle, into the body frame
  double s_out = 0.0, c_out = 1.0; // of the angle, back to the world

  explicit PosedBody(const Target& t);
  // The same, the sines and cosines taken from a body of the same angle
  // (to the bit) when there is one.
  PosedBody(const Target& t, const PosedBody* same_angle);
  Vec2 to_local(Vec2 p) const {
    const double dx = p.x - target->pose.pos.x;
    const double dy = p.y - target->pose.pos.y;
    return {(dx * c_in) - (dy * s_in), (dy * c_in) + (dx * s_in)};
  }
  Vec2 dir_to_local(Vec2 v) const { return {(v.x * c_in) - (v.y * s_in), (v.y * c_in) + (v.x * s_in)}; }
  Vec2 to_world(Vec2 p) const {
    return {((p.x * c_out) - (p.y * s_out)) + target->pose.pos.x, ((p.y * c_out) + (p.x * s_out)) + target->pose.pos.y};
  }
  Vec2 dir_to_world(Vec2 v) const { return {(v.x * c_out) - (v.y * s_out), (v.y * c_out) + (v.x * s_out)}; }
};

// Consecutive bodies of one group (a unit's parts) under one circle that
// holds every reach circle among them, so that a query passing well clear of
// the circle leaves them all out at once; the bodies it lets through are
// tested one by one as they would be alone, in list order. The margin by
// which "well clear" is judged is far wider than the rounding of the bodies'
// own tests, so every body the circle leaves out would have failed its own.
struct BodyRun {
  std::size_t begin = 0, end = 0;  // [begin, end) of the body list
  Vec2 centre;
  double radius = -1.0;  // holds every bounded body's reach; negative when none is bounded
};

// Bodies posed once with their runs, as a shot's flight asks its queries.
struct PosedBodies {
  std::span<const PosedBody> bodies;
  std::span<const BodyRun> runs;  // cover the bodies in order
};

// The state of one shot; lives only for one call of fire_from or explode.
struct Sim {
  std::deque<Projectile> queue;                 // waiting to be traced, first in, first out
  ShotResult result;
  std::span<const Target> targets;
  std::vector<PosedBody> bodies;                // one per target, in order
  std::vector<BodyRun> runs;                    // the bodies by group (config.groups), in order
  std::vector<std::span<const Wound>> wounds;   // per target; a target past the end has none
  const SimConfig* config = nullptr;
  SplitMix64 rng;                               // starts at config.seed
  std::uint32_t next_id = 1;

  Sim(std::span<const Target> targets, std::span<const std::vector<Wound>> wounds, const SimConfig& config);
  Sim(std::span<const Target> targets, std::span<const std::span<const Wound>> wounds, const SimConfig& config);

  PosedBodies posed() const { return {bodies, runs}; }

  // Admits a secondary projectile: dropped below the energy or speed floor,
  // refused (and `truncated` set) at the cap on ids, else numbered and queued.
  void launch(Projectile p);
  // Traces one projectile to the end of its flight.
  void run_projectile(Projectile p);
  // Traces every queued projectile, those they launch included, and hands
  // back the finished record.
  ShotResult finish();
  // Sets off the projectile's warhead at its position.
  void detonate(const Projectile& p, std::optional<std::size_t> target, BurstSite site, MaterialId material);
  void burst(const Projectile& p, std::optional<std::size_t> target, BurstSite site, MaterialId material,
             double filler_kg);
  void form_jet(const Projectile& p, std::optional<std::size_t> target, double penetration_calibers);
  // A carrier's release of its payload and casing.
  void release(const Projectile& p, std::optional<std::size_t> target);
  // Burst fragments; returns how many were launched.
  std::uint32_t throw_fragments(const Projectile& p, double filler_kg, double crater_radius);
  // Spall driven off the inner face of a plate the projectile perforated.
  void spall(const Projectile& p, const Material& material, double depth);

  // Whether a projectile meeting the exposed part of a barrel passes it, and
  // the chance it had of striking it.
  static std::pair<bool, double> passes_barrel(const Barrel& barrel, const Target& target, Vec2 pos, Vec2 dir,
                                               double diameter, std::uint32_t id, std::uint64_t seed);

  // Appends an event for the projectile as it stands now.
  void event(const Projectile& p, std::optional<std::size_t> target, EventKind kind);
};

// ---------------------------------------------------------------------------
// World contact queries

// The nearest crossing of a ray with a face boundary of any body.
struct WorldHit {
  Vec2 normal;             // unit normal of the crossed edge, world frame, against the ray
  Vec2 local_point;        // the crossing in the body frame
  Vec2 local_normal;       // the normal in the body frame
  std::size_t target = 0;  // the body crossed
  double distance = 0.0;   // from the ray's origin, along the unit direction
  MaterialId material;     // of the face just beyond the crossing; 0 when leaving solid or staying in the open
};

// Which body's solid holds a point, and of what.
struct SolidAt {
  std::size_t target = 0;
  MaterialId material;
};

// A skip predicate of the line-of-fire tests: true lets the ray pass through
// body `target` at world point `at`.
using SkipPredicate = bool (*)(const void* context, std::size_t target, Vec2 at);

// What first_contact_past needs: the barrels the shot passes and the bodies.
struct PastBarrels {
  std::span<const Barrel> barrels;
  std::span<const Target> targets;
};

namespace ballistics {

// The first body, in list order, whose solid holds the point.
std::optional<SolidAt> world_material(std::span<const Target> targets, std::span<const std::size_t> skip, Vec2 p);
// The nearest face crossing farther than 1e-6 from the origin; `d` a unit vector.
std::optional<WorldHit> world_raycast(std::span<const Target> targets, std::span<const std::size_t> skip, Vec2 o,
                                      Vec2 d);
// The length of contiguous solid ahead of the origin, across faces and bodies.
double world_solid_depth(std::span<const Target> targets, std::span<const std::size_t> skip, Vec2 o, Vec2 d);
// Whether a ray meets solid the predicate does not let it pass, and how far it went.
std::pair<bool, double> ray_contact(std::span<const Target> targets, const void* context, SkipPredicate skip, Vec2 o,
                                    Vec2 d, double max_length);
// Whether a body of that width moving along the line touches solid.
bool first_contact_where(std::span<const Target> targets, const void* context, SkipPredicate skip, Vec2 o,
                         Vec2 direction, double width, double max_length);
// The least distance at which a body of that width moving along the line
// touches solid, over the same five rays (a contact at 0 answers at once);
// none when no ray meets solid within the length.
std::optional<double> first_contact_distance(std::span<const Target> targets, const void* context,
                                             SkipPredicate skip, Vec2 o, Vec2 direction, double width,
                                             double max_length);
// Skips nothing.
bool first_contact(const void* context, std::size_t target, Vec2 at);
// Skips the exposed part of the barrels listed in a PastBarrels context.
bool first_contact_past(const void* context, std::size_t target, Vec2 at);
// The edges with solid on exactly one side, in edge order, world frame.
std::vector<std::pair<Vec2, Vec2>> solid_outline(const Target& target);

// Where a projectile passing armour sets off its proximity fuse: a distance
// along dir from start inside `length`, or none.
std::optional<double> proximity_trigger(std::span<const Target> targets, std::span<const std::uint32_t> groups,
                                        std::span<const std::size_t> ignore, Vec2 start, Vec2 dir, double length,
                                        double distance, bool on_entry);
// The first connected stretch (enter, leave) of the path of length `reach`
// from start along the unit dir that lies within radius of the segments.
std::optional<std::pair<double, double>> within(Vec2 start, Vec2 dir, double reach,
                                                std::span<const std::pair<Vec2, Vec2>> segments, double radius);
// A sub-munition's velocity relative to its carrier moving along +x at
// carrier_speed: thrown at ejection_speed along direction, or, over the
// ground, so that its ground velocity points along direction.
Vec2 throw_(double carrier_speed, Vec2 direction, double ejection_speed, bool over_ground);

// Fires the shell from the muzzle along the direction (any length) among the
// targets, their wounds and the caller's skip list. A zero direction, a shell
// that fails its check or carries more sub-munitions than a shell may, and
// numbers that are not finite give the empty record.
ShotResult fire_from(std::span<const Target> targets, std::span<const std::vector<Wound>> wounds,
                     std::span<const std::size_t> skip, const Shell& shell, Vec2 muzzle, Vec2 direction,
                     const SimConfig& config);
// A charge of filler_kg inside case_kg of casing lying at a point going off.
ShotResult explode(std::span<const Target> targets, std::span<const std::vector<Wound>> wounds, Vec2 at,
                   double filler_kg, double case_kg, const SimConfig& config);
// The same two with the wounds as views of lists the caller keeps (a
// battle's units hold them), so that nothing is copied per shot.
ShotResult fire_from(std::span<const Target> targets, std::span<const std::span<const Wound>> wounds,
                     std::span<const std::size_t> skip, const Shell& shell, Vec2 muzzle, Vec2 direction,
                     const SimConfig& config);
ShotResult explode(std::span<const Target> targets, std::span<const std::span<const Wound>> wounds, Vec2 at,
                   double filler_kg, double case_kg, const SimConfig& config);
// Views of each list.
std::vector<std::span<const Wound>> wound_views(std::span<const std::vector<Wound>> wounds);

// The queries above over bodies posed once per shot, as the flight asks them.
std::optional<SolidAt> world_material(std::span<const PosedBody> bodies, std::span<const std::size_t> skip, Vec2 p);
std::optional<WorldHit> world_raycast(std::span<const PosedBody> bodies, std::span<const std::size_t> skip, Vec2 o,
                                      Vec2 d);
double world_solid_depth(std::span<const PosedBody> bodies, std::span<const std::size_t> skip, Vec2 o, Vec2 d);
// The targets posed, in order.
std::vector<PosedBody> posed_bodies(std::span<const Target> targets);
// The runs of consecutive bodies of one group; one run a body without groups
// (or with a list that does not match the bodies).
std::vector<BodyRun> body_runs(std::span<const PosedBody> bodies, std::span<const std::uint32_t> groups);
// The same three queries with the runs leaving out the bodies far from the
// point or the ray: the same answers, to the bit.
std::optional<SolidAt> world_material(const PosedBodies& set, std::span<const std::size_t> skip, Vec2 p);
std::optional<WorldHit> world_raycast(const PosedBodies& set, std::span<const std::size_t> skip, Vec2 o, Vec2 d);
double world_solid_depth(const PosedBodies& set, std::span<const std::size_t> skip, Vec2 o, Vec2 d);
// Whether one body's solid holds a world point.
bool holds(const PosedBody& body, Vec2 p);

// The material of a body's table by id, an id past the end taking entry 0.
const Material& material_of(const Hull& hull, MaterialId id);
// The diameter of a steel sphere of that mass.
double steel_sphere_diameter(double mass);

}  // namespace ballistics
}  // namespace sim
