#pragma once
// The rules a usable shell design keeps, the advisories it may draw, and the
// automatic fixes for both: the record of one fix and its sentence, the
// proposals for each problem (every candidate tried on a copy and kept only
// when it cures what it was proposed for), the searches behind them, and the
// loop that repairs a whole design. The rule checks and apply_fix are methods
// of ShellDesign; their bodies are here.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "sim/shell/shell_model.hpp"

namespace sim {

// Which rule a problem breaks. TooMuchTnt is only ever an advisory. A rule's
// number is the subject code the drawing board maps to a part of the drawing,
// so new rules go at the end.
enum class Rule : std::uint8_t {
  CalibreOutOfRange, LengthOutOfRange, SolidBall, NoRoomForFuse, WallTooThin, WallTooThick, BadCavity,
  FuseTooBig, NoRoomForTnt, StandOffOutOfRange, NoRoomForCharge, EmptyCarrier, NestedTooDeep, PayloadTooBig,
  EmptyBatch, SpreadOutOfRange, DirectionOutOfRange, ThrowSpeedOutOfRange, SubTooWide, SubTooLong,
  ChargeOutOfRange, ChargeInSubmunition, ChamberTooShort, NegativeDelay, BadFuseTime, BadFuseOffset,
  AimSetSubmunition, ProximityOutOfRange, NegativeArming, TooMuchTnt,
  TooManySubmunitions,
};
constexpr std::array<std::string_view, 31> names_of(Rule) {
  return {"CalibreOutOfRange", "LengthOutOfRange", "SolidBall", "NoRoomForFuse", "WallTooThin", "WallTooThick",
          "BadCavity", "FuseTooBig", "NoRoomForTnt", "StandOffOutOfRange", "NoRoomForCharge", "EmptyCarrier",
          "NestedTooDeep", "PayloadTooBig", "EmptyBatch", "SpreadOutOfRange", "DirectionOutOfRange",
          "ThrowSpeedOutOfRange", "SubTooWide", "SubTooLong", "ChargeOutOfRange", "ChargeInSubmunition",
          "ChamberTooShort", "NegativeDelay", "BadFuseTime", "BadFuseOffset", "AimSetSubmunition",
          "ProximityOutOfRange", "NegativeArming", "TooMuchTnt", "TooManySubmunitions"};
}

// One broken rule of a shell design.
struct FixAction;

struct Problem {
  std::optional<std::size_t> batch;  // the batch of the shell at `path` it is about; none: the shell as a whole
  std::vector<std::size_t> path;     // batch indexes from the top-level design down; empty for the top level
  std::string text;                  // for the player: each enclosing sub-munition's name and ": ", outermost first
  std::string own_text;              // the rule's sentence without those names
  std::vector<FixAction> fixes;      // best first; empty as the rules produce it (problems_for fills it)
  Rule rule = Rule::CalibreOutOfRange;

  static constexpr std::string_view type_name = "Problem";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("batch", &Problem::batch), J::field("path", &Problem::path),
                   J::field("text", &Problem::text), J::field("own_text", &Problem::own_text),
                   J::field("fixes", &Problem::fixes), J::field("rule", &Problem::rule));
  }
  bool operator==(const Problem&) const = default;
};

// The numbers a fix may set on a design.
enum class DesignNumber : std::uint8_t {
  Caliber,           // m
  LengthCalibres,
  Wall,              // m
  CavityLength,      // m, made present
  StandoffCalibres,  // of a shaped-charge body
  ChargeCalibres,
  FuseTime,          // s, of a timed fuse
};
constexpr std::array<std::string_view, 7> names_of(DesignNumber) {
  return {"Caliber", "LengthCalibres", "Wall", "CavityLength", "StandoffCalibres", "ChargeCalibres", "FuseTime"};
}

