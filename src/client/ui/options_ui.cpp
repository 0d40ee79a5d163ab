/*
 * Passes the player's options on to code that never sees their record, words the hover texts, and
 * draws the row that limits kept recordings. `publish` writes the mirrors, which readers then
 * poll; `bot_names` decodes the one that is atomic. `retention_field` works straight on the
 * settings it is given and writes to them only after a change.
 */
#include "client/ui/options_ui.hpp"

#include <algorithm>
#include <optional>
#include <variant>

#include <fmt/format.h>
#include <imgui.h>

#include "client/platform/keys.hpp"
#include "client/settings/remembered.hpp"
#include "client/ui/perf.hpp"
#include "client/ui/widgets.hpp"

namespace client {

namespace hit_preview {
// One copy per thread: `publish` changes only the copies of the thread it runs on, and another
// thread keeps these starting values.
thread_local options_ui::HitPreviewMode MODE = options_ui::HitPreviewMode::WhatWasHit;
thread_local options_ui::Pace PACE = options_ui::Pace::Slow;
}  // namespace hit_preview

namespace options_ui {

std::atomic<std::uint8_t> BOT_NAMES{static_cast<std::uint8_t>(BotNames::Always)};

BotNames bot_names() {
  const std::uint8_t v = BOT_NAMES.load(std::memory_order_acquire);
  // A byte other than 1 or 2 reads as `Always`, so a value out of range still gives a valid
  // choice.
  return v == 1 ? BotNames::MySide : v == 2 ? BotNames::Never : BotNames::Always;
}

void publish(const Options& options) {
  keys::set_layout(options.layout);
  BOT_NAMES.store(static_cast<std::uint8_t>(options.bot_names), std::memory_order_release);
  perf::MODE = options.perf;
  hit_preview::MODE = options.hit_preview;
  hit_preview::PACE = options.hit_anim;
}

std::string_view window_hover() {
  // Built on the first call and kept, so the returned view never dangles.
  static const std::string text = [] {
    std::string out;
    for (const Section& s : sections) {
      if (!out.empty()) out += ", ";
      out += s.holds;
    }
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
  }();
  return text;
}

std::string report_hover(std::string_view saved, ReportSending sending) {
  if (sending == ReportSending::Never)
    return fmt::format("{} in a folder in bug-reports on this computer: Options say bug reports are never sent",
                       saved);
  return fmt::format("{} in a folder, and send them to the receiver the Options name if you agree", saved);
}

namespace {

// Asks about the item drawn last, so call it directly after that item.
void hover_tip(const char* text) {
  if (!ImGui::IsItemHovered()) return;
  ImGui::SetNextWindowBgAlpha(1.0f);
  ui::widgets::show_tooltip(text);
}

}  // namespace

void retention_field(remembered::ReplaySettings& replays) {
  using remembered::Retention;
  const Retention effective = replays.effective();
  const auto* newest = std::get_if<remembered::retention::Newest>(&effective.value);
  bool all = !newest;
  // Capped before the cast, as a large unsigned count could turn negative: 4000000000 shows as
  // 10000. With no count in effect the field shows 50, which clearing the box then stores.
  int count = newest ? static_cast<int>(std::min<std::uint32_t>(newest->count, 10000)) : 50;
  std::optional<Retention> chosen;
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Keep the newest");
  ImGui::SameLine();
  ImGui::BeginDisabled(all);
  ImGui::SetNextItemWidth(80);
  // A number typed into the field can pass the drag limits; unclamped, -1 would become 4294967295.
  if (ImGui::DragInt("##retention", &count, 0.2f, 0, 10000)) chosen = Retention::newest(static_cast<std::uint32_t>(std::clamp(count, 0, 10000)));
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::TextUnformatted("automatic recordings");
  // The box goes under the row when the window is too narrow for it.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float box = ImGui::GetFrameHeight() + style.ItemInnerSpacing.x + ImGui::CalcTextSize("all of them").x;
  if (ImGui::GetItemRectMax().x + style.ItemSpacing.x + box <= ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x)
    ImGui::SameLine();
  // The click has already flipped `all`, so it holds the new choice here.
  if (ImGui::Checkbox("all of them", &all))
    chosen = all ? Retention::all() : Retention::newest(static_cast<std::uint32_t>(count));
  hover_tip("0 keeps none, except the replay a bug report copies into its folder");
  // Only a change is stored: an older file's `keep` stays in effect until then.
  if (chosen && !(*chosen == effective)) replays.retention = *chosen;
}

}  // namespace options_ui
}  // namespace client
