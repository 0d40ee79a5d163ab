/*
 * Pins the byte stream behind checksum::hash_of by building the expected bytes by hand, folding
 * them with a separate FNV-1a loop and comparing the two hashes. The small put helpers append
 * tagged values to a buffer, and the local structs describe their fields through fields() so that
 * the hasher can walk them like the simulation's own types. Two literal hashes also anchor the
 * results, so a change made to hasher and helpers alike would still be noticed. Byte order matters
 * throughout: a record is its tag, its fields in listed order, an end byte and the field count.
 */
#include "sim/core/checksum.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/armour/material.hpp"
#include "sim/core/json.hpp"
#include "sim/geom/geom.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::checksum_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// FNV-1a, 64 bits: each byte is xored in before the multiply, and the product wraps modulo 2^64,
// which unsigned arithmetic defines. Swapping the two steps would give different hashes.
std::uint64_t fnv(const Bytes& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (auto b : bytes) h = (h ^ b) * 0x100000001b3ULL;
  return h;
}

// Appends eight bytes, lowest first, whatever the host's byte order: 2 becomes 02 and seven zeros,
// 256 becomes 00 01 and six zeros.
void put64(Bytes& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A double goes in as its tag and raw bit pattern, nine bytes in all, with no rounding or text
// form between.
void put_float(Bytes& out, double v) {
  out.push_back(0x04);
  put64(out, std::bit_cast<std::uint64_t>(v));
}

// A two-field record takes 28 bytes: one tag, two doubles of nine, the end byte and an eight-byte
// count.
Bytes vec2_bytes(double x, double y) {
  Bytes b{0x15};
  put_float(b, x);
  put_float(b, y);
  b.push_back(0xff);
  put64(b, 2);
  return b;
}

// Three integer widths in one record, to show that the declared width leaves no trace in the hash.
struct Counts {
  std::uint8_t a = 0;
  std::uint32_t b = 0;
  std::uint64_t c = 0;
  static constexpr std::string_view type_name = "Counts";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("a", &Counts::a), J::field("b", &Counts::b), J::field("c", &Counts::c));
  }
};

struct Inner {
  double units = 0.0;
  static constexpr std::string_view type_name = "Inner";
  template <class J = json::Describe>
  static constexpr auto fields() { return J::list(J::field("units", &Inner::units)); }
};

// The name "units" occurs at two depths here, as a list in this record and as a number inside
// Inner, which the skip test needs. Keep both when editing.
struct Outer {
  double seed = 0.0;
  std::vector<Inner> units;
  Inner nested;
  std::vector<double> marks;
  static constexpr std::string_view type_name = "Outer";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("seed", &Outer::seed), J::field("units", &Outer::units),
                      J::field("nested", &Outer::nested), J::field("marks", &Outer::marks).omit_empty());
  }
};

// The same two fields under other names, and in the other order.
struct Renamed {
  double p = 0.0, q = 0.0;
  static constexpr std::string_view type_name = "Renamed";
  template <class J = json::Describe>
  static constexpr auto fields() { return J::list(J::field("p", &Renamed::p), J::field("q", &Renamed::q)); }
};
// Declared x then y but listed y then x: the hash follows the list in fields(), not the memory
// layout.
struct Swapped {
  double x = 0.0, y = 0.0;
  static constexpr std::string_view type_name = "Swapped";
  template <class J = json::Describe>
  static constexpr auto fields() { return J::list(J::field("y", &Swapped::y), J::field("x", &Swapped::x)); }
};

enum class Team : std::uint8_t { Red, Blue };
constexpr std::array<std::string_view, 2> names_of(Team) { return {"Red", "Blue"}; }

struct Order {
  struct Halt {
    static constexpr std::string_view type_name = "Halt";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
  };
  struct Goto {
    Vec2 to;
    static constexpr std::string_view type_name = "Goto";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("to", &Goto::to)); }
  };
  // The alternative's position is what gets hashed: Halt is 0 and Goto is 1, so reordering the
  // variant changes the expected bytes.
  std::variant<Halt, Goto> value = Halt{};
  static constexpr std::string_view type_name = "Order";
  static constexpr json::Tagging tagging = json::Tagging::external();
};

struct Fuse {
  struct Delay {
    double delay_s = 0.0;
    static constexpr std::string_view type_name = "Delay";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("delay_s", &Delay::delay_s)); }
  };
  std::variant<Delay> value = Delay{};
  static constexpr std::string_view type_name = "Fuse";
  static constexpr json::Tagging tagging = json::Tagging::internal("type");
};

