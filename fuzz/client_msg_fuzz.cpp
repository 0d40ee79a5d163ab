// Bytes as a client frame's payload, as the match server reads it: what
// reads must write and read back the same.
#include <cstdint>
#include <span>

#include "fuzz/fuzz_target.hpp"
#include "net/protocol/client_msg.hpp"
#include "net/wire/frame.hpp"

namespace fuzz_client_msg {

TAVROSEL_FUZZ_TARGET(client_msg) {
  using namespace net;
  auto msg = frame::decode<ClientMsg>(std::span(data, size));
  if (!msg) return 0;
  const Bytes f = frame::encode_msg(*msg, false);
  auto again = frame::decode<ClientMsg>(std::span(f).subspan(5));
  if (!again || *again != *msg) __builtin_trap();
  return 0;
}

}  // namespace fuzz_client_msg
