// The slowest designs known to admission (tests/data/slow_designs: two the
// compile fuzz target found, more it found from them, and designs made to
// spend every mount's turning budget) are admitted or refused as they always
// were, and compile to the same vehicles: the whole outcome (the verdict, the
// notes, the price, every mount's traverse, every problem and warning, the
// layouts) is pinned by its hash. How long they take is the admission
// benchmark's to say (bench/net/slow_admission_bench.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/net/admission/admission_outcome.hpp"

namespace net {
namespace {

struct Pin {
  const char* file;
  const char* verdict;  // "accepted", or the start of the refusal
  std::uint64_t outcome;
};

// The outcomes as admission had them before its sweep was made faster, but
// for the two designs with more than two mounts that each spend a whole
// sweep's budget: they keep their verdicts, problems and first mount, but
// since a compile's mounts share two sweeps' worth of tests rather than
// four, their later mounts are measured only as far as that goes. The
// warnings of the mounts whose turning room could not be measured in full
// read "limited to 0 and 0 degrees" where they read "+0 and +-0": a zero
// now has no sign, and no other figure moved. The designs of thousands of
// tonnes and more (all but the two pedestal designs) have one warning more,
// and nothing else: their tracks cannot grip hard enough to roll them from
// a standstill. Since a design that could not move is refused, the three
// sweep designs of that weight that were accepted are refused for it: a
// refusal's outcome holds no price or notes, so two of them, which differ
// only there, share one. A design whose hull holds no armour has that
// problem too: the four such here (the crowded barrels and three of the
// sweeps) have one problem more and nothing else, and two of the sweeps
// that were refused for not moving are refused for it first.
constexpr Pin pins[] = {
    {"barrels_crowded.json", "the design has 44 problems: at its rest angle the mount overlaps hull ", 0x9b0a36aa09fb8840ULL},
    {"pedestal_creep.json", "the design has 8 problems: rack 'r0' belongs to turret 'm0' but is not", 0x7d4dd9e88d6001e9ULL},
    {"pedestal_crowd.json", "the design has 10 problems: rack 'r0' belongs to turret 'm0' but is no", 0x4201a025e8381ab6ULL},
    {"sweep_slow_1.json", "the design has 2 problems: there is no shell called '75 mm ARHE' (neit", 0x84a8b12afdc4babfULL},
    {"sweep_slow_2.json", "the design cannot move: its tracks and driven wheels cannot grip enough", 0xcc536cd8a2477adfULL},
    {"sweep_slow_3.json", "the design has 1 problem: the hull has no armour: its lines close no pa", 0x23d5c2fc8b55f8a3ULL},
    {"sweep_slow_4.json", "the design has 1 problem: the hull has no armour: its lines close no pa", 0x23d5c2fc8b55f8a3ULL},
    {"sweep_slow_5.json", "the design has 1 problem: there is no shell called '75 ml AP' (neither", 0x97bf8d9a7dc331e4ULL},
};

TEST(SlowDesigns, AdmittedOrRefusedAndCompiledAsBefore) {
  const std::filesystem::path folder = std::filesystem::path(TAVROSEL_SOURCE_DIR) / "tests/data/slow_designs";
  std::set<std::string> seen;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    seen.insert(name);
    const Pin* pin = std::find_if(std::begin(pins), std::end(pins), [&](const Pin& p) { return name == p.file; });
    ASSERT_NE(pin, std::end(pins)) << name << " has no pinned outcome";
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto checked = check_design(text.str());
    const std::string verdict = checked ? std::string("accepted") : checked.error();
    EXPECT_EQ(verdict.substr(0, std::string(pin->verdict).size()), pin->verdict) << name;
    const std::string outcome = admission_outcome::of(text.str());
    EXPECT_EQ(admission_outcome::hash(outcome), pin->outcome) << name << ":\n" << outcome;
  }
  EXPECT_EQ(seen.size(), std::size(pins));  // every pinned design is still there
}

}  // namespace
}  // namespace net
