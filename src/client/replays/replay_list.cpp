// The Replays screen's frame, its top bar, the recordings list with the bug
// reports and the checks, and the deletion window.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "client/ui/options_ui.hpp"
#include "client/ui/perf.hpp"
#include "client/ui/widgets.hpp"
#include "client/ui/requests.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/multiplayer/screens.hpp"
#include "client/platform/fonts.hpp"
#include "client/platform/open_folder.hpp"
#include "client/platform/shell.hpp"
#include "client/platform/spots.hpp"
#include "client/recordings/auto_replay.hpp"
#include "client/replays/replay_colours.hpp"
#include "client/replays/replay_ui.hpp"
#include "client/replays/replays_ui.hpp"
#include "sim/core/utf8.hpp"
#include "sim/core/format.hpp"

namespace client::replay_ui {

namespace fs = std::filesystem;
using replays::Listing;
using replays::ReplaysUi;
using replays::Verdict;

namespace {


void coloured(const ImVec4& c, std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, c);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

void weak(std::string_view text) { ui::widgets::weak_text(text); }

void bar_separator() {
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
}

bool fixed_panel(const char* id, ImVec2 pos, ImVec2 size, ImGuiWindowFlags extra = 0) {
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(size);
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                     ImGuiWindowFlags_NoFocusOnAppearing;
  return ImGui::Begin(id, nullptr, flags | extra);
}

void top_bar(ReplaysUi& ui, Multiplayer& mp, const fonts::Faces& faces) {
  ImGui::AlignTextToFramePadding();
  if (!ui.playback) {
    const char* back = mp.showing ? "Back to Multiplayer" : "Back to the designer";
    if (ImGui::Button(back)) {
      ui.open = false;
      ui.loaded = false;
    }
    spots::note(back);
  } else {
    const bool back = ImGui::Button("Back to the list");
    spots::note("Back to the list");
    ui::widgets::tooltip("Esc");
    if (back) ui.close_playback();
  }
  bar_separator();
  if (faces.strong) ImGui::PushFont(faces.strong);
  ImGui::TextUnformatted("Replays");
  if (faces.strong) ImGui::PopFont();
  if (ui.playback) {
    bar_separator();
    const std::string name = ui.playback->path.has_filename() ? net::report::path_text(ui.playback->path.filename()) : "";
    ImGui::TextUnformatted(name.c_str());
  }
  bar_separator();
  // The bug-report glue begins the report in the next frame.
  if (ImGui::Button("Report bug (F8)")) ui::REPORT_REQUESTED = true;
  spots::note("Report bug (F8)");
  ui::widgets::tooltip("Something wrong in the replay or the replay player: save it with a screenshot and your description");
}

std::string report_where(const net::ReportFolder& r) {
  if (r.facts.map.empty()) return r.facts.mode;
  return fmt::format("{}, {} at {}", r.facts.mode, r.facts.map, replays::match_time(r.facts.tick));
}

std::string shortened_title(std::string title) {
  if (sim::utf8::count(title) <= 60) return title;
  std::size_t at = 0;
  for (int i = 0; i < 60; ++i) {
    const auto cp = sim::utf8::next_code_point(title, at);
    if (!cp) break;
    at += cp->second;
  }
  return title.substr(0, at) + "\u2026";
}

// The Sent cell of a report; whether a "Send" button belongs beside it.
bool sent_cell(const ReplaysUi& ui, const net::ReportFolder& r) {
  if (std::find(ui.sending.begin(), ui.sending.end(), r.path) != ui.sending.end()) {
    coloured(colours::grey, "sending...");
    return false;
  }
  const net::UploadState& up = r.facts.upload;
  const net::UploadStatus status = up.status();
  if (const auto* sent = std::get_if<net::UploadStatus::Delivered>(&status.value)) {
    coloured(colours::green, fmt::format("sent, id {}", sent->id));
    ui::widgets::tooltip(
        fmt::format("Sent {} to {}: quote the id to the developer", up.sent_utc.value_or(""), up.to.value_or("")));
    return false;
  }
  if (const auto* un = std::get_if<net::UploadStatus::Undelivered>(&status.value)) {
    if (un->error.empty()) {
      coloured(colours::amber, "not sent yet");
    } else {
      coloured(colours::amber, "not sent");
      ui::widgets::tooltip(fmt::format("{}. Tried {} time(s); tried again at the next start.", un->error, up.attempts));
    }
  } else if (std::holds_alternative<net::UploadStatus::Local>(status.value)) {
    coloured(colours::grey, "local only");
  } else {
    coloured(colours::amber, "not sent (crash)");
  }
  return true;
}

}  // namespace

void bug_reports(ReplaysUi& ui) {
  std::optional<fs::path> watch, send;
  ImGui::BeginChild("##bug_reports", ImVec2(0, std::min(170.0f, 30.0f + 26.0f * static_cast<float>(ui.reports.size()))));
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(7, 2));
  if (ImGui::BeginTable("##reports_grid", 5, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
    // What happened takes the room the other columns leave, its title cut
    // to it (whole in the hover text), so that the buttons stay on a small
    // display.
    for (int i = 0; i < 5; ++i)
      ImGui::TableSetupColumn(nullptr, i == 1 ? ImGuiTableColumnFlags_WidthStretch : ImGuiTableColumnFlags_WidthFixed);
    for (const char* h : {"Reported", "What happened", "Where", "Sent", ""}) {
      ImGui::TableNextColumn();
      ImGui::TextDisabled("%s", h);
    }
    int id = 0;
    for (const net::ReportFolder& r : ui.reports) {
      ImGui::PushID(id++);
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(replays::date_text(r.facts.reported_utc).c_str());
      ImGui::TableNextColumn();
      coloured(r.facts.mode.starts_with("crash") ? colours::red : colours::white,
               ui::widgets::fitted_text(shortened_title(r.title()), ImGui::GetContentRegionAvail().x));
      ui::widgets::tooltip(r.facts.description);
      ImGui::TableNextColumn();
      coloured(colours::grey, report_where(r));
      ImGui::TableNextColumn();
      const bool may_send = sent_cell(ui, r);
      ImGui::TableNextColumn();
      if (may_send) {
        ImGui::BeginDisabled(!ui.may_send);
        if (ImGui::SmallButton("Send")) send = r.path;
        spots::note("Send");
        ImGui::EndDisabled();
        ui::widgets::tooltip(ui.may_send ? "Send this report now, to the receiver the Options name"
                                         : std::string_view(ui.send_refusal));
        ImGui::SameLine();
      }
      const bool has_replay = r.replay().has_value();
      ImGui::BeginDisabled(!has_replay);
      if (ImGui::SmallButton("Open")) watch = r.path;
      ImGui::EndDisabled();
      ui::widgets::tooltip(has_replay ? "Watch its replay from ten seconds before the report" : "No replay in this report");
      ImGui::SameLine();
      std::error_code ec;
      fs::path absolute = fs::absolute(r.path, ec);
      if (ec) absolute = r.path;
      if (ImGui::SmallButton("Folder")) open_folder(absolute);
      ui::widgets::tooltip(net::report::path_text(r.path));
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::EndChild();
  if (send) ui.send_request = *send;
  if (watch) ui.watch_report(*watch);
}

namespace {

std::string tag_of(const Listing& l) {
  if (l.kept) return "  kept";
  if (auto_replay::is_automatic(l.path)) return "  auto";
  return "";
}

// The recordings grid's columns whose text wraps: the result, "Made by",
// the mode and the players.
constexpr std::array<int, 4> wrapping_columns{5, 6, 2, 3};

// A wrapping column's text: its widest cell unwrapped, and its longest word.
struct Giver {
  float full = 0.0f;
  float floor = 0.0f;
};

// How the recordings grid fits the list's width. `fixed` is what the
// columns that never wrap take (with every column's padding). The row's
// buttons go on two lines first, where one line does not fit; then the
// wrapping columns give way together, the widest first, none below its
// longest word: one column taken down to a word while the others kept
// their whole lines read as a column of single words. Only past that does
// the list scroll sideways, rather than break a word or push the buttons
// and the check off the right edge.
struct GridFit {
  std::array<float, 4> widths{};  // of the wrapping columns, in their order
  bool stacked = false;           // the row's buttons on two lines
  float width = 0.0f;             // the grid's: 0 fills the list, more scrolls it sideways
};
GridFit fit_grid(float avail, float fixed, const std::array<Giver, 4>& givers, float buttons_line,
                 float buttons_stacked) {
  GridFit fit;
  float total = fixed;
  for (std::size_t i = 0; i < givers.size(); ++i) total += fit.widths[i] = givers[i].full;
  if (total + buttons_line <= avail) return fit;
  fit.stacked = true;
  total += buttons_stacked;
  if (total <= avail) return fit;
  // The columns are cut to one width, each kept at its longest word: the
  // level is found by halving, as the total falls as the level does.
  const auto at_level = [&](float level) {
    std::array<float, 4> w{};
    for (std::size_t i = 0; i < givers.size(); ++i)
      w[i] = std::max(givers[i].floor, std::min(givers[i].full, level));
    return w;
  };
  const auto sum = [](const std::array<float, 4>& w) { return w[0] + w[1] + w[2] + w[3]; };
  const float others = total - sum(fit.widths);
  float low = 0.0f, high = 0.0f;
  for (const Giver& g : givers) high = std::max(high, g.full);
  if (others + sum(at_level(low)) > avail) {
    fit.widths = at_level(low);
    fit.width = std::ceil(others + sum(fit.widths));
    return fit;
  }
  for (int i = 0; i < 40; ++i) {
    const float mid = (low + high) / 2;
    (others + sum(at_level(mid)) <= avail ? low : high) = mid;
  }
  fit.widths = at_level(std::floor(low));
  return fit;
}

// "this version", or "another version ({})" with the game's version.
std::string made_by_text(const replays::Summary& s) {
  return s.same_sim ? std::string("this version") : fmt::format("another version ({})", s.game_version);
}

// The longest word of a text, in points.
float longest_word(std::string_view text) {
  float most = 0.0f;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = std::min(text.find(' ', at), text.size());
    if (space > at) most = std::max(most, ImGui::CalcTextSize(text.data() + at, text.data() + space).x);
    at = space + 1;
  }
  return most;
}

// A small button's width, and a row of them with the item spacing between.
float buttons_width(std::initializer_list<const char*> labels) {
  float w = 0.0f;
  for (const char* label : labels) w += ImGui::CalcTextSize(label).x + 2.0f * ImGui::GetStyle().FramePadding.x;
  return w + static_cast<float>(labels.size() - 1) * ImGui::GetStyle().ItemSpacing.x;
}

float text_width(std::string_view text) { return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x; }

// The lengths a readable recording's row shows.
replays::Lengths lengths_of(const replays::Summary& s) { return replays::lengths(s.decided, s.last_tick); }

constexpr float check_bar_width = 110.0f;

// The widths of the columns that never wrap, from the texts they show this
// frame, so that the first frame is laid out as every later one: Started,
// Map, Length and Check. The Check column is as wide as the widest thing it
// may show (the progress bar, every short verdict a recording can come to),
// so that starting a check moves no row.
struct FixedColumns {
  float started = 0.0f, map = 0.0f, length = 0.0f, check = 0.0f;
  float sum() const { return started + map + length + check; }
};
FixedColumns fixed_columns(const std::vector<Listing>& rows) {
  FixedColumns c{text_width("Started"), text_width("Map"), text_width("Length"), text_width("Check")};
  for (const char* verdict : {"OK", "OK so far", "Unreadable"}) c.check = std::max(c.check, text_width(verdict));
  c.check = std::max(c.check, check_bar_width);
  for (const Listing& l : rows) {
    if (const replays::Summary* s = l.readable()) {
      c.started = std::max(c.started, text_width(replays::date_text(s->started) + tag_of(l)));
      c.map = std::max(c.map, text_width(s->settings.map));
      const replays::Lengths lengths = lengths_of(*s);
      c.length = std::max(c.length, text_width(lengths.recorded));
      if (lengths.decided) c.length = std::max(c.length, text_width(fmt::format("decided {}", *lengths.decided)));
      // A check differs at a tick of the recording, at most its last.
      c.check = std::max(c.check, text_width(fmt::format("Differs at {}", lengths.recorded)));
    } else {
      c.started = std::max(c.started, text_width(l.file_name()));
      c.map = std::max(c.map, text_width("cannot be read"));
    }
  }
  return c;
}

void check_cell(const ReplaysUi& ui, const Listing& l) {
  const auto v = std::find_if(ui.verifications.begin(), ui.verifications.end(),
                              [&](const replays::Verify& x) { return x.path == l.path; });
  if (v == ui.verifications.end()) return;
  if (!v->verdict) {
    // As high as a line of text, which the row has anyway: a frame's
    // height would make the row taller and move the rows under it. Its
    // label stands on the line as any text of the row does.
    const double f = std::clamp(v->fraction(), 0.0, 1.0);
    const std::string label = fmt::format("checking {}%", sim::fixed(f * 100.0, 0));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 size(check_bar_width, ImGui::GetTextLineHeight());
    ImGui::Dummy(size);
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    const float rounding = ImGui::GetStyle().FrameRounding;
    draw.AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), ImGui::GetColorU32(ImGuiCol_FrameBg), rounding);
    if (f > 0.0)
      draw.AddRectFilled(at, ImVec2(at.x + size.x * static_cast<float>(f), at.y + size.y),
                         ImGui::GetColorU32(ImGuiCol_PlotHistogram), rounding);
    draw.AddText(ImVec2(at.x + std::max(0.0f, (size.x - text_width(label)) / 2), at.y), ImGui::GetColorU32(ImGuiCol_Text),
                 label.c_str());
    return;
  }
  const Verdict& verdict = *v->verdict;
  coloured(std::holds_alternative<Verdict::Agrees>(verdict.value) ? colours::green : colours::red, replays::verdict_short(verdict));
  ui::widgets::tooltip(verdict.text());
}

}  // namespace

