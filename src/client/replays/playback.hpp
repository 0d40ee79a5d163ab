#pragma once
// One recording played back inside the game: the match rebuilt by a
// replayer (which starts the world from the header and applies the recorded
// operations tick by tick, comparing every recorded checksum), with the
// player's side of it: six speeds, seeking by keyframes, the vehicle the
// camera follows, the notable moments as timeline markers and the team
// whose view is shown. The replays screen calls `update` once per frame;
// everything runs on the UI thread.
//
// The replayer and the drive state are held by pointer, so that the screens
// that hold a playback need not include the battle's declarations.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "net/protocol/results.hpp"
#include "net/replay/records.hpp"
#include "sim/core/result.hpp"

namespace sim {
struct Unit;
}
namespace net {
struct ReportFolder;
namespace replay {
class Replayer;
}
}  // namespace net

namespace client {

class DriveState;

namespace replays {

inline constexpr std::array<double, 6> speeds{0.25, 0.5, 1.0, 2.0, 4.0, 8.0};

enum class CameraMode : std::uint8_t { Chosen, Free, Action };

enum class MarkerKind : std::uint8_t { Log, Joined, Left, MatchOver, Report };

struct Marker {
  std::string text;
  std::uint64_t tick = 0;
  MarkerKind kind = MarkerKind::Log;
  bool operator==(const Marker&) const = default;
};

// One row of the side panel's vehicle list: a vehicle of the match, which
// keeps its row when its unit goes to another (a raider knocked out hands
// its unit on to the next raider).
struct UnitRow {
  std::string name;
  std::size_t index = 0;  // its unit
  bool bot = true;
  bool out = false;       // knocked out, or its unit taken by another vehicle
  std::uint8_t team = 0;
  bool present = true;    // the unit is this vehicle now: it can be followed
};

// A vehicle brought into a unit by the recording's spawn operations.
struct Arrival {
  std::uint64_t tick = 0;
  std::size_t unit = 0;
  std::string name;
  std::uint8_t team = 0;
};

struct Seek {
  std::uint64_t from = 0;       // the tick the catch-up stepped on from
  std::uint64_t remaining = 0;  // the ticks left at that moment
  std::uint64_t target = 0;
};

class Playback {
 public:
  std::optional<Seek> seek;
  std::unique_ptr<net::replay::Replayer> replayer;  // never null
  std::filesystem::path path;
  std::vector<Marker> markers;
  std::vector<std::uint64_t> spawns;  // the tick of every spawn operation
  std::vector<Arrival> arrivals;      // every spawn operation's vehicle, in record order
  std::vector<net::replay::PlayerEntry> players;
  // The results the match closed with, from the tick it was decided, or
  // from its end when the host ended it undecided.
  std::optional<std::pair<std::uint64_t, net::Results>> final_result;
  std::optional<std::uint64_t> decided;  // the tick the match was decided
  std::uint64_t last_tick = 0;  // the greatest tick of any record, found once at opening
  std::size_t speed = 2;
  double carry = 0.0;
  bool playing = true;
  std::size_t chosen = 0;
  double switched_at = -std::numeric_limits<double>::infinity();
  std::optional<std::uint8_t> team_view;
  CameraMode camera = CameraMode::Chosen;
  // The playback screen's own: what the world view draws, and the counts it
  // was last brought up to date with.
  std::unique_ptr<DriveState> drive;
  std::size_t drawn_units = 0;
  std::size_t drawn_spawns = 0;

  Playback(Playback&&) noexcept;
  Playback& operator=(Playback&&) noexcept;
  ~Playback();

  // Opens a recording at tick 0, playing at real time; or the reader's
  // error, or the divergence that stopped the match being set up.
  static sim::Result<Playback> open(const std::filesystem::path& path);
  // Moves a playback just opened on a bug report's recording to ten seconds
  // before the report, paused, with the report's marker.
  void open_at_report(const net::ReportFolder& report);
  // One frame: `dt` seconds of play (at most 0.1 s), or a slice of a seek
  // in progress of at most `budget_ns`, checked every 16 steps.
  void update(double dt, std::uint32_t budget_ns);
  // Jumps to a tick (at most the last): back through the latest keyframe at
  // or before it; true when a catch-up is pending.
  bool seek_to(std::uint64_t target);
  // The replayer can play no further: the end record, a failed simulation,
  // or no records left.
  bool stopped() const;
  std::uint64_t tick() const;
  double time() const;
  // The target of a seek in progress, else the current tick.
  std::uint64_t shown_tick() const;
  // Whether the view may follow the unit: any unit of the world, or in a
  // team's view one of that team's own (a team's view follows its own
  // vehicles: of another side it knows only the outside).
  bool may_follow(std::size_t unit) const;
  // Makes the followed vehicle one the view may follow: the chosen one when
  // it may be, else the first the view may follow still in the fight, else
  // the first it may follow at all; unchanged when there is none. Every
  // path that chooses a vehicle or a view ends here before a frame draws.
  void settle_chosen();
  // The distinct teams of the units, ascending.
  static std::vector<std::uint8_t> teams(std::span<const sim::Unit> units);
  // What the view chooser calls a team: in a free-for-all each team is one
  // player, named where the recording names its vehicles with one name;
  // "Team {}" otherwise.
  std::string team_name(std::uint8_t team) const;
  // The vehicles of the match up to the current tick, in the order they
  // came (those of one tick by unit), each with its own row.
  std::vector<UnitRow> units() const;
  // The most rows `units` gives at any tick of the recording: every vehicle
  // it will spawn and those there from the start, so that a list can keep
  // room for a vehicle still to come.
  std::size_t most_rows() const;

 private:
  Playback();
  bool step_once();
  void follow_action();
};

// The kind of marker a log line makes.
MarkerKind log_kind(std::string_view text);

}  // namespace replays
}  // namespace client
