// Reading JSON numbers from text: the one-pass readers of json_number.hpp
// beside std::from_chars and the reader's previous method (kept below as it
// stood), on the numbers world states are made of (shortest round-trip
// doubles within +-1000, as in json_bench), on a spread of magnitudes, on
// whole numbers and on fractions of one.
// Each figure is time per number; every number's position comes from the end
// of the one before, as in the text reader.
//
// The machine is shared: compare the best of nine,
//   taskset -c 2 build/rel/bench/json_number_bench
//     --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "sim/core/format.hpp"
#include "sim/core/json_number.hpp"
#include "sim/core/rng.hpp"

namespace {

double best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

constexpr int numbers_per_text = 4096;

// Numbers as the JSON writer lays them out, each followed by a comma.
std::string numbers_text(double (*draw)(sim::SplitMix64&)) {
  sim::SplitMix64 rng{7};
  std::string text;
  for (int i = 0; i < numbers_per_text; ++i) {
    sim::append_json_number(text, draw(rng));
    text += ',';
  }
  return text;
}

double within_thousand(sim::SplitMix64& rng) {
  return static_cast<double>(rng.next() >> 11) * 0x1.0p-53 * 2000.0 - 1000.0;
}

// Any finite double: every binary exponent equally likely.
double any_magnitude(sim::SplitMix64& rng) {
  for (;;) {
    const double x = std::bit_cast<double>(rng.next());
    if (x == x && x - x == 0.0) return x;
  }
}

// Whole numbers as doubles ("12345.0").
double whole(sim::SplitMix64& rng) { return static_cast<double>(rng.next() % 100000); }

// Fractions in [0, 1): 15 to 17 digits after "0.", no sign.
double fraction(sim::SplitMix64& rng) { return rng.unit(); }

const std::string& text_of(int set) {
  static const std::string texts[] = {numbers_text(within_thousand), numbers_text(any_magnitude), numbers_text(whole),
                                      numbers_text(fraction)};
  return texts[set];
}

const char* const set_names[] = {"within_1000", "any_magnitude", "whole", "unit_interval"};

// The reader's method before json_number.hpp, as it stood: digits one at a
// time but for runs of eight after the point, exact doubles by one IEEE
// operation, 17-digit values through x87's extended double, from_chars for
// the rest.
namespace previous {

constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr long double wide_powers_of_ten[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                              1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                              1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                              1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

bool eight_digits(const char* q) {
  std::uint64_t v;
  std::memcpy(&v, q, 8);
  return ((v & 0xF0F0F0F0F0F0F0F0) | (((v + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) ==
         0x3333333333333333;
}

std::uint64_t eight_digit_value(const char* q) {
  std::uint64_t v;
  std::memcpy(&v, q, 8);
  v = (v & 0x0F0F0F0F0F0F0F0F) * 2561 >> 8;
  v = (v & 0x00FF00FF00FF00FF) * 6553601 >> 16;
  return (v & 0x0000FFFF0000FFFF) * 42949672960001 >> 32;
}

bool wide_decimal(std::uint64_t w, int e10, double& f) {
  if constexpr (std::numeric_limits<long double>::digits != 64) {
    return false;
  } else {
    if (e10 < -27 || e10 > 27) return false;
    long double q = static_cast<long double>(w);
    if (e10 < 0) q /= wide_powers_of_ten[-e10];
    else q *= wide_powers_of_ten[e10];
    std::uint64_t significand;
    std::memcpy(&significand, &q, sizeof significand);
    if ((significand & 0x7FF) == 0x400) return false;
    f = static_cast<double>(q);
    return true;
  }
}

const char* quick_number(const char* at, const char* end, sim::json::Number& out) {
  const bool minus = *at == '-';
  const char* b = at + minus;
  const char* p = b;
  const auto digit = [&](const char* q) { return q < end && static_cast<unsigned>(*q - '0') < 10; };
  std::uint64_t w = 0;
  int count = 0, fraction = 0;
  bool exact = true, integer = true;
  const auto take = [&](char d) {
    if (++count > 19) exact = false;
    else w = w * 10 + static_cast<std::uint64_t>(d - '0');
  };
  if (!digit(p)) return nullptr;
  if (*p == '0') {
    ++p;
    if (digit(p)) return nullptr;
  } else {
    while (digit(p)) take(*p++);
  }
  if (p < end && *p == '.') {
    integer = false;
    ++p;
    if (!digit(p)) return nullptr;
    while (end - p >= 8 && eight_digits(p)) {
      if (count + 8 <= 19) w = w * 100000000 + eight_digit_value(p);
      else exact = false;
      count += 8;
      fraction += 8;
      p += 8;
    }
    while (digit(p)) {
      take(*p++);
      ++fraction;
    }
  }
  int exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    integer = false;
    ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (!digit(p)) return nullptr;
    while (digit(p)) {
      if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
      ++p;
    }
    if (negative) exponent = -exponent;
  }
  if (integer) {
    if (!exact || (minus && w > (std::uint64_t{1} << 63))) return nullptr;
    if (!minus) out = sim::json::Number::unsigned_(w);
    else if (w == 0) out = sim::json::Number::float_(-0.0);
    else out = sim::json::Number::signed_(static_cast<std::int64_t>(0 - w));
  } else {
    const int e10 = exponent - fraction;
    double f = 0.0;
    if (exact && w <= (std::uint64_t{1} << 53) && e10 >= -22 && e10 <= 22) {
      f = static_cast<double>(w);
      if (e10 < 0) f /= powers_of_ten[-e10];
      else f *= powers_of_ten[e10];
    } else if (!exact || !wide_decimal(w, e10, f)) {
      const auto r = std::from_chars(b, p, f);
      if (r.ec != std::errc() || r.ptr != p) return nullptr;
    }
    out = sim::json::Number::float_(minus ? -f : f);
  }
  return p;
}

}  // namespace previous

// Runs `read` over the text of `set`, each number's start found from the
// previous one's end.
template <class Read>
void over_numbers(benchmark::State& state, Read read) {
  const std::string& text = text_of(static_cast<int>(state.range(0)));
  const char* const end = text.data() + text.size();
  std::uint64_t bits = 0;  // every result's bits summed, so that none is dropped
  for (auto _ : state) {
    for (const char* p = text.data(); p < end;) {
      double x;
      const char* next = read(p, end, x);
      if (next == nullptr) {
        state.SkipWithError("a number was not read");
        return;
      }
      bits += std::bit_cast<std::uint64_t>(x);
      p = next + 1;
    }
  }
  benchmark::DoNotOptimize(bits);
  state.SetLabel(set_names[state.range(0)]);
  state.counters["per_number"] =
      benchmark::Counter(numbers_per_text, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadDoubleFast(benchmark::State& state) {
  over_numbers(state, [](const char* p, const char* end, double& x) {
    return sim::json::detail::read_double_fast(p, end, x);
  });
}

void BM_ReadNumberFast(benchmark::State& state) {
  over_numbers(state, [](const char* p, const char* end, double& x) {
    sim::json::Number n;
    const char* next = sim::json::detail::read_number_fast(p, end, n);
    x = n.kind == sim::json::Number::Kind::Float ? n.f : static_cast<double>(n.u);
    return next;
  });
}

void BM_FromChars(benchmark::State& state) {
  over_numbers(state, [](const char* p, const char* end, double& x) -> const char* {
    const bool minus = *p == '-';
    const auto r = std::from_chars(p + minus, end, x);
    if (r.ec != std::errc()) return nullptr;
    if (minus) x = -x;
    return r.ptr;
  });
}

void BM_PreviousQuickNumber(benchmark::State& state) {
  over_numbers(state, [](const char* p, const char* end, double& x) {
    sim::json::Number n;
    const char* next = previous::quick_number(p, end, n);
    x = n.kind == sim::json::Number::Kind::Float ? n.f : static_cast<double>(n.u);
    return next;
  });
}

BENCHMARK(BM_ReadDoubleFast)->DenseRange(0, 3)->ComputeStatistics("min", best);
BENCHMARK(BM_ReadNumberFast)->DenseRange(0, 3)->ComputeStatistics("min", best);
BENCHMARK(BM_FromChars)->DenseRange(0, 3)->ComputeStatistics("min", best);
BENCHMARK(BM_PreviousQuickNumber)->DenseRange(0, 3)->ComputeStatistics("min", best);

}  // namespace
