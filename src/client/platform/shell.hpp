#pragma once
// The window shell as the frame sees it: ask for a repaint, close the window,
// take a picture of it, the clipboard and the mouse cursor. The real shell is
// a GLFW window with an OpenGL 3.3 renderer (glfw_shell.hpp); the headless
// one is an ImGui context with a display size and a font atlas and no GPU,
// which tests and the frame timing run drive.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <imgui.h>

#include "client/platform/fonts.hpp"
#include "client/platform/input.hpp"
#include "client/platform/picture.hpp"

namespace client::painter {
class Textures;
class CountedTextures;
}  // namespace client::painter

namespace client {

using PictureCallback = std::function<void(const picture::Picture&)>;

// The pointer as a cross-hair, which the toolkit has no cursor for: a frame
// that sets it (ImGui::SetMouseCursor, or `Shell::set_cursor`) gets the
// system's cross-hair from the window shell. The toolkit's own back end
// never sees it.
inline constexpr ImGuiMouseCursor cursor_crosshair = ImGuiMouseCursor_COUNT;

class Shell {
 public:
  virtual ~Shell() = default;

  // Another frame as soon as possible (at once, not waiting for input).
  virtual void request_repaint() = 0;
  // Another frame after at most this long, unless input comes first.
  virtual void request_repaint_after(std::chrono::duration<double> delay) = 0;
  virtual void close() = 0;
  // The callback gets the whole window's content, read back before the swap
  // of this frame or the next; called once.
  virtual void take_picture(PictureCallback callback) = 0;
  virtual void set_clipboard(const std::string& text) = 0;
  virtual std::string clipboard() = 0;
  virtual void set_cursor(ImGuiMouseCursor cursor) = 0;

  virtual InputLayer& input() = 0;
  // What the key at this place of a US keyboard types under the system's
  // keyboard layout, asked without a press; none when the platform does
  // not tell.
  virtual std::optional<Key> typed_at(Key place) = 0;
  virtual const fonts::Faces& faces() const = 0;
  // The textures of this window's toolkit context.
  virtual painter::Textures& textures() = 0;
  // The seconds the shell stood waiting for input before this frame began:
  // a still screen draws a frame when something happens, and the time in
  // between is part of the toolkit's frame step but no work of a frame.
  virtual double input_wait() const = 0;
};

// No window, no GPU: frames are built and tessellated, nothing is shown.
// Window commands are recorded for the driver to look at and drop.
class HeadlessShell final : public Shell {
 public:
  // Display size in points; the font atlas is built at once.
  HeadlessShell(float width, float height);
  ~HeadlessShell() override;
  HeadlessShell(const HeadlessShell&) = delete;
  HeadlessShell& operator=(const HeadlessShell&) = delete;

  void request_repaint() override { repaint_requested = true; }
  void request_repaint_after(std::chrono::duration<double> delay) override;
  void close() override { close_requested = true; }
  void take_picture(PictureCallback callback) override { picture_requests.push_back(std::move(callback)); }
  void set_clipboard(const std::string& text) override { clipboard_ = text; }
  std::string clipboard() override { return clipboard_; }
  void set_cursor(ImGuiMouseCursor cursor) override { cursor_ = cursor; }
  InputLayer& input() override { return input_; }
  std::optional<Key> typed_at(Key place) override;
  const fonts::Faces& faces() const override { return faces_; }
  painter::Textures& textures() override;
  double input_wait() const override { return input_wait_; }
  // The same, as counts and the last image.
  painter::CountedTextures& counted_textures() { return *textures_; }

  ImGuiContext* context() const { return context_; }
  ImGuiMouseCursor cursor() const { return cursor_; }

  // One pass: the interface (NewFrame, the frame's drawing, EndFrame) and
  // its tessellation into the draw data (Render), timed apart.
  struct Pass {
    double update_ms = 0, tess_ms = 0;
    const ImDrawData* draw_data = nullptr;  // valid until the next pass
  };
  // The pass runs at `time` (the toolkit's clock, seconds since the first
  // pass) after the events, in order, as a window shell would report them.
  Pass pass(double time, float delta_time, std::span<const InputEvent> events,
            const std::function<void(Shell&)>& frame);
  // At the sum of the earlier passes' steps (the first at 0), without events.
  Pass pass(float delta_time, const std::function<void(Shell&)>& frame);

  // ImGui's key codes of the keys fed to a pass: this plus the `Key`.
  static constexpr int native_key_base = 256;

  // Window commands the frames gave; the driver clears them.
  bool repaint_requested = false;
  bool close_requested = false;
  std::optional<std::chrono::duration<double>> repaint_after;
  std::vector<PictureCallback> picture_requests;
  // The wait for input that the next pass follows, in seconds, as a window
  // would have waited (its `input_wait`; a part of the pass's step). The
  // pass takes it and leaves 0.
  double wait_before_pass = 0;
  // The system's keyboard layout as `typed_at` tells it: what each place
  // types; a place not listed, like every place while it is empty, is not
  // told.
  std::map<Key, Key> system_layout;

 private:
  ImGuiContext* context_ = nullptr;
  InputLayer input_;
  fonts::Faces faces_;
  std::unique_ptr<painter::CountedTextures> textures_;
  std::string clipboard_;
  ImGuiMouseCursor cursor_ = ImGuiMouseCursor_Arrow;
  double elapsed_ = 0;
  double input_wait_ = 0;
};

// The look both shells give the interface: dark colours with opaque
// popups (drop-down lists, menus, hover texts), and solid scroll bars (6
// points wide, 4 from the content, no outer margin) rather than ones
// floating over the content; a greyed control drawn at four tenths of its
// strength.
void set_look(ImGuiStyle& style);

// How both shells' controls answer the pointer: a click on a number field,
// without dragging, opens it for typing as a text field does (a drag still
// drags), so that the keys a player types go to the field and never to the
// canvas's shortcuts.
void set_feel(ImGuiIO& io);

// Whether the frame just built leaves the toolkit's layout still settling:
// a window hidden while it measured its content or still fitting its size
// to it, a table still fitting its columns. The toolkit sizes those over
// the next two or three frames; a shell draws them before it waits for
// input, or a screen just opened would stand half laid out until the
// pointer moves.
bool layout_settling(ImGuiContext& context);
// Whether the frame just built took a press or a release of a pointer
// button or of a key. What the toolkit did with it while the frame was
// built (a window shut by its close box, a menu closed, a row picked)
// shows only in the frame after, which a shell draws before it waits for
// input: else the window shut stands on the screen until the next input,
// and a click on it there reaches what lies under it.
bool input_acted(const ImGuiContext& context);

}  // namespace client
