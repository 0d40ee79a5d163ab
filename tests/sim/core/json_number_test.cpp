// The one-pass number readers against the plain way of reading the same
// text: the grammar walked byte by byte, values from std::from_chars (which
// libstdc++ rounds correctly), integers by the reader's rules. A text is read
// alone in a heap block of its size (the address sanitizer stops a read past
// it), before bytes that would continue the number but lie past `end` (a
// reader that looked there would read another number), and followed by more
// of a document inside `end`.
//
// TAVROSEL_NUMBER_DRAWS sets how many random draws RandomTextsAgree makes
// (each gives several texts); the default keeps the test quick under the
// sanitizers; the offline check runs it in a Release build with 2e7.
#include "sim/core/json_number.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "sim/core/json.hpp"
#include "sim/core/rng.hpp"

namespace sim::json::detail {
namespace {

using Kind = Number::Kind;

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Where the number at b ends, by the grammar
// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, or nullptr for a fault:
// a part begun (a point, an exponent) must be complete.
const char* grammar_end(const char* p, const char* e) {
  if (p < e && *p == '-') ++p;
  if (p == e || !digit(*p)) return nullptr;
  if (*p == '0') {
    ++p;
    if (p < e && digit(*p)) return nullptr;
  } else {
    while (p < e && digit(*p)) ++p;
  }
  if (p < e && *p == '.') {
    ++p;
    if (p == e || !digit(*p)) return nullptr;
    while (p < e && digit(*p)) ++p;
  }
  if (p < e && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < e && (*p == '+' || *p == '-')) ++p;
    if (p == e || !digit(*p)) return nullptr;
    while (p < e && digit(*p)) ++p;
  }
  return p;
}

// What both readers should give for the text [b, e).
struct Expected {
  const char* end = nullptr;  // nullptr: a grammar fault
  bool has_double = false;    // read_double_fast gives `value`
  double value = 0.0;
  bool has_number = false;  // read_number_fast gives `number`
  Number number;
};

Expected expect(const char* b, const char* e) {
  Expected x;
  x.end = grammar_end(b, e);
  if (x.end == nullptr) return x;
  const bool negative = *b == '-';
  const char* digits = b + negative;
  double f = 0.0;
  const auto r = std::from_chars(digits, x.end, f);
  if (r.ptr != x.end) ADD_FAILURE() << "from_chars stopped elsewhere in " << std::string(b, x.end);
  x.has_double = r.ec == std::errc();
  x.value = negative ? -f : f;
  bool integer = true;
  for (const char* p = digits; p < x.end; ++p) integer = integer && digit(*p);
  if (!integer) {
    x.has_number = x.has_double;
    x.number = Number::float_(x.value);
  } else if (x.end - digits <= 19) {
    std::uint64_t u = 0;
    std::from_chars(digits, x.end, u);
    x.has_number = true;
    if (!negative) x.number = Number::unsigned_(u);
    else if (u == 0) x.number = Number::float_(-0.0);
    else if (u <= std::uint64_t{1} << 63) x.number = Number::signed_(static_cast<std::int64_t>(0 - u));
    else x.has_number = false;
  }
  return x;
}

std::string shown(const char* b, const char* e) { return std::string(b, static_cast<std::size_t>(e - b)); }

// Both readers on [b, e) against `expect`; what lies after e is not looked at
// by either. Out-parameters must be left alone on a refusal.
void check(const char* b, const char* e) {
  const Expected x = expect(b, e);
  double d = 12345.0;
  const char* r = read_double_fast(b, e, d);
  if (x.end != nullptr && x.has_double) {
    ASSERT_EQ(r, x.end) << shown(b, e);
    ASSERT_EQ(bits(d), bits(x.value)) << shown(b, e) << ": " << d << " for " << x.value;
  } else {
    ASSERT_EQ(r, nullptr) << shown(b, e);
    ASSERT_EQ(bits(d), bits(12345.0)) << shown(b, e);
  }
  const Number untouched = Number::signed_(-7);
  Number n = untouched;
  r = read_number_fast(b, e, n);
  if (x.end != nullptr && x.has_number) {
    ASSERT_EQ(r, x.end) << shown(b, e);
    ASSERT_EQ(n.kind, x.number.kind) << shown(b, e);
    ASSERT_EQ(n.u, x.number.u) << shown(b, e);
    ASSERT_EQ(n.i, x.number.i) << shown(b, e);
    ASSERT_EQ(bits(n.f), bits(x.number.f)) << shown(b, e);
  } else {
    ASSERT_EQ(r, nullptr) << shown(b, e);
    ASSERT_TRUE(n == untouched) << shown(b, e);
  }
}

// The text alone in a heap block of its exact size, so that the address
// sanitizer stops any read past its end.
void check_alone(const std::string& text) {
  const auto block = std::make_unique<char[]>(text.size());
  std::memcpy(block.get(), text.data(), text.size());
  check(block.get(), block.get() + text.size());
}

// The text followed by bytes that would continue it, which the readers must
// not see: `end` stands before them.
void check_before(const std::string& text, const char* after) {
  const std::string both = text + after;
  check(both.data(), both.data() + text.size());
}

// The text with more of the document after it, inside `end`: the number
// ends where it did alone, now read by whole words.
void check_followed(const std::string& text) {
  const std::string both = text + ", 12345678, 9";
  check(both.data(), both.data() + both.size());
}

void check_text(const std::string& text) {
  check_before(text, "11111111e1.9999999999999999999999999999");
  check_before(text, ".5e+55555555");
  check_followed(text);
  check_alone(text);
}

// The exact decimal of a finite double in plain notation, and of the point
// halfway between it and the next double up (sums and halves of decimal
// digit strings), so that ties and near-ties can be written down.
std::string exact_plain(double x) {
  std::vector<char> buffer(1600);
  const int n = std::snprintf(buffer.data(), buffer.size(), "%.1100f", x);
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

std::string trimmed(std::string s) {
  // s is "digits.digits": drop zeros that say nothing.
  while (s.size() > 1 && s[0] == '0' && s[1] != '.') s.erase(0, 1);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string midpoint_above(double x) {
  std::string a = exact_plain(x), b = exact_plain(std::nextafter(x, INFINITY));
  if (a.size() < b.size()) a = std::string(b.size() - a.size(), '0') + a;
  std::string sum(a.size() + 1, '0');
  int carry = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] == '.') {
      sum[i + 1] = '.';
      continue;
    }
    const int s = (a[i] - '0') + (b[i] - '0') + carry;
    sum[i + 1] = static_cast<char>('0' + s % 10);
    carry = s / 10;
  }
  sum[0] = static_cast<char>('0' + carry);
  std::string half;
  int rest = 0;
  for (const char c : sum) {
    if (c == '.') {
      half += '.';
      continue;
    }
    const int v = rest * 10 + (c - '0');
    half += static_cast<char>('0' + v / 2);
    rest = v % 2;
  }
  if (rest) half += '5';
  return trimmed(half);
}

