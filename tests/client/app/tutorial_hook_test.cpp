// The tutorial in the running game: the first start's settings file, the
// Help buttons, and the tour followed by a new player's clicks through the
// headless shell, each step's test turning true as the player does it.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>

#include "client/drive/drive_state.hpp"
#include "client/hud/hud_frame.hpp"
#include "client/editor/samples.hpp"
#include "sim/design/samples.hpp"
#include "client/multiplayer/battle_chooser.hpp"
#include "client/replays/replays_ui.hpp"
#include "net/client/client.hpp"
#include "client/ui/requests.hpp"
#include "client/platform/spots.hpp"
#include "client/settings/settings_file.hpp"
#include "client/tutorial/tutorial_ui.hpp"
#include "sim/world/world.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "tests/wait_until.hpp"

using namespace client;
using namespace client::app;

namespace {

struct TourFrames : app_test::AppFrames {
  TourFrames() : AppFrames({}, true) { spots::record(true); }
  explicit TourFrames(Screenshot shot) : AppFrames(std::move(shot), true) { spots::record(true); }
  ~TourFrames() { spots::record(false); }

  std::string settings_text() {
    const auto text = settings_file::read(folder.path / settings_file::file_name);
    return text && *text ? **text : std::string();
  }
  std::string_view current() const { return app->tutorial.progress.current; }
  bool done() const { return app->tutorial.current_done(); }
  // The step's test has not passed yet; the script then does what the step
  // asks, and it has.
  void step(std::string_view id, const std::function<void()>& act) {
    ASSERT_EQ(current(), id);
    frame();
    EXPECT_FALSE(done()) << id << " before the player did it";
    act();
    frame();
    EXPECT_TRUE(done()) << id;
    click("Next");
  }
};

}  // namespace

TEST(TutorialHook, TheFirstStartWritesItsProgressAndTheHelpButtonsReopen) {
  TourFrames f;
  f.frame();
  const std::string text = f.settings_text();
  EXPECT_NE(text.find("\n  \"tutorial\": {\n    \"current\": \"welcome\",\n    \"done\": [],\n    \"dismissed\": "
                      "false,\n    \"introduced\": true\n  }"),
            std::string::npos)
      << text;
  EXPECT_TRUE(f.app->tutorial.open);
  const std::uint64_t saves = f.app->mp.saves();
  f.frame();
  EXPECT_EQ(f.app->mp.saves(), saves);  // nothing changed, nothing written

  // Skip the tutorial: dismissed and written; a second start keeps it shut.
  f.frame();
  f.app->tutorial.dismiss();
  f.frame();
  EXPECT_FALSE(f.app->tutorial.open);
  EXPECT_NE(f.settings_text().find("\"dismissed\": true"), std::string::npos);
  {
    TavroselApp again(std::nullopt, f.folder.path);
    EXPECT_FALSE(again.tutorial.open);
    EXPECT_EQ(again.tutorial.progress.current, "welcome");
  }
  // The top bar's Help, and the request of the Multiplayer screen's.
  f.click("Help");
  EXPECT_TRUE(f.app->tutorial.open);
  EXPECT_NE(f.settings_text().find("\"dismissed\": false"), std::string::npos);
  f.app->tutorial.dismiss();
  f.frame();
  ui::HELP_REQUESTED = true;
  f.frame();
  EXPECT_TRUE(f.app->tutorial.open);
  EXPECT_FALSE(ui::HELP_REQUESTED);
}

TEST(TutorialHook, APictureRunNeverWritesTheProgress) {
  Screenshot shot;
  shot.file = "/dev/null";
  shot.scene = Scene::parse("tutorial");
  TourFrames f(std::move(shot));
  // Staged as the scene stages it: the window open on the first step.
  f.app->tutorial.stage("fire", tutorial::Page::Tutorial);
  f.frame();
  f.app->fire();
  f.frame();
  EXPECT_TRUE(f.app->tutorial.current_done());
  f.app->tutorial.dismiss();
  f.frame();
  EXPECT_EQ(f.app->mp.saves(), 0u);
  EXPECT_EQ(f.settings_text(), "");
}

