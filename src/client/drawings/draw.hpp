#pragma once
// The small painting pieces every vehicle drawing is made of: the map from
// metres to the screen, the fade and grey rules, a label on a dark plate,
// arcs, the highlight outline of one picked part, wound marks, the looks of
// a gun, an engine and a track, and a shot's trace and damage. Every drawing
// takes the painter, a `ScreenMap` and plain records, and keeps nothing
// between frames.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "client/platform/labels.hpp"
#include "client/platform/painter.hpp"
#include "sim/core/function_ref.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
struct Engine;
struct Shell;
struct Gun;
struct ShotResult;
struct StructArc;
struct Track;
}  // namespace sim

namespace client {
class EditorState;
struct Picked;
}  // namespace client

namespace client::draw {

using painter::Anchor;
using painter::Painter;
using painter::Point;
using painter::Rgba;
using painter::Stroke;

// How the drawing area shows the plane: a point (x, y) in metres stands at
// (origin.x + scale·x, origin.y − scale·y) points, rounded to 32-bit floats
// only at the end.
struct ScreenMap {
  sim::Vec2 origin;
  double scale = 1.0;  // points per metre

  Point to_screen(sim::Vec2 p) const {
    return {static_cast<float>(origin.x + scale * p.x), static_cast<float>(origin.y - scale * p.y)};
  }
  // A length in metres, in points.
  float length(double metres) const { return static_cast<float>(scale * metres); }
};

// A point of a part's own frame placed by the pose (turned, then moved) and
// shown through the map.
Point place(const ScreenMap& map, const sim::Pose& pose, sim::Vec2 p);
// Each point placed so.
std::vector<Point> place_all(const ScreenMap& map, const sim::Pose& pose, std::span<const sim::Vec2> points);

// The corners of a box of half-length hl (along `angle`) and half-width hw
// about `centre`: (−hl, −hw), (hl, −hw), (hl, hw), (−hl, hw) turned and moved.
std::array<sim::Vec2, 4> box(sim::Vec2 centre, double angle, double hl, double hw);
// Four corners o, m, l, t (o and t across one end, m and l across the
// other) made into a box at least 2.5 points thick on each side of its
// middle line at `scale` points per metre: u − v, w − v, w + v, u + v with
// u, w the middles of the ends and v half of t − o, stretched when shorter.
std::array<sim::Vec2, 4> thickened(const std::array<sim::Vec2, 4>& corners, double scale);

// The point at distance s along a polyline: on the segment where s runs
// out (zero-length segments count for nothing); a negative s is 0, one past
// the end the last point, and an empty polyline gives (0, 0).
sim::Vec2 point_along(std::span<const sim::Vec2> points, double s);
// The polyline's length.
double polyline_length(std::span<const sim::Vec2> points);

// An opaque colour (r, g, b) faded by f (0..1): each channel and the alpha
// 255 times f, plus 0.5, kept within 0..255 and cut to a whole number.
Rgba fade(std::uint8_t r, std::uint8_t g, std::uint8_t b, float f);
// Every channel of a colour, its alpha included, so.
Rgba times(Rgba c, float f);
// A colour two thirds of the way towards the dark grey (18, 20, 24), its
// alpha kept: what is out of play or outside the scope being edited.
Rgba greyed(Rgba c);
inline Rgba greyed_if(Rgba c, bool grey) { return grey ? greyed(c) : c; }

// The colour of a round's head by its warhead: solid, explosive, shaped
// charge, cluster.
Rgba warhead_colour(const sim::Shell& shell);
// The brass of a round's case.
inline constexpr Rgba brass{196, 166, 92, 255};

// The designer's highlight strokes, never faded or greyed.
inline constexpr Stroke flagged_edge{2.0f, Rgba{255, 60, 60, 255}};
inline constexpr Stroke selected_edge{2.5f, Rgba{255, 235, 120, 255}};
inline constexpr Stroke hovered_edge{2.0f, Rgba{255, 255, 255, 255}};
// The colour of part names, and of them greyed.
inline constexpr Rgba name_colour{220, 226, 236, 255};
inline constexpr Rgba greyed_name_colour{85, 89, 95, 255};

// A text of size 13 on a dark rounded plate, its box placed by the anchor:
// a label of the canvas naming the point `pos`, set apart from the others
// by the painter's board when it has one.
void label(Painter& painter, Point pos, Anchor anchor, std::string_view text, Rgba colour,
           int priority = labels::priority::name);

// n + 1 screen points on the circle at the angles start + i·(end − start)/n.
std::vector<Point> arc_points(const ScreenMap& map, sim::Vec2 centre, double radius, double start, double end,
                              std::size_t n);

// An arc of a drawing as its tessellation, placed by the pose; a full
// circle closes.
void draw_arc(Painter& painter, const ScreenMap& map, const sim::StructArc& arc, const sim::Pose& pose,
              Stroke stroke);

// The outline of one part of the edited design (hovered, selected, about to
// be acted on); an index past its list draws nothing.
void draw_part_outline(Painter& painter, const ScreenMap& map, const EditorState& editor, const Picked& picked,
                       Stroke stroke);

// A wound to draw, in the frame of the drawing: a channel from a to b (a
// point wound when they are equal).
struct WoundMark {
  sim::Vec2 a;
  sim::Vec2 b;
  double depth = 0.0;  // not drawn
  double radius = 0.0;  // m
  bool operator==(const WoundMark&) const = default;
};
void draw_wounds(Painter& painter, const ScreenMap& map, std::span<const WoundMark> marks);

// How an engine, a track or a med bay is to look.
struct PartLook {
  float fade = 1.0f;
  bool selected = false;
  bool flagged = false;
  bool destroyed = false;
  bool greyed = false;
  bool operator==(const PartLook&) const = default;
};

struct GunLook {
  float fade = 1.0f;
  bool greyed = false;
  bool highlighted = false;
  bool operator==(const GunLook&) const = default;
};

// The gun at its pose: x along the bore, the origin at the breech's front face.
void draw_gun_look(Painter& painter, const ScreenMap& map, const sim::Gun& gun, const sim::Pose& pose, GunLook look);
// An engine or a track of the frame the pose places.
void draw_engine(Painter& painter, const ScreenMap& map, const sim::Engine& engine, const sim::Pose& pose,
                 PartLook look);
void draw_track(Painter& painter, const ScreenMap& map, const sim::Track& track, const sim::Pose& pose,
                PartLook look);

// The part of a shot's trace visible at the moment shown, in the plane of
// the drawing.
struct TracePoints {
  struct Piece {
    sim::Vec2 a;
    std::size_t segment = 0;  // into the result's segments
    sim::Vec2 b;
    bool operator==(const Piece&) const = default;
  };
  struct Mark {
    std::size_t event = 0;  // into the result's events
    sim::Vec2 pos;
    bool operator==(const Mark&) const = default;
  };
  std::vector<Piece> segments;
  std::vector<Mark> events;
  bool operator==(const TracePoints&) const = default;
};

// Every piece of the trace, then every event mark.
void draw_shot_trace(Painter& painter, const ScreenMap& map, const sim::ShotResult& result, const TracePoints& points,
                     float fade);

// The craters, then the holes, each placed where its target stands now
// (none: not drawn) and made at or before `up_to` seconds into the shot.
// `colour` fills craters and holes that went through.
void draw_shot_damage(Painter& painter, const ScreenMap& map, const sim::ShotResult& result,
                      sim::FunctionRef<std::optional<sim::Pose>(std::size_t)> pose_of, double up_to,
                      std::array<std::uint8_t, 3> colour, float fade);

}  // namespace client::draw
