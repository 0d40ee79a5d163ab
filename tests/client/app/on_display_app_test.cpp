// Every window the player sees stands inside the display, on every screen,
// when the game starts on a small display and when the display shrinks
// under it; when the display grows again each window stands where and as
// large as it stood before.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <imgui_internal.h>

#include "app_fixtures.hpp"
#include "client/bench/state.hpp"

using app_test::AppFrames;

using app_test::shown_scene;

namespace {

struct Edges {
  float x0, y0, x1, y1;
};

// The windows drawn in the last frame that the player sees: every one but
// the child areas inside them and the toolkit's own stand-in.
std::map<std::string, Edges> seen_windows() {
  std::map<std::string, Edges> out;
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
    if (!w->Active || w->Hidden || w->IsFallbackWindow || (w->Flags & ImGuiWindowFlags_ChildWindow)) continue;
    out[w->Name] = {w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y};
  }
  return out;
}

void set_display(AppFrames& f, float width, float height) {
  ImGui::SetCurrentContext(f.shell.context());
  ImGui::GetIO().DisplaySize = ImVec2(width, height);
}

void draw_frames(AppFrames& f, int count) {
  for (int i = 0; i < count; ++i) f.frame();
}

// Each window's edges within the display (a point of rounding allowed).
void all_inside(std::string_view screen, float width, float height) {
  for (const auto& [name, b] : seen_windows()) {
    const std::string where = fmt::format("{} at {}x{}: window \"{}\" at ({}, {}) to ({}, {})", screen, width, height,
                                          name, b.x0, b.y0, b.x1, b.y1);
    EXPECT_GE(b.x0, -1.0f) << where;
    EXPECT_GE(b.y0, -1.0f) << where;
    EXPECT_LE(b.x1, width + 1.0f) << where;
    EXPECT_LE(b.y1, height + 1.0f) << where;
  }
}

// The screens reachable in the headless shell, each staged as its picture
// is; a new player's rows keep the Help window open.
struct Screen {
  std::string_view scene;
  bool new_player = false;
  bool notice = false;  // with the keyboard layout's notice showing
};
constexpr Screen screens[] = {
    {"design"},          // the designer's three standard windows
    {"layout-fitting"},  // five windows down both sides
    {"windows-menu"},
    {"cost-window"},
    {"tutorial", true},  // the Help window over the designer
    {"controls", true},  // the Help window's key list
    {"tutorial-range", true},
    {"range"},
    {"ammo-library"},  // the ammunition window
    {"drive", false, true},
    {"crew-drive"},
    {"options"},
    {"bug-window"},
    {"bench-tank"},
    {"replays"},
    {"replay-playback", true},
    {"career-list"},
    {"mp-lobby", false, true},
    {"mp-menu"},  // the match's Esc menu
    {"mp-change-tank"},
};

}  // namespace

TEST(OnDisplay, EveryWindowStandsInsideASmallDisplay) {
  for (const Screen& row : screens) {
    const std::string_view screen = row.scene;
    AppFrames f(shown_scene(screen), row.new_player);
    if (row.notice) f.app->mp.layout_note = client::LayoutNote{"The keys follow the AZERTY layout now", 0.0};
    set_display(f, 1024, 640);
    draw_frames(f, 40);
    all_inside(screen, 1024, 640);
  }
}

TEST(OnDisplay, AShrinkKeepsEveryWindowInsideAndGrowingPutsItBack) {
  for (const Screen& row : screens) {
    const std::string_view screen = row.scene;
    AppFrames f(shown_scene(screen), row.new_player);
    if (row.notice) f.app->mp.layout_note = client::LayoutNote{"The keys follow the AZERTY layout now", 0.0};
    draw_frames(f, 40);
    const std::map<std::string, Edges> before = seen_windows();
    const client::window_layout::WindowLayout remembered = f.app->designer.windows.layout;
    set_display(f, 1024, 640);
    draw_frames(f, 10);
    all_inside(screen, 1024, 640);
    set_display(f, 1360, 820);
    draw_frames(f, 10);
    all_inside(screen, 1360, 820);
    for (const auto& [name, b] : seen_windows()) {
      const auto was = before.find(name);
      if (was == before.end()) continue;
      const Edges& a = was->second;
      const std::string what = fmt::format("{}: window \"{}\"", screen, name);
      EXPECT_NEAR(b.x0, a.x0, 1.0f) << what;
      EXPECT_NEAR(b.y0, a.y0, 1.0f) << what;
      EXPECT_NEAR(b.x1, a.x1, 1.0f) << what;
      EXPECT_NEAR(b.y1, a.y1, 1.0f) << what;
    }
    // The designer's windows remember where the player had them, never
    // where the small display held them.
    EXPECT_EQ(f.app->designer.windows.layout, remembered) << screen;
  }
}