// A plain decimal "ddd.ddd" written with `digits` significant digits and an
// exponent, cut (not rounded) there: a hair below the value when anything
// was cut away.
std::string scientific_cut(const std::string& plain, std::size_t digits) {
  std::string all;
  long long point = -1, first = -1;
  for (const char c : plain) {
    if (c == '.') {
      point = static_cast<long long>(all.size());
      continue;
    }
    if (first < 0 && c != '0') first = static_cast<long long>(all.size());
    all += c;
  }
  if (point < 0) point = static_cast<long long>(all.size());
  if (first < 0) return "0";
  std::string mantissa = all.substr(static_cast<std::size_t>(first), digits);
  const long long exponent = point - first - 1;
  std::string out = mantissa.substr(0, 1);
  if (mantissa.size() > 1) {
    out += '.';
    out += mantissa.substr(1);
  }
  out += 'e';
  return out + std::to_string(exponent);
}

TEST(JsonNumber, HardCasesAgreeWithTheLibrary) {
  const std::string zeros300(300, '0'), zeros400(400, '0');
  const std::vector<std::string> texts = {
      // Zeros and signs.
      "0", "-0", "0.0", "-0.0", "0e-5", "-0e+0", "0E0", "0.000", "0e99999999999999999999", "-0.0e-999",
      // Around 2^53, where the digits stop being exact doubles.
      "9007199254740991", "9007199254740992", "9007199254740993", "9007199254740994", "9007199254740995",
      "-9007199254740993", "9007199254740993.0", "9007199254740993e0", "9007199254740995.0", "900719925474099.3e1",
      "9007199254740993.1", "9007199254740992.9", "18014398509481986.0", "18014398509481990e0",
      // 19 and 20 digits: the integer kinds' limits and cut mantissas.
      "9999999999999999999", "10000000000000000000", "18446744073709551615", "18446744073709551616",
      "9223372036854775807", "9223372036854775808", "-9223372036854775807", "-9223372036854775808",
      "-9223372036854775809", "-9999999999999999999", "-18446744073709551615", "1234567890123456789e-5",
      "12345678901234567890e-5", "9999999999999999999e289", "99999999999999999999e288", "1844674407370955161.5",
      "123456789012345678901234567890", "-0.12345678901234567890123456789",
      // The largest doubles and what lies beyond them.
      "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623158079e308",
      "1.7976931348623159e308", "-1.7976931348623159e308", "1e308", "1e309", "1e400", "-1e400",
      "179769313486231580793728971405301e276", "179769313486231580793728971405303e276",
      // Normals and subnormals at the bottom.
      "2.2250738585072014e-308", "2.2250738585072011e-308", "2.2250738585072012e-308", "2.2250738585072013e-308",
      "4.9406564584124654e-324", "5e-324", "3e-324", "2e-324", "2.4703282292062328e-324",
      "2.4703282292062327e-324", "1e-320", "-1e-320", "1e-324", "1e-400", "9.8813129168249309e-324",
      "2.225073858507201136057409796709131975934819546351645648023426109724822222021076945516529523908135087914149158913039621106870086438694594645527657207407820621743379988141063267329253552286881372149012981122451451889849057222307285255133155755015914397476397983411801999323962548289017107081850690630666655994938275772572015763062690663332647565300009245888316433037779791869612049497390377829704905051080609940730262937128958950003583799967207254304360284078895771796150945516748243471030702609144621572289880258182545180325707018860872113128079512233426288368622321503775666622503982534335974568884423900265498198385487948292206894721689831099698365846814022854243330660339850886445804001034933970427567186443383770486037861622771738545623065874679014086723327636718749999999999999999999999999999999999999e-308",
      // Long runs of zeros in the lead and in the tail.
      "0." + zeros300 + "1", "0." + zeros400 + "1", "1." + zeros400 + "1", "1" + zeros300, "1" + zeros400,
      "1" + zeros300 + ".0", "0." + zeros300 + "1e300", "1." + zeros300 + "e-300", "0." + zeros400 + "e999",
      "4" + zeros300 + "e-300",
      // Exponents with many digits, and the ends of the exact powers of ten.
      "1e0000000000000000000001", "1e-0000000000000000000001", "1e+00", "1E5", "1.5E+3",
      "1e99999999999999999999999", "1e-99999999999999999999999", "1e22", "1e23", "9007199254740992e22",
      "9007199254740993e22", "123456789e-22", "123456789e-23", "1e-22", "8.0e-1", "0.1", "0.2", "0.3",
      // Exactly representable values that only the wide product reaches.
      "1.00000000000000000", "0.50000000000000000", "1234.2500000000000", "2.98023223876953125e-8",
      "9.313225746154785156e-10",
      // The benchmark's kind of number, and the writer's layouts.
      "-523.4567890123456", "999.99999999999989", "123456789012.25", "-0.0000123", "1e16", "1.5e-7",
      "100000.0"};
  for (const auto& t : texts) check_text(t);
  // The whole reader, whose careful steps take what the one-pass readers
  // leave (integers of 20 digits and more, values out of range), agrees too.
  for (const auto& t : texts) {
    const bool negative = t[0] == '-';
    double f = 0.0;
    const auto r = std::from_chars(t.data() + negative, t.data() + t.size(), f);
    const auto v = from_str<Value>(t);
    if (!v) {
      EXPECT_EQ(r.ec, std::errc::result_out_of_range) << t;
      EXPECT_EQ(v.error().rfind("number out of range", 0), 0u) << t << ": " << v.error();
      continue;
    }
    ASSERT_NE(v->as_number(), nullptr) << t;
    if (r.ec == std::errc::result_out_of_range) f = 0.0;  // too small: a zero of the number's sign
    EXPECT_EQ(bits(v->as_number()->as_double()), bits(negative ? -f : f)) << t;
  }
}

