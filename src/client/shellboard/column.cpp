/*
 * Draws the Drawing tab's column with Dear ImGui: the breadcrumb, the canvas under it, then a
 * strip of fields for the opened shell. drawing_column runs them in that order, because the first
 * two can change the path and the round that the strip then edits. canvas turns ImGui's input into
 * a Pointer, hands it to canvas_frame and answers the returned Frame with tooltip, cursor, menus
 * and typed box. The strip writes straight into the round and commits it against an earlier copy,
 * at once for a click, on leaving the field for a dragged or typed value. What lasts between
 * frames lives in the session's draw state.
 */
#include "client/shellboard/column.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "client/ui/widgets.hpp"
#include "client/range/range.hpp"
#include "client/shellboard/paint.hpp"
#include "sim/core/format.hpp"

namespace client::shellboard {

namespace {

using painter::Rgba;

// Indexed both by BodyKind and by the index of the body variant, so the order here, in the enum
// and in the variant must agree.
constexpr std::array<std::string_view, 4> body_names{"Solid shot", "Explosive", "Shaped charge", "Carrier"};

ImVec4 colour(Rgba c) { return ImGui::ColorConvertU32ToFloat4(c.to_imgui()); }

// Acts on the item submitted last, so it has to follow its widget directly. An empty text opens
// nothing, not even an empty box.
void hover(std::string_view text, ImGuiHoveredFlags flags = 0) {
  if (!text.empty() && ImGui::IsItemHovered(flags)) {
    ImGui::BeginTooltip();
    ui::widgets::tooltip_paragraph(text);
    ImGui::EndTooltip();
  }
}

// The explanation of the last item, open without the pointer on it: beside
// the item on its right, or on its left where the screen has no room, and
// level with it. In place of the item's hover text, which would open a
// second one over it.
void ground_pop_up(std::string_view text) {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  // The width the pop-up is assumed to need: with a 13 point font and 8 points of padding that is
  // 406, so on a screen 1280 wide it opens on the right while the item ends at 866 or before.
  const float wide = 30.0f * ImGui::GetFontSize() + 2.0f * ImGui::GetStyle().WindowPadding.x;
  const bool right = b.x + 8.0f + wide <= ImGui::GetIO().DisplaySize.x;
  // The pivot pins the side facing the item, the left edge when opened on the right and the right
  // edge otherwise, and centres the box on the item's height. It therefore keeps its 8 point gap
  // whatever size the text gives it.
  ImGui::SetNextWindowPos({right ? b.x + 8.0f : a.x - 8.0f, (a.y + b.y) / 2}, ImGuiCond_Always,
                          {right ? 0.0f : 1.0f, 0.5f});
  ImGui::BeginTooltip();
  ui::widgets::tooltip_paragraph(text);
  ImGui::EndTooltip();
}

void tooltip_at_pointer(const std::string& text) {
  ImGui::BeginTooltip();
  ui::widgets::tooltip_paragraph(text);
  ImGui::EndTooltip();
}

ImGuiMouseCursor cursor_of(Cursor c) {
  switch (c) {
    case Cursor::Text: return ImGuiMouseCursor_TextInput;
    case Cursor::Hand: return ImGuiMouseCursor_Hand;
    case Cursor::ResizeAcross: return ImGuiMouseCursor_ResizeEW;
    case Cursor::ResizeUpDown: return ImGuiMouseCursor_ResizeNS;
    // ImGui has no grabbing cursors, so the hand stands for an open grip and the four-way arrow
    // for a closed one.
    case Cursor::Grab: return ImGuiMouseCursor_Hand;
    case Cursor::Grabbing: return ImGuiMouseCursor_ResizeAll;
    default: return ImGuiMouseCursor_Arrow;
  }
}

// The floating typed box: caption, a text field 110 points wide, "Set",
// then the error and the hint.
BoxAnswer typed_box(const BoxPlace& place, Editing& e) {
  // For a label above the axis the pivot pins the bottom-left corner, so the box grows upwards,
  // away from the label, when an error line is added.
  ImGui::SetNextWindowPos(ImVec2(place.at.x, place.at.y), 0, ImVec2(0, place.above ? 1.0f : 0.0f));
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                     ImGuiWindowFlags_NoFocusOnAppearing;
  BoxAnswer answer = BoxAnswer::Open;
  ImGui::SetNextWindowBgAlpha(1.0f);  // it stands over the drawing
  if (ImGui::Begin("##shell_value_box", nullptr, flags)) {
    const auto [lost, enter, tab, set] =
        ui::widgets::typed_row(capitalised(value_name(e.value.kind)), "##shell_value_text", e.text, e.focus);
    // Enter and Tab count only in the frame in which the field also lost its focus. This test and
    // the button's come before Escape, so a commit in the same frame wins over a cancel.
    if ((enter || tab) && lost) {
      answer = tab ? BoxAnswer::CommitNext : BoxAnswer::Commit;
    } else if (set) {
      answer = tab ? BoxAnswer::CommitNext : BoxAnswer::Commit;
    } else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
      answer = BoxAnswer::Cancel;
    }
    // The message goes in through "%s", so a percent sign in it is not read as a format.
    if (e.error) ImGui::TextColored(colour({255, 110, 110, 255}), "%s", e.error->c_str());
    const std::string_view hint = typing_hint(e.value.kind);
    // Passed as begin and end, since a string_view need not end in a null character.
    ImGui::TextUnformatted(hint.data(), hint.data() + hint.size());
  }
  // Has to run even when Begin returned false, or ImGui's window stack is left unbalanced.
  ImGui::End();
  return answer;
}

// An entry's position in the list is its identity: the same index goes to `choose`, so nothing may
// be filtered or sorted here.
void choice_menu(Board& b, Choice choice) {
  const Menu m = menu(b, choice);
  for (std::size_t i = 0; i < m.entries.size(); ++i) {
    const MenuEntry& e = m.entries[i];
    ImGui::PushID(static_cast<int>(i));
    if (e.locked) ImGui::PushStyleColor(ImGuiCol_Text, colour({255, 100, 100, 255}));
    if (ImGui::Selectable(e.label.c_str(), e.selected, e.enabled ? 0 : ImGuiSelectableFlags_Disabled)) {
      // This may change the round in the middle of the loop. The loop runs over the local Menu
      // built beforehand, so the remaining entries still show the earlier state for this frame.
      choose(b, choice, i);
      ImGui::CloseCurrentPopup();
    }
    if (e.locked) ImGui::PopStyleColor();
    // Disabled entries answer the pointer too, so that a greyed one can still explain itself.
    hover(e.hover, ImGuiHoveredFlags_AllowWhenDisabled);
    ImGui::PopID();
  }
  if (!m.footer.empty()) {
    ImGui::Separator();
    ImGui::TextDisabled("%s", m.footer.c_str());
  }
}

// The width of a check box with that label.
float checkbox_width(const char* label) {
  // The square box is as wide as a frame is high, followed by the inner gap and the text. The last
  // argument leaves out whatever follows "##" in the label.
  return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(label, nullptr, true).x;
}

// A number field of the strip: the value times a factor with its unit,
// beside its label; the pair goes on below when the row has no room left.
bool fuse_number(ui::widgets::FlowRow& flow, const char* label, HelpKey key, double& field, double factor,
                 const char* unit, float speed, double lo, double hi, bool& began, bool& ended) {
  constexpr float field_width = 90;
  // Room is asked for the label, the gap and the field together, so that a label is never parted
  // from its field by a line break.
  flow.place(ImGui::CalcTextSize(label).x + ImGui::GetStyle().ItemSpacing.x + field_width);
  ImGui::TextUnformatted(label);
  hover(help_text(key));
  ImGui::SameLine();
  // Fields are stored in base units and shown scaled: a delay of 0.05 s with factor 1000 shows as
  // 50 ms. Speed, `lo` and `hi` are in the shown unit.
  double shown = field * factor;
  ImGui::SetNextItemWidth(field_width);
  ImGui::PushID(label);
  const std::string format = strip_number_format(shown, unit);
  const ImGuiID id = ImGui::GetID("##v");
  // Asked before the widget runs, so the frame in which typing ends still counts as typing and its
  // value skips the rounding below.
  const bool typing = ImGui::TempInputIsActive(id);
  // Not rounded to the shown digits: a whole number would only ever step by
  // whole units. A drag keeps three decimals past the speed's last one (a
  // slow drag with Alt moves by a tenth of it), which leaves out what the
  // speed's binary fraction adds; a typed number is kept as typed.
  bool changed = ui::widgets::drag_double("##v", shown, speed, &lo, &hi, format.c_str(),
                                          ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoRoundToFormat);
  hover(help_text(key));
  // Set but never cleared here, so one pair of flags gathers the starts and ends of all the
  // strip's fields in a frame.
  if (ImGui::IsItemActivated()) began = true;
  if (ImGui::IsItemDeactivated()) ended = true;
  ImGui::PopID();
  if (changed && !typing) {
    // A speed of 0.05 has its last digit at the second decimal, so five decimals are kept; 0.5
    // keeps four. The 1e-6 absorbs float error: 0.01f lies just below 0.01 and would otherwise
    // count as having a third decimal.
    const double places = std::pow(10.0, std::ceil(-std::log10(static_cast<double>(speed)) - 1e-6) + 3.0);
    shown = std::clamp(std::round(shown * places) / places, lo, hi);
  }
  // Written back only on a change, so that multiplying and dividing by the factor cannot nudge a
  // value nobody touched.
  if (changed) field = shown / factor;
  return changed;
}

}  // namespace