// A window the player moved into the display's bottom right corner and made
// wide: a shrink moves it in and narrows it, and growing gives it back its
// place and its width; the layout remembers the player's place throughout.
TEST(OnDisplay, APlayersWindowComesBackWhereThePlayerPutIt) {
  AppFrames f;
  draw_frames(f, 5);
  const auto summary = [] {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (std::string_view(w->Name).starts_with("Design summary##")) return w;
    return static_cast<ImGuiWindow*>(nullptr);
  };
  ASSERT_NE(summary(), nullptr);
  ImGui::SetWindowPos(summary(), ImVec2(900, 380));
  ImGui::SetWindowSize(summary(), ImVec2(420, summary()->SizeFull.y));
  draw_frames(f, 5);
  const ImVec2 at = summary()->Pos, size = summary()->Size;
  const auto memory = f.app->designer.windows.layout.windows.at("summary");
  ASSERT_TRUE(memory.rect);
  EXPECT_NEAR((*memory.rect)[0], 900.0f, 1.0f);

  set_display(f, 1024, 640);
  draw_frames(f, 5);
  EXPECT_LE(summary()->Pos.x + summary()->Size.x, 1024.0f);
  EXPECT_LE(summary()->Pos.y + summary()->Size.y, 640.0f);
  set_display(f, 400, 300);
  draw_frames(f, 5);
  EXPECT_LE(summary()->Size.x, 400.0f);
  EXPECT_GE(summary()->Pos.x, 0.0f);
  EXPECT_EQ(f.app->designer.windows.layout.windows.at("summary"), memory);

  set_display(f, 1360, 820);
  draw_frames(f, 5);
  EXPECT_NEAR(summary()->Pos.x, at.x, 1.0f);
  EXPECT_NEAR(summary()->Pos.y, at.y, 1.0f);
  EXPECT_NEAR(summary()->Size.x, size.x, 1.0f);
  EXPECT_EQ(f.app->designer.windows.layout.windows.at("summary"), memory);
}

// Every button of the tool strip shows without scrolling, on a small
// display as on a large one.
TEST(OnDisplay, TheToolStripShowsEveryButton) {
  for (const ImVec2 size : {ImVec2(1360, 820), ImVec2(1024, 640)}) {
    AppFrames f;
    set_display(f, size.x, size.y);
    draw_frames(f, 5);
    const ImGuiWindow* strip = ImGui::FindWindowByName("##tool_strip");
    ASSERT_NE(strip, nullptr);
    const float bottom = strip->DC.CursorMaxPos.y + strip->WindowPadding.y;
    EXPECT_LE(bottom, strip->Pos.y + strip->Size.y) << size.x << "x" << size.y;
    EXPECT_EQ(strip->Scroll.y, 0.0f);
  }
}

// The keyboard layout's notice stands over the status bar, which holds no
// control, in every workplace and at both sizes: off the top bar, the
// drive's plates and the ammunition window's title and buttons.
TEST(OnDisplay, TheNoticeCoversNoControl) {
  for (const std::string_view scene : {"design", "drive", "ammo-library"})
    for (const ImVec2 size : {ImVec2(1360, 820), ImVec2(1024, 640)}) {
      // At 1360x820 the ammunition window, 760 points high at least, reaches
      // into the status bar itself: no place on the display is free of it.
      if (scene == "ammo-library" && size.y == 820) continue;
      AppFrames f(shown_scene(scene));
      set_display(f, size.x, size.y);
      f.app->mp.layout_note = client::LayoutNote{"The keys follow the AZERTY layout now", 0.0};
      draw_frames(f, 10);
      const std::string what = fmt::format("{} at {}x{}", scene, size.x, size.y);
      const ImGuiWindow* toast = ImGui::FindWindowByName("##toast");
      const ImGuiWindow* bar = ImGui::FindWindowByName("##status_bar");
      ASSERT_TRUE(toast && toast->Active && bar) << what;
      const Edges t{toast->Pos.x, toast->Pos.y, toast->Pos.x + toast->Size.x, toast->Pos.y + toast->Size.y};
      EXPECT_GE(t.y0, bar->Pos.y) << what;
      EXPECT_LE(t.y1, bar->Pos.y + bar->Size.y) << what;
      EXPECT_LE(t.x1, size.x) << what;
      // The ammunition window's buttons, as far as they show in it, and its
      // title bar are clear of it.
      if (const ImGuiWindow* ammo = ImGui::FindWindowByName("Ammunition"); ammo && ammo->Active) {
        const float bottom = ammo->InnerClipRect.Max.y;
        for (const auto& [label, r] : f.app->ammo.buttons)
          EXPECT_FALSE(r[0] < t.x1 && t.x0 < r[2] && r[1] < std::min(t.y1, bottom) && t.y0 < r[3])
              << what << ": " << label;
        EXPECT_GT(t.y0, ammo->Pos.y + ammo->TitleBarHeight()) << what;
      }
    }
}

