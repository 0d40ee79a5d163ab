#include "client/bench/report/draw.hpp"

#include <algorithm>
#include <utility>

#include <imgui_internal.h>

#include "client/platform/text_wrap.hpp"

namespace client::bench::report::draw {

thread_local const fonts::Faces* FACES = nullptr;

namespace {

thread_local std::optional<double> FRAME_WANTED;

ImVec2 text_size(std::string_view text) { return ImGui::CalcTextSize(text.data(), text.data() + text.size()); }

void unformatted(std::string_view text) { ImGui::TextUnformatted(text.data(), text.data() + text.size()); }

// The text broken into lines no wider than `width` at breaks that split no
// figure, drawn as they stand.
void in_lines(std::string_view text, float width) {
  unformatted(text_wrap::wrapped(*ImGui::GetFont(), ImGui::GetFontSize(), text, std::max(width, 1.0f)));
}

void in_font(ImFont* font, std::string_view text) {
  if (font) ImGui::PushFont(font);
  unformatted(text);
  if (font) ImGui::PopFont();
}

}  // namespace

void label(std::string_view text) { unformatted(text); }

void coloured(std::string_view text, Rgba colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour.to_imgui());
  unformatted(text);
  ImGui::PopStyleColor();
}

void strong(std::string_view text) { in_font(FACES ? FACES->strong : nullptr, text); }
void heading(std::string_view text) { in_font(FACES ? FACES->heading : nullptr, text); }

void weak(std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  unformatted(text);
  ImGui::PopStyleColor();
}

void wrapped(std::string_view text, Rgba colour) {
  // At the visible right edge, inside the scrollbar: in a tab that scrolls
  // sideways the content region grows with what is drawn, and a text
  // wrapped there would run on under the scrollbar.
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float right = window->InnerRect.Max.x - window->WindowPadding.x;
  wrapped_in(text, colour, right - ImGui::GetCursorScreenPos().x);
}

void wrapped_in(std::string_view text, float width) { in_lines(text, width); }

void wrapped_in(std::string_view text, Rgba colour, float width) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour.to_imgui());
  in_lines(text, width);
  ImGui::PopStyleColor();
}

void how(std::string_view text) { wrapped(text, grey); }

void hover(std::string_view text) {
  if (text.empty() || !ImGui::IsItemHovered()) return;
  // Opaque: the report's figures under it must not read through.
  ImGui::SetNextWindowBgAlpha(1.0f);
  ImGui::BeginTooltip();
  in_lines(text, ImGui::GetFontSize() * 32.0f);
  ImGui::EndTooltip();
}

void gap(float points) { ImGui::Dummy(ImVec2(0.0f, points)); }

Row::Row() : right_(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x) {}

void Row::next(float width) {
  if (!first_) {
    ImGui::SameLine();
    if (ImGui::GetCursorScreenPos().x + width > right_) ImGui::NewLine();
  }
  first_ = false;
}

float Row::button_width(std::string_view text) { return text_size(text).x + 2 * ImGui::GetStyle().FramePadding.x; }

bool button(Row& row, std::string_view text, const char* id, bool enabled) {
  row.next(Row::button_width(text));
  ImGui::PushID(id);
  ImGui::BeginDisabled(!enabled);
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 size = text_size(text);
  const bool clicked =
      ImGui::Button("##b", ImVec2(size.x + 2 * style.FramePadding.x, size.y + 2 * style.FramePadding.y));
  const ImVec2 min = ImGui::GetItemRectMin();
  ImGui::GetWindowDrawList()->AddText(ImVec2(min.x + style.FramePadding.x, min.y + style.FramePadding.y),
                                      ImGui::GetColorU32(ImGuiCol_Text), text.data(), text.data() + text.size());
  ImGui::EndDisabled();
  ImGui::PopID();
  return clicked && enabled;
}

bool choice(Row& row, std::string_view text, const char* id, bool selected) {
  const ImVec2 size = text_size(text);
  row.next(size.x);
  ImGui::PushID(id);
  // The text stands where the selectable's own label would: its frame
  // reaches half the item spacing beyond it on each side.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const bool clicked = ImGui::Selectable("##c", selected, 0, size);
  ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), text.data(), text.data() + text.size());
  ImGui::PopID();
  return clicked;
}

void row_label(Row& row, std::string_view text, Rgba colour) {
  row.next(text_size(text).x);
  coloured(text, colour);
}

void row_separator(Row& row) {
  row.next(1.0f);
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
}

bool begin_grid(const char* id, int columns, float spacing_x, float spacing_y) {
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(spacing_x / 2, spacing_y / 2));
  // Padded at its outer edges too, so that a first or last cell's glyphs
  // that reach past their pen (the hook of a "J") keep inside its column.
  const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_PadOuterX;
  // As wide as the window, or as its columns when they need more (the tab
  // then scrolls sideways): the widths they took on the frame before.
  float width = 0.0f;
  if (const ImGuiTable* before = ImGui::TableFindByID(ImGui::GetID(id)))
    width = std::max(ImGui::GetContentRegionAvail().x, before->ColumnsAutoFitWidth);
  const bool open = ImGui::BeginTable(id, columns, flags, ImVec2(width, 0.0f));
  if (!open) ImGui::PopStyleVar();
  return open;
}

void end_grid() {
  ImGui::EndTable();
  ImGui::PopStyleVar();
}

void cell() { ImGui::TableNextColumn(); }

void share(const sb::Share& s) {
  const ShareCell c = share_cell(s);
  coloured(c.text, c.colour);
  hover(c.hover);
}

void kv(std::string_view key, std::string_view value) {
  cell();
  label(key);
  cell();
  strong(value);
}

void ask_frame(double seconds) { FRAME_WANTED = FRAME_WANTED ? std::min(*FRAME_WANTED, seconds) : seconds; }

std::optional<double> take_frame() { return std::exchange(FRAME_WANTED, std::nullopt); }

}  // namespace client::bench::report::draw
