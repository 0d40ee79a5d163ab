// The sketch solver on the designer's hot path: one settle of N rectangles
// (many small components, a corner of each dragged; N = 50, 200, 1000) and
// of one chain of N segments 8 m long in all (equal lengths, every other
// segment parallel, one angle; its free end dragged; N = 50, 200, 400,
// 1000), each time per solve as the median and 99th percentile, with the
// iterations, line-search trials and polishing steps of a solve, its
// allocations and those of one equation evaluation; one step of a corner
// drag of a 200-line sketched hull through settle_edit and
// followed_selection, and with apply_edit and the whole rebuild. Every
// repetition must give the bits of the first, or the benchmark fails.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "client/editor/editor_state.hpp"
#include "client/sketch/settling.hpp"
#include "client/sketch/solve.hpp"
#include "sim/core/format.hpp"
#include "sim/core/maths.hpp"
#include "sim/design/design.hpp"

// Every allocation of the program counted, to show that evaluating an
// equation allocates nothing. (Kept out of line: inlined, the compiler
// would see malloc's pointers reach the delete side's free.)
namespace {
std::uint64_t allocations = 0;
}
[[gnu::noinline]] void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using sim::Constraint;
using sim::Measure;
using sim::PointRef;
using sim::Vec2;
using namespace client;

// The time of every iteration, in ms, reported as the median and the 99th
// percentile.
struct Times {
  std::vector<double> ms;
  std::chrono::steady_clock::time_point start;
  void begin() { start = std::chrono::steady_clock::now(); }
  void end() { ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()); }
  void report(benchmark::State& state) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  }
};

sim::Dimension dimension(Measure m, std::string value) { return {std::move(m), std::move(value), {}}; }

// The bits of a settled scope, to hold the repetitions to the first.
std::uint64_t bits_of(const sketch::Settled& s) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  const auto mix = [&](double x) { h = (h ^ std::bit_cast<std::uint64_t>(x)) * 0x100000001b3ULL; };
  for (const auto& l : s.lines) {
    mix(l.a.x);
    mix(l.a.y);
    mix(l.b.x);
    mix(l.b.y);
  }
  for (const auto& a : s.arcs) {
    mix(a.center.x);
    mix(a.center.y);
    mix(a.radius);
    mix(a.start);
    mix(a.sweep);
  }
  return h;
}

// A scope before and after an edit, with its dimension values.
struct Case {
  sim::Blueprint before, after;
  std::vector<std::optional<double>> values;
};

// N rectangles in a row, each kept square, its lower left corner fixed and
// its width and height dimensioned but for every third height; the upper
// right corner of each dragged.
Case rectangles(std::uint32_t n) {
  Case c;
  sim::Sketch& s = c.before.sketch;
  for (std::uint32_t i = 0; i < n; ++i) {
    const double x = 3.0 * i;
    const std::uint32_t f = 4 * i + 1;
    c.before.lines.push_back({{x, 0}, {x + 2, 0}, f});
    c.before.lines.push_back({{x + 2, 0}, {x + 2, 1}, f + 1});
    c.before.lines.push_back({{x + 2, 1}, {x, 1}, f + 2});
    c.before.lines.push_back({{x, 1}, {x, 0}, f + 3});
    s.constraints.push_back({Constraint::Horizontal{PointRef::start(f), PointRef::end(f)}});
    s.constraints.push_back({Constraint::Vertical{PointRef::start(f + 1), PointRef::end(f + 1)}});
    s.constraints.push_back({Constraint::Horizontal{PointRef::start(f + 2), PointRef::end(f + 2)}});
    s.constraints.push_back({Constraint::Vertical{PointRef::start(f + 3), PointRef::end(f + 3)}});
    s.constraints.push_back({Constraint::Fix{PointRef::start(f), {x, 0}}});
    s.dimensions.push_back(dimension({Measure::Length{f}}, "2"));
    c.values.push_back(2.0);
    if (i % 3 != 2) {
      s.dimensions.push_back(dimension({Measure::Length{f + 1}}, "1"));
      c.values.push_back(1.0);
    }
  }
  c.after = c.before;
  for (std::uint32_t i = 0; i < n; ++i) {
    const Vec2 to{3.0 * i + 2.3, 1.4};
    c.after.lines[4 * i + 1].b = to;
    c.after.lines[4 * i + 2].a = to;
  }
  return c;
}

