// The rare cases of reading a JSON number: digit strings longer than 19
// digits, and from_chars where the fast conversion cannot decide.
#include "sim/core/json_number.hpp"

#include <bit>
#include <charconv>
#include <system_error>

namespace sim::json::detail {

// With w shifted so its top bit is set and T the table's 5^q, the true
// product X = w * 5^q (scaled) lies in [w*T, w*T + w): the truncation of T
// loses less than one unit, w times. The 128 leading bits of w*T start as
// w * T.hi; w * T.lo adds less than 2^64 units of the last of them, a carry
// of at most one into the high word. Only a carry that reaches the rounding
// bit matters, so w * T.lo is needed only where the bits under the rounding
// position are all ones (the nine lowest of the high word are checked, as
// they are under it in every case). With both products the leading 128
// bits Z are known to within X - Z < 2 units of the last bit.
//
// The rounding changes only at midpoints between doubles, whose bits under
// the rounding position are all zero. X < Z + 2 meets one above Z only when
// Z is one unit below it: rounding bit 0, all ones under it, the last word
// all ones; then X may lie on either side and the answer is left open. With
// the rounding bit set, X rounds up whether or not a carry arrives. Z
// exactly at a midpoint is a tie only if the product is exact, as it is for
// q = 0..27 (5^q fits in 64 bits, the low half of T is zero). Elsewhere X
// lies above Z: for q < 0 and q > 55 the truncation of T loses something,
// and for q = 28..55 no midpoint is a multiple of 5^q (5^24 has more bits
// than a double's significand and its rounding bit), so X != Z.
Converted nearest_double_careful(std::uint64_t w, std::int64_t q) {
  if (w == 0) return {0.0, Conversion::Done};
  // Below 10^-342 even 19 digits are under half the smallest subnormal;
  // above 10^308 one digit is past the largest double.
  if (q < smallest_power_of_ten || q > largest_power_of_ten) return {0.0, Conversion::OutOfRange};
  const int lz = std::countl_zero(w);
  w <<= lz;
  const PowerOfFive& t = powers_of_five[q - smallest_power_of_ten];
  const unsigned __int128 a = static_cast<unsigned __int128>(w) * t.hi;
  std::uint64_t hi = static_cast<std::uint64_t>(a >> 64);
  std::uint64_t lo = static_cast<std::uint64_t>(a);
  const bool exact = q >= 0 && q <= 27;
  if ((hi & 0x1FF) == 0x1FF && !exact) {
    const auto b = static_cast<std::uint64_t>((static_cast<unsigned __int128>(w) * t.lo) >> 64);
    lo += b;
    hi += lo < b;
  }
  const int upper = static_cast<int>(hi >> 63);
  int biased = ((static_cast<int>(q) * 217706) >> 16) + 63 + upper - lz + 1023;
  int shift = 10 + upper;  // bits of hi under the 53 a normal double keeps
  if (biased <= 0) {
    // Subnormal: fewer bits kept, in units of 2^-1074.
    shift += 1 - biased;
    biased = 1;
    if (shift > 64) return {0.0, Conversion::OutOfRange};  // below half the smallest subnormal
  }
  const std::uint64_t under_mask = (std::uint64_t{1} << (shift - 1)) - 1;
  const std::uint64_t under = hi & under_mask;
  std::uint64_t m = hi >> (shift - 1);
  const bool rounding_bit = m & 1;
  m >>= 1;
  if (!rounding_bit && under == under_mask && lo == ~std::uint64_t{0} && !exact) return {0.0, Conversion::Unsure};
  if (rounding_bit && (under | lo) == 0 && exact) m += m & 1;  // a true tie, to even
  else m += rounding_bit;
  // A carry out of the 53 bits (or from the largest subnormal into the
  // normals) moves into the exponent field by itself.
  const std::uint64_t bits = (static_cast<std::uint64_t>(biased - 1) << 52) + m;
  if (bits == 0 || bits >= 0x7FF0000000000000) return {0.0, Conversion::OutOfRange};
  return {std::bit_cast<double>(bits), Conversion::Done};
}

Converted decimal_from_chars(const char* digits, const char* end) {
  double f = 0.0;
  const auto r = std::from_chars(digits, end, f);
  if (r.ec == std::errc::result_out_of_range) return {0.0, Conversion::OutOfRange};
  // The grammar is checked already, so from_chars takes the whole text; a
  // disagreement is left to the careful reader as well.
  if (r.ec != std::errc() || r.ptr != end) return {0.0, Conversion::Unsure};
  return {f, Conversion::Done};
}

// The digits are cut after the 19th significant one: the value lies in
// [w, w + 1) * 10^q for the cut w, and rounding is monotonic, so where both
// ends round to the same double everything between does too.
Converted long_decimal(Decimal d) {
  // Far beyond any real number: the exponent cap's reasoning needs fewer digits.
  if (d.count >= longest_decimal) return decimal_from_chars(d.digits, d.end);
  const char* p = d.digits;
  const char* const e = d.end;
  // Leading zeros, in the integer part ("0") and at the fraction's start.
  while (p < e && (*p == '0' || *p == '.')) ++p;
  std::uint64_t w = 0;
  std::size_t taken = 0, significant = 0;
  for (; p < e && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') continue;
    if (taken < 19) {
      w = w * 10 + static_cast<std::uint64_t>(*p - '0');
      ++taken;
    }
    ++significant;
  }
  if (significant <= 19) {
    // Only leading zeros made the string long: w is exact.
    d.w = w;
    d.count = significant;
    return decimal_value(d);
  }
  const std::int64_t q = d.e10 + static_cast<std::int64_t>(significant - 19);
  const Converted low = nearest_double_careful(w, q);
  const Converted high = nearest_double_careful(w + 1, q);
  if (low.how == Conversion::Done && high.how == Conversion::Done && low.value == high.value) return low;
  if (low.how == Conversion::OutOfRange && high.how == Conversion::OutOfRange) return low;
  return decimal_from_chars(d.digits, d.end);
}

}  // namespace sim::json::detail
