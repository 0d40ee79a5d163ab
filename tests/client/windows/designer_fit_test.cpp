// The designer windows as their prepared scenes open them, read back from
// what the frame drew: a figure that wraps stays on one line, a text stands
// whole inside its box and its window, a window shows the whole of what it
// holds when there is room, and stands opaque over what lies behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/ui/scene.hpp"
#include "sim/design/samples.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"

using namespace client;

namespace designer_fit_test {

struct SceneFrames : app_test::AppFrames {
  explicit SceneFrames(std::string_view name) : app_test::AppFrames(shot_of(name)) {
    for (int i = 0; i < 12; ++i) frame();
  }
  static app::Screenshot shot_of(std::string_view name) {
    app::Screenshot shot;
    shot.file = std::filesystem::temp_directory_path() / "tavrosel-designer-fit-unused.png";
    shot.scene = scenes::Scene::parse(name);
    return shot;
  }
};

// The designer window's own window, or its body.
ImGuiWindow* window_of(std::string_view id, bool body) {
  const std::string mark = fmt::format("##designer_window_{}_", id);
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
    const std::string_view name(w->Name);
    if (w->Active && name.find(mark) != std::string_view::npos &&
        (name.find("/##body") != std::string_view::npos) == body)
      return w;
  }
  return nullptr;
}

// Each place where the text's letters stand drawn one after the other, as
// the left and right ends of their ink.
std::vector<std::pair<float, float>> drawn_at(const std::vector<drawn_text::Glyph>& all, std::string_view text) {
  const std::u32string want = drawn_text::letters(text);
  std::vector<std::pair<float, float>> out;
  for (std::size_t i = 0; i + want.size() <= all.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < want.size() && same; ++k) same = all[i + k].c == want[k];
    if (!same) continue;
    float x0 = all[i].x0, x1 = all[i].x1;
    for (std::size_t k = 0; k < want.size(); ++k) x0 = std::min(x0, all[i + k].x0), x1 = std::max(x1, all[i + k].x1);
    out.emplace_back(x0, x1);
  }
  return out;
}

// Whether every place the text is drawn lies across the window's visible width.
bool shown_whole(const ImGuiWindow& body, std::string_view text, std::size_t times) {
  const auto at = drawn_at(drawn_text::glyphs(*body.DrawList), text);
  if (at.size() != times) return false;
  for (const auto& [x0, x1] : at)
    if (x0 < body.InnerClipRect.Min.x || x1 > body.InnerClipRect.Max.x) return false;
  return true;
}

TEST(DesignerFit, AWrappedFigureStaysOnOneLine) {
  struct Case {
    const char* scene;
    const char* window;
    const char* figure;
    float scroll = 0;  // down the window's body to the figure, where it stands below the fold
  };
  for (const Case& c : {Case{"window-mounts", "mounts", "5.82 m automatic", 120},
                        Case{"window-stores", "stores", "(0.27 L/s)"},
                        Case{"window-crew", "crew", "(1.30 m, -0.35 m)"},
                        Case{"window-automation", "automation", "0.6 s fetching"},
                        Case{"window-view", "view", "(20 x 20 m)"},
                        Case{"motion-preview", "mounts", "1,725 kg"}}) {
    SceneFrames f(c.scene);
    if (c.scroll > 0) {
      f.app->designer.windows.scroll = client::windows::DesignerWindows::Scroll{c.window, c.scroll, 8};
      for (int i = 0; i < 10; ++i) f.frame();
    }
    const ImGuiWindow* body = window_of(c.window, true);
    ASSERT_NE(body, nullptr) << c.scene;
    EXPECT_TRUE(drawn_text::find(drawn_text::runs(*body->DrawList), c.figure)) << c.scene << ": " << c.figure;
  }
}

TEST(DesignerFit, TextsStandWholeInTheirBoxes) {
  {
    // A parameter's formula in its box, and its result beside or under it.
    SceneFrames f("sketch-params");
    const ImGuiWindow* body = window_of("sketch", true);
    ASSERT_NE(body, nullptr);
    const auto glyphs = drawn_text::glyphs(*body->DrawList);
    EXPECT_TRUE(drawn_text::find_glyphs(glyphs, "hull_width / 3"));
    const auto result = drawn_text::find_glyphs(glyphs, "= 1.133");
    ASSERT_TRUE(result);
    EXPECT_LE(result->back().x1, body->InnerClipRect.Max.x);
  }
  {
    // The rounds' boxes of the loadout show their names (shortened past 11 letters).
    SceneFrames f("cost-rack");
    const ImGuiWindow* body = window_of("stores", true);
    ASSERT_NE(body, nullptr);
    const auto glyphs = drawn_text::glyphs(*body->DrawList);
    for (const char* name : {"75 mm APHE", "75 mm AP-c\u2026", "75 mm cani\u2026"})
      EXPECT_TRUE(drawn_text::find_glyphs(glyphs, name)) << name;
  }
  {
    // Each section's Delete, the med bays' too beside its long tool button.
    SceneFrames f("medbay-tool");
    const ImGuiWindow* body = window_of("stores", true);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(shown_whole(*body, "Delete", 4));
  }
  {
    // A role too long for the closed list ends in the ellipsis: the
    // loader's, with a long name given to the mount he serves.
    SceneFrames f("crew-design");
    sim::Blueprint d = f.app->editor.design;
    ASSERT_FALSE(d.mounts.empty());
    d.mounts[0].name = "main gun of the hull";
    f.app->editor.commit(d);
    for (int i = 0; i < 3; ++i) f.frame();
    const ImGuiWindow* body = window_of("crew", true);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(drawn_text::find_glyphs(drawn_text::glyphs(*body->DrawList), "loader of 'main gu\u2026"));
  }
  {
    // A letter whose ink reaches left of where the text starts is not cut by the window's edge.
    SceneFrames f("door-floor");
    const ImGuiWindow* body = window_of("doors", true);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(shown_whole(*body, "Joins 'diesel'", 1));
  }
}

