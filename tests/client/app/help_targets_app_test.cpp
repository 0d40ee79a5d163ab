// The Help window against what each step of the tour names, step by step
// as a new player meets them at 1024 by 640 and 1360 by 820: on the screen
// the step is done on, the window (whole or folded) covers none of it; and
// Next pressed where it stands moves the window only where the next step
// names something under it, so the button stays under the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>

#include "client/drive/drive_state.hpp"
#include "client/hud/hud_frame.hpp"
#include "client/multiplayer/battle_chooser.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/platform/spots.hpp"
#include "client/replays/replays_ui.hpp"
#include "net/client/client.hpp"
#include "net/server/host.hpp"
#include "sim/design/samples.hpp"
#include "sim/world/world.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "tests/wait_until.hpp"

using namespace client;
using namespace client::app;

namespace {

// What a step names, as the player reads its text and hint: "design" (the
// design on the canvas, on the range with the gun), "vehicle" (the player's
// own in a battle), "vehicles" (the others on the map), "page" (every text
// the screen's pages draw), a window by its name ("##range_side"), a
// designer window by its id ("designer:summary"), a plate of the heads-up
// display by its name ("plate:guns", or "plates" for all), an item of the
// ammunition window ("ammo:header", "ammo:name", "ammo:drawing",
// "ammo:tree" for its rows), or a control by its label.
struct Named {
  std::string_view step;
  std::vector<std::string_view> targets;
};

const std::vector<Named>& named() {
  static const std::vector<Named> rows{
      {"welcome", {"design"}},
      {"samples", {"Samples", "design"}},
      {"navigate", {"design"}},
      {"to_range", {"Firing range", "design"}},
      {"place_gun", {"design", "##range_side"}},
      {"fire", {"##range_side", "##range_timeline", "design", "##last_shot"}},
      {"read_shot", {"##last_shot", "##range_side", "##range_timeline", "design"}},
      {"other_shell", {"##range_side", "Shell list", "design", "##last_shot"}},
      {"ammo_editor", {"##range_side", "Edit ammunition..."}},
      {"ammo_editor/open", {"ammo:header", "ammo:tree", "ammo:drawing"}},
      {"ammo_editor/fields", {"ammo:header", "ammo:tree", "ammo:drawing", "ammo:name"}},
      {"to_design", {"Design", "New"}},
      {"draw", {"##tool_strip", "design", "designer:sketch", "##status_bar"}},
      {"paint", {"##tool_strip", "Paint", "designer:materials", "design", "designer:summary", "##status_bar"}},
      {"move_undo", {"##tool_strip", "Select", "design", "designer:inspector"}},
      {"engine", {"Windows", "designer:engines", "design"}},
      {"tracks", {"##tool_strip", "Track", "design"}},
      {"gun", {"designer:mounts", "design"}},
      {"traverse", {"##tool_strip", "Test traverse", "design", "designer:mounts"}},
      {"problems", {"designer:problems", "Problems summary", "design"}},
      {"stores", {"designer:stores", "design"}},
      {"cost", {"Cost summary", "designer:cost", "design"}},
      {"crew", {"designer:crew", "design"}},
      {"automation", {"designer:automation", "design"}},
      {"doors", {"##tool_strip", "Door", "design", "designer:sketch"}},
      {"wheels", {"##tool_strip", "Wheel", "design", "designer:engines"}},
      {"medbay", {"##tool_strip", "Med bay", "design", "designer:stores"}},
      {"to_drive", {"Drive", "designer:problems"}},
      {"move", {"vehicle", "plate:scale"}},
      {"shoot", {"vehicle", "vehicles"}},
      {"switch", {"vehicle", "plate:guns"}},
      {"hud", {"vehicle", "plates"}},
      {"skirmish", {"vehicle", "##drive_side"}},
      {"connect", {"page"}},
      {"pick_design", {"page"}},
      {"ready", {"page"}},
      {"match_keys", {"vehicle", "plate:legend"}},
      {"finish", {"vehicle"}},
  };
  return rows;
}

const std::vector<std::string_view>& targets_of(std::string_view step) {
  const auto row = std::ranges::find(named(), step, &Named::step);
  EXPECT_NE(row, named().end()) << step;
  static const std::vector<std::string_view> none;
  return row == named().end() ? none : row->targets;
}

using Box = std::array<float, 4>;

Box window_rect(const ImGuiWindow& w) { return {w.Pos.x, w.Pos.y, w.Pos.x + w.Size.x, w.Pos.y + w.Size.y}; }

// A unit's outline on the screen, as the view draws it.
Box unit_rect(const sim::Unit& u, sim::Vec2 pan, double zoom) {
  Box b{1e9f, 1e9f, -1e9f, -1e9f};
  for (const sim::Vec2 corner : u.vehicle.outline) {
    const sim::Vec2 at = u.pose.to_world(corner);
    const auto x = static_cast<float>(pan.x + at.x * zoom), y = static_cast<float>(pan.y - at.y * zoom);
    b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
  }
  return b;
}

// Where a target stands on the screen this frame, box by box: none when it
// is not there.
std::vector<Box> boxes_of(const TavroselApp& a, std::string_view target) {
  std::vector<Box> out;
  const ImGuiWindow* help = ImGui::FindWindowByName("Help");
  if (target == "design") {
    const auto bounds = a.editor.bounds();
    if (!bounds) return out;
    const auto at = [&](sim::Vec2 w) { return sim::Vec2{a.view.ox + w.x * a.view.ppm, a.view.oy - w.y * a.view.ppm}; };
    std::vector<sim::Vec2> points{at(bounds->first), at(bounds->second)};
    if (a.mode == Mode::Range) points.push_back(at(a.range.gun_at));
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const sim::Vec2 p : points)
      b = {std::min(b[0], float(p.x)), std::min(b[1], float(p.y)), std::max(b[2], float(p.x)), std::max(b[3], float(p.y))};
    out.push_back(b);
  } else if (target == "vehicle" || target == "vehicles") {
    const bool match = a.multiplayer_shown();
    const sim::World* world = match ? (a.mp.view ? &*a.mp.view->world : nullptr) : a.drive ? &*a.drive->world : nullptr;
    if (!world) return out;
    const std::size_t mine = match ? a.mp.client->my_unit().value_or(world->units.size()) : a.drive->shown_unit();
    const sim::Vec2 pan = match ? sim::Vec2{a.mp.pan.x, a.mp.pan.y} : sim::Vec2{a.view.ox, a.view.oy};
    const double zoom = match ? a.mp.zoom : a.view.ppm;
    for (std::size_t i = 0; i < world->units.size(); ++i)
      if ((i == mine) == (target == "vehicle")) out.push_back(unit_rect(world->units[i], pan, zoom));
  } else if (target == "page") {
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; data && i < data->CmdListsCount; ++i) {
      bool own = false;
      for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (w->DrawList == data->CmdLists[i] && w->RootWindow == help) own = true;
      if (own) continue;
      for (const drawn_text::Run& run : drawn_text::runs(*data->CmdLists[i])) out.push_back({run.x0, run.y0, run.x1, run.y1});
    }
  } else if (target.starts_with("plate")) {
    const std::string_view name = target == "plates" ? "" : target.substr(6);
    for (const hud_layout::Placed& p : hud::LAID_OUT)
      if (name.empty() || p.name == name) out.push_back({p.rect.left, p.rect.top, p.rect.right, p.rect.bottom});
  } else if (target.starts_with("ammo:")) {
    if (!a.ammo.open) return out;
    const std::string_view item = target.substr(5);
    if (item == "header") out.push_back(a.ammo.header);
    if (item == "drawing" && a.ammo.drawing[2] > a.ammo.drawing[0]) out.push_back(a.ammo.drawing);
    for (const auto& [label, r] : a.ammo.buttons)
      if (label == item || (item == "tree" && label.starts_with("tree:"))) out.push_back(r);
  } else if (target.starts_with("designer:")) {
    const std::string tag = fmt::format("##designer_window_{}_", target.substr(9));
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (w->Active && !(w->Flags & ImGuiWindowFlags_ChildWindow) && std::string_view(w->Name).find(tag) != std::string_view::npos)
        out.push_back(window_rect(*w));
  } else if (target.starts_with("##")) {
    const ImGuiWindow* w = ImGui::FindWindowByName(std::string(target).c_str());
    if (w && w->Active) out.push_back(window_rect(*w));
  } else if (const auto spot = spots::find(target)) {
    out.push_back({spot->min.x, spot->min.y, spot->max.x, spot->max.y});
  }
  return out;
}

