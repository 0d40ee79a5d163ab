// sim::maths against musl's libm, bit for bit.
//
// The arguments of every routine are drawn deterministically (SplitMix64) and
// mixed with the hard cases of each routine: the branch limits of its code,
// arguments close to multiples of pi/2 up to 1e308, subnormals, signed zeros,
// infinities and NaNs. A small C program built with musl-gcc -static
// (TAVROSEL_MUSL_REF) computes the reference results.
//
// pow is today's musl algorithm (table-driven), compared with musl like the
// rest. exp and log are the exceptions: they are the msun algorithms, which
// musl no longer ships. They are held to known results of those algorithms,
// to a digest of their results computed by an independent implementation, and
// to within one ulp of the platform's library (see the section on them below).

#include "sim/core/maths.hpp"
#include "sim/core/rng.hpp"
#include "sim/core/angles.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>
#include <numbers>

#ifndef TAVROSEL_MUSL_REF
#error "TAVROSEL_MUSL_REF must name the musl reference program"
#endif

namespace {

namespace maths = sim::maths;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMin = std::numeric_limits<double>::min();          // 2^-1022
constexpr double kDenormMin = std::numeric_limits<double>::denorm_min();  // 2^-1074
constexpr double kMax = std::numeric_limits<double>::max();
constexpr std::size_t kDraws = 100'000;

u64 bits(double x) { return std::bit_cast<u64>(x); }
double from_bits(u64 b) { return std::bit_cast<double>(b); }
double from_high(u32 hi) { return from_bits(u64{hi} << 32); }

std::string hex(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", x);
  return buf;
}

// Equal bits, or both NaN.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || bits(a) == bits(b); }

// Distance in representable doubles (0 for two NaNs, huge for one NaN).
u64 ulps(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : ~u64{0};
  const auto ordered = [](double x) {
    const u64 b = bits(x);
    return (b >> 63) != 0 ? static_cast<std::int64_t>(u64{1} << 63) - static_cast<std::int64_t>(b)
                          : static_cast<std::int64_t>(b);
  };
  const std::int64_t d = ordered(a) - ordered(b);
  return d < 0 ? static_cast<u64>(-d) : static_cast<u64>(d);
}

struct SplitMix64 : sim::SplitMix64 {
  double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
  int integer(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<u64>(hi - lo + 1)); }
  bool coin() { return (next() >> 63) != 0; }
  // Any finite or non-finite double with equal weight on every bit pattern.
  double any() { return from_bits(next()); }
  // Random significand, exponent uniform in [lo, hi] (subnormal below -1022).
  double log_uniform(int lo, int hi) {
    const int e = integer(lo, hi);
    const double m = 1.0 + unit();
    const double x = std::ldexp(m, e);
    return coin() ? -x : x;
  }
};

// Values a routine of any kind should meet.
const std::vector<double>& common_specials() {
  static const std::vector<double> v = {
      0.0, -0.0, kInf, -kInf, kNaN, -kNaN, from_bits(0x7ff8000000000123ULL), from_bits(0x7ff4000000000001ULL),
      kDenormMin, -kDenormMin, 2 * kDenormMin, kMin, -kMin, kMin - kDenormMin, -(kMin - kDenormMin), kMax, -kMax, 1.0, -1.0, 0.5, -0.5,
      2.0, -2.0, 3.0, 0.1, -0.1, 10.0, 1e-300, 1e300, -1e300, 0x1p-1000, 0x1p-537, 0x1p-27, 0x1p-28, 0x1p-54,
  };
  return v;
}

// A growing list of arguments.
class Args {
 public:
  explicit Args(u64 seed) : rng_{seed} {}
  SplitMix64& rng() { return rng_; }
  std::vector<double>& values() { return v_; }

  void add(double x) { v_.push_back(x); }
  void add(const std::vector<double>& xs) { v_.insert(v_.end(), xs.begin(), xs.end()); }
  // x and its neighbours up to n representable doubles away on each side.
  void around(double x, int n) {
    if (!std::isfinite(x)) return add(x);
    double lo = x;
    double hi = x;
    add(x);
    for (int i = 0; i < n; i++) {
      lo = std::nextafter(lo, -kInf);
      hi = std::nextafter(hi, kInf);
      add(lo);
      add(hi);
    }
  }
  // Both signs around the double whose high word is hw and low word zero.
  void around_high_word(u32 hw, int n) {
    around(from_high(hw), n);
    around(-from_high(hw), n);
  }
  void any(std::size_t n) {
    for (std::size_t i = 0; i < n; i++) add(rng_.any());
  }
  void uniform(double lo, double hi, std::size_t n) {
    for (std::size_t i = 0; i < n; i++) add(rng_.uniform(lo, hi));
  }
  void log_uniform(int lo, int hi, std::size_t n) {
    for (std::size_t i = 0; i < n; i++) add(rng_.log_uniform(lo, hi));
  }

 private:
  SplitMix64 rng_;
  std::vector<double> v_;
};

// Each record of `in_width` arguments gives `out_width` results.
std::vector<double> run_musl(const std::string& routine, const std::vector<double>& args, std::size_t in_width,
                             std::size_t out_width) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tavrosel_maths_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path in = dir / (routine + ".in");
  const fs::path out = dir / (routine + ".out");
  {
    std::ofstream f(in, std::ios::binary);
    f.write(reinterpret_cast<const char*>(args.data()), static_cast<std::streamsize>(args.size() * sizeof(double)));
  }
  const std::string cmd =
      std::string("'") + TAVROSEL_MUSL_REF + "' " + routine + " < '" + in.string() + "' > '" + out.string() + "'";
  const int rc = std::system(cmd.c_str());
  std::vector<double> results(args.size() / in_width * out_width);
  {
    std::ifstream f(out, std::ios::binary);
    f.read(reinterpret_cast<char*>(results.data()), static_cast<std::streamsize>(results.size() * sizeof(double)));
    if (rc != 0 || f.gcount() != static_cast<std::streamsize>(results.size() * sizeof(double))) results.clear();
  }
  fs::remove_all(dir);
  return results;
}

std::string join(const double* a, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; i++) s += (i ? ", " : "") + hex(a[i]);
  return s;
}

// Collects differences and reports the first few with their arguments.
class Diff {
 public:
  explicit Diff(std::string routine) : routine_(std::move(routine)) {}
  void check(bool ok, const double* args, std::size_t n, double ours, double ref) {
    ++checked_;
    if (ok) return;
    if (++failed_ <= 12) {
      text_ += "\n  " + routine_ + "(" + join(args, n) + ") = " + hex(ours) + ", reference " + hex(ref);
    }
  }
  std::size_t checked() const { return checked_; }
  std::size_t failed() const { return failed_; }
  std::string report() const {
    return routine_ + ": " + std::to_string(failed_) + " of " + std::to_string(checked_) + " differ" + text_;
  }

 private:
  std::string routine_;
  std::size_t checked_ = 0;
  std::size_t failed_ = 0;
  std::string text_;
};

// ---------------------------------------------------------------------------
// Argument sets

