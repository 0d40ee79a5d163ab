// sim::maths against the platform's <cmath>, routine by routine. Each
// benchmark cycles through 4096 arguments drawn once in the routine's usual
// range; "maths" is the portable routine, "std" the platform's.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/core/maths.hpp"
#include "sim/core/rng.hpp"

namespace {

namespace maths = sim::maths;
// The timing loops wrap their index with `& (kArgs - 1)`: 4095 + 1 = 4096, and 4096 & 4095 = 0.
// With a size of 3000 the mask would be 2999, 8 & 2999 = 0, and a loop would only ever see the
// first eight arguments.
constexpr std::size_t kArgs = 4096;  // a power of two

// An aggregate with no constructor of its own, so the seed in `SplitMix64 rng{seed}` initialises
// the base.
struct SplitMix64 : sim::SplitMix64 {
  // A unit() of 0.75 over -20 to 20 gives -20 + 40 * 0.75 = 10.
  double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
};

// The same seed gives the same arguments on each run, so figures from two runs compare like with
// like.
std::vector<double> draw(double lo, double hi, std::uint64_t seed) {
  SplitMix64 rng{seed};
  std::vector<double> v(kArgs);
  for (double& x : v) x = rng.uniform(lo, hi);
  return v;
}

// The functor's type is a template parameter, so a lambda can be inlined and no indirect call is
// timed. No call depends on the result before it, so the processor may overlap them: the figure is
// nearer throughput than latency, and includes the load and the index step.
template <class F>
void unary(benchmark::State& state, const std::vector<double>& xs, F f) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(xs[i]));
    i = (i + 1) & (kArgs - 1);
  }
  // One call per iteration, so items per second reads as calls per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Walks both arrays with one index: 4096 fixed pairs, not every combination.
template <class F>
void binary(benchmark::State& state, const std::vector<double>& xs, const std::vector<double>& ys, F f) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(xs[i], ys[i]));
    i = (i + 1) & (kArgs - 1);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// BM_<name>/maths and BM_<name>/std over arguments uniform in [lo, hi).
