// The summary column drawn in Dear ImGui from its lines.

#include <algorithm>
#include <variant>

#include <fmt/format.h>
#include <imgui.h>

#include "client/ui/widgets.hpp"
#include "client/shellboard/summary.hpp"

namespace client::shellboard {

namespace {

using painter::Rgba;
using Kind = SummaryLine::Kind;

constexpr Rgba sd_grey = Rgba::opaque(150, 150, 150);
constexpr Rgba sd_change_blue = Rgba::opaque(130, 190, 255);

// Text at a size in points (the interface's text is 14 points), in a colour
// or the theme's, with the hover text of its key. A wrapped text breaks at
// a word, never inside a figure.
void sd_text(std::string_view text, float size, std::optional<Rgba> colour, HelpKey key, bool wrap = true) {
  ImGui::SetWindowFontScale(size / 14.0f);
  if (colour) ImGui::PushStyleColor(ImGuiCol_Text, colour->to_imgui());
  if (wrap) ui::widgets::wrapped_text(text);
  else ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (colour) ImGui::PopStyleColor();
  ImGui::SetWindowFontScale(1.0f);
  if (const std::string_view hover = help_text(key); !hover.empty()) ui::widgets::long_tooltip(hover);
}

// Beside the last item when `text` fits there at that size, else below it.
void sd_beside(std::string_view text, float size) {
  const float wide = ImGui::GetFont()->CalcTextSizeA(size, 1e9f, 0, text.data(), text.data() + text.size()).x;
  const float right = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + wide;
  if (right <= ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x) ImGui::SameLine();
}

void sd_marker(const std::string& marker) {
  if (marker.empty()) return;
  sd_beside(marker, 12.0f);
  sd_text(marker, 12.0f, sd_change_blue, 255, false);
}

void sd_heading(std::string_view text, ImFont* strong, HelpKey key) {
  if (strong) ImGui::PushFont(strong);
  ui::widgets::wrapped_text(text);
  if (strong) ImGui::PopFont();
  if (const std::string_view hover = help_text(key); !hover.empty()) ui::widgets::long_tooltip(hover);
}

void sd_mass_bar(const SummaryLine& line) {
  const float width = std::min(ImGui::GetContentRegionAvail().x, 260.0f);
  const ImVec2 a = ImGui::GetCursorScreenPos();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(a, {a.x + width, a.y + 10}, Rgba::opaque(40, 40, 40).to_imgui(), 2);
  float x = a.x;
  for (const auto& [colour, share] : line.parts) {
    const float w = width * static_cast<float>(share);
    draw->AddRectFilled({x, a.y}, {x + w, a.y + 10}, colour.to_imgui());
    x += w;
  }
  ImGui::InvisibleButton("##mass_bar", {std::max(width, 1.0f), 10});
  ui::widgets::long_tooltip(line.text);
}

// Notes where the last item was drawn under that label, among the hosting
// window's buttons, for event scripts.
void sd_note_item(Session& session, std::string_view label) {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  session.buttons.push_back({std::string(label), {a.x, a.y, b.x, b.y}});
}

}  // namespace

void summary(Session session, const sim::ShellDesign& round, const EditorState& editor, const Setting& setting,
             ImFont* strong) {
  const Summary s = summary_lines(session, round, editor, setting);
  DrawUi& draw = session.draw;
  ImGui::PushID("shell_summary");
  // Two points in from the column's edge: a letter whose ink reaches left
  // of where it is set (the "J" of "Jet") is not cut there.
  ImGui::Indent(2.0f);
  for (const SummaryLine& line : s.lines) {
    switch (line.kind) {
      case Kind::Note: sd_text(line.text, line.size, line.colour, line.key); break;
      case Kind::Row:
        sd_text(line.label, 12.5f, sd_grey, line.key, false);
        ImGui::SameLine();
        sd_text(line.text, 12.5f, std::nullopt, line.key);
        sd_marker(line.marker);
        break;
      case Kind::Heading: sd_heading(line.text, strong, line.key); break;
      case Kind::Separator: ImGui::Separator(); break;
      case Kind::MassBar: sd_mass_bar(line); break;
      case Kind::GunMenu: {
        // The button is min(available - 10, 250) wide; a longer name takes
        // a smaller face (down to 9 points) before it would be cut.
        const float width = std::max(std::min(ImGui::GetContentRegionAvail().x - 10.0f, 250.0f), 40.0f);
        const float pad = 2 * ImGui::GetStyle().FramePadding.x;
        const float at12 = ImGui::GetFont()->CalcTextSizeA(line.size, 1e9f, 0, line.text.c_str()).x;
        const float size = at12 + pad <= width ? line.size : std::max(9.0f, line.size * (width - pad) / at12);
        ImGui::SetWindowFontScale(size / 14.0f);
        if (ImGui::Button(fmt::format("{}##draw_gun_button", line.text).c_str(), {width, 0})) ImGui::OpenPopup("draw_gun");
        ImGui::SetWindowFontScale(1.0f);
        sd_note_item(session, "draw_gun");
        ui::widgets::long_tooltip(help_text(line.key));
        if (ImGui::BeginPopup("draw_gun")) {
          for (std::size_t i = 0; i < s.guns.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(s.guns[i].label.c_str(), draw.gun_pick == s.guns[i].pick))
              draw.gun_pick = s.guns[i].pick;
            sd_note_item(session, fmt::format("gun:{}", s.guns[i].label));
            ImGui::PopID();
          }
          ImGui::EndPopup();
        }
        break;
      }
      case Kind::RackButtons:
        for (std::size_t i = 0; i < s.rack_buttons.size(); ++i) {
          const CalloutButton& button = s.rack_buttons[i];
          // Left to right, on as many lines as the column needs.
          if (i > 0) {
            const float w = ImGui::GetFont()->CalcTextSizeA(11.5f, 1e9f, 0, button.label.c_str()).x +
                            2 * ImGui::GetStyle().FramePadding.x;
            const float right = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + w;
            if (right <= ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x) ImGui::SameLine();
          }
          ImGui::PushID(static_cast<int>(i));
          ImGui::SetWindowFontScale(11.5f / 14.0f);
          ImGui::BeginDisabled(!button.enabled);
          const bool pressed = ImGui::SmallButton(button.label.c_str());
          ImGui::EndDisabled();
          ImGui::SetWindowFontScale(1.0f);
          sd_note_item(session, button.label);
          if (!button.hover.empty()) ui::widgets::long_tooltip(button.hover);
          if (pressed && button.enabled)
            if (const auto* resize = std::get_if<CalloutAct::Resize>(&button.act.value); resize && !resize->resizes.empty())
              draw.pending_resizes = resize->resizes;
          ImGui::PopID();
        }
        break;
      case Kind::Price:
        sd_heading(line.text, strong, line.key);
        sd_marker(line.marker);
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(12, 1));
        if (!line.grid.empty() && ImGui::BeginTable("summary_price", 2)) {
          for (const auto& [text, price] : line.grid) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            sd_text(text, 11.5f, sd_grey, 80, false);
            ImGui::TableSetColumnIndex(1);
            sd_text(price, 11.5f, std::nullopt, 80, false);
          }
          ImGui::EndTable();
        }
        ImGui::PopStyleVar();
        break;
    }
  }
  ImGui::Unindent(2.0f);
  ImGui::PopID();
}

}  // namespace client::shellboard
