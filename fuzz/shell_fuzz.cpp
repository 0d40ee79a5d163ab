// Feeds arbitrary bytes to the shell readers, as a peer's world state would
// reach them (a value tree) and as text; a refusal must be a sentence, and an
// accepted shell must survive the check, the checksum walk, the text form and
// a write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"
#include "sim/shell/shell.hpp"

namespace fuzz_shell {

namespace {

void exercise(const sim::Shell& s) {
  (void)s.check();
  (void)sim::json::to_text(s);
  const std::uint64_t hash = sim::checksum::hash_of(s);
  // JSON cannot carry a non-finite number, so a shell read from it equals itself.
  auto back = sim::json::from_value<sim::Shell>(sim::json::to_value(s));
  if (!back || !(*back == s) || sim::checksum::hash_of(*back) != hash) __builtin_trap();
  auto again = sim::json::from_str<sim::Shell>(sim::json::to_string(s));
  if (!again || !(*again == s)) __builtin_trap();
}

}  // namespace

TAVROSEL_FUZZ_TARGET(shell) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto v = sim::json::from_str<sim::json::Value>(text)) {
    if (auto s = sim::json::from_value<sim::Shell>(*v)) exercise(*s);
    else if (s.error().empty()) __builtin_trap();
    if (auto slots = sim::json::from_value<sim::ShellSlots>(*v)) {
      for (const auto& s : *slots)
        if (s) exercise(*s);
    }
    (void)sim::json::from_value<sim::Fuse>(*v);
  }
  if (auto s = sim::json::from_str<sim::Shell>(text)) exercise(*s);
  else if (s.error().empty()) __builtin_trap();
  return 0;
}

}  // namespace fuzz_shell
