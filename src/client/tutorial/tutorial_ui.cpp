/*
 * Draws the inside of the Help window with Dear ImGui, anew each frame, and turns its buttons into
 * changes of the Tutorial it is given. show is the way in: a folded window gets the short strip,
 * otherwise two links choose between the tour's current step and the key tables, ordered by the
 * mode of the last evaluated frame. Apart from constant tables nothing is kept here: what a press
 * changes lives in the Tutorial, for the frame to act on. The tour page measures its text before
 * drawing it, so the wrap position must be set before it starts. clear_spot draws nothing: it
 * picks a place for the window beside the things to be left clear.
 */
#include "client/tutorial/tutorial_ui.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>

#include "client/ui/widgets.hpp"
#include "client/ui/window_place.hpp"
#include "client/platform/controls.hpp"
#include "client/platform/fonts.hpp"
#include "client/platform/spots.hpp"
#include "client/platform/text_wrap.hpp"
#include "client/platform/version.hpp"

namespace client::tutorial_ui {
namespace {

using tutorial::Tutorial;

// Names in braces are placeholders, and belong in the key column: controls_page passes the key
// through controls::shown but draws the description as it stands. The row count is part of the
// type: a row too many does not compile, while one too few leaves an empty row at the end.
constexpr std::array<KeyRow, 33> keys_design{{
    {"Left button", "use the tool picked in the Tools strip on the left (click, or press-drag-release)"},
    {"Right or middle drag", "pan"},
    {"Wheel", "zoom"},
    {"F", "fit the whole design in the window"},
    {"V", "pick the Select tool"},
    {"B", "pick the Rectangle tool"},
    {"C / D", "pick the Circle / Dimension tool"},
    {"Shift+S", "pick the Scale tool"},
    {"{wheel_tool}", "pick the Wheel tool: a click places a wheel (with symmetry, a pair)"},
    {"{door_tool}", "pick the Door tool: point at a wall, the mouse wheel sets the width, a click places the door"},
    {"{medbay_tool}", "pick the Med bay tool: a click places a med bay (with symmetry, a pair)"},
    {"Esc", "cancel what you are drawing, dragging or scaling; drop the selection"},
    {"Ctrl+Z / Ctrl+Y", "undo / redo (Ctrl+Shift+Z also redoes)"},
    {"M", "symmetry on / off: everything is mirrored"},
    {"G", "show / hide where the crew can walk (the Crew window)"},
    {"Rectangle: Shift at the second corner", "a turned rectangle; a third click sets its depth"},
    {"Rectangle: type 3 x 1.5, then Enter", "that size, towards the cursor, with its width and height dimensioned"},
    {"Scale: drag a corner / side handle", "scale both ways / one way (Ctrl: keep proportions, Alt: about the centre, Shift: no snapping)"},
    {"Select: Shift", "add to the selection"},
    {"Select: Alt", "move without snapping"},
    {"Select: arrows", "nudge the selection one grid step"},
    {"Select: Delete", "remove the selection"},
    {"Select: R / Shift+R", "turn the selection a quarter turn"},
    {"Select: Ctrl+A, C, X, V, D", "select all, copy, cut, paste, duplicate"},
    {"Select: drag an arm's knobs", "the blue knob sets its reach and facing, the amber one its arc"},
    {"Select: double-click a selected rail", "put a point in it (drag its points to move them)"},
    {"Select: drag a door / its end squares", "slide it along its wall / set its width"},
    {"Select: drag a part's side or corner squares", "its size: a tank, rack, scrap bin, med bay, wheel or track (Alt: about its centre, Ctrl: keep proportions, Shift: no snapping)"},
    {"Select: drag an engine's or a gun's diamonds", "its power; its calibre, barrel, breech or recoil (Shift: no snapping)"},
    {"Select: click a part's size number", "type it (Tab: the next one)"},
    {"Draw rail: click, then double-click or Enter", "lay a rail point by point, then finish it"},
    {"Draw rail: Backspace", "take back the last point"},
    {"F8", "report a bug: saves the design, its history, what you did and your description"},
}};
constexpr std::array<KeyRow, 8> keys_firing_range{{
    {"Press and drag", "place the gun and aim it (or turn the chosen gun's mount)"},
    {"Space", "fire"},
    {"P", "play / pause the slow-motion replay"},
    {"Left / Right arrow", "previous / next event of the shot"},
    {"Right or middle drag", "pan"},
    {"Wheel", "zoom"},
    {"F", "fit the view"},
    {"Ctrl+Z / Ctrl+Y", "undo / redo changes to the design"},
}};
// Close to the match table but not the same: here Tab also asks for the next shell, while in a
// match Tab held down shows the scores.
constexpr std::array<KeyRow, 16> keys_drive{{
    {"{forward} / {back}", "throttle forward / back"},
    {"{left} / {right}", "steer left / right"},
    {"Mouse", "aim every gun not set to automatic (the view leans toward it)"},
    {"Shift (hold)", "look further toward the mouse"},
    {"Left button", "fire main guns (hold)"},
    {"Right button", "fire machine guns (hold)"},
    {"{next_shell}, Tab or wheel click", "next shell (main guns)"},
    {"{auto_turrets}", "secondary turrets: automatic, or back to you"},
    {"{hold_fire}", "automatic turrets: hold fire / fire at will"},
    {"Click the Turrets plate", "switch one turret, or hold fire"},
    {"{restart}", "restart"},
    {"{pause}", "pause"},
    {"{crew_priorities}", "crew priorities: the order your crew take on their jobs"},
    {"{hud}", "display: compact, full or off"},
    {"F8", "report a bug: saves the replay, a screenshot and your description"},
    {"Wheel", "zoom"},
}};
constexpr std::array<KeyRow, 2> keys_multiplayer_lobby{{
    {"Enter", "in the address, name or chat box: connect or send"},
    {"Mouse", "everything else is buttons and lists"},
}};
constexpr std::array<KeyRow, 19> keys_in_a_match{{
    {"{forward} / {back}", "throttle forward / back"},
    {"{left} / {right}", "steer left / right"},
    {"Mouse", "aim every gun not set to automatic (the view leans toward it)"},
    {"Shift (hold)", "look further toward the mouse"},
    {"Left button", "fire main guns (hold)"},
    {"Right button", "fire machine guns (hold)"},
    {"{next_shell} or wheel click", "next shell (main guns)"},
    {"{auto_turrets}", "secondary turrets: automatic, or back to you"},
    {"{hold_fire}", "automatic turrets: hold fire / fire at will"},
    {"Click the Turrets plate", "switch one turret, or hold fire"},
    {change_tank_keys, "change tank: pick a design and deploy it"},
    {"Tab (hold)", "scores"},
    {"Enter", "chat (Enter sends, Esc cancels)"},
    {"{restart}, {restart}", "abandon a stuck or crippled vehicle (the first press says what it costs in this battle)"},
    {"{crew_priorities}", "crew priorities: the order your crew take on their jobs"},
    {"{hud}", "display: compact, full or off"},
    {"F8", "report a bug: saves the replay, a screenshot and your description"},
    {"Wheel", "zoom"},
    {"Esc", "this menu"},
}};
constexpr std::array<KeyRow, 17> keys_replays{{
    {"Space", "play / pause (at the end: play again)"},
    {"Left / Right arrow", "one tick back / forward (pauses)"},
    {"Page Up / Page Down", "10 seconds back / forward"},
    {"Home / End", "the start / the end"},
    {"{slower} / {faster}", "slower / faster (×0.25 to ×8; the keypad's - and + too)"},
    {"Click or drag the timeline", "go to that moment (red marks: vehicles knocked out)"},
    {"1 to 9 (top row)", "follow that vehicle (numbered in the list at the side)"},
    {"Click a vehicle", "follow it"},
    {"Drag", "move the camera freely"},
    {"F", "free camera / follow again"},
    {"A", "follow the action (whoever fired last)"},
    {"V", "whose view: everything, or what each team saw (with fog of war)"},
    {"Tab (hold)", "scores at that moment"},
    {"{hud}", "display: compact, full or off"},
    {"F8", "report a bug in the replay or the replay player"},
    {"Wheel", "zoom"},
    {"Esc", "back to the list"},
}};
// The positions in this table are used as numbers by leading_sections, and its length is repeated
// in section_order's result. Moving or adding a section means changing both.
constexpr std::array<Section, 6> section_table{{
    {"Design", keys_design},
    {"Firing range", keys_firing_range},
    {"Drive", keys_drive},
    {"Multiplayer lobby", keys_multiplayer_lobby},
    {"In a match", keys_in_a_match},
    {"Replays", keys_replays},
}};

// The sections a mode puts first, by their place in the table.
std::span<const std::size_t> leading_sections(std::uint8_t mode) {
  // Static because the function returns a span: the numbers must outlive the call. The default
  // case returns an empty span, which leaves the table's own order.
  static constexpr std::array<std::size_t, 2> range{1, 2};
  static constexpr std::array<std::size_t, 1> drive{2};
  static constexpr std::array<std::size_t, 2> multiplayer{4, 3};
  switch (mode) {
    case 1: return range;
    case 2: return drive;
    case 3: return multiplayer;
    default: return {};
  }
}

constexpr ImU32 tour_green = IM_COL32(110, 220, 130, 255);
constexpr ImU32 tour_yellow = IM_COL32(255, 235, 150, 255);
constexpr ImU32 tour_grey = IM_COL32(160, 160, 160, 255);

// Compares whole ids, so a step renamed in the tour counts as not done for a player whose progress
// holds the old id.
bool step_done(const Tutorial& t, std::string_view id) {
  return std::find(t.progress.done.begin(), t.progress.done.end(), id) != t.progress.done.end();
}

// The subtraction gives a chapter number only because the placed chapter pointer points into the
// very array that chapters() returns. The index must be below the step count, as nothing checks it
// here; callers pass current_index().
std::size_t chapter_of(std::size_t index) {
  const tutorial::Placed placed = tutorial::all_steps()[index];
  return static_cast<std::size_t>(placed.chapter - tutorial::chapters().data());
}

// Both ends are passed because a string_view need not end in a zero byte, and the unformatted call
// prints a percent sign as it is.
void dim_line(std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

// Wrapped where the page set its wrap (else at the column's edge), at
// breaks that split no figure ("3 x 1.5", "0.5 m").
void wrapped(std::string_view text) {
  // ImGui holds a negative wrap position when none is set. Raised to 0 it means the right edge of
  // the content, so the same helper serves the tour page, which sets a wrap, and the table cells,
  // which do not.
  const float wrap = std::max(ImGui::GetCurrentWindow()->DC.TextWrapPos, 0.0f);
  const float width = ImGui::CalcWrapWidthForPos(ImGui::GetCursorScreenPos(), wrap);
  const std::string lines = text_wrap::wrapped(*ImGui::GetFont(), ImGui::GetFontSize(), text, width);
  ImGui::TextUnformatted(lines.data(), lines.data() + lines.size());
}

void dim_wrapped(std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  wrapped(text);
  ImGui::PopStyleColor();
}

// Compared by content in tutorial_page to choose the green colour, and measured by
// tallest_step_lines along with the waiting line, so a new state line has to be added in both
// places.
constexpr std::string_view done_line = "\u2713 Done";
constexpr std::string_view waiting_line = "Waiting for you to do it ... (or press Next to go on)";

// The line under the step's text: done, waiting for the player, or none
// (a step without a test that is not yet done).
std::string_view state_line(const Tutorial& t) {
  // Done is asked first, so a step without a test that the player has passed with Next shows the
  // done line when they come back to it.
  if (t.current_done()) return done_line;
  return t.current_step().done_test ? waiting_line : std::string_view();
}

// The height a step's own lines take as the page lays them out from the
// cursor (its title, its text, its hint and the line under them), `under`
// being that line (empty for none).
float step_lines_height(const tutorial::Step& step, std::string_view under, const fonts::Faces& faces) {
  // The same width as wrapped works out. The result holds only if the cursor and wrap position are
  // those the step will be drawn with, so measure before drawing.
  const float wrap = std::max(ImGui::GetCurrentWindow()->DC.TextWrapPos, 0.0f);
  const float width = ImGui::CalcWrapWidthForPos(ImGui::GetCursorScreenPos(), wrap);
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  const auto lines = [&](std::string_view text, bool wrap_first) {
    const std::string laid =
        wrap_first ? text_wrap::wrapped(*ImGui::GetFont(), ImGui::GetFontSize(), text, width) : std::string(text);
    // The false keeps any "##" in the text from cutting the measurement short. The spacing stands
    // for the gap ImGui leaves after each item, so the sum matches separate items drawn one below
    // another.
    return ImGui::CalcTextSize(laid.data(), laid.data() + laid.size(), false, width).y + spacing;
  };
  // The title in its own face, wrapped by the toolkit as it draws it.
  if (faces.heading) ImGui::PushFont(faces.heading);
  // CalcTextSize uses the font on top of the stack, so the heading face has to be pushed around
  // this line alone; without a heading face the current font serves.
  float height = lines(step.title, false);
  if (faces.heading) ImGui::PopFont();
  // Measured after the placeholders are filled in, as a key's name can be longer or shorter than
  // its placeholder and so change where the lines break.
  height += lines(controls::shown(step.text), true);
  if (!step.hint.empty()) height += lines(step.hint, true);
  if (!under.empty()) height += lines(under, false);
  return height;
}

// The most any step's lines take: the buttons under them stand at one
// height on every step, so that a shorter step after a longer one never
// brings another button under the pointer that pressed Next, and the
// window keeps its size, and so its place, from step to step.
float tallest_step_lines(const fonts::Faces& faces) {
  // Every step is measured with both state lines, since either may wrap to more lines than the
  // other. This runs again on each drawing of the tour page, so it follows a change of font or key
  // names by itself.
  float tallest = 0;
  for (const tutorial::Placed& placed : tutorial::all_steps())
    for (const std::string_view under : {done_line, waiting_line})
      tallest = std::max(tallest, step_lines_height(*placed.step, under, faces));
  return tallest;
}

// The forward button, as the page and the strip draw it.
void forward_control(Tutorial& t, const fonts::Faces& faces) {
  const Forward forward = forward_button(t);
  const std::string forward_label = fmt::format("{}##forward", forward.label);
  if (forward.filled) {
    // Three colours are pushed here, and the pop further down takes the same number under the same
    // condition; change them together.
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(40, 90, 55, 255));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(52, 112, 70, 255));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(62, 128, 82, 255));
  }
  if (faces.strong) ImGui::PushFont(faces.strong);
  const bool pressed = ImGui::Button(forward_label.c_str());
  // Noted as "Next" whatever the label says at the moment, be it the one with the arrow or
  // "Finish".
  spots::note("Next");
  if (faces.strong) ImGui::PopFont();
  if (forward.filled) ImGui::PopStyleColor(3);
  // Acted on last, when font and colours are popped. The pops rely on the forward value taken
  // before the press, so moving to another step cannot unbalance them.
  if (pressed) press_forward(t);
}

