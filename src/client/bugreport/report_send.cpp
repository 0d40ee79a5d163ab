/*
 * Sends report folders one at a time: the UI thread owns the queue, and a worker thread runs
 * `send_now` for the folder at its head and leaves the outcome in a list shared under a mutex.
 * `drain` carries the work on: it files finished outcomes, frees the current slot and starts the
 * next folder, so two queued folders need a `drain` between them. What is known of an upload lives
 * in the results of this run and in the folder's own record.
 */
#include "client/bugreport/report_send.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "client/bugreport/bug_report.hpp"
#include "net/replay/recording.hpp"
#include "sim/core/utf8.hpp"

namespace client::report_send {

namespace fs = std::filesystem;
namespace ru = net::report_upload;

std::string address(std::string_view option) {
  if (const char* env = std::getenv("TAVROSEL_REPORTS_ADDR")) {
    const std::string_view trimmed = sim::utf8::trim(env);
    if (!trimmed.empty()) return ru::with_reports_port(trimmed);
  }
  const std::string_view trimmed = sim::utf8::trim(option);
  if (!trimmed.empty()) return ru::with_reports_port(trimmed);
  return {};
}

Outcome send_now(const fs::path& folder, std::string_view address, std::chrono::milliseconds connect_timeout,
                 std::chrono::milliseconds transfer_timeout, Cancel* cancel) {
  auto opened = net::ReportFolder::open(folder);
  if (!opened) return std::unexpected(std::move(opened.error()));
  net::ReportFacts facts = opened->facts;
  // Made once and stored by the rewrite below, so a later attempt for this folder goes out under
  // the same key.
  if (facts.upload.key.empty()) facts.upload.key = bug_report::new_key();
  facts.upload.choice = net::UploadChoice::Send;
  facts.upload.to = std::string(address);
  ++facts.upload.attempts;
  // The attempt is on record before anything is sent, so a run that ends during the upload still
  // leaves its count and receiver in the folder. If this write fails, nothing is sent.
  if (auto w = opened->rewrite(facts); !w) return std::unexpected(std::move(w.error()));

  Outcome outcome = [&]() -> Outcome {
    auto packed = ru::pack_folder(folder);
    if (!packed) return std::unexpected(std::move(packed.error()));
    return ru::send_packed(address, facts.upload.key, *packed, connect_timeout, transfer_timeout, cancel);
  }();

  if (outcome) {
    facts.upload.id = outcome->id;
    facts.upload.sent_utc = net::replay::utc_now().display;
    facts.upload.error.reset();
  } else {
    facts.upload.error = outcome.error();
  }
  (void)opened->rewrite(facts);
  return outcome;
}

// ---- The queue ----------------------------------------------------------------------

Uploader::Uploader() : finished_(std::make_shared<Finished>()), cancel_(std::make_shared<Cancel>()) {}

Uploader::~Uploader() {
  // The thread is never left running past its owner: the connection is
  // shut down so that it ends at once, and it is waited for.
  cancel_->stop();
  thread_ = net::NamedThread();
}

void Uploader::send(const fs::path& folder, std::string address) {
  if (is_sending(folder)) return;
  // Sent again, a folder has no outcome until the new one is drained; a pointer got from `result`
  // before ends here.
  results_.erase(folder);
  queue_.emplace_back(folder, std::move(address));
  start_next();
}

void Uploader::start_next() {
  if (current_ || queue_.empty()) return;
  auto [folder, address] = std::move(queue_.front());
  queue_.pop_front();
  current_ = folder;
  // The previous upload's thread has ended (its result was drained).
  thread_ = net::NamedThread();
  try {
    // The thread works on copies and shared pointers, not on the uploader's members, which is why
    // the queue and the results need no lock.
    thread_ = net::spawn("tavrosel-report-send", [finished = finished_, cancel = cancel_, folder, address,
                                                  connect = connect_timeout, transfer = transfer_timeout] {
      Outcome outcome = send_now(folder, address, connect, transfer, cancel.get());
      std::lock_guard lock(finished->mutex);
      finished->items.emplace_back(folder, std::move(outcome));
    });
  } catch (const std::system_error& e) {
    // Without a thread nothing will reach the finished list, so the slot is freed and the failure
    // filed here: `result` shows it, `drain` does not return it.
    current_.reset();
    results_.insert_or_assign(folder, Outcome(std::unexpected(fmt::format("cannot start sending: {}", e.what()))));
  }
}

bool Uploader::is_sending(const fs::path& folder) const {
  if (current_ && *current_ == folder) return true;
  return std::any_of(queue_.begin(), queue_.end(), [&](const auto& e) { return e.first == folder; });
}

std::vector<std::pair<fs::path, Outcome>> Uploader::drain() {
  std::vector<std::pair<fs::path, Outcome>> out;
  {
    std::lock_guard lock(finished_->mutex);
    while (!finished_->items.empty()) {
      out.push_back(std::move(finished_->items.front()));
      finished_->items.pop_front();
    }
  }
  for (const auto& [folder, outcome] : out) {
    if (current_ && *current_ == folder) current_.reset();
    results_.insert_or_assign(folder, outcome);
  }
  start_next();
  return out;
}

const Outcome* Uploader::result(const fs::path& folder) const {
  const auto it = results_.find(folder);
  return it == results_.end() ? nullptr : &it->second;
}

void Uploader::wait_idle() {
  while (current_ || !queue_.empty()) {
    (void)drain();
    if (current_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace client::report_send
