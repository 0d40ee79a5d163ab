/*
 * Draws each id by incrementing one process-wide counter.
 */
#include "client/editor/editor_id.hpp"

#include <atomic>

namespace client {

namespace {

std::uint64_t next_editor_id() {
  static std::atomic<std::uint64_t> counter{0};
  // Atomic, so concurrent callers get different numbers; the first is 1.
  return ++counter;
}

}  // namespace

EditorId::EditorId() : value_(next_editor_id()) {}
EditorId::EditorId(const EditorId&) : value_(next_editor_id()) {}
EditorId& EditorId::operator=(const EditorId&) {
  // Even self-assignment renumbers, so ids taken earlier stop matching.
  value_ = next_editor_id();
  return *this;
}

}  // namespace client
