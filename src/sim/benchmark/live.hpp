#pragma once
// Live tank runs: every finished piece of work is published as an `Event`,
// and a `Live` folds the events into the material of a report, from which a
// complete `TankReport` can be built at any moment (its `partial` record
// saying what is still missing). The same `Live` serves the planner of a
// run, the benchmark worker's "live " lines and the game that shows them.
//
// A `Live` has no lock: inside a run only the engine's coordinating thread
// touches it; a holder that shares one between threads locks it itself.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "sim/benchmark/resist.hpp"
#include "sim/benchmark/tank_report.hpp"
#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"

namespace sim::benchmark::live {

// One gun's counts in a mount fire test.
struct GunCount {
  std::uint64_t gun = 0;       // into the skeleton's guns
  std::uint32_t fired = 0;     // rounds fired in the test
  double last_shot = 0.0;      // s from the start to its last shot; 0 when it fired none
  std::string round;           // the round it held at the start; empty for none
  std::optional<std::uint32_t> aboard;  // rounds aboard for it, when ammunition is limited
  double group = 0.0;          // width of its group per metre of range

  static constexpr std::string_view type_name = "GunCount";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("gun", &GunCount::gun), J::field("fired", &GunCount::fired),
                   J::field("last_shot", &GunCount::last_shot), J::field("round", &GunCount::round),
                   J::field("aboard", &GunCount::aboard), J::field("group", &GunCount::group));
  }
  bool operator==(const GunCount&) const = default;
};

// Which part of a run a piece belongs to.
struct Key {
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
    std::uint64_t index = 0;  // among the damage-control jobs
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Repair";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Repair::index)); }
    bool operator==(const Repair&) const = default;
  };
  struct Shot {
    std::uint64_t cell = 0;
    std::uint32_t k = 0;
    static constexpr std::string_view type_name = "Shot";
    template <class J = json::Describe> static constexpr auto fields() {
      return J::list(J::field("cell", &Shot::cell), J::field("k", &Shot::k));
    }
    bool operator==(const Shot&) const = default;
  };
  struct Run {
    std::uint64_t row = 0;
    std::uint32_t k = 0;
    static constexpr std::string_view type_name = "Run";
    template <class J = json::Describe> static constexpr auto fields() {
      return J::list(J::field("row", &Run::row), J::field("k", &Run::k));
    }
    bool operator==(const Run&) const = default;
  };

  std::variant<Drive, FirstShot, Mount, Repair, Shot, Run> value = Drive{};

  static constexpr std::string_view type_name = "Key";
  static constexpr json::Tagging tagging = json::Tagging::external();
  bool operator==(const Key&) const = default;
};

// A finished piece of work, each variant belonging to the key of its name.
struct Piece {
  struct Drive {
    Mobility mobility;  // the whole record the test measured
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Drive";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Drive::mobility)); }
    bool operator==(const Drive&) const = default;
  };
  struct FirstShot {
    std::optional<double> seconds;  // none when no round left within the test
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "FirstShot";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &FirstShot::seconds)); }
    bool operator==(const FirstShot&) const = default;
  };
  struct Mount {
    std::vector<GunCount> counts;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Mount";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Mount::counts)); }
    bool operator==(const Mount&) const = default;
  };
  struct Repair {
    std::optional<benchmark::Repair> record;  // none when the job's damage could not be made
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Repair";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Repair::record)); }
    bool operator==(const Repair&) const = default;
  };
  struct Shot {
    Try shot;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Shot";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Shot::shot)); }
    bool operator==(const Shot&) const = default;
  };
  struct Run {
    // Hits survived (none when the run reached its cap) and whether the last
    // hit put it out only through what followed.
    std::pair<std::optional<std::uint32_t>, bool> result;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Run";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Run::result)); }
    bool operator==(const Run&) const = default;
  };

  std::variant<Drive, FirstShot, Mount, Repair, Shot, Run> value = Drive{};

  static constexpr std::string_view type_name = "Piece";
  static constexpr json::Tagging tagging = json::Tagging::external();
  bool operator==(const Piece&) const = default;
};

