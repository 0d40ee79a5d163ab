#pragma once
// The drawing tools' own pieces: the arc tool's state between its three
// clicks (centre, start, end), and keeping one paint mark per face. The
// drawing operations themselves are EditorState's (add_line, add_arc,
// add_track, paint, erase_near).

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/geom/geom.hpp"

namespace client {

// What a click of the arc tool did.
struct ArcClick {
  enum class Kind : std::uint8_t { CentreSet, StartSet, Done, TooSmall };
  Kind kind = Kind::CentreSet;
  sim::StructArc arc;  // the finished arc (id 0), for Done

  bool operator==(const ArcClick&) const = default;
};

// The arc tool between clicks: nothing yet, the centre, or the centre, the
// radius and start angle with the pointer winding about it.
struct ArcSketch {
  struct Idle {
    bool operator==(const Idle&) const = default;
  };
  struct Centre {
    sim::Vec2 centre;
    bool operator==(const Centre&) const = default;
  };
  struct Sweeping {
    sim::Vec2 centre;
    double radius = 0.0;
    double start = 0.0;  // angle of the start point about the centre
    double last = 0.0;   // angle of the pointer about the centre
    double wound = 0.0;  // signed angle the pointer turned through since the start point
    bool operator==(const Sweeping&) const = default;
  };

  std::variant<Idle, Centre, Sweeping> state;

  // Points are in the scope's frame.
  ArcClick click(sim::Vec2 p);
  void hover(sim::Vec2 p);
  // The arc a click would now finish (for drawing), if any.
  std::optional<sim::StructArc> preview() const;
  std::optional<sim::Vec2> start_point() const;

  bool operator==(const ArcSketch&) const = default;
};

}  // namespace client
