#include "sim/core/maths.hpp"

// Every routine here is a fixed sequence of binary64 operations, each rounded
// on its own in the order written. The build forbids contraction into fused
// multiply-adds, so the compiler keeps that order; parentheses spell out the
// grouping wherever it matters. Constants are written as hexadecimal literals
// so that their bits are visible and no decimal conversion can move them.
//
// Steps whose only purpose in a C library is to raise floating-point exception
// flags (inexact, underflow) are left out: nothing reads the flags, and none
// of those steps changes a result.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "sim/core/maths_tables.hpp"

namespace sim::maths {
namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

u64 bits(double x) { return std::bit_cast<u64>(x); }
double from_bits(u64 b) { return std::bit_cast<double>(b); }
u32 high_word(double x) { return static_cast<u32>(bits(x) >> 32); }
u32 low_word(double x) { return static_cast<u32>(bits(x)); }
double from_words(u32 hi, u32 lo) { return from_bits((u64{hi} << 32) | lo); }
double with_high_word(double x, u32 hi) { return from_words(hi, low_word(x)); }
// The value with the lower 32 bits of its pattern cleared: a head whose
// products with similar heads are exact.
double clear_low_word(double x) { return from_bits(bits(x) & 0xffffffff00000000ULL); }

// Which NaN comes back is chosen here, never left to the operand order the
// compiler gives a + b: the world checksum hashes a NaN's bits too. A NaN
// argument comes back made quiet, the first one when there are several (what
// the reference library gives on x86, where a + b returns a's NaN); a result
// with no value is x86's default NaN, the one 0/0 gives there.
double quiet(double nan) { return from_bits(bits(nan) | 0x0008000000000000ULL); }
double quiet_nan_of(double a, double b) { return quiet(std::isnan(a) ? a : b); }
double invalid_nan() { return from_bits(0xfff8000000000000ULL); }
// The NaN of a result with no value at x: x's own NaN made quiet, else the
// default NaN. (What x - x or 0/0 gives on x86, but there by choice: other
// processors and constant folding give other default NaNs.)
double invalid_at(double x) { return std::isnan(x) ? quiet(x) : invalid_nan(); }

// ---------------------------------------------------------------------------
// Reduction by multiples of pi/2 for large arguments: the argument is given as
// up to three 24-bit pieces x[i] * 2^(e0 - 24 i), multiplied by as many bits of
// 2/pi as are needed, and the fraction of a quarter turn converted back.

// 2/pi in 24-bit pieces, enough for every finite binary64 argument.
constexpr std::int32_t ipio2[] = {
    0xA2F983, 0x6E4E44, 0x1529FC, 0x2757D1, 0xF534DD, 0xC0DB62, 0x95993C, 0x439041, 0xFE5163,
    0xABDEBB, 0xC561B7, 0x246E3A, 0x424DD2, 0xE00649, 0x2EEA09, 0xD1921C, 0xFE1DEB, 0x1CB129,
    0xA73EE8, 0x8235F5, 0x2EBB44, 0x84E99C, 0x7026B4, 0x5F7E41, 0x3991D6, 0x398353, 0x39F49C,
    0x845F8B, 0xBDF928, 0x3B1FF8, 0x97FFDE, 0x05980F, 0xEF2F11, 0x8B5A0A, 0x6D1F6D, 0x367ECF,
    0x27CB09, 0xB74F46, 0x3F669E, 0x5FEA2D, 0x7527BA, 0xC7EBE5, 0xF17B3D, 0x0739F7, 0x8A5292,
    0xEA6BFB, 0x5FB11F, 0x8D5D08, 0x560330, 0x46FC7B, 0x6BABF0, 0xCFBC20, 0x9AF436, 0x1DA9E3,
    0x91615E, 0xE61B08, 0x659985, 0x5F14A0, 0x68408D, 0xFFD880, 0x4D7327, 0x310606, 0x1556CA,
    0x73A8C9, 0x60E27B, 0xC08C6B,
};

// pi/2 in pieces of 24 bits each.
constexpr double PIo2[] = {
    0x1.921fb4p+0,    // 1.57079625129699707031e+00
    0x1.4442dp-24,    // 7.54978941586159635335e-08
    0x1.846988p-48,   // 5.39030252995776476554e-15
    0x1.8cc516p-72,   // 3.28200341580791294123e-22
    0x1.01b838p-96,   // 1.27065575308067607349e-29
    0x1.a25204p-120,  // 1.22933308981111328932e-36
    0x1.382228p-145,  // 2.73370053816464559624e-44
    0x1.9f31dp-169,   // 2.16741683877804819444e-51
};

// Two doubles of remainder need five terms of the product (jk = 4).
constexpr int kTerms = 4;

// x[0..nx-1]: the argument's pieces, the first scaled by 2^e0.
// Returns the quadrant count modulo 8 and the remainder y[0] + y[1].
int rem_pio2_large(const double* x, double* y, int e0, int nx) {
  const int jk = kTerms;
  const int jp = jk;
  const int jx = nx - 1;
  int jv = (e0 - 3) / 24;
  if (jv < 0) jv = 0;
  int q0 = e0 - 24 * (jv + 1);

  double f[20] = {};
  double q[20] = {};
  double fq[20] = {};
  std::int32_t iq[20] = {};

  // f[0..jx+jk]: the pieces of 2/pi that meet the argument's pieces.
  {
    int j = jv - jx;
    const int m = jx + jk;
    for (int i = 0; i <= m; i++, j++) f[i] = j < 0 ? 0.0 : static_cast<double>(ipio2[j]);
  }
  for (int i = 0; i <= jk; i++) {
    double fw = 0.0;
    for (int j = 0; j <= jx; j++) fw += x[j] * f[jx + i - j];
    q[i] = fw;
  }

  int jz = jk;
  int n = 0;
  int ih = 0;
  double z = 0.0;
  for (;;) {
    // Distil q[] into 24-bit integers, most significant last.
    int i = 0;
    int j = jz;
    z = q[jz];
    for (; j > 0; i++, j--) {
      const double fw = static_cast<double>(static_cast<std::int32_t>(0x1p-24 * z));
      iq[i] = static_cast<std::int32_t>(z - 0x1p24 * fw);
      z = q[j - 1] + fw;
    }

    // The integer part gives the quadrant; keep only its last three bits.
    z = scalbn(z, q0);
    z -= 8.0 * std::floor(z * 0.125);
    n = static_cast<std::int32_t>(z);
    z -= static_cast<double>(n);
    ih = 0;
    if (q0 > 0) {
      // The quadrant's last bits sit in iq[jz-1].
      i = iq[jz - 1] >> (24 - q0);
      n += i;
      iq[jz - 1] -= i << (24 - q0);
      ih = iq[jz - 1] >> (23 - q0);
    } else if (q0 == 0) {
      ih = iq[jz - 1] >> 23;
    } else if (z >= 0.5) {
      ih = 2;
    }

    if (ih > 0) {
      // The fraction is above one half: take 1 - fraction and count one more.
      n += 1;
      int carry = 0;
      for (i = 0; i < jz; i++) {
        j = iq[i];
        if (carry == 0) {
          if (j != 0) {
            carry = 1;
            iq[i] = 0x1000000 - j;
          }
        } else {
          iq[i] = 0xffffff - j;
        }
      }
      if (q0 > 0) {
        switch (q0) {
          case 1: iq[jz - 1] &= 0x7fffff; break;
          case 2: iq[jz - 1] &= 0x3fffff; break;
          default: break;
        }
      }
      if (ih == 2) {
        z = 1.0 - z;
        if (carry != 0) z -= scalbn(1.0, q0);
      }
    }

    // A fraction that cancelled to zero so far needs more bits of 2/pi.
    if (z == 0) {
      j = 0;
      for (i = jz - 1; i >= jk; i--) j |= iq[i];
      if (j == 0) {
        int k = 1;
        while (iq[jk - k] == 0) k++;
        for (i = jz + 1; i <= jz + k; i++) {
          f[jx + i] = static_cast<double>(ipio2[jv + i]);
          double fw = 0.0;
          for (j = 0; j <= jx; j++) fw += x[j] * f[jx + i - j];
          q[i] = fw;
        }
        jz += k;
        continue;
      }
    }
    break;
  }

  // Drop zero pieces at the end, or split the last one if it has grown.
  if (z == 0.0) {
    jz -= 1;
    q0 -= 24;
    while (iq[jz] == 0) {
      jz--;
      q0 -= 24;
    }
  } else {
    z = scalbn(z, -q0);
    if (z >= 0x1p24) {
      const double fw = static_cast<double>(static_cast<std::int32_t>(0x1p-24 * z));
      iq[jz] = static_cast<std::int32_t>(z - 0x1p24 * fw);
      jz += 1;
      q0 += 24;
      iq[jz] = static_cast<std::int32_t>(fw);
    } else {
      iq[jz] = static_cast<std::int32_t>(z);
    }
  }

  // The pieces as doubles, then times pi/2.
  double fw = scalbn(1.0, q0);
  for (int i = jz; i >= 0; i--) {
    q[i] = fw * static_cast<double>(iq[i]);
    fw *= 0x1p-24;
  }
  for (int i = jz; i >= 0; i--) {
    fw = 0.0;
    for (int k = 0; k <= jp && k <= jz - i; k++) fw += PIo2[k] * q[i + k];
    fq[jz - i] = fw;
  }

  // Sum into a head and a tail, smallest terms first.
  fw = 0.0;
  for (int i = jz; i >= 0; i--) fw += fq[i];
  y[0] = ih == 0 ? fw : -fw;
  fw = fq[0] - fw;
  for (int i = 1; i <= jz; i++) fw += fq[i];
  y[1] = ih == 0 ? fw : -fw;
  return n & 7;
}

// ---------------------------------------------------------------------------
// Kernels on [-pi/4, pi/4]; the argument is x + y with |y| below half an ulp
// of x.

constexpr double S1 = -0x1.5555555555549p-3;  // -1.66666666666666324348e-01
constexpr double S2 = 0x1.111111110f8a6p-7;   //  8.33333333332248946124e-03
constexpr double S3 = -0x1.a01a019c161d5p-13; // -1.98412698298579493134e-04
constexpr double S4 = 0x1.71de357b1fe7dp-19;  //  2.75573137070700676789e-06
constexpr double S5 = -0x1.ae5e68a2b9cebp-26; // -2.50507602534068634195e-08
constexpr double S6 = 0x1.5d93a5acfd57cp-33;  //  1.58969099521155010221e-10

// sin(x + y); with tail == false y is taken as zero.
double kernel_sin(double x, double y, bool tail) {
  const double z = x * x;
  const double w = z * z;
  const double r = (S2 + z * (S3 + z * S4)) + (z * w) * (S5 + z * S6);
  const double v = z * x;
  if (!tail) return x + v * (S1 + z * r);
  return x - (((z * (0.5 * y - v * r)) - y) - v * S1);
}

constexpr double C1 = 0x1.555555555554cp-5;   //  4.16666666666666019037e-02
constexpr double C2 = -0x1.6c16c16c15177p-10; // -1.38888888888741095749e-03
constexpr double C3 = 0x1.a01a019cb159p-16;   //  2.48015872894767294178e-05
constexpr double C4 = -0x1.27e4f809c52adp-22; // -2.75573143513906633035e-07
constexpr double C5 = 0x1.1ee9ebdb4b1c4p-29;  //  2.08757232129817482790e-09
constexpr double C6 = -0x1.8fae9be8838d4p-37; // -1.13596475577881948265e-11

double kernel_cos(double x, double y) {
  const double z = x * x;
  double w = z * z;
  const double r = z * (C1 + z * (C2 + z * C3)) + (w * w) * (C4 + z * (C5 + z * C6));
  const double hz = 0.5 * z;
  w = 1.0 - hz;
  // 1 - hz loses bits; (1 - w) - hz gives them back.
  return w + (((1.0 - w) - hz) + (z * r - x * y));
}

constexpr double T[] = {
    0x1.5555555555563p-2,   //  3.33333333333334091986e-01
    0x1.111111110fe7ap-3,   //  1.33333333333201242699e-01
    0x1.ba1ba1bb341fep-5,   //  5.39682539762260521377e-02
    0x1.664f48406d637p-6,   //  2.18694882948595424599e-02
    0x1.226e3e96e8493p-7,   //  8.86323982359930005737e-03
    0x1.d6d22c9560328p-9,   //  3.59207910759131235356e-03
    0x1.7dbc8fee08315p-10,  //  1.45620945432529025516e-03
    0x1.344d8f2f26501p-11,  //  5.88041240820264096874e-04
    0x1.026f71a8d1068p-12,  //  2.46463134818469906812e-04
    0x1.47e88a03792a6p-14,  //  7.81794442939557092300e-05
    0x1.2b80f32f0a7e9p-14,  //  7.14072491382608190305e-05
    -0x1.375cbdb605373p-16, // -1.85586374855275456654e-05
    0x1.b2a7074bf7ad4p-16,  //  2.59073051863633712884e-05
};
constexpr double pio4 = 0x1.921fb54442d18p-1;    // 7.85398163397448278999e-01
constexpr double pio4lo = 0x1.1a62633145c07p-55; // 3.06161699786838301793e-17

// tan(x + y) when odd is false, -1/tan(x + y) when it is true.
double kernel_tan(double x, double y, bool odd) {
  const u32 hx = high_word(x);
  // Near pi/4 the series converges slowly: use tan(pi/4 - x) instead.
  const bool big = (hx & 0x7fffffff) >= 0x3fe59428;
  const bool negative = (hx >> 31) != 0;
  if (big) {
    if (negative) {
      x = -x;
      y = -y;
    }
    x = (pio4 - x) + (pio4lo - y);
    y = 0.0;
  }
  const double z = x * x;
  double w = z * z;
  // Odd and even terms apart, so the two chains can run side by side.
  double r = T[1] + w * (T[3] + w * (T[5] + w * (T[7] + w * (T[9] + w * T[11]))));
  double v = z * (T[2] + w * (T[4] + w * (T[6] + w * (T[8] + w * (T[10] + w * T[12])))));
  double s = z * x;
  r = (y + z * (s * (r + v) + y)) + s * T[0];
  w = x + r;
  if (big) {
    s = odd ? -1.0 : 1.0;
    v = s - 2.0 * (x + (r - (w * w) / (w + s)));
    return negative ? -v : v;
  }
  if (!odd) return w;
  // -1/(x + r) computed as a head and a correction, for a result within an ulp.
  const double w0 = clear_low_word(w);
  v = r - (w0 - x);  // w0 + v = x + r
  const double a = -1.0 / w;
  const double a0 = clear_low_word(a);
  return a0 + a * ((a0 * w0 + 1.0) + a0 * v);
}

// ---------------------------------------------------------------------------
// The rational approximation shared by the arc sine and arc cosine:
// asin(x) = x + x R(x^2) on [0, 0.5].

constexpr double pio2_hi = 0x1.921fb54442d18p+0;  // 1.57079632679489655800e+00
constexpr double pio2_lo = 0x1.1a62633145c07p-54; // 6.12323399573676603587e-17
constexpr double pS0 = 0x1.5555555555555p-3;      //  1.66666666666666657415e-01
constexpr double pS1 = -0x1.4d61203eb6f7dp-2;     // -3.25565818622400915405e-01
constexpr double pS2 = 0x1.9c1550e884455p-3;      //  2.01212532134862925881e-01
constexpr double pS3 = -0x1.48228b5688f3bp-5;     // -4.00555345006794114027e-02
constexpr double pS4 = 0x1.9efe07501b288p-11;     //  7.91534994289814532176e-04
constexpr double pS5 = 0x1.23de10dfdf709p-15;     //  3.47933107596021167570e-05
constexpr double qS1 = -0x1.33a271c8a2d4bp+1;     // -2.40339491173441421878e+00
constexpr double qS2 = 0x1.02ae59c598ac8p+1;      //  2.02094576023350569471e+00
constexpr double qS3 = -0x1.6066c1b8d0159p-1;     // -6.88283971605453293030e-01
constexpr double qS4 = 0x1.3b8c5b12e9282p-4;      //  7.70381505559019352791e-02

double asin_ratio(double z) {
  const double p = z * (pS0 + z * (pS1 + z * (pS2 + z * (pS3 + z * (pS4 + z * pS5)))));
  const double q = 1.0 + z * (qS1 + z * (qS2 + z * (qS3 + z * qS4)));
  return p / q;
}

// Added to a result so that, in the C library, it raises inexact; it never
// changes the rounded value, but it is kept so the operations stay the same.
constexpr double tiny_bump = 0x1p-120;

// ---------------------------------------------------------------------------
// Logarithm pieces: log(1 + f) = 2s + s R(s^2) with s = f / (2 + f).

constexpr double ln2_hi = 0x1.62e42feep-1;        // 6.93147180369123816490e-01
constexpr double ln2_lo = 0x1.a39ef35793c76p-33;  // 1.90821492927058770002e-10
constexpr double Lg1 = 0x1.5555555555593p-1;      // 6.666666666666735130e-01
constexpr double Lg2 = 0x1.999999997fa04p-2;      // 3.999999999940941908e-01
constexpr double Lg3 = 0x1.2492494229359p-2;      // 2.857142874366239149e-01
constexpr double Lg4 = 0x1.c71c51d8e78afp-3;      // 2.222219843214978396e-01
constexpr double Lg5 = 0x1.7466496cb03dep-3;      // 1.818357216161805012e-01
constexpr double Lg6 = 0x1.39a09d078c69fp-3;      // 1.531383769920937332e-01
constexpr double Lg7 = 0x1.2f112df3e5244p-3;      // 1.479819860511658591e-01

// R(s^2) of log(1 + f) = 2s + s R, in odd and even terms.
double log_series(double s) {
  const double z = s * s;
  const double w = z * z;
  const double t1 = w * (Lg2 + w * (Lg4 + w * Lg6));
  const double t2 = z * (Lg1 + w * (Lg3 + w * (Lg5 + w * Lg7)));
  return t2 + t1;
}

// e^r - 1 polynomial terms of exp.
constexpr double P1 = 0x1.555555555553ep-3;   //  1.66666666666666019037e-01
constexpr double P2 = -0x1.6c16c16bebd93p-9;  // -2.77777777770155933842e-03
constexpr double P3 = 0x1.1566aaf25de2cp-14;  //  6.61375632143793436117e-05
constexpr double P4 = -0x1.bbd41c5d26bf1p-20; // -1.65339022054652515390e-06
constexpr double P5 = 0x1.6376972bea4dp-25;   //  4.13813679705723846039e-08

// ---------------------------------------------------------------------------
// Exact fused multiply-add in integers.

struct Unpacked {
  u64 m;     // significand with the implicit bit, shifted left once
  int e;     // exponent of the last bit of m; kZeroInfNan for inf and NaN, above it for 0
  int sign;  // 0x800 when negative
};

constexpr int kZeroInfNan = 0x7ff - 0x3ff - 52 - 1;

Unpacked unpack(double x) {
  u64 ix = bits(x);
  int e = static_cast<int>(ix >> 52);
  const int sign = e & 0x800;
  e &= 0x7ff;
  if (e == 0) {
    // Subnormal: scale into the normal range; zero stays marked apart.
    ix = bits(x * 0x1p63);
    e = static_cast<int>((ix >> 52) & 0x7ff);
    e = e != 0 ? e - 63 : 0x800;
  }
  ix &= (u64{1} << 52) - 1;
  ix |= u64{1} << 52;
  ix <<= 1;
  e -= 0x3ff + 52 + 1;
  return {ix, e, sign};
}

// The 128-bit product of two 64-bit integers.
void mul128(u64* hi, u64* lo, u64 x, u64 y) {
  const u64 xlo = static_cast<u32>(x);
  const u64 xhi = x >> 32;
  const u64 ylo = static_cast<u32>(y);
  const u64 yhi = y >> 32;
  const u64 t1 = xlo * ylo;
  const u64 t2 = xlo * yhi + xhi * ylo;
  const u64 t3 = xhi * yhi;
  *lo = t1 + (t2 << 32);
  *hi = t3 + (t2 >> 32) + (t1 > *lo ? 1 : 0);
}

// The NaN fma gives: the first NaN argument made quiet, else (infinity times
// zero, or infinities of opposite signs) the default NaN.
double fma_nan(double x, double y, double z) {
  if (std::isnan(x)) return quiet(x);
  if (std::isnan(y)) return quiet(y);
  if (std::isnan(z)) return quiet(z);
  return invalid_nan();
}

// x y + z rounded twice, as fma gives it where one of the numbers is zero,
// infinite or NaN; its NaN chosen by fma_nan.
double product_plus(double x, double y, double z) {
  const double r = x * y + z;
  return std::isnan(r) ? fma_nan(x, y, z) : r;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAVROSEL_FMA_INSTRUCTION 1
// Only called where the processor has the instruction.
__attribute__((target("fma"))) double fused_instruction(double x, double y, double z) {
  return __builtin_fma(x, y, z);
}
bool detect_fma() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("fma") != 0;
}
// A call from another file's static initialiser made before this one has run
// sees false and takes the software path, which gives the same bits.
const bool kHasFma = detect_fma();
#else
constexpr bool kHasFma = false;
#endif

}  // namespace

