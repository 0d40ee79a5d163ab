/*
 * Checks how the journal numbers, times and keeps its notes, and how it puts the difference
 * between two designs into words. Most tests feed pairs of JSON texts through parse into
 * change_text and compare the sentence that comes back, while path_words and value_words are also
 * tried alone. The notes live in one journal shared by the tests of a process, so its tests count
 * from position() or look at the end of text() and do not expect it to start empty.
 */
#include "client/editor/journal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/editor/samples.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/shell/shell_model.hpp"

namespace client::journal {
namespace {

using sim::json::Value;

// The result is dereferenced without a check, so the text passed in must be valid JSON.
Value parse(std::string_view text) { return *sim::json::from_str<Value>(text); }

// The number is padded to six places but a longer one is never cut, as 1234567 shows. The time is
// taken from milliseconds since 1970 in UTC.
TEST(Journal, LinesCarryTheirNumberAndTheTimeOfDay) {
  // 1 Jan 2026 13:04:05.067 UTC
  EXPECT_EQ(line(7, 1767272645067, "set x"), "     7  13:04:05.067  set x");
  EXPECT_EQ(line(1234567, 5, "a"), "1234567  00:00:00.005  a");
  // A time before 1970 reads as midnight; carried back over the day it would have read 23:59:59.
  EXPECT_EQ(line(1, -1000, "before 1970"), "     1  00:00:00.000  before 1970");
}

TEST(Journal, KeepsTheLast500NotesAndCountsThemAll) {
  // Tests that ran earlier in the same process may have left notes, so the count is measured from
  // here.
  const std::uint64_t start = position();
  for (int i = 0; i < 501; ++i) note("note " + std::to_string(i + 1));
  // The position counts the notes ever written, including the one that has dropped out, while
  // text() below holds 500 lines.
  EXPECT_EQ(position(), start + 501);
  const std::string all = text();
  std::size_t lines = 0;
  for (char c : all) lines += c == '\n';
  EXPECT_EQ(lines, 500u);
  // The first of this test's notes is gone; the oldest held is its second.
  EXPECT_EQ(all.find("  note 1\n"), std::string::npos);
  const std::string oldest = all.substr(0, all.find('\n'));
  EXPECT_TRUE(oldest.ends_with("  note 2")) << oldest;
  // The exact number is known only when nothing was noted before: then the second note of this
  // test carries number 2.
  if (start == 0) {
    EXPECT_TRUE(oldest.starts_with("     2  ")) << oldest;
  }
  EXPECT_TRUE(all.ends_with("  note 501\n"));
}

// Eight changes are spelled out and the rest counted, so twelve leave "4 more changes" and nine
// leave "1 more change" in the singular.
TEST(Journal, ChangesOfManyFieldsStopAfterEightLines) {
  std::string a = "{", b = "{";
  for (int i = 0; i < 12; ++i) {
    // Numbering from 10 gives the keys two digits each, f10 to f21, so their order is the same
    // whether sorted as text or as numbers.
    a += fmt::format("{}\"f{}\":1", i ? "," : "", 10 + i);
    b += fmt::format("{}\"f{}\":2", i ? "," : "", 10 + i);
  }
  a += "}";
  b += "}";
  const std::string twelve = change_text(parse(a), parse(b), "none");
  EXPECT_EQ(twelve,
            "f10 1 → 2; f11 1 → 2; f12 1 → 2; f13 1 → 2; f14 1 → 2; f15 1 → 2; f16 1 → 2; f17 1 → 2; "
            "and 4 more changes");
  const std::string nine = change_text(parse(R"({"a":1,"b":1,"c":1,"d":1,"e":1,"f":1,"g":1,"h":1,"i":1})"),
                                       parse(R"({"a":2,"b":2,"c":2,"d":2,"e":2,"f":2,"g":2,"h":2,"i":2})"), "none");
  EXPECT_TRUE(nine.ends_with("; and 1 more change")) << nine;
}

TEST(Journal, DescribesListsPointsMountsAndKeys) {
  struct Case {
    const char* old_json;
    const char* new_json;
    const char* text;
  };
  // Indexes count from 0 in the JSON and from 1 in the words, so mount 0 reads as "mount 1". A
  // null mount and a missing one both mean the hull. A difference too small to show is still
  // reported, as in "size 3 → 3", and -0.00001 rounds to a plain 0 without a minus sign.
  const Case cases[] = {
      {R"({"racks":[1,2,3]})", R"({"racks":[1,2,3,4,5]})", "2 racks added"},
      {R"({"racks":[1,2,3]})", R"({"racks":[1]})", "2 racks removed"},
      {R"({"engines":[]})", R"({"engines":[{}]})", "1 engine added"},
      {R"({"patches":[{},{}]})", R"({"patches":[{}]})", "1 patch removed"},
      {R"({"racks":[{"load":[1]}]})", R"({"racks":[{"load":[1,2,3]}]})", "rack 1 / 2 loads added"},
      {R"({"racks":[{"load":[1,2]}]})", R"({"racks":[{"load":[1]}]})", "rack 1 / 1 load removed"},
      {R"([1,2])", R"([1])", "1 item removed"},
      {R"({"racks":[{"mount":0},{"mount":1}]})", R"({"racks":[{"mount":0},{"mount":null}]})",
       "rack 2 / no longer carried by mount 2, now in the hull"},
      {R"({"racks":[{"mount":null}]})", R"({"racks":[{"mount":3}]})", "rack 1 / now carried by mount 4"},
      {R"({"racks":[{"mount":0}]})", R"({"racks":[{"mount":2}]})", "rack 1 / carried by mount 3 instead of mount 1"},
      {R"({"racks":[{"name":"a"}]})", R"({"racks":[{"name":"a","mount":1}]})", "rack 'a' / now carried by mount 2"},
      {R"({"tanks":[{"mount":1}]})", R"({"tanks":[{}]})", "tank 1 / no longer carried by mount 2, now in the hull"},
      {R"({"doors":[{"pos":{"x":1,"y":2}}]})", R"({"doors":[{"pos":{"x":1.5,"y":2}}]})",
       "door 1 / pos (1.00, 2.00) → (1.50, 2.00)"},
      {R"({"scrap_bins":[{"width":1}]})", R"({"scrap_bins":[{}]})", "scrap bin 1 / width removed (was 1)"},
      {R"({"patches":[{}]})", R"({"patches":[{"on":true}]})", "patch 1 / on added: on"},
      {R"({"crew":3})", R"({"crew":"three"})", "crew 3 → 'three'"},
      {R"({"size":3.00004})", R"({"size":3})", "size 3 → 3"},
      {R"({"a":0.1})", R"({"a":-0.00001})", "a 0.1 → 0"},
      {R"({"a":0.25})", R"({"a":null})", "a 0.25 → none"},
      {R"({"a":{"b":1}})", R"({"a":[1]})", "a {\"b\":1} → 1 item"},
  };
  // The old JSON is printed on failure because it tells which row went wrong.
  for (const Case& c : cases) EXPECT_EQ(change_text(parse(c.old_json), parse(c.new_json), "none"), c.text) << c.old_json;
}

// Numbers read as the fields show them: the angles the design stores in
// radians in degrees, "*_deg" members with their sign, the rest to three
// decimals; an index that shares an angle's key elsewhere stays a number.
TEST(Journal, AnglesInDegreesAndPartsByName) {
  struct Case {
    const char* old_json;
    const char* new_json;
    const char* text;
  };
  // Radians become degrees with trailing zeros dropped: a sweep of 1 is 57.296 degrees and reads
  // 57.3°. The arc of a constraint is an index and stays as it is. In the arms row the arc comes
  // before the facing although the JSON has them the other way round. A part goes by its name only
  // if that is not empty and is the same on both sides; otherwise it goes by its number.
  const Case cases[] = {
      {R"({"engines":[{"angle":-3.141592653589793}]})", R"({"engines":[{"angle":1.5707963267948966}]})",
       "engine 1 / angle -180° → 90°"},
      {R"({"mounts":[{"rest_angle":0}]})", R"({"mounts":[{"rest_angle":0.1}]})", "mount 1 / rest angle 0° → 5.73°"},
      {R"({"wheels":[{"lock":0.6108652381980153}]})", R"({"wheels":[{}]})",
       "wheel 1 / lock removed (was 35°)"},
      {R"({"arms":[{"facing":0,"arc":6.283185307179586}]})", R"({"arms":[{"facing":1.5707963267948966,"arc":3.141592653589793}]})",
       "arm 1 / arc 360° → 180°; arm 1 / facing 0° → 90°"},
      {R"({"arcs":[{"start":0,"sweep":1}]})", R"({"arcs":[{"start":0,"sweep":2}]})", "arc 1 / sweep 57.3° → 114.59°"},
      {R"({"constraints":[{"arc":1}]})", R"({"constraints":[{"arc":2}]})", "constraint 1 / arc 1 → 2"},
      {R"({"spread_deg":10})", R"({"spread_deg":12.5})", "spread deg 10° → 12.5°"},
      {R"({"racks":[{"name":"belt box","length":0.5904}]})", R"({"racks":[{"name":"belt box","length":0.2}]})",
       "rack 'belt box' / length 0.59 → 0.2"},
      {R"({"racks":[{"name":"a","length":1}]})", R"({"racks":[{"name":"b","length":1}]})", "rack 1 / name 'a' → 'b'"},
      {R"({"racks":[{"name":"","length":1}]})", R"({"racks":[{"name":"","length":2}]})", "rack 1 / length 1 → 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(change_text(parse(c.old_json), parse(c.new_json), "none"), c.text) << c.old_json;
  // When a step holds both an index and a name, the name is the one shown.
  EXPECT_EQ(path_words({"racks", "#1:belt box", "pos"}), "rack 'belt box' / pos");
  // Without a number after the # the step is no list index, so it is kept as written and the list
  // keeps its plural.
  EXPECT_EQ(path_words({"racks", "#x:belt box"}), "racks / #x:belt box");
}

TEST(Journal, PathAndValueWords) {
  EXPECT_EQ(path_words({}), "the design");
  EXPECT_EQ(path_words({"racks", "#2"}), "rack 3");
  EXPECT_EQ(path_words({"#0", "mount_pose"}), "item 1 / mount pose");
  // A plus sign before the index is accepted and leaves no trace in the words; "glasses" has to
  // lose "es" and not just the "s".
  EXPECT_EQ(path_words({"glasses", "#+4"}), "glass 5");
  EXPECT_EQ(path_words({"benches", "#0"}), "bench 1");
  // A negative, empty or non-numeric index is passed through unchanged.
  EXPECT_EQ(path_words({"racks", "#-1", "#", "#x"}), "racks / #-1 / # / #x");

  // A name is cut after 40 letters, so five of these 45 give way to the ellipsis.
  const std::string long_name(45, 'n');
  EXPECT_EQ(value_words(Value(long_name)), "'" + std::string(40, 'n') + "…'");
  // These are 80 bytes, so a limit counted in bytes would cut the text, perhaps in the middle of a
  // letter.
  std::string accents;  // forty letters of two bytes each
  for (int i = 0; i < 40; ++i) accents += "é";
  EXPECT_EQ(value_words(Value(accents)), "'" + accents + "'");
  EXPECT_EQ(value_words(parse("[1]")), "1 item");
  EXPECT_EQ(value_words(parse("[]")), "0 items");
  EXPECT_EQ(value_words(Value(false)), "off");
  // With a third member the object is no longer a point, so it is shown as raw JSON and not as a
  // pair in brackets.
  EXPECT_EQ(value_words(parse(R"({"x":1,"y":2,"z":3})")), R"({"x":1,"y":2,"z":3})");
  // The JSON is 81 characters long, and raw JSON is cut after 60.
  const std::string wide = R"({"name":")" + std::string(70, 'a') + R"("})";
  EXPECT_EQ(value_words(parse(wide)), wide.substr(0, 60) + "…");
}

// Only the end of the journal is compared, since the number and time at the front of a line differ
// from run to run.
TEST(Journal, NotesSayWhatChanged) {
  const Value design = parse(R"({"name":"Tank","crew":3})");
  note_change("undo", design, design);
  std::string all = text();
  EXPECT_TRUE(all.ends_with("  undo: no change to the design\n")) << all;

  // With an empty label the note opens with "set" in place of the label and colon.
  note_change("", design, parse(R"({"name":"Tank","crew":4})"));
  all = text();
  EXPECT_TRUE(all.ends_with("  set crew 3 → 4\n")) << all;

  // From here the same calls take whole designs instead of JSON values and must word their notes
  // alike.
  sim::Blueprint tank("Tank");
  note_change("undo", tank, tank);
  EXPECT_TRUE(text().ends_with("  undo: no change to the design\n"));
  sim::Blueprint renamed = tank;
  renamed.name = "Tank 2";
  note_change("redo", tank, renamed);
  EXPECT_TRUE(text().ends_with("  redo: name 'Tank' → 'Tank 2'\n")) << text().substr(text().rfind("  redo"));

  sim::ShellDesign round;
  round.name = "AP";
  note_shell_change("", round, round);
  EXPECT_TRUE(text().ends_with("  set shell 'AP': no change\n"));
}

// Two designs compared member by member say what their whole stored forms
// compared say: a change of one member, of several, of a list that the
// stored form leaves out when empty, and of a number with no JSON form.
TEST(Journal, DesignsComparedByTheirDifferingMembersAlone) {
  // A full sample design gives the shortcut many equal members to skip, and each copy below
  // differs from it in its own way.
  const sim::Blueprint casemate = client::blueprint(client::Sample::CasemateTank);
  std::vector<sim::Blueprint> changed(6, casemate);
  changed[0].crew += 1;
  changed[1].lines.pop_back();
  changed[1].racks[0].pos.x += 0.25;
  changed[1].name = "other";
  changed[2].arms.push_back(sim::LoaderArm{});
  changed[3].scrap = std::nan("");
  changed[4].steering = sim::SteeringKind::Steered;
  changed[5].mounts.clear();
  // Both directions are compared because an addition one way is a removal the other way.
  for (const sim::Blueprint& d : changed) {
    EXPECT_EQ(change_text(casemate, d, "none"), change_text(casemate.to_value(), d.to_value(), "none"));
    EXPECT_EQ(change_text(d, casemate, "none"), change_text(d.to_value(), casemate.to_value(), "none"));
  }
  // The third argument is the text returned when nothing differs.
  EXPECT_EQ(change_text(casemate, casemate, "none"), "none");
}

}  // namespace
}  // namespace client::journal
