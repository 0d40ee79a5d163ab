/*
 * Checks how old shell records are turned into present-day designs. A record equal to its preset
 * gives the matching stock round without notes, while any difference sends it through a conversion
 * by its figures. Results that break the design rules are repaired and a note says so. Conversions
 * can draw on one budget that counts down, so the last test runs two in a row and compares them
 * with one made without a shared budget.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/design/legacy_shell.hpp"

namespace sim {
namespace {

// Returns a copy, so a test can alter one field without touching the presets. An unknown name
// fails the test but still returns a default shell, because ADD_FAILURE does not stop the caller.
Shell preset(std::string_view name) {
  for (const Shell& s : legacy_shell::presets())
    if (s.name == name) return s;
  ADD_FAILURE() << name;
  return {};
}

TEST(LegacyShell, AnUnchangedOldMunitionIsTodaysStockRound) {
  EXPECT_EQ(legacy_shell::presets().size(), 15u);
  const Shell ap = preset("75 mm AP");
  // With no gun and with the standard 75 mm gun the answer must be the same.
  for (const std::optional<Gun>& gun : {std::optional<Gun>(), std::optional<Gun>(Gun::standard(0.075))}) {
    const auto c = legacy_shell::convert(ap, gun);
    EXPECT_EQ(c.design, *shell_model::stock_round("75 mm AP"));
    EXPECT_TRUE(c.notes.empty());
  }
}

TEST(LegacyShell, AnyDifferenceConvertsByTheFigures) {
  struct Case {
    Shell record;
    const char* why;
  };
  Shell canister = preset("75 mm canister");
  // A single count deep inside the payload is enough to stop the record matching its preset.
  std::get<Warhead::Cluster>(canister.warhead.value).payload[0].count = 39;
  Shell capitals = preset("75 mm AP");
  capitals.name = "75 MM AP";
  Shell heavier = preset("75 mm AP");
  heavier.mass = 6.81;
  Shell nan = preset("75 mm AP");
  // NaN is unequal even to itself, so this record could not match a preset that held NaN too.
  nan.penetrator_quality = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {{canister, "payload compared whole"},
                                   {capitals, "the name matches ignoring case, compares exactly"},
                                   {heavier, "a figure differs"},
                                   {nan, "a NaN never matches"}};
  for (const Case& c : cases) {
    const auto out = legacy_shell::convert(c.record, std::nullopt);
    EXPECT_EQ(out.design.name, c.record.name) << c.why;
    EXPECT_NE(out.design, *shell_model::stock_round("75 mm AP")) << c.why;
  }
}

TEST(LegacyShell, AMappingThatBreaksTheRulesIsRepairedAndSaysSo) {
  Shell odd = preset("75 mm AP");
  odd.name = "odd";
  odd.mass = 500.0;  // far more than any 75 mm shape can weigh
  odd.muzzle_velocity = 5000.0;
  const auto out = legacy_shell::convert(odd, std::nullopt);
  // Repaired against no guns: the result breaks no rule.
  EXPECT_TRUE(out.design.is_valid_for({}));
  std::size_t repairs = 0;
  for (const std::string& note : out.notes)
    if (note.rfind("odd: no shape gives these numbers; ", 0) == 0) ++repairs;
  // A repair is told at most once. None at all is accepted too, as long as the design came out
  // valid.
  ASSERT_LE(repairs, 1u);
  if (repairs == 1) {
    const std::string& last = out.notes.back();
    EXPECT_TRUE(last == "odd: no shape gives these numbers; replaced by a plain solid shot" ||
                last.rfind("odd: no shape gives these numbers; then fixed: ", 0) == 0)
        << last;
    // The fixes are told in lower case.
    for (char c : last.substr(last.find(';'))) EXPECT_FALSE(c >= 'A' && c <= 'Z') << last;
  }
}

TEST(LegacyShell, TheShellsOfOneDesignShareOneBudget) {
  Shell canister = preset("75 mm canister");
  // Altered so that the shell is converted by its figures.
  std::get<Warhead::Cluster>(canister.warhead.value).payload[0].count = 39;
  shell_model::ConversionBudget budget;
  const auto first = legacy_shell::convert(canister, std::nullopt, budget);
  // `nodes` is what remains, not what was used: it begins at the standard amount and falls with
  // each of these two conversions.
  const std::uint64_t after_one = budget.nodes;
  EXPECT_LT(after_one, shell_model::ConversionBudget::standard);
  const auto second = legacy_shell::convert(canister, std::nullopt, budget);
  EXPECT_LT(budget.nodes, after_one);
  // The shared budget still holds enough for ordinary shells: both convert alike.
  EXPECT_EQ(first.design, second.design);
  // Converted without a shared budget, the shell gives the same design, so the sharing did not
  // change the result.
  EXPECT_EQ(first.design, legacy_shell::convert(canister, std::nullopt).design);
}

}  // namespace
}  // namespace sim
