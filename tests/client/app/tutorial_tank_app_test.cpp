// The first three chapters of the tutorial followed as a new player follows
// them, at 1360 x 820 and at 1024 x 640: every row's words name what the
// script does (the places and sizes it types are the row's own), each click
// lands on the control the row names where it stands on the screen, and
// each row with a test turns Done. The tank it ends with goes to Drive,
// turns its gun a quarter turn either way, has a door and moves off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/app/summaries.hpp"
#include "client/drive/drive_state.hpp"
#include "client/editor/samples.hpp"
#include "client/platform/controls.hpp"
#include "client/platform/spots.hpp"
#include "client/tutorial/tutorial_ui.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"

using namespace client;
using namespace client::app;

namespace {

using sim::Vec2;

// A label as drawn in the last frame, and the window that drew it.
struct Drawn {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  const ImGuiWindow* window = nullptr;
  ImVec2 centre() const { return ImVec2((x0 + x1) / 2, (y0 + y1) / 2); }
};

// Where the label stands on the screen: a row of glyphs that spells it on
// one line, set apart from the glyphs beside it by more than a word's space
// (a button's neighbour on the same row stands a padding away); the one
// drawn last, as the window in front is drawn last. Within `inside` when
// given.
std::optional<Drawn> find_label(std::string_view text, const ImGuiWindow* inside = nullptr) {
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return std::nullopt;
  const std::u32string want = drawn_text::letters(text);
  const float space = ImGui::GetFont()->GetCharAdvance(' ');
  const auto apart = [&](const drawn_text::Glyph& a, const drawn_text::Glyph& b) {
    const bool same_line = a.y0 < b.y1 && b.y0 < a.y1;
    return !same_line || b.x0 - a.x1 > 1.6f * space || b.x0 < a.x0;
  };
  std::optional<Drawn> found;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    const ImGuiWindow* owner = nullptr;
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (w->DrawList == list && w->Active) owner = w;
    if (inside && (!owner || owner->RootWindow != inside->RootWindow)) continue;
    const std::vector<drawn_text::Glyph> g = drawn_text::glyphs(*list);
    for (std::size_t i = 0; i + want.size() <= g.size(); ++i) {
      bool match = true;
      for (std::size_t k = 0; k < want.size() && match; ++k)
        match = g[i + k].c == want[k] && (k == 0 || !apart(g[i + k - 1], g[i + k]));
      if (!match || (i > 0 && !apart(g[i - 1], g[i])) ||
          (i + want.size() < g.size() && !apart(g[i + want.size() - 1], g[i + want.size()])))
        continue;
      Drawn d{g[i].x0, g[i].y0, g[i].x1, g[i].y1, owner};
      for (std::size_t k = 0; k < want.size(); ++k) {
        d.x0 = std::min(d.x0, g[i + k].x0), d.y0 = std::min(d.y0, g[i + k].y0);
        d.x1 = std::max(d.x1, g[i + k].x1), d.y1 = std::max(d.y1, g[i + k].y1);
      }
      found = d;
    }
  }
  return found;
}

bool contains(const ImGuiWindow& w, ImVec2 p) {
  return p.x >= w.Pos.x && p.y >= w.Pos.y && p.x < w.Pos.x + w.Size.x && p.y < w.Pos.y + w.Size.y;
}

// A mount's turn from where it rests, in degrees.
double turned(const TavroselApp& a) {
  const std::vector<double> rest = a.editor.compiled.vehicle.rest_angles();
  const std::vector<double> angles = EditorState::mount_angles(a.editor.mount_states);
  return rest.empty() || angles.empty() ? 0.0 : (angles[0] - rest[0]) * 180.0 / std::numbers::pi;
}

struct Tour : app_test::AppFrames {
  ImVec2 size;
  // Where the Help window stood over what a step needed, moved away by its
  // title bar as a player moves it.
  std::vector<std::string> help_moved;

  explicit Tour(ImVec2 display) : AppFrames({}, true), size(display) {
    spots::record(true);
    ImGui::GetIO().DisplaySize = display;
  }
  ~Tour() { spots::record(false); }

