#pragma once
// The editor's glue between a design being edited and the sketch solver:
// every scope's piece ids kept unique after every change (`normalize`), the
// typed values of a scope's dimensions turned into numbers, one scope
// re-solved after an edit with its paint marks carried over to the moved
// faces (`settle_in`), a stubborn typed value walked to its target in small
// steps (`settle_gradually`), a parameter renamed inside formula texts, and
// two small services: which points a constraint names, and how selected
// lines chain up and where their offset corners lie.
//
// Every operation works on the designs handed to it and keeps nothing. A
// failed settle leaves the design exactly as it was and passes the solver's
// list of the items it could not satisfy on unchanged.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/sketch/equations.hpp"
#include "client/sketch/scope.hpp"
#include "client/sketch/sketch.hpp"
#include "sim/core/result.hpp"

namespace sim {
struct Blueprint;
}

namespace client::sketching {

// Success, or the items the solver could not satisfy.
using Settle = std::expected<void, std::vector<sketch::Source>>;

// For the hull and then each turret: every line and arc whose id is 0 or
// repeats an earlier piece's id (lines first, then arcs) gets the next id
// above the scope's largest, in that order; then the scope's sketch is
// pruned of what names nothing and of repeats. References are not
// rewritten: an id keeps naming the first piece that held it.
void normalize(sim::Blueprint& design);

// The formula with every use of `old_name` as a name replaced by `new_name`;
// a name written straight after a number is a unit and stays.
std::string rename_in(std::string_view text, std::string_view old_name, std::string_view new_name);

// A dimension's typed value in metres (radians for an angle, typed in
// degrees), with the design's parameters and their evaluated values; or the
// sentence why it has none. Lengths, distances, radii and diameters must be
// more than zero, an angle from 0 to 180 degrees, the other distances not
// negative.
sim::Result<double> dimension_value(const sim::Measure& measure, std::string_view text,
                                    std::span<const sim::Parameter> parameters,
                                    std::span<const sim::Result<double>> values);
// One per dimension of the scope's sketch; empty for a scope the design lacks.
std::vector<sim::Result<double>> dimension_values(const sim::Blueprint& design, Scope scope);
// The numbers, a sentence becoming none.
std::vector<std::optional<double>> options(std::span<const sim::Result<double>> results);

// Re-solves the scope of `blueprint` after an edit from `before`; the solve
// starts from `wanted`'s scope when given and shaped alike. Does nothing
// (and succeeds) when the scope has no sketch or a piece was added or
// removed. On success the scope's lines, arcs and paint marks are replaced.
Settle settle_in(sim::Blueprint& blueprint, Scope scope, const sim::Blueprint& before,
                 const sim::Blueprint* wanted = nullptr);

// The scope's paint marks carried from the pieces `now` to `moved` (the
// same pieces in the same order, moved): each follows the piece nearest a
// point well inside its face, keeping its place along that piece and its
// distance off it. A mark that lands outside every face is dropped, and of
// two marks that land in one face the later stays. `settle_in` carries its
// marks so.
std::vector<sim::PaintMark> carried_marks(sketch::ScopePieces now, sketch::ScopePieces moved,
                                          std::span<const sim::PaintMark> marks);

// After the text of dimension `index` changed from the value `previous`
// (metres or radians): a direct solve, else the way there in quarter steps,
// else in sixteenth steps; the player's text stays in the dimension. The
// failure is the direct solve's.
Settle settle_gradually(sim::Blueprint& blueprint, Scope scope, std::size_t index, double previous);

// The name of a constraint's kind as the player reads it: "Horizontal",
// "Parallel to the axis" (to the x axis), "On the axis", "Symmetric about a
// line" and so on.
std::string constraint_label(const sim::Constraint& constraint);

// The sketch's constraints and dimensions a list of sources names, as a
// sentence names them: "constraint 3 (horizontal)", "dimension 2", in the
// list's order, each once.
std::vector<std::string> item_names(const sim::Sketch& sketch, std::span<const sketch::Source> items);

// The points a constraint names, in its field order (not a symmetry's axis).
std::vector<sim::PointRef> constraint_points(const sim::Constraint& constraint);

// Offsetting selected lines: the chains they form (ends within 1e-4 meet),
// each line once and oriented along its chain.
struct ChainLine {
  sim::Vec2 a, b;
  std::uint32_t id = 0;
};
struct ChainStep {
  std::size_t line = 0;   // into the selected lines
  bool reversed = false;  // walked from its `b` to its `a`
  sim::Vec2 a, b;         // its ends in the chain's direction
};
std::vector<std::vector<ChainStep>> chains(std::span<const ChainLine> lines);

// The n + 1 corners of a chain of n segments moved each by its offset
// vector: the ends of an open chain moved with their segments, every other
// corner where two neighbouring offset segments cross (the start of the
// later one moved when they are parallel); a closed chain's last corner is
// its first.
std::vector<sim::Vec2> offset_corners(std::span<const std::pair<sim::Vec2, sim::Vec2>> segments,
                                      std::span<const sim::Vec2> offsets, bool closed);

}  // namespace client::sketching
