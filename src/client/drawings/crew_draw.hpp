#pragma once
// The crew floor and the crew: where the crew of a design can walk (the
// floor view, built once per design revision and turret angles and painted
// every frame), the crew stations, the person figure in the colour of its
// role, and the crew of a unit at work.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/drawings/draw.hpp"

namespace sim {
struct CrewLayout;
struct Unit;
struct Vehicle;
}  // namespace sim

namespace client::crew_draw {

using draw::Painter;
using draw::Point;
using draw::Rgba;
using draw::ScreenMap;
using draw::Stroke;

// A rectangle of the plane: its least and greatest corners.
using Rect = std::pair<sim::Vec2, sim::Vec2>;

// The roles in their declared order: driver, gunner, loader, commander, spare.
inline constexpr std::size_t role_count = 5;
Rgba role_colour(std::size_t role);
// The dark edge of a figure.
inline constexpr Rgba dark_edge{12, 14, 12, 255};
std::string_view role_letter(std::size_t role);

struct TurretView {
  std::vector<Rect> floor;  // the turret's own frame
  std::vector<Rect> squeeze;
  std::vector<Rect> standing_only;
  std::vector<Rect> open_deck;
  std::vector<Rect> recoil;
  std::size_t mount = 0;
  sim::Vec2 pos;        // the mount's pivot, hull frame
  double angle = 0.0;   // the turret angle used
  bool manned = false;  // a crew station stands on it
};

// A loader's way from his station to his breech or to a rack that holds
// his rounds.
struct LoaderWay {
  std::vector<sim::Vec2> points;  // hull frame: the station first
  bool to_rack = false;
  bool chosen = false;  // the way to the breech, and to the rack the gun's loading fetches from
};

// A piece of the hull's floor the crew cannot walk to from theirs.
struct CutOff {
  std::optional<std::size_t> doorway;  // the door the piece is the doorway of, all of it
  double area = 0.0;                   // m²
  std::vector<std::string> by;         // the fittings beside both it and the crew's floor; none: the armour
};

// What the hull's walking floor comes to, in the figures the Crew window
// reads: its area, each piece cut off from the crew's with what stands
// between, and the compartments the doors join. A compartment is a room
// with a quarter of a square metre of floor outside its doorways, room for
// someone to stand: the walking grid's rooms count every cell of a doorway
// nothing reaches, and every corner a door pinches off, as a room of its own.
struct FloorFacts {
  double area = 0.0;                 // m²
  std::uint32_t pieces = 0;          // the crew's and those in `cut_off`
  std::vector<CutOff> cut_off;       // every piece but the crew's, in the grid's order, but a sliver under 0.05 m²
  std::size_t compartments = 0;      // those a door joins to another
};
FloorFacts floor_facts(const sim::Vehicle& vehicle, const sim::CrewLayout& layout);

struct FloorView {
  std::vector<std::pair<Rect, bool>> floor;  // runs of floor cells of one piece; true for the crew's piece
  std::vector<Rect> doorways;
  std::vector<Rect> squeeze;
  std::vector<Rect> standing_only;
  std::vector<Rect> open_deck;
  std::vector<Rect> recoil;
  std::vector<LoaderWay> ways;
  std::vector<double> angles;  // the turret angles it was built for, by mount
  std::vector<TurretView> turrets;
  std::shared_ptr<const sim::CrewLayout> layout;
  FloorFacts facts;  // of the hull's floor with every turret at rest
  std::uint64_t revision = 0;

  // The view of the vehicle with mount i's turret at angles[i] (at rest past
  // the end of the list).
  static FloorView build_at(const sim::Vehicle& vehicle, std::uint64_t revision, std::span<const double> angles);
};

// The view's rectangles, every colour times `alpha` (0.4 for a view kept
// while a drag outlasts the design it was built for).
void draw_floor(Painter& painter, const ScreenMap& map, const FloorView& view, float alpha = 1.0f);

struct StationMarks {
  bool outline = false;  // a dashed ring with the letter instead of a figure
  bool selected = false;
  bool hovered = false;
  bool flagged = false;
  bool faint = false;
  bool greyed = false;
  bool on_turret = false;
  bool marked = false;
  bool operator==(const StationMarks&) const = default;
};

// One crew station at (x, y) metres.
void draw_station(Painter& painter, const ScreenMap& map, double x, double y, std::size_t role, StationMarks marks);

// A station's or a person's letter centred at the point; left out where
// the canvas cannot show it whole ("D" cut to a bar at the canvas's edge).
void centred_letter(Painter& painter, Point at, float size, Rgba colour, std::string_view letter);

// One person seen from above at a screen point, facing the unit screen
// direction (dx, dy), body radius r points.
void figure(Painter& painter, float x, float y, float dx, float dy, float r, Rgba fill, Stroke stroke,
            std::optional<std::string_view> letter);

struct PersonLook {
  std::size_t role = 0;  // into the role table
  float health = 1.0f;
  bool dead = false;
};
void draw_person(Painter& painter, float x, float y, float dx, float dy, float r, PersonLook person, float alpha);
// One round from its base to its tip: brass, then its warhead's colour.
void round_mark(Painter& painter, Point base, Point tip, float width, Rgba warhead, float alpha);
// Red, green and blue t of the way from a to b; opaque.
Rgba mix(Rgba a, Rgba b, float t);

// The crew of a unit at work, on top of its vehicle.
void draw_unit_crew(Painter& painter, const ScreenMap& map, const sim::Unit& unit, float alpha, bool show_paths,
                    double time);

}  // namespace client::crew_draw
