// Armour materials and the fittings table: the stock rows, equality, and the
// JSON forms of ids, materials and tables with the reader's sentences.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/armour/material.hpp"
#include "sim/core/json.hpp"
#include "sim/fittings/fittings.hpp"

namespace sim {
namespace {

// The expected figures are written out here instead of being taken from the table, so a change to
// a stock row has to be made in both places.
struct Row {
  std::string name;
  double density, specific_energy, ricochet_factor, spall_fraction;
  std::array<std::uint8_t, 3> color;
};

// Row order counts as much as the figures, because a material id is an index into the table:
// moving a row would change what painted faces are made of. The figures are compared exactly.
void expect_rows(const MaterialTable& t, const std::vector<Row>& rows) {
  // ASSERT leaves this helper when the sizes differ, so the loop cannot read past the shorter
  // list. It does not end the calling test, which goes on to its next line.
  ASSERT_EQ(t.materials.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const Material& m = t.materials[i];
    EXPECT_EQ(m.name, rows[i].name);
    EXPECT_EQ(m.density, rows[i].density);
    EXPECT_EQ(m.specific_energy, rows[i].specific_energy);
    EXPECT_EQ(m.ricochet_factor, rows[i].ricochet_factor);
    EXPECT_EQ(m.spall_fraction, rows[i].spall_fraction);
    EXPECT_EQ(m.color, rows[i].color);
  }
}

TEST(MaterialTable, StandardRows) {
  expect_rows(MaterialTable::standard(), {
                                             {"empty", 1.2, 0, 0, 0, {0, 0, 0}},
                                             {"steel", 7850, 4.5e9, 1.0, 0.35, {140, 150, 160}},
                                             {"hardened steel", 7850, 6.0e9, 1.1, 0.5, {95, 110, 135}},
                                             {"aluminium", 2700, 1.6e9, 0.8, 0.25, {190, 195, 200}},
                                             {"composite", 3200, 3.8e9, 0.6, 0.1, {170, 140, 90}},
                                             {"wood", 700, 1.2e8, 0.3, 0.05, {140, 100, 60}},
                                         });
  EXPECT_EQ(MaterialTable::standard().materials[2].name.size(), 14u);
}

// Block hulls name these rows by number, for example 2 for machinery, so a new row belongs at the
// end if the existing numbers are to keep their meaning.
TEST(MaterialTable, FittingsRows) {
  expect_rows(fittings::table(), {
                                     {"empty", 1.2, 0, 0, 0, {0, 0, 0}},
                                     {"track", 2500, 2.5e8, 0.25, 0.1, {70, 72, 78}},
                                     {"machinery", 1800, 3.0e8, 0.1, 0.2, {150, 110, 60}},
                                     {"concrete", 2400, 3.5e8, 0.4, 0.3, {120, 118, 110}},
                                     {"steel", 7850, 4.5e9, 1.0, 0.35, {140, 150, 160}},
                                     {"fuel tank", 900, 1.2e8, 0.1, 0.05, {180, 150, 50}},
                                     {"ammunition", 3000, 5.0e8, 0.15, 0.2, {170, 80, 55}},
                                     {"rubber", 600, 4.0e7, 0.05, 0, {40, 40, 42}},
                                     {"wheel rim", 2500, 5.0e8, 0.3, 0.2, {110, 112, 118}},
                                     {"med bay", 800, 1.5e8, 0.1, 0.1, {205, 210, 200}},
                                     {"scrap", 1500, 8.0e8, 0.3, 0.25, {125, 110, 95}},
                                 });
  // A plate of fittings steel reads exactly as armour steel does.
  EXPECT_EQ(fittings::table().materials[4], MaterialTable::standard().materials[1]);
}

// Each call must give a table of its own, colours included. An edit to one may not show in
// another, nor in what the next call returns.
TEST(MaterialTable, CopiesAreEqualAndIndependent) {
  const MaterialTable a = fittings::table();
  MaterialTable b = fittings::table();
  EXPECT_EQ(a, b);
  // Changes one colour byte of concrete from 110 to 111, the smallest difference there can be.
  // Equality has to reach into the colour array to see it.
  b.materials[3].color[2] = 111;
  EXPECT_NE(a, b);
  EXPECT_EQ(a, fittings::table());

  MaterialTable c = MaterialTable::standard();
  c.materials[5].density = 701;
  EXPECT_NE(c, MaterialTable::standard());
  MaterialTable shorter = MaterialTable::standard();
  // The five rows left are equal to the first five of the full table, so only the length tells the
  // two apart.
  shorter.materials.pop_back();
  EXPECT_NE(shorter, MaterialTable::standard());
}

TEST(MaterialJson, WrittenForms) {
  const Material steel = MaterialTable::standard().materials[1];
  // Figures are doubles and keep a decimal point even when whole, and 4.5e9 is written out in full
  // without an exponent. Colour parts are integers and have none.
  EXPECT_EQ(json::to_string(steel),
            R"({"name":"steel","density":7850.0,"specific_energy":4500000000.0,"ricochet_factor":1.0,)"
            R"("spall_fraction":0.35,"color":[140,150,160]})");
  const MaterialTable one{{MaterialTable::standard().materials[0]}};
  EXPECT_EQ(json::to_string(one),
            R"({"materials":[{"name":"empty","density":1.2,"specific_energy":0.0,"ricochet_factor":0.0,)"
            R"("spall_fraction":0.0,"color":[0,0,0]}]})");
  // An id is stored as a bare number, not as an object around its value.
  EXPECT_EQ(json::to_string(MaterialId{65535}), "65535");

  // The value tree keeps the same members, an id as an unsigned number.
  const json::Value v = json::to_value(steel);
  // `get` gives a null pointer for a key that is absent. ASSERT stops the test here, before the
  // next line follows the pointer.
  ASSERT_NE(v.get("color"), nullptr);
  // Built from std::uint64_t so that the expected values are unsigned numbers in the tree, not
  // signed ones or doubles.
  EXPECT_EQ(*v.get("color"), json::Value(json::Value::Array{json::Value(std::uint64_t{140}),
                                                             json::Value(std::uint64_t{150}),
                                                             json::Value(std::uint64_t{160})}));
  EXPECT_EQ(json::to_value(MaterialId{7}), json::Value(std::uint64_t{7}));
}

TEST(MaterialJson, RoundTrips) {
  // The empty table is included because a list without rows must survive writing and reading too.
  for (const MaterialTable& t : {MaterialTable::standard(), fittings::table(), MaterialTable{}}) {
    EXPECT_EQ(json::from_str<MaterialTable>(json::to_string(t)), t);
    EXPECT_EQ(json::from_str<MaterialTable>(json::to_string_pretty(t, "  ")), t);
    // The value tree is a second way in and out beside the text, so it is checked by itself.
    EXPECT_EQ(json::from_value<MaterialTable>(json::to_value(t)), t);
  }
}

struct IdCase {
  const char* text;
  Result<MaterialId> expected;
};

// An id has to be a whole number from 0 to 65535. A decimal point or an exponent makes a number
// floating point, even when its value is whole, and the error shows the value read, not the text:
// `1e0` is reported as `1.0`. The column is that of the last character of the number or string.
TEST(MaterialJson, ReadsIds) {
  const std::vector<IdCase> cases{
      {"0", 0},
      {"65535", 65535},
      {"65536", std::unexpected("invalid value: integer `65536`, expected u16 at line 1 column 5")},
      {"-1", std::unexpected("invalid value: integer `-1`, expected u16 at line 1 column 2")},
      {"1.0", std::unexpected("invalid type: floating point `1.0`, expected u16 at line 1 column 3")},
      {"1e0", std::unexpected("invalid type: floating point `1.0`, expected u16 at line 1 column 3")},
      {"\"1\"", std::unexpected("invalid type: string \"1\", expected u16 at line 1 column 3")},
  };
  for (const IdCase& c : cases) EXPECT_EQ(json::from_str<MaterialId>(c.text), c.expected) << c.text;
}

// Five of the six members, without braces, so that each case can add its own colour. It is 81
// characters long and the columns expected below count on that: with a brace on either side the
// closing one is at column 83. A change of length here moves those columns.
const std::string five = R"("name":"a","density":1,"specific_energy":2,"ricochet_factor":3,"spall_fraction":4)";

struct MaterialCase {
  std::string text;
  Result<Material> expected;
};

TEST(MaterialJson, ReadsMaterials) {
  const Material red{"a", 1, 2, 3, 4, {255, 0, 0}};
  // A colour must have exactly three parts, and the two ways to miss that read differently. Too
  // few is an invalid length, found at the closing bracket; too many is trailing characters, found
  // at the fourth part. Each part must fit in 0 to 255, so 256 is the first refused. No member may
  // be left out, so an array of five fails, and an object with several missing names the first in
  // field order.
  const std::vector<MaterialCase> cases{
      {"{" + five + R"(,"color":[255,0,0]})", red},
      // Unknown keys are skipped with their values; keys come in any order.
      {R"({"color":[255,0,0],"shine":{"x":[1]},)" + five + "}", red},
      {R"(["a",1,2,3,4,[255,0,0]])", red},
      {"{" + five + "}", std::unexpected("missing field `color` at line 1 column 83")},
      {R"({"color":[255,0,0]})", std::unexpected("missing field `name` at line 1 column 19")},
      {"{" + five + R"(,"color":[256,0,0]})",
       std::unexpected("invalid value: integer `256`, expected u8 at line 1 column 95")},
      {"{" + five + R"(,"color":[1,2]})",
       std::unexpected("invalid length 2, expected an array of length 3 at line 1 column 96")},
      {"{" + five + R"(,"color":[1,2,3,4]})", std::unexpected("trailing characters at line 1 column 99")},
      {R"({"name":"a","name":"b"})", std::unexpected("duplicate field `name` at line 1 column 18")},
      {R"(["a",1,2,3,4])",
       std::unexpected("invalid length 5, expected struct Material with 6 elements at line 1 column 13")},
      {"3", std::unexpected("invalid type: integer `3`, expected struct Material at line 1 column 1")},
      {"\"steel\"",
       std::unexpected("invalid type: string \"steel\", expected struct Material at line 1 column 7")},
  };
  for (const MaterialCase& c : cases) EXPECT_EQ(json::from_str<Material>(c.text), c.expected) << c.text;
}

// Holds either the table or the exact error sentence that the text must produce.
struct TableCase {
  std::string text;
  Result<MaterialTable> expected;
};

TEST(MaterialJson, ReadsTables) {
  // In `[[]]` the outer array stands for the table and the inner one for its list of rows, so it
  // reads as an empty table. A plain `[]` is a table whose one member is missing, and is refused.
  // A null is not taken as an empty list either, whether it stands for the table or for its rows.
  const std::vector<TableCase> cases{
      {R"({"materials":[]})", MaterialTable{}},
      {R"([[]])", MaterialTable{}},
      {R"({"version":3,"materials":[["a",1,2,3,4,[1,2,3]]]})", MaterialTable{{{"a", 1, 2, 3, 4, {1, 2, 3}}}}},
      {"{}", std::unexpected("missing field `materials` at line 1 column 2")},
      {R"({"materials":[],"materials":[]})", std::unexpected("duplicate field `materials` at line 1 column 27")},
      {"[]", std::unexpected("invalid length 0, expected struct MaterialTable with 1 element at line 1 column 2")},
      {"null", std::unexpected("invalid type: null, expected struct MaterialTable at line 1 column 4")},
      {R"({"materials":null})", std::unexpected("invalid type: null, expected a sequence at line 1 column 17")},
  };
  for (const TableCase& c : cases) EXPECT_EQ(json::from_str<MaterialTable>(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace sim