// Builds the printf format with just the decimals the value needs, six at the most: a value
// written as 2.5 with unit " ms" gives "%.1f ms". Infinite and NaN values get no decimals.
std::string strip_number_format(double shown, std::string_view unit) {
  int decimals = 0;
  if (std::isfinite(shown)) {
    // Rounding to six places first removes the noise that scaling leaves, so 50.00000000000001
    // does not ask for fourteen decimals.
    const std::string digits = sim::shortest(std::round(shown * 1e6) / 1e6);
    if (const std::size_t dot = digits.find('.'); dot != std::string::npos)
      decimals = static_cast<int>(digits.size() - dot - 1);
  }
  std::string out = fmt::format("%.{}f", decimals);
  for (const char c : unit) {
    out += c;
    // A percent sign in the unit is doubled, because the result is itself used as a printf format.
    if (c == '%') out += '%';
  }
  return out;
}

// Gives the entry's label and the reason it is locked; an empty reason means not locked, and the
// caller picks the colour by that. The body is tried on a copy, so the round stays as it is.
std::pair<std::string, std::string> locked_choice(const std::optional<ammo::CareerLink>& career,
                                                  const sim::ShellDesign& root, bool free, std::string_view name,
                                                  ammo::BodyKind kind) {
  if (free || !career) return {std::string(name), {}};
  sim::ShellDesign tried = root;
  ammo::with_body(tried, kind);
  for (const ammo::RoundLock& lock : ammo::round_locks(tried, *career)) {
    // Locks on other parts of the round are passed over, and the first one on the body decides the
    // text.
    if (lock.subject != ammo::LockSubject::Body) continue;
    std::string text(name);
    if (lock.node) text += fmt::format(" (research {}, {} RP)", lock.node->title, lock.node->cost);
    // Begins with a blank line because the caller appends it to the body's help text.
    std::string why = fmt::format("\n\nCareer '{}': {}: {}.{}", career->career.name, "not allowed in this career yet",
                                  lock.text,
                                  lock.node ? fmt::format("\n{}.", ammo::node_standing(career->career, *lock.node)) : "");
    return {std::move(text), std::move(why)};
  }
  return {std::string(name), {}};
}

