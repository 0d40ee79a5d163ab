// The drive on the canvas: the zoom, the camera that follows the vehicle and
// leans toward the pointer, the keys and buttons that become the drive's
// controls, the world's ticks, the world view, and the clicks the canvas
// owns (turret plates, the crew priorities window); and the drive's keys.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <imgui.h>

#include "client/app/app.hpp"
#include "client/app/canvas.hpp"
#include "client/app/canvas_paint.hpp"
#include "client/app/options_window.hpp"
#include "client/ui/perf.hpp"
#include "client/app/shortcut_keys.hpp"
#include "client/drawings/crew_priorities_ui.hpp"
#include "client/drawings/turret_modes.hpp"
#include "client/drive/drive_state.hpp"
#include "client/drive/lean.hpp"
#include "client/drive/opening_zoom.hpp"
#include "client/drive/world_view.hpp"
#include "client/hud/hud_frame.hpp"
#include "client/platform/keys.hpp"
#include "client/platform/painter.hpp"
#include "client/hud/hit_piece.hpp"
#include "client/range/hit_preview.hpp"
#include "net/ops/ops.hpp"
#include "sim/world/world.hpp"

namespace client::app {

namespace {

// Applies an operation of the turret modes to the drive: none, or its refusal.
std::optional<std::string> act_on(DriveState& drive, const net::Op& op) {
  const sim::Result<void> done = drive.act(op);
  if (!done) return done.error();
  return std::nullopt;
}

// The density as the status line names it.
std::string_view density_word(hud::Density d) {
  switch (d) {
    case hud::Density::Compact: return "compact";
    case hud::Density::Full: return "full";
    case hud::Density::Off: return "off";
  }
  return "compact";
}

}  // namespace

void TavroselApp::drive_canvas(Shell& shell, const Rect& r, bool hovered) {
  DriveState& d = *drive;
  const ImGuiIO& io = ImGui::GetIO();
  const bool typing = io.WantTextInput;
  const bool pointer_known = ImGui::IsMousePosValid();

  // A test drive opens wide enough to show an enemy as far off as its guns
  // fight from, unless a zoom was set since it began (a prepared scene's);
  // the player's own from then on is kept.
  if (drive_zoom_due) {
    if (*drive_zoom_due == view.ppm) view.ppm = opening_zoom::of(*d.world, d.shown_unit(), {r.width(), r.height()});
    drive_zoom_due.reset();
  }
  // Zoom about the camera's point, which the camera sets below.
  if (hovered && pointer_known && io.MouseWheel != 0.0f) {
    const double factor = std::exp(0.003 * view::points_per_notch * io.MouseWheel);
    if (std::isfinite(factor) && factor > 0.0) view.ppm = std::clamp(view.ppm * factor, view::min_ppm, view::max_ppm);
  }
  const double dt = std::min(static_cast<double>(io.DeltaTime), 0.1);

  // The lean toward the pointer, which moves only while the pointer does.
  const double share = lean::share(mp.remembered.options.camera_lean, !typing && io.KeyShift);
  const sim::Vec2 centre{(r.x0 + r.x1) / 2.0, (r.y0 + r.y1) / 2.0};
  // A picture run leans toward no pointer: wherever the display's pointer
  // happens to be, and however long its frames take, the same scene gives
  // the same picture.
  if (!screenshot) {
    std::optional<sim::Vec2> pointer;
    if (hovered && pointer_known) pointer = sim::Vec2{io.MousePos.x, io.MousePos.y};
    lean::follow(drive_lean, pointer, centre, {r.width(), r.height()}, share, dt);
  }
  const auto follow = [&] {
    const sim::Vec2 f = d.camera_focus();
    view.ox = centre.x - drive_lean.offset.x - f.x * view.ppm;
    view.oy = centre.y - drive_lean.offset.y + f.y * view.ppm;
  };
  follow();

  // A picture run keeps the input its scene set.
  if (!screenshot) {
    const keys::KeyInput held = keys::input();
    d.forward = !typing && held.held(keys::Action::Forward);
    d.back = !typing && held.held(keys::Action::Back);
    d.left = !typing && held.held(keys::Action::Left);
    d.right = !typing && held.held(keys::Action::Right);
    // The pointer over the view aims and the buttons fire. Over a button of
    // the display (a turret plate's, the hit preview's picture) the guns
    // stay laid where they were and nothing fires, so that a click there
    // neither swings them round to it nor shoots. Off the view, or with no
    // pointer position (it left the window), the aim stays and the triggers
    // let go: the release of a button held out there may never reach us.
    const bool over = hovered && pointer_known;
    const bool on_button = over && (turret_modes::pointer_over_plate(io.MousePos.x, io.MousePos.y) ||
                                    hit_preview::pointer_over(io.MousePos.x, io.MousePos.y));
    if (over && !on_button) d.aim = view::to_world(view, {io.MousePos.x, io.MousePos.y});
    d.fire = over && !on_button && io.MouseDown[0];
    d.fire_secondary = over && !on_button && io.MouseDown[1];
  }

  const double before = d.world->time;
  const auto start = std::chrono::steady_clock::now();
  d.advance(dt);
  if (perf::on()) {
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double ticks = std::round((d.world->time - before) / DriveState::tick_s);
    const auto count = ticks >= 1.0 ? static_cast<std::uint32_t>(std::min(ticks, 4294967295.0)) : 0u;
    perf::record_sim(perf::meter(), spent.count(), count);
  }
  follow();
  if (!d.paused) shell.request_repaint();

  painter::ImGuiPainter p(*ImGui::GetWindowDrawList(), nullptr, &shell.textures());
  // The world's names are set apart once the display's plates stand: off
  // them, the scale bar and the windows over the canvas. The display is laid
  // out before the world is drawn, so that no mark's letter lies under a plate.
  labels::Board board({r.x0, r.y0, r.x1, r.y1});
  for (const labels::Box& b : paint::windows_over(r)) board.keep_clear(b);
  p.set_board(&board);
  // A held button is aiming or firing: it keeps the plate the pointer opened
  // but opens none.
  hud::Hover hover{std::nullopt, mp.remembered.hud, io.MouseDown[0] || io.MouseDown[1]};
  if (hovered && pointer_known) hover.pointer = painter::Point{io.MousePos.x, io.MousePos.y};
  const drive_ui::WorldToScreen world{{view.ox, view.oy}, view.ppm};
  hud::LaidOut display = hud::lay_out_hud(p, {r.x0, r.y0, r.x1, r.y1}, d, hover, {}, &world);
  for (const hud_layout::Placed& plate : display.used)
    if (plate.form != hud_layout::Form::Hidden) board.cover({plate.rect.left, plate.rect.top, plate.rect.right, plate.rect.bottom});
  drive_ui::draw_world(p, {r.x0, r.y0, r.x1, r.y1}, world, d);
  paint::scale_bar(*ImGui::GetWindowDrawList(), r.x0, r.y1, view.ppm, &board);
  hud::paint_hud(p, std::move(display));
  board.paint(p, label_pointer);
  p.set_board(nullptr);
  if (std::exchange(hit_preview::REPAINT, false)) shell.request_repaint();

  const turret_modes::DriveView turrets = d.turret_view();
  const auto act = [&](const net::Op& op) { return act_on(d, op); };
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && ImGui::IsMousePosValid(&io.MouseClickedPos[0]))
    if (const auto cmd = turret_modes::clicked(io.MouseClickedPos[0].x, io.MouseClickedPos[0].y))
      if (const auto said = turret_modes::local_cmds(turrets, std::span(&*cmd, 1), act)) status = *said;

