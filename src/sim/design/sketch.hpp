#pragma once
// The stored constraint sketch of one scope (the hull drawing, or one
// turret's drawing): geometric constraints and measured dimensions laid on
// its lines, arcs and points, and the design's named parameters.
//
// Everything here names geometry by id only: a line or an arc of a scope
// carries a 32-bit id from one numbering shared by lines and arcs, 0 names
// nothing, and no record checks that an id names anything. Moving geometry
// therefore never rewrites a sketch; fitting a sketch to its geometry is the
// solver's business.

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "sim/core/describe.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

// A point of the sketch plane: the origin, or an end or the centre of a piece.
// Stored as "origin" or as a one-member object ({"end": 7}).
struct PointRef {
  struct Origin {
    static constexpr std::string_view type_name = "origin";
    static constexpr std::string_view text_name = "Origin";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const Origin&) const = default;
  };
  // A line's point "a", or an arc's point at its start angle.
  struct Start {
    std::uint32_t id = 0;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "start";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("0", &Start::id)); }
    bool operator==(const Start&) const = default;
  };
  // A line's point "b", or an arc's point at its start angle plus its sweep.
  struct End {
    std::uint32_t id = 0;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "end";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("0", &End::id)); }
    bool operator==(const End&) const = default;
  };
  // The centre of an arc.
  struct Centre {
    std::uint32_t id = 0;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "centre";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("0", &Centre::id)); }
    bool operator==(const Centre&) const = default;
  };

  std::variant<Origin, Start, End, Centre> value;

  static constexpr std::string_view type_name = "PointRef";
  static constexpr json::Tagging tagging = json::Tagging::external();

  static PointRef origin() { return {}; }
  static PointRef start(std::uint32_t id) { return {Start{id}}; }
  static PointRef end(std::uint32_t id) { return {End{id}}; }
  static PointRef centre(std::uint32_t id) { return {Centre{id}}; }

  // The id of the piece whose point this is; 0 for the origin.
  std::uint32_t owner() const;
  bool is_origin() const { return value.index() == 0; }

  bool operator==(const PointRef&) const = default;
};

// A straight line: a drawn line by id, or one of the axes through the origin.
struct LineRef {
  struct Line {
    std::uint32_t id = 0;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "line";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("0", &Line::id)); }
    bool operator==(const Line&) const = default;
  };
  struct XAxis {
    static constexpr std::string_view type_name = "x_axis";
    static constexpr std::string_view text_name = "XAxis";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const XAxis&) const = default;
  };
  struct YAxis {
    static constexpr std::string_view type_name = "y_axis";
    static constexpr std::string_view text_name = "YAxis";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const YAxis&) const = default;
  };

  std::variant<Line, XAxis, YAxis> value = Line{};

  static constexpr std::string_view type_name = "LineRef";
  static constexpr json::Tagging tagging = json::Tagging::external();

  static LineRef line(std::uint32_t id) { return {Line{id}}; }
  static LineRef x_axis() { return {XAxis{}}; }
  static LineRef y_axis() { return {YAxis{}}; }

  // The id of the drawn line; 0 for an axis.
  std::uint32_t owner() const;
  bool is_axis() const { return value.index() != 0; }

  bool operator==(const LineRef&) const = default;
};

