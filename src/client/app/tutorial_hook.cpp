// The frame's link with the guided tutorial: the help request, the facts the
// done tests read, the Help window and the progress written when it changed.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include <span>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/drive/drive_state.hpp"
#include "client/drive/world_view.hpp"
#include "client/hud/hud_frame.hpp"
#include "client/replays/replays_ui.hpp"
#include "net/client/client.hpp"
#include "sim/world/world.hpp"
#include "client/tutorial/targets.hpp"
#include "client/tutorial/tutorial_ui.hpp"
#include "client/ui/requests.hpp"
#include "client/ui/window_place.hpp"
#include "client/platform/controls.hpp"
#include "sim/core/angles.hpp"

namespace client::app {

tutorial::Snapshot TavroselApp::tutorial_snapshot() {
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
  // The top bar's count, so that "Problems and Fix" is done only when the
  // top bar says "No problems".
  s.problems = problem_count();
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

namespace {

// The windows the Help window keeps clear of: every window shown this
// frame or the last, but the canvas and itself (child windows, pop-ups and
// hover texts go with their own); the top bar's controls apart (`bar`),
// which it never covers where it can help it.
std::vector<tutorial_ui::Box> windows_around_help(std::vector<tutorial_ui::Box>& bar,
                                                  std::vector<const ImGuiWindow*>* windows = nullptr) {
  std::vector<tutorial_ui::Box> out;
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
    if (!(w->Active || w->WasActive) || w->Size.x <= 0 || w->Size.y <= 0) continue;
    if (w->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_Popup)) continue;
    const std::string_view name = w->Name;
    if (name == "Help" || name == "##canvas" || name.starts_with("Debug##"))
      continue;
    (name == "##top_bar" ? bar : out).push_back({w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y});
    if (windows && name != "##top_bar") windows->push_back(w);
  }
  return out;
}

// The Help window stands over every window the player works in while it
// is open: the ammunition window, opened as a step asks, covered it whole,
// and the Help button, which only opens it, then did nothing to be seen.
// The menus, lists and hover texts opened over it, and the overlays that
// take no input, still stand over it.
void help_in_front(ImGuiWindow& help) {
  ImVector<ImGuiWindow*>& windows = ImGui::GetCurrentContext()->Windows;
  const int at = ImGui::FindWindowDisplayIndex(&help);
  if (at < 0) return;
  int over = -1;  // the frontmost of those windows that stands over it
  for (int i = at + 1; i < windows.Size; ++i) {
    const ImGuiWindow* w = windows[i];
    if (!(w->Active || w->WasActive) || w->IsFallbackWindow) continue;
    if (w->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip |
                    ImGuiWindowFlags_NoMouseInputs))
      continue;
    over = i;
  }
  if (over < 0) return;
  // Just in front of it; the toolkit puts each window's children after it
  // at the end of the frame.
  windows.erase(windows.Data + at);
  windows.insert(windows.Data + over, &help);
}

