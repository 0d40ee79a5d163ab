/*
 * Wraps payloads in length-prefixed frames and reads them back. `encode` tries compression where
 * allowed and falls back to the plain form; `read` takes the length, the flag and the payload in
 * turn, checking the length against the caller's limit before allocating and the inflated size
 * after unpacking.
 */
#include "net/wire/frame.hpp"

#include <array>
#include <cstring>

#include <fmt/format.h>

#include "net/platform/deflate.hpp"

namespace net::frame {

namespace {

constexpr std::uint8_t plain = 0;
constexpr std::uint8_t deflated = 1;

void put_header(std::uint8_t* at, std::size_t length, std::uint8_t flag) {
  const auto l = static_cast<std::uint32_t>(length);
  at[0] = static_cast<std::uint8_t>(l >> 24);
  at[1] = static_cast<std::uint8_t>(l >> 16);
  at[2] = static_cast<std::uint8_t>(l >> 8);
  at[3] = static_cast<std::uint8_t>(l);
  at[4] = flag;
}

}  // namespace

Bytes encode(std::span<const std::uint8_t> payload, bool compress) {
  Bytes frame;
  if (compress && payload.size() >= compress_from) {
    frame.reserve(5 + payload.size() / 4);
    // Leaves room for the header, whose length is known only once the compressed bytes stand
    // behind it.
    frame.resize(5);
    // Only a strictly shorter form is worth the receiver's inflating.
    if (deflate::compress_raw(payload, 1, frame, payload.size() - 1)) {
      // The length counts the flag byte but not its own four bytes, hence the size less 4.
      put_header(frame.data(), frame.size() - 4, deflated);
      return frame;
    }
  }
  // Sets the exact plain size whatever the compression attempt left behind; header and payload are
  // then written over it.
  frame.resize(5 + payload.size());
  put_header(frame.data(), 1 + payload.size(), plain);
  // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!payload.empty()) std::memcpy(frame.data() + 5, payload.data(), payload.size());
  return frame;
}

IoError invalid(std::string text) { return {IoKind::InvalidData, std::move(text)}; }

IoResult<Bytes> read(Input& in, std::size_t limit) {
  std::array<std::uint8_t, 4> head;
  if (auto st = read_exact(in, head); !st) return std::unexpected(std::move(st.error()));
  const std::uint32_t length = std::uint32_t{head[0]} << 24 | std::uint32_t{head[1]} << 16 |
                               std::uint32_t{head[2]} << 8 | std::uint32_t{head[3]};
  // The flag byte is part of the length, so the smallest valid length is 1, an empty payload.
  if (length == 0) return std::unexpected(invalid("empty frame"));
  // Checked before anything is allocated: a peer's length alone never sizes memory.
  if (length > std::uint64_t{limit} + 1)
    return std::unexpected(invalid(fmt::format("frame of {} bytes is over the limit of {}", length, limit)));
  std::uint8_t flag = 0;
  if (auto st = read_exact(in, std::span(&flag, 1)); !st) return std::unexpected(std::move(st.error()));
  Bytes payload(length - 1);
  if (auto st = read_exact(in, payload); !st) return std::unexpected(std::move(st.error()));
  if (flag == plain) return payload;
  if (flag == deflated) {
    // Inflating may go one byte past the limit, so that a payload of exactly the limit passes and
    // a longer one shows itself: with a limit of 16384, 16385 bytes are refused below.
    auto out = deflate::inflate_raw(payload, limit + 1);
    if (!out) return std::unexpected(std::move(out.error()));
    if (out->size() > limit) return std::unexpected(invalid("compressed frame unpacks past the limit"));
    return std::move(*out);
  }
  return std::unexpected(invalid(fmt::format("unknown frame flag {}", flag)));
}

}  // namespace net::frame
