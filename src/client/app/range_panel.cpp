// The Firing range workplace's panels: the side panel with the round, the
// gun, the mounts, the doors, the shot options and the after-hit readout;
// the timeline bar under the canvas; the Last shot panel beside it. Also
// the frame's range steps and keys.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <numbers>

#include "client/app/app.hpp"
#include "client/windows/stores.hpp"
#include "client/app/layout.hpp"
#include "client/editor/units.hpp"
#include "client/app/shortcut_keys.hpp"
#include "client/ui/widgets.hpp"
#include "client/range/shot_log.hpp"
#include "client/drawings/doors_ui.hpp"
#include "client/drawings/stores_ui.hpp"
#include "client/drawings/wheels_ui.hpp"
#include "client/drive/drive_status.hpp"
#include "client/ammo/library.hpp"
#include "client/ammo/rows.hpp"
#include "client/rounds/ammo.hpp"
#include "sim/automation/status.hpp"
#include "sim/fittings/door_status.hpp"
#include "sim/shell/shell_fix.hpp"
#include "sim/vehicle/unit_stores.hpp"
#include "sim/world/unit_status.hpp"
#include "sim/world/world.hpp"
#include "sim/core/angles.hpp"
#include "sim/core/format.hpp"

namespace client::app {

namespace {

using painter::Rgba;

// Mount angles are held in radians, and the widgets show and take degrees, so values are
// multiplied by to_deg on the way out and by to_rad on the way back.
constexpr double to_deg = sim::degrees_per_radian;
constexpr double to_rad = sim::degree;

// A coloured line, wrapped to the panel.
void coloured(Rgba c, const std::string& text) {
  ImGui::PushStyleColor(ImGuiCol_Text, c.to_imgui());
  ui::widgets::wrapped_text(text);
  ImGui::PopStyleColor();
}

void hint(const char* text) { ui::widgets::weak_text(text); }

void heading(const fonts::Faces& faces, const char* text) {
  ImGui::Spacing();
  // A null heading face means the text keeps the current font. Push and pop test the same pointer,
  // so ImGui's font stack stays balanced either way.
  if (faces.heading) ImGui::PushFont(faces.heading);
  ImGui::TextUnformatted(text);
  if (faces.heading) ImGui::PopFont();
}

// Lays the next item on this line when it fits, else on the next.
void wrap_row(float next_width) {
  // The content region's maximum is relative to the window, so the window's position is added to
  // compare it with the cursor in screen coordinates. SameLine has to come first, because only
  // then does the cursor stand where the next item would start. With the edge at 280, a cursor at
  // 200 and a width of 90, the item would end at 290, so NewLine takes the row down.
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  ImGui::SameLine();
  if (ImGui::GetCursorScreenPos().x + next_width > right) ImGui::NewLine();
}

// Whole percent of a health.
long percent(double health) { return std::lround(health * 100.0); }

// Whether a hit left its mark on the unit's stores: fuel or rounds gone, a
// tank holed, a tank, rack or scrap bin damaged. A holed tank the crew mends
// before it catches fire leaves no line in the log, only the fuel it lost.
bool stores_touched(const sim::Unit& u) {
  // A full set of stores built from the unit's own vehicle serves as the baseline, so no copy from
  // before the shot has to be kept.
  const sim::UnitStores fresh = sim::UnitStores::fresh(u.vehicle);
  const sim::UnitStores& s = u.stores;
  // Compares entry by entry over the length both lists share, so lists of different sizes are
  // never read past their end. One entry strictly under its full value is enough.
  const auto below = [](const auto& now, const auto& full) {
    for (std::size_t i = 0; i < now.size() && i < full.size(); ++i)
      if (now[i] < full[i]) return true;
    return false;
  };
  // Full health is 1.0, so even the slightest loss counts here, unlike the readout below, which
  // lets losses under half a percent pass.
  const auto harmed = [](const std::vector<sim::Component>& parts) {
    return std::ranges::any_of(parts, [](const sim::Component& c) { return c.broken || c.health < 1.0; });
  };
  if (below(s.fuel, fresh.fuel) || below(s.scrap, fresh.scrap)) return true;
  if (harmed(s.tanks) || harmed(s.racks) || harmed(s.scrap_bins)) return true;
  if (std::ranges::any_of(s.holes, [](double h) { return h > 0.0; })) return true;
  // Rounds are a list of lists, so each inner list is compared with the fresh one at the same
  // index.
  for (std::size_t r = 0; r < s.rounds.size() && r < fresh.rounds.size(); ++r)
    if (below(s.rounds[r], fresh.rounds[r])) return true;
  return false;
}

}  // namespace

// ---- Layout ------------------------------------------------------------------------

PanelRect TavroselApp::range_panels(const Panels& panels) {
  const PanelRect& top = panels.top;
  const PanelRect& bottom = panels.status;
  const float bar = bottom.size.y;
  // The timeline sits right on top of the status bar and is 6 pixels taller than it. With a bar of
  // 24 and the status at y 700, it is 30 high and the panels above end at y 670. When the window
  // is too low for that, y1 stops at y0 and the panels get height zero, not a negative one.
  const float timeline_h = bar + 6.0f;
  const float x0 = top.pos.x, x1 = top.pos.x + top.size.x;
  const float y0 = top.pos.y + top.size.y;
  const float y1 = std::max(y0, bottom.pos.y - timeline_h);
  constexpr float side = 290.0f;

  // The side panel is longer than the window is high once the after-hit
  // readout fills: it shows its scroll bar so that the player sees there is
  // more below.
  ImGui::SetNextWindowPos(ImVec2(x0, y0));
  ImGui::SetNextWindowSize(ImVec2(side, y1 - y0));
  // Position and size are set again on each frame, so moving, resizing and saved settings are
  // switched off. Scrolling stays allowed, and NoBringToFrontOnFocus keeps a click from raising
  // the panel over other windows.
  constexpr ImGuiWindowFlags side_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                          ImGuiWindowFlags_NoFocusOnAppearing;
  if (ImGui::Begin("##range_side", nullptr, side_flags)) {
    workplace_panel();
    scroll_step_target_into_view();
  }
  // ImGui wants End for each Begin, even one that returned false, so this stands outside the if.
  // The same holds for the other windows here.
  ImGui::End();
  // ImGui reads the window padding when a window begins, so the smaller value has to be pushed
  // before the panel opens. It is popped after End so that the Last shot panel gets the usual
  // padding.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 3));
  if (begin_panel("##range_timeline", {{x0, y1}, {x1 - x0, timeline_h}}, ImGuiWindowFlags_NoScrollbar))
    timeline_bar();
  ImGui::End();
  ImGui::PopStyleVar();

  // The Last shot panel keeps the width the player drags its left edge to.
  const float room = std::max(96.0f, x1 - x0 - side - 120.0f);
  // The room leaves 120 pixels for the canvas: a width of 1280 gives 1280 - 290 - 120 = 870. In a
  // narrow window the room is held at 96, which also keeps the clamp's upper bound from falling
  // below its lower one. The clamp runs on each frame, so a stored width shrinks with the window.
  last_shot_width = std::clamp(last_shot_width, 96.0f, room);
  ImGui::SetNextWindowPos(ImVec2(x1 - last_shot_width, y0));
  ImGui::SetNextWindowSize(ImVec2(last_shot_width, y1 - y0));
  // The least and greatest heights are equal, so dragging can change the width alone, between 96
  // and the room worked out above.
  ImGui::SetNextWindowSizeConstraints(ImVec2(96.0f, y1 - y0), ImVec2(room, y1 - y0));
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing;
  if (ImGui::Begin("##last_shot", nullptr, flags)) {
    last_shot_panel();
    // The size set before Begin would undo the player's drag on the next frame, so the dragged
    // width is read back and stored here. The focus test keeps drags that belong to other windows
    // from counting.
    if (ImGui::IsMouseDragging(ImGuiMouseButton_Left) && ImGui::IsWindowFocused())
      last_shot_width = ImGui::GetWindowWidth();
  }
  ImGui::End();
  // The canvas gets what lies between the two panels, using the width the drag may just have
  // changed. The max keeps its width from going negative.
  const float cx0 = x0 + side, cx1 = std::max(cx0, x1 - last_shot_width);
  return {{cx0, y0}, {cx1 - cx0, y1 - y0}};
}

void TavroselApp::workplace_panel() {
  // While side_scroll holds a value, it is applied again on each frame and overrides the player's
  // own scrolling. It is not cleared here.
  if (side_scroll) ImGui::SetScrollY(*side_scroll);
  if (mode == Mode::Range) range_panel();
}

// ---- The firing range panel -------------------------------------------------------------

void TavroselApp::range_panel() {
  const sim::Vehicle& vehicle = editor.compiled.vehicle;
  // Taken before the heading is drawn. Together with the cursor after the ammunition summary it
  // gives the vertical span kept in shell_controls_y.
  const float shell_top = ImGui::GetCursorPosY();
  heading(faces, "Shell");
  ammo::shell_picker(range, editor.design.shells, ammo::guns_of(vehicle));
  // Fire and Clear stand under the picker, above the round's description,
  // whose length changes with the round: below it they moved down under
  // the pointer as a longer description came in.
  const bool can_fire = range.shell.problems_for({}).empty();
  // Any problem reported for the shell greys out Fire. Clear stays outside the disabled block and
  // can be pressed regardless.
  ImGui::BeginDisabled(!can_fire);
  if (faces.strong) ImGui::PushFont(faces.strong);
  const bool fire_clicked = ImGui::Button("Fire");
  if (faces.strong) ImGui::PopFont();
  ImGui::EndDisabled();
  ui::widgets::long_tooltip("Space");
  // The click is only noted above and acted on here, once the font and the disabled state are
  // popped, so nothing fire() does runs under them.
  if (fire_clicked) fire();
  ImGui::SameLine();
  if (ImGui::Button("Clear")) range.clear();
  ammo::panel_summary(range, vehicle, ammo.open, faces);
  // The Shell list and Edit ammunition..., which steps send the player to.
  shell_controls_y = {shell_top, ImGui::GetCursorPosY()};

  heading(faces, "Gun");
  // The gun source is a variant: either the external gun or a Mounted that holds an index into the
  // vehicle's guns. The button of the alternative now held is lit.
  if (ui::widgets::lit_button("External gun", std::holds_alternative<range::GunSource::External>(range.gun.value)))
    range.gun = {};
  for (std::size_t g = 0; g < vehicle.guns.size(); ++g) {
    const std::string name = vehicle.gun_name(g);
    wrap_row(ImGui::CalcTextSize(name.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x);
    // The index goes into the ImGui ID, so two guns with the same name still get separate buttons.
    ImGui::PushID(static_cast<int>(g));
    // Fetched again for each button, since a click on an earlier one assigns range.gun and can end
    // the life of the value an older pointer led to.
    const auto* m = std::get_if<range::GunSource::Mounted>(&range.gun.value);
    if (ui::widgets::lit_button(name.c_str(), m && m->gun == g)) range.gun = {range::GunSource::Mounted{g}};
    ImGui::PopID();
  }
  if (const auto* m = std::get_if<range::GunSource::Mounted>(&range.gun.value)) {
    hint("Press or drag on the canvas to turn the gun's mount towards the cursor.");
    // The chosen index may lie past the end of the compiled guns; it then falls back to mount 0. A
    // mount with no state reads as 0° and 0 °/s, so neither vector is read out of range.
    const std::size_t mount = m->gun < vehicle.guns.size() ? vehicle.guns[m->gun].mount : 0;
    double angle = 0.0, rate = 0.0;
    if (mount < editor.mount_states.size()) {
      angle = editor.mount_states[mount].angle;
      rate = editor.mount_states[mount].velocity;
    }
    ImGui::TextUnformatted(fmt::format("Mount angle: {}°  ({} °/s)", sim::fixed(angle * to_deg, 1),
                                       sim::signed_reading(rate * to_deg, 1)).c_str());
  } else {
    hint("Press on the canvas to place the gun, drag to aim.");
    ImGui::TextUnformatted("x");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(90);
    ui::widgets::drag_double("##gun_x", range.gun_at.x, 0.05f, nullptr, nullptr, "%.2f m");
    ImGui::SameLine();
    ImGui::TextUnformatted("y");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(90);
    ui::widgets::drag_double("##gun_y", range.gun_at.y, 0.05f, nullptr, nullptr, "%.2f m");
    ImGui::TextUnformatted("Aim");
    ImGui::SameLine();
    // The aim is stored as a direction, so the angle is worked out afresh on each frame: (0, 1)
    // gives 90°. atan2 stays within -180° to 180°, so a drag past 180° comes back as a negative
    // angle.
    double aim = std::atan2(range.gun_dir.y, range.gun_dir.x) * to_deg;
    ImGui::SetNextItemWidth(120);
    // The direction is written only when the widget reports a change, so rounding between degrees
    // and the vector doesn't build up while the field is idle. An infinite or NaN entry is
    // dropped, because its cosine and sine would be NaN. The result has length one.
    if (ui::widgets::drag_double("##aim", aim, 0.25f, nullptr, nullptr, "%.2f°") &&
        std::isfinite(aim))
      range.gun_dir = {std::cos(aim * to_rad), std::sin(aim * to_rad)};
  }
  // get_if gives null for any other kind of fuse, so the row appears only for a timed fuse whose
  // set_by_aim is on.
  if (const auto* timed = std::get_if<sim::Fuse::Timed>(&range.shell.fuse.value); timed && timed->set_by_aim) {
    ImGui::TextUnformatted("Time fuse set for");
    ImGui::SameLine();
    const double lo = 0.0, hi = 1000.0;
    ImGui::SetNextItemWidth(100);
    // AlwaysClamp holds typed values to 0 to 1000 m too; without it ImGui limits only dragging.
    ui::widgets::drag_double("##fuse", range.fuse_distance, 0.1f, &lo, &hi, "%.1f m", ImGuiSliderFlags_AlwaysClamp);
    hint("Aiming at a point sets this to its distance.");
  }
  mount_sliders();
  range_door_rows();
  ImGui::Separator();

  // The shot's settings.
  ImGui::TextUnformatted("Seed");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(140);
  ImGui::DragScalar("##seed", ImGuiDataType_U64, &range.seed, 1.0f);
  ImGui::Checkbox("New seed each shot", &range.new_seed);
  ImGui::Checkbox("Keep previous shots", &range.keep_shots);
  ImGui::Checkbox("Keep damage between shots", &range.keep_damage);
  ui::widgets::long_tooltip("Holes and craters stay in the hull, the mount armour and the parts (guns, engines, tracks), and later "
          "shots pass through them.");
  // Wounds are kept as a list of lists, so the outer list may have entries and still hold no hole.
  // Each inner list has to be looked at.
  const bool any_hole = std::ranges::any_of(range.wounds, [](const auto& w) { return !w.empty(); });
  ImGui::BeginDisabled(!(range.keep_damage && any_hole));
  if (ImGui::Button("Repair holes")) {
    // The after-hit world goes together with the wounds and the lost armour, so the readout
    // doesn't go on showing damage from before the repair.
    range.wounds.clear();
    range.armour.clear();
    aftermath.reset();
    status = "Holes repaired";
  }
  ImGui::EndDisabled();
  if (range.keep_damage) {
    ImGui::SameLine();
    ImGui::TextUnformatted(
        fmt::format("{} L of armour lost", sim::fixed(range::armour_litres(range.wounds, range.armour), 2)).c_str());
  }
  ImGui::Separator();
  aftermath_panel();

  ImGui::Separator();
  heading(faces, "Playback");
  ImGui::Checkbox("Replay new shots in slow motion", &range.replay);
  ui::widgets::long_tooltip("When off, a shot is shown complete at once. Either way it can be scrubbed on the timeline below.");
  ImGui::Separator();
  hint("Traces (thick and bright inside armour):");
  const std::pair<const char*, Rgba> legend[] = {{"shell", Rgba::opaque(255, 215, 70)},
                                                 {"fragment", Rgba::opaque(255, 140, 40)},
                                                 {"spall", Rgba::opaque(255, 85, 110)},
                                                 {"jet", Rgba::opaque(80, 220, 255)},
                                                 {"sub-munition", Rgba::opaque(200, 110, 255)}};
  // The first word must not go through wrap_row, whose SameLine would put it on the end of the
  // hint above.
  bool first = true;
  for (const auto& [word, colour] : legend) {
    if (!first) wrap_row(ImGui::CalcTextSize(word).x);
    first = false;
    coloured(colour, word);
  }
  hint("Markers: \u25c7 ricochet, \u25cb perforation, \u00d7 stopped, \u2731 detonation");
}

// Draws one slider per mount from its compiled traverse and hands changes to the editor, which
// owns the mount states. The gun section above reads the same states for its angle and rate.
void TavroselApp::mount_sliders() {
  const sim::Vehicle& vehicle = editor.compiled.vehicle;
  if (vehicle.mounts.empty()) return;
  ImGui::Dummy(ImVec2(0, 4));
  ImGui::TextUnformatted("Mounts");
  for (std::size_t i = 0; i < vehicle.mounts.size(); ++i) {
    const sim::CompiledMount& m = vehicle.mounts[i];
    ImGui::PushID(static_cast<int>(i));
    ImGui::TextUnformatted(m.name.c_str());
    ImGui::SameLine();
    const sim::Traverse& t = m.traverse;
    if (t.blocked) {
      coloured(Rgba::opaque(255, 100, 100), "blocked at rest");
    } else {
      const double rest = t.centre;
      // The limits are the room on either side of the rest angle. A rest of 90° with 30° of room
      // below and 45° above gives 60° to 135°. A full circle ignores the room and runs half a turn
      // each way, here from -90° to 270°.
      double lo = (rest - t.room_neg) * to_deg, hi = (rest + t.room_pos) * to_deg;
      if (t.full_circle) {
        lo = (rest - std::numbers::pi) * to_deg;
        hi = (rest + std::numbers::pi) * to_deg;
      }
      // A mount that has no state yet shows its rest angle.
      double value = (i < editor.mount_states.size() ? editor.mount_states[i].angle : rest) * to_deg;
      ImGui::SetNextItemWidth(-1);
      // The angle is set only when the slider moves, so a mount that is turned by other means
      // isn't overwritten on each frame.
      if (ui::widgets::slider_double("##mount", value, lo, hi, "%.1f°"))
        editor.set_mount_angle(i, value * to_rad);
    }
    ImGui::PopID();
  }
  if (ImGui::Button("Reset mounts")) editor.reset_mount_states();
}

// Ticks here change range.doors, not the vehicle. That list may be shorter than the vehicle's
// doors, and a door without an entry counts as shut.
void TavroselApp::range_door_rows() {
  const sim::Vehicle& vehicle = editor.compiled.vehicle;
  if (vehicle.doors.empty()) return;
  ImGui::TextUnformatted("Doors for the next shot");
  ui::widgets::long_tooltip("A shut door is armour like the wall it is cut from; an open one is stowed in its pocket and the doorway "
          "is open. Set them, fire, and compare.");
  bool changed = false;
  for (std::size_t i = 0; i < vehicle.doors.size(); ++i) {
    const std::string label =
        fmt::format("{} '{}' open", vehicle.doors[i].crew_fit ? "door" : "hatch", vehicle.doors[i].name);
    // A checkbox is wider than its label: the frame height stands for its square box and the 8
    // pixels for the gap between them.
    if (i > 0) wrap_row(ImGui::CalcTextSize(label.c_str()).x + ImGui::GetFrameHeight() + 8.0f);
    ImGui::PushID(static_cast<int>(i));
    bool open = i < range.doors.size() && range.doors[i];
    if (ImGui::Checkbox(label.c_str(), &open)) {
      range.set_door(i, open);
      changed = true;
    }
    ImGui::PopID();
  }
  // The readout belongs to a shot fired with the old door settings, so it is dropped. This waits
  // until the loop is done, so it happens once per frame at most.
  if (changed) {
    aftermath.reset();
    status = "Doors set for the next shot";
  }
}

// ---- The after-hit readout ---------------------------------------------------------------

void TavroselApp::aftermath_panel() {
  heading(faces, "Fuel and ammunition");
  if (!aftermath.world || aftermath.world->units.empty()) {
    hint("Hits on fuel tanks and racks play out here after each shot: leaks, fires the crew fight, rounds going "
         "off. The shell fired need not be in a rack.");
    return;
  }
  const sim::World& world = *aftermath.world;
  // Only the first unit of the after-hit world is read; the check above makes sure there is one.
  const sim::Unit& u = world.units.front();
  const sim::StoreStatus s = u.store_status();
  std::vector<std::string> words;
  if (s.burnt_out) words.push_back("burnt out");
  std::string going_off;
  for (const sim::RackStatus& r : s.racks)
    if (r.cooking_off) going_off += (going_off.empty() ? "" : ", ") + r.name;
  if (!going_off.empty()) words.push_back(fmt::format("rounds going off in {}", going_off));
  const std::optional<stores_ui::FireReport> fires = stores_ui::fire_report(u);
  if (fires && !u.stores.fires.empty()) {
    std::string places;
    for (const std::string& p : fires->places) places += (places.empty() ? "" : ", ") + p;
    words.push_back(fmt::format("burning: {}; {}", places, fires->crew_text()));
  }
  if (s.fuel_limited && s.leak_rate > 0.0) words.push_back(fmt::format("leaking {}", stores_ui::leak_rate_text(s.leak_rate)));
  // Joins the findings with semicolons, for example "burnt out; rounds going off in A, B". An
  // empty line means that nothing is going on now, which the next step splits into stores never
  // touched and stores that have come to rest.
  std::string line;
  for (const std::string& w : words) line += (line.empty() ? "" : "; ") + w;
  if (line.empty()) line = aftermath.log.empty() && !stores_touched(u) ? "the stores were not touched" : "all quiet";
  const bool heat = std::ranges::any_of(u.stores.cooking, [](double h) { return h > 0.0; });
  // This also counts heat in the stores, which has no words of its own above, so the line can turn
  // orange before any rounds go off.
  const bool busy = !u.stores.fires.empty() || !u.stores.cook_offs.empty() || s.leak_rate > 0.0 || heat;
  coloured(busy ? Rgba::opaque(255, 150, 70) : Rgba::opaque(110, 220, 130), line);

  // The world is dropped only once this panel is done reading it.
  const bool restock = ::client::windows::stores::aftermath_row(aftermath);

  if (s.fuel_limited) {
    std::string leak = s.leak_rate > 0.0 ? fmt::format(", leaking {}", stores_ui::leak_rate_text(s.leak_rate)) : "";
    coloured(Rgba::opaque(214, 168, 48),
             fmt::format("Fuel {} / {} L{}", units::whole_litres(s.fuel), units::whole_litres(s.capacity), leak));
  }
  if (s.ammo_limited) {
    std::uint64_t left = 0, capacity = 0;
    for (const sim::RoundCount& r : s.rounds) left += r.total;
    for (const sim::RackStatus& r : s.racks) capacity += r.capacity;
    ImGui::TextUnformatted(
        fmt::format("Rounds {} of {} left", sim::grouped(static_cast<std::int64_t>(left)),
                    sim::grouped(static_cast<std::int64_t>(capacity)))
            .c_str());
  }
  if (!u.crew_members.empty()) {
    const std::size_t total = u.crew_members.size();
    std::size_t alive = 0, wounded = 0;
    for (const sim::CrewMember& m : u.crew_members) {
      // The wounded are counted among the living. Healths of 1, 0.6, 0 and 1 give 3 alive and 1
      // wounded, shown as "3 of 4 alive, 1 wounded". The count of living alone decides between the
      // other two lines, as nobody is wounded there.
      if (m.health > 0.0) ++alive;
      if (m.health > 0.0 && m.health < 1.0) ++wounded;
    }
    if (wounded > 0)
      coloured(Rgba::opaque(255, 120, 100), fmt::format("Crew: {} of {} alive, {} wounded", alive, total, wounded));
    else if (alive == total)
      coloured(Rgba::opaque(110, 220, 130), fmt::format("Crew: all {} unhurt", total));
    else
      coloured(Rgba::opaque(255, 120, 100), fmt::format("Crew: {} of {} alive", alive, total));
    for (const crew_ui::Casualty& c : aftermath.casualties) {
      std::string who = c.who;
      // Only a to z is raised, by plain arithmetic, so a name that begins with a multi-byte UTF-8
      // letter keeps its bytes intact.
      if (!who.empty() && who[0] >= 'a' && who[0] <= 'z') who[0] = static_cast<char>(who[0] - 'a' + 'A');
      if (c.dead) {
        coloured(Rgba::opaque(255, 110, 95), fmt::format("{} s: {} killed by {}", sim::fixed(c.time, 1), who, c.cause));
      } else {
        // Held to 1 to 99 because a wounded member is neither dead nor whole: a health of 0.004
        // would round to 0 % and one of 0.998 to 100 %.
        const long left = std::clamp(std::lround(c.health * 100.0), 1L, 99L);
        coloured(Rgba::opaque(235, 190, 90),
                 fmt::format("{} s: {} wounded by {} ({} % left)", sim::fixed(c.time, 1), who, c.cause, left));
      }
    }
  }
  for (const sim::ArmStatus& a : u.arm_statuses()) {
    // From a health of 0.995 up the percentage would round to 100, so such slight damage gets no
    // line: 0.994 reads as 99%. The rails, doors and parts below use the same limit.
    if (a.broken) coloured(Rgba::opaque(255, 100, 100), fmt::format("Arm '{}' broken", a.name));
    else if (a.health < 0.995)
      coloured(Rgba::opaque(235, 190, 90), fmt::format("Arm '{}' damaged: {}%", a.name, percent(a.health)));
  }
  for (const sim::CartStatus& c : u.cart_statuses()) {
    if (c.broken) coloured(Rgba::opaque(255, 100, 100), fmt::format("Rail '{}' cut: its cart stops", c.rail));
    else if (c.health < 0.995)
      coloured(Rgba::opaque(235, 190, 90), fmt::format("Rail '{}' damaged: {}%", c.rail, percent(c.health)));
  }
  const std::vector<sim::DoorStatus> doors = sim::door::statuses(u.doors, u.vehicle.doors, sim::DoorUserNames{});
  for (std::size_t d = 0; d < doors.size(); ++d) {
    const sim::DoorStatus& door = doors[d];
    // Statuses are matched to the vehicle's doors by index. One with no door at its index is
    // called a hatch.
    const bool wall = d < u.vehicle.doors.size() && u.vehicle.doors[d].crew_fit;
    const std::string kind = doors_ui::capital(wall ? "door" : "hatch");
    // Jammed anywhere short of shut, it stands open.
    if (door.broken)
      coloured(Rgba::opaque(255, 100, 100), fmt::format("{} '{}' jammed {}", kind, door.name,
                                                        door.look == sim::DoorLook::JammedOpen ? "open" : "shut"));
    else if (door.health < 0.995)
      coloured(Rgba::opaque(235, 190, 90), fmt::format("{} '{}' damaged: {}%", kind, door.name, percent(door.health)));
  }
  // The guns, engines and tracks, then the wheels with the air left in
  // their tyres as what they still give.
  std::vector<PartStatus> parts = drive::part_statuses(u);
  for (const stores_ui::StoreBar& w : wheels_ui::part_bars(u))
    parts.push_back({w.label, w.value, w.fill, std::nullopt, w.broken, PartStatus::Wheel});
  for (const PartStatus& p : parts) {
    // The text is built for every part, but only broken or reduced ones are drawn. Effect is
    // tested beside health, so a part that is whole but gives less than it should is listed as
    // well.
    const std::string line = fmt::format("{}: {}", doors_ui::capital(p.name), p.text());
    if (p.broken) coloured(Rgba::opaque(255, 100, 100), line);
    else if (p.health < 0.995 || p.effect < 0.995) coloured(Rgba::opaque(235, 190, 90), line);
  }
  // Shows the last eight entries: with 11 in the log it starts at index 3. The size is tested
  // first because subtracting 8 from a smaller unsigned size would wrap to a huge index.
  const std::size_t from = aftermath.log.size() > 8 ? aftermath.log.size() - 8 : 0;
  for (std::size_t i = from; i < aftermath.log.size(); ++i) {
    const std::string text = fmt::format("{} s: {}", sim::fixed(aftermath.log[i].time, 1), aftermath.log[i].text);
    coloured(stores_ui::log_color(text).value_or(Rgba::opaque(150, 156, 166)), text);
  }
  if (restock) ::client::windows::stores::restock(status, aftermath);
}

// ---- The timeline bar and the Last shot panel ----------------------------------------------

void TavroselApp::timeline_bar() {
  const bool has_shot = !range.shots.empty();
  const double end = range.end();
  ImGui::Dummy(ImVec2(0, 0));
  // Only the three buttons are greyed out without a shot; the speed can be set beforehand.
  ImGui::BeginDisabled(!has_shot);
  // The play button has a fixed width of 52, and the next one is placed from this saved position,
  // so the row doesn't shift when the label changes between Play and Pause.
  const ImVec2 at = ImGui::GetCursorPos();
  if (ImGui::Button(range.playing ? "Pause" : "Play", ImVec2(52, 20))) range.toggle_play();
  ui::widgets::long_tooltip("Play / pause (P)");
  ImGui::SetCursorPos(ImVec2(at.x + 52 + ImGui::GetStyle().ItemSpacing.x, at.y));
  if (ImGui::Button("|<")) range.step_event(false);
  ui::widgets::long_tooltip("Previous event (Left arrow)");
  ImGui::SameLine();
  if (ImGui::Button(">|")) range.step_event(true);
  ui::widgets::long_tooltip("Next event (Right arrow)");
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (faces.monospace) ImGui::PushFont(faces.monospace);
  ImGui::AlignTextToFramePadding();
  // Times are held in seconds and shown in milliseconds: 0.0015 reads as 1.500. Padding to eight
  // characters in the monospace face keeps the slash in place as the number grows.
  ImGui::TextUnformatted(fmt::format("{:>8} / {} ms", sim::fixed(range.time * 1000.0, 3), sim::fixed(end * 1000.0, 3)).c_str());
  if (faces.monospace) ImGui::PopFont();
  ImGui::SameLine();
  ImGui::SetNextItemWidth(140);
  // The value is a divisor, so 200 shows as 1/200 and a larger one plays slower. The logarithmic
  // scale gives the low end of 20 to 5000 enough travel to be set finely.
  const double lo = 20.0, hi = 5000.0;
  ui::widgets::slider_double("##speed", range.slow, lo, hi, "1/%.0f", ImGuiSliderFlags_Logarithmic);
  ui::widgets::long_tooltip("Playback speed as a fraction of real time");
  ImGui::SameLine();
  ImGui::TextUnformatted("Speed");
  ImGui::SameLine();

  // The scrub bar.
  const float width = std::max(80.0f, ImGui::GetContentRegionAvail().x);
  // Saved before the invisible button, which moves the cursor on. All the drawing below is laid
  // out from this corner, while the button only catches the mouse.
  const ImVec2 p0 = ImGui::GetCursorScreenPos();
  ImGui::InvisibleButton("##scrub", ImVec2(width, 22));
  const bool hovered = ImGui::IsItemHovered(), active = ImGui::IsItemActive();
  // The track is inset by 8 pixels at each end, the radius of the enlarged knob, so the knob stays
  // inside the button at both extremes.
  const float tx0 = p0.x + 8, tx1 = p0.x + width - 8, mid = p0.y + 11;
  // Grabbing the bar stops playback; otherwise range_frame would go on moving the time while the
  // player holds it.
  if (has_shot && ImGui::IsItemActivated()) range.playing = false;
  if (has_shot && active && tx1 > tx0) {
    // An item stays active when the pointer leaves it, so the fraction can fall outside 0 to 1 and
    // the time is clamped. On a track from 100 to 500, a pointer at 200 gives 0.25, which is 2 ms
    // into a shot of 8 ms.
    const double f = (ImGui::GetIO().MousePos.x - tx0) / (tx1 - tx0);
    range.time = std::clamp(f * end, 0.0, end);
  }
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(ImVec2(tx0, mid - 3), ImVec2(tx1, mid + 3), Rgba::opaque(58, 58, 58).to_imgui(), 3.0f);
  // An end of zero, as when there is nothing to play, puts the knob at the left and avoids
  // dividing by zero.
  const float played = end > 0.0 ? static_cast<float>(std::clamp(range.time / end, 0.0, 1.0)) : 0.0f;
  const float knob = tx0 + (tx1 - tx0) * played;
  draw.AddRectFilled(ImVec2(tx0, mid - 3), ImVec2(knob, mid + 3), Rgba::opaque(215, 50, 45).to_imgui(), 3.0f);
  if (has_shot) {
    // Only the latest shot's marks are drawn, even when earlier ones are kept. The shell's own are
    // taller and brighter. The knob is drawn after them so that it lies on top.
    for (const range::Mark& m : range.shots.back().marks) {
      const float x = tx0 + (tx1 - tx0) * static_cast<float>(end > 0.0 ? std::clamp(m.t / end, 0.0, 1.0) : 0.0);
      const float h = m.by_shell ? 7.0f : 4.0f;
      draw.AddLine(ImVec2(x, mid - h), ImVec2(x, mid + h),
                   (m.by_shell ? Rgba::opaque(240, 240, 240) : Rgba::opaque(150, 150, 150)).to_imgui(), 1.0f);
    }
    draw.AddCircleFilled(ImVec2(knob, mid), hovered || active ? 8.0f : 6.0f, Rgba::opaque(255, 255, 255).to_imgui());
  }
}

void TavroselApp::last_shot_panel() {
  heading(faces, "Last shot");
  if (range.shots.empty()) {
    ImGui::TextDisabled("Nothing fired yet. Press Fire or Space.");
    return;
  }
  const range::Shot& shot = range.shots.back();
  ui::widgets::wrapped_text(shot.summary());
  ImGui::Checkbox("Primary shell only", &primary_shell_only);
  ImGui::Separator();
  // Lines appear as playback reaches them. Once the time is at or past the shot's duration the
  // limit is lifted, so a line stamped later than the duration is still listed at the end.
  const bool bounded = range.time < shot.duration;
  // Holds indices into shot.lines. The log's pieces number their rows by this filtered list, so
  // going back from a piece to its event takes both steps, as in shot.lines[rows[piece.row]].
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < shot.lines.size(); ++i) {
    const range::EventLine& l = shot.lines[i];
    if (bounded && l.time > range.time) continue;
    if (primary_shell_only && !l.by_shell) continue;
    rows.push_back(i);
  }
  // Each event line wraps at a word to the panel's width, so that the
  // player reads it whole; only the lines in view are drawn.
  if (ImGui::BeginChild("##shot_lines", ImVec2(0, 0), false)) {
    if (faces.monospace) ImGui::PushFont(faces.monospace);
    // The monospace face has to be pushed before this call, because the layout is given the
    // current font and size and must match what is drawn. The width is kept at 1 or more for a
    // panel with no space left.
    shot_log.lay_out(shot.lines, rows, *ImGui::GetFont(), ImGui::GetFontSize(),
                     std::max(ImGui::GetContentRegionAvail().x, 1.0f));
    ImGuiListClipper clipper;
    // The clipper works out the visible range from one height for all items. That holds because
    // wrapping is already done and each piece takes a single line.
    clipper.Begin(static_cast<int>(shot_log.size()), ImGui::GetTextLineHeightWithSpacing());
    while (clipper.Step())
      for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
        const range::ShotLog::Piece piece = shot_log.piece(static_cast<std::size_t>(i));
        const range::EventLine& l = shot.lines[rows[piece.row]];
        ImGui::PushStyleColor(ImGuiCol_Text,
                              (l.by_shell ? Rgba::opaque(235, 235, 235) : Rgba::opaque(150, 155, 165)).to_imgui());
        if (piece.indent > 0) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + piece.indent);
        // Passing both ends lets ImGui draw exactly this piece, with no need for a terminating
        // null after it.
        ImGui::TextUnformatted(piece.text.data(), piece.text.data() + piece.text.size());
        ImGui::PopStyleColor();
      }
    if (faces.monospace) ImGui::PopFont();
  }
  ImGui::EndChild();
}

