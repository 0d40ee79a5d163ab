#pragma once
// The rules a usable shell design keeps, and what the automatic fixes work
// with: summaries of a carrier's batches, from which a fix records the values
// before and after it and names the batches in its description, and the count
// scaling with which smaller payloads are tried.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "sim/shell_model.hpp"

namespace sim {

// Which rule a problem breaks. TooMuchTnt is only ever an advisory.
enum class Rule : std::uint8_t {
  CalibreOutOfRange, LengthOutOfRange, SolidBall, NoRoomForFuse, WallTooThin, WallTooThick, BadCavity,
  FuseTooBig, NoRoomForTnt, StandOffOutOfRange, NoRoomForCharge, EmptyCarrier, NestedTooDeep, PayloadTooBig,
  EmptyBatch, SpreadOutOfRange, DirectionOutOfRange, ThrowSpeedOutOfRange, SubTooWide, SubTooLong,
  ChargeOutOfRange, ChargeInSubmunition, ChamberTooShort, NegativeDelay, BadFuseTime, BadFuseOffset,
  AimSetSubmunition, ProximityOutOfRange, NegativeArming, TooMuchTnt,
};
constexpr std::array<std::string_view, 30> names_of(Rule) {
  return {"CalibreOutOfRange", "LengthOutOfRange", "SolidBall", "NoRoomForFuse", "WallTooThin", "WallTooThick",
          "BadCavity", "FuseTooBig", "NoRoomForTnt", "StandOffOutOfRange", "NoRoomForCharge", "EmptyCarrier",
          "NestedTooDeep", "PayloadTooBig", "EmptyBatch", "SpreadOutOfRange", "DirectionOutOfRange",
          "ThrowSpeedOutOfRange", "SubTooWide", "SubTooLong", "ChargeOutOfRange", "ChargeInSubmunition",
          "ChamberTooShort", "NegativeDelay", "BadFuseTime", "BadFuseOffset", "AimSetSubmunition",
          "ProximityOutOfRange", "NegativeArming", "TooMuchTnt"};
}

// One broken rule of a shell design.
struct Problem {
  std::optional<std::size_t> batch;  // the batch of the shell at `path` it is about; none: the shell as a whole
  std::vector<std::size_t> path;     // batch indexes from the top-level design down; empty for the top level
  std::string text;                  // for the player: each enclosing sub-munition's name and ": ", outermost first
  std::string own_text;              // the rule's sentence without those names
  Rule rule = Rule::CalibreOutOfRange;

  static constexpr std::string_view type_name = "Problem";
  static constexpr auto fields() {
    return std::tuple{json::field("batch", &Problem::batch), json::field("path", &Problem::path),
                      json::field("text", &Problem::text), json::field("own_text", &Problem::own_text),
                      json::field("rule", &Problem::rule)};
  }
  bool operator==(const Problem&) const = default;
};

}  // namespace sim

namespace sim::shell_fix {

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

}  // namespace sim::shell_fix
