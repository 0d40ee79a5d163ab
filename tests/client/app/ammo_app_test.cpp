// The ammunition window as a player uses it on the firing range: a new
// round from the stock one, its nose and charge changed in the Fields tab, a
// problem fixed, saved to the design and fired, then every step undone; a
// rename undone; and another round from the library starting a new history.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "client/ammo/library.hpp"
#include "client/editor/samples.hpp"
#include "client/scenes/ammo_scenes.hpp"
#include "client/scenes/families.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"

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

  // The ammunition window, clicked last, holds the keyboard: a click on
  // the top bar's "Firing range" gives the range its keys, and Space fires.
  f.run("0 move 110 18\n1 press\n2 release\n3 key Space\n");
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

// Ctrl+Z and Ctrl+Y on the range with the window open step the round, not
// the design, and the status line says it was the shell.
TEST(AmmoApp, UndoKeysStepTheRoundFirst) {
  AppFrames f;
  open_window(f);
  sim::ShellDesign& round = f.app->range.shell;
  const sim::Nose stock = round.nose;
  click(f, "New from this");
  click(f, "nose");
  click(f, "nose:blunt");
  ASSERT_EQ(round.nose, sim::Nose::Blunt);
  const std::uint64_t revision = f.app->editor.revision;
  f.run("0 move 700 500\n1 key Z ctrl\n");
  EXPECT_EQ(round.nose, stock);
  EXPECT_EQ(f.app->status, "Undid the last change to the shell");
  f.run("0 move 700 500\n1 key Y ctrl\n");
  EXPECT_EQ(round.nose, sim::Nose::Blunt);
  EXPECT_EQ(f.app->status, "Redid the change to the shell");
  EXPECT_EQ(f.app->editor.revision, revision);  // the design was not stepped
}

