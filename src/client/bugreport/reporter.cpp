/*
 * Runs the bug report from the key press to the closing window as stages, moved on by one `step` a
 * frame: begun, writing, done, and idle again. `step` takes the stage out and leaves idle in its
 * place, so a stage that is to go on must be put back. The screenshot comes later than the request
 * for it, through a slot under a mutex, and the writing window works without it until then. A save
 * writes the folder first and only then hands it to the uploader, whose progress the closing
 * window follows. The description is held twice, as the words and as the wrapped text the toolkit
 * edits, and a callback keeps the two in step.
 */
#include "client/bugreport/reporter.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <fmt/format.h>

#include "client/ui/widgets.hpp"
#include "client/editor/journal.hpp"
#include "client/platform/open_folder.hpp"
#include "client/platform/painter.hpp"
#include "client/platform/shell.hpp"
#include "client/platform/spots.hpp"
#include "client/platform/text_wrap.hpp"
#include "sim/core/format.hpp"
#include "sim/core/utf8.hpp"

namespace client::bug_report {

namespace fs = std::filesystem;

namespace {

const ImVec4 report_red{255 / 255.0f, 110 / 255.0f, 100 / 255.0f, 1.0f};
const ImVec4 report_green{110 / 255.0f, 220 / 255.0f, 130 / 255.0f, 1.0f};
const ImVec4 report_amber{1.0f, 200 / 255.0f, 80 / 255.0f, 1.0f};

void report_weak(std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  wrapped_line(text);
  ImGui::PopStyleColor();
}

void report_coloured(const ImVec4& colour, std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  wrapped_line(text);
  ImGui::PopStyleColor();
}

// The bold face of the frame's shell, set at the start of every step.
ImFont* report_strong_face = nullptr;

void report_strong(std::string_view text) {
  if (report_strong_face) ImGui::PushFont(report_strong_face);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (report_strong_face) ImGui::PopFont();
}

void report_spinner() {
  const char* frames = "|/-\\";
  // Eight pictures a second, so a full turn takes half a second: at 1.3 s, 10.4 is cut to 10, and
  // 10 % 4 = 2 shows "-".
  const int i = static_cast<int>(ImGui::GetTime() * 8.0) % 4;
  ImGui::Text("%c", frames[i]);
}

// A button whose label is `px` points high.
bool report_sized_button(const char* label, float px) {
  // The current font size already includes the window's scale, so that scale is multiplied back
  // in: at a size of 13 and a scale of 1, a label of 16 points needs 16 / 13, about 1.23.
  ImGui::SetWindowFontScale(px / ImGui::GetFontSize() * ImGui::GetCurrentWindow()->FontWindowScale);
  const bool clicked = ImGui::Button(label);
  ImGui::SetWindowFontScale(1.0f);
  return clicked;
}

bool escape_pressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false); }

// Measures with the font that is current when it is called, so it belongs inside a frame, under
// the font the measured text is drawn with.
const auto text_width = [](std::string_view text) {
  return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
};

// The description box in the frame: the width its lines wrap within, the
// step back or forward the player asked for, and the copy the toolkit made
// of the box's text, held from the clipboard until the box's callback
// gives it the words.
struct WordsEdit {
  enum class Step { None, Undo, Redo };
  WordsBox* box = nullptr;
  float width = 0;
  Step step = Step::None;
  std::optional<std::string> copy;
  // The clipboard's own functions, while the box's stand in for them.
  void (*set_clipboard)(void*, const char*) = nullptr;
  const char* (*get_clipboard)(void*) = nullptr;
  void* clipboard = nullptr;
};

// Undo and redo on the keys the toolkit's own box used for them.
WordsEdit::Step step_asked() {
  const ImGuiIO& io = ImGui::GetIO();
  // The modifiers are compared whole, so Ctrl+Shift+Z is no undo. A held key repeats here, and
  // each repeat is one more step.
  const bool shortcut = io.KeyMods == (io.ConfigMacOSXBehaviors ? ImGuiKeyModFlags_Super : ImGuiKeyModFlags_Ctrl);
  const bool mac_redo = io.ConfigMacOSXBehaviors && io.KeyMods == (ImGuiKeyModFlags_Super | ImGuiKeyModFlags_Shift);
  const bool z = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Z));
  if (shortcut && z) return WordsEdit::Step::Undo;
  if ((shortcut && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Y))) || (mac_redo && z)) return WordsEdit::Step::Redo;
  return WordsEdit::Step::None;
}

