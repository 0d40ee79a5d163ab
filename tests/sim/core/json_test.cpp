/*
 * Pins down, string by string, what the sim JSON library writes, what it accepts and the exact
 * sentence it gives on refusal. The records at the top describe themselves through fields() or a
 * tagging, or carry their own write_json and read_json, and the tests push them along two routes:
 * text through to_string and from_str, and value trees through to_value and from_value. The two
 * routes share their rules but differ in detail, since errors from a tree carry no line or column
 * and its objects are sorted by key. Failures come back as the error string of the result, which
 * error_of and tree_error_of turn into something comparable. Random inputs come from fixed seeds,
 * so each run sees the same ones.
 */
#include "sim/core/json.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "sim/core/format.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
namespace {

// A small family of records that exercises every kind of member.
enum class Density : std::uint8_t { Compact, Full, Off };
// The unnamed parameter only selects the overload by type. The names stand in the order of the
// enumerators, so Compact is 0, Full is 1 and Off is 2; a new enumerator needs its name at the
// same position and a larger array.
constexpr std::array<std::string_view, 3> names_of(Density) { return {"Compact", "Full", "Off"}; }

// Mixes required members (small, speed), members that fall back to their initialisers (count,
// label, density), one that may be null or absent (aim) and one left out of the JSON when empty
// (marks).
struct Sample {
  std::uint8_t small = 0;
  // The default is 7 rather than 0, so a reader that zeroed an absent member instead of keeping
  // its initialiser would be noticed.
  std::uint32_t count = 7;
  double speed = 0.0;
  std::optional<Vec2> aim;
  std::vector<double> marks;
  std::string label;
  Density density = Density::Full;

  static constexpr std::string_view type_name = "Sample";
  template <class J = json::Describe>
  static constexpr auto fields() {
    // This order is both the order of keys in written text and the order of elements in the array
    // form. The text [1, 2, 3.5, [0, 1]] therefore fills small, count, speed and aim, and moving a
    // field changes the expected strings below.
    return J::list(J::field("small", &Sample::small),
                   J::field("count", &Sample::count).default_(),
                   J::field("speed", &Sample::speed),
                   J::field("aim", &Sample::aim),
                   J::field("marks", &Sample::marks).omit_empty(),
                   J::field("label", &Sample::label).default_(),
                   J::field("density", &Sample::density).default_());
  }
  bool operator==(const Sample&) const = default;
};

// With internal tagging the variant's name sits under "type" beside the alternative's own members,
// as in {"type":"Delay","delay_s":0.5}. The order inside the variant matters too: Impact is index
// 0 and the default, Delay is index 1, and tagged content may name them by that number.
struct Fuse {
  struct Impact {
    static constexpr std::string_view type_name = "Impact";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const Impact&) const = default;
  };
  struct Delay {
    double delay_s = 0.0;
    static constexpr std::string_view type_name = "Delay";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("delay_s", &Delay::delay_s)); }
    bool operator==(const Delay&) const = default;
  };
  std::variant<Impact, Delay> value;
  static constexpr std::string_view type_name = "Fuse";
  static constexpr json::Tagging tagging = json::Tagging::internal("type");
  bool operator==(const Fuse&) const = default;
};

// Puts a tagged value inside a plain record, once as a required member and once as the elements of
// a list that may be absent.
struct Carrier {
  Fuse fuse;
  std::vector<Fuse> inner;
  static constexpr std::string_view type_name = "Carrier";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("fuse", &Carrier::fuse), J::field("inner", &Carrier::inner).default_());
  }
  bool operator==(const Carrier&) const = default;
};

// External tagging has two shapes: an alternative without fields is the bare string "Player", and
// one with fields is an object with a single key, {"Hunter":{"skill":2}}.
struct Brain {
  struct Player {
    static constexpr std::string_view type_name = "Player";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const Player&) const = default;
  };
  struct Hunter {
    std::uint8_t skill = 0;
    static constexpr std::string_view type_name = "Hunter";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("skill", &Hunter::skill)); }
    bool operator==(const Hunter&) const = default;
  };
  std::variant<Player, Hunter> value;
  static constexpr std::string_view type_name = "Brain";
  static constexpr json::Tagging tagging = json::Tagging::external();
  bool operator==(const Brain&) const = default;
};

// A tagged value whose alternative holds another tagged value and an enumeration. Its members are
// read from buffered content, where looser forms are accepted than at the top of a document, such
// as an index for a tag.
struct Outer {
  struct Holds {
    Fuse fuse;
    Density density = Density::Full;
    static constexpr std::string_view type_name = "Holds";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("fuse", &Holds::fuse), J::field("density", &Holds::density));
    }
  };
  std::variant<Holds> value = Holds{};
  static constexpr std::string_view type_name = "Outer";
  static constexpr json::Tagging tagging = json::Tagging::internal("type");
};
// An alternative holding a value tree: read from content set aside by the
// tag's reader, or from a tree.
struct Note {
  struct Text {
    // Takes any JSON at all, so whatever rules hold for trees, such as the refusal of repeated
    // keys, have to be applied when buffered content is turned into this member.
    json::Value body;
    static constexpr std::string_view type_name = "Text";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("body", &Text::body)); }
    bool operator==(const Text&) const = default;
  };
  std::variant<Text> value;
  static constexpr std::string_view type_name = "Note";
  static constexpr json::Tagging tagging = json::Tagging::internal("type");
  bool operator==(const Note&) const = default;
};

// A form of its own that writes another document's text inside its own.
struct Quoted {
  Vec2 inner;
  // The inner to_string runs while w is halfway through the outer document, so the two must not
  // disturb each other's output. Its result is then written as an ordinary string, with its quotes
  // escaped.
  void write_json(json::Writer& w) const { w.string(json::to_string(inner)); }
  // Works in two stages: the outer source yields the unescaped string, then a separate from_str
  // parses that string. A failure of the second stage is only a sentence, so it is wrapped as a
  // custom error before it goes up.
  static json::Status read_json(json::Source& s, Quoted& out) {
    std::string text;
    if (auto st = s.read_string(text, "a quoted Vec2"); !st) return st;
    auto v = json::from_str<Vec2>(text);
    if (!v) return std::unexpected(json::custom_error(v.error()));
    out.inner = *v;
    return {};
  }
};

// A form of its own walking an object by hand, keeping the keys.
struct Tally {
  // A vector of pairs keeps the keys in the order they came and would keep a repeated key twice,
  // which a map would not. Reading appends, so it expects to start from an empty list.
  std::vector<std::pair<std::string, double>> counts;
  void write_json(json::Writer& w) const {
    w.open_record("Tally");
    // field announces the key and says whether the value is wanted; the number is written only on
    // true.
    for (const auto& [k, v] : counts)
      if (w.field(k)) w.float_(v);
    w.close_record();
  }
  // The calls follow a fixed order: begin_struct, then for each member next_key, value_follows and
  // the value, and at the end end_map. Both text and trees come through here, since the source
  // hides which one is being read.
  static json::Status read_json(json::Source& s, Tally& out) {
    auto form = s.begin_struct("a tally");
    if (!form) return std::unexpected(form.error());
    // Records may also be given as arrays, so the form has to be checked before the first key is
    // asked for.
    if (*form != json::Form::Map) return std::unexpected(json::custom_error("a tally is an object"));
    // Starts out as success and takes the first failure in the loop, so that control still reaches
    // end_map below.
    json::Status inner;
    for (;;) {
      // Declared inside the loop so that each round has a fresh string; the previous one was moved
      // into counts.
      std::string key;
      auto more = s.next_key(key);
      if (!more) {
        inner = std::unexpected(more.error());
        break;
      }
      // A result that holds false is the normal end of the object, unlike the failed result
      // handled above.
      if (!*more) break;
      double v = 0;
      if (inner = s.value_follows(); !inner) break;
      if (inner = s.read_double(v, "f64"); !inner) break;
      out.counts.emplace_back(std::move(key), v);
    }
    // Closes the object even after a failed member. The member's error came first and says more,
    // so it is returned in preference to whatever end_map reports.
    json::Status end = s.end_map();
    if (!inner) return inner;
    return end;
  }
};

