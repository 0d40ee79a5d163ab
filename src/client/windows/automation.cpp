/*
 * Draws the panel for loader arms and rails, and holds the text builders and edit requests it
 * draws with. Each frame automation_body reads the layout kept in the panel's state and calls it
 * fresh when its revision equals the editor's; the rows, reach lists and stop labels are built
 * anew from the editor state. Fields work on local copies, and what the player changed goes on to
 * EditorState as a request. Design and compiled indices differ once an entry fails its check, so
 * valid_place translates before a compiled list or the layout is read.
 */
#include "client/windows/automation.hpp"
#include "client/editor/units.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "client/windows/context.hpp"
#include "client/ui/widgets.hpp"
#include "client/editor/automation.hpp"
#include "client/editor/editor_state.hpp"
#include "client/windows/problems_window.hpp"
#include "client/windows/shared.hpp"
#include "sim/automation/cycle.hpp"
#include "sim/core/format.hpp"
#include "sim/unit/unit.hpp"
#include "sim/core/angles.hpp"

namespace client::windows::automation_window {

namespace {

using sim::Vec2;

constexpr double auto_full_turn = sim::two_pi;
constexpr double auto_to_degrees = sim::degrees_per_radian;
constexpr ui::widgets::Colour quiet_grey{150, 156, 166};

// Looks for an issue whose subject is of type S and carries index i; for subjects of other kinds
// get_if returns null. The index is the entry's place in the design, not in the compiled vehicle,
// and a match turns its row red.
template <class S>
bool auto_named_by(const std::vector<sim::Issue>& issues, std::size_t i) {
  return std::ranges::any_of(issues, [&](const sim::Issue& issue) {
    const auto* s = std::get_if<S>(&issue.subject.value);
    return s && s->index == i;
  });
}

// Gives the picked part's index when it is of this kind and no selection in the current scope
// stands in its way; a selection left in another scope does not hide it. The index is not checked
// against the design, so it must be checked before indexing with it.
std::optional<std::size_t> auto_focused(const EditorState& e, FittingKind kind) {
  if (!e.part || e.part->first != kind) return std::nullopt;
  if (!e.selection.empty() && e.selection.scope == e.scope) return std::nullopt;
  return e.part->second;
}

// Keeps the design from before the interaction's first change. Later calls find drag_start filled
// and leave it, so a field dragged over many frames keeps one starting point. It has to be called
// before the edit, or the copy would already hold the change.
void auto_open_interaction(EditorState& e) {
  if (!e.drag_start) e.drag_start = e.design;
}

std::string auto_trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string_view class_name(sim::ArmClass c) {
  const auto names = sim::names_of(c);
  const auto k = static_cast<std::size_t>(c);
  return k < names.size() ? names[k] : names[0];
}

std::string_view class_description(sim::ArmClass c) {
  switch (c) {
    case sim::ArmClass::light: return "75 mm and smaller";
    case sim::ArmClass::medium: return "up to about 105 mm";
    case sim::ArmClass::heavy: return "152 mm and the like";
    case sim::ArmClass::crane: return "the giant guns, rounds of tonnes";
  }
  return "75 mm and smaller";
}

constexpr sim::ArmClass arm_classes[] = {sim::ArmClass::light, sim::ArmClass::medium, sim::ArmClass::heavy,
                                         sim::ArmClass::crane};

// The place of design entry i among those that pass their check.
template <class T>
std::optional<std::size_t> valid_place(const std::vector<T>& list, std::size_t i) {
  // The compiled vehicle and the layout are indexed without the failing entries, so the passing
  // ones before i are counted. With entries passing, failing, passing, entry 2 gives place 1 and
  // entry 1 gives nothing.
  if (i >= list.size() || !list[i].validate()) return std::nullopt;
  std::size_t k = 0;
  for (std::size_t j = 0; j < i; ++j)
    if (list[j].validate()) ++k;
  return k;
}

std::string signed_degrees(double radians) { return sim::signed_fixed(radians * auto_to_degrees, 0); }

std::string traverse_words(const sim::BreechCover& b) {
  if (b.always) return "over its whole traverse";
  const double from = b.from * auto_to_degrees, to = b.to * auto_to_degrees;
  // Angles are printed in whole degrees, so a span under half a degree is told as the single angle
  // at its start: 10.0° to 10.3° is not written as a range from 10° to 10°.
  if (std::fabs(to - from) < 0.5)
    return b.at_rest ? std::string("at rest only") : fmt::format("only at {}° of its traverse", signed_degrees(b.from));
  if (b.at_rest) return fmt::format("from {}° to {}° of its traverse", signed_degrees(b.from), signed_degrees(b.to));
  return fmt::format("only from {}° to {}° of its traverse (not at rest)", signed_degrees(b.from), signed_degrees(b.to));
}

}  // namespace

std::vector<MachineRow> arm_rows(const EditorState& e) {
  std::vector<MachineRow> out;
  const auto focused = auto_focused(e, FittingKind::Arm);
  for (std::size_t i = 0; i < e.design.arms.size(); ++i) {
    const sim::LoaderArm& a = e.design.arms[i];
    out.push_back({fmt::format("{}  {} {} m{}  {}", a.name, class_name(a.class_), sim::fixed(a.reach, 2),
                               a.arc < auto_full_turn - 1e-9 ? ", arc" : "", units::position(a.pos.x, a.pos.y)),
                   focused == i, auto_named_by<sim::Subject::Arm>(e.compiled.vehicle.issues, i)});
  }
  return out;
}

std::vector<MachineRow> rail_rows(const EditorState& e) {
  std::vector<MachineRow> out;
  const auto focused = auto_focused(e, FittingKind::Rail);
  for (std::size_t i = 0; i < e.design.rails.size(); ++i)
    out.push_back({fmt::format("{}  {}", e.design.rails[i].name, automation::rail_words(e.design.rails[i])),
                   focused == i, auto_named_by<sim::Subject::Rail>(e.compiled.vehicle.issues, i)});
  return out;
}

std::string class_line(sim::ArmClass c) {
  const sim::ArmRating& r = sim::automation::rating(c);
  return fmt::format("{}: lifts {} kg ({}), hand {} m/s, picks up in {} s, {} kg + {} kg a metre, {} kW while moving",
                     class_name(c), sim::grouped(r.lift_kg, 0), class_description(c), sim::fixed(r.hand_speed, 1),
                     sim::fixed(r.pick_time, 1), sim::grouped(r.base_mass_kg, 0), sim::grouped(r.mass_per_metre_kg, 0),
                     sim::fixed(r.power_w / 1000.0, 0));
}

std::string arm_line(sim::ArmClass c, double reach) {
  const sim::ArmRating& r = sim::automation::rating(c);
  // A negative reach adds no mass, and the swing divides by at least 0.1 m, so a reach of zero is
  // no division by zero. Hand speed over reach is in radians a second, capped by the class: 2 m/s
  // at 1 m gives 2 rad/s, shown as 115°/s if the cap is higher.
  const double mass = r.base_mass_kg + r.mass_per_metre_kg * std::max(reach, 0.0);
  const double swing = std::min(r.hand_speed / std::max(reach, 0.1), r.max_swing_rate) * auto_to_degrees;
  return fmt::format("{} kg, swings {}°/s empty, {} kW while it moves", sim::grouped(mass, 0), sim::fixed(swing, 0),
                     sim::fixed(r.power_w / 1000.0, 0));
}

std::string rail_line(const sim::Rail& rail) {
  // Fewer than two points make no length, so just the fixed 40 kg count; a 4 m rail gives 40 + 100
  // = 140 kg.
  const double mass = rail.points.size() < 2 ? 40.0 : 40.0 + 25.0 * rail.length();
  return fmt::format("{}; {} kg with its cart", automation::rail_words(rail), sim::grouped(mass, 0));
}

std::string pending_line(bool placing_arm, const std::optional<std::vector<Vec2>>& rail_points) {
  // Placing an arm goes before drawing a rail. An absent list means no rail is being drawn; an
  // empty one means drawing has begun without a point yet.
  if (placing_arm) return "Click on the canvas where the arm's pivot goes. Esc cancels.";
  if (!rail_points) return {};
  if (rail_points->empty()) return "Click where the rail starts. Esc cancels.";
  if (rail_points->size() == 1) return "Click where it turns or ends.";
  return fmt::format("{} points: click on, or double-click / Enter to finish. Backspace takes back a point.",
                     rail_points->size());
}

// Names what arm i reaches, from the fresh layout when there is one, otherwise from live_touches,
// which gives no traverse words and is marked `live`. An arm that fails its check comes back as
// `invalid`, which the caller must tell from an empty list: that means a valid arm that reaches
// nothing.
ReachList reach_list(const EditorState& e, const sim::AutomationLayout* fresh, std::size_t i) {
  ReachList out;
  const auto place = valid_place(e.design.arms, i);
  if (!place) {
    out.invalid = true;
    return out;
  }
  const sim::Vehicle& v = e.compiled.vehicle;
  if (fresh && *place < fresh->reach.size()) {
    const sim::ArmReach& reach = fresh->reach[*place];
    for (const sim::ArmReach::Touch& t : reach.touches) out.names.push_back(automation::spot_name(t.spot, v));
    for (const sim::BreechCover& b : reach.breeches)
      out.names.push_back(fmt::format("{} {}", automation::spot_name(sim::Spot{sim::Spot::Breech{b.gun}}, v),
                                      traverse_words(b)));
    return out;
  }
  out.live = true;
  for (const automation::Touch& t : automation::live_touches(v, *place))
    out.names.push_back(automation::spot_name(t.spot, v));
  return out;
}

std::vector<StopLabel> stop_labels(const EditorState& e, const sim::AutomationLayout& fresh, std::size_t i) {
  std::vector<StopLabel> out;
  const auto place = valid_place(e.design.rails, i);
  const sim::Vehicle& v = e.compiled.vehicle;
  // The vehicle's rails and the layout's stop lists run in parallel, so the place has to lie in
  // both; otherwise the rail gets no labels.
  if (!place || *place >= v.rails.size() || *place >= fresh.stops.size()) return out;
  const sim::CompiledRail& rail = v.rails[*place];
  const std::vector<sim::StopReach>& stops = fresh.stops[*place];
  for (std::size_t s = 0; s < stops.size(); ++s) {
    std::vector<std::string> who;
    for (const std::size_t arm : stops[s].arms)
      who.push_back(fmt::format("arm '{}'", arm < v.arms.size() ? v.arms[arm].name : std::string("?")));
    if (stops[s].crew) who.emplace_back("the crew");
    if (who.empty()) out.push_back({fmt::format("{}: out of everyone's reach", rail.stop_name(s)), true});
    else out.push_back({fmt::format("{}: {}", rail.stop_name(s), fmt::join(who, ", ")), false});
  }
  return out;
}

// Proposes the middle of the widest gap between neighbouring stop distances, or the middle of the
// rail when there are fewer than two. Just a strictly wider gap replaces an earlier one, so the
// first of equal gaps wins. Distances 0, 1 and 4 have gaps of 1 and 3 and give 2.5.
std::optional<double> next_stop(const sim::Rail& rail) {
  const std::vector<double> d = rail.stop_distances();
  const double length = rail.length();
  double s = length / 2;
  if (d.size() >= 2) {
    double widest = -1;
    for (std::size_t k = 0; k + 1 < d.size(); ++k)
      if (d[k + 1] - d[k] > widest) {
        widest = d[k + 1] - d[k];
        s = (d[k] + d[k + 1]) / 2;
      }
  }
  // The negated range refuses a NaN too. A place within 1 mm of either end, or of an existing
  // stop, gives nothing, so a very short rail gets no stop.
  if (!(s > 0.001 && s < length - 0.001)) return std::nullopt;
  if (std::ranges::any_of(rail.stops, [&](double stop) { return std::fabs(stop - s) <= 0.001; })) return std::nullopt;
  return s;
}

std::string no_arms_line(const sim::Vehicle& v) {
  const auto autoloaded = [](const sim::CompiledGun& g) {
    return std::holds_alternative<sim::Feed::Autoloader>(g.gun.feed.value);
  };
  const std::size_t fed = static_cast<std::size_t>(std::ranges::count_if(v.guns, autoloaded));
  // A vehicle without guns ends here as well; this test must come before the next one, where 0
  // would equal 0.
  if (fed == 0) return "None: the loader carries every round by hand.";
  if (fed == v.guns.size()) return fed == 1 ? "None: the gun's autoloader loads it." : "None: each gun's autoloader loads it.";
  return fed == 1 ? "None: one gun's autoloader loads it; the loader carries the other guns' rounds by hand."
                  : "None: the autoloaders load their guns; the loader carries the other guns' rounds by hand.";
}

// Makes a row for each gun that has an estimate, so a row's place is not its gun's number; `gun`
// keeps that number for ids and for the opened lists. The loop ends with the shorter list, as the
// layout may be older than the vehicle.
std::vector<SupplyRow> supply_rows(const sim::Vehicle& v, const sim::AutomationLayout& layout) {
  std::vector<SupplyRow> out;
  for (std::size_t g = 0; g < v.guns.size() && g < layout.estimates.size(); ++g) {
    const auto& estimate = layout.estimates[g];
    if (!estimate) continue;
    SupplyRow row;
    row.gun = g;
    row.gun_label = v.gun_name(g);
    row.verdict = estimate->text;
    row.has_chains = g < layout.chains.size() && !layout.chains[g].empty();
    const std::vector<sim::Shell> rounds = sim::world::ammunition_for(v, v.guns[g].gun);
    // The estimate knows its round by name. If the gun's ammunition has no round of that name, the
    // row keeps its verdict but gets no chain lines.
    const auto round = std::ranges::find_if(rounds, [&](const sim::Shell& s) { return s.name == estimate->round_name; });
    if (round != rounds.end() && g < layout.chains.size()) {
      std::vector<std::pair<double, std::string>> lines;
      for (const sim::Candidate& c : layout.chains[g]) {
        const double t = sim::automation::chain_cycle(layout, v, c, *round).first;
        const std::string line = fmt::format("{}: {}", c.chain.describe(v),
                                             std::isfinite(t) ? fmt::format("{} s", sim::fixed(t, 1))
                                                              : std::string("cannot carry it"));
        // Chains that read the same are listed once. A time that is not finite is stored as
        // infinity, which sorts last and keeps a NaN, which has no order, out of the sort below.
        if (std::ranges::none_of(lines, [&](const auto& l) { return l.second == line; }))
          lines.emplace_back(std::isfinite(t) ? t : std::numeric_limits<double>::infinity(), line);
      }
      std::ranges::stable_sort(lines, [](const auto& a, const auto& b) { return a.first < b.first; });
      for (auto& l : lines) row.chain_lines.push_back(std::move(l.second));
    }
    if (estimate->chain && !estimate->chain->links.empty()) {
      // Machine-fed means that the last link is an arm ending at a breech; arms earlier in the
      // chain do not make it so.
      const auto* last = std::get_if<sim::Link::Arm>(&estimate->chain->links.back().value);
      row.machine_fed = last && std::holds_alternative<sim::Spot::Breech>(last->to.value);
    }
    // Without a hand time any chain is quick enough; without a chain it is false. The 1e-9 lets
    // rounding pass as equal: against 8 s by hand, a cycle of 8 s passes and one of 9 s does not.
    row.quick_enough =
        estimate->chain && (!estimate->hand_time || *estimate->hand_time + 1e-9 >= estimate->cycle);
    out.push_back(std::move(row));
  }
  return out;
}

// ---- Requests --------------------------------------------------------------------

void rename_arm(EditorState& e, std::size_t arm, const std::string& name) {
  auto_open_interaction(e);
  e.rename_arm(arm, name);
}

void set_reach(EditorState& e, std::size_t arm, double reach) {
  auto_open_interaction(e);
  e.set_arm_reach(arm, reach);
}

// Both angles are passed on in degrees, while LoaderArm holds radians that arm_fields converts.
// set_arm_arc takes `kept` between the two angles, so its order differs from the parameters here.
void set_swing(EditorState& e, std::size_t arm, bool kept, double facing_degrees, double arc_degrees) {
  auto_open_interaction(e);
  e.set_arm_arc(arm, facing_degrees, kept, arc_degrees);
}

void set_pivot(EditorState& e, std::size_t arm, double x, double y) {
  auto_open_interaction(e);
  e.move_arm(arm, {x, y});
}

// Refuses a name that is empty after trimming or that another rail has; the rail's own name is
// left out of that check, so retyping it is no clash. The change is made on a copy, and
// apply_edit's answer is returned.
bool rename_rail(EditorState& e, std::size_t rail, const std::string& typed) {
  if (rail >= e.design.rails.size()) return false;
  auto_open_interaction(e);
  const std::string name = auto_trimmed(typed);
  if (name.empty()) return false;
  for (std::size_t k = 0; k < e.design.rails.size(); ++k)
    if (k != rail && e.design.rails[k].name == name) return false;
  sim::Blueprint copy = e.design;
  copy.rails[rail].name = name;
  return e.apply_edit(std::move(copy));
}

bool move_rail_point(EditorState& e, std::size_t rail, std::size_t point, double x, double y) {
  if (rail >= e.design.rails.size() || point >= e.design.rails[rail].points.size()) return false;
  auto_open_interaction(e);
  sim::Blueprint copy = e.design;
  copy.rails[rail].points[point] = {x, y};
  // The twin is looked up in the unchanged design, as one point of the copy has already moved.
  // When `second` is set the twin is counted from its other end: of 4 points, point 0 pairs with
  // point 3. The paired point gets the same x and the opposite y.
  if (e.symmetry)
    if (const auto twin = automation::rail_twin(e.design.rails, rail)) {
      std::vector<Vec2>& other = copy.rails[twin->first].points;
      const std::size_t n = e.design.rails[rail].points.size();
      const std::size_t j = twin->second ? n - 1 - point : point;
      if (j < other.size()) other[j] = {x, -y};
    }
  return e.apply_edit(std::move(copy));
}

// Removes a point from a copy and gives the status text, or nothing when the removal is refused. A
// rail keeps at least two points, so it needs three to start with, and the shortened rail must
// still pass its check.
std::optional<std::string> remove_rail_point(EditorState& e, std::size_t rail, std::size_t point) {
  if (rail >= e.design.rails.size() || e.design.rails[rail].points.size() < 3 ||
      point >= e.design.rails[rail].points.size())
    return std::nullopt;
  sim::Blueprint copy = e.design;
  std::vector<Vec2>& points = copy.rails[rail].points;
  const std::size_t n = points.size();
  points.erase(points.begin() + static_cast<std::ptrdiff_t>(point));
  if (!copy.rails[rail].validate()) return std::nullopt;
  if (e.symmetry)
    if (const auto twin = automation::rail_twin(e.design.rails, rail)) {
      std::vector<Vec2>& other = copy.rails[twin->first].points;
      // `n` was counted before the erase, so a twin counted from its other end is indexed by the
      // full length: of 4 points, removing point 1 removes the twin's point 2.
      const std::size_t j = twin->second ? n - 1 - point : point;
      if (other.size() >= 3 && j < other.size()) other.erase(other.begin() + static_cast<std::ptrdiff_t>(j));
    }
  const std::string name = copy.rails[rail].name;
  if (!e.apply_edit(std::move(copy))) return std::nullopt;
  // Later points have moved down by one, so the old index would mean another point, or none if the
  // last was removed.
  e.rail_point.reset();
  return fmt::format("Point {} of rail '{}' removed", point + 1, name);
}

std::optional<std::string> add_stop(EditorState& e, std::size_t rail) {
  if (rail >= e.design.rails.size()) return std::nullopt;
  const sim::Rail& r = e.design.rails[rail];
  const auto s = next_stop(r);
  if (!s) return std::nullopt;
  std::vector<double> stops = r.stops;
  stops.push_back(*s);
  std::ranges::sort(stops);
  // The name is copied first because `r` refers into the design that is about to be edited.
  const std::string name = r.name;
  if (!e.set_rail_stops(rail, stops)) return std::nullopt;
  return fmt::format("Stop added {} m along rail '{}'", sim::fixed(*s, 2), name);
}

// ---- Drawing ---------------------------------------------------------------------------

namespace {

bool machine_row(const MachineRow& row, int id) { return ui::widgets::list_row(row.text, row.selected, row.faulty, id); }

// Draws the fields on local values, notes which of them changed, and sends the requests once the
// table has ended. `arm` is a copy, so it keeps the values of the frame's start even after a
// request has changed the design.
void arm_fields(Context& c, std::size_t i, const sim::AutomationLayout* fresh) {
  EditorState& e = c.editor;
  const sim::LoaderArm arm = e.design.arms[i];
  std::string name = arm.name;
  sim::ArmClass chosen = arm.class_;
  double reach = arm.reach, facing = arm.facing * auto_to_degrees;
  bool kept = arm.arc < auto_full_turn;
  double arc = kept ? arm.arc * auto_to_degrees : 360.0;
  double x = arm.pos.x, y = arm.pos.y;
  bool named = false, classed = false, reached = false, swung = false, moved = false;
  if (ImGui::BeginTable("##arm_fields", 2)) {
    ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed, 84.0f);
    ImGui::TableSetupColumn("##value", ImGuiTableColumnFlags_WidthStretch);
    ui::widgets::grid_label("Name");
    ImGui::SetNextItemWidth(150.0f);
    named = ImGui::InputText("##arm_name", &name);
    ui::widgets::grid_label("Class");
    const std::string shown(class_name(chosen));
    if (ImGui::BeginCombo("##arm_class", shown.c_str())) {
      for (const sim::ArmClass cls : arm_classes) {
        const std::string word(class_name(cls));
        if (ImGui::Selectable(word.c_str(), cls == chosen) && cls != chosen) {
          chosen = cls;
          classed = true;
        }
        ui::widgets::tooltip(class_line(cls));
      }
      ImGui::EndCombo();
    }
    ui::widgets::grid_label("Reach");
    reached = ui::widgets::drag_number("##arm_reach", reach, 0.01f, 0.4, 3.0, " m", 2);
    ui::widgets::grid_label("Swing");
    swung |= ImGui::Checkbox("within an arc", &kept);
    ui::widgets::tooltip("An arm kept to an arc never swings through the rest: keep it clear of the crew or a gun");
    // On the frame the box is ticked the design may still hold a full turn, so these fields wait
    // for an arc below it; on the frame it is cleared they go at once.
    if (kept && arm.arc < auto_full_turn) {
      ui::widgets::grid_label("   Facing");
      swung |= ui::widgets::drag_number("##arm_facing", facing, 1.0f, -180.0, 180.0, "°", 0);
      ui::widgets::grid_label("   Arc");
      swung |= ui::widgets::drag_number("##arm_arc", arc, 1.0f, 10.0, 359.0, "°", 0);
    }
    ui::widgets::grid_label("Pivot x");
    // Equal bounds mean no bounds to drag_number, so x and y are not limited here.
    moved |= ui::widgets::drag_number("##arm_x", x, 0.01f, 0, 0, " m", 3);
    ui::widgets::grid_label("Pivot y");
    moved |= ui::widgets::drag_number("##arm_y", y, 0.01f, 0, 0, " m", 3);
    ImGui::EndTable();
  }
  ui::widgets::weak_text(class_line(chosen));
  ui::widgets::weak_text(arm_line(chosen, reach));
  if (named) rename_arm(e, i, name);
  if (classed)
    if (const auto said = e.set_arm_class(i, chosen)) c.status = *said;
  if (reached) set_reach(e, i, reach);
  if (swung) set_swing(e, i, kept, facing, arc);
  if (moved) set_pivot(e, i, x, y);
  const ReachList list = reach_list(e, fresh, i);
  if (list.invalid) {
    ui::widgets::coloured_text("This arm is not valid (see Problems): it reaches nothing.", ui::widgets::red);
    return;
  }
  if (list.names.empty()) {
    ui::widgets::coloured_text("Reaches nothing: no rack, rail stop, other arm or breech within its reach.",
                                ui::widgets::amber);
  } else {
    ImGui::TextUnformatted("Reaches:");
    for (const std::string& n : list.names) ui::widgets::weak_text(fmt::format("   {}", n));
  }
  if (list.live) ui::widgets::weak_text("(with the mounts at rest; the traverse is worked out when you let go)");
}

void rail_fields(Context& c, std::size_t i, const sim::AutomationLayout* fresh) {
  EditorState& e = c.editor;
  // A copy, so the fields and the stop list below keep the frame's starting values when a rename
  // or a moved point changes the design midway.
  const sim::Rail rail = e.design.rails[i];
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Name");
  ImGui::SameLine();
  std::string name = rail.name;
  ImGui::SetNextItemWidth(150.0f);
  if (ImGui::InputText("##rail_name", &name)) rename_rail(e, i, name);
  ui::widgets::weak_text(rail_line(rail));
  if (const auto p = e.selected_rail_point()) {
    Vec2 at = rail.points[*p];
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(fmt::format("Point {}", *p + 1).c_str());
    // Two fields that share what the row has left, at most 110 points each.
    ImGui::SameLine();
    // With 200 points left and a spacing of 8, each field gets 96; below 50 they stop shrinking,
    // so a very narrow row can run past the edge.
    const float field = std::clamp((ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x) / 2, 50.0f, 110.0f);
    ImGui::SetNextItemWidth(field);
    // The axis goes in front of the number's format, as in "x %.2f m". The temporary string lives
    // until the full expression ends, so its c_str() holds for the call.
    bool changed = ui::widgets::drag_double("##point_x", at.x, 0.01f, nullptr, nullptr,
                                            ui::widgets::decimals_format(at.x, 3, " m").insert(0, "x ").c_str());
    ImGui::SameLine();
    ImGui::SetNextItemWidth(field);
    changed |= ui::widgets::drag_double("##point_y", at.y, 0.01f, nullptr, nullptr,
                                        ui::widgets::decimals_format(at.y, 3, " m").insert(0, "y ").c_str());
    if (changed && std::isfinite(at.x) && std::isfinite(at.y)) move_rail_point(e, i, *p, at.x, at.y);
    ImGui::BeginDisabled(rail.points.size() < 3);
    if (ImGui::Button("Remove point"))
      if (const auto said = remove_rail_point(e, i, *p)) c.status = *said;
    ImGui::EndDisabled();
  } else {
    ui::widgets::weak_text(fmt::format(
        "{} points: click one on the canvas to pick it, drag to move it; double-click on the rail to add one",
        rail.points.size()));
  }
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Stops along the way");
  ImGui::SameLine();
  if (ImGui::SmallButton("Add##stop"))
    if (const auto said = add_stop(e, i)) c.status = *said;
  ui::widgets::tooltip("A stop where the rail's longest gap between stops is");
  std::vector<double> stops = rail.stops;
  const double length = rail.length();
  std::optional<std::size_t> removed;
  bool shifted = false;
  for (std::size_t s = 0; s < stops.size(); ++s) {
    // The rows share their labels, so the row's number is pushed to keep their ids apart.
    ImGui::PushID(static_cast<int>(s));
    ImGui::SetNextItemWidth(200.0f);
    shifted |= ui::widgets::drag_number("##stop", stops[s], 0.01f, 0.01, std::max(length - 0.01, 0.01),
                                         " m from its first end", 2);
    ImGui::SameLine();
    if (ImGui::SmallButton("x")) removed = s;
    ui::widgets::tooltip("Remove this stop");
    ImGui::PopID();
  }
  // Removal waits for the end of the loop, so the rows keep their numbers while they are drawn. It
  // starts again from the rail's own stops, which drops a shift made in the same frame, and it
  // does not open an interaction as a shift does.
  if (removed) {
    stops = rail.stops;
    stops.erase(stops.begin() + static_cast<std::ptrdiff_t>(*removed));
    e.set_rail_stops(i, stops);
  } else if (shifted) {
    auto_open_interaction(e);
    e.set_rail_stops(i, stops);
  }
  // An older layout may list other stops than the rail now has, so the labels wait for a fresh
  // one.
  if (!fresh) return;
  for (const StopLabel& l : stop_labels(e, *fresh, i))
    ui::widgets::coloured_text(l.text, l.unreached ? ui::widgets::amber : quiet_grey);
}

// Shows the verdicts of an out-of-date layout too, with a closing note that says so, so they do
// not vanish during a change; the waiting text stands for having no layout at all.
void supply_section(Context& c, const sim::AutomationLayout* layout, bool fresh) {
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  ui::widgets::strong_text("Supply of each gun", c.faces.strong);
  if (!layout) {
    ui::widgets::weak_text("Worked out when you let go...");
    return;
  }
  const std::vector<SupplyRow> rows = supply_rows(c.editor.compiled.vehicle, *layout);
  if (rows.empty()) ui::widgets::weak_text("No gun with rounds stowed for it.");
  std::vector<std::size_t>& shown = c.own.automation_panel.shown_chains;
  for (const SupplyRow& row : rows) {
    ImGui::PushID(static_cast<int>(row.gun));
    std::string label = doors_panel::capital(row.gun_label);
    const std::string text = fmt::format("{}: {}", label, row.verdict);
    const bool good = row.machine_fed && row.quick_enough;
    // Amber is a machine-fed gun that is slower than by hand, or a gun that has chains but is not
    // machine-fed. One with neither machines nor chains is drawn plain.
    const bool amber = (row.machine_fed && !row.quick_enough) || (!row.machine_fed && row.has_chains);
    if (good) ui::widgets::coloured_text(text, ui::widgets::green);
    else if (amber) ui::widgets::coloured_text(text, ui::widgets::amber);
    else {
      ui::widgets::wrapped_text(text);
    }
    ui::widgets::tooltip(row.machine_fed
                              ? "Machines put the round in: the gun needs no loader, but the arms need engine power."
                              : "Loaded by hand (or its autoloader).");
    if (!row.chain_lines.empty()) {
      // Read before the button, so a click shows or hides the lines from the next frame on.
      const bool open = std::ranges::find(shown, row.gun) != shown.end();
      const std::size_t n = row.chain_lines.size();
      const std::string what = fmt::format("{} chain{} the layout allows", n, n == 1 ? "" : "s");
      if (ImGui::SmallButton(fmt::format("{} the {}", open ? "Hide" : "Show", what).c_str())) {
        if (open) std::erase(shown, row.gun);
        else shown.push_back(row.gun);
      }
      if (open)
        for (const std::string& l : row.chain_lines) ui::widgets::weak_text(fmt::format("   {}", l));
    }
    ImGui::PopID();
  }
  if (!fresh) ui::widgets::weak_text("(as before this change: worked out again when you let go)");
}

}  // namespace

