// A stock round the player edits on the drawing board is his own: another
// design shown keeps it open, unsaved, under a name of its own (fired and
// stowed as that, not as the stock round), the status line says so, and
// the board's change note, of the design before, goes. A typed value's
// note says it is the change of that edit, with no drag.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "client/ammo/library.hpp"
#include "client/app/design_files.hpp"
#include "client/editor/samples.hpp"
#include "client/editor/services.hpp"
#include "client/range/range.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"

namespace own_round_app_test {

using app_test::AppFrames;
using client::Sample;
using client::app::Mode;
using client::range::RangeState;
using K = client::shellboard::Value::Kind;

// The firing range with the ammunition window open on its Drawing tab, as
// the player opens it.
void open_drawing(AppFrames& f) {
  client::spots::record(true);
  f.frame();
  f.click("Firing range");
  ASSERT_EQ(f.app->mode, Mode::Range);
  f.click("Edit ammunition...");
  ASSERT_TRUE(f.app->ammo.open);
  for (int i = 0; i < 3; ++i) f.frame();
  ASSERT_FALSE(f.app->ammo.fields_tab);
  ASSERT_TRUE(f.app->ammo.draw.screen);
}

bool drawn(std::string_view text) { return drawn_text::find_glyphs(drawn_text::frame_glyphs(), text).has_value(); }

// The pointer pressed on the drawing's handle of the value, moved along by
// dx points in a few steps and let go.
void drag_handle(AppFrames& f, K kind, float dx) {
  const auto& handles = f.app->ammo.draw.screen->handles;
  const auto h = std::ranges::find_if(handles, [&](const client::shellboard::Handle& x) { return x.value.kind == kind; });
  ASSERT_NE(h, handles.end());
  const float x = h->at.x, y = h->at.y;
  f.run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 move {} {}\n4 move {} {}\n5 release\n", x, y, x + dx / 3,
                    y, x + 2 * dx / 3, y, x + dx, y));
  f.frame();
}

TEST(OwnRoundApp, AnEditedStockRoundStaysOpenUnderANameOfItsOwn) {
  AppFrames f;
  open_drawing(f);
  sim::ShellDesign& round = f.app->range.shell;
  const sim::ShellDesign stock = round;
  ASSERT_EQ(stock.name, "75 mm AP");
  drag_handle(f, K::Length, 40);
  ASSERT_GT(round.length_calibres, stock.length_calibres + 0.5) << f.app->status;
  const sim::ShellDesign edited = round;
  EXPECT_EQ(round.name, "75 mm AP");
  EXPECT_EQ(client::ammo::origin_text(f.app->range, f.app->editor.design.shells, true),
            "edited copy of the stock 75 mm AP");
  EXPECT_TRUE(drawn("Blue: change since the drag began"));

  // The player's design "full rack" from his folder, whose first rack is
  // full of the stock round, loaded as the Load menu loads it.
  sim::Blueprint full = client::blueprint(Sample::CasemateTank);
  full.name = "full rack";
  sim::AmmoRack& rack = full.racks.at(0);
  const std::uint32_t holds =
      sim::AmmoRack::capacity_as(rack.length, rack.width, stock.stowed().length, stock.caliber, false);
  ASSERT_GT(holds, sim::AmmoRack::capacity_as(rack.length, rack.width, edited.stowed().length, edited.caliber, false))
      << "an edit the rack holds fewer of";
  rack.load = {{"75 mm AP", holds}};
  full.racks.resize(1);
  ASSERT_TRUE(client::app::design_files::save(f.app->designs_dir, full));
  const auto entries = client::editor::list_designs(f.app->designs_dir);
  ASSERT_EQ(entries.size(), 1u);
  f.app->load_design(entries[0]);
  f.frame();
  f.frame();
  ASSERT_EQ(f.app->editor.design.name, "full rack");
  EXPECT_EQ(round.name, "75 mm AP (edited)");
  EXPECT_EQ(f.app->range.preset, RangeState::unsaved_marker);
  sim::ShellDesign kept = round;
  kept.name = edited.name;
  EXPECT_EQ(kept, edited) << "the edit itself is kept";
  EXPECT_TRUE(f.app->status.starts_with("Loaded ")) << f.app->status;
  EXPECT_TRUE(f.app->status.ends_with(". Unsaved round '75 mm AP (edited)' stays open on the range"))
      << f.app->status;
  EXPECT_EQ(client::ammo::origin_text(f.app->range, f.app->editor.design.shells, true), "not saved");
  // Not the stock round the racks stow: no warning that it overfills one,
  // which it would under the stock name.
  EXPECT_TRUE(client::ammo::overfull_racks(f.app->editor, round).empty());
  EXPECT_FALSE(client::ammo::overfull_racks(f.app->editor, edited).empty()) << "an edit that shows the fault";
  EXPECT_FALSE(drawn("would overfill"));
  EXPECT_FALSE(drawn("Blue: change since")) << "the note was of the design before";

  // The ammunition window, clicked last, holds the keyboard: a click on
  // the top bar's "Firing range" gives the range its keys, and Space fires.
  f.run("0 move 110 18\n1 press\n2 release\n3 key Space\n");
  f.frame();
  ASSERT_FALSE(f.app->range.shots.empty()) << f.app->status;
  EXPECT_EQ(f.app->range.shots.back().name, "75 mm AP (edited)");

  // Yet another design: the round, already the player's own under a free
  // name, stays as it is, and the status line says so again.
  const std::uint64_t opened = f.app->range.opened;
  f.app->load_sample(Sample::CasemateTank);
  f.frame();
  EXPECT_EQ(round.name, "75 mm AP (edited)");
  EXPECT_EQ(f.app->range.opened, opened) << "the same round, its undo steps with it";
  EXPECT_TRUE(f.app->status.ends_with("Unsaved round '75 mm AP (edited)' stays open on the range")) << f.app->status;
  client::spots::record(false);
}

