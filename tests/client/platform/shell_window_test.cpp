// The real window: opens the GLFW shell, draws a known frame, reads the
// picture back before the swap, writes it as a PNG and checks its pixels.
#include "client/platform/glfw_shell.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include "client/platform/painter.hpp"
#include "tests/client/platform/png_read.hpp"

using namespace client;
namespace fs = std::filesystem;

namespace {

std::array<std::uint8_t, 4> pixel(const picture::Picture& p, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (static_cast<std::size_t>(y) * p.width + x) * 4;
  return {p.rgba[at], p.rgba[at + 1], p.rgba[at + 2], p.rgba[at + 3]};
}

// A window of 320 x 240 points, no smaller.
WindowValues small_window(const char* title) {
  WindowValues values;
  values.title = title;
  values.width = values.min_width = 320;
  values.height = values.min_height = 240;
  return values;
}

}  // namespace

TEST(ShellWindow, PictureOfAKnownFrame) {
  WindowValues values;
  values.title = "Tavrosel window test";
  values.width = 320;
  values.height = 240;
  values.min_width = 320;
  values.min_height = 240;
  auto shell = GlfwShell::open(values);
  ASSERT_TRUE(shell) << shell.error();

  const fs::path file = fs::temp_directory_path() / ("tavrosel-window-test-" + std::to_string(::getpid()) + ".png");
  std::optional<picture::Picture> taken;
  std::string line;
  int frames = 0;
  auto draw = [&](Shell& s) {
    ++frames;
    ImDrawList& d = *ImGui::GetForegroundDrawList();
    // A red box, and a green L beside it: a concave fill.
    d.AddRectFilled(ImVec2(20, 20), ImVec2(120, 100), painter::Rgba::opaque(255, 0, 0).to_imgui());
    const std::vector<ImVec2> l{{160, 20}, {260, 20}, {260, 60}, {200, 60}, {200, 120}, {160, 120}};
    painter::concave_fill(d, l, painter::Rgba::opaque(0, 255, 0));
    if (frames == 3) {
      s.take_picture([&](const picture::Picture& p) {
        taken = p;
        line = picture::save_screenshot(file, p).line;
      });
    }
    if (frames == 4) s.close();
    s.request_repaint();
  };
  for (int i = 0; i < 10 && (*shell)->frame(draw); ++i) {
  }
  EXPECT_EQ(frames, 4);  // the frame that asked to close was the last
  ASSERT_TRUE(taken);
  EXPECT_EQ(line, "screenshot saved to " + file.string() + "\n");

  const auto png = read_png(file);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 320u);
  EXPECT_EQ(png->height, 240u);
  EXPECT_EQ(png->rgba, taken->rgba);
  using P = std::array<std::uint8_t, 4>;
  EXPECT_EQ(pixel(*png, 70, 60), (P{255, 0, 0, 255}));    // inside the red box, top-left origin
  EXPECT_EQ(pixel(*png, 180, 100), (P{0, 255, 0, 255}));  // the L's foot
  EXPECT_NE(pixel(*png, 240, 100), (P{0, 255, 0, 255}));  // the L's notch stays empty
  EXPECT_NE(pixel(*png, 300, 220), (P{255, 0, 0, 255}));  // background
  fs::remove(file);
}

TEST(ShellWindow, TexturesAreDrawnReplacedAndReleased) {
  auto shell = GlfwShell::open(small_window("Tavrosel texture test"));
  ASSERT_TRUE(shell) << shell.error();
  painter::Textures& textures = (*shell)->textures();

  // Red beside blue, stretched over 200 by 100 points.
  const std::vector<std::uint8_t> two{255, 0, 0, 255, 0, 0, 255, 255};
  ImTextureID id{};
  std::optional<picture::Picture> taken;
  auto photograph = [&] {
    taken.reset();
    for (int i = 0; i < 3; ++i) {
      if (i == 2) (*shell)->take_picture([&](const picture::Picture& p) { taken = p; });
      (*shell)->request_repaint();
      (*shell)->frame([&](Shell& s) {
        if (!id) id = s.textures().load("test", {2, 1, two});
        painter::ImGuiPainter p(*ImGui::GetForegroundDrawList(), nullptr, &s.textures());
        p.image(id, {20, 20}, {220, 120});
      });
    }
    return taken.has_value();
  };
  ASSERT_TRUE(photograph());
  using P = std::array<std::uint8_t, 4>;
  EXPECT_EQ(pixel(*taken, 25, 70), (P{255, 0, 0, 255}));   // left of the first texel's middle: red alone
  EXPECT_EQ(pixel(*taken, 215, 70), (P{0, 0, 255, 255}));  // and blue at the right
  const auto middle = pixel(*taken, 120, 70);               // filtered between them
  EXPECT_GT(middle[0], 60);
  EXPECT_GT(middle[2], 60);
  EXPECT_NE(pixel(*taken, 260, 70), (P{0, 0, 255, 255}));  // beyond the box

  // Overwritten in place with one green pixel.
  const std::vector<std::uint8_t> green{0, 255, 0, 255};
  textures.replace(id, {1, 1, green});
  ASSERT_TRUE(photograph());
  EXPECT_EQ(pixel(*taken, 25, 70), (P{0, 255, 0, 255}));
  EXPECT_EQ(pixel(*taken, 215, 70), (P{0, 255, 0, 255}));
  textures.release(id);
  textures.release(id);  // a second release, or an unknown texture, is nothing
  textures.replace(id, {1, 1, green});
}