// Changes the shell in place and returns the sentence that names the undo step. Committing is left
// to the caller, who needs a copy taken before this call.
std::string choose_body(sim::ShellDesign& s, ammo::BodyKind kind) {
  // Written as a negated comparison so that a NaN wall is replaced along with zero and negative
  // ones. It comes before the switch because a new carrier's batch is derived from this shell.
  if (!(s.wall > 0)) s.wall = std::max({0.1 * s.caliber, 0.05 * s.caliber, 0.001});
  switch (kind) {
    case ammo::BodyKind::Solid:
      s.body.value = sim::Body::Solid{};
      // Unlike the other bodies, a solid shot also drops its fuse and the fuse's settings.
      s.fuse = {};
      break;
    case ammo::BodyKind::Explosive: s.body.value = sim::Body::Explosive{}; break;
    case ammo::BodyKind::ShapedCharge: s.body.value = sim::Body::ShapedCharge{1.0, sim::Liner::Standard}; break;
    case ammo::BodyKind::Carrier: {
      sim::Body::Carrier carrier;
      // A new carrier starts with one batch. It is made while the shell still has its former body,
      // which is replaced only on the next line.
      carrier.batches.push_back(sim::Batch::default_for(s));
      s.body.value = std::move(carrier);
      break;
    }
  }
  // A body that needs setting off gets an impact fuse if it had none; a fuse chosen earlier is
  // kept.
  if (kind != ammo::BodyKind::Solid && std::holds_alternative<sim::Fuse::None>(s.fuse.value))
    s.fuse.value = sim::Fuse::Impact{};
  return fmt::format("Body: {}", body_names[static_cast<std::size_t>(kind)]);
}