TEST(JsonNumber, GrammarFaultsAreLeftToTheCarefulReader) {
  for (const char* t : {"-", "+1", ".5", "1.", "1e", "1e+", "1e-", "01", "-01", "00", "1.e5", "-.5", "1.5e", "--1",
                        "-a", "1.5e+-3", "1.5ee3", "0123.4", "1..2", "1.-2", "-e5", "0.e1", "1.5E", "1E+"}) {
    const std::string text = t;
    check_text(text);
    double d = 0;
    Number n;
    EXPECT_EQ(read_double_fast(text.data(), text.data() + text.size(), d), nullptr) << t;
    EXPECT_EQ(read_number_fast(text.data(), text.data() + text.size(), n), nullptr) << t;
  }
  // A number ends at the first byte that cannot continue it.
  const struct {
    const char* text;
    std::size_t length;
  } prefixes[] = {{"0x1", 1},  {"1.5.3", 3}, {"12a", 2},    {"1e5.5", 3}, {"-7]", 2},
                  {"3 ", 1},   {"1E5e3", 3}, {"0.5e3x", 5}, {"0,1", 1},   {"-0.0}", 4}};
  for (const auto& c : prefixes) {
    const std::string text = c.text;
    check_text(text);
    double d = 0;
    EXPECT_EQ(read_double_fast(text.data(), text.data() + text.size(), d), text.data() + c.length) << c.text;
  }
}