// ---------------------------------------------------------------------------

double scalbn(double x, int n) {
  double y = x;
  if (n > 1023) {
    y *= 0x1p1023;
    n -= 1023;
    if (n > 1023) {
      y *= 0x1p1023;
      n -= 1023;
      if (n > 1023) n = 1023;
    }
  } else if (n < -1022) {
    // Stop above the subnormal range first (2^-1022 * 2^53), so that the last
    // multiplication is the only one that rounds.
    y *= 0x1p-1022 * 0x1p53;
    n += 1022 - 53;
    if (n < -1022) {
      y *= 0x1p-1022 * 0x1p53;
      n += 1022 - 53;
      if (n < -1022) n = -1022;
    }
  }
  return y * from_bits(static_cast<u64>(0x3ff + n) << 52);
}

int rem_pio2(double x, double y[2]) {
  constexpr double toint = 1.5 / std::numeric_limits<double>::epsilon();
  constexpr double invpio2 = 0x1.45f306dc9c883p-1;    // 6.36619772367581382433e-01
  constexpr double pio2_1 = 0x1.921fb544p+0;          // 1.57079632673412561417e+00
  constexpr double pio2_1t = 0x1.0b4611a626331p-34;   // 6.07710050650619224932e-11
  constexpr double pio2_2 = 0x1.0b4611a6p-34;         // 6.07710050630396597660e-11
  constexpr double pio2_2t = 0x1.3198a2e037073p-69;   // 2.02226624879595063154e-21
  constexpr double pio2_3 = 0x1.3198a2ep-69;          // 2.02226624871116645580e-21
  constexpr double pio2_3t = 0x1.b839a252049c1p-104;  // 8.47842766036889956997e-32

  const u64 ux = bits(x);
  const bool negative = (ux >> 63) != 0;
  const u32 ix = static_cast<u32>(ux >> 32) & 0x7fffffff;

  // Small multiples: one subtraction of k pi/2 in two parts, good to 85 bits,
  // except where x is close to a multiple and cancellation calls for more.
  const auto near_multiple = [&](int k) {
    const double kk = static_cast<double>(k);
    if (!negative) {
      const double z = x - kk * pio2_1;
      y[0] = z - kk * pio2_1t;
      y[1] = (z - y[0]) - kk * pio2_1t;
      return k;
    }
    const double z = x + kk * pio2_1;
    y[0] = z + kk * pio2_1t;
    y[1] = (z - y[0]) + kk * pio2_1t;
    return -k;
  };

  bool medium = false;
  if (ix <= 0x400f6a7a) {  // |x| ~<= 5pi/4
    if ((ix & 0xfffff) == 0x921fb) {
      medium = true;  // |x| ~= pi/2 or 2pi/2
    } else if (ix <= 0x4002d97c) {  // |x| ~<= 3pi/4
      return near_multiple(1);
    } else {
      return near_multiple(2);
    }
  } else if (ix <= 0x401c463b) {  // |x| ~<= 9pi/4
    if (ix <= 0x4015fdbc) {        // |x| ~<= 7pi/4
      if (ix == 0x4012d97c) {
        medium = true;  // |x| ~= 3pi/2
      } else {
        return near_multiple(3);
      }
    } else if (ix == 0x401921fb) {
      medium = true;  // |x| ~= 4pi/2
    } else {
      return near_multiple(4);
    }
  } else if (ix < 0x413921fb) {  // |x| ~< 2^20 pi/2
    medium = true;
  }

  if (medium) {
    // n = rint(x / (pi/2)), then x - n pi/2 with pi/2 in pieces of 33 bits:
    // two pieces give 85 bits, a third 118 and a fourth 151, taken when the
    // remainder has lost more than 16 and then more than 49 leading bits.
    double fn = (x * invpio2 + toint) - toint;
    int n = static_cast<std::int32_t>(fn);
    double r = x - fn * pio2_1;
    double w = fn * pio2_1t;
    // Only reachable with directed rounding, kept so the steps match.
    if (r - w < -pio4) {
      n--;
      fn--;
      r = x - fn * pio2_1;
      w = fn * pio2_1t;
    } else if (r - w > pio4) {
      n++;
      fn++;
      r = x - fn * pio2_1;
      w = fn * pio2_1t;
    }
    y[0] = r - w;
    const int ex = static_cast<int>(ix >> 20);
    int ey = static_cast<int>((bits(y[0]) >> 52) & 0x7ff);
    if (ex - ey > 16) {
      double t = r;
      w = fn * pio2_2;
      r = t - w;
      w = fn * pio2_2t - ((t - r) - w);
      y[0] = r - w;
      ey = static_cast<int>((bits(y[0]) >> 52) & 0x7ff);
      if (ex - ey > 49) {
        t = r;
        w = fn * pio2_3;
        r = t - w;
        w = fn * pio2_3t - ((t - r) - w);
        y[0] = r - w;
      }
    }
    y[1] = (r - y[0]) - w;
    return n;
  }

  if (ix >= 0x7ff00000) {  // infinity or NaN
    y[0] = y[1] = invalid_at(x);
    return 0;
  }

  // |x| = z 2^e0 with z in [2^23, 2^24); split z into 24-bit pieces.
  double z = from_bits((ux & (~u64{0} >> 12)) | (static_cast<u64>(0x3ff + 23) << 52));
  double tx[3];
  int i = 0;
  for (; i < 2; i++) {
    tx[i] = static_cast<double>(static_cast<std::int32_t>(z));
    z = (z - tx[i]) * 0x1p24;
  }
  tx[i] = z;
  while (tx[i] == 0.0) i--;  // the first piece is never zero
  double ty[2];
  const int n = rem_pio2_large(tx, ty, static_cast<int>(ix >> 20) - (0x3ff + 23), i + 1);
  if (negative) {
    y[0] = -ty[0];
    y[1] = -ty[1];
    return -n;
  }
  y[0] = ty[0];
  y[1] = ty[1];
  return n;
}