TEST(Checksum, WorkedVec2Example) {
  // 1.5 is 0x3FF8000000000000, so lowest byte first it ends in f8 3f; -2.0 likewise ends in 00 c0.
  const Bytes expected{0x15, 0x04, 0, 0, 0, 0, 0, 0, 0xf8, 0x3f, 0x04, 0, 0, 0, 0, 0, 0, 0, 0xc0,
                       0xff, 2,    0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(vec2_bytes(1.5, -2.0), expected);
  EXPECT_EQ(checksum::hash_of(Vec2{1.5, -2.0}), 0xa875e9fd5749809aULL);
  // Checking the local loop against the same literal shows that the other tests may use fnv as
  // their reference.
  EXPECT_EQ(fnv(expected), 0xa875e9fd5749809aULL);
}

TEST(Checksum, KindsFoldTheirTagsAndBytes) {
  Bytes pose{0x15};
  const Bytes pos = vec2_bytes(1.0, 2.0);
  pose.insert(pose.end(), pos.begin(), pos.end());
  put_float(pose, 0.5);
  pose.push_back(0xff);
  put64(pose, 2);
  EXPECT_EQ(pose.size(), 47u);
  EXPECT_EQ(checksum::hash_of(Pose{{1.0, 2.0}, 0.5}), fnv(pose));

  Bytes empty{0x10, 0xff};
  put64(empty, 0);
  EXPECT_EQ(checksum::hash_of(std::vector<double>{}), fnv(empty));

  // For {{1.0}, {}} each inner list closes with its own count, 1 then 0, before the outer list
  // closes with 2. The empty inner list therefore still adds bytes.
  Bytes nested{0x10, 0x10};
  put_float(nested, 1.0);
  nested.push_back(0xff);
  put64(nested, 1);
  nested.insert(nested.end(), {0x10, 0xff});
  put64(nested, 0);
  nested.push_back(0xff);
  put64(nested, 2);
  EXPECT_EQ(checksum::hash_of(std::vector<std::vector<double>>{{1.0}, {}}), fnv(nested));

  // A string's length comes before its characters, unlike a list, whose count comes after its
  // elements.
  Bytes text{0x07};
  put64(text, 0);
  EXPECT_EQ(checksum::hash_of(std::string()), fnv(text));

  Bytes some{0x0a};
  put_float(some, 3.0);
  EXPECT_EQ(checksum::hash_of(std::optional<double>(3.0)), fnv(some));
  // An empty optional is a lone tag byte, while a bool is a tag and a single value byte, not
  // eight.
  EXPECT_EQ(checksum::hash_of(std::optional<double>()), fnv({0x09}));
  EXPECT_EQ(checksum::hash_of(true), fnv({0x01, 0x01}));

  Bytes pair{0x11};
  put_float(pair, 1.0);
  put_float(pair, 2.0);
  pair.push_back(0xff);
  put64(pair, 2);
  EXPECT_EQ(checksum::hash_of(std::pair<double, double>{1.0, 2.0}), fnv(pair));
}

TEST(Checksum, ValuesHashByBitsAndIntegersByValue) {
  EXPECT_NE(checksum::hash_of(Vec2{0.0, 0.0}), checksum::hash_of(Vec2{-0.0, 0.0}));
  Bytes neg = vec2_bytes(-0.0, 0.0);
  // Offset 2 skips the record and double tags. The sign bit of -0.0 lies in the top byte, which is
  // written last as 0x80, so zeros that compare equal still hash apart.
  EXPECT_EQ(Bytes(neg.begin() + 2, neg.begin() + 10), (Bytes{0, 0, 0, 0, 0, 0, 0, 0x80}));
  EXPECT_EQ(checksum::hash_of(std::uint8_t{200}), checksum::hash_of(std::uint64_t{200}));
  Bytes counts{0x15};
  for (int i = 0; i < 3; ++i) {
    counts.push_back(0x03);
    put64(counts, 5);
  }
  counts.push_back(0xff);
  put64(counts, 3);
  EXPECT_EQ(checksum::hash_of(Counts{5, 5, 5}), fnv(counts));
}

TEST(Checksum, CountsAndIntegersEitherSideOf256HashAsTheirEightBytes) {
  // Below 256 the seven zero bytes on top are folded into one step.
  for (std::uint64_t v : {0ULL, 1ULL, 200ULL, 255ULL, 256ULL, 257ULL, 65535ULL, 1ULL << 32, ~0ULL}) {
    Bytes number{0x03};
    put64(number, v);
    EXPECT_EQ(checksum::hash_of(v), fnv(number)) << v;
  }
  // Lengths on both sides of 256 check the string's leading length as well as the list's closing
  // count.
  for (std::size_t n : {0, 1, 255, 256, 300}) {
    const std::string s(n, 'q');
    Bytes text{0x07};
    put64(text, n);
    text.insert(text.end(), s.begin(), s.end());
    EXPECT_EQ(checksum::hash_of(s), fnv(text)) << n;
    Bytes list{0x10};
    for (std::size_t i = 0; i < n; ++i) put_float(list, 0.25);
    list.push_back(0xff);
    put64(list, n);
    EXPECT_EQ(checksum::hash_of(std::vector<double>(n, 0.25)), fnv(list)) << n;
  }
}

TEST(Checksum, SkipLeavesOutOnlyTheOutermostField) {
  // Skipping "units" drops the list holding 2.0 and keeps seed 1.0 and nested 3.0, so the outer
  // count is 2.
  Outer o{1.0, {Inner{2.0}}, Inner{3.0}, {}};
  Bytes with_skip{0x15};
  put_float(with_skip, 1.0);
  // "units" is gone; the nested record's own "units" stays.
  with_skip.push_back(0x15);
  put_float(with_skip, 3.0);
  with_skip.push_back(0xff);
  put64(with_skip, 1);
  with_skip.push_back(0xff);
  put64(with_skip, 2);  // seed and nested: the omitted empty marks are not counted either
  EXPECT_EQ(checksum::hash_of(o, "units"), fnv(with_skip));
  EXPECT_NE(checksum::hash_of(o, "units"), checksum::hash_of(o));
  // With its single field skipped, the record still folds its tag, end byte and a count of zero.
  EXPECT_EQ(checksum::hash_of(Inner{2.0}, "units"), fnv({0x15, 0xff, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Checksum, NamesNeverHashButOrderDoes) {
  EXPECT_EQ(checksum::hash_of(Renamed{1.0, 2.0}), checksum::hash_of(Vec2{1.0, 2.0}));
  // Swapped folds 2.0 before 1.0, whereas Vec2 folds 1.0 first.
  EXPECT_NE(checksum::hash_of(Swapped{1.0, 2.0}), checksum::hash_of(Vec2{1.0, 2.0}));
}

TEST(Checksum, EnumerationsHashByIndexOrAsTheirTaggedObject) {
  Bytes blue{0x0d};
  put64(blue, 1);
  EXPECT_EQ(checksum::hash_of(Team::Blue), fnv(blue));

  // An alternative with fields folds its index and then the fields directly, without a record tag
  // of its own. Halt has none, so below it folds just like a plain enumerator.
  Bytes go{0x16};
  put64(go, 1);
  const Bytes to = vec2_bytes(4.0, 5.0);
  go.insert(go.end(), to.begin(), to.end());
  go.push_back(0xff);
  put64(go, 1);
  EXPECT_EQ(checksum::hash_of(Order{Order::Goto{{4.0, 5.0}}}), fnv(go));
  Bytes halt{0x0d};
  put64(halt, 0);
  EXPECT_EQ(checksum::hash_of(Order{}), fnv(halt));

  // With internal tagging the alternative's name is hashed as a string value and counts as a
  // field, giving 2 with delay_s. The key "type" itself adds nothing.
  Bytes delay{0x15, 0x07};
  put64(delay, 5);
  for (char c : std::string_view("Delay")) delay.push_back(static_cast<std::uint8_t>(c));
  put_float(delay, 0.25);
  delay.push_back(0xff);
  put64(delay, 2);
  EXPECT_EQ(checksum::hash_of(Fuse{Fuse::Delay{0.25}}), fnv(delay));
}

TEST(Checksum, MaterialIdFoldsAsAWrappedNumber) {
  // A paint mark: the point's record, then the id as 0x0E and an unsigned 3.
  Bytes mark{0x15};
  const Bytes at = vec2_bytes(1.5, -2.0);
  mark.insert(mark.end(), at.begin(), at.end());
  mark.push_back(0x0e);
  // The wrapper byte stands in front of the ordinary integer encoding, so an id of 3 hashes
  // differently from a bare 3 although the JSON below is identical.
  mark.push_back(0x03);
  put64(mark, 3);
  mark.push_back(0xff);
  put64(mark, 2);
  const PaintMark paint{{1.5, -2.0}, MaterialId{3}};
  EXPECT_EQ(checksum::hash_of(paint), fnv(mark));
  EXPECT_EQ(checksum::hash_of(paint), 0xa058d9e9e797ece6ULL);
  // Stored as the bare number all the same.
  EXPECT_EQ(json::to_string(paint), R"({"at":{"x":1.5,"y":-2.0},"material":3})");
}

}  // namespace
}  // namespace sim::checksum_test
