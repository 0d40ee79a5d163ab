/*
 * Draws the list of hull and mounts with the fields of the picked mount, and carries out the edits
 * behind them. In each frame mounts_body takes snapshots of the editor state through scope_list,
 * mount_view and unused_designs, draws from these and turns clicks into calls of the edit
 * functions, several of which change a copy of the blueprint and hand it to the editor. Mounts
 * name their turret design by index, so several can share one, and removing a design means
 * renumbering the rest. The editor's scope and mount together say what is picked and have to
 * follow such changes.
 */
#include "client/windows/mounts.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "client/windows/context.hpp"
#include "client/ui/widgets.hpp"
#include "client/drawings/turret_modes.hpp"
#include "client/editor/editor_state.hpp"
#include "client/windows/motion.hpp"
#include "client/windows/turret_fields.hpp"
#include "client/workplace/tools.hpp"
#include "sim/core/format.hpp"
#include "sim/unit/unit.hpp"
#include "sim/core/angles.hpp"

namespace client::windows::mounts {

namespace {

constexpr double mounts_deg_per_rad = sim::degrees_per_radian;
constexpr double mounts_rad_per_deg = sim::degree;

// The compiled mount of design mount k; the compiler keeps the design's order.
const sim::CompiledMount* compiled_mount(const EditorState& e, std::size_t k) {
  // Null when the compiled vehicle has fewer mounts than the design, so callers test it. The
  // pointer leads into the compiled vehicle's own list and must not be kept across a change to
  // that list.
  const auto& mounts = e.compiled.vehicle.mounts;
  return k < mounts.size() ? &mounts[k] : nullptr;
}

bool named_by_problem(const EditorState& e, std::size_t k) {
  return std::ranges::any_of(e.compiled.vehicle.issues, [&](const sim::Issue& i) {
    // Issues about other kinds of subject give a null pointer here and are passed over.
    const auto* m = std::get_if<sim::Subject::Mount>(&i.subject.value);
    return m && m->index == k;
  });
}

// Picks mount k again after its design changed under it.
void pick_again(EditorState& e, std::size_t k, bool was_picked) {
  if (!was_picked || k >= e.design.mounts.size()) return;
  const std::size_t t = e.design.mounts[k].turret;
  if (t >= e.design.turrets.size()) return;
  // Compared before e.mount is overwritten: a picked gun belongs to the mount picked until now, so
  // it is dropped if that was a different one.
  if (e.mount != k) e.gun.reset();
  e.scope = Scope::of_turret(t);
  e.mount = k;
}

void open_interaction(EditorState& e) {
  // Keeps the design as it was before the first change. Later calls leave that copy alone while it
  // is set, so a drag over many frames has one starting point.
  if (!e.drag_start) e.drag_start = e.design;
}

}  // namespace

std::size_t users_of(const sim::Blueprint& d, std::size_t turret) {
  return static_cast<std::size_t>(
      std::ranges::count_if(d.mounts, [&](const sim::Mount& m) { return m.turret == turret; }));
}

std::vector<ScopeEntry> scope_list(const EditorState& e) {
  std::vector<ScopeEntry> out;
  // The hull is the row without a mount index; pick_scope receives the same empty value when it is
  // clicked.
  out.push_back({"Hull", std::nullopt, e.scope.is_hull(), false});
  for (std::size_t k = 0; k < e.design.mounts.size(); ++k)
    out.push_back({e.mount_label(k), k, e.scope.turret.has_value() && e.mount == k, named_by_problem(e, k)});
  return out;
}

std::vector<DesignChoice> design_choices(const sim::Blueprint& d) {
  std::vector<DesignChoice> out;
  for (std::size_t t = 0; t < d.turrets.size(); ++t) {
    const std::size_t n = users_of(d, t);
    out.push_back({fmt::format("{}  ({})", d.turrets[t].name, n), t, n});
  }
  return out;
}

std::string traverse_words(double loaded, double empty, double carried_kg) {
  // Below half a kilogram the load would print as 0 kg, so the loaded and empty figures are merged
  // into one. With 0.5 and 0.6 rad/s and a heavier load the text says 28.6 °/s loaded (34.4
  // empty).
  if (carried_kg >= 0.5)
    return fmt::format("traverse {} °/s loaded ({} empty); carries {} kg", sim::fixed(loaded * mounts_deg_per_rad, 1),
                       sim::fixed(empty * mounts_deg_per_rad, 1), sim::grouped(carried_kg, 0));
  return fmt::format("traverse {} °/s", sim::fixed(loaded * mounts_deg_per_rad, 1));
}

// Collects what the section shows as values of its own, so the widgets can go on reading it after
// an edit has changed the design. Empty unless a turret is in scope and the picked mount exists.
std::optional<MountView> mount_view(const EditorState& e) {
  const sim::Blueprint& d = e.design;
  if (!e.scope.turret || !e.mount || *e.mount >= d.mounts.size()) return std::nullopt;
  MountView v;
  v.mount = *e.mount;
  v.copy = d.mounts[v.mount];
  v.rest_degrees = v.copy.rest_angle * mounts_deg_per_rad;
  v.design_text = v.copy.turret < d.turrets.size() ? d.turrets[v.copy.turret].name : "?";
  v.designs = design_choices(d);
  const sim::CompiledMount* c = compiled_mount(e, v.mount);
  // Without a compiled mount this is false even if the design has guns, and the group and carries
  // lines stay out as well.
  v.has_gun = c && !c->guns.empty();
  v.mode_note = turret_modes::mode_note(v.has_gun, v.copy.mode);
  // The first gun speaks for the whole mount. The automatic figure is five times the one by hand:
  // 0.12 m becomes 0.60 m.
  if (v.has_gun)
    if (const auto g = sim::world::grouping(e.compiled.vehicle, c->guns.front()))
      v.group_line = fmt::format("Group at 100 m: {} m by hand, {} m automatic", sim::fixed(g->at_100, 2),
                                 sim::fixed(5.0 * g->at_100, 2));
  const std::size_t users = users_of(d, v.copy.turret);
  if (users > 1) v.shared_note = fmt::format("design used by {} mounts: editing it changes all of them", users);
  v.can_make_unique = users > 1;
  if (c) {
    Carries carries;
    carries.items = e.turret_contents(v.mount);
    if (carries.items.empty()) {
      carries.line =
          "Carries nothing: drop a rack, a scrap bin or a station wholly inside the turret for it to carry it.";
    } else {
      // The same body and power worked out again with a default mass record as the load, to set
      // beside c->speed, the figure with what the turret carries.
      const double empty = sim::CompiledMount::traverse_figures(c->body, sim::MassRecord{}, c->power).first;
      carries.line = fmt::format("Carries ({}): {}", carries.items.size(),
                                 traverse_words(c->speed, empty, c->carried.mass));
    }
    v.carries = std::move(carries);
  }
  return v;
}

std::vector<std::pair<std::size_t, std::string>> unused_designs(const sim::Blueprint& d) {
  std::vector<std::pair<std::size_t, std::string>> out;
  // The index goes along with the name because the list skips designs in use, so a row's position
  // doesn't tell which design it is.
  for (std::size_t t = 0; t < d.turrets.size(); ++t)
    if (users_of(d, t) == 0) out.emplace_back(t, d.turrets[t].name);
  return out;
}

void pick_scope(EditorState& e, std::optional<std::size_t> mount) {
  e.select_picked(mount ? std::optional(Picked::of(Picked::Kind::Mount, *mount)) : std::nullopt);
}

void toggle_add_mount(workplace::Tools& t) {
  // Lit means placing without a chosen design. Pressed while Mount again is active, it therefore
  // doesn't cancel but switches over to placing a mount with a new design.
  const bool lit = t.placing_mount && !t.mount_design;
  t.placing_mount = !lit;
  t.mount_design.reset();
  t.placing_engine = false;
}

void toggle_mount_again(workplace::Tools& t, std::size_t turret) {
  // Any chosen design counts as lit, not just this turret's, so a press in that state ends the
  // placing. From Add mount the placing goes on, now with this design.
  const bool lit = t.placing_mount && t.mount_design;
  t.placing_mount = !lit;
  if (t.placing_mount) t.mount_design = turret;
  else t.mount_design.reset();
  t.placing_engine = false;
}

bool edit_fields(EditorState& e, std::size_t k, const std::string& name, sim::Vec2 pivot, double rest_angle) {
  if (k >= e.design.mounts.size()) return false;
  // Has to come before apply_edit, so that the copy kept for the interaction still holds the old
  // values.
  open_interaction(e);
  const sim::Mount& m = e.design.mounts[k];
  // An exact comparison: values passed back unchanged cause no edit. The caller must not send the
  // angle through degrees and back without need.
  if (m.name == name && m.pivot == pivot && m.rest_angle == rest_angle) return false;
  sim::Blueprint copy = e.design;
  copy.mounts[k].name = name;
  copy.mounts[k].pivot = pivot;
  copy.mounts[k].rest_angle = rest_angle;
  return e.apply_edit(std::move(copy));
}

bool set_mirrored(EditorState& e, std::size_t k, bool mirrored) {
  if (k >= e.design.mounts.size() || e.design.mounts[k].mirrored == mirrored) return false;
  sim::Blueprint copy = e.design;
  copy.mounts[k].mirrored = mirrored;
  // The contents are mirrored in the same copy as the flag, so both reach the editor as one edit
  // and the turret never flips without what it carries.
  copy.mirror_contents(k);
  return e.apply_edit(std::move(copy));
}

std::string set_mode(EditorState& e, std::size_t k, sim::MountMode mode) {
  if (k >= e.design.mounts.size()) return {};
  if (e.design.mounts[k].mode != mode) {
    sim::Blueprint copy = e.design;
    copy.mounts[k].mode = mode;
    e.apply_edit(std::move(copy));
  }
  // The name is read from the editor's design after the edit. Choosing the mode the mount already
  // has makes no edit but still gives the line.
  return fmt::format("'{}' starts battles {}", e.design.mounts[k].name,
                     mode == sim::MountMode::Player ? "under your hand" : "automatic");
}

void choose_design(EditorState& e, std::size_t k, std::size_t turret) {
  if (k >= e.design.mounts.size() || turret >= e.design.turrets.size()) return;
  // Noted before the change, while the scope still stands for the old design; pick_again then
  // points the scope at the new one.
  const bool was_picked = e.scope.turret && e.mount == k;
  e.set_mount_design(k, turret);
  pick_again(e, k, was_picked);
}

std::optional<std::string> make_unique(EditorState& e, std::size_t k) {
  const sim::Blueprint& d = e.design;
  if (k >= d.mounts.size()) return std::nullopt;
  const std::size_t t = d.mounts[k].turret;
  if (t >= d.turrets.size() || users_of(d, t) < 2) return std::nullopt;
  const auto taken = [&](const std::string& n) {
    return std::ranges::any_of(d.turrets, [&](const sim::Turret& x) { return x.name == n; });
  };
  std::string name = fmt::format("{} copy", d.turrets[t].name);
  const std::string base = name;
  // Counts up until no design has the name: a second copy of \"Scout\" becomes \"Scout copy 2\", a
  // third \"Scout copy 3\".
  for (int n = 2; taken(name); ++n) name = fmt::format("{} {}", base, n);
  const bool was_picked = e.scope.turret && e.mount == k;
  sim::Blueprint copy = d;
  sim::Turret twin = copy.turrets[t];
  twin.name = name;
  copy.turrets.push_back(std::move(twin));
  // The twin was added at the end, so its index is the new size less one. Existing indices stay as
  // they are and the other mounts keep the shared design.
  copy.mounts[k].turret = static_cast<std::uint32_t>(copy.turrets.size() - 1);
  e.commit(std::move(copy));
  pick_again(e, k, was_picked);
  return "This mount has a design of its own now";
}

std::string delete_mount(EditorState& e, std::size_t k) {
  e.remove_mount(k);
  return "Mount deleted";
}

std::string delete_unused_design(EditorState& e, std::size_t t) {
  const sim::Blueprint& d = e.design;
  // A click that finds the design gone or in use deletes nothing, and the
  // line says so rather than that a design went.
  if (t >= d.turrets.size()) return "That design is gone already";
  if (users_of(d, t) > 0) return fmt::format("Design '{}' not deleted: a mount uses it", d.turrets[t].name);
  sim::Blueprint copy = d;
  copy.turrets.erase(copy.turrets.begin() + static_cast<std::ptrdiff_t>(t));
  // Erasing moves the later designs down by one: with design 1 gone, a mount that used design 3
  // now uses 2. No mount can name t itself, as the check above has ruled that out.
  for (sim::Mount& m : copy.mounts)
    if (m.turret > t) --m.turret;
  // The selection is saved across the commit and put back, its turret index lowered by the same
  // rule as the mounts'. fix_scope runs last, on the restored values.
  const auto mount = e.mount;
  auto scope = e.scope;
  if (scope.turret && *scope.turret > t) scope = Scope::of_turret(*scope.turret - 1);
  e.commit(std::move(copy));
  e.mount = mount;
  e.scope = scope;
  e.fix_scope();
  return "Design deleted";
}

std::string pick_content(EditorState& e, sim::Content c, const std::string& name) {
  using K = sim::Content::Kind;
  const Picked::Kind kind = c.kind == K::Station ? Picked::Kind::Station
                            : c.kind == K::Rack  ? Picked::Kind::Rack
                                                 : Picked::Kind::ScrapBin;
  e.select_picked(Picked::of(kind, c.index));
  return fmt::format("{} selected: it rides in this turret", name);
}

// ---- Drawing ---------------------------------------------------------------------------

namespace {

bool mounts_switch(const char* label, bool lit, const char* id, std::string_view hover) {
  // ImGui hides what follows ## but counts it in the widget's id. The width is cut to the label,
  // so that other buttons fit on the same line.
  const std::string text = fmt::format("{}##{}", label, id);
  const bool clicked = ImGui::Selectable(text.c_str(), lit, 0, ImVec2(ImGui::CalcTextSize(label).x, 0.0f));
  ui::widgets::tooltip(hover);
  return clicked;
}

// The picked mount's grid, mirroring, mode, notes, contents and buttons.
void mount_fields(Context& c, const MountView& v) {
  EditorState& e = c.editor;
  ImGui::Separator();
  ui::widgets::strong_text("Selected mount", c.faces.strong);
  // The widgets write to this copy and to degrees; the design itself gets the new values from
  // edit_fields, further down.
  sim::Mount copy = v.copy;
  double degrees = v.rest_degrees;
  bool changed = false;
  std::optional<std::size_t> chosen;
  if (ImGui::BeginTable("##mount_grid", 2)) {
    ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed, 80.0f);
    ImGui::TableSetupColumn("##value", ImGuiTableColumnFlags_WidthStretch);
    // Opens a row, writes its label and leaves the cursor in the value column, so it has to be
    // called before the widget it names.
    const auto label = [](const char* text) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(text);
      ImGui::TableNextColumn();
    };
    label("Name");
    ImGui::SetNextItemWidth(140.0f);
    changed |= ImGui::InputText("##mount_name", &copy.name);
    label("Pivot x");
    ImGui::SetNextItemWidth(-1.0f);
    changed |= ui::widgets::drag_number("##pivot_x", copy.pivot.x, 0.01f, 0.0, 0.0, " m", 3);
    label("Pivot y");
    ImGui::SetNextItemWidth(-1.0f);
    changed |= ui::widgets::drag_number("##pivot_y", copy.pivot.y, 0.01f, 0.0, 0.0, " m", 3);
    label("Rest angle");
    ImGui::SetNextItemWidth(-1.0f);
    // The angle is converted back just when the field reports a change. Otherwise the stored
    // radians stay bit for bit the same, and rounding can't make edit_fields see an edit.
    if (ui::widgets::drag_number("##rest", degrees, 0.5f, 0.0, 0.0, "°", 2)) {
      copy.rest_angle = degrees * mounts_rad_per_deg;
      changed = true;
    }
    label("Design");
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::BeginCombo("##mount_design", v.design_text.c_str())) {
      for (const DesignChoice& choice : v.designs) {
        ImGui::PushID(static_cast<int>(choice.index));
        if (ImGui::Selectable(choice.text.c_str(), choice.index == v.copy.turret)) chosen = choice.index;
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
    ImGui::EndTable();
  }
  bool mirrored = v.copy.mirrored;
  // Applied at once, ahead of the grid's values. edit_fields later starts from the design as it
  // then stands and sets name, pivot and rest angle, so this change survives.
  if (ImGui::Checkbox("Mirrored", &mirrored)) set_mirrored(e, v.mount, mirrored);
  ui::widgets::tooltip("Mount the design flipped left to right");

  if (const auto mode = turret_modes::mode_field(v.has_gun, v.copy.mode)) c.status = set_mode(e, v.mount, *mode);
  if (v.has_gun) ui::widgets::wrapped_text(v.mode_note);
  else ui::widgets::weak_text(v.mode_note);
  if (v.group_line) ui::widgets::wrapped_text(*v.group_line);
  if (v.shared_note) ui::widgets::weak_text(*v.shared_note);

  if (v.carries) {
    ImGui::Dummy(ImVec2(0.0f, 2.0f));
    if (v.carries->items.empty()) {
      ui::widgets::weak_text(v.carries->line);
    } else {
      ui::widgets::wrapped_text(v.carries->line);
      ui::widgets::tooltip(
          "These turn with the turret, are moved, copied, mirrored and deleted with it. Drag one out of the turret to "
          "hand it to the hull.");
      for (std::size_t i = 0; i < v.carries->items.size(); ++i) {
        const auto& [content, name] = v.carries->items[i];
        // A long name is shortened to the window's width, and said whole
        // on hover.
        const std::string row = fmt::format("  ○ {}", name);
        const std::string shown = ui::widgets::fitted_text(row, ImGui::GetContentRegionAvail().x);
        // The row number after ## keeps two items with the same name apart.
        const std::string text = fmt::format("{}##carried_{}", shown, i);
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(120 / 255.0f, 205 / 255.0f, 1.0f, 1.0f));
        const bool clicked = ImGui::Selectable(text.c_str(), false);
        ImGui::PopStyleColor();
        ui::widgets::tooltip(shown == row ? std::string("Click to select it") : fmt::format("{}: click to select it", name));
        if (clicked) {
          c.status = pick_content(e, content, name);
          c.tools.clear_pending();
          // The selection has just moved to the carried item, so the buttons for this mount are
          // left out for the rest of the frame.
          return;
        }
      }
    }
  }

