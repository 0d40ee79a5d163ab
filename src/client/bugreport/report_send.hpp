#pragma once
// Sending saved report folders to a report receiver: the receiver's
// address, the queue that sends one folder at a time on a thread of its own
// ("tavrosel-report-send"), and `send_now`, which packs and sends a folder
// with the network library's upload and records every attempt and its
// result in the folder's report.json.

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/platform/thread.hpp"
#include "net/report/upload.hpp"
#include "sim/core/result.hpp"

namespace client::report_send {

using Outcome = sim::Result<net::report_upload::SendOutcome>;

// How a player names a receiver, as every window that says none is named
// puts it.
inline constexpr std::string_view name_a_receiver =
    "type the address the developer gave you in Options, Bug reports, Receiver";

// The receiver: $TAVROSEL_REPORTS_ADDR when set and not blank, else the
// option when not blank, each with the default port added when it names
// none; empty when neither names one. There is no built-in receiver (none
// listens anywhere the game could know of): with none named, reports stay
// on this computer and no send is tried.
std::string address(std::string_view option);

// Lets the UI thread break off an upload under way.
using Cancel = net::report_upload::Cancel;

// Sends one folder and records the attempt and its result in it.
Outcome send_now(const std::filesystem::path& folder, std::string_view address,
                 std::chrono::milliseconds connect_timeout, std::chrono::milliseconds transfer_timeout,
                 Cancel* cancel = nullptr);

// The sending queue; touched on the UI thread only.
class Uploader {
 public:
  Uploader();
  // Breaks off an upload under way and waits for its thread.
  ~Uploader();
  Uploader(const Uploader&) = delete;
  Uploader& operator=(const Uploader&) = delete;

  std::chrono::milliseconds connect_timeout{5000};
  std::chrono::milliseconds transfer_timeout{60000};

  // Queues the folder unless it is being sent or waits already.
  void send(const std::filesystem::path& folder, std::string address);
  void start_next();
  bool is_sending(const std::filesystem::path& folder) const;
  // The finished uploads since the last call, in order; the next one started.
  std::vector<std::pair<std::filesystem::path, Outcome>> drain();
  // The last outcome of the folder in this run.
  const Outcome* result(const std::filesystem::path& folder) const;
  // Waits (tests) until nothing is sent or queued, draining as it goes.
  void wait_idle();

 private:
  struct Finished {
    std::mutex mutex;
    std::deque<std::pair<std::filesystem::path, Outcome>> items;
  };
  std::shared_ptr<Finished> finished_;
  std::shared_ptr<Cancel> cancel_;
  std::deque<std::pair<std::filesystem::path, std::string>> queue_;
  std::optional<std::filesystem::path> current_;
  std::map<std::filesystem::path, Outcome> results_;
  net::NamedThread thread_;
};

}  // namespace client::report_send