// The folded window: the step's title and text, the forward button and
// Open, which gives back the whole window.
// The strip's buttons come first, under its title bar, with the done mark
// beside them: below a step's text, whose length changes from step to step,
// the forward button moved under the pointer that pressed it.
void strip_page(Tutorial& t, const fonts::Faces& faces) {
  // Taken before the button is drawn: on the frame of a press, the title and text below are still
  // those of the step that was pressed.
  const tutorial::Step& step = t.current_step();
  forward_control(t, faces);
  ImGui::SameLine();
  // This only asks for the whole window. show goes by t.folded, which is not touched here, so the
  // strip is still drawn to its end this frame.
  if (ImGui::Button("Open")) t.unfold = true;
  spots::note("Open");
  ui::widgets::tooltip("The whole Help window: the chapters, the hint, Back, Skip and the keys");
  if (t.current_done()) {
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, tour_green);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(done_line.data(), done_line.data() + done_line.size());
    ImGui::PopStyleColor();
  }
  ui::widgets::heading_text(step.title, faces.heading);
  wrapped(controls::shown(step.text));
}

void tutorial_page(Tutorial& t, const fonts::Faces& faces) {
  const std::size_t current = t.current_index();
  const std::size_t current_chapter = chapter_of(current);
  const auto chapters = tutorial::chapters();
  for (std::size_t c = 0; c < chapters.size(); ++c) {
    // A finished chapter gets its tick even while it is the current one; the yellow title below is
    // what still tells the player where they are.
    const Mark mark = chapter_mark(t, c);
    ImGui::PushStyleColor(ImGuiCol_Text, mark == Mark::Done      ? tour_green
                                         : mark == Mark::Current ? tour_yellow
                                                                 : tour_grey);
    ImGui::TextUnformatted(mark == Mark::Done ? "\u2713" : mark == Mark::Current ? "\u25CF" : "\u25CB");
    ImGui::PopStyleColor();
    ImGui::SameLine();
    const std::string title(chapters[c].title);
    if (c == current_chapter) ImGui::PushStyleColor(ImGuiCol_Text, tour_yellow);
    // The chapter number goes into the ImGui id, so two chapters with the same title would still
    // be separate items.
    ImGui::PushID(static_cast<int>(c));
    // Sized to its text because a Selectable otherwise takes the whole width, and the count has to
    // stand beside it on the same line.
    const bool clicked = ImGui::Selectable(title.c_str(), false, 0, ImGui::CalcTextSize(title.c_str()));
    spots::note(title);
    ImGui::PopID();
    if (c == current_chapter) ImGui::PopStyleColor();
    ui::widgets::tooltip("Go to this chapter");
    ImGui::SameLine();
    dim_line(chapter_count(t, c));
    if (clicked) {
      // The current step and chapter were read at the top and are stale after go, so the page
      // stops here and the next frame draws the new step. Every push of the loop is already popped
      // at this point.
      t.go(tutorial::first_step_of(c));
      return;
    }
  }
  ImGui::Separator();
  const tutorial::Step& step = t.current_step();
  dim_line(fmt::format("Step {} of {}", current + 1, tutorial::step_count));
  const std::string_view under = state_line(t);
  // The height left over below this step's lines. If the tallest step takes 180 pixels and this
  // one 130, the buttons are moved down by 50. It is worked out before the title is drawn, while
  // the cursor is where the lines will begin.
  const float room = tallest_step_lines(faces) - step_lines_height(step, under, faces);
  ui::widgets::heading_text(step.title, faces.heading);
  wrapped(controls::shown(step.text));
  if (!step.hint.empty()) dim_wrapped(step.hint);

  ImGui::Dummy(ImVec2(0, 4));
  if (under == done_line) {
    ImGui::PushStyleColor(ImGuiCol_Text, tour_green);
    ImGui::TextUnformatted(under.data(), under.data() + under.size());
    ImGui::PopStyleColor();
  } else if (!under.empty()) {
    dim_line(under);
  }
  ImGui::Dummy(ImVec2(0, 4));
  // Zero for the tallest step itself, which then needs no move.
  if (room > 0) ImGui::SetCursorPosY(ImGui::GetCursorPosY() + room);

  // Position 0 has nothing before it, and the number is unsigned: 0 - 1 would be a huge position.
  // A disabled button does not report a press, so go is not reached.
  ImGui::BeginDisabled(current == 0);
  if (ImGui::Button("\u2190 Back")) t.go(current - 1);
  spots::note("Back");
  ImGui::EndDisabled();
  ImGui::SameLine();
  forward_control(t, faces);
  // The id "finish" marks the last step here, in forward_button and in press_forward. Renaming it
  // in the tour means changing all three.
  if (step.id != "finish") {
    ImGui::SameLine();
    if (ImGui::Button("Skip chapter")) skip_chapter(t);
    spots::note("Skip chapter");
    ui::widgets::tooltip("Go to the first step of the next chapter");
  }
  ImGui::Dummy(ImVec2(0, 2));
  if (ImGui::SmallButton("Restart")) t.restart();
  ui::widgets::tooltip("Start the tutorial from the beginning");
  ImGui::SameLine();
  if (ImGui::SmallButton("Skip the tutorial")) t.dismiss();
  ui::widgets::tooltip("Close this window. The Help button in the top bar brings it back");
}

