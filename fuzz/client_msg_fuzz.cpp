// Bytes as a client frame's payload, as the match server reads it: what
// reads must write and read back the same.
#include <cstdint>
#include <span>

#include "net/protocol/client_msg.hpp"
#include "net/wire/frame.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace net;
  auto msg = frame::decode<ClientMsg>(std::span(data, size));
  if (!msg) return 0;
  const Bytes f = frame::encode_msg(*msg, false);
  auto again = frame::decode<ClientMsg>(std::span(f).subspan(5));
  if (!again || *again != *msg) __builtin_trap();
  return 0;
}
