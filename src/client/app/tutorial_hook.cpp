// The frame's link with the guided tutorial: the help request, the facts the
// done tests read, the Help window and the progress written when it changed.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>
#include <vector>

#include "client/app/app.hpp"
#include "client/drive/drive_state.hpp"
#include "client/drive/world_view.hpp"
#include "client/hud/hud_frame.hpp"
#include "client/replays/replays_ui.hpp"
#include "net/client/client.hpp"
#include "sim/world/world.hpp"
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

// What a step on the firing range points at on the screen, besides the top
// bar, which the window never covers: the player must see it to do the
// step.
enum class Aim : std::uint8_t { Design, Tools, Hint, RangePanel, ShotList, Timeline, AmmoHeader };

std::vector<Aim> aims_of(std::string_view step) {
  if (step == "navigate") return {Aim::Design};
  if (step == "place_gun") return {Aim::Design, Aim::RangePanel};
  // The shot's result comes in the Last shot list; reading it, the player
  // scrubs the timeline (the tank, not named, is kept clear after them).
  if (step == "fire") return {Aim::RangePanel, Aim::Timeline, Aim::Design, Aim::ShotList};
  if (step == "read_shot") return {Aim::ShotList, Aim::RangePanel, Aim::Timeline};
  if (step == "other_shell") return {Aim::RangePanel, Aim::Design};
  // The ammunition window is larger than the room beside the panel: its
  // header (the round's name and verdict, the shell tree's buttons) before
  // the rest of it, which counts as a window around.
  if (step == "ammo_editor") return {Aim::RangePanel, Aim::AmmoHeader};
  return {};
}

std::optional<tutorial_ui::Box> window_box(const char* name) {
  const ImGuiWindow* w = ImGui::FindWindowByName(name);
  if (!w || !(w->Active || w->WasActive) || w->Size.x <= 0 || w->Size.y <= 0) return std::nullopt;
  return tutorial_ui::Box{w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y};
}

// The square points of the boxes a window of that size covers at `at`.
double cover_of(const std::vector<tutorial_ui::Box>& boxes, tutorial_ui::Spot at, ImVec2 size) {
  std::vector<ui::Rect> rects;
  for (const tutorial_ui::Box& b : boxes) rects.push_back({b.x0, b.y0, b.x1, b.y1});
  return ui::covered(rects, {at.x, at.y}, size.x, size.y);
}

