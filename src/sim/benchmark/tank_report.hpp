#pragma once
// The result of one tank benchmark of one design and its JSON form, the one
// exchange format of a tank report: the benchmark worker writes it in its
// result and its live events, the report memory keeps it, the runner reads
// it back. Several keys take defaults when missing, so older reports read.
//
// Every number a report holds is finite: the assembly (live.hpp) keeps it
// so, because the writer puts null for a number that is not and the reader
// takes null only where a figure is optional.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/resist.hpp"
#include "sim/benchmark/stats.hpp"
#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"
#include "sim/geom/geom.hpp"

namespace sim::benchmark {

// The four drive tests.
enum class DriveTest : std::uint8_t { Forward, Reverse, Pivot, Crippled };
constexpr std::array<std::string_view, 4> names_of(DriveTest) { return {"Forward", "Reverse", "Pivot", "Crippled"}; }
inline constexpr std::array<DriveTest, 4> all_drive_tests{DriveTest::Forward, DriveTest::Reverse, DriveTest::Pivot,
                                                          DriveTest::Crippled};

// The drive-test figures; an optional figure is none when not measured.
struct Mobility {
  double mass_t = 0.0;            // tonnes
  double power_kw = 0.0;          // summed engine power
  double power_to_weight = 0.0;   // W per kg; 0 when the mass is not above 0
  std::optional<double> ground_pressure_kpa;
  bool drivable = false;          // an engine and tracks or wheels
  bool wheels_only = false;       // wheels and no track: a broken wheel is its running gear's repair
  double top_speed = 0.0;         // m/s
  double reverse_speed = 0.0;     // m/s
  std::optional<double> to_90;    // s from rest to 90 % of top speed
  std::optional<double> stopping; // m from top speed
  std::optional<double> pivot_turn;      // s for a full turn on the spot
  std::optional<double> turning_circle;  // m, diameter, at half steering
  std::optional<double> turning_speed;   // m/s on that circle
  std::string lost;               // what the crippled test breaks: "track 1", "the {}" with a wheel, or empty
  std::optional<double> crippled_speed;  // m/s
  std::optional<double> fuel_litres;
  std::optional<double> burn_rate;       // L/s at full throttle
  std::optional<double> endurance_s;
  std::optional<double> endurance_km;

  static constexpr std::string_view type_name = "Mobility";
  template <class J = json::Describe> static constexpr auto fields() {
    using M = Mobility;
    return J::list(J::field("mass_t", &M::mass_t), J::field("power_kw", &M::power_kw),
                   J::field("power_to_weight", &M::power_to_weight),
                   J::field("ground_pressure_kpa", &M::ground_pressure_kpa), J::field("drivable", &M::drivable),
                   J::field("top_speed", &M::top_speed), J::field("reverse_speed", &M::reverse_speed),
                   J::field("to_90", &M::to_90), J::field("stopping", &M::stopping),
                   J::field("pivot_turn", &M::pivot_turn), J::field("turning_circle", &M::turning_circle),
                   J::field("turning_speed", &M::turning_speed), J::field("lost", &M::lost),
                   J::field("crippled_speed", &M::crippled_speed), J::field("fuel_litres", &M::fuel_litres),
                   J::field("burn_rate", &M::burn_rate), J::field("endurance_s", &M::endurance_s),
                   J::field("endurance_km", &M::endurance_km),
                   J::field("wheels_only", &M::wheels_only).omit_false());
  }
  bool operator==(const Mobility&) const = default;
};

// One gun's fire test.
struct GunFire {
  std::string gun;              // its display name
  bool primary = false;         // the main gun
  std::string round;            // held at the start; empty for none
  std::uint32_t rounds_fired = 0;
  double seconds = 0.0;         // length of the test
  double rounds_per_minute = 0.0;
  std::optional<std::uint32_t> rounds_aboard;  // none: unlimited
  std::optional<double> lasts_min;             // minutes the rounds aboard last at that rate
  bool ran_dry = false;
  std::array<double, 2> group_still{};   // m holding 19 shots in 20 at 100 and 300 m, standing
  std::array<double, 2> group_moving{};  // the same moving at the report's moving speed

