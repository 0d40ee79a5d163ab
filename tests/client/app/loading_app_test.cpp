// How a gun is loaded, as each window tells it on a design whose main gun
// has an autoloader and whose other gun is loaded by hand (the Warden
// medium tank): the Automation window, the Crew window and the ammunition
// window give the autoloader's one time for the one gun.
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

namespace loading_app_test {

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

TEST(LoadingApp, EveryWindowTellsTheAutoloadersTimeForTheGunItLoads) {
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
  const auto shown = drawn_text::find(fmt::format("autoloader {} s (by hand ", sim::fixed(self->cycle, 1)));
  EXPECT_TRUE(shown);
  EXPECT_FALSE(drawn_text::find("Loading by hand"));
}

}  // namespace loading_app_test
