#pragma once
// The hit report: what one shot did to one vehicle, stage by stage, fragment
// by fragment, part by part and crew member by crew member. A plain value
// that owns its texts and lists; the battle world builds it while it
// resolves a strike (build.hpp), keeps it for a second, and the match server
// sends it to the clients inside its tick messages, which is why its JSON
// form is compact and read straight from the received bytes.
//
// Every position and direction is in the struck vehicle's own frame at the
// moment of the strike; times inside a report are on the shot record's clock,
// the report's own `time` on the world's.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "sim/ballistics/shot.hpp"
#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"
#include "sim/geom/geom.hpp"
#include "sim/vehicle/part.hpp"

namespace sim::hit_report {

// The kind of the fired round's warhead.
enum class WarheadKind : std::uint8_t { Solid, Explosive, ShapedCharge, Carrier };
constexpr std::array<std::string_view, 4> names_of(WarheadKind) {
  return {"Solid", "Explosive", "ShapedCharge", "Carrier"};
}

// What a path, or a strike as a whole, ended in; ranked from most to least
// severe in declaration order.
enum class Outcome : std::uint8_t {
  DetonatedInside,
  Penetrated,
  Overpenetrated,
  DetonatedInArmour,
  DetonatedOutside,
  Stopped,
  Ricochet,
  Fragments,
};
constexpr std::array<std::string_view, 8> names_of(Outcome) {
  return {"DetonatedInside",   "Penetrated",       "Overpenetrated", "DetonatedInArmour",
          "DetonatedOutside", "Stopped",          "Ricochet",       "Fragments"};
}

// What happened at one plate: a bare name, or {"Burst": "air"}.
struct StageResult {
#define TAVROSEL_STAGE_RESULT(Name)                                                            \
  struct Name {                                                                                \
    static constexpr std::string_view type_name = #Name;                                       \
    template <class J = json::Describe> static constexpr auto fields() { return J::list(); }  \
    bool operator==(const Name&) const = default;                                              \
  };
  TAVROSEL_STAGE_RESULT(Pierced)
  TAVROSEL_STAGE_RESULT(Stopped)
  TAVROSEL_STAGE_RESULT(Ricochet)
  struct Burst {
    BurstSite site = BurstSite::Air;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Burst";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Burst::site)); }
    bool operator==(const Burst&) const = default;
  };
  TAVROSEL_STAGE_RESULT(Jet)
  TAVROSEL_STAGE_RESULT(Released)
#undef TAVROSEL_STAGE_RESULT

  std::variant<Pierced, Stopped, Ricochet, Burst, Jet, Released> value;

  static constexpr std::string_view type_name = "StageResult";
  static constexpr json::Tagging tagging = json::Tagging::external();

  template <class V>
  bool is() const { return std::holds_alternative<V>(value); }
  bool operator==(const StageResult&) const = default;
};

// A depth of armour that may be without limit (a material of no resistance).
// The JSON writers put null for every number that is not finite, and a null
// is read back here as +∞, so a report that says "no limit" stays readable.
struct Depth {
  double m = 0.0;

  void write_json(json::Writer& w) const { w.float_(m); }
  static json::Status read_json(json::Source& s, Depth& out);
  bool operator==(const Depth&) const = default;
};

// One plate or part a projectile met.
struct Stage {
  Vec2 at;
  Part part;
  std::string material;
  double angle_deg = 0.0;         // against the plate's normal
  double thickness = 0.0;         // met along the line of flight, m
  double normal_thickness = 0.0;  // along the plate's normal, m
  double cut = 0.0;               // how far it cut in when it pierced or stopped, m
  Depth could_pierce;             // how much of the plate it could have pierced on arrival, m
  StageResult result;
  bool jet = false;               // met by the jet the projectile formed
  double time = 0.0;              // s

