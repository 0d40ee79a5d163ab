/*
 * Draws the engines, tracks, wheels and running gear of the design, and applies the edits made to
 * them. Plain functions first turn the blueprint, the compiled vehicle and its running report into
 * rows and sentences; the drawing code below shows these and gathers changes in local copies.
 * Edits go through `edit_engine`, `edit_track`, `edit_wheel` and `set_steering`, which change a
 * copy of the blueprint and pass it to `apply_edit`. Wheels have two numberings, the design's and
 * the vehicle's, and `report_of` bridges them. `engines_body` fixes the order of a frame, since
 * later sections read what earlier ones have changed.
 */
#include "client/windows/engines.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "client/windows/context.hpp"
#include "client/ui/widgets.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/units.hpp"
#include "client/editor/wheels.hpp"
#include "client/sketch/scope.hpp"
#include "client/windows/problems.hpp"
#include "client/windows/shared.hpp"
#include "client/workplace/overlays.hpp"
#include "client/workplace/tools.hpp"
#include "sim/core/format.hpp"
#include "sim/intake/design_fixes.hpp"
#include "sim/vehicle/running.hpp"
#include "sim/core/angles.hpp"

namespace client::windows::engines {

namespace {

using std::numbers::pi;

// The compiler's checks of the running gear as a whole: the wheels carry
// less than they bear (37), no wheel driven (38), steering without a usable
// steered wheel (39), wheels short of the vehicle's weight (41), steered
// wheels under differential steering (42), tyres that grip too well to
// turn on the spot (43). A wheel near its limit (40) names its wheel.
constexpr std::uint8_t running_gear_kinds[] = {37, 38, 39, 41, 42, 43, 44};

// The subject's type has to match as well as its index: a problem with wheel 2 does not name
// engine 2.
template <class S>
bool names(const sim::Issue& issue, std::size_t i) {
  const auto* s = std::get_if<S>(&issue.subject.value);
  return s && s->index == i;
}

// Looks through the problems but not the warnings, so a mere note does not mark a row as faulty.
template <class S>
bool named_by_problem(const sim::Vehicle& v, std::size_t i) {
  return std::ranges::any_of(v.issues, [&](const sim::Issue& issue) { return names<S>(issue, i); });
}

bool part_is(const EditorState& e, FittingKind kind, std::size_t i) {
  return e.part && e.part->first == kind && e.part->second == i;
}

// The index is not checked against the list here; the code that draws the fields does that before
// it reads the item.
std::optional<std::size_t> part_of(const EditorState& e, FittingKind kind) {
  if (e.part && e.part->first == kind) return e.part->second;
  return std::nullopt;
}

// The first edit of an interaction stores the design as its starting point, and later ones leave
// that snapshot alone.
void open_interaction(EditorState& e) {
  if (!e.drag_start) e.drag_start = e.design;
}

// Brings an angle into the range from -pi up to but not including pi. For 3pi/2 the sum is 5pi/2,
// the remainder pi/2 and the result -pi/2. Exactly pi becomes -pi.
double wrap_angle(double a) {
  double r = std::fmod(a + pi, 2.0 * pi);
  // `fmod` keeps the sign of its first argument, so angles below -pi leave a negative remainder:
  // -3pi/2 gives -pi/2 here, is raised to 3pi/2 and ends as pi/2.
  if (r < 0.0) r += 2.0 * pi;
  return r - pi;
}

// A name of blanks alone comes back empty, which `edit_wheel` accepts as a wheel without a name of
// its own.
std::string trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

Rgb load_colour(double share) {
  if (share > 1.0) return gear_red;
  if (share > 0.75) return gear_amber;
  return gear_green;
}

std::string tonnes_text(double kg) { return fmt::format("{} t", sim::fixed(kg / 1000.0, 1)); }

// One row for each engine in design order; `engine_section` uses the row's position as the
// engine's index.
std::vector<ListRow> engine_rows(const EditorState& e) {
  std::vector<ListRow> out;
  for (std::size_t i = 0; i < e.design.engines.size(); ++i) {
    const sim::Engine& g = e.design.engines[i];
    out.push_back({fmt::format("{}  ({} kW)", g.name, sim::fixed(g.power / 1000.0, 0)),
                   part_is(e, FittingKind::Engine, i), named_by_problem<sim::Subject::Engine>(e.compiled.vehicle, i)});
  }
  return out;
}

std::vector<ListRow> track_rows(const EditorState& e) {
  std::vector<ListRow> out;
  for (std::size_t i = 0; i < e.design.tracks.size(); ++i) {
    const sim::Track& t = e.design.tracks[i];
    // Tracks are shown by number, counted from 1 for the reader, while the index in the code
    // counts from 0.
    out.push_back({fmt::format("track {}  ({} x {} m)", i + 1, units::track_length(sim::geom::length(t.b - t.a)),
                               sim::fixed(t.width, 2)),
                   part_is(e, FittingKind::Track, i), named_by_problem<sim::Subject::Track>(e.compiled.vehicle, i)});
  }
  return out;
}

// Works out the footprint from the power alone. At 500 kW the area is 0.4 + 3.0 = 3.4 m², the
// length √5.44 = 2.33 m and the width 3.4 / 2.33 = 1.46 m, with a mass of 200 + 2250 = 2450 kg.
std::string engine_size_line(double power) {
  const double kw = std::max(power, 0.0) / 1000.0;
  const double area = 0.4 + 0.006 * kw;
  // Makes the length 1.6 times the width. The area is at least 0.4 because the power is floored at
  // zero, so the division by the length below is sound.
  const double length = std::sqrt(1.6 * area);
  return fmt::format("Size {} x {} m, mass {}", sim::fixed(length, 2), sim::fixed(area / length, 2),
                     units::mass_text(200.0 + 4.5 * kw));
}

// The mass follows the contact area: a track 4 m long and 0.5 m wide touches 2 m² and weighs 1100
// kg. A negative width counts as zero.
std::string track_size_line(const sim::Track& t) {
  const double length = sim::geom::length(t.b - t.a);
  const double contact = std::max(t.width, 0.0) * length;
  return fmt::format("Length {}, contact {} m², mass {}", units::track_length(length), sim::fixed(contact, 2),
                     units::mass_text(550.0 * contact));
}

// Load and weight both grow with diameter times width. A wheel of 1.0 by 0.4 m has a size of 0.4,
// so it carries 3200 kg, shown as 3.2 t, and weighs 180 kg.
std::string new_wheel_line(double diameter, double width) {
  const double size = std::max(diameter, 0.0) * std::max(width, 0.0);
  return fmt::format("A new wheel carries {}, weighs {} kg; with symmetry a pair is placed.",
                     tonnes_text(8000.0 * size), sim::fixed(450.0 * size, 0));
}

std::string steering_words(sim::SteeringKind kind) {
  if (kind == sim::SteeringKind::Differential)
    return "Each side's wheels driven at different speeds, as tracks are: it turns on the spot, but turning on the "
           "spot scrubs the tyres and wears them (turning on the move does not).";
  return "The steered wheels turn like a car's: it follows an arc and cannot turn on the spot, but its tyres roll "
         "instead of scrubbing.";
}

// A picked wheel gives way to a live selection in the scope being edited, so its fields and the
// row's mark vanish together while that selection lasts.
std::optional<std::size_t> selected_wheel(const EditorState& e) {
  const auto i = part_of(e, FittingKind::Wheel);
  if (!i) return std::nullopt;
  if (!e.selection.empty() && e.selection.scope == e.scope) return std::nullopt;
  return i;
}

namespace {

// The report follows the vehicle's wheels, not the design's, so the design index is translated
// first. Null covers three cases: no report, a wheel without a counterpart in the vehicle, and a
// position beyond the report. The pointer leads into `report` and lives no longer than it does.
const sim::WheelReport* report_of(const sim::Blueprint& d, const sim::RunningReport* report, std::size_t i) {
  if (!report) return nullptr;
  const auto k = wheels::vehicle_wheel(d.wheels, i);
  return k && *k < report->wheel_reports.size() ? &report->wheel_reports[*k] : nullptr;
}

}  // namespace

// A wheel without an entry in the report still gets its row, but no bar; the list code also uses
// the bar's presence to decide how wide the row may be.
std::vector<WheelRow> wheel_rows(const EditorState& e, const sim::RunningReport* report) {
  std::vector<WheelRow> out;
  const auto picked = selected_wheel(e);
  for (std::size_t i = 0; i < e.design.wheels.size(); ++i) {
    const sim::Wheel& w = e.design.wheels[i];
    WheelRow row;
    row.row = {fmt::format("{}  {} x {} m, {}{}", EditorState::wheel_label(e.design.wheels, i),
                           sim::fixed(w.diameter, 2), sim::fixed(w.width, 2), w.driven ? "driven" : "free",
                           w.steered ? ", steered" : ""),
               picked == i, named_by_problem<sim::Subject::Wheel>(e.compiled.vehicle, i)};
    // The fill is clamped while the colour takes the raw share: a wheel loaded to 1.3 of its
    // capacity shows a full bar in red.
    if (const sim::WheelReport* r = report_of(e.design, report, i))
      row.bar = WheelBar{std::clamp(r->load_share, 0.0, 1.0), load_colour(r->load_share),
                         fmt::format("{} / {}", tonnes_text(r->load_kg), tonnes_text(r->capacity_kg)),
                         fmt::format("Bears {} of the {} it can carry; {} kPa on the ground", tonnes_text(r->load_kg),
                                     tonnes_text(r->capacity_kg), sim::fixed(r->ground_pressure / 1000.0, 0))};
    out.push_back(std::move(row));
  }
  return out;
}

// None means that the wheel has no figures, which `wheel_fields` shows as an invalid wheel. The
// percentage is not clamped and can pass 100.
std::optional<std::string> wheel_report_line(const sim::Blueprint& d, const sim::RunningReport* report,
                                             std::size_t i) {
  const sim::WheelReport* r = report_of(d, report, i);
  if (!r) return std::nullopt;
  return fmt::format("Bears {} of {} ({} %), {} kPa on the ground, {} kg", tonnes_text(r->load_kg),
                     tonnes_text(r->capacity_kg), sim::fixed(r->load_share * 100.0, 0),
                     sim::fixed(r->ground_pressure / 1000.0, 0), sim::grouped(r->mass_kg, 0));
}

RunningView running_view(const sim::RunningReport& r) {
  RunningView v;
  // With no capacity the share is set to zero rather than divided, which would give infinity or
  // NaN.
  const double share = r.wheel_capacity_kg > 0.0 ? r.wheel_load_kg / r.wheel_capacity_kg : 0.0;
  v.fill = std::clamp(share, 0.0, 1.0);
  v.colour = load_colour(share);
  // The text keeps the true percentage: 12 t on 10 t of wheels fills the bar once but reads 120 %.
  v.bar_text = fmt::format("{} on {} of wheels ({} %)", tonnes_text(r.wheel_load_kg), tonnes_text(r.wheel_capacity_kg),
                           sim::fixed(share * 100.0, 0));
  // Without track loads the line stays unset and `running_block` leaves it out.
  if (!r.track_loads_kg.empty()) {
    double bear = 0.0, carry = 0.0;
    for (const double x : r.track_loads_kg) bear += x;
    for (const double x : r.track_capacity_kg) carry += x;
    v.tracks_line = fmt::format("The tracks bear {} (they carry {})", tonnes_text(bear), tonnes_text(carry));
  }
  // Starts at zero, so a report in which no wheel has a usable pressure reads 0 kPa. NaN entries
  // are passed over, and the highest of the rest is shown.
  double pressure = 0.0;
  for (const sim::WheelReport& w : r.wheel_reports)
    if (!std::isnan(w.ground_pressure)) pressure = std::max(pressure, w.ground_pressure);
  v.pressure_line = fmt::format("Ground pressure up to {} kPa", sim::fixed(pressure / 1000.0, 0));
  // A vehicle that does not move off has no speed to speak of, whatever its
  // power would hold once rolling: the running gear's notes say why.
  if (r.top_speed > 0.0 && !(r.launch > 0.0))
    v.speed_line = "Top speed -: it cannot move off from a standstill";
  else
    v.speed_line = fmt::format("Top speed {} km/h, {} m/s² off the line, {}", sim::fixed(r.top_speed * 3.6, 0),
                               sim::fixed(r.launch, 1),
                               r.time_to_30 ? fmt::format("0 to 30 km/h in {} s", sim::fixed(*r.time_to_30, 1))
                                            : std::string("never reaches 30 km/h"));
  // Kept in lower case until the end, because the amber test below reads its first word.
  std::string turning;
  const sim::Turning& t = r.turning;
  // Differential steering turns on the spot or not at all, so `pivots` alone decides. Steered
  // wheels need a wheelbase above zero and a finite radius before a circle can be given.
  if (t.steering == sim::SteeringKind::Differential) {
    turning = r.pivots ? fmt::format("turns on the spot ({} m circle)", sim::fixed(t.swept_diameter, 1))
                       : std::string("cannot turn on the spot: the tyres grip too well");
  } else {
    // Makes `running_block` offer the turning circle's checkbox, even when the sentence says that
    // the vehicle cannot turn.
    v.steered = true;
    turning = t.wheelbase > 0.0 && std::isfinite(t.min_radius)
                  ? fmt::format("circle {} m wall to wall (tightest radius {} m)", sim::fixed(t.swept_diameter, 1),
                                sim::fixed(t.min_radius, 1))
                  : std::string("cannot turn: no steered wheel away from the fixed axle");
  }
  // The warning colour hangs on the wording: a sentence for a failure must begin with "cannot" in
  // lower case, and this test has to run before the capital is put on.
  v.turning_amber = turning.starts_with("cannot");
  v.turning_line = doors_panel::capital(turning);
  return v;
}

// Picks out the issues that belong in this window: those whose subject is a wheel, whatever their
// kind, and those of the listed kinds, whatever their subject.
std::vector<GearIssue> gear_issues(const sim::Blueprint& d, const sim::Vehicle& v, bool notes) {
  std::vector<GearIssue> out;
  const std::vector<sim::Issue>& list = notes ? v.warnings : v.issues;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const sim::Issue& issue = list[i];
    const bool wheel = std::holds_alternative<sim::Subject::Wheel>(issue.subject.value);
    if (!wheel && std::ranges::find(running_gear_kinds, issue.kind) == std::end(running_gear_kinds)) continue;
    // `i` is the position in the full list, not among the rows kept, because `fix_issue` and the
    // advice lookup both index the vehicle's own list. Notes are marked as not fixable without
    // asking.
    out.push_back({i, issue.text, issue.subject, issue.at, !notes && sim::blueprint::can_fix(d, issue)});
  }
  return out;
}

// Ends a mount placement in either direction, so that a click on the canvas is not claimed by two
// placements at once.
void toggle_add_engine(workplace::Tools& t) {
  t.placing_engine = !t.placing_engine;
  t.placing_mount = false;
  t.mount_design.reset();
  t.clear_pending();
}

namespace {

// Replaces item i of one of the design's lists, as one step of the window's
// interaction; false when there is no such item or nothing changed.
template <class T>
bool edit_listed(EditorState& e, std::vector<T> sim::Blueprint::*list, std::size_t i, const T& value) {
  if (i >= (e.design.*list).size()) return false;
  open_interaction(e);
  // An equal value stops here and costs no copy of the blueprint and no `apply_edit`.
  if ((e.design.*list)[i] == value) return false;
  sim::Blueprint copy = e.design;
  (copy.*list)[i] = value;
  return e.apply_edit(std::move(copy));
}

}  // namespace

// Replaces the whole engine, so the caller passes a copy of the current one with its changes made.
// No mirror twin is looked for.
bool edit_engine(EditorState& e, std::size_t i, const sim::Engine& engine) {
  return edit_listed(e, &sim::Blueprint::engines, i, engine);
}

bool edit_track(EditorState& e, std::size_t i, const sim::Track& track) {
  // The mirror twin as the canvas's drags find it, looked for before the
  // edit moves the track away from it.
  const std::optional<Picked> twin =
      i < e.design.tracks.size() ? e.find_twin(Picked::of(Picked::Kind::Track, i)) : std::nullopt;
  // `edit_listed` changes a single item. With a twin, both tracks must change in one copy, so the
  // steps below repeat its checks for the pair; the index is already known to be valid, since the
  // twin was found through it.
  if (!twin) return edit_listed(e, &sim::Blueprint::tracks, i, track);
  open_interaction(e);
  if (e.design.tracks[i] == track) return false;
  sim::Blueprint copy = e.design;
  copy.tracks[i] = track;
  // The ends are mirrored without being swapped, so the rear stays the rear and the front the
  // front. The width is carried over as it is.
  copy.tracks[twin->index] = sim::Track{mirrored(track.a), mirrored(track.b), track.width};
  return e.apply_edit(std::move(copy));
}

// None when the kind is already set, so clicking the active radio button leaves the status line
// alone.
std::optional<std::string> set_steering(EditorState& e, sim::SteeringKind kind) {
  if (e.design.steering == kind) return std::nullopt;
  sim::Blueprint copy = e.design;
  copy.steering = kind;
  e.apply_edit(std::move(copy));
  return fmt::format("Steering: {}", kind == sim::SteeringKind::Differential ? "differential (skid steer)"
                                                                              : "steered wheels");
}

// Applies one kind of change to a wheel and, with symmetry on, to its twin. The values are clamped
// here as well as in the widgets, so the limits hold for other callers too. False means that there
// is no such wheel, the name is taken, or nothing changed.
bool edit_wheel(EditorState& e, std::size_t i, const WheelEdit& edit) {
  if (i >= e.design.wheels.size()) return false;
  // Looked up in the design before the copy changes: once a wheel has moved or turned, it might no
  // longer match its twin.
  const std::optional<std::size_t> twin = e.symmetry ? wheels::wheel_twin(e.design.wheels, i) : std::nullopt;
  sim::Blueprint copy = e.design;
  sim::Wheel& w = copy.wheels[i];
  // Points into `copy.wheels`, which therefore must not grow or shrink below.
  sim::Wheel* t = twin ? &copy.wheels[*twin] : nullptr;
  // Set by the on/off changes, which are complete with one click and open no interaction; sizes,
  // angles, positions and names arrive as a run of small changes and share one.
  bool own_step = false;
  // The lock is held between 1 and 60 degrees, in radians.
  constexpr double min_lock = sim::degree, max_lock = std::numbers::pi / 3.0;
  if (const auto* s = std::get_if<WheelEdit::Size>(&edit.value)) {
    w.diameter = std::clamp(s->diameter, 0.2, 3.0);
    w.width = std::clamp(s->width, 0.05, 1.5);
    if (t) {
      t->diameter = w.diameter;
      t->width = w.width;
    }
  } else if (const auto* a = std::get_if<WheelEdit::Angle>(&edit.value)) {
    // Typing 190 degrees stores -170. The twin's heading is the negative, as mirroring across the
    // x axis reverses the angle; wrapping again turns the pi that comes from -pi back into -pi.
    w.angle = wrap_angle(a->degrees * pi / 180.0);
    if (t) t->angle = wrap_angle(-w.angle);
  } else if (const auto* l = std::get_if<WheelEdit::Lock>(&edit.value)) {
    w.lock = std::clamp(l->degrees * pi / 180.0, min_lock, max_lock);
    if (t) t->lock = w.lock;
  } else if (const auto* c = std::get_if<WheelEdit::Centre>(&edit.value)) {
    w.pos = c->pos;
    // The mirror image across the x axis: x is kept and y changes sign.
    if (t) t->pos = {c->pos.x, -c->pos.y};
  } else if (const auto* dr = std::get_if<WheelEdit::Driven>(&edit.value)) {
    w.driven = dr->on;
    if (t) t->driven = dr->on;
    own_step = true;
  } else if (const auto* st = std::get_if<WheelEdit::Steered>(&edit.value)) {
    w.steered = st->on;
    if (t) t->steered = st->on;
    own_step = true;
  } else if (const auto* n = std::get_if<WheelEdit::Name>(&edit.value)) {
    const std::string name = trimmed(n->text);
    // Two wheels may both be unnamed, but a name that is not empty must be unique, so a pair's
    // twin does not take it over.
    for (std::size_t k = 0; k < copy.wheels.size(); ++k)
      if (k != i && !name.empty() && copy.wheels[k].name == name) return false;
    w.name = name;
  }
  if (!own_step) open_interaction(e);
  // Compares after clamping, so dragging past a limit already reached makes no edit.
  if (copy.wheels == e.design.wheels) return false;
  return e.apply_edit(std::move(copy));
}

// `index` must be a position in the vehicle's problem list, as `GearIssue::index` is when taken
// from the problems rather than the notes.
std::string fix_gear_issue(EditorState& e, std::size_t index) {
  return e.fix_issue(index) ? "Fixed: the armour in the way was cut away"
                            : "Nothing to cut away: move the wheel instead";
}

// ---- Drawing ---------------------------------------------------------------------------

namespace {

// A colour at an opacity: the load colours are given at full strength and
// the bars at 0.7 of it, premultiplied; ImGui takes them straight.
ImVec4 gear_colour(Rgb c, float opacity = 1.0f) {
  // Colour parts run from 0 to 255 in `Rgb` and from 0 to 1 in ImGui.
  return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, opacity);
}

void gear_weak(std::string_view text) { ui::widgets::weak_text(text); }

void gear_coloured(std::string_view text, Rgb c) { ui::widgets::coloured_text(text, {c.r, c.g, c.b}); }

// A list entry, wrapped at the window's edge rather than cut there; `fit`
// makes it only as wide as its text, for items beside it.
bool gear_list_row(const ListRow& row, int id, bool fit = false) {
  return ui::widgets::list_row(row.text, row.selected, row.faulty, id, fit);
}

// A dragged number of at most `most` decimals, with a prefix before it.
bool gear_drag(const char* id, double& value, float speed, double lo, double hi, std::string_view suffix, int most,
               std::string_view prefix = {}) {
  if (prefix.empty()) return ui::widgets::drag_number(id, value, speed, lo, hi, suffix, most);
  const std::string format = std::string(prefix) + ui::widgets::decimals_format(value, most, suffix);
  // Equal limits mean no limits: the position fields pass 0 and 0 to be free in both directions.
  const bool limited = lo < hi;
  const double before = value;
  // The displayed decimals would otherwise round the value itself, which the first flag prevents.
  // The second makes the limits hold for a number typed in, not just for dragging.
  ui::widgets::drag_double(id, value, speed, limited ? &lo : nullptr, limited ? &hi : nullptr, format.c_str(),
                           ImGuiSliderFlags_NoRoundToFormat | (limited ? ImGuiSliderFlags_AlwaysClamp : 0));
  // A typed entry can give infinity or NaN; the value from before the widget is put back, and the
  // result then reports no change.
  if (!std::isfinite(value)) value = before;
  return value != before;
}

// On false the caller must skip the rows and `EndTable`; on true it must draw them and call
// `EndTable` itself.
bool gear_grid(const char* id) {
  if (!ImGui::BeginTable(id, 2)) return false;
  ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed, 84.0f);
  ImGui::TableSetupColumn("##value", ImGuiTableColumnFlags_WidthStretch);
  return true;
}