// ---------------------------------------------------------------------------

double exp(double x) {
  constexpr double ln2hi = 0x1.62e42feep-1;        // 6.93147180369123816490e-01
  constexpr double ln2lo = 0x1.a39ef35793c76p-33;  // 1.90821492927058770002e-10
  constexpr double invln2 = 0x1.71547652b82fep+0;  // 1.44269504088896338700e+00

  const u32 hi_word = high_word(x);
  const bool negative = (hi_word >> 31) != 0;
  const u32 hx = hi_word & 0x7fffffff;

  if (hx >= 0x4086232b) {  // |x| >= 708.39...
    if (std::isnan(x)) return x;
    if (x > 709.782712893383973096) return x * 0x1p1023;  // overflow
    if (x < -745.13321910194110842) return 0.0;           // underflow
  }

  // x = k ln2 + r with |r| <= ln2/2, r held as hi - lo.
  int k;
  double hi;
  double lo;
  if (hx > 0x3fd62e42) {    // |x| > ln2/2
    if (hx >= 0x3ff0a2b2) {  // |x| >= 1.5 ln2
      k = static_cast<int>(invln2 * x + (negative ? -0.5 : 0.5));
    } else {
      k = negative ? -1 : 1;
    }
    const double kd = static_cast<double>(k);
    hi = x - kd * ln2hi;  // exact: ln2hi has trailing zeros
    lo = kd * ln2lo;
    x = hi - lo;
  } else if (hx > 0x3e300000) {  // |x| > 2^-28
    k = 0;
    hi = x;
    lo = 0.0;
  } else {
    return 1.0 + x;
  }

  // e^r = 1 + r + r c / (2 - c) with c from a polynomial in r^2.
  const double xx = x * x;
  const double c = x - xx * (P1 + xx * (P2 + xx * (P3 + xx * (P4 + xx * P5))));
  const double y = 1.0 + ((((x * c) / (2.0 - c)) - lo) + hi);
  if (k == 0) return y;
  return scalbn(y, k);
}

