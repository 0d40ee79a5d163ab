#pragma once
// Every window the player can move stays inside the display: when the
// display shrinks, a window that would stand past its edge is moved in (and,
// when it is larger than the display, made smaller); when the display grows
// again it goes back to the place and size it had of its own. What the
// keeper changed is never taken for the window's own place or size, so a
// window a shrink squeezed does not keep the squeezed size.

#include <array>
#include <optional>
#include <unordered_map>

#include <imgui.h>

struct ImGuiWindow;

namespace client::ui {

// A pointer button is down, or was let go in this frame (the release is
// still to be taken by what was pressed).
bool pressing(const ImGuiIO& io);

class OnDisplay {
 public:
  // Once a frame, after the toolkit's frame has begun and before any window
  // is drawn: each window drawn in the frame before (and each it kept
  // before, drawn or not) is placed inside the display for this frame.
  void keep();
  // The window's left edge, top edge, width and height of its own: where the
  // player or the program put it, before the keeper moved it in; its place
  // as it stands for a window the keeper never moved.
  std::array<float, 4> own(const ImGuiWindow& window) const;
  // Drawn over an area of the display (the designer's windows over the
  // canvas): the window is kept inside that area rather than the whole
  // display, from the next frame on. Given while the window is drawn.
  void within(const ImGuiWindow& window, ImVec2 min, ImVec2 max);
  // The caller gives the window its height every frame (the designer
  // windows' pass fits it to the canvas and to the window under it): the
  // height it shows is its own, whatever display it was worked out for, and
  // the keeper only fits it into the area. Given while the window is drawn.
  void height_given(const ImGuiWindow& window);

 public:
  struct Axis {
    float own_at = 0, own_size = 0;
    std::optional<float> given_at, given_size;  // what the keeper left it at
    bool forced = false;                        // the keeper set that size
  };

 private:
  struct Held {
    Axis x, y;
    std::optional<std::array<float, 4>> area;  // min x, min y, max x, max y
    bool height_given = false;                 // the caller's, every frame
  };
  std::unordered_map<ImGuiID, Held> held_;
  ImVec2 last_{0, 0};     // the display's size at the last call
  bool changed_ = false;  // it had changed at the last call
};

}  // namespace client::ui
