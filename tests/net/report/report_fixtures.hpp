#pragma once
// Fixtures of the bug-report tests: a private temporary folder, files made
// and read in a few words, and a receiver on a loopback port with short
// time limits.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "net/report/receiver.hpp"
#include "net/report/report.hpp"
#include "tests/wait_until.hpp"

namespace net::testing {

namespace fs = std::filesystem;

// A folder of its own under the system's temporary folder, removed with
// everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tavrosel-report-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& p) const { return path_ / p; }

 private:
  fs::path path_;
};

// An upload state of a choice, with an id or an error.
inline UploadState upload_state(UploadChoice choice, std::optional<std::string> id = std::nullopt,
                                std::optional<std::string> error = std::nullopt) {
  UploadState u;
  u.choice = choice;
  u.id = std::move(id);
  u.error = std::move(error);
  return u;
}

inline void write_file(const fs::path& path, std::string_view content) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Settings of a receiver for tests: the loopback address at a free port, the
// store in `dir`, time limits short enough for a stalled sender.
inline ReceiverConfig test_config(const fs::path& dir) {
  ReceiverConfig c;
  c.bind = "127.0.0.1:0";
  c.dir = dir;
  c.io_timeout = std::chrono::milliseconds(300);
  c.time_limit = std::chrono::milliseconds(3000);
  return c;
}

inline ReceiverHandle start_receiver(const ReceiverConfig& config) {
  auto r = report_upload::spawn_receiver(config);
  if (!r) throw std::runtime_error(r.error().message);
  return std::move(*r);
}

// Waits (a few seconds at most) until the receiver serves no connection.
inline void wait_idle(ReceiverHandle& receiver) {
  if (waiting::wait_until([&] {
        auto state = receiver.shared->state.lock();
        return state && (*state)->open == 0;
      }))
    return;
  ADD_FAILURE() << "the receiver still serves a connection";
}

// The log lines without their stamps.
inline std::vector<std::string> log_texts(ReceiverHandle& receiver) {
  std::vector<std::string> out;
  for (const std::string& line : receiver.lines->snapshot()) out.push_back(line.substr(line.find("  ") + 2));
  return out;
}

// Whether a line of the log (without its stamp) equals `text`; waits a
// little, since a connection's thread logs after it answered.
inline bool logged(ReceiverHandle& receiver, std::string_view text) {
  return waiting::wait_until([&] {
    for (const std::string& line : log_texts(receiver))
      if (line == text) return true;
    return false;
  }, std::chrono::milliseconds(3000));
}

}  // namespace net::testing
