#pragma once
// The hit preview: each hit the player's shots land on another vehicle as a
// small slow-motion picture of that vehicle seen from above. `HitPreview`
// turns a world's new hit reports into `Picture`s (hits close together on
// one target join one picture); the timing functions run the slow motion
// at the pace the options say; the captions put into words what the hits
// did. Everything here lives on the UI thread: pictures are shared by
// reference counting between the preview and whoever draws them, and only
// their play-state cells change while they are shared.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "client/ui/options_ui.hpp"
#include "client/editor/compiled.hpp"
#include "client/platform/painter.hpp"
#include "sim/fittings/station.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/hit_report/report.hpp"

namespace sim {
struct Unit;
struct World;
struct CrewMember;
}  // namespace sim

namespace client::hit_preview {

using options_ui::HitPreviewMode;
using options_ui::Pace;

// The current mode and pace, `MODE` and `PACE`, are the options' copies
// (ui/options_ui.hpp).
// A play time standing in for the real one (prepared scenes), s.
extern thread_local std::optional<double> PLAYHEAD;
// Where the hit-preview panel was drawn this frame; emptied by the heads-up
// display at the start of each frame.
struct Area {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const Area&) const = default;
};
extern thread_local std::optional<Area> AREA;

std::optional<double> playhead();
// The point lies in the panel drawn this frame, edges included.
bool pointer_over(float x, float y);

// ---- Slow-motion timing -----------------------------------------------------------

// 0.5·ln(30v + 1)/ln(31) + 0.5·v of u clamped to 0..1: steep at first.
double ease(double u);

struct HitPlay {
  struct Playing {
    double lead = 0.0;        // of the lead-in elapsed, 0..1
    double progress = 0.0;    // eased, 0..1; -1 during the lead-in
    double flight_t = 0.0;    // s since the flight began
    double flight_len = 0.0;  // s
    Pace pace = Pace::Slow;
    bool operator==(const Playing&) const = default;
  };
  struct NotYet {
    bool operator==(const NotYet&) const = default;
  };
  struct Complete {
    bool operator==(const Complete&) const = default;
  };
  struct Hidden {
    bool operator==(const Hidden&) const = default;
  };
  std::variant<Playing, NotYet, Complete, Hidden> value;
  bool operator==(const HitPlay&) const = default;
};

struct PlayClock {
  struct Still {};
  struct Frame {
    HitPlay::Playing state;
  };
  struct At {
    double seconds = 0.0;
  };
  std::variant<Still, Frame, At> value;
};

// ---- The model --------------------------------------------------------------------------

struct PathTime {
  bool arrives = false;  // the shell's own path with pieces: it gets the lead-in
  sim::Vec2 at;          // where the arriving path reaches the target
  std::vector<std::pair<double, double>> pieces;
  std::vector<double> stages;
  double start = 0.0;
};

// Progress values 0..1 along one hit's own course.
struct Timeline {
  std::optional<double> burst;
  std::vector<PathTime> paths;
  std::vector<std::pair<double, double>> sprays;
  std::vector<double> marks;
  std::vector<double> parts;
  std::vector<double> crew;
  double origin = 0.0;  // report time of progress 0
  double length = 1e-4;  // report seconds from 0 to 1
  double span = 0.0;    // the flight-length factor, 0..1
  bool any_arrives = false;
};

// One hit of a picture: the report and its timeline.
struct Shown {
  sim::HitReport report;
  std::shared_ptr<const Timeline> timeline;
  std::uint32_t number = 1;  // within its picture, from 1

  Shown(sim::HitReport report, std::uint32_t number);
};

struct Quad {
  std::array<sim::Vec2, 4> corners;
  painter::Rgba colour;
};
struct PartShape {
  sim::Part part;
  std::vector<Quad> quads;
  std::vector<std::pair<sim::Vec2, sim::Vec2>> edges;
};
struct CrewPlace {
  sim::CrewRole role;
  sim::Vec2 pos;
  double health = 1.0;
  bool alive = true;
};
enum class PulseKind : std::uint8_t { None, Wounded, Killed };
struct CrewMark {
  sim::CrewRole role;
  float pulse = 0.0f;  // four times the seconds since the harm
  PulseKind pulse_kind = PulseKind::None;
  sim::Vec2 pos;
  double health = 1.0;
  bool dead = false;
  bool harmed = false;
};

// The fills of a unit's hull and of each mount's turret, as the drive draws them.
struct UnitArt {
  std::vector<Fill> hull;
  std::vector<std::optional<std::vector<Fill>>> turrets;  // per mount
};