void controls_page(const Section& section, std::size_t place, const fonts::Faces& faces) {
  // The place in the drawn order makes the table's id distinct, "##keys0" for the first, as all
  // the tables share one child window.
  const std::string id = fmt::format("##keys{}", place);
  // Popped after the if, not inside it: BeginTable may return false when the table is out of
  // sight, and the pop is needed all the same, whereas EndTable must follow only a true result.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5, 1.5f));
  if (ImGui::BeginTable(id.c_str(), 2, ImGuiTableFlags_SizingFixedFit)) {
    // The longest key texts wrap rather than squeeze what they do.
    ImGui::TableSetupColumn("key", ImGuiTableColumnFlags_WidthFixed, 215.0f);
    ImGui::TableSetupColumn("does", ImGuiTableColumnFlags_WidthStretch);
    for (const KeyRow& row : section.rows) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      // Pushed before wrapped is called, because wrapped breaks its lines by the widths of the
      // current font.
      if (faces.monospace) ImGui::PushFont(faces.monospace);
      wrapped(controls::shown(row.key));
      if (faces.monospace) ImGui::PopFont();
      ImGui::TableNextColumn();
      wrapped(row.description);
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
}

void controls_pages(const Tutorial& t, const fonts::Faces& faces) {
  // A fixed height with scrolling inside, so the length of the tables does not set the window's
  // height. EndChild has to follow whatever BeginChild returns.
  ImGui::BeginChild("##controls", ImVec2(content_width(tutorial::Page::Controls), 470), false);
  const auto order = section_order(t.mode);
  for (std::size_t place = 0; place < order.size(); ++place) {
    const Section& section = section_table[order[place]];
    ui::widgets::strong_text(section.title, faces.strong);
    controls_page(section, place, faces);
    ImGui::Dummy(ImVec2(0, 6));
  }
  ImGui::EndChild();
}

}  // namespace