// Every frame the box is typed in: a copy given the words, the player's
// edit taken in, a step back or forward, and the lines wrapped again.
int words_frame(ImGuiInputTextCallbackData* data) {
  WordsEdit& edit = *static_cast<WordsEdit*>(data->UserData);
  WordsBox& box = *edit.box;
  // A view into the toolkit's own buffer, good only until the text is replaced below; both
  // comparisons with the box's text come before that.
  const std::string_view shown(data->Buf, static_cast<std::size_t>(data->BufTextLen));
  // A copy or a cut of this frame began at the selection's start, which a
  // cut leaves the caret at; the words are taken before the cut.
  if (edit.copy)
    *edit.copy = box.copied(static_cast<std::size_t>(std::min(data->SelectionStart, data->SelectionEnd)), *edit.copy);
  // Typing is taken in before a step is made, so an undo in the same frame starts from what the
  // player now sees.
  if (shown != box.text()) box.edited(shown, static_cast<std::size_t>(data->CursorPos), text_width);
  std::optional<std::size_t> caret;
  if (edit.step == WordsEdit::Step::Undo) caret = box.undo(text_width);
  else if (edit.step == WordsEdit::Step::Redo) caret = box.redo(text_width);
  if (box.width() != edit.width) box.wrap(edit.width, text_width);
  if (box.text() != shown) {
    // A wrap keeps every byte where it was, so the caret and the selection
    // stay; a step puts the caret after what it changed.
    const int at = data->CursorPos, start = data->SelectionStart, end = data->SelectionEnd;
    // The toolkit edits its own copy of the text while the box is active, so a new wrap or a step
    // has to reach it through these calls. Both move the caret and the selection, which is why
    // those are set last: after a step the selection closes up at the caret, after a wrap it is
    // put back.
    data->DeleteChars(0, data->BufTextLen);
    data->InsertChars(0, box.text().data(), box.text().data() + box.text().size());
    data->CursorPos = caret ? static_cast<int>(*caret) : at;
    data->SelectionStart = caret ? data->CursorPos : start;
    data->SelectionEnd = caret ? data->CursorPos : end;
  }
  return 0;
}

// The description box: the toolkit's multi-line box over the box's text,
// its own undo off, its copies and cuts caught on their way to the
// clipboard and given the words.
void words_field(const char* id, std::string& field, ImVec2 size, WordsEdit& edit) {
  ImGuiIO& io = ImGui::GetIO();
  edit.set_clipboard = io.SetClipboardTextFn;
  edit.get_clipboard = io.GetClipboardTextFn;
  edit.clipboard = io.ClipboardUserData;
  // From here until the box is drawn, the toolkit's clipboard calls arrive with `edit` as their
  // user data. A copy is only kept; a paste is passed on with the user data the real function
  // expects.
  io.SetClipboardTextFn = [](void* user, const char* text) { static_cast<WordsEdit*>(user)->copy = text; };
  io.GetClipboardTextFn = [](void* user) -> const char* {
    const WordsEdit& e = *static_cast<const WordsEdit*>(user);
    return e.get_clipboard ? e.get_clipboard(e.clipboard) : nullptr;
  };
  io.ClipboardUserData = &edit;
  ImGui::InputTextMultiline(id, &field, size, ImGuiInputTextFlags_CallbackAlways | ImGuiInputTextFlags_NoUndoRedo,
                            words_frame, &edit);
  // Put back before returning, since `edit` belongs to the caller's frame and the clipboard
  // functions would otherwise go on pointing at it. The real clipboard is filled after that, once,
  // when the callback has turned the wrapped text of a copy into words.
  io.SetClipboardTextFn = edit.set_clipboard;
  io.GetClipboardTextFn = edit.get_clipboard;
  io.ClipboardUserData = edit.clipboard;
  if (edit.copy && edit.set_clipboard) edit.set_clipboard(edit.clipboard, edit.copy->c_str());
}

}  // namespace

namespace {

// Where the window set its wrap, else at its edge.
float wrap_width() {
  // The toolkit marks "no wrapping" with a negative position, for which it would give a width of
  // 0; raised to 0, the position stands for the window's edge.
  const float wrap = std::max(ImGui::GetCurrentWindow()->DC.TextWrapPos, 0.0f);
  return ImGui::CalcWrapWidthForPos(ImGui::GetCursorScreenPos(), wrap);
}

}  // namespace