// ImGui paints a progress bar's fill in the histogram colour. A width of -1 stretches the bar to
// the right edge.
void gear_bar(double fill, Rgb colour, const std::string& text, float width) {
  ImGui::PushStyleColor(ImGuiCol_PlotHistogram, gear_colour(colour, 0.7f));
  ImGui::ProgressBar(static_cast<float>(fill), ImVec2(width, 0.0f), text.c_str());
  ImGui::PopStyleColor();
}

// A wheel's bar, a fixed 70 points: its figures are written small, and
// smaller still when a heavy wheel's would not fit, never cut.
void wheel_bar(double fill, Rgb colour, const std::string& text) {
  constexpr float width = 70.0f, small = 11.0f;
  const float pad = ImGui::GetStyle().ItemInnerSpacing.x;
  ImGui::PushStyleColor(ImGuiCol_PlotHistogram, gear_colour(colour, 0.7f));
  // The progress bar would write its text at the current font size, so the figures are drawn over
  // it separately below.
  ImGui::ProgressBar(static_cast<float>(fill), ImVec2(width, 0.0f), "");
  ImGui::PopStyleColor();
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  ImFont* font = ImGui::GetFont();
  const float at_small = font->CalcTextSizeA(small, FLT_MAX, 0.0f, text.c_str()).x;
  // Text width grows in step with font size, so one division finds the size that fits. With a
  // padding of 4, figures 77.5 wide at size 11 must shrink to 62, which gives 11 x 62 / 77.5 =
  // 8.8.
  const float size = at_small + 2.0f * pad > width ? small * (width - 2.0f * pad) / at_small : small;
  // Measured again at the final size, which the centring needs. Rounding down to whole pixels
  // keeps the small figures sharp.
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str());
  ImGui::GetWindowDrawList()->AddText(font, size,
                                      ImVec2(std::floor((min.x + max.x - extent.x) / 2.0f),
                                             std::floor((min.y + max.y - extent.y) / 2.0f)),
                                      ImGui::GetColorU32(ImGuiCol_Text), text.c_str());
}

