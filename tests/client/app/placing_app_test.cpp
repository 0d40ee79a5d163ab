// What a player places is what is picked next, whatever was picked before:
// a mount placed with a track, an engine or a wheel picked is the mount
// picked, and its window stands open in place of the one the old pick
// opened. Placed through the window's request and a click on the canvas,
// as a player places it.
#include "tests/client/app/app_fixtures.hpp"

#include <optional>
#include <string>

#include <fmt/format.h>

#include "client/selection/picked.hpp"

namespace client::app {
namespace placing_app_test {

struct Case {
  const char* what;
  Picked before;         // picked in the first plain sample that has it
  const char* place;     // the script's request
  bool again = false;    // a mount of the design's first turret ("Mount again")
  Picked::Kind after;    // what is picked once it is placed
  const char* window;    // the window that stands open for it
  const char* left;      // the old pick's window, closed again
};

TEST(PlacingApp, WhatIsPlacedIsPicked) {
  using K = Picked::Kind;
  const Case cases[] = {
      {"a mount over a track", Picked::of(K::Track, 0), "mount", false, K::Mount, "mounts", "engines"},
      {"a mount over an engine", Picked::of(K::Engine, 0), "mount", false, K::Mount, "mounts", "engines"},
      {"a mount over a wheel", Picked::of(K::Wheel, 0), "mount", false, K::Mount, "mounts", "engines"},
      {"another mount of a turret over a track", Picked::of(K::Track, 0), "mount", true, K::Mount, "mounts",
       "engines"},
      {"an engine over a mount", Picked::of(K::Mount, 0), "engine", false, K::Engine, "engines", "mounts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app_test::AppFrames f;
    TavroselApp& a = *f.app;
    bool found = false;
    for (const Sample s : plain_samples) {
      a.load_sample(s);
      found = a.editor.select_picked(c.before) && (!c.again || !a.editor.design.turrets.empty());
      if (found) break;
    }
    ASSERT_TRUE(found) << "no sample has it";
    f.frame();
    f.frame();
    ASSERT_EQ(a.context_window(), std::optional<std::string_view>(c.left));
    ASSERT_TRUE(a.designer.windows.is_open(c.left));
    const std::size_t mounts = a.editor.design.mounts.size(), engines = a.editor.design.engines.size();
    // A point on the axis: no mirror twin.
    f.run(fmt::format("0 place {}\n1 mods\n", c.place));
    if (c.again) a.tools.mount_design = 0;
    f.run("0 at -0.4 0\n1 press\n2 release\n3 mods\n4 mods\n");
    if (c.after == K::Mount) ASSERT_EQ(a.editor.design.mounts.size(), mounts + 1) << a.status;
    else ASSERT_EQ(a.editor.design.engines.size(), engines + 1) << a.status;
    const auto picked = a.editor.picked();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->kind, c.after);
    EXPECT_EQ(picked->index, c.after == K::Mount ? mounts : engines);
    EXPECT_EQ(a.context_window(), std::optional<std::string_view>(c.window));
    EXPECT_TRUE(a.designer.windows.is_open(c.window));
    EXPECT_FALSE(a.designer.windows.is_open(c.left)) << "the old pick's window went with it";
  }
}

}  // namespace placing_app_test
}  // namespace client::app
