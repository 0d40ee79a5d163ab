#pragma once
// How a mount turns: who works it, the arc it may turn through and the sweep
// of its turning parts against the fixed ones that finds that arc. What the
// compiled vehicle keeps of a mount needs only this, not the turret design.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/geom/geom.hpp"

namespace sim {

// Who works a mount's guns.
enum class MountMode : std::uint8_t { Player, Automatic };
constexpr std::array<std::string_view, 2> names_of(MountMode) { return {"player", "automatic"}; }
constexpr std::array<std::string_view, 2> shown_names_of(MountMode) { return {"Player", "Automatic"}; }

// ---- Traverse ---------------------------------------------------------------

// The arc a mount may turn through, as offsets from its rest angle: from
// -room_neg to room_pos.
struct Traverse {
  double centre = 0.0;       // the rest angle, rad, hull frame
  double room_neg = 0.0;     // how far it may turn clockwise, rad, >= 0
  double room_pos = 0.0;     // how far it may turn counter-clockwise, rad, >= 0
  bool full_circle = false;  // turns all the way round; the rooms (π each) are then unused
  bool blocked = false;      // overlaps something at rest; both rooms 0

  // The nearest angle inside the arc (not wrapped).
  double clamp(double angle) const;
  bool contains(double angle) const;
  // Moves at most max_step (rad) towards the target, the short way round on a
  // full circle and never through the forbidden side otherwise.
  double step(double current, double target, double max_step) const;
  // One tick of a driven turret: accelerates towards the target, brakes at
  // 0.8 of the acceleration to stop on it, and stops at the arc's ends.
  // Gives (angle, velocity).
  std::pair<double, double> drive(double angle, double velocity, double target, double top_speed, double accel,
                                  double dt) const;

  bool operator==(const Traverse&) const = default;
};

// One turning part of a mount (armour piece, barrel, recoiling breech, what
// rides in the turret), in the mount's frame whose origin is the pivot.
struct Rotor {
  geom::Box quad;                           // convex outline
  std::optional<std::vector<Vec2>> inner;   // quad trimmed 0.5 mm on the chosen edges; none when nothing is left
  double near = 0.0;                        // distance from the pivot to the quad; 0 with the pivot inside
  double far = 0.0;                         // largest distance from the pivot to a corner

  // `trim` has one flag per edge (edge i runs from corner i to i + 1); a
  // flag past the list's end is clear; a set flag past edge 3 is a bug.
  static Rotor make(const geom::Box& quad, std::span<const bool> trim);
  // Every edge trimmed.
  static Rotor whole(const geom::Box& quad);

  bool operator==(const Rotor&) const = default;
};

struct SweepPair {
  geom::Box quad;          // fixed obstacle, hull frame
  std::size_t rotor = 0;   // the rotor it may meet
  Vec2 lower;              // the quad's box
  Vec2 upper;
  std::size_t obstacle = 0;  // the quad's place in Sweep::obstacles
};

// A convex outline's edge normals (edges too short for one left out) with
// the outline's extent along each, in edge order: the half of a separation
// test that does not change while the other outline turns. Held in place,
// for outlines of up to eight edges: a quad, or a quad trimmed by its four
// edges' lines.
struct SweepAxes {
  static constexpr std::size_t most = 8;
  std::array<Vec2, most> axis{};
  std::array<double, most> lo{};
  std::array<double, most> hi{};
  std::size_t count = 0;