// Yields the error sentence, or the marker "(read)" if the text was accepted. A wrongly accepted
// input then shows up as a plain string mismatch, and error() is never called on a result that
// holds a value.
template <class T>
std::string error_of(std::string_view text) {
  auto r = json::from_str<T>(text);
  return r ? std::string("(read)") : r.error();
}

TEST(JsonWrite, CompactPrettyAndTreeForms) {
  Sample s;
  s.small = 3;
  s.speed = 1.0;
  s.aim = Vec2{0.5, -2.0};
  s.label = "a\"b\n";
  // marks is still empty here, so its key does not appear at all, while count, label and density
  // are written although they have defaults on reading.
  EXPECT_EQ(json::to_string(s),
            R"({"small":3,"count":7,"speed":1.0,"aim":{"x":0.5,"y":-2.0},"label":"a\"b\n","density":"Full"})");
  // The four values take different layouts: 1e16 and 1e-7 are written with an exponent, 1e-5 is
  // spelled out as 0.00001, and -0.0 keeps its sign.
  s.marks = {1e16, 1e-5, 1e-7, -0.0};
  // An empty optional is written as null, in contrast to an empty marks, which is dropped.
  s.aim.reset();
  EXPECT_EQ(json::to_string_pretty(s, "  "),
            "{\n  \"small\": 3,\n  \"count\": 7,\n  \"speed\": 1.0,\n  \"aim\": null,\n  \"marks\": [\n"
            "    1e16,\n    0.00001,\n    1e-7,\n    -0.0\n  ],\n  \"label\": \"a\\\"b\\n\",\n"
            "  \"density\": \"Full\"\n}");
  // A tree orders members by key, whatever the record's field order.
  EXPECT_EQ(json::to_string(json::to_value(Pose{{1, 2}, 0.25})), R"({"angle":0.25,"pos":{"x":1.0,"y":2.0}})");
}

// Covers both ends of the plain layout: 9999999999999998.0 is spelled out while 1e16 is not, and
// 0.00001 still is. Whole numbers carry ".0", which keeps them floating point when read into a
// tree.
TEST(JsonWrite, NumbersTakeTheShortestTextThatReadsBack) {
  const std::pair<double, const char*> cases[] = {
      {3.0, "3.0"},        {-0.0, "-0.0"},  {0.1, "0.1"},   {0.30000000000000004, "0.30000000000000004"},
      {1e15, "1000000000000000.0"}, {9999999999999998.0, "9999999999999998.0"}, {1e16, "1e16"},
      {1.5e300, "1.5e300"}, {5e-324, "5e-324"}, {0.00001, "0.00001"}, {0.000012, "0.000012"},
      {123456.789, "123456.789"}};
  for (auto [v, text] : cases) {
    // The sign of -0.0 is checked by this text comparison alone, because the comparison of doubles
    // after it treats -0.0 and 0.0 as equal.
    EXPECT_EQ(json::to_string(v), text);
    EXPECT_EQ(json::from_str<double>(text).value(), v);
  }
  // JSON has no spelling for NaN or infinity. Text gets null, and the tree gets a default Value.
  EXPECT_EQ(json::to_string(std::numeric_limits<double>::quiet_NaN()), "null");
  EXPECT_EQ(json::to_string(-INFINITY), "null");
  EXPECT_EQ(json::to_value(INFINITY), json::Value());
}

TEST(JsonWrite, TaggedUnions) {
  EXPECT_EQ(json::to_string(Fuse{Fuse::Delay{0.5}}), R"({"type":"Delay","delay_s":0.5})");
  EXPECT_EQ(json::to_string(Fuse{}), R"({"type":"Impact"})");
  EXPECT_EQ(json::to_string(Brain{}), R"("Player")");
  // The alternative with a field becomes an object under its own name, while the fieldless one
  // above is only a string.
  EXPECT_EQ(json::to_string(Brain{Brain::Hunter{2}}), R"({"Hunter":{"skill":2}})");
  EXPECT_EQ(json::to_string_pretty(Brain{Brain::Hunter{2}}, "\t"), "{\n\t\"Hunter\": {\n\t\t\"skill\": 2\n\t}\n}");
}

// This form differs from JSON in more than punctuation: a filled optional reads Some(...),
// enumerators stand without quotes, and a tagged value shows only its alternative's name, so Fuse
// and Brain do not appear.
TEST(JsonText, OneLineForm) {
  EXPECT_EQ(json::to_text(Vec2{1.5, -2.0}), "Vec2 { x: 1.5, y: -2.0 }");
  EXPECT_EQ(json::to_text(Pose{{0.0, 3.0}, 0.25}), "Pose { pos: Vec2 { x: 0.0, y: 3.0 }, angle: 0.25 }");
  Sample s;
  s.aim = Vec2{};
  // An empty marks is shown here as [], although the JSON writer leaves it out.
  EXPECT_EQ(json::to_text(s),
            "Sample { small: 0, count: 7, speed: 0.0, aim: Some(Vec2 { x: 0.0, y: 0.0 }), marks: [], label: \"\", "
            "density: Full }");
  EXPECT_EQ(json::to_text(Fuse{}), "Impact");
  EXPECT_EQ(json::to_text(Brain{Brain::Hunter{1}}), "Hunter { skill: 1 }");
}

TEST(JsonRead, RecordsFromObjectsAndArrays) {
  // Members are matched by name, so their order is free, and integers are accepted where a double
  // is wanted.
  EXPECT_EQ(json::from_str<Vec2>(R"({"y": 2, "x": 1})").value(), (Vec2{1, 2}));
  EXPECT_EQ(json::from_str<Vec2>("[1, 2]").value(), (Vec2{1, 2}));
  // An unknown key is skipped together with its whole nested value, and reading goes on with the
  // next member.
  EXPECT_EQ(json::from_str<Vec2>(R"({"x": 1, "z": [{"deep": null}], "y": 2})").value(), (Vec2{1, 2}));
  EXPECT_EQ(json::from_str<Pose>("[[1, 2], 0.5]").value(), (Pose{{1, 2}, 0.5}));

  // small and speed are the members that must be present; count, marks, label and density are
  // absent here and keep their initial values.
  auto s = json::from_str<Sample>(R"({"small": 1, "speed": 2, "aim": null})").value();
  EXPECT_EQ(s.count, 7u);  // default when absent
  EXPECT_FALSE(s.aim);
  EXPECT_EQ(s.density, Density::Full);
  // An optional member may be absent altogether.
  EXPECT_TRUE(json::from_str<Sample>(R"({"small": 1, "speed": 2})"));
  // Trailing members with defaults may be left off the array form.
  auto a = json::from_str<Sample>(R"([1, 2, 3.5, [0, 1]])").value();
  // The array supplies four of the seven members in field order, so the second element overrides
  // the default of 7.
  EXPECT_EQ(a.count, 2u);
  EXPECT_EQ(a.aim, (Vec2{0, 1}));
  // An enumerator may also be written as an object with its name as the key and null as the value.
  EXPECT_EQ(json::from_str<Density>(R"({"Off": null})").value(), Density::Off);
}