// A geometric constraint. Stored as an object tagged by "kind", which may
// stand anywhere in it, or as an array whose first element is the kind.
struct Constraint {
  struct Horizontal {
    PointRef a, b;
    static constexpr std::string_view type_name = "horizontal";
    static constexpr std::string_view text_name = "Horizontal";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("a", &Horizontal::a), J::field("b", &Horizontal::b));
    }
    bool operator==(const Horizontal&) const = default;
  };
  struct Vertical {
    PointRef a, b;
    static constexpr std::string_view type_name = "vertical";
    static constexpr std::string_view text_name = "Vertical";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("a", &Vertical::a), J::field("b", &Vertical::b)); }
    bool operator==(const Vertical&) const = default;
  };
  struct Parallel {
    LineRef a, b;
    static constexpr std::string_view type_name = "parallel";
    static constexpr std::string_view text_name = "Parallel";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("a", &Parallel::a), J::field("b", &Parallel::b)); }
    bool operator==(const Parallel&) const = default;
  };
  struct Perpendicular {
    LineRef a, b;
    static constexpr std::string_view type_name = "perpendicular";
    static constexpr std::string_view text_name = "Perpendicular";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("a", &Perpendicular::a), J::field("b", &Perpendicular::b));
    }
    bool operator==(const Perpendicular&) const = default;
  };
  // Two lines by id.
  struct EqualLength {
    std::uint32_t a = 0, b = 0;
    static constexpr std::string_view type_name = "equal_length";
    static constexpr std::string_view text_name = "EqualLength";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("a", &EqualLength::a), J::field("b", &EqualLength::b));
    }
    bool operator==(const EqualLength&) const = default;
  };
  // Two arcs by id.
  struct EqualRadius {
    std::uint32_t a = 0, b = 0;
    static constexpr std::string_view type_name = "equal_radius";
    static constexpr std::string_view text_name = "EqualRadius";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("a", &EqualRadius::a), J::field("b", &EqualRadius::b));
    }
    bool operator==(const EqualRadius&) const = default;
  };
  struct Coincident {
    PointRef a, b;
    static constexpr std::string_view type_name = "coincident";
    static constexpr std::string_view text_name = "Coincident";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("a", &Coincident::a), J::field("b", &Coincident::b));
    }
    bool operator==(const Coincident&) const = default;
  };
  struct OnLine {
    PointRef point;
    LineRef line;
    static constexpr std::string_view type_name = "on_line";
    static constexpr std::string_view text_name = "OnLine";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("point", &OnLine::point), J::field("line", &OnLine::line));
    }
    bool operator==(const OnLine&) const = default;
  };
  struct OnCircle {
    PointRef point;
    std::uint32_t arc = 0;
    static constexpr std::string_view type_name = "on_circle";
    static constexpr std::string_view text_name = "OnCircle";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("point", &OnCircle::point), J::field("arc", &OnCircle::arc));
    }
    bool operator==(const OnCircle&) const = default;
  };
  // A plain line id: no axis can be named.
  struct Midpoint {
    PointRef point;
    std::uint32_t line = 0;
    static constexpr std::string_view type_name = "midpoint";
    static constexpr std::string_view text_name = "Midpoint";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("point", &Midpoint::point), J::field("line", &Midpoint::line));
    }
    bool operator==(const Midpoint&) const = default;
  };
  // `a` a line or an arc, `b` an arc.
  struct Tangent {
    std::uint32_t a = 0, b = 0;
    static constexpr std::string_view type_name = "tangent";
    static constexpr std::string_view text_name = "Tangent";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("a", &Tangent::a), J::field("b", &Tangent::b)); }
    bool operator==(const Tangent&) const = default;
  };
  struct Concentric {
    std::uint32_t a = 0, b = 0;
    static constexpr std::string_view type_name = "concentric";
    static constexpr std::string_view text_name = "Concentric";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("a", &Concentric::a), J::field("b", &Concentric::b));
    }
    bool operator==(const Concentric&) const = default;
  };
  // Holds a point at a position in the sketch's coordinates, m.
  struct Fix {
    PointRef point;
    Vec2 at;
    static constexpr std::string_view type_name = "fix";
    static constexpr std::string_view text_name = "Fix";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("point", &Fix::point), J::field("at", &Fix::at)); }
    bool operator==(const Fix&) const = default;
  };
  struct Symmetric {
    PointRef a, b;
    LineRef axis;
    static constexpr std::string_view type_name = "symmetric";
    static constexpr std::string_view text_name = "Symmetric";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("a", &Symmetric::a), J::field("b", &Symmetric::b),
                        J::field("axis", &Symmetric::axis));
    }
    bool operator==(const Symmetric&) const = default;
  };

  std::variant<Horizontal, Vertical, Parallel, Perpendicular, EqualLength, EqualRadius, Coincident, OnLine,
               OnCircle, Midpoint, Tangent, Concentric, Fix, Symmetric>
      value;

  static constexpr std::string_view type_name = "Constraint";

  // The ids of the lines and arcs the constraint names, in field order, 0 to
  // 3 of them, repeats kept; the origin, the axes and a fix's position add none.
  std::vector<std::uint32_t> pieces() const;

  bool operator==(const Constraint&) const = default;

  // Its own form: the reading errors name the variants by their type names
  // ("struct variant Constraint::OnCircle with 2 elements").
  void write_json(json::Writer& w) const;
  static json::Status read_json(json::Source& s, Constraint& out);
};

