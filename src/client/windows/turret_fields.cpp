/*
 * Builds the text rows of the turret section from the edited design and its compiled vehicle, and
 * turns the section's widgets back into edits. The compiled vehicle can be out of step with the
 * design, so indices are checked against both before use. Writers change a copy of the blueprint
 * and hand it to `apply_edit`. Drawing works on a turret copy that the widgets alter; it is
 * written back once they have all run, and the buttons act after that. Lines about crew and supply
 * come from layouts held in the context, stamped with the revision they were stored for.
 */
#include "client/windows/turret_fields.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "client/rounds/ammo.hpp"
#include "client/windows/context.hpp"
#include "client/ui/widgets.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/services.hpp"
#include "client/editor/units.hpp"
#include "client/windows/engines.hpp"
#include "client/windows/problems.hpp"
#include "client/windows/shared.hpp"
#include "sim/automation/automation.hpp"
#include "sim/automation/build.hpp"
#include "sim/core/format.hpp"
#include "sim/crew/layout.hpp"
#include "sim/vehicle/thing.hpp"
#include "sim/unit/unit.hpp"
#include "sim/core/angles.hpp"

namespace client::windows::turret {

namespace {

using std::numbers::pi;
// Angles and turning speeds are held in radians; multiply by this to show them, and by
// `sim::degree` to store them again.
constexpr double turret_deg = sim::degrees_per_radian;

// Null when the compiled vehicle has no mount at this design index, so callers must test it. The
// pointer leads into `e.compiled` and must not be kept past a change of it.
const sim::CompiledMount* compiled_of(const EditorState& e, std::size_t k) {
  const auto& mounts = e.compiled.vehicle.mounts;
  return k < mounts.size() ? &mounts[k] : nullptr;
}

void open_turret_interaction(EditorState& e) {
  // A snapshot already there is left alone, so a run of edits within one interaction keeps the
  // design it started from. While it is set, `keep_layouts` holds back stale layouts from being
  // replaced.
  if (!e.drag_start) e.drag_start = e.design;
}

}  // namespace

double gun_mass(const sim::Gun& g) {
  const double c = g.caliber;
  // The breech is a block three calibres square, counted at 0.6 of its volume; the barrel is a
  // tube 1.6 calibres across with the bore taken out. A 75 mm gun with a 0.45 m breech and a 3.6 m
  // barrel gives about 107 + 195 = 302 kg.
  return 7850.0 * ((3 * c) * (3 * c) * g.breech_length * 0.6 + pi / 4 * ((1.6 * c) * (1.6 * c) - c * c) * g.barrel_length);
}

double loader_mass(const sim::Gun& g) {
  // For a 302 kg gun a clip adds about 30 kg and an autoloader 0.35 * 302 + 80, about 186 kg. Crew
  // loading adds nothing.
  if (std::holds_alternative<sim::Feed::Clip>(g.feed.value)) return 0.1 * gun_mass(g);
  if (std::holds_alternative<sim::Feed::Autoloader>(g.feed.value)) return 0.35 * gun_mass(g) + 80.0;
  return 0.0;
}

std::string turret_mass_text(double kg) { return units::mass_text(kg); }

std::vector<std::string> gun_rows(const sim::Turret& t, const sim::Vehicle& v, const sim::CompiledMount* m) {
  std::vector<std::string> out;
  // Slots and compiled guns pair up by position, which holds only while both lists have the same
  // length. When they differ, every row shows "?" rather than another gun's role.
  const bool matched = m && m->guns.size() == t.guns.size();
  for (std::size_t i = 0; i < t.guns.size(); ++i) {
    std::string role = "?";
    // The mount stores indices into the vehicle's gun list, so the role takes two lookups, the
    // second checked as well.
    if (matched && m->guns[i] < v.guns.size()) role = v.guns[m->guns[i]].main ? "main" : "secondary";
    out.push_back(fmt::format("{}.  {} mm   {}", i + 1, sim::fixed(t.guns[i].gun.caliber * 1000.0, 1), role));
  }
  return out;
}

LoadingLines loading_lines(const sim::Vehicle& v, const sim::Gun& g) {
  const std::vector<sim::Shell> rounds = sim::world::ammunition_for(v, g);
  // The first round listed for the gun sets the timing; with none, the time is worked out from the
  // calibre alone.
  const sim::Shell* round = rounds.empty() ? nullptr : &rounds.front();
  double t = 0.0;
  if (round) {
    const sim::Stowed& s = round->round.stowed;
    // A round with a stowed mass brings its own hand loading time; otherwise the time follows from
    // its diameter and mass.
    t = s.mass > 0.0 ? s.hand_loading_time : sim::mount::loading_time(round->diameter, round->mass);
  } else {
    t = sim::mount::loading_time(g.caliber, 16000.0 * g.caliber * g.caliber * g.caliber);
  }
  LoadingLines out;
  // One cycle fires n rounds with n - 1 gaps and one reload. With n = 1 the gap drops out and the
  // rate is 60 / reload.
  const auto rpm = [](double n, double between, double reload) { return 60.0 * n / ((n - 1.0) * between + reload); };
  if (const auto* clip = std::get_if<sim::Feed::Clip>(&g.feed.value)) {
    // An empty clip counts as one round and a large one as 60, so the gap count n - 1 cannot go
    // below zero.
    const double n = clip->rounds == 0 ? 1.0 : static_cast<double>(std::min<std::uint32_t>(clip->rounds, 60));
    const double between = std::max(0.25 * t, 0.1);
    // The first round takes the full hand time and each further one 0.35 of it. With t = 4 s and 5
    // rounds: 1 s between shots, 2.4 * 4 = 9.6 s to reload, 300 / 13.6, about 22 rounds/min.
    const double reload = ((n - 1.0) * 0.35 + 1.0) * t;
    out.rate = fmt::format("Clip of {}: {} s between rounds, {} s to reload, ≈ {} rounds/min; loader adds {} kg",
                           clip->rounds, sim::fixed(between, 1), sim::fixed(reload, 1),
                           sim::fixed(rpm(std::max(n, 1.0), between, reload), 0), sim::fixed(loader_mass(g), 0));
  } else if (std::holds_alternative<sim::Feed::Autoloader>(g.feed.value)) {
    // The machine takes 0.6 of the hand time, but at least 0.1 s, which also keeps the rate
    // finite. A 4 s round comes every 2.4 s, or 25 a minute.
    const double a = std::max(0.6 * t, 0.1);
    out.rate = fmt::format("Autoloader: one round every {} s, ≈ {} rounds/min; needs engine power; loader adds {} kg",
                           sim::fixed(a, 1), sim::fixed(rpm(1.0, a, a), 0), sim::fixed(loader_mass(g), 0));
  } else {
    out.rate = fmt::format("One round every {} s by hand, ≈ {} rounds/min", sim::fixed(t, 1),
                           sim::fixed(rpm(1.0, t, t), 0));
  }
  // Left unset when the time came from the calibre, as there is no round to name.
  if (round)
    out.timed = fmt::format("Timed for the {} round; heavier and wider rounds load more slowly", round->name);
  return out;
}

// Looks up the same mount index in the design and in the compiled vehicle, and gives nothing
// unless the mount, its turret and its compiled form all exist.
std::optional<MotionFigures> motion_figures(const EditorState& e, std::size_t k) {
  if (k >= e.design.mounts.size()) return std::nullopt;
  const std::size_t t = e.design.mounts[k].turret;
  const sim::CompiledMount* m = compiled_of(e, k);
  if (t >= e.design.turrets.size() || !m) return std::nullopt;
  const sim::Turret& turret = e.design.turrets[t];
  MotionFigures f;
  if (!turret.guns.empty()) {
    double mass = 0.0;
    // Summed from the design's guns, while the rows below read the compiled mount, so the two can
    // differ until a compile catches up.
    for (const sim::GunSlot& s : turret.guns) mass += gun_mass(s.gun) + loader_mass(s.gun);
    f.rows.emplace_back("Gun mass", turret_mass_text(mass));
  }
  f.rows.emplace_back("Turning mass", turret_mass_text(m->body.mass));
  const sim::Vec2 off = m->body.centre;
  // Straight-line distance of the mass centre from the body's origin: an offset of (0.03, 0.04) m
  // shows as 50 mm.
  f.rows.emplace_back("Imbalance", fmt::format("{} mm", sim::fixed(std::sqrt(off.x * off.x + off.y * off.y) * 1000.0, 0)));
  // Below half a kilogram the load would round to 0 kg in the hover text, so the plain speed row
  // is used instead.
  if (m->carried.mass >= 0.5) {
    // The same body and power with an empty load record give the speed to compare with; the
    // compiled speed includes the load.
    const double empty = sim::CompiledMount::traverse_figures(m->body, sim::MassRecord{}, m->power).first;
    f.rows.emplace_back("Traverse speed", fmt::format("{} °/s loaded ({} empty)", sim::fixed(m->speed * turret_deg, 1),
                                                      sim::fixed(empty * turret_deg, 1)));
    f.speed_hover = fmt::format("Its racks and bins turn with it: {} kg more to turn", sim::fixed(m->carried.mass, 0));
  } else {
    f.rows.emplace_back("Traverse speed", fmt::format("{} °/s", sim::fixed(m->speed * turret_deg, 1)));
  }
  // Zero here merely avoids the division; the row below tests the acceleration again and says
  // "never" instead of "0.00 s".
  const double spin_up = m->accel > 0.0 ? m->speed / m->accel : 0.0;
  f.rows.emplace_back("Time to full speed",
                      m->accel > 0.0 && std::isfinite(spin_up) ? fmt::format("{} s", sim::fixed(spin_up, 2)) : "never");
  f.rows.emplace_back("Body radius", units::format_length(m->radius));
  f.traverse_line = fmt::format("Traverse: {}", editor::describe_traverse(m->traverse));
  // Matches both the kind of issue and this mount's index; if several match, the last one's text
  // is kept.
  for (const sim::Issue& w : e.compiled.vehicle.issues)
    if (w.kind == issue_kind::hardly_turns && w.subject == sim::Subject{sim::Subject::Mount{static_cast<std::uint32_t>(k)}})
      f.held = w.text;
  f.no_gun = turret.guns.empty();
  return f;
}

void choose_feed(sim::Gun& g, int choice) {
  // The choice numbers follow the order of the feed variant's alternatives. Reordering them would
  // break this function and the combo in `design_fields`.
  const int now = static_cast<int>(g.feed.value.index());
  // Picking the current feed again changes nothing, so a clip keeps its round count. Numbers
  // outside 0 to 2 are ignored.
  if (choice == now || choice < 0 || choice > 2) return;
  if (choice == 0) g.feed.value = sim::Feed::Manual{};
  else if (choice == 1) g.feed.value = sim::Feed::Clip{5};
  else g.feed.value = sim::Feed::Autoloader{};
}

bool standard_proportions(EditorState& e, std::size_t t, std::size_t slot, double c) {
  if (t >= e.design.turrets.size() || slot >= e.design.turrets[t].guns.size()) return false;
  sim::Blueprint copy = e.design;
  sim::Gun& g = copy.turrets[t].guns[slot].gun;
  g.feed.value = sim::Feed::Manual{};
  g.caliber = c;
  // Lengths are multiples of the calibre: 75 mm gives a 3.6 m barrel, a 0.45 m breech and 0.3375 m
  // of recoil.
  g.barrel_length = 48.0 * c;
  g.breech_length = 6.0 * c;
  g.recoil_length = 4.5 * c;
  return e.apply_edit(std::move(copy));
}

bool rename_turret(EditorState& e, std::size_t t, const std::string& name) {
  if (t >= e.design.turrets.size()) return false;
  // Opened before the edit, so the snapshot still holds the old name.
  open_turret_interaction(e);
  sim::Blueprint copy = e.design;
  copy.turrets[t].name = name;
  return e.apply_edit(std::move(copy));
}

bool write_turret(EditorState& e, std::size_t t, const sim::Turret& turret) {
  if (t >= e.design.turrets.size()) return false;
  open_turret_interaction(e);
  // An unchanged copy makes no edit and returns false, the same answer as for a bad index.
  if (e.design.turrets[t] == turret) return false;
  sim::Blueprint copy = e.design;
  copy.turrets[t] = turret;
  return e.apply_edit(std::move(copy));
}

void remove_gun(EditorState& e, std::size_t t, std::size_t slot) {
  // Read before the removal and put back afterwards, so the result does not depend on what
  // `e.remove_gun` does to the pick.
  const auto picked = e.gun;
  if (!e.remove_gun(t, slot)) return;
  // Later slots move down by one. With slot 2 picked, removing 0 makes the pick 1, removing 2
  // clears it, and removing 3 leaves it at 2. A refused removal returns before this.
  if (picked && *picked == slot) e.gun.reset();
  else if (picked && *picked > slot) e.gun = *picked - 1;
  else e.gun = picked;
}

// ---- Drawing ---------------------------------------------------------------------------

namespace {

// On true the caller must call `ImGui::EndTable`; on false it must not.
bool turret_grid(const char* id) {
  if (!ImGui::BeginTable(id, 2)) return false;
  ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed, 122.0f);
  ImGui::TableSetupColumn("##value", ImGuiTableColumnFlags_WidthStretch);
  return true;
}

// A length kept in metres, shown in millimetres.
bool scaled_drag(const char* id, double& value, float speed, int decimals) {
  double mm = value * 1000.0;
  // The value is written back only when the widget reports a change, so an untouched length is not
  // altered by the trip through millimetres.
  if (!ui::widgets::drag_number(id, mm, speed, 0.0, 1000000.0, " mm", decimals)) return false;
  value = mm / 1000.0;
  return true;
}

// Like `scaled_drag`, but with a range on both sides of zero, for offsets.
bool signed_drag(const char* id, double& value) {
  double mm = value * 1000.0;
  if (!ui::widgets::drag_number(id, mm, 5.0f, -1000000.0, 1000000.0, " mm", 0)) return false;
  value = mm / 1000.0;
  return true;
}

// True when the last link of the chain is an arm that delivers to a breech. A missing or empty
// chain gives false, and the test for it must come before `back()`.
bool ends_at_breech(const sim::SupplyEstimate& s) {
  if (!s.chain || s.chain->links.empty()) return false;
  const auto* arm = std::get_if<sim::Link::Arm>(&s.chain->links.back().value);
  return arm && std::holds_alternative<sim::Spot::Breech>(arm->to.value);
}

// The rate lines read the working copy and so follow a drag at once; the lines after them describe
// the compiled gun and may be older.
void gun_lines(Context& c, std::size_t k, std::size_t slot, const sim::Gun& gun) {
  const EditorState& e = c.editor;
  const sim::Vehicle& v = e.compiled.vehicle;
  const LoadingLines lines = loading_lines(v, gun);
  ui::widgets::weak_text(lines.rate);
  if (lines.timed) ui::widgets::weak_text(*lines.timed);
  const sim::CompiledMount* m = compiled_of(e, k);
  // Turns the turret's slot into the vehicle's gun index. If the compiled mount has no such gun
  // yet, just the rate lines are shown.
  if (!m || slot >= m->guns.size() || m->guns[slot] >= v.guns.size()) return;
  const std::size_t g = m->guns[slot];
  const KeptLayouts kept{c.own.kept_crew.get(), c.own.kept_crew_revision, c.own.automation_panel.layout.get(),
                         c.own.automation_panel.layout_revision};
  const LayoutLines l = layout_lines(v, g, kept, e.revision);
  if (l.walk) {
    ui::widgets::coloured_text(*l.walk, {255, 205, 120});
    ui::widgets::tooltip(l.walk_hover);
  } else if (l.belt) {
    ui::widgets::weak_text("Feeds itself from a belt: a loader only brings rounds to it.");
  }
  if (l.supply) {
    ui::widgets::coloured_text(*l.supply, l.supply_ends_at_breech ? ui::widgets::green : ui::widgets::amber);
    ui::widgets::tooltip("The Automation section lists every chain the layout allows");
  }
  if (const auto words = ammo::grouping_words(v, g)) {
    ui::widgets::weak_text(*words);
    ui::widgets::tooltip(
        "About 19 shots in 20 land within this width; moving, turning, damage and rapid fire widen it");
  }
}

}  // namespace