double tan(double x) {
  const u32 ix = high_word(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) {  // |x| ~< pi/4
    if (ix < 0x3e400000) return x;  // |x| < 2^-27
    return kernel_tan(x, 0.0, false);
  }
  if (ix >= 0x7ff00000) return invalid_at(x);  // infinity or NaN
  double y[2];
  const int n = rem_pio2(x, y);
  return kernel_tan(y[0], y[1], (n & 1) != 0);
}

double sin(double x) {
  const u32 ix = high_word(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) {            // |x| ~< pi/4
    if (ix < 0x3e500000) return x;  // |x| < 2^-26
    return kernel_sin(x, 0.0, false);
  }
  if (ix >= 0x7ff00000) return invalid_at(x);
  double y[2];
  const int n = rem_pio2(x, y);
  switch (n & 3) {
    case 0: return kernel_sin(y[0], y[1], true);
    case 1: return kernel_cos(y[0], y[1]);
    case 2: return -kernel_sin(y[0], y[1], true);
    default: return -kernel_cos(y[0], y[1]);
  }
}

double cos(double x) {
  const u32 ix = high_word(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) {              // |x| ~< pi/4
    if (ix < 0x3e46a09e) return 1.0;  // |x| < 2^-27 sqrt(2)
    return kernel_cos(x, 0.0);
  }
  if (ix >= 0x7ff00000) return invalid_at(x);
  double y[2];
  const int n = rem_pio2(x, y);
  switch (n & 3) {
    case 0: return kernel_cos(y[0], y[1]);
    case 1: return -kernel_sin(y[0], y[1], true);
    case 2: return -kernel_cos(y[0], y[1]);
    default: return kernel_sin(y[0], y[1], true);
  }
}