// Doubles close to multiples of pi/2 far out: q 2^e where q is a continued
// fraction denominator of 2^e (2/pi) mod 1, and the classic hardest case
// 6381956970095103 2^797. Their remainders lose up to 60 leading bits.
const std::vector<double>& near_multiples_of_pio2() {
  static const std::vector<double> v = {
      0x1.23f8c5bcf003ep+11, 0x1.6c6cbc45dc8dep+11, 0x1.a9adcc7f96cf0p+19, 0x1.9eb7148f354d6p+20,
      0x1.90c7199d42244p+28, 0x1.55202aefde314p+29, 0x1.698ed00ce547ap+38, 0x1.065c829d68730p+39,
      0x1.64ac3e719da9ap+47, 0x1.7512069b7430dp+48, 0x1.5399bad67fc50p+54, 0x1.ae9608c734e12p+56,
      0x1.d1a566e8024ecp+64, 0x1.a7f3bc5a7ed9ep+65, 0x1.a4ffb379a019cp+74, 0x1.308ab84507e83p+75,
      0x1.1380fb2d27f50p+81, 0x1.e0664dbedfec5p+84, 0x1.b7b895b030be0p+88, 0x1.66bd5424e5655p+93,
      0x1.637efca22412cp+100, 0x1.1ef7d5a008cd1p+102, 0x1.9b729f0bd1e00p+104, 0x1.d99e1681eada0p+106,
      0x1.ae04fdb542be8p+117, 0x1.47623428452f0p+119, 0x1.4f03fe3929d00p+123, 0x1.e7426933f5760p+124,
      0x1.16429666b5d7ep+137, 0x1.8a56c23d2dfe0p+137, 0x1.5ad5a62cb1cc9p+147, 0x1.f1cdf37f20ff1p+147,
      0x1.fcf287699b11ap+155, 0x1.205a1c297f6b9p+156, 0x1.4d6b47f2480f8p+162, 0x1.682ff8e5429ddp+165,
      0x1.a7e91bb185560p+170, 0x1.c54e136ed2490p+170, 0x1.98cb2f78611bcp+182, 0x1.0539b48d14c55p+183,
      0x1.b5441ee104c98p+189, 0x1.84a40a64ab4cap+191, 0x1.09d10eea0c054p+199, 0x1.e7e44a78ac18cp+199,
      0x1.f9b03076325b8p+209, 0x1.1e58e52ea1a07p+210, 0x1.36fad13d05eb8p+217, 0x1.741b6813300bap+218,
      0x1.33322fd48b212p+227, 0x1.a86c4b863474ep+228, 0x1.18cd01539c308p+234, 0x1.df2a1602b3cb8p+236,
      0x1.311682dbdddb1p+246, 0x1.69eab0985179bp+246, 0x1.1b625e078463ep+255, 0x1.b2196364d750bp+255,
      0x1.68ff564c92090p+260, 0x1.98d4578b193d2p+263, 0x1.4944dfc0c3b60p+268, 0x1.16e59932ab3bcp+272,
      0x1.2053d5c14cf78p+279, 0x1.7fe9a7dd5da32p+281, 0x1.0530495e6a4f5p+291, 0x1.3833fb10b23bdp+291,
      0x1.6662d51aa63bcp+298, 0x1.c45cd11154dfdp+300, 0x1.13b581c6ce090p+309, 0x1.a8afbc4edb07dp+309,
      0x1.331e42c3c4570p+314, 0x1.3127b6b3f4f22p+318, 0x1.8cb19eebd359ap+326, 0x1.a93b216e8dfbcp+327,
      0x1.e24e267403400p+327, 0x1.9ded4c87d5e84p+334, 0x1.979b4570b7a0ep+344, 0x1.8feca5b1a8cbdp+345,
      0x1.c945b5e25f07cp+352, 0x1.4abfe6de79797p+354, 0x1.4582ff44b4254p+361, 0x1.8c091fdf23d65p+363,
      0x1.7264ba7ad98cep+371, 0x1.24faaa5272710p+372, 0x1.0e9c81b67ad02p+380, 0x1.e2b9b851ea7fcp+380,
      0x1.855af14b8ba48p+388, 0x1.22043b9ac94b5p+390, 0x1.3e9b5088bb1f8p+399, 0x1.82f9a53010eefp+399,
      0x1.09dbd23407407p+408, 0x1.e3ca9b6c655cbp+408, 0x1.74dab0b55cfbcp+415, 0x1.11bb9a5a2006dp+417,
      0x1.d4be0910a1150p+425, 0x1.a14a5dd7bea45p+426, 0x1.b8003d288928ep+434, 0x1.29cbcece25382p+435,
      0x1.f161764ce8d40p+441, 0x1.6e9c864f3423ap+443, 0x1.61d06e6069154p+451, 0x1.1bc285fdf5532p+452,
      0x1.3d3ebeecbe13cp+460, 0x1.fba8ee030fbaap+461, 0x1.b325b0835c84cp+469, 0x1.1888cac3906f4p+470,
      0x1.3e2769f052722p+479, 0x1.fe85261f02860p+479, 0x1.3af8b3cac1aa8p+486, 0x1.b88cbb4e32576p+488,
      0x1.b354279418f04p+496, 0x1.e509043ed71bep+498, 0x1.5555b180ab8ecp+505, 0x1.b5a5ea40fa00cp+506,
      0x1.9c2e762bb96b5p+516, 0x1.fa09304e2e934p+516, 0x1.2c13b6442dbffp+525, 0x1.8e3604368f8b0p+525,
      0x1.0d5e9a6dfb656p+533, 0x1.b8a736a0d5561p+534, 0x1.b0a5ad59bd288p+540, 0x1.3b4801fd74c7ep+543,
      0x1.55bf18d2b3090p+548, 0x1.22e6cf95d097ep+551, 0x1.f328fc12d4930p+557, 0x1.6bf5d7abaf7c8p+560,
      0x1.12792963342ccp+568, 0x1.4f6243f039841p+570, 0x1.14c9bbd8bb8c0p+574, 0x1.4c96c11134d36p+578,
      0x1.049a584685941p+588, 0x1.374df5fe03662p+588, 0x1.1312ad8b78947p+597, 0x1.f0feb7a52df64p+597,
      0x1.bf146c3695740p+602, 0x1.435eccf87bbe8p+603, 0x1.c6430233f7888p+614, 0x1.83009e2e9e2ebp+615,
      0x1.4f753fc78c720p+619, 0x1.3dfd068a48750p+621, 0x1.0a62858fe0e2ep+632, 0x1.5e13dc1c15d0ep+632,
      0x1.cfb3e6650ad50p+639, 0x1.2c973634c1593p+642, 0x1.0f9833cc14236p+650, 0x1.8cb6018bdd184p+650,
      0x1.fd9f922059e00p+652, 0x1.3bd7cdea6f380p+653, 0x1.e7e16d0c96f8ap+668, 0x1.af4f27e7a4e8dp+669,
      0x1.09b1dc2462148p+678, 0x1.98d57cc259529p+678, 0x1.44a9f3e395802p+686, 0x1.3ecb76de9e4bep+687,
      0x1.6cc58800e4d6cp+694, 0x1.29460d8eb8d38p+695, 0x1.2a1d7b30f5720p+702, 0x1.f0c9d98414062p+704,
      0x1.64ae44cc4a3b0p+710, 0x1.5ae169cea43d6p+713, 0x1.47fcafbb528e0p+718, 0x1.7297569b20594p+721,
      0x1.276316f976fffp+732, 0x1.db7d8938a3549p+732, 0x1.b0d47ebf592b8p+738, 0x1.e038ad65a52ccp+739,
      0x1.a71df2723e34cp+749, 0x1.cc7c4385f6695p+750, 0x1.7369da61b3214p+757, 0x1.d5c8d09f26ebfp+759,
      0x1.4a4629b09d4fep+767, 0x1.afeb41302d02ap+768, 0x1.5b8e71d49cb3ap+776, 0x1.9e0cf28408e96p+776,
      0x1.0e65dfdc274e8p+783, 0x1.0a7473c7012e8p+785, 0x1.0a93ff27aa5f8p+792, 0x1.6e8d778c94d66p+794,
      0x1.d8c4cdd884b40p+798, 0x1.52f4fe34c0e00p+800, 0x1.14bbb0852575cp+813, 0x1.15652b043fd63p+813,
      0x1.1215c688bbf40p+816, 0x1.c2af369704700p+816, 0x1.203863b3edc90p+827, 0x1.de3ebcbd4d572p+830,
      0x1.3a4b9ebde9f74p+838, 0x1.1d2340847046ap+840, 0x1.9ff0f3caccdb0p+848, 0x1.6ac5b262ca1ffp+849,
      0x1.bef75b2c51748p+855, 0x1.32e6c6fd3ff16p+857, 0x1.b62b83416a3e8p+864, 0x1.0354f948466b5p+867,
      0x1.8f0a621cefae8p+873, 0x1.a5de46db774e4p+874, 0x1.52324ef30a8c0p+884, 0x1.5c9512577033bp+885,
      0x1.75ba81f846a74p+892, 0x1.58588f8cda276p+894, 0x1.920fbaf21c030p+902, 0x1.2fb7afe08c773p+903,
      0x1.2605d50980e08p+909, 0x1.0332fe835389ap+911, 0x1.212e7467facccp+919, 0x1.04e07a1d67b93p+921,
      0x1.45496f43dee92p+930, 0x1.fce36f3ebfe43p+930, 0x1.a5046cd1fcafep+938, 0x1.4117573397d42p+939,
      0x1.a2c1d3989f444p+946, 0x1.ed3b71dd7a104p+946, 0x1.ff8cbb65c0f10p+954, 0x1.61b5424947a42p+956,
      0x1.9597b4100e258p+965, 0x1.163dcd0e3814dp+966, 0x1.2c98c2ea3aac3p+975, 0x1.408e81423ea13p+975,
      0x1.29533db20214ep+983, 0x1.78875916718dbp+984, 0x1.aa8bd1a337a30p+990, 0x1.e009c53148be1p+993,
      0x1.615d249e69b00p+996, 0x1.7ca792e4bb049p+1002, 0x1.1d2556e264a90p+1007, 0x1.36bf9a50c0440p+1008,
      0x1.c52d571df3cc0p+1017, 0x1.b1c15d78e7c7cp+1018,   };
  return v;
}

