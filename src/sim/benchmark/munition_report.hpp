#pragma once
// The result of one munition benchmark of one round fired from one gun, and
// its JSON form: how the round handles and flies, how much armour it
// perforates against range, angle and material, what it throws behind a
// plate, what its bursting charge does, how it fares against the panel of
// stock vehicles, and the reports of the stock rounds it is compared with.
// The same form is used wherever a report is stored or sent: the benchmark
// worker's result, the memory of munition reports, the report window.
//
// Every key is always written, an absent figure as null. Every number a
// report holds is finite: the assembly keeps it so (`keep_finite`), because
// the writer puts null for a number that is not and the reader takes null
// only where a figure is optional.
//
// Units: lengths and thicknesses in metres, speeds m/s, times s, masses kg,
// energies kJ, prices credits, shares of 0 to 1 as fractions, the scatter in
// radians, angles in degrees from square on.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/stats.hpp"
#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"

namespace sim::benchmark {

// The flight to one range of the handling table.
struct HandlingRange {
  double range = 0.0;
  std::optional<double> time;   // s; none when the shell does not get there
  std::optional<double> speed;  // m/s left; none likewise
  double hit_chance = 0.0;      // of a target 3 m wide, firing still with the gun's scatter
  bool in_reach = false;        // false beyond the 600 m a shell flies in battle

  static constexpr std::string_view type_name = "HandlingRange";
  template <class J = json::Describe> static constexpr auto fields() {
    using H = HandlingRange;
    return J::list(J::field("range", &H::range), J::field("time", &H::time), J::field("speed", &H::speed),
                   J::field("hit_chance", &H::hit_chance), J::field("in_reach", &H::in_reach));
  }
  bool operator==(const HandlingRange&) const = default;
};

// How the round handles, flies and loads; computed without a shot.
struct Handling {
  double muzzle_velocity = 0.0;
  double mass = 0.0;              // the shell's
  double round_mass = 0.0;        // the complete round's (the shell's without stowage numbers)
  double muzzle_energy_kj = 0.0;
  double scatter = 0.0;           // rad, the standard deviation of the aim, still and aimed
  std::vector<HandlingRange> ranges;
  double hand_load = 0.0;         // s a round by hand
  double rounds_per_minute = 0.0;
  // The lightest loader arm class that lifts the round and its seconds a
  // round (pick, a quarter turn, ram); none when no arm lifts it.
  std::optional<std::pair<std::string, double>> arm_load;
  std::uint32_t per_rack = 0;     // rounds a standard 0.7 m by 0.6 m rack holds
  double price = 0.0;             // one complete round

  static constexpr std::string_view type_name = "Handling";
  template <class J = json::Describe> static constexpr auto fields() {
    using H = Handling;
    return J::list(J::field("muzzle_velocity", &H::muzzle_velocity), J::field("mass", &H::mass),
                   J::field("round_mass", &H::round_mass), J::field("muzzle_energy_kj", &H::muzzle_energy_kj),
                   J::field("scatter", &H::scatter), J::field("ranges", &H::ranges),
                   J::field("hand_load", &H::hand_load), J::field("rounds_per_minute", &H::rounds_per_minute),
                   J::field("arm_load", &H::arm_load), J::field("per_rack", &H::per_rack),
                   J::field("price", &H::price));
  }
  bool operator==(const Handling&) const = default;
};

// Penetration of steel square on at one range.
struct RangePen {
  double range = 0.0;
  std::optional<double> speed;  // on arrival; none when the shell does not get there
  double nominal = 0.0;         // by the penetration formula alone
  Stat real;                    // by bisection with the shot simulator, one value per seed
  bool in_reach = false;

  static constexpr std::string_view type_name = "RangePen";
  template <class J = json::Describe> static constexpr auto fields() {
    using R = RangePen;
    return J::list(J::field("range", &R::range), J::field("speed", &R::speed), J::field("nominal", &R::nominal),
                   J::field("real", &R::real), J::field("in_reach", &R::in_reach));
  }
  bool operator==(const RangePen&) const = default;
};

// Penetration of steel at one angle of attack, 100 m.
struct AnglePen {
  double angle_deg = 0.0;
  Stat real;                // thickness square to the plate
  double along_path = 0.0;  // the same plate along the shell's path

