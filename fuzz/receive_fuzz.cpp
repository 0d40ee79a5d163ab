// Bytes as everything a sender writes on one connection (header and packed
// block) into the receiver's `receive`, on a store in a temporary folder:
// whatever the bytes, nothing lands outside the store, an outcome is given,
// and a refused report leaves nothing behind.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_target.hpp"
#include "net/report/receiver.hpp"

namespace fuzz_receive {

namespace {

namespace fs = std::filesystem;
namespace ru = net::report_upload;

const fs::path& root() {
  static const fs::path path = [] {
    std::string pattern = (fs::temp_directory_path() / "tavrosel-receive-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  return path;
}

}  // namespace

TAVROSEL_FUZZ_TARGET(receive) {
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
