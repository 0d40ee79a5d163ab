#pragma once
// Thread names. The system keeps the first 15 bytes of a thread's name,
// which `top` and the debugger show; the whole name stays with the thread
// for logs and crash reports. Both the network library's named threads and
// the benchmark's workers name themselves here, so that whatever reads a
// thread's name (the crash hook) finds it the same way for either.

#include <string>
#include <string_view>

namespace sim::thread_name {

// Names the calling thread: the system's 15 bytes and the whole name.
void set(std::string name);

// The calling thread's whole name; empty for a thread never named.
const std::string& current();

// The name the system keeps: the first 15 bytes, cut back to whole UTF-8
// characters.
std::string system_name(std::string_view name);

}  // namespace sim::thread_name
