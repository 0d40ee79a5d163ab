// The settings file: what a missing, partial or broken file reads as, the
// repairs every reading ends with, and the written form.
#include "client/settings/remembered.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <unistd.h>

#include "client/settings/settings_file.hpp"
#include "sim/core/json.hpp"
#include "tests/client/app/app_fixtures.hpp"

using namespace client;
using remembered::Remembered;
using remembered::Retention;
namespace fs = std::filesystem;

namespace {

// Writes settings texts into a folder of the test's own, loads them through the real reader and
// compares the result with a default or hand-built value. Most cases go through read(), which
// takes a fresh folder for each text, because loading a bad file can rename it and would disturb
// the next case. Tests that look at the file afterwards, or load it more than once, hold a Folder
// themselves. The comparisons cover the whole value, so they also catch a field that changed
// unexpectedly.
struct Folder : app_test::Folder {
  Folder() : app_test::Folder("remembered") {}
  fs::path file() const { return path / settings_file::file_name; }
  // Binary mode keeps the bytes exact: line ends are not translated, and the byte order mark and
  // invalid UTF-8 cases arrive as written.
  void write(std::string_view text) const {
    std::ofstream out(file(), std::ios::binary);
    out << text;
  }
};

Remembered read(std::string_view text) {
  Folder f;
  f.write(text);
  return Remembered::load(f.file());
}

}  // namespace

TEST(Remembered, MissingEmptyAndBrokenFilesGiveTheDefaults) {
  Folder f;
  const Remembered defaults;
  EXPECT_EQ(Remembered::load(f.file()), defaults);
  EXPECT_FALSE(fs::exists(f.file()));  // reading creates nothing
  EXPECT_EQ(defaults.address, remembered::default_address);
  EXPECT_EQ(defaults.design_budget, 40000u);
  EXPECT_EQ(defaults.hud, hud_layout::Density::Compact);
  EXPECT_EQ(defaults.replays.effective(), Retention::newest(50));
  // One bad value costs the whole file, not just its key. The texts cover empty input, a byte
  // order mark, a second value after the first, an unclosed array, a repeated key, a negative and
  // a fractional count, an unknown layout, "newest" without its number, a crew list one job short,
  // one with "drive" twice, and invalid UTF-8.
  for (const std::string_view text :
       {"", " \t\r\n", "\xEF\xBB\xBF{}", "{} {}", "[1", R"({"name":"a","name":"b"})", R"({"skirmish":{"enemies":-1}})",
        R"({"skirmish":{"enemies":2.5}})", R"({"options":{"layout":"qwerty"}})", R"({"replays":{"retention":"newest"}})",
        R"({"crew_priorities":["drive","gun","reload","repair","heal","mend"]})",
        R"({"crew_priorities":["drive","drive","gun","reload","repair","heal","mend"]})", "\xFF{}"})
    EXPECT_EQ(read(text), defaults) << text;
}

TEST(Remembered, MissingKeysTakeTheirDefaultsOneByOne) {
  // Keys match by exact case, so "Name" is just another unknown key; unknown keys are skipped
  // whatever they hold, and do not make the file bad.
  const Remembered named = read(R"({"name": "Ada", "Name": "ignored", "extra": [1, {"deep": null}]})");
  EXPECT_EQ(named.name, "Ada");
  Remembered expected;
  expected.name = "Ada";
  EXPECT_EQ(named, expected);

  // Defaults also fill in inside a nested record: naming the mode alone leaves the map and both
  // counts as they were.
  const Remembered sandbox = read(R"({"skirmish": {"mode": "Sandbox"}})");
  EXPECT_EQ(sandbox.skirmish.mode, net::Mode::Sandbox);
  EXPECT_EQ(sandbox.skirmish.map, "Crossroads");
  EXPECT_EQ(sandbox.skirmish.enemies, 2u);
  EXPECT_EQ(sandbox.skirmish.dummies, 3u);

  // Other forms the reader takes: an enumeration as {name: null}, a record as an array.
  EXPECT_EQ(read(R"({"hud": {"Full": null}})").hud, hud_layout::Density::Full);
  // In the array form the values go by position: the first is the current step and the third is
  // the dismissed flag.
  EXPECT_EQ(read(R"({"tutorial": ["intro", ["welcome"], true]})").tutorial.current, "intro");
  EXPECT_TRUE(read(R"({"tutorial": ["intro", ["welcome"], true]})").tutorial.dismissed);
  // An explicit null means no budget at all, unlike a missing key, which gives 40000.
  EXPECT_EQ(read(R"({"design_budget": null})").design_budget, std::nullopt);
}