// What a page window (the Career, Replays or Multiplayer screen) shows:
// its text lines and controls, each row of them one box, from what it and
// its children drew this frame; not its background, frames as large as a
// quarter of it, nor long thin lines (separators, borders). The page's own box
// stands for the page everywhere, empty room included; a window standing
// over its empty room covers nothing of it.
std::vector<tutorial_ui::Box> drawn_rows(const ImGuiWindow& page) {
  const float page_area = page.Size.x * page.Size.y;
  std::vector<tutorial_ui::Box> pieces;
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
    if (w->RootWindow != &page || !w->Active || !w->DrawList) continue;
    const ImDrawList& list = *w->DrawList;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) continue;
      for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
        float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
        bool seen = false;
        for (unsigned k = 0; k < 3; ++k) {
          const unsigned at = cmd.IdxOffset + i + k;
          if (at >= static_cast<unsigned>(list.IdxBuffer.Size)) break;
          const ImDrawVert& v = list.VtxBuffer[static_cast<int>(cmd.VtxOffset + list.IdxBuffer[static_cast<int>(at)])];
          if ((v.col >> IM_COL32_A_SHIFT) & 0xFF) seen = true;
          x0 = std::min(x0, v.pos.x), y0 = std::min(y0, v.pos.y), x1 = std::max(x1, v.pos.x), y1 = std::max(y1, v.pos.y);
        }
        x0 = std::max(x0, cmd.ClipRect.x), y0 = std::max(y0, cmd.ClipRect.y);
        x1 = std::min(x1, cmd.ClipRect.z), y1 = std::min(y1, cmd.ClipRect.w);
        if (!seen || x1 - x0 <= 0 || y1 - y0 <= 0) continue;
        if (std::min(x1 - x0, y1 - y0) <= 3.5f && std::max(x1 - x0, y1 - y0) > 30.0f) continue;
        if ((x1 - x0) * (y1 - y0) > page_area / 4) continue;
        pieces.push_back({x0, y0, x1, y1});
      }
    }
  }
  // Glyph by glyph into rows: a piece joins a row it overlaps in height and
  // stands within a word's gap of.
  std::ranges::sort(pieces, {}, [](const tutorial_ui::Box& b) { return std::pair{b.y0, b.x0}; });
  constexpr float gap = 16.0f;
  const auto joins = [](const tutorial_ui::Box& r, const tutorial_ui::Box& p) {
    const float over = std::min(r.y1, p.y1) - std::max(r.y0, p.y0);
    return over >= 0.5f * std::min(r.y1 - r.y0, p.y1 - p.y0) && p.x0 <= r.x1 + gap && p.x1 >= r.x0 - gap;
  };
  const auto join = [](tutorial_ui::Box& r, const tutorial_ui::Box& p) {
    r = {std::min(r.x0, p.x0), std::min(r.y0, p.y0), std::max(r.x1, p.x1), std::max(r.y1, p.y1)};
  };
  std::vector<tutorial_ui::Box> rows;
  for (const tutorial_ui::Box& p : pieces) {
    const auto row = std::ranges::find_if(rows, [&](const tutorial_ui::Box& r) { return joins(r, p); });
    if (row == rows.end()) rows.push_back(p);
    else join(*row, p);
  }
  // Rows begun apart (a tall letter before the short ones) that came to
  // meet.
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < rows.size() && !joined; ++i)
      for (std::size_t k = i + 1; k < rows.size() && !joined; ++k)
        if (joins(rows[i], rows[k])) {
          join(rows[i], rows[k]);
          rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(k));
          joined = true;
        }
  }
  return rows;
}

tutorial_ui::Box box_of(const hud_layout::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Where the player's own vehicle stands on the screen in a battle (the
// match the player holds a vehicle in, or the test drive), all of it to its
// guns' muzzles; none elsewhere.
std::optional<tutorial_ui::Box> own_vehicle_on_screen(const TavroselApp& app) {
  if (app.replays_ui->open || app.career.open) return std::nullopt;
  if (app.multiplayer_shown()) {
    const Multiplayer& mp = app.mp;
    const std::optional<std::size_t> mine = mp.client ? mp.client->my_unit() : std::nullopt;
    if (!mp.view || !mine || *mine >= mp.view->world->units.size()) return std::nullopt;
    return box_of(drive_ui::unit_screen_box(mp.view->world->units[*mine], {{mp.pan.x, mp.pan.y}, mp.zoom}));
  }
  const DriveState* drive = app.drive.get();
  if (app.mode != Mode::Drive || !drive || drive->shown_unit() >= drive->world->units.size()) return std::nullopt;
  return box_of(drive_ui::unit_screen_box(drive->world->units[drive->shown_unit()],
                                          {{app.view.ox, app.view.oy}, app.view.ppm}));
}

// The edited design's box on the designer's canvas; on the firing range's,
// the box of the design and the gun that fires at it; none elsewhere.
std::optional<tutorial_ui::Box> design_on_canvas(const TavroselApp& app) {
  if (app.mode == Mode::Drive || app.replays_ui->open || app.career.open || app.multiplayer_shown())
    return std::nullopt;
  const auto bounds = app.editor.bounds();
  if (!bounds) return std::nullopt;
  const sim::Vec2 a = workplace::to_screen(app.view, bounds->first), b = workplace::to_screen(app.view, bounds->second);
  tutorial_ui::Box box{static_cast<float>(std::min(a.x, b.x)), static_cast<float>(std::min(a.y, b.y)),
                       static_cast<float>(std::max(a.x, b.x)), static_cast<float>(std::max(a.y, b.y))};
  if (app.mode == Mode::Range) {
    const sim::Vec2 gun = workplace::to_screen(app.view, app.range.gun_at);
    box = {std::min(box.x0, static_cast<float>(gun.x)), std::min(box.y0, static_cast<float>(gun.y)),
           std::max(box.x1, static_cast<float>(gun.x)), std::max(box.y1, static_cast<float>(gun.y))};
  }
  return box;
}

// A window's box on the screen; none when it is not shown, or stands
// wholly behind a window in front of it (the range's panels behind the
// ammunition window at the smallest display): nothing of it is in sight.
std::optional<tutorial_ui::Box> window_box(const ImGuiWindow* w) {
  if (!w || !(w->Active || w->WasActive) || w->Size.x <= 0 || w->Size.y <= 0) return std::nullopt;
  const tutorial_ui::Box box{w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y};
  const ImVector<ImGuiWindow*>& windows = ImGui::GetCurrentContext()->Windows;
  for (int i = ImGui::FindWindowDisplayIndex(const_cast<ImGuiWindow*>(w)) + 1; i > 0 && i < windows.Size; ++i) {
    const ImGuiWindow* over = windows[i];
    if (!over->Active || (over->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Tooltip |
                                         ImGuiWindowFlags_Popup | ImGuiWindowFlags_NoMouseInputs)))
      continue;
    if (std::string_view(over->Name) == "Help") continue;
    if (over->Pos.x <= box.x0 && over->Pos.y <= box.y0 && over->Pos.x + over->Size.x >= box.x1 &&
        over->Pos.y + over->Size.y >= box.y1)
      return std::nullopt;
  }
  return box;
}
std::optional<tutorial_ui::Box> window_box(const char* name) { return window_box(ImGui::FindWindowByName(name)); }