// Sends values at the limits of their types through compact text, indented text and a tree, and
// expects an equal value from all three.
TEST(JsonRead, RoundTripsEveryForm) {
  Sample s;
  // 255 and 4294967295 are the largest values of their types, so a reader whose range check was
  // off by one would refuse them.
  s.small = 255;
  s.count = 4294967295u;
  s.speed = -1.25e-300;
  s.aim = Vec2{1e300, -5e-324};
  s.marks = {0.1, 2.0};
  // Holds a control byte, which the writer has to escape because the reader refuses it raw inside
  // a string, along with letters of two and four bytes.
  s.label = "\x01 caf\xc3\xa9 \xf0\x9f\x98\x80";
  s.density = Density::Off;
  EXPECT_EQ(json::from_str<Sample>(json::to_string(s)).value(), s);
  EXPECT_EQ(json::from_str<Sample>(json::to_string_pretty(s, "    ")).value(), s);
  EXPECT_EQ(json::from_value<Sample>(json::to_value(s)).value(), s);
  // Uses both alternatives, alone and in a list, so that a fieldless one and one with a field are
  // read back one after the other.
  Carrier c{Fuse{Fuse::Delay{2.5}}, {Fuse{}, Fuse{Fuse::Delay{1.0}}}};
  EXPECT_EQ(json::from_str<Carrier>(json::to_string(c)).value(), c);
  EXPECT_EQ(json::from_value<Carrier>(json::to_value(c)).value(), c);
  Brain b{Brain::Hunter{3}};
  EXPECT_EQ(json::from_str<Brain>(json::to_string(b)).value(), b);
  EXPECT_EQ(json::from_value<Brain>(json::to_value(b)).value(), b);
}

TEST(JsonRead, TaggedUnionForms) {
  // The tag may stand anywhere; an array's first element is the tag.
  EXPECT_EQ(json::from_str<Fuse>(R"({"delay_s": 1, "type": "Delay"})").value(), (Fuse{Fuse::Delay{1}}));
  // After the tag, the remaining elements fill the alternative's fields in order, so 1 becomes
  // delay_s.
  EXPECT_EQ(json::from_str<Fuse>(R"(["Delay", 1])").value(), (Fuse{Fuse::Delay{1}}));
  // A variant without fields ignores every other member.
  EXPECT_EQ(json::from_str<Fuse>(R"({"type": "Impact", "delay_s": "x"})").value(), Fuse{});
  // The length counts only what follows the tag: the array has two elements, but the sentence says
  // 1.
  EXPECT_EQ(error_of<Fuse>(R"(["Impact", 1])"), "invalid length 1, expected 0 elements in sequence");
  // Inside another tagged object the tag may be the variant's index, and a
  // plain enumeration may be an empty object.
  auto o = json::from_str<Outer>(R"({"type": "Holds", "fuse": {"type": 1, "delay_s": 3}, "density": {"Off": {}}})");
  // The later lines take the value out of the result, which is valid only if reading succeeded, so
  // the test stops here otherwise.
  ASSERT_TRUE(o) << o.error();
  // The tag 1 is the index of Delay among Fuse's alternatives.
  EXPECT_EQ(std::get<0>(o->value).fuse, (Fuse{Fuse::Delay{3}}));
  EXPECT_EQ(std::get<0>(o->value).density, Density::Off);
  // Neither holds outside buffered content.
  EXPECT_EQ(error_of<Fuse>(R"({"type": 1})"), "invalid type: integer `1`, expected variant identifier at line 1 column 10");
  // Column 8 is the space before the inner brace: the error is raised when the brace is seen,
  // before it is consumed.
  EXPECT_EQ(error_of<Density>(R"({"Off": {}})"), "invalid type: map, expected unit at line 1 column 8");
  // A tree read from its root is not buffered content either, so it is as strict as text; only the
  // position is missing from the sentence.
  EXPECT_EQ(json::from_value<Density>(json::from_str<json::Value>(R"({"Off": {}})").value()).error(),
            "invalid type: map, expected unit");
}

