#pragma once
// Files as byte streams: a file created new for writing (never one that is
// there already), and a file opened for reading; and a file written whole.
// Interrupted calls are retried; every other failure is an `IoError`.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string_view>

#include "net/platform/io.hpp"

namespace net {

class FileOutput final : public Output {
 public:
  // A new file at the path; `AlreadyExists` when something is there.
  static IoResult<FileOutput> create_new(const std::filesystem::path& path);
  FileOutput(FileOutput&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  FileOutput& operator=(FileOutput&& o) noexcept;
  ~FileOutput() override;

  IoResult<void> write_all(std::span<const std::uint8_t> bytes) override;
  // Marks the file as being written until it is closed (an exclusive
  // advisory lock, which the system drops with the writer, even a writer
  // that crashed), so that `being_written` tells it from one left behind.
  IoResult<void> hold_writer_mark();
  // Closes the file, reporting a failure of the close.
  IoResult<void> close();

 private:
  explicit FileOutput(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Whether a writer in this process or another holds the file's writer
// mark now (`FileOutput::hold_writer_mark`). False for a file that cannot
// be opened, and for a link, which is not followed.
bool being_written(const std::filesystem::path& path);

class FileInput final : public Input {
 public:
  static IoResult<FileInput> open(const std::filesystem::path& path);
  FileInput(FileInput&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  FileInput& operator=(FileInput&& o) noexcept;
  ~FileInput() override;

  IoResult<std::size_t> read_some(std::span<std::uint8_t> into) override;

 private:
  explicit FileInput(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Writes a file whole: the bytes go into a temporary file of this write's
// own beside `path`, in the same folder (".{name}.{process}-{count}.tmp",
// created new, never opened through a link or over another file: a name
// that is taken is passed over for the next), which is flushed to the disk,
// renamed over `path`, and the folder flushed after it. A reader never sees
// half of the file, and neither a crash nor a power cut leaves it empty or
// half written: either the old file stands or the new one does. Two writers
// of one file at once each write their own temporary file, and the one
// renamed last stands. On a failure before the rename the temporary file is
// removed and `path` is untouched.
struct WholeFileFailure {
  enum class Step : std::uint8_t {
    Create,   // the temporary file could not be made
    Write,    // writing or flushing its bytes failed
    Replace,  // the rename over `path`, or flushing the folder after it, failed
  };
  Step step = Step::Create;
  IoError error;
  std::filesystem::path temp;  // the temporary file's name, the last one tried
};
std::expected<void, WholeFileFailure> write_whole(const std::filesystem::path& path, std::string_view bytes);

// The same with the temporary names drawn from `temp_name`, a path in
// `path`'s folder at each call, until one is free.
std::expected<void, WholeFileFailure> write_whole(const std::filesystem::path& path, std::string_view bytes,
                                                  const std::function<std::filesystem::path()>& temp_name);

}  // namespace net