// A zigzag of N joined segments of length 1, its start fixed: the first
// dimensioned, each equal to the next, each parallel to the one after next,
// the first two at an angle; the constraints listed segment by segment. The
// free end dragged: the whole chain turns about its start.
Case chain(std::uint32_t n) {
  Case c;
  Vec2 at{0, 0};
  const double length = 8.0 / n;
  for (std::uint32_t i = 0; i < n; ++i) {
    const double a = i % 2 == 0 ? 0.5 : -0.5;
    const Vec2 to{at.x + length * sim::maths::cos(a), at.y + length * sim::maths::sin(a)};
    c.before.lines.push_back({at, to, i + 1});
    at = to;
  }
  sim::Sketch& s = c.before.sketch;
  s.constraints.push_back({Constraint::Fix{PointRef::start(1), {0, 0}}});
  s.dimensions.push_back(dimension({Measure::Length{1}}, sim::shortest(length)));
  c.values.push_back(length);
  s.dimensions.push_back(dimension({Measure::Angle{1, 2}}, "57.29577951308232"));
  c.values.push_back(1.0);
  for (std::uint32_t i = 1; i < n; ++i) {
    s.constraints.push_back({Constraint::EqualLength{i, i + 1}});
    if (i + 2 <= n) s.constraints.push_back({Constraint::Parallel{sim::LineRef::line(i), sim::LineRef::line(i + 2)}});
  }
  c.after = c.before;
  c.after.lines.back().b = c.after.lines.back().b + Vec2{-0.05, 0.2};
  return c;
}

void settle_case(benchmark::State& state, const Case& c) {
  const sketch::ScopePieces before{c.before.lines, c.before.arcs}, after{c.after.lines, c.after.arcs};
  sketch::Counts counts;
  const auto first = sketch::settle(before, after, after, c.before.sketch, c.values, &counts);
  if (!first) {
    state.SkipWithError("the solve fails");
    return;
  }
  // Allocations of one settle, once its buffers have grown.
  const std::uint64_t before_settle = allocations;
  benchmark::DoNotOptimize(sketch::settle(before, after, after, c.before.sketch, c.values));
  const std::uint64_t settle_allocations = allocations - before_settle;
  const std::uint64_t bits = bits_of(*first);
  Times times;
  for (auto _ : state) {
    times.begin();
    const auto out = sketch::settle(before, after, after, c.before.sketch, c.values);
    times.end();
    if (!out || bits_of(*out) != bits) {
      state.SkipWithError("a repeat gave other bits");
      break;
    }
    benchmark::DoNotOptimize(out);
  }
  times.report(state);
  state.counters["allocs_per_settle"] = static_cast<double>(settle_allocations);
  state.counters["components"] = static_cast<double>(counts.components);
  state.counters["iterations"] = static_cast<double>(counts.iterations);
  state.counters["trials"] = static_cast<double>(counts.trials);
  state.counters["polishing"] = static_cast<double>(counts.polishing);

  // Allocations of one equation evaluation, with and without derivatives.
  const sketch::Topology topo = sketch::Topology::build(before, c.before.sketch);
  const std::vector<double> x = topo.values(after);
  const sketch::System sys = sketch::build_system(topo, c.before.sketch, c.values, x);
  const std::uint64_t mark = allocations;
  double sum = 0.0;
  for (const sketch::Equation& e : sys.equations) sum += e.eval(x).value + e.value(x);
  const std::uint64_t made = allocations - mark;
  benchmark::DoNotOptimize(sum);
  state.counters["equations"] = static_cast<double>(sys.equations.size());
  state.counters["allocs_per_eval"] = static_cast<double>(made) / (2.0 * sys.equations.size());
}