void wrapped_line(std::string_view text) {
  const std::string lines = text_wrap::wrapped(*ImGui::GetFont(), ImGui::GetFontSize(), text, wrap_width());
  ImGui::TextUnformatted(lines.data(), lines.data() + lines.size());
}

void path_line(std::string_view path) {
  const std::string lines = text_wrap::wrapped_path(*ImGui::GetFont(), ImGui::GetFontSize(), path, wrap_width());
  ImGui::TextUnformatted(lines.data(), lines.data() + lines.size());
}

std::string report_header(const net::ReportFacts& facts) {
  if (facts.map.empty()) return facts.mode;
  // Rounded to the hundredth first, then split: 239.996 s is 4:00.00, where
  // the seconds rounded after taking the minutes read "3:60.00".
  const double t = facts.match_time_s > 0 && std::isfinite(facts.match_time_s) ? std::min(facts.match_time_s, 1e15) : 0.0;
  // The time becomes a whole number of hundredths by dropping the point: 83.5 s is "83.50", then
  // 8350, which is 1 minute (6000) and 2350 left, so "1:23.50". The cap of 1e15 s gives 1e17
  // hundredths, which still fits 64 bits; a negative or non-finite time has become 0.
  std::string digits = sim::fixed(t, 2);
  std::erase(digits, '.');
  std::int64_t whole = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), whole);
  const std::int64_t minutes = whole / 6000, rest_hundredths = whole % 6000;
  const std::string rest = fmt::format("{:02}.{:02}", rest_hundredths / 100, rest_hundredths % 100);
  return fmt::format("{}, {} at {}:{} (tick {})", facts.mode, facts.map, minutes, rest, facts.tick);
}

// The one source of both descriptions of a report: the lines under "What will be saved" and, from
// each part's held things, the sentence of `contents_line`. Whatever is added to a report is
// described here once for the two. Null stands for a report not begun, and gets the general
// wording.
std::vector<SavedPart> saved_parts(const Capture* c) {
  std::vector<SavedPart> out;
  if (!c) {
    out.push_back({"replay.tvr: the replay up to now, or the recording being watched", {"the replay (if there is one)"}});
  } else if (const auto* s = std::get_if<ReplaySource::Session>(&c->replay.value)) {
    out.push_back({fmt::format("replay.tvr: the replay up to now (tick {})", s->tick), {"the replay"}});
  } else if (const auto* w = std::get_if<ReplaySource::Watched>(&c->replay.value)) {
    out.push_back(
        {fmt::format("replay.tvr: the recording being watched ({})", w->path.filename().string()), {"the replay"}});
  } else if (const auto* n = std::get_if<ReplaySource::NoReplay>(&c->replay.value); n && !n->reason.empty()) {
    // A missing replay is spoken of only when there is a reason to give; with an empty reason the
    // list has no replay line at all.
    out.push_back({fmt::format("no replay: {}", n->reason), {}});
  }
  const std::vector<std::string_view> report{"your description", "your player name as in the replay",
                                             "a line about your system (game version, operating system)",
                                             "your settings"};
  if (c && !c->facts.map.empty())
    out.push_back({"report.md and report.json: your description, the time, the mode, map and seed, versions, system, "
                   "vehicles, camera and settings",
                   report});
  else
    out.push_back({"report.md and report.json: your description, the time, versions, system and settings", report});
  if (c && !c->windows.empty()) {
    std::string names;
    for (const auto& w : c->windows) names += (names.empty() ? "" : ", ") + w.title;
    out.push_back({fmt::format("screenshot.png: the screen as it was (with {}), and annotated.png if you draw on it", names),
                   {"the screenshot"}});
  } else {
    out.push_back({"screenshot.png: the screen as it was, and annotated.png if you draw on it", {"the screenshot"}});
  }
  // Left out only when there is neither a replay nor a captured design: a replay is reason enough
  // to list the designs, even when the capture holds none itself.
  if (!c || !std::holds_alternative<ReplaySource::NoReplay>(c->replay.value) || !c->designs.empty())
    out.push_back({"designs/: every design in play, as design files", {"the designs"}});
  if (!c) {
    out.push_back({"design.json, history/ and journal.txt: the designer's design and what you did in it",
                   {"the designer's undo history and journal (made in the designer)"}});
  } else if (c->extras) {
    const std::size_t states = c->extras->history.size();
    out.push_back({fmt::format(
                       "design.json, history/ ({} undo {}) and journal.txt: the designer's design and what you did in it",
                       states, states == 1 ? "state" : "states"),
                   {"the designer's undo history and journal"}});
  }
  if (c && c->sent)
    out.push_back({"sent.jsonl and state.json: what this computer sent and the world as it saw it",
                   {"what this computer sent and the world as it saw it"}});
  out.push_back({"log.txt: the game's last messages", {"the game's last messages (log.txt)"}});
  return out;
}