// Draws the list, the add and delete buttons, and the fields of the picked engine. Fields work on
// a copy of the engine, which goes to `edit_engine` once at the end, however many of them changed.
void engine_section(Context& c) {
  EditorState& e = c.editor;
  ui::widgets::heading_text("Engines", c.faces.heading);
  const auto rows = engine_rows(e);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (gear_list_row(rows[i], static_cast<int>(i))) {
      e.select_picked(Picked::of(Picked::Kind::Engine, i));
      c.tools.clear_pending();
    }
  const bool placing = c.tools.placing_engine;
  // The width is measured on the visible words, because `CalcTextSize` would by default count the
  // part after ## as well.
  if (ImGui::Selectable(placing ? "Click the canvas...##add_engine" : "Add engine##add_engine", placing, 0,
                        ImVec2(ImGui::CalcTextSize(placing ? "Click the canvas..." : "Add engine").x, 0.0f)))
    toggle_add_engine(c.tools);
  ui::widgets::tooltip("Then click where the engine goes");
  ImGui::SameLine();
  const auto picked = part_of(e, FittingKind::Engine);
  ImGui::BeginDisabled(!picked);
  // The second condition guards the dereference below, whatever the disabled button returns.
  if (ImGui::Button("Delete##engine") && picked) {
    e.remove_engine(*picked);
    c.status = "Engine deleted";
  }
  ImGui::EndDisabled();
  if (c.tools.placing_engine) gear_weak("Click on the canvas to place the engine. Esc cancels.");
  // Asked again because the list or the delete button above may have changed the picked part in
  // this frame.
  const auto i = part_of(e, FittingKind::Engine);
  if (!i) return;
  size_panel_lines(e);
  if (*i >= e.design.engines.size()) return;
  sim::Engine copy = e.design.engines[*i];
  // Collected with `|=` and not `||`, which would skip drawing the remaining widgets once one of
  // them had changed.
  bool changed = false;
  if (gear_grid("##engine_fields")) {
    ui::widgets::grid_label("Name");
    ImGui::SetNextItemWidth(140.0f);
    changed |= ImGui::InputText("##engine_name", &copy.name);
    ui::widgets::grid_label("Position x");
    changed |= gear_drag("##engine_x", copy.pos.x, 0.01f, 0, 0, " m", 3);
    ui::widgets::grid_label("Position y");
    changed |= gear_drag("##engine_y", copy.pos.y, 0.01f, 0, 0, " m", 3);
    // Shown in degrees but converted back only when the field changes; an untouched angle keeps
    // its exact radians, and rounding does not pass for an edit. The power in kW below works
    // alike.
    double degrees = copy.angle * sim::degrees_per_radian;
    ui::widgets::grid_label("Angle");
    if (gear_drag("##engine_angle", degrees, 0.5f, 0, 0, "°", 2)) {
      copy.angle = degrees * sim::degree;
      changed = true;
    }
    double kw = copy.power / 1000.0;
    ui::widgets::grid_label("Power");
    if (gear_drag("##engine_power", kw, 1.0f, 1.0, 100000.0, " kW", 1)) {
      copy.power = kw * 1000.0;
      changed = true;
    }
    ImGui::EndTable();
  }
  // Computed from the edited copy, so the size follows the power while it is being dragged.
  gear_weak(engine_size_line(copy.power));
  if (changed) edit_engine(e, *i, copy);
}