#define MATHS_UNARY(name, lo, hi)                                                           \
  void BM_##name(benchmark::State& state, bool platform) {                                  \
    static const std::vector<double> xs = draw(lo, hi, __LINE__);                           \
    if (platform) {                                                                         \
      unary(state, xs, [](double x) { return std::name(x); });                              \
    } else {                                                                                \
      unary(state, xs, [](double x) { return maths::name(x); });                            \
    }                                                                                       \
  }                                                                                         \
  BENCHMARK_CAPTURE(BM_##name, maths, false);                                               \
  BENCHMARK_CAPTURE(BM_##name, std, true)

// Both __LINE__s expand to the line of the macro's use, so the + 1000 is what separates the seeds.
// With equal seeds and equal ranges y would equal x in every pair, and atan2 would only see the
// diagonal. Moving a use to another line changes its arguments, and so what its figures are
// measured on.
#define MATHS_BINARY(name, xlo, xhi, ylo, yhi)                                              \
  void BM_##name(benchmark::State& state, bool platform) {                                  \
    static const std::vector<double> xs = draw(xlo, xhi, __LINE__);                         \
    static const std::vector<double> ys = draw(ylo, yhi, __LINE__ + 1000);                  \
    if (platform) {                                                                         \
      binary(state, xs, ys, [](double x, double y) { return std::name(x, y); });            \
    } else {                                                                                \
      binary(state, xs, ys, [](double x, double y) { return maths::name(x, y); });          \
    }                                                                                       \
  }                                                                                         \
  BENCHMARK_CAPTURE(BM_##name, maths, false);                                               \
  BENCHMARK_CAPTURE(BM_##name, std, true)

MATHS_UNARY(exp, -20.0, 20.0);
MATHS_UNARY(tan, -10.0, 10.0);
// Beyond -1 to 1, acos and asin would only return NaN.
MATHS_UNARY(acos, -1.0, 1.0);
MATHS_UNARY(asin, -1.0, 1.0);
MATHS_UNARY(sin, -10.0, 10.0);
MATHS_UNARY(cos, -10.0, 10.0);
MATHS_UNARY(atan, -10.0, 10.0);
MATHS_UNARY(cbrt, -1000.0, 1000.0);
MATHS_UNARY(log, 0.0, 100.0);
// The lower bound stays above -1, where log1p has its pole.
MATHS_UNARY(log1p, -0.5, 10.0);
MATHS_BINARY(atan2, -10.0, 10.0, -10.0, 10.0);
// Bases are never negative, since a negative base with a fractional exponent gives NaN.
MATHS_BINARY(pow, 0.0, 10.0, -5.0, 5.0);
MATHS_BINARY(hypot, -10.0, 10.0, -10.0, 10.0);

// Arguments far out, where the reduction by pi/2 takes its multi-word path.
void BM_sin_huge(benchmark::State& state, bool platform) {
  // Uniform in value, not in exponent: about nine in ten arguments lie above 1e307.
  static const std::vector<double> xs = draw(1e300, 1e308, 7);
  if (platform) {
    unary(state, xs, [](double x) { return std::sin(x); });
  } else {
    unary(state, xs, [](double x) { return maths::sin(x); });
  }
}
BENCHMARK_CAPTURE(BM_sin_huge, maths, false);
BENCHMARK_CAPTURE(BM_sin_huge, std, true);

// maths::fma takes the processor's instruction where there is one; "software"
// is the integer path it keeps for processors without.
enum class FmaPath { maths, software, platform };
void BM_fma(benchmark::State& state, FmaPath path) {
  // Products reach 1e6 in size, the range of zs, so neither term regularly swamps the other.
  // Distinct seeds keep x * y from being a plain square.
  static const std::vector<double> xs = draw(-1e3, 1e3, 11);
  static const std::vector<double> ys = draw(-1e3, 1e3, 12);
  static const std::vector<double> zs = draw(-1e6, 1e6, 13);
  std::size_t i = 0;
  for (auto _ : state) {
    double r;
    // Chosen inside the timed loop, so all three cases carry the same well-predicted branch.
    switch (path) {
      case FmaPath::maths: r = maths::fma(xs[i], ys[i], zs[i]); break;
      case FmaPath::software: r = maths::fma_software(xs[i], ys[i], zs[i]); break;
      default: r = std::fma(xs[i], ys[i], zs[i]); break;
    }
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kArgs - 1);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK_CAPTURE(BM_fma, maths, FmaPath::maths);
BENCHMARK_CAPTURE(BM_fma, software, FmaPath::software);
BENCHMARK_CAPTURE(BM_fma, std, FmaPath::platform);

void BM_scalbn(benchmark::State& state, bool platform) {
  static const std::vector<double> xs = draw(-1e3, 1e3, 14);
  // Wide enough to leave the normal range at both ends: 500 * 2^1050 overflows to infinity, 500 *
  // 2^-1060 is subnormal.
  static const std::vector<double> ns = draw(-1100.0, 1100.0, 15);
  std::size_t i = 0;
  for (auto _ : state) {
    // Truncates towards zero, -1099.7 to -1099; both routines pay for the conversion.
    const int n = static_cast<int>(ns[i]);
    benchmark::DoNotOptimize(platform ? std::scalbn(xs[i], n) : maths::scalbn(xs[i], n));
    i = (i + 1) & (kArgs - 1);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK_CAPTURE(BM_scalbn, maths, false);
BENCHMARK_CAPTURE(BM_scalbn, std, true);

// The platform has no public reduction by pi/2: medium and huge arguments.
void BM_rem_pio2(benchmark::State& state, bool huge) {
  static const std::vector<double> medium = draw(-1e5, 1e5, 16);
  static const std::vector<double> far = draw(1e300, 1e308, 17);
  const std::vector<double>& xs = huge ? far : medium;
  std::size_t i = 0;
  for (auto _ : state) {
    double y[2];
    benchmark::DoNotOptimize(maths::rem_pio2(xs[i], y));
    // The remainder comes back through y, so it is held as well as the return value; otherwise an
    // inlined call could drop the work behind it.
    benchmark::DoNotOptimize(y[0]);
    i = (i + 1) & (kArgs - 1);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK_CAPTURE(BM_rem_pio2, medium, false);
BENCHMARK_CAPTURE(BM_rem_pio2, huge, true);

}  // namespace
