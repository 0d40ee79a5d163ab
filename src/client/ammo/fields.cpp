/*
 * Draws the Fields tab: a grid of widgets that edit the selected shell in place, with the batch it
 * is thrown from above it when the selection lies inside a carrier. The selection path is resolved
 * afresh in each call, and the widgets write straight into the round. Nose and fuse menus go
 * through set_nose and set_fuse, which keep the parts consistent or fill in starting values. For
 * the whole round in a career, career_marks tries out each menu entry on a copy to find which ones
 * are locked.
 */
#include "client/ammo/fields.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <imgui.h>
#include <numbers>

#include "client/ammo/ammo_ui.hpp"
#include "client/ammo/window.hpp"
#include "client/ui/widgets.hpp"
#include "client/platform/painter.hpp"
#include "client/shellboard/column.hpp"
#include "client/shellboard/help.hpp"
#include "sim/ballistics/sim.hpp"
#include "sim/core/format.hpp"

namespace client::ammo {

namespace {

using shellboard::help_text;

// In the order of sim::Nose: the menu casts between the position here and the enum in both
// directions.
constexpr std::array<const char*, 4> nose_names{"pointed", "capped", "blunt", "ball"};
// The position is both the index of the body's variant and the value cast to BodyKind, so the
// three orders must agree.
constexpr std::array<const char*, 4> body_names{"Solid shot", "Explosive", "Shaped charge", "Carrier"};
// The position is the index of the fuse's variant and the `position` that set_fuse takes.
constexpr std::array<const char*, 5> fuse_names{"None", "Impact", "Delayed", "Timed", "Proximity"};

void fields_strong(const fonts::Faces& faces, std::string_view text) {
  if (faces.strong) ImGui::PushFont(faces.strong);
  // The end is passed because a string_view need not end in a null.
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (faces.strong) ImGui::PopFont();
}

void fields_weak(std::string_view text) { ui::widgets::weak_text(text); }

// The grid's label cell, its hover text the row's help.
void fields_label(const char* label, shellboard::HelpKey key) {
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label);
  // Rows with an empty label get no hover here; their checkbox carries the help instead.
  if (*label) ui::widgets::long_tooltip(help_text(key));
  ImGui::TableSetColumnIndex(1);
  // Holds for the next widget alone, so the row's widget must follow directly, unless it sets a
  // width of its own as the name and the body length do.
  ImGui::SetNextItemWidth(-1);
}

bool fields_drag(const char* id, double& value, float speed, double lo, double hi, const char* format,
                 shellboard::HelpKey key) {
  // The clamp flag holds a number typed into the box to the limits too, not just a dragged one.
  const bool changed = ui::widgets::drag_double(id, value, speed, &lo, &hi, format, ImGuiSliderFlags_AlwaysClamp);
  ui::widgets::long_tooltip(help_text(key));
  return changed;
}

// A length kept in metres shown in millimetres.
bool mm_drag(const char* id, double& metres, float speed, double lo, double hi, shellboard::HelpKey key) {
  // Works on a copy and writes back only after a change. Otherwise the trip through millimetres
  // could shift the last bits of an untouched value, and the round would seem edited.
  double mm = metres * 1000.0;
  if (!fields_drag(id, mm, speed, lo * 1000.0, hi * 1000.0, "%.1f mm", key)) return false;
  metres = mm / 1000.0;
  return true;
}

// A quantity kept in base units shown in thousandths.
bool scaled_drag(const char* id, double& value, float speed, const char* format, shellboard::HelpKey key) {
  // The shown limit of 1e6 is 1000 in base units. A delay of 0.0025 s shows as 2.50 ms.
  double shown = value * 1000.0;
  if (!fields_drag(id, shown, speed, 0.0, 1e6, format, key)) return false;
  value = shown / 1000.0;
  return true;
}

std::string fields_mm(double metres) {
  // A length within 0.05 mm of a whole number loses its decimal: 105.02 gives "105 mm" and 105.3
  // gives "105.3 mm".
  const double mm = metres * 1000.0;
  return sim::fixed(mm, std::abs(mm - std::round(mm)) < 0.05 ? 0 : 1) + " mm";
}

// What the career says of one menu entry: its label ("{} (research {}, {}
// RP)" when a lock names a node) and the hover note, empty when allowed.
struct FieldsMark {
  std::string label;
  // Starts with a blank line, since fields_menu appends it to the entry's hover text. Being
  // non-empty is also what makes the menu treat the entry as locked.
  std::string why;
};

// The first lock the career puts on the round as `tried`, of the fuse or of
// anything else; the plain name when none.
FieldsMark fields_mark(const CareerLink& career, const sim::ShellDesign& tried, bool fuse, std::string_view name) {
  for (const RoundLock& lock : round_locks(tried, career)) {
    // Splits the locks in two: the fuse menu sees those on the fuse, the body menu those on every
    // other subject, whichever part of the tried round they concern.
    if ((lock.subject == LockSubject::Fuse) != fuse) continue;
    FieldsMark mark{std::string(name), {}};
    if (lock.node) mark.label += fmt::format(" (research {}, {} RP)", lock.node->title, lock.node->cost);
    mark.why = fmt::format("\n\nCareer '{}': {}: {}.{}", career.career.name, "not allowed in this career yet", lock.text,
                           lock.node ? fmt::format("\n{}.", node_standing(career.career, *lock.node)) : "");
    return mark;
  }
  return {std::string(name), {}};
}

// The help texts of the keys, in order: a menu's entries' hover texts.
template <std::size_t N>
std::array<std::string_view, N> fields_helps(const std::array<shellboard::HelpKey, N>& keys) {
  std::array<std::string_view, N> out;
  for (std::size_t i = 0; i < N; ++i) out[i] = help_text(keys[i]);
  return out;
}

// A closed menu showing the current entry; the entry chosen, or none. Each
// entry carries its own hover text. With marks, an entry the career locks
// is labelled in red with why in its hover.
template <std::size_t N>
std::optional<std::size_t> fields_menu(AmmoUi& ui, const char* id, const std::array<const char*, N>& names, std::size_t current,
                                       const std::array<std::string_view, N>& hovers,
                                       const std::array<bool, N>& enabled, shellboard::HelpKey row_key,
                                       const std::array<FieldsMark, N>* marks = nullptr) {
  std::optional<std::size_t> chosen;
  // Skips the "##" in front, so "##nose" is noted as "nose" and its entries as "nose:capped" and
  // so on. An id passed in must begin with those two characters.
  const std::string_view key(id + 2);
  // The index is held within the names, so one out of range shows the last name.
  const bool open = ImGui::BeginCombo(id, names[std::min(current, N - 1)]);
  note_item(ui, key);
  if (open) {
    for (std::size_t i = 0; i < N; ++i) {
      const bool locked = marks && !(*marks)[i].why.empty();
      // ImGui hides what follows "##" but uses it for the widget's identity, so entries stay
      // distinct even if their labels are equal.
      const std::string label = fmt::format("{}##entry{}", locked ? (*marks)[i].label : std::string(names[i]), i);
      // Only `enabled` bars a choice. An entry the career locks is red and explained, yet can
      // still be picked.
      ImGui::BeginDisabled(!enabled[i]);
      if (locked) ImGui::PushStyleColor(ImGuiCol_Text, painter::Rgba::opaque(255, 100, 100).to_imgui());
      // Picking the entry already in force returns nothing, so it does not reset a fuse's settings
      // to their starting values.
      if (ImGui::Selectable(label.c_str(), i == current) && i != current) chosen = i;
      if (locked) ImGui::PopStyleColor();
      ImGui::EndDisabled();
      note_item(ui, fmt::format("{}:{}", key, names[i]));
      ui::widgets::long_tooltip(locked ? std::string(hovers[i]) + (*marks)[i].why : std::string(hovers[i]));
    }
    ImGui::EndCombo();
  } else {
    ui::widgets::long_tooltip(help_text(row_key));
  }
  return chosen;
}

// The path must not be empty. Its last index is the batch and the rest leads to the carrier: {1,
// 0} is batch 0 of the carrier found at {1}.
void batch_fields(sim::ShellDesign& round, std::span<const std::size_t> path, const sim::Gun& gun,
                  const fonts::Faces& faces) {
  fields_strong(faces, "Batch");
  const std::optional<double> s = opening_speed(round, path.first(path.size() - 1), gun);
  sim::ShellDesign* carrier = shell_at(round, path.first(path.size() - 1));
  auto* body = carrier ? std::get_if<sim::Body::Carrier>(&carrier->body.value) : nullptr;
  // A path that no longer fits the round ends here, with just the heading drawn.
  if (!body || path.back() >= body->batches.size()) return;
  // Worked out before the widgets below edit the batch, so the line on the throwing charge follows
  // an edit one frame later.
  const sim::Derived derived = carrier->derive();
  sim::Batch& b = body->batches[path.back()];
  if (ImGui::BeginTable("batch_grid", 2)) {
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed, 120.0f);
    ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
    fields_label(b.mirrored ? "Number each side" : "Number in batch", 8);
    const std::uint32_t lo = 1, hi = 20000;
    ImGui::DragScalar("##count", ImGuiDataType_U32, &b.count, 0.2f, &lo, &hi, "%u", ImGuiSliderFlags_AlwaysClamp);
    ui::widgets::long_tooltip(help_text(8));
    fields_label("Thrown out at", 9);
    fields_drag("##throw", b.throw_speed, 2.0f, 1.0, 3000.0, "%.0f m/s", 9);
    fields_label("Direction", 10);
    fields_drag("##direction", b.direction_deg, 1.0f, -180.0, 180.0, "%.0f°", 10);
    fields_label("Spread", 11);
    fields_drag("##spread", b.spread_deg, 1.0f, 0.0, 360.0, "%.0f°", 11);
    fields_label("", 41);
    ImGui::Checkbox("Both sides", &b.mirrored);
    ui::widgets::long_tooltip(help_text(41));
    fields_label("", 42);
    ImGui::Checkbox("Aim over the ground", &b.over_ground);
    ui::widgets::long_tooltip(help_text(42));
    ImGui::EndTable();
  }
  // Checked on its own, because the derived list need not be as long as the list of batches.
  if (path.back() < derived.throws.size()) {
    const sim::BatchThrow& t = derived.throws[path.back()];
    fields_weak(fmt::format("Throwing TNT: {} for {} of payload and casing ({}% of its energy becomes motion).",
                            mass_text(t.charge_kg), mass_text(t.thrown_kg), sim::fixed(t.efficiency * 100.0, 0)));
  }
  std::string sentence;
  // A direction is named when the batch is narrower than a full circle and is either turned from
  // straight ahead or mirrored. A direction of 0.3° without mirroring therefore gets the fan
  // sentence, while 30° with a spread of 20° gets this one.
  if (b.spread_deg < 359.5 && (std::abs(b.direction_deg) >= 0.5 || b.mirrored)) {
    sentence = fmt::format("Thrown out {}", direction_text(b.direction_deg, b.mirrored));
    // Straight ahead or straight back there are no two sides to count, so the note is left out.
    if (b.mirrored && std::abs(b.direction_deg) >= 0.5 && std::abs(b.direction_deg) <= 179.5)
      sentence += fmt::format(" ({} each side)", b.count);
    sentence += ".";
    if (s && *s > 0) {
      // Drawing only: the direction's sine and cosine never reach the world.
      const double r = b.direction_deg * std::numbers::pi / 180.0;
      const sim::Vec2 v = sim::ballistics::throw_(*s, {std::cos(r), std::sin(r)}, b.throw_speed, b.over_ground);
      // The line of flight is the x axis, so the carrier's speed adds to x alone and a positive
      // angle lies to the left. With *s at 800 and v at (0, 800) the result is 45° at about 1131
      // m/s.
      const double vx = *s + v.x, speed = std::hypot(vx, v.y);
      const double angle = std::atan2(v.y, vx) * 180.0 / std::numbers::pi;
      const char* side = angle >= 0 ? "left" : "right";
      if (b.over_ground && std::abs(angle - b.direction_deg) < 0.5)
        sentence += fmt::format(" Aimed over the ground: the throw first cancels the carrier's {} m/s across that "
                                "line, so they really go that way, at {} m/s.", sim::fixed(*s, 0),
                                sim::fixed(speed, 0));
      else if (b.over_ground)
        sentence += fmt::format(" Aimed over the ground, but a throw of {} m/s cannot cancel the carrier's {} "
                                "m/s: they go {}° {} at {} m/s, as near as it gets.",
                                sim::fixed(b.throw_speed, 0), sim::fixed(*s, 0), sim::fixed(std::abs(angle), 0), side,
                                sim::fixed(speed, 0));
      else
        sentence += fmt::format(" The throw ({} m/s) adds to the carrier's {} m/s, so they really go {}° "
                                "{} of the line of flight at {} m/s. Tick \"over the ground\" to cancel the "
                                "carrier's speed instead.", sim::fixed(b.throw_speed, 0), sim::fixed(*s, 0),
                                sim::fixed(std::abs(angle), 0), side, sim::fixed(speed, 0));
    } else {
      // Used when the carrier's speed is unknown or zero, where no true angle can be worked out.
      sentence += " The throw adds to the carrier's own speed.";
    }
  } else {
    sentence = fmt::format("Thrown out into a fan: {}. Each one leaves with the carrier's speed plus its own speed "
                           "of throw.", spread_text(b.spread_deg));
  }
  fields_weak(sentence);
  ImGui::Separator();
  fields_strong(faces, "Each one in the batch");
}