// ---- The frame's range steps and keys ------------------------------------------------------

void TavroselApp::range_frame(Shell& shell) {
  // A frame counts for at most 0.1 s, so after a stall of 2 s the playback and the after-hit world
  // move on by 0.1 s instead of leaping ahead.
  const double dt = std::min(static_cast<double>(ImGui::GetIO().DeltaTime), 0.1);
  // A function and not a stored value, because advance() changes the time between the two tests
  // and the second one needs the new answer.
  const auto playing = [this] { return range.playing && range.time < range.end(); };
  if (playing()) {
    range.advance(dt);
    shell.request_repaint();
  }
  // The after-hit world waits for the last shot's playback, and goes on in
  // the frame that playback reaches its end.
  if (!playing() && ::client::windows::stores::tick_aftermath(aftermath, dt)) shell.request_repaint();
}

// Gives the timeline's buttons their keys. The test is for more than zero, so several presses
// counted in one frame toggle or step only once.
void TavroselApp::range_keys(InputLayer& input) {
  const auto events = input.events();
  if (shortcuts::counted(events, Key::P) > 0) range.toggle_play();
  if (shortcuts::counted(events, Key::ArrowLeft) > 0) range.step_event(false);
  if (shortcuts::counted(events, Key::ArrowRight) > 0) range.step_event(true);
}

}  // namespace client::app