TEST(TutorialHook, ANewPlayerFollowsTheFirstTwoChapters) {
  TourFrames f;
  f.frame();
  // Measured out of sight, then shown where it stands.
  f.frame();
  ASSERT_TRUE(f.app->tutorial.open);
  // 1. Look around.
  ASSERT_EQ(f.current(), "welcome");
  f.click("Next");
  // The sample the step names, picked from the menu as the step says: a
  // good design, one with no problems.
  const std::string_view text = f.app->tutorial.current_step().text;
  const std::string_view lead = "for example the ";
  const std::size_t at = text.find(lead);
  ASSERT_NE(at, std::string_view::npos);
  const std::size_t from = at + lead.size();
  const std::string named(text.substr(from, text.find('.', from) - from));
  std::string entry;
  for (const Sample& s : plain_samples)
    if (label(s).starts_with(named)) entry = label(s);
  ASSERT_FALSE(entry.empty()) << "no sample " << named;
  f.step("samples", [&] {
    f.click("Samples");
    f.click(entry);
  });
  EXPECT_EQ(f.app->status, "Loaded sample: " + entry);
  EXPECT_TRUE(f.app->editor.compiled.vehicle.issues.empty()) << entry << " shows a problem";
  f.step("navigate", [&] {
    const Rect c = f.app->canvas_rect;
    f.run(fmt::format("0 move {} {}\n1 wheel 2\n2 mods\n", (c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2));
  });
  EXPECT_EQ(tutorial_ui::chapter_mark(f.app->tutorial, 0), tutorial_ui::Mark::Done);
  // 2. Shoot a design.
  f.step("to_range", [&] { f.click("Firing range"); });
  f.step("place_gun", [&] {
    // Pressed where the player sees the drawing area: beside the Help
    // window, on the side of the canvas it leaves free, and dragged inward.
    const Rect c = f.app->canvas_rect;
    const ImGuiWindow* help = ImGui::FindWindowByName("Help");
    const bool help_left = help && help->Pos.x + help->Size.x / 2 < (c.x0 + c.x1) / 2;
    const float x = help_left ? c.x1 - 60 : c.x0 + 60, y = (c.y0 + c.y1) / 2, in = help_left ? -1.0f : 1.0f;
    f.run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 move {} {}\n4 release\n5 mods\n", x, y - 40,
                      x + 30 * in, y - 30, x + 60 * in, y - 20));
  });
  f.step("fire", [&] { f.run("0 key Space\n1 mods\n"); });
  ASSERT_EQ(f.current(), "read_shot");
  f.frame();
  EXPECT_EQ(tutorial_ui::forward_button(f.app->tutorial).label, "Next \u2192");
  f.click("Next");
  f.step("other_shell", [&] {
    f.click("Shell list");
    // The list shows a few rounds at a time: the wheel brings the one wanted
    // into view.
    const auto list = spots::find("7.92 mm ball");
    ASSERT_TRUE(list);
    for (int i = 0; i < 12 && spots::find("75 mm HE")->min.y > list->min.y + 48; ++i)
      f.run(fmt::format("0 move {} {}\n1 wheel -1\n2 mods\n", list->centre().x, list->centre().y));
    f.click("75 mm HE");
    ASSERT_EQ(f.app->range.shell.name, "75 mm HE");
    f.run("0 key Space\n1 mods\n");
  });
  // The ammunition window, once seen, is closed again to reach Next.
  f.step("ammo_editor", [&] {
    f.click("Edit ammunition...");
    f.frame();
    EXPECT_TRUE(f.done());
    f.click("Edit ammunition...");
    EXPECT_FALSE(f.app->ammo.open);
  });
  EXPECT_EQ(f.current(), "to_design");
  EXPECT_EQ(tutorial_ui::chapter_count(f.app->tutorial, 1), "6/6");
  EXPECT_EQ(tutorial_ui::chapter_mark(f.app->tutorial, 1), tutorial_ui::Mark::Done);
  // Every step was written as it was done.
  EXPECT_NE(f.settings_text().find("\"current\": \"to_design\""), std::string::npos);
}

// In a drive the tutorial reads the round of the first gun that has one,
// whichever button fires it: with the main guns' rounds taken away, the
// machine gun's round is the one read.
TEST(TutorialHook, TheDriveRoundIsTheFirstGunThatHasOne) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  a.load_sample(Sample::TwinGunCarrier);
  f.frame();
  a.enter_drive();
  ASSERT_TRUE(a.drive);
  f.frame();
  DriveState& d = *a.drive;
  sim::Unit& u = d.world->units[d.shown_unit()];
  const std::vector<GunStatus> before = d.guns();
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(a.tutorial_snapshot().loaded_round, before.front().round);
  for (const GunStatus& g : before)
    if (g.main) u.shells[g.gun].reset();
  const std::vector<GunStatus> guns = d.guns();
  const auto first = std::ranges::find_if(guns, [](const GunStatus& g) { return g.round != "-"; });
  ASSERT_NE(first, guns.end()) << "the carrier's machine guns keep their rounds";
  ASSERT_FALSE(first->main);
  EXPECT_EQ(a.tutorial_snapshot().loaded_round, first->round);
  // No gun with a round: nothing is read.
  for (const GunStatus& g : guns) u.shells[g.gun].reset();
  EXPECT_EQ(a.tutorial_snapshot().loaded_round, "");
}

namespace {

// Whether two windows' rectangles share any point.
bool overlap(const ImGuiWindow& a, const ImGuiWindow& b) {
  return a.Pos.x < b.Pos.x + b.Size.x && b.Pos.x < a.Pos.x + a.Size.x && a.Pos.y < b.Pos.y + b.Size.y &&
         b.Pos.y < a.Pos.y + a.Size.y;
}

void expect_clear(std::initializer_list<const char*> names, std::string_view where) {
  const ImGuiWindow* help = ImGui::FindWindowByName("Help");
  ASSERT_TRUE(help) << where;
  for (const char* name : names) {
    const ImGuiWindow* w = ImGui::FindWindowByName(name);
    ASSERT_TRUE(w && w->Active) << name << " " << where;
    EXPECT_FALSE(overlap(*help, *w)) << "the Help window covers " << name << " " << where << ": help at "
                                     << help->Pos.x << "," << help->Pos.y << " " << help->Size.x << "x"
                                     << help->Size.y << ", it at " << w->Pos.x << "," << w->Pos.y << " "
                                     << w->Size.x << "x" << w->Size.y;
  }
}

// The Help window's rectangle against a box on the screen.
bool covers(const ImGuiWindow& help, float x0, float y0, float x1, float y1) {
  return help.Pos.x < x1 && x0 < help.Pos.x + help.Size.x && help.Pos.y < y1 && y0 < help.Pos.y + help.Size.y;
}

// The edited design's box on the designer's canvas.
std::array<float, 4> design_on_screen(const TavroselApp& a) {
  const auto bounds = a.editor.bounds();
  EXPECT_TRUE(bounds);
  if (!bounds) return {0, 0, 0, 0};
  const auto at = [&](sim::Vec2 w) { return sim::Vec2{a.view.ox + w.x * a.view.ppm, a.view.oy - w.y * a.view.ppm}; };
  const sim::Vec2 p = at(bounds->first), q = at(bounds->second);
  return {static_cast<float>(std::min(p.x, q.x)), static_cast<float>(std::min(p.y, q.y)),
          static_cast<float>(std::max(p.x, q.x)), static_cast<float>(std::max(p.y, q.y))};
}

}  // namespace