  static constexpr std::string_view type_name = "AnglePen";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("angle_deg", &AnglePen::angle_deg), J::field("real", &AnglePen::real),
                   J::field("along_path", &AnglePen::along_path));
  }
  bool operator==(const AnglePen&) const = default;
};

// Penetration of one armour material, 100 m, square on.
struct MaterialPen {
  std::string material;
  Stat real;
  double nominal = 0.0;

  static constexpr std::string_view type_name = "MaterialPen";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("material", &MaterialPen::material), J::field("real", &MaterialPen::real),
                   J::field("nominal", &MaterialPen::nominal));
  }
  bool operator==(const MaterialPen&) const = default;
};

// What flies on behind one test plate, 100 m, square on.
struct Behind {
  std::string label;  // "thin", "half its limit" or "near its limit"
  double plate = 0.0;
  Share perforated;   // of the shots fired
  Stat fragments;     // fragments and spall in the space behind
  Stat energy_kj;     // their energy
  Stat cone_deg;      // half-angle of the cone nine in ten of them fill
  Stat depth;         // into a steel block 1.5 m behind; 1 m means through it

  static constexpr std::string_view type_name = "Behind";
  template <class J = json::Describe> static constexpr auto fields() {
    using B = Behind;
    return J::list(J::field("label", &B::label), J::field("plate", &B::plate),
                   J::field("perforated", &B::perforated), J::field("fragments", &B::fragments),
                   J::field("energy_kj", &B::energy_kj), J::field("cone_deg", &B::cone_deg),
                   J::field("depth", &B::depth));
  }
  bool operator==(const Behind&) const = default;
};

// The explosive effect. Each distance is the farthest tried at which a
// burst still has the effect in half the tries; none when not even the
// nearest passes.
struct Blast {
  double tnt_kg = 0.0;
  Stat crater;     // radius in a plate it does not get through
  Stat fragments;  // of the burst
  std::optional<double> track;  // from a track's outer face, breaking it
  std::optional<double> crew;   // hurting a man in the open
  std::optional<double> thin;   // holing a 6 mm steel part

  static constexpr std::string_view type_name = "Blast";
  template <class J = json::Describe> static constexpr auto fields() {
    using B = Blast;
    return J::list(J::field("tnt_kg", &B::tnt_kg), J::field("crater", &B::crater),
                   J::field("fragments", &B::fragments), J::field("track", &B::track), J::field("crew", &B::crew),
                   J::field("thin", &B::thin));
  }
  bool operator==(const Blast&) const = default;
};

// What a hit did, over all hits of all runs of a panel cell; the means are
// per hit (divided by 1 when there was none).
struct PerHit {
  std::uint32_t hits = 0;
  double destroyed = 0.0;  // parts
  double killed = 0.0;     // crew members
  double fires = 0.0;
  double cook_offs = 0.0;
  Share ricochets;         // of all hits

  static constexpr std::string_view type_name = "PerHit";
  template <class J = json::Describe> static constexpr auto fields() {
    using P = PerHit;
    return J::list(J::field("hits", &P::hits), J::field("destroyed", &P::destroyed), J::field("killed", &P::killed),
                   J::field("fires", &P::fires), J::field("cook_offs", &P::cook_offs),
                   J::field("ricochets", &P::ricochets));
  }
  bool operator==(const PerHit&) const = default;
};

// One stock vehicle seen from one aspect at one range, shot at in several
// runs, each at a fresh vehicle, one shot a reload, until it is out of the
// fight or the run has fired `cap` shots.
struct TargetCell {
  std::string vehicle;
  std::string aspect;   // "front", "side" or "rear" towards the gun
  double range = 0.0;
  Share hits;           // runs whose first shot hit, of all runs
  Share perforated;     // of the first shots that hit
  Share one_shot;       // first shots that put it out, of the first shots that hit
  Stat shots_to_ko;     // shots fired, misses counted, over the runs that put it out
  std::uint32_t capped = 0;  // runs that ended with it still in the fight
  std::uint32_t cap = 0;     // the most shots of a run
  PerHit per_hit;
  std::optional<double> price_per_ko;  // none when no run put it out

  static constexpr std::string_view type_name = "TargetCell";
  template <class J = json::Describe> static constexpr auto fields() {
    using T = TargetCell;
    return J::list(J::field("vehicle", &T::vehicle), J::field("aspect", &T::aspect), J::field("range", &T::range),
                   J::field("hits", &T::hits), J::field("perforated", &T::perforated),
                   J::field("one_shot", &T::one_shot), J::field("shots_to_ko", &T::shots_to_ko),
                   J::field("capped", &T::capped), J::field("cap", &T::cap), J::field("per_hit", &T::per_hit),
                   J::field("price_per_ko", &T::price_per_ko));
  }
  bool operator==(const TargetCell&) const = default;
};

