#pragma once
// JSON numbers read from text in one pass, for the text reader's hot path.
//
// A number's grammar is checked while its digits are gathered, eight bytes
// at a time where the text has room: a digit run's length comes from a mask
// of the bytes that are not digits, its value from three multiplications,
// with no branch per digit. The value is the double nearest the decimal,
// ties to even, exactly what std::from_chars gives:
//   - digits up to 2^53 with a power of ten up to 10^22 are both exact
//     doubles, and one IEEE multiplication or division rounds correctly;
//   - other digits (at most 19) are multiplied by 5^q truncated to 128 bits
//     (Eisel and Lemire's method): the product's leading bits give the
//     double unless the true value lies too close to a midpoint between two
//     doubles for the truncation to tell which side it is on;
//   - longer digit strings are cut to 19 digits: if the cut value and the one
//     a unit above it round to the same double, so does everything between.
// Where none of this decides, std::from_chars does, out of line.
//
// Both readers return nullptr, changing nothing, for what the careful reader
// must put in words or decide itself: a grammar fault, a value that
// overflows or that rounds to zero without being zero (from_chars calls
// both out of range), and, for read_number_fast, integers of 20 digits and
// more. Subnormal results are values like any other (from_chars in
// libstdc++ 12 returns them without complaint).
//
// No byte at or past `end` is read, not even for a load whose bytes are
// later masked away: the text need not be terminated or padded.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sim::json {

// A number as the reader found it: integers are kept apart from floats.
// Only the member of its kind is set: trees hold millions of numbers.
struct Number {
  enum class Kind : std::uint8_t { Unsigned, Signed, Float };
  Kind kind = Kind::Unsigned;
  union {
    std::uint64_t u = 0;  // Unsigned
    std::int64_t i;       // Signed (always negative)
    double f;             // Float
  };

  static constexpr Number unsigned_(std::uint64_t v) {
    Number n;
    n.u = v;
    return n;
  }
  static constexpr Number signed_(std::int64_t v) {
    Number n;
    n.kind = Kind::Signed;
    n.i = v;
    return n;
  }
  static constexpr Number float_(double v) {
    Number n;
    n.kind = Kind::Float;
    n.f = v;
    return n;
  }

  double as_double() const;
  // The same kind and value (a float compares as a double: NaN never equals).
  bool operator==(const Number& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
      case Kind::Unsigned: return u == o.u;
      case Kind::Signed: return i == o.i;
      case Kind::Float: return f == o.f;
    }
    return false;
  }
};