// Placed clear of the Design summary and Problems at 1360 by 820, the Help
// window is placed again when the display shrinks to 1024 by 640: the
// display keeper's move is not the player's. There, where it finds no room
// beside the panels and the design, it keeps off the design, the tool strip
// and the hint line the step works with, over a panel it does not use. A
// chapter's click places it afresh off the tank on the canvas as well.
TEST(TutorialHook, TheHelpWindowIsPlacedAgainOnAnotherDisplayAndKeepsOffTheDesign) {
  TourFrames f;
  f.app->tutorial.stage("paint", tutorial::Page::Tutorial);
  for (int i = 0; i < 4; ++i) f.frame();
  const std::initializer_list<const char*> around{"##top_bar", "Design summary##designer_window_summary_0",
                                                  "Problems##designer_window_problems_0"};
  expect_clear(around, "in Design at 1360x820");
  ImGui::GetIO().DisplaySize = ImVec2(1024, 640);
  for (int i = 0; i < 10; ++i) f.frame();
  expect_clear({"##top_bar", "##tool_strip", "##hint_line"}, "in Design at 1024x640");
  const ImGuiWindow* help = ImGui::FindWindowByName("Help");
  ASSERT_TRUE(help);
  {
    const auto [x0, y0, x1, y1] = design_on_screen(*f.app);
    EXPECT_FALSE(covers(*help, x0, y0, x1, y1)) << "the design at 1024x640";
  }
  EXPECT_LE(help->Pos.x + help->Size.x, 1024.5f);
  EXPECT_LE(help->Pos.y + help->Size.y, 640.5f);
  ASSERT_TRUE(f.app->help_place);
  EXPECT_FALSE(f.app->help_place->by_hand);

  // A chapter chosen in the window: the new step stands off the tank.
  ImGui::GetIO().DisplaySize = ImVec2(1360, 820);
  f.app->replace_design(sim::samples::casemate_tank());
  for (int i = 0; i < 6; ++i) f.frame();
  const std::string_view chapter = tutorial::chapters()[2].title;
  f.click(chapter);
  for (int i = 0; i < 4; ++i) f.frame();
  ASSERT_EQ(f.app->tutorial.current_index(), tutorial::first_step_of(2));
  // Off the tank, or at most over an edge of it where the panels leave no
  // other room; never over its middle.
  const auto [x0, y0, x1, y1] = design_on_screen(*f.app);
  const float w = std::max(0.0f, std::min(x1, help->Pos.x + help->Size.x) - std::max(x0, help->Pos.x));
  const float h = std::max(0.0f, std::min(y1, help->Pos.y + help->Size.y) - std::max(y0, help->Pos.y));
  EXPECT_LT(w * h, 0.1f * (x1 - x0) * (y1 - y0))
      << "the Help window at " << help->Pos.x << "," << help->Pos.y << " " << help->Size.x << "x" << help->Size.y
      << " covers the design at " << x0 << "," << y0 << "-" << x1 << "," << y1;
  EXPECT_FALSE(covers(*help, (x0 + x1) / 2 - 1, (y0 + y1) / 2 - 1, (x0 + x1) / 2 + 1, (y0 + y1) / 2 + 1));
  expect_clear({"##top_bar"}, "after the chapter's click");
}

// The Help window stands clear of what its step points at: the Design
// summary and Problems windows, the range's panels with the Last shot list;
// moved by the player, it stays where the player put it.
TEST(TutorialHook, TheHelpWindowStandsClearOfWhatItsStepPointsAt) {
  TourFrames f;
  f.app->tutorial.stage("paint", tutorial::Page::Tutorial);
  for (int i = 0; i < 4; ++i) f.frame();
  expect_clear({"##top_bar", "Design summary##designer_window_summary_0", "Problems##designer_window_problems_0"},
               "in Design");

  f.app->tutorial.stage("read_shot", tutorial::Page::Tutorial);
  f.click("Firing range");
  ASSERT_EQ(f.app->mode, Mode::Range);
  for (int i = 0; i < 4; ++i) f.frame();
  expect_clear({"##last_shot", "##range_side"}, "on the range");

  // Moved by the player, even over the Last shot list, it stays where the
  // player put it.
  const ImGuiWindow* help = ImGui::FindWindowByName("Help");
  const ImGuiWindow* list = ImGui::FindWindowByName("##last_shot");
  ASSERT_TRUE(help && list);
  const ImVec2 title(help->Pos.x + 40.0f, help->Pos.y + 8.0f);
  const float by = list->Pos.x + 20.0f - help->Pos.x;
  f.run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 move {} {}\n4 release\n", title.x, title.y,
                    title.x + by / 2, title.y, title.x + by, title.y));
  const ImVec2 dragged = help->Pos;
  EXPECT_GT(dragged.x + help->Size.x, list->Pos.x) << "over the list";
  for (int i = 0; i < 3; ++i) f.frame();
  EXPECT_EQ(help->Pos.x, dragged.x);
  EXPECT_EQ(help->Pos.y, dragged.y);
}

// Step 7 sends the player to the colour key at the bottom of the range's
// left panel, which at 1360 by 820 is below its fold: the hint says so.
TEST(TutorialHook, TheColourKeysHintSaysToScrollWhereThePanelOverflows) {
  TourFrames f;
  f.app->tutorial.stage("read_shot", tutorial::Page::Tutorial);
  f.click("Firing range");
  for (int i = 0; i < 3; ++i) f.frame();
  const ImGuiWindow* side = ImGui::FindWindowByName("##range_side");
  ASSERT_TRUE(side);
  ASSERT_GT(side->ScrollMax.y, 0.0f) << "the panel overflows";
  EXPECT_NE(f.app->tutorial.current_step().hint.find("scroll the panel down"), std::string_view::npos);
}