// One automatic repair of a shell design. It names no design: the shell it
// acts on is given by a path beside it, so a fix can be tried on a copy.
// Names and old values serve only the sentence.
struct FixAction {
  struct SetNumber {
    DesignNumber number = DesignNumber::Caliber;
    double value = 0.0;
    static constexpr std::string_view type_name = "SetNumber";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("number", &SetNumber::number), J::field("value", &SetNumber::value));
    }
    bool operator==(const SetNumber&) const = default;
  };
  // The longest cavity the body allows.
  struct FullCavity {
    static constexpr std::string_view type_name = "FullCavity";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const FullCavity&) const = default;
  };
  struct SetNose {
    Nose nose = Nose::Pointed;
    static constexpr std::string_view type_name = "SetNose";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("nose", &SetNose::nose)); }
    bool operator==(const SetNose&) const = default;
  };
  struct MakeSolid {
    static constexpr std::string_view type_name = "MakeSolid";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const MakeSolid&) const = default;
  };
  struct MakeExplosive {
    static constexpr std::string_view type_name = "MakeExplosive";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const MakeExplosive&) const = default;
  };
  // Every batch's count, in batch order.
  struct SetCounts {
    std::vector<std::string> names;  // the batches' shells' names
    std::vector<std::uint32_t> old;
    std::vector<std::uint32_t> new_;
    static constexpr std::string_view type_name = "SetCounts";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("names", &SetCounts::names), J::field("old", &SetCounts::old),
                        J::field("new", &SetCounts::new_));
    }
    bool operator==(const SetCounts&) const = default;
  };
  // Every batch's throw speed, m/s.
  struct SetThrowSpeeds {
    std::vector<double> old;
    std::vector<double> new_;
    static constexpr std::string_view type_name = "SetThrowSpeeds";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("old", &SetThrowSpeeds::old), J::field("new", &SetThrowSpeeds::new_));
    }
    bool operator==(const SetThrowSpeeds&) const = default;
  };
  // Scales one batch's sub-munition to a new calibre, m, keeping its shape.
  struct ShrinkSub {
    std::size_t batch = 0;
    std::string name;
    double old = 0.0;
    double new_ = 0.0;
    static constexpr std::string_view type_name = "ShrinkSub";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("batch", &ShrinkSub::batch), J::field("name", &ShrinkSub::name),
                     J::field("old", &ShrinkSub::old), J::field("new", &ShrinkSub::new_));
    }
    bool operator==(const ShrinkSub&) const = default;
  };
  // One batch's sub-munition's length, calibres.
  struct SubLength {
    std::size_t batch = 0;
    std::string name;
    double old = 0.0;
    double new_ = 0.0;
    static constexpr std::string_view type_name = "SubLength";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("batch", &SubLength::batch), J::field("name", &SubLength::name),
                     J::field("old", &SubLength::old), J::field("new", &SubLength::new_));
    }
    bool operator==(const SubLength&) const = default;
  };
  struct SetSpread {
    std::size_t batch = 0;
    double value = 0.0;  // degrees
    static constexpr std::string_view type_name = "SetSpread";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("batch", &SetSpread::batch), J::field("value", &SetSpread::value));
    }
    bool operator==(const SetSpread&) const = default;
  };
  struct SetDirection {
    std::size_t batch = 0;
    double value = 0.0;  // degrees
    static constexpr std::string_view type_name = "SetDirection";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("batch", &SetDirection::batch), J::field("value", &SetDirection::value));
    }
    bool operator==(const SetDirection&) const = default;
  };
  // The default batch of a carrier being drawn.
  struct AddBatch {
    static constexpr std::string_view type_name = "AddBatch";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const AddBatch&) const = default;
  };
  // Every carrier three levels below the shell becomes a solid shot or an
  // explosive round; `count` of them, for the sentence.
  struct Flatten {
    std::uint64_t count = 0;
    bool solid = false;
    static constexpr std::string_view type_name = "Flatten";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("count", &Flatten::count), J::field("solid", &Flatten::solid));
    }
    bool operator==(const Flatten&) const = default;
  };
  struct SetFuse {
    Fuse fuse;
    static constexpr std::string_view type_name = "SetFuse";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("fuse", &SetFuse::fuse)); }
    bool operator==(const SetFuse&) const = default;
  };

  std::variant<SetNumber, FullCavity, SetNose, MakeSolid, MakeExplosive, SetCounts, SetThrowSpeeds, ShrinkSub,
               SubLength, SetSpread, SetDirection, AddBatch, Flatten, SetFuse>
      value = SetNumber{};

  static constexpr std::string_view type_name = "FixAction";
  static constexpr json::Tagging tagging = json::Tagging::internal("type");
  bool operator==(const FixAction&) const = default;

  // The sentence offered to the player, beginning with a capital letter.
  std::string describe() const;
};

// One fix the repair loop made: where, and its sentence.
struct FixChange {
  std::vector<std::size_t> path;  // the shell it was applied to, as in Problem
  std::string sentence;           // FixAction::describe of the fix

