// The windows that stand over a workplace, in the prepared scenes that show
// them: none lets the texts behind it read through its own.
#include <gtest/gtest.h>

#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/backdrop.hpp"

namespace client::app {
namespace {

TEST(Overlays, WindowsOverAWorkplaceAreOpaque) {
  struct Case {
    const char* scene;
    const char* window;
  };
  for (const Case& c : {Case{"tutorial", "Help"}, Case{"controls", "Help"}, Case{"options", "Options"},
                        Case{"bug-crash", "Tavrosel stopped with an error last time"},
                        Case{"bug-window", "Report a bug"}, Case{"bug-saved", "Bug report saved"}, Case{"bug-open-design", "Open a bug report"}}) {
    Screenshot shot;
    shot.file = "/dev/null";
    shot.scene = Scene::parse(c.scene);
    ASSERT_TRUE(shot.scene) << c.scene;
    app_test::AppFrames f(std::move(shot), true);
    // The bug window opens a few frames in, as a player's F8 would.
    for (int i = 0; i < 24; ++i) f.frame();
    EXPECT_EQ(backdrop::alpha(c.window), 255u) << c.scene << ": " << c.window;
  }
}

}  // namespace
}  // namespace client::app
