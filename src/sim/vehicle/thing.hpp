#pragma once
// What the crew tend (breeches, racks, engines, doors, ...) named by kind and
// index, the outlines their reach is measured against, and the lists the
// crew walking grids are made from.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "sim/core/describe.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

struct Vehicle;

// The kinds of Thing, defined apart so that each is complete (and default
// constructible) before the variant holding them.
namespace thing_kind {
#define TAVROSEL_THING_KIND(Name)                                                     \
struct Name {                                                                       \
  std::uint64_t index = 0; /* position in the vehicle's list of this kind */        \
  static constexpr bool newtype = true;                                             \
  static constexpr std::string_view type_name = #Name;                              \
  template <class J = json::Describe> \
  static constexpr auto fields() { return J::list(J::field("0", &Name::index)); } \
  bool operator==(const Name&) const = default;                                     \
};
TAVROSEL_THING_KIND(Breech)  // by gun index
TAVROSEL_THING_KIND(Mount)
TAVROSEL_THING_KIND(Rack)
TAVROSEL_THING_KIND(Tank)
TAVROSEL_THING_KIND(Engine)
TAVROSEL_THING_KIND(Track)
struct Wound {
  Vec2 a;  // vehicle frame
  Vec2 b;
  static constexpr std::string_view type_name = "Wound";
  template <class J = json::Describe>
  static constexpr auto fields() { return J::list(J::field("a", &Wound::a), J::field("b", &Wound::b)); }
  bool operator==(const Wound&) const = default;
};
TAVROSEL_THING_KIND(Arm)
TAVROSEL_THING_KIND(Rail)
struct RailStop {
  std::uint64_t rail = 0;
  std::uint64_t stop = 0;  // into the rail's stopping places
  static constexpr std::string_view type_name = "RailStop";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("rail", &RailStop::rail), J::field("stop", &RailStop::stop));
  }
  bool operator==(const RailStop&) const = default;
};
TAVROSEL_THING_KIND(Wheel)
TAVROSEL_THING_KIND(Door)
TAVROSEL_THING_KIND(MedBay)
TAVROSEL_THING_KIND(ScrapBin)
#undef TAVROSEL_THING_KIND

}  // namespace thing_kind

// One thing of a compiled vehicle the crew tend. Stored as an object whose
// only key is the variant's name: {"Rack": 2}, {"Wound": {"a": .., "b": ..}}.
struct Thing {
  using Breech = thing_kind::Breech;
  using Mount = thing_kind::Mount;
  using Rack = thing_kind::Rack;
  using Tank = thing_kind::Tank;
  using Engine = thing_kind::Engine;
  using Track = thing_kind::Track;
  using Wound = thing_kind::Wound;
  using Arm = thing_kind::Arm;
  using Rail = thing_kind::Rail;
  using RailStop = thing_kind::RailStop;
  using Wheel = thing_kind::Wheel;
  using Door = thing_kind::Door;
  using MedBay = thing_kind::MedBay;
  using ScrapBin = thing_kind::ScrapBin;

  std::variant<Breech, Mount, Rack, Tank, Engine, Track, Wound, Arm, Rail, RailStop, Wheel, Door, MedBay, ScrapBin> value;

  static constexpr std::string_view type_name = "Thing";
  static constexpr json::Tagging tagging = json::Tagging::external();

  bool operator==(const Thing&) const = default;
};

// The outline of a thing, vehicle frame (or a turret frame for turret floors).
struct Shape {
  struct Polygon {
    double margin = 0.0;       // added to the distance to the outline
    std::vector<Vec2> points;  // convex outline
    bool operator==(const Polygon&) const = default;
  };
  struct Segment {
    Vec2 a, b;
    bool operator==(const Segment&) const = default;
  };
  struct Circle {
    double radius = 0.0;
    Vec2 centre;
    bool operator==(const Circle&) const = default;
  };
  struct Polyline {
    std::vector<Vec2> points;  // an open chain
    bool operator==(const Polyline&) const = default;
  };
  std::variant<Polygon, Segment, Circle, Polyline> value;

  // Metres from p to the shape, never negative, possibly +infinity.
  double distance(Vec2 p) const;
  // The least and greatest corners of its points (a circle: centre ± radius).
  std::pair<Vec2, Vec2> bounds() const;

  bool operator==(const Shape&) const = default;
};

namespace crew {

// What each outline of tagged_solids is to the walking grids.
enum class SolidKind : std::uint8_t { Solid, RunningGear, Barrel, Recoil, CrewedTurret };

// Every thing of the vehicle but wounds and scrap bins, kind by kind, index by index.
std::vector<Thing> fixed_things(const Vehicle& v);
// The outlines of everything that blocks walking, tagged; `crewed` holds one
// flag per mount (missing entries uncrewed).
std::vector<std::pair<std::vector<Vec2>, SolidKind>> tagged_solids(const Vehicle& v, std::span<const bool> crewed);
// The outlines of tagged_solids below Recoil, in order.
std::vector<std::vector<Vec2>> floor_solids(const Vehicle& v, std::span<const bool> crewed);

// The thing's shape, none when an index lies outside the vehicle's lists.
std::optional<Shape> shape(const Vehicle& v, const Thing& t);
// The mount whose turret carries the thing (a breech's gun mount, a rack's or
// bin's mount); none for what stands in the hull or names nothing.
std::optional<std::size_t> carrying_mount(const Vehicle& v, const Thing& t);
// Shape::distance of the thing's shape, +infinity without one.
double distance_to(const Vehicle& v, const Thing& t, Vec2 p);
// Whether gun g needs a loader: not autoloaded and slower than 0.5 s to load by hand.
bool needs_loader(const Vehicle& v, std::size_t g);
// The recoil area behind gun g's breech at its mount's rest angle, hull frame.
std::optional<std::array<Vec2, 4>> breech_outline(const Vehicle& v, std::size_t g);

}  // namespace crew

TAVROSEL_JSON_DECLARE(Thing);

}  // namespace sim