TEST(JsonNumber, IntegersKeepTheirKind) {
  const struct {
    const char* text;
    Number number;
  } cases[] = {
      {"0", Number::unsigned_(0)},
      {"7", Number::unsigned_(7)},
      {"-7", Number::signed_(-7)},
      {"-0", Number::float_(-0.0)},
      {"9999999999999999999", Number::unsigned_(9999999999999999999ULL)},
      {"-9223372036854775808", Number::signed_(std::numeric_limits<std::int64_t>::min())},
      {"7.0", Number::float_(7.0)},
      {"7e0", Number::float_(7.0)},
  };
  for (const auto& c : cases) {
    Number n;
    const char* e = c.text + std::strlen(c.text);
    ASSERT_EQ(read_number_fast(c.text, e, n), e) << c.text;
    EXPECT_TRUE(n == c.number && std::signbit(n.f) == std::signbit(c.number.f)) << c.text;
  }
  // Twenty digits, or a negative beyond the signed range: the careful reader's.
  for (const char* t : {"10000000000000000000", "18446744073709551615", "-9223372036854775809", "00"}) {
    Number n;
    EXPECT_EQ(read_number_fast(t, t + std::strlen(t), n), nullptr) << t;
  }
  // As doubles they are all the nearest double.
  double d = 0;
  const char* t = "18446744073709551615";
  ASSERT_NE(read_double_fast(t, t + 20, d), nullptr);
  EXPECT_EQ(d, 18446744073709551616.0);
}

TEST(JsonNumber, EveryCutOfANumberStopsAtTheEnd) {
  // Every prefix of these, alone in a block of its size and with more digits
  // behind `end`: the word reads and the byte-at-a-time tail take turns.
  for (const std::string full : {"-1234567890.12345678901234567890e+123", "12345678901234567890123",
                                 "0.000000000000000000012345e-7", "98765.4321E-0012", "-0"}) {
    for (std::size_t n = 1; n <= full.size(); ++n) check_text(full.substr(0, n));
  }
  // Runs of every length up to 40 digits at the end, in each part.
  for (std::size_t n = 1; n <= 40; ++n) {
    const std::string run(n, '7');
    for (const std::string& t : {run, "-" + run, "1." + run, "-0." + run, "3e" + run.substr(0, 6), "3.5e-" + run})
      check_text(t);
  }
}