void add_reduction_cases(Args& a) {
  // Multiples of pi/2 in the ranges of the short and medium reductions.
  const double pio2 = 0x1.921fb54442d18p+0;
  for (int k = 1; k <= 1200; k++) {
    a.around(k * pio2, 3);
    a.around(-k * pio2, 3);
  }
  // Every depth of cancellation in the medium range: k pi/2 moved by j ulps
  // keeps about 52 - log2|j| leading bits fewer than k pi/2 has.
  for (int i = 0; i < 6000; i++) {
    const double x = std::floor(a.rng().uniform(1.0, 0x1p20)) * pio2;
    const u64 step = a.rng().next() >> 24;
    const u64 j = step >> a.rng().integer(0, 40);
    a.add(from_bits(a.rng().coin() ? bits(x) + j : bits(x) - j));
  }
  for (double x : near_multiples_of_pio2()) {
    a.around(x, 2);
    a.around(-x, 2);
  }
  // Branch limits of the reduction.
  for (u32 hw : {0x3fe921fbu, 0x400f6a7au, 0x4002d97cu, 0x401c463bu, 0x4015fdbcu, 0x4012d97cu, 0x401921fbu,
                 0x413921fbu, 0x3e400000u, 0x3e500000u, 0x3e46a09eu, 0x3fe59428u, 0x7fe00000u}) {
    a.around_high_word(hw, 16);
    a.around_high_word(hw + 1, 4);
  }
  // Huge arguments of every exponent.
  a.log_uniform(20, 1023, 12'000);
  a.uniform(-1e308, 1e308, 4'000);
}

std::vector<double> trig_args(u64 seed) {
  Args a(seed);
  a.add(common_specials());
  add_reduction_cases(a);
  a.uniform(-4.0, 4.0, 30'000);
  a.uniform(-1000.0, 1000.0, 15'000);
  a.log_uniform(-1074, 30, 15'000);
  a.any(15'000);
  return a.values();
}

// ---------------------------------------------------------------------------
// One-argument routines compared with musl

struct UnaryCase {
  const char* name;
  u64 seed;
  double (*ours)(double);
  std::vector<double> (*args)(u64 seed);
};

std::vector<double> acos_asin_args(u64 seed) {
  Args a(seed);
  a.add(common_specials());
  for (u32 hw : {0x3ff00000u, 0x3fe00000u, 0x3c600000u, 0x3c600001u, 0x3e500000u, 0x00100000u, 0x3fef3333u,
                 0x3fef3332u}) {
    a.around_high_word(hw, 40);
  }
  a.around(0.7, 20);
  a.around(-0.7, 20);
  a.uniform(-1.0, 1.0, 40'000);
  a.uniform(0.97, 1.0, 10'000);
  a.uniform(-1.0, -0.97, 10'000);
  a.log_uniform(-1074, 0, 25'000);
  a.any(15'000);
  return a.values();
}

std::vector<double> atan_args(u64 seed) {
  Args a(seed);
  a.add(common_specials());
  for (u32 hw : {0x44100000u, 0x3fdc0000u, 0x3e400000u, 0x00100000u, 0x3ff30000u, 0x3fe60000u, 0x40038000u}) {
    a.around_high_word(hw, 40);
  }
  a.uniform(-3.0, 3.0, 40'000);
  a.log_uniform(-1074, 1023, 40'000);
  a.any(20'000);
  return a.values();
}

std::vector<double> cbrt_args(u64 seed) {
  Args a(seed);
  a.add(common_specials());
  for (int k = -40; k <= 40; k++) a.around(static_cast<double>(k) * k * k, 3);  // perfect cubes
  a.around_high_word(0x00100000u, 40);
  a.uniform(-100.0, 100.0, 30'000);
  a.log_uniform(-1074, 1023, 50'000);
  a.any(20'000);
  return a.values();
}

std::vector<double> log1p_args(u64 seed) {
  Args a(seed);
  a.add(common_specials());
  for (u32 hw : {0x3fda827au, 0xbff00000u, 0x3ca00000u, 0xbfd2bec4u, 0x3ff00000u, 0x43500000u, 0x43400000u,
                 0x7fe00000u}) {
    a.around(from_high(hw), 40);
  }
  a.around(-1.0, 60);  // log1p near -1
  a.uniform(-1.0, -0.999, 10'000);
  a.uniform(-1.0, 3.0, 40'000);
  a.log_uniform(-1074, 1023, 30'000);
  a.any(20'000);
  return a.values();
}

const UnaryCase kUnary[] = {
    {"sin", 1, maths::sin, trig_args},        {"cos", 2, maths::cos, trig_args},
    {"tan", 3, maths::tan, trig_args},        {"acos", 4, maths::acos, acos_asin_args},
    {"asin", 5, maths::asin, acos_asin_args}, {"atan", 6, maths::atan, atan_args},
    {"cbrt", 7, maths::cbrt, cbrt_args},      {"log1p", 8, maths::log1p, log1p_args},
};

void PrintTo(const UnaryCase& c, std::ostream* os) { *os << c.name; }

class MuslUnary : public ::testing::TestWithParam<UnaryCase> {};

TEST_P(MuslUnary, EqualsMuslBitForBit) {
  const UnaryCase& c = GetParam();
  const std::vector<double> args = c.args(c.seed);
  ASSERT_GE(args.size(), kDraws);
  const std::vector<double> ref = run_musl(c.name, args, 1, 1);
  ASSERT_EQ(ref.size(), args.size()) << "the musl reference program did not run";
  Diff diff(c.name);
  for (std::size_t i = 0; i < args.size(); i++) {
    const double ours = c.ours(args[i]);
    diff.check(same(ours, ref[i]), &args[i], 1, ours, ref[i]);
  }
  EXPECT_EQ(diff.failed(), 0u) << diff.report();
}

INSTANTIATE_TEST_SUITE_P(Maths, MuslUnary, ::testing::ValuesIn(kUnary),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Two- and three-argument routines compared with musl

// Values that every argument position of atan2, hypot and fma meets.
const std::vector<double>& grid_values() {
  static const std::vector<double> v = {0.0,  -0.0, kDenormMin, -kDenormMin, kMin, -kMin, 0.5,  -0.5, 1.0,  -1.0, 2.0,
                                        -2.0, 3.7,  -3.7,  1e300, -1e300, kMax, -kMax, kInf, -kInf, kNaN};
  return v;
}

std::vector<double> atan2_args(u64 seed) {
  Args a(seed);
  SplitMix64& rng = a.rng();
  const auto pair = [&](double y, double x) {
    a.add(y);
    a.add(x);
  };
  for (double y : grid_values())
    for (double x : grid_values()) pair(y, x);
  // Each draw is its own statement: the order in which a call's arguments are
  // evaluated is unspecified, and the argument sets must not depend on it.
  for (int i = 0; i < 30'000; i++) {
    const double y = rng.uniform(-10.0, 10.0);
    pair(y, rng.uniform(-10.0, 10.0));
  }
  for (int i = 0; i < 40'000; i++) {
    const double y = rng.log_uniform(-1074, 1023);
    pair(y, rng.log_uniform(-1074, 1023));
  }
  for (int i = 0; i < 20'000; i++) {
    const double y = rng.any();
    pair(y, rng.any());
  }
  // |y/x| around 2^64 and 2^-64, where the routine stops dividing.
  for (int i = 0; i < 10'000; i++) {
    const double x = rng.log_uniform(-900, 900);
    const int shift = 64 + rng.integer(-2, 2);
    const double m = rng.coin() ? 1.0 : 1.0 + rng.unit();
    const double y = rng.coin() ? std::ldexp(m, std::ilogb(x) + shift) : -std::ldexp(m, std::ilogb(x) + shift);
    if (rng.coin()) {
      pair(y, x);
    } else {
      pair(x, y);
    }
  }
  // x = +-1, where atan2 hands over to atan.
  for (int i = 0; i < 4'000; i++) {
    const double y = rng.log_uniform(-1074, 1023);
    pair(y, rng.coin() ? 1.0 : -1.0);
  }
  return a.values();
}

std::vector<double> hypot_args(u64 seed) {
  Args a(seed);
  SplitMix64& rng = a.rng();
  const auto pair = [&](double x, double y) {
    a.add(x);
    a.add(y);
  };
  for (double x : grid_values())
    for (double y : grid_values()) pair(x, y);
  pair(kInf, kNaN);
  pair(kNaN, -kInf);
  for (int i = 0; i < 30'000; i++) {
    const double x = rng.uniform(-10.0, 10.0);
    pair(x, rng.uniform(-10.0, 10.0));
  }
  for (int i = 0; i < 40'000; i++) {
    const double x = rng.log_uniform(-1074, 1023);
    pair(x, rng.log_uniform(-1074, 1023));
  }
  for (int i = 0; i < 10'000; i++) {
    const double x = rng.any();
    pair(x, rng.any());
  }
  // Exponents 64 apart, and the limits of the scaling.
  for (int i = 0; i < 10'000; i++) {
    const double x = rng.log_uniform(-1000, 1000);
    const double m = 1.0 + rng.unit();
    pair(x, std::ldexp(m, std::ilogb(x) - 64 + rng.integer(-2, 2)));
  }
  for (int i = 0; i < 10'000; i++) {
    const int e = rng.coin() ? 511 + rng.integer(-2, 2) : -450 + rng.integer(-2, 2);
    const double x = rng.log_uniform(e, e);
    pair(x, rng.log_uniform(e - 30, e));
  }
  return a.values();
}

std::vector<double> fma_args(u64 seed) {
  Args a(seed);
  SplitMix64& rng = a.rng();
  const auto triple = [&](double x, double y, double z) {
    a.add(x);
    a.add(y);
    a.add(z);
  };
  for (double x : grid_values())
    for (double y : grid_values())
      for (double z : {0.0, -0.0, 1.0, -3.7, kDenormMin, -kMin, 1e300, kInf, -kInf, kNaN}) triple(x, y, z);
  for (int i = 0; i < 20'000; i++) {
    const double x = rng.any();
    const double y = rng.any();
    triple(x, y, rng.any());
  }
  for (int i = 0; i < 20'000; i++) {
    const double x = rng.log_uniform(-1074, 1023);
    const double y = rng.log_uniform(-1074, 1023);
    triple(x, y, rng.log_uniform(-1074, 1023));
  }
  // z cancels most of x y.
  for (int i = 0; i < 20'000; i++) {
    const double x = rng.log_uniform(-500, 500);
    const double y = rng.log_uniform(-500, 500);
    double z = -(x * y);
    for (int k = rng.integer(-3, 3); k != 0; k += k > 0 ? -1 : 1) z = std::nextafter(z, k > 0 ? kInf : -kInf);
    if (rng.coin()) z *= 1.0 + rng.unit() * 0x1p-30;
    triple(x, y, z);
  }
  // Products near and below the smallest normal number.
  for (int i = 0; i < 20'000; i++) {
    const int ex = rng.integer(-600, -400);
    const int ey = rng.integer(-1080, -1015) - ex;
    const double z = rng.integer(0, 3) == 0 ? 0.0 : rng.log_uniform(-1074, -1000);
    const double x = rng.log_uniform(ex, ex);
    triple(x, rng.log_uniform(ey, ey), z);
  }
  // Products exactly half-way between two doubles (odd 27-bit significands
  // give a 54-bit product), with z small enough to vanish but for the sticky
  // bit that decides the rounding.
  for (int i = 0; i < 10'000; i++) {
    const double mx = static_cast<double>((rng.next() >> 37) | 0x4000001);
    const double my = static_cast<double>((rng.next() >> 37) | 0x4000001);
    const int ex = rng.integer(-300, 300);
    const double x = std::ldexp(mx, ex);
    const double y = std::ldexp(my, rng.integer(-300, 300));
    const int ez = std::ilogb(x) + std::ilogb(y) - rng.integer(50, 130);
    const double sx = rng.coin() ? x : -x;
    const double mz = rng.coin() ? 1.0 : 1.0 + rng.unit();
    triple(sx, y, rng.coin() ? std::ldexp(mz, ez) : -std::ldexp(mz, ez));
  }
  // Products near overflow, and z far above or below x y.
  for (int i = 0; i < 10'000; i++) {
    const int ex = rng.integer(400, 600);
    const int ey = rng.integer(1018, 1026) - ex;
    const double x = rng.log_uniform(ex, ex);
    const double y = rng.log_uniform(ey, ey);
    triple(x, y, rng.log_uniform(900, 1023));
  }
  for (int i = 0; i < 10'000; i++) {
    const double x = rng.log_uniform(-300, 300);
    const double y = rng.log_uniform(-300, 300);
    const int ez = std::ilogb(x) + std::ilogb(y) + rng.integer(-180, 180);
    triple(x, y, rng.log_uniform(std::max(ez, -1074), std::max(std::min(ez, 1023), -1074)));
  }
  return a.values();
}

// Records of (x, n) with n held as a double.
std::vector<double> scalbn_args(u64 seed) {
  Args a(seed);
  SplitMix64& rng = a.rng();
  const auto pair = [&](double x, int n) {
    a.add(x);
    a.add(static_cast<double>(n));
  };
  const int limits[] = {0, 1, -1, 52, -52, 53, -53, 969, -969, 1022, -1022, 1023, -1023, 1024, -1024,
                        1074, -1074, 1075, -1075, 2046, -2046, 2098, -2098, 3000, -3000, 1 << 30, -(1 << 30)};
  for (double x : common_specials())
    for (int n : limits) pair(x, n);
  for (int i = 0; i < 40'000; i++) {
    const double x = rng.log_uniform(-1074, 1023);
    pair(x, rng.integer(-2300, 2300));
  }
  for (int i = 0; i < 30'000; i++) {
    const double x = rng.log_uniform(-1074, 1023);
    pair(x, -std::ilogb(x) + rng.integer(-1080, -1015));  // subnormal results, rounding once
  }
  for (int i = 0; i < 15'000; i++) {
    const double x = rng.any();
    pair(x, rng.integer(-2300, 2300));
  }
  for (int i = 0; i < 15'000; i++) {
    const double x = rng.log_uniform(-1074, -1023);
    pair(x, rng.integer(-60, 2200));
  }
  return a.values();
}

// Records of (x, y).
std::vector<double> pow_args(u64 seed) {
  Args a(seed);
  SplitMix64& rng = a.rng();
  const auto pair = [&](double x, double y) {
    a.add(x);
    a.add(y);
  };
  const double xs[] = {0.0, -0.0, 1.0, -1.0, kInf, -kInf, kNaN, 0.5, -0.5, 2.0, -2.0, 3.0, -8.0, 10.0, kMin, -kMin,
                       kDenormMin, -kDenormMin, kMax, -kMax, 1 + 0x1p-52, 1 - 0x1p-53, -(1 + 0x1p-52), 1 + 0x1p-21, 1 - 0x1p-21,
                       1 + 0x1p-20, 0x1.fffffp-1, 2.718281828459045, 0.1};
  const double ys[] = {0.0,    -0.0,    1.0,     -1.0,    2.0,     -2.0,     0.5,       -0.5,  3.0,   -3.0,  kInf,
                       -kInf,  kNaN,    0x1p31,  -0x1p31, 0x1p31 + 1, -(0x1p31 + 1), 0x1p52 + 1, -(0x1p52 + 1),
                       0x1p53, 0x1p53 + 2, 0x1p63, 0x1p64, -0x1p64, 0x1p65, -0x1p65, 1e10,  -1e10, 1075.0, -1075.0,
                       1074.0, -1074.0, 1024.0, -1024.0, 1023.5, 0.3,   -0.3,  7.0,   -7.0,  1e300, kMin};
  for (double x : xs)
    for (double y : ys) pair(x, y);
  for (int i = 0; i < 20'000; i++) {
    const double x = std::fabs(rng.log_uniform(-1074, 1023));
    pair(x, rng.uniform(-4.0, 4.0));
  }
  for (int i = 0; i < 20'000; i++) {
    const double x = rng.uniform(0.0, 10.0);
    pair(x, rng.uniform(-50.0, 50.0));
  }
  // Negative x with integer y, odd and even; a few non-integers (NaN).
  for (int i = 0; i < 15'000; i++) {
    const double x = -std::fabs(rng.log_uniform(-20, 20));
    pair(x, rng.integer(-300, 300));
  }
  for (int i = 0; i < 2'000; i++) {
    const double x = -rng.uniform(0.0, 10.0);
    pair(x, rng.uniform(-10.0, 10.0));
  }
  // y log2(x) close to the overflow and underflow limits.
  for (int i = 0; i < 20'000; i++) {
    const double x = rng.coin() ? rng.uniform(0.5, 0.999) : rng.uniform(1.001, 4.0);
    const double limits[] = {1024.0, -1022.0, -1074.0, -1075.0};
    const double log2x = maths::log(x) / 0x1.62e42fefa39efp-1;
    const double limit = limits[rng.integer(0, 3)];
    const double y = limit / log2x * (1.0 + (rng.unit() - 0.5) * 1e-13);
    const double sx = rng.coin() ? x : -x;
    pair(sx, rng.coin() ? std::round(y) : y);
  }
  // x within 2^-20 of 1 with |y| above 2^31.
  for (int i = 0; i < 10'000; i++) {
    const double x = 1.0 + rng.integer(-(1 << 21), 1 << 21) * 0x1p-52;
    const double m = 1.0 + rng.unit();
    const double y = std::ldexp(m, rng.integer(31, 66));
    pair(x, rng.coin() ? y : -y);
  }
  // Exact powers.
  for (int i = 0; i < 5'000; i++) {
    const double x = std::ldexp(1.0, rng.integer(-40, 40));
    pair(x, rng.integer(-25, 25));
  }
  for (int i = 0; i < 10'000; i++) {
    const double x = rng.any();
    pair(x, rng.any());
  }
  // Signalling and negative NaNs, and |y| at the limits where the routine
  // stops evaluating (2^-65: +-1; 2^63: overflow or underflow).
  const double nans[] = {from_bits(0x7ff4000000000001ULL), from_bits(0xfff8000000000456ULL)};
  const double y_limits[] = {0x1p-65, 0x1.fffffffffffffp-66, 0x1.0000000000001p-65, -0x1p-65, 0x1p63,
                             0x1.fffffffffffffp62, -0x1p63, -0x1.fffffffffffffp62, 1e-20, -1e-20};
  for (double x : xs) {
    for (double n : nans) {
      pair(x, n);
      pair(n, x);
    }
    for (double y : y_limits) pair(x, y);
  }
  // Subnormal x, and the largest and smallest normal numbers, to fractional
  // powers.
  for (int i = 0; i < 8'000; i++) {
    const double x = std::fabs(rng.log_uniform(-1074, -1023));
    pair(x, rng.uniform(-1.2, 1.2));
  }
  for (double x : {kMax, kMin, kDenormMin, 0x1p1023, 0x1p-1022 * 1.5}) {
    for (int i = 0; i < 200; i++) pair(x, rng.uniform(-2.0, 2.0));
  }
  // Exact roots and half-integer powers: the result is exact or falls where
  // rounding is hardest.
  for (int i = 0; i < 6'000; i++) {
    const double m = static_cast<double>(rng.integer(1, 1 << 26));
    const double ys_half[] = {0.5, -0.5, 1.5, -1.5};
    pair(m * m, ys_half[rng.integer(0, 3)]);
  }
  for (int i = 0; i < 3'000; i++) {
    const double x = std::ldexp(1.0, rng.integer(-1074, 1023));
    pair(x, rng.integer(-40, 40) + 0.5);
  }
  // y ln(x) from -760 to 720: results from zero through the subnormals and
  // the range where the exponential's scale needs care, to overflow; negative
  // x with odd integer powers for the negative results there.
  for (int i = 0; i < 10'000; i++) {
    const double x = rng.coin() ? rng.uniform(0.3, 0.99) : rng.uniform(1.01, 6.0);
    const double t = rng.uniform(-760.0, 720.0);
    const double y = t / maths::log(x);
    if (rng.coin()) {
      pair(x, y);
    } else {
      double yi = std::round(y);
      if (std::fmod(yi, 2.0) == 0) yi += 1.0;
      pair(-x, yi);
    }
  }
  return a.values();
}

struct MultiCase {
  const char* name;
  u64 seed;
  std::size_t width;
  std::vector<double> (*args)(u64 seed);
  double (*ours)(const double* a);
};

const MultiCase kMulti[] = {
    {"atan2", 11, 2, atan2_args, [](const double* a) { return maths::atan2(a[0], a[1]); }},
    {"hypot", 12, 2, hypot_args, [](const double* a) { return maths::hypot(a[0], a[1]); }},
    {"fma", 13, 3, fma_args, [](const double* a) { return maths::fma(a[0], a[1], a[2]); }},
    {"scalbn", 14, 2, scalbn_args, [](const double* a) { return maths::scalbn(a[0], static_cast<int>(a[1])); }},
    {"pow", 33, 2, pow_args, [](const double* a) { return maths::pow(a[0], a[1]); }},
};

void PrintTo(const MultiCase& c, std::ostream* os) { *os << c.name; }

class MuslMulti : public ::testing::TestWithParam<MultiCase> {};

TEST_P(MuslMulti, EqualsMuslBitForBit) {
  const MultiCase& c = GetParam();
  const std::vector<double> args = c.args(c.seed);
  const std::size_t records = args.size() / c.width;
  ASSERT_GE(records, kDraws);
  const std::vector<double> ref = run_musl(c.name, args, c.width, 1);
  ASSERT_EQ(ref.size(), records) << "the musl reference program did not run";
  Diff diff(c.name);
  for (std::size_t i = 0; i < records; i++) {
    const double* a = &args[i * c.width];
    const double ours = c.ours(a);
    diff.check(same(ours, ref[i]), a, c.width, ours, ref[i]);
  }
  EXPECT_EQ(diff.failed(), 0u) << diff.report();
}

INSTANTIATE_TEST_SUITE_P(Maths, MuslMulti, ::testing::ValuesIn(kMulti),
                         [](const auto& info) { return std::string(info.param.name); });

// fma is exactly defined by IEEE 754, so the platform's must agree as well,
// except in the one place where musl is not exact: with z = 0 it returns
// x y + z, and a product that underflows to -0 then gives +0 (the exact sum is
// negative, so IEEE 754 asks for -0).
TEST(MathsFma, EqualsThePlatformsExactFusedMultiplyAdd) {
  const std::vector<double> args = fma_args(21);
  Diff diff("fma");
  for (std::size_t i = 0; i + 2 < args.size(); i += 3) {
    const double x = args[i];
    const double y = args[i + 1];
    const double z = args[i + 2];
    if (z == 0 && x * y == 0 && x != 0 && y != 0) continue;
    const double ours = maths::fma(x, y, z);
    const double ref = std::fma(x, y, z);
    diff.check(same(ours, ref), &args[i], 3, ours, ref);
  }
  EXPECT_GE(diff.checked(), kDraws);
  EXPECT_EQ(diff.failed(), 0u) << diff.report();
}

TEST(MathsRemPio2, EqualsMuslQuadrantAndRemainder) {
  const std::vector<double> args = trig_args(15);
  ASSERT_GE(args.size(), kDraws);
  const std::vector<double> ref = run_musl("rem_pio2", args, 1, 3);
  ASSERT_EQ(ref.size(), 3 * args.size()) << "the musl reference program did not run";
  Diff diff("rem_pio2");
  std::size_t large = 0;
  for (std::size_t i = 0; i < args.size(); i++) {
    double y[2];
    const int n = maths::rem_pio2(args[i], y);
    const double* r = &ref[3 * i];
    const bool ok = static_cast<double>(n) == r[0] && same(y[0], r[1]) && same(y[1], r[2]);
    diff.check(ok, &args[i], 1, y[0], r[1]);
    if (std::fabs(args[i]) >= 0x1p20 * sim::half_pi && std::isfinite(args[i])) large++;
  }
  EXPECT_EQ(diff.failed(), 0u) << diff.report();
  // The multi-word path for large arguments is well exercised.
  EXPECT_GT(large, 15'000u);
}

// The processor's instruction (where there is one) and the software path give
// the same bits, NaNs included.
TEST(MathsFma, TheInstructionAndTheSoftwarePathAgree) {
  std::vector<double> args = fma_args(22);
  const double odd[] = {0.0, -0.0, 1.0, -1.0, kDenormMin, -kMin, kMax, kInf, -kInf, kNaN, -kNaN,
                        from_bits(0x7ff4000000000001ULL), from_bits(0xfff8000000000456ULL), 0x1p-600, -3.7};
  for (double x : odd)
    for (double y : odd)
      for (double z : odd) args.insert(args.end(), {x, y, z});
  Diff diff("fma");
  for (std::size_t i = 0; i + 2 < args.size(); i += 3) {
    const double* a = &args[i];
    const double hw = maths::fma_instruction(a[0], a[1], a[2]);
    const double sw = maths::fma_software(a[0], a[1], a[2]);
    diff.check(bits(hw) == bits(sw), a, 3, hw, sw);
    diff.check(bits(maths::fma(a[0], a[1], a[2])) == bits(sw), a, 3, hw, sw);
  }
  EXPECT_GE(diff.checked(), 2 * kDraws);
  EXPECT_EQ(diff.failed(), 0u) << diff.report();
  // x86-64 processors of the last decade have it; the test means most there.
#if defined(__x86_64__)
  if (!maths::has_fma_instruction()) std::fprintf(stderr, "no fma instruction: only the software path ran\n");
#endif
}

// The NaN that comes back is chosen, not left to how the compiler orders the
// operands of x + y or to the processor's default NaN: the first NaN argument
// made quiet, or x86's default NaN for a result with no value.
TEST(MathsNaN, TheNaNReturnedIsChosen) {
  const double a = from_bits(0x7ff8000000000123ULL);
  const double b = from_bits(0xfff8000000000456ULL);
  const double s = from_bits(0x7ff4000000000001ULL);  // signalling
  const u64 qa = 0x7ff8000000000123ULL;
  const u64 qb = 0xfff8000000000456ULL;
  const u64 qs = 0x7ffc000000000001ULL;
  const u64 dflt = 0xfff8000000000000ULL;
  struct Case {
    const char* what;
    double got;
    u64 expected;
  };
  const Case cases[] = {
      {"atan2(a, b)", maths::atan2(a, b), qb},  // the reference adds x + y: x's NaN first
      {"atan2(b, a)", maths::atan2(b, a), qa},
      {"atan2(a, 1)", maths::atan2(a, 1.0), qa},
      {"atan2(1, s)", maths::atan2(1.0, s), qs},
      {"pow(a, b)", maths::pow(a, b), qa},
      {"pow(b, a)", maths::pow(b, a), qb},
      {"pow(2, s)", maths::pow(2.0, s), qs},
      {"pow(s, 2)", maths::pow(s, 2.0), qs},
      {"pow(-2, 0.5)", maths::pow(-2.0, 0.5), dflt},
      {"fma(a, b, s)", maths::fma(a, b, s), qa},
      {"fma(1, b, a)", maths::fma(1.0, b, a), qb},
      {"fma(0, 1, s)", maths::fma(0.0, 1.0, s), qs},
      {"fma(inf, 0, 1)", maths::fma(kInf, 0.0, 1.0), dflt},
      {"fma(inf, 0, a)", maths::fma(kInf, 0.0, a), qa},
      {"fma(inf, 1, -inf)", maths::fma(kInf, 1.0, -kInf), dflt},
      {"fma(2, inf, -inf)", maths::fma(2.0, kInf, -kInf), dflt},
      // Results with no value: the argument's NaN made quiet, else the default.
      {"sin(inf)", maths::sin(kInf), dflt},
      {"cos(-inf)", maths::cos(-kInf), dflt},
      {"tan(inf)", maths::tan(kInf), dflt},
      {"tan(s)", maths::tan(s), qs},
      {"acos(2)", maths::acos(2.0), dflt},
      {"acos(b)", maths::acos(b), qb},
      {"asin(-inf)", maths::asin(-kInf), dflt},
      {"asin(s)", maths::asin(s), qs},
      {"log(-1)", maths::log(-1.0), dflt},
      {"log(b)", maths::log(b), qb},
      {"log1p(-2)", maths::log1p(-2.0), dflt},
      {"log1p(b)", maths::log1p(b), qb},
  };
  for (const Case& c : cases) EXPECT_EQ(bits(c.got), c.expected) << c.what << " = " << hex(c.got);
}

TEST(MathsFma, KeepsMuslsSignOfAnUnderflowedProductPlusZero) {
  EXPECT_EQ(bits(maths::fma(kMin, -kMin, 0.0)), bits(0.0));
  EXPECT_EQ(bits(maths::fma(kMin, -kMin, -0.0)), bits(-0.0));
  EXPECT_EQ(bits(maths::fma(-0.5, kDenormMin, 0.0)), bits(0.0));
  EXPECT_EQ(maths::fma(0.1, 10.0, -1.0), 0x1p-54);  // the exact product's tail
  EXPECT_EQ(maths::fma(kMin, 0.5, 0.0), kMin / 2);   // a subnormal result
}

// x = n pi/2 + y[0] + y[1] with |y[0] + y[1]| <= pi/4; y[0] is the remainder
// rounded to a double and y[1] what is left. Far out only n modulo 8 is given.
// The remainders here were computed with 3000-bit arithmetic;
// 0x1.6ac5b262ca1ffp+849 (6381956970095103 2^797) is the double nearest to a
// multiple of pi/2 relative to its size.
// The running gear turns a vector back by an angle with the sine and cosine
// it took of the angle, the sine's sign changed: sin must be odd and cos
// even to the bit for every finite angle, through every path of the
// reduction (none, near 1 to 4 quarter turns, the medium one with its second
// and third steps, the large one) and on both sides of each path's bounds.
TEST(MathsSinCos, OddAndEvenToTheBit) {
  std::vector<double> angles = {0.0,
                                0x1p-1074,
                                0x1p-30,
                                0x1.fffffffffffffp-27,
                                0x1p-26,
                                0x1.6a09ep-27,
                                0.5,
                                0x1.921fb54442d18p-1,
                                0x1.921fb54442d19p-1,
                                1.0,
                                0x1.921fb54442d18p+0,
                                2.0,
                                0x1.2d97c7f3321d2p+1,
                                3.0,
                                0x1.921fb54442d18p+1,
                                4.0,
                                0x1.2d97c7f3321d2p+2,
                                5.0,
                                0x1.f6a7a2955385ep+2,
                                7.0,
                                0x1.921fb54442d18p+2,
                                8.0,
                                10.0,
                                100.0,
                                0x1.921fb54442d18p+20,
                                1e6,
                                0x1.921fb4p+20,
                                0x1.921fb6p+20,
                                1e22,
                                0x1.6ac5b262ca1ffp+849,
                                1e308,
                                std::numeric_limits<double>::max()};
  sim::SplitMix64 rng{0x5ee9a11ULL};
  for (int i = 0; i < 4000; ++i) {
    const double scale = i < 2000 ? 8.0 : 1e7;
    angles.push_back((static_cast<double>(rng.next() >> 11) * 0x1p-53) * scale);
  }
  for (const double a : angles) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(maths::sin(-a)), std::bit_cast<std::uint64_t>(-maths::sin(a))) << hex(a);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(maths::cos(-a)), std::bit_cast<std::uint64_t>(maths::cos(a))) << hex(a);
  }
}

TEST(MathsRemPio2, SplitsIntoQuadrantAndRemainder) {
  struct Case {
    double x;
    int n;
    double y0;
    double y1;
  };
  const Case cases[] = {
      {2.0, 1, 0x1.b7812aeef4b9fp-2, -0x1.a62633145c06ep-58},
      {-2.0, -1, -0x1.b7812aeef4b9fp-2, 0x1.a62633145c06ep-58},
      {10.0, 6, 0x1.268380ccde2ddp-1, -0x1.3c9ca64f45053p-55},
      {1e6, 636620, -0x1.6e254d0f6b398p-2, -0x1.d69e1a79085e8p-56},
      {0x1.921fb54442d18p+0, 1, -0x1.1a62633145c07p-54, 0x1.f1976b7ed8fbcp-110},
      {0x1.f6a7a2955385ep+2, 5, -0x1.60fafbfd97309p-52, 0x1.9b7f5197a3cebp-106},
      {1e22, 3, 0x1.19eab99633cd8p-1, -0x1.269e0fc062c98p-57},
      {0x1.6ac5b262ca1ffp+849, 5, 0x1.14ae72e6ba22fp-61, -0x1.73eef1477d90ep-118},
      {1e308, 6, -0x1.e1ddb71a19305p-2, -0x1.9652d603e4dd6p-57},
      {-1e308, -6, 0x1.e1ddb71a19305p-2, 0x1.9652d603e4dd6p-57},
      {0x1.8p+1023, 4, 0x1.58db36cdce6fcp-1, -0x1.b3091f2a749b3p-55},
  };
  for (const Case& c : cases) {
    double y[2];
    EXPECT_EQ(maths::rem_pio2(c.x, y), c.n) << hex(c.x);
    EXPECT_EQ(y[0], c.y0) << hex(c.x) << " gives " << hex(y[0]);
    // Together the two parts carry at least 70 bits below y[0]'s first.
    EXPECT_NEAR(y[1], c.y1, std::fabs(c.y0) * 0x1p-70) << hex(c.x) << " gives " << hex(y[1]);
  }
}

// ---------------------------------------------------------------------------
// exp and log: the msun algorithms, which musl no longer ships. They are
// held to known results of those algorithms (values where they differ from the
// correctly rounded result, which no other library reproduces), to a digest
// of all their results over the argument sets below, and to within one ulp of
// the platform's library over the same sets.
//
// The digests were computed with an independent implementation of the same
// algorithms, Java's StrictMath (fdlibm), from these very arguments. A change
// to an argument set needs them computed anew.

std::vector<double> exp_args(u64 seed) {
  Args a(seed);
  a.add(common_specials());
  for (u32 hw : {0x4086232bu, 0x3fd62e42u, 0x3ff0a2b2u, 0x3e300000u}) a.around_high_word(hw, 40);
  a.around(709.782712893383973096, 60);   // overflow limit
  a.around(-745.13321910194110842, 60);   // underflow limit
  a.around(-708.39641853226410622, 40);   // results turn subnormal
  // Half-way points of the reduction, where k changes.
  for (int k = -1076; k <= 1025; k++) a.around((k + 0.5) * 0x1.62e42fefa39efp-1, 1);
  a.uniform(-750.0, 750.0, 40'000);
  a.uniform(-1.0, 1.0, 20'000);
  a.uniform(-745.2, -700.0, 10'000);
  a.log_uniform(-1074, 10, 20'000);
  a.any(10'000);
  return a.values();
}

std::vector<double> log_args(u64 seed) {
  Args a(seed);
  SplitMix64& rng = a.rng();
  a.add(common_specials());
  // Powers of two and their neighbours, including every subnormal exponent.
  for (int e = -1074; e <= 1023; e++) a.around(std::ldexp(1.0, e), 1);
  // The limits of the reduction's branches, in the significand's top bits.
  for (u32 m : {0x6147au, 0x6b851u, 0x6a09eu, 0x95f64u, 0x00000u, 0xfffffu}) {
    for (int e : {-1022, -1, 0, 1, 700}) a.around(std::ldexp(from_high(0x3ff00000u | m), e), 8);
  }
  for (int i = 0; i < 20'000; i++) {
    const double m = 1.0 + (rng.unit() - 0.5) * 0x1p-18;
    a.add(std::ldexp(m, rng.integer(-3, 3)));
  }
  // Dense around the significands where the evaluation changes form.
  for (int i = 0; i < 10'000; i++) {
    const u32 m = (i % 2 == 0 ? 0x6147au : 0x6b851u) + static_cast<u32>(rng.integer(-256, 256));
    const u64 b = (u64{0x3ff00000u | m} << 32) | (rng.next() >> 32);
    a.add(std::ldexp(from_bits(b), rng.integer(-1030, 1000)));
  }
  a.uniform(0.0, 4.0, 25'000);
  for (int i = 0; i < 30'000; i++) a.add(std::fabs(rng.log_uniform(-1074, 1023)));
  a.any(10'000);
  return a.values();
}

struct PlatformCase {
  const char* name;
  u64 seed;
  std::size_t width;
  std::vector<double> (*args)(u64 seed);
  double (*ours)(const double* a);
  double (*platform)(const double* a);
  std::size_t records;  // how many records the argument set has
  u64 msun_digest;      // FNV-1a of the results' bits, every NaN as 0x7ff8000000000000
};

const PlatformCase kPlatform[] = {
    {"exp", 31, 1, exp_args, [](const double* a) { return maths::exp(a[0]); },
     [](const double* a) { return std::exp(a[0]); }, 107312, 0xf3f23412ddeadb8fULL},
    {"log", 32, 1, log_args, [](const double* a) { return maths::log(a[0]); },
     [](const double* a) { return std::log(a[0]); }, 101839, 0xf9ba9dadbe21e652ULL},
};

void PrintTo(const PlatformCase& c, std::ostream* os) { *os << c.name; }

class Msun : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(Msun, ResultsMatchTheMsunDigest) {
  const PlatformCase& c = GetParam();
  const std::vector<double> args = c.args(c.seed);
  const std::size_t records = args.size() / c.width;
  ASSERT_EQ(records, c.records) << "the argument set changed: compute the digest anew";
  u64 h = 0xcbf29ce484222325ULL;
  for (std::size_t i = 0; i < records; i++) {
    const double r = c.ours(&args[i * c.width]);
    const u64 b = std::isnan(r) ? 0x7ff8000000000000ULL : bits(r);
    for (int k = 0; k < 8; k++) {
      h ^= (b >> (8 * k)) & 0xff;
      h *= 0x100000001b3ULL;
    }
  }
  EXPECT_EQ(h, c.msun_digest) << c.name;
}


// Zeros, infinities and NaNs (and the sign of a zero) exactly; every other
// result within one ulp.
TEST_P(Msun, WithinOneUlpOfThePlatform) {
  const PlatformCase& c = GetParam();
  const std::vector<double> args = c.args(c.seed);
  const std::size_t records = args.size() / c.width;
  ASSERT_GE(records, kDraws);
  Diff diff(c.name);
  std::size_t exact = 0;
  for (std::size_t i = 0; i < records; i++) {
    const double* a = &args[i * c.width];
    const double ours = c.ours(a);
    const double ref = c.platform(a);
    const bool special = !std::isfinite(ref) || ref == 0 || !std::isfinite(ours) || ours == 0;
    diff.check(special ? same(ours, ref) : ulps(ours, ref) <= 1, a, c.width, ours, ref);
    if (same(ours, ref)) exact++;
  }
  EXPECT_EQ(diff.failed(), 0u) << diff.report();
  // Not a different function that happens to be close: nearly all agree.
  EXPECT_GT(exact, records * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Maths, Msun, ::testing::ValuesIn(kPlatform),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Fixed results

struct Known {
  const char* name;
  double (*fn)(double);
  double x;
  double expected;  // NaN: any NaN
};

const Known kKnown[] = {
    // Special arguments of exp, tan, acos and asin.
    {"exp", maths::exp, 0.0, 1.0},
    {"exp", maths::exp, -0.0, 1.0},
    {"exp", maths::exp, kInf, kInf},
    {"exp", maths::exp, -kInf, 0.0},
    {"exp", maths::exp, kNaN, kNaN},
    {"exp", maths::exp, 1.0, 2.7182818284590455},  // one ulp above e rounded
    {"exp", maths::exp, -1.0, 0.36787944117144233},
    {"tan", maths::tan, 0.0, 0.0},
    {"tan", maths::tan, -0.0, -0.0},
    {"tan", maths::tan, kInf, kNaN},
    {"tan", maths::tan, -kInf, kNaN},
    {"tan", maths::tan, kNaN, kNaN},
    {"tan", maths::tan, 1.0, 1.5574077246549023},
    {"tan", maths::tan, -1.0, -1.5574077246549023},
    {"acos", maths::acos, 0.0, sim::half_pi},
    {"acos", maths::acos, -0.0, sim::half_pi},
    {"acos", maths::acos, kInf, kNaN},
    {"acos", maths::acos, -kInf, kNaN},
    {"acos", maths::acos, kNaN, kNaN},
    {"acos", maths::acos, 1.0, 0.0},
    {"acos", maths::acos, -1.0, std::numbers::pi},
    {"asin", maths::asin, 0.0, 0.0},
    {"asin", maths::asin, -0.0, -0.0},
    {"asin", maths::asin, kInf, kNaN},
    {"asin", maths::asin, -kInf, kNaN},
    {"asin", maths::asin, kNaN, kNaN},
    {"asin", maths::asin, 1.0, sim::half_pi},
    {"asin", maths::asin, -1.0, -sim::half_pi},
    // Edges.
    {"exp", maths::exp, 709.782712893384, 1.7976931348622732e308},  // the largest finite result
    {"exp", maths::exp, 709.7827128933841, kInf},
    {"exp", maths::exp, -745.1332191019411, 5e-324},  // the smallest subnormal
    {"exp", maths::exp, -745.1332191019412, 0.0},
    {"exp", maths::exp, 0x1p-54, 1.0},
    {"exp", maths::exp, -0x1p-54, 1.0},
    {"tan", maths::tan, 0x1.921fb54442d18p-1, 0.9999999999999999},  // the double nearest pi/4
    {"acos", maths::acos, -0.7, 2.34619382340565},  // correctly rounded: 2.3461938234056494
    {"acos", maths::acos, 0.5, 1.0471975511965979},
    {"acos", maths::acos, 1.0000000000000002, kNaN},
    {"acos", maths::acos, -1.0000000000000002, kNaN},
    {"asin", maths::asin, 0.5, 0.5235987755982989},
    {"asin", maths::asin, 1.5, kNaN},
    {"asin", maths::asin, 5e-324, 5e-324},
    {"asin", maths::asin, -5e-324, -5e-324},
    // Known msun results that differ from the correctly rounded value.
    {"exp", maths::exp, 9.322, 11181.322149965115},
    {"exp", maths::exp, 19.068, 191041263.12846363},
    {"exp", maths::exp, 9.968, 21332.77710221261},
    {"exp", maths::exp, 19.345, 252015209.79910946},
    {"exp", maths::exp, 14.973, 3181934.8082340816},
    {"exp", maths::exp, 18.454, 103388055.91791221},
    {"log", maths::log, 2.709, 0.9965795631029581},
    {"log", maths::log, 39.487, 3.6759715038131526},
    {"log", maths::log, 2.259, 0.8149222374858662},
    {"log", maths::log, 45.8, 3.8242840911201395},
    {"log", maths::log, 89.803, 4.497618382322516},
    {"log", maths::log, 11.933, 2.4793076713875184},
    // Special arguments of log.
    {"log", maths::log, 1.0, 0.0},
    {"log", maths::log, 0.0, -kInf},
    {"log", maths::log, -0.0, -kInf},
    {"log", maths::log, -1.0, kNaN},
    {"log", maths::log, kInf, kInf},
    {"log", maths::log, -kInf, kNaN},
    {"log", maths::log, kNaN, kNaN},
    {"log", maths::log, 2.0, 0.6931471805599453},
    {"log", maths::log, 5e-324, -744.4400719213812},
};

TEST(MathsKnown, GivesTheKnownResults) {
  for (const Known& k : kKnown) {
    const double got = k.fn(k.x);
    EXPECT_TRUE(same(got, k.expected)) << k.name << "(" << hex(k.x) << ") = " << hex(got) << ", expected "
                                       << hex(k.expected);
  }
}

TEST(MathsKnown, PowGivesTheKnownResults) {
  struct Case {
    double x;
    double y;
    double expected;
  };
  const Case cases[] = {
      // musl's results where the older msun algorithm is one ulp off (msun
      // gives 0.5714487680812008 for the first, the powder figure's power).
      {9.3775804095727811, -0.25, 0.57144876808120071},
      {36.29, 3.97, 1557235.385505893},
      {11.37, -7.85, 5.1556134997641477e-09},
      {24.5, 5.6, 60163081.514903776},
      {81.92, 9.65, 2.9121447364987397e+18},
      {3.31, -5.45, 0.001468714673905765},
      {94.98, 9.48, 5.5969693228420413e+18},
      // Special values.
      {kNaN, 0.0, 1.0},
      {1.0, kNaN, 1.0},
      {-1.0, kInf, 1.0},
      {-1.0, -kInf, 1.0},
      {-8.0, 1.0 / 3.0, kNaN},
      {-0.0, -1.0, -kInf},
      {-0.0, -2.0, kInf},
      {-0.0, 3.0, -0.0},
      {-0.0, 0.5, 0.0},
      {-kInf, 3.0, -kInf},
      {-kInf, -3.0, -0.0},
      {0.5, kInf, 0.0},
      {0.5, -kInf, kInf},
      {2.0, 1024.0, kInf},
      {2.0, -1074.0, 5e-324},
      {2.0, -1075.0, 0.0},
      {-2.0, 1023.0, -0x1p1023},
      {-2.0, -1073.0, -1e-323},
      {4.0, 0.5, 2.0},
      {10.0, -1.0, 0.1},
  };
  for (const Case& c : cases) {
    const double got = maths::pow(c.x, c.y);
    EXPECT_TRUE(same(got, c.expected)) << "pow(" << hex(c.x) << ", " << hex(c.y) << ") = " << hex(got)
                                       << ", expected " << hex(c.expected);
  }
}

TEST(MathsKnown, NaNArgumentsComeBackUnchanged) {
  // exp returns a NaN argument itself; so do log and atan, and cbrt as x + x.
  for (u64 pattern : {0x7ff8000000000123ULL, 0xfff8000000000456ULL, 0x7ffc000000000001ULL}) {
    const double nan = from_bits(pattern);
    EXPECT_EQ(bits(maths::exp(nan)), pattern);
    EXPECT_EQ(bits(maths::atan(nan)), pattern);
    EXPECT_EQ(bits(maths::log1p(nan)), pattern);
  }
}

}  // namespace

