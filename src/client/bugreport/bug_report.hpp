#pragma once
// What one bug report carries (`Capture`), the folder writer that turns it
// into a report folder (`write_report_full`), the game log every report
// copies (the game's last 400 messages), and the small helpers around them:
// pictures to PNG, one file of a folder, a design as its file text, where
// sent reports go, and opening a folder in the system's file browser.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "client/platform/picture.hpp"
#include "net/report/report.hpp"
#include "sim/core/result.hpp"

namespace sim {
struct Blueprint;
}

namespace client::bug_report {

// Where the report's recording comes from.
struct ReplaySource {
  // None goes with the report; a reason that is not empty is noted.
  struct NoReplay {
    std::string reason;
    bool operator==(const NoReplay&) const = default;
  };
  // The recording this session is writing, copied up to the report's tick.
  struct Session {
    std::filesystem::path path;
    std::uint64_t tick = 0;
    bool operator==(const Session&) const = default;
  };
  // The recording being watched, copied whole.
  struct Watched {
    std::filesystem::path path;
    bool operator==(const Watched&) const = default;
  };
  std::variant<NoReplay, Session, Watched> value;
  bool operator==(const ReplaySource&) const = default;
};

// The designer's state: the design, its last undo states and the journal.
struct DesignerExtras {
  std::string design;                // design-file JSON
  std::vector<std::string> history;  // undo states, oldest first
  std::string journal;
  bool operator==(const DesignerExtras&) const = default;
};

// Everything captured for one report; the screenshot comes apart.
struct Capture {
  net::ReportFacts facts;
  std::vector<std::pair<std::string, std::string>> designs;  // name, design JSON
  std::string world_log;
  std::vector<net::WindowFact> windows;
  std::optional<DesignerExtras> extras;
  std::optional<std::string> state;  // state.json, on a client of another's server
  std::optional<std::string> sent;   // sent.jsonl, likewise
  ReplaySource replay;
  bool can_pause = true;
};

// What the writer gets besides the description: the marks on the
// screenshot and whether the player chose to send the report.
struct Annotations {
  std::vector<net::report::Mark> marks;
  bool send = false;
};

// At most this many lines stay in the game log.
inline constexpr std::size_t log_lines = 400;
// At most this many undo states go into a report.
inline constexpr std::size_t history_kept = 30;

// Adds "<ISO stamp>  <message>" to the game log; a message that is blank
// after trimming is ignored. Waits for the log's lock.
void log(std::string_view message);
// The log, a line each, oldest first. Never waits: while another thread
// holds the log it gives "(the log was busy)\n".
std::string log_text();
// Holds the log's lock until dropped (tests: the log seen busy).
struct LogHold {
  LogHold();
  ~LogHold();
  LogHold(const LogHold&) = delete;
  LogHold& operator=(const LogHold&) = delete;
};

// Marks, for as long as it lives, that this thread holds a lock a stopping
// thread must not try again.
struct HeldFlag {
  explicit HeldFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~HeldFlag() { flag_ = false; }
  HeldFlag(const HeldFlag&) = delete;
  HeldFlag& operator=(const HeldFlag&) = delete;

 private:
  bool& flag_;
};

// Writes the picture as a PNG; the encoder's or the file system's message.
sim::Result<void> save_png(const std::filesystem::path& path, const picture::Picture& picture);
// Writes `content` to `folder / name` (parents made first) and appends the
// name to `files`; "cannot create {}: {}" or "cannot write {}: {}".
sim::Result<void> write(const std::filesystem::path& folder, std::string_view name, std::string_view content,
                        std::vector<std::string>& files);
// The design in the design-file format.
std::string design_json(const sim::Blueprint& design);

// A 16-digit key for a new report, from the system's random source.
std::string new_key();

// Writes the report folder under `base`: its path, or the one sentence that
// stopped the writing (what was written before it stays).
sim::Result<std::filesystem::path> write_report_full(const std::filesystem::path& base, const Capture& capture,
                                                     std::string_view description,
                                                     const std::optional<picture::Picture>& screenshot,
                                                     const Annotations& annotations);

}  // namespace client::bug_report
