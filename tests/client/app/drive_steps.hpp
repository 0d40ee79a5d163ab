#pragma once
// The steps of a first test drive, shared by the headless run and the one
// photographed in a window: a click on a top-bar button, W held with the
// pointer over the canvas, and a click that fires.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/app/canvas.hpp"
#include "client/drive/drive_state.hpp"
#include "client/platform/fonts.hpp"
#include "sim/design/mount.hpp"
#include "sim/world/world.hpp"
#include "tests/client/app/app_fixtures.hpp"

namespace drive_steps {

// The middle of a button of the top bar's first row ("Design", "Firing
// range", "Drive").
inline client::PointerMove top_bar_button(std::string_view label) {
  const ImGuiWindow* bar = ImGui::FindWindowByName("##top_bar");
  EXPECT_NE(bar, nullptr);
  if (!bar) return {};
  const ImGuiStyle& style = ImGui::GetStyle();
  ImFont* font = ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
  const auto width = [&](std::string_view text) {
    return font ? font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x : 0.0f;
  };
  const float y = bar->Pos.y + style.WindowPadding.y + style.FramePadding.y + 2.0f;
  float x = bar->Pos.x + style.WindowPadding.x;
  for (std::string_view button : {"Design", "Firing range", "Drive"}) {
    const float w = width(button) + 2.0f * style.FramePadding.x;
    if (button == label) return {x + w / 2.0f, y};
    x += w + style.ItemSpacing.x;
  }
  ADD_FAILURE() << "no top bar button " << label;
  return {};
}

inline void let_go(app_test::AppFrames& f) { f.frame({client::ButtonEvent{client::Button::Primary, false, {}}}); }

inline void click_top_bar(app_test::AppFrames& f, std::string_view label) {
  f.frame({top_bar_button(label)});
  f.frame({client::ButtonEvent{client::Button::Primary, true, {}}});
  f.frame({client::ButtonEvent{client::Button::Primary, false, {}}});
}

// The angle in the hull frame from mount m's pivot to a world point.
inline double bearing(const sim::Unit& u, std::size_t m, sim::Vec2 at) {
  const sim::Vec2 local = u.pose.to_local(at) - u.vehicle.mounts[m].pivot;
  return std::atan2(local.y, local.x);
}

struct Driven {
  double rest = 0.0;  // the first mount's angle before the drive
};

// The pointer over the canvas 12 m ahead of the vehicle and 3 m to its
// right, then W held for three seconds (180 frames of 1/60 s).
inline Driven drive_ahead(app_test::AppFrames& f) {
  client::app::TavroselApp& a = *f.app;
  const sim::Unit& you = a.drive->world->units[0];
  Driven out{you.mounts.empty() ? 0.0 : you.mounts[0].angle};
  const sim::Vec2 s = client::app::view::to_screen(a.view, you.pose.to_world({12.0, -3.0}));
  f.frame({client::PointerMove{static_cast<float>(s.x), static_cast<float>(s.y)}});
  f.frame({app_test::press(client::Key::W)});
  for (int i = 0; i < 179; ++i) f.frame();
  f.frame({app_test::release(client::Key::W)});
  return out;
}

// The primary button pressed over the canvas and held until the vehicle
// has a shell in flight (at most 3 s): whether it has.
inline bool fire(app_test::AppFrames& f) {
  client::app::TavroselApp& a = *f.app;
  const auto flying = [&] {
    for (const sim::Flying& s : a.drive->world->flying)
      if (s.shooter == 0) return true;
    return false;
  };
  f.frame({client::ButtonEvent{client::Button::Primary, true, {}}});
  for (int i = 0; i < 180 && !flying(); ++i) f.frame();
  return flying();
}

}  // namespace drive_steps