// A view of a constant table, valid for the whole run. The keys still hold their placeholders, so
// whoever draws them has to fill those in.
std::span<const KeyRow> drive_keys() { return keys_drive; }
std::span<const KeyRow> match_keys() { return keys_in_a_match; }

std::span<const Section> sections() { return section_table; }

// Two passes over the table: first the sections the mode leads with, then the others. An index
// passes exactly one of the two tests, so all six places are filled, none twice. Mode 1 gives 1,
// 2, 0, 3, 4, 5; mode 0 leads with nothing and gives 0 to 5.
std::array<std::size_t, 6> section_order(std::uint8_t mode) {
  std::array<std::size_t, 6> out{};
  std::size_t n = 0;
  const auto leading = leading_sections(mode);
  for (std::size_t i = 0; i < section_table.size(); ++i)
    if (std::find(leading.begin(), leading.end(), i) != leading.end()) out[n++] = i;
  for (std::size_t i = 0; i < section_table.size(); ++i)
    if (std::find(leading.begin(), leading.end(), i) == leading.end()) out[n++] = i;
  return out;
}

// The button is filled when there is nothing left to wait for: the last step, a step without a
// test, or one already done. A step still waiting gets a plain "Next", which can be pressed just
// the same.
Forward forward_button(const Tutorial& t) {
  const tutorial::Step& step = t.current_step();
  if (step.id == "finish") return {"Finish", true};
  const bool done = !step.done_test || t.current_done();
  return {done ? "Next \u2192" : "Next", done};
}