// The Fields' name field and a number field typed into by fast hands on a
// slow machine: Ctrl+A, the text with a slip mended by Backspace, and
// Enter, all between two frames, give what was typed.
TEST(AmmoApp, FieldsTakeKeysTypedFasterThanTheFrames) {
  AppFrames f;
  open_window(f);
  sim::ShellDesign& round = f.app->range.shell;
  const auto typed = [](std::string_view text) {
    const client::Modifiers ctrl{false, true, false, false};
    std::vector<client::InputEvent> events{client::ModifiersEvent{ctrl}, app_test::press(client::Key::A, ctrl),
                                           app_test::release(client::Key::A, ctrl), client::ModifiersEvent{}};
    for (const char c : text) {
      const auto key = c == '\b' ? client::Key::Backspace : *client::key_from_text(std::string(1, c));
      events.push_back(app_test::press(key));
      if (c != '\b') events.push_back(client::TextEvent{std::string(1, c)});
      events.push_back(app_test::release(key));
    }
    events.push_back(app_test::press(client::Key::Enter));
    events.push_back(app_test::release(client::Key::Enter));
    return events;
  };
  click(f, "name");
  f.frame(typed("Sharq\bp"));
  while (f.shell.input().backlog()) f.frame();
  f.frame();
  EXPECT_EQ(round.name, "Sharp");
  const auto powder = item(f, "gunpowder");
  ASSERT_TRUE(powder);
  click(f, *powder, "ctrl");
  f.frame(typed("2.6\b5"));
  while (f.shell.input().backlog()) f.frame();
  f.frame();
  // The field is the gunpowder's mass: 2.5 kg.
  const double d = std::clamp(round.caliber, 0.0, 10.0);
  EXPECT_NEAR(round.charge_calibres * 800.0 * d * d * d, 2.5, 1e-9);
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

// The Drawing tab's summary column: the gun menu changes the gun the round
// is judged against; a rack that holds the round but is too short for it
// gets a resize button beside the editing area, and a press resizes it as
// one undo step of the design.
TEST(AmmoApp, GunPickerAndRackResize) {
  AppFrames f;
  f.frame();
  f.run("0 move 110 18\n1 press\n2 release\n");
  ASSERT_EQ(f.app->mode, Mode::Range);
  sim::ShellDesign& round = f.app->range.shell;
  round.length_calibres = 6;  // longer than the rack below
  sim::Blueprint design = f.app->editor.design;
  ASSERT_FALSE(design.racks.empty());
  design.racks[0].length = 0.3;
  design.racks[0].width = 0.3;
  design.racks[0].load = {{round.name, 4}};
  f.app->editor.commit(design);
  f.app->ammo.open = true;
  f.frame();
  f.frame();
  ASSERT_FALSE(f.app->ammo.fields_tab);

  click(f, "draw_gun");
  const std::string standard = "gun:A standard 75 mm gun (L/48): the calibre is free";
  ASSERT_TRUE(item(f, standard));
  click(f, standard);
  EXPECT_EQ(f.app->ammo.draw.gun_pick, client::shellboard::GunPick{client::shellboard::GunPick::Standard{}});

  const std::string label = fmt::format("Resize rack '{}' to take this round", design.racks[0].name);
  const std::uint64_t revision = f.app->editor.revision;
  click(f, label);
  EXPECT_NE(f.app->editor.revision, revision);
  EXPECT_GT(std::max(f.app->editor.design.racks[0].length, f.app->editor.design.racks[0].width), 0.3);
  EXPECT_EQ(f.app->status, fmt::format("Resized rack '{}' to take the round", design.racks[0].name));
  f.frame();
  EXPECT_FALSE(item(f, label));
}

// A rack resized from the window after a shot: the shots were traced
// through the old rack and the after-hit world holds it, so the range starts
// again, and the status line says so behind the resize's own sentence. Undo
// brings the rack back but has no shots to bring back, and says no more.
TEST(AmmoApp, ARackResizedAfterAShotSaysTheRangeWasCleared) {
  AppFrames f;
  f.frame();
  f.run("0 move 110 18\n1 press\n2 release\n");
  ASSERT_EQ(f.app->mode, Mode::Range);
  const sim::ShellDesign& round = f.app->range.shell;
  sim::Blueprint design = f.app->editor.design;
  ASSERT_FALSE(design.racks.empty());
  design.racks[0].length = 0.2;  // shorter than the round
  design.racks[0].width = 0.2;
  design.racks[0].load = {{round.name, 4}};
  f.app->editor.commit(design);
  f.frame();
  f.run("0 move 700 500\n1 key Space\n");
  f.frame();
  ASSERT_EQ(f.app->range.shots.size(), 1u) << f.app->status;
  ASSERT_TRUE(f.app->aftermath.world);
  f.app->ammo.open = true;
  f.frame();
  f.frame();

  const std::string name = design.racks[0].name;
  click(f, fmt::format("Resize rack '{}' to take this round", name));
  ASSERT_NE(f.app->editor.design.racks[0], design.racks[0]);
  EXPECT_TRUE(f.app->range.shots.empty());
  EXPECT_FALSE(f.app->aftermath.world);
  EXPECT_TRUE(f.app->range.wounds.empty());
  EXPECT_EQ(f.app->status, fmt::format("Resized rack '{}' to take the round; the range's shots were cleared: "
                                       "the tank changed",
                                       name));

  f.run("0 move 700 500\n1 key Z ctrl\n");
  f.frame();
  EXPECT_EQ(f.app->editor.design.racks[0], design.racks[0]);
  EXPECT_TRUE(f.app->range.shots.empty());
  EXPECT_EQ(f.app->status.find("cleared"), std::string::npos) << f.app->status;
}

// The window checks rounds against the career while its rules apply, and
// its "Research..." request opens the Career screen's research page.
TEST(AmmoApp, CareerLinkAndResearchPage) {
  AppFrames f;
  f.frame();
  f.run("0 move 110 18\n1 press\n2 release\n");
  ASSERT_EQ(f.app->mode, Mode::Range);
  f.app->ammo.open = true;
  f.app->career.current = sim::Career::make("Ace").value();
  f.frame();
  EXPECT_FALSE(f.app->ammo.career);  // the career's rules do not apply yet
  f.app->career.checks = true;
  f.frame();
  ASSERT_TRUE(f.app->ammo.career);
  EXPECT_EQ(f.app->ammo.career->career.name, "Ace");
  f.app->career.current->bought.push_back("calibre-57");
  f.frame();
  EXPECT_EQ(f.app->ammo.career->research, sim::Research::from_bought(f.app->career.current->bought));

  f.app->ammo.open_research = "calibre-75";
  f.frame();
  EXPECT_FALSE(f.app->ammo.open_research);
  EXPECT_TRUE(f.app->career.open);
  EXPECT_EQ(f.app->career.page, client::Page::Research);
  EXPECT_EQ(f.app->career.focus, "calibre-75");

  f.app->career.checks = false;
  f.app->career.open = false;
  f.frame();
  EXPECT_FALSE(f.app->ammo.career);
}

// The proximity fuse's "Goes off" menu: each entry says in its hover what
// it does, and the closed menu what the row is about.
TEST(AmmoApp, TheProximityFusesEntriesSayWhatEachDoes) {
  AppFrames f;
  open_window(f);
  sim::ShellDesign& round = f.app->range.shell;
  click(f, "body");
  click(f, "body:Explosive");
  click(f, "fuse");
  click(f, "fuse:Proximity");
  ASSERT_TRUE(std::holds_alternative<sim::Fuse::Proximity>(round.fuse.value));
  const auto hover = [&](std::string_view label) {
    const auto r = item(f, label);
    EXPECT_TRUE(r) << label;
    if (!r) return std::vector<drawn_text::Run>{};
    f.run(fmt::format("0 move {} {}\n", ((*r)[0] + (*r)[2]) / 2, ((*r)[1] + (*r)[3]) / 2));
    f.frame();
    return drawn_text::runs();
  };
  const std::string row = "Proximity fuse: go off as soon as something is within range, rather than when level with it "
                          "(closest to it).";
  EXPECT_TRUE(drawn_text::find(hover("proximity_mode"), row));
  click(f, "proximity_mode");
  const auto level = hover("proximity_mode:level with it");
  EXPECT_TRUE(drawn_text::find(level, "Goes off where it is level with the thing it senses: closest to it."));
  EXPECT_FALSE(drawn_text::find(level, row));
  EXPECT_TRUE(drawn_text::find(hover("proximity_mode:as soon as in range"), row));
  click(f, "proximity_mode:as soon as in range");
  EXPECT_TRUE(std::get<sim::Fuse::Proximity>(round.fuse.value).on_entry);
}

// The built rounds of the ammunition scenes and what the scenes stage.
TEST(AmmoApp, BuiltRoundScenes) {
  const sim::ShellDesign rain = client::scenes::scene_deep_shell();
  EXPECT_EQ(rain.name, "Rain of fire");
  const std::vector<std::size_t> deep{0, 0, 0};
  const sim::ShellDesign* bomblet = client::ammo::shell_at(rain, deep);
  ASSERT_TRUE(bomblet);
  EXPECT_EQ(bomblet->name, "bomblet");
  EXPECT_EQ(client::ammo::shell_at(rain, std::vector<std::size_t>{0, 0})->name, "sub-pod");
  EXPECT_EQ(rain.nesting(), 3u);
  const auto* carrier = std::get_if<sim::Body::Carrier>(&rain.body.value);
  ASSERT_TRUE(carrier && carrier->batches.size() == 4);
  EXPECT_EQ(carrier->batches[1].shell.name, "pod B");

  sim::ShellDesign mixed = client::scenes::scene_preview_shell(false);
  const sim::ShellDesign storm = client::scenes::scene_preview_shell(true);
  EXPECT_EQ(mixed.name, "Mixed carrier");
  EXPECT_EQ(storm.name, "Bomblet storm");
  const auto* a = std::get_if<sim::Body::Carrier>(&mixed.body.value);
  const auto* b = std::get_if<sim::Body::Carrier>(&storm.body.value);
  ASSERT_TRUE(a && b && a->batches.size() == 4 && b->batches.size() == 4);
  EXPECT_EQ(a->batches[0].shell.name, "HE");
  EXPECT_EQ(b->batches[0].shell.name, "bomblet");
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(a->batches[i].shell, b->batches[i].shell) << i;

  const auto staged = [](std::string_view name) {
    client::app::Screenshot shot;
    shot.scene = client::scenes::Scene::parse(name);
    EXPECT_TRUE(shot.scene) << name;
    return shot;
  };
  {
    AppFrames f(staged("ammo-deep"));
    f.frame();
    EXPECT_EQ(f.app->mode, Mode::Range);
    EXPECT_TRUE(f.app->ammo.open);
    EXPECT_EQ(f.app->ammo.path, deep);
    EXPECT_EQ(f.app->range.shell.name, "Rain of fire");
  }
  {
    AppFrames f(staged("ammo-library"));
    f.frame();
    const auto& shells = f.app->editor.design.shells;
    ASSERT_GE(shells.size(), 2u);
    EXPECT_EQ(shells[shells.size() - 2].name, "75 mm bomblets");
    EXPECT_EQ(shells.back().name, "Rain of fire");
    const auto* c = std::get_if<sim::Body::Carrier>(&shells.back().body.value);
    ASSERT_TRUE(c && c->batches.size() >= 2);
    const auto* timed = std::get_if<sim::Fuse::Timed>(&c->batches[1].shell.fuse.value);
    ASSERT_TRUE(timed);
    EXPECT_EQ(timed->time_s, 0.02);
    EXPECT_EQ(f.app->range.shell, shells.back());
    EXPECT_TRUE(f.app->ammo.open);
  }
}

// "ammo-fix-menu" holds the menu of other fixes open: its round's problem
// has more than one fix, so the menu is there to show, under the first
// problem. "ammo-fix-cluster" shows the same window with no menu.
TEST(AmmoApp, TheMenuSceneShowsTheOtherWaysOpen) {
  const auto staged = [](std::string_view name) {
    client::app::Screenshot shot;
    shot.scene = client::scenes::Scene::parse(name);
    return shot;
  };
  {
    AppFrames f(staged("ammo-fix-menu"));
    for (int i = 0; i < 3; ++i) f.frame();
    ASSERT_TRUE(f.app->ammo.open);
    EXPECT_TRUE(f.app->ammo.fix_menu);
    const auto problems = f.app->range.shell.problems_for({});
    ASSERT_FALSE(problems.empty());
    ASSERT_GE(problems.front().fixes.size(), 2u);
    const auto button = item(f, "Other ways ▾");
    ASSERT_TRUE(button);
    // The menu's entries are drawn only while it is open, under the button.
    for (std::size_t k = 1; k < problems.front().fixes.size(); ++k) {
      const auto entry = item(f, problems.front().fixes[k].describe());
      ASSERT_TRUE(entry) << problems.front().fixes[k].describe();
      EXPECT_GE((*entry)[1], (*button)[3]);
      EXPECT_LT((*entry)[1], (*button)[3] + 100.0f);
      EXPECT_NEAR((*entry)[0], (*button)[0], 20.0f);
    }
    EXPECT_EQ(f.app->ammo.path, (std::vector<std::size_t>{0}));
  }
  {
    AppFrames f(staged("ammo-fix-cluster"));
    for (int i = 0; i < 3; ++i) f.frame();
    EXPECT_FALSE(f.app->ammo.fix_menu);
    EXPECT_FALSE(item(f, "Other ways ▾"));
  }
}

// The size in points a run of glyphs was drawn at, from its first letter's
// height against the body font's own.
float drawn_size(const std::vector<drawn_text::Glyph>& glyphs) {
  const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(glyphs.front().c));
  return (glyphs.front().y1 - glyphs.front().y0) / (g->Y1 - g->Y0) * font->FontSize;
}

