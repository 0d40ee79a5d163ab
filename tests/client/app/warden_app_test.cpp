// The designer's windows on a stock design a new player opens, the Warden
// medium tank: its main gun has an autoloader and its other gun is loaded by
// hand, and its turret's gunner has no room to stand. The Automation window,
// the Crew window and the ammunition window give the autoloader's one time
// for the one gun; the Crew window's rows say nothing empty, and a red one
// says why.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <variant>

#include "client/editor/samples.hpp"
#include "sim/automation/cycle.hpp"
#include "sim/core/format.hpp"
#include "sim/roster/stock_design.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"

namespace warden_app_test {

using app_test::AppFrames;
using client::app::Mode;

bool inside(const drawn_text::Run& r, const ImGuiWindow& w) {
  return r.x0 >= w.Pos.x && r.x1 <= w.Pos.x + w.Size.x && r.y0 >= w.Pos.y && r.y1 <= w.Pos.y + w.Size.y;
}

bool drawn_in(std::string_view window, std::string_view text) {
  const ImGuiWindow* w = app_test::designer_body(window);
  if (!w) return false;
  return std::ranges::any_of(drawn_text::runs(),
                             [&](const drawn_text::Run& r) { return r.text.find(text) != std::string::npos && inside(r, *w); });
}

TEST(WardenApp, EveryWindowTellsTheAutoloadersTimeForTheGunItLoads) {
  AppFrames f;
  client::app::TavroselApp& a = *f.app;
  f.frame();
  a.load_sample(sim::StockDesign::MediumTank);
  f.frame();
  const sim::Vehicle& v = a.editor.compiled.vehicle;
  std::optional<std::size_t> fed;
  for (std::size_t g = 0; g < v.guns.size(); ++g)
    if (std::holds_alternative<sim::Feed::Autoloader>(v.guns[g].gun.feed.value)) fed = g;
  ASSERT_TRUE(fed) << "the sample's main gun has an autoloader";
  ASSERT_GE(v.guns.size(), 2u) << "and a gun loaded by hand";
  const auto self = sim::automation::autoloaded(v, *fed);
  ASSERT_TRUE(self);
  const std::string line = fmt::format("{}: {}", v.gun_name(*fed), self->text);
  ASSERT_EQ(self->text, fmt::format("autoloader: about {} s a round", sim::fixed(self->cycle, 1)));

  // Wide enough that no line wraps.
  a.designer.windows.layout.windows["crew"].rect = {{60.0f, 60.0f, 1000.0f, 800.0f}};
  a.designer.windows.show("crew");
  for (int i = 0; i < 4; ++i) f.frame();
  EXPECT_TRUE(drawn_in("crew", line)) << line;
  a.designer.windows.close("crew");
  a.designer.windows.layout.windows["automation"].rect = {{60.0f, 60.0f, 1000.0f, 800.0f}};
  a.designer.windows.show("automation");
  for (int i = 0; i < 4; ++i) f.frame();
  EXPECT_TRUE(drawn_in("automation", line)) << line;
  EXPECT_FALSE(drawn_in("automation", "carries every round by hand"));
  EXPECT_TRUE(drawn_in("automation", "None: one gun's autoloader loads it; the loader carries the other guns' "
                                     "rounds by hand."));

  // The ammunition window on the range, the round drawn in the gun the
  // autoloader loads: the same time, with the round's own time by hand.
  a.designer.windows.close("automation");
  a.mode = Mode::Range;
  f.frame();
  a.range.gun = {client::range::GunSource::Mounted{*fed}};
  a.ammo.open = true;
  for (int i = 0; i < 4; ++i) f.frame();
  ASSERT_LT(std::abs(a.range.shell.caliber - v.guns[*fed].gun.caliber), 0.0005) << a.range.shell.name;
  // Whole, on the large display and on the small one.
  const std::string row = fmt::format("autoloader {} s (by hand {} s)", sim::fixed(self->cycle, 1),
                                      sim::fixed(a.range.shell.stowed().hand_loading_time, 1));
  EXPECT_TRUE(drawn_text::find(row)) << row;
  EXPECT_FALSE(drawn_text::find("Loading by hand"));
  ImGui::GetIO().DisplaySize = ImVec2(1024, 640);
  for (int i = 0; i < 6; ++i) f.frame();
  // The summary column scrolled to its end, as the player scrolls it there.
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (w->Active && std::string_view(w->Name).find("/shell_draw_view") != std::string_view::npos) ImGui::SetScrollY(w, w->ScrollMax.y);
  for (int i = 0; i < 3; ++i) f.frame();
  EXPECT_TRUE(drawn_text::find(row)) << row << " at 1024 x 640";
}

// No line of "0.0 m²" cut off, and the red station row says why on hover.
TEST(WardenApp, TheCrewWindowSaysNothingEmptyAndARedRowSaysWhy) {
  AppFrames f;
  client::app::TavroselApp& a = *f.app;
  f.frame();
  a.load_sample(sim::StockDesign::MediumTank);
  a.designer.windows.layout.windows["crew"].rect = {{60.0f, 60.0f, 1000.0f, 800.0f}};
  a.designer.windows.show("crew");
  for (int i = 0; i < 4; ++i) f.frame();
  ASSERT_TRUE(drawn_in("crew", "m² of floor"));
  EXPECT_FALSE(drawn_in("crew", " 0.0 m²"));

  const ImGuiWindow* body = app_test::designer_body("crew");
  ASSERT_NE(body, nullptr);
  std::optional<drawn_text::Run> red;
  for (const drawn_text::Run& r : drawn_text::runs())
    if (inside(r, *body) && r.colour == IM_COL32(255, 100, 100, 255)) red = r;
  ASSERT_TRUE(red) << "the sample's turret gunner has no room to stand";
  // The window lists the layout's notes too: the hover adds the row's own.
  const auto why_lines = [] {
    return std::ranges::count_if(drawn_text::runs(), [](const drawn_text::Run& r) {
      return r.text.find("room to stand") != std::string::npos || r.text.find("walkable floor") != std::string::npos;
    });
  };
  const auto before = why_lines();
  f.frame({client::PointerMove{red->centre_x(), (red->y0 + red->y1) / 2}});
  for (int i = 0; i < 60; ++i) f.frame();  // the hover's delay
  const bool said = why_lines() > before;
  EXPECT_TRUE(said) << red->text;
}

}  // namespace warden_app_test
