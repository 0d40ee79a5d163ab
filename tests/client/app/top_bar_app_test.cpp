// The top bar as a player meets it, through whole frames of the
// application: its controls stay where they stand when the benchmark's
// indicator first shows, Escape closes its menus, the design controls say
// how to get back a design they put away unsaved, and the name field takes
// the editing keys of every text field.
#include "tests/client/app/app_fixtures.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/bench/state.hpp"
#include "client/editor/samples.hpp"
#include "client/platform/spots.hpp"
#include "client/ui/options_ui.hpp"
#include "sim/career/career.hpp"
#include "sim/shell/shell_model.hpp"
#include "tests/client/platform/drawn_text.hpp"

namespace client::app {
namespace top_bar_app_test {

struct BarFrames : app_test::AppFrames {
  BarFrames() { spots::record(true); }
  ~BarFrames() { spots::record(false); }

  void click_at(const ImVec2& p) {
    frame({PointerMove{p.x, p.y}});
    frame({ButtonEvent{Button::Primary, true, {}}});
    frame({ButtonEvent{Button::Primary, false, {}}});
  }
  void click(std::string_view label) {
    frame();
    const auto s = spots::find(label);
    ASSERT_TRUE(s) << "no control " << label;
    click_at(s->centre());
  }
};

// A first frame, then a design on file to load: the one in the editor saved
// as "Rook" and edited on as "My tank".
void rook_on_file(BarFrames& f) {
  f.frame();
  f.app->editor.set_name("Rook");
  f.app->save_design();
  f.app->editor.set_name("My tank");
}

// A stock round renamed, as the ammunition window's "save into the design"
// leaves it.
sim::ShellDesign edited_round() {
  sim::ShellDesign round = sim::shell_model::stock_rounds().front();
  round.name += " (edited)";
  return round;
}

// The top bar's height as the last frame laid it out.
float bar_height() {
  const ImGuiWindow* w = ImGui::FindWindowByName("##top_bar");
  EXPECT_NE(w, nullptr);
  return w ? w->Size.y : 0.0f;
}

// Whether the drop-down of that id in the top bar is open.
bool menu_open(const char* id) {
  ImGuiWindow* w = ImGui::FindWindowByName("##top_bar");
  if (!w) return false;
  const ImGuiID want = w->GetID(id);
  for (const ImGuiPopupData& p : ImGui::GetCurrentContext()->OpenPopupStack)
    if (p.PopupId == want) return true;
  return false;
}

// Frame by frame, from the frame the indicator first shows on, the controls
// after it and the bar's height stay as they were, on either workplace that
// shows it and at either window size.
TEST(TopBar, TheControlsStayPutWhenTheBenchmarkIndicatorFirstShows) {
  struct Case {
    Mode mode;
    float width, height;
  };
  for (const Case c : {Case{Mode::Design, 1360, 820}, Case{Mode::Design, 1024, 640}, Case{Mode::Range, 1360, 820},
                       Case{Mode::Range, 1024, 640}}) {
    SCOPED_TRACE(fmt::format("{} at {}x{}", c.mode == Mode::Design ? "Design" : "Range", c.width, c.height));
    BarFrames f;
    TavroselApp& a = *f.app;
    ImGui::GetIO().DisplaySize = ImVec2(c.width, c.height);
    a.mode = c.mode;
    f.frame();
    f.frame();
    ASSERT_FALSE(a.bench->indicator()) << "no indicator before a benchmark";
    std::vector<std::string_view> labels = {"Samples", "Redo", "Fit view"};
    if (c.mode == Mode::Design) labels.insert(labels.end(), {"Windows", "Problems summary"});
    std::vector<ImVec2> before;
    for (std::string_view l : labels) {
      const auto s = spots::find(l);
      ASSERT_TRUE(s) << l;
      before.push_back(s->min);
    }
    const float height = bar_height();

    // A report of the design as it is: "benchmark: up to date".
    a.bench->report_design = std::make_shared<const sim::Blueprint>(a.editor.design);
    for (int i = 0; i < 3; ++i) {
      f.frame();
      SCOPED_TRACE(fmt::format("frame {} with the indicator", i));
      ASSERT_TRUE(spots::find("Benchmark indicator"));
      for (std::size_t k = 0; k < labels.size(); ++k) {
        const auto s = spots::find(labels[k]);
        ASSERT_TRUE(s) << labels[k];
        EXPECT_EQ(s->min.x, before[k].x) << labels[k];
        EXPECT_EQ(s->min.y, before[k].y) << labels[k];
      }
      EXPECT_EQ(bar_height(), height) << "the bar took no row more";
    }
  }
}

// A career taken up, whatever its name's length, moves none of the bar's
// controls: a click where Options stood before opens the options, and a
// name longer than its room is shortened, whole in the hover text.
TEST(TopBar, TheControlsStayPutWhenACareerIsTakenUp) {
  struct Case {
    const char* name;
    float width, height;
  };
  const std::string longest(sim::Career::max_name, 'W');
  for (const Case c : {Case{"Ace", 1360, 820}, Case{"Ace", 1024, 640}, Case{longest.c_str(), 1360, 820},
                       Case{longest.c_str(), 1024, 640}}) {
    SCOPED_TRACE(fmt::format("'{}' at {}x{}", c.name, c.width, c.height));
    BarFrames f;
    TavroselApp& a = *f.app;
    ImGui::GetIO().DisplaySize = ImVec2(c.width, c.height);
    f.frame();
    f.frame();
    const std::vector<std::string_view> labels = {"Career", "Help", "Options", "Bug", "Name field", "Fit view"};
    std::vector<spots::Spot> before;
    for (std::string_view l : labels) {
      const auto s = spots::find(l);
      ASSERT_TRUE(s) << l;
      before.push_back(*s);
    }
    const float height = bar_height();

    a.career.use_career(sim::Career::make(c.name).value());
    f.frame();
    for (std::size_t k = 0; k < labels.size(); ++k) {
      const auto s = spots::find(labels[k]);
      ASSERT_TRUE(s) << labels[k];
      EXPECT_EQ(s->min.x, before[k].min.x) << labels[k];
      EXPECT_EQ(s->max.x, before[k].max.x) << labels[k];
      EXPECT_EQ(s->min.y, before[k].min.y) << labels[k];
    }
    EXPECT_EQ(bar_height(), height);
    const bool whole = std::string_view(c.name) == "Ace";
    EXPECT_EQ(drawn_text::find(fmt::format("Career: {}", c.name)).has_value(), whole);
    if (!whole) {
      f.frame({PointerMove{before[0].centre().x, before[0].centre().y}});
      f.frame();
      EXPECT_TRUE(spots::last_tip().value_or("").starts_with(fmt::format("Career: {}\n", c.name)))
          << spots::last_tip().value_or("");
    }
    f.click_at(before[2].centre());
    EXPECT_TRUE(a.mp.options_open);
    EXPECT_FALSE(a.tutorial.open);
  }
}

// Escape closes whichever of the bar's menus is open and does nothing else
// in that frame; the next Escape is the workplace's again.
TEST(TopBar, EscapeClosesItsMenus) {
  struct Case {
    const char* button;
    const char* menu;
  };
  for (const Case c : {Case{"Windows", "windows_menu"}, Case{"Samples", "samples_menu"}, Case{"Bug", "bug_menu"}}) {
    SCOPED_TRACE(c.button);
    BarFrames f;
    TavroselApp& a = *f.app;
    f.frame();
    ASSERT_GT(a.editor.select_all(), 0u);
    a.status = "before";
    f.click(c.button);
    f.frame();
    ASSERT_TRUE(menu_open(c.menu));
    f.tap(Key::Escape);
    EXPECT_FALSE(menu_open(c.menu));
    EXPECT_TRUE(a.editor.selection_live()) << "the selection under the menu stays";
    EXPECT_EQ(a.status, "before");
    f.tap(Key::Escape);
    EXPECT_FALSE(a.editor.selection_live());
    EXPECT_EQ(a.status, "Nothing selected");
  }
}

// The Options window stands under the top bar at either size, over none
// of its controls (at 1024 x 640 it covered Load and Benchmark); the
// Options button pressed again closes it, and so does Escape, which does
// nothing else.
TEST(TopBar, TheOptionsWindowLeavesTheBarFreeAndClosesAsItOpened) {
  for (const ImVec2 size : {ImVec2(1360, 820), ImVec2(1024, 640)}) {
    SCOPED_TRACE(fmt::format("at {}x{}", size.x, size.y));
    BarFrames f;
    TavroselApp& a = *f.app;
    ImGui::GetIO().DisplaySize = size;
    f.frame();
    f.frame();
    const auto button = spots::find("Options");
    ASSERT_TRUE(button);
    std::vector<spots::Spot> bar;
    for (const std::string_view l : {"New", "Save", "Load", "Options", "Name field"}) {
      const auto s = spots::find(l);
      ASSERT_TRUE(s) << l;
      bar.push_back(*s);
    }
    f.click_at(button->centre());
    f.frame();
    ASSERT_TRUE(a.mp.options_open);
    const ImGuiWindow* w = ImGui::FindWindowByName("Options");
    ASSERT_NE(w, nullptr);
    for (const spots::Spot& s : bar) EXPECT_GE(w->Pos.y, s.max.y) << "over the top bar";
    EXPECT_LE(w->Pos.y + w->Size.y, size.y);
    f.click_at(button->centre());
    f.frame();
    EXPECT_FALSE(a.mp.options_open) << "pressed again";
    f.click_at(button->centre());
    f.frame();
    ASSERT_TRUE(a.mp.options_open);
    // Escape closes it and does nothing under it: the tool stays.
    a.tool = Tool::Track;
    f.tap(Key::Escape);
    f.frame();
    EXPECT_FALSE(a.mp.options_open) << "Escape";
    EXPECT_EQ(a.tool, Tool::Track);
  }
}

// The Options button's hover text names what the window holds, section by
// section, as the open window shows the sections: the read-out, the hit
// preview, the benchmark and the bug reports too, not only the first few.
TEST(TopBar, TheOptionsHoverNamesWhatTheWindowHolds) {
  BarFrames f;
  f.frame();
  const auto button = spots::find("Options");
  ASSERT_TRUE(button);
  f.frame({PointerMove{button->centre().x, button->centre().y}});
  const std::string tip = spots::last_tip().value_or("");
  EXPECT_EQ(tip, options_ui::window_hover());
  const struct {
    const char* heading;
    const char* named;  // what the hover text says of it
  } cases[] = {{"Keyboard", "Keyboard layout"},
               {"View", "how the view follows the mouse"},
               {"View", "names over bots"},
               {"View", "the performance read-out"},
               {"View", "the hit preview"},
               {"Benchmark", "benchmark"},
               {"Replays", "replays kept"},
               {"Bug reports", "bug reports"}};
  f.click_at(button->centre());
  ASSERT_TRUE(f.app->mp.options_open);
  options_ui::SHOW_END = false;
  std::vector<std::string> headings;
  for (int scroll = 0; scroll < 3; ++scroll) {  // the window's top, then its end
    f.frame();
    for (const drawn_text::Run& r : drawn_text::runs()) headings.push_back(r.text);
    options_ui::SHOW_END = true;
  }
  options_ui::SHOW_END = false;
  for (const auto& c : cases) {
    EXPECT_NE(tip.find(c.named), std::string::npos) << c.named << " in " << tip;
    EXPECT_NE(std::ranges::find(headings, c.heading), headings.end()) << "the window shows " << c.heading;
  }
}

// New, the samples and Load put away the design they replace; when it held
// changes no file or sample keeps, its rounds among them, the status line
// names it and says that Undo brings it back, and Undo does.
TEST(TopBar, ReplacingAnUnsavedDesignSaysHowToGetItBack) {
  constexpr std::string_view way_back = ". Undo (Ctrl+Z) brings back the unsaved design 'My tank'";
  struct Case {
    const char* what;
    bool change_a_round;  // else a mount goes
    bool save_first;
    std::vector<const char*> clicks;
    std::string status;  // before the way back
  };
  const Case cases[] = {
      {"a mount gone, then New", false, false, {"New"}, fmt::format("New design{}", way_back)},
      {"a round changed, then a sample", true, false, {"Samples", "Wedge tank"},
       fmt::format("Loaded sample: Wedge tank{}", way_back)},
      {"a mount gone, then Load", false, false, {"Load", "Rook"}, "Loaded {}" + std::string(way_back)},
      {"saved, then New", false, true, {"New"}, "New design"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BarFrames f;
    TavroselApp& a = *f.app;
    rook_on_file(f);
    sim::Blueprint changed = a.editor.design;
    if (c.change_a_round) {
      changed.shells.push_back(edited_round());
    } else {
      changed.mounts.pop_back();
    }
    ASSERT_TRUE(a.editor.commit(changed));
    if (c.save_first) a.save_design();
    for (const char* control : c.clicks) f.click(control);
    EXPECT_EQ(a.status, fmt::format(fmt::runtime(c.status), editor::design_path(a.designs_dir, "Rook").string()));
    EXPECT_FALSE(a.editor.design == changed);
    f.tap(Key::Z, Modifiers{false, true, false, false});
    EXPECT_TRUE(a.editor.design == changed) << "Undo brought it back, with its name";
  }

  // The sample the game starts with, untouched, is no loss.
  BarFrames f;
  f.frame();
  f.click("New");
  EXPECT_EQ(f.app->status, "New design");

  // A design with no name is put away as the unsaved design.
  BarFrames g;
  g.frame();
  sim::Blueprint nameless = g.app->editor.design;
  nameless.name = " ";
  nameless.mounts.pop_back();
  ASSERT_TRUE(g.app->editor.commit(nameless));
  g.app->editor.set_name(" ");
  g.click("New");
  EXPECT_EQ(g.app->status, "New design. Undo (Ctrl+Z) brings back the unsaved design");
}

// Ctrl+A in the name field selects its text, as in every text field: what
// is typed next replaces the whole name.
TEST(TopBar, CtrlASelectsTheWholeName) {
  BarFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  f.click("Name field");
  f.frame();
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);
  f.tap(Key::A, Modifiers{false, true, false, false});
  f.frame({TextEvent{"Tiger"}});
  f.frame();
  EXPECT_EQ(a.editor.design.name, "Tiger");
}

// A replacement undone brings back the design under the name it had, so a
// save files it under its own name and not over the design that took its
// place; redone, the replacement comes back with its own name.
TEST(TopBar, UndoingAReplacementBringsBackTheNameItHad) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::vector<const char*> clicks;
    std::string name;  // the replacement's
  };
  const Case cases[] = {
      {"New", {"New"}, "untitled"},
      {"a sample", {"Samples", "Wedge tank"}, blueprint(Sample::WedgeTank).name},
      {"Load", {"Load", "Rook"}, "Rook"},
  };
  const auto contents = [](const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BarFrames f;
    TavroselApp& a = *f.app;
    f.frame();
    // A design of the name the replacement has, filed already.
    a.editor.set_name(c.name);
    a.save_design();
    const fs::path theirs = editor::design_path(a.designs_dir, c.name);
    const std::string filed = contents(theirs);
    ASSERT_FALSE(filed.empty());

    a.editor.set_name("My tank");  // what the name field does
    sim::Blueprint mine = a.editor.design;
    mine.mounts.pop_back();
    ASSERT_TRUE(a.editor.commit(mine));
    for (const char* control : c.clicks) f.click(control);
    ASSERT_EQ(a.editor.design.name, c.name);

    f.tap(Key::Z, Modifiers{false, true, false, false});
    EXPECT_EQ(a.editor.design.name, "My tank");
    EXPECT_TRUE(a.editor.design == mine);
    f.click("Save");
    EXPECT_TRUE(fs::exists(editor::design_path(a.designs_dir, "My tank")));
    EXPECT_EQ(contents(theirs), filed) << "the other design's file is as it was";

    f.tap(Key::Y, Modifiers{false, true, false, false});
    EXPECT_EQ(a.editor.design.name, c.name);
  }
}