void list_screen(ReplaysUi& ui, Multiplayer& mp, const fonts::Faces& faces) {
  const fs::path dir = mp.replays_dir();
  if (faces.heading) ImGui::PushFont(faces.heading);
  ImGui::TextUnformatted("Recorded matches");
  if (faces.heading) ImGui::PopFont();
  ImGui::Dummy(ImVec2(0, 4));
  remembered::ReplaySettings replays = mp.remembered.replays;
  options_ui::retention_field(replays);
  if (replays.retention != mp.remembered.replays.retention || replays.keep != mp.remembered.replays.keep) {
    mp.remembered.replays = replays;
    mp.save_remembered();
  }
  weak(fmt::format("Every test drive, skirmish, career mission and game you host is recorded in {}. The oldest automatic "
                   "recordings are deleted at start-up and when a session ends; Keep moves one into its '{}' folder, "
                   "and a file you rename is never deleted either.",
                   net::report::path_text(dir), "kept"));
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Open a file:");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(420);
  ImGui::InputTextWithHint("##open_path", "a path to a .tvr file, or a name in the folder", &ui.open_path);
  const bool entered = ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
                                                      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)));
  ImGui::SameLine();
  const bool open_clicked = ImGui::Button("Open");
  ImGui::SameLine();
  if (ImGui::Button("Refresh")) ui.library.refresh();
  spots::note("Refresh");
  ui::widgets::tooltip("Read the folder again");
  weak("Played on someone else's server? The recording is on that server (in its replays folder): ask the host to send "
       "you the .tvr file, then open it here. Recordings play back exactly only in the version of the game that made "
       "them.");
  // The message's line is kept while there is none, so that a message a
  // button brings moves no row under the pointer.
  if (ui.message) coloured(ui.message_is_error ? colours::red : colours::green, *ui.message);
  else ImGui::Dummy(ImVec2(0, ImGui::GetTextLineHeight()));
  ImGui::Dummy(ImVec2(0, 8));
  ImGui::Separator();
  // The matches of this run that left no file say so where their rows
  // would be, newest first.
  if (!mp.unrecorded.empty()) {
    ImGui::TextUnformatted("Not recorded");
    ImGui::PushTextWrapPos(0.0f);
    for (auto it = mp.unrecorded.rbegin(); it != mp.unrecorded.rend(); ++it)
      coloured(colours::amber, screens::unrecorded_line(*it));
    ImGui::PopTextWrapPos();
    ImGui::Separator();
  }
  if (entered || open_clicked) {
    const fs::path chosen = ui.resolve_open(ui.open_path);
    if (!chosen.empty()) ui.watch(chosen);
    if (ui.playback) return;
  }

  if (!ui.reports.empty()) {
    ImGui::SetNextItemOpen(true, ImGuiCond_Once);
    if (ImGui::CollapsingHeader(fmt::format("Bug reports ({})###bug_reports", ui.reports.size()).c_str())) bug_reports(ui);
    ImGui::Separator();
    if (ui.playback) return;
  }

  if (ui.library.listings.empty()) {
    ImGui::Dummy(ImVec2(0, 20));
    ImGui::TextUnformatted(fmt::format("No recordings in {} yet.", net::report::path_text(dir)).c_str());
    weak("Play a skirmish (Drive, then Skirmish) or host a game: it is recorded here as it is played.");
    return;
  }

  const std::vector<Listing> rows = ui.library.listings;
  std::optional<fs::path> verify, keep, watch;
  // Its vertical scroll bar is always there: one that came on the frame
  // after the list grew past the window would narrow the grid under the
  // pointer. It ends above the frame-time read-out in the window's bottom
  // right corner, which covered the last row's buttons.
  ImGui::BeginChild("##recordings", ImVec2(0, -perf::corner_height()), false,
                    ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_AlwaysVerticalScrollbar);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(7, 3));
  // The wrapping columns' texts: the result wraps in 160 points, or less
  // where every result is shorter; none of them breaks inside a word.
  std::array<Giver, 4> givers;
  const auto take = [&](std::size_t giver, std::string_view text, float most) {
    givers[giver].full = std::max(givers[giver].full, std::min(most, ImGui::CalcTextSize(text.data(), text.data() + text.size()).x));
    givers[giver].floor = std::max(givers[giver].floor, std::min(most, longest_word(text)));
  };
  take(1, "Made by", FLT_MAX);  // the headers do not wrap
  take(2, "Mode", FLT_MAX);
  take(3, "Players", FLT_MAX);
  for (const Listing& l : rows)
    if (const replays::Summary* s = l.readable()) {
      take(0, s->outcome, 160.0f);
      take(1, made_by_text(*s), FLT_MAX);
      take(2, replays::mode_text(s->settings), FLT_MAX);
      take(3, replays::players_text(s->settings, s->players), FLT_MAX);
    }
  const FixedColumns fixed = fixed_columns(rows);
  // Without inner borders a table puts its cell padding on either side of
  // each boundary between columns, and none at its edges.
  constexpr int columns = 9;
  const float spacing = 2.0f * ImGui::GetStyle().CellPadding.x * static_cast<float>(columns - 1);
  const float keep_width = buttons_width({"Keep"});
  const float buttons_line = buttons_width({"Watch", "Verify", "Keep", "Delete"});
  const float buttons_stacked = std::max(buttons_width({"Watch", "Verify"}), buttons_width({"Keep", "Delete"}));
  const GridFit fit =
      fit_grid(ImGui::GetContentRegionAvail().x, fixed.sum() + spacing, givers, buttons_line, buttons_stacked);
  if (ImGui::BeginTable("##recordings_grid", columns, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit,
                        ImVec2(fit.width, 0.0f))) {
    // The result takes what the other columns leave, wrapped; every other
    // column is as wide as its texts, or as the fit says, from the first
    // frame on, so that the buttons and the check stay on the screen.
    for (int i = 0; i < columns; ++i) {
      const auto giver = std::ranges::find(wrapping_columns, i);
      float width = 0.0f;
      if (giver != wrapping_columns.end()) width = fit.widths[static_cast<std::size_t>(giver - wrapping_columns.begin())];
      else if (i == 0) width = fixed.started;
      else if (i == 1) width = fixed.map;
      else if (i == 4) width = fixed.length;
      else if (i == 7) width = fit.stacked ? buttons_stacked : buttons_line;
      else if (i == 8) width = fixed.check;
      ImGui::TableSetupColumn(nullptr, i == 5 ? ImGuiTableColumnFlags_WidthStretch : ImGuiTableColumnFlags_WidthFixed,
                              i == 5 ? 0.0f : width);
    }
    for (const char* h : {"Started", "Map", "Mode", "Players", "Length", "Result", "Made by", "", "Check"}) {
      ImGui::TableNextColumn();
      ImGui::TextDisabled("%s", h);
    }
    int id = 0;
    for (const Listing& l : rows) {
      ImGui::PushID(id++);
      ImGui::TableNextRow();
      const replays::Summary* s = l.readable();
      ImGui::TableNextColumn();
      if (s) {
        ImGui::TextUnformatted((replays::date_text(s->started) + tag_of(l)).c_str());
        const char* whose = l.kept ? "kept: never deleted"
                            : auto_replay::is_automatic(l.path) ? "automatic: the oldest are deleted (Options)"
                                                                 : "yours (renamed): never deleted";
        ui::widgets::tooltip(fmt::format("{}\n{}\n{}", l.file_name(), whose, s->server));
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(s->settings.map.c_str());
        ImGui::TableNextColumn();
        ui::widgets::text_wrapped(replays::mode_text(s->settings));
        ImGui::TableNextColumn();
        ui::widgets::text_wrapped(replays::players_text(s->settings, s->players));
        ui::widgets::tooltip(replays::players_tip(s->settings, s->players));
        ImGui::TableNextColumn();
        const replays::Lengths lengths = lengths_of(*s);
        if (lengths.decided) {
          // The results said "after" the moment it was decided.
          ImGui::BeginGroup();
          ImGui::TextUnformatted(lengths.recorded.c_str());
          weak(fmt::format("decided {}", *lengths.decided));
          ImGui::EndGroup();
          ui::widgets::tooltip(lengths.sentence());
        } else {
          ImGui::TextUnformatted(lengths.recorded.c_str());
        }
        ImGui::TableNextColumn();
        ImGui::PushStyleColor(ImGuiCol_Text, s->finished ? colours::white : colours::amber);
        ui::widgets::text_wrapped(s->outcome);
        ImGui::PopStyleColor();
        ImGui::TableNextColumn();
        if (s->same_sim) {
          // Wrapped as the other version's note: the column may be narrowed
          // to its longest word.
          ImGui::PushStyleColor(ImGuiCol_Text, colours::grey);
          ui::widgets::text_wrapped(made_by_text(*s));
          ImGui::PopStyleColor();
        } else {
          ImGui::PushStyleColor(ImGuiCol_Text, colours::amber);
          ui::widgets::text_wrapped(made_by_text(*s));
          ImGui::PopStyleColor();
          ui::widgets::tooltip("Recorded by a build of the game that simulates differently: it may not play back as it "
                                "happened. It can still be opened; a warning shows where it parts from the recording.");
        }
      } else {
        ImGui::TextUnformatted(l.file_name().c_str());
        ImGui::TableNextColumn();
        coloured(colours::red, "cannot be read");
        ui::widgets::tooltip(std::get<std::string>(l.summary));
        for (int i = 0; i < 5; ++i) ImGui::TableNextColumn();
      }
      ImGui::TableNextColumn();
      ImGui::BeginDisabled(!s);
      if (ImGui::SmallButton("Watch")) watch = l.path;
      spots::note("Watch " + l.file_name());
      ImGui::SameLine();
      if (ImGui::SmallButton("Verify")) verify = l.path;
      spots::note("Verify " + l.file_name());
      ImGui::EndDisabled();
      ui::widgets::tooltip("Play the whole match again and compare it with the recording, checksum by checksum");
      // Stacked, Keep and Delete go under Watch and Verify. A row without
      // Keep keeps its place, so that Delete stands where it stands in every
      // row and never comes under the pointer of a second click on Keep.
      if (!fit.stacked) ImGui::SameLine();
      if (!l.kept && auto_replay::is_automatic(l.path)) {
        if (ImGui::SmallButton("Keep")) keep = l.path;
        spots::note("Keep " + l.file_name());
        ui::widgets::tooltip("Move it into the 'kept' folder: never deleted by the game");
      } else {
        ImGui::Dummy(ImVec2(keep_width, ImGui::GetTextLineHeight()));
      }
      ImGui::SameLine();
      if (ImGui::SmallButton("Delete")) ui.pending_delete = l.path;
      spots::note("Delete " + l.file_name());
      ImGui::TableNextColumn();
      check_cell(ui, l);
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  const bool any_verdict = std::any_of(ui.verifications.begin(), ui.verifications.end(),
                                       [](const replays::Verify& v) { return v.verdict.has_value(); });
  if (any_verdict) {
    ImGui::Dummy(ImVec2(0, 10));
    if (faces.strong) ImGui::PushFont(faces.strong);
    ImGui::TextUnformatted("Checks");
    if (faces.strong) ImGui::PopFont();
    for (const replays::Verify& v : ui.verifications) {
      if (!v.verdict || !v.path.has_filename()) continue;
      coloured(colours::grey, net::report::path_text(v.path.filename()) + ":");
      ImGui::SameLine();
      // Wrapped at the list's edge: a verdict that differs is long.
      ImGui::PushStyleColor(ImGuiCol_Text,
                            std::holds_alternative<Verdict::Agrees>(v.verdict->value) ? colours::green : colours::red);
      ui::widgets::text_wrapped(v.verdict->text());
      ImGui::PopStyleColor();
    }
  }
  ImGui::EndChild();
  if (verify) ui.check(*verify);
  if (keep) ui.keep(*keep);
  if (watch) ui.watch(*watch);
}

void confirm_window(ReplaysUi& ui) {
  if (!ui.pending_delete) return;
  const fs::path path = *ui.pending_delete;
  const ImGuiViewport& vp = *ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp.WorkPos.x + vp.WorkSize.x / 2, vp.WorkPos.y + vp.WorkSize.y / 2), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  bool done = false;
  if (ui::widgets::begin_over("Delete this recording?", nullptr,
                               ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
    ImGui::TextUnformatted(net::report::path_text(path).c_str());
    ImGui::TextUnformatted("It is deleted from the disk for good.");
    ImGui::PushStyleColor(ImGuiCol_Text, colours::red);
    const bool del = ImGui::Button("Delete");
    spots::note("Delete for good");
    ImGui::PopStyleColor();
    ImGui::SameLine();
    if (ImGui::Button("Keep it")) done = true;
    spots::note("Keep it");
    if (del) {
      ui.remove(path);
      done = true;
    }
  }
  ImGui::End();
  if (done) ui.pending_delete.reset();
}

void show(Shell& shell, ReplaysUi& ui, Multiplayer& mp, const fonts::Faces& faces) {
  const fs::path dir = mp.replays_dir();
  if (!ui.loaded || ui.library.dir != dir) {
    if (ui.library.dir != dir) ui.library = replays::Library(dir);
    ui.library.refresh();
    ui.refresh_reports();
    ui.loaded = true;
  }
  bool running = false;
  for (replays::Verify& v : ui.verifications) running |= !v.poll().has_value();
  if (running) shell.request_repaint_after(std::chrono::milliseconds(100));

  const ImGuiViewport& vp = *ImGui::GetMainViewport();
  const float bar_h = std::max(20.0f, ImGui::GetFrameHeight() + 2 * ImGui::GetStyle().WindowPadding.y);
  if (fixed_panel("##replays_top", vp.WorkPos, ImVec2(vp.WorkSize.x, bar_h))) top_bar(ui, mp, faces);
  ImGui::End();
  if (!ui.open) return;
  if (ui.playback) {
    playback_screen(shell, ui, mp, faces);
  } else if (fixed_panel("##replays_list", ImVec2(vp.WorkPos.x, vp.WorkPos.y + bar_h),
                         ImVec2(vp.WorkSize.x, vp.WorkSize.y - bar_h))) {
    list_screen(ui, mp, faces);
    ImGui::End();
  } else {
    ImGui::End();
  }
  confirm_window(ui);
}

}  // namespace client::replay_ui
