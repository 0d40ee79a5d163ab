// Bytes as a stored report's received.json: what reads writes and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "net/report/receiver.hpp"
#include "sim/core/json.hpp"

namespace fuzz_received {

TAVROSEL_FUZZ_TARGET(received) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = sim::json::from_str<net::Received>(text);
  if (!r) return 0;
  auto again = sim::json::from_str<net::Received>(sim::json::to_string_pretty(*r, "  "));
  if (!again || !(*again == *r)) std::abort();
  return 0;
}

}  // namespace fuzz_received
