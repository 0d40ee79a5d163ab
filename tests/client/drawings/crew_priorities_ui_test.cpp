#include "client/drawings/crew_priorities_ui.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>
#include <vector>

#include "client/platform/keys.hpp"
#include "client/platform/shell.hpp"
#include "tests/client/drawings/drawings_fixtures.hpp"

namespace client::crew_priorities_ui_test {
namespace {

using namespace client::crew_priorities_ui;
using namespace client::drawings_test;

std::vector<std::string_view> labels(const std::vector<Row>& rows) {
  std::vector<std::string_view> out;
  for (const Row& r : rows) out.push_back(r.label);
  return out;
}

TEST(CrewPriorities, RowsFollowTheOrderAndMarkWhatCannotHelp) {
  const sim::CrewPriorities order;
  const std::vector<Row> none = rows(order, nullptr);
  EXPECT_EQ(labels(none), (std::vector<std::string_view>{"Driving", "Gunner", "Reloading", "Fighting fires",
                                                         "Fixing components", "Healing crewmates", "Mending holes"}));
  for (const Row& r : none) EXPECT_FALSE(r.demotion || r.note);

  // A gun with no target while the player aims: on two mounts each reason
  // names its mount, joined by "; "; on one mount the reason stands alone.
  sim::Unit two = unit_of(twin_gun_carrier());
  two.controls.aim = sim::Vec2{50.0, 0.0};
  two.gun_idle.resize(2);
  two.gun_idle[1].away = sim::priorities::Idle::NoTarget;
  EXPECT_EQ(rows(order, &two)[1].demotion, "mount 2: no target in arc");
  two.gun_idle[0].away = sim::priorities::Idle::NoAmmunition;
  EXPECT_EQ(rows(order, &two)[1].demotion, "mount 1: no ammunition left; mount 2: no target in arc");
  EXPECT_TRUE(any_demoted(&two));
  sim::Unit one = unit_of(light_tank());
  one.controls.aim = sim::Vec2{50.0, 0.0};
  one.gun_idle.resize(1);
  one.gun_idle[0].away = sim::priorities::Idle::NoTarget;
  EXPECT_EQ(rows(order, &one)[1].demotion, "no target in arc");
  // The button's "!" is for what the player may act on: not for a gun
  // resting for want of a target, as after every spawn; the window still
  // marks the job.
  EXPECT_FALSE(any_demoted(&one));
  one.gun_idle[0].away = sim::priorities::Idle::NoAmmunition;
  EXPECT_TRUE(any_demoted(&one));
  EXPECT_FALSE(any_demoted(nullptr));
}

TEST(CrewPriorities, UpAndDownSwapExactlyTwoJobs) {
  using Job = sim::priorities::Job;
  sim::CrewPriorities order;
  EXPECT_FALSE(move_up(order, 0));
  EXPECT_FALSE(move_down(order, 6));
  EXPECT_TRUE(order.is_default());
  EXPECT_TRUE(move_down(order, 0));
  EXPECT_EQ(order.jobs, (std::array<Job, 7>{Job::Gun, Job::Drive, Job::Reload, Job::FightFire, Job::Repair, Job::Heal,
                                            Job::Mend}));
  EXPECT_TRUE(move_up(order, 3));
  EXPECT_EQ(order.jobs[2], Job::FightFire);
  EXPECT_EQ(order.jobs[3], Job::Reload);
  EXPECT_TRUE(sim::CrewPriorities::from_list(order.jobs).has_value());  // still every job once
}

// The frame in a headless toolkit, with the view's lower left at (0, 600).
struct Window {
  HeadlessShell shell{800, 600};
  double time = 0.0;
  Outcome last;