// A depth of 0 is the round itself, with the powder and career marks that belong to it alone;
// greater depths are shells inside carriers. The rows run in order and read the shell again as
// they go, so a choice made higher up shapes the rows below it in the same frame.
void shell_fields(AmmoUi& ui, sim::ShellDesign& s, std::size_t depth, double calibre_at_start, const sim::Gun& gun,
                  std::string_view gun_name) {
  if (!ImGui::BeginTable("shell_grid", 2)) return;
  ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed, 132.0f);
  ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
  // These two are read before the menus, so after a new nose or body the greyed entries that
  // depend on them catch up on the next frame.
  const bool ball = s.nose == sim::Nose::Ball;
  const bool solid = std::holds_alternative<sim::Body::Solid>(s.body.value);

  fields_label("Name", 31);
  {
    // Zeroed and filled one short, so the text always ends in a null. A longer name shows its
    // first 127 bytes, and the stored name stays whole until the box is edited.
    std::array<char, 128> buffer{};
    s.name.copy(buffer.data(), buffer.size() - 1);
    ImGui::SetNextItemWidth(150);
    if (ImGui::InputText("##name", buffer.data(), buffer.size())) s.name = buffer.data();
    note_item(ui, "name");
    ui::widgets::long_tooltip(help_text(31));
  }
  fields_label("Calibre", 1);
  mm_drag("##calibre", s.caliber, 0.5f, 0.002, 1.0, 1);

  fields_label("Nose", 12);
  if (auto n = fields_menu<4>(ui, "##nose", nose_names, static_cast<std::size_t>(s.nose), fields_helps<4>({13, 14, 15, 16}),
                              {true, true, true, true}, 12))
    set_nose(s, static_cast<sim::Nose>(*n));

  if (s.nose != sim::Nose::Ball) {
    fields_label("Body length", 0);
    // The same lower bounds as in set_nose, so a length clamped there lies within this drag's
    // range.
    const double lo = s.nose == sim::Nose::Blunt ? 1.0 : 2.0;
    ImGui::SetNextItemWidth(110);
    fields_drag("##length", s.length_calibres, 0.02f, lo, 5.0, "%.2f cal", 0);
    ImGui::SameLine();
    fields_weak(fields_mm(s.length_calibres * calibre_at_start));
  }

  fields_label("Body", 26);
  const std::size_t kind = s.body.value.index();
  // A ball can only be solid. A new carrier is offered down to depth 2, which limits the nesting,
  // but one that exists deeper keeps its entry enabled.
  std::array<bool, 4> bodies{true, !ball, !ball, !ball && (depth < 3 || kind == 3)};
  std::optional<std::array<FieldsMark, 4>> body_marks;
  // career_marks judges its argument as a whole round, so shells inside a carrier get no marks.
  if (depth == 0 && ui.career) {
    body_marks.emplace();
    const auto marks = career_marks(*ui.career, s, false);
    for (std::size_t k = 0; k < 4; ++k) (*body_marks)[k] = {marks[k].first, marks[k].second};
  }
  if (auto k = fields_menu<4>(ui, "##body", body_names, kind, fields_helps<4>({27, 28, 29, 30}), bodies, 26,
                              body_marks ? &*body_marks : nullptr))
    shellboard::choose_body(s, static_cast<BodyKind>(*k));

  if (s.nose != sim::Nose::Ball && !std::holds_alternative<sim::Body::Solid>(s.body.value)) {
    fields_label("   Wall", 2);
    // For a calibre of 0.1 m the wall runs from 5 mm to 40 mm. The 1 mm floor takes over below a
    // calibre of 20 mm.
    mm_drag("##wall", s.wall, 0.1f, std::max(0.05 * s.caliber, 0.001), 0.4 * calibre_at_start, 2);
    fields_label("   Cavity", 3);
    // No stored length means the longest cavity that fits. Unticking the box stores that same
    // length, so the shell keeps its shape until the drag is used.
    bool full = !s.cavity_length;
    if (ImGui::Checkbox("as long as it goes", &full)) {
      if (full) s.cavity_length.reset();
      else s.cavity_length = s.derive().max_cavity;
    }
    ui::widgets::long_tooltip(help_text(4));
    // Derived after the wall and the box have been handled, because either may just have changed
    // the shell.
    const double longest = s.derive().max_cavity;
    // Beside the box, or under it where the column (narrowed by its scroll
    // bar) leaves too little room.
    // (The box shows its millimetres with one decimal, "%.1f mm".)
    const std::string shown = s.cavity_length ? sim::fixed(*s.cavity_length * 1000.0, 1) + " mm" : fields_mm(longest);
    const float beside = ImGui::CalcTextSize(shown.c_str()).x;
    ImGui::SameLine();
    if (ImGui::GetContentRegionAvail().x < beside) ImGui::NewLine();
    if (s.cavity_length) {
      ImGui::SetNextItemWidth(-1);
      mm_drag("##cavity", *s.cavity_length, 0.5f, 0.0, longest, 3);
    } else {
      fields_weak(fields_mm(longest));
    }
  }
  if (auto* sc = std::get_if<sim::Body::ShapedCharge>(&s.body.value)) {
    fields_label("   Stand-off", 5);
    fields_drag("##standoff", sc->standoff_calibres, 0.02f, 0.0, 2.0, "%.2f cal", 5);
    fields_label("   Liner", 23);
    constexpr std::array<const char*, 2> liners{"standard", "precision (+20 % jet)"};
    if (auto l = fields_menu<2>(ui, "##liner", liners, static_cast<std::size_t>(sc->liner), fields_helps<2>({24, 25}),
                                {true, true}, 23))
      sc->liner = static_cast<sim::Liner>(*l);
  }

  fields_label("Fuse", 17);
  // A solid body has nothing to set off, so just "None" stays enabled and a leftover fuse can
  // still be removed.
  const bool fusable = !ball && !solid;
  std::optional<std::array<FieldsMark, 5>> fuse_marks;
  if (depth == 0 && ui.career) {
    fuse_marks.emplace();
    const auto marks = career_marks(*ui.career, s, true);
    for (std::size_t k = 0; k < 5; ++k) (*fuse_marks)[k] = {marks[k].first, marks[k].second};
  }
  if (auto f = fields_menu<5>(ui, "##fuse", fuse_names, s.fuse.value.index(), fields_helps<5>({18, 19, 20, 21, 22}),
                              {true, fusable, fusable, fusable, fusable}, 17, fuse_marks ? &*fuse_marks : nullptr))
    set_fuse(s, *f, depth);
  // Reads the fuse after the menu, so a fuse picked in this frame shows its own rows at once.
  if (auto* d = std::get_if<sim::Fuse::Delayed>(&s.fuse.value)) {
    fields_label("   Delay", 32);
    scaled_drag("##delay", d->delay_s, 0.05f, "%.2f ms", 32);
    fields_label("   Sensitivity", 33);
    scaled_drag("##sensitivity", d->sensitivity_m, 0.5f, "%.1f mm", 33);
  } else if (auto* t = std::get_if<sim::Fuse::Timed>(&s.fuse.value)) {
    // The choice is offered for the round itself; the timed fuse set_fuse gives to a shell inside
    // a carrier runs on a fixed time.
    if (depth == 0) {
      fields_label("   Set", 34);
      constexpr std::array<const char*, 2> modes{"by the gunner", "fixed time"};
      if (auto m = fields_menu<2>(ui, "##time_mode", modes, t->set_by_aim ? 0 : 1, fields_helps<2>({34, 37}),
                                    {true, true}, 34))
        t->set_by_aim = *m == 0;
    }
    if (t->set_by_aim) {
      fields_label("   Past the aim point", 35);
      fields_drag("##offset", t->offset_m, 0.2f, -500.0, 500.0, "%.1f m", 35);
      fields_label("   Time, nothing aimed at", 36);
      scaled_drag("##time", t->time_s, 0.1f, "%.2f ms", 36);
    } else {
      fields_label("   Time", 37);
      scaled_drag("##time", t->time_s, 0.1f, "%.2f ms", 37);
    }
  } else if (auto* p = std::get_if<sim::Fuse::Proximity>(&s.fuse.value)) {
    fields_label("   Senses", 38);
    fields_drag("##senses", p->distance_m, 0.05f, 0.05, 20.0, "%.2f m", 38);
    fields_label("   Arms after", 39);
    fields_drag("##arms", p->arming_m, 0.2f, 0.0, 500.0, "%.1f m", 39);
    fields_label("   Goes off", 40);
    constexpr std::array<const char*, 2> modes{"level with it", "as soon as in range"};
    const std::array<std::string_view, 2> hovers{"Goes off where it is level with the thing it senses: closest to it.",
                                                 help_text(40)};
    if (auto m = fields_menu<2>(ui, "##proximity_mode", modes, p->on_entry ? 1 : 0, hovers, {true, true}, 40))
      p->on_entry = *m == 1;
  }

  if (depth == 0) {
    // The calibre as edited gives the mass, and the one at the start of the frame gives the
    // limits. The charge is stored in calibres, so changing the calibre keeps that number while
    // the mass follows the cube.
    const double d = std::clamp(s.caliber, 0.0, 10.0), d0 = calibre_at_start;
    fields_label("Gunpowder", 6);
    // A calibre of 0.1 m with 5 calibres of charge gives 800 * 0.001 * 5 = 4 kg. The limits below
    // stand for 0.5 and 15 calibres, here 0.4 kg and 12 kg.
    double kg = 800.0 * d * d * d * std::clamp(s.charge_calibres, 0.0, 1000.0);
    const double lo = 0.5 * 800.0 * d0 * d0 * d0, hi = 15.0 * 800.0 * d0 * d0 * d0;
    const bool changed = fields_drag("##gunpowder", kg, static_cast<float>(std::max(hi / 2000.0, 0.0001)), lo, hi,
                                     "%.3f kg", 6);
    note_item(ui, "gunpowder");
    if (changed) {
      // A calibre of zero makes this division infinite or not a number, and the next line then
      // stores 0.
      const double c = std::clamp(kg, 0.0, 1e6) / (800.0 * d * d * d);
      s.charge_calibres = std::isfinite(c) ? c : 0.0;
    }
    fields_label("   Case", 6);
    fields_weak(fmt::format("{} calibres ({})", sim::fixed(s.charge_calibres, 2),
                            fields_mm(s.charge_calibres * s.caliber)));
    const double chamber = chamber_calibres(gun);
    const double g = std::clamp(gun.caliber, 0.0, 10.0);
    // Fills to at least half a calibre, the lower limit of the drag above; a gun without a usable
    // calibre gives that half calibre too.
    if (ImGui::SmallButton("Fill the chamber"))
      s.charge_calibres = std::isfinite(gun.caliber) && gun.caliber > 0 ? std::max(chamber, 0.5) : 0.5;
    ui::widgets::long_tooltip(fmt::format("{} {}: {} calibres, {}", help_text(7), gun_name, sim::fixed(chamber, 2),
                                 mass_text(800.0 * g * g * g * chamber)));
  }
  ImGui::EndTable();
}

}  // namespace

