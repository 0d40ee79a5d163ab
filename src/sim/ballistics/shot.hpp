#pragma once
// The record of one fired shell: every straight step of every projectile it
// gave rise to, the events of the shot, the holes it made and the blast marks
// it left. The simulator builds it; the battle stores it, the hit reports
// explain it and the match server sends it to clients.
//
// Positions in segments and events are world frame; positions in holes,
// craters and wounds are in the own frame of the body concerned. Lengths are
// metres, times seconds since the shell left the muzzle, speeds m/s, masses kg.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "sim/armour/material.hpp"
#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

namespace json {
class Value;
}

// What a traced projectile is; the codes are the declaration order.
enum class ProjectileKind : std::uint8_t { Shell, Fragment, Spall, Jet, Submunition };

constexpr std::array<std::string_view, 5> names_of(ProjectileKind) {
  return {"shell", "fragment", "spall", "jet", "submunition"};
}
constexpr std::array<std::string_view, 5> shown_names_of(ProjectileKind) {
  return {"Shell", "Fragment", "Spall", "Jet", "Submunition"};
}

// Where a warhead burst.
enum class BurstSite : std::uint8_t { Air, Surface, Buried };

constexpr std::array<std::string_view, 3> names_of(BurstSite) { return {"air", "surface", "buried"}; }
constexpr std::array<std::string_view, 3> shown_names_of(BurstSite) { return {"Air", "Surface", "Buried"}; }

// One straight step of one projectile. Only steps longer than 1e-5 m are
// recorded, so consecutive segments of a projectile need not join.
struct TraceSegment {
  std::uint32_t projectile = 0;  // id of the projectile that made the step
  ProjectileKind kind = ProjectileKind::Shell;
  std::uint8_t generation = 0;
  Vec2 a;                        // start of the step, world frame
  Vec2 b;                        // end of the step, world frame
  double t0 = 0.0;               // time at a, s
  double t1 = 0.0;               // time at b, s; equals t0 when the mean speed is not above 1e-9 m/s
  double speed0 = 0.0;           // speed at a, m/s
  double speed1 = 0.0;           // speed at b, m/s
  MaterialId medium;             // armour crossed, in the table of the body it belongs to; 0 in the open
  double mass = 0.0;             // kg; reads as 0 when absent

  static constexpr std::string_view type_name = "TraceSegment";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("projectile", &TraceSegment::projectile),
                   J::field("kind", &TraceSegment::kind),
                   J::field("generation", &TraceSegment::generation),
                   J::field("a", &TraceSegment::a),
                   J::field("b", &TraceSegment::b),
                   J::field("t0", &TraceSegment::t0),
                   J::field("t1", &TraceSegment::t1),
                   J::field("speed0", &TraceSegment::speed0),
                   J::field("speed1", &TraceSegment::speed1),
                   J::field("medium", &TraceSegment::medium),
                   J::field("mass", &TraceSegment::mass).default_());
  }
  bool operator==(const TraceSegment&) const = default;
};

// One passage of a projectile through the armour of one body, or into it
// where it stopped or burst.
struct Hole {
  std::size_t target = 0;        // the body, by its position in the shot's target list
  Vec2 entry;                    // where the projectile struck the armour, body frame
  Vec2 exit;                     // where it came out, came to rest or burst, body frame
  double diameter = 0.0;         // the projectile's, m
  bool through = false;          // true: it came out (a perforation)
  double time = 0.0;             // the projectile's time at exit, s
  std::uint32_t projectile = 0;  // id of the projectile

  static constexpr std::string_view type_name = "Hole";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("target", &Hole::target),     J::field("entry", &Hole::entry),
                   J::field("exit", &Hole::exit),         J::field("diameter", &Hole::diameter),
                   J::field("through", &Hole::through),   J::field("time", &Hole::time),
                   J::field("projectile", &Hole::projectile));
  }
  bool operator==(const Hole&) const = default;
};

// The mark of a burst on one armour body.
struct Crater {
  std::size_t target = 0;        // the marked body in the shot's target list
  Vec2 center;                   // body frame
  double radius = 0.0;           // m
  double time = 0.0;             // of the burst, s
  std::uint32_t projectile = 0;  // whose warhead burst

  static constexpr std::string_view type_name = "Crater";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("target", &Crater::target), J::field("center", &Crater::center),
                   J::field("radius", &Crater::radius), J::field("time", &Crater::time),
                   J::field("projectile", &Crater::projectile));
  }
  bool operator==(const Crater&) const = default;
};

