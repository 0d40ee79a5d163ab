// Bytes as a connection's stream, read frame by frame at each limit in use;
// every payload read must fit its limit, and every payload re-encoded must
// read back the same.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_target.hpp"
#include "net/platform/io.hpp"
#include "net/protocol/lobby.hpp"
#include "net/wire/frame.hpp"

namespace fuzz_frame {

TAVROSEL_FUZZ_TARGET(frame) {
  using namespace net;
  if (size == 0) return 0;
  // The first byte says how the stream hands its bytes over.
  const std::size_t chunk = 1 + data[0] % 17;
  const std::span<const std::uint8_t> stream(data + 1, size - 1);
  for (std::size_t limit : {frame::hello_limit, frame::reply_limit, frame::client_limit, frame::server_limit}) {
    MemoryInput in(stream, chunk);
    for (;;) {
      auto payload = frame::read(in, limit);
      if (!payload) break;
      if (payload->size() > limit) std::abort();
      (void)frame::decode<LobbyState>(*payload);
      if (payload->size() <= (1u << 16)) {
        const Bytes again = frame::encode(*payload, true);
        MemoryInput back(again);
        auto same = frame::read(back, limit);
        if (!same || *same != *payload || back.position() != again.size()) std::abort();
      }
    }
  }
  return 0;
}

}  // namespace fuzz_frame