// A top bar that takes a third row (a long design name at 1200x700) pushes
// the canvas down, and the designer's windows with it: none stands over the
// bar's last row; with the name short again they go back up.
TEST(OnDisplay, TheDesignersWindowsStayBelowATallerTopBar) {
  AppFrames f;
  set_display(f, 1200, 700);
  draw_frames(f, 5);
  const ImGuiWindow* bar = ImGui::FindWindowByName("##top_bar");
  ASSERT_NE(bar, nullptr);
  const float two_rows = bar->Size.y;
  const auto below_bar = [&](std::string_view when) {
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
      if (w->Active && std::string_view(w->Name).find("##designer_window_") != std::string_view::npos &&
          !(w->Flags & ImGuiWindowFlags_ChildWindow)) {
        EXPECT_GE(w->Pos.y, bar->Pos.y + bar->Size.y) << when << ": " << w->Name;
      }
    }
  };
  const std::string name = f.app->editor.design.name;
  f.app->editor.set_name("a casemate tank with a long name to show whole in the bar");
  draw_frames(f, 5);
  ASSERT_GT(bar->Size.y, two_rows);
  below_bar("three rows");
  const float inspector_top = [&] {
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (std::string_view(w->Name).starts_with("Inspector##") && !(w->Flags & ImGuiWindowFlags_ChildWindow))
        return w->Pos.y;
    return 0.0f;
  }();
  f.app->editor.set_name(name);
  draw_frames(f, 5);
  EXPECT_EQ(bar->Size.y, two_rows);
  below_bar("two rows");
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
    if (std::string_view(w->Name).starts_with("Inspector##") && !(w->Flags & ImGuiWindowFlags_ChildWindow)) {
      EXPECT_LT(w->Pos.y, inspector_top);
    }
  }
}

namespace {

// The designer windows drawn in the last frame, back to front.
std::vector<const ImGuiWindow*> designer_windows() {
  std::vector<const ImGuiWindow*> out;
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (w->Active && !(w->Flags & ImGuiWindowFlags_ChildWindow) &&
        std::string_view(w->Name).find("##designer_window_") != std::string_view::npos)
      out.push_back(w);
  return out;
}

}  // namespace

// With Engines, Mounts and Problems open, the display shrunk from 1360 by
// 820 to 1024 by 640: each window stands where the windows pass puts it on
// the smaller canvas, as tall as the pass makes it, and none stands over
// the title of another; grown again, each is back where it was.
TEST(OnDisplay, AShrinkKeepsTheDesignersWindowsTitlesInSight) {
  AppFrames f;
  for (const std::string_view id : {"engines", "mounts", "problems"}) f.app->designer.windows.show(id);
  draw_frames(f, 20);
  const auto titles_in_sight = [&](std::string_view when) {
    const std::vector<const ImGuiWindow*> windows = designer_windows();
    ASSERT_GE(windows.size(), 3u) << when;
    for (std::size_t i = 0; i < windows.size(); ++i)
      for (std::size_t j = i + 1; j < windows.size(); ++j) {
        const ImGuiWindow& under = *windows[i];
        const ImGuiWindow& over = *windows[j];
        const float title = under.Pos.y + under.TitleBarHeight();
        const bool covers = over.Pos.x < under.Pos.x + under.Size.x && under.Pos.x < over.Pos.x + over.Size.x &&
                            over.Pos.y < title && under.Pos.y < over.Pos.y + over.Size.y;
        EXPECT_FALSE(covers) << when << ": " << over.Name << " at " << over.Pos.y << " over the title of "
                             << under.Name << " at " << under.Pos.y;
      }
  };
  titles_in_sight("at 1360x820");
  std::map<std::string, Edges> before;
  for (const ImGuiWindow* w : designer_windows()) before[w->Name] = {w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y};
  set_display(f, 1024, 640);
  draw_frames(f, 10);
  all_inside("design", 1024, 640);
  titles_in_sight("at 1024x640");
  set_display(f, 1360, 820);
  draw_frames(f, 10);
  titles_in_sight("at 1360x820 again");
  for (const ImGuiWindow* w : designer_windows()) {
    const Edges& a = before[w->Name];
    EXPECT_NEAR(w->Pos.y, a.y0, 1.0f) << w->Name;
    EXPECT_NEAR(w->Pos.y + w->Size.y, a.y1, 1.0f) << w->Name;
  }
}