struct MunitionReport {
  std::string round;
  double caliber_mm = 0.0;
  std::string gun;      // "75 mm L/48, hand-loaded"
  std::string summary;  // calibre, mass, velocity, payload and fuse in one line
  Level level = Level::Quick;
  std::uint64_t seed = 0;
  Handling handling;
  std::vector<RangePen> range_pen;    // nearest first
  std::vector<AnglePen> angle_pen;    // smallest angle first
  Stat ricochet_from;                 // degrees; n 0: it never glanced off, even at 89°
  double ricochet_plate = 0.0;        // the plate of that test
  std::vector<MaterialPen> materials;
  Stat spaced;                        // main plate perforated behind a 10 mm skirt 0.5 m in front
  double bare = 0.0;                  // the same with no skirt
  std::vector<Behind> behind;
  std::optional<Blast> blast;         // none without a bursting charge
  std::vector<TargetCell> targets;
  std::vector<MunitionReport> references;  // stock rounds at the quick level; their own lists empty
  std::string reference_note;              // what the references are

  static constexpr std::string_view type_name = "MunitionReport";
  template <class J = json::Describe> static constexpr auto fields() {
    using M = MunitionReport;
    return J::list(J::field("round", &M::round), J::field("caliber_mm", &M::caliber_mm), J::field("gun", &M::gun),
                   J::field("summary", &M::summary), J::field("level", &M::level), J::field("seed", &M::seed),
                   J::field("handling", &M::handling), J::field("range_pen", &M::range_pen),
                   J::field("angle_pen", &M::angle_pen), J::field("ricochet_from", &M::ricochet_from),
                   J::field("ricochet_plate", &M::ricochet_plate), J::field("materials", &M::materials),
                   J::field("spaced", &M::spaced), J::field("bare", &M::bare), J::field("behind", &M::behind),
                   J::field("blast", &M::blast), J::field("targets", &M::targets),
                   J::field("references", &M::references), J::field("reference_note", &M::reference_note));
  }

  // The compact JSON text; never fails.
  std::string to_json() const;
  // A report from JSON text, or the reader's sentence with its place;
  // nothing partly read.
  static Result<MunitionReport> from_json(std::string_view text);

  // The seven headline figures against the mean of the references.
  std::vector<Headline> headlines() const;
  // The mean, over the panel cells it knocked out, of their mean shots to
  // knock out (each cell weighs the same); none when it knocked none out.
  std::optional<double> mean_shots_to_ko() const;
  // Every number that is not finite made 0 or, where optional, none, the
  // references' included; the assembly calls it so that a report written
  // always reads back.
  void keep_finite();

  bool operator==(const MunitionReport&) const = default;
};

// A report under the text key of what it measured (the memory's entries).
using KeyedReport = std::pair<std::string, MunitionReport>;

// A list of keyed reports as JSON: an array of [key, report] arrays.
std::string keyed_reports_to_json(const std::vector<KeyedReport>& reports);
Result<std::vector<KeyedReport>> keyed_reports_from_json(std::string_view text);

}  // namespace sim::benchmark

namespace sim {
// Level's reading and writing are compiled with the tank report; declared
// again here so that this header need not include that one.
TAVROSEL_JSON_DECLARE(benchmark::Level);
TAVROSEL_JSON_DECLARE(benchmark::HandlingRange);
TAVROSEL_JSON_DECLARE(benchmark::Handling);
TAVROSEL_JSON_DECLARE(benchmark::RangePen);
TAVROSEL_JSON_DECLARE(benchmark::AnglePen);
TAVROSEL_JSON_DECLARE(benchmark::MaterialPen);
TAVROSEL_JSON_DECLARE(benchmark::Behind);
TAVROSEL_JSON_DECLARE(benchmark::Blast);
TAVROSEL_JSON_DECLARE(benchmark::PerHit);
TAVROSEL_JSON_DECLARE(benchmark::TargetCell);
TAVROSEL_JSON_DECLARE(benchmark::MunitionReport);
TAVROSEL_JSON_DECLARE(std::vector<benchmark::KeyedReport>);
}  // namespace sim
