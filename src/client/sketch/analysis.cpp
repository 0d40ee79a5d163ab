/*
 * Judges a sketch from its equations at the pieces' present places, without moving anything. Both
 * analyse and implied_last build the topology, its values and the equation system, then pass the
 * equations to solve::freedom, which ranks them by their gradients. analyse turns the outcome into
 * fixed flags, messages and a count of freedoms. implied_last first reorders the equations, since
 * freedom blames the later of two that say the same.
 */
#include "client/sketch/analysis.hpp"

#include <algorithm>
#include <cmath>

#include "client/sketch/solve.hpp"

namespace client::sketch {

namespace solve {

namespace {

// Marks an unknown that has no column yet, and a row in which no pivot was found.
constexpr std::uint32_t unplaced = 0xFFFFFFFFu;

// A row of the elimination, dense over the component's unknowns, with the
// places that were ever nonzero (an entry that became 0 again stays listed;
// an exact zero changes nothing it is subtracted from, beyond the sign of a
// zero, which no test below can see).
struct ElimRow {
  std::vector<double> x;
  std::vector<std::uint32_t> nz;

  void axpy(double c, const ElimRow& p) {  // x -= c p
    for (const std::uint32_t j : p.nz) {
      if (x[j] == 0.0 && p.x[j] != 0.0) nz.push_back(j);
      x[j] = x[j] - c * p.x[j];
    }
  }
};

}  // namespace

// Only gradients count here, not whether an equation holds: after x = 3, an equation x = 5 has the
// same gradient, so it is marked redundant and x determined. The conflict shows in the residuals
// that analyse checks.
Freedom freedom(std::span<const Equation> equations, std::span<const double> values) {
  Freedom f;
  // Starts from all unknowns, so those that no equation names stay counted as free.
  f.free = values.size();
  f.determined.assign(values.size(), false);
  f.redundant.assign(equations.size(), false);
  // Maps an unknown to its column within the component. It is not cleared between components, so
  // an equation may name only unknowns of its own component.
  std::vector<std::uint32_t> local(values.size(), unplaced);
  for (const Component& c : components(equations, values.size())) {
    if (c.unknowns.empty()) {
      for (const std::uint32_t e : c.equations) f.redundant[e] = true;
      continue;
    }
    const std::size_t k = c.unknowns.size();
    for (std::size_t i = 0; i < k; ++i) local[c.unknowns[i]] = static_cast<std::uint32_t>(i);

    std::vector<ElimRow> rows(c.equations.size());
    double top = 0.0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      rows[r].x.assign(k, 0.0);
      const Gradient g = equations[c.equations[r]].eval(values);
      for (std::uint8_t t = 0; t < g.size; ++t) {
        const std::uint32_t j = local[g.unknowns[t]];
        if (rows[r].x[j] == 0.0 && g.partials[t] != 0.0) rows[r].nz.push_back(j);
        rows[r].x[j] += g.partials[t];
      }
      for (const double v : rows[r].x) {
        const double a = std::fabs(v);
        if (a > top) top = a;
      }
    }
    // Relative to the largest coefficient of the component, so the scale of the equations does not
    // decide the rank: a top of 2 gives 2e-8. It is taken before elimination changes the rows.
    const double tol = std::max(top, 1e-300) * 1e-8;

    std::vector<std::pair<std::uint32_t, std::uint32_t>> pivots;  // (row, column), in the order found
    for (std::size_t r = 0; r < rows.size(); ++r) {
      ElimRow& row = rows[r];
      // Takes out what the earlier pivot rows already say; what remains is this equation's own
      // contribution.
      for (const auto& [pr, pc] : pivots) {
        const double cval = row.x[pc];
        if (cval != 0.0) row.axpy(cval, rows[pr]);
      }
      double best = 0.0;
      std::uint32_t column = unplaced;
      // The largest remaining entry becomes the pivot, which keeps the division away from rounding
      // noise. On a tie the lower column wins.
      for (std::uint32_t j = 0; j < k; ++j) {
        const double a = std::fabs(row.x[j]);
        if (a > best) {
          best = a;
          column = j;
        }
      }
      if (column == unplaced || best <= tol) {
        f.redundant[c.equations[r]] = true;
        // The emptied row is not read again, as only rows listed in pivots are.
        row = ElimRow{};
        continue;
      }
      // Copied first, because the loop below overwrites row.x[column] while dividing by it.
      const double p = row.x[column];
      for (const std::uint32_t j : row.nz) row.x[j] = row.x[j] / p;
      // Clears the new column from the earlier pivot rows as well. With x - y = 0, then y = 3, the
      // first row starts as (1, -1) and becomes (1, 0), so both unknowns come out determined.
      for (const auto& [pr, pc] : pivots) {
        const double ent = rows[pr].x[column];
        if (ent != 0.0) rows[pr].axpy(ent, row);
      }
      pivots.push_back({static_cast<std::uint32_t>(r), column});
    }
    f.free -= pivots.size();

    std::vector<bool> pivot_column(k, false);
    for (const auto& [pr, pc] : pivots) pivot_column[pc] = true;
    for (const auto& [pr, pc] : pivots) {
      bool fixed = true;
      // A coefficient above 1e-7 in a column without a pivot ties this unknown to a free one. With
      // x - y = 0 alone, y has no pivot and x stays undetermined. The negated test makes a NaN
      // count as a tie.
      for (const std::uint32_t j : rows[pr].nz)
        if (!pivot_column[j] && !(std::fabs(rows[pr].x[j]) <= 1e-7)) fixed = false;
      if (fixed) f.determined[c.unknowns[pc]] = true;
    }
  }
  return f;
}

}  // namespace solve