// Pressing counts the step as done even when its test has not passed, so the chapter counts
// include steps the player went past. The step is marked before go, which changes what the current
// step is. The last step goes nowhere: it closes the window, records the dismissal and asks for a
// save.
void press_forward(Tutorial& t) {
  const tutorial::Step& step = t.current_step();
  t.mark_done(step.id);
  if (step.id == "finish") {
    t.save_pending = true;
    t.open = false;
    t.progress.dismissed = true;
    return;
  }
  t.go(t.current_index() + 1);
}

// The steps jumped over are not marked done, so the chapter keeps an incomplete count. From
// position 5, in the second chapter, the tour goes to position 9; in the last chapter nothing
// happens.
void skip_chapter(Tutorial& t) {
  const std::size_t next = chapter_of(t.current_index()) + 1;
  if (next < tutorial::chapters().size()) t.go(tutorial::first_step_of(next));
}

// Done is tested before Current, so it wins for a finished chapter the player has gone back to.
// The chapter number must be below the number of chapters.
Mark chapter_mark(const Tutorial& t, std::size_t chapter) {
  const auto& steps = tutorial::chapters()[chapter].steps;
  if (std::all_of(steps.begin(), steps.end(), [&](const tutorial::Step& s) { return step_done(t, s.id); }))
    return Mark::Done;
  return chapter == chapter_of(t.current_index()) ? Mark::Current : Mark::Waiting;
}

