#pragma once
// A recording read for its summary alone: every line is parsed, so that a
// bad line anywhere refuses the file with the same words as a full reading,
// but no record is kept except the last. What a list of recordings shows
// (the header, the final record, the greatest tick) costs the memory of two
// records, however long the match, and the same caps on a line's length and
// on the unpacked text hold as for `Replay::read`.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "net/platform/io.hpp"
#include "net/replay/records.hpp"
#include "sim/core/result.hpp"

namespace net::replay {

struct Skim {
  Header header;
  std::optional<Record> last;   // the final record after the header, in file order
  std::uint64_t last_tick = 0;  // the greatest tick of any record after the header; 0 without one
  std::size_t records = 0;      // records after the header
  std::optional<std::string> problem;  // why the recording is incomplete, as `Replay::problem`

  static sim::Result<Skim> open(const std::filesystem::path& path);
  static sim::Result<Skim> read(Input& gzipped);
};

}  // namespace net::replay