// Left open into a skirmish on its page of keys, the Help window stands
// clear of the player's own vehicle, which the view, leaning toward a
// pointer at the lower left, carries under the window's own place at the
// top right.
TEST(TutorialHook, InABattleTheHelpWindowStandsClearOfThePlayersVehicle) {
  TourFrames f;
  TavroselApp& a = *f.app;
  a.tutorial.stage("skirmish", tutorial::Page::Controls);
  f.frame();
  a.enter_drive();
  f.frame();
  a.mp.remembered.skirmish.map = "Crossroads";
  a.status = battle_chooser::start(a.mp, a.editor.design.to_json());
  ASSERT_EQ(a.status, "Skirmish started");
  ASSERT_TRUE(waiting::wait_until([&] {
    f.frame();
    return a.mp.view && a.mp.client && a.mp.client->my_unit();
  }, std::chrono::seconds(20)));
  // The view leans while the pointer moves: it works its way to the corner.
  for (int i = 0; i < 40; ++i) f.frame({PointerMove{20.0f + static_cast<float>(i % 2), 805}});
  const sim::Unit& mine = a.mp.view->world->units[*a.mp.client->my_unit()];
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const sim::Vec2 corner : mine.vehicle.outline) {
    const sim::Vec2 at = mine.pose.to_world(corner);
    const auto x = static_cast<float>(a.mp.pan.x + at.x * a.mp.zoom);
    const auto y = static_cast<float>(a.mp.pan.y - at.y * a.mp.zoom);
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  const ImGuiWindow* help = ImGui::FindWindowByName("Help");
  ASSERT_TRUE(help && help->Active);
  const float own_left = 1360.0f - 16.0f - help->Size.x;
  ASSERT_GT(x1, own_left) << "the view carried the vehicle under the window's own place; help at " << help->Pos.x << "," << help->Pos.y << " " << help->Size.x << "x" << help->Size.y;
  EXPECT_FALSE(help->Pos.x < x1 && x0 < help->Pos.x + help->Size.x && help->Pos.y < y1 && y0 < help->Pos.y + help->Size.y)
      << "the Help window at " << help->Pos.x << "," << help->Pos.y << " " << help->Size.x << "x" << help->Size.y
      << " covers the vehicle at " << x0 << "," << y0 << "-" << x1 << "," << y1;

  // On the step's own page, narrower, it keeps off the heads-up display's
  // plates too (the time left, the stores) and off the whole vehicle, its
  // gun to the muzzle.
  a.tutorial.page = tutorial::Page::Tutorial;
  a.help_place.reset();
  for (int i = 0; i < 6; ++i) f.frame({PointerMove{20, 805}});
  ASSERT_FALSE(hud::LAID_OUT.empty());
  for (const hud_layout::Placed& placed : hud::LAID_OUT) {
    const hud_layout::Rect& plate = placed.rect;
    EXPECT_FALSE(covers(*help, plate.left, plate.top, plate.right, plate.bottom))
        << "the Help window at " << help->Pos.x << "," << help->Pos.y << " " << help->Size.x << "x" << help->Size.y
        << " covers the plate " << placed.name << " at " << plate.left << "," << plate.top << "-" << plate.right
        << "," << plate.bottom;
  }
  const sim::Unit& now = a.mp.view->world->units[*a.mp.client->my_unit()];
  const sim::Vehicle& v = now.vehicle;
  for (std::size_t m = 0; m < v.mounts.size(); ++m)
    for (const std::size_t g : v.mounts[m].guns) {
      const auto muzzle = v.muzzle(g, now.pose, m < now.mounts.size() ? now.mounts[m].angle : 0.0);
      ASSERT_TRUE(muzzle);
      const float x = static_cast<float>(a.mp.pan.x + muzzle->first.x * a.mp.zoom);
      const float y = static_cast<float>(a.mp.pan.y - muzzle->first.y * a.mp.zoom);
      EXPECT_FALSE(covers(*help, x - 1, y - 1, x + 1, y + 1)) << "the Help window covers the muzzle at " << x << "," << y;
    }

  // The pointer resting on it holds it where it stands though the vehicle
  // comes under it (its Next stays under the click meant for it); it moves
  // off the vehicle once the pointer leaves.
  const ImVec2 middle(help->Pos.x + help->Size.x / 2, help->Pos.y + help->Size.y / 2);
  const ImVec2 held = help->Pos;
  const auto vehicle_at = [&] {
    const sim::Unit& u = a.mp.view->world->units[*a.mp.client->my_unit()];
    return ImVec2(static_cast<float>(a.mp.pan.x + u.pose.pos.x * a.mp.zoom),
                  static_cast<float>(a.mp.pan.y - u.pose.pos.y * a.mp.zoom));
  };
  for (int i = 0; i < 3; ++i) {
    const ImVec2 at = vehicle_at();
    a.mp.lean.offset.x += at.x - middle.x;
    a.mp.lean.offset.y += at.y - middle.y;
    f.frame({PointerMove{middle.x, middle.y}});
  }
  ASSERT_TRUE(covers(*help, vehicle_at().x - 1, vehicle_at().y - 1, vehicle_at().x + 1, vehicle_at().y + 1))
      << "the vehicle came under the window";
  EXPECT_EQ(help->Pos.x, held.x);
  EXPECT_EQ(help->Pos.y, held.y);
  for (int i = 0; i < 6; ++i) f.frame({PointerMove{20, 805}});
  EXPECT_FALSE(help->Pos.x == held.x && help->Pos.y == held.y) << "the window moved once the pointer left it";
  a.mp.leave();
}

