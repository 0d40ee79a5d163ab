#pragma once
// Files as byte streams: a file created new for writing (never one that is
// there already), and a file opened for reading. Interrupted calls are
// retried; every other failure is an `IoError`.

#include <filesystem>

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
  // Closes the file, reporting a failure of the close.
  IoResult<void> close();

 private:
  explicit FileOutput(int fd) : fd_(fd) {}
  int fd_ = -1;
};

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

}  // namespace net
