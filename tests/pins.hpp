#pragma once
// The pinned-hash programs' common end: the hashes a run computed against
// the ones pinned in its source, or, with --print, the table to paste.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pins {

struct NamedHash {
  std::string name;
  std::uint64_t hash = 0;
};

struct Pin {
  std::string_view name;
  std::uint64_t hash = 0;
};

inline std::vector<NamedHash>& results() {
  static std::vector<NamedHash> r;
  return r;
}

inline void record(std::string name, std::uint64_t hash) { results().push_back({std::move(name), hash}); }

inline void print() {
  for (const NamedHash& r : results())
    std::printf("    {\"%s\", 0x%016llxULL},\n", r.name.c_str(), static_cast<unsigned long long>(r.hash));
}

// The number of disagreements, each printed under `program`'s name: a result
// that is not pinned, a pin that differs, and a count that differs.
inline int disagreements(const char* program, std::span<const Pin> pinned) {
  int failures = 0;
  if (pinned.size() != results().size()) {
    std::printf("%s: %zu results, %zu pinned\n", program, results().size(), pinned.size());
    failures++;
  }
  for (const NamedHash& r : results()) {
    const Pin* p = nullptr;
    for (const Pin& q : pinned)
      if (q.name == r.name) p = &q;
    if (p == nullptr) {
      std::printf("%s: %s is not pinned (0x%016llx)\n", program, r.name.c_str(),
                  static_cast<unsigned long long>(r.hash));
      failures++;
    } else if (p->hash != r.hash) {
      std::printf("%s: %s is 0x%016llx, pinned 0x%016llx\n", program, r.name.c_str(),
                  static_cast<unsigned long long>(r.hash), static_cast<unsigned long long>(p->hash));
      failures++;
    }
  }
  return failures;
}

}  // namespace pins