namespace {

// The first message for an item stays, so the order of the calls in analyse sets which one is
// shown. Arcs have no slot and their messages are dropped.
void put_message(Analysis& a, Source s, const std::string& sentence) {
  std::vector<std::optional<std::string>>* slots = nullptr;
  if (s.kind == Source::Kind::Constraint) slots = &a.constraint_messages;
  if (s.kind == Source::Kind::Dimension) slots = &a.dimension_messages;
  if (slots == nullptr || s.index >= slots->size() || (*slots)[s.index]) return;
  (*slots)[s.index] = sentence;
}

// A failed result becomes nullopt rather than being left out, so positions still match the
// dimensions.
std::vector<std::optional<double>> numbers_of(std::span<const sim::Result<double>> results) {
  std::vector<std::optional<double>> out;
  out.reserve(results.size());
  for (const auto& r : results) out.push_back(r ? std::optional<double>(*r) : std::nullopt);
  return out;
}

}  // namespace

Analysis analyse(ScopePieces pieces, const sim::Sketch& sketch, std::span<const sim::Result<double>> dimension_results) {
  const Topology topo = Topology::build(pieces, sketch);
  const std::vector<double> x = topo.values(pieces);
  const std::vector<std::optional<double>> targets = numbers_of(dimension_results);
  const System sys = build_system(topo, sketch, targets, x);

  Analysis a;
  a.constraint_messages.assign(sketch.constraints.size(), std::nullopt);
  a.dimension_messages.assign(sketch.dimensions.size(), std::nullopt);
  // Written before any put_message call, so a dimension without a value keeps its own reason.
  for (std::size_t j = 0; j < dimension_results.size() && j < sketch.dimensions.size(); ++j)
    if (!dimension_results[j]) a.dimension_messages[j] = dimension_results[j].error();
  for (const Source& s : sys.unresolved) put_message(a, s, "refers to something that is not there");

  const solve::Freedom f = solve::freedom(sys.equations, x);
  // An equation still off by more than 1e-6 where the pieces now stand is reported as a conflict;
  // a NaN counts as off too.
  for (std::size_t i = 0; i < sys.equations.size(); ++i)
    if (!(std::fabs(sys.equations[i].value(x)) <= 1e-6))
      put_message(a, sys.sources[i], "cannot be satisfied together with the others");

  // Point p has its coordinates at 2p and 2p + 1, so point 3 uses unknowns 6 and 7.
  const auto fixed = [&](std::uint32_t p) { return f.determined[2 * p] && f.determined[2 * p + 1]; };
  a.line_fixed.reserve(pieces.lines.size());
  for (const auto& [pa, pb] : topo.line_ends) a.line_fixed.push_back(fixed(pa) && fixed(pb));
  a.arc_fixed.assign(pieces.arcs.size(), false);
  for (std::size_t i = 0; i < pieces.arcs.size(); ++i) {
    // An unnamed arc stays false, and its centre is not looked up.
    if (!topo.named[i]) continue;
    // The centre is stored as the index of its first unknown, not as a point number, so it is not
    // doubled.
    bool all = f.determined[*topo.centre[i]] && f.determined[*topo.centre[i] + 1];
    if (topo.radius[i]) all = all && f.determined[*topo.radius[i]];
    if (topo.arc_ends[i]) all = all && fixed((*topo.arc_ends[i])[0]) && fixed((*topo.arc_ends[i])[1]);
    a.arc_fixed[i] = all;
  }
  for (std::uint32_t p = 0; p < topo.point_count(); ++p)
    if (fixed(p)) a.fixed_points.push_back({x[2 * p], x[2 * p + 1]});
  a.free = f.free;
  // Unnamed arcs are counted by hand: a full circle adds its centre's two coordinates and its
  // radius, another arc adds 1 for its bend between its ends.
  for (std::size_t i = 0; i < pieces.arcs.size(); ++i)
    if (!topo.named[i]) a.free += pieces.arcs[i].is_full_circle() ? 3 : 1;
  return a;
}