// A channel cut through armour: every point within `radius` of the segment
// a-b, body frame. Later shots treat it as open space.
struct Wound {
  Vec2 a;
  Vec2 b;
  double radius = 0.0;  // m

  static constexpr std::string_view type_name = "Wound";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("a", &Wound::a), J::field("b", &Wound::b),
                   J::field("radius", &Wound::radius));
  }
  bool operator==(const Wound&) const = default;

  // Whether a body-frame point lies strictly inside the channel.
  bool contains(Vec2 p) const;
  // The nearest distance t > min_t along the ray p + t d (body frame, d a
  // unit vector) at which the ray crosses the channel's boundary.
  std::optional<double> next_boundary(Vec2 p, Vec2 d, double min_t) const;
};

// What happened at an event, with its figures. Each alternative is stored by
// its lower-case name and named by its declared one in reading errors.
struct EventKind {
  struct Impact {
    MaterialId material;            // of the plate struck, in its body's table
    double angle_deg = 0.0;         // between the path and the face normal, 0 square on
    double normal_thickness = 0.0;  // plate thickness along the normal, m
    double los_thickness = 0.0;     // along the path, m
    static constexpr std::string_view type_name = "impact";
    static constexpr std::string_view text_name = "Impact";
    static constexpr std::string_view reported_name = "Impact";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("material", &Impact::material), J::field("angle_deg", &Impact::angle_deg),
                     J::field("normal_thickness", &Impact::normal_thickness),
                     J::field("los_thickness", &Impact::los_thickness));
    }
    bool operator==(const Impact&) const = default;
  };
  struct Ricochet {
    double angle_deg = 0.0;   // angle of incidence
    double exit_speed = 0.0;  // m/s
    static constexpr std::string_view type_name = "ricochet";
    static constexpr std::string_view text_name = "Ricochet";
    static constexpr std::string_view reported_name = "Ricochet";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("angle_deg", &Ricochet::angle_deg),
                     J::field("exit_speed", &Ricochet::exit_speed));
    }
    bool operator==(const Ricochet&) const = default;
  };
  struct Perforation {
    double los_thickness = 0.0;  // path length through the armour, m
    double exit_speed = 0.0;     // m/s
    static constexpr std::string_view type_name = "perforation";
    static constexpr std::string_view text_name = "Perforation";
    static constexpr std::string_view reported_name = "Perforation";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("los_thickness", &Perforation::los_thickness),
                     J::field("exit_speed", &Perforation::exit_speed));
    }
    bool operator==(const Perforation&) const = default;
  };
  struct Stopped {
    double depth = 0.0;  // how deep in armour it came to rest, m
    static constexpr std::string_view type_name = "stopped";
    static constexpr std::string_view text_name = "Stopped";
    static constexpr std::string_view reported_name = "Stopped";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("depth", &Stopped::depth)); }
    bool operator==(const Stopped&) const = default;
  };
  struct FuseArmed {
    static constexpr std::string_view type_name = "fuse_armed";
    static constexpr std::string_view text_name = "FuseArmed";
    static constexpr std::string_view reported_name = "FuseArmed";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const FuseArmed&) const = default;
  };
  struct Detonation {
    BurstSite site = BurstSite::Air;
    std::uint32_t fragments = 0;  // actually thrown
    double crater_radius = 0.0;   // in the struck plate, m; 0 when none
    static constexpr std::string_view type_name = "detonation";
    static constexpr std::string_view text_name = "Detonation";
    static constexpr std::string_view reported_name = "Detonation";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("site", &Detonation::site), J::field("fragments", &Detonation::fragments),
                        J::field("crater_radius", &Detonation::crater_radius));
    }
    bool operator==(const Detonation&) const = default;
  };
  struct JetFormed {
    double nominal_penetration = 0.0;  // steel the jet can nominally pierce, m
    static constexpr std::string_view type_name = "jet_formed";
    static constexpr std::string_view text_name = "JetFormed";
    static constexpr std::string_view reported_name = "JetFormed";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("nominal_penetration", &JetFormed::nominal_penetration));
    }
    bool operator==(const JetFormed&) const = default;
  };
  struct Released {
    std::uint32_t submunitions = 0;
    std::uint32_t fragments = 0;  // casing pieces
    double fragment_kg = 0.0;     // their total mass
    static constexpr std::string_view type_name = "released";
    static constexpr std::string_view text_name = "Released";
    static constexpr std::string_view reported_name = "Released";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("submunitions", &Released::submunitions),
                     J::field("fragments", &Released::fragments),
                     J::field("fragment_kg", &Released::fragment_kg));
    }
    bool operator==(const Released&) const = default;
  };
  struct Spent {
    static constexpr std::string_view type_name = "spent";
    static constexpr std::string_view text_name = "Spent";
    static constexpr std::string_view reported_name = "Spent";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const Spent&) const = default;
  };
  struct LeftRange {
    static constexpr std::string_view type_name = "left_range";
    static constexpr std::string_view text_name = "LeftRange";
    static constexpr std::string_view reported_name = "LeftRange";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const LeftRange&) const = default;
  };
  struct PassedBarrel {
    double chance = 0.0;  // of striking the barrel, 0 to 1
    static constexpr std::string_view type_name = "passed_barrel";
    static constexpr std::string_view text_name = "PassedBarrel";
    static constexpr std::string_view reported_name = "PassedBarrel";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("chance", &PassedBarrel::chance)); }
    bool operator==(const PassedBarrel&) const = default;
  };

  std::variant<Impact, Ricochet, Perforation, Stopped, FuseArmed, Detonation, JetFormed, Released, Spent, LeftRange,
               PassedBarrel>
      value = Impact{};

  static constexpr std::string_view type_name = "EventKind";
  static constexpr json::Tagging tagging = json::Tagging::internal("type");
  bool operator==(const EventKind&) const = default;
};