TEST(DesignerFit, TheRoundsByNameShareALineWhereThereIsRoom) {
  SceneFrames f("window-stores");
  const ImGuiWindow* body = window_of("stores", true);
  ASSERT_NE(body, nullptr);
  const auto glyphs = drawn_text::glyphs(*body->DrawList);
  const auto first = drawn_text::find_glyphs(glyphs, "40 75 mm AP");
  const auto second = drawn_text::find_glyphs(glyphs, "16 75 mm APHE");
  ASSERT_TRUE(first && second);
  EXPECT_NEAR(first->front().y1, second->front().y1, 0.5);
  EXPECT_LE(second->back().x1, body->InnerClipRect.Max.x);
}

TEST(DesignerFit, AWindowShowsAllItHoldsWhenThereIsRoom) {
  {
    // With a selection and the select tool the inspector's Scale section shows whole.
    SceneFrames f("window-inspector");
    const ImGuiWindow* outer = window_of("inspector", false);
    const ImGuiWindow* body = window_of("inspector", true);
    ASSERT_TRUE(outer && body);
    EXPECT_EQ(outer->ScrollMax.y, 0.0f);
    EXPECT_EQ(body->ScrollMax.y, 0.0f);
    const auto scale = drawn_text::find_glyphs(drawn_text::glyphs(*body->DrawList), "Plate thickness scales");
    ASSERT_TRUE(scale);
    EXPECT_LE(scale->back().y1, body->InnerClipRect.Max.y);
  }
  {
    // Two problems, each with its buttons: the Problems window shows both
    // (no budget set, whose note would be listed beside them).
    app_test::AppFrames f;
    f.app->mp.remembered.design_budget = std::nullopt;
    sim::Blueprint d = sim::samples::casemate_tank();
    d.racks[0].load = {sim::RackLoad("152 mm HE", 2)};
    d.racks[1].load = {sim::RackLoad("a round nobody made", 4)};
    f.app->replace_design(std::move(d));
    for (int i = 0; i < 8; ++i) f.frame();
    ASSERT_GE(f.app->editor.compiled.vehicle.issues.size(), 2u);
    const ImGuiWindow* outer = window_of("problems", false);
    const ImGuiWindow* body = window_of("problems", true);
    ASSERT_TRUE(outer && body);
    EXPECT_EQ(outer->ScrollMax.y, 0.0f);
    EXPECT_EQ(body->ScrollMax.y, 0.0f);
  }
  {
    // A summary longer than its place scrolls rather than running under Problems.
    SceneFrames f("medbay-tool");
    const ImGuiWindow* summary = window_of("summary", false);
    const ImGuiWindow* problems = window_of("problems", false);
    ASSERT_TRUE(summary && problems);
    EXPECT_LE(summary->Pos.y + summary->Size.y, problems->Pos.y - 6.0f + 0.5f);
  }
}

TEST(DesignerFit, AWindowFollowingWhatItHoldsAsksForTheFrameItStandsIn) {
  app_test::AppFrames f;
  for (int i = 0; i < 8; ++i) f.frame();
  f.shell.repaint_requested = false;
  f.frame();
  EXPECT_FALSE(f.shell.repaint_requested);  // standing, nothing more is drawn
  const ImGuiWindow* outer = window_of("inspector", false);
  ASSERT_NE(outer, nullptr);
  const float before = outer->Size.y;
  // Everything selected: the inspector's Scale section comes in.
  ASSERT_GT(f.app->editor.select_all(), 0u);
  f.frame();
  EXPECT_TRUE(f.shell.repaint_requested);
  f.shell.repaint_requested = false;
  f.frame();
  f.frame();
  EXPECT_FALSE(f.shell.repaint_requested);
  EXPECT_GT(window_of("inspector", false)->Size.y, before + 100.0f);
  EXPECT_EQ(window_of("inspector", false)->ScrollMax.y, 0.0f);
}