std::vector<Source> implied_last(ScopePieces pieces, const sim::Sketch& sketch,
                                 std::span<const std::optional<double>> dimensions, std::span<const Source> last) {
  const Topology topo = Topology::build(pieces, sketch);
  const std::vector<double> x = topo.values(pieces);
  const System sys = build_system(topo, sketch, dimensions, x);
  const auto is_last = [&](Source s) { return std::find(last.begin(), last.end(), s) != last.end(); };

  std::vector<Equation> reordered;
  std::vector<Source> sources;
  reordered.reserve(sys.equations.size());
  // The first pass takes the equations outside `last`, the second those in it, each in their old
  // order: A, B, C with A last becomes B, C, A.
  for (const bool late : {false, true})
    for (std::size_t i = 0; i < sys.equations.size(); ++i)
      if (is_last(sys.sources[i]) == late) {
        reordered.push_back(sys.equations[i]);
        sources.push_back(sys.sources[i]);
      }
  const solve::Freedom f = solve::freedom(reordered, x);

  // Per constraint and per dimension: whether it gave equations, and
  // whether one of them is independent.
  std::vector<char> c_has(sketch.constraints.size(), 0), c_free(sketch.constraints.size(), 0);
  std::vector<char> d_has(sketch.dimensions.size(), 0), d_free(sketch.dimensions.size(), 0);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const Source s = sources[i];
    // Arcs' own equations took part in the ranking above but are not reported.
    if (s.kind == Source::Kind::Arc) continue;
    auto& has = s.kind == Source::Kind::Constraint ? c_has : d_has;
    auto& independent = s.kind == Source::Kind::Constraint ? c_free : d_free;
    has[s.index] = 1;
    // One independent equation is enough to keep an item, so an item with several is implied only
    // when all of them are redundant.
    if (!f.redundant[i]) independent[s.index] = 1;
  }
  std::vector<char> unresolved(sketch.constraints.size(), 0);
  for (const Source& s : sys.unresolved)
    if (s.kind == Source::Kind::Constraint) unresolved[s.index] = 1;

  std::vector<Source> out;
  // The second case is a constraint that gave no equation though everything it names was found.
  for (std::size_t j = 0; j < sketch.constraints.size(); ++j)
    if ((c_has[j] && !c_free[j]) || (!c_has[j] && !unresolved[j])) out.push_back(Source::constraint(static_cast<std::uint32_t>(j)));
  // A dimension that gave no equation is not listed.
  for (std::size_t j = 0; j < sketch.dimensions.size(); ++j)
    if (d_has[j] && !d_free[j]) out.push_back(Source::dimension(static_cast<std::uint32_t>(j)));
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace client::sketch
