// Bytes as the first payload each side receives: the server's reading of a
// hello and the game's reading of the reply. What reads must write and read
// back the same.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_target.hpp"
#include "net/wire/hello.hpp"

namespace fuzz_hello {

TAVROSEL_FUZZ_TARGET(hello) {
  using namespace net;
  const std::span<const std::uint8_t> payload(data, size);

  auto h = hello::parse_hello(payload);
  if (h) {
    const Bytes f = hello::hello_frame(*h);
    auto again = hello::parse_hello(std::span(f).subspan(5));
    if (!again || *again != *h) std::abort();
  } else {
    (void)h.error().answer();
  }

  auto w = hello::parse_reply(payload);
  if (w) {
    const Bytes f = hello::reply_frame(*w);
    auto again = hello::parse_reply(std::span(f).subspan(5));
    if (!again || *again != *w) std::abort();
  } else {
    // A refusal is shown to the player: it must be well-formed text.
    if (hello::utf8_lossy(w.error()) != w.error()) std::abort();
  }
  return 0;
}

}  // namespace fuzz_hello
