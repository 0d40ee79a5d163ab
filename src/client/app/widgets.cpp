/*
 * Draws small ImGui controls and hands back what the player did to them in the same frame. For
 * texts shown as they stand, the control itself carries only a hidden fixed label, and the text is
 * painted over its rectangle through the draw list. Nothing is kept between frames here; typed_row
 * changes its caller's text and focus flag.
 */
#include "client/app/widgets.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

namespace client::app::widgets {

namespace {

// The false keeps ImGui from stopping at "##", so the measured size matches the whole text painted
// later.
ImVec2 text_size(std::string_view text) {
  return ImGui::CalcTextSize(text.data(), text.data() + text.size(), false);
}

}  // namespace

bool lit_button(const char* label, bool lit) {
  return ImGui::Selectable(label, lit, 0, ImGui::CalcTextSize(label));
}

bool text_item(std::string_view text, int id) {
  ImGui::PushID(id);
  const bool clicked = ImGui::Selectable("##item", false, 0, text_size(text));
  ImGui::GetWindowDrawList()->AddText(ImGui::GetItemRectMin(), ImGui::GetColorU32(ImGuiCol_Text), text.data(),
                                      text.data() + text.size());
  ImGui::PopID();
  return clicked;
}

bool text_button(std::string_view text, const char* id) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 size = text_size(text);
  ImGui::PushID(id);
  const bool clicked =
      ImGui::Button("##button", ImVec2(size.x + 2 * style.FramePadding.x, size.y + 2 * style.FramePadding.y));
  const ImVec2 min = ImGui::GetItemRectMin();
  ImGui::GetWindowDrawList()->AddText(ImVec2(min.x + style.FramePadding.x, min.y + style.FramePadding.y),
                                      ImGui::GetColorU32(ImGuiCol_Text), text.data(), text.data() + text.size());
  ImGui::PopID();
  return clicked;
}

TypedRow typed_row(std::string_view caption, const char* id, std::string& text, bool& focus) {
  ImGui::TextUnformatted(caption.data(), caption.data() + caption.size());
  ImGui::SameLine();
  ImGui::SetNextItemWidth(110.0f);
  if (focus) {
    // Acts on the next widget, so it has to come before InputText; left set, the flag would seize
    // the keyboard every frame.
    ImGui::SetKeyboardFocusHere();
    focus = false;
  }
  ImGui::InputText(id, &text);
  TypedRow row;
  // Refers to the last item, so it is read before the button is drawn. Enter and Tab below are
  // read from the keyboard at large, whichever field has it.
  row.lost = ImGui::IsItemDeactivated();
  row.enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
              ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter));
  row.tab = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Tab));
  ImGui::SameLine();
  row.set = ImGui::Button("Set");
  return row;
}

void tooltip(std::string_view text) {
  if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::EndTooltip();
}

}  // namespace client::app::widgets
