// Bytes as a sent path: every component of a safe path is a plain name
// (letters, digits, "-", "." and "_"; never empty, "." or "..", nor
// beginning with "."), at most 101 characters, at most four of them.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "net/report/receiver.hpp"
#include "net/wire/hello.hpp"

namespace fuzz_safe_path {

TAVROSEL_FUZZ_TARGET(safe_path) {
  const std::string sent = net::hello::utf8_lossy(std::string_view(reinterpret_cast<const char*>(data), size));
  auto components = net::report_upload::safe_path(sent);
  if (!components) return 0;
  if (components->empty() || components->size() > 4) std::abort();
  for (const std::string& c : *components) {
    if (c.empty() || c.size() > 101 || c.front() == '.' || c.back() == '.') std::abort();
    for (const char ch : c) {
      const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                         ch == '-' || ch == '.' || ch == '_';
      if (!plain) std::abort();
    }
  }
  return 0;
}

}  // namespace fuzz_safe_path