  // False, with no axes, for an outline of more than `most` edges.
  bool of(std::span<const Vec2> outline);
};

struct SweepCircle {
  Vec2 centre;             // hull frame
  std::size_t rotor = 0;
  double radius = 0.0;
};

struct Clearance {
  std::optional<Vec2> point;  // the nearest obstacle's middle; none when nothing was tested
  double gap = 0.0;           // smallest rotor-obstacle distance, negative on overlap; inf when nothing was tested
  double step = 0.0;          // how far the mount may turn before anything can touch, rad; inf likewise
};

// One mount's turning parts against its fixed obstacles. The test counter is
// one budget for the whole sweep, so a design cannot make the compiler spin:
// every call on the sweep draws from it.
//
// A test costs what it always did in the counter, and no more than it must in
// time: the fixed quads' axes are worked once, each turned rotor's once per
// call, runs of pairs whose box is too far to change the answer are passed
// over whole, and the turned rotors live in room kept between calls.
struct Sweep {
  static constexpr std::uint64_t budget = 600000;
  // Pairs taken together for passing over: a run's box is the union of its quads'.
  static constexpr std::size_t run = 16;

  std::vector<SweepPair> pairs;
  std::vector<SweepCircle> circles;
  std::span<const Rotor> rotors;  // borrowed: must outlive the sweep
  Vec2 pivot;                     // hull frame
  std::uint64_t tests = 0;        // tests run so far; never reset

  // Worked by prepare from the pairs and rotors.
  std::vector<SweepAxes> obstacles;  // per fixed quad
  std::vector<Aabb> runs;            // per run of `run` pairs; an empty box where a run cannot be passed over
  double reach = 0.0;                // the largest rotor's far reach, at least 1e-6
  std::vector<std::size_t> moving;   // the rotors some pair or circle names, ascending

  // Pairs each fixed quad and round obstacle (centre, radius) with the rotors
  // whose ring about the pivot overlaps its own.
  static Sweep build(std::span<const Rotor> rotors, Vec2 pivot, std::span<const geom::Box> quads,
                     std::span<const std::pair<Vec2, double>> round_obstacles);

  // The rotors turned to `angle` against the obstacles: coarse with the
  // quads, fine with the trimmed polygons.
  Clearance clearance(double angle, bool fine);
  // How far the mount turns from `start` in `direction` (+1 or -1) before it
  // first touches something; none when it turns a full circle freely. Once
  // the budget is spent the angle reached so far is returned.
  std::optional<double> room(double start, double direction);

  // Works `obstacles`, `runs`, `reach` and `moving` from the pairs, circles
  // and rotors: build calls it, and so must whoever changes them afterwards.
  void prepare();

 private:
  // A pair's box and the reach of its rotor, as the pair loop reads them:
  // a fifth of a pair's size, so that long lists of pairs pass quickly.
  struct PairBox {
    Vec2 lower;
    Vec2 upper;
    double far = 1e-6;       // the rotor's far reach, at least 1e-6
    std::size_t rotor = 0;   // as the pair names it; the rotor count when it names none
  };
  std::vector<PairBox> boxes_;  // per pair, worked by prepare

  // A rotor's outline as last turned for one kind of test.
  struct Held {
    std::vector<Vec2> polygon;
    Aabb box;
    double c = 0.0;       // the cosine and sine it was turned by
    double s = 0.0;
    Vec2 pivot;           // it was moved to
    double spread = 0.0;  // the largest |x| + |y| of the outline's points before turning
    bool turned = false;
    bool finite = true;   // every turned point
    bool needed = false;  // a pair or circle could not do without the turned outline in the last call
  };
  struct Turned {
    Held held[2];            // [0] for coarse tests (the quad), [1] for fine ones (the trimmed outline)
    Aabb bound;              // holds the outline at this call's angle: its box, or the last one grown
    bool exact = false;      // `bound` is the box of the outline turned to this call's angle
    bool live = false;       // named by a pair or circle and has an outline for this kind of test
    SweepAxes axes;          // worked on the first separation test of a call
    bool axes_ready = false;
    bool axes_held = false;  // the polygon's edges fit in `axes`
  };
  std::vector<Turned> turned_;  // room for clearance, kept between calls

  // Turns rotor r's outline for the kind of test to the cosine and sine.
  void turn(Turned& t, std::size_t r, bool fine, double c, double s);
};

namespace mount {

// An angle difference brought into [-π, π), with the platform's remainder.
double wrap(double x);

}  // namespace mount

}  // namespace sim
