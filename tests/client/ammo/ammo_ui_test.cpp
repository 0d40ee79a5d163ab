/*
 * Checks the undo and redo lists that AmmoUi keeps for the round being edited. `remember` stores a
 * round with its path, and `undo_shell` and `redo_shell` write a stored round into the caller's
 * variable while entries pass between the two lists. `follow` ties the lists to the opened round:
 * a new number empties them, the same number leaves them alone.
 */
#include "client/ammo/ammo_ui.hpp"

#include <gtest/gtest.h>

namespace ammo_ui_test {

using client::ammo::AmmoUi;

sim::ShellDesign round(std::string name, double calibre) {
  sim::ShellDesign s = sim::shell_model::stock_round("75 mm AP").value();
  s.name = std::move(name);
  s.caliber = calibre;
  return s;
}

TEST(RoundHistory, KeepsTwentyAndForgetsRedo) {
  AmmoUi ui;
  // Calibres 0.00 to 0.24 go in and the five oldest fall out, so the front entry is 0.01 * 5 =
  // 0.05.
  for (int i = 0; i < 25; ++i) ui.history.remember(round("A", 0.01 * i), {});
  ASSERT_EQ(ui.history.undo.size(), 20u);
  EXPECT_DOUBLE_EQ(ui.history.undo.front().round.caliber, 0.05);
  sim::ShellDesign now = round("A", 1);
  ASSERT_TRUE(ui.undo_shell(now));
  EXPECT_EQ(ui.history.redo.size(), 1u);
  ui.history.remember(now, {});
  EXPECT_TRUE(ui.history.redo.empty());
}

TEST(RoundHistory, AnotherRoundOpenedEmptiesTheList) {
  AmmoUi ui;
  sim::ShellDesign now = round("A", 0.075);
  EXPECT_FALSE(ui.undo_shell(now));
  ui.history.remember(round("B", 0.05), {});
  ui.follow(1);  // another round was opened on the range
  EXPECT_FALSE(ui.undo_shell(now));
  EXPECT_TRUE(ui.history.undo.empty());
  EXPECT_EQ(now.caliber, 0.075);
  ui.follow(1);  // the same round still: the session goes on
  ui.history.remember(round("C", 0.05), {});
  ui.follow(1);
  EXPECT_TRUE(ui.undo_shell(now));
}

TEST(RoundHistory, ARenameKeepsTheSession) {
  AmmoUi ui;
  sim::ShellDesign now = round("A", 0.075);
  ui.history.remember(now, {});
  now.name = "A renamed";
  ASSERT_TRUE(ui.undo_shell(now));
  EXPECT_EQ(now.name, "A");
  EXPECT_TRUE(ui.history.current(ui.history.redo));
  ASSERT_TRUE(ui.redo_shell(now));
  EXPECT_EQ(now.name, "A renamed");
}

TEST(RoundHistory, UndoRedoRestoreRoundAndPath) {
  AmmoUi ui;
  const sim::ShellDesign before = round("A", 0.075);
  ui.history.remember(before, std::vector<std::size_t>{0});
  ui.path = {};
  sim::ShellDesign now = round("A", 0.080);
  ASSERT_TRUE(ui.undo_shell(now));
  EXPECT_EQ(now, before);
  EXPECT_EQ(ui.path, (std::vector<std::size_t>{0}));
  ASSERT_TRUE(ui.redo_shell(now));
  EXPECT_EQ(now.caliber, 0.080);
  // The redo brings back the calibre 0.080 but leaves the path at {0}, where the undo put it.
  EXPECT_EQ(ui.path, (std::vector<std::size_t>{0}));

  // Redo moves entries onto undo beyond twenty without dropping any.
  AmmoUi many;
  for (int i = 0; i < 20; ++i) many.history.remember(round("A", 0.01 * i), {});
  sim::ShellDesign r = round("A", 1);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(many.undo_shell(r));
  // The undos emptied this list into redo. Pushing directly goes round the limit in `remember`, so
  // the redos must end at 20 + 20 = 40.
  for (int i = 0; i < 20; ++i) many.history.undo.push_back({round("A", 2), {}});
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(many.redo_shell(r));
  EXPECT_EQ(many.history.undo.size(), 40u);
}

}  // namespace ammo_ui_test
