#pragma once
// The world checksum: a 64-bit FNV-1a hash that a record's description is
// walked into, as a second back end of the writing interface. It sees exactly
// what the JSON writer writes, in the same order and with the same omissions;
// keys are never hashed, each value is preceded by a tag naming its kind.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "sim/core/describe.hpp"

namespace sim::checksum {

class Hasher final : public json::Writer {
 public:
  static constexpr std::uint64_t offset_basis = 0xcbf29ce484222325ULL;
  static constexpr std::uint64_t prime = 0x100000001b3ULL;
  static constexpr std::uint64_t prime_to_7 = prime * prime * prime * prime * prime * prime * prime;

  explicit Hasher(std::optional<std::string_view> skip_field = std::nullopt) : skip(skip_field) {}

  // The key of one field of the outermost record to leave out ("units").
  std::optional<std::string_view> skip;
  std::uint64_t state = offset_basis;
  std::uint32_t depth = 0;  // records and variants with named fields now open

  void byte(std::uint8_t b) { state = (state ^ b) * prime; }
  // Eight bytes, lowest first. A zero byte leaves only the multiplication,
  // so the seven zero bytes above a value below 256 (most counts, lengths,
  // indices and small integers) are one multiplication by prime^7: the
  // same sum, without seven steps of the chain every byte waits on.
  void u64(std::uint64_t v) {
    if (v < 256) {
      state = ((state ^ v) * prime) * prime_to_7;
      return;
    }
    for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }

  void bool_(bool v) override;
  void unsigned_(std::uint64_t v) override;
  void signed_(std::int64_t v) override;
  void float_(double v) override;
  void float32(float v) override;
  void string(std::string_view v) override;
  void none() override { byte(0x09); }
  void some() override { byte(0x0a); }
  void open_record(std::string_view type_name) override;
  bool field(std::string_view key) override;
  void close_record() override { close(true); }
  void open_list() override { open(0x10, Seq::List); }
  void element() override { ++top().count; }
  void close_list() override { close(false); }
  void open_tuple() override { open(0x11, Seq::List); }
  void close_tuple() override { close(false); }
  void open_newtype(std::string_view) override { byte(0x0e); }
  void close_newtype() override {}
  void unit_variant(std::string_view name, std::uint32_t index, std::string_view shown) override;
  void open_newtype_variant(std::string_view name, std::uint32_t index) override;
  void close_newtype_variant() override {}
  void open_struct_variant(std::string_view name, std::uint32_t index) override;
  void close_struct_variant() override { close(true); }
  void open_tagged(std::string_view tag_key, std::string_view variant, std::string_view shown) override;
  void close_tagged() override { close(true); }

 private:
  enum class Seq : std::uint8_t { Record, Variant, List };
  struct Frame {
    std::uint64_t count = 0;
    Seq kind = Seq::List;
  };

  void open(std::uint8_t tag, Seq kind);
  void close(bool record_like);
  Frame& top() { return open_ <= frames_.size() ? frames_[open_ - 1] : deeper_[open_ - 1 - frames_.size()]; }

  // Deep enough for any state a reader takes, without allocating; a value
  // built deeper still (cluster shells nest) goes on in `deeper_` rather
  // than failing, since a checksum has no failure.
  std::array<Frame, 256> frames_{};
  std::vector<Frame> deeper_;
  std::size_t open_ = 0;
};

// The hash of one value from a fresh start.
template <class T>
std::uint64_t hash_of(const T& v, std::optional<std::string_view> skip = std::nullopt) {
  Hasher h(skip);
  json::write_value(h, v);
  return h.state;
}

}  // namespace sim::checksum