bool overlaps(const Box& a, const Box& b) { return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3]; }

// Every target of the step (or of the state named) on the screen and clear
// of the Help window, whichever form it stands in.
void expect_clear(const app_test::AppFrames& f, std::string_view row, std::string_view where, bool all_shown = true) {
  const ImGuiWindow* help = ImGui::FindWindowByName("Help");
  ASSERT_TRUE(help && help->Active) << row << " " << where;
  const Box h = window_rect(*help);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  EXPECT_TRUE(h[0] >= -0.5f && h[1] >= -0.5f && h[2] <= display.x + 0.5f && h[3] <= display.y + 0.5f)
      << "the Help window runs off the screen on " << row << " " << where;
  for (const std::string_view target : targets_of(row)) {
    const std::vector<Box> boxes = boxes_of(*f.app, target);
    if (all_shown) {
      EXPECT_FALSE(boxes.empty()) << target << " is not on the screen on " << row << " " << where;
    }
    for (const Box& b : boxes)
      EXPECT_FALSE(overlaps(h, b)) << "the Help window (" << (f.app->tutorial.folded ? "folded" : "whole") << ", at "
                                   << h[0] << "," << h[1] << "-" << h[2] << "," << h[3] << ") covers " << target << " at "
                                   << b[0] << "," << b[1] << "-" << b[2] << "," << b[3] << " on " << row << " " << where;
  }
}