// Applies each entry to a copy through the same functions the menus use, so a mark answers for
// what picking the entry would really do. The result follows the order of the names, one pair of
// label and reason for each, with an empty reason when nothing is locked.
std::vector<std::pair<std::string, std::string>> career_marks(const CareerLink& career, const sim::ShellDesign& round,
                                                              bool fuse) {
  std::vector<std::pair<std::string, std::string>> out;
  const std::size_t n = fuse ? fuse_names.size() : body_names.size();
  for (std::size_t k = 0; k < n; ++k) {
    sim::ShellDesign tried = round;
    if (fuse) set_fuse(tried, k, 0);
    else shellboard::choose_body(tried, static_cast<BodyKind>(k));
    FieldsMark mark = fields_mark(career, tried, fuse, fuse ? fuse_names[k] : body_names[k]);
    out.emplace_back(std::move(mark.label), std::move(mark.why));
  }
  return out;
}

// A ball is always solid, unfused and one calibre long, and the body and fuse it had are not kept
// for a later change back. From a ball, a pointed nose raises the length from 1 to 2 calibres,
// while a blunt one leaves it at 1.
void set_nose(sim::ShellDesign& s, sim::Nose nose) {
  s.nose = nose;
  if (nose == sim::Nose::Ball) {
    s.body.value = sim::Body::Solid{};
    s.fuse = {};
    s.length_calibres = 1.0;
    return;
  }
  const double lo = nose == sim::Nose::Blunt ? 1.0 : 2.0;
  s.length_calibres = std::clamp(s.length_calibres, lo, 5.0);
}

