// A text cut to a width: the longest start that fits, with an ellipsis, and
// never a cut inside a number, which would read as another figure.
#include <gtest/gtest.h>

#include <string>

#include <imgui.h>

#include "client/platform/shell.hpp"
#include "client/ui/widgets.hpp"

namespace client::fitted_text_test {
namespace {

float width_of(const std::string& text) { return ImGui::CalcTextSize(text.c_str()).x; }

TEST(FittedText, CutsAtTheLongestStartThatFitsAndNeverInsideANumber) {
  HeadlessShell shell{1024, 640};
  ImGui::SetCurrentContext(shell.context());
  shell.pass(0.0, 0.1f, {}, [](Shell&) {
    const std::string budget = "Design budget 40,000 cr (Medium)";
    // Wide enough for the whole text: unchanged.
    EXPECT_EQ(ui::widgets::fitted_text(budget, width_of(budget)), budget);
    // Each width from "Design budget 4" to just short of "Design budget
    // 40,000 cr": the figure is kept whole or left out, never cut.
    for (const char* head : {"Design budget 4", "Design budget 40,", "Design budget 40,00", "Design budget 40,000 c"}) {
      const std::string cut = ui::widgets::fitted_text(budget, width_of(std::string(head) + "\u2026"));
      SCOPED_TRACE(cut);
      EXPECT_TRUE(cut.ends_with("\u2026"));
      const std::string kept = cut.substr(0, cut.size() - std::string("\u2026").size());
      EXPECT_TRUE(kept == "Design budget" || kept.starts_with("Design budget 40,000")) << kept;
      EXPECT_LE(width_of(cut), width_of(std::string(head) + "\u2026") + 0.01f);
    }
    // A text of one number wider than the room: only the ellipsis.
    EXPECT_EQ(ui::widgets::fitted_text("121,199", width_of("12\u2026")), "\u2026");
    // Words are cut as before.
    EXPECT_EQ(ui::widgets::fitted_text("Guns, engines, tracks", width_of("Guns, eng\u2026")), "Guns, eng\u2026");
  });
}

}  // namespace
}  // namespace client::fitted_text_test