std::vector<std::string> saved_lines(const Capture& c) {
  std::vector<std::string> out;
  for (SavedPart& part : saved_parts(&c)) out.push_back(std::move(part.line));
  return out;
}

std::string contents_line(const Capture* c) {
  std::vector<std::string_view> held;
  const std::vector<SavedPart> parts = saved_parts(c);
  for (const SavedPart& part : parts) held.insert(held.end(), part.held.begin(), part.held.end());
  std::string out = "A report contains ";
  // Commas between the things and "and" before the last: three of them read "a, b and c". The list
  // cannot be empty, as the report's own texts and the log are in it whatever the capture holds.
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (i > 0) out += i + 1 == held.size() ? " and " : ", ";
    out += held[i];
  }
  return out + ".";
}

std::pair<float, bool> report_width(float width, float height) {
  if (width >= 1080.0f) return {980.0f, true};
  // The narrow layout stands the description over the picture, taller than
  // a display of 1024 by 640 points: there the two stand side by side.
  constexpr float narrow_height = 760.0f, wide_width = 760.0f;
  // 1024 by 640 gives 984 and side by side; 800 by 600 just reaches it with 760. 1000 by 900 is
  // high enough for the narrow layout and gets 620. The floor of 320 holds even on a display
  // narrower than that, where the window is wider than the screen.
  if (height < narrow_height && width - 40.0f >= wide_width) return {width - 40.0f, true};
  return {std::max(320.0f, std::min(620.0f, width - 40.0f)), false};
}

std::string kept_line(BugReporter::KeptHere kept) {
  switch (kept) {
    case BugReporter::KeptHere::Never: return std::string(never_sent_line);
    case BugReporter::KeptHere::NoReceiver:
      return fmt::format(
          "No receiver is named: to send it, {}, then send it from Replays, Bug reports; or zip this folder and send it "
          "to the developer.",
          report_send::name_a_receiver);
    case BugReporter::KeptHere::No: break;
  }
  // Reached when sending is possible but the player chose not to send this report.
  return "Send it later from Replays, Bug reports, or zip this folder and send it to the developer.";
}

std::optional<std::string_view> words_note(std::string_view words) {
  if (!sim::utf8::trim(words).empty()) return std::nullopt;
  return "No description yet: Save keeps the report without one, in a folder named \"...-report\".";
}

void BugReporter::begin(Capture capture, Shell& shell) {
  journal::note("report bug pressed");
  {
    // Emptied first, so that the window waits for its own picture and does not show the one of the
    // report before.
    std::lock_guard lock(shot->mutex);
    shot->picture.reset();
  }
  // The picture may come when the reporter is already gone; the weak pointer then finds nothing
  // and the picture is dropped. The shell is held by a plain pointer and has to be there when the
  // callback runs.
  std::weak_ptr<ShotSlot> slot = shot;
  Shell* window = &shell;
  shell.take_picture([slot, window](const picture::Picture& p) {
    if (auto s = slot.lock()) {
      std::lock_guard lock(s->mutex);
      s->picture = std::make_shared<const picture::Picture>(p);
    }
    window->request_repaint();
  });
  stage.value = Stage::Begun{std::move(capture)};
  shell.request_repaint();
}

BugReporter::KeptHere BugReporter::kept_here(options_ui::ReportSending sending, std::string_view address) {
  // The setting is asked first: with sending turned off, a missing receiver does not matter and is
  // not mentioned.
  if (sending == options_ui::ReportSending::Never) return KeptHere::Never;
  if (address.empty()) return KeptHere::NoReceiver;
  return KeptHere::No;
}

BugReporter::KeptHere BugReporter::kept_here() const { return kept_here(report_sending, address); }

