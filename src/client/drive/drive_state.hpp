#pragma once
// One drive: a battle world with the player's vehicle in it, the player's
// input of this frame, the automatic recording of the drive and the drawing
// data of every unit. The application holds one while the Drive workplace
// is in use; the multiplayer match view and replay playback each hold one
// as a view of a world stepped elsewhere (`DriveState::remote`), which is
// never stepped here.
//
// Only the player's quantised controls and whole operations reach the
// world, and each is also written to the recording, so that the recording
// replays to the same world. Everything runs on the UI thread.
//
// The world and the vehicle are held behind pointers, so that the screens
// that hold a drive need not include the battle's declarations.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/drawings/draw.hpp"
#include "client/drawings/turret_modes.hpp"
#include "client/drive/drive_status.hpp"
#include "client/settings/remembered.hpp"
#include "sim/core/result.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
struct Shot;
struct Unit;
struct Vehicle;
struct World;
}  // namespace sim
namespace net {
struct Op;
}
namespace client::hit_preview {
struct HitPreview;
}
namespace client::moving_off {
enum class Blocked : std::uint8_t;
}

namespace client {

class DriveTape;

// Whose view a drive shows.
struct Viewer {
  // The player's own drive: the first unit with the player's brain, or unit 0.
  struct Own {
    bool operator==(const Own&) const = default;
  };
  // A world stepped elsewhere, following a unit.
  struct Follow {
    std::size_t unit = 0;
    bool operator==(const Follow&) const = default;
  };
  // A replay: what the team sees (everything without a team), following a unit.
  struct Team {
    std::optional<std::uint8_t> team;
    std::size_t unit = 0;
    // The team as the replay names it ("Team 2", or in a free-for-all its
    // player's name); empty for "Team N".
    std::string name;
    bool operator==(const Team&) const = default;
  };
  std::variant<Own, Follow, Team> value;

  bool own() const { return std::holds_alternative<Own>(value); }
  bool operator==(const Viewer&) const = default;
};

// The unit a viewer shows in a world: the unit of `Follow` and `Team`; for
// `Own` the first player unit, else 0.
std::size_t shown_unit(const Viewer& viewer, const sim::World& world);
// The team whose units a viewer's picture draws as friends: `Team`'s team,
// else the shown unit's (team 0 when the index names no unit). The replay's
// list of vehicles is coloured by it as its map is.
std::uint8_t own_side(const Viewer& viewer, const sim::World& world);

// Where a test drive is recorded.
struct TapeSetup {
  std::filesystem::path dir;
  remembered::Retention retention;
  std::string design_name;
  std::string design_json;
};

class DriveState {
 public:
  // A tick is this long; at most this many run in one frame.
  static constexpr double tick_s = 1.0 / 60.0;
  static constexpr double blocked_after_s = 1.0;  // a drive held against a block this long, the plate says so
  static constexpr int max_ticks_per_frame = 6;
  static constexpr std::uint64_t test_seed = 7;

  // ---- The player's input, set by the canvas every frame ----
  std::optional<sim::Vec2> aim;  // the world point under the pointer
  bool forward = false, back = false, left = false, right = false;
  bool fire = false;            // main guns (left button)
  bool fire_secondary = false;  // machine guns (right button)
  std::optional<std::size_t> camera_unit;  // set by prepared scenes: the unit the camera follows

  // ---- The drive ----
  std::shared_ptr<const sim::Vehicle> vehicle;  // the driven design, compiled; never null
  std::unique_ptr<DriveTape> tape;              // the recording; none in views, picture runs, or when it failed
  std::unique_ptr<sim::World> world;            // never null
  std::vector<UnitArt> art;                     // per unit of the world
  std::vector<bool> bots;                       // per unit: a computer drives it (multiplayer views only)
  // The match lets the player change vehicle, so the key legend offers the
  // change-tank key (multiplayer views only; the match sets it each frame).
  bool offers_change_tank = false;
  // The view's banner tells the battle's outcome, as the results read it
  // (multiplayer views and replay playback set it each frame): the one
  // place the outcome is said, so the display builds no result plate.
  bool outcome_told = false;
  // A career mission fought with no rules in the world (a team battle
  // against the drawn force): its title and what it asks, so that the
  // objective plate names the goal as the rules' plate does for the others
  // (multiplayer views only; the match sets it each frame).
  struct Goal {
    std::string title;      // "First contact"
    std::string objective;  // "Destroy the enemy force"
    bool operator==(const Goal&) const = default;
  };
  std::optional<Goal> goal;
  Viewer viewer;
  std::uint64_t seed = test_seed;
  double accumulator = 0.0;  // frame time not yet stepped, s
  bool paused = false;
  // The pictures of the shown unit's latest hits. Never null. The heads-up
  // display, which only reads the drive, takes the world's new hit reports
  // into it each frame: it is changed through the pointer, not the state.
  std::unique_ptr<hit_preview::HitPreview> preview;

  // A test drive of the vehicle in a fresh proving ground (seed 7), recorded
  // when `recording` says where; a recording that cannot be started is told
  // on standard error and the drive runs without one.
  static DriveState test_drive(sim::Vehicle vehicle, std::optional<TapeSetup> recording);
  // A view of a world stepped elsewhere, following `unit`.
  static DriveState remote(sim::World world, std::size_t unit);

  DriveState(DriveState&&) noexcept;
  DriveState& operator=(DriveState&&) noexcept;
  // Ends the recording, "left the drive".
  ~DriveState();