TEST(DesignerFit, WindowsOverOthersAreOpaque) {
  {
    SceneFrames f("select-paste");  // the Mounts window stands over Problems
    for (const char* id : {"inspector", "summary", "problems", "mounts"}) {
      const ImGuiWindow* w = window_of(id, false);
      ASSERT_NE(w, nullptr) << id;
      ASSERT_GT(w->DrawList->VtxBuffer.Size, 0) << id;
      // The first thing a window draws is its background.
      EXPECT_EQ(w->DrawList->VtxBuffer[0].col >> IM_COL32_A_SHIFT, 255u) << id;
    }
  }
  {
    SceneFrames f("windows-menu");
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    ASSERT_FALSE(g.OpenPopupStack.empty());
    const ImGuiWindow* menu = g.OpenPopupStack[0].Window;
    ASSERT_NE(menu, nullptr);
    ASSERT_GT(menu->DrawList->VtxBuffer.Size, 0);
    EXPECT_EQ(menu->DrawList->VtxBuffer[0].col >> IM_COL32_A_SHIFT, 255u);
  }
}

TEST(DesignerFit, TheWheelToolRowAndTheWheelsBars) {
  SceneFrames f("wheel-place");
  // Up a little, to the tool's row above the wheels.
  f.app->designer.windows.scroll = client::windows::DesignerWindows::Scroll{"engines", 150.0f, 8};
  f.app->pick_tool(Tool::Select);
  for (int i = 0; i < 10; ++i) f.frame();
  const ImGuiWindow* body = window_of("engines", true);
  ASSERT_NE(body, nullptr);
  const auto glyphs = drawn_text::glyphs(*body->DrawList);
  // The tool and the size of the wheels it places stand in one row.
  const auto tool = drawn_text::find_glyphs(glyphs, "Wheel tool (W)");
  const auto diameter = drawn_text::find_glyphs(glyphs, "\u2300 1 m");
  const auto tyre = drawn_text::find_glyphs(glyphs, "tyre 0.3 m");
  ASSERT_TRUE(tool && diameter && tyre);
  const auto middle = [](const drawn_text::Glyph& g) { return (g.y0 + g.y1) / 2; };
  EXPECT_NEAR(middle(tool->front()), middle(diameter->back()), 8.0f);  // a wrapped one stands a whole line lower
  EXPECT_NEAR(middle(tool->front()), middle(tyre->back()), 8.0f);
  EXPECT_LT(tool->back().x1, diameter->front().x0);
  EXPECT_LT(diameter->back().x1, tyre->front().x0);

  // Each wheel's bar: a frame 70 points wide behind its fill (a straight
  // load colour at 0.7 opacity), starting where the fill starts.
  const ImU32 frame = ImGui::GetColorU32(ImGuiCol_FrameBg);
  const ImVector<ImDrawVert>& v = body->DrawList->VtxBuffer;
  std::size_t bars = 0;
  for (int i = 4; i + 3 < v.Size; ++i) {
    const ImU32 c = v[i].col;
    const bool load = c == IM_COL32(110, 220, 130, 179) || c == IM_COL32(235, 190, 90, 179) ||
                      c == IM_COL32(255, 100, 100, 179);
    if (!load || v[i - 4].col != frame) continue;
    float x0 = v[i - 4].pos.x, x1 = x0;
    for (int k = i - 4; k < i; ++k) x0 = std::min(x0, v[k].pos.x), x1 = std::max(x1, v[k].pos.x);
    EXPECT_FLOAT_EQ(x0, v[i].pos.x);
    EXPECT_FLOAT_EQ(x1 - x0, 70.0f);
    ++bars;
    i += 3;
  }
  EXPECT_GE(bars, 2u);
}

TEST(DesignerFit, TheLoadoutsPriceLinesAndBudgetLine) {
  SceneFrames f("cost-rack");
  const ImGuiWindow* body = window_of("stores", true);
  ASSERT_NE(body, nullptr);
  const auto glyphs = drawn_text::glyphs(*body->DrawList);
  // A round's price line at 12 points, beside the 14 of the text around it.
  const auto price = drawn_text::find_glyphs(glyphs, "a round,");
  const auto mass = drawn_text::find_glyphs(glyphs, "Mass");
  ASSERT_TRUE(price && mass);
  EXPECT_NEAR(drawn_text::size_of(*body->DrawList, price->front()).value_or(0.0f), 12.0f, 0.01f);
  EXPECT_NEAR(drawn_text::size_of(*body->DrawList, mass->front()).value_or(0.0f), 14.0f, 0.01f);
  // The budget as the budget texts write it (the scene's is Medium), under
  // the loadout: further down the window.
  f.app->designer.windows.scroll = client::windows::DesignerWindows::Scroll{"stores", 700.0f, 8};
  for (int i = 0; i < 10; ++i) f.frame();
  body = window_of("stores", true);
  ASSERT_NE(body, nullptr);
  const auto runs = drawn_text::runs(*body->DrawList);
  const auto budget = std::ranges::find_if(runs, [](const drawn_text::Run& r) {
    return r.text.find("under Medium") != std::string::npos || r.text.find("over Medium") != std::string::npos;
  });
  ASSERT_NE(budget, runs.end());
  EXPECT_NE(budget->text.find("Medium (40,000 cr)"), std::string::npos) << budget->text;
}

}  // namespace designer_fit_test
