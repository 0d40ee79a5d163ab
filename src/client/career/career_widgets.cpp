#include "client/career/career_widgets.hpp"

#include <algorithm>
#include <string>

#include <imgui_internal.h>

#include "client/platform/spots.hpp"
#include "client/platform/text_wrap.hpp"

namespace client::career_ui::widgets {

FontAt::FontAt(ImFont* font, float size) : font_(font ? font : ImGui::GetFont()) {
  scale_ = font_->Scale;
  if (size > 0.0f) font_->Scale = size / font_->FontSize;
  ImGui::PushFont(font_);
}

FontAt::~FontAt() {
  // Put back before the pop, which works the size out again from the face
  // that was current before, often this same one.
  font_->Scale = scale_;
  ImGui::PopFont();
}

ImFont* face_for(const fonts::Faces& faces, bool strong, float size) {
  if (strong && faces.heading && size > fonts::body_size + 2.0f) return faces.heading;
  return strong ? faces.strong : faces.body;
}

void text(std::string_view s) {
  // Where the caller set a wrap, broken at places that split no figure
  // (the toolkit's own wrap breaks "1.6" after its point).
  if (const float wrap = ImGui::GetCurrentWindow()->DC.TextWrapPos; wrap >= 0.0f) {
    const float width = ImGui::CalcWrapWidthForPos(ImGui::GetCursorScreenPos(), wrap);
    const std::string lines = text_wrap::wrapped(*ImGui::GetFont(), ImGui::GetFontSize(), s, width);
    ImGui::TextUnformatted(lines.data(), lines.data() + lines.size());
    return;
  }
  ImGui::TextUnformatted(s.data(), s.data() + s.size());
}

void coloured(std::string_view s, painter::Rgba colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour.to_imgui());
  text(s);
  ImGui::PopStyleColor();
}

void weak(std::string_view s) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  text(s);
  ImGui::PopStyleColor();
}

void paragraph(std::string_view s) {
  // Wrapped where the caller set the wrap, else at the window's edge.
  const bool unset = ImGui::GetCurrentWindow()->DC.TextWrapPos < 0.0f;
  if (unset) ImGui::PushTextWrapPos(0.0f);
  text(s);
  if (unset) ImGui::PopTextWrapPos();
}

void weak_paragraph(std::string_view s) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  paragraph(s);
  ImGui::PopStyleColor();
}

void strong(const fonts::Faces& faces, std::string_view s, float size, const painter::Rgba* colour) {
  FontAt at(face_for(faces, true, size), size);
  if (colour) coloured(s, *colour);
  else text(s);
}

void hover(std::string_view s) {
  if (!ImGui::IsItemHovered()) return;
  // Opaque: the page under it must not read through.
  ImGui::SetNextWindowBgAlpha(1.0f);
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(ImGui::GetFontSize() * 35.0f);
  text(s);
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

void note(std::string_view label) { spots::note(label.substr(0, label.find("##"))); }

bool button(const fonts::Faces& faces, const char* label, float text_size, ImVec2 least, std::string_view noted) {
  FontAt at(face_for(faces, false, text_size), text_size);
  const ImVec2 natural = ImGui::CalcTextSize(label, nullptr, true);
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 size(std::max(least.x, natural.x + 2.0f * style.FramePadding.x),
                    std::max(least.y, natural.y + 2.0f * style.FramePadding.y));
  const bool clicked = ImGui::Button(label, size);
  if (noted.empty()) note(label);
  else spots::note(noted);
  return clicked;
}

bool small_button(const char* label) {
  const bool clicked = ImGui::SmallButton(label);
  note(label);
  return clicked;
}

Area top_area() {
  const ImGuiViewport& vp = *ImGui::GetMainViewport();
  const ImGuiStyle& style = ImGui::GetStyle();
  // The bar holds a heading a little taller than the body's text.
  const float row = std::max(ImGui::GetFrameHeight(), 17.0f);
  return {vp.WorkPos, ImVec2(vp.WorkSize.x, std::max(20.0f, row + 2.0f * style.WindowPadding.y))};
}

Area body_area() {
  const ImGuiViewport& vp = *ImGui::GetMainViewport();
  const Area top = top_area();
  return {ImVec2(vp.WorkPos.x, vp.WorkPos.y + top.size.y),
          ImVec2(vp.WorkSize.x, std::max(0.0f, vp.WorkSize.y - top.size.y))};
}

bool begin_area(const char* id, const Area& area, ImGuiWindowFlags extra) {
  ImGui::SetNextWindowPos(area.pos);
  ImGui::SetNextWindowSize(area.size);
  // Scroll bars show where the page is longer than the window.
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                     ImGuiWindowFlags_NoFocusOnAppearing;
  return ImGui::Begin(id, nullptr, flags | extra);
}

}  // namespace client::career_ui::widgets
