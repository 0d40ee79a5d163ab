// Reads arbitrary bytes as the settings file: a settings record that reads
// must write a text that reads back to the same record (all but the older
// files' `keep`, which is never written), and that text must write again
// unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "client/settings/remembered.hpp"
#include "fuzz/fuzz_target.hpp"
#include "sim/core/json.hpp"

namespace fuzz_remembered {

TAVROSEL_FUZZ_TARGET(remembered) {
  // Settings files are small; a long input only costs time.
  if (size > 1 << 16) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = sim::json::from_str<client::remembered::Remembered>(text);
  if (!read) {
    if (read.error().empty()) __builtin_trap();
    return 0;
  }
  read->replays.keep = client::remembered::ReplaySettings{}.keep;
  const std::string written = read->text();
  auto back = sim::json::from_str<client::remembered::Remembered>(written);
  if (!back || !(*back == *read)) __builtin_trap();
  if (back->text() != written) __builtin_trap();
  return 0;
}

}  // namespace fuzz_remembered