struct Tour : app_test::AppFrames {
  explicit Tour(ImVec2 size) : AppFrames({}, true) {
    spots::record(true);
    ImGui::GetIO().DisplaySize = size;
    where = fmt::format("at {}x{}", size.x, size.y);
    app->replace_design(sim::samples::casemate_tank());
    settle();
  }
  ~Tour() { spots::record(false); }
  std::string where;
  void settle(int n = 6) {
    for (int i = 0; i < n; ++i) frame();
  }
  // The step staged, the screen settled, its targets clear.
  void at(std::string_view step, std::string_view row = {}) {
    if (app->tutorial.progress.current != step) app->tutorial.stage(step, tutorial::Page::Tutorial);
    settle();
    expect_clear(*this, row.empty() ? step : row, where);
  }
};

const std::array<ImVec2, 2> sizes{ImVec2(1024, 640), ImVec2(1360, 820)};

}  // namespace

// The steps done in the designer, each with the window it names open as
// the step has the player open it (the Windows menu's tick, the tool that
// opens it).
TEST(HelpTargets, InTheDesignerEveryStepsTargetsAreClear) {
  for (const ImVec2 size : sizes) {
    Tour f(size);
    for (const char* step : {"welcome", "samples", "navigate", "to_range"}) f.at(step);
    f.app->tutorial.stage("draw", tutorial::Page::Tutorial);
    f.app->designer.windows.show("sketch");
    f.at("draw");
    f.app->tutorial.stage("paint", tutorial::Page::Tutorial);
    f.click("Paint");
    f.at("paint");
    f.click("Select");
    f.at("move_undo");
    const struct {
      const char* step;
      const char* window;
    } steps[] = {{"engine", "engines"}, {"tracks", nullptr},    {"gun", "mounts"},           {"traverse", nullptr},
                 {"problems", nullptr}, {"stores", "stores"},   {"cost", "cost"},            {"crew", "crew"},
                 {"automation", "automation"}, {"doors", "sketch"}, {"wheels", "engines"}, {"medbay", "stores"},
                 {"to_drive", nullptr}};
    for (const auto& s : steps) {
      f.app->tutorial.stage(s.step, tutorial::Page::Tutorial);
      if (s.window) f.app->designer.windows.show(s.window);
      f.at(s.step);
    }
  }
}

// The firing range's steps, after a shot where the step reads one, and the
// ammunition window opened as the step asks, on its Drawing and its Fields
// tab.
TEST(HelpTargets, OnTheRangeEveryStepsTargetsAreClear) {
  for (const ImVec2 size : sizes) {
    Tour f(size);
    f.app->tutorial.stage("place_gun", tutorial::Page::Tutorial);
    f.click("Firing range");
    f.at("place_gun");
    f.at("fire");
    f.run("0 key Space\n1 mods\n");
    f.at("fire", "fire");
    f.at("read_shot");
    f.at("other_shell");
    f.at("ammo_editor");
    f.click("Edit ammunition...");
    f.at("ammo_editor", "ammo_editor/open");
    const auto tab = std::ranges::find(f.app->ammo.buttons, std::string("tab:Fields"),
                                       [](const auto& b) { return b.first; });
    ASSERT_NE(tab, f.app->ammo.buttons.end());
    const auto [x0, y0, x1, y1] = tab->second;
    f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", (x0 + x1) / 2, (y0 + y1) / 2));
    f.at("ammo_editor", "ammo_editor/fields");
    f.click("Edit ammunition...");
    f.at("to_design");
  }
}

