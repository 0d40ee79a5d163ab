// The problems that have no fix of their own, as the Problems window and the
// Engines and running gear window show them: each row says what the player
// can do, and a problem with a Fix button keeps the button instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/windows/problems.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/intake/design_fixes.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"

using namespace client;

namespace problem_advice_test {

// What the designer window `id` drew, its wrapped lines joined by spaces.
std::string window_text(std::string_view id) {
  std::string out;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (std::string_view(w->Name).find(fmt::format("designer_window_{}_", id)) != std::string_view::npos &&
        w->WasActive)
      for (const drawn_text::Run& r : drawn_text::runs(*w->DrawList)) out += r.text + " ";
  return out;
}

const sim::Issue* issue_of_kind(const sim::Vehicle& v, std::uint8_t kind) {
  const auto it = std::ranges::find_if(v.issues, [&](const sim::Issue& i) { return i.kind == kind; });
  return it == v.issues.end() ? nullptr : &*it;
}

// The start of the advice's words, as a wrapped window shows its first line.
std::string opening(std::string_view advice) { return std::string(advice.substr(0, 30)); }

TEST(ProblemAdvice, RowsWithoutAFixSayWhatToDo) {
  struct Case {
    const char* what;
    Sample sample;
    std::function<void(sim::Blueprint&)> spoil;
    std::uint8_t kind;
    const char* window;  // the other window that lists it, if any
  };
  const Case cases[] = {
      {"wheels too small", Sample::ArmouredCar,
       [](sim::Blueprint& d) {
         for (sim::Wheel& w : d.wheels) w.diameter = 0.3, w.width = 0.1;
       },
       37, "engines"},
      {"no steered wheel", Sample::ArmouredCar,
       [](sim::Blueprint& d) {
         for (sim::Wheel& w : d.wheels) w.steered = false;
       },
       39, "engines"},
      {"no wheel driven", Sample::ArmouredCar,
       [](sim::Blueprint& d) {
         for (sim::Wheel& w : d.wheels) w.driven = false;
       },
       38, "engines"},
      {"med bay over a rack", Sample::CasemateWithMedBay,
       [](sim::Blueprint& d) { d.medbays[0].pos = d.racks[0].pos; }, 51, nullptr},
      {"mount over a rack", Sample::CasemateTank,
       [](sim::Blueprint& d) {
         sim::AmmoRack r = d.racks[0];
         r.name = "under the gun";
         r.pos = d.mounts[0].pivot;
         r.mount.reset();
         d.racks.push_back(r);
       },
       0, nullptr},
  };
  for (const Case& c : cases) {
    app_test::AppFrames f;
    app::TavroselApp& a = *f.app;
    a.load_sample(c.sample);
    sim::Blueprint d = a.editor.design;
    c.spoil(d);
    ASSERT_TRUE(a.editor.commit(d)) << c.what;
    const sim::Issue* issue = issue_of_kind(a.editor.compiled.vehicle, c.kind);
    ASSERT_NE(issue, nullptr) << c.what;
    EXPECT_FALSE(sim::blueprint::can_fix(a.editor.design, *issue)) << c.what;
    const auto advice = windows::what_to_do(*issue);
    ASSERT_TRUE(advice) << c.what;
    const ui::Rect canvas = a.designer.windows.canvas;
    for (const char* id : {"problems", c.window}) {
      if (!id) continue;
      a.designer.windows.layout.windows[id].rect = {{900, canvas.y0, 460, canvas.y1 - canvas.y0}};
      a.designer.windows.show(id);
      bool seen = false;
      for (float scroll = 0.0f; scroll < 2500.0f && !seen; scroll += 250.0f) {
        a.designer.windows.scroll = windows::DesignerWindows::Scroll{id, scroll, 2};
        for (int i = 0; i < 4; ++i) f.frame();
        seen = window_text(id).find(opening(*advice)) != std::string::npos;
      }
      EXPECT_TRUE(seen) << c.what << " in " << id << ": " << window_text(id);
      a.designer.windows.layout.set_open(id, false);
    }
  }
}

// A mount that overlaps hull armour at rest has its Fix, and no advice
// beside it.
TEST(ProblemAdvice, AFixableRowKeepsItsFixInstead) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  sim::Blueprint d = sim::samples::light_tank();
  d.mounts[0].pivot = {2.0, 1.3};  // on the hull's side wall
  ASSERT_TRUE(a.editor.commit(d));
  const sim::Issue* issue = issue_of_kind(a.editor.compiled.vehicle, 0);
  ASSERT_NE(issue, nullptr);
  ASSERT_TRUE(sim::blueprint::can_fix(a.editor.design, *issue));
  a.designer.windows.show("problems");
  for (int i = 0; i < 6; ++i) f.frame();
  const std::string text = window_text("problems");
  EXPECT_NE(text.find("Fix "), std::string::npos) << text;
  EXPECT_EQ(text.find(opening(*windows::what_to_do(*issue))), std::string::npos) << text;
}

}  // namespace problem_advice_test