StepResult BugReporter::step(Shell& shell) {
  report_strong_face = shell.faces().strong;
  Stage current = std::move(stage);
  // Idle is what remains unless a branch below puts a stage back; cancelling and closing rely on
  // this and simply return. It also keeps the moved-from stage from being looked at again.
  stage.value = Stage::Idle{};
  StepResult result;
  // This step draws no window: it only turns the capture into a report being written, so the
  // report's window first shows in the next step.
  if (auto* begun = std::get_if<Stage::Begun>(&current.value)) {
    auto w = std::make_unique<Writing>();
    w->capture = std::move(begun->capture);
    // Used for one report: the prefilled words and marks are moved out and the prefill is cleared,
    // so the report after this one starts empty.
    if (prefill) {
      w->box = WordsBox(std::move(prefill->words));
      w->annotator.marks = std::move(prefill->marks);
      w->annotator.enlarged = prefill->enlarged;
      prefill.reset();
    }
    // Only where the tick starts. Whether the report is really sent also depends on `sends()`,
    // asked again when it is saved.
    w->send = report_sending != options_ui::ReportSending::Never;
    stage.value = Stage::Writing{std::move(w)};
    shell.request_repaint();
  } else if (auto* writing = std::get_if<Stage::Writing>(&current.value)) {
    result = step_writing(shell, std::move(writing->w));
  } else if (auto* done = std::get_if<Stage::Done>(&current.value)) {
    if (done_window(shell, *done)) stage.value = std::move(*done);
    else result.ended = true;
  }
  return result;
}