AppFrames staged(std::string_view name) {
  client::app::Screenshot shot;
  shot.scene = client::scenes::Scene::parse(name);
  return AppFrames(std::move(shot));
}

// The design's loading guns are named at 12.5 points.
TEST(AmmoApp, TheLoadingGunsLineIsSmall) {
  AppFrames f;
  open_window(f);
  f.frame();
  const auto line = drawn_text::find_glyphs(drawn_text::frame_glyphs(), "Loads in: ");
  ASSERT_TRUE(line);
  EXPECT_NEAR(drawn_size(*line), 12.5f, 0.1f);
}

// A problem's row is a 12-point link naming the shell it is in, then the
// rule's own sentence: the checker's sentence of a sub-munition's problem
// already starts with the pod's name, which the row gives once.
TEST(AmmoApp, AProblemRowNamesItsShellBeforeTheSentence) {
  AppFrames f = staged("ammo-fix-cluster");
  for (int i = 0; i < 3; ++i) f.frame();
  const auto problems = f.app->range.shell.problems_for({});
  const auto in_pod = std::find_if(problems.begin(), problems.end(), [](const sim::Problem& p) {
    return p.path == std::vector<std::size_t>{1};
  });
  ASSERT_NE(in_pod, problems.end());
  ASSERT_EQ(in_pod->text.rfind("pod: ", 0), 0u) << in_pod->text;
  // The same words stand in the tree's own list of problems at the window's
  // size; the row is the 12-point one.
  std::vector<drawn_text::Glyph> rest = drawn_text::frame_glyphs();
  bool small_row = false;
  while (const auto found = drawn_text::find_glyphs(rest, "pod: " + in_pod->own_text)) {
    small_row = small_row || std::fabs(drawn_size(*found) - 12.0f) < 0.1f;
    const auto at = std::find_if(rest.begin(), rest.end(), [&](const drawn_text::Glyph& g) {
      return g.x0 == found->front().x0 && g.y0 == found->front().y0 && g.c == found->front().c;
    });
    rest.erase(rest.begin(), at + 1);
  }
  EXPECT_TRUE(small_row) << in_pod->own_text;
  EXPECT_FALSE(drawn_text::find_glyphs(drawn_text::frame_glyphs(), "pod: " + in_pod->text));
}

