#pragma once
// The firing range: the round the player fires at the design standing on
// the range floor, where it is fired from, the shots fired with their
// event marks, and the play-back of the last shot. The application owns one
// `RangeState` for the window's life; the fire operation (app/range_fire.cpp)
// makes the shots, the frame plays them, the panel and the timeline bar edit
// the switches, the canvas draws them.
//
// Everything here runs on the UI thread and never fails: operations on the
// last shot do nothing without one, an out-of-range index is ignored.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/drawings/draw.hpp"
#include "sim/ballistics/shot.hpp"
#include "sim/design/mount.hpp"
#include "sim/geom/geom.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/part.hpp"

namespace sim {
struct Material;
struct Vehicle;
}  // namespace sim

namespace client::range {

// Where the range round is fired from.
struct GunSource {
  struct External {  // the free muzzle on the range floor
    bool operator==(const External&) const = default;
  };
  struct Mounted {  // a gun of the compiled design, by its index among the guns
    std::size_t gun = 0;
    bool operator==(const Mounted&) const = default;
  };
  std::variant<External, Mounted> value;

  bool operator==(const GunSource&) const = default;
};

// A shot's event as a line of the log.
struct EventLine {
  std::string text;
  double time = 0.0;     // s
  bool by_shell = false;  // of projectile 0, the shell itself
  bool operator==(const EventLine&) const = default;
};

// An event time the timeline steps to.
struct Mark {
  double t = 0.0;  // s
  bool by_shell = false;
  bool operator==(const Mark&) const = default;
};

// A kept wound channel placed in the outer frame.
struct WoundMark {
  sim::Vec2 a;
  sim::Vec2 b;
  std::size_t part = 0;  // the target part the channel lies in
  double radius = 0.0;   // m
  bool operator==(const WoundMark&) const = default;
};

// One shot fired on the range.
struct Shot {
  std::string name;            // of the round fired
  sim::ShotResult result;
  std::vector<sim::Pose> poses;  // of each target part when fired, in target order
  std::vector<sim::Part> hits;   // the distinct parts the shell itself struck, in event order
  std::vector<EventLine> lines;  // one per event of the result
  std::vector<Mark> marks;       // sorted, one per distinct time
  std::uint64_t seed = 0;
  double duration = 0.0;  // s of play-back, never negative
  // What the shot did to the design, as a hit in battle is reported: the
  // fire operation's, none for a shot that touched nothing.
  std::optional<sim::HitReport> report;

  Shot() = default;
  // The lines are the events described with `materials`; marks and
  // duration follow from the result. The fire operation adds the hits and
  // the later decorations of the lines.
  Shot(std::string name, sim::ShotResult result, std::vector<sim::Pose> poses,
       std::span<const sim::Material> materials, std::uint64_t seed);

  // "{} (seed {}): {} projectile{} simulated, {} perforation{} ({} by the shell)" and what the shell did;
  // with a report, what the shell met said first, as the drive's hit card says it:
  // "{outcome} (seed {}; {} projectile{} simulated, {} perforation{}, {} by the shell)".
  std::string summary() const;
};

// The marks of a result's events, sorted and one per time.
std::vector<Mark> marks_of(const sim::ShotResult& result);
// How long a shot with these marks and segments plays.
double duration_of(std::span<const Mark> marks, const sim::ShotResult& result);

struct RangeState {
  // Two reserved values of `preset`.
  static constexpr std::size_t design_marker = std::numeric_limits<std::size_t>::max() - 1;
  static constexpr std::size_t unsaved_marker = std::numeric_limits<std::size_t>::max();

  GunSource gun;
  sim::ShellDesign shell;  // the round to fire
  std::size_t preset = 0;  // its index among the stock rounds, or a marker
  // How many times another round was opened (the round editor's history
  // starts a new session at each).
  std::uint64_t opened = 0;
  std::vector<std::vector<sim::Wound>> wounds;  // kept between shots, per target part
  std::vector<bool> armour;  // per target part: the hull or a mount's armour
  std::vector<Shot> shots;   // oldest first; the last one is shown and played
  std::vector<bool> doors;   // open per door; a missing entry is shut
  // The design gun the round was last fired from; none after the external gun.
  std::optional<sim::Gun> last_gun;
  sim::Vec2 gun_at{-8.0, 0.0};  // the external gun, m
  sim::Vec2 gun_dir{1.0, 0.0};  // where it points, a unit vector
  double fuse_distance = 8.0;   // m: what a time fuse set by aim is set for
  std::uint64_t seed = 1;
  double slow = 500.0;  // the play-back runs at 1/slow of real time
  double time = 0.0;    // the playhead, s into the last shot
  bool new_seed = true;
  bool keep_shots = false;
  bool keep_damage = true;
  bool replay = true;
  bool playing = false;

