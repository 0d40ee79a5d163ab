// The Behemoth and the rail-fed casemate on the Design canvas in a real
// window, with the crew floor, the stations, the arms' reach, the rails, the
// wheels with the turning circle and the doors all shown: the picture is the
// window's size, holds many colours, and comes out the same on a second run.
// With TAVROSEL_TEST_PICTURES set the pictures are written there.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "client/app/app.hpp"
#include "client/app/command_line.hpp"
#include "client/ui/perf.hpp"
#include "client/editor/samples.hpp"
#include "client/platform/glfw_shell.hpp"
#include "client/platform/picture.hpp"
#include "tests/client/app/app_fixtures.hpp"

namespace client::drawings_window_test {

namespace {

struct Window {
  app_test::AppFrames frames;
  std::unique_ptr<GlfwShell> shell;

  Window() {
    app::Screenshot size;
    size.size = std::pair{1360.0f, 820.0f};
    auto opened = GlfwShell::open(command_line::window_values(size));
    if (opened) shell = std::move(*opened);
  }
  const perf::PerfMode perf_before = perf::MODE;
  ~Window() { perf::MODE = perf_before; }
  app::TavroselApp& a() { return *frames.app; }

  // The sample with every fitting overlay on: the crew and automation
  // windows open but folded, every other window closed, a crew station
  // waiting to be placed (it turns the floor on), the turning circle asked
  // for, the first arm picked.
  void show(Sample sample) {
    a().load_sample(sample);
    for (const client::windows::Row& row : client::windows::table()) a().designer.windows.close(row.id);
    for (const std::string_view id : {"crew", "automation"}) {
      a().designer.windows.show(id);
      a().designer.windows.layout.windows[std::string(id)].collapsed = true;
    }
    a().tools.placing_station = sim::CrewRole{sim::CrewRole::Spare{}};
    a().designer.view_aids.turning_circle = true;
    if (!a().editor.design.arms.empty()) a().editor.part = std::pair{FittingKind::Arm, std::size_t{0}};
    a().fit_view_requested = true;
    perf::MODE = perf::PerfMode::Off;  // the frame-time read-out differs from run to run
    // Nor is the system's keyboard noticed on the first frame: its switch
    // shows a notice and turns the read-out on again with the options.
    a().mp.remembered.options.detect_layout = false;
  }

  picture::Picture picture() {
    glfwSetCursorPos(shell->window(), 5.0, 5.0);
    std::optional<picture::Picture> taken;
    for (int i = 0; i < 6; ++i) {
      if (i == 5) shell->take_picture([&](const picture::Picture& p) { taken = p; });
      shell->request_repaint();
      shell->frame([&](Shell& s) { a().ui(s); });
    }
    EXPECT_TRUE(taken.has_value());
    return taken.value_or(picture::Picture{});
  }
};

std::size_t colours_in(const picture::Picture& p) {
  std::set<std::uint32_t> seen;
  for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
    seen.insert(p.rgba[i] << 16 | p.rgba[i + 1] << 8 | p.rgba[i + 2]);
  return seen.size();
}

void check(Sample sample, std::string_view file) {
  Window w;
  ASSERT_TRUE(w.shell) << "no window";
  // The designer windows' column is laid out from what each window held when
  // it was last drawn, which their first showing in a process does not know
  // yet: a first showing settles them, and the runs compared start from it.
  w.show(sample);
  (void)w.picture();
  w.show(sample);
  const picture::Picture first = w.picture();
  int width = 0, height = 0;
  glfwGetFramebufferSize(w.shell->window(), &width, &height);
  ASSERT_GT(first.width, 0u);
  EXPECT_EQ(first.width, static_cast<std::uint32_t>(width));
  EXPECT_EQ(first.height, static_cast<std::uint32_t>(height));
  EXPECT_GT(colours_in(first), 12u);
  // Every part drawn: the floor is up and the canvas paints something for each.
  EXPECT_TRUE(w.a().floor_view.has_value());
  if (const char* dir = std::getenv("TAVROSEL_TEST_PICTURES")) {
    EXPECT_TRUE(picture::write(std::filesystem::path(dir) / file, first).has_value());
  }

  // A second run from the same start: the same picture.
  w.show(sample);
  const picture::Picture second = w.picture();
  EXPECT_EQ(second.width, first.width);
  EXPECT_TRUE(second.rgba == first.rgba) << "the second run's picture differs";
}

}  // namespace

TEST(DrawingsWindow, TheBehemothWithEveryOverlay) { check(sim::StockDesign::Battleship, "design-behemoth.png"); }

TEST(DrawingsWindow, TheRailFedCasemateWithEveryOverlay) { check(Sample::RailCasemate, "design-rail-casemate.png"); }

}  // namespace client::drawings_window_test
