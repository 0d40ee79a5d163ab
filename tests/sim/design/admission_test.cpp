// Designs from peers at every limit of admission, one by one and all at
// once: each is refused with one sentence, or it reads, compiles and gets its
// crew and automation layouts. How long that takes is the admission
// benchmark's to say; here it must only end, and end sound.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/automation/automation.hpp"
#include "sim/automation/build.hpp"
#include "sim/automation/warnings.hpp"
#include "sim/crew/layout.hpp"
#include "sim/intake/design_file.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/core/angles.hpp"
#include "tests/sim/design/admission_designs.hpp"

namespace sim {
namespace {

namespace ad = admission_designs;

// Decides which branch check() takes. An Admitted case does more than read: its design also goes
// on through compiling and both layouts.
enum class Expect { Refused, Admitted };

struct Case {
  const char* what;
  // A function rather than a ready string, so each text is built only when its case runs and freed
  // when check() returns. Some are very large, and a table holds many of them.
  std::function<std::string()> text;
  Expect expect;
  // Matched as a substring and read only for Refused cases, so admitted rows leave it out.
  std::string sentence = {};  // a part of the refusal
};

// Reads, compiles and lays out an admitted design: every stage ends and
// leaves what its callers rely on.
void admit_and_lay_out(const Blueprint& design, const char* what) {
  const Vehicle v = design.compile_vehicle();
  // Guns are the shared index: ready racks, chains and estimates each need one entry per gun.
  // These are EXPECTs, so one wrong size doesn't hide the others.
  EXPECT_EQ(v.ready_racks.size(), v.guns.size()) << what;
  const CrewLayout& crew = crew::layout(v);
  // At least as many, not equal: the layout may hold more stations than the vehicle, but every
  // vehicle station index must be valid in it.
  EXPECT_GE(crew.stations.size(), v.stations.size()) << what;
  const AutomationLayout& automation = automation::layout(v);
  EXPECT_EQ(automation.chains.size(), v.guns.size()) << what;
  EXPECT_EQ(automation.estimates.size(), v.guns.size()) << what;
  // Comes to one reach per arm in every case; rails add none. With 0 arms and 32 rails the
  // expected size is 0.
  EXPECT_EQ(automation.reach.size(), v.arms.empty() && v.rails.empty() ? 0 : v.arms.size()) << what;
}

// The ASSERTs return from this function only, so a failed case ends here and the caller's loop
// goes on to the next. That is why each message carries the case's name.
void check(const Case& c) {
  const std::string text = c.text();
  const auto read = design_file::from_peer(text);
  if (c.expect == Expect::Refused) {
    ASSERT_FALSE(read) << c.what;
    EXPECT_NE(read.error().find(c.sentence), std::string::npos) << c.what << ": " << read.error();
  } else {
    // The streamed message is evaluated only when the assertion fails, so error() is never asked
    // of a design that was read.
    ASSERT_TRUE(read) << c.what << ": " << read.error();
    admit_and_lay_out(*read, c.what);
  }
  // Reached with a refusal only when one was expected, since an unexpected one has already
  // returned above. The length bound also means that the refusal of a 200000-byte name can't quote
  // the name whole.
  if (!read) {
    // One sentence: no line break, and short enough to show.
    EXPECT_FALSE(read.error().empty()) << c.what;
    EXPECT_EQ(read.error().find('\n'), std::string::npos) << c.what;
    EXPECT_LT(read.error().size(), 400u) << c.what;
  }
}

std::string compact(const Blueprint& d) { return d.to_compact_json(); }

// A casemate with one kind of part repeated `n` times.
template <class F>
std::string casemate_with(F&& change) {
  // A fresh sample for each call, so a change can't leak into another case. Changes index existing
  // parts such as racks[1] or turrets[0], so the sample must keep them.
  Blueprint d = samples::casemate_tank();
  change(d);
  return compact(d);
}

// Most cases sit at an edge. deep_sketch(128) is refused because the design's own brace adds a
// level: 1 + 128 = 129. 1.8e308 overflows a double while 1.7976931348623157e308 still fits. The
// five-byte name is "../", NUL and ESC, so the NUL is the character reported. The 200000-byte name
// holds the same characters but must be refused for its length, which fixes the order of the two
// checks.
TEST(Admission, TextAndNumbers) {
  const std::vector<Case> cases = {
      {"text one byte over the size", [] { return std::string(design_file::max_text_bytes + 1, ' '); },
       Expect::Refused, "too big"},
      {"brackets 100000 deep in the sketch", [] { return ad::deep_sketch(100000); }, Expect::Refused,
       "nested too deeply: more than 128 levels of brackets at line 1 column"},
      {"brackets 129 deep", [] { return ad::deep_sketch(128); }, Expect::Refused, "nested too deeply"},
      {"a bare NaN", [] { return ad::arm_reach_of("NaN"); }, Expect::Refused,
       "the design's arms[0].reach is not a finite number (NaN); numbers must be finite"},
      {"an infinity", [] { return ad::arm_reach_of("-Infinity"); }, Expect::Refused,
       "arms[0].reach is not a finite number (-Infinity)"},
      {"a number past the largest double", [] { return ad::arm_reach_of("1.8e308"); }, Expect::Refused,
       "arms[0].reach is not a finite number (1.8e308); numbers must be finite"},
      {"a number too small to hold reads as zero", [] { return ad::arm_reach_of("1e-400"); }, Expect::Admitted},
      {"the largest double", [] { return ad::arm_reach_of("1.7976931348623157e308"); }, Expect::Admitted},
      {"a name of 200000 bytes", [] { return compact(ad::hostile_name(200000)); }, Expect::Refused,
       "the design's name is 200000 bytes long; the limit is 256"},
      {"a short name holding NUL", [] { return compact(ad::hostile_name(5)); }, Expect::Refused,
       "the design's name holds a control character (U+0000)"},
      {"a rack named with ESC", [] { return casemate_with([](Blueprint& d) { d.racks[1].name = "left\x1b[2J"; }); },
       Expect::Refused, "the design's racks[1].name holds a control character (U+001B)"},
      {"a round named with a C1 control",
       [] { return casemate_with([](Blueprint& d) { d.racks[0].load[0].shell = "75 mm \xc2\x9b" "AP"; }); },
       Expect::Refused, "racks[0].load[0].shell holds a control character (U+009B)"},
      {"names of 256 bytes",
       [] {
         return casemate_with([](Blueprint& d) {
           // Exactly the limit; the next case goes one byte past it.
           d.name = std::string(256, 'n');
           d.racks[0].name = std::string(256, 'r');
         });
       },
       Expect::Admitted},
      {"a turret named with 257 bytes",
       [] { return casemate_with([](Blueprint& d) { d.turrets[0].name = std::string(257, 't'); }); }, Expect::Refused,
       "the design's turrets[0].name is 257 bytes long; the limit is 256"},
  };
  for (const Case& c : cases) check(c);
}

// Nine full circles give 36864 segments, which is 4096 each; seven give 28672 and pass. 4000000000
// still fits the unsigned 32-bit crew field, so the refusal must quote it unchanged.
TEST(Admission, CountsOneByOne) {
  const std::vector<Case> cases = {
      {"129 crew", [] { return compact(ad::crewed_casemate(129)); }, Expect::Refused,
       "the design has 129 crew; the limit is 128"},
      {"4000000000 crew", [] { return compact(ad::crewed_casemate(4000000000u)); }, Expect::Refused,
       "the design has 4000000000 crew; the limit is 128"},
      {"128 crew", [] { return compact(ad::crewed_casemate(128)); }, Expect::Admitted},
      {"33 mounts",
       [] {
         // The added mounts are copies of the first and carry the same turret, so only the mount
         // count grows.
         return casemate_with([](Blueprint& d) { d.mounts.resize(33, d.mounts[0]); });
       },
       Expect::Refused, "the design has 33 mounts; the limit is 32"},
      {"129 fuel tanks", [] { return casemate_with([](Blueprint& d) { d.tanks.resize(129, d.tanks[0]); }); },
       Expect::Refused, "the design has 129 fuel tanks; the limit is 128"},
      {"33 load lines in a rack",
       [] { return casemate_with([](Blueprint& d) { d.racks[0].load.resize(33, d.racks[0].load[0]); }); },
       Expect::Refused, "the design has 33 load lines in rack 'left rack'; the limit is 32"},
      {"seven circles of radius 1000 m", [] { return compact(ad::circles(7, 1000.0)); }, Expect::Admitted},
      {"nine circles of radius 1000 m", [] { return compact(ad::circles(9, 1000.0)); }, Expect::Refused,
       "the design has 36864 outline segments"},
      {"a turret in a ring of armour 2 mm wider", [] { return compact(ad::tight_ring(2e-3)); }, Expect::Admitted},
  };
  for (const Case& c : cases) check(c);
}

// n lines that all cross meet n(n-1)/2 times: 90 give 4005, under the 4096 allowed, while 100 give
// 4950.
TEST(Admission, OutlinesThatCrossOrCrowd) {
  const std::vector<Case> cases = {
      {"1000 lines that all cross", [] { return compact(ad::crossing_lines(1000)); }, Expect::Refused,
       "the lines of the hull cross each other too often: the design's outlines may cross at most 4096 times"},
      {"90 lines that all cross", [] { return compact(ad::crossing_lines(90)); }, Expect::Admitted},
      {"100 lines that all cross", [] { return compact(ad::crossing_lines(100)); }, Expect::Refused,
       "cross each other too often"},
      {"2000 lines cutting the floor into strips", [] { return compact(ad::strips(2000)); }, Expect::Admitted},
      {"4088 lines side by side", [] { return compact(ad::parallel_lines(4088)); }, Expect::Admitted},
      {"2000 long lines side by side with the chords of large circles",
       [] {
         Blueprint d = ad::parallel_lines(2000, 400.0);
         // The circles' lowest points lie at y = 341 - 340 = 1.0 and just above, while the 2000
         // lines end at y = -0.0005. No chord meets a line, so this case tests closeness and not
         // crossing.
         for (int i = 0; i < 7; ++i) d.arcs.push_back({{0.0, 341.0 + 0.01 * i}, 340.0, 0.0, sim::two_pi, 0});
         return compact(d);
       },
       Expect::Refused, "the lines of the hull lie side by side too much"},
      {"crossing lines in a turret carried by every mount",
       [] {
         Blueprint d = samples::casemate_tank();
         // 24 lines cross 276 times, which fits for one turret. Carried by 32 mounts that makes
         // 8832, so the refusal depends on counting the crossings once per mount.
         ad::add_crossing_lines(d.turrets[0].lines, 24, 0.4);
         for (int i = 0; i < 31; ++i) d.mounts.push_back(d.mounts[0]);
         return compact(d);
       },
       Expect::Refused, "the lines of turret 'gun shield' cross each other too often"},
  };
  for (const Case& c : cases) check(c);
}

// The 5004 is 5000 hull lines plus the four lines of the turret written inside the mount, so the
// count must already include inline turrets.
TEST(Admission, OlderFilesAreCheckedBeforeTheirUpgradeCompiles) {
  const std::vector<Case> cases = {
      {"version 9 with 5000 crossing lines", [] { return ad::old_adopting(5000); }, Expect::Refused,
       "the design has 5004 structure lines; the limit is 4096"},
      {"version 9 with 1000 crossing lines", [] { return ad::old_adopting(1000); }, Expect::Refused,
       "cross each other too often"},
      {"version 9 with 60 crossing lines", [] { return ad::old_adopting(60); }, Expect::Admitted},
      {"version 9 with one large arc", [] { return ad::old_adopting(4, 1000.0); }, Expect::Admitted},
  };
  for (const Case& c : cases) check(c);
}

TEST(Admission, EveryPartAtItsLimitAtOnce) {
  // 32 mounts of 16 guns are more guns than a design may carry.
  const auto guns = design_file::from_peer(compact(ad::every_part(32, 16, 128, 32, 16)));
  ASSERT_FALSE(guns);
  EXPECT_EQ(guns.error(), "the design has 512 guns on its mounts; the limit is 64");
  // 32 mounts of 2 guns, 128 of every other part, 32 rails of 16 points.
  Blueprint d = ad::every_part(design_file::max_mounts, 2, design_file::max_parts, 32, 16);
  const std::string text = compact(d);
  // Makes sure that a refusal below can't be due to the text's size.
  ASSERT_LE(text.size(), design_file::max_text_bytes);
  const auto read = design_file::from_peer(text);
  ASSERT_TRUE(read) << read.error();
  const Vehicle v = read->compile_vehicle();
  const AutomationLayout& automation = automation::layout(v);
  EXPECT_EQ(automation.chains.size(), v.guns.size());
  // The search could not try every chain: the layout says so, once, last.
  ASSERT_FALSE(automation.warnings.empty());
  EXPECT_EQ(automation.warnings.back().kind, automation::incomplete);
  EXPECT_EQ(automation.warnings.back().subject, Subject{Subject::Design{}});
  // back() shows only that the warning comes last; the count rules out an earlier one.
  std::size_t said = 0;
  for (const Issue& i : automation.warnings) said += i.kind == automation::incomplete ? 1 : 0;
  EXPECT_EQ(said, 1u);
  // The same vehicle compiled again spends its budget at the same place.
  const Vehicle again = read->compile_vehicle();
  // Compares whole layouts, so the point where the search stops must depend on the vehicle alone.
  // A budget of elapsed time could stop elsewhere on each run.
  EXPECT_EQ(automation::build(again), automation);
}

TEST(Admission, FewerMountsOfMoreGunsFinish) {
  // Four mounts of 16 guns make 64, the most a design may carry, now gathered on few turrets.
  const auto read = design_file::from_peer(compact(ad::every_part(4, design_file::max_gun_slots, 128, 32, 16)));
  ASSERT_TRUE(read) << read.error();
  admit_and_lay_out(*read, "4 mounts of 16 guns and 128 of every other part");
}

TEST(Admission, AQuarterOfEveryPartFinishes) {
  // Mounts, parts and rails are a quarter of the full test's, but 8 × 8 still gives 64 guns. Only
  // layout sizes are checked, so a search that stops early passes too.
  const auto read = design_file::from_peer(compact(ad::every_part(8, 8, 32, 8, 16)));
  ASSERT_TRUE(read) << read.error();
  admit_and_lay_out(*read, "a quarter of every part");
}

}  // namespace
}  // namespace sim