// One noteworthy moment of a shot, with the state of the projectile that
// caused it at that moment.
struct Event {
  double time = 0.0;                  // the projectile's own clock, s
  Vec2 pos;                           // world frame
  std::uint32_t projectile = 0;       // id of the projectile
  ProjectileKind kind = ProjectileKind::Shell;
  std::uint8_t generation = 0;
  std::optional<std::size_t> target;  // the body concerned, by its index in the shot's targets; none for no body
  EventKind event;

  static constexpr std::string_view type_name = "Event";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("time", &Event::time),           J::field("pos", &Event::pos),
                   J::field("projectile", &Event::projectile), J::field("kind", &Event::kind),
                   J::field("generation", &Event::generation), J::field("target", &Event::target),
                   J::field("event", &Event::event));
  }
  bool operator==(const Event&) const = default;

  // One line for the firing range: "0.5000 s  shell #0  stopped after 23 mm
  // of armour". `materials` names an impact's plate; an id past its end names
  // entry 0, and an empty list names nothing.
  std::string describe(std::span<const Material> materials) const;
};

// The complete account of one fired shell.
struct ShotResult {
  std::vector<TraceSegment> segments;  // grouped by projectile in ascending id, each in time order
  std::vector<Event> events;           // in the order they happened
  std::vector<Hole> holes;             // in the order made
  std::vector<Crater> craters;         // in the order made
  std::uint32_t projectiles = 0;       // ids handed out, the shell included; 0 for a shot not fired
  bool truncated = false;              // some projectile was refused at the cap on projectiles

  static constexpr std::string_view type_name = "ShotResult";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("segments", &ShotResult::segments), J::field("events", &ShotResult::events),
                   J::field("holes", &ShotResult::holes),       J::field("craters", &ShotResult::craters),
                   J::field("projectiles", &ShotResult::projectiles),
                   J::field("truncated", &ShotResult::truncated));
  }
  bool operator==(const ShotResult&) const = default;

  // Whether every index the record carries names something: every projectile
  // id below `projectiles`, every target below `targets`, and every material
  // (segment media and impacted plates) below `materials`, the length of the
  // largest material table among the shot's bodies. A record that came from
  // outside is used only after this passes; the sentence says what is wrong.
  Result<void> check(std::size_t targets, std::size_t materials) const;
  // Reads a record received from a peer and checks it as above.
  static Result<ShotResult> from_outside(const json::Value& value, std::size_t targets, std::size_t materials);
};

TAVROSEL_JSON_DECLARE(TraceSegment);
TAVROSEL_JSON_DECLARE(Hole);
TAVROSEL_JSON_DECLARE(Crater);
TAVROSEL_JSON_DECLARE(Wound);
TAVROSEL_JSON_DECLARE(EventKind);
TAVROSEL_JSON_DECLARE(Event);
TAVROSEL_JSON_DECLARE(ShotResult);
TAVROSEL_JSON_DECLARE(ProjectileKind);
TAVROSEL_JSON_DECLARE(BurstSite);
// A unit's wounds: one list per hit target of its vehicle.
TAVROSEL_JSON_DECLARE(std::vector<std::vector<Wound>>);

}  // namespace sim