void track_section(Context& c) {
  EditorState& e = c.editor;
  ui::widgets::heading_text("Tracks", c.faces.heading);
  // List ids are kept apart by range: engines count from 0, tracks from 1000, wheels from 2000 and
  // issues from 3000.
  const auto rows = track_rows(e);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (gear_list_row(rows[i], 1000 + static_cast<int>(i))) {
      e.select_picked(Picked::of(Picked::Kind::Track, i));
      c.tools.clear_pending();
    }
  if (ImGui::Selectable("Track tool", c.tool == Tool::Track, 0, ImVec2(ImGui::CalcTextSize("Track tool").x, 0.0f)))
    pick_tool(c, Tool::Track);
  ui::widgets::tooltip("Press, drag and release on the canvas");
  ImGui::SameLine();
  const auto picked = part_of(e, FittingKind::Track);
  ImGui::BeginDisabled(!picked);
  if (ImGui::Button("Delete##track") && picked) {
    e.remove_track(*picked);
    c.status = "Track deleted";
  }
  ImGui::EndDisabled();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Width");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(110.0f);
  // This width belongs to the editor and not to the picked track, whose own width is among the
  // fields below.
  gear_drag("##track_width", e.track_width, 0.01f, 0.05, 3.0, " m", 3);
  // `picked` was read before the delete button, so after removing the last track in the list it
  // points past the end; the range test catches that.
  if (!picked || *picked >= e.design.tracks.size()) return;
  sim::Track copy = e.design.tracks[*picked];
  bool changed = false;
  if (gear_grid("##track_fields")) {
    ui::widgets::grid_label("Rear x");
    changed |= gear_drag("##rear_x", copy.a.x, 0.01f, 0, 0, " m", 3);
    ui::widgets::grid_label("Rear y");
    changed |= gear_drag("##rear_y", copy.a.y, 0.01f, 0, 0, " m", 3);
    ui::widgets::grid_label("Front x");
    changed |= gear_drag("##front_x", copy.b.x, 0.01f, 0, 0, " m", 3);
    ui::widgets::grid_label("Front y");
    changed |= gear_drag("##front_y", copy.b.y, 0.01f, 0, 0, " m", 3);
    ui::widgets::grid_label("Width");
    changed |= gear_drag("##track_w", copy.width, 0.01f, 0.0, 3.0, " m", 3);
    ImGui::EndTable();
  }
  gear_weak(track_size_line(copy));
  if (changed) edit_track(e, *picked, copy);
}