namespace {

// The middle of the Help window's close box, as the toolkit lays it out at
// the right of the title bar.
ImVec2 close_box(const ImGuiWindow& help) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float size = ImGui::GetFontSize();
  const ImRect bar = help.TitleBarRect();
  return {bar.Max.x - style.FramePadding.x - size + (size + 2 * style.FramePadding.x) / 2,
          bar.Min.y + (size + 2 * style.FramePadding.y) / 2};
}

// Whether the window stands in front of the other: later in the toolkit's
// order of drawing, which is also the order the pointer finds windows in.
bool in_front(const char* window, const char* other) {
  const int a = ImGui::FindWindowDisplayIndex(ImGui::FindWindowByName(window));
  const int b = ImGui::FindWindowDisplayIndex(ImGui::FindWindowByName(other));
  return a >= 0 && b >= 0 && a > b;
}

// The top left of what the Help window drew in its last frame: its frame and
// title bar stand where the window stands.
ImVec2 drawn_corner(const ImGuiWindow& help) {
  ImVec2 at(1e9f, 1e9f);
  for (const ImDrawVert& v : help.DrawList->VtxBuffer) at = ImVec2(std::min(at.x, v.pos.x), std::min(at.y, v.pos.y));
  return at;
}

}  // namespace

// Opened as step 9 asks, the ammunition window is larger than the room
// beside the Help window: the Help window stands in front of it, its Next
// under the pointer, and stays there when the player works in the
// ammunition window or presses Help in the top bar.
TEST(TutorialHook, TheHelpWindowStandsInFrontOfTheAmmunitionWindow) {
  TourFrames f;
  f.app->tutorial.stage("ammo_editor", tutorial::Page::Tutorial);
  f.click("Firing range");
  f.click("Edit ammunition...");
  for (int i = 0; i < 3; ++i) f.frame();
  ASSERT_TRUE(f.app->ammo.open);
  EXPECT_TRUE(f.done());
  const ImGuiWindow* help = ImGui::FindWindowByName("Help");
  const ImGuiWindow* ammo = ImGui::FindWindowByName("Ammunition");
  ASSERT_TRUE(help && help->Active && ammo && ammo->Active);
  ASSERT_TRUE(overlap(*help, *ammo)) << "no room beside it at 1360x820";
  EXPECT_TRUE(in_front("Help", "Ammunition"));
  // A click in the ammunition window brings that window forward; the Help
  // window stays in front of it.
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", ammo->Pos.x + 60, ammo->Pos.y + ammo->Size.y - 30));
  f.frame();
  EXPECT_TRUE(in_front("Help", "Ammunition")) << "after a click in the ammunition window";
  f.click("Help");
  f.frame();
  EXPECT_TRUE(help->Active);
  EXPECT_TRUE(in_front("Help", "Ammunition")) << "after the Help button";
  // Its Next takes the click, not the window behind it.
  f.click("Next");
  EXPECT_EQ(f.current(), "to_design");
  EXPECT_TRUE(f.app->ammo.open);
  // The menus that open over it stand in front of it.
  f.click("Samples");
  f.frame();
  const ImGuiWindow* list = ImGui::GetCurrentContext()->NavWindow;
  ASSERT_TRUE(list && (list->Flags & ImGuiWindowFlags_Popup)) << "the Samples menu opens as a pop-up";
  EXPECT_GT(ImGui::FindWindowDisplayIndex(const_cast<ImGuiWindow*>(list->RootWindow)),
            ImGui::FindWindowDisplayIndex(const_cast<ImGuiWindow*>(help)));
}

// From step to step the tour's buttons stand where they stood in the
// window, whatever the length of the step's text, and the window keeps its
// size and, but where a step names what stands under it (the Design
// summary, Problems), its place: Next pressed twice at one spot goes two
// steps on, never onto "Skip the tutorial" or "Skip chapter".
TEST(TutorialHook, TheToursButtonsAndWindowStandStillFromStepToStep) {
  TourFrames f;
  for (int i = 0; i < 3; ++i) f.frame();
  const ImGuiWindow* help = ImGui::FindWindowByName("Help");
  ASSERT_TRUE(help);
  auto next = spots::find("Next");
  const auto skip = spots::find("Skip chapter");
  ASSERT_TRUE(next && skip);
  ImVec2 at = help->Pos;
  const ImVec2 size = help->Size;
  const float skip_below = skip->min.y - at.y;  // below the window's top
  std::size_t moved = 0;
  for (std::size_t index = 1; index < tutorial::step_count; ++index) {
    const std::string_view before = f.current();
    f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", next->centre().x, next->centre().y));
    for (int i = 0; i < 2; ++i) f.frame();
    ASSERT_EQ(f.app->tutorial.current_index(), index) << "Next on " << before;
    const std::string_view id = f.current();
    const auto now = spots::find("Next");
    ASSERT_TRUE(now) << id;
    const ImVec2 by(help->Pos.x - at.x, help->Pos.y - at.y);
    if (by.x != 0 || by.y != 0) ++moved;
    EXPECT_EQ(now->min.x, next->min.x + by.x) << id;
    EXPECT_EQ(now->min.y, next->min.y + by.y) << id;
    if (id != "finish") {
      const auto skip_now = spots::find("Skip chapter");
      ASSERT_TRUE(skip_now) << id;
      EXPECT_EQ(skip_now->min.y - help->Pos.y, skip_below) << id;
    }
    EXPECT_EQ(help->Size.x, size.x) << id;
    EXPECT_EQ(help->Size.y, size.y) << id;
    at = help->Pos;
    next = now;
  }
  EXPECT_LE(moved, 4u) << "the window moves only where a step names what stands under it";
}

