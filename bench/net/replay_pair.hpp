// A recording opened once for the replay benchmarks, with and without its
// checks: the verification a replay and a bug report run, and the bare steps
// and operations it is measured against.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

#include "net/replay/replay.hpp"

struct ReplayPair {
  std::shared_ptr<const net::replay::Replay> full, bare;
};

inline ReplayPair open_replay_pair(const std::filesystem::path& file) {
  using net::replay::Record;
  auto r = net::replay::Replay::open(file);
  if (!r || r->problem) std::abort();
  ReplayPair pair;
  pair.full = std::make_shared<const net::replay::Replay>(std::move(*r));
  net::replay::Replay bare = *pair.full;
  std::erase_if(bare.records, [](const Record& x) { return x.get<Record::Check>() != nullptr; });
  pair.bare = std::make_shared<const net::replay::Replay>(std::move(bare));
  return pair;
}