// Draws the picked wheel's fields, then its load figures and its delete button. `w` is a copy from
// before any edit, so what depends on it, such as the lock row, follows a change one frame later.
void wheel_fields(Context& c, std::size_t i) {
  EditorState& e = c.editor;
  size_panel_lines(e);
  if (i >= e.design.wheels.size()) return;
  const sim::Wheel w = e.design.wheels[i];
  // Holds a single change per frame; if two fields reported one, the later would replace the
  // earlier.
  std::optional<WheelEdit> edit;
  if (gear_grid("##wheel_fields")) {
    ui::widgets::grid_label("Name");
    ImGui::SetNextItemWidth(150.0f);
    std::string name = w.name;
    // The label the wheel goes by in the list, shown greyed while its name field is empty.
    const std::string hint = EditorState::wheel_label(e.design.wheels, i);
    if (ImGui::InputTextWithHint("##wheel_name", hint.c_str(), &name)) edit = WheelEdit{WheelEdit::Name{name}};
    double diameter = w.diameter, width = w.width;
    ui::widgets::grid_label("Diameter");
    // A size change carries both figures, so the one not dragged is sent along unchanged.
    if (gear_drag("##wheel_d", diameter, 0.01f, 0.2, 3.0, " m", 2)) edit = WheelEdit{WheelEdit::Size{diameter, width}};
    ui::widgets::grid_label("Tyre width");
    if (gear_drag("##wheel_w", width, 0.01f, 0.05, 1.5, " m", 2)) edit = WheelEdit{WheelEdit::Size{diameter, width}};
    double along = w.angle * 180.0 / pi;
    ui::widgets::grid_label("Rolls along");
    if (gear_drag("##wheel_angle", along, 1.0f, -180.0, 180.0, "°", 0)) edit = WheelEdit{WheelEdit::Angle{along}};
    bool driven = w.driven, steered = w.steered;
    ui::widgets::grid_label("Motor");
    if (ImGui::Checkbox("driven", &driven)) edit = WheelEdit{WheelEdit::Driven{driven}};
    ui::widgets::tooltip("A motor in its hub pushes it; otherwise it rolls free and brakes");
    ui::widgets::grid_label("Steers");
    if (ImGui::Checkbox("steered", &steered)) edit = WheelEdit{WheelEdit::Steered{steered}};
    ui::widgets::tooltip("It turns to steer, with steering drive");
    if (w.steered) {
      double lock = w.lock * 180.0 / pi;
      ui::widgets::grid_label("   Lock");
      // The field works in degrees; `edit_wheel` converts to radians and applies its own limits.
      if (gear_drag("##wheel_lock", lock, 1.0f, 1.0, 59.99999999999999, "°", 0)) edit = WheelEdit{WheelEdit::Lock{lock}};
    }
    sim::Vec2 centre = w.pos;
    ui::widgets::grid_label("Centre x");
    if (gear_drag("##wheel_x", centre.x, 0.01f, 0, 0, " m", 3)) edit = WheelEdit{WheelEdit::Centre{centre}};
    ui::widgets::grid_label("Centre y");
    if (gear_drag("##wheel_y", centre.y, 0.01f, 0, 0, " m", 3)) edit = WheelEdit{WheelEdit::Centre{centre}};
    ImGui::EndTable();
  }
  // Waits until the table is closed. The wheel report below is made after this, so it describes
  // the edited design.
  if (edit) edit_wheel(e, i, *edit);
  if (w.steered && e.design.steering == sim::SteeringKind::Differential)
    gear_coloured("It stays straight: the design uses differential steering", gear_amber);
  // Made anew rather than taken from `wheel_section`, whose report was built before the edit just
  // applied. It is asked for only when the vehicle has wheels.
  const std::optional<sim::RunningReport> fresh =
      e.compiled.vehicle.wheels.empty() ? std::nullopt : std::optional(e.compiled.vehicle.running_report());
  if (const auto line = wheel_report_line(e.design, fresh ? &*fresh : nullptr, i)) gear_weak(*line);
  else gear_coloured("This wheel is not valid (see Problems): it carries nothing.", gear_red);
  // Comes last, because after the removal `i` no longer names this wheel and nothing may read it.
  if (ImGui::Button("Delete##wheel")) {
    e.remove_wheel(i);
    c.status = "Wheel deleted";
  }
}