TEST(JsonNumber, TiesRoundToEven) {
  // Digits times 10^q exactly halfway between two doubles (q = 0..23, where
  // the product is exact), and a hair to either side.
  SplitMix64 rng{11};
  for (int i = 0; i < 3000; ++i) {
    const int q = static_cast<int>(rng.next() % 24);
    std::uint64_t five = 1;
    for (int k = 0; k < q; ++k) five *= 5;
    // An odd 54-bit multiple of 5^q, as k * 5^q with k odd.
    const std::uint64_t low = ((std::uint64_t{1} << 53) + five - 1) / five;
    const std::uint64_t high = ((std::uint64_t{1} << 54) - 1) / five;
    std::uint64_t k = low + rng.next() % (high - low + 1);
    if (k % 2 == 0) k = k + 1 <= high ? k + 1 : k - 1;
    const int room = std::countl_zero(k);
    const std::uint64_t w = k << (rng.next() % (room + 1));
    const std::string text = std::to_string(w) + "e" + std::to_string(q);
    check_text(text);
    // The product is exact here: a tie is known to be one, never unsure.
    const Converted c = nearest_double_careful(w, q);
    double expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_EQ(c.how, Conversion::Done) << text;
    ASSERT_EQ(bits(c.value), bits(expected)) << text;
    check_text(std::to_string(w) + "1e" + std::to_string(q - 1));  // just above
    check_text(std::to_string(w - 1) + "9e" + std::to_string(q - 1));  // just below
  }
  // Midpoints between neighbouring doubles anywhere in the range, exact (tens
  // to hundreds of digits) and cut to 17 to 25 digits.
  for (int i = 0; i < 600; ++i) {
    double x;
    do x = std::bit_cast<double>(rng.next() & 0x7FFFFFFFFFFFFFFF);
    while (!std::isfinite(x) || !std::isfinite(std::nextafter(x, INFINITY)));
    if (i < 40) x = std::bit_cast<double>(static_cast<std::uint64_t>(i));  // subnormal neighbours
    const std::string mid = midpoint_above(x);
    check_text(mid);
    check_text(mid + "000001");
    for (std::size_t digits = 17; digits <= 25; ++digits) check_text(scientific_cut(mid, digits));
  }
}