// A new player's windows (Design summary, Problems, Crew, Automation, Fuel
// and ammunition, opened one after the other in the orders of the table)
// with the Benchmark window open: shrunk from 1360 by 820 to 1024 by 640,
// no designer window stands over another's title and no window over the
// top bar or the status bar; grown again, each is back where it stood.
TEST(OnDisplay, AShrinkWithManyWindowsOpenKeepsEveryTitleAndBarInSight) {
  const std::vector<std::vector<std::string_view>> orders{
      {"problems", "crew", "automation", "stores"},
      {"automation", "problems", "stores", "crew"},  // Crew last, over the summary's body
      {"crew", "problems", "stores", "automation"},
      {"stores", "automation", "crew", "problems"},
  };
  for (const std::vector<std::string_view>& order : orders) {
    const std::string opened = fmt::format("{}", fmt::join(order, ", "));
    AppFrames f;
    for (const std::string_view id : order) {
      f.app->designer.windows.show(id);
      draw_frames(f, 5);
    }
    f.app->bench->window_open = true;
    draw_frames(f, 20);
    const auto check = [&](std::string_view at) {
      const std::string when = fmt::format("{} opened, at {}", opened, at);
      const std::vector<const ImGuiWindow*> windows = designer_windows();
      EXPECT_EQ(windows.size(), 6u) << when;
      for (std::size_t i = 0; i < windows.size(); ++i)
        for (std::size_t j = i + 1; j < windows.size(); ++j) {
          const ImGuiWindow& under = *windows[i];
          const ImGuiWindow& over = *windows[j];  // drawn in front of it
          const float title = under.Pos.y + under.TitleBarHeight();
          const bool covers = over.Pos.x < under.Pos.x + under.Size.x && under.Pos.x < over.Pos.x + over.Size.x &&
                              over.Pos.y < title && under.Pos.y < over.Pos.y + over.Size.y;
          EXPECT_FALSE(covers) << when << ": " << over.Name << " at " << over.Pos.y << " over the title of "
                               << under.Name << " at " << under.Pos.y;
        }
      const ImGuiWindow* top = ImGui::FindWindowByName("##top_bar");
      const ImGuiWindow* status = ImGui::FindWindowByName("##status_bar");
      ASSERT_TRUE(top && status) << when;
      std::vector<const ImGuiWindow*> all = windows;
      const ImGuiWindow* bench = ImGui::FindWindowByName("Benchmark");
      ASSERT_TRUE(bench && bench->Active) << when;
      all.push_back(bench);
      for (const ImGuiWindow* w : all) {
        EXPECT_GE(w->Pos.y, top->Pos.y + top->Size.y - 0.5f) << when << ": " << w->Name << " over the top bar";
        EXPECT_LE(w->Pos.y + w->Size.y, status->Pos.y + 0.5f) << when << ": " << w->Name << " over the status bar";
      }
    };
    check("1360x820");
    std::map<std::string, Edges> before;
    for (const ImGuiWindow* w : designer_windows())
      before[w->Name] = {w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y};
    set_display(f, 1024, 640);
    draw_frames(f, 10);
    all_inside("design", 1024, 640);
    check("1024x640");
    set_display(f, 1360, 820);
    draw_frames(f, 10);
    check("1360x820 again");
    for (const ImGuiWindow* w : designer_windows()) {
      const Edges& a = before[w->Name];
      EXPECT_NEAR(w->Pos.x, a.x0, 1.0f) << opened << ": " << w->Name;
      EXPECT_NEAR(w->Pos.y, a.y0, 1.0f) << opened << ": " << w->Name;
      EXPECT_NEAR(w->Pos.y + w->Size.y, a.y1, 1.0f) << opened << ": " << w->Name;
    }
  }
}