  TavroselApp& a() { return *app; }
  std::string_view current() const { return app->tutorial.progress.current; }
  bool done() const { return app->tutorial.current_done(); }
  void settle(int frames = 4) {
    for (int i = 0; i < frames; ++i) frame();
  }
  std::string where() const { return fmt::format("{} at {}x{}", current(), size.x, size.y); }

  // The step's words, as the window shows them, name what the script does.
  void says(std::string_view words) {
    const tutorial::Step& s = app->tutorial.current_step();
    const std::string shown = controls::shown(s.text) + " " + std::string(s.hint);
    EXPECT_NE(shown.find(words), std::string::npos) << where() << " does not say \"" << words << "\"";
  }

  // The window the pointer finds at p (the pointer brought there).
  const ImGuiWindow* under(ImVec2 p) {
    frame({PointerMove{p.x, p.y}});
    const ImGuiWindow* w = ImGui::GetCurrentContext()->HoveredWindow;
    return w ? w->RootWindow : nullptr;
  }

  // The Help window taken by its title bar off the point, to the corner of
  // the display farthest from it.
  void help_off(ImVec2 p, std::string_view what) {
    const ImGuiWindow* help = ImGui::FindWindowByName("Help");
    ASSERT_TRUE(help);
    help_moved.push_back(fmt::format("{} ({})", what, where()));
    const float top = 60.0f, w = help->Size.x, h = help->Size.y;
    const ImVec2 corners[] = {{8.0f, top}, {size.x - w - 8.0f, top}, {8.0f, size.y - h - 48.0f},
                              {size.x - w - 8.0f, size.y - h - 48.0f}};
    ImVec2 to = corners[0];
    float far = -1.0f;
    for (const ImVec2 c : corners) {
      const float dx = c.x + w / 2 - p.x, dy = c.y + h / 2 - p.y, d = dx * dx + dy * dy;
      if (d > far) far = d, to = c;
    }
    const ImVec2 grip(help->Pos.x + 40.0f, help->Pos.y + 8.0f);
    run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 move {} {}\n4 release\n5 mods\n", grip.x, grip.y,
                    (grip.x + to.x + 40.0f) / 2, (grip.y + to.y + 8.0f) / 2, to.x + 40.0f, to.y + 8.0f));
    settle(2);
  }

  // A visible point of the window's title bar, or none.
  std::optional<ImVec2> title_point(const ImGuiWindow& w) {
    const ImRect bar = w.TitleBarRect();
    for (float x = bar.Min.x + 8.0f; x < bar.Max.x - 30.0f; x += 12.0f) {
      const ImVec2 p(x, (bar.Min.y + bar.Max.y) / 2);
      if (under(p) == w.RootWindow) return p;
    }
    return std::nullopt;
  }
  // Where a designer window the player works in stands over the one they
  // need, a click on the needed one's title bar brings it forward.
  std::vector<std::string> raised;

  // The pointer at p, in front of everything but the window `owner` (the
  // Help window moved off it first, a designer window brought forward by
  // its title bar): whether it is.
  bool reach(ImVec2 p, const ImGuiWindow* owner, std::string_view what) {
    for (int tries = 0; tries < 4; ++tries) {
      const ImGuiWindow* w = under(p);
      if (w && owner && w == owner->RootWindow) return true;
      const bool designer = owner && std::string_view(owner->RootWindow->Name).find("##designer_window_") !=
                                         std::string_view::npos;
      if (designer && w && std::string_view(w->Name).find("##designer_window_") != std::string_view::npos) {
        const auto grip = title_point(*owner->RootWindow);
        if (!grip) break;
        raised.push_back(fmt::format("{} over {} ({})", w->Name, owner->RootWindow->Name, where()));
        press_release(*grip);
        settle(2);
        continue;
      }
      if (!w || std::string_view(w->Name) != "Help") {
        ADD_FAILURE() << what << " at " << p.x << "," << p.y << " is under " << (w ? w->Name : "nothing") << " on "
                      << where();
        return false;
      }
      help_off(p, what);
    }
    return false;
  }
  void press_release(ImVec2 p) { run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", p.x, p.y)); }

  // A click on a label the screen shows (inside the window when given).
  void click_label(std::string_view text, const ImGuiWindow* inside = nullptr) {
    frame();
    const auto d = find_label(text, inside);
    ASSERT_TRUE(d) << "\"" << text << "\" is not on the screen on " << where();
    const ImVec2 p = d->centre();
    ASSERT_TRUE(reach(p, d->window, text));
    const auto again = find_label(text, inside);
    ASSERT_TRUE(again);
    press_release(again->centre());
  }
  // A click on a control noted by name (the icon buttons, the top bar).
  void click_spot(std::string_view label) {
    frame();
    auto spot = spots::find(label);
    ASSERT_TRUE(spot) << label << " on " << where();
    const ImGuiWindow* owner = ImGui::FindWindowByName(spot->window.c_str());
    ASSERT_TRUE(reach(spot->centre(), owner, label));
    spot = spots::find(label);
    press_release(spot->centre());
  }

  // The body of a designer window.
  ImGuiWindow* body(std::string_view id) { return app_test::designer_body(id); }
  // A click on a label in a designer window, its body scrolled by the
  // wheel until the label shows whole inside it.
  void click_in(std::string_view id, std::string_view text) {
    frame();
    for (int i = 0; i < 60; ++i) {
      ImGuiWindow* b = body(id);
      ASSERT_TRUE(b) << "no " << id << " window on " << where();
      const auto d = find_label(text, b);
      const float top = b->InnerRect.Min.y, foot = b->InnerRect.Max.y;
      if (d && d->y0 >= top && d->y1 <= foot) {
        click_label(text, b);
        return;
      }
      // Towards the label where it is drawn out of sight; else up to the
      // top first, then down.
      const float turn = d ? (d->y1 > foot ? -1.0f : 1.0f) : i < 3 ? 5.0f : -1.0f;
      const ImVec2 in(b->InnerRect.Min.x + 10.0f, (top + foot) / 2);
      if (!reach(in, b, id)) return;
      run(fmt::format("0 move {} {}\n1 wheel {}\n2 mods\n", in.x, in.y, turn));
    }
    FAIL() << "\"" << text << "\" is not in the " << id << " window on " << where();
  }
  // Opens a designer window from the top bar's Windows menu.
  void open_window(std::string_view title) {
    click_spot("Windows");
    settle(2);
    click_label(title);
    settle(2);
  }

  // The screen point of a hull point.
  ImVec2 screen(Vec2 w) const {
    const Vec2 s = workplace::to_screen(app->view, w);
    return ImVec2(static_cast<float>(s.x), static_cast<float>(s.y));
  }
  const ImGuiWindow* canvas() const { return ImGui::FindWindowByName("##canvas"); }
  // The hull point in reach of the pointer on the canvas: where a window
  // stands over it, the picture dragged (right button) so that the point
  // comes to free canvas.
  ImVec2 bring(Vec2 w, std::string_view what) {
    frame();
    ImVec2 p = screen(w);
    const ImGuiWindow* c = canvas();
    if (!c) return p;
    const auto free_at = [&](ImVec2 q) {
      const Rect r = app->canvas_rect;
      if (q.x < r.x0 + 20 || q.y < r.y0 + 20 || q.x > r.x1 - 20 || q.y > r.y1 - 20) return false;
      for (const ImGuiWindow* o : ImGui::GetCurrentContext()->Windows)
        if (o->Active && !o->Hidden && o->RootWindow != c->RootWindow && std::string_view(o->Name) != "Help" &&
            !(o->Flags & ImGuiWindowFlags_Tooltip) && contains(*o, q))
          return false;
      return true;
    };
    if (free_at(p)) return p;
    // The nearest free spot on a coarse grid, and the drag that takes the
    // point there, started on free canvas.
    const Rect r = app->canvas_rect;
    std::optional<ImVec2> best;
    for (float y = r.y0 + 30; y < r.y1 - 30; y += 20)
      for (float x = r.x0 + 30; x < r.x1 - 30; x += 20)
        if (free_at(ImVec2(x, y)) && free_at(ImVec2(x + 60, y)) &&
            (!best || std::hypot(x - p.x, y - p.y) < std::hypot(best->x - p.x, best->y - p.y)))
          best = ImVec2(x, y);
    if (!best) {
      ADD_FAILURE() << "no free canvas for " << what << " on " << where();
      return p;
    }
    const ImVec2 shift(best->x - p.x, best->y - p.y);
    std::optional<ImVec2> start;
    for (float y = r.y0 + 30; y < r.y1 - 30 && !start; y += 20)
      for (float x = r.x0 + 30; x < r.x1 - 30 && !start; x += 20)
        if (free_at(ImVec2(x, y)) && free_at(ImVec2(x + shift.x, y + shift.y))) start = ImVec2(x, y);
    if (!start) {
      ADD_FAILURE() << "no room to drag " << what << " into sight on " << where();
      return p;
    }
    run(fmt::format("0 move {} {}\n1 press right\n2 move {} {}\n3 move {} {}\n4 release right\n5 mods\n", start->x,
                    start->y, start->x + shift.x / 2, start->y + shift.y / 2, start->x + shift.x, start->y + shift.y));
    frame();
    p = screen(w);
    EXPECT_TRUE(free_at(p)) << what << " still not in sight on " << where();
    return p;
  }
  // A click on the canvas at a hull point.
  void click_world(Vec2 w, std::string_view what) {
    const ImVec2 p = bring(w, what);
    ASSERT_TRUE(reach(p, canvas(), what));
    press_release(screen(w));
  }
  // A press at one hull point dragged to another.
  void drag_world(Vec2 from, Vec2 to, std::string_view what) {
    bring(from, what);
    bring(to, what);
    ImVec2 p = screen(from), q = screen(to);
    ASSERT_TRUE(reach(q, canvas(), what));
    ASSERT_TRUE(reach(p, canvas(), what));
    p = screen(from), q = screen(to);
    run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 move {} {}\n4 release\n5 mods\n", p.x, p.y,
                    (p.x + q.x) / 2, (p.y + q.y) / 2, q.x, q.y));
  }
  // The wheel turned over a hull point until a metre is `ppm` points.
  void zoom_at(Vec2 w, double ppm) {
    for (int i = 0; i < 12 && app->view.ppm < ppm; ++i) {
      const ImVec2 p = bring(w, "the zoom");
      ASSERT_TRUE(reach(p, canvas(), "the zoom"));
      run(fmt::format("0 move {} {}\n1 wheel 1\n2 mods\n", p.x, p.y));
    }
  }
  void ctrl(Key key) { tap(key, Modifiers{false, true, false, false}); }

  // The step's test not yet passed; the script does what it says; it has.
  void step(std::string_view id, const std::function<void()>& act, bool done_on_arrival = false) {
    settle(2);
    ASSERT_EQ(current(), id);
    if (app->tutorial.current_step().done_test)
      EXPECT_EQ(done(), done_on_arrival) << id << " on arrival at " << size.x << "x" << size.y;
    act();
    settle(3);
    if (app->tutorial.current_step().done_test) EXPECT_TRUE(done()) << where();
    next();
  }
  void next() {
    settle(2);
    click_spot("Next");
    settle(2);
  }
};