  // ---- Who is shown ----
  // The unit of `Follow` and `Team`; for `Own` the first player unit, else 0.
  std::size_t shown_unit() const;
  // The shown unit, or none when its index is past the world's units.
  const sim::Unit* shown() const;
  // The unit whose crew the player orders: a view's followed unit, else the
  // player's own; none without one.
  std::optional<std::size_t> ordered_unit() const;
  // The team whose sight limits what is drawn: `Team`'s team, none for a
  // `Team` without one (everything is seen), else the shown unit's team
  // (team 0 when the shown index names no unit).
  std::optional<std::uint8_t> viewing_team() const;
  // What the view may show of a unit, the one rule for what a view gives
  // away, live or in a replay: nothing of a unit the viewing team does not
  // see (nor of an index past the world's units); under fog, of another
  // side's unit it sees, only what the eye gives (its hull, running gear
  // and guns, its name, the marks of the hits on it), never its stores,
  // engines, crew or aim; everything of one of its own side, of every unit
  // where no team is viewing, and of every unit without fog. The world
  // view draws units by it and their aids (gun lines, aim) only when whole;
  // the heads-up display shows the shown unit's plates and alarms by it.
  enum class Known : std::uint8_t { Nothing, Outside, Whole };
  Known known(std::size_t unit) const;
  // Whether the viewing team sees the unit now: anything of it is shown.
  bool sees(std::size_t unit) const { return known(unit) != Known::Nothing; }
  // Whether the display must leave the unit in sight on the map: the shown
  // unit, and every unit still fighting that the viewing team sees and that
  // is not one of its own. With no viewing team (a replay watched as
  // everything) no unit is anyone's friend, so every one still fighting.
  // The live views and the playback's all ask this.
  bool kept_in_sight(std::size_t unit) const;
  // The team whose units are friends.
  std::uint8_t own_side() const;
  // What the turret modes read of this drive.
  turret_modes::DriveView turret_view() const;

  // ---- Stepping ----
  // One frame's time: whole ticks of the accumulated time, at most six, a
  // longer backlog dropped; nothing for a paused drive or a view. The ticks run.
  int advance(double dt);
  // One fixed step: the player's controls, the world's step, a checksum
  // every 60 ticks.
  void tick();
  // One operation of the player, applied and recorded, or its refusal.
  sim::Result<void> act(const net::Op& op);
  // The main guns' next round; its name, or none (nothing to switch, or refused).
  std::optional<std::string> cycle_shell();
  // The drive again from a fresh proving ground, with a fresh recording.
  void restart();
  // The world point the camera centres on.
  sim::Vec2 camera_focus() const;

  // ---- Scripted driving (prepared scenes) ----
  void scripted_tick(std::size_t target);
  void run_script(double dt);
  void stage_holed();
  void stage_damage();
  void stage_repair(double dt);
  void stage_mending();
  void stage_volley();
  void stage_shield_hits();
  // Every unit with a gunner's brain becomes a dummy.
  void quieten();

  // ---- Status of the shown unit (empty when it names no unit) ----
  std::vector<GunStatus> guns() const;
  std::vector<PartStatus> part_bars() const;
  std::vector<std::string> warnings() const;
  // None when the unit has no holes.
  std::optional<MendReport> mend_report() const;
  std::vector<Tracer> tracers() const;
  // The trace segments of a shot started by `t` seconds into it, carried
  // with the units they pass through.
  std::vector<draw::TracePoints::Piece> trace_points(const sim::Shot& shot, double t) const;
  // Wound marks placed in the world: one unit's (none for an index past the
  // end), and those of the units from `first` up to `last`, in order.
  std::vector<draw::WoundMark> wound_marks_of(std::size_t unit) const;
  std::vector<draw::WoundMark> wound_marks(std::size_t first, std::size_t last) const;
  // The battle log's lines of the last 12 s, fading after 7, as the viewing
  // side may read them: a line about a unit it knows whole is shown, one
  // about a unit it sees only from outside only where it tells what the
  // outside shows (knocked out, a track or wheel broken), one about a unit
  // it does not see not at all. Lines about no unit (who joined, who
  // knocked out whom) are the match's and shown.
  std::vector<LogLine> log_lines() const;
  // What the viewing side knows of the unit a battle log line is about (the
  // line's subject is named first, "Name: ..." or "Name is knocked out"),
  // and whether the line tells only what its outside shows; none for a line
  // about no unit.
  struct LineSubject {
    Known known = Known::Whole;
    bool outside = false;
  };
  std::optional<LineSubject> line_subject(std::string_view text) const;
  // Whether the view may show a battle log line, by the rule above: the
  // drive's log and the replay's feed ask it.
  bool may_tell(std::string_view text) const;
  // The way the shown unit has driven into what blocks it
  // (`moving_off::blocked`) for a second of the world's time by now; none
  // before. The frames that ask keep the count (a reading, kept across them).
  std::optional<moving_off::Blocked> blocked() const;

 private:
  struct Pressing {
    std::size_t unit = 0;
    moving_off::Blocked way{};
    double since = 0.0;  // world time it began
    double seen = 0.0;   // world time last asked
  };
  mutable std::optional<Pressing> pressing_;
  // The shown unit's mending over the last seconds, as `mend_report` saw it.
  mutable MendPace mend_pace_;

  DriveState();
  // Writes down how the recording ended and drops it.
  void end_tape(std::string_view reason) noexcept;
  void build_art();
};

// "holes: none", or "holes: {:.1} L in {} hole{}".
std::string armour_headline(const DriveState& drive);

}  // namespace client
