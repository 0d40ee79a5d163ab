#include "client/app/options_window.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "client/platform/text_wrap.hpp"
#include "client/ui/widgets.hpp"
#include "client/bugreport/report_send.hpp"
#include "client/bugreport/reporter.hpp"
#include "client/settings/remembered.hpp"
#include "sim/core/utf8.hpp"

namespace client {

namespace options_ui {

std::uint32_t core_count() {
  const unsigned n = std::thread::hardware_concurrency();
  return std::clamp<std::uint32_t>(n == 0 ? 1u : n, 1u, 32u);
}

namespace {

constexpr std::string_view reports_variable = "TAVROSEL_REPORTS_ADDR";
constexpr std::uint16_t report_port = 7778;


std::optional<std::string_view> environment_receiver() {
  const char* value = std::getenv(std::string(reports_variable).c_str());
  if (!value) return std::nullopt;
  const std::string_view trimmed = sim::utf8::trim(value);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

void weak(std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
  ui::widgets::wrapped_text(text);
  ImGui::PopStyleColor();
}

// A weak text as tall as the tallest of the texts that may stand in its
// place (itself among them): the controls under it stay where they are
// whichever it says, and a window scrolled to its end keeps its scroll
// when the text gets shorter (the Receiver field moved under the pointer
// while its line changed, and a typed address went nowhere).
void weak_in_room(std::string_view text, std::span<const std::string> alternatives) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = ImGui::CalcWrapWidthForPos(at, 0.0f);
  float tallest = 0.0f;
  for (const std::string& t : alternatives) {
    const std::string lines = text_wrap::wrapped(*ImGui::GetFont(), ImGui::GetFontSize(), t, width);
    tallest = std::max(tallest, ImGui::CalcTextSize(lines.data(), lines.data() + lines.size()).y);
  }
  weak(text);
  if (tallest <= ImGui::GetItemRectSize().y + 0.5f) return;
  ImGui::SetCursorScreenPos(at);
  ImGui::Dummy(ImVec2(1.0f, tallest));
}

void tip(const char* text) {
  if (!ImGui::IsItemHovered()) return;
  ImGui::SetNextWindowBgAlpha(1.0f);
  ui::widgets::show_tooltip(text);
}

void heading(std::string_view text, bool space_before) {
  if (space_before) ImGui::Dummy(ImVec2(0, 8));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::Separator();
}

// A drop-down over an enumeration of three, shown by its labels.
template <class E>
void choice(const char* id, E& value, const std::array<const char*, 3>& labels) {
  const auto current = static_cast<std::size_t>(value);
  if (ImGui::BeginCombo(id, labels[current < 3 ? current : 0])) {
    for (std::size_t i = 0; i < labels.size(); ++i)
      if (ImGui::Selectable(labels[i], i == current)) value = static_cast<E>(i);
    ImGui::EndCombo();
  }
}

}  // namespace

std::string report_receiver(std::string_view option) { return report_send::address(option); }

namespace {

// Where the reports of the choice being made go, in the words of the one
// rule that decides it: "never send" keeps them here whatever receiver is
// named.
std::string receiver_line(ReportSending sending, std::string_view address) {
  using Kept = bug_report::BugReporter::KeptHere;
  const std::string receiver = report_receiver(address);
  const bool from_environment = environment_receiver().has_value();
  switch (bug_report::BugReporter::kept_here(sending, receiver)) {
    case Kept::Never:
      if (receiver.empty())
        return fmt::format("No receiver is named either. To send reports, choose another way above and type the "
                           "address the developer gave you (port {} when it names none).",
                           report_port);
      if (from_environment)
        return fmt::format("{} is set to {}, but with \"never send\" nothing goes there: choose another way above "
                           "to send reports.",
                           reports_variable, receiver);
      return fmt::format("With \"never send\" nothing goes to {}: choose another way above to send reports there.",
                         receiver);
    case Kept::NoReceiver:
      return fmt::format("No receiver is named: reports stay in bug-reports on this computer and none is sent. To "
                         "send them, type the address the developer gave you (port {} when it names none).",
                         report_port);
    case Kept::No: break;
  }
  if (from_environment) return fmt::format("{} is set: reports go to {}.", reports_variable, receiver);
  return fmt::format("Reports go to {}.", receiver);
}

}  // namespace

void window(Options& o, remembered::ReplaySettings& replays, bool& open, float top, float foot) {
  const ImGuiViewport& vp = *ImGui::GetMainViewport();
  // Between the bars, 8 points clear of each (the whole display on a screen
  // without them); it scrolls within that. Centred on the display, a
  // window of the display's height less 90 points covered the top bar's
  // second row at 1024 x 640 (Load, Benchmark).
  const float room_top = std::max(top, vp.WorkPos.y) + 8.0f;
  const float room_foot = std::min(foot > top ? foot : vp.WorkPos.y + vp.WorkSize.y, vp.WorkPos.y + vp.WorkSize.y) - 8.0f;
  const float tallest = std::max(std::min(vp.WorkSize.y - 90.0f, room_foot - room_top), 200.0f);
  ImGui::SetNextWindowSize(ImVec2(420, tallest), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(ImVec2(300, 200), ImVec2(FLT_MAX, tallest));
  ImGui::SetNextWindowPos(ImVec2(vp.WorkPos.x + vp.WorkSize.x * 0.5f, (room_top + room_foot) * 0.5f),
                          ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
  // Opaque: it stands over the workplace it was opened from.
  ImGui::SetNextWindowBgAlpha(1.0f);
  if (!ImGui::Begin("Options", &open, ImGuiWindowFlags_NoSavedSettings)) {
    ImGui::End();
    return;
  }

  heading(sections[0].heading, false);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Layout");
  ImGui::SameLine();
  choice("##options_layout", o.layout, {"AZERTY (French)", "QWERTY (English)", "QWERTZ (German)"});
  ImGui::Checkbox("Notice the keyboard by itself and switch", &o.detect_layout);
  tip("The first time you press a letter key, the game sees which letter it prints and names keys to match");
  const bool azerty = o.layout == keys::Layout::Azerty;
  weak(fmt::format("Driving keys stay under the same fingers on every keyboard: here {}{}{}{} to drive, {} for the "
                   "next shell. Shortcuts such as Ctrl+Z follow the letters printed on the keys.",
                   azerty ? "Z" : "W", azerty ? "Q" : "A", "S", "D", azerty ? "A" : "Q"));

  heading(sections[1].heading, true);
  ImGui::TextUnformatted("The view leans toward the mouse");
  int lean = static_cast<int>(std::lround(std::isfinite(o.camera_lean) ? o.camera_lean * 100.0 : 0.0));
  if (ImGui::SliderInt("##options_lean", &lean, 0, 50, "%d %%")) o.camera_lean = lean / 100.0;
  weak("0 % keeps your vehicle in the middle. Hold Shift to look further toward the mouse.");
  ImGui::TextUnformatted("Show names over computer-driven vehicles");
  choice("##options_bot_names", o.bot_names, {"always", "only on my side", "never"});
  weak("Bots, raiders and targets. Players' names always show; a hidden name leaves a small mark in its side's "
       "colour.");
  ImGui::TextUnformatted("Performance read-out");
  choice("##options_perf", o.perf, {"off", "frames per second", "detailed"});
  weak("Bottom right: frames per second and the slowest frame of the last second; in battle what the simulation "
       "costs, or the server's updates and the ping. Detailed adds the time each part of the picture takes.");
  ImGui::TextUnformatted("Hit preview");
  choice("##options_hit_preview", o.hit_preview, {"off", "what was hit", "full x-ray"});
  weak("A small picture of the enemy your shell struck and what it did inside, for a few seconds. 'What was hit' "
       "shows a player's vehicle from outside and only the parts and people the hit reached; bots, raiders and "
       "targets are always shown in full x-ray.");
  ImGui::TextUnformatted("Hit preview animation");
  choice("##options_hit_anim", o.hit_anim, {"off", "slow", "slower"});
  weak("The hit played back in slow motion: the shell coming in, going through the plates, bursting, the fragments "
       "flying out. Click the picture to play it again. 'Off' shows the end result at once.");

  heading(sections[2].heading, true);
  {
    const std::uint32_t cores = core_count();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Benchmark threads");
    ImGui::SameLine();
    bool all = o.bench_threads == 0;
    if (ImGui::Checkbox(fmt::format("all ({})", cores).c_str(), &all)) o.bench_threads = all ? 0 : std::max(1u, cores / 2);
    ImGui::SameLine();
    int threads = static_cast<int>(all ? cores : std::min<std::uint32_t>(o.bench_threads, 32));
    ImGui::BeginDisabled(all);
    ImGui::SetNextItemWidth(60);
    if (ImGui::DragInt("##options_threads", &threads, 0.1f, 1, 32))
      o.bench_threads = static_cast<std::uint32_t>(std::clamp(threads, 1, 32));
    ImGui::EndDisabled();
    tip("How many processor cores a benchmark run uses");
  }
  ImGui::Checkbox("Run automatically in the background", &o.bench_auto);
  tip("A couple of seconds after you stop changing the design, its quick benchmark runs by itself at idle priority, "
      "then the full one; a change starts it again. Never during a match.");
  weak("Benchmarks run in a process of their own at a low priority: the game keeps the processor first. The report "
       "is the same whatever the number of threads.");

  heading(sections[3].heading, true);
  retention_field(replays);
  weak("Every test drive, skirmish, career mission and game you host is recorded as it is played, so that a bug can "
       "be shown again (Report bug, F8). Recordings you rename, keep (Replays screen) or that a bug report took are "
       "never deleted.");

  heading(sections[4].heading, true);
  ImGui::TextUnformatted("Send them to the receiver");
  choice("##options_report_sending", o.report_sending, {"send automatically", "ask each time", "never send"});
  // What each way does, in the room of the longest: the Receiver field
  // under it stays put when another way is chosen.
  const std::array<std::string, 3> ways{
      "Each report (F8) is sent once saved, its box ticked; a crash report after the notice at the next start. "
      "You can still untick the box.",
      "The Report bug dialog asks, its box \"Send the report\" ticked; untick it to keep a report here.",
      "Nothing is sent: reports stay in bug-reports on this computer (zip a folder to send it by hand)."};
  const auto way = static_cast<std::size_t>(o.report_sending);
  weak_in_room(ways[way < ways.size() ? way : 0], ways);
  weak(bug_report::contents_line(nullptr));
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Receiver");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(200);
  ImGui::InputTextWithHint("##options_receiver", "host, or host:port", &o.report_address);
  if (!o.report_address.empty()) {
    ImGui::SameLine();
    if (ImGui::SmallButton("Clear")) o.report_address.clear();
    tip("No receiver: reports stay on this computer");
  }
  // Where the reports go, in the room of the longest of the lines it may
  // say with this address or none, whichever way is chosen.
  std::vector<std::string> lines;
  for (const ReportSending sending : {ReportSending::Auto, ReportSending::Ask, ReportSending::Never})
    for (const std::string_view address : {std::string_view(o.report_address), std::string_view()})
      lines.push_back(receiver_line(sending, address));
  weak_in_room(receiver_line(o.report_sending, o.report_address), lines);

  // A prepared scene shows the end of the window, where the bug reports are.
  if (SHOW_END.load()) ImGui::SetScrollHereY(1.0f);
  ImGui::End();
}

}  // namespace options_ui
}  // namespace client