void follow_the_tour(ImVec2 size) {
  Tour f(size);
  TavroselApp& a = f.a();
  f.settle(3);
  ASSERT_TRUE(a.tutorial.open);

  // ---- 1. Look around ----
  f.step("welcome", [] {});
  f.step("samples", [&] {
    f.says("Open Samples in the top bar and pick one, for example the Casemate tank.");
    f.click_spot("Samples");
    f.settle(2);
    f.click_label("Casemate tank (75 mm gun)");
  });
  f.step("navigate", [&] {
    f.says("turn the mouse wheel to zoom");
    const ImVec2 p = f.bring({0.0, 0.0}, "the design");
    ASSERT_TRUE(f.reach(p, f.canvas(), "the design"));
    f.run(fmt::format("0 move {} {}\n1 wheel 1\n2 mods\n", p.x, p.y));
  });

  // ---- 2. Shoot a design ----
  f.step("to_range", [&] { f.click_spot("Firing range"); });
  f.step("place_gun", [&] {
    f.says("Press on the drawing area where the gun should stand and drag towards the vehicle");
    // Beside the tank, on free canvas, dragged towards it.
    const ImVec2 p = f.bring({-9.0, 2.0}, "the gun's place");
    const ImVec2 q = f.screen({-7.0, 1.0});
    ASSERT_TRUE(f.reach(p, f.canvas(), "the gun's place"));
    f.run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 move {} {}\n4 release\n5 mods\n", p.x, p.y,
                      (p.x + q.x) / 2, (p.y + q.y) / 2, q.x, q.y));
  });
  f.step("fire", [&] {
    f.says("the Space bar");
    f.run("0 key Space\n1 mods\n");
  });
  f.step("read_shot", [] {});
  f.step("other_shell", [&] {
    f.says("Open the Shell list at the top of the left panel and pick another, such as 75 mm HE");
    f.click_spot("Shell list");
    const auto list = spots::find("7.92 mm ball");
    ASSERT_TRUE(list);
    for (int i = 0; i < 12 && spots::find("75 mm HE")->min.y > list->min.y + 48; ++i)
      f.run(fmt::format("0 move {} {}\n1 wheel -1\n2 mods\n", list->centre().x, list->centre().y));
    f.click_spot("75 mm HE");
    ASSERT_EQ(a.range.shell.name, "75 mm HE");
    f.says("then fire again");
    f.run("0 key Space\n1 mods\n");
  });
  f.step("ammo_editor", [&] {
    f.says("Click Edit ammunition...");
    f.click_spot("Edit ammunition...");
    f.settle(2);
    EXPECT_TRUE(f.done());
    // Closed again by its close box.
    const ImGuiWindow* ammo = ImGui::FindWindowByName("Ammunition");
    ASSERT_TRUE(ammo);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float font = ImGui::GetFontSize();
    const ImRect bar = ammo->TitleBarRect();
    const ImVec2 close(bar.Max.x - style.FramePadding.x - font + (font + 2 * style.FramePadding.x) / 2,
                       bar.Min.y + (font + 2 * style.FramePadding.y) / 2);
    ASSERT_TRUE(f.reach(close, ammo, "the ammunition window's close box"));
    f.press_release(close);
    f.settle(2);
    EXPECT_FALSE(a.ammo.open);
  });

  // ---- 3. Design a tank ----
  f.step("to_design", [&] {
    f.says("Click Design in the top bar");
    f.click_spot("Design");
    f.says("then New");
    f.click_spot("New");
  });
  f.step("draw", [&] {
    f.says("Pick Rectangle in the Tools strip (key B), click at (-3 m, 1.5 m), move the pointer down to the right, "
           "type 6 x 3 and press Enter");
    f.click_spot("Rectangle");
    ASSERT_EQ(a.tool, Tool::Rectangle);
    const ImVec2 p = f.bring({-3.0, 1.5}, "the first corner");
    ASSERT_TRUE(f.reach(p, f.canvas(), "the first corner"));
    const ImVec2 q = f.screen({-1.0, 0.5});
    f.run(fmt::format("0 move {} {}\n1 press\n1 release\n2 move {} {}\n3 text 6 x 3\n4 key Enter\n5 mods\n", p.x, p.y,
                      q.x, q.y));
    EXPECT_EQ(a.status, "Rectangle added (6 x 3 m), dimensioned");
    EXPECT_FALSE(f.done()) << "one outline is not yet a wall";
    f.says("pick Select (V), press Ctrl+A, open Windows, Sketch, type 0.1 in the box beside Offset and click Offset");
    f.tap(Key::V);
    f.ctrl(Key::A);
    f.open_window("Sketch");
    f.click_in("sketch", "Offset");
    // The box stands beside the button.
    f.frame();
    const auto button = find_label("Offset", f.body("sketch"));
    ASSERT_TRUE(button);
    const ImVec2 box(button->x1 + 40.0f, button->centre().y);
    ASSERT_TRUE(f.reach(box, f.body("sketch"), "the Offset box"));
    f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 text 0.1\n4 mods\n", box.x, box.y));
    f.click_in("sketch", "Offset");
    EXPECT_EQ(a.status, "4 lines offset by 0.1 m");
  });
  f.step("paint", [&] {
    f.says("Pick the Paint tool in the Tools strip: the Materials and paint window opens; pick steel.");
    f.click_spot("Paint");
    f.settle(2);
    f.click_in("materials", "steel");
    f.says("Zoom in on a wall with the mouse wheel until its two lines stand apart and click between them");
    // The rear wall, between x -3 and -2.9: a tenth of a metre made 15 points wide.
    f.zoom_at({-2.95, 0.0}, 150.0);
    f.click_world({-2.95, 0.0}, "the rear wall");
    EXPECT_EQ(a.status, "Painted region: steel");
    f.says("Then press F to see the whole design.");
    f.tap(Key::F);
  });
  {
    // The ring of walls is armour, the inside open: about 28 t, the hint's figure.
    const double mass = a.editor.compiled.vehicle.full_mass.mass;
    EXPECT_GT(mass, 26000.0);
    EXPECT_LT(mass, 32000.0);
    EXPECT_EQ(a.editor.compiled.painted_faces, 1u);
  }
  f.step("move_undo", [&] {
    f.says("Pick the Select tool (the arrow at the top of the Tools strip, key V), drag a corner of the shape");
    f.tap(Key::V);
    f.drag_world({3.0, 1.5}, {3.5, 2.0}, "the front left corner");
    EXPECT_EQ(a.status, "Moved");
    f.says("then press Ctrl+Z to put it back");
    f.ctrl(Key::Z);
  });
  f.step("engine", [&] {
    f.says("Open Windows in the top bar and tick Engines and running gear. Click Add engine, then click inside the "
           "hull near the rear, at (-2 m, 0 m).");
    f.open_window("Engines and running gear");
    f.click_in("engines", "Add engine");
    f.click_world({-2.0, 0.0}, "the engine's place");
  });
  f.step("tracks", [&] {
    f.says("Pick the Track tool in the Tools strip and press M for Symmetry");
    f.click_spot("Track");
    f.tap(Key::M);
    ASSERT_TRUE(a.editor.symmetry);
    f.says("drag just outside the left wall, from (-2.5 m, 1.8 m) to (2.5 m, 1.8 m)");
    f.drag_world({-2.5, 1.8}, {2.5, 1.8}, "the left track");
    ASSERT_EQ(a.editor.design.tracks.size(), 2u) << a.status;
  });
  f.step("gun", [&] {
    f.says("Open Windows, Mounts and guns, click Add mount and click 1 m ahead of the front wall, at (4 m, 0 m)");
    f.open_window("Mounts and guns");
    f.click_in("mounts", "Add mount");
    f.click_world({4.0, 0.0}, "the pivot");
    f.says("Then click Add gun.");
    f.click_in("mounts", "Add gun");
  });
  f.step("traverse", [&] {
    f.says("Pick Test traverse (the last tool in the Tools strip) and move the mouse over the canvas");
    f.click_spot("Test traverse");
    // The pointer a quarter turn to the left of the gun, then to its right,
    // held until the gun has turned to it.
    for (const double side : {1.0, -1.0}) {
      const ImVec2 p = f.bring({4.0, 2.5 * side}, "a point beside the gun");
      ASSERT_TRUE(f.reach(p, f.canvas(), "a point beside the gun"));
      for (int k = 0; k < 900 && std::abs(turned(a) - 90.0 * side) > 0.5; ++k) f.frame({PointerMove{p.x, p.y}});
      EXPECT_NEAR(turned(a), 90.0 * side, 0.5) << "the gun turned to the pointer";
    }
  });
  // The gun turns a quarter turn either way.
  {
    ASSERT_EQ(a.editor.compiled.vehicle.mounts.size(), 1u);
    const sim::Traverse& t = a.editor.compiled.vehicle.mounts[0].traverse;
    EXPECT_FALSE(t.blocked);
    EXPECT_TRUE(t.full_circle || (t.room_neg >= std::numbers::pi / 2 && t.room_pos >= std::numbers::pi / 2))
        << t.room_neg << " / " << t.room_pos;
    EXPECT_GE(a.tutorial.widest_turn, 85.0);
  }
  // Done only as the top bar says "No problems", as it does on arrival here.
  f.settle(2);
  EXPECT_TRUE(a.problems_summary().text.starts_with("No problems")) << a.problems_summary().text;
  f.step("problems", [&] {
    f.says("The count at the right of the top bar opens the Problems window");
    f.click_spot("Problems summary");
  }, true);
  f.step("stores", [&] {
    f.says("Open Windows, Fuel and ammunition, click Add fuel tank, then (-2 m, 1 m); Add rack, then (0.2 m, 1 m), and "
           "Fill with... 75 mm AP.");
    f.open_window("Fuel and ammunition");
    f.click_in("stores", "Add fuel tank");
    f.click_world({-2.0, 1.0}, "the fuel tank's place");
    f.click_in("stores", "Add rack");
    f.click_world({0.2, 1.0}, "the rack's place");
    f.click_in("stores", "Fill with...");
    f.settle(2);
    f.click_label("75 mm AP");
  });
  EXPECT_EQ(a.editor.design.tanks.size(), 2u);
  ASSERT_EQ(a.editor.design.racks.size(), 2u);
  EXPECT_FALSE(a.editor.design.racks[0].load.empty() && a.editor.design.racks[1].load.empty());
  f.step("cost", [] {});
  f.step("crew", [] {});
  f.step("automation", [&] {
    f.says("Open Windows, Automation, click Add loader arm and click on the floor at (1.5 m, 0.5 m).");
    f.open_window("Automation");
    f.click_in("automation", "Add loader arm");
    f.click_world({1.5, 0.5}, "the arm's place");
    EXPECT_EQ(a.editor.design.arms.size(), 2u) << a.status;  // with its twin
    f.says("press Ctrl+Z to take the arm off again.");
    f.ctrl(Key::Z);
    EXPECT_TRUE(a.editor.design.arms.empty());
  });
  f.step("doors", [&] {
    f.says("Pick Line, drag from (-1 m, 1.4 m) to (-1 m, -1.4 m)");
    f.click_spot("Line");
    f.drag_world({-1.0, 1.4}, {-1.0, -1.4}, "the bulkhead");
    f.says("select it (V, click it), Offset it by 0.1 and paint between the lines");
    f.tap(Key::V);
    f.click_world({-1.0, 0.2}, "the bulkhead's line");
    ASSERT_EQ(a.editor.selection.lines.size(), 1u) << a.status;
    f.click_in("sketch", "Offset");  // the box keeps 0.1
    EXPECT_EQ(a.status, "1 line offset by 0.1 m");
    f.click_spot("Paint");  // steel still picked
    f.zoom_at({-0.95, 0.0}, 150.0);
    f.click_world({-0.95, 0.0}, "between the bulkhead's lines");
    EXPECT_EQ(a.status, "Painted region: steel");
    f.tap(Key::F);
    f.says("Then pick the Door tool (N), point at that wall and click");
    f.tap(Key::N);
    f.click_world({-0.95, 0.0}, "the bulkhead");
  });
  f.step("wheels", [&] {
    f.says("Pick the Wheel tool (W) and click beside a track, at (0 m, 2.4 m)");
    f.tap(Key::W);
    f.click_world({0.0, 2.4}, "the wheel's place");
    EXPECT_EQ(a.editor.design.wheels.size(), 2u);
    f.says("Ctrl+Z takes the wheels off again.");
    f.ctrl(Key::Z);
    EXPECT_TRUE(a.editor.design.wheels.empty());
  });
  f.step("medbay", [&] {
    f.says("Pick the Med bay tool (U) and click on the floor at (1 m, 0 m)");
    f.tap(Key::U);
    f.click_world({1.0, 0.0}, "the med bay's place");
    EXPECT_EQ(a.editor.design.medbays.size(), 1u) << a.status;
  });
  EXPECT_EQ(tutorial_ui::chapter_mark(a.tutorial, 2), tutorial_ui::Mark::Done);

  // The tank: no problem, a door in its bulkhead, its gun a quarter turn
  // either way; Drive takes it and it moves off.
  const sim::Vehicle& v = a.editor.compiled.vehicle;
  for (const sim::Issue& i : v.issues) ADD_FAILURE() << "problem: " << i.text << " at " << size.x << "x" << size.y;
  EXPECT_TRUE(a.problems_summary().text.starts_with("No problems")) << a.problems_summary().text;
  EXPECT_EQ(v.doors.size(), 1u);
  ASSERT_EQ(v.mounts.size(), 1u);
  EXPECT_TRUE(v.mounts[0].traverse.full_circle ||
              std::min(v.mounts[0].traverse.room_neg, v.mounts[0].traverse.room_pos) >= std::numbers::pi / 2);
  f.step("to_drive", [&] {
    f.says("Click Drive in the top bar.");
    f.click_spot("Drive");
    f.settle(3);
    ASSERT_EQ(a.mode, Mode::Drive) << a.status;
    ASSERT_NE(a.drive, nullptr);
  });
  ASSERT_EQ(f.current(), "move");
  ASSERT_NE(a.drive, nullptr);
  const Vec2 from = a.drive->camera_focus();
  f.frame({app_test::press(Key::W)});
  for (int i = 0; i < 1200 && !f.done(); ++i) f.frame();
  f.frame({app_test::release(Key::W)});
  const Vec2 to = a.drive->camera_focus();
  EXPECT_GT(std::hypot(to.x - from.x, to.y - from.y), 5.0) << "it did not move off";
  EXPECT_TRUE(f.done()) << "20 m driven";
  if (!f.raised.empty()) {
    std::string list;
    for (const std::string& m : f.raised) list += "\n  " + m;
    std::printf("A designer window stood over the one a step needed, brought forward:%s\n", list.c_str());
  }
  if (!f.help_moved.empty()) {
    std::string list;
    for (const std::string& m : f.help_moved) list += "\n  " + m;
    std::printf("The Help window stood over what a step needed, moved away:%s\n", list.c_str());
  }
}

}  // namespace