// On the Replays screen one click on the close box closes the Help window,
// and no frame draws the window's frame apart from where it stands (moved
// inside its frame, its tabs stood half under its title bar).
TEST(TutorialHook, OnTheReplaysScreenOneClickClosesTheHelpWindow) {
  TourFrames f;
  f.frame();
  ASSERT_TRUE(f.app->tutorial.open);
  f.click("Replays");
  ASSERT_TRUE(f.app->replays_ui->open);
  ImGuiWindow* help = nullptr;
  for (int i = 0; i < 6; ++i) {
    f.frame();
    help = ImGui::FindWindowByName("Help");
    ASSERT_TRUE(help);
    if (!help->Active || help->Hidden) continue;
    const ImVec2 corner = drawn_corner(*help);
    EXPECT_NEAR(corner.x, help->Pos.x, 1.5f) << "frame " << i;
    EXPECT_NEAR(corner.y, help->Pos.y, 1.5f) << "frame " << i;
  }
  const ImVec2 box = close_box(*help);
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", box.x, box.y));
  f.frame();
  EXPECT_FALSE(f.app->tutorial.open) << "the close box at " << box.x << "," << box.y << " of the window at "
                                     << help->Pos.x << "," << help->Pos.y;
  EXPECT_TRUE(f.app->tutorial.progress.dismissed);
}

// Step 13 as a new player takes it, on the 6 x 3 rectangle typed as step
// 11 says: the typed shape keeps its dimensioned sizes, so its corner
// dragged takes the whole shape along, as the step now says; Ctrl+Z puts it
// back and leaves the player's view as it was, and the step is done.
TEST(TutorialHook, StepThirteenMovesTheTypedShapeByItsCornerAndUndoKeepsTheView) {
  TourFrames f;
  TavroselApp& a = *f.app;
  a.tutorial.stage("move_undo", tutorial::Page::Tutorial);
  a.new_design();
  for (int i = 0; i < 3; ++i) f.frame();
  f.run("0 tool Rectangle\n");
  const auto screen = [&](sim::Vec2 w) { return workplace::to_screen(a.view, w); };
  const sim::Vec2 first = screen({-3.0, 1.5}), toward = screen({3.0, -1.5});
  f.run(fmt::format("0 move {} {}\n1 press\n1 release\n2 move {} {}\n3 text 6 x 3\n4 key Enter\n", first.x, first.y,
                    toward.x, toward.y));
  f.run("0 tool Paint\n0 at 0 0\n1 press\n1 release\n2 mods\n");
  ASSERT_EQ(a.editor.design.lines.size(), 4u);
  ASSERT_FALSE(a.editor.design.sketch.dimensions.empty()) << "typed, its sizes are dimensioned";
  for (int i = 0; i < 3; ++i) f.frame();
  EXPECT_NE(a.tutorial.current_step().text.find("keeps its sizes"), std::string_view::npos)
      << "the step says what a corner of the typed shape does";
  const sim::Blueprint before = a.editor.design;
  const workplace::View view = a.view;
  const auto corner = a.editor.bounds()->second;  // the top right corner
  const sim::Vec2 from = screen(corner), to = screen(corner + sim::Vec2{1.0, 0.5});
  f.tap(Key::V);
  f.run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 move {} {}\n4 release\n5 mods\n", from.x, from.y,
                    (from.x + to.x) / 2, (from.y + to.y) / 2, to.x, to.y));
  EXPECT_EQ(a.status, "Moved");
  const auto moved = a.editor.bounds();
  ASSERT_TRUE(moved);
  EXPECT_NE(a.editor.design.lines, before.lines);
  EXPECT_NEAR(moved->second.x - moved->first.x, 6.0, 1e-6) << "the width kept";
  EXPECT_NEAR(moved->second.y - moved->first.y, 3.0, 1e-6) << "the height kept";
  f.tap(Key::Z, Modifiers{false, true, false, false});
  for (int i = 0; i < 3; ++i) f.frame();
  EXPECT_EQ(a.editor.design.lines, before.lines);
  EXPECT_EQ(a.view, view) << "the undo kept the player's view";
  EXPECT_TRUE(f.done());
}

