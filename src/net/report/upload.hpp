#pragma once
// The report upload protocol, both ends' half: the sender's header, the
// packed form of a report folder's files, the receiver's answers, the limits
// both sides apply, and the operations the sender and the receiver share
// (fresh keys and ids, the default port, which files a report consists of,
// how much room a folder takes).
//
// One report per TCP connection. The sender writes "TVREPORT", protocol 1
// (32-bit big-endian), the game version and the report's key (each a length
// byte and the text) and the packed and unpacked lengths (64-bit big-endian).
// The receiver answers with "TVREPORT", protocol 1, a status byte and a text
// of at most 2000 bytes behind a 16-bit length: go on (then the sender
// writes the packed block), accepted (the new id), known (the id stored
// under this key) or refused (the reason). The unpacked stream is each file
// as a 16-bit path length, the path, a 32-bit content length and the
// content, then a path length of 0; it travels as one raw deflate block.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "net/platform/io.hpp"
#include "net/platform/socket.hpp"
#include "sim/core/result.hpp"

namespace net::report_upload {

inline constexpr std::string_view magic = "TVREPORT";
inline constexpr std::uint32_t protocol = 1;
inline constexpr std::uint16_t default_port = 7778;
inline constexpr std::size_t file_limit = 400;
inline constexpr std::uint64_t size_limit = 26214400;  // 25 MiB
inline constexpr std::size_t path_limit = 512;         // bytes of one relative path
inline constexpr std::size_t depth_limit = 4;          // components of one relative path
inline constexpr std::size_t answer_limit = 2000;      // bytes of an answer's text
inline constexpr int level = 6;                        // of the packed block's deflate

// Answer statuses.
inline constexpr std::uint8_t go_on = 0;
inline constexpr std::uint8_t accepted = 1;
inline constexpr std::uint8_t known = 2;
inline constexpr std::uint8_t refused = 3;

// A 64-bit value that differs between calls and between processes, drawn
// from the system's random source (report keys must not be guessable);
// only when that fails, the FNV-1a hash of the precise time, a process-wide
// count, the process id and the tag.
std::uint64_t fresh(std::string_view tag);

// The address to connect to: trimmed, with ":7778" added unless it names a
// port; a bare IPv6 literal is bracketed first ("[::1]:7778").
std::string with_reports_port(std::string_view address);

// A host and a port from "host:port", "1.2.3.4:port" or "[::1]:port"; none
// without a port of at most 65535.
std::optional<std::pair<std::string, std::uint16_t>> split_host_port(std::string_view address);

// Megabytes with one decimal: "25.0 MB".
std::string megabytes(std::uint64_t bytes);

namespace folder_files {

// One file of a report: its path relative to the folder ("history/03.json")
// and its full path.
using File = std::pair<std::string, std::filesystem::path>;

// Appends the files below `folder` to `files`: never names beginning with
// "." nor links, and no folder deeper than three levels below the first
// call's (made with depth 1).
sim::Result<void> walk(const std::filesystem::path& folder, std::string_view prefix, unsigned depth,
                       std::vector<File>& files);

}  // namespace folder_files

// The room a folder's files take: each file or link its length or 4096
// bytes, whichever is larger; 0 for a folder that cannot be listed.
std::uint64_t dir_size(const std::filesystem::path& folder);

struct PackedReport {
  Bytes block;                    // the raw deflate block
  std::uint64_t unpacked_len = 0;  // bytes of the stream it unpacks to
};

// The folder's files, sorted by relative path, as one packed block; refused
// before any connection when the receiver would refuse it for its size.
sim::Result<PackedReport> pack_folder(const std::filesystem::path& folder);

// The unpacked stream of files given as (path, content).
Bytes stream_of(const std::vector<std::pair<std::string, std::string>>& files);

// The sender's header.
Bytes header(std::string_view version, std::string_view key, std::uint64_t packed_len, std::uint64_t unpacked_len);

// The bytes of one answer, the text cut to its first 2000 bytes.
Bytes answer(std::uint8_t status, std::string_view text);

// The sender's reading of one answer.
struct Answer {
  struct GoOn {
    bool operator==(const GoOn&) const = default;
  };
  struct Accepted {
    std::string id;
    bool operator==(const Accepted&) const = default;
  };
  struct Known {
    std::string id;
    bool operator==(const Known&) const = default;
  };
  struct Refused {
    std::string reason;
    bool operator==(const Refused&) const = default;
  };
  std::variant<GoOn, Accepted, Known, Refused> value;
  bool operator==(const Answer&) const = default;
};

IoResult<Answer> read_answer(Input& in);

struct SendOutcome {
  std::string id;      // the report id
  bool known = false;  // the receiver held the report already
  bool operator==(const SendOutcome&) const = default;
};

// Lets another thread break off a sending attempt: the connection is shut
// down, so that a read or write under way fails at once, and no further
// address is tried.
class Cancel {
 public:
  void stop();
  bool stopped();
  // Keeps a handle of the connection to shut down; false once stopped.
  bool hold(const TcpStream& conn);
  void release();

 private:
  std::mutex mutex_;
  bool stopped_ = false;
  std::optional<TcpStream> conn_;
};

// The failure of an attempt broken off before it connected.
inline constexpr std::string_view cancelled = "the game was closed before the report was sent";

// Sends a packed report with its key to the receiver at `address` (a host
// or host:port) and reads what became of it; one sentence when it failed.
// `cancel`, when given, can break the attempt off from another thread.
sim::Result<SendOutcome> send_packed(std::string_view address, std::string_view key, const PackedReport& report,
                                     std::chrono::milliseconds connect_timeout,
                                     std::chrono::milliseconds transfer_timeout, Cancel* cancel = nullptr);

}  // namespace net::report_upload