namespace detail {

// 5^q for q = -342..308, each its 128 leading bits truncated (the generated
// powers_of_five.cpp says exactly how).
struct PowerOfFive {
  std::uint64_t hi, lo;
};
inline constexpr int smallest_power_of_ten = -342;
inline constexpr int largest_power_of_ten = 308;
extern const PowerOfFive powers_of_five[largest_power_of_ten - smallest_power_of_ten + 1];

static_assert(std::endian::native == std::endian::little, "digit runs are read as little-endian words");

inline constexpr std::uint64_t ten_to[20] = {1ULL,
                                             10ULL,
                                             100ULL,
                                             1000ULL,
                                             10000ULL,
                                             100000ULL,
                                             1000000ULL,
                                             10000000ULL,
                                             100000000ULL,
                                             1000000000ULL,
                                             10000000000ULL,
                                             100000000000ULL,
                                             1000000000000ULL,
                                             10000000000000ULL,
                                             100000000000000ULL,
                                             1000000000000000ULL,
                                             10000000000000000ULL,
                                             100000000000000000ULL,
                                             1000000000000000000ULL,
                                             10000000000000000000ULL};

inline constexpr double exact_ten_to[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

[[gnu::always_inline]] inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

[[gnu::always_inline]] inline std::uint64_t load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The high bit of the first byte of v that is not an ASCII digit, with
// maybe others above it; zero when all eight are digits. t = v ^ '0' maps
// the digits to 0..9 and every other byte elsewhere: t + 0x76 reaches the
// high bit exactly for t >= 10 below 0x80, and t's own high bit covers the
// rest. A carry out of a byte comes only from a non-digit, so it can only
// mark bytes after the first one.
[[gnu::always_inline]] inline std::uint64_t non_digit_bytes(std::uint64_t t) {
  return ((t + 0x7676767676767676) | t) & 0x8080808080808080;
}

// 256^(8 - n) modulo 2^64: multiplying by it moves the first n bytes of a
// word to its top (none for n = 0).
inline constexpr std::uint64_t to_top_bytes[9] = {0,
                                                  std::uint64_t{1} << 56,
                                                  std::uint64_t{1} << 48,
                                                  std::uint64_t{1} << 40,
                                                  std::uint64_t{1} << 32,
                                                  std::uint64_t{1} << 24,
                                                  std::uint64_t{1} << 16,
                                                  std::uint64_t{1} << 8,
                                                  1};

// The first n (0..8) bytes of t, digit values 0..9, as a decimal numeral,
// the first byte the most significant digit. They are moved to the top
// bytes (zeros before them read as leading zero digits), then pairs,
// quadruples and the two halves are combined by one multiplication each.
[[gnu::always_inline]] inline std::uint64_t digits_value(std::uint64_t t, unsigned n) {
  t *= to_top_bytes[n];
  t = (t * (10 * 256 + 1)) >> 8;
  t = ((t & 0x00FF00FF00FF00FF) * (100 * 65536 + 1)) >> 16;
  return ((t & 0x0000FFFF0000FFFF) * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32;
}

// A number's text, checked: its digits before the exponent (the integer part
// and the fraction) as one integer `w` (exact when there are at most 19 of
// them) and the power of ten `e10` that scales it.
struct Decimal {
  const char* digits;  // the first digit, after any sign
  const char* end;     // just past the number
  std::uint64_t w;     // the digits, modulo 2^64
  std::int64_t e10;    // the exponent less the fraction's length
  std::size_t count;   // digits before the exponent, leading zeros included
  bool negative;
  bool integer;  // neither a point nor an exponent
};

// Exponents are gathered up to this and no further: beyond it every number
// of fewer than 2^26 digits (longer ones go to from_chars) is out of range or
// zero, whatever its digits.
inline constexpr std::int64_t exponent_cap = std::int64_t{1} << 28;
inline constexpr std::size_t longest_decimal = std::size_t{1} << 26;

// The rest of a run of digits at p: p is moved past it and w becomes
// w * 10^k + the run's value, modulo 2^64, for a run of k digits. Each pass
// reads a word of eight bytes and the length of its leading digits from the
// mask of its other bytes (eight when there is none: 64 trailing zero bits).
// Nearer the end than eight bytes, digits are read one at a time. True when
// a byte stopped the run (p < end).
[[gnu::always_inline]] inline bool digit_run(const char*& p, const char* end, std::uint64_t& w) {
  while (end - p >= 8) {
    const std::uint64_t t = load8(p) ^ 0x3030303030303030;
    const auto n = static_cast<unsigned>(std::countr_zero(non_digit_bytes(t))) >> 3;
    w = w * ten_to[n] + digits_value(t, n);
    p += n;
    if (n < 8) return true;
  }
  for (; p < end && is_digit(*p); ++p) w = w * 10 + static_cast<std::uint64_t>(*p - '0');
  return p < end;
}

// Checks the grammar -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? at p and
// fills d; false for a fault. The number ends at the first byte that cannot
// continue it.
//
// Where each number starts depends on where the one before ended, so the
// steps from p to the end are what a reader of many numbers waits for. The
// first word is read at p itself, sign or not: the mark of its first byte
// is ignored (that byte is checked on the side to be '-' or a digit) and a
// '-' counts as a leading zero, so the sign costs no step of its own.
[[gnu::always_inline]] inline bool scan_decimal(const char* p, const char* end, Decimal& d) {
  const char* const start = p;
  std::uint64_t w = 0;
  bool negative, stopped;
  if (end - p >= 8) {
    const std::uint64_t t = load8(p) ^ 0x3030303030303030;
    const std::uint64_t lead = t & 0xFF;
    negative = lead == ('-' ^ '0');
    if (!negative && lead > 9) return false;
    const auto n = static_cast<unsigned>(std::countr_zero(non_digit_bytes(t) & ~std::uint64_t{0x80})) >> 3;
    w = digits_value(t ^ ((0 - std::uint64_t{negative}) & ('-' ^ '0')), n);
    p += n;
    stopped = n < 8 || digit_run(p, end, w);
  } else {
    negative = *p == '-';
    p += negative;
    stopped = digit_run(p, end, w);
  }
  const char* const first = start + negative;
  const auto integer_digits = static_cast<std::size_t>(p - first);
  // Neither no digit nor a leading zero before another digit.
  if (integer_digits == 0 || (*first == '0' && integer_digits > 1)) return false;
  std::size_t count = integer_digits;
  std::int64_t e10 = 0;
  bool integer = true;
  if (stopped && *p == '.') {
    const char* const fraction = ++p;
    stopped = digit_run(p, end, w);
    const auto fraction_digits = static_cast<std::size_t>(p - fraction);
    if (fraction_digits == 0) return false;
    count += fraction_digits;
    e10 = -static_cast<std::int64_t>(fraction_digits);
    integer = false;
  }
  if (stopped && (*p | 0x20) == 'e') {
    ++p;
    integer = false;
    const bool negative_exponent = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    if (p == end || !is_digit(*p)) return false;
    std::int64_t x = 0;
    do {
      if (x < exponent_cap) x = x * 10 + (*p - '0');
      ++p;
    } while (p < end && is_digit(*p));
    e10 += negative_exponent ? -x : x;
  }
  d.digits = first;
  d.end = p;
  d.w = w;
  d.e10 = e10;
  d.count = count;
  d.negative = negative;
  d.integer = integer;
  return true;
}

enum class Conversion : std::uint8_t {
  Done,        // the nearest double is known
  OutOfRange,  // it is infinite, or zero for a value that is not
  Unsure,      // this method cannot tell; from_chars must
};

// A magnitude and how it was found (returned in registers, not memory).
struct Converted {
  double value;
  Conversion how;
};

// The double nearest w * 10^q, ties to even, for w < 2^64 and any q
// (Eisel and Lemire's method with 128-bit truncated powers of five; the
// reasoning is at its definition, in json_number.cpp). Unsure only where the
// true value lies within 2^-127 (relative) of a midpoint between doubles.
Converted nearest_double_careful(std::uint64_t w, std::int64_t q);

// The same, with the common case inline: a normal result outside the top
// binade from one 64x128-bit product, rounded half up. What the rest of the
// product adds can carry at most one into its high word. That matters only
// if the carry could reach a rounding bit of 0 (the nine bits under it all
// ones) or if the product could be a tie (a rounding bit of 1 and zeros
// under it): those (one product in 512), zero, subnormals and the
// ends of the range go the careful way. A rounding bit of 1 over all ones
// rounds up with or without the carry, which keeps exact values such as
// 0.5 here.
[[gnu::always_inline]] inline Converted nearest_double(std::uint64_t w, std::int64_t q) {
  if (w == 0 || static_cast<std::uint64_t>(q - smallest_power_of_ten) >
                    static_cast<std::uint64_t>(largest_power_of_ten - smallest_power_of_ten)) [[unlikely]]
    return nearest_double_careful(w, q);
  const int lz = std::countl_zero(w);
  const PowerOfFive& t = powers_of_five[q - smallest_power_of_ten];
  const auto hi = static_cast<std::uint64_t>((static_cast<unsigned __int128>(w << lz) * t.hi) >> 64);
  // The product's top bit is bit 63 or 62 of hi; the value is 2^e times
  // 1.xxx with e = floor(q log2 10) + 63 + upper - lz (floor(q log2 10) as
  // (q * 217706) >> 16, checked over the table by scripts/powers_of_five.py).
  const int upper = static_cast<int>(hi >> 63);
  const int biased = ((static_cast<int>(q) * 217706) >> 16) + 63 + upper - lz + 1023;
  const std::uint64_t m = hi >> (9 + upper);  // 53 bits and the rounding bit
  const std::uint64_t rounding_bit = m & 1;
  // Under a rounding bit b, the nine bits that are all !b: flipped by b - 1.
  if (((hi ^ (rounding_bit - 1)) & 0x1FF) == 0 || static_cast<unsigned>(biased - 1) >= 2045) [[unlikely]]
    return nearest_double_careful(w, q);
  // A carry out of the 53 bits moves into the exponent field by itself.
  return {std::bit_cast<double>((static_cast<std::uint64_t>(biased - 1) << 52) + ((m + 1) >> 1)), Conversion::Done};
}

// Out of line, for the rare cases: more than 19 digits (cut to 19, both
// candidates checked), and from_chars on the text from the first digit to
// the end for what nothing else decides. Both give the magnitude.
Converted long_decimal(Decimal d);
Converted decimal_from_chars(const char* digits, const char* end);

// The magnitude of a checked number as the nearest double.
[[gnu::always_inline]] inline Converted decimal_value(const Decimal& d) {
  if (d.count > 19) [[unlikely]]
    return long_decimal(d);
  // Up to 15 digits (below 2^53) with a power of ten up to 10^22: one IEEE
  // operation. The test is on the count of digits rather than their value:
  // full-precision doubles have 16 or 17, and about half of those with 16
  // are below 2^53, a choice the processor cannot foresee number by number.
  if (d.count <= 15 && d.e10 >= -22 && d.e10 <= 22) {
    const double x = static_cast<double>(static_cast<std::int64_t>(d.w));  // exact
    return {d.e10 < 0 ? x / exact_ten_to[-d.e10] : x * exact_ten_to[d.e10], Conversion::Done};
  }
  const Converted c = nearest_double(d.w, d.e10);
  if (c.how == Conversion::Unsure) [[unlikely]]
    return decimal_from_chars(d.digits, d.end);
  return c;
}

// p stands on '-' or a digit (p < end; any other byte there is refused),
// end is the end of the text (never read past it). Returns the position
// just past the number and sets `out`, or nullptr with nothing changed when
// the careful reader must decide. Integers of at most 19 digits keep their
// kind (-0 is the float -0.0; a negative one beyond the signed range is left
// to the careful reader); anything with a point or an exponent is the
// double nearest its decimal value.
[[gnu::always_inline]] inline const char* read_number_fast(const char* p, const char* end, Number& out) {
  Decimal d;
  if (!scan_decimal(p, end, d)) return nullptr;
  if (d.integer) {
    if (d.count > 19) return nullptr;
    if (!d.negative) {
      out = Number::unsigned_(d.w);
    } else if (d.w == 0) {
      out = Number::float_(-0.0);
    } else {
      if (d.w > (std::uint64_t{1} << 63)) return nullptr;
      out = Number::signed_(static_cast<std::int64_t>(0 - d.w));
    }
    return d.end;
  }
  const Converted c = decimal_value(d);
  if (c.how != Conversion::Done) return nullptr;
  out = Number::float_(d.negative ? -c.value : c.value);
  return d.end;
}

// Any JSON number as the double nearest its decimal value (integers of any
// length included), or nullptr.
[[gnu::always_inline]] inline const char* read_double_fast(const char* p, const char* end, double& out) {
  Decimal d;
  if (!scan_decimal(p, end, d)) return nullptr;
  double f;
  if (d.integer && d.count <= 19) {
    f = static_cast<double>(d.w);  // rounds to nearest, as the decimal would
  } else {
    const Converted c = decimal_value(d);
    if (c.how != Conversion::Done) return nullptr;
    f = c.value;
  }
  out = d.negative ? -f : f;
  return d.end;
}

}  // namespace detail

}  // namespace sim::json