StepResult BugReporter::step_writing(Shell& shell, std::unique_ptr<Writing> w) {
  StepResult result;
  std::shared_ptr<const picture::Picture> picture;
  {
    // The lock covers just the copy of the pointer. The picture behind it is const, so it can be
    // read afterwards without the lock, and this copy keeps it alive.
    std::lock_guard lock(shot->mutex);
    picture = shot->picture;
  }
  // The texture is made once, in the first step that finds the picture. Until then the window asks
  // to be drawn again every 50 ms, and the player can already write.
  if (!w->texture) {
    if (!picture) {
      shell.request_repaint_after(std::chrono::milliseconds(50));
    } else {
      const painter::Image image{picture->width, picture->height, picture->rgba};
      w->texture = shell.textures().load("bug_report_screenshot", image);
    }
  }
  const ImGuiViewport& vp = *ImGui::GetMainViewport();
  const std::array<std::uint32_t, 2> size{picture ? picture->width : 0u, picture ? picture->height : 0u};
  // The buttons only set these flags. They are acted on after the window is ended, because saving
  // and cancelling give up `w`, which the widgets in between still use.
  bool save = false, cancel = false;

  // A prefilled report may ask for the enlarged view before its picture has come; the ordinary
  // window is shown until there is a texture to enlarge.
  if (w->annotator.enlarged && w->texture) {
    ImGui::SetNextWindowPos(ImVec2(vp.WorkPos.x + vp.WorkSize.x / 2, vp.WorkPos.y + vp.WorkSize.y / 2),
                            ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(0, 0));
    ImGui::SetNextWindowBgAlpha(1.0f);  // opaque over the screen it reports
    if (ImGui::Begin("Report a bug: the screenshot", nullptr,
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize)) {
      bool back = report_sized_button("Done", 15.0f);
      spots::note("Done");
      ui::widgets::tooltip("Back to the report (Esc)");
      ImGui::SameLine();
      ImGui::TextDisabled("|");
      ImGui::SameLine();
      (void)w->annotator.toolbar(false);
      (void)w->annotator.picture(w->texture, size, 0.92f * vp.WorkSize.x, 0.92f * vp.WorkSize.y - 90.0f, false);
      // Escape goes back to the report here, where in the report itself it cancels. The two
      // windows are not drawn in the same frame and `escape_pressed` takes no key repeat, so
      // holding the key down does not cancel the report as well.
      if (back || (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && escape_pressed()))
        w->annotator.enlarged = false;
    }
    ImGui::End();
  } else {
    const auto [width, wide] = report_width(vp.WorkSize.x, vp.WorkSize.y);
    // Centred by its known width: a place given by its centre waits for
    // the window's size, and the display keeper has moved it from the
    // toolkit's first place by then.
    ImGui::SetNextWindowPos(ImVec2(vp.WorkPos.x + (vp.WorkSize.x - width) / 2, vp.WorkPos.y + 40), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(width, 0), ImGuiCond_Appearing);
    ImGui::SetNextWindowBgAlpha(1.0f);  // opaque over the screen it reports
    if (ImGui::Begin("Report a bug", nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
      // The lines wrap inside what the window shows: less its scroll bar
      // when the report is taller than a small display.
      const float inner = ImGui::GetContentRegionAvail().x;
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + inner);
      const net::ReportFacts& facts = w->capture.facts;
      report_strong(report_header(facts));
      if (!facts.map.empty()) {
        ImGui::SameLine();
        if (w->capture.can_pause) ImGui::TextDisabled("Paused while you write.");
        else ImGui::TextColored(report_amber, "The match goes on behind this window.");
      }
      ImGui::Dummy(ImVec2(0, 4));
      const auto words = [&](float column) {
        ImGui::TextUnformatted("What happened? What did you expect?");
        // Asked for once per report: done every frame, it would take the keyboard back from
        // whatever else the player turned to.
        if (!w->focused) {
          ImGui::SetKeyboardFocusHere();
          w->focused = true;
        }
        // The box's text is the words wrapped within it (words_box.hpp),
        // wrapped anew as the player types and when its width changes.
        const ImGuiStyle& style = ImGui::GetStyle();
        WordsEdit edit;
        edit.box = &w->box;
        // The room for the scroll bar is taken off whether it shows or not, so its coming does not
        // wrap the lines anew. With a padding of 4 and a scroll bar of 14, a column of 400 leaves
        // 378.
        edit.width = column - 2 * style.FramePadding.x - style.ScrollbarSize;
        // While the box is active the toolkit holds its own copy of the text and the callback does
        // the wrapping; otherwise the field is wrapped and filled directly. The id here must be
        // the one given to `words_field`, under the same id stack, or the box never counts as
        // active and undo stops working.
        const bool typing = ImGui::GetActiveID() == ImGui::GetID("##report_words");
        if (typing) {
          edit.step = step_asked();
        } else if (w->box.width() != edit.width) {
          w->box.wrap(edit.width, text_width);
          w->field = w->box.text();
        }
        words_field("##report_words", w->field,
                    ImVec2(column, ImGui::GetTextLineHeight() * 5 + style.FramePadding.y * 2), edit);
        if (w->box.words().empty()) {
          // The multi-line box has no hint of its own, so the example is drawn over it where the
          // first line would stand, and clipped to the box.
          const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
          const ImVec4 clip(a.x, a.y, b.x, b.y);
          const std::string hint = text_wrap::wrapped(
              *ImGui::GetFont(), ImGui::GetFontSize(),
              "e.g. the gunner got stuck after the turret was hit: the turret cannot move any more", edit.width);
          ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), ImGui::GetFontSize(),
                                              ImVec2(a.x + style.FramePadding.x, a.y + style.FramePadding.y),
                                              ImGui::GetColorU32(ImGuiCol_TextDisabled), hint.data(),
                                              hint.data() + hint.size(), 0.0f, &clip);
        }
        ImGui::Dummy(ImVec2(0, 6));
        report_strong("What will be saved");
        for (const std::string& line : saved_lines(w->capture)) {
          wrapped_line("\u2022 " + line);
        }
      };
      const auto picture_half = [&](float max_w, float max_h) {
        if (!w->texture) {
          report_spinner();
          ImGui::SameLine();
          ImGui::TextDisabled("The screenshot is on its way...");
          return;
        }
        report_strong("Screenshot");
        ImGui::SameLine();
        ImGui::TextDisabled("%s", fmt::format("{} x {} pixels: draw on it to show what is wrong", size[0], size[1]).c_str());
        // Both calls are made before either answer is looked at: joined by `||` directly, a click
        // in the toolbar would leave the picture undrawn for that frame.
        const bool enlarge = w->annotator.toolbar(true);
        const bool clicked = w->annotator.picture(w->texture, size, max_w, max_h, true);
        if (enlarge || clicked) w->annotator.enlarged = true;
      };
      if (wide) {
        ImGui::BeginGroup();
        // Overrides the window's wrap position for the left column and is popped before the
        // picture. The column of 400 and the gap of 8 come to 408, and the picture may take the
        // rest less 2: of an inner width of 960, 550.
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 400);
        words(400);
        ImGui::PopTextWrapPos();
        ImGui::EndGroup();
        ImGui::SameLine(0, 8);
        ImGui::BeginGroup();
        picture_half(inner - 410, 330);
        ImGui::EndGroup();
      } else {
        words(inner);
        ImGui::Dummy(ImVec2(0, 4));
        picture_half(inner, 220);
      }
      ImGui::Dummy(ImVec2(0, 4));
      ImGui::Separator();
      // The box for sending is shown only when sending is possible. `w->send` keeps its value
      // while the box is hidden, so the button's label asks `sends()` as well and does not promise
      // a sending that will not happen.
      if (const KeptHere kept = kept_here(); kept == KeptHere::Never) {
        report_weak("Kept on this computer only: Options say bug reports are never sent.");
      } else if (kept == KeptHere::NoReceiver) {
        report_weak(fmt::format("Kept on this computer only: no receiver is named. To send reports, {}.",
                                report_send::name_a_receiver));
      } else {
        ImGui::Checkbox("##report_send", &w->send);
        spots::note("Send the report");
        ImGui::SameLine();
        report_strong("Send the report");
        ImGui::SameLine();
        wrapped_line(fmt::format("to {}, in the background.", address));
      }
      report_weak(contents_line(&w->capture));
      report_weak("It is saved in bug-reports on this computer in any case. The setting is in Options (Bug reports).");
      if (w->error) report_coloured(report_red, *w->error);
      ImGui::Dummy(ImVec2(0, 6));
      const bool sending = sends() && w->send;
      save = report_sized_button(sending ? "Save and send" : "Save", 16.0f);
      spots::note(sending ? "Save and send" : "Save");
      ImGui::SameLine();
      cancel = ImGui::Button("Cancel");
      spots::note("Cancel");
      if (const std::optional<std::string_view> note = words_note(w->box.words())) {
        ImGui::SameLine();
        report_weak(*note);
      }
      // One Escape cancels, also while the description box has the keyboard.
      if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && escape_pressed()) cancel = true;
      ImGui::PopTextWrapPos();
    }
    ImGui::End();
  }

  if (save) return saved(shell, std::move(w), picture);
  if (cancel) {
    // The texture is given back at either end of the report, here and after a successful save. A
    // failed save keeps it, since the window goes on showing it.
    if (w->texture) shell.textures().release(w->texture);
    result.ended = true;
    return result;
  }
  // Neither button was pressed, so the report goes back into the stage that `step` emptied;
  // without this line it would be lost after one frame.
  stage.value = Stage::Writing{std::move(w)};
  return result;
}

