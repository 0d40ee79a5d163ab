#include "client/ui/widgets.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "client/platform/spots.hpp"
#include "client/platform/text_wrap.hpp"
#include "sim/core/format.hpp"

namespace client::ui::widgets {

namespace {

ImVec2 text_size(std::string_view text) {
  return ImGui::CalcTextSize(text.data(), text.data() + text.size(), false);
}

// A printf format's fixed-point directive: where it stands and how many
// decimals it shows ("%.2f m": 2).
struct Directive {
  std::size_t begin = 0, end = 0;
  int decimals = 6;
};
std::optional<Directive> fixed_directive(std::string_view f) {
  for (std::size_t i = 0; i + 1 < f.size(); ++i) {
    if (f[i] != '%') continue;
    if (f[i + 1] == '%') {
      ++i;
      continue;
    }
    Directive d{i, i, 6};
    std::size_t j = i + 1;
    while (j < f.size() && std::string_view("-+ #0").find(f[j]) != std::string_view::npos) ++j;
    while (j < f.size() && f[j] >= '0' && f[j] <= '9') ++j;
    if (j < f.size() && f[j] == '.') {
      d.decimals = 0;
      for (++j; j < f.size() && f[j] >= '0' && f[j] <= '9'; ++j) d.decimals = std::min(d.decimals * 10 + (f[j] - '0'), 30);
    }
    if (j < f.size() && f[j] == 'l') ++j;
    if (j >= f.size() || f[j] != 'f') return std::nullopt;
    d.end = j + 1;
    return d;
  }
  return std::nullopt;
}

bool zero_text(std::string_view digits) { return digits.find_first_not_of("0.") == std::string_view::npos; }

// The toolkit writes the sign of a zero, and of a negative value that rounds
// to zero at the decimals shown ("-0.00"); such a value is shown unsigned. A
// field at rest is handed +0 to show, and keeps its own value unless the
// player edits it. A field being dragged keeps its value, with the zero's
// text written in place of the directive: a drag started afresh from +0 each
// frame would never leave zero in steps finer than the last decimal shown.
template <class Field>
bool unsigned_zero_field(const char* id, double& value, const char* format, Field&& field) {
  const std::optional<Directive> d = fixed_directive(format);
  if (!d || !std::isfinite(value) || !std::signbit(value) || !zero_text(sim::fixed(-value, d->decimals)))
    return field(value, format);
  if (ImGui::GetActiveID() != ImGui::GetID(id)) {
    double shown = 0.0;
    if (!field(shown, format)) return false;
    value = shown;
    return true;
  }
  std::string literal(format);
  literal.replace(d->begin, d->end - d->begin, sim::fixed(0.0, d->decimals));
  return field(value, literal.c_str());
}

}  // namespace

bool lit_button(const char* label, bool lit) {
  return ImGui::Selectable(label, lit, 0, ImGui::CalcTextSize(label));
}

bool refusable_button(const char* label, std::string_view refusal, std::string_view hint) {
  const bool refused = !refusal.empty();
  if (!refused) {
    const bool clicked = ImGui::Button(label);
    tooltip(hint);
    return clicked;
  }
  // Grey, not the live buttons' blue, whatever the pointer does: the toolkit's
  // fading alone leaves it looking pressable.
  const ImVec4 grey{0.26f, 0.27f, 0.29f, 1.0f};
  ImGui::BeginDisabled();
  ImGui::PushStyleColor(ImGuiCol_Button, grey);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, grey);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, grey);
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  (void)ImGui::Button(label);
  ImGui::PopStyleColor(4);
  ImGui::EndDisabled();
  tooltip(refusal);
  return false;
}

bool text_item(std::string_view text, int id) {
  ImGui::PushID(id);
  const bool clicked = ImGui::Selectable("##item", false, 0, text_size(text));
  ImGui::GetWindowDrawList()->AddText(ImGui::GetItemRectMin(), ImGui::GetColorU32(ImGuiCol_Text), text.data(),
                                      text.data() + text.size());
  ImGui::PopID();
  return clicked;
}

bool list_row(std::string_view text, bool selected, bool flagged, int id, bool fit) {
  const float wrap = std::max(ImGui::GetContentRegionAvail().x, 40.0f);
  const std::string lines = text_wrap::wrapped(*ImGui::GetFont(), ImGui::GetFontSize(), text, wrap);
  const ImVec2 size = text_size(lines);
  ImGui::PushID(id);
  // The text where the row starts: a selectable's box reaches into the spacing on its left.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const bool clicked = ImGui::Selectable("##row", selected, 0, ImVec2(fit ? size.x : 0.0f, size.y));
  const ImU32 colour = flagged ? IM_COL32(255, 100, 100, 255) : ImGui::GetColorU32(ImGuiCol_Text);
  ImGui::GetWindowDrawList()->AddText(at, colour, lines.data(), lines.data() + lines.size());
  ImGui::PopID();
  return clicked;
}