// A table that appears fits its columns over the frames after its first:
// the shell draws them before it waits for input, and a layout that never
// settles (a new table every frame) is drawn a few frames in a row at most.
TEST(ShellWindow, AScreenJustOpenedIsDrawnUntilItsLayoutStands) {
  auto shell = GlfwShell::open(small_window("Tavrosel settling test"));
  ASSERT_TRUE(shell) << shell.error();
  int table = -1;  // the table's id; none below 0
  auto draw = [&](Shell&) {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({320, 240});
    ImGui::Begin("Screen", nullptr, ImGuiWindowFlags_NoSavedSettings);
    ImGui::PushID(table);
    if (table >= 0 && ImGui::BeginTable("##table", 2, ImGuiTableFlags_SizingFixedFit)) {
      ImGui::TableNextColumn();
      ImGui::TextUnformatted("Objective");
      ImGui::TableNextColumn();
      ImGui::TextUnformatted("Destroy the enemy force");
      ImGui::EndTable();
    }
    ImGui::PopID();
    ImGui::End();
  };
  // At rest, then the table appears with nothing asking for a frame: each
  // frame while it settles is drawn at once.
  (*shell)->request_repaint();
  ASSERT_TRUE((*shell)->frame(draw));
  EXPECT_FALSE((*shell)->settling());
  table = 0;
  std::vector<bool> settling;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE((*shell)->frame(draw));
    settling.push_back((*shell)->settling());
  }
  EXPECT_EQ(settling, (std::vector<bool>{true, true, false}));

  // A new table every frame never settles.
  (*shell)->request_repaint();
  settling.clear();
  for (int i = 0; i <= GlfwShell::max_settling_frames; ++i) {
    table = i + 1;
    ASSERT_TRUE((*shell)->frame(draw));
    settling.push_back((*shell)->settling());
  }
  std::vector<bool> capped(GlfwShell::max_settling_frames, true);
  capped.push_back(false);
  EXPECT_EQ(settling, capped);
}

// A click shorter than a frame reaches the toolkit down for one frame and
// up the next; that next frame comes at once, without waiting for input,
// so an idle window acts on the click (and a second click is not taken
// for the first one held).
TEST(ShellWindow, AClickWithinOneFrameIsLetGoOnTheNextFrameAtOnce) {
  auto shell = GlfwShell::open(small_window("Tavrosel click test"));
  ASSERT_TRUE(shell) << shell.error();
  std::vector<bool> down;
  auto draw = [&](Shell&) { down.push_back(ImGui::GetIO().MouseDown[0]); };
  (*shell)->request_repaint();
  ASSERT_TRUE((*shell)->frame(draw));
  InputLayer& input = (*shell)->input();
  input.feed(ButtonEvent{Button::Primary, true, {}});
  input.feed(ButtonEvent{Button::Primary, false, {}});
  (*shell)->request_repaint();
  ASSERT_TRUE((*shell)->frame(draw));
  ASSERT_TRUE((*shell)->frame(draw));
  EXPECT_EQ((*shell)->input_wait(), 0.0);  // drawn without waiting for input
  EXPECT_EQ(down, (std::vector<bool>{false, true, false}));
}