StepResult BugReporter::saved(Shell& shell, std::unique_ptr<Writing> w,
                              const std::shared_ptr<const picture::Picture>& picture) {
  StepResult result;
  Annotations annotations{w->annotator.marks, sends() && w->send};
  std::optional<picture::Picture> copy;
  // Stays empty when the player saves before the screenshot has come; the save does not wait for
  // it.
  if (picture) copy = *picture;
  auto written = write_report_full(base, w->capture, w->box.words(), copy, annotations);
  if (written) {
    const fs::path folder = *written;
    log(fmt::format("bug report written to {}", net::report::path_text(folder)));
    journal::note(fmt::format("bug report saved: {}", net::report::path_text(folder)));
    // Queued only now that the folder is complete on disk, so a sending that fails costs nothing
    // but the sending.
    if (annotations.send) uploader.send(folder, address);
    if (w->texture) shell.textures().release(w->texture);
    stage.value = Stage::Done{folder, false, annotations.send};
    result.saved = folder;
    return result;
  }
  // The report goes back to writing with its words, marks and picture, and the window shows the
  // reason, so the player can try again.
  w->error = fmt::format("Could not save: {}", written.error());
  stage.value = Stage::Writing{std::move(w)};
  return result;
}

StepResult BugReporter::save(Shell& shell) {
  auto* writing = std::get_if<Stage::Writing>(&stage.value);
  if (!writing) return {};
  // The stage holds an empty pointer from here until `saved` sets it anew, which it does on
  // success (done) and on failure (writing) alike. In any other stage there is nothing to save and
  // the result is empty.
  std::unique_ptr<Writing> w = std::move(writing->w);
  std::shared_ptr<const picture::Picture> picture;
  {
    std::lock_guard lock(shot->mutex);
    picture = shot->picture;
  }
  return saved(shell, std::move(w), picture);
}

