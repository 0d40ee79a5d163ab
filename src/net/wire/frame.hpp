#pragma once
// Frames: how every message travels on a connection's byte stream. A frame
// is a 32-bit big-endian length L (the flag byte and the payload), a flag
// (0 plain, 1 raw deflate) and the payload; frames follow each other with
// nothing between them. The reading side names the largest payload it takes,
// and nothing a peer declares is allocated before it is checked against it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "net/platform/io.hpp"
#include "sim/core/json.hpp"

namespace net::frame {

// The largest payloads each side reads, in bytes.
inline constexpr std::size_t hello_limit = 16384;          // the hello, read by the server
inline constexpr std::size_t reply_limit = 65536;          // the reply to it, read by the game
inline constexpr std::size_t client_limit = 786432;        // a client message
inline constexpr std::size_t server_limit = 67108864;      // a server message

// Payloads shorter than this are never compressed.
inline constexpr std::size_t compress_from = 1024;

// The whole frame of a payload: compressed at deflate level 1 when allowed,
// at least `compress_from` bytes long and smaller so; plain otherwise.
Bytes encode(std::span<const std::uint8_t> payload, bool compress);

// The frame of a message's compact JSON text. The text is written in the
// writer's buffer kept by each thread: growing a fresh one from a few bytes
// to a tick's size costs as much as the writing.
template <class Msg>
Bytes encode_msg(const Msg& msg, bool compress) {
  return encode(bytes_of(sim::json::to_string(msg)), compress);
}

// Reads exactly one frame and gives its payload, inflated when compressed.
// A stream that fails or ends gives its own error; every refusal of the
// frame itself is `InvalidData`. After any failure the stream no longer
// stands at a frame boundary.
IoResult<Bytes> read(Input& in, std::size_t limit);

// An `InvalidData` error carrying the sentence.
IoError invalid(std::string text);

// The message of one payload, or "unreadable message: {}" with the JSON
// reader's sentence (its nesting limit included); only whitespace may follow it.
template <class Msg>
sim::Result<Msg> decode(std::span<const std::uint8_t> payload) {
  auto msg = sim::json::from_str<Msg>(text_of(payload));
  if (!msg) return std::unexpected("unreadable message: " + msg.error());
  return msg;
}

}  // namespace net::frame
