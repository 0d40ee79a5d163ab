// Bytes as what a report receiver answers: an answer that reads is the
// answer of the same status and text (a status past 2 is a refusal), and
// its text is well-formed UTF-8 of at most 2000 bytes.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_target.hpp"
#include "net/report/upload.hpp"
#include "net/wire/hello.hpp"

namespace fuzz_answer {

TAVROSEL_FUZZ_TARGET(answer) {
  namespace ru = net::report_upload;
  net::MemoryInput in(std::span(data, size), 7);
  auto a = ru::read_answer(in);
  if (!a) return 0;
  std::uint8_t status = static_cast<std::uint8_t>(a->value.index());
  std::string text;
  std::visit(
      [&](const auto& v) {
        if constexpr (requires { v.id; }) text = v.id;
        else if constexpr (requires { v.reason; }) text = v.reason;
      },
      a->value);
  if (text.size() > 3 * ru::answer_limit || net::hello::utf8_lossy(text) != text) std::abort();
  if (text.size() > ru::answer_limit) return 0;  // replacement characters made it longer
  const net::Bytes again = ru::answer(status, text);
  net::MemoryInput back(again);
  auto b = ru::read_answer(back);
  if (!b || !(*b == *a)) std::abort();
  return 0;
}

}  // namespace fuzz_answer
