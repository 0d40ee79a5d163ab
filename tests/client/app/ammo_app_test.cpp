// The ammunition window as a player uses it on the firing range: a new
// round from the stock one, its nose and charge changed in the Fields tab, a
// problem fixed, saved to the design and fired, then every step undone; a
// rename undone; and another round from the library starting a new history.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "client/ammo/library.hpp"
#include "tests/client/app/app_fixtures.hpp"

namespace ammo_app_test {

using app_test::AppFrames;
using client::app::Mode;

// Where the window drew the item of that label on the last frame.
std::optional<std::array<float, 4>> item(const AppFrames& f, std::string_view label) {
  for (const auto& [name, rect] : f.app->ammo.buttons)
    if (name == label) return rect;
  return std::nullopt;
}

std::optional<std::array<float, 4>> item_starting(const AppFrames& f, std::string_view start) {
  for (const auto& [name, rect] : f.app->ammo.buttons)
    if (name.starts_with(start)) return rect;
  return std::nullopt;
}

// A click in the middle of the item, then a frame to settle.
void click(AppFrames& f, const std::array<float, 4>& r, std::string_view mods = "") {
  const float x = (r[0] + r[2]) / 2, y = (r[1] + r[3]) / 2;
  f.run(fmt::format("0 move {} {}\n1 mods {}\n1 press\n2 release\n3 mods\n", x, y, mods));
  f.frame();
}

void click(AppFrames& f, std::string_view label) {
  const auto r = item(f, label);
  ASSERT_TRUE(r) << label;
  click(f, *r);
}

// The firing range with the ammunition window open on its Fields tab.
void open_window(AppFrames& f) {
  f.frame();
  f.run("0 move 110 18\n1 press\n2 release\n");
  ASSERT_EQ(f.app->mode, Mode::Range);
  f.app->ammo.open = true;  // the range panel's "Edit ammunition..." sets this flag
  f.frame();
  f.frame();
  click(f, "tab:Fields");
  ASSERT_TRUE(f.app->ammo.fields_tab);
}

TEST(AmmoApp, DesignFixSaveFireAndUndo) {
  AppFrames f;
  open_window(f);
  sim::ShellDesign& round = f.app->range.shell;
  ASSERT_EQ(round.name, "75 mm AP");
  const sim::ShellDesign stock = round;

  click(f, "New from this");
  EXPECT_EQ(round.name, "75 mm AP copy");
  EXPECT_EQ(f.app->range.preset, client::range::RangeState::unsaved_marker);

  click(f, "nose");
  click(f, "nose:blunt");
  ASSERT_EQ(round.nose, sim::Nose::Blunt);
  ASSERT_EQ(f.app->ammo.history.undo.size(), 1u);  // the field edit is one undo step
  const sim::ShellDesign blunt = round;

  // Ctrl+click the gunpowder to type far more than the gun's chamber holds.
  const auto powder = item(f, "gunpowder");
  ASSERT_TRUE(powder);
  click(f, *powder, "ctrl");
  f.run("0 mods ctrl\n0 down A ctrl\n1 up A ctrl\n1 mods\n2 text 5\n3 down Enter\n4 up Enter\n");
  f.frame();
  f.frame();
  ASSERT_GT(round.charge_calibres, 10.0);
  ASSERT_EQ(f.app->ammo.history.undo.size(), 2u);
  const sim::ShellDesign overcharged = round;
  const std::vector<sim::Gun> guns = client::ammo::guns_of(f.app->editor.compiled.vehicle);
  ASSERT_FALSE(round.is_valid_for(guns));

  const auto fix = item_starting(f, "Fix: ");
  ASSERT_TRUE(fix);
  click(f, *fix);
  EXPECT_TRUE(round.is_valid_for(guns)) << f.app->status;
  EXPECT_EQ(f.app->ammo.history.undo.size(), 3u);
  const sim::ShellDesign fixed = round;

  click(f, "Save to design");
  ASSERT_FALSE(f.app->editor.design.shells.empty());
  EXPECT_EQ(f.app->editor.design.shells.back(), fixed);
  EXPECT_EQ(f.app->status, "Shell saved with the design: 75 mm AP copy");
  EXPECT_TRUE(item(f, "Update in design"));

  f.run("0 move 700 500\n1 key Space\n");
  f.frame();
  ASSERT_FALSE(f.app->range.shots.empty());
  EXPECT_EQ(f.app->range.shots.back().name, "75 mm AP copy");

  click(f, "Undo");
  EXPECT_EQ(round, overcharged);
  EXPECT_EQ(f.app->status, "Undid the last change");
  click(f, "Undo");
  EXPECT_EQ(round, blunt);
  click(f, "Undo");
  EXPECT_EQ(round.nose, stock.nose);
  EXPECT_EQ(round.name, "75 mm AP copy");
  EXPECT_FALSE(item(f, "Undo"));
  click(f, "Redo");
  EXPECT_EQ(round, blunt);
}

TEST(AmmoApp, ARenameUndoesAndTheLibraryStartsANewHistory) {
  AppFrames f;
  open_window(f);
  sim::ShellDesign& round = f.app->range.shell;
  click(f, "name");
  f.run("0 mods ctrl\n0 down A ctrl\n1 up A ctrl\n1 mods\n2 text Sharp\n3 down Enter\n4 up Enter\n");
  f.frame();
  f.frame();
  ASSERT_EQ(round.name, "Sharp");
  ASSERT_EQ(f.app->ammo.history.undo.size(), 1u);
  click(f, "nose");
  click(f, "nose:capped");
  ASSERT_EQ(f.app->ammo.history.undo.size(), 2u);
  click(f, "Undo");
  click(f, "Undo");
  EXPECT_EQ(round.name, "75 mm AP");
  EXPECT_EQ(f.app->ammo.history.redo.size(), 2u);  // the history keeps its entries
  click(f, "Redo");
  EXPECT_EQ(round.name, "Sharp");
  EXPECT_TRUE(item(f, "Undo"));

  // Another round from the library: nothing of the first round to undo.
  const auto row = item(f, "row:75 mm HE");
  ASSERT_TRUE(row) << "the 75 mm group is open while a 75 mm stock round is";
  click(f, *row);
  EXPECT_EQ(round.name, "75 mm HE");
  EXPECT_FALSE(item(f, "Undo"));
  EXPECT_FALSE(item(f, "Redo"));
  f.run("0 move 700 500\n1 key Z ctrl\n");
  EXPECT_EQ(round.name, "75 mm HE");
}

}  // namespace ammo_app_test