// Estimates the strip's height from the shell alone, for the frame before it has been measured. A
// fuse with settings and five batches give 84 + 3 * 26 = 162, as batches past the third are not
// counted.
float strip_reserve(const sim::ShellDesign& round, std::span<const std::size_t> path) {
  const sim::ShellDesign* s = resolve(round, path);
  if (!s) return 58;
  const std::size_t fuse = s->fuse.value.index();
  // Relies on the order of the fuse variant: the alternatives from index 2 on are taken to need a
  // row of settings.
  float reserve = fuse >= 2 ? 84.0f : 58.0f;
  if (const auto* c = std::get_if<sim::Body::Carrier>(&s->body.value))
    reserve += 26.0f * static_cast<float>(std::min<std::size_t>(c->batches.size(), 3));
  return reserve;
}

void canvas(Board& b, float width, float height) {
  const ImVec2 corner = ImGui::GetCursorScreenPos();
  // Claims the area so that presses on the drawing reach it as an item. The size is held at 1 or
  // more because ImGui asserts on a zero-sized invisible button.
  ImGui::InvisibleButton("##shell_canvas", ImVec2(std::max(width, 1.0f), std::max(height, 1.0f)));
  const ImGuiIO& io = ImGui::GetIO();
  Pointer in;
  in.hovered = ImGui::IsItemHovered();
  // During a drag the position is passed on even outside the canvas, so a handle keeps following
  // the pointer past the edge.
  if (in.hovered || b.session.draw.drag) in.at = Point{io.MousePos.x, io.MousePos.y};
  in.pressed = in.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  if (in.pressed) in.press = Point{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
  in.down = ImGui::IsMouseDown(ImGuiMouseButton_Left);
  in.released = ImGui::IsMouseReleased(ImGuiMouseButton_Left);
  // The drag delta stays zero until the pointer has moved past ImGui's drag threshold, so a slight
  // tremor still makes a click while a real drag does not.
  in.clicked = in.hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Left) &&
               ImGui::GetMouseDragDelta(ImGuiMouseButton_Left).x == 0 &&
               ImGui::GetMouseDragDelta(ImGuiMouseButton_Left).y == 0;
  in.shift = io.KeyShift;
  in.ctrl = io.KeyCtrl;
  in.escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
  painter::ImGuiPainter p(*ImGui::GetWindowDrawList());
  const auto measure = [&](std::string_view text) {
    const Point s = p.text_size(13, text);
    return Point{s.x + 10, s.y + 4};
  };
  const Rect rect{corner.x, corner.y, corner.x + width, corner.y + height};
  const Frame frame = canvas_frame(b, p, measure, rect, in);
  // Held back while any popup is open, or the text would cover the menu.
  if (frame.tooltip && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) tooltip_at_pointer(*frame.tooltip);
  if (frame.cursor != Cursor::Arrow) ImGui::SetMouseCursor(cursor_of(frame.cursor));
  // The choice menus, each a popup under its label.
  static constexpr std::array<const char*, 3> ids{"##menu_nose", "##menu_fuse", "##menu_liner"};
  for (const auto& [choice, label] : frame.choice_labels) {
    // Indexed by the number of the Choice, so the ids must follow the enum's order and cover all
    // of it.
    const char* id = ids[static_cast<std::size_t>(choice)];
    if (frame.menu_toggled == choice || b.session.draw.open_menu == choice) {
      // Set only in a frame that opens the menu; the BeginPopup just below takes the position up
      // in that same frame.
      ImGui::SetNextWindowPos(ImVec2(label.x0, label.y1 + 2));
      ImGui::OpenPopup(id);
    }
    if (ImGui::BeginPopup(id)) {
      choice_menu(b, choice);
      ImGui::EndPopup();
    }
  }
  // The box is drawn first and its answer handled after, when nothing refers to the editing state
  // any more. Both tests are needed: the frame says where the box goes, the session holds what is
  // being typed.
  if (frame.box && b.session.draw.editing) typed_outcome(b, typed_box(*frame.box, *b.session.draw.editing));
}