// With the pop-up asked for, the explanation of "over the ground" stands
// open beside its check box, without a "(?)" mark.
TEST(AmmoApp, TheOverTheGroundExplanationOpensBesideItsBox) {
  AppFrames f = staged("shell-draw-tooltip");
  for (int i = 0; i < 4; ++i) f.frame();
  ASSERT_TRUE(f.app->ammo.draw.ground_tip);
  const std::vector<drawn_text::Run> all = drawn_text::runs();
  EXPECT_FALSE(drawn_text::find(all, "(?)"));
  const auto box = std::find_if(all.begin(), all.end(), [](const drawn_text::Run& r) {
    return r.text == "over the ground";  // the check box's own label
  });
  const auto first = drawn_text::find(all, "Aim the throw over the ground");
  const auto last = drawn_text::find(all, "degrees ahead.");
  ASSERT_NE(box, all.end());
  ASSERT_TRUE(first);
  ASSERT_TRUE(last);
  // Beside it on its right (the screen has room there), and level with it:
  // its lines reach above and below the box.
  const float box_mid = (box->y0 + box->y1) / 2;
  EXPECT_GT(first->x0, box->x1);
  EXPECT_LT(first->x0, box->x1 + 40.0f);
  EXPECT_LT(first->y0, box_mid);
  EXPECT_GT(last->y1, box_mid);
}