// Texts of the kinds the reader meets and of the kinds that are hard.
std::vector<std::string> random_texts(SplitMix64& rng) {
  std::vector<std::string> out;
  char buffer[64];
  const auto finite = [&] {
    for (;;) {
      const double x = std::bit_cast<double>(rng.next());
      if (std::isfinite(x)) return x;
    }
  };
  const double x = finite();
  out.emplace_back(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
  std::snprintf(buffer, sizeof buffer, "%.17g", finite());
  out.emplace_back(buffer);
  std::snprintf(buffer, sizeof buffer, "%.25g", finite());
  out.emplace_back(buffer);
  // The benchmark document's numbers: shortest digits within +-1000.
  const double near = static_cast<double>(rng.next() >> 11) * 0x1.0p-53 * 2000.0 - 1000.0;
  out.emplace_back(buffer, std::to_chars(buffer, buffer + sizeof buffer, near).ptr);
  // Random digit strings of 1 to 40 digits, a point somewhere, an exponent;
  // a quarter start with 0 (a fault unless the point follows it).
  std::string t = rng.next() % 2 ? "-" : "";
  const int digits = 1 + static_cast<int>(rng.next() % 40);
  const int point = static_cast<int>(rng.next() % static_cast<std::uint64_t>(digits + 1));
  const bool leading_zero = rng.next() % 4 == 0;
  for (int k = 0; k < digits; ++k) {
    if (k == point && k > 0) t += '.';
    const auto d = static_cast<char>('0' + rng.next() % 10);
    if (k == 0) t += leading_zero ? '0' : static_cast<char>(d == '0' ? '1' : d);
    else t += d;
  }
  if (rng.next() % 2) {
    t += 'e';
    t += std::to_string(static_cast<int>(rng.next() % 800) - 400);
  }
  out.push_back(t);
  // Integers of 1 to 20 digits, either sign.
  const std::uint64_t u = rng.next() >> (rng.next() % 64);
  std::string integer = rng.next() % 2 ? "-" : "";
  out.push_back(integer + std::to_string(u));
  return out;
}

std::uint64_t draws(std::uint64_t usual) {
  const char* s = std::getenv("TAVROSEL_NUMBER_DRAWS");
  return s != nullptr ? std::strtoull(s, nullptr, 10) : usual;
}

TEST(JsonNumber, RandomTextsAgree) {
  SplitMix64 rng{2024};
  const std::uint64_t n = draws(50000);
  std::uint64_t texts = 0;
  char buffer[128];
  for (std::uint64_t i = 0; i < n; ++i) {
    for (const auto& t : random_texts(rng)) {
      // In a buffer with continuing bytes after the end, as most are met.
      std::memcpy(buffer, t.data(), t.size());
      std::memcpy(buffer + t.size(), "9e9", 3);
      check(buffer, buffer + t.size());
      // And followed by the rest of a document.
      std::memcpy(buffer + t.size(), "]}\n  ", 5);
      check(buffer, buffer + t.size() + 5);
      if (::testing::Test::HasFatalFailure()) return;
      ++texts;
    }
  }
  std::printf("%llu texts compared\n", static_cast<unsigned long long>(texts));
}

// Both conversions of w * 10^q against from_chars of its text; a conversion
// that cannot tell is counted in `unsure`.
void check_product(std::uint64_t w, std::int64_t q, std::uint64_t& unsure) {
  const std::string text = std::to_string(w) + "e" + std::to_string(q);
  double expected = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), expected);
  for (const Converted c : {nearest_double(w, q), nearest_double_careful(w, q)}) {
    if (c.how == Conversion::Unsure) {
      ++unsure;
      continue;
    }
    ASSERT_EQ(c.how == Conversion::Done, r.ec == std::errc()) << text;
    if (c.how == Conversion::Done) {
      ASSERT_EQ(bits(c.value), bits(expected)) << text;
    }
  }
}

TEST(JsonNumber, WideProductsAgreeWithTheLibrary) {
  // The conversion itself over any 64-bit digits and any power of ten,
  // against from_chars of the same value written out. Unsure answers are
  // allowed (from_chars then decides) but must be rare.
  SplitMix64 rng{5};
  const std::uint64_t n = draws(50000) * 4;
  std::uint64_t unsure = 0;
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint64_t w = rng.next() >> (rng.next() % 64);
    const std::int64_t q = static_cast<std::int64_t>(rng.next() % 720) - 370;
    check_product(w, q, unsure);
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_LT(unsure, n / 1000 + 2);
}

TEST(JsonNumber, EveryPowerOfTenDecidesItsCloseCalls) {
  // For each power of the table, digits whose first product leaves the bits
  // under the rounding position all ones or all zeros: the products a carry
  // could still change, or that may be ties, which the fast path hands on.
  SplitMix64 rng{17};
  std::uint64_t unsure = 0, close_calls = 0;
  for (int q = smallest_power_of_ten; q <= largest_power_of_ten; ++q) {
    const PowerOfFive& t = powers_of_five[q - smallest_power_of_ten];
    int found = 0;
    for (int tries = 0; tries < 100000 && found < 32; ++tries) {
      const std::uint64_t w = rng.next() >> (rng.next() % 64);
      if (w == 0) continue;
      const auto top = static_cast<unsigned __int128>(w << std::countl_zero(w)) * t.hi;
      const auto hi = static_cast<std::uint64_t>(top >> 64);
      if (((hi + 1) & 0x1FF) > 1) continue;
      ++found;
      ++close_calls;
      check_product(w, q, unsure);
      if (::testing::Test::HasFatalFailure()) return;
    }
    ASSERT_EQ(found, 32) << q;
  }
  // Unsure needs the second product to end in all ones as well.
  EXPECT_LT(unsure, close_calls / 50 + 2);
}

}  // namespace
}  // namespace sim::json::detail