// Draws the trail from the round down to the opened shell. A path of two steps shows three names,
// the first two as links and the last as plain text.
void breadcrumb(Board& b) {
  const sim::ShellDesign& root = b.range.shell;
  const Path path = ammo::clamp_path(root, b.session.path);
  if (path.empty()) {
    ImGui::TextUnformatted(ammo::with_calibre(root).c_str());
    if (std::holds_alternative<sim::Body::Carrier>(root.body.value)) {
      ImGui::SameLine();
      ImGui::TextDisabled("(click a batch to open its sub-munition)");
    }
    return;
  }
  std::optional<Path> go;
  for (std::size_t k = 0; k <= path.size(); ++k) {
    const sim::ShellDesign& s = *resolve(root, std::span(path).first(k));
    const std::string name = ammo::with_calibre(s);
    if (k > 0) {
      ImGui::SameLine();
      ImGui::TextUnformatted("›");
      ImGui::SameLine();
    }
    if (k == path.size()) {
      ImGui::TextUnformatted(name.c_str());
    } else {
      ImGui::PushID(static_cast<int>(k));
      ImGui::PushStyleColor(ImGuiCol_Text, colour({140, 180, 255, 255}));
      // Given the text's own size, since a Selectable otherwise takes the rest of the row and
      // leaves no room for the next name. A click keeps the first k steps, so k = 0 leads back to
      // the round itself.
      if (ImGui::Selectable(name.c_str(), false, 0, ImGui::CalcTextSize(name.c_str()))) go = Path(path.begin(), path.begin() + k);
      ImGui::PopStyleColor();
      hover(help_text(54));
      ImGui::PopID();
    }
  }
  if (go) b.session.path = std::move(*go);
}