LayoutLines layout_lines(const sim::Vehicle& v, std::size_t g, const KeptLayouts& kept, std::uint64_t revision) {
  LayoutLines lines;
  if (g >= v.guns.size()) return lines;
  // Compares the stamp of each layout by itself: one stored at revision 7 is marked when shown at
  // revision 8, even if the other is current.
  const auto age = [&](std::uint64_t made) { return made < revision ? " (as before this change)" : ""; };
  if (!std::holds_alternative<sim::Feed::Autoloader>(v.guns[g].gun.feed.value) && kept.crew) {
    if (g < kept.crew->estimates.size() && kept.crew->estimates[g]) {
      lines.walk = fmt::format("With the loader's walk: {}{}", kept.crew->estimates[g]->describe(),
                               age(kept.crew_revision));
      lines.walk_hover = crew_panel::walk_words(*kept.crew->estimates[g], v.racks);
    } else {
      // A missing estimate does not by itself mean a belt, so the vehicle is asked whether this
      // gun needs a loader.
      lines.belt = !sim::crew::needs_loader(v, g);
    }
  }
  // Supply is mentioned only for a vehicle with arms or rails, and only when the layout holds an
  // estimate for this gun.
  if ((!v.arms.empty() || !v.rails.empty()) && kept.automation && g < kept.automation->estimates.size() &&
      kept.automation->estimates[g]) {
    const sim::SupplyEstimate& s = *kept.automation->estimates[g];
    lines.supply = fmt::format("Supply: {}{}", s.text, age(kept.automation_revision));
    lines.supply_ends_at_breech = ends_at_breech(s);
  }
  return lines;
}