// A designer window by its row's id, whatever its title and generation.
std::optional<tutorial_ui::Box> designer_window_box(std::string_view id) {
  const std::string tag = fmt::format("##designer_window_{}_", id);
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (!(w->Flags & ImGuiWindowFlags_ChildWindow) && std::string_view(w->Name).find(tag) != std::string_view::npos)
      if (const auto box = window_box(w)) return box;
  return std::nullopt;
}

// The square points of the boxes a window of that size covers at `at`.
double cover_of(const std::vector<tutorial_ui::Box>& boxes, tutorial_ui::Spot at, ImVec2 size) {
  std::vector<ui::Rect> rects;
  for (const tutorial_ui::Box& b : boxes) rects.push_back({b.x0, b.y0, b.x1, b.y1});
  return ui::covered(rects, {at.x, at.y}, size.x, size.y);
}

// The strip's size before the toolkit has measured it: its title bar, the
// row of buttons (the done mark beside them), the step's title and wrapped
// text.
ImVec2 strip_estimate(const tutorial::Tutorial& t) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const std::string text = controls::shown(t.current_step().text);
  const float lines = ImGui::CalcTextSize(text.c_str(), nullptr, false, tutorial_ui::strip_width).y;
  const float rows = ImGui::GetTextLineHeightWithSpacing() * 1.5f;
  return {tutorial_ui::strip_width + 2 * style.WindowPadding.x,
          ImGui::GetFrameHeight() * 2 + 2 * style.WindowPadding.y + lines + rows + 2 * style.ItemSpacing.y};
}