// Undo and Redo are one operation whatever starts them: the top bar's
// buttons and the keys, in Design as on the range. A round saved into the
// design and undone away stays open on the range, unsaved; redone, it is
// the design's round again, so that saving it adds no copy.
TEST(TopBar, EveryUndoAndRedoTakesTheRangesRoundAlong) {
  using range::RangeState;
  struct Press {
    const char* what;
    const char* workplace;  // the top bar's button that goes there
    std::function<void(BarFrames&)> press;
  };
  const auto key = [](Key k, Modifiers m) { return [k, m](BarFrames& f) { f.tap(k, m); }; };
  const auto button = [](const char* label) { return [label](BarFrames& f) { f.click(label); }; };
  const Modifiers ctrl{false, true, false, false}, ctrl_shift{true, true, false, false};
  const struct {
    Press undo, redo;
  } cases[] = {
      {{"Ctrl+Z in Design", "Design", key(Key::Z, ctrl)}, {"Ctrl+Y in Design", "Design", key(Key::Y, ctrl)}},
      {{"Undo in Design", "Design", button("Undo")}, {"Ctrl+Shift+Z in Design", "Design", key(Key::Z, ctrl_shift)}},
      {{"Undo on the range", "Firing range", button("Undo")}, {"Ctrl+Y in Design", "Design", key(Key::Y, ctrl)}},
      {{"Ctrl+Z on the range", "Firing range", key(Key::Z, ctrl)}, {"Redo in Design", "Design", button("Redo")}},
      {{"Ctrl+Z in Design", "Design", key(Key::Z, ctrl)}, {"Redo on the range", "Firing range", button("Redo")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{}, then {}", c.undo.what, c.redo.what));
    BarFrames f;
    TavroselApp& a = *f.app;
    a.mode = Mode::Range;
    f.frame();
    sim::ShellDesign own = a.range.shell;
    own.name = "75 mm AP long";
    own.charge_calibres += 0.5;
    sim::Blueprint carrying = a.editor.design;
    carrying.shells.push_back(own);
    ASSERT_TRUE(a.editor.commit(carrying));
    a.range.open(own, RangeState::design_marker);

    f.click(c.undo.workplace);
    c.undo.press(f);
    ASSERT_TRUE(a.editor.design.shells.empty());
    EXPECT_EQ(a.range.preset, RangeState::unsaved_marker);
    EXPECT_EQ(a.range.shell, own);
    f.click(c.redo.workplace);
    c.redo.press(f);
    ASSERT_EQ(a.editor.design.shells.size(), 1u);
    EXPECT_EQ(a.range.preset, RangeState::design_marker);
  }
}

// The view follows the design an undo or redo shows when its outline
// reaches elsewhere, out of the view: the design a replacement put away,
// the replacement again, a line drawn far out again; a step that leaves
// the outline as it was, or shows the whole design in the view as it
// stands (the design a far line no longer stretches), leaves the player's
// view alone.
TEST(TopBar, AnUndoThatMovesTheOutlineFitsTheView) {
  const Modifiers ctrl{false, true, false, false};
  struct Case {
    const char* what;
    std::function<void(BarFrames&)> change;  // one undo step
    bool undo_fits, redo_fits;
  };
  const auto click = [](std::vector<const char*> labels) {
    return [labels](BarFrames& f) {
      for (const char* l : labels) f.click(l);
    };
  };
  const Case cases[] = {
      {"New", click({"New"}), true, true},
      {"a sample", click({"Samples", "Wedge tank"}), true, true},
      {"Load", click({"Load", "Rook"}), true, true},
      {"a line drawn far out",
       [](BarFrames& f) { ASSERT_TRUE(f.app->editor.add_line({30.0, 0.0}, {31.0, 4.0})); },
       false, true},
      {"a round saved into the design",
       [](BarFrames& f) {
         sim::Blueprint d = f.app->editor.design;
         d.shells.push_back(edited_round());
         ASSERT_TRUE(f.app->editor.commit(d));
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BarFrames f;
    TavroselApp& a = *f.app;
    rook_on_file(f);
    c.change(f);
    for (int i = 0; i < 3; ++i) f.frame();
    // The player zooms in above the design's middle.
    const ui::Rect canvas = a.designer.windows.canvas;
    f.frame({PointerMove{(canvas.x0 + canvas.x1) / 2, canvas.y0 + 150.0f}});
    f.frame({WheelEvent{0.0f, 4.0f, {}}});
    for (int i = 0; i < 3; ++i) f.frame();
    const workplace::View zoomed = a.view;
    a.tools.placing_mount = true;  // "Mount again" of the design shown
    a.tools.mount_design = 0;

    for (const Key k : {Key::Z, Key::Y}) {
      SCOPED_TRACE(k == Key::Z ? "undo" : "redo");
      f.tap(k, ctrl);
      for (int i = 0; i < 3; ++i) f.frame();
      const workplace::View shown = a.view;
      if (!(k == Key::Z ? c.undo_fits : c.redo_fits)) {
        EXPECT_EQ(shown, zoomed) << "the player's view stays";
        continue;
      }
      EXPECT_NE(shown, zoomed);
      f.tap(Key::F);
      for (int i = 0; i < 3; ++i) f.frame();
      EXPECT_EQ(shown, a.view) << "the view was fitted to the design shown";
    }
    const bool replaced = c.what == std::string_view("New") || c.what == std::string_view("a sample") ||
                          c.what == std::string_view("Load");
    EXPECT_EQ(a.tools.mount_design.has_value(), !replaced) << "a mount of the design put away is placed no more";
  }
}

// A round open on the range from the design follows the design an undo or
// a redo over a replacement shows, as it follows the replacement itself:
// it becomes that design's round of its name, or the first round when
// that design has none, so that "Update in design" never writes one
// design's round into the other.
TEST(TopBar, UndoingAReplacementTakesTheRangesRoundAlong) {
  using range::RangeState;
  const Modifiers ctrl{false, true, false, false};
  for (const bool both_carry_it : {true, false}) {
    SCOPED_TRACE(both_carry_it ? "both designs carry a round of that name" : "only the loaded one");
    BarFrames f;
    TavroselApp& a = *f.app;
    f.frame();
    sim::ShellDesign theirs = sim::shell_model::stock_rounds().front();
    theirs.name = "Long AP";
    theirs.charge_calibres += 0.5;
    sim::ShellDesign ours = theirs;
    ours.charge_calibres += 0.5;
    sim::Blueprint rook = a.editor.design;
    rook.shells.push_back(theirs);
    rook.name = "Rook";
    ASSERT_TRUE(a.editor.commit(rook));
    a.save_design();
    sim::Blueprint mine = a.editor.design;
    mine.shells.clear();
    if (both_carry_it) mine.shells.push_back(ours);
    ASSERT_TRUE(a.editor.commit(mine));
    a.editor.set_name("My tank");

    f.click("Load");
    f.click("Rook");
    ASSERT_EQ(a.editor.design.name, "Rook");
    a.range.open(theirs, RangeState::design_marker);
    f.tap(Key::Z, ctrl);
    ASSERT_EQ(a.editor.design.name, "My tank");
    if (both_carry_it) {
      EXPECT_EQ(a.range.preset, RangeState::design_marker);
      EXPECT_EQ(a.range.shell, ours);
    } else {
      const RangeState first;
      EXPECT_EQ(a.range.preset, first.preset);
      EXPECT_EQ(a.range.shell, first.shell);
    }
    if (!both_carry_it) continue;
    f.tap(Key::Y, ctrl);
    ASSERT_EQ(a.editor.design.name, "Rook");
    EXPECT_EQ(a.range.preset, RangeState::design_marker);
    EXPECT_EQ(a.range.shell, theirs);
  }
}

}  // namespace top_bar_app_test
}  // namespace client::app
