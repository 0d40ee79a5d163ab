#pragma once
// The application's bug-report state (`BugGlue`): the report in progress,
// the crash guard and notice, the "Open a bug report" window, the request
// flag that any screen sets to ask for a report, and the small record
// builders the capture uses.

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/bugreport/crash.hpp"
#include "client/bugreport/reporter.hpp"
#include "client/ui/requests.hpp"
#include "net/report/report.hpp"

namespace sim {
struct Unit;
struct LogEntry;
}  // namespace sim
namespace net {
struct Sent;
template <class T>
class Guarded;
}  // namespace net

namespace client::bug_report {

// What the journal lines compare from frame to frame.
struct LastSeen {
  std::string workplace, tool, scope;
  std::uint16_t paint = 0;
  bool operator==(const LastSeen&) const = default;
};

struct OpenReport {
  std::vector<net::ReportFolder> folders;
  std::optional<std::pair<std::filesystem::path, std::vector<std::filesystem::path>>> chosen;
  std::size_t index = 0;
  std::optional<std::string> error;
};

enum class Paused : std::uint8_t { Drive, Server, Playback };

struct BugGlue {
  std::optional<std::uint64_t> design_seen;
  std::shared_ptr<const std::string> crash_design;  // the design's JSON as the crash context holds it
  BugReporter reporter;
  std::optional<LastSeen> last_seen;
  std::string last_status;
  crash::CrashGuard guard;
  std::vector<std::filesystem::path> notice;
  OpenReport open_report;
  bool open_report_shown = false;
  struct Delayed {
    bool armed = false;
    std::uint32_t frames = 0;
  } delayed_request;
  // A report asked for by a click (a menu entry, a button): it begins in
  // the frame after, which the menu or window the click closed is gone
  // from, and whose picture shows no hover text.
  bool clicked_request = false;
  bool hover_texts_hidden = false;  // this frame's picture is of the game without them
  std::optional<std::pair<Paused, bool>> paused;  // what was paused and its setting before
  bool started = false;
  bool first_frame_work = true;
  bool notice_send = true;
};

// The vehicle fact of a unit, or none past the units.
std::optional<net::VehicleFact> vehicle(const std::vector<sim::Unit>& units, std::size_t index, std::string design);
// The battle's log as report text.
std::string world_log(const std::vector<sim::LogEntry>& log);
// What a connection sent, a line each: {"tick":T,"msg":<the message>};
// empty for an empty or poisoned log.
std::string sent_jsonl(net::Guarded<std::deque<net::Sent>>& log);
// A report's design files: history/*.json in path order, then design.json.
std::vector<std::filesystem::path> report_design_files(const std::filesystem::path& folder);

}  // namespace client::bug_report