// Where a target of the step stands on the screen this frame, box by box
// (a window whole; the tree's rows and the drawing; the plates), added to
// `out`: nothing where it is not on this screen.
void add_target_boxes(const TavroselApp& app, tutorial::Target target, std::vector<tutorial_ui::Box>& out) {
  using tutorial::Target;
  const bool workplace = !app.career.open && !app.replays_ui->open && !app.multiplayer_shown();
  const bool designing = workplace && app.mode == Mode::Design;
  const bool ranging = workplace && app.mode == Mode::Range;
  const auto add = [&](std::optional<tutorial_ui::Box> box) {
    if (box) out.push_back(*box);
  };
  const auto plates = [&](std::initializer_list<std::string_view> names) {
    for (const hud_layout::Placed& p : hud::LAID_OUT)
      if (names.size() == 0 || std::ranges::find(names, p.name) != names.end()) out.push_back(box_of(p.rect));
  };
  const auto ammo_items = [&](auto keep) {
    if (!app.ammo.open) return;
    for (const auto& [label, r] : app.ammo.buttons)
      if (keep(std::string_view(label)) && r[2] > r[0]) out.push_back({r[0], r[1], r[2], r[3]});
  };
  switch (target) {
    case Target::Design:
      if (designing || ranging) add(design_on_canvas(app));
      break;
    case Target::ToolStrip:
      if (designing) add(window_box("##tool_strip"));
      break;
    case Target::StatusBar: add(window_box("##status_bar")); break;
    case Target::Inspector:
    case Target::DesignSummary:
    case Target::Problems:
    case Target::Materials:
    case Target::Engines:
    case Target::Mounts:
    case Target::Stores:
    case Target::Crew:
    case Target::Automation:
    case Target::Cost:
    case Target::Sketch: {
      static constexpr std::array<std::string_view, 11> ids{"inspector", "summary", "problems",   "materials",
                                                            "engines",   "mounts",  "stores",     "crew",
                                                            "automation", "cost",   "sketch"};
      if (designing)
        add(designer_window_box(ids[static_cast<std::size_t>(target) - static_cast<std::size_t>(Target::Inspector)]));
      break;
    }
    case Target::RangePanel:
      if (ranging) add(window_box("##range_side"));
      break;
    case Target::ShotList:
      if (ranging) add(window_box("##last_shot"));
      break;
    case Target::Timeline:
      if (ranging) add(window_box("##range_timeline"));
      break;
    case Target::AmmoHeader:
      if (app.ammo.open && app.ammo.header[2] > app.ammo.header[0])
        out.push_back({app.ammo.header[0], app.ammo.header[1], app.ammo.header[2], app.ammo.header[3]});
      break;
    case Target::AmmoParts:
      ammo_items([](std::string_view l) { return l.starts_with("tree:"); });
      if (app.ammo.open && app.ammo.drawing[2] > app.ammo.drawing[0])
        out.push_back({app.ammo.drawing[0], app.ammo.drawing[1], app.ammo.drawing[2], app.ammo.drawing[3]});
      break;
    case Target::AmmoName: ammo_items([](std::string_view l) { return l == "name"; }); break;
    case Target::GunPlate: plates({"guns"}); break;
    case Target::KeyLine: plates({"legend"}); break;
    case Target::Plates: plates({}); break;
    case Target::ScaleBar: plates({"scale"}); break;
    case Target::Vehicles: {
      const auto all = [&](const sim::World& world, std::size_t mine, const drive_ui::WorldToScreen& view) {
        for (std::size_t i = 0; i < world.units.size(); ++i)
          if (i != mine) out.push_back(box_of(drive_ui::unit_screen_box(world.units[i], view)));
      };
      if (app.multiplayer_shown()) {
        const Multiplayer& mp = app.mp;
        if (mp.view && mp.client)
          all(*mp.view->world, mp.client->my_unit().value_or(mp.view->world->units.size()),
              {{mp.pan.x, mp.pan.y}, mp.zoom});
      } else if (workplace && app.mode == Mode::Drive && app.drive) {
        all(*app.drive->world, app.drive->shown_unit(), {{app.view.ox, app.view.oy}, app.view.ppm});
      }
      break;
    }
    case Target::DrivePanel:
      if (workplace && app.mode == Mode::Drive) add(window_box("##drive_side"));
      break;
  }
}

// Whether a window of that size at `at` covers any of the boxes by more
// than rounding.
bool covers_any(const std::vector<tutorial_ui::Box>& boxes, tutorial_ui::Spot at, ImVec2 size) {
  return cover_of(boxes, at, size) > 0.5;
}

}  // namespace

