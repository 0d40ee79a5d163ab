// What the player did not move does not move between a look and a click,
// at 1360 x 820 and at 1024 x 640: an edit that changes what another window
// holds (a line added to Problems, a store's fields opening in another
// section, a round's problems changing in the ammunition window, a longer
// or shorter line in the Options), then the pointer at the point it rested
// on before finds the same control there, and a click takes it. Space
// typed into the ammunition window's Name field is a space in the name and
// fires nothing. A window a tool opens shows its body; a display grown
// from 1024 x 640 gives the summary the room it shows all it holds in.
#include "tests/client/app/app_fixtures.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "client/editor/samples.hpp"
#include "client/settings/options.hpp"
#include "client/windows/table.hpp"
#include "sim/design/design.hpp"
#include "sim/design/samples.hpp"
#include "sim/vehicle/price.hpp"
#include "tests/client/platform/drawn_text.hpp"

namespace client::app {
namespace still_controls_test {

using app_test::AppFrames;

const ImVec2 sizes[] = {ImVec2(1360, 820), ImVec2(1024, 640)};

std::string at(ImVec2 size) { return fmt::format("at {}x{}", size.x, size.y); }

void frames(AppFrames& f, int n) {
  for (int i = 0; i < n; ++i) f.frame();
}

// The control under the pointer standing at `p`, once the frames after
// the move have been drawn (0: none).
ImGuiID control_at(AppFrames& f, ImVec2 p) {
  f.frame({PointerMove{p.x, p.y}});
  f.frame();
  return ImGui::GetCurrentContext()->HoveredId;
}

// A press and a release at `p`: the control active under the press (0: none).
ImGuiID press_at(AppFrames& f, ImVec2 p) {
  f.frame({PointerMove{p.x, p.y}});
  f.frame({ButtonEvent{Button::Primary, true, {}}});
  const ImGuiID active = ImGui::GetCurrentContext()->ActiveId;
  f.frame({ButtonEvent{Button::Primary, false, {}}});
  f.frame();
  return active;
}

// The body of a designer window as last drawn.
const ImGuiWindow* body_of(std::string_view id) { return app_test::designer_body(id); }

// Where the field of a grid row stands: right of the row's label, as the
// window last drew it (none when the label is not in sight). The label and
// the field's value read as one run, on one line.
std::optional<ImVec2> field_of(std::string_view id, std::string_view label) {
  const ImGuiWindow* body = body_of(id);
  if (!body) return std::nullopt;
  for (const drawn_text::Run& r : drawn_text::runs(*body->DrawList))
    if (r.text.starts_with(std::string(label) + "  ") && r.y0 >= body->InnerRect.Min.y &&
        r.y1 <= body->InnerRect.Max.y)
      return ImVec2(std::min(r.x0 + 84.0f + 40.0f, body->InnerRect.Max.x - 10.0f), (r.y0 + r.y1) / 2.0f);
  return std::nullopt;
}

// Where a text of a designer window's body stands, in sight (a run that
// begins with it).
std::optional<ImVec2> text_of(std::string_view id, std::string_view text) {
  const ImGuiWindow* body = body_of(id);
  if (!body) return std::nullopt;
  for (const drawn_text::Run& r : drawn_text::runs(*body->DrawList))
    if (r.text.starts_with(text) && r.y0 >= body->InnerRect.Min.y && r.y1 <= body->InnerRect.Max.y)
      return ImVec2(r.centre_x(), (r.y0 + r.y1) / 2.0f);
  return std::nullopt;
}

// Typed into the number field at `p` as a player types it: a click opens
// it, Ctrl+A, the digits, Enter.
void type_number(AppFrames& f, ImVec2 p, std::string_view digits) {
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", p.x, p.y));
  f.frame();
  std::string script = "0 mods ctrl\n0 down A ctrl\n1 up A ctrl\n1 mods\n";
  int pass = 2;
  for (const char c : digits) script += fmt::format("{} text {}\n", pass++, c);
  script += fmt::format("{} down Enter\n{} up Enter\n", pass, pass + 1);
  f.run(script);
  frames(f, 2);
}

float holds(const AppFrames& f, std::string_view id) {
  const auto it = f.app->designer.windows.body_content.find(id);
  return it == f.app->designer.windows.body_content.end() ? 0.0f : it->second;
}

// Fuel and ammunition scrolled so that its med bay tool stands in the
// middle of the view, neither end of its rows in sight.
void scroll_to_med_bays(AppFrames& f) {
  DesignerWindows& w = f.app->designer.windows;
  w.scroll = DesignerWindows::Scroll{"stores", 100000.0f};
  frames(f, 12);
  const ImGuiWindow* body = body_of("stores");
  const auto tool = text_of("stores", "Med bay tool (U)");
  ASSERT_TRUE(body && tool);
  const float middle = (body->InnerRect.Min.y + body->InnerRect.Max.y) / 2.0f;
  w.scroll = DesignerWindows::Scroll{"stores", body->Scroll.y + tool->y - middle};
  frames(f, 12);
  EXPECT_GT(body->Scroll.y, 0.0f);
  EXPECT_LT(body->Scroll.y, body->ScrollMax.y);
}

// The designer cases: a sample, the windows shown, what is picked, the
// control aimed at and the edit made meanwhile.
struct DesignerCase {
  const char* what;
  Sample sample;
  std::optional<Picked> picked;
  std::vector<std::string_view> windows;  // shown in this order
  std::string_view window;                // where the aimed-at control is
  std::function<void(AppFrames&)> prepare;  // what the player did before (none: nothing)
  std::function<std::optional<ImVec2>()> aim;
  // The edit; whether it changed what another window holds.
  std::function<bool(AppFrames&)> edit;
};

TEST(StillControls, AClickAfterAnEditElsewhereLandsOnTheControlItWasAimedAt) {
  using K = Picked::Kind;
  const DesignerCase cases[] = {
      // The engine's x typed in Engines: its line in Problems comes, and
      // Engines stands under Problems in the right column.
      {"an engine moved out of the hull adds a line to Problems", Sample::CasemateTank, Picked::of(K::Engine, 0),
       {"engines"}, "engines", nullptr, [] { return field_of("engines", "Power"); },
       [](AppFrames& f) {
         const float before = holds(f, "problems");
         const auto x = field_of("engines", "Position x");
         EXPECT_TRUE(x);
         if (!x) return false;
         type_number(f, *x, "9");
         frames(f, 4);
         return holds(f, "problems") > before + 1.0f;
       }},
      // Fuel and ammunition scrolled down to its med bays, the rack's
      // fields open above; then a tank is picked (on the canvas, or a
      // problem's row): its fields open in the tank section and the rack's
      // close, above the rows in sight.
      {"a tank's fields open above the rows in sight", Sample::CasemateTank, Picked::of(K::Rack, 0),
       {"stores"}, "stores", scroll_to_med_bays, [] { return text_of("stores", "Med bay tool (U)"); },
       [](AppFrames& f) {
         const float before = holds(f, "stores");
         EXPECT_TRUE(f.app->editor.select_picked(Picked::of(Picked::Kind::Tank, 0)));
         frames(f, 4);
         return std::abs(holds(f, "stores") - before) > 1.0f;
       }},
  };
  for (const DesignerCase& c : cases)
    for (const ImVec2 size : sizes) {
      SCOPED_TRACE(fmt::format("{} {}", c.what, at(size)));
      AppFrames f;
      TavroselApp& a = *f.app;
      ImGui::GetIO().DisplaySize = size;
      a.load_sample(c.sample);
      frames(f, 2);
      if (c.picked) {
        ASSERT_TRUE(a.editor.select_picked(*c.picked));
      }
      for (const std::string_view id : c.windows) {
        a.designer.windows.show(id);
        frames(f, 6);
      }
      if (c.prepare) c.prepare(f);
      frames(f, 4);
      const std::optional<ImVec2> aim = c.aim();
      ASSERT_TRUE(aim) << "the control is not in sight";
      const ImGuiID control = control_at(f, *aim);
      ASSERT_NE(control, 0u);
      ASSERT_TRUE(c.edit(f)) << "the edit changed nothing elsewhere";
      frames(f, 6);
      EXPECT_EQ(control_at(f, *aim), control) << "another control came under the pointer";
      EXPECT_EQ(press_at(f, *aim), control) << "the click landed elsewhere";
    }
}

// Where every open designer window stands: its top and whether it is folded.
struct Stands {
  std::string id;
  float top = 0.0f;
  bool folded = false;
  bool operator==(const Stands&) const = default;
};
std::vector<Stands> standing(const AppFrames& f) {
  const DesignerWindows& w = f.app->designer.windows;
  std::vector<Stands> out;
  for (const windows::Row& row : windows::table()) {
    if (!w.is_open(row.id)) continue;
    const ImGuiWindow* body = body_of(row.id);
    const ImGuiWindow* window = body ? body->ParentWindow : nullptr;
    const bool folded = w.layout.collapsed(row.id);
    if (!window && !folded) continue;
    out.push_back({std::string(row.id), window ? window->Pos.y : -1.0f, folded});
  }
  return out;
}

std::string listed(const std::vector<Stands>& all) {
  std::string out;
  for (const Stands& s : all) out += fmt::format("{} at {}{}; ", s.id, s.top, s.folded ? " folded" : "");
  return out;
}

// An edit that changes what other windows hold (a part deleted: its line
// in the summary, the problems it brings; a placement started from a
// window's button) moves no window, folds none and closes none: the
// Problems window's close box stands where it stood, under the pointer.
TEST(StillControls, AnEditMovesFoldsAndClosesNoWindow) {
  struct Case {
    const char* what;
    std::function<void(AppFrames&)> edit;
    // The window the game opened for what was picked, closed as the pick
    // goes with the part.
    std::optional<std::string_view> closes;
  };
  const Case cases[] = {
      {"the picked engine deleted",
       [](AppFrames& f) {
         f.run("0 down Delete\n1 up Delete\n");
         frames(f, 12);
       },
       "engines"},
      {"Add mount clicked",
       [](AppFrames& f) {
         const auto add = text_of("mounts", "Add mount");
         ASSERT_TRUE(add) << "Add mount is not in sight";
         f.run(fmt::format("0 move {} {}\n1 press\n2 release\n", add->x, add->y));
         frames(f, 12);
       },
       std::nullopt},
  };
  for (const Case& c : cases)
    for (const ImVec2 size : sizes) {
      SCOPED_TRACE(fmt::format("{} {}", c.what, at(size)));
      AppFrames f;
      TavroselApp& a = *f.app;
      ImGui::GetIO().DisplaySize = size;
      a.load_sample(Sample::CasemateTank);
      frames(f, 4);
      a.designer.windows.show("mounts");
      frames(f, 6);
      ASSERT_TRUE(a.editor.select_picked(Picked::of(Picked::Kind::Engine, 0)));
      frames(f, 12);
      ASSERT_TRUE(a.designer.windows.is_open("engines"));
      std::vector<Stands> before = standing(f);
      const ImGuiWindow* problems = body_of("problems");
      ASSERT_TRUE(problems && !a.designer.windows.layout.collapsed("problems"));
      const ImRect close = problems->ParentWindow->TitleBarRect();
      const ImVec2 box(close.Max.x - close.GetHeight() / 2.0f - 2.0f, close.GetCenter().y);
      const ImGuiID control = control_at(f, box);
      ASSERT_NE(control, 0u);
      const auto held = [&] {
        std::vector<float> all;
        for (const Stands& s : standing(f)) all.push_back(holds(f, s.id));
        return all;
      };
      const std::vector<float> held_before = held();
      c.edit(f);
      EXPECT_NE(held(), held_before) << "the edit changed nothing the windows hold";
      if (c.closes) std::erase_if(before, [&](const Stands& s) { return s.id == *c.closes; });
      EXPECT_EQ(listed(standing(f)), listed(before));
      EXPECT_EQ(control_at(f, box), control) << "another control came under the pointer";
    }
}

// ---- The ammunition window ----

// Where the window drew the item of that label on the last frame.
std::optional<ImVec2> ammo_item(const AppFrames& f, std::string_view label) {
  for (const auto& [name, r] : f.app->ammo.buttons)
    if (name == label) return ImVec2((r[0] + r[2]) / 2.0f, (r[1] + r[3]) / 2.0f);
  return std::nullopt;
}

// The firing range with the ammunition window open on that tab.
void open_ammo(AppFrames& f, ImVec2 size, bool fields) {
  ImGui::GetIO().DisplaySize = size;
  frames(f, 2);
  f.run("0 move 110 18\n1 press\n2 release\n");
  ASSERT_EQ(f.app->mode, Mode::Range);
  f.app->ammo.open = true;  // the range panel's "Edit ammunition..." sets this flag
  frames(f, 2);
  const auto tab = ammo_item(f, fields ? "tab:Fields" : "tab:Drawing");
  ASSERT_TRUE(tab);
  press_at(f, *tab);
  ASSERT_EQ(f.app->ammo.fields_tab, fields);
}

// The round's problems come and go (too much gunpowder, then a sound
// charge again; a second problem beside the first) while the pointer rests
// on the Name field of the Fields tab or on the Shell tree's first row of
// the Drawing tab: the same control stays under it, and a click takes it.
TEST(StillControls, TheAmmunitionWindowsControlsStayWhileTheRoundsProblemsChange) {
  struct Edit {
    const char* what;
    std::function<void(sim::ShellDesign&, const sim::ShellDesign&)> change;
  };
  const Edit edits[] = {
      {"a problem comes", [](sim::ShellDesign& r, const sim::ShellDesign&) { r.charge_calibres = 50; }},
      {"a second problem comes", [](sim::ShellDesign& r, const sim::ShellDesign&) { r.caliber = 0.3; }},
      {"the problems go", [](sim::ShellDesign& r, const sim::ShellDesign& stock) { r = stock; }},
  };
  for (const bool fields : {true, false})
    for (const ImVec2 size : sizes) {
      SCOPED_TRACE(fmt::format("{} tab {}", fields ? "Fields" : "Drawing", at(size)));
      AppFrames f;
      open_ammo(f, size, fields);
      // Under the notes, whatever they hold: the Name field, the tree's
      // first row.
      std::optional<ImVec2> aim = ammo_item(f, "name");
      for (const auto& [name, r] : f.app->ammo.buttons)
        if (!fields && !aim && name.starts_with("tree:")) aim = ImVec2((r[0] + r[2]) / 2.0f, (r[1] + r[3]) / 2.0f);
      ASSERT_TRUE(aim);
      const ImGuiID control = control_at(f, *aim);
      ASSERT_NE(control, 0u);
      const sim::ShellDesign stock = f.app->range.shell;
      for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        e.change(f.app->range.shell, stock);
        frames(f, 4);
        EXPECT_EQ(control_at(f, *aim), control) << "another control came under the pointer";
      }
      EXPECT_EQ(press_at(f, *aim), control) << "the click landed elsewhere";
    }
}

// Space typed into the Name field is a space in the name and fires
// nothing; the window clicked beside its fields keeps Space (and the
// range's other keys) too; a click on the range gives them back.
TEST(StillControls, SpaceInTheAmmunitionWindowTypesAndFiresNothing) {
  for (const ImVec2 size : sizes) {
    SCOPED_TRACE(at(size));
    AppFrames f;
    open_ammo(f, size, true);
    const auto name = ammo_item(f, "name");
    ASSERT_TRUE(name);
    const std::size_t shots = f.app->range.shots.size();
    const std::string before = f.app->range.shell.name;
    f.run(fmt::format("0 move {} {}\n1 press\n2 release\n", name->x, name->y));
    frames(f, 2);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    f.run("0 down End\n1 up End\n2 down Space\n2 text  \n3 up Space\n4 text x\n5 down Enter\n6 up Enter\n");
    frames(f, 3);
    EXPECT_EQ(f.app->range.shell.name, before + " x");
    EXPECT_EQ(f.app->range.shots.size(), shots) << "Space fired";
    // Clicked beside its fields (the library column's foot), the window
    // holds the keyboard: Space, P and the arrows do nothing on the range.
    const ImGuiWindow* window = ImGui::FindWindowByName("Ammunition");
    ASSERT_NE(window, nullptr);
    const ImVec2 beside(window->Pos.x + window->Size.x - 12.0f, window->Pos.y + window->Size.y - 8.0f);
    f.run(fmt::format("0 move {} {}\n1 press\n2 release\n", beside.x, beside.y));
    frames(f, 2);
    ASSERT_FALSE(ImGui::GetIO().WantTextInput);
    const bool playing = f.app->range.playing;
    f.run("0 key Space\n1 key P\n");
    frames(f, 2);
    EXPECT_EQ(f.app->range.shots.size(), shots) << "Space fired with the window in front";
    EXPECT_EQ(f.app->range.playing, playing) << "P played with the window in front";
    // The top bar's "Firing range" clicked (the window covers the range's
    // panel at 1024 x 640): the keys are the range's again.
    f.run("0 move 110 18\n1 press\n2 release\n");
    ASSERT_EQ(f.app->mode, Mode::Range);
    f.tap(Key::Space);
    frames(f, 2);
    EXPECT_EQ(f.app->range.shots.size(), shots + 1) << "Space on the range fires: " << f.app->status;
  }
}

// ---- Windows a tool opens, a display grown, the Options ----

// The Paint tool opens Materials and paint with its body, as the window
// used last, even with the left column crowded by windows the player used.
TEST(StillControls, TheWindowAToolOpensShowsItsBody) {
  for (const ImVec2 size : sizes) {
    SCOPED_TRACE(at(size));
    AppFrames f;
    TavroselApp& a = *f.app;
    ImGui::GetIO().DisplaySize = size;
    frames(f, 2);
    for (const std::string_view id : {"sketch", "view", "cost"}) {
      a.designer.windows.show(id);
      frames(f, 6);
    }
    ASSERT_FALSE(a.designer.windows.is_open("materials"));
    a.pick_tool(Tool::Paint);
    frames(f, 8);
    ASSERT_TRUE(a.designer.windows.is_open("materials"));
    EXPECT_FALSE(a.designer.windows.layout.collapsed("materials")) << "folded to its title";
    const ImGuiWindow* body = body_of("materials");
    ASSERT_NE(body, nullptr);
    EXPECT_GE(body->Size.y + 0.5f, std::min(holds(f, "materials"), 160.0f));
  }
}

// A click on a designer window's title bar: the player uses it.
void use_window(AppFrames& f, std::string_view id) {
  const ImGuiWindow* body = body_of(id);
  ASSERT_NE(body, nullptr) << id;
  const ImGuiWindow* w = body->ParentWindow;
  const ImVec2 p(w->Pos.x + w->Size.x / 2.0f, w->Pos.y + w->TitleBarHeight() / 2.0f);
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", p.x, p.y));
  frames(f, 2);
}

// The display shrunk to 1024 x 640 and grown back to 1360 x 820, or the
// game started small and the display grown, with the windows the player
// opened and used meanwhile: the Design summary shows all it holds, down
// to its centre of mass, as at the first placement on the large display.
TEST(StillControls, ADisplayGrownGivesTheSummaryItsRoomAgain) {
  struct Case {
    const char* what;
    std::vector<ImVec2> sizes;  // the first, then each the display takes
    std::vector<std::string_view> shown, used;
  };
  const Case cases[] = {
      {"shrunk and grown back", {ImVec2(1360, 820), ImVec2(1024, 640), ImVec2(1360, 820)}, {}, {"problems"}},
      {"started small", {ImVec2(1024, 640), ImVec2(1360, 820)}, {}, {"problems"}},
      {"started small, Mounts open and used", {ImVec2(1024, 640), ImVec2(1360, 820)}, {"mounts"},
       {"problems", "mounts"}},
      // The right column crowded at 1024 x 640, the summary given a
      // readable body only; the windows under it used since.
      {"started small, the right column crowded", {ImVec2(1024, 640), ImVec2(1360, 820)},
       {"mounts", "engines", "stores"}, {"problems", "engines", "stores"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppFrames f;
    TavroselApp& a = *f.app;
    ImGui::GetIO().DisplaySize = c.sizes.front();
    // A hull with no engine, tracks or gun: Problems has a long list.
    a.replace_design(sim::samples::box_hull(6, 3, 0.05));
    frames(f, 8);
    for (const std::string_view id : c.shown) {
      a.designer.windows.show(id);
      frames(f, 6);
    }
    for (const std::string_view id : c.used) use_window(f, id);
    for (std::size_t i = 1; i < c.sizes.size(); ++i) {
      ImGui::GetIO().DisplaySize = c.sizes[i];
      frames(f, 10);
    }
    const ImGuiWindow* body = body_of("summary");
    ASSERT_NE(body, nullptr);
    EXPECT_GE(body->Size.y + 0.5f, holds(f, "summary")) << "the summary shows a part of what it holds";
    EXPECT_TRUE(text_of("summary", "Centre of mass")) << "its centre of mass is out of sight";
  }
}

// The Options window scrolled to its end, the Bug reports block: another
// way of sending chosen, a receiver typed and cleared; the Receiver field
// stays under the pointer through all of it.
TEST(StillControls, TheReceiverFieldStaysWhileTheLinesAboutItChange) {
  for (const ImVec2 size : sizes) {
    SCOPED_TRACE(at(size));
    AppFrames f;
    ImGui::GetIO().DisplaySize = size;
    f.app->mp.options_open = true;
    frames(f, 3);
    ImGuiWindow* options = ImGui::FindWindowByName("Options");
    ASSERT_NE(options, nullptr);
    ImGui::SetScrollY(options, options->ScrollMax.y);
    frames(f, 3);
    const ImGuiID receiver = options->GetID("##options_receiver");
    std::optional<ImVec2> aim;
    for (float y = options->Pos.y + 30.0f; y < options->Pos.y + options->Size.y && !aim; y += 3.0f)
      if (control_at(f, ImVec2(options->Pos.x + 150.0f, y)) == receiver) aim = ImVec2(options->Pos.x + 150.0f, y);
    ASSERT_TRUE(aim) << "no Receiver field in sight";
    options_ui::Options& o = f.app->mp.remembered.options;
    for (const auto way : {options_ui::ReportSending::Never, options_ui::ReportSending::Ask, options_ui::ReportSending::Auto}) {
      SCOPED_TRACE(static_cast<int>(way));
      o.report_sending = way;
      for (const char* address : {"example.net:7778", "", "a"}) {
        o.report_address = address;
        frames(f, 3);
        EXPECT_EQ(control_at(f, *aim), receiver) << "the Receiver field moved, the address '" << address << "'";
      }
    }
    EXPECT_EQ(press_at(f, *aim), receiver);
  }
}

// The Cost window with a kind of part opened and scrolled down, then
// another design loaded, then an edit: the kind stays open and the window
// keeps its scroll. A kind's header was known by its title, price and all:
// a new price closed it, and the window went back to its top.
TEST(StillControls, TheCostWindowKeepsItsOpenKindsAndScrollThroughALoad) {
  for (const ImVec2 size : sizes) {
    SCOPED_TRACE(at(size));
    AppFrames f;
    TavroselApp& a = *f.app;
    ImGui::GetIO().DisplaySize = size;
    a.load_sample(Sample::CasemateTank);
    frames(f, 4);
    a.designer.windows.show("cost");
    frames(f, 8);
    const ImGuiWindow* body = body_of("cost");
    ASSERT_TRUE(body);
    const ImVec2 over = body->InnerRect.GetCenter();
    f.frame({PointerMove{over.x, over.y}});
    // Down to the kinds, then the first kind's header, under their heading, opened.
    std::optional<ImVec2> heading;
    for (int i = 0; i < 12 && !(heading && heading->y < over.y); ++i) {
      f.frame({WheelEvent{0.0f, -1.0f, {}}});
      frames(f, 2);
      heading = text_of("cost", "By kind of part");
    }
    ASSERT_TRUE(heading) << "the kinds are not in sight";
    // The runs under the heading, top to bottom.
    const auto rows = [&] {
      std::vector<drawn_text::Run> runs;
      const ImGuiWindow* b = body_of("cost");
      const auto below = text_of("cost", "By kind of part");
      if (!b || !below) return runs;
      runs = drawn_text::runs(*b->DrawList);
      std::erase_if(runs, [&](const drawn_text::Run& r) { return r.y0 <= below->y; });
      std::ranges::sort(runs, {}, &drawn_text::Run::y0);
      return runs;
    };
    const auto is_header = [&](const drawn_text::Run& r) {
      return a.price.breakdown && std::ranges::any_of(a.price.breakdown->items, [&](const sim::cost::PriceItem& item) {
               return r.text.starts_with(std::string(sim::cost::label(item.group)) + "  ");
             });
    };
    const std::vector<drawn_text::Run> first = rows();
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(is_header(first.front())) << first.front().text;
    const std::string kind = first.front().text.substr(0, first.front().text.find("  "));
    // Open, the kind lists its items under its header: the row after it is
    // no kind's header.
    const auto kind_open = [&] {
      const std::vector<drawn_text::Run> now = rows();
      const auto mine = std::ranges::find_if(
          now, [&](const drawn_text::Run& r) { return is_header(r) && r.text.starts_with(kind + "  "); });
      return mine != now.end() && mine + 1 != now.end() && !is_header(*(mine + 1));
    };
    ASSERT_FALSE(kind_open());
    const drawn_text::Run& h = first.front();
    f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", h.centre_x(), (h.y0 + h.y1) / 2.0f));
    frames(f, 4);
    ASSERT_TRUE(kind_open()) << kind << " did not open";
    body = body_of("cost");
    ASSERT_GT(body->Scroll.y, 20.0f) << "the window did not scroll; it holds " << body->ContentSize.y;
    a.load_sample(Sample::WedgeTank);
    frames(f, 12);
    body = body_of("cost");
    ASSERT_TRUE(body);
    EXPECT_GT(body->Scroll.y, 20.0f) << "scrolled back to the top";
    EXPECT_TRUE(kind_open()) << kind << " closed";
    sim::Blueprint edited = a.editor.design;
    edited.scrap += 20.0;
    ASSERT_TRUE(a.editor.commit(std::move(edited)));
    frames(f, 12);
    EXPECT_TRUE(kind_open()) << kind << " closed by an edit";
  }
}

}  // namespace still_controls_test
}  // namespace client::app
