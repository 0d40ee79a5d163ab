#pragma once
// An application object in a folder of its own, drawn frame by frame by a
// headless shell with the events each frame is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/scenes/staging.hpp"
#include "client/platform/shell.hpp"
#include "client/platform/spots.hpp"
#include "client/workplace/script.hpp"
#include "tests/wait_until.hpp"

namespace app_test {

struct Folder {
  std::filesystem::path path;
  bool owned = true;  // made here and removed at the end
  explicit Folder(std::string_view tag)
      : path(std::filesystem::temp_directory_path() /
             ("tavrosel-" + std::string(tag) + "-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  // The folder of another, which stays that one's.
  struct Share {};
  Folder(const Folder& of, Share) : path(of.path), owned(false) {}
  ~Folder() {
    if (owned) std::filesystem::remove_all(path);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
};

inline client::KeyEvent press(client::Key key, client::Modifiers mods = {}, std::optional<client::Key> physical = {}) {
  client::KeyEvent e;
  e.key = key;
  e.physical = physical.value_or(key);
  e.down = true;
  e.mods = mods;
  return e;
}
inline client::KeyEvent release(client::Key key, client::Modifiers mods = {},
                                std::optional<client::Key> physical = {}) {
  client::KeyEvent e = press(key, mods, physical);
  e.down = false;
  return e;
}

// The prepared scene of that name to start the app in (a failure if the
// name is none).
inline client::app::Screenshot shown_scene(std::string_view name) {
  client::app::Screenshot shot;
  shot.scene = client::scenes::Scene::parse(name);
  EXPECT_TRUE(shot.scene) << name;
  return shot;
}

struct AppFrames {
  Folder folder{"app"};
  client::HeadlessShell shell{1360, 820};
  std::optional<client::app::TavroselApp> app;
  double time = 0;
  static constexpr float step = 1.0f / 60.0f;

  // Unless `new_player`, the player closed the tutorial on an earlier run:
  // its window stays shut and nothing of it is written.
  explicit AppFrames(std::optional<client::app::Screenshot> shot = {}, bool new_player = false) { start(std::move(shot), new_player); }
  // The same on a display of another size, in points.
  struct Size {
    float width = 1360, height = 820;
  };
  explicit AppFrames(Size size) : shell{size.width, size.height} { start(std::nullopt, false); }
  // A game in the folder of a game before it (which has ended, or runs on
  // beside it): a restart of the application, with the player's files.
  explicit AppFrames(const Folder& shared, bool new_player = false) : folder(shared, Folder::Share{}) {
    start(std::nullopt, new_player);
  }
  void start(std::optional<client::app::Screenshot> shot, bool new_player) {
    ImGui::SetCurrentContext(shell.context());
    app.emplace(std::move(shot), folder.path, client::scenes::stage);
    // The design's compile, the Problems window's offers, the clear path
    // plan and the design's layouts on the frame that asks, as in a picture
    // run; a test of their threads turns them on.
    app->compiles.synchronous = true;
    app->designer.fix_search.synchronous = true;
    app->designer.plan_search.synchronous = true;
    app->designer.layouts.synchronous = true;
    if (!new_player) {
      client::tutorial::Tutorial& t = app->tutorial;
      t.open = t.save_pending = false;
      t.progress.introduced = t.progress.dismissed = true;
    }
  }
  // One frame after the events, in order.
  void frame(const std::vector<client::InputEvent>& events = {}) {
    shell.pass(time, step, events, [&](client::Shell& s) { app->ui(s); });
    time += step;
  }
  // A key pressed and let go within one frame, with the modifiers held.
  void tap(client::Key key, client::Modifiers mods = {}, std::optional<client::Key> physical = {}) {
    frame({client::ModifiersEvent{mods}, press(key, mods, physical), release(key, mods, physical),
           client::ModifiersEvent{mods}});
    frame({client::ModifiersEvent{{}}});
  }
  // A click on the control noted under that label in a frame drawn first
  // (the frames must note their controls: `spots::record(true)`).
  void click(std::string_view label) {
    frame();
    const auto spot = client::spots::find(label);
    ASSERT_TRUE(spot) << "no control " << label;
    const ImVec2 p = spot->centre();
    run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", p.x, p.y));
  }
  // Each pass of an event script as one frame, and the frames that take
  // what waits of it; world points go through the view the frame before
  // left.
  void run(std::string_view text) {
    namespace workplace = client::workplace;
    const auto script = workplace::parse_script(text);
    ASSERT_TRUE(script.has_value()) << script.error();
    for (const auto& pass : script->passes) {
      std::vector<client::InputEvent> events;
      for (const workplace::ScriptEvent& e : pass) {
        if (const auto* t = std::get_if<workplace::ToolChoice>(&e)) {
          app->pick_tool(t->tool);
        } else if (const auto* p = std::get_if<workplace::PlaceRequest>(&e)) {
          using W = workplace::PlaceRequest::What;
          if (p->what == W::Engine) app->tools.placing_engine = true;
          else if (p->what == W::Mount) app->tools.placing_mount = true;
          else app->tools.placing_store = static_cast<client::StoreKind>(static_cast<std::uint8_t>(p->what));
        } else if (const auto in = workplace::as_input(e, app->view)) {
          events.push_back(*in);
        }
      }
      frame(events);
      // A pass's events that would merge with one handed in its frame wait
      // in the input queue; the window draws the frames that take them at
      // once, before the next input.
      while (shell.input().backlog()) frame();
    }
  }
};

// Frames of two games, one after the other, until the condition holds (at
// most 20 s of wall time); whether it did.
template <class F>
bool until(AppFrames& a, AppFrames& b, F done) {
  return waiting::wait_until([&] {
    if (done()) return true;
    a.frame();
    b.frame();
    return static_cast<bool>(done());
  }, std::chrono::seconds(20));
}

// The body of the designer window `id`: the last listed where several
// layout generations made one; none when it has none.
inline ImGuiWindow* designer_body(std::string_view id) {
  const std::string name = fmt::format("designer_window_{}_", id);
  ImGuiWindow* body = nullptr;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (std::string_view(w->Name).find(name) != std::string_view::npos &&
        std::string_view(w->Name).find("/##body") != std::string_view::npos)
      body = w;
  return body;
}

// Moves the pointer down the body of a designer window until the item is
// hovered, then clicks it; whether it was found.
inline bool click_in_window(app_test::AppFrames& f, std::string_view id, const char* label) {
  ImGuiWindow* body = designer_body(id);
  if (!body) return false;
  const ImGuiID item = body->GetID(label);
  for (float y = body->Pos.y + 2.0f; y < body->Pos.y + body->Size.y; y += 3.0f) {
    f.frame({client::PointerMove{body->Pos.x + 12.0f, y}});
    if (ImGui::GetCurrentContext()->HoveredId == item) {
      f.frame({client::ButtonEvent{client::Button::Primary, true, {}}});
      f.frame({client::ButtonEvent{client::Button::Primary, false, {}}});
      return true;
    }
  }
  return false;
}

// Clicks the ammunition window's item of that label, as drawn on the last
// frame (the window notes its items itself).
inline void click_ammo_item(AppFrames& f, std::string_view label) {
  const auto& items = f.app->ammo.buttons;
  const auto item = std::ranges::find_if(items, [&](const auto& b) { return b.first == label; });
  ASSERT_NE(item, items.end()) << label;
  const auto [x0, y0, x1, y1] = item->second;
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n", (x0 + x1) / 2, (y0 + y1) / 2));
  f.frame();
}

}  // namespace app_test