void TavroselApp::place_help() {
  // Before the window is begun, from where and how large it stood in the
  // frame before: moved inside its own frame, it drew its title bar at the
  // old place and its content at the new, the tabs half under the title.
  ImGuiWindow* help = ImGui::FindWindowByName("Help");
  if (!help) return;
  const std::size_t step = tutorial.current_index();
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  const ImVec2 display = screen->Size;
  // The strip's Open: the whole window, on this step.
  if (std::exchange(tutorial.unfold, false)) {
    tutorial.opened_on = step;
    if (std::exchange(tutorial.folded, false)) {
      help->HiddenFramesCannotSkipItems = std::max<ImS8>(help->HiddenFramesCannotSkipItems, 2);
      help_size.settling = 2;
    }
  }
  if (tutorial.opened_on && *tutorial.opened_on != step) tutorial.opened_on.reset();
  // Not before the toolkit has measured it; until then, unplaced, it stays
  // out of sight, as the toolkit keeps it on its first frame: shown at the
  // place it was not meant for, it jumped in its next frame from under the
  // pointer.
  if (help->AutoFitFramesX > 0 || help->AutoFitFramesY > 0) {
    if (!help_place) help->HiddenFramesCannotSkipItems = std::max<ImS8>(help->HiddenFramesCannotSkipItems, 2);
    return;
  }
  // Moved by the player: where it stands of its own is not where it was put.
  // The display keeper's moves (a smaller display) are not the player's, and
  // a window standing where it was put was not moved, though the keeper
  // remembers another place of its own for it (it was put where the keeper
  // had held it). The player's place holds until the next step, which
  // judges it as any other.
  const std::array<float, 4> own = on_display.own(*help);
  const bool other_display = help_place && (help_place->display.x != display.x || help_place->display.y != display.y);
  if (help_place && !other_display && (own[0] != help_place->at.x || own[1] != help_place->at.y) &&
      (help->Pos.x != help_place->at.x || help->Pos.y != help_place->at.y))
    help_place->by_hand = true;
  if (help_place && help_place->by_hand) {
    if (help_place->step == step) return;
    help_place->by_hand = false;
  }
  // Judged only at rest: never under a press (its Next, its close box)
  // before the release is taken, nor while a drag pans the view or moves a
  // window under it.
  if (help_place && ui::pressing(ImGui::GetIO())) return;
  const tutorial_ui::Box room{screen->WorkPos.x, screen->WorkPos.y, screen->WorkPos.x + screen->WorkSize.x,
                              screen->WorkPos.y + screen->WorkSize.y};
  // Placed afresh: at first, on a display of another size (for the frames
  // the windows around take to be laid out for it) or on another screen (a
  // workplace, the Multiplayer, Replays or Career screen).
  const std::uint8_t shown = replays_ui->open ? 5 : career.open ? 4 : tutorial.mode;
  const bool fresh = !help_place || other_display || help_place->screen != shown || help_place->afresh > 0;
  const std::uint8_t afresh = other_display ? 3 : help_place && help_place->afresh > 0 ? help_place->afresh - 1 : 0;
  // Nor while the pointer rests on it within a step, on the screen it was
  // placed for: its Next or its tabs left from under a pointer reaching for
  // them as the vehicle or a window moved beneath (a click meant for Next
  // went into the battle and fired the gun). It moves once the pointer
  // leaves it. A new step (its Next clicked) and a form or size of its own
  // not yet placed (Open, Fold, a longer text) are judged at once: what the
  // step names must be in sight.
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  if (!fresh && help_place->step == step && help_size.settling == 0 && help->Size.x == help_place->size.x &&
      help->Size.y == help_place->size.y && ImGui::IsMousePosValid(&pointer) && help->WasActive &&
      help->Rect().Contains(pointer))
    return;

  // What it keeps clear of. First what the step names (`tutorial::targets_of`)
  // with what every step keeps clear: the top bar's controls, in a battle
  // the player's own vehicle (the view leans toward the pointer and can
  // carry it under the window), and on the Career, Replays and Multiplayer
  // screens the page's text lines and controls. Then, when it must move,
  // the other windows around and the heads-up display's plates, and last
  // the design where the step does not name it.
  std::vector<tutorial_ui::Box> first;
  std::vector<const ImGuiWindow*> around_windows;
  std::vector<tutorial_ui::Box> around = windows_around_help(first, &around_windows);
  // Where it stands now: at first, and on a display of another size, its
  // own place, 16 points from the right and 44 below the top, 8 under the
  // top bar (a display grown back has it where it stood there); then
  // wherever it was put.
  float below_bar = room.y0 + 44.0f;
  for (const tutorial_ui::Box& bar : first) below_bar = std::max(below_bar, bar.y1 + 8.0f);
  const tutorial_ui::Spot here = help_place && !other_display
                                     ? tutorial_ui::Spot{help->Pos.x, help->Pos.y}
                                     : tutorial_ui::Spot{room.x1 - 16.0f - help->Size.x, below_bar};
  if (const auto box = own_vehicle_on_screen(*this)) first.push_back(*box);
  // Of a page as large as a third of the display its text lines and
  // controls, which leave room free beside and below them (the page's box
  // is the whole screen); smaller windows whole.
  if (career.open || replays_ui->open || tutorial.mode == 3) {
    for (std::size_t i = 0; i < around.size(); ++i) {
      const tutorial_ui::Box& w = around[i];
      const ImGuiWindow& page = *around_windows[i];
      if (page.Active && (w.x1 - w.x0) * (w.y1 - w.y0) * 3 >= display.x * display.y) {
        const std::vector<tutorial_ui::Box> rows = drawn_rows(page);
        first.insert(first.end(), rows.begin(), rows.end());
      } else {
        first.push_back(w);
      }
    }
    around.clear();
  }
  const std::string_view id = tutorial.current_step().id;
  const std::span<const tutorial::Target> targets = tutorial::targets_of(id);
  const auto named = [&](tutorial::Target t) { return std::ranges::find(targets, t) != targets.end(); };
  std::vector<tutorial_ui::Box> aimed;
  for (const tutorial::Target t : targets) {
    // Opened again by the player on step 7, the whole window finds no room
    // clear of the list, the canvas, the scrub bar and the panel at the
    // smallest display: the panel, named only for the colour key of its
    // hint, goes with the windows around.
    if (t == tutorial::Target::RangePanel && id == "read_shot" && tutorial.opened_on == step) continue;
    add_target_boxes(*this, t, aimed);
  }
  for (const tutorial_ui::Box& box : aimed) std::erase(around, box);
  first.insert(first.end(), aimed.begin(), aimed.end());
  for (const hud_layout::Placed& plate : hud::LAID_OUT)
    if (std::ranges::find(first, box_of(plate.rect)) == first.end()) around.push_back(box_of(plate.rect));
  std::vector<tutorial_ui::Box> later;
  const auto design = design_on_canvas(*this);
  if (design && !named(tutorial::Target::Design)) later.push_back(*design);

  // Judged at the size of the form it stands in: the whole window, or the
  // strip it folds to where the whole window cannot stand clear of what the
  // step names and the strip covers less of it. Opened again by the
  // player, it stays whole on that step. A form is measured only once it
  // has been laid out: the frame after a change still has the other's size.
  if (help_size.settling > 0) {
    --help_size.settling;
  } else if (!tutorial.folded) {
    help_size.whole = help->Size;
  } else {
    help_size.strip = help->Size;
    help_size.strip_step = step;
  }
  const ImVec2 whole = help_size.whole;
  const ImVec2 strip =
      help_size.strip.x > 0 && help_size.strip_step == step ? help_size.strip : strip_estimate(tutorial);
  const bool may_fold = tutorial.page == tutorial::Page::Tutorial && !tutorial.opened_on;
  const auto keep = [&](tutorial_ui::Spot at, bool folded) {
    if (folded != tutorial.folded) {
      // The other form is measured out of sight before it is shown.
      help->HiddenFramesCannotSkipItems = std::max<ImS8>(help->HiddenFramesCannotSkipItems, 2);
      help_size.settling = 2;
    }
    tutorial.folded = folded;
    // Put somewhere, the place it was put; left where it stands, the place
    // it has of its own, which the display keeper's moves leave as it was.
    const bool put = at.x != help->Pos.x || at.y != help->Pos.y;
    if (put) ImGui::SetNextWindowPos(ImVec2(at.x, at.y));
    help_place = HelpPlace{step, put ? at : tutorial_ui::Spot{own[0], own[1]}, display, shown, false, afresh, help->Size};
  };

  // Where it must move: the place that covers least of what the step
  // names, then of the windows around, then of the rest, nearest to where
  // it stands of equal ones (`clear_spot`), on whole points as the toolkit
  // puts it.
  const auto spot_for = [&](ImVec2 size, const std::vector<tutorial_ui::Box>& firsts) {
    const tutorial_ui::Spot at = tutorial_ui::clear_spot(room, size.x, size.y, around, here, firsts, later);
    return tutorial_ui::Spot{std::floor(at.x), std::floor(at.y), cover_of(firsts, at, size)};
  };

  // The one rule of its place, on its first frame as on every later one:
  // it stays where it stands, in the form it stands in, while that covers
  // nothing the step names (a window that moved at every step lost the
  // player's eye, and its Next button the pointer; a strip that opened
  // again to the whole window by itself put its Back there). Open gives the
  // whole window back, and so does another display or screen where the
  // whole window finds a place that covers nothing.
  if (tutorial.folded && fresh) {
    const ui::Corner c = ui::inside({room.x0, room.y0, room.x1, room.y1}, whole.x, whole.y, {here.x, here.y});
    const tutorial_ui::Spot at{std::floor(c.x), std::floor(c.y)};
    if (!covers_any(first, at, whole)) return keep(at, false);
    const tutorial_ui::Spot clear = spot_for(whole, first);
    if (clear.covered <= 0.5) return keep(clear, false);
  }
  const bool strip_now = tutorial.folded && may_fold;
  const ImVec2 size_now = strip_now ? strip : whole;
  if (!covers_any(first, here, size_now)) return keep(here, strip_now);
  // Placed afresh over the design and nothing else it keeps clear of, it
  // stays, and the view fits the design beside it (Fit view keeps clear of
  // the window): the view can move, the panels cannot.
  const bool designing = mode == Mode::Design && !career.open && !replays_ui->open && tutorial.mode != 3;
  const bool on_canvas = design && named(tutorial::Target::Design) && (mode == Mode::Range || designing);
  if (fresh && on_canvas && covers_any({*design}, here, size_now)) {
    std::vector<tutorial_ui::Box> rest = first;
    std::erase(rest, *design);
    if (!covers_any(rest, here, size_now)) {
      fit_view_requested = true;
      return keep(here, strip_now);
    }
  }
  // Else it moves.
  tutorial_ui::Spot at = spot_for(whole, first);
  // Nowhere clear, it is placed afresh as if the design were not there and
  // the view fits the design beside it, once. The window folds only where
  // that still leaves it over what the step names.
  bool fitting = false;
  if (fresh && on_canvas && at.covered > 0.5) {
    std::vector<tutorial_ui::Box> rest = first;
    std::erase(rest, *design);
    const tutorial_ui::Spot beside = spot_for(whole, rest);
    fitting = beside.covered <= 0.5 && cover_of({*design}, beside, whole) > 0.5;
    if (fitting) {
      at = beside;
      fit_view_requested = true;
    }
  }
  bool folded = false;
  if (may_fold && !fitting && at.covered > 0.5) {
    const tutorial_ui::Spot low = spot_for(strip, first);
    if (low.covered < at.covered - 0.5) {
      at = low;
      folded = true;
    }
  }
  keep(at, folded);
}

