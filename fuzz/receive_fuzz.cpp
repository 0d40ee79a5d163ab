// Bytes as everything a sender writes on one connection (header and packed
// block) into the receiver's `receive`, on a store in a temporary folder:
// whatever the bytes, nothing lands outside the store, an outcome is given,
// and a refused report leaves nothing behind.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "fuzz/fuzz_target.hpp"
#include "net/report/receiver.hpp"

namespace fuzz_receive {

namespace {

namespace fs = std::filesystem;
namespace ru = net::report_upload;

// The folder the stores are made in, in memory where the system has a
// folder there: every input makes, fills and removes a store, and on a
// disk that other programs keep busy each of those steps can wait on it.
const fs::path& root() {
  static const fs::path path = [] {
    for (const fs::path& base : {fs::path("/dev/shm"), fs::temp_directory_path()}) {
      std::string pattern = (base / "tavrosel-receive-fuzz-XXXXXX").string();
      if (::mkdtemp(pattern.data())) return fs::path(pattern);
    }
    std::abort();
  }();
  return path;
}

void remove_root() {
  std::error_code ignored;
  fs::remove_all(root(), ignored);
}

// Made before the first input and removed when the program ends (the
// handler runs before the folder's name is destroyed, being registered
// after it was made).
int made_once(int*, char***) {
  (void)root();
  std::atexit(remove_root);
  return 0;
}

}  // namespace

TAVROSEL_FUZZ_TARGET_INIT(receive, made_once) {
  const fs::path store = root() / "store";
  ru::Shared shared;
  shared.config.dir = store;
  // Bounded work per input: a report of at most 1 MiB.
  shared.config.max_report_bytes = 1 << 20;
  shared.config.per_hour = 1000000;
  auto state = ru::open_dir(store);
  if (!state) std::abort();
  if (auto s = shared.state.lock()) **s = std::move(*state);

  ru::MemoryConnection conn(std::span(data, size));
  const ru::Outcome out = ru::receive(shared, conn, ru::Peer{"127.0.0.1", "127.0.0.1"},
                                      ru::Clock::now() + std::chrono::hours(1));
  std::size_t entries = 0;
  for (const auto& e : fs::directory_iterator(root())) {
    (void)e;
    ++entries;
  }
  if (entries != 1) std::abort();  // only the store
  std::size_t reports = 0;
  for (const auto& e : fs::directory_iterator(store)) {
    if (e.path().filename().string().starts_with(".incoming-")) std::abort();
    ++reports;
  }
  const bool stored = std::holds_alternative<ru::Outcome::Served>(out.value) &&
                      std::get<ru::Outcome::Served>(out.value).status == ru::accepted;
  if (reports != (stored ? 1u : 0u)) std::abort();
  if (auto s = shared.state.lock(); !s || (*s)->reserved != 0) std::abort();
  fs::remove_all(store);
  return 0;
}

}  // namespace fuzz_receive