bool keep_layouts(Context& c, bool button_held) {
  const EditorState& e = c.editor;
  const bool crew_stale = !c.own.kept_crew || c.own.kept_crew_revision != e.revision;
  const bool automation_stale = !c.own.automation_panel.layout || c.own.automation_panel.layout_revision != e.revision;
  if (!crew_stale && !automation_stale) return true;
  if (e.drag_start || e.dragging() || button_held) return false;
  // Shared with the compiled vehicle's own caches: nothing is copied. The
  // designer's layouts thread builds them; until it has, the old ones stay.
  const sim::Vehicle& v = e.compiled.vehicle;
  // Both caches must be ready even if one layout is stale, so asking for a layout below does not
  // start building it on the drawing thread.
  if (!v.crew_layout_cache->ready() || !v.automation_cache->ready()) return false;
  if (crew_stale) {
    // The pointer shares ownership of the cache while pointing at the layout inside it, so the
    // layout stays alive after the compiled vehicle is replaced.
    c.own.kept_crew = std::shared_ptr<const sim::CrewLayout>(v.crew_layout_cache, &sim::crew::layout(v));
    c.own.kept_crew_revision = e.revision;
  }
  if (automation_stale) {
    c.own.automation_panel.layout =
        std::shared_ptr<const sim::AutomationLayout>(v.automation_cache, &sim::automation::layout(v));
    c.own.automation_panel.layout_revision = e.revision;
  }
  return true;
}