// A drop-down list opened over a red screen: the window shows the list's
// own colour inside it, none of the red behind, as the headless shell's
// style (the same look) says it is drawn.
TEST(ShellWindow, APopupListIsOpaqueOverWhatLiesBehind) {
  auto shell = GlfwShell::open(small_window("Tavrosel popup test"));
  ASSERT_TRUE(shell) << shell.error();
  std::optional<picture::Picture> taken;
  ImU32 drawn = 0;
  for (int i = 0; i < 4; ++i) {
    if (i == 3) (*shell)->take_picture([&](const picture::Picture& p) { taken = p; });
    (*shell)->request_repaint();
    (*shell)->frame([&](Shell&) {
      ImGui::GetBackgroundDrawList()->AddRectFilled({0, 0}, {320, 240}, IM_COL32(255, 0, 0, 255));
      ImGui::SetNextWindowPos({0, 0});
      ImGui::Begin("Screen", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground);
      if (!ImGui::IsPopupOpen("list")) ImGui::OpenPopup("list");
      ImGui::SetNextWindowPos({40, 40});
      ImGui::SetNextWindowSize({200, 120});
      if (ImGui::BeginPopup("list")) {
        ImGui::TextUnformatted("an entry");
        drawn = ImGui::GetWindowDrawList()->VtxBuffer[0].col;
        ImGui::EndPopup();
      }
      ImGui::End();
    });
  }
  ASSERT_TRUE(taken);
  const ImVec4 wanted = ImGui::GetStyle().Colors[ImGuiCol_PopupBg];
  EXPECT_EQ(wanted.w, 1.0f);
  EXPECT_EQ(drawn >> IM_COL32_A_SHIFT & 0xFF, 0xFFu);
  const auto inside = pixel(*taken, 200, 140);  // clear of the entry's text
  const auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
  EXPECT_NEAR(inside[0], byte(wanted.x), 1);
  EXPECT_NEAR(inside[1], byte(wanted.y), 1);
  EXPECT_NEAR(inside[2], byte(wanted.z), 1);
  EXPECT_EQ(pixel(*taken, 300, 220)[0], 255);  // the red outside it
}

// What the toolkit did with a click (a window shut by its close box, a menu
// closed) shows in the frame after the one that took it: the shell draws
// that frame at once, for the press and for the release, and then waits.
TEST(ShellWindow, TheFrameAfterAClickIsDrawnAtOnce) {
  auto shell = GlfwShell::open(small_window("Tavrosel click shown test"));
  ASSERT_TRUE(shell) << shell.error();
  std::vector<bool> down;
  auto draw = [&](Shell&) { down.push_back(ImGui::GetIO().MouseDown[0]); };
  (*shell)->request_repaint();
  ASSERT_TRUE((*shell)->frame(draw));
  EXPECT_FALSE((*shell)->settling());
  (*shell)->input().feed(ButtonEvent{Button::Primary, true, {}});
  (*shell)->input().feed(ButtonEvent{Button::Primary, false, {}});
  std::vector<bool> at_once;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE((*shell)->frame(draw));
    at_once.push_back((*shell)->settling());
  }
  EXPECT_EQ(down, (std::vector<bool>{false, true, false, false}));
  // Pressed, let go, then nothing more to show.
  EXPECT_EQ(at_once, (std::vector<bool>{true, true, false}));
}

// The window's back end reads the pointer and the buttons as they are at
// its frame start; the toolkit sees them as the queue hands them instead: a
// move, a press and a release that came between two frames click a button
// once, where the move went, whatever the pointer on the screen does.
TEST(ShellWindow, AClickBetweenTwoFramesLandsWhereTheQueueMovedThePointer) {
  auto shell = GlfwShell::open(small_window("Tavrosel queue test"));
  ASSERT_TRUE(shell) << shell.error();
  int clicks = 0;
  std::vector<ImVec2> seen_at;
  auto draw = [&](Shell&) {
    seen_at.push_back(ImGui::GetIO().MousePos);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({200, 120});
    ImGui::Begin("queue", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetCursorScreenPos({20, 20});
    if (ImGui::Button("press me", {120, 40})) ++clicks;
    ImGui::End();
  };
  (*shell)->request_repaint();
  ASSERT_TRUE((*shell)->frame(draw));
  InputLayer& input = (*shell)->input();
  input.feed(PointerMove{80, 40});
  input.feed(ButtonEvent{Button::Primary, true, {}});
  input.feed(ButtonEvent{Button::Primary, false, {}});
  for (int i = 0; i < 4; ++i) {
    (*shell)->request_repaint();
    ASSERT_TRUE((*shell)->frame(draw));
  }
  EXPECT_FALSE(input.backlog());
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(seen_at.size(), 5u);
  for (std::size_t i = 1; i < seen_at.size(); ++i) {
    EXPECT_EQ(seen_at[i].x, 80.0f) << i;
    EXPECT_EQ(seen_at[i].y, 40.0f) << i;
  }
}