namespace {

// What a step of the first two chapters points at, as the player reads it:
// the design on the canvas (with the range's gun), a panel by its window
// (in the designer the tool strip and the hint line, which every step there
// works with), or a control by its label.
struct Aimed {
  std::string_view step;
  std::vector<std::string_view> targets;
};

const std::vector<Aimed>& first_chapters_aims() {
  static const std::vector<Aimed> aims{
      {"welcome", {"Design", "Firing range", "Drive", "Multiplayer", "design", "##tool_strip", "##hint_line"}},
      {"samples", {"Samples", "design", "##tool_strip", "##hint_line"}},
      {"navigate", {"design", "##tool_strip", "##hint_line"}},
      {"to_range", {"Firing range", "design", "##tool_strip", "##hint_line"}},
      {"place_gun", {"design", "##range_side"}},
      {"fire", {"##range_side", "##range_timeline", "design", "##last_shot"}},
      {"read_shot", {"##last_shot", "##range_side", "##range_timeline", "design"}},
      {"other_shell", {"##range_side", "Shell list", "design"}},
      {"ammo_editor", {"##range_side", "Edit ammunition..."}},
      // The ammunition window open, as the step asks: its header.
      {"ammo_editor/open", {"ammunition header"}},
  };
  return aims;
}

// The box of a target on the screen this frame; none when it is not there.
std::optional<std::array<float, 4>> target_box(const TavroselApp& a, std::string_view target) {
  if (target == "design") {
    std::array<float, 4> box = design_on_screen(a);
    if (a.mode == Mode::Range) {
      const float gx = static_cast<float>(a.view.ox + a.range.gun_at.x * a.view.ppm);
      const float gy = static_cast<float>(a.view.oy - a.range.gun_at.y * a.view.ppm);
      box = {std::min(box[0], gx), std::min(box[1], gy), std::max(box[2], gx), std::max(box[3], gy)};
    }
    return box;
  }
  if (target == "ammunition header") {
    if (!a.ammo.open || a.ammo.header[2] <= a.ammo.header[0]) return std::nullopt;
    return a.ammo.header;
  }
  if (target.starts_with("##")) {
    const ImGuiWindow* w = ImGui::FindWindowByName(std::string(target).c_str());
    if (!w || !w->Active) return std::nullopt;
    return std::array<float, 4>{w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y};
  }
  const auto spot = spots::find(target);
  if (!spot) return std::nullopt;
  return std::array<float, 4>{spot->min.x, spot->min.y, spot->max.x, spot->max.y};
}

// Every target of the current step on the screen and clear of the Help
// window, whichever form it stands in.
void expect_targets_clear(const TourFrames& f, std::string_view when, std::string_view id = {}) {
  if (id.empty()) id = f.current();
  const auto aimed = std::ranges::find(first_chapters_aims(), id, &Aimed::step);
  ASSERT_NE(aimed, first_chapters_aims().end()) << id;
  const ImGuiWindow* help = ImGui::FindWindowByName("Help");
  ASSERT_TRUE(help && help->Active) << id;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  EXPECT_LE(help->Pos.x + help->Size.x, display.x + 0.5f) << id;
  EXPECT_LE(help->Pos.y + help->Size.y, display.y + 0.5f) << id;
  for (const std::string_view target : aimed->targets) {
    const auto box = target_box(*f.app, target);
    ASSERT_TRUE(box) << target << " is not on the screen at " << id << " " << when;
    const auto [x0, y0, x1, y1] = *box;
    EXPECT_TRUE(x0 >= -0.5f && y0 >= -0.5f && x1 <= display.x + 0.5f && y1 <= display.y + 0.5f)
        << target << " at " << x0 << "," << y0 << "-" << x1 << "," << y1 << " runs off the screen at " << id << " "
        << when;
    // A control in the range's panel is in its sight, not scrolled off it.
    const ImGuiWindow* side = ImGui::FindWindowByName("##range_side");
    if (!target.starts_with("##") && target != "design" && target != "ammunition header" && side && side->Active &&
        x0 >= side->Pos.x && x1 <= side->Pos.x + side->Size.x) {
      EXPECT_TRUE(y0 >= side->InnerRect.Min.y - 0.5f && y1 <= side->InnerRect.Max.y + 0.5f)
          << target << " at " << y0 << "-" << y1 << " is scrolled out of the panel (" << side->InnerRect.Min.y << "-"
          << side->InnerRect.Max.y << ") at " << id << " " << when;
    }
    EXPECT_FALSE(covers(*help, x0, y0, x1, y1))
        << "the Help window (" << (f.app->tutorial.folded ? "folded" : "whole") << ", at " << help->Pos.x << ","
        << help->Pos.y << " " << help->Size.x << "x" << help->Size.y << ") covers " << target << " at " << x0 << ","
        << y0 << "-" << x1 << "," << y1 << " on step " << id << " " << when;
  }
}

}  // namespace

// At 1024 by 640 every step of the first two chapters can be done as it
// stands: what it points at is on the screen and not under the Help window,
// which folds to a strip where the whole of it finds no room beside them
// (the range's canvas between its two panels is narrower than the window).
// The player follows the steps with the clicks they ask for.
TEST(TutorialHook, AtTheSmallestDisplayEveryStepOfTheFirstChaptersCanBeDone) {
  TourFrames f;
  ImGui::GetIO().DisplaySize = ImVec2(1024, 640);
  const auto settle = [&] {
    for (int i = 0; i < 6; ++i) f.frame();
  };
  settle();
  ASSERT_TRUE(f.app->tutorial.open);
  ASSERT_EQ(f.current(), "welcome");
  expect_targets_clear(f, "on the first start");
  f.click("Next");
  settle();
  expect_targets_clear(f, "before loading");
  std::string casemate;
  for (const Sample& s : plain_samples)
    if (label(s).starts_with("Casemate")) casemate = label(s);
  ASSERT_FALSE(casemate.empty());
  f.click("Samples");
  f.click(casemate);
  settle();
  expect_targets_clear(f, "after loading");
  f.click("Next");
  settle();
  ASSERT_EQ(f.current(), "navigate");
  expect_targets_clear(f, "after the sample");
  // A pan, as the step asks, and Fit view: the design stays clear.
  const Rect c = f.app->canvas_rect;
  const float cx = (c.x0 + c.x1) / 2, cy = (c.y0 + c.y1) / 2;
  f.run(fmt::format("0 move {} {}\n1 press right\n2 move {} {}\n3 move {} {}\n4 release right\n5 mods\n", cx, cy, cx - 20,
                    cy + 10, cx - 40, cy + 20));
  settle();
  EXPECT_TRUE(f.done()) << "the pan changed the view";
  expect_targets_clear(f, "after a pan");
  f.click("Fit view");
  settle();
  expect_targets_clear(f, "after Fit view");
  f.click("Next");
  settle();
  ASSERT_EQ(f.current(), "to_range");
  expect_targets_clear(f, "in Design");
  f.click("Firing range");
  settle();
  f.click("Next");
  settle();
  ASSERT_EQ(f.current(), "place_gun");
  expect_targets_clear(f, "on arriving");
  {
    // Pressed on the drawing area beside the design, where it is in sight,
    // and dragged towards it.
    const Rect r = f.app->canvas_rect;
    const auto design = target_box(*f.app, "design");
    ASSERT_TRUE(design);
    const float x = std::max(r.x0 + 10, (*design)[0] - 30), y = ((*design)[1] + (*design)[3]) / 2;
    f.run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 move {} {}\n4 release\n5 mods\n", x, y - 20, x + 5,
                      y - 15, x + 10, y - 10));
    settle();
    EXPECT_TRUE(f.done()) << "the gun was placed";
    expect_targets_clear(f, "after placing the gun");
  }
  f.click("Next");
  settle();
  ASSERT_EQ(f.current(), "fire");
  expect_targets_clear(f, "before the shot");
  f.run("0 key Space\n1 mods\n");
  settle();
  EXPECT_TRUE(f.done());
  expect_targets_clear(f, "after the shot");
  f.click("Next");
  settle();
  ASSERT_EQ(f.current(), "read_shot");
  expect_targets_clear(f, "");
  // The hint sends the player down the panel to the colour key.
  {
    const ImGuiWindow* side = ImGui::FindWindowByName("##range_side");
    ASSERT_TRUE(side);
    f.run(fmt::format("0 move {} {}\n1 wheel -30\n2 mods\n", side->Pos.x + 100, side->Pos.y + side->Size.y / 2));
    settle();
    ASSERT_GT(ImGui::FindWindowByName("##range_side")->Scroll.y, 0.0f) << "the panel scrolled";
  }
  // Open gives the whole window back where it covers least of what the
  // step points at: off the scrub bar and the Last shot list's times.
  ASSERT_TRUE(f.app->tutorial.folded);
  f.click("Open");
  settle();
  EXPECT_FALSE(f.app->tutorial.folded);
  {
    const ImGuiWindow* help = ImGui::FindWindowByName("Help");
    for (const char* target : {"##range_timeline", "##last_shot"}) {
      const auto box = target_box(*f.app, target);
      ASSERT_TRUE(box) << target;
      EXPECT_FALSE(covers(*help, (*box)[0], (*box)[1], (*box)[2], (*box)[3]))
          << target << " under the window opened again, at " << help->Pos.x << "," << help->Pos.y;
    }
  }
  f.click("Next");
  settle();
  ASSERT_EQ(f.current(), "other_shell");
  expect_targets_clear(f, "after the panel was scrolled down");
  f.click("Next");
  settle();
  ASSERT_EQ(f.current(), "ammo_editor");
  expect_targets_clear(f, "");
  f.click("Edit ammunition...");
  settle();
  EXPECT_TRUE(f.done());
  expect_targets_clear(f, "the window open", "ammo_editor/open");
}