// Replaces the fuse with fresh starting values, dropping the old settings. A timed fuse starts at
// 1 s set by the gunner on the round itself, and at a fixed 0.01 s inside a carrier. A position
// past the list leaves the fuse alone.
void set_fuse(sim::ShellDesign& s, std::size_t position, std::size_t depth) {
  switch (position) {
    case 0: s.fuse.value = sim::Fuse::None{}; break;
    case 1: s.fuse.value = sim::Fuse::Impact{}; break;
    case 2: s.fuse.value = sim::Fuse::Delayed{0.0025, 0.015}; break;
    case 3: s.fuse.value = depth == 0 ? sim::Fuse::Timed{1.0, true, 0.0} : sim::Fuse::Timed{0.01, false, 0.0}; break;
    case 4: s.fuse.value = sim::Fuse::Proximity{3.0, 20.0, false}; break;
    default: break;
  }
}

// The length left for powder, in calibres: the breech less 1.5 calibres. A breech of 1 m at a
// calibre of 0.1 m gives 10 - 1.5 = 8.5; one of 0.12 m would give -0.3 and is raised to 0. A
// calibre that is not a positive finite number gives 0 before anything is divided by it.
double chamber_calibres(const sim::Gun& gun) {
  if (!std::isfinite(gun.caliber) || !(gun.caliber > 0)) return 0.0;
  return std::max(std::clamp(gun.breech_length, 0.0, 100.0) / std::min(gun.caliber, 10.0) - 1.5, 0.0);
}

void fields(AmmoUi& ui, sim::ShellDesign& round, const NamedGun& gun, const fonts::Faces& faces) {
  // A copy, so the part drawn stays the same through the whole call even though the window's state
  // is handed on for changing.
  const Path path = ui.path;
  if (!path.empty()) batch_fields(round, path, gun.gun, faces);
  else fields_strong(faces, "Shell");
  sim::ShellDesign* shell = shell_at(round, path);
  // The path may outlive the part it named; then no shell grid is drawn.
  if (!shell) return;
  // Taken before the calibre can be dragged, so the limits built on it hold still for the frame.
  const double calibre_at_start = shell->caliber;
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(10, 5));
  shell_fields(ui, *shell, path.size(), calibre_at_start, gun.gun, gun.name);
  ImGui::PopStyleVar();
  // Comes after the grid, so the hint speaks of the fuse as just edited.
  fields_weak(fuse_hint(shell->fuse, !path.empty()));
}

}  // namespace client::ammo