  static constexpr std::string_view type_name = "GunFire";
  template <class J = json::Describe> static constexpr auto fields() {
    using G = GunFire;
    return J::list(J::field("gun", &G::gun), J::field("primary", &G::primary), J::field("round", &G::round),
                   J::field("rounds_fired", &G::rounds_fired), J::field("seconds", &G::seconds),
                   J::field("rounds_per_minute", &G::rounds_per_minute),
                   J::field("rounds_aboard", &G::rounds_aboard), J::field("lasts_min", &G::lasts_min),
                   J::field("ran_dry", &G::ran_dry), J::field("group_still", &G::group_still),
                   J::field("group_moving", &G::group_moving));
  }
  bool operator==(const GunFire&) const = default;
};

struct Firepower {
  std::optional<double> first_shot;  // s until the first round at a target 50 m off on the left
  std::vector<GunFire> guns;         // per gun whose mount's test came back, in gun order
  double moving_speed = 0.0;         // m/s of the moving groups: half the top speed

  static constexpr std::string_view type_name = "Firepower";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("first_shot", &Firepower::first_shot), J::field("guns", &Firepower::guns),
                   J::field("moving_speed", &Firepower::moving_speed));
  }
  bool operator==(const Firepower&) const = default;
};

// One damage-control job.
struct Repair {
  std::string job;                // as prepared: "Broken track"
  bool done = false;
  std::optional<double> seconds;  // when done: from the damage to the end of the job
  double scrap = 0.0;             // kg used, never below 0
  std::string note;               // why it ended as it did; empty when done and nothing else happened

  static constexpr std::string_view type_name = "Repair";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("job", &Repair::job), J::field("done", &Repair::done),
                   J::field("seconds", &Repair::seconds), J::field("scrap", &Repair::scrap),
                   J::field("note", &Repair::note));
  }
  bool operator==(const Repair&) const = default;
};

// The sampling settings of a level.
struct Sampling {
  double spacing = 0.0;             // m between aim strips
  std::uint32_t min_strips = 0;
  std::uint32_t max_strips = 0;     // 0: no bound of its own
  std::uint32_t min_passes = 0;
  std::uint32_t max_tries = 0;      // shots of one cell at most
  double target = 0.0;              // widest allowed half interval of a cell's shares
  std::uint32_t runs_min = 0;
  std::uint32_t runs_max = 0;
  double survive_target = 0.0;      // hits
  double survive_rel = 0.0;         // of the mean
  std::uint32_t survive_shots = 0;  // expected shots a row at most

  static constexpr std::string_view type_name = "Sampling";
  template <class J = json::Describe> static constexpr auto fields() {
    using S = Sampling;
    return J::list(J::field("spacing", &S::spacing), J::field("min_strips", &S::min_strips),
                   J::field("max_strips", &S::max_strips).default_(), J::field("min_passes", &S::min_passes),
                   J::field("max_tries", &S::max_tries), J::field("target", &S::target),
                   J::field("runs_min", &S::runs_min), J::field("runs_max", &S::runs_max),
                   J::field("survive_target", &S::survive_target), J::field("survive_rel", &S::survive_rel),
                   J::field("survive_shots", &S::survive_shots).default_());
  }
  bool operator==(const Sampling&) const = default;
};

// One of the first tests of a run that had not finished.
struct Pending {
  struct Drive {
    DriveTest test = DriveTest::Forward;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Drive";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Drive::test)); }
    bool operator==(const Drive&) const = default;
  };
  struct FirstShot {
    static constexpr std::string_view type_name = "FirstShot";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(); }
    bool operator==(const FirstShot&) const = default;
  };
  struct Mount {
    std::uint64_t index = 0;  // among the armed mounts
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Mount";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Mount::index)); }
    bool operator==(const Mount&) const = default;
  };
  struct Repair {
    std::uint64_t index = 0;  // among the prepared jobs
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Repair";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Repair::index)); }
    bool operator==(const Repair&) const = default;
  };

  std::variant<Drive, FirstShot, Mount, Repair> value = Drive{};

  static constexpr std::string_view type_name = "Pending";
  static constexpr json::Tagging tagging = json::Tagging::external();
  bool operator==(const Pending&) const = default;
};