bool text_button(std::string_view text, const char* id, float width) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 size = text_size(text);
  ImGui::PushID(id);
  const bool clicked = ImGui::Button(
      "##button", ImVec2(std::max(width, size.x + 2 * style.FramePadding.x), size.y + 2 * style.FramePadding.y));
  const ImVec2 min = ImGui::GetItemRectMin();
  ImGui::GetWindowDrawList()->AddText(ImVec2(min.x + style.FramePadding.x, min.y + style.FramePadding.y),
                                      ImGui::GetColorU32(ImGuiCol_Text), text.data(), text.data() + text.size());
  ImGui::PopID();
  return clicked;
}

TypedRow typed_row(std::string_view caption, const char* id, std::string& text, bool& focus) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(caption.data(), caption.data() + caption.size());
  ImGui::SameLine();
  ImGui::SetNextItemWidth(110.0f);
  if (focus) {
    ImGui::SetKeyboardFocusHere();
    focus = false;
  }
  ImGui::InputText(id, &text);
  TypedRow row;
  row.lost = ImGui::IsItemDeactivated();
  row.enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
              ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter));
  row.tab = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Tab));
  // The toolkit keeps a lone field active through Tab (it tabs round to
  // itself): Tab gives up the keyboard here, as Enter does.
  if (row.tab && ImGui::IsItemActive()) {
    ImGui::ClearActiveID();
    row.lost = true;
  }
  ImGui::SameLine();
  row.set = ImGui::Button("Set");
  return row;
}

bool begin_typed_box(const char* id, float x, float y) {
  // Its size from the last frame it was drawn; a first frame trusts the place.
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  if (const ImGuiWindow* last = ImGui::FindWindowByName(id)) {
    x = std::max(std::min(x, display.x - last->Size.x), 0.0f);
    y = std::max(std::min(y, display.y - last->Size.y), 0.0f);
  }
  ImGui::SetNextWindowPos(ImVec2(x, y));
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                     ImGuiWindowFlags_NoFocusOnAppearing;
  // Room inside its frame, whatever the window it is opened from holds.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8.0f, 6.0f));
  const bool shown = ImGui::Begin(id, nullptr, flags);
  ImGui::PopStyleVar();
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  return shown;
}

void typed_line(std::string_view text) {
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 300.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
}

void grid_label(const char* text) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(text);
  ImGui::TableNextColumn();
  ImGui::SetNextItemWidth(-1.0f);
}

std::string fitted_text(std::string_view text, float width) {
  return fitted_text(*ImGui::GetFont(), ImGui::GetFontSize(), text, width);
}

std::string fitted_text(const ImFont& font, float size, std::string_view text, float width) {
  const auto fits = [&](std::string_view t) {
    return font.CalcTextSizeA(size, FLT_MAX, 0.0f, t.data(), t.data() + t.size()).x <= width + 0.01f;
  };
  if (fits(text)) return std::string(text);
  constexpr std::string_view ellipsis = "\u2026";
  // The starts that end on a code point's first byte, the longest that fits
  // found by halving.
  // A cut inside a number ("40,0…") would read as another figure: the
  // ends inside a run of digits and separators are not tried.
  const auto in_number = [](char c) { return (c >= '0' && c <= '9') || c == ',' || c == '.'; };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::vector<std::size_t> ends;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (in_number(text[i - 1]) && in_number(text[i]) && (digit(text[i - 1]) || digit(text[i]))) continue;
    ends.push_back(i);
  }
  if (ends.empty()) return std::string(ellipsis);
  const auto start = [&](std::size_t k) {
    std::string_view head = text.substr(0, ends[k]);
    while (!head.empty() && (head.back() == ' ' || head.back() == '\t')) head.remove_suffix(1);
    return std::string(head) + std::string(ellipsis);
  };
  std::size_t lo = 0, hi = ends.size();  // the answer is below hi
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (fits(start(mid))) lo = mid + 1;
    else hi = mid;
  }
  return lo == 0 ? std::string(ellipsis) : start(lo - 1);
}

void tooltip(std::string_view text) {
  if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
  show_tooltip(text);
}

void long_tooltip(std::string_view text) { tooltip(text); }

void show_tooltip(std::string_view text) {
  ImGui::BeginTooltip();
  tooltip_paragraph(text, false);
  ImGui::EndTooltip();
  spots::tip(text);
}

void hide_hover_texts() {
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip)) w->Hidden = true;
}

void tooltip_paragraph(std::string_view text, bool always) {
  const float em = ImGui::GetFontSize();
  // The width a tooltip's text may take on this display: its padding and
  // the display's safe margin on both sides left out.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float room = std::max(
      ImGui::GetIO().DisplaySize.x - 2.0f * (style.DisplaySafeAreaPadding.x + style.WindowPadding.x), 10.0f * em);
  if (!always && text_size(text).x <= std::min(60.0f * em, room)) {
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    return;
  }
  const std::string lines = text_wrap::wrapped(*ImGui::GetFont(), em, text, std::min(30.0f * em, room));
  ImGui::TextUnformatted(lines.data(), lines.data() + lines.size());
}