// Drops this panel's pending arm or rail while another tool is placing something, so that two
// placings do not wait for the canvas at once. It comes before the body, so the buttons already
// show the outcome.
void automation_panel(Context& c) {
  if (c.tools.placing()) c.own.automation_panel.cancel();
  automation_body(c);
}

void automation_body(Context& c) {
  EditorState& e = c.editor;
  AutomationPanel& ap = c.own.automation_panel;
  const sim::AutomationLayout* layout = ap.layout.get();
  // The arm and rail fields get null in place of a stale layout, while the supply section and the
  // warnings take the stale one as well.
  const bool fresh = layout && ap.layout_revision == e.revision;
  const sim::AutomationLayout* fresh_layout = fresh ? layout : nullptr;
  // Paired with the PopItemWidth at the end, so an early return in between would leave the width
  // pushed. It never falls under 60 points.
  ImGui::PushItemWidth(std::max(ImGui::GetContentRegionAvail().x - 12.0f, 60.0f));
  ui::widgets::weak_text(
      "Loader arms and rails carry rounds from the racks to the breech. A gun is fed by machines when a chain closes "
      "and it is about as quick as the loader by hand; the arms need engine power.");

  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  ui::widgets::strong_text("Loader arms", c.faces.strong);
  const std::vector<MachineRow> arms = arm_rows(e);
  for (std::size_t i = 0; i < arms.size(); ++i)
    if (machine_row(arms[i], static_cast<int>(i))) {
      e.select_picked(Picked::of(Picked::Kind::Arm, i));
      c.tools.clear_pending();
      ap.cancel();
      c.status = fmt::format(
          "Loader arm '{}' selected: drag it, drag the blue knob for its reach, the amber one for its arc",
          e.design.arms[i].name);
    }
  if (arms.empty()) ui::widgets::weak_text(no_arms_line(e.compiled.vehicle));

  // The buttons that place an arm or draw a rail, and Delete.
  const auto end_other_input = [&] {
    // The other tools' placings end before the toggle: automation_panel cancels this panel's input
    // while c.tools.placing() holds, so one left on could undo the toggle on the next frame.
    c.tools.placing_store.reset();
    c.tools.placing_station.reset();
    c.tools.placing_engine = c.tools.placing_mount = c.tools.figure_placing = false;
    c.tools.mount_design.reset();
    c.tools.clear_pending();
  };
  const char* arm_label = ap.placing_arm ? "Click the canvas...##add_arm" : "Add loader arm##add_arm";
  // The width is measured from the words alone, since CalcTextSize would by default count the "##"
  // part that is not drawn. A width of 0 would stretch the entry across the line and leave no room
  // beside it.
  if (ImGui::Selectable(arm_label, ap.placing_arm, 0,
                        ImVec2(ImGui::CalcTextSize(ap.placing_arm ? "Click the canvas..." : "Add loader arm").x, 0))) {
    end_other_input();
    ap.toggle_arm();
  }
  ui::widgets::tooltip("Then click where its pivot goes, on open floor");
  ImGui::SameLine();
  const bool drawing = ap.rail_points.has_value();
  const char* rail_label = drawing ? "Drawing a rail...##draw_rail" : "Draw rail##draw_rail";
  if (ImGui::Selectable(rail_label, drawing, 0,
                        ImVec2(ImGui::CalcTextSize(drawing ? "Drawing a rail..." : "Draw rail").x, 0))) {
    end_other_input();
    ap.toggle_rail();
    // The toggle may also have ended a drawing, so the prompt is set just when one has begun.
    if (ap.rail_points) c.status = "Rail: click where it starts";
  }
  ui::widgets::tooltip(
      "Click point after point along the floor; double-click or Enter to finish, Backspace takes back a point, Esc "
      "cancels");
  // Delete beside them where it fits, else on a line of its own.
  {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float delete_width = ImGui::CalcTextSize("Delete").x + 2.0f * style.FramePadding.x;
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    // With the last item ending at 180, a spacing of 8 and a button 50 wide, Delete ends at 238:
    // it stays on the line when the content ends at 250 and goes below when it ends at 230.
    if (ImGui::GetItemRectMax().x + style.ItemSpacing.x + delete_width <= right) ImGui::SameLine();
  }
  const auto focused_arm = auto_focused(e, FittingKind::Arm);
  const auto focused_rail = auto_focused(e, FittingKind::Rail);
  ImGui::BeginDisabled(!focused_arm && !focused_rail);
  if (ImGui::Button("Delete##machine") && (focused_arm || focused_rail) && e.delete_picked()) c.status = "Deleted";
  ImGui::EndDisabled();
  if (const std::string line = pending_line(ap.placing_arm, ap.rail_points); !line.empty())
    ui::widgets::weak_text(line);

  // The focus is asked for again rather than taken from focused_arm, since the Delete above may
  // have removed the arm; the bounds check guards arm_fields, which indexes the design at once.
  if (const auto i = auto_focused(e, FittingKind::Arm); i && *i < e.design.arms.size()) arm_fields(c, *i, fresh_layout);

  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  ui::widgets::strong_text("Rails", c.faces.strong);
  const std::vector<MachineRow> rails = rail_rows(e);
  // Rail rows take ids from 1000 on, apart from the arm rows, which count from 0 in the same
  // window.
  for (std::size_t i = 0; i < rails.size(); ++i)
    if (machine_row(rails[i], 1000 + static_cast<int>(i))) {
      e.select_picked(Picked::of(Picked::Kind::Rail, i));
      c.tools.clear_pending();
      ap.cancel();
      c.status =
          fmt::format("Rail '{}' selected: drag its points, double-click on it to add one", e.design.rails[i].name);
    }
  if (rails.empty()) ui::widgets::weak_text("None.");
  if (const auto i = auto_focused(e, FittingKind::Rail); i && *i < e.design.rails.size())
    rail_fields(c, *i, fresh_layout);

  supply_section(c, layout, fresh);

  const sim::Vehicle& v = e.compiled.vehicle;
  if (!v.arms.empty() || !v.rails.empty()) {
    ui::widgets::wrapped_text(automation::machinery_words(automation::machinery_totals(v)));
    ui::widgets::tooltip(
        "Included in the design's mass. Arms and carts draw engine power only while they move, after the mounts and "
        "before the tracks.");
  }
  if (layout) {
    const std::vector<sim::Issue> warnings = automation_warnings(layout->warnings, e.design);
    std::optional<std::size_t> clicked;
    for (std::size_t k = 0; k < warnings.size(); ++k) {
      ImGui::PushID(static_cast<int>(7000 + k));
      if (ui::widgets::coloured_text(warnings[k].text, ui::widgets::amber)) clicked = k;
      ui::widgets::tooltip("Click to show");
      ImGui::PopID();
    }
    // Acted on after the loop, so each PushID has met its PopID before show_subject runs.
    if (clicked) {
      show_subject(c, warnings[*clicked].subject, warnings[*clicked].at);
      ap.open_window = true;
      c.status = warnings[*clicked].text;
    }
  }
  ImGui::PopItemWidth();
}

}  // namespace client::windows::automation_window