  // The crew priorities of the followed unit (a remote view) or the player's
  // own; none without a player unit.
  const std::optional<std::size_t> ordered = d.ordered_unit();
  const std::size_t unit_index = ordered.value_or(0);
  const sim::Unit* unit = ordered && *ordered < d.world->units.size() ? &d.world->units[*ordered] : nullptr;
  sim::CrewPriorities order = mp.remembered.crew_priorities;
  const crew_priorities_ui::Outcome outcome =
      crew_priorities_ui::frame(*ImGui::GetCurrentContext(), r.x0, r.y1, unit, order, typing);
  if (outcome.send && unit)
    (void)d.act(net::Op{net::Op::CrewPriorities{unit_index, {outcome.send->jobs.begin(), outcome.send->jobs.end()}}});
  if (outcome.changed) {
    mp.remembered.crew_priorities = order;
    mp.save_remembered();
  }
}

void TavroselApp::next_shell() {
  if (!drive) return;
  ++tutorial.shell_presses;
  const auto loaded = [&]() -> std::string {
    for (const GunStatus& gun : drive->guns())
      if (gun.round != "-") return gun.round;
    return {};
  };
  const std::string before = loaded();
  const auto round = drive->cycle_shell();
  if (!round) status = "No gun to load";
  // One kind aboard: the press loads the same again, and says so.
  else if (*round == before) status = fmt::format("Shell: {} (the only kind aboard)", *round);
  else status = fmt::format("Shell: {}", *round);
}

void TavroselApp::drive_keys(Shell& shell) {
  const keys::KeyInput k = keys::input();
  // The display's density is the player's, drive or none, and steps first:
  // a shell key in the same frame has the last word in the status line.
  if (k.pressed(keys::Action::Hud)) {
    mp.remembered.hud = hud::next_density(mp.remembered.hud);
    mp.save_remembered();
    status = fmt::format("Display: {} (H to change)", density_word(mp.remembered.hud));
  }
  if (!drive) return;
  DriveState& d = *drive;
  InputLayer& input = shell.input();
  const bool tab = input.consume_key(Key::Tab, Modifiers{});
  const ImGuiIO& io = ImGui::GetIO();
  const Rect& c = canvas_rect;
  const bool middle = ImGui::IsMouseClicked(ImGuiMouseButton_Middle) && ImGui::IsMousePosValid() &&
                      io.MousePos.x >= c.x0 && io.MousePos.x < c.x1 && io.MousePos.y >= c.y0 && io.MousePos.y < c.y1;
  if (k.pressed(keys::Action::NextShell) || tab || middle) next_shell();
  if (k.pressed(keys::Action::Restart)) {
    d.restart();
    status = "Restarted";
  }
  if (k.pressed(keys::Action::Pause)) d.paused = !d.paused;
  const bool auto_turrets = k.pressed(keys::Action::AutoTurrets), hold_fire = k.pressed(keys::Action::HoldFire);
  if (auto_turrets || hold_fire) {
    const auto act = [&](const net::Op& op) { return act_on(d, op); };
    if (const auto said = turret_modes::local_keys(d.turret_view(), auto_turrets, hold_fire, act)) status = *said;
  }
}

}  // namespace client::app