// What a dimension measures. Stored like a constraint, tagged by "kind".
struct Measure {
  struct Length {
    std::uint32_t line = 0;
    static constexpr std::string_view type_name = "length";
    static constexpr std::string_view text_name = "Length";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("line", &Length::line)); }
    bool operator==(const Length&) const = default;
  };
  struct Distance {
    PointRef a, b;
    static constexpr std::string_view type_name = "distance";
    static constexpr std::string_view text_name = "Distance";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("a", &Distance::a), J::field("b", &Distance::b)); }
    bool operator==(const Distance&) const = default;
  };
  // Along the x axis.
  struct HorizontalDistance {
    PointRef a, b;
    static constexpr std::string_view type_name = "horizontal_distance";
    static constexpr std::string_view text_name = "HorizontalDistance";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("a", &HorizontalDistance::a), J::field("b", &HorizontalDistance::b));
    }
    bool operator==(const HorizontalDistance&) const = default;
  };
  // Along the y axis.
  struct VerticalDistance {
    PointRef a, b;
    static constexpr std::string_view type_name = "vertical_distance";
    static constexpr std::string_view text_name = "VerticalDistance";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("a", &VerticalDistance::a), J::field("b", &VerticalDistance::b));
    }
    bool operator==(const VerticalDistance&) const = default;
  };
  struct PointLine {
    PointRef point;
    LineRef line;
    static constexpr std::string_view type_name = "point_line";
    static constexpr std::string_view text_name = "PointLine";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("point", &PointLine::point), J::field("line", &PointLine::line));
    }
    bool operator==(const PointLine&) const = default;
  };
  // From line `a` to line `b` (plain ids); a flag takes its line reversed.
  struct Angle {
    std::uint32_t a = 0, b = 0;
    bool flip_a = false, flip_b = false;
    static constexpr std::string_view type_name = "angle";
    static constexpr std::string_view text_name = "Angle";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("a", &Angle::a), J::field("b", &Angle::b),
                     J::field("flip_a", &Angle::flip_a).default_(),
                     J::field("flip_b", &Angle::flip_b).default_());
    }
    bool operator==(const Angle&) const = default;
  };
  struct Radius {
    std::uint32_t arc = 0;
    static constexpr std::string_view type_name = "radius";
    static constexpr std::string_view text_name = "Radius";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("arc", &Radius::arc)); }
    bool operator==(const Radius&) const = default;
  };
  struct Diameter {
    std::uint32_t arc = 0;
    static constexpr std::string_view type_name = "diameter";
    static constexpr std::string_view text_name = "Diameter";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("arc", &Diameter::arc)); }
    bool operator==(const Diameter&) const = default;
  };

  std::variant<Length, Distance, HorizontalDistance, VerticalDistance, PointLine, Angle, Radius, Diameter> value =
      Length{};

  static constexpr std::string_view type_name = "Measure";

  // The ids of the pieces measured, in field order, 0 to 2 of them, repeats kept.
  std::vector<std::uint32_t> pieces() const;

  bool operator==(const Measure&) const = default;

  void write_json(json::Writer& w) const;
  static json::Status read_json(json::Source& s, Measure& out);
};

// A measured quantity with the value the player wants it to take.
struct Dimension {
  Measure measure;
  // As typed: an expression with units, metres by default (degrees for an
  // angle); kept unchanged whether or not it evaluates.
  std::string value;
  // Where the text is drawn, m, as an offset from the measure's anchor.
  Vec2 label;

  static constexpr std::string_view type_name = "Dimension";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("measure", &Dimension::measure), J::field("value", &Dimension::value),
                   J::field("label", &Dimension::label).default_());
  }

  // Labels compare as floats: a NaN coordinate makes a dimension unequal to itself.
  bool operator==(const Dimension&) const = default;
};

// The constraints and dimensions of one scope, each in the order added.
struct Sketch {
  std::vector<Constraint> constraints;
  std::vector<Dimension> dimensions;

  static constexpr std::string_view type_name = "Sketch";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("constraints", &Sketch::constraints).omit_empty(),
                   J::field("dimensions", &Sketch::dimensions).omit_empty());
  }

  bool empty() const { return constraints.empty() && dimensions.empty(); }

  bool operator==(const Sketch&) const = default;
};

// A named value of the design. Neither name nor value is checked on reading:
// the sketch editor keeps names well formed and unique.
struct Parameter {
  std::string name;
  std::string value;  // an expression with units, as typed

  static constexpr std::string_view type_name = "Parameter";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &Parameter::name), J::field("value", &Parameter::value));
  }

  bool operator==(const Parameter&) const = default;
};

TAVROSEL_JSON_DECLARE(PointRef);
TAVROSEL_JSON_DECLARE(LineRef);
TAVROSEL_JSON_DECLARE(Constraint);
TAVROSEL_JSON_DECLARE(Measure);
TAVROSEL_JSON_DECLARE(Dimension);
TAVROSEL_JSON_DECLARE(Sketch);
TAVROSEL_JSON_DECLARE(Parameter);

}  // namespace sim