void TavroselApp::scroll_step_target_into_view() {
  if (!tutorial.open || mode != Mode::Range) return;
  const std::size_t step = tutorial.current_index();
  if (step_scrolled_on == step) return;
  const std::string_view id = tutorial.current_step().id;
  // The Shell list and Edit ammunition..., at the top of the range's panel,
  // which the step before has the player scroll down to its colour key.
  if (id != "other_shell" && id != "ammo_editor") return;
  step_scrolled_on = step;
  const ImGuiWindow* panel = ImGui::GetCurrentWindow();
  const auto [top, foot] = shell_controls_y;
  const float seen = panel->InnerRect.GetHeight();
  if (top < panel->Scroll.y || foot > panel->Scroll.y + seen) ImGui::SetScrollY(std::max(0.0f, top - 4.0f));
}

void TavroselApp::tutorial_frame() {
  if (ui::HELP_REQUESTED.exchange(false)) tutorial.help();
  if (tutorial.open) {
    tutorial.evaluate(tutorial_snapshot());
    const ImGuiViewport* screen = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(screen->WorkPos.x + screen->WorkSize.x - 16.0f, screen->WorkPos.y + 44.0f),
                            ImGuiCond_FirstUseEver, ImVec2(1.0f, 0.0f));
    ImGui::SetNextWindowContentSize(ImVec2(tutorial_ui::content_width(tutorial.page, tutorial.folded), 0.0f));
    bool shown = true;
    // Opaque: it stands over every workplace, whose texts must not read
    // through its own.
    ImGui::SetNextWindowBgAlpha(1.0f);
    place_help();
    // It takes no keys (`NoNavInputs`): a click on Next leaves the keyboard
    // to the workplace, where the step asks for Space or Delete.
    if (ImGui::Begin("Help", &shown,
                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoNavInputs))
      tutorial_ui::show(tutorial, faces);
    help_in_front(*ImGui::GetCurrentWindow());
    ImGui::End();
    keep_below_bar("Help", true);
    if (!shown) tutorial.dismiss();
  }
  if (!std::exchange(tutorial.save_pending, false) || screenshot) return;
  mp.remembered.tutorial = tutorial.progress;
  mp.save_remembered();
}

}  // namespace client::app