TEST(Remembered, RepairsAddressAndOldCrewOrder) {
  EXPECT_EQ(read(R"({"address": "   "})").address, remembered::default_address);
  // Only a blank address is replaced; one with other text keeps even its leading space.
  EXPECT_EQ(read(R"({"address": " example.org:7777"})").address, " example.org:7777");
  // This exact order, with fight_fire in front, is exchanged for the present default. The next
  // list holds the same seven jobs in another order, so it counts as the player's choice and
  // stays.
  const Remembered old = read(R"({"crew_priorities": ["fight_fire","drive","gun","reload","repair","heal","mend"]})");
  EXPECT_TRUE(old.crew_priorities.is_default());
  const Remembered chosen = read(R"({"crew_priorities": ["gun","drive","reload","fight_fire","repair","heal","mend"]})");
  EXPECT_EQ(chosen.crew_priorities.jobs[0], sim::priorities::Job::Gun);
}

TEST(Remembered, RetentionInEffect) {
  // Zero differs between the two keys: "keep" 0 means keep everything, while "retention" with
  // newest 0 means keep none. When both are present, "retention" decides and "keep" is ignored.
  EXPECT_EQ(read(R"({"replays": {"keep": 0}})").replays.effective(), Retention::all());
  EXPECT_EQ(read(R"({"replays": {"keep": 12}})").replays.effective(), Retention::newest(12));
  EXPECT_EQ(read(R"({"replays": {"retention": {"newest": 0}}})").replays.effective(), Retention::newest(0));
  EXPECT_EQ(read(R"({"replays": {"retention": "all", "keep": 3}})").replays.effective(), Retention::all());
  EXPECT_EQ(read(R"({"replays": {"retention": {"all": null}}})").replays.effective(), Retention::all());
}

TEST(Remembered, DefaultNameFromTheEnvironment) {
  // The 30 characters given are cut to the first 24, ending at "x".
  EXPECT_EQ(remembered::name_from("abcdefghijklmnopqrstuvwxyz0123", nullptr), "abcdefghijklmnopqrstuvwx");
  EXPECT_EQ(remembered::name_from(nullptr, "ada"), "ada");
  EXPECT_EQ(remembered::name_from("\xFF", "ada"), "ada");  // not valid UTF-8
  // A blank first name does not count as a name; with no second one to try, the fixed "Player" is
  // used.
  EXPECT_EQ(remembered::name_from("  ", nullptr), "Player");
  EXPECT_EQ(remembered::name_from(nullptr, nullptr), "Player");
  // Outer spaces are trimmed and control characters dropped without a space in their place, so the
  // tab leaves "ab". The next case shows that inner spaces and letters beyond ASCII stay.
  EXPECT_EQ(remembered::name_from(" a\tb\x01 ", nullptr), "ab");
  EXPECT_EQ(remembered::name_from("Zoë Öberg", nullptr), "Zoë Öberg");
}

