// The Drive workplace's side panel (the battle choice, where the drive takes
// place, the controls with the keys of the keyboard layout, and while
// driving the drive's buttons, guns, warnings and clock) and the start of a
// test drive from the designer.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "client/ui/options_ui.hpp"
#include "client/ui/widgets.hpp"
#include "client/app/app.hpp"
#include "client/drive/opening_zoom.hpp"
#include "client/app/layout.hpp"
#include "client/ui/widgets.hpp"
#include "client/ui/requests.hpp"
#include "client/drive/drive_state.hpp"
#include "client/drive/drive_status.hpp"
#include "client/recordings/drive_tape.hpp"
#include "client/editor/journal.hpp"
#include "client/editor/limits.hpp"
#include "client/multiplayer/battle_chooser.hpp"
#include "client/platform/controls.hpp"
#include "client/tutorial/tutorial_ui.hpp"
#include "net/protocol/match_clock.hpp"
#include "sim/core/format.hpp"
#include "sim/core/utf8.hpp"
#include "sim/world/world.hpp"

namespace client::app {

namespace {

constexpr float side_width = 290.0f;

std::string joined(const std::vector<std::string>& texts, std::string_view with) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += with;
    out += texts[i];
  }
  return out;
}

void hint(std::string_view text) { ui::widgets::weak_text(text); }

// The drive's buttons, its guns and warnings, its clock and the way back.
void drive_lines(TavroselApp& app) {
  DriveState& d = *app.drive;
  if (ImGui::Button("Restart")) d.restart();
  ImGui::SameLine();
  if (ImGui::Button(d.paused ? "Resume" : "Pause")) d.paused = !d.paused;
  ImGui::SameLine();
  if (ImGui::Button("Next shell"))
    if (const auto round = d.cycle_shell()) app.status = fmt::format("Shell: {}", *round);
  // The row wraps where the panel is too narrow for the last button.
  ImGui::SameLine();
  const ImGuiStyle& style = ImGui::GetStyle();
  if (ImGui::GetContentRegionAvail().x < ImGui::CalcTextSize("Report bug (F8)").x + 2 * style.FramePadding.x)
    ImGui::NewLine();
  // The glue begins the report in the next frame (a clicked request waits one).
  if (ImGui::Button("Report bug (F8)")) ui::REPORT_REQUESTED = true;
  ui::widgets::tooltip(options_ui::report_hover("Save the replay of this drive, a screenshot, the design and your description",
                                                 app.mp.remembered.options.report_sending));
  ImGui::PushTextWrapPos(0.0f);
  for (const GunStatus& g : d.guns()) {
    const std::string line = drive::gun_line(g);
    ui::widgets::text_wrapped(line);
  }
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 100 / 255.0f, 100 / 255.0f, 1.0f));
  for (const std::string& w : d.warnings()) ui::widgets::text_wrapped(w);
  ImGui::PopStyleColor();
  ImGui::PopTextWrapPos();
  ImGui::Separator();
  ImGui::TextUnformatted(fmt::format("World time {} s", sim::fixed(d.world->time, 1)).c_str());
  if (ImGui::Button("Back to design")) app.mode = Mode::Design;
}

}  // namespace

std::string TavroselApp::drive_ended_line(const DriveState& d) {
  const std::string& name = d.vehicle->name;
  // A length rounds down, as the replay list reads the drive's recording.
  const auto gone = net::match_clock::elapsed_seconds(d.world->time);
  const std::string lasted = drive::clock_text(static_cast<double>(gone));
  std::string line = sim::utf8::trim(name).empty() ? fmt::format("Test drive ended after {}", lasted)
                                                   : fmt::format("Test drive of '{}' ended after {}", name, lasted);
  if (d.tape && d.tape->recording())
    line += d.tape->long_enough(*d.world) ? "; Replays keeps its recording" : "; too short for Replays to keep";
  return line;
}

std::optional<TavroselApp::DriveRefusal> TavroselApp::drive_refusal(const sim::Vehicle& vehicle) {
  if (!vehicle.issues.empty()) {
    std::vector<std::string> texts;
    for (const sim::Issue& issue : vehicle.issues) texts.push_back(issue.text);
    const std::string count = fmt::format("{} problem{}", texts.size(), texts.size() == 1 ? "" : "s");
    return DriveRefusal{fmt::format("Cannot drive: the design has {}: {}", count, joined(texts, "; ")),
                        fmt::format("Cannot drive: {}; see the Problems window", count)};
  }
  // No armour and no running gear: the proving ground would hold a point,
  // which no engine could move and nothing could hit.
  if (!limits::size_check(vehicle) && vehicle.wheels.empty()) {
    std::string text = "Cannot drive: the design has no hull yet; draw one with the Line or Rectangle tool";
    return DriveRefusal{text, text};
  }
  return std::nullopt;
}

