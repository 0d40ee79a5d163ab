/*
 * Fixes how a stowage record of seven numbers is written, read, compared and hashed. One sample
 * value runs through most tests; it is written as text or as a value tree and read back through
 * from_tree, which parses to a tree first and then converts. Equality follows ordinary
 * floating-point rules, but null is refused on reading, so a record with an infinite number can be
 * written and not read again.
 */
#include "sim/shell/stowed.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"

namespace sim {
namespace {

// The seven values differ from one another, so two members swapped in writing or reading would
// show.
const Stowed sample{0.6, 0.0975, 9.25, 0.5, 0.3, 0.0, 4.5};

// Reads a stowage record the way rounds read it: from a value tree, and from
// buffered content (inside a tagged object).
Result<Stowed> from_tree(std::string_view text) {
  // A syntax error is passed on as it is. Faults found while converting the tree carry no line or
  // column.
  auto tree = json::from_str<json::Value>(text);
  if (!tree) return std::unexpected(tree.error());
  return json::from_value<Stowed>(*tree);
}

TEST(Stowed, WritesItsSevenMembersInOrder) {
  EXPECT_EQ(json::to_string(sample),
            R"({"length":0.6,"width":0.0975,"mass":9.25,"gunpowder_kg":0.5,"brass_kg":0.3,"tnt_kg":0.0,)"
            R"("hand_loading_time":4.5})");
  // A value tree lists members by key, so brass_kg comes first here although the record itself
  // starts with length.
  EXPECT_EQ(json::to_string(json::to_value(sample)),
            R"({"brass_kg":0.3,"gunpowder_kg":0.5,"hand_loading_time":4.5,"length":0.6,"mass":9.25,)"
            R"("tnt_kg":0.0,"width":0.0975})");
  EXPECT_EQ(json::to_text(Stowed{1, 2, 3, 4, 5, 6, 7}),
            "Stowed { length: 1.0, width: 2.0, mass: 3.0, gunpowder_kg: 4.0, brass_kg: 5.0, tnt_kg: 6.0, "
            "hand_loading_time: 7.0 }");
}

TEST(Stowed, ReadsObjectsAndArraysOfSevenNumbers) {
  EXPECT_EQ(from_tree(json::to_string(sample)).value(), sample);
  // Member order does not matter, an integer 0 is read as a float, and the unknown member note is
  // skipped with its contents.
  EXPECT_EQ(from_tree(R"({"hand_loading_time":4.5,"tnt_kg":0,"brass_kg":0.3,"gunpowder_kg":0.5,"mass":9.25,)"
                      R"("width":0.0975,"length":0.6,"note":[1,{"x":null}]})")
                .value(),
            sample);
  EXPECT_EQ(from_tree("[1,2,3,4,5,6,7]").value(), (Stowed{1, 2, 3, 4, 5, 6, 7}));
}

TEST(Stowed, RefusalsNameTheFault) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"length":1,"width":1,"mass":1,"gunpowder_kg":1,"brass_kg":1,"hand_loading_time":1})",
       "missing field `tnt_kg`"},
      // The first missing member in field order is the one named.
      {R"({"length":1,"width":1,"gunpowder_kg":1,"brass_kg":1,"hand_loading_time":1})", "missing field `mass`"},
      {R"({"length":null,"width":1,"mass":1,"gunpowder_kg":1,"brass_kg":1,"tnt_kg":1,"hand_loading_time":1})",
       "invalid type: null, expected f64"},
      {"[1,2,3,4,5,6]", "invalid length 6, expected struct Stowed with 7 elements"},
      {"[1,2,3,4,5,6,7,8]", "invalid length 8, expected fewer elements in array"},
      {"null", "invalid type: null, expected struct Stowed"},
  };
  for (auto [text, sentence] : cases) EXPECT_EQ(from_tree(text).error(), sentence) << text;
  // A value tree cannot hold a repeated key; the text reader refuses it.
  EXPECT_EQ(json::from_str<Stowed>(R"({"length":1,"length":1})").error(),
            "duplicate field `length` at line 1 column 20");
}

TEST(Stowed, NonFiniteNumbersDoNotReadBack) {
  Stowed s = sample;
  s.mass = INFINITY;
  const std::string text = json::to_string(s);
  EXPECT_NE(text.find(R"("mass":null)"), std::string::npos) << text;
  EXPECT_EQ(from_tree(text).error(), "invalid type: null, expected f64");
}

TEST(Stowed, ComparesAsNumbers) {
  Stowed a = sample, b = sample;
  // Negative zero equals zero as for plain doubles, and the NaN set below makes a record unequal
  // even to itself.
  b.tnt_kg = -0.0;
  EXPECT_EQ(a, b);
  a.length = NAN;
  EXPECT_NE(a, a);
}

TEST(Stowed, HashesSevenFloatsAsOneRecord) {
  // 0x15, seven times 0x04 and eight bytes, 0xff and the count 7.
  checksum::Hasher h;
  h.byte(0x15);
  // The values go in member order, so moving a member within the record would change the checksum.
  for (double v : {0.6, 0.0975, 9.25, 0.5, 0.3, 0.0, 4.5}) h.float_(v);
  h.byte(0xff);
  h.u64(7);
  EXPECT_EQ(checksum::hash_of(sample), h.state);
}

}  // namespace
}  // namespace sim
