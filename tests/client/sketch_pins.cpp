// The same bits from every build for the sketch solver: hashes of a fixed set
// of solves, analyses, measures and formulas, pinned.
//
// A drag re-solves the sketch on every frame and the result is stored in the
// design, so gcc and clang must settle a sketch to the same bits. The test
// command runs this program in both of its builds (gcc with the sanitizers,
// clang 16 in the fuzz build). It is a plain program, not a GoogleTest one,
// because the clang build has no GoogleTest; it links the editor library.
//
// Usage: sketch_pins [--print]   (--print writes the table to pin anew)

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/sketch/analysis.hpp"
#include "client/sketch/expr.hpp"
#include "client/sketch/settling.hpp"
#include "client/sketch/sketch.hpp"
#include "client/sketch/solve.hpp"
#include "sim/core/format.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/rng.hpp"
#include "sim/design/design.hpp"
#include "tests/pins.hpp"

namespace {

using sim::Constraint;
using sim::Measure;
using sim::PointRef;
using sim::Vec2;
using u64 = std::uint64_t;
using client::Scope;
using std::numbers::pi;

// FNV-1a over the bytes of 64-bit words: raw bits of doubles.
struct Fnv {
  u64 h = 0xcbf29ce484222325ULL;
  void word(u64 v) {
    for (int k = 0; k < 8; k++) {
      h ^= (v >> (8 * k)) & 0xff;
      h *= 0x100000001b3ULL;
    }
  }
  void num(double x) { word(std::bit_cast<u64>(x)); }
  void vec(Vec2 v) {
    num(v.x);
    num(v.y);
  }
  void text(std::string_view s) {
    word(s.size());
    for (const char c : s) word(static_cast<unsigned char>(c));
  }
  void pieces(const std::vector<sim::StructLine>& lines, const std::vector<sim::StructArc>& arcs) {
    word(lines.size());
    for (const auto& l : lines) {
      vec(l.a);
      vec(l.b);
      word(l.id);
    }
    word(arcs.size());
    for (const auto& a : arcs) {
      vec(a.center);
      num(a.radius);
      num(a.start);
      num(a.sweep);
      word(a.id);
    }
  }
  void design(const sim::Blueprint& d) { pieces(d.lines, d.arcs); }
  void sources(const std::vector<client::sketch::Source>& s) {
    word(s.size());
    for (const auto& x : s) word((static_cast<u64>(x.kind) << 32) | x.index);
  }
  void settle(const client::sketching::Settle& s) {
    word(s ? 1 : 0);
    if (!s) sources(s.error());
  }
};

using pins::record;
using pins::results;

sim::Dimension dimension(Measure m, std::string value) { return {std::move(m), std::move(value), {}}; }

// A rectangle of four lines (ids first .. first + 3) kept square.
void rectangle(sim::Blueprint& d, double x0, double y0, double x1, double y1, std::uint32_t first) {
  d.lines.push_back({{x0, y0}, {x1, y0}, first});
  d.lines.push_back({{x1, y0}, {x1, y1}, first + 1});
  d.lines.push_back({{x1, y1}, {x0, y1}, first + 2});
  d.lines.push_back({{x0, y1}, {x0, y0}, first + 3});
  d.sketch.constraints.push_back({Constraint::Horizontal{PointRef::start(first), PointRef::end(first)}});
  d.sketch.constraints.push_back({Constraint::Vertical{PointRef::start(first + 1), PointRef::end(first + 1)}});
  d.sketch.constraints.push_back({Constraint::Horizontal{PointRef::start(first + 2), PointRef::end(first + 2)}});
  d.sketch.constraints.push_back({Constraint::Vertical{PointRef::start(first + 3), PointRef::end(first + 3)}});
}

// Ten rectangles, each with a fixed corner and its sides dimensioned, their
// far corners dragged frame by frame, each frame solved from the last.
void rectangle_drags() {
  sim::Blueprint base("boxes");
  for (std::uint32_t i = 0; i < 10; ++i) {
    const double x = 3.0 * i;
    rectangle(base, x, 0, x + 1 + 0.1 * i, 1, 4 * i + 1);
    base.sketch.constraints.push_back({Constraint::Fix{PointRef::start(4 * i + 1), {x, 0}}});
    base.sketch.dimensions.push_back(dimension({Measure::Length{4 * i + 1}}, sim::shortest(1 + 0.1 * i)));
    if (i % 2 == 0) base.sketch.dimensions.push_back(dimension({Measure::Length{4 * i + 2}}, "1.5"));
  }
  Fnv h;
  sim::Blueprint now = base;
  for (int frame = 1; frame <= 40; ++frame) {
    sim::Blueprint next = base;
    for (std::size_t i = 0; i < 10; ++i) {
      const Vec2 to{next.lines[4 * i + 1].b.x + 0.013 * frame, next.lines[4 * i + 1].b.y + 0.021 * frame * (i % 3)};
      next.lines[4 * i + 1].b = to;
      next.lines[4 * i + 2].a = to;
    }
    const auto out = client::sketching::settle_in(next, Scope::hull(), base, &now);
    h.settle(out);
    if (out) now = next;
    h.design(now);
  }
  record("settle.rectangle_drags", h.h);
}

// A zigzag of joined segments of equal length with an angle between each
// pair of neighbours; every angle retyped, then one walked in steps.
void chain_angles() {
  sim::Blueprint base("chain");
  Vec2 at{0, 0};
  const std::uint32_t n = 16;
  for (std::uint32_t i = 0; i < n; ++i) {
    const double a = (i % 2 == 0 ? 0.4 : -0.4) + 0.01 * i;
    const Vec2 to{at.x + sim::maths::cos(a), at.y + sim::maths::sin(a)};
    base.lines.push_back({at, to, i + 1});
    at = to;
  }
  base.sketch.constraints.push_back({Constraint::Fix{PointRef::start(1), {0, 0}}});
  base.sketch.dimensions.push_back(dimension({Measure::Length{1}}, "1"));
  for (std::uint32_t i = 2; i <= n; ++i) base.sketch.constraints.push_back({Constraint::EqualLength{1, i}});
  Fnv h;
  {
    // Each dimension's value taken from the pieces, then changed.
    sim::Blueprint d = base;
    for (std::uint32_t i = 1; i < n; ++i) {
      const Measure m{Measure::Angle{i, i + 1}};
      const auto v = client::sketch::measure({d.lines, d.arcs}, m);
      h.num(v ? *v : -1.0);
      d.sketch.dimensions.push_back(dimension(m, sim::shortest(40.0 + 5.0 * (i % 4))));
    }
    d.sketch.dimensions[0].value = "1.25";
    const auto out = client::sketching::settle_in(d, Scope::hull(), base);
    h.settle(out);
    h.design(d);
  }
  {
    sim::Blueprint d = base;
    d.sketch.dimensions.push_back(dimension({Measure::Angle{1, 2}}, "45.83662361046586"));
    const sim::Blueprint was = d;
    d.sketch.dimensions[1].value = "178";
    sim::Blueprint direct = d;
    h.settle(client::sketching::settle_in(direct, Scope::hull(), was));
    h.settle(client::sketching::settle_gradually(d, Scope::hull(), 1, 0.8));
    h.design(d);
  }
  record("settle.chain_angles", h.h);
}

// A slot: two lines and two half circles, tangent at their joints, the
// radius retyped and a line end dragged; an arc the sketch does not name
// stretched with a line.
void arcs() {
  sim::Blueprint base("slot");
  base.lines.push_back({{-1, -1}, {1, -1}, 1});
  base.arcs.push_back({{1, 0}, 1.0, -pi / 2, pi, 2});
  base.lines.push_back({{1, 1}, {-1, 1}, 3});
  base.arcs.push_back({{-1, 0}, 1.0, pi / 2, pi, 4});
  base.sketch.constraints.push_back({Constraint::Tangent{1, 2}});
  base.sketch.constraints.push_back({Constraint::Tangent{3, 2}});
  base.sketch.constraints.push_back({Constraint::Tangent{3, 4}});
  base.sketch.constraints.push_back({Constraint::Tangent{1, 4}});
  base.sketch.constraints.push_back({Constraint::EqualRadius{2, 4}});
  base.sketch.constraints.push_back({Constraint::Horizontal{PointRef::start(1), PointRef::end(1)}});
  base.sketch.constraints.push_back({Constraint::Fix{PointRef::centre(4), {-1, 0}}});
  base.sketch.dimensions.push_back(dimension({Measure::Radius{2}}, "1"));
  Fnv h;
  {
    sim::Blueprint d = base;
    d.sketch.dimensions[0].value = "1.4";
    h.settle(client::sketching::settle_in(d, Scope::hull(), base));
    h.design(d);
  }
  {
    sim::Blueprint d = base;
    d.lines[0].b = {1.7, -1.2};
    d.arcs[0] = client::sketch::stretch_arc(d.arcs[0], d.lines[0].b, sim::Vec2{1, 1});
    h.settle(client::sketching::settle_in(d, Scope::hull(), base));
    h.design(d);
  }
  {
    sim::Blueprint d("cap");
    d.lines.push_back({{-1, 0}, {1, 0}, 1});
    d.arcs.push_back({{0, 0}, 1.0, 0.0, pi, 2});
    d.sketch.dimensions.push_back(dimension({Measure::Length{1}}, "2"));
    const sim::Blueprint was = d;
    d.sketch.dimensions[0].value = "3.3";
    h.settle(client::sketching::settle_in(d, Scope::hull(), was));
    h.design(d);
  }
  record("settle.arcs", h.h);
}

// The linear step on made-up sparse rows: every entry of the result.
void steps() {
  sim::SplitMix64 rng{0x5ce7c4u};
  Fnv h;
  for (int round = 0; round < 20; ++round) {
    const std::size_t k = 4 + rng.next() % 40, m = 1 + rng.next() % k;
    std::vector<client::sketch::solve::Row> rows(m);
    std::vector<double> r(m), d(k), v(k);
    for (auto& row : rows) {
      row.size = static_cast<std::uint8_t>(1 + rng.next() % 8);
      for (std::uint8_t t = 0; t < row.size; ++t) {
        row.at[t] = static_cast<std::uint32_t>(rng.next() % k);
        for (std::uint8_t u = 0; u < t; ++u)
          if (row.at[u] == row.at[t]) row.at[t] = static_cast<std::uint32_t>((row.at[t] + 1) % k);
        row.d[t] = rng.unit() * 4.0 - 2.0;
      }
    }
    for (auto& x : r) x = rng.unit() - 0.5;
    for (auto& x : d) x = rng.unit() * 0.2 - 0.1;
    for (auto& x : v) x = rng.next() % 3 == 0 ? 1e-6 : 1.0;
    const auto delta = client::sketch::solve::step(rows, r, d, v);
    h.word(delta ? delta->size() : 0xFFFF);
    if (delta)
      for (const double x : *delta) h.num(x);
  }
  record("solve.step", h.h);
}

// Freedom and analysis of a half-dimensioned sketch.
void analysis() {
  sim::Blueprint d("analysed");
  rectangle(d, 0, 0, 2, 1, 1);
  rectangle(d, 3, 0, 4, 2, 5);
  d.arcs.push_back({{6, 1}, 0.5, 0.0, 2 * pi, 9});
  d.sketch.constraints.push_back({Constraint::Fix{PointRef::start(1), {0, 0}}});
  d.sketch.constraints.push_back({Constraint::Tangent{6, 9}});
  d.sketch.dimensions.push_back(dimension({Measure::Length{1}}, "2"));
  d.sketch.dimensions.push_back(dimension({Measure::Distance{PointRef::end(2), PointRef::start(5)}}, "1.5"));
  d.sketch.dimensions.push_back(dimension({Measure::Radius{9}}, "0.5"));
  d.sketch.dimensions.push_back(dimension({Measure::Length{3}}, "3"));
  const auto values = client::sketching::dimension_values(d, Scope::hull());
  const auto a = client::sketch::analyse({d.lines, d.arcs}, d.sketch, values);
  Fnv h;
  h.word(a.free);
  for (const bool b : a.line_fixed) h.word(b);
  for (const bool b : a.arc_fixed) h.word(b);
  for (const Vec2 p : a.fixed_points) h.vec(p);
  for (const auto& m : a.constraint_messages) h.text(m ? *m : "-");
  for (const auto& m : a.dimension_messages) h.text(m ? *m : "-");
  const auto topo = client::sketch::Topology::build({d.lines, d.arcs}, d.sketch);
  const auto x = topo.values({d.lines, d.arcs});
  const auto sys = client::sketch::build_system(topo, d.sketch, client::sketching::options(values), x);
  for (const auto& e : sys.equations) {
    const auto g = e.eval(x);
    h.num(g.value);
    for (std::uint8_t t = 0; t < g.size; ++t) h.num(g.partials[t]);
  }
  record("analysis", h.h);
}

// Formulas: their values, or their sentences.
void formulas() {
  const char* const texts[] = {
      "1 + 2 * 3",        "2 ^ 0.5",          "sin(30) + cos(60deg)", "tan(45) * 3mm",   "asin(0.5) + acos(0.1)",
      "atan(7) / 3",      "sqrt(2) * pi",     "abs(-3.25in)",         "min(1, 2, 0.5)",  "max(3cm, 1m)",
      "round(2.5)",       "floor(-1.5)",      "ceil(1.01)",           "-(-2) ^ 3",       "1 / 3 + 1 / 7",
      "0.1 + 0.2",        "1e308 * 10",       "2 ^ -1074",            "(1.5rad + 20°)",  "tan(90)",
      "sqrt(-1)",         "w * 2 + h",        "x",                    "1 +",             "((((2))))",
  };
  std::vector<sim::Parameter> params;
  params.push_back({"w", "1.5"});
  params.push_back({"h", "w / 3 + sin(w)"});
  const auto values = client::expr::evaluate_parameters(params);
  Fnv h;
  for (const char* t : texts) {
    const auto e = client::expr::parse(t);
    if (!e) {
      h.text(e.error());
      continue;
    }
    const auto v = client::expr::evaluate(*e, params, values);
    if (v)
      h.num(*v);
    else
      h.text(v.error());
  }
  record("expr", h.h);
}

// clang-format off
constexpr pins::Pin kPinned[] = {
    {"settle.rectangle_drags", 0x13f755234f8f180dULL},
    {"settle.chain_angles", 0x72f3061b9ec54fc1ULL},
    {"settle.arcs", 0xb2040d2af0d61b24ULL},
    {"solve.step", 0xc957eb2aa673cf12ULL},
    {"analysis", 0x537d269a022cc140ULL},
    {"expr", 0x243117fb09a5e331ULL},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
  const bool print = argc > 1 && std::strcmp(argv[1], "--print") == 0;
  rectangle_drags();
  chain_angles();
  arcs();
  steps();
  analysis();
  formulas();

  if (print) {
    pins::print();
    return 0;
  }
  const int failures = pins::disagreements("sketch pins", kPinned);
  if (failures != 0) return 1;
  std::printf("sketch pins: %zu pinned results agree\n", results().size());
  return 0;
}
