// Bytes as a server frame's payload, as a game reads it: what reads must
// write the same text again once read back.
#include <cstdint>
#include <span>

#include "fuzz/fuzz_target.hpp"
#include "net/protocol/server_msg.hpp"
#include "net/wire/frame.hpp"

namespace fuzz_server_msg {

TAVROSEL_FUZZ_TARGET(server_msg) {
  using namespace net;
  auto msg = frame::decode<ServerMsg>(std::span(data, size));
  if (!msg) return 0;
  const std::string text = sim::json::to_string(*msg);
  auto again = frame::decode<ServerMsg>(bytes_of(text));
  if (!again || sim::json::to_string(*again) != text) __builtin_trap();
  return 0;
}

}  // namespace fuzz_server_msg