// Staging "ammo-fix-library" gives the editor a new design the way a new
// design is made: a mount's range handle held on the old one is let go.
TEST(AmmoApp, TheLibrarySceneLetsGoOfAHeldRangeHandle) {
  AppFrames f;
  f.frame();
  ASSERT_FALSE(f.app->editor.design.mounts.empty());
  f.app->editor.motion_drag = client::MotionDrag{0, {0.5, 0.5}};
  const auto scene = client::scenes::Scene::parse("ammo-fix-library");
  ASSERT_TRUE(scene);
  client::scenes::stage_ammo_scene(*f.app, *scene);
  EXPECT_FALSE(f.app->editor.motion_drag);
  EXPECT_EQ(f.app->editor.design.shells.size(), 4u);
}

// The Fields tab's body and fuse choices are drop-down menus: the closed
// box shows the current choice, the entries show only once it is opened.
TEST(AmmoApp, TheBodyAndFuseChoicesAreMenus) {
  AppFrames f;
  open_window(f);
  for (const char* menu : {"body", "fuse"}) {
    EXPECT_TRUE(item(f, menu)) << menu;
    EXPECT_FALSE(item_starting(f, std::string(menu) + ":")) << menu;
  }
  EXPECT_TRUE(drawn_text::find("Solid shot"));
  EXPECT_FALSE(drawn_text::find("Shaped charge"));
  click(f, "body");
  EXPECT_TRUE(item(f, "body:Shaped charge"));
  EXPECT_TRUE(drawn_text::find("Shaped charge"));
}

// Undo after a fix and a field edit takes back the field edit first: the
// fix stays, and Redo brings the edit back.
TEST(AmmoApp, UndoTakesBackAFieldEditMadeAfterAFix) {
  AppFrames f = staged("ammo-fix-filler");
  for (int i = 0; i < 3; ++i) f.frame();
  sim::ShellDesign& round = f.app->range.shell;
  ASSERT_TRUE(f.app->ammo.fields_tab);
  const auto fix = item_starting(f, "Fix: ");
  ASSERT_TRUE(fix);
  click(f, *fix);
  const sim::ShellDesign fixed = round;
  ASSERT_NE(fixed.wall, 0.04);
  click(f, "nose");
  click(f, "nose:blunt");
  ASSERT_EQ(round.nose, sim::Nose::Blunt);
  click(f, "Undo");
  EXPECT_EQ(round, fixed);
  click(f, "Redo");
  EXPECT_EQ(round.nose, sim::Nose::Blunt);
  EXPECT_EQ(round.wall, fixed.wall);
}