TEST(JsonRead, RefusalsUseTheReadersSentences) {
  // The column is the number of bytes of the line consumed when the error is raised. Empty text
  // gives 0, "[1]" is found too short once its bracket closes at column 3, and the sequence in
  // {"x": [1], "y": 1} is refused at column 6, just before its bracket.
  const std::pair<std::string_view, std::string_view> vec2_cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n ", "EOF while parsing a value at line 2 column 1"},
      {R"({"x": 1})", "missing field `y` at line 1 column 8"},
      {R"({"x": 1, "x": 2})", "duplicate field `x` at line 1 column 12"},
      {R"("a")", "invalid type: string \"a\", expected struct Vec2 at line 1 column 3"},
      {R"({"x": "a", "y": 1})", "invalid type: string \"a\", expected f64 at line 1 column 9"},
      {R"({"x": null, "y": 1})", "invalid type: null, expected f64 at line 1 column 10"},
      {R"({"x": true, "y": 1})", "invalid type: boolean `true`, expected f64 at line 1 column 10"},
      {R"({"x": [1], "y": 1})", "invalid type: sequence, expected f64 at line 1 column 6"},
      {"[1]", "invalid length 1, expected struct Vec2 with 2 elements at line 1 column 3"},
      {"[]", "invalid length 0, expected struct Vec2 with 2 elements at line 1 column 2"},
      {"[1, 2, 3]", "trailing characters at line 1 column 8"},
      {"[1, 2,]", "trailing comma at line 1 column 7"},
      {R"({"x": 1, "y": 2,})", "trailing comma at line 1 column 17"},
      {R"({"x": 1, "y": 2} x)", "trailing characters at line 1 column 18"},
      {R"({"x": 1 "y": 2})", "expected `,` or `}` at line 1 column 9"},
      {R"({"x" 1})", "expected `:` at line 1 column 6"},
      {R"({1: 2})", "key must be a string at line 1 column 2"},
      {R"({"x": 1, "y": 2)", "EOF while parsing an object at line 1 column 15"},
      {R"({"x": 1, "y": tru})", "expected ident at line 1 column 18"},
      {R"({"x": 01, "y": 2})", "invalid number at line 1 column 8"},
      {R"({"x": 1., "y": 2})", "invalid number at line 1 column 9"},
      {R"({"x": -, "y": 2})", "invalid number at line 1 column 8"},
      {R"({"x": 1e999, "y": 2})", "number out of range at line 1 column 11"},
      {R"({"x": @})", "expected value at line 1 column 7"},
      {"{\"x\": 1, \"\\q\": 2}", "invalid escape at line 1 column 12"},
      {"{\"x\": 1, \"\x01\": 2}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 11"},
      {"{\"x\": 1, \"\\ud800x\": 2}", "unexpected end of hex escape at line 1 column 17"},
      {"{\"x\": 1, \"\\udc00\": 2}", "lone leading surrogate in hex escape at line 1 column 16"},
      {"{\"x\": 1, \"\xff\": 2}", "invalid unicode code point at line 1 column 12"},
      {R"({"x": 1, "y)", "EOF while parsing a string at line 1 column 11"},
      {"[1, 2", "EOF while parsing a list at line 1 column 5"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
  };
  for (auto [text, sentence] : vec2_cases) EXPECT_EQ(error_of<Vec2>(text), sentence) << text;

  // Separates a wrong value from a wrong type. 300 and -1 are integers outside 0 to 255, so the
  // value is at fault. 1e2 is whole but written with an exponent, and -0 carries a sign no integer
  // can hold, so both count as floating point and the type is at fault.
  const std::pair<std::string_view, std::string_view> other_cases[] = {
      {"300", "invalid value: integer `300`, expected u8 at line 1 column 3"},
      {"-1", "invalid value: integer `-1`, expected u8 at line 1 column 2"},
      {"1.5", "invalid type: floating point `1.5`, expected u8 at line 1 column 3"},
      {"1e2", "invalid type: floating point `100.0`, expected u8 at line 1 column 3"},
      {"-0", "invalid type: floating point `-0.0`, expected u8 at line 1 column 2"},
  };
  for (auto [text, sentence] : other_cases) EXPECT_EQ(error_of<std::uint8_t>(text), sentence) << text;
  // 18446744073709551616 is 2^64, one more than 64 bits can hold. It turns into a floating point
  // number and is refused for its type, while the number just below it is accepted in the next
  // check.
  EXPECT_EQ(error_of<std::uint64_t>("18446744073709551616"),
            "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 20");
  EXPECT_EQ(json::from_str<std::uint64_t>("18446744073709551615").value(), 18446744073709551615ull);

  // Three names are listed after "one of"; the two of Fuse further down are joined with "or".
  EXPECT_EQ(error_of<Density>(R"("Tiny")"), "unknown variant `Tiny`, expected one of `Compact`, `Full`, `Off` at line 1 column 6");
  EXPECT_EQ(error_of<Density>("3"), "expected value at line 1 column 1");
  EXPECT_EQ(error_of<Fuse>(R"({"type": "Timed"})"), "unknown variant `Timed`, expected `Impact` or `Delay` at line 1 column 16");
  // The tag may stand anywhere, so its absence is certain only at the closing brace, which is
  // column 14.
  EXPECT_EQ(error_of<Fuse>(R"({"delay_s": 1})"), "missing field `type` at line 1 column 14");
  EXPECT_EQ(error_of<Fuse>(R"("Impact")"), "invalid type: string \"Impact\", expected internally tagged enum Fuse at line 1 column 8");
  // The alternative is read from content already set aside, so this sentence has no position.
  EXPECT_EQ(error_of<Fuse>(R"({"type": "Delay"})"), "missing field `delay_s`");
  EXPECT_EQ(error_of<Fuse>(R"(["Delay", 1, 2])"), "invalid length 2, expected 1 element in sequence");
  // An error from buffered content takes its position from the record around it. Column 43 is
  // Carrier's closing brace, while the "x" itself stands at columns 39 to 41.
  EXPECT_EQ(error_of<Carrier>(R"({"fuse": {"type": "Delay", "delay_s": "x"}})"),
            "invalid type: string \"x\", expected f64 at line 1 column 43");
  // A bare string can name only an alternative without fields, and Hunter has one.
  EXPECT_EQ(error_of<Brain>(R"("Hunter")"), "invalid type: unit variant, expected struct variant");
  // An externally tagged object holds one key. Reading stops at column 23, the end of Hunter's
  // object, because a comma follows where the closing brace should be.
  EXPECT_EQ(error_of<Brain>(R"({"Hunter": {"skill": 1}, "x": 2})"), "expected value at line 1 column 23");

  // From a value tree: no positions, and an array too long says so.
  auto tree = json::from_str<json::Value>("[1, 2, 3]").value();
  // The same array read as text fails with "trailing characters" at the third element.
  EXPECT_EQ(json::from_value<Vec2>(tree).error(), "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(json::from_value<Vec2>(json::Value("a")).error(), "invalid type: string \"a\", expected struct Vec2");
}

// A 32-bit float takes every number that rounds to one. A number past its
// range would read as an infinity, which no writer can write back (JSON has
// none, so it is written null and the next reading fails): it is refused, as
// an integer too wide for its type is. The largest float's own text is above
// it as a double and still reads.
TEST(JsonRead, AFloatPastTheRangeOf32BitsIsRefused) {
  // This is 2^128 - 2^104. The next step up would be 2^128, so the boundary lies halfway, at 2^128
  // - 2^103: doubles below it round down to this value, and the boundary itself rounds away to
  // infinity.
  constexpr float top = std::numeric_limits<float>::max();
  const std::pair<std::string_view, float> reads[] = {
      {"3.4028235e38", top},  // the writer's own text of the largest float
      {"-3.4028235e38", -top},
      {"3.4028235677973362e38", top},  // the last double short of halfway to 2^128
      {"1e-50", 0.0f},                 // below the smallest: zero, which writes
      {"18446744073709551615", 18446744073709551615.0f},
  };
  for (auto [text, value] : reads) {
    const auto got = json::from_str<float>(text);
    ASSERT_TRUE(got) << text << ": " << got.error();
    EXPECT_EQ(*got, value) << text;
    // Writes the float that was read and reads it again, which is what an accepted infinity would
    // break, since it would be written as null.
    EXPECT_EQ(json::from_str<float>(json::to_string(*got)).value(), *got) << text;
  }
  const std::pair<std::string_view, std::string_view> refused[] = {
      {"3.3e89", "invalid value: floating point `3.3e89`, expected f32 at line 1 column 6"},
      {"-3.3e89", "invalid value: floating point `-3.3e89`, expected f32 at line 1 column 7"},
      // Halfway rounds to even, which is the infinity.
      {"3.4028235677973366e38",
       "invalid value: floating point `3.4028235677973366e38`, expected f32 at line 1 column 21"},
      {"1000000000000000000000000000000000000000",
       "invalid value: floating point `1e39`, expected f32 at line 1 column 40"},
  };
  for (auto [text, sentence] : refused) EXPECT_EQ(error_of<float>(text), sentence) << text;
  // The number out of range is the last of four, so the check must hold for elements as well as
  // for single values. Only the start of the sentence is compared, which leaves the column open.
  const std::string in_array = error_of<std::array<float, 4>>("[12.0, 40.0, 300.0, 3.3e89]");
  EXPECT_TRUE(in_array.starts_with("invalid value: floating point `3.3e89`, expected f32 at line 1 column ")) << in_array;
  EXPECT_EQ(error_of<std::optional<float>>("1e39"), "invalid value: floating point `1e39`, expected f32 at line 1 column 4");
  // A tree holds doubles, so the narrowing to 32 bits happens in from_value and needs the same
  // refusal there.
  EXPECT_EQ(json::from_value<float>(json::Value(3.3e89)).error(), "invalid value: floating point `3.3e89`, expected f32");
  EXPECT_EQ(json::from_value<float>(json::Value(-3.4028235e38)).value(), -top);
}

