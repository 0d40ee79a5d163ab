#include "net/platform/file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include <fmt/format.h>

namespace net {

IoResult<FileOutput> FileOutput::create_new(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return std::unexpected(IoError::from_errno(errno));
  return FileOutput(fd);
}

FileOutput& FileOutput::operator=(FileOutput&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

FileOutput::~FileOutput() {
  if (fd_ >= 0) ::close(fd_);
}

IoResult<void> FileOutput::write_all(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return std::unexpected(IoError{IoKind::NotConnected, "the file is closed"});
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(IoError::from_errno(errno));
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

IoResult<void> FileOutput::hold_writer_mark() {
  if (fd_ < 0) return std::unexpected(IoError{IoKind::NotConnected, "the file is closed"});
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return std::unexpected(IoError::from_errno(errno));
  }
  return {};
}

bool being_written(const std::filesystem::path& path) {
  // A lock of its own open file, so that a writer in this very process is
  // seen too (the marks are held by open files, not by processes).
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  int r;
  do r = ::flock(fd, LOCK_SH | LOCK_NB);
  while (r != 0 && errno == EINTR);
  const bool held = r != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // which lets go of a lock taken
  return held;
}

IoResult<void> FileOutput::close() {
  if (fd_ < 0) return {};
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return std::unexpected(IoError::from_errno(errno));
  return {};
}

IoResult<FileInput> FileInput::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(IoError::from_errno(errno));
  return FileInput(fd);
}

FileInput& FileInput::operator=(FileInput&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

FileInput::~FileInput() {
  if (fd_ >= 0) ::close(fd_);
}

IoResult<std::size_t> FileInput::read_some(std::span<std::uint8_t> into) {
  for (;;) {
    const ssize_t n = ::read(fd_, into.data(), into.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::unexpected(IoError::from_errno(errno));
  }
}

namespace {

// Flushes a folder's entries (a rename in it) to the disk.
int sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int code = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return code;
}

}  // namespace

std::expected<void, WholeFileFailure> write_whole(const std::filesystem::path& path, std::string_view bytes,
                                                  const std::function<std::filesystem::path()>& temp_name) {
  using Step = WholeFileFailure::Step;
  // Names are taken only by another writer at this moment or by one that
  // crashed; after this many taken in a row something else is wrong.
  static constexpr int tries = 100;
  std::filesystem::path temp;
  int fd = -1;
  for (int i = 0; i < tries && fd < 0; ++i) {
    temp = temp_name();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR)
      return std::unexpected(WholeFileFailure{Step::Create, IoError::from_errno(errno), temp});
  }
  if (fd < 0) return std::unexpected(WholeFileFailure{Step::Create, IoError::from_errno(EEXIST), temp});
  const auto fail = [&](Step step, int code) {
    ::unlink(temp.c_str());
    return std::unexpected(WholeFileFailure{step, IoError::from_errno(code), temp});
  };
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return fail(Step::Write, code);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // The bytes reach the disk before the name does: otherwise a power cut
  // soon after the rename can leave the new name on an empty file.
  if (::fsync(fd) != 0) {
    const int code = errno;
    ::close(fd);
    return fail(Step::Write, code);
  }
  if (::close(fd) != 0 && errno != EINTR) return fail(Step::Write, errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail(Step::Replace, errno);
  // The rename itself lasts only once the folder is flushed.
  if (const int code = sync_folder(path.parent_path()); code != 0)
    return std::unexpected(WholeFileFailure{Step::Replace, IoError::from_errno(code), temp});
  return {};
}

std::expected<void, WholeFileFailure> write_whole(const std::filesystem::path& path, std::string_view bytes) {
  // The process id keeps writers of different processes apart, the count
  // those of one process; a name left by a crash is passed over.
  static std::atomic<std::uint64_t> count{0};
  const std::string prefix = fmt::format(".{}.{:x}-", path.filename().string(), ::getpid());
  return write_whole(path, bytes, [&] { return path.parent_path() / fmt::format("{}{:x}.tmp", prefix, count.fetch_add(1)); });
}

}  // namespace net