// The header's buttons and the tabs stay where they were while the round
// is changed, fixed and saved: a click aimed at one never lands on another.
TEST(AmmoApp, TheButtonsKeepTheirPlaces) {
  AppFrames f;
  open_window(f);
  const auto where = [&] {
    std::vector<std::array<float, 4>> out;
    for (const char* label : {"Remove from design", "Benchmark this round", "tab:Fields", "tab:Drawing"}) {
      const auto r = item(f, label);
      EXPECT_TRUE(r) << label;
      out.push_back(r.value_or(std::array<float, 4>{}));
    }
    return out;
  };
  const auto places = where();
  const auto save = item(f, "Save to design");
  ASSERT_TRUE(save);
  EXPECT_FALSE(item(f, "Undo"));

  // Too much gunpowder: the heading asks for a fix, which Undo takes back.
  f.app->range.shell.charge_calibres = 50;
  f.frame();
  ASSERT_TRUE(item(f, "Fix everything"));
  EXPECT_EQ(where(), places);
  click(f, "Fix everything");
  ASSERT_TRUE(item(f, "Undo"));
  EXPECT_EQ(where(), places);

  // Saved, the round is the design's: its button reads otherwise, in the same place.
  click(f, "Save to design");
  ASSERT_EQ(f.app->editor.design.shells.size(), 1u) << f.app->status;
  EXPECT_EQ(item(f, "Update in design"), save);
  EXPECT_EQ(where(), places);
  click(f, "Undo");
  EXPECT_EQ(where(), places);
}

// A round of the player's own, "AP long" (the range's stock round renamed),
// saved to the design, whose first rack is full of it and whose other racks
// are emptied; the firing range is open, the round not yet opened in it.
struct SavedRound {
  sim::ShellDesign own;
  sim::AmmoRack rack;  // the first rack as committed
  // How many rounds of that shape the rack holds.
  std::uint32_t capacity(const sim::ShellDesign& s) const {
    return sim::AmmoRack::capacity_as(rack.length, rack.width, s.stowed().length, s.caliber, false);
  }
};

void save_round_filling_its_rack(AppFrames& f, SavedRound& saved) {
  f.frame();
  f.run("0 move 110 18\n1 press\n2 release\n");
  ASSERT_EQ(f.app->mode, Mode::Range);
  saved.own = f.app->range.shell;
  saved.own.name = "AP long";
  sim::Blueprint design = f.app->editor.design;
  ASSERT_FALSE(design.racks.empty());
  design.shells.push_back(saved.own);
  saved.rack = design.racks[0];
  const std::uint32_t full = saved.capacity(saved.own);
  ASSERT_GT(full, 0u);
  design.racks[0].load = {{saved.own.name, full}};
  for (std::size_t r = 1; r < design.racks.size(); ++r) design.racks[r].load.clear();
  ASSERT_TRUE(f.app->editor.commit(design));
}

// A saved round given a charge longer than its gun's chamber: one problem,
// and the complete round grows past what its rack takes. The problem's
// heading stands over its problem alone; the rack has a heading of its own
// over its line ("1 problem" stood over both red lines).
TEST(AmmoApp, ARoundWithAProblemAndARackThatCannotTakeItHasTwoHeadings) {
  AppFrames f;
  SavedRound saved;
  ASSERT_NO_FATAL_FAILURE(save_round_filling_its_rack(f, saved));
  f.app->range.open(saved.own, client::range::RangeState::design_marker);
  f.app->ammo.open = true;
  f.frame();
  f.app->range.shell.charge_calibres = 6;  // as the Gunpowder field would set it
  ASSERT_EQ(saved.capacity(f.app->range.shell), 0u);
  f.frame();
  f.frame();

  const auto runs = drawn_text::runs();
  const auto problems = drawn_text::find(runs, "1 problem to put right before this can fire:");
  const auto problem = drawn_text::find(runs, "its charge is 6.00 calibres long");
  const auto racks = drawn_text::find(runs, "And its rack cannot take it:");
  const auto line = drawn_text::find(runs, fmt::format("The design stows this round in rack '{}'", saved.rack.name));
  ASSERT_TRUE(problems && problem && racks && line);
  EXPECT_LT(problems->y1, problem->y0);
  EXPECT_LT(problem->y1, racks->y0) << "the problem under its heading, the racks under theirs";
  EXPECT_LT(racks->y1, line->y0);
  constexpr ImU32 red = IM_COL32(255, 110, 110, 255);
  EXPECT_EQ(racks->colour, red);
  // Between the problems' heading and the racks' nothing speaks of a rack.
  for (const drawn_text::Run& r : runs)
    if (r.y0 > problems->y1 && r.y1 < racks->y0) {
      EXPECT_EQ(r.text.find("rack"), std::string::npos) << r.text;
    }
}