TEST(JsonRead, TextBeyondAsciiIsCheckedWhereverAStringStands) {
  // Two, three and four bytes a letter, short and past the eight bytes the
  // scan takes at a time, as values and keys of records and trees.
  const std::string good[] = {"\xc3\xa9", "\xc5\x81\xc3\xb3" "d\xc5\xba", "\xe2\x82\xac", "\xf0\x9d\x84\x9e",
                              std::string(13, 'a') + "\xc3\xa9" "b", "\xc3\xa9" + std::string(20, 'z') + "\xe2\x82\xac"};
  for (const std::string& text : good) {
    // The bytes go in raw between quotes, without escapes, so it is the check of the bytes
    // themselves that is exercised.
    const std::string quoted = "\"" + text + "\"";
    const auto string = json::from_str<std::string>(quoted);
    const auto value = json::from_str<json::Value>(quoted);
    const auto sample = json::from_str<Sample>(R"({"small": 1, "speed": 2, "aim": null, "label": )" + quoted + "}");
    const auto keyed = json::from_str<json::Value>("{" + quoted + ": 1}");
    const auto tally = json::from_str<Tally>("{" + quoted + ": 1}");
    // All five results are checked before any is dereferenced. The conditional in each part of the
    // message keeps error() from being called on a result that succeeded.
    ASSERT_TRUE(string && value && sample && keyed && tally)
        << text << (string ? "" : string.error()) << (value ? "" : value.error()) << (sample ? "" : sample.error())
        << (keyed ? "" : keyed.error()) << (tally ? "" : tally.error());
    EXPECT_EQ(*string, text);
    EXPECT_EQ(*value->as_string(), text);
    EXPECT_EQ(sample->label, text);
    EXPECT_EQ(keyed->as_object()->members().front().first, text);
    EXPECT_EQ(tally->counts.at(0).first, text);
  }
  // Malformed: cut short, a lone continuation byte, an overlong form, a
  // surrogate, beyond U+10FFFF, a byte that never starts a letter; long ones
  // too. Refused with one sentence, after the closing quote, wherever it stands.
  const std::string bad[] = {"\xc3", "a\xc3(", "\x80", "\xe0\x80\x80", "\xed\xa0\x80",
                             "\xf4\x90\x80\x80", "\xff", std::string(17, 'a') + "\xc3"};
  for (const std::string& text : bad) {
    // Several of these end in the middle of a letter. The closing quote right after must still end
    // the string and not be taken for one of the letter's missing bytes.
    const std::string quoted = "\"" + text + "\"";
    const auto at = [](std::size_t column) { return "invalid unicode code point at line 1 column " + std::to_string(column); };
    // The expected column is the length of the text up to and including the closing quote. For the
    // single byte 0xC3 that is quote, byte, quote, hence column 3.
    EXPECT_EQ(error_of<std::string>(quoted), at(quoted.size())) << text;
    EXPECT_EQ(error_of<json::Value>(quoted), at(quoted.size())) << text;
    // The opening bracket adds one to the column, as the opening brace does for the two keys that
    // follow.
    EXPECT_EQ(error_of<json::Value>("[" + quoted + "]"), at(quoted.size() + 1)) << text;
    EXPECT_EQ(error_of<json::Value>("{" + quoted + ": 1}"), at(quoted.size() + 1)) << text;
    // The key matches no member of Sample, yet its bytes are checked before it could be skipped as
    // unknown.
    EXPECT_EQ(error_of<Sample>("{" + quoted + ": 1}"), at(quoted.size() + 1)) << text;
    // The text before the quoted string, {"label": and a space, is 10 bytes long.
    EXPECT_EQ(error_of<Sample>(R"({"label": )" + quoted + "}"), at(quoted.size() + 10)) << text;
  }
}

// A record whose list starts with elements of its own: reading replaces them.
struct Listed {
  // These elements remain when the key is absent and must be gone when it is present, however
  // short the list that was read.
  std::vector<std::string> names = {"x", "y", "z"};
  std::vector<double> marks;
  static constexpr std::string_view type_name = "Listed";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("names", &Listed::names).default_(), J::field("marks", &Listed::marks).default_());
  }
  bool operator==(const Listed&) const = default;
};

TEST(JsonRead, ListsOfEveryShortLengthAndLonger) {
  // The first four elements of a list of small values wait in place.
  for (std::size_t n = 0; n <= 9; ++n) {
    // Lengths 0 to 9 cover lists that are empty, below four, exactly four and longer, so the step
    // from waiting elements to a grown list is crossed with both strings and doubles.
    Listed v;
    // names starts with three elements by default; without this the list would have n + 3. marks
    // starts empty and needs no clearing.
    v.names.clear();
    for (std::size_t i = 0; i < n; ++i) {
      // Each name is three characters longer than the one before, from 6 characters at index 0 to
      // 30 at index 8, so both short and long strings get moved around.
      v.names.push_back("name " + std::to_string(i) + std::string(i * 3, '+'));
      v.marks.push_back(0.5 + static_cast<double>(i));
    }
    const std::string text = json::to_string(v);
    EXPECT_EQ(json::from_str<Listed>(text).value(), v) << text;
    EXPECT_EQ(json::from_value<Listed>(json::from_str<json::Value>(text).value()).value(), v) << text;
    EXPECT_EQ(json::from_str<std::vector<std::string>>(json::to_string(v.names)).value(), v.names);
  }
  // Three cases of the default list: an absent key keeps x, y and z, one element replaces all
  // three, and five elements leave five rather than eight.
  EXPECT_EQ(json::from_str<Listed>(R"({"marks": [1]})")->names, (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(json::from_str<Listed>(R"({"names": ["a"]})")->names, std::vector<std::string>{"a"});
  EXPECT_EQ(json::from_str<Listed>(R"({"names": ["a", "b", "c", "d", "e"]})")->names.size(), 5u);
  // The fifth element is the wrong one, so the failure comes after the first four were taken; the
  // next check fails while they are still waiting.
  EXPECT_EQ(error_of<Listed>(R"({"names": ["a", "b", "c", "d", 5]})"),
            "invalid type: integer `5`, expected a string at line 1 column 32");
  EXPECT_EQ(error_of<Listed>(R"({"names": ["a", 2]})"), "invalid type: integer `2`, expected a string at line 1 column 17");
  EXPECT_EQ(error_of<Listed>(R"({"marks": [1, 2, 3, 4, 5, 6)"), "EOF while parsing a list at line 1 column 27");
}

TEST(JsonRead, NestingIsBoundedAndHostileInputIsRefused) {
  // 128 open lists are the deepest nesting accepted; the 129th opening bracket is refused.
  std::string ok(128, '[');
  ok += std::string(128, ']');
  EXPECT_TRUE(json::from_str<json::Value>(ok));
  std::string deep(129, '[');
  deep += std::string(129, ']');
  EXPECT_EQ(json::from_str<json::Value>(deep).error(), "recursion limit exceeded at line 1 column 129");

  // Nothing here is ever closed, yet the error is the nesting limit at column 129 and not the end
  // of the text, so reading stops at the limit instead of going through all 100000 brackets.
  const std::string very_deep(100000, '[');
  EXPECT_EQ(json::from_str<json::Value>(very_deep).error(), "recursion limit exceeded at line 1 column 129");
  // A skipped value counts towards the limit too. The text before the brackets is 25 bytes and the
  // outer object uses one level, so 127 brackets fit and the 128th is refused: 25 + 128 = 153.
  EXPECT_EQ(json::from_str<Vec2>(R"({"x": 1, "y": 2, "skip": )" + very_deep).error(),
            "recursion limit exceeded at line 1 column 153");

  // Ten million digits are far beyond the largest double. The column shows that the whole number
  // was consumed before it was refused.
  const std::string digits(10'000'000, '7');
  EXPECT_EQ(json::from_str<double>(digits).error(), "number out of range at line 1 column 10000000");
  // A value too small for a double becomes 0.0 and is no error, unlike one that is too large.
  EXPECT_EQ(json::from_str<double>("0." + std::string(100000, '0') + "1").value(), 0.0);

  // A fixed seed makes the 200 blocks of 64 bytes the same on each run, so a failure can be
  // repeated.
  std::uint64_t x = 0x9e3779b97f4a7c15;
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    for (int i = 0; i < 64; ++i) {
      // The product is meant to overflow: unsigned arithmetic wraps modulo 2^64. The byte is taken
      // from the top bits, since the low bits of such a generator repeat after short periods.
      x = x * 6364136223846793005ULL + 1442695040888963407ULL;
      bytes += static_cast<char>(x >> 56);
    }
    auto r = json::from_str<Sample>(bytes);
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.error().empty());
  }
}