void TavroselApp::enter_drive() {
  // The drive is of the design as it stands: its compile, waited for.
  sim::Vehicle vehicle = editor.settled().vehicle;
  if (auto refused = drive_refusal(vehicle)) {
    mode = Mode::Design;
    status = refused->text;
    status_shorter = {std::move(refused->text), std::move(refused->shorter)};
    // The whole list stands where the player reads the design's problems.
    if (!vehicle.issues.empty()) designer.windows.show("problems");
    return;
  }
  std::optional<TapeSetup> recording;
  if (!screenshot)
    recording = TapeSetup{mp.replays_dir(), mp.remembered.replays.effective(), editor.design.name,
                          editor.design.to_json()};
  journal::note(fmt::format("test drive started with '{}'", editor.design.name));
  // The earlier drive, if any, ends its recording first.
  leave_drive();
  drive = std::make_unique<DriveState>(DriveState::test_drive(std::move(vehicle), std::move(recording)));
  const std::vector<std::string> warnings = drive->warnings();
  status = warnings.empty() ? std::string("Driving. See the keys in the panel on the left.")
                            : fmt::format("Driving, but {}", joined(warnings, ", "));
  tools.clear_pending();
  tools.placing_store.reset();
  tools.placing_engine = tools.placing_mount = false;
  tools.mount_design.reset();
  mode = Mode::Drive;
  view.ppm = opening_zoom::closest;
  drive_zoom_due = view.ppm;
}

PanelRect TavroselApp::drive_panels(const Panels& panels) {
  const PanelRect& top = panels.top;
  const float x0 = top.pos.x, x1 = top.pos.x + top.size.x;
  const float y0 = top.pos.y + top.size.y;
  const float y1 = std::max(y0, panels.status.pos.y);
  if (begin_panel("##drive_side", {{x0, y0}, {side_width, y1 - y0}})) {
    // One scroll area, with a scroll bar when it is taller than the panel:
    // a skirmish's settings and its start button stay within reach in a
    // small window.
    if (ImGui::BeginChild("##drive_body", ImVec2(0, 0), false)) {
      if (side_scroll) ImGui::SetScrollY(*side_scroll);
      mp_ui::battle_chooser(mp, &editor.compiled.vehicle, price.breakdown.get(), editor.design.to_json(), status,
                            faces.heading);
      drive_panel();
    }
    ImGui::EndChild();
  }
  ImGui::End();
  return {{x0 + side_width, y0}, {std::max(0.0f, x1 - x0 - side_width), y1 - y0}};
}

void TavroselApp::drive_panel() {
  ImGui::Separator();
  if (faces.heading) ImGui::PushFont(faces.heading);
  ImGui::TextUnformatted("Drive");
  if (faces.heading) ImGui::PopFont();
  hint("Your design in the proving ground: a target hulk, an enemy casemate that shoots back, steel test plates and "
       "concrete cover.");
  // While driving, the drive's own lines come first, so that they are
  // never scrolled out of sight by the keys.
  if (drive) {
    ImGui::Separator();
    drive_lines(*this);
  }
  ImGui::Separator();
  ImGui::Dummy(ImVec2(0, 4));
  if (ImGui::BeginTable("drive_controls", 2, ImGuiTableFlags_SizingFixedFit)) {
    ImGui::TableSetupColumn("keys", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("what", ImGuiTableColumnFlags_WidthStretch);
    for (const auto& [keys, what] : tutorial_ui::drive_keys()) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      const std::string shown = controls::shown(keys);
      if (faces.monospace) ImGui::PushFont(faces.monospace);
      ImGui::TextUnformatted(shown.c_str());
      if (faces.monospace) ImGui::PopFont();
      ImGui::TableNextColumn();
      ui::widgets::text_wrapped(what);
    }
    ImGui::EndTable();
  }
  if (drive) {
    ImGui::Separator();
    hint("Shells take time to arrive. Armour and parts keep their holes; guns, engines and tracks also lose health and "
         "stop at zero. Each 1 % of a part shot away costs it 4 % of what it gives until the holes are mended. The crew "
         "repair broken parts first, then damaged ones, then mend the holes (parts before armour), as long as there is "
         "scrap.");
  }
}

}  // namespace client::app
