#pragma once
// Research: what a career buys with its research points. The fixed table of
// sixty nodes, what each opens, and what a set of bought nodes allows: the
// limits on the designs a career may field, the parts and rounds it may use,
// its design budget and the upgrades its vehicles carry.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/unit/upgrades.hpp"

namespace sim {

enum class UpgradeKind : std::uint8_t { Sturdy, Tuning, Hardy, Medicine, Drill, Mechanics, Tnt, Armour };

// Kinds of round that need research; solid shot with no fuse, an impact or a
// delayed fuse needs none.
enum class AmmoKind : std::uint8_t {
  He,       // high explosive
  Aphe,     // armour-piercing with a burst charge
  Heat,     // shaped charge
  Carrier,  // shells that carry shells
  Fuses,    // time and proximity fuses
};

// What buying a node opens.
struct Unlock {
  struct Calibre {
    std::optional<std::uint32_t> mm;  // guns up to this calibre; none: any
    bool operator==(const Calibre&) const = default;
  };
  struct Mounts {
    std::optional<std::uint32_t> count;  // up to this many gun mounts; none: any number
    bool operator==(const Mounts&) const = default;
  };
  struct Crew {
    std::optional<std::uint32_t> count;  // a crew up to this size; none: any size
    bool operator==(const Crew&) const = default;
  };
  struct Engines {
    std::optional<std::uint32_t> kw;  // engines up to this power in all; none: any
    bool operator==(const Engines&) const = default;
  };
  struct Armour {
    std::string material;  // armour of this material, by its name in the material table
    bool operator==(const Armour&) const = default;
  };
  struct ScrapBins {
    bool operator==(const ScrapBins&) const = default;
  };
  struct MedBay {
    bool operator==(const MedBay&) const = default;
  };
  struct Clip {
    bool operator==(const Clip&) const = default;
  };
  struct Autoloader {
    bool operator==(const Autoloader&) const = default;
  };
  struct Arms {  // light and medium loader arms
    bool operator==(const Arms&) const = default;
  };
  struct HeavyArms {  // heavy loader arms and cranes
    bool operator==(const HeavyArms&) const = default;
  };
  struct Rails {
    bool operator==(const Rails&) const = default;
  };
  struct AutoTurrets {  // mounts that start in automatic mode
    bool operator==(const AutoTurrets&) const = default;
  };
  struct Budget {
    std::uint32_t credits = 0;  // the design budget
    bool operator==(const Budget&) const = default;
  };
  struct Upgrade {
    UpgradeKind kind = UpgradeKind::Sturdy;  // one level of it
    bool operator==(const Upgrade&) const = default;
  };
  struct Ammo {
    AmmoKind kind = AmmoKind::He;
    bool operator==(const Ammo&) const = default;
  };

  std::variant<Calibre, Mounts, Crew, Engines, Armour, ScrapBins, MedBay, Clip, Autoloader, Arms, HeavyArms, Rails,
               AutoTurrets, Budget, Upgrade, Ammo>
      value;

  template <class Kind>
  bool is() const {
    return std::holds_alternative<Kind>(value);
  }

  bool operator==(const Unlock&) const = default;
};

namespace research {

// The columns of the research tree.
enum class Branch : std::uint8_t { Logistics, Firepower, Protection, Crew, Mobility };

// "Logistics", "Firepower", "Protection", "Crew", "Mobility".
std::string_view title(Branch branch);

// One entry of the research table.
struct Node {
  Unlock unlock;                        // what buying it opens
  std::string_view key;                 // unique, stored in careers
  std::string_view title;               // shown to the player and used in messages
  std::string_view text;                // one line on what it does
  std::vector<std::string_view> needs;  // keys of the nodes to buy first
  std::uint32_t cost = 0;               // RP
  Branch branch = Branch::Logistics;
  std::uint8_t stage = 1;               // 1 or 2; above 2 is coming later: not for sale, never counted
};

// The sixty nodes in table order, built once and shared.
std::span<const Node> table();

// The node of that exact key, if any (stage not considered).
const Node* find(std::string_view key);

// Among the nodes of stage 2 or below that open exactly this, the cheapest
// (the earlier on equal cost); none when no node opens it.
const Node* unlocking(const Unlock& unlock);

// Whether a node of stage 2 or below may still be sold or counted.
constexpr bool is_current(const Node& node) { return node.stage <= 2; }

}  // namespace research

// What a set of bought nodes allows.
struct Research {
  std::optional<double> calibre = 0.04;     // largest gun calibre, m; none: any
  std::optional<std::uint32_t> mounts = 1;  // most gun mounts; none: any
  std::optional<std::uint32_t> crew = 3;    // largest crew; none: any
  std::optional<std::uint32_t> engines = 80;  // most engine power in all, kW; none: any
  std::vector<std::string> armour = {"steel", "wood"};  // material names allowed
  std::vector<Unlock> unlocks;   // parts opened: only the kinds without data, ScrapBins to AutoTurrets
  std::vector<AmmoKind> ammo;    // kinds of round opened
  Upgrades upgrades;
  std::uint32_t budget = 14000;  // the design budget of the career's vehicles, credits

  // The research of a career that has bought nothing.
  static Research start();
  // The research the keys buy, each known node counted once whatever its
  // prerequisites; unknown keys are skipped.
  static Research from_bought(std::span<const std::string> bought);

  // Whether a part without data (ScrapBins to AutoTurrets) is opened.
  bool has(const Unlock& part) const;
  bool has(AmmoKind kind) const;

  bool operator==(const Research&) const = default;
};

}  // namespace sim