void settle_rectangles(benchmark::State& state) {
  settle_case(state, rectangles(static_cast<std::uint32_t>(state.range(0))));
}
void settle_chain(benchmark::State& state) { settle_case(state, chain(static_cast<std::uint32_t>(state.range(0)))); }

BENCHMARK(settle_rectangles)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(settle_chain)->Arg(50)->Arg(200)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- A drag of a 200-line sketched hull -----------------------------------------------

// A staircase of 99 steps from (0, 0) to (9.9, 9.9), closed by a line back
// along the top and one down the side: 200 lines, each kept horizontal or
// vertical, each tread 0.1 m and the lower left corner fixed, painted steel.
sim::Blueprint staircase() {
  sim::Blueprint d("staircase");
  std::vector<Vec2> corners{{0, 0}};
  for (int k = 0; k < 99; ++k) {
    const Vec2 p = corners.back();
    corners.push_back({p.x + 0.1, p.y});
    corners.push_back({p.x + 0.1, p.y + 0.1});
  }
  corners.push_back({0, corners.back().y});
  for (std::uint32_t i = 0; i < corners.size(); ++i) {
    const Vec2 a = corners[i], b = corners[(i + 1) % corners.size()];
    d.lines.push_back({a, b, i + 1});
    if (a.y == b.y)
      d.sketch.constraints.push_back({Constraint::Horizontal{PointRef::start(i + 1), PointRef::end(i + 1)}});
    else
      d.sketch.constraints.push_back({Constraint::Vertical{PointRef::start(i + 1), PointRef::end(i + 1)}});
    if (i < 198 && i % 2 == 0) d.sketch.dimensions.push_back(dimension({Measure::Length{i + 1}}, "0.1"));
  }
  d.sketch.constraints.push_back({Constraint::Fix{PointRef::start(1), {0, 0}}});
  d.paints.push_back({{5.0, 1.0}, sim::MaterialId{1}});
  return d;
}

// One step of a drag of the corner at the top of the 50th riser: the design
// as the drag began with that corner moved, settled from the last step's.
template <bool Whole>
void drag_step(benchmark::State& state) {
  EditorState e(staircase());
  const sim::Blueprint base = e.design;
  const std::size_t riser = 2 * 49 + 1;  // line index of the 50th riser
  const Vec2 corner = base.lines[riser].b;
  Selection start;
  start.scope = Scope::hull();
  start.nodes = {corner};
  e.drag_start = e.design;
  int k = 0;
  double worst = 0.0;
  Times times;
  for (auto _ : state) {
    times.begin();
    const double t = (++k % 20) / 20.0;
    sim::Blueprint next = base;
    const Vec2 to{corner.x + 0.02 * t, corner.y + 0.3 * t};
    next.lines[riser].b = to;
    next.lines[riser + 1].a = to;
    auto settled = EditorState::settle_edit(Scope::hull(), base, &e.design, std::move(next));
    if (!settled) {
      state.SkipWithError("a step fails to settle");
      break;
    }
    const Selection sel = EditorState::followed_selection(start, base, *settled);
    if (Whole) {
      e.apply_edit(std::move(*settled));
    } else {
      e.design = std::move(*settled);
    }
    e.selection = sel;
    times.end();
    worst = std::max(worst, std::abs(e.design.lines[riser].b.y - to.y));
  }
  e.end_interaction();
  times.report(state);
  state.counters["off_pointer_m"] = worst;
}
void hull_drag_settle(benchmark::State& state) { drag_step<false>(state); }
void hull_drag_whole(benchmark::State& state) { drag_step<true>(state); }
BENCHMARK(hull_drag_settle)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(hull_drag_whole)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