// The strip's size before the toolkit has measured it: its title bar, the
// step's title and wrapped text, the done line and the row of buttons.
ImVec2 strip_estimate(const tutorial::Tutorial& t) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const std::string text = controls::shown(t.current_step().text);
  const float lines = ImGui::CalcTextSize(text.c_str(), nullptr, false, tutorial_ui::strip_width).y;
  const float rows = ImGui::GetTextLineHeightWithSpacing() * (t.current_done() ? 2.5f : 1.5f);
  return {tutorial_ui::strip_width + 2 * style.WindowPadding.x,
          ImGui::GetFrameHeight() * 2 + 2 * style.WindowPadding.y + lines + rows + 2 * style.ItemSpacing.y};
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
  // A display of another size or another screen (a workplace, the
  // Multiplayer, Replays or Career screen, whose windows are others) places
  // it afresh, unless the player put it somewhere of his own; the player's
  // place holds until the next step.
  const std::uint8_t shown = replays_ui->open ? 5 : career.open ? 4 : tutorial.mode;
  if (help_place && !help_place->by_hand &&
      (help_place->display.x != display.x || help_place->display.y != display.y || help_place->screen != shown))
    help_place.reset();
  if (help_place && help_place->by_hand && help_place->step != step) help_place.reset();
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
  // had held it).
  const std::array<float, 4> own = on_display.own(*help);
  if (help_place && (own[0] != help_place->at.x || own[1] != help_place->at.y) &&
      (help->Pos.x != help_place->at.x || help->Pos.y != help_place->at.y))
    help_place->by_hand = true;
  if (help_place && help_place->by_hand) return;
  // Placed again only at rest: never under a press (its Next, its close
  // box) before the release is taken, nor while a drag pans the view or
  // moves a window under it.
  if (help_place && ui::pressing(ImGui::GetIO())) return;
  const tutorial_ui::Box room{screen->WorkPos.x, screen->WorkPos.y, screen->WorkPos.x + screen->WorkSize.x,
                              screen->WorkPos.y + screen->WorkSize.y};
  // Its own place, 16 points from the right and 44 below the top, until the
  // game has put it somewhere; then that place, which it keeps over the
  // steps while no other covers less of what it keeps clear of: a window
  // that took a new place at every step lost the player's eye. Where it
  // covers a window, the place nearest to it covering least, on whole
  // points as the toolkit puts it.
  const tutorial_ui::Spot here{help->Pos.x, help->Pos.y};
  // The top bar's controls and, in a battle, the player's own vehicle
  // before all of them: the view leans toward the pointer and can carry it
  // under the window's own place. With them what the step points at.
  std::vector<tutorial_ui::Box> first;
  std::vector<const ImGuiWindow*> around_windows;
  std::vector<tutorial_ui::Box> around = windows_around_help(first, &around_windows);
  if (const auto box = own_vehicle_on_screen(*this)) first.push_back(*box);
  // On the Career, Replays and Multiplayer screens their forms are what
  // every step there is done in: of a page as large as a third of the
  // display its text lines and controls, which leave room free beside and
  // below them (the page's box is the whole screen); smaller windows whole.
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
  const bool designing = mode == Mode::Design && !career.open && !replays_ui->open && tutorial.mode != 3;
  // In the designer the tool strip and the hint line under the canvas with
  // the design: every step there draws or picks with them.
  const std::vector<Aim> aims = designing ? std::vector<Aim>{Aim::Design, Aim::Tools, Aim::Hint}
                                          : aims_of(tutorial.current_step().id);
  const auto aimed = [&](Aim a) { return std::ranges::find(aims, a) != aims.end(); };
  const auto aimed_window = [&](Aim a, const char* name) {
    if (!aimed(a)) return;
    if (const auto box = window_box(name)) {
      std::erase(around, *box);
      first.push_back(*box);
    }
  };
  aimed_window(Aim::Tools, "##tool_strip");
  aimed_window(Aim::Hint, "##hint_line");
  // Read the shot in the Last shot list, on the canvas and the timeline;
  // the left panel only for the colour key its hint names. The whole
  // window the player opened again finds no room clear of all four at the
  // smallest display: there it stands over the panel before the others.
  if (tutorial.current_step().id == "read_shot" && tutorial.opened_on == step) {
    if (const auto box = window_box("##range_side")) {
      std::erase(around, *box);
      around.push_back(*box);
    }
  } else {
    aimed_window(Aim::RangePanel, "##range_side");
  }
  aimed_window(Aim::ShotList, "##last_shot");
  aimed_window(Aim::Timeline, "##range_timeline");
  if (aimed(Aim::AmmoHeader) && ammo.open && ammo.header[2] > ammo.header[0])
    first.push_back({ammo.header[0], ammo.header[1], ammo.header[2], ammo.header[3]});
  // Over a battle the heads-up display's plates as well. In the designer the
  // tank on the canvas first of all, and on the firing range the tank and
  // the gun where the step points at them; else after the panels.
  for (const hud_layout::Rect& plate : hud::LAID_OUT) around.push_back(box_of(plate));
  std::vector<tutorial_ui::Box> later;
  if (const auto design = design_on_canvas(*this))
    (aimed(Aim::Design) ? first : later).push_back(*design);
  // Judged at the size of the form it stands in: the whole window, or the
  // strip it folds to where the whole window cannot stand clear of what the
  // step points at and the strip covers less of it. Opened again by the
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
  const auto spot_for = [&](ImVec2 size, const std::vector<tutorial_ui::Box>& firsts) {
    const tutorial_ui::Spot own_place{room.x1 - 16.0f - size.x, room.y0 + 44.0f};
    const tutorial_ui::Spot kept = help_place ? tutorial_ui::Spot{help_place->at.x, help_place->at.y} : own_place;
    const tutorial_ui::Spot at = tutorial_ui::clear_spot(room, size.x, size.y, around, kept, firsts, later);
    return tutorial_ui::Spot{std::floor(at.x), std::floor(at.y), cover_of(firsts, at, size)};
  };
  tutorial_ui::Spot at = spot_for(whole, first);
  // Placed afresh over the design, it is placed as if the design were not
  // there and the view fits the design beside it (Fit view keeps clear of
  // the window too), once: the view can move, the panels cannot. The window
  // folds only where that still leaves it over what the step points at.
  const auto design = design_on_canvas(*this);
  bool fitting = false;
  if (!help_place && design && (mode == Mode::Range || designing)) {
    if (!aimed(Aim::Design)) {
      fitting = cover_of({*design}, at, whole) > 0.5;
    } else if (at.covered > 0.5) {
      std::vector<tutorial_ui::Box> rest = first;
      std::erase(rest, *design);
      const tutorial_ui::Spot beside = spot_for(whole, rest);
      fitting = beside.covered <= 0.5 && cover_of({*design}, beside, whole) > 0.5;
      if (fitting) at = beside;
    }
    if (fitting) fit_view_requested = true;
  }
  bool folded = false;
  if (tutorial.page == tutorial::Page::Tutorial && !tutorial.opened_on && !fitting && at.covered > 0.5) {
    const tutorial_ui::Spot low = spot_for(strip, first);
    if (low.covered < at.covered - 0.5) {
      at = low;
      folded = true;
    }
  }
  // The other form is measured out of sight before it is shown.
  if (folded != tutorial.folded) {
    help->HiddenFramesCannotSkipItems = std::max<ImS8>(help->HiddenFramesCannotSkipItems, 2);
    help_size.settling = 2;
  }
  tutorial.folded = folded;
  if (at.x != here.x || at.y != here.y) ImGui::SetNextWindowPos(ImVec2(at.x, at.y));
  help_place = HelpPlace{step, at, display, shown, false};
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
    if (ImGui::Begin("Help", &shown, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse))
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
