#pragma once
// Working data of one compile, handed from stage to stage in their fixed
// order and dropped at the end; and the stages themselves. Only the
// compiler's own sources include this.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/design/design.hpp"
#include "sim/fittings/issue.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::compiler {

using SolidQuad = std::pair<Quad, MaterialId>;
using ContentFrame = std::optional<std::pair<std::size_t, Pose>>;

// A labelled outline of a placed part: what later checks test against and
// name in their messages.
struct Named {
  std::string label;
  std::vector<Vec2> outline;
};

// The turret record of one mount inside a compile.
struct Draft {
  Hull shape;                                          // armour, turret frame
  std::vector<SolidQuad> armour;                       // solid_quads of shape
  std::vector<std::pair<GunSlot, std::size_t>> guns;   // kept slots with their 1-based slot number
  std::vector<geom::Box> stowage;                      // carried racks, then bins, turret frame
  double drive_power = 0.0;                            // as designed
  double radius = 0.05;                                // swing radius, m
};

struct Work {
  Work(const Blueprint& placed, const Blueprint& drawn, Vehicle& out) : design(placed), stored(drawn), v(out) {}

  const Blueprint& design;  // the placed copy: every stage reads it
  const Blueprint& stored;  // as drawn: turret membership, turret placement, containment
  Vehicle& v;

  Hull first_hull;                   // the drawn hull, before the doorways are cut
  std::vector<SolidQuad> solids;     // hull armour quads, then door leaves' quads
  std::vector<Named> named;          // stages 2 to 5 and 11; rebuilt for 13 and 14
  std::vector<bool> engine_valid;    // per design engine
  std::vector<bool> track_valid;     // per design track
  std::vector<geom::Box> wheel_swept;  // compiled wheels' swept outlines (mount obstacles)
  std::vector<Draft> drafts;         // one per mount
  // Content frames: (mount, pose in its frame) of turret-held items whose mount exists.
  std::vector<ContentFrame> rack_frames;
  std::vector<ContentFrame> bin_frames;
  std::vector<double> bin_scrap;     // per compiled bin, kg
  double asked_scrap = 0.0;          // the design's scrap, finite and not below 0
  std::vector<std::size_t> rack_design_index;  // per compiled rack
  std::vector<std::size_t> bin_design_index;   // per compiled bin

  void issue(std::string text, Subject subject, std::optional<Vec2> at, std::uint8_t kind) {
    v.issues.push_back(Issue{std::move(text), subject, at, kind});
  }
  void warning(std::string text, Subject subject, std::optional<Vec2> at, std::uint8_t kind) {
    v.warnings.push_back(Issue{std::move(text), subject, at, kind});
  }
};

// ---- Shared tests ----
// Two convex outlines overlap when their separation is finite and below -1e-6 m.
bool overlaps(std::span<const Vec2> a, std::span<const Vec2> b);
// The first quad of the list the outline overlaps.
const SolidQuad* first_overlap(std::span<const Vec2> outline, std::span<const SolidQuad> quads);
// How a convex outline stands in the armour quads: "inside armour" when they
// cover all of it (to a millionth of its area), "partly inside armour" when
// it overlaps one, none when it overlaps none.
std::optional<std::string_view> in_armour(std::span<const Vec2> outline, std::span<const SolidQuad> quads);
// Whether running gear of this box (as box_of) stands apart from the hull:
// its centre outside the hull's drawing and the box farther than
// issue::beside_hull from all its armour.
bool apart_from_hull(const Work& w, Vec2 pos, double angle, double length, double width);
// The rectangle of length along `angle` and width across, centred on pos.
geom::Box box_of(Vec2 pos, double angle, double length, double width);
// Whether a store's numbers are finite and both sides at least 0.05 m.
bool store_size_ok(Vec2 pos, double angle, double length, double width);
std::uint32_t u32(std::size_t i);
// A point with a finite x, else none.
std::optional<Vec2> at_if_finite(Vec2 p);
// pivot + R(rest) p
Vec2 at_rest(const Mount& mount, Vec2 p);

// ---- Turret helpers ----
// "gun {}" with the slot number when the turret has several slots, else "gun".
std::string gun_label(std::size_t slots, std::size_t number);
// Compiles a kept gun of mount m: appends it to the vehicle's guns and its
// index to the mount's.
void compile_gun(Work& w, std::size_t m, const GunSlot& slot, CompiledMount& mount);
// Marks the guns of at least 0.6 of the largest calibre as main guns.
void mark_main_guns(Vehicle& v);
// A mount that turns less than a degree in all: its guns point where the hull does.
bool fixed_mount(const Traverse& t);

// ---- Stages, in the pipeline's order ----
void hull_and_doors(Work& w);        // 1
void engines_check(Work& w);         // 2
void tracks_check(Work& w);          // 3
void stores_outlines(Work& w);       // 4
void wheels_check(Work& w);          // 5
void stores_membership(Work& w);     // 6
void turrets(Work& w);               // 7
void mounts(Work& w);                // 8 (with the guns and the main-gun marks)
void engines_and_tracks(Work& w);    // 9
void shells_and_gun_rounds(Work& w); // 10
void stores_placement(Work& w);      // 11
void racks_and_scrap(Work& w);       // 12 (tanks, racks, bins, their notes)
void arms_and_rails(Work& w);        // 13
void medbays(Work& w);               // 14
void mass(Work& w);                  // 15
void stations(Work& w);              // 16
void blocks(Work& w);                // 18
void wheels_finish(Work& w);         // 19
void autoloader_check(Work& w);      // 20

}  // namespace sim::compiler
