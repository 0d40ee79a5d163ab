#pragma once
// The real window: GLFW 3.3 with an OpenGL 3.3 core context, Dear ImGui's
// GLFW and OpenGL 3 back ends, and the client's input layer in front of
// ImGui's key, text and focus callbacks.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <string>

#include "client/platform/input.hpp"
#include "client/platform/shell.hpp"
#include "sim/core/result.hpp"

struct GLFWwindow;
struct GLFWcursor;

namespace client {

// The window's title, its inner size and its smallest inner size, in points.
struct WindowValues {
  std::string title;  // "Tavrosel 0.4.0"
  float width = 1360, height = 820;
  float min_width = 900, min_height = 560;
};

// The code the toolkit's back end is given for a GLFW key that types
// `typed` under the active layout (none: no text, or none of the game's
// keys): GLFW names a key by its place on a US keyboard, and the toolkit
// reads its text fields' Ctrl+A, C, V, X, Y and Z by those codes, so the key
// that types "a" on an AZERTY keyboard reached them as Q. A key that types
// a letter, a digit or a sign GLFW has a code for is given that code; the
// keypad and the keys that type nothing keep their own.
int toolkit_key(int glfw_key, std::optional<Key> typed);

class GlfwShell final : public Shell {
 public:
  // Opens the window with the title, inner size and smallest inner size; no
  // display or no OpenGL 3.3 is a failure with the shell's description.
  static sim::Result<std::unique_ptr<GlfwShell>> open(const WindowValues& values);
  ~GlfwShell() override;
  GlfwShell(const GlfwShell&) = delete;
  GlfwShell& operator=(const GlfwShell&) = delete;

  // Frames until the window closes. Between frames it waits for input,
  // at most until a requested repaint is due.
  void run(const std::function<void(Shell&)>& frame);
  // One frame after waiting as `run` does; false once the window is closing.
  bool frame(const std::function<void(Shell&)>& frame);

  // From any thread: the waiting frame loop runs a frame now.
  void wake();

  // Frames that take no picture are laid out but not drawn or shown: for a
  // program that only photographs its window, where drawing every frame in
  // software was most of the time spent.
  void set_pictures_only(bool on) { pictures_only_ = on; }

  void request_repaint() override { repaint_now_ = true; }
  void request_repaint_after(std::chrono::duration<double> delay) override;
  void close() override;
  void take_picture(PictureCallback callback) override { pictures_.push_back(std::move(callback)); }
  void set_clipboard(const std::string& text) override;
  std::string clipboard() override;
  void set_cursor(ImGuiMouseCursor cursor) override;
  InputLayer& input() override { return input_; }
  std::optional<Key> typed_at(Key place) override;
  const fonts::Faces& faces() const override { return faces_; }
  painter::Textures& textures() override { return *textures_; }
  double input_wait() const override { return input_wait_; }

  GLFWwindow* window() const { return window_; }

  // The longest wait for input when nothing asked for a repaint.
  static constexpr std::chrono::duration<double> idle_wait{1.0};
  // The most frames drawn in a row, unasked, while the layout settles
  // (`layout_settling`) or shows what input did (`input_acted`); a table's
  // columns take three.
  static constexpr int max_settling_frames = 4;
  // Whether the frame just drawn asked for the next at once because its
  // layout still settles or it acted on a click or a key.
  bool settling() const { return settling_frames_ > 0; }

 private:
  GlfwShell();
  void wait_for_events();
  void forward(const Forward& f);
  void restore_pointer();
  picture::Picture read_back() const;

  static void on_key(GLFWwindow* w, int key, int scancode, int action, int mods);
  static void on_char(GLFWwindow* w, unsigned int codepoint);
  static void on_focus(GLFWwindow* w, int focused);
  static void on_button(GLFWwindow* w, int button, int action, int mods);
  static void on_scroll(GLFWwindow* w, double dx, double dy);
  static void on_cursor(GLFWwindow* w, double x, double y);
  static void on_enter(GLFWwindow* w, int entered);
  Modifiers held_modifiers() const;
  // The toolkit back end's frame start, with the cursor the last frame left.
  void new_toolkit_frame();

  GLFWwindow* window_ = nullptr;
  GLFWcursor* crosshair_ = nullptr;  // made the first time a frame asks for it
  ImGuiContext* context_ = nullptr;
  bool backends_ = false;
  InputLayer input_;
  fonts::Faces faces_;
  std::unique_ptr<painter::Textures> textures_;  // made with the renderer
  std::vector<PictureCallback> pictures_;
  bool repaint_now_ = true;
  bool pictures_only_ = false;
  int settling_frames_ = 0;  // frames drawn in a row, unasked, after the last
  std::optional<std::chrono::steady_clock::time_point> repaint_at_;
  std::atomic<bool> woken_{false};
  double input_wait_ = 0;  // before the frame being drawn
};

}  // namespace client