double acos(double x) {
  const u32 hx = high_word(x);
  const u32 ix = hx & 0x7fffffff;
  if (ix >= 0x3ff00000) {  // |x| >= 1 or NaN
    if (((ix - 0x3ff00000) | low_word(x)) == 0) {
      if ((hx >> 31) != 0) return 2.0 * pio2_hi + tiny_bump;  // acos(-1) = pi
      return 0.0;
    }
    return invalid_at(x);
  }
  if (ix < 0x3fe00000) {  // |x| < 0.5
    if (ix <= 0x3c600000) return pio2_hi + tiny_bump;  // |x| <= 2^-57
    return pio2_hi - (x - (pio2_lo - x * asin_ratio(x * x)));
  }
  if ((hx >> 31) != 0) {  // x in (-1, -0.5]: acos(x) = pi - 2 asin(sqrt((1+x)/2))
    const double z = (1.0 + x) * 0.5;
    const double s = std::sqrt(z);
    const double w = asin_ratio(z) * s - pio2_lo;
    return 2.0 * (pio2_hi - (s + w));
  }
  // x in [0.5, 1): acos(x) = 2 asin(sqrt((1-x)/2)), the root split as df + c.
  const double z = (1.0 - x) * 0.5;
  const double s = std::sqrt(z);
  const double df = clear_low_word(s);
  const double c = (z - df * df) / (s + df);
  const double w = asin_ratio(z) * s + c;
  return 2.0 * (df + w);
}

double asin(double x) {
  const u32 hx = high_word(x);
  const u32 ix = hx & 0x7fffffff;
  if (ix >= 0x3ff00000) {  // |x| >= 1 or NaN
    if (((ix - 0x3ff00000) | low_word(x)) == 0) return x * pio2_hi + tiny_bump;
    return invalid_at(x);
  }
  if (ix < 0x3fe00000) {  // |x| < 0.5
    if (ix < 0x3e500000 && ix >= 0x00100000) return x;
    return x + x * asin_ratio(x * x);
  }
  // |x| in [0.5, 1): asin(x) = pi/2 - 2 asin(sqrt((1-|x|)/2)).
  const double z = (1.0 - std::fabs(x)) * 0.5;
  const double s = std::sqrt(z);
  const double r = asin_ratio(z);
  double t;
  if (ix >= 0x3fef3333) {  // |x| > 0.975
    t = pio2_hi - (2.0 * (s + s * r) - pio2_lo);
  } else {
    const double f = clear_low_word(s);
    const double c = (z - f * f) / (s + f);  // f + c = sqrt(z)
    t = 0.5 * pio2_hi - (((2.0 * s) * r - (pio2_lo - 2.0 * c)) - (0.5 * pio2_hi - 2.0 * f));
  }
  return (hx >> 31) != 0 ? -t : t;
}

double atan(double x) {
  // atan of the breakpoints 0.5, 1, 1.5 and infinity, each as head and tail.
  static constexpr double atanhi[] = {
      0x1.dac670561bb4fp-2,  // 4.63647609000806093515e-01
      0x1.921fb54442d18p-1,  // 7.85398163397448278999e-01
      0x1.f730bd281f69bp-1,  // 9.82793723247329054082e-01
      0x1.921fb54442d18p+0,  // 1.57079632679489655800e+00
  };
  static constexpr double atanlo[] = {
      0x1.a2b7f222f65e2p-56,  // 2.26987774529616870924e-17
      0x1.1a62633145c07p-55,  // 3.06161699786838301793e-17
      0x1.007887af0cbbdp-56,  // 1.39033110312309984516e-17
      0x1.1a62633145c07p-54,  // 6.12323399573676603587e-17
  };
  static constexpr double aT[] = {
      0x1.555555555550dp-2,   //  3.33333333333329318027e-01
      -0x1.999999998ebc4p-3,  // -1.99999999998764832476e-01
      0x1.24924920083ffp-3,   //  1.42857142725034663711e-01
      -0x1.c71c6fe231671p-4,  // -1.11111104054623557880e-01
      0x1.745cdc54c206ep-4,   //  9.09088713343650656196e-02
      -0x1.3b0f2af749a6dp-4,  // -7.69187620504482999495e-02
      0x1.10d66a0d03d51p-4,   //  6.66107313738753120669e-02
      -0x1.dde2d52defd9ap-5,  // -5.83357013379057348645e-02
      0x1.97b4b24760debp-5,   //  4.97687799461593236017e-02
      -0x1.2b4442c6a6c2fp-5,  // -3.65315727442169155270e-02
      0x1.0ad3ae322da11p-6,   //  1.62858201153657823623e-02
  };

  u32 ix = high_word(x);
  const bool negative = (ix >> 31) != 0;
  ix &= 0x7fffffff;
  if (ix >= 0x44100000) {  // |x| >= 2^66
    if (std::isnan(x)) return x;
    const double z = atanhi[3] + tiny_bump;
    return negative ? -z : z;
  }
  int id;
  if (ix < 0x3fdc0000) {              // |x| < 0.4375
    if (ix < 0x3e400000) return x;  // |x| < 2^-27
    id = -1;
  } else {
    x = std::fabs(x);
    if (ix < 0x3ff30000) {    // |x| < 1.1875
      if (ix < 0x3fe60000) {  // 7/16 <= |x| < 11/16
        id = 0;
        x = (2.0 * x - 1.0) / (2.0 + x);
      } else {  // 11/16 <= |x| < 19/16
        id = 1;
        x = (x - 1.0) / (x + 1.0);
      }
    } else if (ix < 0x40038000) {  // |x| < 2.4375
      id = 2;
      x = (x - 1.5) / (1.0 + 1.5 * x);
    } else {  // 2.4375 <= |x| < 2^66
      id = 3;
      x = -1.0 / x;
    }
  }
  const double z = x * x;
  const double w = z * z;
  // The series in odd and even powers apart.
  const double s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
  const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
  if (id < 0) return x - x * (s1 + s2);
  const double r = atanhi[id] - (((x * (s1 + s2)) - atanlo[id]) - x);
  return negative ? -r : r;
}

double atan2(double y, double x) {
  constexpr double pi = 0x1.921fb54442d18p+1;     // 3.1415926535897931160e+00
  constexpr double pi_lo = 0x1.1a62633145c07p-53; // 1.2246467991473531772e-16

  if (std::isnan(x) || std::isnan(y)) return quiet_nan_of(x, y);
  u32 ix = high_word(x);
  const u32 lx = low_word(x);
  u32 iy = high_word(y);
  const u32 ly = low_word(y);
  if (((ix - 0x3ff00000) | lx) == 0) return atan(y);  // x = 1
  // Bit 0: y negative; bit 1: x negative.
  const u32 m = ((iy >> 31) & 1) | ((ix >> 30) & 2);
  ix &= 0x7fffffff;
  iy &= 0x7fffffff;

  if ((iy | ly) == 0) {  // y = +-0
    switch (m) {
      case 0:
      case 1: return y;
      case 2: return pi;
      default: return -pi;
    }
  }
  if ((ix | lx) == 0) return (m & 1) != 0 ? -pi / 2 : pi / 2;  // x = +-0
  if (ix == 0x7ff00000) {  // x infinite
    if (iy == 0x7ff00000) {
      switch (m) {
        case 0: return pi / 4;
        case 1: return -pi / 4;
        case 2: return 3 * pi / 4;
        default: return -3 * pi / 4;
      }
    }
    switch (m) {
      case 0: return 0.0;
      case 1: return -0.0;
      case 2: return pi;
      default: return -pi;
    }
  }
  // |y/x| > 2^64, or y infinite.
  if (ix + (64u << 20) < iy || iy == 0x7ff00000) return (m & 1) != 0 ? -pi / 2 : pi / 2;

  double z;
  if ((m & 2) != 0 && iy + (64u << 20) < ix) {
    z = 0.0;  // |y/x| < 2^-64 with x negative: the result is +-pi
  } else {
    z = atan(std::fabs(y / x));
  }
  switch (m) {
    case 0: return z;
    case 1: return -z;
    case 2: return pi - (z - pi_lo);
    default: return (z - pi_lo) - pi;
  }
}