  static constexpr std::string_view type_name = "FixChange";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("path", &FixChange::path), J::field("sentence", &FixChange::sentence));
  }
  bool operator==(const FixChange&) const = default;
};

// What the repair loop did to a design.
struct FixReport {
  std::vector<FixChange> changes;  // in the order made
  bool made_solid = false;         // a shell was made solid because no offered fix was left
  bool replaced = false;           // the whole design became a plain solid shot
  // The problems the design still has for the guns, without fixes. Empty
  // unless even the plain shot does not suit them (every chamber of its
  // calibre shorter than the shortest legal charge): such a round is not mended.
  std::vector<Problem> remaining;

  bool fixed() const { return remaining.empty(); }

  static constexpr std::string_view type_name = "FixReport";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("changes", &FixReport::changes), J::field("made_solid", &FixReport::made_solid),
                   J::field("replaced", &FixReport::replaced),
                   J::field("remaining", &FixReport::remaining));
  }
  bool operator==(const FixReport&) const = default;
};

TAVROSEL_JSON_DECLARE(Problem);
TAVROSEL_JSON_DECLARE(FixAction);
TAVROSEL_JSON_DECLARE(FixChange);
TAVROSEL_JSON_DECLARE(FixReport);

}  // namespace sim

namespace sim::shell_fix {

// A number for a fix's sentence: three significant digits below 1, two
// decimals below 10, one below 100, none above; trailing zeros dropped.
std::string number_text(double x);
// Metres as millimetres, one decimal unless within 0.05 mm of a whole number.
std::string mm_text(double metres);
// Multiplies every length of the design and of its sub-munitions by `factor`;
// what is measured in calibres, the fuse, counts, angles and speeds stay.
void scale_design(ShellDesign& design, double factor);
// Counting this design as level `depth`, replaces every carrier at level 3 by a
// solid shot or an explosive round, so that at most three levels of carriers remain.
void flatten(ShellDesign& design, std::uint64_t depth, bool solid);
// Carriers nested three or more levels below the design.
std::uint64_t count_deep(const ShellDesign& design, std::uint64_t depth);
// Whether applying the fix to a copy of the root design cures the problem it
// is offered for; the fix filter keeps only such fixes.
bool fix_takes_effect(const ShellDesign& root, const Problem& problem, std::span<const Gun> guns, const FixAction& fix);

// The non-blocking advisories of a design and its sub-munitions, depth first:
// explosive shells more than a quarter TNT by mass.
std::vector<Problem> advisory_walk(const ShellDesign& design);

// Each batch's count as stored: a mirrored batch is not doubled.
std::vector<std::uint32_t> batch_counts(std::span<const Batch> batches);
std::vector<std::string> batch_shell_names(std::span<const Batch> batches);
std::vector<double> batch_throw_speeds(std::span<const Batch> batches);

// Each count times the factor, rounded down; a batch keeps at least one
// sub-munition and never gains any. A NaN factor gives 1 everywhere.
std::vector<std::uint32_t> scaled_counts(std::span<const std::uint32_t> counts, double factor);

// Sub-munitions one shell may carry in all, nested ones included and mirrored
// batches counted twice. The rules bound nothing else about counts, and a
// fired carrier becomes that many projectiles; the room of the cavity alone
// lets a large shell hold hundreds of millions of small ones.
inline constexpr std::uint64_t max_submunitions = 1000;
// Problems that problems_for and advisories attach fixes to, in their order.
// Each fix is tried on a copy of the whole design, so a design of thousands of
// broken batches would otherwise cost seconds per edit; the repair loop works
// out fixes one problem at a time and is not bound by this.
inline constexpr std::size_t max_problems_with_fixes = 64;

// The largest batch counts with which a carrier's payload fits, or none.
std::optional<std::vector<std::uint32_t>> fewer_subs(const ShellDesign& shell, std::span<const std::uint32_t> counts);
// The fastest whole-m/s throw speeds with which a carrier's payload fits, or none.
std::optional<std::vector<double>> slower_throw(const ShellDesign& shell);
// The thinnest wall, m, at which an explosive shell is at most a quarter TNT.
std::optional<double> solve_wall_for_share(const ShellDesign& shell);
// The longest whole-mm cavity at which an explosive shell is at most a quarter TNT.
std::optional<double> solve_cavity_for_share(const ShellDesign& shell);

}  // namespace sim::shell_fix