void design_fields(Context& c, std::size_t k) {
  EditorState& e = c.editor;
  if (!e.scope.turret || *e.scope.turret >= e.design.turrets.size() || k >= e.design.mounts.size()) return;
  const std::size_t t = *e.scope.turret;
  // The widgets below edit this copy, and `changed` gathers whether any of them did, so one frame
  // makes one write.
  sim::Turret copy = e.design.turrets[t];
  bool changed = false;
  ImGui::Separator();
  ui::widgets::strong_text("Turret design", c.faces.strong);
  if (turret_grid("##turret_design")) {
    ui::widgets::grid_label("Name");
    ImGui::SetNextItemWidth(140.0f);
    // Written at once, apart from `changed`. The copy holds the new name too, so a later
    // `write_turret` in this frame does not bring back the old one.
    if (ImGui::InputText("##turret_name", &copy.name)) rename_turret(e, t, copy.name);
    double kw = copy.drive.power / 1000.0;
    ui::widgets::grid_label("Drive power");
    if (ui::widgets::drag_number("##drive_power", kw, 0.05f, 0.01, 100000.0, " kW", 2)) {
      copy.drive.power = kw * 1000.0;
      changed = true;
    }
    ImGui::EndTable();
  }

  ImGui::TextUnformatted("Guns");
  const std::vector<std::string> rows = gun_rows(copy, e.compiled.vehicle, compiled_of(e, k));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::Selectable(rows[i].c_str(), e.gun == i)) e.gun = i;
    ImGui::PopID();
  }
  // The buttons just set flags here; acting now would change the gun list while the copy and its
  // rows are still being drawn.
  bool add = false, remove = false;
  add = ImGui::Button("Add gun");
  ui::widgets::tooltip("A 75 mm gun; a further gun is placed beside the others");
  ImGui::SameLine();
  ImGui::BeginDisabled(!e.gun);
  remove = ImGui::Button("Remove gun");
  ImGui::EndDisabled();

  bool standard = false;
  // Taken after the rows, so a gun clicked in this frame shows its fields at once. The pick may be
  // past the end, hence the range check.
  const std::optional<std::size_t> slot = e.gun;
  if (slot && *slot < copy.guns.size()) {
    engines::size_panel_lines(e);
    sim::GunSlot& s = copy.guns[*slot];
    if (turret_grid("##gun_fields")) {
      ui::widgets::grid_label("Calibre");
      changed |= scaled_drag("##calibre", s.gun.caliber, 0.5f, 1);
      ui::widgets::grid_label("Barrel length");
      changed |= scaled_drag("##barrel", s.gun.barrel_length, 5.0f, 0);
      ui::widgets::grid_label("Breech length");
      changed |= scaled_drag("##breech", s.gun.breech_length, 2.0f, 0);
      ui::widgets::grid_label("Recoil length");
      changed |= scaled_drag("##recoil", s.gun.recoil_length, 2.0f, 0);
      ui::widgets::grid_label("Offset x");
      changed |= signed_drag("##offset_x", s.offset.x);
      ui::widgets::grid_label("Offset y");
      changed |= signed_drag("##offset_y", s.offset.y);
      double degrees = s.angle * turret_deg;
      ui::widgets::grid_label("Angle");
      if (ui::widgets::drag_number("##gun_angle", degrees, 0.1f, -180.0, 180.0, "°", 2)) {
        s.angle = degrees * sim::degree;
        changed = true;
      }
      ui::widgets::grid_label("Loading");
      const char* feeds[] = {"Crew-loaded", "Clip", "Autoloader"};
      const int now = static_cast<int>(s.gun.feed.value.index());
      if (ImGui::BeginCombo("##gun_feed", feeds[now])) {
        for (int f = 0; f < 3; ++f)
          if (ImGui::Selectable(feeds[f], f == now) && f != now) {
            choose_feed(s.gun, f);
            changed = true;
          }
        ImGui::EndCombo();
      }
      // Looked up after the combo because `choose_feed` may have replaced the feed; a clip chosen
      // just now gets its row in the same frame.
      if (auto* clip = std::get_if<sim::Feed::Clip>(&s.gun.feed.value)) {
        ui::widgets::grid_label("   Rounds in clip");
        // Capped before the cast so that a huge unsigned count cannot turn negative. The field
        // itself then holds typed and dragged values to 2 to 60.
        int rounds = static_cast<int>(std::min<std::uint32_t>(clip->rounds, 1000));
        if (ImGui::DragInt("##clip", &rounds, 0.2f, 2, 60, "%d", ImGuiSliderFlags_AlwaysClamp)) {
          clip->rounds = static_cast<std::uint32_t>(rounds);
          changed = true;
        }
      }
      ImGui::EndTable();
    }
    gun_lines(c, k, *slot, s.gun);
    standard = ImGui::Button("Standard proportions");
    ui::widgets::tooltip("Barrel, breech and recoil typical for this calibre");
  }
  const double calibre = slot && *slot < copy.guns.size() ? copy.guns[*slot].gun.caliber : 0.0;
  // Field changes go in first, because the button actions start from the design and not from this
  // copy.
  if (changed) write_turret(e, t, copy);
  if (standard && slot) standard_proportions(e, t, *slot, calibre);
  if (add) e.add_gun(t);
  if (remove && e.gun) remove_gun(e, t, *e.gun);

  if (const auto f = motion_figures(e, k)) {
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    if (turret_grid("##motion_figures")) {
      for (const auto& [label, value] : f->rows) {
        ui::widgets::grid_label(label.c_str());
        ImGui::TextUnformatted(value.c_str());
        // Found by its label, so this text must match the one `motion_figures` gives the row or
        // the hover is lost.
        if (label == "Traverse speed" && f->speed_hover) ui::widgets::tooltip(*f->speed_hover);
      }
      ImGui::EndTable();
    }
    ui::widgets::wrapped_text(f->traverse_line);
    if (f->held) ui::widgets::coloured_text(*f->held, ui::widgets::red);
    if (f->no_gun) ui::widgets::weak_text("No gun: the armour alone decides how far it turns.");
  }
}

}  // namespace client::windows::turret
