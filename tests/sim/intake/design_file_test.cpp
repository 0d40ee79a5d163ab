/*
 * Checks the stored form of a tank design in both directions: a Blueprint is written as indented
 * text, compact text or a value tree, and text is read back into a Blueprint that must equal the
 * first. Reading also brings older records up to the current form, so several tests feed old
 * mounts and shells and look at the turrets, shells and notes that result. Faulty input must give
 * an exact sentence, mostly with a line and column, which ties these tests to the order in which
 * the reader checks things. The last tests cover saving, the size limits for designs from a peer,
 * and the file name made from a design's name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "sim/core/json.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/intake/design_file.hpp"
#include "sim/design/samples.hpp"
#include "sim/shell/shell_model.hpp"

namespace sim {
namespace {

// Compared byte for byte with the writer's output, so the indentation, the order of the keys and
// the form of each number all count. Nothing may be added inside the raw string, not even a space
// at the end of a line.
constexpr const char* empty_design_text = R"EMPTY({
  "version": 16,
  "name": "tank",
  "lines": [],
  "arcs": [],
  "paints": [],
  "turrets": [],
  "mounts": [],
  "engines": [],
  "tracks": [],
  "shells": [],
  "tanks": [],
  "racks": [],
  "crew": 4,
  "stations": [],
  "scrap": 200.0,
  "materials": {
    "materials": [
      {
        "name": "empty",
        "density": 1.2,
        "specific_energy": 0.0,
        "ricochet_factor": 0.0,
        "spall_fraction": 0.0,
        "color": [
          0,
          0,
          0
        ]
      },
      {
        "name": "steel",
        "density": 7850.0,
        "specific_energy": 4500000000.0,
        "ricochet_factor": 1.0,
        "spall_fraction": 0.35,
        "color": [
          140,
          150,
          160
        ]
      },
      {
        "name": "hardened steel",
        "density": 7850.0,
        "specific_energy": 6000000000.0,
        "ricochet_factor": 1.1,
        "spall_fraction": 0.5,
        "color": [
          95,
          110,
          135
        ]
      },
      {
        "name": "aluminium",
        "density": 2700.0,
        "specific_energy": 1600000000.0,
        "ricochet_factor": 0.8,
        "spall_fraction": 0.25,
        "color": [
          190,
          195,
          200
        ]
      },
      {
        "name": "composite",
        "density": 3200.0,
        "specific_energy": 3800000000.0,
        "ricochet_factor": 0.6,
        "spall_fraction": 0.1,
        "color": [
          170,
          140,
          90
        ]
      },
      {
        "name": "wood",
        "density": 700.0,
        "specific_energy": 120000000.0,
        "ricochet_factor": 0.3,
        "spall_fraction": 0.05,
        "color": [
          140,
          100,
          60
        ]
      }
    ]
  }
})EMPTY";

// The smallest text that reads as a design. The extra text is put right before the closing brace
// and has to start with its own comma. With a two-digit version the fixed part is 54 characters
// long, so extra text starts at column 55; the columns expected in the tests below rest on that.
std::string minimal(std::string_view extra = "", std::uint32_t version = 16) {
  std::string out = "{\"version\": " + std::to_string(version) + ", \"name\": \"t\", \"lines\": [], \"paints\": []";
  out += extra;
  out += "}";
  return out;
}

TEST(DesignFile, EmptyDesignIsWrittenWithSixteenKeysInOrder) {
  const Blueprint design("tank");
  EXPECT_EQ(design.to_json(), empty_design_text);
  // The same object without white space, and as a value tree keyed in byte order.
  std::string compact = empty_design_text;
  std::erase_if(compact, [](char c) { return c == '\n'; });
  std::string squeezed;
  // Spaces may go only outside strings, because names such as "hardened steel" contain one.
  // Flipping the flag at each quote is enough, as this text has no escaped quotes.
  bool in_string = false;
  for (char c : compact) {
    if (c == '"') in_string = !in_string;
    if (c == ' ' && !in_string) continue;
    squeezed += c;
  }
  EXPECT_EQ(design.to_compact_json(), squeezed);
  std::vector<std::string> keys;
  // The tree is held in a variable because as_object() gives a pointer, which the loop reads
  // through.
  const json::Value tree = design.to_value();
  for (const auto& [key, value] : *tree.as_object()) keys.emplace_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"arcs", "crew", "engines", "lines", "materials", "mounts", "name",
                                             "paints", "racks", "scrap", "shells", "stations", "tanks", "tracks",
                                             "turrets", "version"}));
}

TEST(DesignFile, OptionalKeysAppearOnlyWhenTheyHoldSomething) {
  Blueprint d("t");
  // The id 0 means that no id was given, so this line is written without the key and the next one,
  // with id 7, has it.
  d.lines.push_back({{0.0, 0.0}, {1.0, -0.5}, 0});
  d.lines.push_back({{0.0, 0.0}, {1.0, 0.0}, 7});
  d.arcs.push_back({{0.0, 0.0}, 1.0, 0.0, 1.0, 0});
  const std::string compact = d.to_compact_json();
  EXPECT_NE(compact.find(R"("lines":[{"a":{"x":0.0,"y":0.0},"b":{"x":1.0,"y":-0.5}},)"
                         R"({"a":{"x":0.0,"y":0.0},"b":{"x":1.0,"y":0.0},"id":7}])"),
            std::string::npos);
  EXPECT_NE(compact.find(R"("arcs":[{"center":{"x":0.0,"y":0.0},"radius":1.0,"start":0.0,"sweep":1.0}])"),
            std::string::npos);

  // Steering, arms and the sketch's dimensions now hold something and must appear, each in its
  // place among the keys. The rails and the sketch's parameters are still empty and must stay out
  // of the text.
  d.steering = SteeringKind::Steered;
  d.arms.push_back(LoaderArm{});
  d.sketch.dimensions.push_back(Dimension{});
  const std::string text = d.to_compact_json();
  EXPECT_NE(text.find(R"("stations":[],"arms":[)"), std::string::npos);
  EXPECT_EQ(text.find("\"rails\""), std::string::npos);
  EXPECT_NE(text.find(R"(],"steering":"steered","scrap":200.0,)"), std::string::npos);
  EXPECT_NE(text.find(R"("sketch":{"dimensions":[)"), std::string::npos);
  EXPECT_EQ(text.find("\"parameters\""), std::string::npos);
}

TEST(DesignFile, NumbersAndNames) {
  // The quote and the line break are escaped, while the Cyrillic letters go out as they are.
  Blueprint d("say \"hi\"\nОса-7");
  // Negative zero equals zero in a comparison, so only the written text can show that the sign was
  // kept.
  d.scrap = -0.0;
  const std::string text = d.to_compact_json();
  EXPECT_NE(text.find(R"("name":"say \"hi\"\nОса-7")"), std::string::npos);
  EXPECT_NE(text.find(R"("scrap":-0.0)"), std::string::npos);
  // JSON has no form for NaN, and the writer puts null in its place.
  d.scrap = std::numeric_limits<double>::quiet_NaN();
  EXPECT_NE(d.to_compact_json().find(R"("scrap":null)"), std::string::npos);
}

TEST(DesignFile, VersionRuleRaisesOnlyOlderDesignsCarryingStowage) {
  Blueprint d("t");
  // Without any racks an older version number is written unchanged.
  d.version = 15;
  EXPECT_NE(d.to_json().find("\"version\": 15,"), std::string::npos);
  AmmoRack rack;
  rack.name = "ready";
  // Giving the rack a mount makes the design carry stowage, which is what raises the number in the
  // indented text from 15 to 16.
  rack.mount = 0;
  d.racks.push_back(rack);
  EXPECT_NE(d.to_json().find("\"version\": 16,"), std::string::npos);
  // The raise happens in the indented text alone: the design itself, the compact text and the
  // value tree all keep 15.
  EXPECT_EQ(d.version, 15u);
  EXPECT_NE(d.to_compact_json().find("\"version\":15,"), std::string::npos);
  EXPECT_EQ(d.to_value().get("version")->as_number()->u, 15u);
}

// The whole sentence is compared, not a part of it; why is printed when a case fails and tells
// which one it was.
struct Refusal {
  std::string text;
  std::string error;
  const char* why;
};

TEST(DesignFile, RefusalsAndTheirPositions) {
  // Worked example: the fixed part of minimal() is 54 characters, and the extra crew key with its
  // null adds 14, so the fault is reported at column 68, the last letter of null. For text after
  // the design, the closing brace is column 55, the space 56 and the x 57.
  const std::vector<Refusal> cases = {
      {"", "EOF while parsing a value at line 1 column 0", "an empty text"},
      {"  \n ", "EOF while parsing a value at line 2 column 1", "only white space"},
      {"\xEF\xBB\xBF" + minimal(), "expected value at line 1 column 1", "a byte-order mark is not white space"},
      {minimal("", 17), "blueprint format version 17 is newer than supported version 16", "a newer version"},
      {minimal(R"(, "materials": {"materials": []})"), "blueprint has an empty material table", "no materials"},
      {R"({"version": 16, "name": "t", "lines": []})", "missing field `paints` at line 1 column 41",
       "paints is required; reported at the closing brace"},
      {R"({"version": 16, "name": "t", "name": "u", "lines": [], "paints": []})",
       "duplicate field `name` at line 1 column 35", "a key given twice, at the second"},
      {minimal(R"(, "crew": null)"), "invalid type: null, expected u32 at line 1 column 68", "null never stands for a default"},
      {R"(["16"])", "invalid type: string \"16\", expected u32 at line 1 column 5", "array form, wrong version kind"},
      {R"([16, "tank"])", "invalid length 2, expected struct BlueprintFile with 25 elements at line 1 column 12",
       "array form ending before the required lines"},
      {R"({"version": -1, "name": "t", "lines": [], "paints": []})",
       "invalid value: integer `-1`, expected u32 at line 1 column 14", "a negative version"},
      {minimal() + " x", "trailing characters at line 1 column 57", "text after the design"},
      {"7", "invalid type: integer `7`, expected struct BlueprintFile at line 1 column 1", "not an object"},
      {minimal(R"(, "shells": [7])") + " x", "a shell design could not be read: invalid type: integer `7`, expected struct ShellDesign",
       "the upgrade's sentence comes first and carries no position"},
  };
  for (const Refusal& c : cases) {
    const auto r = Blueprint::from_json(c.text);
    ASSERT_FALSE(r) << c.why;
    EXPECT_EQ(r.error(), c.error) << c.why;
  }
}

TEST(DesignFile, MinimalFileTakesTheDefaults) {
  // The unknown key has a nested value, so the reader must skip it whole, and white space after
  // the closing brace is no trailing text.
  const auto r = Blueprint::from_json(minimal(R"(, "unknown": {"any": [1, null]})") + "\n \t\r\n");
  ASSERT_TRUE(r) << r.error();
  Blueprint expected("t");
  EXPECT_EQ(*r, expected);
  EXPECT_EQ(r->crew, 4u);
  EXPECT_EQ(r->scrap, 200.0);
  // A missing material table gives the standard one. An empty table that is present is refused
  // instead, as the cases above show.
  EXPECT_EQ(r->materials, MaterialTable::standard());
  EXPECT_TRUE(r->shell_notes.empty());
  EXPECT_TRUE(r->load_notes.empty());
}

// A mount without a turret gets a new one, added after the turrets of the file in the order of the
// mounts. The file has turrets 0 and 1, so m1 gets 2 and m3 gets 3, while m2 already names turret
// 0 and keeps it.
TEST(DesignFile, OldMountsBecomeTurretsOfTheirOwn) {
  const std::string text = minimal(
      R"(, "turrets": [{"name": "a"}, {"name": "b"}], "mounts": [)"
      R"({"name": "m1", "pivot": {"x": 1, "y": 0}, "rest_angle": 0, "gun": {"caliber": 0.05, "barrel_length": 2,)"
      R"( "breech_length": 0.3, "recoil_length": 0.2}},)"
      R"({"name": "m2", "pivot": [2, 0], "rest_angle": 0, "turret": 0, "lines": [[[0, 0], [1, 0]]]},)"
      R"(["m3", {"x": 3, "y": 0}, 0.5, null, true, "automatic"]])");
  const auto r = Blueprint::from_json(text);
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->turrets.size(), 4u);
  ASSERT_EQ(r->mounts.size(), 3u);
  EXPECT_EQ(r->mounts[0].turret, 2u);
  EXPECT_EQ(r->mounts[1].turret, 0u);
  EXPECT_EQ(r->mounts[2].turret, 3u);
  // The new turret takes the name of its mount, and the mount's gun becomes the first gun in it,
  // with no offset.
  EXPECT_EQ(r->turrets[2].name, "m1");
  ASSERT_EQ(r->turrets[2].guns.size(), 1u);
  EXPECT_EQ(r->turrets[2].guns[0].offset, Vec2{});
  EXPECT_TRUE(r->turrets[0].lines.empty());  // the current form's inline lines are dropped
  // The third mount had no gun, so its turret has an empty gun list but still gets a drive with
  // the default power.
  EXPECT_TRUE(r->turrets[3].guns.empty());
  EXPECT_EQ(r->turrets[3].drive.power, 2000.0);
  // The array form gives values by position: after the null turret come the mirrored flag and the
  // mode.
  EXPECT_TRUE(r->mounts[2].mirrored);
  EXPECT_EQ(r->mounts[2].mode, MountMode::Automatic);
}

TEST(DesignFile, OldShellRecordsAreConvertedWithTheFirstGunOfTheirCalibre) {
  const std::string preset_75_ap =
      R"({"name": "75 mm AP", "diameter": 0.075, "mass": 6.8, "muzzle_velocity": 790, "penetrator_quality": 1.0,)"
      R"( "ricochet_angle_deg": 68, "overmatch_ratio": 3, "warhead": {"type": "solid"}, "fuse": {"type": "none"}})";
  // Version 14 is given on purpose: the design read from it must report 16.
  const auto r = Blueprint::from_json(minimal(", \"shells\": [" + preset_75_ap + "]", 14));
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->shells.size(), 1u);
  // The record matches a stock round, so it becomes exactly that round and the conversion leaves
  // no note.
  EXPECT_EQ(r->shells[0], *shell_model::stock_round("75 mm AP"));
  EXPECT_TRUE(r->shell_notes.empty());
  EXPECT_EQ(r->version, 16u);

  // The same figures under another name are converted by their figures.
  std::string odd = preset_75_ap;
  // The new name has the same eight characters but differs in case, so it no longer counts as the
  // stock name. The shell keeps the name it was given.
  odd.replace(odd.find("75 mm AP"), 8, "75 MM AP");
  const auto c = Blueprint::from_json(minimal(", \"shells\": [" + odd + "]"));
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->shells[0].name, "75 MM AP");

  // An old record missing a figure refuses the file, as a shell design when it
  // lacks what makes it an old record.
  const auto bad = Blueprint::from_json(minimal(R"(, "shells": [{"name": "x", "mass": 1}])"));
  ASSERT_FALSE(bad);
  // rfind with start position 0 matches only at the beginning, so this checks that the sentence
  // starts this way and leaves its ending open.
  EXPECT_EQ(bad.error().rfind("a shell design could not be read: ", 0), 0u) << bad.error();
  const auto bad_old = Blueprint::from_json(minimal(R"(, "shells": [{"name": "x", "mass": 1, "muzzle_velocity": 2}])"));
  ASSERT_FALSE(bad_old);
  EXPECT_EQ(bad_old.error().rfind("a shell could not be read: ", 0), 0u) << bad_old.error();
}

TEST(DesignFile, EveryOlderVersionReadsAndIsWrittenBackAsTheCurrentOne) {
  // The mount has no turret in any of the versions, so each pass also goes through the making of a
  // turret.
  for (std::uint32_t v = 0; v <= 16; ++v) {
    const std::string text = minimal(
        R"(, "mounts": [{"name": "m", "pivot": {"x": 1, "y": 0}, "rest_angle": 0}],)"
        R"( "stations": [{"role": "driver", "pos": {"x": 0, "y": 0}}], "crew": 3)",
        v);
    const auto r = Blueprint::from_json(text);
    ASSERT_TRUE(r) << v << ": " << r.error();
    EXPECT_EQ(r->version, 16u) << v;
    EXPECT_EQ(r->turrets.size(), 1u) << v;
    // The second reading starts from current text. Equality shows that the upgrade has nothing
    // left to change after its first run.
    const auto again = Blueprint::from_json(r->to_json());
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, *r) << v;
  }
}

TEST(DesignFile, SampleDesignsWriteReadAndWriteAgainByteForByte) {
  // The samples are built in code and not read from files, so a key that the writer forgets shows
  // up as a difference after reading.
  for (const Blueprint& d : {samples::casemate_tank(), samples::rail_casemate(), samples::wedge_tank(),
                             samples::box_hull(6.0, 3.0, 0.05), samples::waisted_hull(5.6, 2.2, 1.4, 1.5, 0.015)}) {
    const std::string text = d.to_json();
    const auto back = Blueprint::from_json(text);
    ASSERT_TRUE(back) << d.name << ": " << back.error();
    EXPECT_EQ(*back, d) << d.name;
    // Equal designs could still be written differently, so the text is compared as well.
    EXPECT_EQ(back->to_json(), text) << d.name;
    // The value tree and the compact text say the same.
    EXPECT_EQ(json::to_value(*back), d.to_value());
    // The compact form is read through the plain JSON reader here and not through
    // Blueprint::from_json.
    const auto compact = json::from_str<Blueprint>(d.to_compact_json());
    ASSERT_TRUE(compact) << compact.error();
    EXPECT_EQ(*compact, d);
  }
}

TEST(DesignFile, StoredRecordsAsRead) {
  // An empty error means that the file must read; otherwise the sentence has to match in full,
  // with its position.
  struct Case {
    std::string extra;  // keys added to a minimal file
    std::string error;  // empty: reads
    const char* why;
  };
  // Each record may be an object or an array of its values in field order, and trailing optional
  // values may be left off. Several cases fix which of two faults is reported: a wrong value is
  // met while reading and so comes before a missing key, which is noticed only at the closing
  // brace.
  const std::vector<Case> cases = {
      {R"(, "arcs": [[{"x": 0, "y": 0}, 1, 0, 1]])", "", "an arc of four values has id 0"},
      {R"(, "mounts": [["gun mount", {"x": 0, "y": 0}, 0]])", "", "a mount of three values is the old form"},
      {R"(, "mounts": [{"name": "m", "pivot": [0, 0], "rest_angle": 0, "turret": null, "sketch": 1}])", "",
       "null turret is absent; an unknown key is dropped"},
      {R"(, "arcs": null)", "invalid type: null, expected a sequence at line 1 column 68", "a list must be an array"},
      {R"(, "arcs": [[{"x": 0, "y": 0}, 1, 0, 1, 2, 3]])",
       "trailing characters at line 1 column 97", "an arc of six values"},
      {R"(, "arcs": [{"center": [0, 0], "start": 0}])", "missing field `radius` at line 1 column 95",
       "the first missing key in field order"},
      {R"(, "mounts": [{"pivot": 3}])", "invalid type: integer `3`, expected struct Vec2 at line 1 column 78",
       "a wrong value fails before the missing name"},
      {R"(, "mounts": [["gun mount", {"x": 0, "y": 0}]])",
       "invalid length 2, expected struct MountFile with 11 elements at line 1 column 98", "a short mount array"},
      {R"(, "mounts": [{"name": "m", "pivot": [0, 0], "rest_angle": 0, "turret": 0, "gun": "big"}])",
       "invalid type: string \"big\", expected struct Gun at line 1 column 140",
       "inline keys are read even in the current form"},
      {R"(, "mounts": [{"name": "m", "pivot": [0, 0], "rest_angle": 0, "mode": "auto"}])",
       "unknown variant `auto`, expected `player` or `automatic` at line 1 column 129", "a mode not known"},
      {R"(, "mounts": [7])", "invalid type: integer `7`, expected struct MountFile at line 1 column 68",
       "a mount that is a number"},
      {R"(, "paints": [{"at": [0, 0]}])", "duplicate field `paints` at line 1 column 64", "paints given twice"},
  };
  for (const Case& c : cases) {
    const auto r = Blueprint::from_json(minimal(c.extra));
    if (c.error.empty()) {
      // The error is printed only on failure, which is also the only time there is one to print.
      EXPECT_TRUE(r) << c.why << ": " << r.error();
    } else {
      ASSERT_FALSE(r) << c.why;
      EXPECT_EQ(r.error(), c.error) << c.why;
    }
  }
}

// The record's calibre is 75 mm. A gun of 75.4 mm differs by 0.4 and is used; one of 75.6 mm
// differs by 0.6 and is passed over for a standard gun.
TEST(DesignFile, AnOldRecordIsFiredFromTheFirstGunWithinHalfAMillimetre) {
  // Too fast for any chamber, so the conversion names the gun it used.
  const std::string record =
      R"({"name": "fast", "diameter": 0.075, "mass": 6.8, "muzzle_velocity": 3000, "penetrator_quality": 1.0,)"
      R"( "ricochet_angle_deg": 68, "overmatch_ratio": 3, "warhead": {"type": "solid"}, "fuse": {"type": "none"}})";
  // Reads a file with one turret gun of the given calibre and returns all shell notes as one text,
  // so the checks need not know which note names the gun.
  auto with_gun = [&](double caliber) {
    const std::string turret = R"(, "turrets": [{"name": "t", "guns": [{"gun": {"caliber": )" + std::to_string(caliber) +
                               R"(, "barrel_length": 3.6, "breech_length": 0.45, "recoil_length": 0.3}}]}])";
    const auto r = Blueprint::from_json(minimal(turret + ", \"shells\": [" + record + "]"));
    EXPECT_TRUE(r) << r.error();
    std::string notes;
    for (const std::string& n : r->shell_notes) notes += n + "\n";
    return notes;
  };
  EXPECT_NE(with_gun(0.0754).find("from its "), std::string::npos) << with_gun(0.0754);
  EXPECT_NE(with_gun(0.0756).find("from a standard gun"), std::string::npos) << with_gun(0.0756);
}

TEST(DesignFile, CrewStationsStoredForm) {
  Blueprint d("t");
  d.stations.push_back(CrewStation{CrewRole{CrewRole::Driver{}}, {1.0, 2.0}, std::nullopt});
  // The mount index 0 is a value and must be written. The driver above has no mount, and there the
  // key is left out.
  d.stations.push_back(CrewStation{CrewRole{CrewRole::Loader{0, 1}}, {0.5, 0.0}, 0u});
  EXPECT_NE(d.to_compact_json().find(R"("stations":[{"role":"driver","pos":{"x":1.0,"y":2.0}},)"
                                     R"({"role":{"loader":{"mount":0,"gun":1}},"pos":{"x":0.5,"y":0.0},"mount":0}])"),
            std::string::npos);
  // The mount is optional, so two values are enough. The sentence for the short array below still
  // speaks of three elements, the full count.
  const auto two = json::from_str<CrewStation>(R"(["spare", [1, 2]])");
  ASSERT_TRUE(two) << two.error();
  EXPECT_EQ(two->mount, std::nullopt);
  const auto one = json::from_str<CrewStation>(R"(["spare"])");
  ASSERT_FALSE(one);
  EXPECT_EQ(one.error(), "invalid length 1, expected struct CrewStation with 3 elements at line 1 column 9");
}

TEST(DesignFile, SavingRefusesWhatCouldNotBeReadBack) {
  Blueprint d = samples::casemate_tank();
  ASSERT_TRUE(d.save_text());
  // save_text() returns the same text as to_json() once its checks have passed.
  EXPECT_EQ(*d.save_text(), d.to_json());
  // The refusal names the field by its path, so the second rack appears as racks[1].
  d.racks[1].pos.y = std::numeric_limits<double>::infinity();
  const auto refused = d.save_text();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the design cannot be saved: racks[1].pos.y is not a finite number");
  Blueprint empty_table("t");
  // All numbers are finite here, so the first check passes. The fault is found by the second,
  // which reads the text back, and that reader's own sentence ends up in the brackets.
  empty_table.materials.materials.clear();
  const auto no_table = empty_table.save_text();
  ASSERT_FALSE(no_table);
  EXPECT_EQ(no_table.error(),
            "the design cannot be saved: it would not read back (blueprint has an empty material table)");
}

TEST(DesignFile, PeerDesignsAreBounded) {
  // A text of exactly the limit passes. One byte more is refused and shown as 257 KB, so the size
  // in the sentence is rounded up.
  EXPECT_TRUE(design_file::check_size(std::string(design_file::max_text_bytes, ' ')));
  const auto big = design_file::check_size(std::string(design_file::max_text_bytes + 1, ' '));
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error(), "the design file is too big (257 KB; the limit is 256 KB)");

  Blueprint d("t");
  // The loop runs up to and including the limit, which gives 4097 lines.
  for (std::size_t i = 0; i <= design_file::max_lines; ++i) d.lines.push_back({{0.0, 0.0}, {1.0, 1.0}, 0});
  const auto lines = design_file::check_counts(d);
  ASSERT_FALSE(lines);
  EXPECT_EQ(lines.error(), "the design has 4097 structure lines; the limit is 4096");
  // The lines are removed so that the next refusal can come only from the arcs.
  d.lines.clear();
  // Big circles: few arcs, many segments.
  for (int i = 0; i < 10; ++i) d.arcs.push_back({{0.0, 0.0}, 1000.0, 0.0, 7.0, 0});
  const auto segments = design_file::check_counts(d);
  ASSERT_FALSE(segments);
  EXPECT_EQ(segments.error(),
            "the design has 40960 outline segments (lines and the pieces of its arcs); the limit is 32768");
  // A normal sample passes the peer checks as a whole, so the refusals below come from the added
  // parts.
  EXPECT_TRUE(design_file::from_peer(samples::casemate_tank().to_json()));

  Blueprint many = samples::casemate_tank();
  // The first rack is copied until there is one too many. Each copy is valid in itself, so only
  // the number of racks can be refused.
  many.racks.resize(design_file::max_parts + 1, many.racks[0]);
  const auto racks = design_file::from_peer(many.to_json());
  ASSERT_FALSE(racks);
  EXPECT_EQ(racks.error(), "the design has 129 racks; the limit is 128");
  EXPECT_TRUE(Blueprint::from_json(many.to_json()));  // a local file is not a peer's
  Blueprint guns = samples::casemate_tank();
  guns.turrets[0].guns.resize(design_file::max_gun_slots + 1, guns.turrets[0].guns[0]);
  // Guns are counted for each turret, and the sentence names the turret that has too many.
  EXPECT_EQ(design_file::check_counts(guns).error(), "the design has 17 guns in turret 'gun shield'; the limit is 16");
}

TEST(DesignFile, FileNamesStayInsideTheDesignsFolder) {
  // Leading dots and outer spaces go, and a name with nothing left becomes "untitled". Other
  // characters that do not fit turn into one underscore each, whatever their length in bytes: the
  // euro sign takes three bytes and gives one underscore, and so does the single byte 0xFF, which
  // is not valid UTF-8.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Bastion II", "Bastion II.json"},
      {"../../etc/passwd", "_.._etc_passwd.json"},  // leading dots go, slashes become _
      {"..", "untitled.json"},
      {"  . ", "untitled.json"},
      {"", "untitled.json"},
      {"a/b\\c:d*e", "a_b_c_d_e.json"},
      {"Бастион-2 v1.2_final", "Бастион-2 v1.2_final.json"},
      {"tank\xFF", "tank_.json"},
      {"tank€", "tank_.json"},
      // Letters and digits of every script stay; signs and emoji do not.
      {"Warden Ⅳ", "Warden Ⅳ.json"},
      {"ლევიათანი", "ლევიათანი.json"},
      {"Արջ", "Արջ.json"},
      {"टैंक ५", "टैंक ५.json"},
      {"รถถัง", "รถถัง.json"},
      {"Ram-٣", "Ram-٣.json"},
      {"9÷3×2", "9_3_2.json"},
      {"tank 🛡", "tank _.json"},
  };
  for (const auto& [name, file] : cases) EXPECT_EQ(design_file::file_name(name), file) << name;
  // The dots are dropped and the slash becomes an underscore, so the joined path has no step
  // upwards and the file lies directly in the folder.
  EXPECT_EQ(design_file::path_in("designs", "../x"), std::filesystem::path("designs") / "_x.json");
}

}  // namespace
}  // namespace sim