// Counts over the chapter's own steps, not over the saved list, so an unknown or repeated id in
// the progress cannot raise the figure. Two of three steps done gives "2/3".
std::string chapter_count(const Tutorial& t, std::size_t chapter) {
  const auto& steps = tutorial::chapters()[chapter].steps;
  const auto done = std::count_if(steps.begin(), steps.end(), [&](const tutorial::Step& s) { return step_done(t, s.id); });
  return fmt::format("{}/{}", done, steps.size());
}

// Folded is asked first, so the strip has one width whichever page is chosen. show and
// controls_pages lay out with these same widths, so what a caller reckons with is what gets drawn.
float content_width(tutorial::Page page, bool folded) {
  if (folded) return strip_width;
  return page == tutorial::Page::Controls ? 520.0f : 350.0f;
}

// Builds a list of possible corners for the window, sorts it by distance from the preferred one
// and lets ui::place_window choose. The boxes are handed over in three groups in the order first,
// clear, later, which is not the order of the parameters. The result carries the chosen corner and
// how much is still covered there.
Spot clear_spot(const Box& screen, float width, float height, const std::vector<Box>& clear, Spot preferred,
                const std::vector<Box>& first, const std::vector<Box>& later) {
  // In pixels: the margin at the left and right, the strip kept free at the top and bottom, and
  // the gap left between the window and a box.
  constexpr float side = 16.0f, edge = 44.0f, off = 8.0f;
  const ui::Rect room{screen.x0, screen.y0 + edge, screen.x1, screen.y1 - edge};
  const auto rects = [](const std::vector<Box>& boxes) {
    std::vector<ui::Rect> out;
    for (const Box& b : boxes) out.push_back({b.x0, b.y0, b.x1, b.y1});
    return out;
  };
  // Three candidates along each axis, then two more for each box, one on either side of it. A box
  // starting at x 400 offers a window 350 wide the place 400 - 8 - 350 = 42. With two boxes there
  // are 7 by 7, so 49 pairings.
  std::vector<float> xs{preferred.x, screen.x0 + side, screen.x1 - side - width};
  std::vector<float> ys{preferred.y, room.y0, room.y1 - height};
  for (const std::vector<Box>* boxes : {&first, &clear, &later})
    for (const Box& b : *boxes) {
      xs.push_back(b.x0 - off - width);
      xs.push_back(b.x1 + off);
      ys.push_back(b.y0 - off - height);
      ys.push_back(b.y1 + off);
    }
  // Every pairing, inside the room, the nearest to its own place first: of
  // places that cover as little, the nearer is taken.
  ui::Placing placing{room, width, height, {}, {{rects(first), {}}, {rects(clear), {}}, {rects(later), {}}}};
  for (const float x : xs)
    for (const float y : ys) placing.offers.push_back(ui::inside(room, width, height, {x, y}));
  const auto far = [&](const ui::Corner& c) { return std::hypot(c.x - preferred.x, c.y - preferred.y); };
  // Stable, so corners equally far away keep the order in which they were offered and the same
  // input gives the same place.
  std::ranges::stable_sort(placing.offers, {}, far);
  const ui::Corner at = ui::place_window(placing);
  // Summed group by group, so an area that lies in two groups counts twice.
  double cover = 0;
  for (const ui::Keep& boxes : placing.clear) cover += ui::covered(boxes.rects, at, width, height);
  return {at.x, at.y, cover};
}

