// The number fields as a player reads them: a circle's size in the
// Inspector is its own, and a value at or just under zero reads "0".
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"

using namespace client;

namespace number_fields_test {

// The texts the designer window `id` drew in the last frame.
std::vector<std::string> window_texts(std::string_view id) {
  std::vector<std::string> out;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (std::string_view(w->Name).find(fmt::format("designer_window_{}_", id)) != std::string_view::npos &&
        w->WasActive)
      for (const drawn_text::Run& r : drawn_text::runs(*w->DrawList)) out.push_back(r.text);
  return out;
}

// Whether some text holds `text` as words of its own (a field's figure is
// read on one line with its label).
bool shows(const std::vector<std::string>& texts, std::string_view text) {
  return std::ranges::any_of(texts, [&](const std::string& t) {
    for (std::size_t at = t.find(text); at != std::string::npos; at = t.find(text, at + 1))
      if ((at == 0 || t[at - 1] == ' ') && (at + text.size() == t.size() || t[at + text.size()] == ' ')) return true;
    return false;
  });
}

// Clicks the item under `label` in the body of the designer window `id`,
// wherever it stands in it; whether it was found.
bool click_item(app_test::AppFrames& f, std::string_view id, const char* label) {
  ImGuiWindow* body = app_test::designer_body(id);
  if (!body) return false;
  const ImGuiID item = body->GetID(label);
  for (float y = body->Pos.y + 2.0f; y < body->Pos.y + body->Size.y; y += 4.0f)
    for (float x = body->Pos.x + 4.0f; x < body->Pos.x + body->Size.x; x += 12.0f) {
      f.frame({PointerMove{x, y}});
      if (ImGui::GetCurrentContext()->HoveredId != item) continue;
      f.frame({ButtonEvent{Button::Primary, true, {}}});
      f.frame({ButtonEvent{Button::Primary, false, {}}});
      return true;
    }
  return false;
}

// A circle 1.4 m across: "Width to" reads 1.4 m, and its Set scales it by 1.
TEST(NumberFields, ACirclesSizeIsItsOwnAndSettingItScalesByOne) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  a.load_sample(Sample::BoxHull);
  sim::Blueprint d = a.editor.design;
  d.arcs.push_back(sim::StructArc{{1.0, 0.3}, 0.7, 0.0, 2.0 * std::numbers::pi, 0});
  ASSERT_TRUE(a.editor.commit(d));
  a.editor.set_selection({Scope::hull(), {}, {}, {d.arcs.size() - 1}, {}});
  a.designer.windows.show("inspector");
  for (int i = 0; i < 4; ++i) f.frame();
  const std::vector<std::string> texts = window_texts("inspector");
  EXPECT_TRUE(shows(texts, "1.4 m")) << ::testing::PrintToString(texts);
  EXPECT_FALSE(shows(texts, "1.3999 m"));
  ASSERT_TRUE(click_item(f, "inspector", "Set##width"));
  EXPECT_EQ(a.status, "Scaled by 1");
  EXPECT_NEAR(a.editor.design.arcs.back().radius, 0.7, 1e-12);
}

// A tank just off the centre line, and one at -0, read 0 m across; one a
// centimetre off it reads its figure with its sign.
TEST(NumberFields, AValueThatRoundsToZeroReadsZeroWithoutASign) {
  for (const auto& [y, text] : {std::pair{-0.0001, "0 m"}, std::pair{-0.0, "0 m"}, std::pair{-0.01, "-0.01 m"}}) {
    app_test::AppFrames f;
    app::TavroselApp& a = *f.app;
    a.load_sample(Sample::CasemateTank);
    sim::Blueprint d = a.editor.design;
    ASSERT_FALSE(d.tanks.empty());
    d.tanks[0].pos.y = y;
    ASSERT_TRUE(a.editor.commit(d));
    ASSERT_TRUE(a.editor.select_picked(Picked::of(Picked::Kind::Tank, 0)));
    const ui::Rect canvas = a.designer.windows.canvas;
    a.designer.windows.layout.windows["stores"].rect = {{1000, canvas.y0, 360, canvas.y1 - canvas.y0}};
    a.designer.windows.show("stores");
    for (int i = 0; i < 6; ++i) f.frame();
    const std::vector<std::string> texts = window_texts("stores");
    EXPECT_TRUE(shows(texts, text)) << y << ": " << ::testing::PrintToString(texts);
    EXPECT_FALSE(shows(texts, "-0 m") || shows(texts, "-0.000 m"));
  }
}

}  // namespace number_fields_test
