// The frame's link with the guided tutorial: the help request, the facts the
// done tests read, the Help window and the progress written when it changed.
#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "client/app/app.hpp"
#include "client/drive/drive_state.hpp"
#include "client/tutorial/tutorial_ui.hpp"
#include "client/ui/requests.hpp"
#include "sim/core/angles.hpp"

namespace client::app {

tutorial::Snapshot TavroselApp::tutorial_snapshot() const {
  tutorial::Snapshot s;
  const bool driving = mode == Mode::Drive && drive != nullptr;
  if (driving) {
    const sim::Vec2 focus = drive->camera_focus();
    s.drive_position = tutorial::Point{focus.x, focus.y};
    // The round of the first gun that has one ("-" marks a gun without).
    for (const GunStatus& gun : drive->guns())
      if (gun.round != "-") {
        s.loaded_round = gun.round;
        break;
      }
    s.firing_main = drive->fire;
    s.firing_machine_guns = drive->fire_secondary;
  }
  s.range_shell = range.shell.name;
  const sim::Blueprint& d = editor.design;
  s.lines = d.lines.size() + d.arcs.size();
  s.regions = editor.compiled.face_count;
  s.painted = editor.compiled.painted_faces;
  s.engines = d.engines.size();
  s.tracks = d.tracks.size();
  s.mounts = d.mounts.size();
  for (const sim::Turret& turret : d.turrets) s.guns += turret.guns.size();
  s.stores = d.tanks.size() + d.racks.size();
  s.arms = d.arms.size();
  s.doors = d.doors.size();
  s.wheels = d.wheels.size();
  s.problems = editor.compiled.vehicle.issues.size();
  // Mounts and their editor angles pair up to the shorter list.
  const std::vector<double> rest = editor.compiled.vehicle.rest_angles();
  const std::vector<double> angles = EditorState::mount_angles(editor.mount_states);
  for (std::size_t i = 0; i < std::min(rest.size(), angles.size()); ++i)
    s.turn = std::max(s.turn, std::abs(angles[i] - rest[i]) * sim::degrees_per_radian);
  s.view = {view.ppm, view.ox, view.oy};
  s.range_gun = {range.gun_at.x, range.gun_at.y, range.gun_dir.x, range.gun_dir.y};
  s.shots_fired = tutorial.shots_fired;
  s.samples_loaded = tutorial.samples_loaded;
  s.redo_available = !editor.redo_stack.empty();
  s.ammo_window_open = ammo.open;
  s.connected = mp.client.has_value();
  s.skirmish = mp.skirmish;
  s.in_match = mp.client && mp.client->session != nullptr && mp.client->my_unit().has_value();
  s.design_accepted = std::holds_alternative<ServerVerdict::Accepted>(mp.verdict.value);
  s.mode = multiplayer_shown() ? 3 : static_cast<std::uint8_t>(mode);
  return s;
}

void TavroselApp::tutorial_frame() {
  if (ui::HELP_REQUESTED.exchange(false)) tutorial.help();
  if (tutorial.open) {
    tutorial.evaluate(tutorial_snapshot());
    const ImGuiViewport* screen = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(screen->WorkPos.x + screen->WorkSize.x - 16.0f, screen->WorkPos.y + 44.0f),
                            ImGuiCond_FirstUseEver, ImVec2(1.0f, 0.0f));
    ImGui::SetNextWindowContentSize(ImVec2(tutorial_ui::content_width(tutorial.page), 0.0f));
    bool shown = true;
    // Opaque: it stands over every workplace, whose texts must not read
    // through its own.
    ImGui::SetNextWindowBgAlpha(1.0f);
    if (ImGui::Begin("Help", &shown, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse))
      tutorial_ui::show(tutorial, faces);
    ImGui::End();
    if (!shown) tutorial.dismiss();
  }
  if (!std::exchange(tutorial.save_pending, false) || screenshot) return;
  mp.remembered.tutorial = tutorial.progress;
  mp.save_remembered();
}

}  // namespace client::app