TEST(JsonValue, TreeKeepsKeysInByteOrderAndNumberKinds) {
  auto v = json::from_str<json::Value>(R"({"b": 1, "a": -2, "c": 1.0, "B": "x"})").value();
  // Byte order puts "B" (0x42) before "a" (0x61), and 1.0 keeps its decimal point because its kind
  // is Float and not an integer.
  EXPECT_EQ(json::to_string(v), R"({"B":"x","a":-2,"b":1,"c":1.0})");
  EXPECT_EQ(v.get("a")->as_number()->kind, json::Number::Kind::Signed);
  EXPECT_EQ(v.get("c")->as_number()->kind, json::Number::Kind::Float);
  // The kind decides and not the value: 1.0 is whole, yet an unsigned member refuses it.
  EXPECT_EQ(json::from_value<std::uint32_t>(*v.get("c")).error(), "invalid type: floating point `1.0`, expected u32");
  // The "a" of the outer object does not clash with those of the inner one; the duplicate is the
  // second "a" within b.
  EXPECT_EQ(json::from_str<json::Value>(R"({"a": 1, "b": {"a": 2, "a": 3}})").error(),
            "duplicate field `a` at line 1 column 26");

  // Integers keep their kind up to their width; beyond it they are floats.
  using K = json::Number::Kind;
  // The doubles alone cannot tell neighbours apart at the limits: 18446744073709551615 and
  // 18446744073709551616 both round to 2^64, so the kind is what separates the two rows.
  const std::tuple<std::string_view, K, double> numbers[] = {
      {"9999999999999999999", K::Unsigned, 9999999999999999999.0},
      {"18446744073709551615", K::Unsigned, 18446744073709551615.0},
      {"18446744073709551616", K::Float, 18446744073709551616.0},
      {"-9223372036854775808", K::Signed, -9223372036854775808.0},
      {"-9223372036854775809", K::Float, -9223372036854775809.0},
      {"-9999999999999999999", K::Float, -9999999999999999999.0},
      {"-0", K::Float, -0.0},
      {"0", K::Unsigned, 0.0},
      {"-12", K::Signed, -12.0},
      {"1.5e3", K::Float, 1500.0},
  };
  for (auto [text, kind, value] : numbers) {
    // The number is copied out because the tree it belongs to is a temporary that is gone after
    // this statement.
    const json::Number n = *json::from_str<json::Value>(text).value().as_number();
    EXPECT_EQ(n.kind, kind) << text;
    EXPECT_EQ(n.as_double(), value) << text;
    // Equality takes -0.0 for 0.0, so the sign is compared separately.
    EXPECT_EQ(std::signbit(n.as_double()), std::signbit(value)) << text;
  }
}

// Parses text that is expected to be valid. A failure is recorded without ending the test, and a
// default Value is returned so that the caller can go on; the ASSERT macros cannot be used in a
// function that returns a value.
json::Value tree_of(std::string_view text) {
  auto v = json::from_str<json::Value>(text);
  EXPECT_TRUE(v) << text << ": " << v.error();
  return v ? *v : json::Value();
}

// The counterpart of error_of for trees: the text is only a short way to build the tree, and the
// sentence returned comes from from_value.
template <class T>
std::string tree_error_of(std::string_view text) {
  auto r = json::from_value<T>(tree_of(text));
  return r ? std::string("(read)") : r.error();
}

