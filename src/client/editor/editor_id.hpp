#pragma once
// The identity of an editor: a number that no other editor of the process
// holds. A copy draws its own, so that two editors never pass for one
// another; the rack fixes an editor offers carry it (rack_fix.hpp).

#include <cstdint>

namespace client {

class EditorId {
 public:
  EditorId();
  EditorId(const EditorId&);
  EditorId& operator=(const EditorId&);
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_;
};

}  // namespace client
