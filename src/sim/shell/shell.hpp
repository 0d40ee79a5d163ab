#pragma once
// A fired munition as the simulation uses it: size, mass and speed, how it
// meets armour, what it does when it goes off (Warhead), what sets it off
// (Fuse), and how the whole round is stowed and breaks up (Round, Casing).
// A cluster warhead carries further shells (Submunition), so a shell is a tree
// of plain values: copied whole, compared field by field, never shared.
//
// The alternatives of Warhead and Fuse are stored in lower case ("delayed")
// and shown by their own names ("Delayed") in the one-line text.

#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"
#include "sim/shell/stowed.hpp"

namespace sim {

// The area a round of this diameter shows square on, m²: π d² / 4.
inline double cross_section(double diameter) { return std::numbers::pi * diameter * diameter / 4.0; }

struct Submunition;

// What the shell does when its fuse goes off. The alternatives' order is their
// index, which a tag read from buffered content may give instead of the name.
struct Warhead {
  // An inert penetrator.
  struct Solid {
    static constexpr std::string_view type_name = "solid";
    static constexpr std::string_view text_name = "Solid";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const Solid&) const = default;
  };
  struct Explosive {
    double filler_kg = 0.0;  // TNT the shell bursts with, kg
    static constexpr std::string_view type_name = "explosive";
    static constexpr std::string_view text_name = "Explosive";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("filler_kg", &Explosive::filler_kg)); }
    bool operator==(const Explosive&) const = default;
  };
  struct ShapedCharge {
    // The jet perforates this many calibres of steel, whatever the shell's speed.
    double penetration_calibers = 0.0;
    static constexpr std::string_view type_name = "shaped_charge";
    static constexpr std::string_view text_name = "ShapedCharge";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("penetration_calibers", &ShapedCharge::penetration_calibers));
    }
    bool operator==(const ShapedCharge&) const = default;
  };
  struct Cluster {
    std::vector<Submunition> payload;  // released, in order, when the fuse goes off; may be empty
    static constexpr std::string_view type_name = "cluster";
    static constexpr std::string_view text_name = "Cluster";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("payload", &Cluster::payload)); }
    bool operator==(const Cluster&) const = default;
  };

  // Default-constructs Solid. No initialiser: clang instantiates the
  // converting constructor where the class ends, and with it the destructor
  // of a payload whose element type is not yet complete.
  std::variant<Solid, Explosive, ShapedCharge, Cluster> value;

  static constexpr std::string_view type_name = "Warhead";
  static constexpr json::Tagging tagging = json::Tagging::internal("type");
  bool operator==(const Warhead&) const = default;
};

// What sets the shell off. The alternatives' order is their index, as for Warhead.
struct Fuse {
  // Never goes off.
  struct None {
    static constexpr std::string_view type_name = "none";
    static constexpr std::string_view text_name = "None";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const None&) const = default;
  };
  // Goes off on first contact with solid material.
  struct Impact {
    static constexpr std::string_view type_name = "impact";
    static constexpr std::string_view text_name = "Impact";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const Impact&) const = default;
  };
  // Arms after biting `sensitivity_m` deep into material, goes off `delay_s` later.
  struct Delayed {
    double delay_s = 0.0;
    double sensitivity_m = 0.0;
    static constexpr std::string_view type_name = "delayed";
    static constexpr std::string_view text_name = "Delayed";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("delay_s", &Delayed::delay_s),
                        J::field("sensitivity_m", &Delayed::sensitivity_m));
    }
    bool operator==(const Delayed&) const = default;
  };
  // Goes off `time_s` after leaving the barrel (a submunition: after being
  // thrown out). With `set_by_aim` the gunner sets the time on firing so that
  // it bursts `offset_m` beyond the aim point (negative: short of it);
  // `time_s` serves when nothing is aimed at.
  struct Timed {
    double time_s = 0.0;
    bool set_by_aim = false;
    double offset_m = 0.0;
    static constexpr std::string_view type_name = "timed";
    static constexpr std::string_view text_name = "Timed";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("time_s", &Timed::time_s), J::field("set_by_aim", &Timed::set_by_aim).default_(),
                     J::field("offset_m", &Timed::offset_m).default_());
    }
    bool operator==(const Timed&) const = default;
  };
  // Arms `arming_m` from the muzzle (a submunition: from where it is thrown
  // out). With `on_entry` it bursts as soon as anything is within
  // `distance_m`, without it when level with anything it passes that close.
  // Striking something sets it off too.
  struct Proximity {
    double distance_m = 0.0;
    double arming_m = 0.0;
    bool on_entry = false;
    static constexpr std::string_view type_name = "proximity";
    static constexpr std::string_view text_name = "Proximity";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("distance_m", &Proximity::distance_m),
                     J::field("arming_m", &Proximity::arming_m),
                     J::field("on_entry", &Proximity::on_entry).default_());
    }
    bool operator==(const Proximity&) const = default;
  };

  std::variant<None, Impact, Delayed, Timed, Proximity> value = None{};

  static constexpr std::string_view type_name = "Fuse";
  static constexpr json::Tagging tagging = json::Tagging::internal("type");
  bool operator==(const Fuse&) const = default;
};