// "Problems and Fix" is done when the top bar says "No problems", and only
// then: a tank with no problem of the compiler's that a server would refuse
// (too weak an engine to move off) reads "1 problem" there, and the step
// waits.
TEST(TutorialTank, TheProblemsStepIsDoneOnlyWhenTheTopBarSaysNoProblems) {
  Tour f(ImVec2(1360, 820));
  TavroselApp& a = f.a();
  sim::Blueprint weak = blueprint(Sample(Sample::CasemateTank));
  ASSERT_FALSE(weak.engines.empty());
  const double power = weak.engines[0].power;
  weak.engines[0].power = 1000.0;
  a.replace_design(weak);
  a.tutorial.stage("problems", tutorial::Page::Tutorial);
  f.settle(4);
  ASSERT_TRUE(a.editor.compiled.vehicle.issues.empty());
  EXPECT_EQ(a.problems_summary().text.rfind("1 problem", 0), 0u) << a.problems_summary().text;
  EXPECT_FALSE(f.done());
  sim::Blueprint strong = a.editor.design;
  strong.engines[0].power = power;
  a.replace_design(strong);
  f.settle(4);
  EXPECT_TRUE(a.problems_summary().text.starts_with("No problems")) << a.problems_summary().text;
  EXPECT_TRUE(f.done());
}

TEST(TutorialTank, FollowedAsWrittenAtTheLargeDisplay) { follow_the_tour(ImVec2(1360, 820)); }
TEST(TutorialTank, FollowedAsWrittenAtTheSmallDisplay) { follow_the_tour(ImVec2(1024, 640)); }