// A value typed into its label's box marks the change of that edit, not of
// a drag there never was. Another design shown takes the note away (its
// figures were worked out with the design before), and so does another
// round opened.
TEST(OwnRoundApp, TheChangeNoteIsOfTheLastEditAndGoesWithTheDesignOrTheRound) {
  AppFrames f;
  open_drawing(f);
  sim::ShellDesign& round = f.app->range.shell;
  app_test::click_ammo_item(f, "New from this");
  ASSERT_EQ(round.name, "75 mm AP copy");
  const auto& labels = f.app->ammo.draw.screen->labels;
  const auto length = std::ranges::find_if(labels, [](const client::shellboard::Label& l) {
    return l.key.kind == client::shellboard::Key::Kind::Value && l.key.value.kind == K::Length;
  });
  ASSERT_NE(length, labels.end());
  const float x = (length->rect.x0 + length->rect.x1) / 2, y = (length->rect.y0 + length->rect.y1) / 2;
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n", x, y));
  f.frame();
  ASSERT_TRUE(f.app->ammo.draw.editing);
  f.run("0 mods ctrl\n0 down A ctrl\n1 up A ctrl\n1 mods\n2 text 4.2\n3 down Enter\n4 up Enter\n");
  f.frame();
  f.frame();
  ASSERT_DOUBLE_EQ(round.length_calibres, 4.2) << f.app->status;
  EXPECT_TRUE(f.app->status.ends_with("(typed)")) << f.app->status;
  EXPECT_TRUE(drawn("Blue: change since this edit"));
  EXPECT_FALSE(drawn("since the drag began"));

  // Another design: the unsaved round keeps its free name and its undo
  // steps, and the note goes.
  const std::uint64_t opened = f.app->range.opened;
  f.app->load_sample(Sample::RailCasemate);
  f.frame();
  f.frame();
  ASSERT_EQ(f.app->editor.design.name, "rail-fed casemate");
  EXPECT_EQ(round.name, "75 mm AP copy");
  EXPECT_EQ(f.app->range.opened, opened);
  EXPECT_TRUE(f.app->status.ends_with(". Unsaved round '75 mm AP copy' stays open on the range")) << f.app->status;
  EXPECT_FALSE(drawn("Blue: change since"));

  drag_handle(f, K::Length, -20);
  ASSERT_LT(round.length_calibres, 4.2) << f.app->status;
  EXPECT_TRUE(drawn("Blue: change since the drag began"));
  app_test::click_ammo_item(f, "row:75 mm HE");  // another round from the library
  ASSERT_EQ(round.name, "75 mm HE");
  EXPECT_FALSE(drawn("Blue: change since"));
  client::spots::record(false);
}

// The prepared scene of it: the edited stock round after the player's
// design "full rack" was loaded, open on the Drawing tab, saved nowhere.
TEST(OwnRoundApp, TheKeptRoundScene) {
  AppFrames f(app_test::shown_scene("ammo-kept-round"));
  f.frame();
  f.frame();
  EXPECT_EQ(f.app->editor.design.name, "full rack");
  EXPECT_EQ(f.app->range.shell.name, "75 mm AP (edited)");
  EXPECT_DOUBLE_EQ(f.app->range.shell.length_calibres, 4.45);
  EXPECT_EQ(f.app->range.preset, RangeState::unsaved_marker);
  EXPECT_TRUE(f.app->ammo.open);
  EXPECT_FALSE(f.app->ammo.fields_tab);
  EXPECT_EQ(f.app->status, "Loaded full rack.json. Unsaved round '75 mm AP (edited)' stays open on the range");
  EXPECT_TRUE(client::ammo::overfull_racks(f.app->editor, f.app->range.shell).empty());
  sim::ShellDesign as_stock = f.app->range.shell;
  as_stock.name = "75 mm AP";
  EXPECT_FALSE(client::ammo::overfull_racks(f.app->editor, as_stock).empty()) << "the rack is full of the stock round";
}

}  // namespace own_round_app_test