// The test drive's steps, and the skirmish's: the player's own vehicle,
// the plates the steps name, the other vehicles and the drive's panel.
TEST(HelpTargets, InABattleEveryStepsTargetsAreClear) {
  for (const ImVec2 size : sizes) {
    Tour f(size);
    f.app->enter_drive();
    ASSERT_TRUE(f.app->drive);
    for (const char* step : {"move", "shoot", "switch", "hud", "skirmish"}) f.at(step);
    TavroselApp& a = *f.app;
    a.mp.remembered.skirmish.map = "Crossroads";
    a.status = battle_chooser::start(a.mp, a.editor.design.to_json());
    ASSERT_EQ(a.status, "Skirmish started");
    ASSERT_TRUE(waiting::wait_until([&] {
      f.frame();
      return a.mp.view && a.mp.client && a.mp.client->my_unit();
    }, std::chrono::seconds(20)));
    for (const char* step : {"match_keys", "finish"}) f.at(step);
    a.mp.leave();
  }
}

// The Multiplayer screen's steps on its connect form and in a lobby of a
// server hosted here (on the loopback address only).
TEST(HelpTargets, OnTheMultiplayerScreenEveryStepsTargetsAreClear) {
  for (const ImVec2 size : sizes) {
    Tour f(size);
    f.app->tutorial.stage("connect", tutorial::Page::Tutorial);
    f.click("Multiplayer");
    ASSERT_TRUE(f.app->multiplayer_shown());
    f.at("connect");
    net::ServerConfig config = host_config("Robin", "", f.app->mp.replays_dir(), 0);
    config.bind = "127.0.0.1:0";
    config.record_dir.reset();
    auto server = net::spawn_local(std::move(config));
    ASSERT_TRUE(server) << server.error();
    f.app->mp.remembered.address = fmt::format("127.0.0.1:{}", server->addr.port());
    f.app->mp.remembered.name = "Robin";
    f.app->mp.server = std::move(*server);
    f.click("Connect");
    ASSERT_TRUE(waiting::wait_until([&] {
      f.frame();
      return f.app->mp.client && std::holds_alternative<ServerVerdict::Accepted>(f.app->mp.verdict.value);
    }, std::chrono::seconds(20))) << f.app->mp.error.value_or("no error");
    f.at("pick_design");
    f.at("ready");
    f.app->mp.leave();
  }
}

// Next pressed where it stands, over the steps of the first two chapters
// and on into the designer's: the window keeps its place, and the button
// stays under the pointer, but where the step it comes to names something
// under it; then it moves off that.
TEST(HelpTargets, NextLeavesTheWindowInPlaceWhereItCoversNothingTheStepNames) {
  for (const ImVec2 size : sizes) {
    Tour f(size);
    std::size_t moves = 0, stays = 0;
    for (std::size_t step = 0; f.app->tutorial.progress.current != "to_drive"; ++step) {
      ASSERT_LT(step, 40u);
      const ImGuiWindow* help = ImGui::FindWindowByName("Help");
      const auto next = spots::find("Next");
      ASSERT_TRUE(help && next) << f.app->tutorial.progress.current;
      const Box before = window_rect(*help);
      f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", next->centre().x, next->centre().y));
      const std::string id = f.app->tutorial.progress.current;
      // The screens the steps send the player to, as the player goes there.
      if (id == "place_gun") f.click("Firing range");
      if (id == "draw") f.click("Design");
      f.settle();
      const Box after = window_rect(*help);
      if (after[0] == before[0] && after[1] == before[1]) {
        ++stays;
        const auto now = spots::find("Next");
        ASSERT_TRUE(now) << id;
        EXPECT_TRUE(now->min.x == next->min.x && now->min.y == next->min.y)
            << "the Next button moved from " << next->min.x << "," << next->min.y << " to " << now->min.x << ","
            << now->min.y << " under a window that stayed, on " << id << " " << f.where;
        continue;
      }
      ++moves;
      // It moved: at its place before, as large as the step makes it, it
      // covered something the step names.
      const Box there{before[0], before[1], before[0] + after[2] - after[0], before[1] + after[3] - after[1]};
      bool covered = false;
      for (const std::string_view target : targets_of(id))
        for (const Box& b : boxes_of(*f.app, target)) covered = covered || overlaps(there, b) || overlaps(before, b);
      EXPECT_TRUE(covered) << "the Help window moved from " << before[0] << "," << before[1] << " to " << after[0]
                           << "," << after[1] << " on " << id << " " << f.where
                           << ", though it covered nothing the step names";
      expect_clear(f, id, f.where, false);
    }
    EXPECT_GT(stays, 2 * moves) << f.where;
  }
}
