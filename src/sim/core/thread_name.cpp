#include "sim/core/thread_name.hpp"

#include <pthread.h>

#include <algorithm>
#include <utility>

namespace sim::thread_name {

namespace {
thread_local std::string whole;
}  // namespace

void set(std::string name) {
  ::pthread_setname_np(::pthread_self(), system_name(name).c_str());
  whole = std::move(name);
}

const std::string& current() { return whole; }

std::string system_name(std::string_view name) {
  std::size_t n = std::min<std::size_t>(name.size(), 15);
  // Back up over continuation bytes so that no character is cut in half.
  if (n < name.size())
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  return std::string(name.substr(0, n));
}

}  // namespace sim::thread_name