bool BugReporter::done_window(Shell& shell, Stage::Done& done) {
  std::error_code ec;
  // Made absolute so that the path shown and copied also works outside the game's working
  // directory; when that fails, the folder is shown as it was given.
  fs::path shown = fs::absolute(done.folder, ec);
  if (ec) shown = done.folder;
  const std::string shown_text = net::report::path_text(shown);
  bool keep = true;
  const ImGuiViewport& vp = *ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp.WorkPos.x + (vp.WorkSize.x - 520) / 2, vp.WorkPos.y + 60), ImGuiCond_Appearing);
  // As tall as its lines every frame: they grow after the window first
  // measured itself (the sending's answer comes, the path wraps), and a
  // height fitted once cut the folder's path at its foot.
  ImGui::SetNextWindowSize(ImVec2(520, 0), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(1.0f);  // opaque over the screen it reports
  if (ImGui::Begin("Bug report saved", nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 520 - 2 * ImGui::GetStyle().WindowPadding.x);
    if (done.sending) {
      std::optional<std::string> sent_id, not_sent;
      bool waiting = false;
      // Three sources, the freshest first: the uploader's queue, its outcome from this run, then
      // the folder's own record. The uploader counts a finished folder as being sent until its
      // outcome is drained, so there is no gap between the first two.
      if (uploader.is_sending(done.folder)) {
        waiting = true;
      } else if (const auto* r = uploader.result(done.folder)) {
        if (*r) sent_id = (*r)->id;
        else not_sent = r->error();
      } else {
        // The folder's own record of the upload; until it says sent, or not
        // sent with a reason (or while it cannot be read), it is looked at
        // again as the sending goes on.
        waiting = true;
        if (auto opened = net::ReportFolder::open(done.folder)) {
          const net::UploadStatus status = opened->facts.upload.status();
          if (const auto* d = std::get_if<net::UploadStatus::Delivered>(&status.value)) {
            sent_id = d->id;
            waiting = false;
          } else if (const auto* u = std::get_if<net::UploadStatus::Undelivered>(&status.value); u && !u->error.empty()) {
            not_sent = u->error;
            waiting = false;
          }
        }
      }
      if (waiting) {
        report_spinner();
        ImGui::SameLine();
        const std::string line = fmt::format("Sending to {} ...", address);
        ImGui::TextUnformatted(line.c_str());
        // Nothing else may cause a redraw while the upload runs, so the window asks for one; 100
        // ms is shorter than the 125 ms each spinner picture lasts, so none is skipped at that
        // pace.
        shell.request_repaint_after(std::chrono::milliseconds(100));
      } else if (sent_id) {
        if (report_strong_face) ImGui::PushFont(report_strong_face);
        ImGui::TextColored(report_green, "%s", fmt::format("Sent (id {})", *sent_id).c_str());
        if (report_strong_face) ImGui::PopFont();
        ImGui::SameLine();
        if (ImGui::SmallButton("Copy id")) shell.set_clipboard(*sent_id);
        spots::note("Copy id");
        wrapped_line("Thank you. Quote this id when you talk to the developer about it.");
      } else {
        if (report_strong_face) ImGui::PushFont(report_strong_face);
        report_coloured(report_red, fmt::format("Not sent: {}, kept on this computer.", not_sent.value_or("")));
        if (report_strong_face) ImGui::PopFont();
        // Goes by the setting as it is now, not as it was at the save, so the line changes if
        // sending is turned off while this window is open.
        wrapped_line(kept_here() == KeptHere::Never
                         ? std::string(never_sent_line)
                         : "The game tries again at its next start; you can also send it from Replays, Bug reports.");
      }
    } else {
      report_strong("Kept on this computer only (not sent).");
      wrapped_line(kept_line(kept_here()));
    }
    ImGui::Dummy(ImVec2(0, 4));
    ImGui::TextUnformatted("Saved in:");
    // Something is pushed in any case, the current font when there is no monospace one, so that
    // the pop below always has its match.
    ImGui::PushFont(shell.faces().monospace ? shell.faces().monospace : ImGui::GetFont());
    path_line(shown_text);
    ImGui::PopFont();
    ImGui::Dummy(ImVec2(0, 6));
    if (ImGui::Button("Open folder")) open_folder(shown);
    spots::note("Open folder");
    ImGui::SameLine();
    if (ImGui::Button("Copy path")) {
      shell.set_clipboard(shown_text);
      // The button answers true for a single frame; kept in the stage, the note stays until the
      // window closes.
      done.copied = true;
    }
    spots::note("Copy path");
    ImGui::SameLine();
    // Ends the window only: a folder already handed to the uploader stays with it.
    if (ImGui::Button("Close")) keep = false;
    spots::note("Close");
    if (done.copied) ImGui::TextColored(report_green, "Path copied.");
    if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && escape_pressed()) keep = false;
    ImGui::PopTextWrapPos();
  }
  ImGui::End();
  return keep;
}

}  // namespace client::bug_report