// The casing that breaks up when a cluster warhead throws out its payload.
struct Casing {
  double kg = 0.0;            // all fragments together, kg
  std::uint32_t pieces = 0;   // number of fragments
  double speed = 0.0;         // the fragments' speed, m/s

  static constexpr std::string_view type_name = "Casing";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("kg", &Casing::kg), J::field("pieces", &Casing::pieces),
                   J::field("speed", &Casing::speed));
  }
  bool operator==(const Casing&) const = default;
};

// The whole round as racks, crews and loaders see it. A stored shell without
// one reads as this default: no casing and every number zero.
struct Round {
  Stowed stowed;
  // TNT the round itself holds: an explosive or shaped charge's filling and,
  // for a carrier, the charge that throws its payload, kg.
  double own_tnt_kg = 0.0;
  // Present exactly when the shell is a carrier, for shells made from designs.
  std::optional<Casing> casing;

  static constexpr std::string_view type_name = "Round";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("stowed", &Round::stowed), J::field("own_tnt_kg", &Round::own_tnt_kg),
                   J::field("casing", &Round::casing));
  }
  bool operator==(const Round&) const = default;
};

// The overmatch ratio every designed round is built with: a plate thinner
// than a third of its calibre cannot turn it aside.
inline constexpr double designed_overmatch_ratio = 3.0;

struct Shell {
  std::string name;                 // shown in messages; racks and guns know a kind of round by it
  double diameter = 0.0;            // calibre, m; equals the calibre of the gun that fires it
  double mass = 0.0;                // projectile in flight, kg
  double muzzle_velocity = 0.0;     // m/s; for a submunition, its throw speed relative to the carrier
  double penetrator_quality = 0.0;  // scales the ability to pass armour; higher passes more
  // Impact angle from the plate's normal beyond which the shell glances off a
  // plate of ricochet factor 1, degrees.
  double ricochet_angle_deg = 0.0;
  // A plate thinner than diameter / overmatch_ratio cannot make it ricochet.
  double overmatch_ratio = 0.0;
  Warhead warhead;
  Fuse fuse;
  Round round;

  static constexpr std::string_view type_name = "Shell";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &Shell::name),
                   J::field("diameter", &Shell::diameter),
                   J::field("mass", &Shell::mass),
                   J::field("muzzle_velocity", &Shell::muzzle_velocity),
                   J::field("penetrator_quality", &Shell::penetrator_quality),
                   J::field("ricochet_angle_deg", &Shell::ricochet_angle_deg),
                   J::field("overmatch_ratio", &Shell::overmatch_ratio),
                   J::field("warhead", &Shell::warhead),
                   J::field("fuse", &Shell::fuse),
                   J::field("round", &Shell::round).default_());
  }
  bool operator==(const Shell&) const = default;

  // The first fault that makes the shell unfit to fire, as a sentence naming
  // the shell at fault (for a cluster, possibly one of its submunitions').
  // Only size, mass, quality, velocity, ricochet angle and filler are judged.
  Result<void> check() const;

  // The ready-made munitions offered where no designed round is at hand: each
  // stock design fired from a plain hand-fed gun of its own calibre, in the
  // stock list's order. A fresh list on every call.
  static std::vector<Shell> presets();
};

// One batch of a cluster warhead's payload.
struct Submunition {
  std::uint32_t count = 0;  // released in the batch (on each side when mirrored); 0 releases nothing
  Shell shell;              // its muzzle_velocity is the throw speed
  double spread_deg = 0.0;  // full width of the fan; the ballistics clamp it to 0..360
  double direction_deg = 0.0;  // middle of the fan from the carrier's line of flight, 90 to the left
  bool mirrored = false;       // released a second time mirrored across the line of flight
  bool over_ground = false;    // the fan aims velocities over the ground, not throws relative to the carrier

  static constexpr std::string_view type_name = "Submunition";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("count", &Submunition::count),
                   J::field("shell", &Submunition::shell),
                   J::field("spread_deg", &Submunition::spread_deg),
                   J::field("direction_deg", &Submunition::direction_deg).default_(),
                   J::field("mirrored", &Submunition::mirrored).default_(),
                   J::field("over_ground", &Submunition::over_ground).default_());
  }
  bool operator==(const Submunition&) const = default;
};

// A unit's selected shells, one per gun in gun order; none for a gun without
// one (written as null).
using ShellSlots = std::vector<std::optional<Shell>>;

TAVROSEL_JSON_DECLARE(Warhead);
TAVROSEL_JSON_DECLARE(Fuse);
TAVROSEL_JSON_DECLARE(Casing);
TAVROSEL_JSON_DECLARE(Round);
TAVROSEL_JSON_DECLARE(Shell);
TAVROSEL_JSON_DECLARE(Submunition);

}  // namespace sim
