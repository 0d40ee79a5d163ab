/*
 * Keeps labelled screen rectangles and the last tooltip in one set of notes per thread, which the
 * functions here share. Recording must be switched on in the thread that draws, since another
 * thread sees its own, separate notes.
 */
#include "client/platform/spots.hpp"

#include <algorithm>

#include <imgui_internal.h>

namespace client::spots {

namespace {

struct Notes {
  bool on = false;
  std::vector<Spot> spots;
  std::optional<std::string> tip;
};

Notes& notes() {
  thread_local Notes n;
  return n;
}

}  // namespace

void record(bool on) {
  notes().on = on;
  notes().spots.clear();
  notes().tip.reset();
}

void note(std::string_view label) {
  Notes& n = notes();
  if (!n.on) return;
  // Reads ImGui's last item, so the call must directly follow the control it names.
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  const ImGuiWindow* in = ImGui::GetCurrentWindow();
  std::string window = in && in->RootWindow ? in->RootWindow->Name : "";
  const auto same = std::find_if(n.spots.begin(), n.spots.end(), [&](const Spot& s) { return s.label == label; });
  // A repeated label is updated in place and keeps its position in the list.
  if (same != n.spots.end()) {
    same->min = min;
    same->max = max;
    same->window = std::move(window);
  } else {
    n.spots.push_back(Spot{std::string(label), min, max, std::move(window)});
  }
}

std::optional<Spot> find(std::string_view label) {
  for (const Spot& s : notes().spots)
    if (s.label == label) return s;
  return std::nullopt;
}

// A reference to the live list, which later notes change; find gives a copy instead.
const std::vector<Spot>& kept() { return notes().spots; }

void tip(std::string_view text) {
  if (notes().on) notes().tip = std::string(text);
}

std::optional<std::string> last_tip() { return notes().tip; }

}  // namespace client::spots