  // The buttons act last, on the design the grid above has seen.
  const bool again_lit = c.tools.placing_mount && c.tools.mount_design;
  if (mounts_switch(again_lit ? "Click the canvas..." : "Mount again", again_lit, "mount_again",
                    "The next canvas click places another mount of this design"))
    toggle_mount_again(c.tools, v.copy.turret);
  ImGui::SameLine();
  ImGui::BeginDisabled(!v.can_make_unique);
  const bool unique = ImGui::Button("Make unique");
  ImGui::EndDisabled();
  ui::widgets::tooltip("Give this mount a copy of the design of its own, so that it can differ");
  ImGui::SameLine();
  const bool remove = ImGui::Button("Delete##mount");
  // The order matters: edits to the mount come first and deletion last, because afterwards the
  // index v.mount may name another mount or none.
  if (changed) edit_fields(e, v.mount, copy.name, copy.pivot, copy.rest_angle);
  if (chosen) choose_design(e, v.mount, *chosen);
  if (unique)
    if (const auto s = make_unique(e, v.mount)) c.status = *s;
  if (remove) {
    c.status = delete_mount(e, v.mount);
    c.tools.clear_pending();
  }
}

}  // namespace

void mounts_body(Context& c) {
  EditorState& e = c.editor;
  const std::vector<ScopeEntry> entries = scope_list(e);
  // Two layers: the outer one says whether a row was clicked, the inner one which, with empty
  // standing for the hull. A single optional couldn't tell a click on the hull from no click.
  std::optional<std::optional<std::size_t>> picked;
  for (const ScopeEntry& s : entries) {
    // The hull takes -1, which no mount index can equal.
    ImGui::PushID(s.mount ? static_cast<int>(*s.mount) : -1);
    if (s.faulty) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 100 / 255.0f, 100 / 255.0f, 1.0f));
    if (ImGui::Selectable(s.label.c_str(), s.selected)) picked = s.mount;
    if (s.faulty) ImGui::PopStyleColor();
    ImGui::PopID();
  }
  if (picked) {
    pick_scope(e, *picked);
    c.tools.clear_pending();
  }

  const bool add_lit = c.tools.placing_mount && !c.tools.mount_design;
  if (mounts_switch(add_lit ? "Click the canvas..." : "Add mount", add_lit, "add_mount",
                    "A new mount with a new, empty turret design. Then click where the pivot goes."))
    toggle_add_mount(c.tools);
  if (c.tools.placing_mount) ui::widgets::weak_text("Click on the canvas to place the pivot. Esc cancels.");

  // Built after the pick above has been carried out, so a click on a row shows the new mount's
  // fields in the same frame.
  if (const auto v = mount_view(e)) {
    mount_fields(c, *v);
    // The fields above may have moved the scope or deleted the mount.
    if (e.scope.turret && e.mount && *e.mount < e.design.mounts.size()) {
      const std::size_t k = *e.mount;
      turret::design_fields(c, k);
      motion::motion_fields(c, k);
    }
  }

  // Gathered after the fields have acted, so a design that lost its last mount in this frame is
  // listed straight away.
  const auto unused = unused_designs(e.design);
  if (!unused.empty()) {
    ImGui::Separator();
    ui::widgets::weak_text("Designs no mount uses:");
    std::optional<std::size_t> drop;
    for (const auto& [t, name] : unused) {
      ImGui::PushID(static_cast<int>(t));
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(name.c_str());
      ImGui::SameLine();
      if (ImGui::Button("Delete")) drop = t;
      ImGui::PopID();
    }
    if (drop) c.status = delete_unused_design(e, *drop);
  }
}

}  // namespace client::windows::mounts
