#pragma once
// The career gate: what a design uses that a career has not researched. Each
// lock is a sentence for the player naming the cheapest research that would
// lift it and, where one exists, a change of the design that lifts it
// instead. No locks: the design may be fielded.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/career/research.hpp"
#include "sim/design/design.hpp"

namespace sim {

struct Vehicle;

// A change of the design that lifts a lock without research.
struct LockFix {
  struct Crew {
    std::uint32_t count = 0;
    bool operator==(const Crew&) const = default;
  };
  struct Engines {
    std::uint32_t kw = 0;
    bool operator==(const Engines&) const = default;
  };
  struct ScrapBins {
    bool operator==(const ScrapBins&) const = default;
  };
  struct MedBay {
    bool operator==(const MedBay&) const = default;
  };
  struct LoadByHand {  // which guns to switch to loading by hand
    bool clips = false;
    bool autoloaders = false;
    bool operator==(const LoadByHand&) const = default;
  };
  struct Arms {
    bool heavy = false;  // only the heavy arms and cranes go
    bool operator==(const Arms&) const = default;
  };
  struct Rails {
    bool operator==(const Rails&) const = default;
  };
  struct StartUnderControl {
    bool operator==(const StartUnderControl&) const = default;
  };
  struct SolidShot {
    bool operator==(const SolidShot&) const = default;
  };

  std::variant<Crew, Engines, ScrapBins, MedBay, LoadByHand, Arms, Rails, StartUnderControl, SolidShot> value;

  // The text of its button: "Crew to 3", "Engines down to 80 kW", "Load by hand", ...
  std::string label() const;

  bool operator==(const LockFix&) const = default;
};

namespace gate {

// One thing the career does not allow.
struct Lock {
  std::string text;                 // the whole sentence shown to the player
  std::optional<LockFix> fix;       // lifts it without research
  std::optional<std::string> node;  // key of the research node the sentence names

  bool operator==(const Lock&) const = default;
};

// "{what}: research {title} ({cost} RP)", or "{what}: no research allows it".
Lock lock(std::string_view what, const research::Node* node, std::optional<LockFix> fix);

// The locks of the design and its compiled vehicle, in the order of the
// checks: calibre and automatic mounts, feeds, mount count, crew, engine
// power, armour, scrap bins, med bays, loader arms, rails, rounds.
std::vector<Lock> allowed_with(const Blueprint& design, const Vehicle& vehicle, const Research& research);

// The design's shell design of exactly that name, else the stock round of
// exactly that name, else none.
std::optional<ShellDesign> round_named(std::span<const ShellDesign> shells, std::string_view name);

// The kinds of round research must open for this shell.
std::vector<AmmoKind> ammo_of(const ShellDesign& shell);

// What the match server says when it refuses a career's design: the
// career's name made safe to show, then the locks' texts joined by "; ".
std::string refusal(std::string_view career_name, std::span<const Lock> locks);

}  // namespace gate

}  // namespace sim