// Draws the wheel tool, the steering choice, the list and the picked wheel's fields. `report` may
// be null when the compiled vehicle has no wheels; the rows then appear without bars.
void wheel_section(Context& c, const sim::RunningReport* report) {
  EditorState& e = c.editor;
  ui::widgets::heading_text("Wheels", c.faces.heading);
  const bool held = c.tool == Tool::Wheel;
  const char* tool_label = held ? "Wheel tool: click the canvas..." : "Wheel tool (W)";
  // The tool and the size of the wheels it places, on one row, set close
  // so that the window's first width holds it.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4.0f, ImGui::GetStyle().ItemSpacing.y));
  ui::widgets::FlowRow tool_row;
  tool_row.place(ImGui::CalcTextSize(tool_label).x);
  if (ImGui::Selectable(tool_label, held, 0, ImVec2(ImGui::CalcTextSize(tool_label).x, 0.0f)))
    pick_tool(c, held ? Tool::Select : Tool::Wheel);
  ui::widgets::tooltip(
      "Click to place a wheel (with symmetry, a pair). Its size is set in Engines and running gear; drag its handles "
      "once placed.");
  // Each field as wide as its longest figure, so that the row holds all three where it can.
  const float pad = 2.0f * ImGui::GetStyle().FramePadding.x;
  // Measured on a sample text plus the frame padding on both sides, so the fields keep their width
  // while the figures change.
  const float diameter_width = ImGui::CalcTextSize("⌀ 0.00 m").x + pad;
  const float tyre_width = ImGui::CalcTextSize("tyre 0.00 m").x + pad;
  tool_row.place(diameter_width);
  ImGui::SetNextItemWidth(diameter_width);
  gear_drag("##new_wheel_d", c.tools.new_wheel_diameter, 0.01f, 0.2, 3.0, " m", 2, "⌀ ");
  tool_row.place(tyre_width);
  ImGui::SetNextItemWidth(tyre_width);
  gear_drag("##new_wheel_w", c.tools.new_wheel_width, 0.01f, 0.05, 1.5, " m", 2, "tyre ");
  // Has to match the push above; left out, the close spacing would spread to the rest of the
  // window.
  ImGui::PopStyleVar();
  gear_weak(new_wheel_line(c.tools.new_wheel_diameter, c.tools.new_wheel_width));

  const sim::SteeringKind steering = e.design.steering;
  ui::widgets::FlowRow steering_row;
  // A radio button is a square as high as a frame, the inner gap and then the label; the row needs
  // this sum before the button is drawn.
  const auto radio_width = [](const char* label) {
    return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(label).x;
  };
  steering_row.place(ImGui::CalcTextSize("Steering").x);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Steering");
  // The choice is applied after both buttons are drawn, so the two show the same steering within a
  // frame.
  std::optional<sim::SteeringKind> chosen;
  steering_row.place(radio_width("differential (skid steer)"));
  if (ImGui::RadioButton("differential (skid steer)", steering == sim::SteeringKind::Differential))
    chosen = sim::SteeringKind::Differential;
  ui::widgets::tooltip(steering_words(sim::SteeringKind::Differential));
  steering_row.place(radio_width("steered wheels"));
  if (ImGui::RadioButton("steered wheels", steering == sim::SteeringKind::Steered)) chosen = sim::SteeringKind::Steered;
  ui::widgets::tooltip(steering_words(sim::SteeringKind::Steered));
  gear_weak(steering_words(steering));
  if (chosen)
    if (const auto s = set_steering(e, *chosen)) c.status = *s;

  if (e.design.wheels.empty()) {
    gear_weak("No wheels. A vehicle can roll on tracks, on wheels, or on both (a half-track).");
  } else {
    const auto rows = wheel_rows(e, report);
    std::optional<std::size_t> clicked;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // A row with a bar is made only as wide as its text to leave room beside it; one without may
      // use the full width.
      if (gear_list_row(rows[i].row, 2000 + static_cast<int>(i), rows[i].bar.has_value())) clicked = i;
      if (rows[i].bar) {
        ui::widgets::FlowRow flow;
        flow.place(0.0f);
        flow.place(70.0f);
        wheel_bar(rows[i].bar->fill, rows[i].bar->colour, rows[i].bar->text);
        ui::widgets::tooltip(rows[i].bar->hover);
      }
    }
    if (clicked) {
      e.select_picked(Picked::of(Picked::Kind::Wheel, *clicked));
      c.tools.clear_pending();
      c.status = part_status_text(c.editor.design, Picked::Kind::Wheel, *clicked);
    }
  }
  // Asked after the click has been handled, so the fields shown are those of the wheel just
  // picked.
  if (const auto i = selected_wheel(e)) wheel_fields(c, *i);
}

