#include "sim/core/checksum.hpp"

#include <bit>


namespace sim::checksum {

// Tags of the kinds the world state holds; 0x02 and 0x05 are this hasher's
// own for kinds it never meets there (signed integers, 32-bit floats).
void Hasher::bool_(bool v) {
  byte(0x01);
  byte(v ? 1 : 0);
}

void Hasher::unsigned_(std::uint64_t v) {
  byte(0x03);
  u64(v);
}

void Hasher::signed_(std::int64_t v) {
  byte(0x02);
  u64(static_cast<std::uint64_t>(v));
}

void Hasher::float_(double v) {
  byte(0x04);
  u64(std::bit_cast<std::uint64_t>(v));
}

void Hasher::float32(float v) {
  byte(0x05);
  const auto bits = std::bit_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void Hasher::string(std::string_view v) {
  byte(0x07);
  u64(v.size());
  for (char c : v) byte(static_cast<std::uint8_t>(c));
}

void Hasher::open(std::uint8_t tag, Seq kind) {
  byte(tag);
  if (open_ < frames_.size()) frames_[open_] = Frame{0, kind};
  else deeper_.push_back(Frame{0, kind});
  ++open_;
  if (kind != Seq::List) ++depth;
}

void Hasher::close(bool record_like) {
  const Frame f = top();
  if (open_ > frames_.size()) deeper_.pop_back();
  --open_;
  if (record_like) --depth;
  byte(0xff);
  u64(f.count);
}

void Hasher::open_record(std::string_view) { open(0x15, Seq::Record); }

bool Hasher::field(std::string_view key) {
  Frame& f = top();
  // Only the outermost record's fields can be skipped, never a variant's.
  if (f.kind == Seq::Record && depth == 1 && skip && key == *skip) return false;
  ++f.count;
  return true;
}

void Hasher::unit_variant(std::string_view, std::uint32_t index, std::string_view) {
  byte(0x0d);
  u64(index);
}

void Hasher::open_newtype_variant(std::string_view, std::uint32_t index) {
  byte(0x0f);
  u64(index);
}

void Hasher::open_struct_variant(std::string_view, std::uint32_t index) {
  open(0x16, Seq::Variant);
  u64(index);
}

// Tagged inside the object: hashed as the record it is written as, its first
// field the variant's name.
void Hasher::open_tagged(std::string_view tag_key, std::string_view variant, std::string_view) {
  open(0x15, Seq::Record);
  if (field(tag_key)) string(variant);
}

}  // namespace sim::checksum