// What was still open when the report was made.
struct Partial {
  std::vector<Pending> pending;  // the first tests that had not finished
  std::uint32_t cells_open = 0;  // cells that could still have taken more shots
  std::uint32_t rows_open = 0;   // rows that could still have taken more runs
  bool cancelled = false;        // stopped before its end; false: saved while still going

  static constexpr std::string_view type_name = "Partial";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("pending", &Partial::pending), J::field("cells_open", &Partial::cells_open),
                   J::field("rows_open", &Partial::rows_open), J::field("cancelled", &Partial::cancelled));
  }
  bool operator==(const Partial&) const = default;
};

struct TankReport {
  std::string name;
  double price = 0.0;           // credits
  Level level = Level::Quick;
  std::uint64_t seed = 0;
  std::array<Vec2, 4> outline{};  // the outline box's corners, vehicle frame
  Mobility mobility;
  Firepower firepower;
  std::vector<Repair> repairs;
  std::vector<std::string> unreachable;  // crew-access problems, each once
  std::vector<std::string> rounds;       // the panel rounds, in panel order
  std::vector<double> bearings;          // degrees
  std::vector<double> ranges;            // m
  std::vector<ResistCell> cells;
  std::vector<Survive> survive;
  std::vector<TankReport> references;    // stock designs near its price, attached at the end
  std::vector<std::string> findings;     // attached at the end
  Sampling sampling;
  std::vector<std::uint32_t> strips;     // per bearing: strips a pass lays
  std::vector<WeakSpot> weak_spots;
  std::optional<Partial> partial;        // present while unfinished or when stopped
  std::uint32_t crew = 0;                // crew members on the stand's vehicle

  static constexpr std::string_view type_name = "TankReport";
  template <class J = json::Describe> static constexpr auto fields() {
    using R = TankReport;
    return J::list(J::field("name", &R::name), J::field("price", &R::price), J::field("level", &R::level),
                   J::field("seed", &R::seed), J::field("outline", &R::outline), J::field("mobility", &R::mobility),
                   J::field("firepower", &R::firepower), J::field("repairs", &R::repairs),
                   J::field("unreachable", &R::unreachable), J::field("rounds", &R::rounds),
                   J::field("bearings", &R::bearings), J::field("ranges", &R::ranges), J::field("cells", &R::cells),
                   J::field("survive", &R::survive), J::field("references", &R::references),
                   J::field("findings", &R::findings), J::field("sampling", &R::sampling).default_(),
                   J::field("strips", &R::strips).default_(), J::field("weak_spots", &R::weak_spots).default_(),
                   J::field("partial", &R::partial).omit_none(), J::field("crew", &R::crew).default_());
  }

  // The one-line JSON text; never fails.
  std::string to_json() const;
  // A report from JSON text, or the reader's sentence; nothing partly read.
  static Result<TankReport> from_json(std::string_view text);

  // The mean of the 75 mm AP hits from the front taken before the one that
  // put it out, capped runs counted at the cap.
  std::optional<double> hits_survived() const;
  // What followed the hits of the cells of a side ("front", "side",
  // "rear"; empty for all cells).
  DamageControl damage_control(std::string_view side) const;
  // The cell of a bearing, range and round index; none past the lists.
  const ResistCell* cell(std::size_t bearing, std::size_t range, std::uint64_t round) const;
  // The ten headline figures against the references.
  std::vector<Headline> headlines() const;
  // Every number not finite made finite (0) or, where optional, none; the
  // assembly calls it so that a report written always reads back.
  void keep_finite();

  bool operator==(const TankReport&) const = default;
};

}  // namespace sim::benchmark

namespace sim {
TAVROSEL_JSON_DECLARE(benchmark::Level);
TAVROSEL_JSON_DECLARE(benchmark::DriveTest);
TAVROSEL_JSON_DECLARE(benchmark::Mobility);
TAVROSEL_JSON_DECLARE(benchmark::GunFire);
TAVROSEL_JSON_DECLARE(benchmark::Firepower);
TAVROSEL_JSON_DECLARE(benchmark::Repair);
TAVROSEL_JSON_DECLARE(benchmark::Sampling);
TAVROSEL_JSON_DECLARE(benchmark::Pending);
TAVROSEL_JSON_DECLARE(benchmark::Partial);
TAVROSEL_JSON_DECLARE(benchmark::TankReport);
}  // namespace sim