// Shows the report it is given without asking for a new one, so its figures match the bars in the
// wheel list above.
void running_block(Context& c, const sim::RunningReport& report) {
  const RunningView v = running_view(report);
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  ui::widgets::strong_text("Running gear", c.faces.strong);
  gear_bar(v.fill, v.colour, v.bar_text, -1.0f);
  if (v.tracks_line) gear_weak(*v.tracks_line);
  ImGui::TextUnformatted(v.pressure_line.c_str());
  ui::widgets::tooltip("A tyre's load over its contact patch; soft ground (to come) will care");
  ui::widgets::wrapped_text(v.speed_line);
  if (v.turning_amber) gear_coloured(v.turning_line, gear_amber);
  else ui::widgets::wrapped_text(v.turning_line);
  if (v.steered) {
    // Writes straight to the view setting; nothing in the design changes, so no edit is made.
    ImGui::Checkbox("Show the turning circle", &c.own.view_aids.turning_circle);
    ui::widgets::tooltip("Drawn faintly on the canvas; it shows anyway while a wheel is selected");
  }
}

// Lists problems with their fixes or advice, then notes. Both lists are copied out first, and
// clicks are stored until the rows that depend on them are done, because a fix changes the design
// and with it the vehicle's issues.
void gear_issue_rows(Context& c) {
  EditorState& e = c.editor;
  const auto problems = gear_issues(e.design, e.compiled.vehicle, false);
  const auto notes = gear_issues(e.design, e.compiled.vehicle, true);
  std::optional<std::size_t> fix;
  std::optional<std::pair<sim::Subject, std::optional<sim::Vec2>>> show;
  // Runs on through both lists, so a note cannot share an id with a problem.
  int id = 3000;
  for (const GearIssue& g : problems) {
    ImGui::PushID(id++);
    if (g.fixable) {
      if (ImGui::SmallButton("Fix")) fix = g.index;
      ui::widgets::tooltip("Cut away the armour that is in the way (one undo step)");
      ImGui::SameLine();
    }
    ImGui::PushStyleColor(ImGuiCol_Text, gear_colour(gear_red));
    ui::widgets::wrapped_text(g.text);
    ImGui::PopStyleColor();
    // `IsItemClicked` asks about the last item drawn, which must be the text and not the Fix
    // button; the test therefore stays directly behind it.
    if (ImGui::IsItemClicked()) show = std::pair{g.subject, g.at};
    ui::widgets::tooltip("Click to show");
    // Problems that can be fixed have their button; the others get a hint, looked up through the
    // index in the vehicle's full list.
    if (!g.fixable && g.index < e.compiled.vehicle.issues.size())
      if (const auto advice = what_to_do(e.compiled.vehicle.issues[g.index])) gear_weak(*advice);
    ImGui::PopID();
  }
  // Run after the problem loop, whose advice lookup still needs the old issue list. The notes
  // below are copies and stay valid.
  if (fix) c.status = fix_gear_issue(e, *fix);
  for (const GearIssue& g : notes) {
    ImGui::PushID(id++);
    gear_coloured(g.text, gear_amber);
    if (ImGui::IsItemClicked()) show = std::pair{g.subject, g.at};
    ui::widgets::tooltip("Click to show");
    ImGui::PopID();
  }
  // Skipped after a fix, since the stored subject refers to the design as it was before.
  if (show && !fix) show_subject(c, show->first, show->second);
}

}  // namespace