  Outcome pass(const sim::Unit* unit, sim::CrewPriorities& order, bool typing, std::vector<InputEvent> events = {}) {
    shell.pass(time, 1.0f / 60, events, [&](Shell& s) {
      keys::read_frame(s.input().events());
      last = frame(*ImGui::GetCurrentContext(), 0.0f, 600.0f, unit, order, typing);
    });
    time += 1.0 / 60;
    return last;
  }
};

KeyEvent j(bool down) { return KeyEvent{Key::J, Key::J, down, false, {}}; }

TEST(CrewPriorities, TheKeyOpensTheWindowUnlessTheKeyboardIsTyping) {
  Window w;
  sim::CrewPriorities order;
  ImGui::SetCurrentContext(w.shell.context());
  EXPECT_EQ(w.pass(nullptr, order, false), Outcome{});  // no unit: nothing to send
  EXPECT_FALSE(is_open());
  w.pass(nullptr, order, true, {j(true)});
  w.pass(nullptr, order, true, {j(false)});
  EXPECT_FALSE(is_open());
  w.pass(nullptr, order, false, {j(true)});
  w.pass(nullptr, order, false, {j(false)});
  EXPECT_TRUE(is_open());
  EXPECT_NE(ImGui::FindWindowByName("Crew priorities###crew-priorities-window"), nullptr);
  set_open(false);
  EXPECT_FALSE(is_open());
}

TEST(CrewPriorities, ResetRestoresTheDefaultAndTheUnitIsToldUntilItHasIt) {
  Window w;
  ImGui::SetCurrentContext(w.shell.context());
  sim::Unit unit = unit_of(light_tank());
  sim::CrewPriorities order;
  move_down(order, 0);
  unit.crew_priorities = order;
  set_open(true);
  EXPECT_EQ(w.pass(&unit, order, false), Outcome{});  // the unit has the player's order
  // Until the window's size is known it stands lower, over the button.
  w.pass(&unit, order, false);
  w.pass(&unit, order, false);
  // Click down the left edge of the window until Reset is hit, as a player
  // would look for it: the row numbers there do nothing.
  const ImGuiWindow* window = ImGui::FindWindowByName("Crew priorities###crew-priorities-window");
  ASSERT_NE(window, nullptr);
  const float x = window->Pos.x + 20.0f;
  bool changed = false;
  for (float y = window->Pos.y + window->Size.y - 4.0f; y > window->Pos.y && !changed; y -= 3.0f) {
    w.pass(&unit, order, false, {PointerMove{x, y}, ButtonEvent{Button::Primary, true, {}}});
    w.pass(&unit, order, false, {ButtonEvent{Button::Primary, false, {}}});
    changed = w.pass(&unit, order, false).changed;  // the press waited a frame for the move
  }
  ASSERT_TRUE(changed);
  EXPECT_TRUE(order.is_default());
  EXPECT_EQ(w.last.send, sim::CrewPriorities{});
  // The next frames keep asking until the unit has taken it.
  EXPECT_EQ(w.pass(&unit, order, false), (Outcome{false, sim::CrewPriorities{}}));
  unit.crew_priorities = order;
  EXPECT_EQ(w.pass(&unit, order, false), Outcome{});
}

// The button stands at (x + 12, y - 58) whatever window padding the caller's
// style holds (the match view's is 8 points): the map scale's label, whose
// top is 35 points above the view's bottom, stays clear of it.
TEST(CrewPriorities, TheButtonKeepsOffTheScaleLabelUnderAnyPadding) {
  HeadlessShell shell{800, 600};
  ImGui::SetCurrentContext(shell.context());
  set_open(false);
  sim::CrewPriorities order;
  double time = 0.0;
  const auto pass = [&](std::vector<InputEvent> events) {
    shell.pass(time, 1.0f / 60, events, [&](Shell& s) {
      keys::read_frame(s.input().events());
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8.0f, 8.0f));
      (void)frame(*ImGui::GetCurrentContext(), 0.0f, 600.0f, nullptr, order, false);
      ImGui::PopStyleVar();
    });
    time += 1.0 / 60;
  };
  const auto click = [&](float x, float y) {
    pass({PointerMove{x, y}, ButtonEvent{Button::Primary, true, {}}});
    pass({ButtonEvent{Button::Primary, false, {}}});
    pass({});  // the press waited a frame for the move
  };
  pass({});
  pass({});
  click(40.0f, 600.0f - 35.0f);  // the scale label's top, under the button's middle
  EXPECT_FALSE(is_open());
  click(20.0f, 600.0f - 50.0f);  // on the button
  EXPECT_TRUE(is_open());
  set_open(false);
}

}  // namespace
}  // namespace client::crew_priorities_ui_test
