/*
 * Draws the benchmark window each frame from BenchState: the automatic-run switch, the progress of
 * a run, the buttons, and the tabs of either the tank or the munition report. A live report of a
 * run under way takes precedence over the kept one, both on screen and when copying or saving.
 * Choices about tabs and views are written straight into the state, and a munition run is launched
 * from here, while a tank run and the automatic setting go back to the caller in a WindowRequest.
 * Much of the layout keeps its room when rows come and go, so that nothing moves under the
 * pointer.
 */
#include "client/bench/report/window.hpp"

#include <algorithm>
#include <functional>

#include <fmt/format.h>
#include <imgui.h>

#include "client/bench/messages.hpp"
#include "client/bench/report/draw.hpp"
#include "client/bench/report/munition_view.hpp"
#include "client/bench/report/tabs.hpp"
#include "client/platform/shell.hpp"
#include "client/ui/window_place.hpp"
#include "sim/benchmark/text.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/core/format.hpp"

namespace client::bench::report {

namespace {

using draw::Row;

constexpr std::string_view auto_hover =
    "A couple of seconds after you stop changing the design, its quick benchmark runs by itself at idle priority, "
    "then the full one; a change starts it again. Never during a match. Also in Options.";

// Draws the bar on the line of the item before it and leaves 80 points for the Cancel button: 500
// points of room give a bar of 420, while 100 give the least width of 40. The text is copied into
// a string because ImGui wants it ended by a null, which a string_view does not promise.
void progress_bar(double fraction, std::string_view text) {
  ImGui::SameLine();
  const float width = std::max(ImGui::GetContentRegionAvail().x - 80.0f, 40.0f);
  const std::string overlay(text);
  ImGui::ProgressBar(static_cast<float>(std::clamp(fraction, 0.0, 1.0)), ImVec2(width, 0), overlay.c_str());
}

// The height the running row takes before the next item's spacing: one row
// of frame height (the label, the bar and Cancel), then a separator, which
// takes no height of its own beyond the spacing.
float running_row_height() { return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y; }

// Draws the label, the bar and Cancel from a copy of the run's figures, and carries out the
// cancelling itself. Its height has to agree with running_row_height, which body() reserves when
// no run goes.
void running_row(BenchState& state, const Running& r) {
  ImGui::AlignTextToFramePadding();
  draw::label(fmt::format("Benchmarking {} ({}{})", r.name, level_word(r.level), r.automatic ? ", automatic" : ""));
  draw::hover(r.in_process ? "In a process of its own, at a low priority" : "On a thread of the game");
  // Before the first shot is in, the count is left out instead of showing 0.
  const std::string shots =
      r.shots == 0 ? std::string() : fmt::format(" - {} shots in", sim::cost::thousands(static_cast<double>(r.shots)));
  progress_bar(r.fraction,
               fmt::format("{} % - {}{} - {} s", sim::fixed(100 * r.fraction, 0), r.label, shots,
                           sim::fixed(r.seconds, 0)));
  ImGui::SameLine();
  // The row is drawn from a copy, so the job itself is checked for before it is taken.
  if (ImGui::Button("Cancel") && state.job) {
    // The job is taken out of the state first, so that the state no longer holds a run while the
    // rest is settled. Moving from an optional leaves it engaged, hence the explicit reset.
    std::optional<Job> job = std::move(state.job);
    state.job.reset();
    // Set for an automatic run alone; cancelling a run started by hand leaves the flag as it was.
    if (job->automatic) state.auto_held = true;
    // The work is told to stop before its measurements are kept and the job is destroyed. A job
    // may come without a halt flag.
    if (job->halt) job->halt->store(true, std::memory_order_release);
    // Needs the job still alive, which is why it is torn down last.
    const bool kept = state.keep_partial(*job);
    state.status = kept ? "Benchmark cancelled: the report keeps what was measured, marked partial."
                        : "Benchmark cancelled.";
    job.reset();  // torn down
  }
  ImGui::Separator();
}

// Draws the running row's layout from the staged values, with no job behind it. staged_report must
// be set, as its name is read unchecked; body() calls this under that condition.
void staged_row(const BenchState& state) {
  ImGui::AlignTextToFramePadding();
  draw::label(fmt::format("Benchmarking {} (quick)", state.staged_report->name));
  progress_bar(state.staged_fraction,
               fmt::format("{} % - resistance from every side - 0 s",
                           sim::fixed(100 * std::clamp(state.staged_fraction, 0.0, 1.0), 0)));
  ImGui::SameLine();
  (void)ImGui::Button("Cancel");
  ImGui::Separator();
}

// Runs the shown report's subject again at the level: the edited design as
// it stands (through the application), or the last round benchmarked.
void start_again(BenchState& state, Level level, WindowRequest& request) {
  // A tank run is not started here: the level goes into the request, which window() hands back to
  // its caller.
  if (!state.shows_munition) {
    request.start_tank = level;
    return;
  }
  // Without a round from an earlier run there is nothing to repeat, and the press does nothing.
  if (!state.last_round) return;
  state.launch(Subject{Subject::Munition{*state.last_round}}, level, false);
  state.window_open = true;
}

// Draws the choice between the two benchmarks and the actions on the one shown. live may be null;
// has_tank is true when there is either a live or a kept tank report.
void button_row(BenchState& state, const std::filesystem::path& designs, Shell& shell, bool idle, bool has_tank,
                const TankReport* live, WindowRequest& request) {
  Row row;
  const bool has_munition = state.munition_report != nullptr;
  // The choice is offered when both kinds have a report; with one there is nothing to switch
  // between.
  if (has_tank && has_munition) {
    // The live name goes first: has_tank may rest on the live report alone, and then there is no
    // kept report to read a name from.
    const std::string& tank_name = live ? live->name : state.tank_report->name;
    // Named as the two benchmarks they show: a bare "Round: {}" beside the
    // tank read as the round the tank was benchmarked with.
    if (draw::choice(row, fmt::format("Tank benchmark: {}", tank_name), "view_tank", !state.shows_munition))
      state.shows_munition = false;
    if (draw::choice(row, fmt::format("Munition benchmark: {}", state.munition_report->round), "view_round",
                     state.shows_munition))
      state.shows_munition = true;
    draw::row_separator(row);
  }
  // Read after the two choices, so that a click on one already decides this frame's buttons.
  const bool munition = state.shows_munition;
  // The kind shown has no report yet, so there is nothing to rerun, copy or save.
  if (munition ? !has_munition : !has_tank) return;
  // Stays empty during a first tank run, when no report is kept. An empty optional equals no
  // level, so the test for Quick fails and the one against Thorough passes; idle then holds the
  // Thorough button back.
  std::optional<Level> level;
  if (munition) level = state.munition_report->level;
  else if (state.tank_report) level = state.tank_report->level;
  // Meant as the step up from a quick report; over a full or thorough one the condition is false.
  // Thorough below is ruled out just when the report is thorough already.
  if (draw::button(row, "Full run", "full", idle && level == Level::Quick)) start_again(state, Level::Full, request);
  draw::hover("The long run: more bearings, aim points every 20 cm, more shots where outcomes are mixed");
  if (!munition) {
    if (draw::button(row, "Thorough run", "thorough", idle && level != Level::Thorough))
      start_again(state, Level::Thorough, request);
    draw::hover(
        "For a design you want to know everything about: 36 bearings, aim points every 15 cm, two passes at least, "
        "intervals of \u00b1 7 points. Several times as long as the full run.");
  }
  // Repeats at the quick level whatever the level of the report shown.
  if (draw::button(row, "Run again", "again", idle)) start_again(state, Level::Quick, request);
  draw::hover("A quick run of the design or round as it stands now, compared with this one");
  // Copying and saving do not depend on idle, so a report still coming in can be taken out as it
  // stands.
  if (draw::button(row, "Copy as text", "copy")) copy_report(state, shell);
  draw::hover("The whole report as Markdown, to paste anywhere (marked partial while a run is under way)");
  if (draw::button(row, "Save report", "save")) save_shown_report(state, designs);
  draw::hover(fmt::format("Write the report as a Markdown file in {}", designs.string()));
}

// The qualified call reaches the function of the same name in the report namespace, which makes
// the text; an empty text draws nothing. Blue marks a report still coming in, amber one that
// stayed partial.
void partial_note(const TankReport& report, bool live) {
  const std::string note = report::partial_note(report, live);
  if (!note.empty()) draw::wrapped(note, live ? light_blue : amber);
}

// The tab row, then the notes over the report (whether it is coming in,
// partial or out of date: they come and go with a run, so they stand under
// the tabs, which then stay where they are), then the chosen tab's body.
void tank_tabs(BenchState& state, const TankReport& report, const std::function<void()>& notes) {
  Row row;
  // The position in this list is cast to TankTab and ids below is indexed by the same number, so
  // the names, the ids and the enumeration must keep one order.
  constexpr std::string_view names[] = {"Summary", "Resistance rose", "Resistance table", "Mobility", "Firepower",
                                        "Repair"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    // All the choices share the id "tab"; the index keeps them apart.
    ImGui::PushID(static_cast<int>(i));
    if (draw::choice(row, names[i], "tab", state.tank_tab == static_cast<TankTab>(i)))
      state.tank_tab = static_cast<TankTab>(i);
    ImGui::PopID();
  }
  ImGui::Separator();
  // The height of the notes is measured by how far they move the cursor, since their number and
  // wrapping vary.
  const float notes_top = ImGui::GetCursorPosY();
  notes();
  const float notes_height = ImGui::GetCursorPosY() - notes_top;
  // For a new run the room starts at the notes' present height. Within a run it can grow but not
  // shrink: after notes of 40 points, notes of 20 are padded to 40, and notes of 60 raise the room
  // to 60. This needs report_serial to be set before the call, as body() does.
  if (state.notes_run != state.report_serial) {
    state.notes_run = state.report_serial;
    state.notes_room = notes_height;
  } else if (notes_height < state.notes_room) {
    ImGui::SetCursorPosY(notes_top + state.notes_room);
  } else {
    state.notes_room = notes_height;
  }
  // Held here by value because the summary gets a pointer into it; the last run's report itself is
  // let go once its headlines are copied out.
  std::optional<std::vector<sb::Headline>> previous;
  if (const std::shared_ptr<const TankReport> last = state.last_run_for(report)) previous = last->headlines();
  constexpr const char* ids[] = {"bench_tab_summary", "bench_tab_rose",      "bench_tab_table",
                                 "bench_tab_mobility", "bench_tab_firepower", "bench_tab_repair"};
  const auto tab = static_cast<std::size_t>(state.tank_tab);
  // An id for each tab gives each body a child window, and so a scroll position, of its own.
  ImGui::BeginChild(ids[tab], ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
  // Has to come after BeginChild, as SetScrollY acts on the current window.
  if (state.scroll_to) ImGui::SetScrollY(*state.scroll_to);
  switch (state.tank_tab) {
    case TankTab::Summary: tank_summary(report, previous ? &*previous : nullptr); break;
    case TankTab::Rose: rose_tab(report, state); break;
    case TankTab::Table: resistance_table(report, state); break;
    case TankTab::Mobility: mobility(report); break;
    case TankTab::Firepower: firepower(report); break;
    case TankTab::Repair: repair(report); break;
  }
  // EndChild is due whatever BeginChild returned.
  ImGui::EndChild();
}

// Built like tank_tabs but without the notes: the names, the ids and MunitionTab must keep one
// order, and the previous headlines live here while the summary points to them.
void munition_tabs(BenchState& state, const MunitionReport& report) {
  Row row;
  constexpr std::string_view names[] = {"Summary", "Penetration", "Behind the armour and blast", "Against vehicles",
                                        "Handling"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    ImGui::PushID(static_cast<int>(i));
    if (draw::choice(row, names[i], "mun_tab", state.munition_tab == static_cast<MunitionTab>(i)))
      state.munition_tab = static_cast<MunitionTab>(i);
    ImGui::PopID();
  }
  ImGui::Separator();
  std::optional<std::vector<sb::Headline>> previous;
  if (state.previous_munition_report) previous = state.previous_munition_report->headlines();
  constexpr const char* ids[] = {"bench_mun_summary", "bench_mun_penetration", "bench_mun_behind",
                                 "bench_mun_targets", "bench_mun_handling"};
  const auto tab = static_cast<std::size_t>(state.munition_tab);
  ImGui::BeginChild(ids[tab], ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
  if (state.scroll_to) ImGui::SetScrollY(*state.scroll_to);
  switch (state.munition_tab) {
    case MunitionTab::Summary: {
      // A round's run has no report until it ends: the one shown is the last.
      std::string coming;
      // A job without a design is a munition's run, and then the summary is given a line on what
      // is coming.
      if (state.job && !state.job->design) coming = munition_coming(report, state.job->name, state.job->level);
      munition_summary(report, previous ? &*previous : nullptr, coming);
      break;
    }
    case MunitionTab::Penetration: penetration(report); break;
    case MunitionTab::Behind: behind(report); break;
    case MunitionTab::Targets: targets(report); break;
    case MunitionTab::Handling: handling(report); break;
  }
  ImGui::EndChild();
}

// Lays the window out from top to bottom. The order matters, because the rows above change the
// state the rows below read: Cancel may end the run, and the button row may switch between tank
// and munition.
void body(BenchState& state, const std::filesystem::path& designs, Shell& shell, WindowRequest& request) {
  {
    Row row;
    bool on = state.auto_;
    const std::string_view box = "Run automatically in the background";
    // The checkbox's width is added up by hand, the square, the gap and the text, because the row
    // is told it before the checkbox is drawn.
    row.next(ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(box.data()).x);
    // The checkbox works on a copy. The state's own setting stays as it is, and the wish travels
    // in the request.
    if (ImGui::Checkbox("Run automatically in the background", &on)) request.set_auto = on;
    draw::hover(auto_hover);
    if (const std::optional<Indicator> ind = state.indicator()) draw::row_label(row, ind->text(), indicator_colour(ind->kind));
  }
  // Both the run's figures and the live report are taken before the rows are drawn, so a Cancel
  // pressed below leaves the rest of this frame with what it began with.
  std::optional<Running> running = state.running();
  const auto [live_run, live] = state.live_report();
  // The bar's count of shots is the shown report's, as its "Coming in" note
  // gives it: the live events run ahead of the report built from them.
  if (running && live) running->shots = shots_in(*live);
  // The running row's room is kept while no run goes, and the status line's
  // while it is empty, so that nothing under them moves when a run starts
  // or ends: a click meant for a tab lands on the tab.
  if (running) running_row(state, *running);
  if (state.staged_report) staged_row(state);
  if (!running && !state.staged_report) ImGui::Dummy(ImVec2(1.0f, running_row_height()));

  const bool has_tank = state.tank_report || live;
  // Asks the state again instead of using the copy above, since Cancel may have ended the run a
  // moment ago.
  const bool idle = !state.running() && !state.staged_report;
  button_row(state, designs, shell, idle, has_tank, live.get(), request);
  if (!state.status.empty()) draw::coloured(state.status, grey);
  else ImGui::Dummy(ImVec2(1.0f, ImGui::GetTextLineHeight()));

  if (state.shows_munition) {
    if (state.munition_report) {
      // The tabs change the window's choices, never the kept report.
      munition_tabs(state, *state.munition_report);
    } else if (!running) {
      draw::weak("No munition benchmark yet: press \"Benchmark this round\" in the ammunition editor.");
    }
    return;
  }
  if (live) {
    // Set before the tabs are drawn: they tell a new run by this number when keeping room for the
    // notes, and the shot keys made from the weak spots carry it.
    state.report_serial = live_run;
    tank_tabs(state, *live, [&] { partial_note(*live, true); });
  } else if (!state.tank_report) {
    draw::weak(running ? "Starting: the report shows as soon as the first shots are in."
                       : "No tank benchmark yet: press Benchmark in the top bar.");
  } else {
    // The kept report has a run number of its own, which replaces the live one once no live report
    // is there.
    state.report_serial = state.report_run;
    // The tabs change the window's choices, never the kept report.
    const TankReport& report = *state.tank_report;
    // At most one of the two design notes shows, with the other-design one taking precedence; the
    // note on a partial report may follow either.
    tank_tabs(state, report, [&] {
      if (state.report_of_another_design())
        draw::wrapped(fmt::format("Not this design's: these figures are of '{}'; the design shown has not been "
                                  "benchmarked.",
                                  report.name),
                      amber);
      else if (state.report_design_changed())
        draw::wrapped("Out of date: these figures are of the design as it was when it was benchmarked; it has "
                      "changed since.",
                      amber);
      partial_note(report, false);
    });
  }
}

}  // namespace

// The switch has no default, so a compiler can point out a kind added later; the last return
// answers for a value outside the enumeration.
Rgba indicator_colour(Indicator::Kind k) {
  using K = Indicator::Kind;
  switch (k) {
    case K::Running: case K::Starting: return light_blue;
    case K::UpToDate: return green;
    case K::OutOfDate: case K::FixFirst: case K::NotRun: return amber;
    case K::Paused: return grey;
  }
  return grey;
}

// Works out the window's first place from the room's corner and size, leaving a margin of 8 points
// on each side.
FirstPlace first_place(float left, float top, float width, float height) {
  // 960 by 660, 180 points from the room's left and 8 under its top where
  // the room holds it; in a smaller one narrowed and shortened to stay in
  // it, as far as the least size allows, and moved in (`ui::place_window`).
  constexpr float margin = 8.0f;
  const ui::Rect room{left + margin, top + margin, left + width - margin, top + height - margin};
  FirstPlace place;
  // A width of 1920 leaves 1904 and gives the full 960; 800 leaves 784, which is taken whole; 500
  // leaves 484, and the least width of 560 wins. The outer max must stay outermost for that, and
  // the height works the same way.
  place.width = std::max(560.0f, std::min(960.0f, room.width()));
  place.height = std::max(360.0f, std::min(660.0f, room.height()));
  const ui::Corner at = ui::place_window({room, place.width, place.height, {{left + 180.0f, room.y0}}, {}});
  place.x = at.x;
  place.y = at.y;
  return place;
}

// Chooses the report as the window does, the munition's when that view is on, else the live tank
// report before the kept one, so that what is copied or saved is what is seen. Empty when the
// chosen view has no report.
std::optional<ReportText> shown_text(BenchState& state) {
  if (state.shows_munition) {
    if (!state.munition_report) return std::nullopt;
    return ReportText{state.munition_report->round, sim::benchmark::text::munition(*state.munition_report)};
  }
  const auto [run, live] = state.live_report();
  const TankReport* report = live ? live.get() : state.tank_report.get();
  if (!report) return std::nullopt;
  return ReportText{report->name, sim::benchmark::text::tank(*report)};
}

// Without a report both the clipboard and the status line are left as they were.
void copy_report(BenchState& state, Shell& shell) {
  const std::optional<ReportText> text = shown_text(state);
  if (!text) return;
  shell.set_clipboard(text->text);
  state.status = "Report copied to the clipboard.";
}

void save_shown_report(BenchState& state, const std::filesystem::path& designs) {
  const std::optional<ReportText> text = shown_text(state);
  // Unlike copying, a save with nothing to save clears the status line, so that an earlier message
  // does not pass for its result.
  if (!text) {
    state.status.clear();
    return;
  }
  // Success and failure both end in the status line, as the path written or as the error's text.
  const sim::Result<std::filesystem::path> saved = save_report(designs, text->name, text->text);
  state.status = saved ? fmt::format("Saved {}", saved->string()) : saved.error();
}

// Called once a frame; a closed window draws nothing and returns an empty request. top is the
// height from which the window may start, below whatever the caller keeps there.
WindowRequest window(BenchState& state, const std::filesystem::path& designs, Shell& shell, float top) {
  WindowRequest request;
  if (!state.window_open) return request;
  // Set before anything is drawn, as the drawing helpers take their fonts from it.
  draw::FACES = &shell.faces();
  const ImGuiViewport& screen = *ImGui::GetMainViewport();
  // The room starts at the lower of the caller's top and the work area's, and its height is what
  // is left down to the work area's bottom: with the area at 0, 1080 high and top at 40, that is
  // 1040.
  const float below = std::max(top, screen.WorkPos.y);
  const FirstPlace first =
      first_place(screen.WorkPos.x, below, screen.WorkSize.x, screen.WorkPos.y + screen.WorkSize.y - below);
  // Place and size apply the first time the window is used; after that the user's own moving and
  // sizing stand.
  ImGui::SetNextWindowPos(ImVec2(first.x, first.y), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(first.width, first.height), ImGuiCond_FirstUseEver);
  // The same least size as in first_place, so that the first size is never below what resizing
  // allows.
  ImGui::SetNextWindowSizeConstraints(ImVec2(560, 360), ImVec2(1e9f, 1e9f));
  // Opaque: it stands over the designer and its windows.
  ImGui::SetNextWindowBgAlpha(1.0f);
  bool open = true;
  // Begin returns false when the window is collapsed, which skips the body, but End is due either
  // way.
  if (ImGui::Begin("Benchmark", &open)) body(state, designs, shell, request);
  ImGui::End();
  // Closing hides the window and leaves a run under way alone.
  if (!open) state.window_open = false;
  // If the drawing asked for another frame within some seconds, the wish is taken here and passed
  // to the shell, so that the window is repainted even without input.
  if (const std::optional<double> within = draw::take_frame())
    shell.request_repaint_after(std::chrono::duration<double>(*within));
  return request;
}

}  // namespace client::bench::report
