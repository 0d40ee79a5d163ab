#pragma once
// What a career still locks of the round being edited: the body kinds and
// fuses research must open and the largest gun calibre, which research node
// would lift each lock and how it stands, and the one-click change of the
// round that makes it allowed instead (`RoundFix`).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim/career/career.hpp"
#include "sim/career/research.hpp"
#include "sim/shell/shell_model.hpp"

namespace client::ammo {

// The career as the ammunition editor sees it.
struct CareerLink {
  sim::Research research;  // from the career's bought nodes
  sim::Career career;      // a full copy

  // Every field of both; a calibre limit that is not a number is never equal.
  bool operator==(const CareerLink&) const = default;
};

// A change of the round that lifts a lock without research.
struct RoundFix {
  struct SolidShot {  // body solid, fuse none, batches gone
    bool operator==(const SolidShot&) const = default;
  };
  struct ImpactFuse {
    bool operator==(const ImpactFuse&) const = default;
  };
  struct Calibre {
    double calibre = 0.0;  // m
    bool operator==(const Calibre&) const = default;
  };
  std::variant<SolidShot, ImpactFuse, Calibre> value;

  // Changes the round; true when it now differs (a number that is not a
  // number counts as different).
  bool apply(sim::ShellDesign& round) const;
  // "Make it solid shot", "Impact fuse instead", "Calibre to {:.0} mm".
  std::string label() const;
  bool operator==(const RoundFix&) const = default;
};

enum class LockSubject : std::uint8_t { Body, Fuse, Calibre };

// One lock the career puts on the round.
struct RoundLock {
  std::optional<RoundFix> fix;              // what lifts it without research
  std::string text;                         // the sentence shown
  const sim::research::Node* node = nullptr;  // the research that would lift it; null: none does
  LockSubject subject = LockSubject::Body;
  bool operator==(const RoundLock&) const = default;
};

// What the career's research adds to the player's rounds: TNT energy and
// hand loading, each 1 + 0.1 a level counted up to level 3, with the note
// shown beside the figures (none while the factor is 1).
struct Bonus {
  double tnt = 1.0;
  std::optional<std::string> tnt_note;  // "TNT +{} %: research (Higher-energy TNT {})"
  double loading = 1.0;
  std::optional<std::string> loading_note;  // "loading +{} % faster: research (Drilled loaders {})"
};
Bonus bonus_of(const std::optional<CareerLink>& career);

// The body kinds a round may be changed to, in order.
enum class BodyKind : std::uint8_t { Solid, Explosive, ShapedCharge, Carrier };

// Kind locks in `gate::ammo_of` order, then the calibre lock.
std::vector<RoundLock> round_locks(const sim::ShellDesign& round, const CareerLink& career);
// Changes the body in place: a shaped charge gets one calibre of stand-off
// and the standard liner, a carrier no batches; every kind but solid turns
// no fuse into an impact fuse.
void with_body(sim::ShellDesign& round, BodyKind kind);
// "{} is researched", "{} costs {} RP; this career has {}: it can be
// researched now", or the refusal of `Career::can_buy`.
std::string node_standing(const sim::Career& career, const sim::research::Node& node);

}  // namespace client::ammo
