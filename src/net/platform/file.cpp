#include "net/platform/file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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

}  // namespace net
