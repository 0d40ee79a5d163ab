#include "client/ui/on_display.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <imgui_internal.h>

namespace client::ui {

namespace {

// The toolkit's own pop-ups (menus, combo lists, hover texts) already open
// inside the display, and the fixed panels are laid out from it.
bool kept(const ImGuiWindow& w) {
  if (w.IsFallbackWindow) return false;
  if (w.Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoMove)) return false;
  if ((w.Flags & ImGuiWindowFlags_Popup) && !(w.Flags & ImGuiWindowFlags_Modal)) return false;
  return true;
}

// A change of less than a point is the toolkit's rounding, not a move.
bool same(std::optional<float> given, float now) { return given && std::abs(*given - now) < 1.0f; }

struct Placed {
  float at, size;
};

// One axis: the window's own place and size are taken from where it stands
// unless the keeper put it there; then they are fitted into [from, from + room].
// `given`: the caller sets the size every frame.
Placed fit(OnDisplay::Axis& a, float at, float size, bool sizable, bool handled, bool display_changed, bool given,
           float from, float room) {
  // A size is the window's own when the player gave it, or when the window
  // took it of itself; not when the window's own limits took it down from
  // the one the keeper asked for, nor in the frame the display changed (a
  // window that fits itself to the display keeps its size for a larger one).
  // One whose caller gives it its size has that size of its own, the one
  // worked out for the new display too: kept at the old display's, it stood
  // lifted over the windows above it.
  if (given || !a.given_size || handled || (!same(a.given_size, size) && !a.forced && !display_changed))
    a.own_size = size;
  const float wanted = sizable ? std::min(a.own_size, room) : size;
  if (!same(a.given_at, at)) {
    // While the player drags it, the window's own place is the one it shows.
    a.own_at = handled ? std::clamp(at, from, std::max(from, from + room - wanted)) : at;
  }
  const float placed = std::clamp(a.own_at, from, std::max(from, from + room - wanted));
  return {std::floor(placed), sizable ? std::floor(wanted) : size};
}

}  // namespace

bool pressing(const ImGuiIO& io) {
  for (int b = 0; b < IM_ARRAYSIZE(io.MouseDown); ++b)
    if (io.MouseDown[b] || io.MouseReleased[b]) return true;
  return false;
}

void OnDisplay::keep() {
  ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g) return;
  const ImGuiViewport* display = ImGui::GetMainViewport();
  const ImVec2 from = display->Pos, room = display->Size;
  if (room.x <= 0.0f || room.y <= 0.0f) return;
  const bool pressed = g->IO.MouseDown[0];
  // A press on a control (a close box, a button) holds every window where
  // it stands until the button is up and the release is taken, the
  // display's change with it: a close box moved from under the pointer
  // would lose its click. A window the player drags is kept inside the
  // display as it goes.
  if (ui::pressing(g->IO) && !g->MovingWindow) return;
  // What the windows did in the frame before, that frame's display change did.
  const bool display_changed = std::exchange(changed_, room.x != last_.x || room.y != last_.y);
  last_ = room;
  for (ImGuiWindow* w : g->Windows) {
    if (!kept(*w)) continue;
    const auto found = held_.find(w->ID);
    // A window shown in the frame before, or one held already and not drawn
    // (it stands where it was kept when it comes back).
    if (!w->WasActive && found == held_.end()) continue;
    Held& h = held_[w->ID];
    const bool handled = w->WasActive && pressed && (g->MovingWindow == w || g->ActiveIdWindow == w);
    const bool sizable = !(w->Flags & (ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoResize)) && !w->Collapsed;
    const ImVec2 size = sizable ? w->SizeFull : w->Size;
    // Its own area, where it stands inside the display.
    ImVec2 lo = from, span = room;
    if (h.area) {
      const auto& a = *h.area;
      lo = ImVec2(std::clamp(a[0], from.x, from.x + room.x), std::clamp(a[1], from.y, from.y + room.y));
      const ImVec2 hi(std::clamp(a[2], lo.x, from.x + room.x), std::clamp(a[3], lo.y, from.y + room.y));
      span = ImVec2(hi.x - lo.x, hi.y - lo.y);
    }
    const Placed x = fit(h.x, w->Pos.x, size.x, sizable, handled, display_changed, false, lo.x, span.x);
    const Placed y = fit(h.y, w->Pos.y, size.y, sizable, handled, display_changed, h.height_given, lo.y, span.y);
    if (x.at != w->Pos.x || y.at != w->Pos.y) ImGui::SetWindowPos(w, ImVec2(x.at, y.at));
    const bool resize = sizable && (std::abs(x.size - w->SizeFull.x) >= 1.0f || std::abs(y.size - w->SizeFull.y) >= 1.0f);
    if (resize) ImGui::SetWindowSize(w, ImVec2(x.size, y.size));
    h.x.given_at = x.at;
    h.y.given_at = y.at;
    h.x.given_size = resize ? x.size : size.x;
    h.y.given_size = resize ? y.size : size.y;
    h.x.forced = h.y.forced = resize;
  }
}

void OnDisplay::within(const ImGuiWindow& window, ImVec2 min, ImVec2 max) {
  held_[window.ID].area = std::array<float, 4>{min.x, min.y, max.x, max.y};
}

void OnDisplay::height_given(const ImGuiWindow& window) { held_[window.ID].height_given = true; }

std::array<float, 4> OnDisplay::own(const ImGuiWindow& window) const {
  std::array<float, 4> at{window.Pos.x, window.Pos.y, window.Size.x, window.Size.y};
  const auto found = held_.find(window.ID);
  if (found == held_.end()) return at;
  const Held& h = found->second;
  // Only what still stands as the keeper left it is the keeper's.
  if (same(h.x.given_at, at[0])) at[0] = h.x.own_at;
  if (same(h.y.given_at, at[1])) at[1] = h.y.own_at;
  if (same(h.x.given_size, at[2])) at[2] = h.x.own_size;
  if (same(h.y.given_size, at[3])) at[3] = h.y.own_size;
  return at;
}

}  // namespace client::ui