  static constexpr std::string_view type_name = "Stage";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("at", &Stage::at), J::field("part", &Stage::part), J::field("material", &Stage::material),
                   J::field("angle_deg", &Stage::angle_deg), J::field("thickness", &Stage::thickness),
                   J::field("normal_thickness", &Stage::normal_thickness), J::field("cut", &Stage::cut),
                   J::field("could_pierce", &Stage::could_pierce), J::field("result", &Stage::result),
                   J::field("jet", &Stage::jet), J::field("time", &Stage::time).default_());
  }
  bool operator==(const Stage&) const = default;
};

// A piece of a path: from, to, and whether it runs through armour.
using Piece = std::tuple<Vec2, Vec2, bool>;

// The path of the fired shell or a sub-munition through or onto the vehicle.
struct HitPath {
  ProjectileKind kind = ProjectileKind::Shell;  // shell or submunition
  std::string name;                             // of the round it came from
  std::vector<Piece> pieces;
  std::vector<std::pair<double, double>> times;  // per piece, s at its two ends
  Vec2 dir_in;                                   // a unit vector, or zero
  std::optional<Vec2> entry;                     // where it met its first plate
  std::vector<Stage> stages;
  Outcome outcome = Outcome::Fragments;

  static constexpr std::string_view type_name = "HitPath";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("kind", &HitPath::kind), J::field("name", &HitPath::name),
                   J::field("pieces", &HitPath::pieces), J::field("times", &HitPath::times).default_(),
                   J::field("dir_in", &HitPath::dir_in), J::field("entry", &HitPath::entry).default_(),
                   J::field("stages", &HitPath::stages), J::field("outcome", &HitPath::outcome));
  }
  bool operator==(const HitPath&) const = default;
};

// A spray of fragments, drawn as a line.
struct Spray {
  ProjectileKind kind = ProjectileKind::Fragment;
  Vec2 a;
  Vec2 b;
  bool harmful = false;  // holed an inner part, or passed near a crew member the strike hurt
  double t0 = 0.0;
  double t1 = 0.0;

  static constexpr std::string_view type_name = "Spray";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("kind", &Spray::kind), J::field("a", &Spray::a), J::field("b", &Spray::b),
                   J::field("harmful", &Spray::harmful), J::field("t0", &Spray::t0).default_(),
                   J::field("t1", &Spray::t1).default_());
  }
  bool operator==(const Spray&) const = default;
};

// A burst, a release or a crater near the vehicle: {"Crater": {...}}.
struct Mark {
  struct Burst {
    Vec2 at;
    BurstSite site = BurstSite::Air;
    double time = 0.0;
    static constexpr std::string_view type_name = "Burst";
    template <class J = json::Describe> static constexpr auto fields() {
      return J::list(J::field("at", &Burst::at), J::field("site", &Burst::site),
                     J::field("time", &Burst::time).default_());
    }
    bool operator==(const Burst&) const = default;
  };
  struct Release {
    Vec2 at;
    double time = 0.0;
    static constexpr std::string_view type_name = "Release";
    template <class J = json::Describe> static constexpr auto fields() {
      return J::list(J::field("at", &Release::at), J::field("time", &Release::time).default_());
    }
    bool operator==(const Release&) const = default;
  };
  struct Crater {
    Vec2 at;
    double radius = 0.0;
    double time = 0.0;
    static constexpr std::string_view type_name = "Crater";
    template <class J = json::Describe> static constexpr auto fields() {
      return J::list(J::field("at", &Crater::at), J::field("radius", &Crater::radius),
                     J::field("time", &Crater::time).default_());
    }
    bool operator==(const Crater&) const = default;
  };

  std::variant<Burst, Release, Crater> value = Burst{};

  static constexpr std::string_view type_name = "Mark";
  static constexpr json::Tagging tagging = json::Tagging::external();
  bool operator==(const Mark&) const = default;
};

// A part that lost health or was destroyed.
struct PartDamage {
  Part part;
  std::string name;            // "the hull", "fuel tank 'Rear'", ...
  double lost = 0.0;           // share of its full health the strike took
  bool destroyed = false;      // the strike broke it
  std::optional<double> time;  // earliest moment the shot record shows it struck, s