// ---------------------------------------------------------------------------
// The power function: x^y = exp(y log(x)), with log(x) carried as a double and
// a tail of about 15 more bits, and exp of a product carried the same way. The
// tables (maths_tables.hpp) hold 1/c and log(c) for 128 subintervals of the
// logarithm's reduced range and 2^(j/128) for the exponential.

namespace {

namespace tab = tables;

constexpr u64 kSignBias = u64{0x800} << 7;  // added to the exponential's k: a negative result

u32 top12(double x) { return static_cast<u32>(bits(x) >> 52); }

double signed_inf(bool negative) {
  return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

// log(x) as hi + *tail, tail about 15 bits beyond hi. ix is the bit pattern of
// a positive x, a subnormal x given scaled by 2^52 with its exponent taken 52
// lower (so that it spills into the sign bit).
double pow_log(u64 ix, double* tail) {
  constexpr u64 off = 0x3fe6955500000000ULL;
  // x = 2^k z with z in [off, 2 off) exactly; i picks z's subinterval.
  const u64 tmp = ix - off;
  const int i = static_cast<int>((tmp >> (52 - 7)) % 128);
  const int k = static_cast<int>(static_cast<std::int64_t>(tmp) >> 52);
  const u64 iz = ix - (tmp & (u64{0xfff} << 52));
  const double z = from_bits(iz);
  const double kd = static_cast<double>(k);

  // log(x) = k ln2 + log(c) + log1p(z/c - 1).
  const double invc = tab::log_tab[i].invc;
  const double logc = tab::log_tab[i].logc;
  const double logctail = tab::log_tab[i].logctail;

  // r = z/c - 1 is exact; z split so that rhi, rlo and rhi^2 are exact.
  const double zhi = from_bits((iz + (u64{1} << 31)) & (~u64{0} << 32));
  const double zlo = z - zhi;
  const double rhi = zhi * invc - 1.0;
  const double rlo = zlo * invc;
  const double r = rhi + rlo;

  // k ln2 + log(c) + r.
  const double t1 = kd * tab::log_ln2hi + logc;
  const double t2 = t1 + r;
  const double lo1 = kd * tab::log_ln2lo + logctail;
  const double lo2 = (t1 - t2) + r;

  // k ln2 + log(c) + r + A0 r^2, with A0 = -1/2.
  const double* A = tab::log_poly;
  const double ar = A[0] * r;
  const double ar2 = r * ar;
  const double ar3 = r * ar2;
  const double arhi = A[0] * rhi;
  const double arhi2 = rhi * arhi;
  const double hi = t2 + arhi2;
  const double lo3 = rlo * (ar + arhi);
  const double lo4 = (t2 - hi) + arhi2;
  // log1p(r) - r - A0 r^2.
  const double p = ar3 * ((A[1] + r * A[2]) + ar2 * ((A[3] + r * A[4]) + ar2 * (A[5] + r * A[6])));
  const double lo = (((lo1 + lo2) + lo3) + lo4) + p;
  const double y = hi + lo;
  *tail = (hi - y) + lo;
  return y;
}

// scale (1 + tmp) where scale's exponent may have left the range: sbits is
// its bit pattern with the exponent over- or underflowed, ki's sign says which.
double pow_exp_edge(double tmp, u64 sbits, u64 ki) {
  if ((ki & 0x80000000) == 0) {
    // k > 0: the exponent overflowed by at most 460.
    sbits -= u64{1009} << 52;
    const double scale = from_bits(sbits);
    return 0x1p1009 * (scale + scale * tmp);
  }
  // k < 0: scale up into the normal range, and round only once below it.
  sbits += u64{1022} << 52;
  const double scale = from_bits(sbits);  // signed
  double y = scale + scale * tmp;
  if (std::fabs(y) < 1.0) {
    // Round y to the precision it keeps in the subnormal range before
    // scaling, so that the scaling does not round a second time.
    const double one = y < 0.0 ? -1.0 : 1.0;
    double lo = (scale - y) + scale * tmp;
    const double hi = one + y;
    lo = ((one - hi) + y) + lo;
    y = (hi + lo) - one;
    if (y == 0) y = from_bits(sbits & 0x8000000000000000ULL);  // the sign of a zero
  }
  return 0x1p-1022 * y;
}

// exp(x + xtail), negated when sign_bias is kSignBias; |xtail| < 2^-15 and
// |xtail| <= |x|.
double pow_exp(double x, double xtail, u64 sign_bias) {
  u32 abstop = top12(x) & 0x7ff;
  if (abstop - top12(0x1p-54) >= top12(512.0) - top12(0x1p-54)) {
    if (abstop - top12(0x1p-54) >= 0x80000000) {
      // |x| < 2^-54: the result rounds to +-1.
      const double one = 1.0 + x;
      return sign_bias != 0 ? -one : one;
    }
    if (abstop >= top12(1024.0)) {
      if ((bits(x) >> 63) != 0) return sign_bias != 0 ? -0.0 : 0.0;  // underflow
      return signed_inf(sign_bias != 0);                               // overflow
    }
    abstop = 0;  // |x| in [512, 1024): the scale may leave the range
  }

  // x = k ln2/128 + r with |r| <= ln2/256; exp(x) = 2^(k/128) exp(r).
  const double z = tab::exp_invln2N * x;
  double kd = z + tab::exp_shift;  // rounds z to an integer held in the low bits
  const u64 ki = bits(kd);
  kd -= tab::exp_shift;
  double r = (x + kd * tab::exp_negln2hiN) + kd * tab::exp_negln2loN;
  r += xtail;
  // 2^(k/128) = scale (1 + tail).
  const u64 idx = 2 * (ki % 128);
  const u64 top = (ki + sign_bias) << (52 - 7);
  const double tail = from_bits(tab::exp_tab[idx]);
  const u64 sbits = tab::exp_tab[idx + 1] + top;  // a valid scale only for -1023*128 < k < 1024*128
  // exp(x) = scale + scale (tail + exp(r) - 1).
  const double* C = tab::exp_poly;
  const double r2 = r * r;
  const double tmp = ((tail + r) + r2 * (C[0] + r * C[1])) + (r2 * r2) * (C[2] + r * C[3]);
  if (abstop == 0) return pow_exp_edge(tmp, sbits, ki);
  const double scale = from_bits(sbits);
  return scale + scale * tmp;
}

// For the bit pattern of a non-zero finite y: 0 when not an integer, 1 when an
// odd integer, 2 when an even one.
int integer_kind(u64 iy) {
  const int e = static_cast<int>((iy >> 52) & 0x7ff);
  if (e < 0x3ff) return 0;
  if (e > 0x3ff + 52) return 2;
  if ((iy & ((u64{1} << (0x3ff + 52 - e)) - 1)) != 0) return 0;
  if ((iy & (u64{1} << (0x3ff + 52 - e))) != 0) return 1;
  return 2;
}

// Zero, infinite or NaN, from the bit pattern.
bool zero_inf_nan(u64 i) { return 2 * i - 1 >= 2 * bits(std::numeric_limits<double>::infinity()) - 1; }

}  // namespace

double pow(double x, double y) {
  u64 sign_bias = 0;
  u64 ix = bits(x);
  const u64 iy = bits(y);
  u32 topx = top12(x);
  const u32 topy = top12(y);
  constexpr u64 inf_bits2 = 2 * 0x7ff0000000000000ULL;
  constexpr u64 one_bits = 0x3ff0000000000000ULL;

  // x negative, zero, subnormal, infinite or NaN; or |y| below 2^-65, at least
  // 2^63, or NaN.
  if (topx - 0x001 >= 0x7ff - 0x001 || (topy & 0x7ff) - 0x3be >= 0x43e - 0x3be) {
    if (zero_inf_nan(iy)) {
      if (2 * iy == 0) return 1.0;         // x^0 = 1, even for NaN x
      if (ix == one_bits) return 1.0;      // 1^y = 1, even for NaN y
      if (2 * ix > inf_bits2 || 2 * iy > inf_bits2) return quiet_nan_of(x, y);
      if (2 * ix == 2 * one_bits) return 1.0;  // (-1)^+-inf
      if ((2 * ix < 2 * one_bits) == ((iy >> 63) == 0)) return 0.0;  // |x| < 1, y = inf or |x| > 1, y = -inf
      return y * y;  // +inf
    }
    if (zero_inf_nan(ix)) {
      if (2 * ix > inf_bits2) return quiet_nan_of(x, y);
      double x2 = x * x;
      if ((ix >> 63) != 0 && integer_kind(iy) == 1) x2 = -x2;
      return (iy >> 63) != 0 ? 1.0 / x2 : x2;
    }
    // x and y non-zero and finite.
    if ((ix >> 63) != 0) {
      const int yint = integer_kind(iy);
      if (yint == 0) return invalid_nan();  // a negative number to a non-integer power
      if (yint == 1) sign_bias = kSignBias;
      ix &= 0x7fffffffffffffffULL;
      topx &= 0x7ff;
    }
    if ((topy & 0x7ff) - 0x3be >= 0x43e - 0x3be) {
      // y is not odd here, so the sign is +.
      if (ix == one_bits) return 1.0;
      if ((topy & 0x7ff) < 0x3be) return ix > one_bits ? 1.0 + y : 1.0 - y;  // |y| < 2^-65
      return (ix > one_bits) == (topy < 0x800) ? signed_inf(false) : 0.0;  // |y| >= 2^63
    }
    if (topx == 0) {
      // Subnormal x: normalise, letting the exponent go below zero.
      ix = bits(x * 0x1p52);
      ix &= 0x7fffffffffffffffULL;
      ix -= u64{52} << 52;
    }
  }

  double lo;
  const double hi = pow_log(ix, &lo);
  // y log(x) = ehi + elo, the product split so that yhi lhi is exact.
  const double yhi = from_bits(iy & (~u64{0} << 27));
  const double ylo = y - yhi;
  const double lhi = from_bits(bits(hi) & (~u64{0} << 27));
  const double llo = (hi - lhi) + lo;
  const double ehi = yhi * lhi;
  const double elo = ylo * lhi + y * llo;
  return pow_exp(ehi, elo, sign_bias);
}

double cbrt(double x) {
  // Exponent biases for the first guess, (1023 - 1023/3 - 0.03306235651) 2^20
  // and the same less 54/3 for inputs scaled by 2^54.
  constexpr u32 B1 = 715094163;
  constexpr u32 B2 = 696219795;
  // |1/cbrt(x) - p(x)| < 2^-23.5
  constexpr double Q0 = 0x1.e03e60f61e692p+0;   //  1.87595182427177009643
  constexpr double Q1 = -0x1.e28e092f02420p+0;  // -1.88497979543377169875
  constexpr double Q2 = 0x1.9f1604a49d6c2p+0;   //  1.621429720105354466140
  constexpr double Q3 = -0x1.844cbbee751d9p-1;  // -0.758397934778766047437
  constexpr double Q4 = 0x1.2b000d4e4edd7p-3;   //  0.145996192886612446982

  u64 ux = bits(x);
  u32 hx = static_cast<u32>(ux >> 32) & 0x7fffffff;
  if (hx >= 0x7ff00000) return x + x;  // NaN, infinity

  // A guess good to 5 bits from the exponent divided by three.
  if (hx < 0x00100000) {  // zero or subnormal
    ux = bits(x * 0x1p54);
    hx = static_cast<u32>(ux >> 32) & 0x7fffffff;
    if (hx == 0) return x;
    hx = hx / 3 + B2;
  } else {
    hx = hx / 3 + B1;
  }
  ux &= u64{1} << 63;
  ux |= static_cast<u64>(hx) << 32;
  double t = from_bits(ux);

  // To 23 bits with a polynomial in r = t^3 / x.
  double r = (t * t) * (t / x);
  t = t * ((Q0 + r * (Q1 + r * Q2)) + ((r * r) * r) * (Q3 + r * Q4));

  // Round t to 22 bits away from zero so that t*t is exact.
  t = from_bits((bits(t) + 0x80000000) & 0xffffffffc0000000ULL);

  // One Newton step to 53 bits.
  const double s = t * t;  // exact
  r = x / s;
  const double w = t + t;  // exact
  r = (r - t) / (w + r);   // r - t is exact
  return t + t * r;
}

double log(double x) {
  std::int32_t hx = static_cast<std::int32_t>(high_word(x));
  const u32 lx = low_word(x);
  int k = 0;
  if (hx < 0x00100000) {  // x < 2^-1022, negative or NaN with the sign bit
    if (((hx & 0x7fffffff) | static_cast<std::int32_t>(lx)) == 0) return -0x1p54 / 0.0;  // log(+-0) = -inf
    if (hx < 0) return invalid_at(x);  // log(negative) = NaN
    // Subnormal: scale up.
    k -= 54;
    x *= 0x1p54;
    hx = static_cast<std::int32_t>(high_word(x));
  }
  if (hx >= 0x7ff00000) return x + x;
  if (hx == 0x3ff00000 && lx == 0) return 0.0;

  // x = 2^k (1 + f) with 1 + f in [sqrt(2)/2, sqrt(2)).
  k += (hx >> 20) - 1023;
  hx &= 0x000fffff;
  std::int32_t i = (hx + 0x95f64) & 0x100000;
  x = with_high_word(x, static_cast<u32>(hx | (i ^ 0x3ff00000)));  // x or x/2
  k += i >> 20;
  const double f = x - 1.0;
  const double dk = static_cast<double>(k);
  if ((0x000fffff & (2 + hx)) < 3) {  // -2^-20 <= f < 2^-20
    if (f == 0.0) {
      if (k == 0) return 0.0;
      return dk * ln2_hi + dk * ln2_lo;
    }
    const double R = (f * f) * (0.5 - 0.33333333333333333 * f);
    if (k == 0) return f - R;
    return dk * ln2_hi - ((R - dk * ln2_lo) - f);
  }
  const double s = f / (2.0 + f);
  const double R = log_series(s);
  // The form with the half square f^2/2 is the more accurate one; it is only
  // needed where the significand of x is in [1.38, 1.42) (f near 0.4 or -0.3).
  i = (hx - 0x6147a) | (0x6b851 - hx);
  if (i > 0) {
    const double hfsq = (0.5 * f) * f;
    if (k == 0) return f - (hfsq - s * (hfsq + R));
    return dk * ln2_hi - ((hfsq - (s * (hfsq + R) + dk * ln2_lo)) - f);
  }
  if (k == 0) return f - s * (f - R);
  return dk * ln2_hi - ((s * (f - R) - dk * ln2_lo) - f);
}

double log1p(double x) {
  u64 ux = bits(x);
  const u32 hx = static_cast<u32>(ux >> 32);
  int k = 1;
  double c = 0.0;
  double f = 0.0;
  if (hx < 0x3fda827a || (hx >> 31) != 0) {  // 1 + x < sqrt(2)+
    if (hx >= 0xbff00000) {                  // x <= -1
      if (x == -1.0) return x / 0.0;         // -inf
      return invalid_at(x);                  // NaN
    }
    if ((hx << 1) < (0x3ca00000u << 1)) return x;  // |x| < 2^-53
    if (hx <= 0xbfd2bec4) {  // sqrt(2)/2- <= 1 + x < sqrt(2)+: no reduction
      k = 0;
      c = 0.0;
      f = x;
    }
  } else if (hx >= 0x7ff00000) {
    return x;
  }
  if (k != 0) {
    double u = 1.0 + x;
    ux = bits(u);
    u32 hu = static_cast<u32>(ux >> 32);
    hu += 0x3ff00000 - 0x3fe6a09e;
    k = static_cast<int>(hu >> 20) - 0x3ff;
    // What rounding 1 + x lost, as a relative correction.
    if (k < 54) {
      c = k >= 2 ? 1.0 - (u - x) : x - (u - 1.0);
      c /= u;
    } else {
      c = 0.0;
    }
    // 1 + f in [sqrt(2)/2, sqrt(2)).
    hu = (hu & 0x000fffff) + 0x3fe6a09e;
    u = from_bits((static_cast<u64>(hu) << 32) | (ux & 0xffffffff));
    f = u - 1.0;
  }
  const double hfsq = (0.5 * f) * f;
  const double s = f / (2.0 + f);
  const double R = log_series(s);
  const double dk = static_cast<double>(k);
  return ((((s * (hfsq + R)) + (dk * ln2_lo + c)) - hfsq) + f) + dk * ln2_hi;
}

double hypot(double x, double y) {
  // Splits a double into two halves whose products are exact.
  constexpr double split = 0x1p27 + 1;
  const auto square = [](double v, double* hi, double* lo) {
    const double vc = v * split;
    const double vh = (v - vc) + vc;
    const double vl = v - vh;
    *hi = v * v;
    *lo = (((vh * vh) - *hi) + (2.0 * vh) * vl) + vl * vl;
  };

  u64 ux = bits(x) & (~u64{0} >> 1);
  u64 uy = bits(y) & (~u64{0} >> 1);
  if (ux < uy) {
    const u64 t = ux;
    ux = uy;
    uy = t;
  }
  const int ex = static_cast<int>(ux >> 52);
  const int ey = static_cast<int>(uy >> 52);
  x = from_bits(ux);
  y = from_bits(uy);
  if (ey == 0x7ff) return y;  // hypot(inf, NaN) is inf
  if (ex == 0x7ff || uy == 0) return x;
  if (ex - ey > 64) return x + y;  // y*y/x/2 is below half an ulp of x

  // Scale so the squares neither overflow nor lose bits to underflow.
  double z = 1.0;
  if (ex > 0x3ff + 510) {
    z = 0x1p700;
    x *= 0x1p-700;
    y *= 0x1p-700;
  } else if (ey < 0x3ff - 450) {
    z = 0x1p-700;
    x *= 0x1p700;
    y *= 0x1p700;
  }
  double hx;
  double lx;
  double hy;
  double ly;
  square(x, &hx, &lx);
  square(y, &hy, &ly);
  return z * std::sqrt(((ly + lx) + hy) + hx);
}

double fma_software(double x, double y, double z) {
  const Unpacked nx = unpack(x);
  const Unpacked ny = unpack(y);
  const Unpacked nz = unpack(z);

  // x or y zero, infinite or NaN: x y + z is exact but for its last rounding.
  if (nx.e >= kZeroInfNan || ny.e >= kZeroInfNan) return product_plus(x, y, z);
  if (nz.e >= kZeroInfNan) {
    // z = 0: the product rounded, then z added. A product that underflows to
    // -0 so gives +0 with z = +0, where the exact sum would round to -0.
    if (nz.e > kZeroInfNan) return product_plus(x, y, z);
    return std::isnan(z) ? quiet(z) : z;  // z infinite or NaN
  }

  // r = x y exactly, in 128 bits.
  u64 rhi;
  u64 rlo;
  mul128(&rhi, &rlo, nx.m, ny.m);
  // Either the top 20 or 21 bits of rhi and the last 2 bits of rlo are 0.

  // Align: z shifted left by kz, r right by kr, kz + kr = d; e is the exponent
  // of the sum's last bit (bits that fall off are kept as a sticky bit).
  int e = nx.e + ny.e;
  int d = nz.e - e;
  u64 zhi;
  u64 zlo;
  if (d > 0) {
    if (d < 64) {
      zlo = nz.m << d;
      zhi = nz.m >> (64 - d);
    } else {
      zlo = 0;
      zhi = nz.m;
      e = nz.e - 64;
      d -= 64;
      if (d == 0) {
      } else if (d < 64) {
        rlo = (rhi << (64 - d)) | (rlo >> d) | ((rlo << (64 - d)) != 0 ? 1 : 0);
        rhi = rhi >> d;
      } else {
        rlo = 1;
        rhi = 0;
      }
    }
  } else {
    zhi = 0;
    d = -d;
    if (d == 0) {
      zlo = nz.m;
    } else if (d < 64) {
      zlo = (nz.m >> d) | ((nz.m << (64 - d)) != 0 ? 1 : 0);
    } else {
      zlo = 1;
    }
  }

  // Add or subtract.
  int sign = nx.sign ^ ny.sign;
  const bool samesign = (sign ^ nz.sign) == 0;
  bool nonzero = true;
  if (samesign) {
    rlo += zlo;
    rhi += zhi + (rlo < zlo ? 1 : 0);
  } else {
    const u64 t = rlo;
    rlo -= zlo;
    rhi = rhi - zhi - (t < rlo ? 1 : 0);
    if ((rhi >> 63) != 0) {
      rlo = u64{0} - rlo;
      rhi = u64{0} - rhi - (rlo != 0 ? 1 : 0);
      sign = sign != 0 ? 0 : 1;
    }
    nonzero = rhi != 0;
  }

  // rhi becomes the top 63 bits of the result, its last bit sticky.
  if (nonzero) {
    e += 64;
    d = std::countl_zero(rhi) - 1;  // d > 0: rhi is below 2^56 here
    rhi = (rhi << d) | (rlo >> (64 - d)) | ((rlo << d) != 0 ? 1 : 0);
  } else if (rlo != 0) {
    d = std::countl_zero(rlo) - 1;
    if (d < 0) {
      rhi = (rlo >> 1) | (rlo & 1);
    } else {
      rhi = rlo << d;
    }
  } else {
    return x * y + z;  // exactly +-0 (x, y and z finite and not zero)
  }
  e -= d;

  // To double: |r| in [2^62, 2^63].
  std::int64_t i = static_cast<std::int64_t>(rhi);
  if (sign != 0) i = -i;
  double r = static_cast<double>(i);

  if (e < -1022 - 62) {
    // Subnormal before rounding: arrange for a single rounding.
    if (e == -1022 - 63) {
      const double c = sign != 0 ? -0x1p63 : 0x1p63;
      if (r == c) {
        // Rounds up to the smallest normal number.
        return sign != 0 ? -std::numeric_limits<double>::min() : std::numeric_limits<double>::min();
      }
      // One bit is lost in the scaling: add another top bit so that the
      // conversion is the only rounding when the result is inexact.
      if ((rhi << 53) != 0) {
        i = static_cast<std::int64_t>((rhi >> 1) | (rhi & 1) | (u64{1} << 62));
        if (sign != 0) i = -i;
        r = static_cast<double>(i);
        r = 2 * r - c;  // remove the added top bit
      }
    } else {
      // Round once, at the bit that survives the scaling.
      d = 10;
      i = static_cast<std::int64_t>(((rhi >> d) | ((rhi << (64 - d)) != 0 ? 1 : 0)) << d);
      if (sign != 0) i = -i;
      r = static_cast<double>(i);
    }
  }
  return scalbn(r, e);
}

bool has_fma_instruction() { return kHasFma; }

double fma_instruction(double x, double y, double z) {
#ifdef TAVROSEL_FMA_INSTRUCTION
  if (kHasFma) {
    // The instruction is exact, like the software path, but for the two
    // places where the software path follows the reference library: z = 0
    // (the product rounded first) and which NaN comes back.
    if (z == 0) return product_plus(x, y, z);
    const double r = fused_instruction(x, y, z);
    return std::isnan(r) ? fma_nan(x, y, z) : r;
  }
#endif
  return fma_software(x, y, z);
}

double fma(double x, double y, double z) { return fma_instruction(x, y, z); }

}  // namespace sim::maths