void drawing_column(Board& b, float height) {
  DrawUi& ui = b.session.draw;
  breadcrumb(b);
  const float left = height - ImGui::GetFrameHeightWithSpacing();
  // The canvas is sized before the strip under it is drawn, so it uses the strip's last measured
  // height, or the estimate where that is larger.
  const float reserve = std::max(ui.strip_height, strip_reserve(b.range.shell, b.session.path));
  // Never so low that a carrier's callouts run over the strip under it: in
  // a short column the strip scrolls below the canvas instead.
  constexpr float lowest = 200.0f;
  // With 576 points left and a reserve of 84 the canvas gets 488; with 226 left it would get 138
  // and is raised to 200.
  canvas(b, ImGui::GetContentRegionAvail().x, std::max(left - reserve - 4, lowest));
  // Resolved anew, because the breadcrumb or the canvas may have just opened another shell or
  // changed the round.
  const Path path = ammo::clamp_path(b.range.shell, b.session.path);
  sim::ShellDesign* shell = resolve(b.range.shell, path);
  if (!shell) return;
  // Taken after the canvas, whose changes are committed on their own, and before the first field,
  // as the fields below write into the round directly through `shell`.
  const sim::ShellDesign before = b.range.shell;
  const float top = ImGui::GetCursorPosY();
  // A filled sentence marks a change that is complete in this frame. The two flags mark fields
  // whose change spans several frames.
  std::string sentence;
  bool began = false, ended = false;

  // Row 1: name and body. The name field is 140 points wide, or as wide as
  // the name needs to show whole, up to the column's width; the body goes
  // on below when it no longer fits beside it.
  ui::widgets::FlowRow row1;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float name_label = ImGui::CalcTextSize("Name").x + style.ItemSpacing.x;
  // The upper bound is itself held at 140 or more, since std::clamp needs its limits in order even
  // in a very narrow column.
  const float name_width =
      std::clamp(ImGui::CalcTextSize(shell->name.c_str(), nullptr, true).x + 2 * style.FramePadding.x + 4, 140.0f,
                 std::max(ImGui::GetContentRegionAvail().x - name_label, 140.0f));
  row1.place(name_label + name_width);
  ImGui::TextUnformatted("Name");
  hover(help_text(31));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(name_width);
  ImGui::InputText("##draw_name", &shell->name);
  hover(help_text(31));
  if (ImGui::IsItemActivated()) began = true;
  if (ImGui::IsItemDeactivated()) ended = true;
  constexpr float body_width = 150;
  row1.place(ImGui::CalcTextSize("Body").x + style.ItemSpacing.x + body_width);
  ImGui::TextUnformatted("Body");
  hover(help_text(26));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(body_width);
  const std::size_t body = shell->body.value.index();
  if (ImGui::BeginCombo("##draw_body", body_names[body].data())) {
    for (std::size_t k = 0; k < 4; ++k) {
      const auto kind = static_cast<ammo::BodyKind>(k);
      const bool ball = shell->nose == sim::Nose::Ball;
      // With a ball nose, solid shot is the only body on offer.
      bool enabled = k == 0 || !ball;
      // Limits nesting: the round and shells one or two levels down may become carriers, while at
      // depth three the entry is enabled only if the shell already is one.
      if (k == 3) enabled = enabled && (path.size() < 3 || body == 3);
      // Career locks are checked for the round itself only; a sub-munition passes as free. A lock
      // colours and explains the entry but does not disable it.
      const auto [label, why] = locked_choice(b.session.career, b.range.shell, !path.empty(), body_names[k], kind);
      ImGui::PushID(static_cast<int>(k));
      if (!why.empty()) ImGui::PushStyleColor(ImGuiCol_Text, colour({255, 100, 100, 255}));
      // Picking the current body again does nothing, as choose_body would otherwise reset its
      // settings to the defaults.
      if (ImGui::Selectable(label.c_str(), body == k, enabled ? 0 : ImGuiSelectableFlags_Disabled) && body != k)
        sentence = choose_body(*shell, kind);
      if (!why.empty()) ImGui::PopStyleColor();
      // The bodies' help texts are the keys 27 to 30, in the order of body_names.
      hover(std::string(help_text(static_cast<HelpKey>(27 + k))) + why, ImGuiHoveredFlags_AllowWhenDisabled);
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  hover(help_text(26));

  // Row 2: the fuse's settings, going on below where the row has no room.
  ui::widgets::FlowRow row2;
  // A fuse that is none of these three has no settings, so no row is drawn for it.
  if (auto* d = std::get_if<sim::Fuse::Delayed>(&shell->fuse.value)) {
    fuse_number(row2, "Delay", 32, d->delay_s, 1000, " ms", 0.05f, 0, 1000, began, ended);
    fuse_number(row2, "arms after biting in", 33, d->sensitivity_m, 1000, " mm", 0.5f, 0, 1000, began, ended);
  } else if (auto* t = std::get_if<sim::Fuse::Timed>(&shell->fuse.value)) {
    // Only the round itself offers this choice, not a sub-munition.
    if (path.empty()) {
      row2.place(checkbox_width("set by the gunner"));
      if (ImGui::Checkbox("set by the gunner", &t->set_by_aim))
        sentence = fmt::format("Time fuse {}", t->set_by_aim ? "set by the gunner" : "fixed");
      hover(help_text(34));
    }
    // Read after the check box, so the fields switch in the same frame as the click.
    if (t->set_by_aim) {
      fuse_number(row2, "past the aim point", 35, t->offset_m, 1, " m", 0.2f, -500, 500, began, ended);
      fuse_number(row2, "time if nothing is aimed at", 36, t->time_s, 1000, " ms", 0.1f, 0, 1000000, began, ended);
    } else {
      fuse_number(row2, "Time", 37, t->time_s, 1000, " ms", 0.1f, 0, 1000000, began, ended);
    }
  } else if (auto* px = std::get_if<sim::Fuse::Proximity>(&shell->fuse.value)) {
    fuse_number(row2, "Senses", 38, px->distance_m, 1, " m", 0.05f, 0.05, 20, began, ended);
    fuse_number(row2, "arms after", 39, px->arming_m, 1, " m", 0.2f, 0, 500, began, ended);
    row2.place(checkbox_width("goes off as soon as in range"));
    if (ImGui::Checkbox("goes off as soon as in range", &px->on_entry))
      sentence = fmt::format("Proximity fuse: {}", px->on_entry ? "as soon as in range" : "level with it");
    hover(help_text(40));
  }

  // Rows 3 on: the batches, each going on below where it has no room.
  std::optional<std::size_t> picked;
  if (auto* carrier = std::get_if<sim::Body::Carrier>(&shell->body.value)) {
    for (std::size_t i = 0; i < carrier->batches.size(); ++i) {
      sim::Batch& batch = carrier->batches[i];
      // Batches repeat the same check box labels, so the index has to keep their ids apart.
      ImGui::PushID(static_cast<int>(i));
      ui::widgets::FlowRow row;
      const std::string label = fmt::format("Batch {}: {}", i + 1, ammo::batch_text(batch));
      const ImVec2 label_size = ImGui::CalcTextSize(label.c_str());
      row.place(std::min(label_size.x, ImGui::GetContentRegionAvail().x));
      ImGui::PushStyleColor(ImGuiCol_Text, colour(ui.batch == i ? Rgba{235, 235, 235, 255} : Rgba{150, 150, 150, 255}));
      // Only noted here and applied after the loop, so that all the labels are coloured by one
      // selection within a frame.
      if (ImGui::Selectable(label.c_str(), false, 0, label_size)) picked = i;
      ImGui::PopStyleColor();
      hover(help_text(43));
      row.place(checkbox_width("both sides"));
      if (ImGui::Checkbox("both sides", &batch.mirrored))
        sentence = fmt::format("Batch {}: {}", i + 1, batch.mirrored ? "both sides" : "one side");
      hover(help_text(41));
      row.place(checkbox_width("over the ground"));
      if (ImGui::Checkbox("over the ground", &batch.over_ground))
        sentence = fmt::format("Batch {}: {}", i + 1, batch.over_ground ? "aimed over the ground" : "thrown from the carrier");
      // The pop-up that needs no pointer is shown for the first batch only, and replaces that
      // item's hover text.
      if (i == 0 && ui.ground_tip) ground_pop_up(help_text(42));
      else hover(help_text(42));
      ImGui::PopID();
    }
  }
  // The fuse hint, wrapped at a word.
  ui::widgets::weak_text(ammo::fuse_hint(shell->fuse, !path.empty()));
  if (picked) ui.batch = *picked;

  // A click or a pick is one undo step by itself, measured against this frame's copy.
  if (!sentence.empty()) {
    commit(b.session, before, b.range.shell, path, b.status, std::move(sentence));
  } else {
    // `before` is copied afresh each frame and soon contains part of the edit. The round as it
    // stood when the field was entered is therefore set aside, and not overwritten while one is
    // held.
    if (began && !ui.strip_before) ui.strip_before = before;
    if (ended && ui.strip_before) {
      const sim::ShellDesign old = std::move(*ui.strip_before);
      ui.strip_before.reset();
      commit(b.session, old, b.range.shell, path, b.status, "Changed the shell's settings");
    }
  }
  // Measured for the next frame, where it sizes the canvas. It follows changes such as added
  // batches or wrapped rows one frame late.
  ui.strip_height = ImGui::GetCursorPosY() - top;
}

}  // namespace client::shellboard
