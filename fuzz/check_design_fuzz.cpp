// Bytes as a design a peer submits: the admission check must answer with an
// accepted design or a sentence, never end the host, and what it accepts it
// accepts again from the text it keeps.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "net/admission/admission.hpp"

namespace fuzz_check_design {

TAVROSEL_FUZZ_TARGET(check_design) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto accepted = net::check_design(text);
  if (!accepted) {
    if (accepted.error().empty()) __builtin_trap();
    return 0;
  }
  (void)net::budget_refusal(accepted->price.items, 20000);
  (void)net::stores_refusal(*accepted);
  auto again = net::check_design(accepted->json);
  if (!again || again->json != accepted->json) __builtin_trap();
  return 0;
}

}  // namespace fuzz_check_design
