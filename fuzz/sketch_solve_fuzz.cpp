// Builds a scope's lines, arcs, constraints and dimensions from arbitrary
// bytes (line ends drawn from a small pool of points, so that pieces weld),
// drags one end and settles the sketch, then analyses and measures it, as
// the editor does on every frame of a drag. Nothing may crash or hang, a
// solve must give the same bits twice, a success must leave only finite
// numbers, and a failure must name each item at most once.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include "client/sketch/analysis.hpp"
#include "client/sketch/settling.hpp"
#include "client/sketch/sketch.hpp"
#include "client/sketch/solve.hpp"
#include "fuzz/fuzz_target.hpp"
#include "sim/core/format.hpp"
#include "sim/design/design.hpp"

namespace fuzz_sketch_solve {

namespace {

using sim::Constraint;
using sim::LineRef;
using sim::Measure;
using sim::PointRef;
using sim::Vec2;

// The bytes read in order, zero once they run out.
struct Bytes {
  // One input is read front to back through a single instance. The order of the draws is the input
  // format, so adding or moving a draw gives stored inputs another meaning.
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  // Running out is no error: a short input still builds a whole scope, with each later count,
  // index and coordinate drawn from 0.
  std::uint8_t next() { return at < size ? data[at++] : 0; }
  // A signed byte in eighths, from -16 to 15.875: byte 0x80 gives -16 and byte 0xFF gives -0.125.
  double coordinate() { return static_cast<std::int8_t>(next()) / 8.0; }
};

bool finite(const std::vector<sim::StructLine>& lines, const std::vector<sim::StructArc>& arcs) {
  for (const auto& l : lines)
    if (!std::isfinite(l.a.x) || !std::isfinite(l.a.y) || !std::isfinite(l.b.x) || !std::isfinite(l.b.y)) return false;
  for (const auto& a : arcs)
    if (!std::isfinite(a.center.x) || !std::isfinite(a.center.y) || !std::isfinite(a.radius) ||
        !std::isfinite(a.start) || !std::isfinite(a.sweep))
      return false;
  return true;
}

}  // namespace

TAVROSEL_FUZZ_TARGET(sketch_solve) {
  Bytes in{data, size};
  sim::Blueprint d("fuzzed");

  // Eight points, to match the `& 7` masks below. Two ends taken from the same entry are equal to
  // the bit.
  Vec2 pool[8];
  for (Vec2& p : pool) p = {in.coordinate(), in.coordinate()};
  // At most 12 lines and 4 arcs, which bounds the work of the solves below.
  const std::uint32_t lines = in.next() % 13, arcs = in.next() % 5;
  // Ids from 1 up, now and then a repeat or a 0, which the normalising mends.
  const auto id = [&](std::uint32_t i) -> std::uint32_t {
    const std::uint8_t b = in.next();
    // Byte 6 gives id 2 whatever i is, while byte 200 at i = 4 gives id 5.
    return b < 16 ? b % 4 : i + 1;
  };
  for (std::uint32_t i = 0; i < lines; ++i) {
    // One byte picks both ends, three bits each. The value 9 picks pool[1] twice, which makes a
    // line of no length.
    const std::uint8_t ends = in.next();
    d.lines.push_back({pool[ends & 7], pool[(ends >> 3) & 7], id(i)});
  }
  for (std::uint32_t i = 0; i < arcs; ++i) {
    const Vec2 c = pool[in.next() & 7];
    // From 1/32 to 8, so a radius of zero does not arise here.
    const double r = (1 + in.next()) / 32.0;
    const double start = in.next() * (2 * std::numbers::pi / 256);
    const std::uint8_t s = in.next();
    // From 1/256 of a turn up to a whole one: 63 gives a quarter turn.
    const double sweep = s == 255 ? 2 * std::numbers::pi : (1 + s) * (2 * std::numbers::pi / 256);
    // Arc ids carry on after the lines: with 3 lines the first arc normally gets id 4.
    d.arcs.push_back({c, r, start, sweep, id(lines + i)});
  }
  // One more than there are pieces, so that a reference may name an id past the last piece. It
  // also keeps the `%` below from dividing by zero when the scope is empty.
  const std::uint32_t pieces = lines + arcs + 1;

  const auto point = [&]() -> PointRef {
    const std::uint8_t b = in.next();
    // The low two bits choose the kind of point and the rest the owner. Lines and arcs share one
    // range of ids, so a centre may be asked of a line.
    const std::uint32_t owner = 1 + (b >> 2) % pieces;
    switch (b & 3) {
      case 0: return (b >> 2) % 16 == 0 ? PointRef::origin() : PointRef::centre(owner);
      case 1: return PointRef::start(owner);
      default: return PointRef::end(owner);
    }
  };
  const auto line = [&]() -> LineRef {
    const std::uint8_t b = in.next();
    // The two highest values are kept for the axes; the others fall on ids 1 to `pieces`.
    if (b == 254) return LineRef::x_axis();
    if (b == 255) return LineRef::y_axis();
    return LineRef::line(1 + b % pieces);
  };
  const auto piece = [&]() -> std::uint32_t { return 1 + in.next() % pieces; };

  const std::uint32_t constraints = in.next() % 17;
  for (std::uint32_t i = 0; i < constraints; ++i) {
    switch (in.next() % 14) {
      // The braces here and below matter: they fix the draws from left to right, where the
      // arguments of a call in parentheses could be drawn in either order and the same bytes would
      // then build different sketches.
      case 0: d.sketch.constraints.push_back({Constraint::Horizontal{point(), point()}}); break;
      case 1: d.sketch.constraints.push_back({Constraint::Vertical{point(), point()}}); break;
      case 2: d.sketch.constraints.push_back({Constraint::Parallel{line(), line()}}); break;
      case 3: d.sketch.constraints.push_back({Constraint::Perpendicular{line(), line()}}); break;
      case 4: d.sketch.constraints.push_back({Constraint::EqualLength{piece(), piece()}}); break;
      case 5: d.sketch.constraints.push_back({Constraint::EqualRadius{piece(), piece()}}); break;
      case 6: d.sketch.constraints.push_back({Constraint::Coincident{point(), point()}}); break;
      case 7: d.sketch.constraints.push_back({Constraint::OnLine{point(), line()}}); break;
      case 8: d.sketch.constraints.push_back({Constraint::OnCircle{point(), piece()}}); break;
      case 9: d.sketch.constraints.push_back({Constraint::Midpoint{point(), piece()}}); break;
      case 10: d.sketch.constraints.push_back({Constraint::Tangent{piece(), piece()}}); break;
      case 11: d.sketch.constraints.push_back({Constraint::Concentric{piece(), piece()}}); break;
      case 12: {
        const PointRef p = point();
        const Vec2 at = pool[in.next() & 7];
        d.sketch.constraints.push_back({Constraint::Fix{p, at}});
        break;
      }
      default: d.sketch.constraints.push_back({Constraint::Symmetric{point(), point(), line()}}); break;
    }
  }

  const std::uint32_t dimensions = in.next() % 9;
  for (std::uint32_t i = 0; i < dimensions; ++i) {
    Measure m;
    switch (in.next() % 8) {
      case 0: m = {Measure::Length{piece()}}; break;
      case 1: m = {Measure::Distance{point(), point()}}; break;
      case 2: m = {Measure::HorizontalDistance{point(), point()}}; break;
      case 3: m = {Measure::VerticalDistance{point(), point()}}; break;
      case 4: m = {Measure::PointLine{point(), line()}}; break;
      case 5: {
        const std::uint8_t f = in.next();
        m = {Measure::Angle{piece(), piece(), (f & 1) != 0, (f & 2) != 0}};
        break;
      }
      case 6: m = {Measure::Radius{piece()}}; break;
      default: m = {Measure::Diameter{piece()}}; break;
    }
    // The value now, scaled by a factor from the bytes, or a formula.
    const std::uint8_t f = in.next();
    // Stays "1" when the measure gives no value, as it may when the reference fits no piece.
    std::string text = "1";
    if (f == 255) {
      text = "w * 2";
    } else if (const auto now = client::sketch::measure({d.lines, d.arcs}, m)) {
      const bool angle = std::holds_alternative<Measure::Angle>(m.value);
      // The factor runs from 0.5 (f = 0) to about 1.5 (f = 254); f = 127 gives 0.998, close to
      // what the sketch already holds. Angles are turned from radians into degrees for the text.
      const double v = *now * (0.5 + f / 255.0) * (angle ? 180.0 / std::numbers::pi : 1.0);
      text = sim::shortest(v);
    }
    d.sketch.dimensions.push_back({std::move(m), std::move(text), {}});
  }
  d.parameters.push_back({"w", "0.75"});
  // Done before the copies below are taken, so that the state before the drag and both settled
  // copies share the same mended ids.
  client::sketching::normalize(d);

  // The analysis and the measures of the scope as it is.
  const auto values = client::sketching::dimension_values(d, client::Scope::hull());
  (void)client::sketch::analyse({d.lines, d.arcs}, d.sketch, values);
  for (const auto& dim : d.sketch.dimensions) (void)client::sketch::measure({d.lines, d.arcs}, dim.measure);
  const auto options = client::sketching::options(values);
  if (!d.sketch.dimensions.empty()) {
    // Index 0 needs the check above, and the span of one points at this local, which lives until
    // the call is over.
    const client::sketch::Source last = client::sketch::Source::dimension(0);
    (void)client::sketch::implied_last({d.lines, d.arcs}, d.sketch, options, {&last, 1});
  }

  // One end dragged, settled twice: the same bits.
  const sim::Blueprint before = d;
  sim::Blueprint dragged = d;
  if (!dragged.lines.empty()) {
    sim::StructLine& l = dragged.lines[in.next() % dragged.lines.size()];
    Vec2& end = (in.next() & 1) != 0 ? l.b : l.a;
    // Moves the end by -4 to just under 4 along each axis.
    end = end + Vec2{in.coordinate() / 4.0, in.coordinate() / 4.0};
  } else if (!dragged.arcs.empty()) {
    dragged.arcs[0].center = dragged.arcs[0].center + Vec2{in.coordinate() / 4.0, in.coordinate() / 4.0};
  }
  // Settling changes the blueprint it is given, so each run needs its own copy of the same dragged
  // state.
  sim::Blueprint first = dragged, second = dragged;
  const auto a = client::sketching::settle_in(first, client::Scope::hull(), before);
  const auto b = client::sketching::settle_in(second, client::Scope::hull(), before);
  // The blueprints are compared after a failure too: a refused settle must also leave the same
  // result both times.
  if (a.has_value() != b.has_value() || !(first == second)) __builtin_trap();
  if (a) {
    if (!finite(first.lines, first.arcs)) __builtin_trap();
  } else {
    for (std::size_t i = 0; i < a.error().size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (a.error()[i] == a.error()[j]) __builtin_trap();
    // b holds an error here as well, since the trap above has already stopped a run where one
    // succeeded and the other failed.
    if (a.error() != b.error()) __builtin_trap();
  }
  return 0;
}

}  // namespace fuzz_sketch_solve