// Folded, the Help window's Open gives the whole window back on that step;
// the next step is judged afresh.
TEST(TutorialHook, TheFoldedHelpOpensAgainOnItsStep) {
  TourFrames f;
  ImGui::GetIO().DisplaySize = ImVec2(1024, 640);
  f.app->replace_design(sim::samples::casemate_tank());
  f.app->tutorial.stage("read_shot", tutorial::Page::Tutorial);
  f.click("Firing range");
  for (int i = 0; i < 6; ++i) f.frame();
  ASSERT_TRUE(f.app->tutorial.folded) << "the whole window finds no room beside the two panels";
  f.click("Open");
  for (int i = 0; i < 4; ++i) f.frame();
  EXPECT_FALSE(f.app->tutorial.folded);
  ASSERT_TRUE(spots::find("Skip chapter"));
  f.click("Next");
  for (int i = 0; i < 6; ++i) f.frame();
  EXPECT_EQ(f.current(), "other_shell");
  expect_targets_clear(f, "after Open on the step before");
}

// At the first start the Help window (or its strip) stands over no text
// and no control of the Multiplayer, Career and Replays screens, at either
// size: standing in the middle of the page, it covered the connect form's
// title, address and name, or the middle of the Career's and Replays'
// texts, though the pages leave free room beside and below them.
TEST(TutorialHook, AtTheFirstStartHelpCoversNothingOfTheScreens) {
  for (const ImVec2 size : {ImVec2(1024, 640), ImVec2(1360, 820)})
    for (const char* screen : {"Multiplayer", "Career", "Replays"}) {
      TourFrames f;
      ImGui::GetIO().DisplaySize = size;
      for (int i = 0; i < 4; ++i) f.frame();
      ASSERT_TRUE(f.app->tutorial.open);
      ASSERT_EQ(f.current(), "welcome");
      f.click(screen);
      for (int i = 0; i < 8; ++i) f.frame();
      const std::string where = fmt::format("on {} at {}x{}", screen, size.x, size.y);
      const ImGuiWindow* help = ImGui::FindWindowByName("Help");
      ASSERT_TRUE(help && help->Active) << where;
      EXPECT_LE(help->Pos.x + help->Size.x, size.x + 0.5f) << where;
      EXPECT_LE(help->Pos.y + help->Size.y, size.y + 0.5f) << where;
      const ImDrawData* data = ImGui::GetDrawData();
      ASSERT_TRUE(data) << where;
      std::size_t read = 0;
      for (int i = 0; i < data->CmdListsCount; ++i) {
        const ImDrawList* list = data->CmdLists[i];
        bool own = false;  // the Help window's own texts
        for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
          if (w->DrawList == list && w->RootWindow == help) own = true;
        if (own) continue;
        for (const drawn_text::Run& run : drawn_text::runs(*list)) {
          ++read;
          EXPECT_FALSE(covers(*help, run.x0, run.y0, run.x1, run.y1))
              << "the Help window (" << (f.app->tutorial.folded ? "folded" : "whole") << ", at " << help->Pos.x << ","
              << help->Pos.y << " " << help->Size.x << "x" << help->Size.y << ") covers \"" << run.text << "\" "
              << where;
        }
      }
      EXPECT_GT(read, 5u) << where;
      if (std::string_view(screen) == "Multiplayer")
        for (const char* control : {"Connect"}) {
          const auto spot = spots::find(control);
          ASSERT_TRUE(spot) << control;
          EXPECT_FALSE(covers(*help, spot->min.x, spot->min.y, spot->max.x, spot->max.y)) << control << " " << where;
        }
    }
}