TEST(Remembered, WrittenFormReadsBack) {
  Remembered r;
  r.name = "Ada";
  r.replays.keep = 12;  // read from older files, never written
  r.replays.retention = Retention::newest(7);
  r.designer_windows.set_open("crew", true).rect = std::array<float, 4>{12, 40, 300, 250};
  // 0.1 has no exact binary form, so the comparison after reading back also shows that enough
  // digits were written.
  r.options.camera_lean = 0.1;
  const std::string text = r.text();
  EXPECT_EQ(text.find("keep"), std::string::npos);
  EXPECT_NE(text.back(), '\n');
  // rfind from position 0 can match only at the start, so this checks the first key and the
  // two-space indent together.
  EXPECT_EQ(text.rfind("{\n  \"address\": ", 0), 0u) << text;
  EXPECT_NE(text.find("\n  \"replays\": {\n    \"retention\": {\n      \"newest\": 7\n    }\n  },"),
            std::string::npos)
      << text;
  EXPECT_LT(text.find("\"address\""), text.find("\"crew_priorities\""));
  Folder f;
  f.write(text);
  Remembered back = Remembered::load(f.file());
  // "keep" was not written, so it reads as its default of 50. Putting 12 back lets the next
  // comparison cover every other field at once.
  EXPECT_EQ(back.replays.keep, 50u);
  back.replays.keep = 12;
  EXPECT_EQ(back, r);
  const std::string defaults = Remembered().text();
  EXPECT_NE(defaults.find("\"done\": []"), std::string::npos) << defaults;
  EXPECT_NE(defaults.find("\"windows\": {}"), std::string::npos) << defaults;
}

TEST(Remembered, AnUnreadableFileIsKeptAsideUnlessTheRunSavesNothing) {
  Folder f;
  f.write("{not json");
  // The load that leaves the file alone must come first: the plain load after it renames the file,
  // and nothing would be left to test.
  EXPECT_EQ(Remembered::load(f.file(), false), Remembered{});
  EXPECT_TRUE(fs::exists(f.file()));  // left where it stands
  EXPECT_EQ(Remembered::load(f.file()), Remembered{});
  EXPECT_FALSE(fs::exists(f.file()));
  EXPECT_TRUE(fs::exists(f.path / "tavrosel-settings.unreadable.json"));
}

// A window rectangle past a 32-bit float's range is a number out of range:
// the whole file is set aside, as for any bad value, instead of reading as
// an infinity that the next save writes as null, which the start after
// refuses. The largest and smallest floats the writer writes read back.
TEST(Remembered, AWindowRectanglePastTheRangeOfAFloatSetsTheFileAside) {
  Folder f;
  // 3.3e89 is valid JSON and fits a double, but a float ends near 3.4e38. The good name beside it
  // is lost too, which shows that the whole file was refused.
  f.write(R"({"name": "Ada", "designer_windows": {"windows": {"crew": {"open": true, )"
          R"("rect": [12.0, 40.0, 300.0, 3.3e89]}}}})");
  EXPECT_EQ(Remembered::load(f.file()), Remembered{});
  EXPECT_TRUE(fs::exists(f.path / "tavrosel-settings.unreadable.json"));

  constexpr float top = std::numeric_limits<float>::max();
  Remembered r;
  r.name = "Ada";
  r.designer_windows.set_open("crew", true).rect =
      std::array<float, 4>{top, -top, std::numeric_limits<float>::denorm_min(), -0.0f};
  r.designer_windows.set_open("crew", true).cap = top;
  // The load above moved the bad file aside, so this writes a new one under the usual name.
  f.write(r.text());
  EXPECT_EQ(Remembered::load(f.file()), r);
}

TEST(Remembered, ALaterWindowOfTheSameIdReplacesTheEarlier) {
  // A repeated window id is accepted, unlike the repeated "name" that makes a file bad. The later
  // entry replaces the earlier one whole and is not merged with it, so "open" falls back to false.
  const Remembered r = read(R"({"designer_windows": {"windows": {"crew": {"open": true}, "crew": {"collapsed": true}}}})");
  ASSERT_EQ(r.designer_windows.windows.size(), 1u);
  EXPECT_FALSE(r.designer_windows.windows.at("crew").open);
  EXPECT_TRUE(r.designer_windows.windows.at("crew").collapsed);
}