struct Geometry {
  std::vector<PartShape> parts;  // in drawing order
  std::vector<CrewPlace> crew;
  std::vector<sim::MedBay> medbays;
  std::vector<double> angles;
  sim::Vec2 min, max;

  static Geometry build(const sim::Unit& unit, const UnitArt* art, std::span<const double> angles,
                        std::vector<CrewPlace> crew);
};

struct Picture {
  std::string target;  // the vehicle's name, or "an unseen vehicle"
  std::string design;
  std::vector<Shown> hits;  // arrival order, at most 24
  std::vector<std::pair<sim::Vec2, bool>> casualties;  // position and killed, after the hit
  std::shared_ptr<const Geometry> geometry;
  std::size_t unit = 0;
  double first = 0.0, last = 0.0;  // world times of the first and latest hit
  // Play-state cells, changed by whoever draws the picture.
  std::optional<double> started;
  std::optional<std::uint32_t> pinned;
  std::size_t seen = 0;
  double touched = -std::numeric_limits<double>::infinity();
  float fade = -1.0f;
  std::uint32_t earlier = 0;  // hits dropped beyond the 24 kept
  bool all_parts = false;
  // The viewing side knows the target only from outside (an enemy under
  // fog): the picture shows its outline, where it was struck and what the
  // round did to the armour, never its crew or what lies inside.
  bool outside = false;

  std::optional<HitPlay::Playing> play_frame(double t) const;
  HitPlay hit_play(std::size_t i, const PlayClock& clock) const;
  double offset(std::size_t i) const;
  double play_len() const;
};

// Whether the part shows from outside (hull and turret armour, guns, tracks,
// wheels, doors): a picture draws these always, and only these where the side
// knows the vehicle from outside.
bool outer_part(const sim::Part& part);

// The crew as they were at the hit.
std::vector<CrewPlace> aboard_at_hit(std::span<const sim::CrewMember> crew, std::span<const sim::hit_report::CrewHarm> harms);
// One mark per crew place of the picture's geometry, as the play stands.
std::vector<CrewMark> crew_marks_at(const Picture& picture, const PlayClock& clock);

// What the preview needs of a drive.
struct Sight {
  const sim::World* world = nullptr;
  std::optional<std::size_t> viewer;  // the unit whose hits are shown
  std::optional<std::uint8_t> side;   // the side viewed, when not the viewer's team
  bool ordinary = true;               // ordinary drive mode, not a match or replay view
  std::span<const std::optional<UnitArt>> art;  // per unit
  std::span<const std::optional<bool>> all_parts;  // per unit, where the drive decides
  std::span<const std::uint8_t> outside;  // per unit: nonzero where the side knows it only from outside
};

struct HitPreview {
  std::optional<std::pair<std::uint64_t, std::uint32_t>> last_seen;
  std::vector<std::shared_ptr<Picture>> others;  // at most three, oldest first
  double clock = 0.0;
  std::shared_ptr<Picture> current;

  void update(const Sight& sight);
  void show_other(std::size_t i, double interface_now, double world_now);
};

// ---- Captions -----------------------------------------------------------------------------

struct CaptionLine {
  std::string text;
  painter::Rgba colour;
  bool operator==(const CaptionLine&) const = default;
};

// The outcome sentences in whole, or in the short wording a narrow form of
// the panel takes where the whole would not fit it: the same figures, what
// could be pierced among them, without the material's name and the verb
// ("75 mm AP: through 50 mm (could pierce 107 mm)"); bare, the short
// sentence without the round's name either, for the one-line form ("through
// 50 mm (could pierce 107 mm)", "2 struck: through 50 mm ...").
enum class Wording : std::uint8_t { Whole, Short, Bare };

painter::Rgba outcome_colour(sim::hit_report::Outcome outcome);
std::string outcome_text(const sim::HitReport& hit, Wording wording = Wording::Whole);
// Where a round came to rest at one stage: a fitting by name ("stopped in
// the track"), a plate with how far into it ("stopped 107 mm into 120 mm of
// steel"). The outcome sentence of a stopped hit is this; the range's log
// says each stop with it.
std::string stopped_text(const sim::hit_report::Stage& stage, Wording wording = Wording::Whole);
std::vector<CaptionLine> caption_lines(const Picture& picture, std::size_t max, Wording wording = Wording::Whole);

}  // namespace client::hit_preview