  // The round "75 mm AP" (the first stock round without it) from the external gun.
  RangeState();

  // The index-th stock round becomes the range round; an index past them changes nothing.
  void select_preset(std::size_t index);
  // Opens another round from `source` (a stock index or a marker).
  void open(sim::ShellDesign round, std::size_t source);
  // The player's own round: an unsaved one, or a stock round edited since
  // it was opened.
  bool own_round() const;
  // Another design took the edited one's place: a round saved with the old
  // design becomes the new design's round of that name, or, when it has
  // none, the first round again ("75 mm AP"), so that the range never
  // offers a round the design does not carry. The player's own round stays
  // open, unsaved, under a name of its own (`own_name`): its name, which
  // the status line tells; none for the others.
  std::optional<std::string> follow_new_design(std::span<const sim::ShellDesign> shells);
  // The edited design's shells changed under the range round (an undo or a
  // redo): a round open from the design that the design no longer carries
  // stays open, unsaved; an unsaved round the design carries again, as it
  // stands, is its design round once more.
  void follow_design_shells(std::span<const sim::ShellDesign> shells);
  // The range round is one the design's guns fire: a round of a calibre
  // none of them takes gives way to a round of the first gun that has one,
  // the first of the design's shells that it fires, else the first stock
  // round it fires. A round of a gun's calibre stays (a charge too long for
  // the chamber is the round's own problem), and so does the player's own
  // round, and any round when the design has no gun or nothing fits.
  void fit_guns(std::span<const sim::ShellDesign> shells, std::span<const sim::Gun> guns);
  void toggle_play();
  // To the next (previous) event mark of the last shot, pausing.
  void step_event(bool forward);
  // 1.0 for each open door, 0.0 for a shut one, `count` of them.
  std::vector<double> door_openings(std::size_t count) const;
  // Door i open or shut, the list grown with shut doors up to it.
  void set_door(std::size_t i, bool open);
  // Empties the shots and rewinds.
  void clear();
  // The last shot's duration, 0 without a shot.
  double end() const;
  // Advances the playhead by a frame's time (capped at 0.1 s) at the
  // play-back speed; whether it is still playing.
  bool advance(double dt);
};

// The name itself when no stock round (in any letter case) and none of the
// shells has it; else "{} (edited)", then "{} (edited 2)", ... while taken.
std::string own_name(std::string_view name, std::span<const sim::ShellDesign> shells);
// "{line}. Unsaved round '{name}' stays open on the range": no second full
// stop after a line that ends with one, and neither line nor stop when the
// line is empty.
std::string with_round_kept(std::string_view line, std::string_view name);

// Whether the round can be fired from the gun: its calibre, and its charge in the chamber.
bool fires_from(const sim::ShellDesign& round, const sim::Gun& gun);

// The crew's health as the replay of a shot stands at time t (s of the
// shot), from `after`, their health once it was over: a member the shot
// harmed is as he was before it until the moment the hit card shows his
// harm (when a piece of the shot passed him). A shot without a report, or
// harms that name no member, change nothing.
std::vector<double> crew_health_at(const Shot& shot, std::span<const double> after, double t);

// The player's name of a vehicle part: "hull", "{} armour", "engine {}", ...
std::string part_name(const sim::Vehicle& vehicle, const sim::Part& part);

// The trace drawn at time t: each segment's flown part, then the events reached.
draw::TracePoints plain_trace_points(const sim::ShotResult& result, double t);

// One mark per wound of part k, placed by the part's pose.
void place_wounds(std::vector<WoundMark>& marks, std::size_t part, const sim::Pose& pose,
                  std::span<const sim::Wound> wounds);

// The armour volume the kept wounds cut, in litres: a sphere plus a
// cylinder per channel, counted only in parts flagged as armour.
double armour_litres(std::span<const std::vector<sim::Wound>> wounds, const std::vector<bool>& armour);

}  // namespace client::range
