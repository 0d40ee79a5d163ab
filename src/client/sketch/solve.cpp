#include "client/sketch/solve.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/sketch/sketch.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/angles.hpp"

namespace client::sketch {

using sim::Vec2;

namespace {

// The largest absolute value, from 0, NaN entries skipped.
double largest(std::span<const double> v) {
  double m = 0.0;
  for (const double x : v) {
    const double a = std::fabs(x);
    if (a > m) m = a;
  }
  return m;
}

constexpr std::uint32_t no_index = 0xFFFFFFFFu;

}  // namespace

namespace solve {

std::vector<Component> components(std::span<const Equation> equations, std::size_t unknowns) {
  std::vector<std::uint32_t> parent(unknowns);
  for (std::size_t i = 0; i < unknowns; ++i) parent[i] = static_cast<std::uint32_t>(i);
  const auto root = [&](std::uint32_t i) {
    std::uint32_t r = i;
    while (parent[r] != r) r = parent[r];
    while (parent[i] != r) {
      const std::uint32_t next = parent[i];
      parent[i] = r;
      i = next;
    }
    return r;
  };
  for (const Equation& e : equations) {
    std::uint32_t last = no_index;
    for (const Slot& s : e.slot_list()) {
      if (!s.is_var()) continue;
      if (last != no_index) {
        const std::uint32_t a = root(last), b = root(s.var);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
      }
      last = s.var;
    }
  }

  // Components keyed by their root, the smallest unknown of each.
  std::vector<std::uint32_t> slot_of(unknowns, no_index);
  std::vector<Component> out;
  std::vector<std::uint32_t> keys;
  Component constants;
  for (std::size_t i = 0; i < equations.size(); ++i) {
    std::uint32_t first = no_index;
    for (const Slot& s : equations[i].slot_list())
      if (s.is_var()) {
        first = s.var;
        break;
      }
    if (first == no_index) {
      constants.equations.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    const std::uint32_t key = root(first);
    if (slot_of[key] == no_index) {
      slot_of[key] = static_cast<std::uint32_t>(out.size());
      out.emplace_back();
      keys.push_back(key);
    }
    out[slot_of[key]].equations.push_back(static_cast<std::uint32_t>(i));
  }
  for (std::size_t u = 0; u < unknowns; ++u) {
    const std::uint32_t key = root(static_cast<std::uint32_t>(u));
    if (slot_of[key] != no_index) out[slot_of[key]].unknowns.push_back(static_cast<std::uint32_t>(u));
  }
  // Ascending by key: the order in which the keys were met is that of their
  // equations, so sort a permutation.
  std::vector<std::size_t> order(out.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<Component> sorted;
  sorted.reserve(out.size() + 1);
  for (const std::size_t i : order) sorted.push_back(std::move(out[i]));
  if (!constants.equations.empty()) sorted.push_back(std::move(constants));
  return sorted;
}

namespace {

// The linear step with its buffers, kept from one call to the next so that
// an iteration allocates nothing once the buffers have grown.
//
// The normal matrix N = J V J^T is held as its lower triangle by rows, with
// only the entries some column of J makes from two derivatives that are not
// zero (the others are exact zeros: a sum that starts at +0 and adds only
// products with a zero factor stays +0, as long as no derivative is
// infinite or NaN; when one is, every entry is kept).
// The factorisation is Cholesky's by rows: row r of L takes the columns the
// elimination tree reaches from row r of N, in ascending order, and each
// entry is (N[r][i] - Σ_{j<i} L[r][j] L[i][j]) / L[i][i] summed over
// ascending j, as the dense factorisation sums it. An entry outside the
// pattern is an exact +0 in the dense arithmetic and each term left out is
// a product with such a zero, which leaves a sum that started at +0
// unchanged; so every value is the dense one, bit for bit, and a
// factorisation fails exactly when the dense one does.
class Stepper {
 public:
  bool run(std::span<const Row> rows, std::span<const double> r, std::span<const double> d, std::span<const double> v,
           std::vector<double>& delta) {
    const std::size_t m = rows.size(), k = d.size();
    delta.assign(k, 0.0);

    // Right-hand side, and the columns of J with their rows ascending.
    b_.assign(m, 0.0);
    col_start_.assign(k + 1, 0);
    finite_ = true;
    for (std::size_t e = 0; e < m; ++e) {
      double s = 0.0;
      for (std::uint8_t t = 0; t < rows[e].size; ++t) {
        s += rows[e].d[t] * d[rows[e].at[t]];
        ++col_start_[rows[e].at[t] + 1];
        finite_ = finite_ && std::isfinite(rows[e].d[t]);
      }
      b_[e] = r[e] - s;
    }
    for (std::size_t j = 0; j < k; ++j) col_start_[j + 1] += col_start_[j];
    col_row_.resize(col_start_[k]);
    col_val_.resize(col_start_[k]);
    fill_.assign(col_start_.begin(), col_start_.end() - 1);
    for (std::size_t e = 0; e < m; ++e)
      for (std::uint8_t t = 0; t < rows[e].size; ++t) {
        const std::uint32_t j = rows[e].at[t];
        col_row_[fill_[j]] = static_cast<std::uint32_t>(e);
        col_val_[fill_[j]++] = rows[e].d[t];
      }

    build_normal(rows, v, m);
    if (!factor(m)) return false;

    // L y = b forwards, L^T z = y backwards; then two sweeps of refinement
    // against the matrix without the regularisation, which takes out the
    // bias the regularisation leaves where dragged unknowns (weight 10^6)
    // and resting ones share equations.
    transpose(m);
    z_.resize(m);
    substitute(b_, z_, m);
    transpose_normal(m);
    for (int sweep = 0; sweep < 2; ++sweep) {
      rho_.resize(m);
      for (std::size_t e = 0; e < m; ++e) {
        double s = 0.0;
        const std::uint32_t diag = n_start_[e + 1] - 1;
        for (std::uint32_t t = n_start_[e]; t < diag; ++t) s += n_val_[t] * z_[n_col_[t]];
        s += diag0_[e] * z_[e];
        for (std::uint32_t t = nt_start_[e]; t < nt_start_[e + 1]; ++t) s += nt_val_[t] * z_[nt_row_[t]];
        rho_[e] = b_[e] - s;
      }
      fix_.resize(m);
      substitute(rho_, fix_, m);
      for (std::size_t e = 0; e < m; ++e) z_[e] = z_[e] + fix_[e];
    }
    // A value that is not finite would reach every entry of the step in the
    // dense arithmetic (a zero derivative times it is NaN).
    for (const double x : z_)
      if (!std::isfinite(x)) return false;

    for (std::size_t j = 0; j < k; ++j) {
      double s = 0.0;
      for (std::uint32_t t = col_start_[j]; t < col_start_[j + 1]; ++t) s += v[j] * col_val_[t] * z_[col_row_[t]];
      delta[j] = -d[j] - s;
      if (!std::isfinite(delta[j])) return false;
    }
    return true;
  }

 private:
  // Row e of the lower triangle: Σ over ascending j of J[g][j] J[e][j] v[j].
  void build_normal(std::span<const Row> rows, std::span<const double> v, std::size_t m) {
    acc_.assign(m, 0.0);
    mark_.assign(m, no_index);
    n_start_.assign(1, 0);
    n_col_.clear();
    n_val_.clear();
    for (std::size_t e = 0; e < m; ++e) {
      const Row& row = rows[e];
      std::array<std::uint8_t, 8> order{};
      const std::size_t terms = std::min<std::size_t>(row.size, order.size());
      for (std::uint8_t t = 0; t < terms; ++t) order[t] = t;
      std::sort(order.begin(), order.begin() + terms,
                [&](std::uint8_t a, std::uint8_t b) { return row.at[a] < row.at[b]; });
      touched_.clear();
      for (std::uint8_t o = 0; o < terms; ++o) {
        const std::uint32_t j = row.at[order[o]];
        const double je = row.d[order[o]];
        if (je == 0.0 && finite_) continue;
        for (std::uint32_t t = col_start_[j]; t < col_start_[j + 1]; ++t) {
          const std::uint32_t g = col_row_[t];
          if (g > e) break;
          if (col_val_[t] == 0.0 && finite_) continue;
          if (mark_[g] != e) {
            mark_[g] = static_cast<std::uint32_t>(e);
            touched_.push_back(g);
          }
          acc_[g] += col_val_[t] * je * v[j];
        }
      }
      if (mark_[e] != e) touched_.push_back(static_cast<std::uint32_t>(e));  // a row without unknowns
      std::sort(touched_.begin(), touched_.end());
      for (const std::uint32_t g : touched_) {
        n_col_.push_back(g);
        n_val_.push_back(acc_[g]);
        acc_[g] = 0.0;
      }
      n_start_.push_back(static_cast<std::uint32_t>(n_col_.size()));
    }
    // Regularisation: each diagonal entry grows by 1e-10 of itself (an
    // entry of zero, a row whose derivatives are all zero, by 1e-10 of the
    // largest), which keeps dependent equations factorable. Relative to its
    // own row rather than to the largest entry, so that rows of very
    // different sizes (a parallel between short lines beside a fix, or rows
    // that only dragged unknowns of weight 10^6 can satisfy) each keep
    // their own accuracy. The diagonal ends each row.
    double top = 0.0;
    for (std::size_t e = 0; e < m; ++e) {
      const double x = n_val_[n_start_[e + 1] - 1];
      if (x > top) top = x;
    }
    const double floor = 1e-10 * std::max(top, 1e-30);
    diag0_.resize(m);
    for (std::size_t e = 0; e < m; ++e) {
      const double x = n_val_[n_start_[e + 1] - 1];
      diag0_[e] = x;
      n_val_[n_start_[e + 1] - 1] = x + (x > 0.0 ? 1e-10 * x : floor);
    }
  }

  // out = (L L^T)^-1 rhs: L y = rhs forwards, L^T out = y backwards.
  void substitute(const std::vector<double>& rhs, std::vector<double>& out, std::size_t m) {
    y_.assign(m, 0.0);
    for (std::size_t i = 0; i < m; ++i) {
      double s = 0.0;
      for (std::uint32_t t = l_start_[i]; t < l_start_[i + 1]; ++t) s += l_val_[t] * y_[l_col_[t]];
      y_[i] = (rhs[i] - s) / l_diag_[i];
    }
    out.assign(m, 0.0);
    for (std::size_t i = m; i-- > 0;) {
      double s = 0.0;
      for (std::uint32_t t = lt_start_[i]; t < lt_start_[i + 1]; ++t) s += lt_val_[t] * out[lt_row_[t]];
      out[i] = (y_[i] - s) / l_diag_[i];
    }
  }

  // The columns of N's lower triangle below the diagonal (rows ascending),
  // for the products with the whole symmetric matrix.
  void transpose_normal(std::size_t m) {
    nt_start_.assign(m + 1, 0);
    for (std::size_t e = 0; e < m; ++e)
      for (std::uint32_t t = n_start_[e]; t + 1 < n_start_[e + 1]; ++t) ++nt_start_[n_col_[t] + 1];
    for (std::size_t i = 0; i < m; ++i) nt_start_[i + 1] += nt_start_[i];
    nt_row_.resize(nt_start_[m]);
    nt_val_.resize(nt_start_[m]);
    fill_.assign(nt_start_.begin(), nt_start_.end() - 1);
    for (std::size_t e = 0; e < m; ++e)
      for (std::uint32_t t = n_start_[e]; t + 1 < n_start_[e + 1]; ++t) {
        const std::uint32_t c = n_col_[t];
        nt_row_[fill_[c]] = static_cast<std::uint32_t>(e);
        nt_val_[fill_[c]++] = n_val_[t];
      }
  }

  bool factor(std::size_t m) {
    // The elimination tree of N's pattern.
    parent_.assign(m, no_index);
    ancestor_.assign(m, no_index);
    for (std::size_t row = 0; row < m; ++row) {
      for (std::uint32_t t = n_start_[row]; t + 1 < n_start_[row + 1]; ++t) {
        for (std::uint32_t i = n_col_[t]; i != no_index && i < row;) {
          const std::uint32_t next = ancestor_[i];
          ancestor_[i] = static_cast<std::uint32_t>(row);
          if (next == no_index) parent_[i] = static_cast<std::uint32_t>(row);
          i = next;
        }
      }
    }

    acc_.assign(m, 0.0);
    mark_.assign(m, no_index);
    l_start_.assign(1, 0);
    l_col_.clear();
    l_val_.clear();
    l_diag_.assign(m, 0.0);
    for (std::size_t row = 0; row < m; ++row) {
      const auto r32 = static_cast<std::uint32_t>(row);
      mark_[row] = r32;
      pattern_.clear();
      const std::uint32_t diag = n_start_[row + 1] - 1;
      for (std::uint32_t t = n_start_[row]; t < diag; ++t) {
        acc_[n_col_[t]] = n_val_[t];
        for (std::uint32_t i = n_col_[t]; mark_[i] != r32; i = parent_[i]) {
          mark_[i] = r32;
          pattern_.push_back(i);
        }
      }
      std::sort(pattern_.begin(), pattern_.end());
      for (const std::uint32_t i : pattern_) {
        double s = 0.0;
        for (std::uint32_t t = l_start_[i]; t < l_start_[i + 1]; ++t) s += acc_[l_col_[t]] * l_val_[t];
        acc_[i] = (acc_[i] - s) / l_diag_[i];
      }
      double s = 0.0;
      for (const std::uint32_t i : pattern_) s += acc_[i] * acc_[i];
      const double pivot = n_val_[diag] - s;
      if (!(pivot > 0.0) || !std::isfinite(pivot)) return false;
      l_diag_[row] = std::sqrt(pivot);
      for (const std::uint32_t i : pattern_) {
        l_col_.push_back(i);
        l_val_.push_back(acc_[i]);
        acc_[i] = 0.0;
      }
      l_start_.push_back(static_cast<std::uint32_t>(l_col_.size()));
    }
    return true;
  }

  // The columns of L (rows ascending within each) for the backward solve.
  void transpose(std::size_t m) {
    lt_start_.assign(m + 1, 0);
    for (const std::uint32_t c : l_col_) ++lt_start_[c + 1];
    for (std::size_t i = 0; i < m; ++i) lt_start_[i + 1] += lt_start_[i];
    lt_row_.resize(l_col_.size());
    lt_val_.resize(l_col_.size());
    fill_.assign(lt_start_.begin(), lt_start_.end() - 1);
    for (std::size_t row = 0; row < m; ++row)
      for (std::uint32_t t = l_start_[row]; t < l_start_[row + 1]; ++t) {
        const std::uint32_t c = l_col_[t];
        lt_row_[fill_[c]] = static_cast<std::uint32_t>(row);
        lt_val_[fill_[c]++] = l_val_[t];
      }
  }

  std::vector<double> b_, y_, z_, acc_;
  std::vector<std::uint32_t> col_start_, col_row_, fill_, mark_, touched_;
  std::vector<double> col_val_;
  std::vector<std::uint32_t> n_start_, n_col_;
  std::vector<double> n_val_;
  std::vector<std::uint32_t> parent_, ancestor_, pattern_;
  std::vector<std::uint32_t> l_start_, l_col_;
  std::vector<double> l_val_, l_diag_;
  std::vector<std::uint32_t> lt_start_, lt_row_;
  std::vector<double> lt_val_;
  std::vector<double> diag0_, rho_, fix_;  // N's diagonal before the regularisation; refinement
  std::vector<std::uint32_t> nt_start_, nt_row_;
  std::vector<double> nt_val_;
  bool finite_ = true;  // every derivative finite
};

// What one component's iteration keeps between its steps.
struct Work {
  Stepper stepper;
  std::vector<std::uint32_t> local;  // unknown to its place in the component; only looked up
  std::vector<Row> rows;
  std::vector<double> r, d, v, zero, ones, delta, copy;
  Counts* counts = nullptr;
  Counts ignored;
};

// The component's residuals (and rows with `rows`) at X.
double evaluate(const Component& c, std::span<const Equation> equations, std::span<const double> x, Work& w,
                bool rows) {
  const std::size_t m = c.equations.size();
  w.r.resize(m);
  if (rows) w.rows.resize(m);
  for (std::size_t i = 0; i < m; ++i) {
    const Equation& e = equations[c.equations[i]];
    if (!rows) {
      w.r[i] = e.value(x);
      continue;
    }
    const Gradient g = e.eval(x);
    w.r[i] = g.value;
    Row& row = w.rows[i];
    row.size = g.size;
    for (std::uint8_t t = 0; t < g.size; ++t) {
      row.at[t] = w.local[g.unknowns[t]];
      row.d[t] = g.partials[t];
    }
  }
  return largest(w.r);
}

// Solves one component in place in X, pulling towards T, then polishes
// without the pull; true when it ends satisfied within 1e-9. `settle` hands
// every component the same workspace, so a scope of many components takes
// its buffers once.
bool solve_in(const Component& c, std::span<const Equation> equations, std::span<double> x, std::span<const double> t,
              std::span<const double> inverse, Work& w) {
  const std::size_t k = c.unknowns.size();
  double s = 1.0;
  for (const std::uint32_t u : c.unknowns) {
    const double a = std::max(std::fabs(x[u]), std::fabs(t[u]));
    if (a > s) s = a;
  }
  // The step floor: a step below a billionth of the scale moves nothing
  // that can be seen, and with weights 10^6 apart the steps of a pull
  // towards a target the equations keep out of reach do not shrink below
  // about 10^-11 of the scale, rounding's share.
  const double h = 0.5 * s, f = 1e-9 * s, q = 1e-6 * s;
  for (std::size_t i = 0; i < k; ++i) w.local[c.unknowns[i]] = static_cast<std::uint32_t>(i);
  w.v.resize(k);
  for (std::size_t i = 0; i < k; ++i) w.v[i] = inverse[c.unknowns[i]];
  w.d.resize(k);
  w.copy.resize(k);

  Counts& counted = w.counts ? *w.counts : w.ignored;
  ++counted.components;
  double best = evaluate(c, equations, x, w, false);
  int stall = 0, iterations = 0;
  const auto keep = [&] {
    for (std::size_t i = 0; i < k; ++i) w.copy[i] = x[c.unknowns[i]];
  };
  const auto restore = [&] {
    for (std::size_t i = 0; i < k; ++i) x[c.unknowns[i]] = w.copy[i];
  };

  // Pulling towards the target.
  while (true) {
    const double big_r = evaluate(c, equations, x, w, true);
    bool near = true;
    for (std::size_t i = 0; i < k; ++i) {
      w.d[i] = x[c.unknowns[i]] - t[c.unknowns[i]];
      near = near && std::fabs(w.d[i]) <= 1e-9;
    }
    if (big_r <= 1e-9 && near) return true;
    if (!w.stepper.run(w.rows, w.r, w.d, w.v, w.delta)) return false;
    const double big_m = largest(w.delta);
    if (big_m <= f) break;
    keep();
    double alpha = big_m > h ? h / big_m : 1.0;
    ++iterations;
    ++counted.iterations;
    const double bound = 10.0 * big_r + q;
    double trial = 0.0;
    bool accepted = false;
    for (int n = 0; n < 12; ++n) {
      ++counted.trials;
      for (std::size_t i = 0; i < k; ++i) x[c.unknowns[i]] = w.copy[i] + alpha * w.delta[i];
      trial = evaluate(c, equations, x, w, false);
      if (std::isfinite(trial) && (trial <= bound || trial <= 1e-9)) {
        accepted = true;
        break;
      }
      alpha *= 0.5;
    }
    if (!accepted) {
      restore();
      return false;
    }
    if (alpha * big_m <= f) break;
    if (trial < 0.5 * best) {
      best = trial;
      stall = 0;
    } else if (trial > 1e-9) {
      // No progress for 21 iterations: the pull towards a target the
      // equations keep out of reach can swing between two points, or hold
      // the residual just above zero. Polishing settles either; the final
      // check still decides.
      if (++stall > 20) break;
    }
    if (iterations == 80) break;
  }

  // Polishing, without the pull towards the target and with every unknown
  // weighing the same: what is left is small, and spread over all the
  // unknowns it is far better conditioned than when the dragged ones are
  // 10^6 times stiffer.
  w.zero.assign(k, 0.0);
  w.ones.assign(k, 1.0);
  for (int n = 0; n < 6; ++n) {
    const double big_r = evaluate(c, equations, x, w, true);
    if (big_r <= 1.0000000000000002e-12) break;
    if (!w.stepper.run(w.rows, w.r, w.zero, w.ones, w.delta)) break;
    if (largest(w.delta) > h) break;
    ++counted.polishing;
    keep();
    for (std::size_t i = 0; i < k; ++i) x[c.unknowns[i]] += w.delta[i];
    if (evaluate(c, equations, x, w, false) < big_r) continue;
    restore();
    break;
  }
  return evaluate(c, equations, x, w, false) <= 1e-9;
}

}  // namespace

std::optional<std::vector<double>> step(std::span<const Row> rows, std::span<const double> residuals,
                                        std::span<const double> deviation, std::span<const double> inverse_weights) {
  Stepper stepper;
  std::vector<double> delta;
  if (!stepper.run(rows, residuals, deviation, inverse_weights, delta)) return std::nullopt;
  return delta;
}

}  // namespace solve

// ---- settle -----------------------------------------------------------------------------------

namespace {

constexpr double turn = sim::two_pi;

double plain_length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The arc through start point p and end point e about centre c whose sweep
// lies within π of the old sweep w, brought into (0, 2π].
sim::StructArc rebuilt_arc(const sim::StructArc& old, Vec2 c, Vec2 p, Vec2 e) {
  const double a0 = sim::maths::atan2(p.y - c.y, p.x - c.x);
  const double a1 = sim::maths::atan2(e.y - c.y, e.x - c.x);
  const double w = old.sweep;
  double t = std::fmod(a1 - a0 - w + std::numbers::pi, turn);
  if (t < 0.0) t += turn;
  double sweep = t - std::numbers::pi + w;
  if (sweep <= 0.0) sweep += turn;
  if (sweep > turn) sweep -= turn;
  sim::StructArc out;
  out.center = c;
  out.radius = (plain_length(p - c) + plain_length(e - c)) * 0.5;
  out.start = a0;
  out.sweep = sweep;
  out.id = old.id;
  return out;
}

}  // namespace

std::expected<Settled, std::vector<Source>> settle(ScopePieces before, ScopePieces initial, ScopePieces target,
                                                   const sim::Sketch& sketch,
                                                   std::span<const std::optional<double>> dimensions,
                                                   Counts* counts) {
  Settled out;
  out.lines.assign(target.lines.begin(), target.lines.end());
  out.arcs.assign(target.arcs.begin(), target.arcs.end());
  if (sketch.empty()) return out;

  const Topology topo = Topology::build(before, sketch);
  const std::vector<double> b = topo.values(before), t = topo.values(target);
  std::vector<double> x = topo.values(initial);
  std::vector<double> inverse(topo.count);
  for (std::size_t i = 0; i < topo.count; ++i) {
    const double weight = std::fabs(t[i] - b[i]) > 1e-12 ? 1e6 : 1.0;
    inverse[i] = 1.0 / std::max(weight, 1e-12);
  }

  const System sys = build_system(topo, sketch, dimensions, x);
  std::vector<bool> in_equation(topo.count, false);
  for (const Equation& e : sys.equations)
    for (const Slot& s : e.slot_list())
      if (s.is_var()) in_equation[s.var] = true;
  for (std::size_t i = 0; i < topo.count; ++i)
    if (!in_equation[i]) x[i] = t[i];

  bool solved = true;
  solve::Work work;
  work.local.assign(topo.count, no_index);
  work.counts = counts;
  for (const solve::Component& c : solve::components(sys.equations, topo.count))
    solved = solve::solve_in(c, sys.equations, x, t, inverse, work) && solved;

  bool finite = true;
  for (const double v : x) finite = finite && std::isfinite(v);
  if (!solved || !finite) {
    std::vector<Source> failing;
    for (std::size_t i = 0; i < sys.equations.size(); ++i) {
      if (!(std::fabs(sys.equations[i].value(x)) > 1e-7)) continue;
      if (std::find(failing.begin(), failing.end(), sys.sources[i]) == failing.end())
        failing.push_back(sys.sources[i]);
    }
    return std::unexpected(std::move(failing));
  }
  for (std::size_t i = 0; i < topo.count; ++i)
    if (std::fabs(x[i] - b[i]) <= 1e-9) x[i] = b[i];

  // Writing back.
  const auto point_at = [&](const std::vector<double>& v, std::uint32_t p) { return Vec2{v[2 * p], v[2 * p + 1]}; };
  const auto moved = [&](std::uint32_t p) {
    return std::fabs(x[2 * p] - t[2 * p]) > 1e-13 || std::fabs(x[2 * p + 1] - t[2 * p + 1]) > 1e-13;
  };
  for (std::size_t i = 0; i < out.lines.size(); ++i) {
    const auto [pa, pb] = topo.line_ends[i];
    if (moved(pa)) {
      out.lines[i].a = point_at(x, pa);
      out.changed = true;
    }
    if (moved(pb)) {
      out.lines[i].b = point_at(x, pb);
      out.changed = true;
    }
  }
  for (std::size_t i = 0; i < out.arcs.size(); ++i) {
    const sim::StructArc& old = target.arcs[i];
    const auto& ends = topo.arc_ends[i];
    if (topo.centre[i] && topo.radius[i]) {
      const Vec2 c{x[*topo.centre[i]], x[*topo.centre[i] + 1]};
      const double rho = x[*topo.radius[i]];
      if (plain_length(c - old.center) > 1e-13 || std::fabs(rho - old.radius) > 1e-13) {
        out.arcs[i].center = c;
        out.arcs[i].radius = rho;
        out.changed = true;
      }
    } else if (topo.centre[i] && ends) {
      const Vec2 c{x[*topo.centre[i]], x[*topo.centre[i] + 1]};
      const auto [ps, pe] = *ends;
      if (!moved(ps) && !moved(pe) && plain_length(c - old.center) <= 1e-13) continue;
      const bool as_before = x[*topo.centre[i]] == b[*topo.centre[i]] && x[*topo.centre[i] + 1] == b[*topo.centre[i] + 1] &&
                             point_at(x, ps) == point_at(b, ps) && point_at(x, pe) == point_at(b, pe);
      out.arcs[i] = as_before ? before.arcs[i] : rebuilt_arc(old, c, point_at(x, ps), point_at(x, pe));
      out.changed = true;
    } else if (ends) {
      const auto [ps, pe] = *ends;
      if (!moved(ps) && !moved(pe)) continue;
      const bool as_before = point_at(x, ps) == point_at(b, ps) && point_at(x, pe) == point_at(b, pe);
      out.arcs[i] = as_before ? before.arcs[i] : stretch_arc(old, point_at(x, ps), point_at(x, pe));
      out.changed = true;
    }
  }
  return out;
}

}  // namespace client::sketch
