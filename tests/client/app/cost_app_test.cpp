// The Cost window as the player opens it, at its first width: each kind's
// section title stands in its columns (the names in 15, the credits in 8,
// the share in 3) with nothing of it cut, read back from what the frame drew.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/editor/costing.hpp"
#include "client/windows/cost.hpp"
#include "sim/vehicle/price.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"

using namespace client;

namespace cost_app_test {

// The designer window's own window, or its body.
ImGuiWindow* window_of(std::string_view id, bool body) {
  const std::string mark = fmt::format("##designer_window_{}_", id);
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
    const std::string_view name(w->Name);
    if (name.find(mark) != std::string_view::npos && (name.find("/##body") != std::string_view::npos) == body) return w;
  }
  return nullptr;
}

TEST(CostApp, TheKindTitlesStandInTheirColumnsAtTheFirstWidth) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  a.designer.windows.show("cost");
  f.frame();
  f.frame();
  // The sections stand at the foot of the window.
  a.designer.windows.scroll = client::windows::DesignerWindows::Scroll{"cost", 100000.0f, 8};
  for (int i = 0; i < 10; ++i) f.frame();

  const ImGuiWindow* outer = window_of("cost", false);
  ASSERT_NE(outer, nullptr);
  const client::windows::Row* row = client::windows::row("cost");
  ASSERT_NE(row, nullptr);
  const auto first = client::windows::default_geometry(a.designer.windows.canvas, row->top, row->bottom, row->right);
  EXPECT_EQ(outer->Size.x, std::max(first[2], 220.0f));
  const ImGuiWindow* body = window_of("cost", true);
  ASSERT_NE(body, nullptr);

  ASSERT_TRUE(a.price.breakdown);
  const sim::cost::PriceBreakdown& breakdown = *a.price.breakdown;
  const auto groups = breakdown.by_group();
  ASSERT_GE(groups.size(), 3u);
  const std::vector<drawn_text::Glyph> glyphs = drawn_text::glyphs(*body->DrawList);
  // The kinds' credits and shares as shown add up to the total and to
  // 100 %, each within a credit and a per cent of its own.
  const client::costing::ShownCredits shown = client::costing::shown_credits(breakdown.items);
  EXPECT_EQ(shown.total, std::llround(a.price.total));
  std::int64_t credits = 0, percent = 0;
  std::optional<float> credits_at, share_at;
  for (const auto& [group, sum] : groups) {
    const std::int64_t kind = shown.of(group);
    credits += kind;
    EXPECT_LT(std::fabs(static_cast<double>(kind) - sum), 1.0) << sim::cost::label(group);
    // The share as drawn, read back from the title.
    std::optional<std::vector<drawn_text::Glyph>> drawn;
    std::string title;
    for (int share = 0; share <= 100 && !drawn; ++share) {
      title = client::windows::group_title(sim::cost::label(group), static_cast<double>(kind), share / 100.0);
      if ((drawn = drawn_text::find_glyphs(glyphs, title))) {
        percent += share;
        EXPECT_LT(std::fabs(share - sum / a.price.total * 100.0), 1.0) << title;
      }
    }
    ASSERT_TRUE(drawn) << "not drawn whole: " << title;
    // Within what the window shows.
    EXPECT_LE(drawn->back().x1, body->InnerClipRect.Max.x) << title;
    // The unit of the credits and the per cent sign line up down the list.
    const std::u32string letters = drawn_text::letters(title);
    const float cr = (*drawn)[letters.rfind(U"cr")].x0, percent_x = drawn->back().x0;
    if (!credits_at) credits_at = cr, share_at = percent_x;
    EXPECT_NEAR(cr, *credits_at, 0.5) << title;
    EXPECT_NEAR(percent_x, *share_at, 0.5) << title;
  }
  EXPECT_EQ(credits, shown.total);
  EXPECT_EQ(percent, 100);
}

// The colours of the draw list's vertices.
bool draws_colour(const ImGuiWindow& w, ImU32 colour) {
  for (const ImDrawVert& v : w.DrawList->VtxBuffer)
    if (v.col == colour) return true;
  return false;
}

TEST(CostApp, TheBudgetBarsGreenEntersTheDrawingOnceConverted) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  a.mp.remembered.design_budget = 10000000;
  a.designer.windows.show("cost");
  for (int i = 0; i < 4; ++i) f.frame();
  const ImGuiWindow* body = window_of("cost", true);
  ASSERT_NE(body, nullptr);
  ASSERT_TRUE(a.price.breakdown);
  // (88, 176, 104) premultiplied at 204 is (110, 220, 130) straight.
  EXPECT_TRUE(draws_colour(*body, IM_COL32(110, 220, 130, 204)));
  EXPECT_FALSE(draws_colour(*body, IM_COL32(70, 140, 83, 204)));
  EXPECT_FALSE(draws_colour(*body, IM_COL32(88, 176, 104, 204)));
}

TEST(CostApp, NotesStandAt12Points) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  sim::Blueprint d = a.editor.design;
  for (sim::Material& m : d.materials.materials) m.name = "unobtainium " + m.name;
  a.replace_design(std::move(d));
  a.designer.windows.show("cost");
  a.designer.windows.scroll = client::windows::DesignerWindows::Scroll{"cost", 100000.0f, 8};
  for (int i = 0; i < 10; ++i) f.frame();
  ASSERT_TRUE(a.price.breakdown);
  ASSERT_FALSE(a.price.breakdown->notes.empty());
  const ImGuiWindow* body = window_of("cost", true);
  ASSERT_NE(body, nullptr);
  const std::vector<drawn_text::Glyph> glyphs = drawn_text::glyphs(*body->DrawList);
  const auto note = drawn_text::find_glyphs(glyphs, "Note: '");
  const auto hint = drawn_text::find_glyphs(glyphs, "Hover over a part");
  ASSERT_TRUE(note && hint);
  EXPECT_NEAR(drawn_text::size_of(*body->DrawList, note->front()).value_or(0.0f), 12.0f, 0.01f);
  EXPECT_NEAR(drawn_text::size_of(*body->DrawList, hint->front()).value_or(0.0f), 14.0f, 0.01f);
}

TEST(CostApp, TheTotalStandsAt22Points) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  a.designer.windows.show("cost");
  for (int i = 0; i < 4; ++i) f.frame();
  ASSERT_TRUE(a.price.breakdown);
  const ImGuiWindow* body = window_of("cost", true);
  ASSERT_NE(body, nullptr);
  const std::string total = fmt::format("{} cr", sim::cost::thousands(a.price.total));
  const auto drawn = drawn_text::find_glyphs(drawn_text::glyphs(*body->DrawList), total);
  ASSERT_TRUE(drawn) << total;
  const std::optional<float> size = drawn_text::size_of(*body->DrawList, drawn->front());
  ASSERT_TRUE(size);
  EXPECT_NEAR(*size, 22.0f, 0.01f);
}

}  // namespace cost_app_test