void show(Tutorial& t, const fonts::Faces& faces) {
  if (t.folded) {
    // The wrap position is measured from the window's left edge, not from the cursor, hence the
    // addition.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + strip_width);
    strip_page(t, faces);
    ImGui::PopTextWrapPos();
    return;
  }
  // Both links are sized to their text so that they fit on one line. The page is read again below
  // them, so a click shows the chosen page in the same frame.
  if (ImGui::Selectable("Tutorial", t.page == tutorial::Page::Tutorial, 0, ImGui::CalcTextSize("Tutorial")))
    t.page = tutorial::Page::Tutorial;
  ImGui::SameLine();
  if (ImGui::Selectable("Controls", t.page == tutorial::Page::Controls, 0, ImGui::CalcTextSize("Controls")))
    t.page = tutorial::Page::Controls;
  ImGui::Separator();
  if (t.page == tutorial::Page::Controls) {
    controls_pages(t, faces);
  } else {
    // Pushed and popped here rather than in tutorial_page, which returns early when a chapter is
    // clicked. The Controls page sets no wrap, so its texts break at the edge of their table
    // column.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + content_width(tutorial::Page::Tutorial));
    tutorial_page(t, faces);
    ImGui::PopTextWrapPos();
  }
  ImGui::Separator();
  dim_line(fmt::format("Tavrosel {}", program::version));
}

}  // namespace client::tutorial_ui