TEST(JsonTree, CursorKeepsTheTreesRulesAndSentences) {
  // At the top of a tree: no index tags, no {} for a unit, and a long array
  // says so. Inside a tagged value (buffered content) both forms are taken
  // and a long array says how many elements were wanted.
  const std::pair<std::string_view, std::string_view> fuse_cases[] = {
      {R"({"type": 1})", "invalid type: integer `1`, expected variant identifier"},
      {R"({"delay_s": 1})", "missing field `type`"},
      {"[]", "missing field `type`"},
      {R"("Impact")", "invalid type: string \"Impact\", expected internally tagged enum Fuse"},
      {R"({"type": "Timed"})", "unknown variant `Timed`, expected `Impact` or `Delay`"},
      {R"({"type": "Delay"})", "missing field `delay_s`"},
      {R"(["Delay", 1, 2])", "invalid length 2, expected 1 element in sequence"},
      {R"(["Impact", 1])", "invalid length 1, expected 0 elements in sequence"},
      {R"(["Delay"])", "invalid length 0, expected struct variant Fuse::Delay with 1 element"},
      {R"({"type": "Delay", "delay_s": "x"})", "invalid type: string \"x\", expected f64"},
  };
  for (auto [text, sentence] : fuse_cases) {
    EXPECT_EQ(tree_error_of<Fuse>(text), sentence) << text;
    // The text reader says the same, where it says it.
    EXPECT_TRUE(error_of<Fuse>(text).starts_with(sentence)) << text << ": " << error_of<Fuse>(text);
  }
  EXPECT_EQ(tree_error_of<Density>(R"({"Off": {}})"), "invalid type: map, expected unit");
  // An enumeration given as an object must have exactly one key, so a second one is refused
  // whatever its name.
  EXPECT_EQ(tree_error_of<Density>(R"({"Off": null, "On": null})"), "invalid value: map, expected map with a single key");
  // At the root of a tree the sentence asks for "fewer elements in array"; the overlong array
  // inside Outer further down is told the number wanted instead.
  EXPECT_EQ(tree_error_of<Vec2>("[1, 2, 3]"), "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(tree_error_of<Vec2>("[1]"), "invalid length 1, expected struct Vec2 with 2 elements");
  EXPECT_EQ(tree_error_of<Vec2>(R"({"x": 1})"), "missing field `y`");

  auto o = json::from_value<Outer>(
      tree_of(R"({"type": "Holds", "fuse": {"type": 1, "delay_s": 3}, "density": {"Off": {}}})"));
  ASSERT_TRUE(o) << o.error();
  EXPECT_EQ(std::get<0>(o->value).fuse, (Fuse{Fuse::Delay{3}}));
  EXPECT_EQ(std::get<0>(o->value).density, Density::Off);
  // Fuse has two alternatives, so the valid indices are 0 and 1, and 2 is the first one refused.
  EXPECT_EQ(tree_error_of<Outer>(R"({"type": "Holds", "fuse": {"type": 2, "delay_s": 3}, "density": "Off"})"),
            "invalid value: integer `2`, expected variant index 0 <= i < 2");
  EXPECT_EQ(tree_error_of<Outer>(R"({"type": "Holds", "fuse": ["Delay", 1, 2], "density": "Off"})"),
            "invalid length 2, expected 1 element in sequence");
  // The tag stands anywhere; the alternative sees every other member.
  EXPECT_EQ(json::from_value<Carrier>(tree_of(R"({"inner": [["Delay", 2], {"type": "Impact", "x": 1}],)"
                                              R"( "fuse": {"delay_s": 1, "type": "Delay"}})"))
                .value(),
            (Carrier{Fuse{Fuse::Delay{1}}, {Fuse{Fuse::Delay{2}}, Fuse{}}}));
}

TEST(JsonTree, ValuesInsideTaggedContentRefuseRepeatedKeys) {
  // Set aside from text, the alternative's members keep every key as given;
  // read into a tree they are refused as text read into a tree is.
  EXPECT_EQ(error_of<Note>(R"({"type": "Text", "body": {"a": 1, "a": 2}})"), "duplicate field `a`");
  // The body comes before the tag, so it must be set aside unread. The repeated key lies inside an
  // object within a list, which shows that the rule reaches every level, and the two k's are not
  // neighbours.
  EXPECT_EQ(error_of<Note>(R"({"body": [{"b": {"k": 1, "j": 0, "k": 2}}], "type": "Text"})"), "duplicate field `k`");
  EXPECT_EQ(error_of<Note>(R"(["Text", {"a": 1, "a": 2}])"), "duplicate field `a`");
  // Builds 41 members: k40 down to k1, then k7 a second time. The keys arrive in falling order and
  // the repeated one is far from its first use, so comparing neighbours as they arrive would not
  // find it.
  std::string large = "{";
  for (int i = 40; i > 0; --i) large += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
  large += "\"k7\": 0}";
  EXPECT_EQ(error_of<Note>(R"({"type": "Text", "body": )" + large + "}"), "duplicate field `k7`");
  EXPECT_TRUE(error_of<json::Value>(large).starts_with("duplicate field `k7` at line 1 column ")) << error_of<json::Value>(large);

  // Again the body stands before the tag, with its keys out of order on both levels, so the
  // comparison below also shows that setting content aside still ends in sorted objects.
  const std::string_view text = R"({"body": {"b": [1, -2, 2.5], "a": {"z": null, "y": "s"}}, "type": "Text"})";
  const Note from_text = json::from_str<Note>(text).value();
  // Refers into from_text, which has to stay alive as long as body is used.
  const json::Value& body = std::get<0>(from_text.value).body;
  EXPECT_EQ(json::to_string(body), R"({"a":{"y":"s","z":null},"b":[1,-2,2.5]})");
  EXPECT_EQ(json::from_value<Note>(tree_of(text)).value(), from_text);
  EXPECT_EQ(json::from_value<Note>(json::to_value(from_text)).value(), from_text);
}

TEST(JsonTree, DeepTreesAreWalkedWithoutRecursion) {
  // Deeper than text may nest: such trees are built in memory, never parsed.
  json::Value deep;
  // Each round moves the tree so far into a new one-element list, which adds one level without
  // copying. 5000 levels are far beyond the 128 that text may have.
  for (int i = 0; i < 5000; ++i) {
    json::Value::Array holder;
    holder.push_back(std::move(deep));
    deep = json::Value(std::move(holder));
  }
  json::Value::Object members{{"x", 1}, {"y", 2.5}};
  // This copies the deep tree, so copying is exercised along with the reading below.
  members["deep"] = deep;
  const json::Value record(members);
  // Vec2 has no member "deep", so the reader must step over all 5000 levels to get past it.
  EXPECT_EQ(json::from_value<Vec2>(record).value(), (Vec2{1, 2.5}));
  // Rebuilds the whole tree as a value and then compares the two, so both the conversion and the
  // comparison go to the full depth.
  EXPECT_EQ(json::from_value<json::Value>(record).value(), record);
  EXPECT_EQ(tree_error_of<Vec2>(R"({"x": 1, "y": [[[[[]]]]]})"), "invalid type: sequence, expected f64");
}

TEST(JsonValue, ObjectsStaySortedWhateverTheyAreBuiltWith) {
  json::Value::Object o{{"b", 1}, {"a", 2}, {"b", 3}};  // as a map: the first "b" stays
  EXPECT_EQ(o.size(), 2u);
  // Indexing with a key that is not there inserts it, at its sorted place rather than at the end.
  o["c"] = "x";
  o["0"] = nullptr;
  // The second part of the result tells whether a key was added. It is false here because "a"
  // exists, but its value still changes from 2 to 4.
  EXPECT_EQ(o.insert_or_assign("a", 4).second, false);
  // Unlike the call before, this leaves an existing value alone, so "a" stays 4, as does the
  // insert of 9 further down.
  EXPECT_EQ(o.try_emplace("a", 5).second, false);
  EXPECT_EQ(o.erase("zz"), 0u);
  EXPECT_EQ(json::to_string(json::Value(o)), R"({"0":null,"a":4,"b":1,"c":"x"})");
  EXPECT_EQ(o.erase("0"), 1u);
  EXPECT_FALSE(o.insert({"a", 9}).second);
  EXPECT_EQ(o.at("a"), json::Value(4));
  // Access to an absent key through at throws, whereas find returns end() and erase returns 0.
  EXPECT_THROW(o.at("q"), Panic);
  EXPECT_TRUE(o.contains("c"));
  EXPECT_EQ(o.find("d"), o.end());
  // The integer 1 was given as a signed int but is stored as unsigned, as a number without a minus
  // sign is when read from text.
  EXPECT_EQ(json::Value(o).get("b")->as_number()->u, 1u);
  // The text lists its keys out of order and must equal a tree built in order; "b" sorts before
  // "b2" because it is a prefix of it.
  EXPECT_EQ(json::from_str<json::Value>(R"({"c": 1, "b": {"y": 1, "x": 2}, "a": [], "b2": 0})").value(),
            json::Value(json::Value::Object{{"a", json::Value::Array{}},
                                            {"b", json::Value::Object{{"x", 2}, {"y", 1}}},
                                            {"b2", 0},
                                            {"c", 1}}));
}

TEST(JsonWrite, NumberLayoutMatchesTheProjectsNumberText) {
  // The writer lays numbers out from to_chars on its own; it must agree with
  // the one helper every other text uses, at the layout's edges above all.
  std::vector<double> values = {1e-5, std::nextafter(1e-5, 0.0), std::nextafter(1e-5, 1.0), 1e16,
                                std::nextafter(1e16, 0.0), 1e15, 123456789012345.6, 5e-324, 2.2250738585072014e-308,
                                1.7976931348622732e308, 0.1, 1e21, 1e-7, 4503599627370495.5, 100.0, 1e22};
  std::uint64_t x = 0x9e3779b97f4a7c15;
  // Each round adds up to two values. One reuses the 64 random bits as a double, which reaches
  // every exponent, with infinities and NaNs left out. The other is a fraction in [0, 1) made from
  // the top 53 bits and scaled by a power of ten from -8 to 21.
  for (int i = 0; i < 100000; ++i) {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    double v;
    std::memcpy(&v, &x, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
    // Values of every decimal size near the plain layout's range.
    values.push_back(static_cast<double>(x >> 11) * 0x1.0p-53 * std::pow(10.0, static_cast<int>(x % 30) - 8));
  }
  for (double v : values) {
    // ASSERT ends the test at the first mismatch; with well over 100000 values, a faulty layout
    // would otherwise flood the output.
    ASSERT_EQ(json::to_string(v), json_number(v)) << v;
    ASSERT_EQ(json::to_string(-v), json_number(-v)) << v;
    // And the reader's short cut for exact digits gives back the same bits.
    const double back = json::from_str<double>(json::to_string(v)).value();
    // Comparing the bytes is stricter than ==, which would let a lost sign of zero pass.
    ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << v;
  }
}

TEST(JsonRead, NumbersAreRoundedCorrectlyWhateverTheirDigits) {
  // Decimal texts of up to 19 digits and small exponents, where the reader
  // may compute the value itself, against the library's correctly rounded
  // conversion.
  std::uint64_t x = 0x243f6a8885a308d3;
  for (int i = 0; i < 50000; ++i) {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    // Gives 1 to 19 digits. Shifting x right by one keeps the number below 2^63, so it never has
    // more than 19 digits to cut from.
    const int digits = 1 + static_cast<int>(x % 19);
    std::string text = std::to_string(x >> 1).substr(0, static_cast<std::size_t>(digits));
    // The position runs from 0 to the full length, and the point is inserted only strictly inside,
    // so neither ".5" nor "5." is produced. At the two ends the text stays a whole number.
    const int point = static_cast<int>((x >> 8) % (text.size() + 1));
    if (point > 0 && point < static_cast<int>(text.size())) text.insert(static_cast<std::size_t>(point), ".");
    // About a third of the texts get an exponent, between -30 and 29.
    if ((x >> 16) % 3 == 0) text += "e" + std::to_string(static_cast<int>((x >> 20) % 60) - 30);
    if (text[0] == '0' && text.size() > 1 && text[1] != '.' && text[1] != 'e') continue;  // not JSON
    double expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    const auto got = json::from_str<double>(text);
    ASSERT_TRUE(got) << text << ": " << got.error();
    ASSERT_EQ(std::memcmp(&*got, &expected, sizeof expected), 0) << text;
    // The tree is a second route: a text with neither point nor exponent is stored there as an
    // integer and converted only by as_double, which must round the same way.
    const double in_tree = json::from_str<json::Value>(text).value().as_number()->as_double();
    ASSERT_EQ(std::memcmp(&in_tree, &expected, sizeof expected), 0) << text;
  }
}

TEST(JsonRead, DigitsHalfwayBetweenTwoDoublesRoundToEven) {
  // Full-precision digits beyond 2^53 that stand exactly halfway between two
  // doubles, or a hair to either side: the reader's own conversion must not
  // round the tie twice.
  const struct {
    const char* text;
    // Each expected value is exactly a double, so the literal itself is not rounded. The first row
    // is 2^53 + 1, halfway between 2^53 and 2^53 + 2, and goes to 2^53, whose last mantissa bit is
    // even.
    double expected;
  } cases[] = {
      {"9007199254740993.0", 9007199254740992.0},    // tie: to the even one below
      {"9007199254740995.0", 9007199254740996.0},    // tie: to the even one above
      {"9007199254740993.1", 9007199254740994.0},    // above the tie
      {"9007199254740992.9", 9007199254740992.0},    // below the tie
      {"900719925474099.3e1", 9007199254740992.0},   // tie reached by a power of ten
      {"18014398509481986.0", 18014398509481984.0},  // tie two doubles apart
      {"18014398509481990e0", 18014398509481992.0},  // tie through a multiplication
  };
  for (const auto& c : cases) {
    double library = 0;
    std::from_chars(c.text, c.text + std::strlen(c.text), library);
    // Checks the table against the library's conversion first, so a wrong row is not blamed on the
    // reader.
    ASSERT_EQ(library, c.expected) << c.text;
    EXPECT_EQ(json::from_str<double>(c.text).value(), c.expected) << c.text;
    EXPECT_EQ(json::from_str<json::Value>(c.text).value().as_number()->as_double(), c.expected) << c.text;
  }
}

TEST(JsonRead, CustomFormsMayKeepTheKeysTheyRead) {
  // The first key contains an escape, so its decoded form "bA" is not a piece of the input and has
  // to be held by the string that read_json moves into counts.
  const auto from_text = json::from_str<Tally>(R"({"b\u0041": 1, "a": 2.5})").value();
  ASSERT_EQ(from_text.counts.size(), 2u);
  EXPECT_EQ(from_text.counts[0].first, "bA");
  EXPECT_EQ(from_text.counts[1], (std::pair<std::string, double>("a", 2.5)));
  const auto from_tree = json::from_value<Tally>(tree_of(json::to_string(from_text))).value();
  // Through the tree the members come back sorted, "a" before "bA", while the text reader kept the
  // order in which they were given. The integer 1 was read as a double and is written as 1.0.
  EXPECT_EQ(json::to_string(from_tree), R"({"a":2.5,"bA":1.0})");
}

TEST(JsonWrite, TextWrittenInsideAnotherTextIsKeptApart) {
  const std::vector<Quoted> quoted{{Vec2{1, 2}}, {Vec2{-0.5, 3}}};
  const std::string text = json::to_string(quoted);
  // Both list elements are whole strings of their own. If the inner to_string shared its buffer
  // with the outer one, the bracket or the first element would be lost or mixed in.
  EXPECT_EQ(text, R"(["{\"x\":1.0,\"y\":2.0}","{\"x\":-0.5,\"y\":3.0}"])");
  EXPECT_EQ(json::from_str<std::vector<Quoted>>(text).value()[1].inner, (Vec2{-0.5, 3}));
  // The indentation applies to the outer list only; the inner documents stay compact because they
  // are written by their own call to to_string.
  EXPECT_EQ(json::to_string_pretty(quoted, " "), "[\n \"{\\\"x\\\":1.0,\\\"y\\\":2.0}\",\n \"{\\\"x\\\":-0.5,\\\"y\\\":3.0}\"\n]");
}

}  // namespace
}  // namespace sim