// Everything known before any test ran.
struct Skeleton {
  TankReport report;  // as far as it is known without tests
  // Per gun in gun order: display name, primary flag, position of its mount
  // among the armed mounts.
  std::vector<std::tuple<std::string, bool, std::uint64_t>> guns;
  std::uint64_t mounts = 0;   // armed mounts: mount fire tests
  std::uint64_t jobs = 0;     // damage-control jobs
  bool drivable = false;      // whether the drive tests run at all
  double fire_seconds = 0.0;  // length of each mount fire test

  static constexpr std::string_view type_name = "Skeleton";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("report", &Skeleton::report), J::field("guns", &Skeleton::guns),
                   J::field("mounts", &Skeleton::mounts), J::field("jobs", &Skeleton::jobs),
                   J::field("drivable", &Skeleton::drivable), J::field("fire_seconds", &Skeleton::fire_seconds));
  }
  bool operator==(const Skeleton&) const = default;
};

struct Event {
  struct Begin {
    Skeleton skeleton;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Begin";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Begin::skeleton)); }
    bool operator==(const Begin&) const = default;
  };
  struct Piece {
    std::pair<Key, live::Piece> piece;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Piece";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Piece::piece)); }
    bool operator==(const Piece&) const = default;
  };
  struct CellSettled {
    std::uint64_t cell = 0;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "CellSettled";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &CellSettled::cell)); }
    bool operator==(const CellSettled&) const = default;
  };
  struct RowSettled {
    std::uint64_t row = 0;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "RowSettled";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &RowSettled::row)); }
    bool operator==(const RowSettled&) const = default;
  };

  std::variant<Begin, Piece, CellSettled, RowSettled> value = Begin{};

  static constexpr std::string_view type_name = "Event";
  static constexpr json::Tagging tagging = json::Tagging::external();

  // The compact JSON text of the event.
  std::string to_json() const;
  static Result<Event> from_json(std::string_view text);

  bool operator==(const Event&) const = default;
};

// One survival run as the live record keeps it.
struct RunResult {
  std::uint32_t k = 0;
  std::optional<std::uint32_t> hits;  // none: the run reached its cap
  bool by_aftermath = false;
  bool operator==(const RunResult&) const = default;
};

struct Live {
  // Not yet received; received without a figure; received with one.
  std::optional<std::optional<double>> first_shot;
  std::vector<std::pair<DriveTest, Mobility>> drives;          // at most one per test
  std::vector<std::optional<std::vector<GunCount>>> mounts;    // per armed mount
  std::vector<std::optional<std::optional<Repair>>> repairs;   // per job: not yet, without record, with one
  std::vector<std::vector<Try>> cells;                         // per cell, by k
  std::vector<bool> cell_settled;
  std::vector<std::vector<RunResult>> runs;                    // per row, by k
  std::vector<bool> row_settled;
  std::optional<Skeleton> skeleton;                            // set by Begin
  std::uint64_t events = 0;                                    // applied so far; never reset
  bool cancelled = false;                                      // set by the holder when the run was stopped

  // Folds the event in.
  void apply(const Event& event);
  // The report built from what has come in; none before any Begin.
  std::optional<TankReport> report() const;
};

// Fills a row's hits, capped and by_aftermath from its runs.
void fold_runs(Survive& row, std::span<const RunResult> runs);

}  // namespace sim::benchmark::live

namespace sim {
TAVROSEL_JSON_DECLARE(benchmark::live::GunCount);
TAVROSEL_JSON_DECLARE(benchmark::live::Key);
TAVROSEL_JSON_DECLARE(benchmark::live::Piece);
TAVROSEL_JSON_DECLARE(benchmark::live::Skeleton);
TAVROSEL_JSON_DECLARE(benchmark::live::Event);
}  // namespace sim