// A round lengthened so that its rack holds fewer than it stows: the
// window says so before it is saved, in one voice (no green "ready to fire"
// over the red rack line), the save says so, and the Problems window offers
// to make the rack big enough or to take the round out, which says that it
// leaves the gun nothing to fire.
TEST(AmmoApp, SavingARoundItsRackCannotHoldSaysSo) {
  AppFrames f;
  SavedRound saved;
  ASSERT_NO_FATAL_FAILURE(save_round_filling_its_rack(f, saved));
  const std::uint32_t full = saved.capacity(saved.own);
  ASSERT_GT(full, 1u);
  ASSERT_TRUE(f.app->editor.compiled.vehicle.issues.empty()) << f.app->editor.compiled.vehicle.issues.front().text;
  f.app->range.open(saved.own, client::range::RangeState::design_marker);
  f.app->ammo.open = true;
  f.frame();
  f.frame();
  const auto verdict = drawn_text::find("Valid");
  ASSERT_TRUE(verdict);
  EXPECT_TRUE(verdict->text.starts_with(client::ammo::ready_to_fire)) << verdict->text;
  constexpr ImU32 red = IM_COL32(255, 110, 110, 255);
  const auto says_red = [&] {
    EXPECT_FALSE(drawn_text::find(client::ammo::ready_to_fire));
    const auto heading = drawn_text::find("Valid, but its rack cannot hold it all:");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->colour, red);
  };

  sim::ShellDesign& round = f.app->range.shell;
  while (saved.capacity(round) == full && round.length_calibres < 5.0) round.length_calibres += 0.05;
  ASSERT_LT(saved.capacity(round), full);
  ASSERT_GT(saved.capacity(round), 0u);
  ASSERT_TRUE(round.is_valid_for(client::ammo::guns_of(f.app->editor.compiled.vehicle)));
  f.frame();
  EXPECT_TRUE(drawn_text::find(fmt::format("Saved, this round would overfill rack '{}'", saved.rack.name)));
  says_red();

  click(f, "Update in design");
  EXPECT_EQ(f.app->editor.design.shells.back(), round);
  EXPECT_NE(f.app->status.find(fmt::format("Rack '{}' cannot hold all of it: see Problems", saved.rack.name)),
            std::string::npos)
      << f.app->status;
  EXPECT_TRUE(drawn_text::find(fmt::format("Rack '{}' cannot hold all {} of this round it stows", saved.rack.name, full)));
  says_red();

  // The Problems window, in the designer, offers the fix.
  const auto& issues = f.app->editor.compiled.vehicle.issues;
  const auto overfull = std::ranges::find_if(
      issues, [](const sim::Issue& i) { return i.text.starts_with("the loadout does not fit: it takes "); });
  ASSERT_NE(overfull, issues.end());
  f.run("0 move 30 18\n1 press\n2 release\n");
  ASSERT_EQ(f.app->mode, Mode::Design);
  f.frame();
  EXPECT_TRUE(drawn_text::find("Make the rack big enough"));
  const auto out = drawn_text::find_glyphs(drawn_text::frame_glyphs(), "Take the round out of this rack");
  ASSERT_TRUE(out);
  const float x = (out->front().x0 + out->back().x1) / 2, y = (out->front().y0 + out->front().y1) / 2;
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n", x, y));
  EXPECT_TRUE(f.app->editor.design.racks[0].load.empty());
  EXPECT_NE(f.app->status.find(". It leaves a warning: no round stowed for the 75 mm "), std::string::npos)
      << f.app->status;
}