void wrapped_text(std::string_view text) {
  const float width = ImGui::CalcWrapWidthForPos(ImGui::GetCursorScreenPos(), 0.0f);
  const std::string lines = text_wrap::wrapped(*ImGui::GetFont(), ImGui::GetFontSize(), text, width);
  ImGui::TextUnformatted(lines.data(), lines.data() + lines.size());
}

void text_wrapped(std::string_view text) {
  const float pushed = ImGui::GetCurrentWindow()->DC.TextWrapPos;
  const float at = pushed < 0.0f ? 0.0f : pushed;
  const float width = ImGui::CalcWrapWidthForPos(ImGui::GetCursorScreenPos(), at);
  const std::string lines = text_wrap::wrapped(*ImGui::GetFont(), ImGui::GetFontSize(), text, width);
  ImGui::PushTextWrapPos(at);
  ImGui::TextUnformatted(lines.data(), lines.data() + lines.size());
  ImGui::PopTextWrapPos();
}

bool begin_over(const char* name, bool* open, int flags) {
  ImVec4 background = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
  background.w = 1.0f;
  ImGui::PushStyleColor(ImGuiCol_WindowBg, background);
  const bool shown = ImGui::Begin(name, open, flags);
  ImGui::PopStyleColor();
  return shown;
}

void weak_text(std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  wrapped_text(text);
  ImGui::PopStyleColor();
}

bool coloured_text(std::string_view text, Colour colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(colour.r, colour.g, colour.b, 255));
  wrapped_text(text);
  ImGui::PopStyleColor();
  return ImGui::IsItemClicked();
}

void strong_text(std::string_view text, ImFont* strong) {
  if (strong) ImGui::PushFont(strong);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (strong) ImGui::PopFont();
}

void heading_text(std::string_view text, ImFont* heading) { strong_text(text, heading); }

void FlowRow::place(float width) {
  if (!first_) {
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    const float next = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
    if (next + width <= right) ImGui::SameLine();
  }
  first_ = false;
}

bool FlowRow::button(std::string_view label, const char* id, std::string_view hover, bool enabled) {
  place(text_size(label).x + 2.0f * ImGui::GetStyle().FramePadding.x);
  ImGui::BeginDisabled(!enabled);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, 0.0f));
  const bool clicked = text_button(label, id);
  ImGui::PopStyleVar();
  ImGui::EndDisabled();
  if (!hover.empty()) tooltip(hover);
  return clicked && enabled;
}

bool FlowRow::text(std::string_view text, Colour colour, std::string_view hover) {
  // A text too long for what is left of the row starts a line of its own and wraps there.
  place(std::min(text_size(text).x, 120.0f));
  const bool clicked = coloured_text(text, colour);
  if (!hover.empty()) tooltip(hover);
  return clicked;
}

std::string decimals_format(double value, int most, std::string_view suffix) {
  most = std::clamp(most, 0, 9);
  int needed = 0;
  if (std::isfinite(value)) {
    std::string shown = sim::fixed(value, most);
    const std::size_t dot = shown.find('.');
    if (dot != std::string::npos) {
      std::size_t end = shown.size();
      while (end > dot + 1 && shown[end - 1] == '0') --end;
      needed = static_cast<int>(end - dot - 1);
    }
  }
  std::string escaped;
  for (char c : suffix) {
    escaped += c;
    if (c == '%') escaped += '%';
  }
  return fmt::format("%.{}f{}", needed, escaped);
}

bool drag_number(const char* id, double& value, float speed, double min, double max, std::string_view suffix,
                 int most) {
  const std::string format = decimals_format(value, most, suffix);
  const bool limited = min < max;
  // The format shows only the decimals the value has, so it must not also
  // round what a drag makes of it (a whole number would never move).
  ImGuiSliderFlags flags = ImGuiSliderFlags_NoRoundToFormat;
  if (limited) flags |= ImGuiSliderFlags_AlwaysClamp;
  const double before = value;
  drag_double(id, value, speed, limited ? &min : nullptr, limited ? &max : nullptr, format.c_str(), flags);
  if (!std::isfinite(value)) value = before;
  // Typed text keeps at most `most` decimals.
  if (value != before && ImGui::IsItemActive() && std::isfinite(value)) {
    const double scale = std::pow(10.0, std::clamp(most, 0, 9));
    const double rounded = std::round(value * scale) / scale;
    if (std::isfinite(rounded)) value = rounded;
  }
  return value != before;
}

bool drag_double(const char* id, double& value, float speed, const double* min, const double* max, const char* format,
                 int flags) {
  return unsigned_zero_field(id, value, format, [&](double& v, const char* shown) {
    return ImGui::DragScalar(id, ImGuiDataType_Double, &v, speed, min, max, shown, flags);
  });
}

bool slider_double(const char* id, double& value, double min, double max, const char* format, int flags) {
  return unsigned_zero_field(id, value, format, [&](double& v, const char* shown) {
    return ImGui::SliderScalar(id, ImGuiDataType_Double, &v, &min, &max, shown, flags);
  });
}

}  // namespace client::ui::widgets