// Prints the resize note line by line, coloured by how each line begins; nothing appears when
// there is no resize view.
void size_panel_lines(const EditorState& e) {
  const auto rv = e.resize_view();
  if (!rv) return;
  // The views below point into this string, so it has to live until the loop ends.
  const std::string note = workplace::note_text(*rv);
  std::string_view rest = note;
  while (!rest.empty()) {
    // For "a\nb" the first pass takes "a" and leaves "b"; the second finds no break, takes "b" and
    // empties the rest. A break at the very end adds no blank line.
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    // The colour depends on the opening words written by `note_text`; if its wording changes,
    // these prefixes must change with it.
    const Rgb colour = line.starts_with("stops here")                              ? Rgb{255, 110, 110}
                       : line.starts_with("held here") || line.starts_with("past:") ? gear_amber
                                                                                    : Rgb{255, 235, 100};
    gear_coloured(line, colour);
  }
}

// Must run inside an open ImGui window. Engines and tracks come before the report is made, so
// their edits in this frame are applied first.
void engines_body(Context& c) {
  engine_section(c);
  ImGui::Separator();
  track_section(c);
  ImGui::Separator();
  EditorState& e = c.editor;
  // One report serves both the wheel list and the running gear block. Without compiled wheels
  // there is none: the list gets null and the block is left out.
  const std::optional<sim::RunningReport> report =
      e.compiled.vehicle.wheels.empty() ? std::nullopt : std::optional(e.compiled.vehicle.running_report());
  wheel_section(c, report ? &*report : nullptr);
  // The report of the design as the frame began, as the rows above.
  if (report) running_block(c, *report);
  gear_issue_rows(c);
}

}  // namespace client::windows::engines