  static constexpr std::string_view type_name = "PartDamage";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("part", &PartDamage::part), J::field("name", &PartDamage::name),
                   J::field("lost", &PartDamage::lost), J::field("destroyed", &PartDamage::destroyed),
                   J::field("time", &PartDamage::time).omit_none());
  }
  bool operator==(const PartDamage&) const = default;
};

// A crew member the strike hurt.
struct CrewHarm {
  Vec2 pos;                                          // where he was, vehicle frame
  bool killed = false;
  std::optional<std::uint32_t> member;               // his place in the crew list
  std::optional<std::pair<double, double>> health;   // before and after

  static constexpr std::string_view type_name = "CrewHarm";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("pos", &CrewHarm::pos), J::field("killed", &CrewHarm::killed),
                   J::field("member", &CrewHarm::member).omit_none(),
                   J::field("health", &CrewHarm::health).omit_none());
  }
  bool operator==(const CrewHarm&) const = default;
};

struct HitReport {
  std::uint64_t tick = 0;     // the world tick of the strike
  std::uint32_t seq = 0;      // its number among the reports of that tick
  double time = 0.0;          // world time of the strike, s
  std::uint64_t shooter = 0;  // the firing unit
  std::uint64_t gun = 0;      // its gun that fired
  std::uint64_t target = 0;   // the struck unit
  std::string design;         // the struck unit's design
  std::string shell;          // the round fired
  double caliber_mm = 0.0;
  WarheadKind warhead = WarheadKind::Solid;
  bool was_out = false;       // counted as knocked out before the strike
  bool knocked_out = false;   // this strike put it out
  std::vector<double> mount_angles;  // per mount of the target, rad
  std::vector<HitPath> paths;
  std::vector<Spray> sprays;
  std::vector<Mark> marks;
  std::vector<PartDamage> parts;
  std::vector<CrewHarm> crew;
  std::vector<std::string> fires;  // "rack 'Hull' on fire", "rack 'Hull' cooking off"
  Outcome outcome = Outcome::Fragments;

  static constexpr std::string_view type_name = "HitReport";
  template <class J = json::Describe> static constexpr auto fields() {
    using R = HitReport;
    return J::list(J::field("tick", &R::tick), J::field("seq", &R::seq), J::field("time", &R::time),
                   J::field("shooter", &R::shooter), J::field("gun", &R::gun), J::field("target", &R::target),
                   J::field("design", &R::design), J::field("shell", &R::shell),
                   J::field("caliber_mm", &R::caliber_mm), J::field("warhead", &R::warhead),
                   J::field("was_out", &R::was_out), J::field("knocked_out", &R::knocked_out),
                   J::field("mount_angles", &R::mount_angles), J::field("paths", &R::paths),
                   J::field("sprays", &R::sprays), J::field("marks", &R::marks), J::field("parts", &R::parts),
                   J::field("crew", &R::crew), J::field("fires", &R::fires), J::field("outcome", &R::outcome));
  }
  bool operator==(const HitReport&) const = default;
};

// Appends the compact JSON text of a report to the buffer.
void write(const HitReport& report, std::string& out);
// A JSON array of reports; the first fault fails the whole list, with its
// line and column.
Result<std::vector<HitReport>> read_list(std::string_view text);

}  // namespace sim::hit_report

namespace sim {

using hit_report::HitReport;

TAVROSEL_JSON_DECLARE(hit_report::WarheadKind);
TAVROSEL_JSON_DECLARE(hit_report::Outcome);
TAVROSEL_JSON_DECLARE(hit_report::StageResult);
TAVROSEL_JSON_DECLARE(hit_report::Stage);
TAVROSEL_JSON_DECLARE(hit_report::HitPath);
TAVROSEL_JSON_DECLARE(hit_report::Spray);
TAVROSEL_JSON_DECLARE(hit_report::Mark);
TAVROSEL_JSON_DECLARE(hit_report::PartDamage);
TAVROSEL_JSON_DECLARE(hit_report::CrewHarm);
TAVROSEL_JSON_DECLARE(hit_report::HitReport);
TAVROSEL_JSON_DECLARE(std::vector<hit_report::HitReport>);

}  // namespace sim