// A turret's ready rack overfull where it cannot grow in place: the
// Problems window still shows the grow, faded, and its hover says why.
TEST(AmmoApp, AnOverfullRackThatCannotGrowSaysWhyInProblems) {
  AppFrames f;
  f.frame();
  sim::Blueprint design = client::blueprint(sim::StockDesign::MediumTank);
  const auto ready = std::ranges::find(design.racks, std::string("ready rack"), &sim::AmmoRack::name);
  ASSERT_NE(ready, design.racks.end());
  for (sim::RackLoad& line : ready->load) line.count *= 2;
  f.app->replace_design(design);
  f.frame();
  f.frame();
  const auto grow = drawn_text::find_glyphs(drawn_text::frame_glyphs(), "Make the rack big enough");
  ASSERT_TRUE(grow);
  const float x = (grow->front().x0 + grow->back().x1) / 2, y = (grow->front().y0 + grow->front().y1) / 2;
  f.run(fmt::format("0 move {} {}\n", x, y));
  f.frame();
  EXPECT_TRUE(drawn_text::find("Cannot: the larger rack: rack 'ready rack' belongs to turret"));
  const sim::Blueprint before = f.app->editor.design;
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n", x, y));
  EXPECT_EQ(f.app->editor.design, before);
}

// The Drawing tab's fuse fields read in plain decimals: a time fuse of one
// second is 1000 ms, and a short drag of it moves it by a little.
TEST(AmmoApp, AFuseTimeReadsInPlainMilliseconds) {
  AppFrames f;
  open_window(f);
  click(f, "tab:Drawing");
  ASSERT_FALSE(f.app->ammo.fields_tab);
  sim::ShellDesign& round = f.app->range.shell;
  round.fuse.value = sim::Fuse::Timed{1.0};
  f.frame();
  f.frame();
  const auto field = drawn_text::find_glyphs(drawn_text::frame_glyphs(), "1000ms");
  ASSERT_TRUE(field);
  EXPECT_FALSE(drawn_text::find("e+0"));

  const float x = field->front().x0, y = (field->front().y0 + field->front().y1) / 2;
  f.run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 move {} {}\n4 move {} {}\n5 release\n", x, y, x + 5, y,
                    x + 10, y, x + 15, y));
  f.frame();
  const double time = std::get<sim::Fuse::Timed>(round.fuse.value).time_s;
  EXPECT_GT(time, 1.0);
  EXPECT_LT(time, 1.01);
  EXPECT_FALSE(drawn_text::find("e+0"));
}

// Opened from the range's panel, on the largest window and the smallest,
// the ammunition window stands below the top bar, both its rows, and no
// lower than the display: a click on the bar's Undo, on its second row,
// reaches the bar and undoes the last change to the design.
TEST(AmmoApp, TheWindowOpensBelowTheTopBarAndLeavesItsControlsToThePointer) {
  client::spots::record(true);
  for (const auto& [width, height] : {std::pair{1360.0f, 820.0f}, std::pair{1024.0f, 640.0f}}) {
    SCOPED_TRACE(fmt::format("{}x{}", width, height));
    AppFrames f;
    ImGui::GetIO().DisplaySize = ImVec2(width, height);
    f.frame();
    f.click("Firing range");
    ASSERT_EQ(f.app->mode, Mode::Range);
    f.click("Edit ammunition...");
    ASSERT_TRUE(f.app->ammo.open);
    for (int i = 0; i < 3; ++i) f.frame();
    const ImGuiWindow* window = ImGui::FindWindowByName("Ammunition");
    const ImGuiWindow* bar = ImGui::FindWindowByName("##top_bar");
    ASSERT_TRUE(window && bar);
    EXPECT_GE(window->Pos.y, bar->Pos.y + bar->Size.y);
    EXPECT_LE(window->Pos.y + window->Size.y, height + 0.5f);
    const auto undo = client::spots::find("Undo");
    ASSERT_TRUE(undo);
    ASSERT_GT(undo->centre().y, bar->Pos.y + bar->Size.y / 2) << "on the bar's second row";
    const std::size_t engines = f.app->editor.design.engines.size();
    ASSERT_GT(engines, 0u);
    sim::Blueprint bare = f.app->editor.design;
    bare.engines.clear();
    ASSERT_TRUE(f.app->editor.commit(bare));
    // Low on the button, where the window stood over it.
    f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", undo->centre().x, undo->max.y - 2));
    EXPECT_EQ(f.app->status, "Undo: 1 engine added");
    EXPECT_EQ(f.app->editor.design.engines.size(), engines);
  }
  client::spots::record(false);
}

}  // namespace ammo_app_test
