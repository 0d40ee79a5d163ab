// What a designer window asks of other screens: written through the context
// where a later line of the same window reads it, carried out by the
// application once the body returns, and the request then emptied.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/settings/remembered.hpp"
#include "client/settings/settings_file.hpp"
#include "client/windows/context.hpp"
#include "client/windows/cost.hpp"
#include "tests/client/ammo/ammo_fixtures.hpp"
#include "tests/client/app/app_fixtures.hpp"

namespace context_test {

using client::windows::Asked;
using client::windows::Context;

TEST(DesignerContext, TheOwnBudgetIsSetAtOnceAndSavedWhenCarriedOut) {
  app_test::AppFrames f;
  client::app::TavroselApp& a = *f.app;
  const std::filesystem::path settings = a.mp.settings_path;
  std::filesystem::remove(settings);
  Asked asked;
  Context c = a.designer_context(asked);

  client::windows::set_design_budget(c, a.mp.remembered.design_budget);  // the same budget asks nothing
  EXPECT_FALSE(asked.save_settings);
  client::windows::set_design_budget(c, 25000);
  EXPECT_EQ(a.mp.remembered.design_budget, std::optional<std::uint32_t>(25000));  // the window's next lines read it
  EXPECT_TRUE(asked.save_settings);
  EXPECT_FALSE(std::filesystem::exists(settings));  // written only once the body returned

  a.carry_out(c);
  EXPECT_FALSE(asked.save_settings);
  auto saved = client::settings_file::load<client::remembered::Remembered>(settings, false);
  EXPECT_FALSE(saved.note);
  EXPECT_EQ(saved.value.design_budget, std::optional<std::uint32_t>(25000));

  client::windows::set_design_budget(c, std::nullopt);  // "Unlimited"
  EXPECT_TRUE(asked.save_settings);
  a.carry_out(c);
  EXPECT_EQ(client::settings_file::load<client::remembered::Remembered>(settings, false).value.design_budget,
            std::nullopt);
}

TEST(DesignerContext, OpeningARoundTakesTheWorkplaceToTheRange) {
  app_test::AppFrames f;
  client::app::TavroselApp& a = *f.app;
  f.frame();
  ASSERT_EQ(a.mode, client::app::Mode::Design);
  Asked asked;
  Context c = a.designer_context(asked);
  ASSERT_TRUE(c.design_shown);
  const std::uint64_t opened = a.range.opened;

  asked.open_round = client::test::broken_carrier();
  EXPECT_EQ(a.mode, client::app::Mode::Design);  // nothing happens until the application answers
  a.carry_out(c);
  EXPECT_EQ(a.mode, client::app::Mode::Range);
  EXPECT_FALSE(c.design_shown);  // the windows drawn after it see the change
  EXPECT_EQ(a.range.shell.name, client::test::broken_carrier().name);
  EXPECT_EQ(a.range.preset, client::range::RangeState::design_marker);
  EXPECT_EQ(a.range.opened, opened + 1);
  EXPECT_TRUE(a.ammo.open);
  EXPECT_FALSE(asked.open_round);

  a.carry_out(c);  // an empty request changes nothing
  EXPECT_EQ(a.range.opened, opened + 1);
}

}  // namespace context_test
