#pragma once
// An output that keeps the bytes where the test can see them after the
// recorder took it over.

#include <memory>
#include <span>
#include <utility>

#include "net/platform/io.hpp"

namespace net {

class SharedOutput final : public Output {
 public:
  explicit SharedOutput(std::shared_ptr<Bytes> bytes) : bytes_(std::move(bytes)) {}
  IoResult<void> write_all(std::span<const std::uint8_t> b) override {
    bytes_->insert(bytes_->end(), b.begin(), b.end());
    return {};
  }

 private:
  std::shared_ptr<Bytes> bytes_;
};

}  // namespace net
