// Bytes as a recording file (recordings come with bug reports): read raw, as
// the gzip stream itself, and gzipped, as the text inside it. Reading gives
// a recording or a sentence, and a recording writes back to one that reads
// the same.
#include <cstdint>
#include <span>

#include "fuzz/fuzz_target.hpp"
#include "net/platform/deflate.hpp"
#include "net/replay/replay.hpp"
#include "sim/core/json.hpp"

namespace fuzz_recording {

namespace {

void round_trip(const net::replay::Replay& r) {
  net::MemoryOutput out;
  if (!r.write(out)) __builtin_trap();
  net::MemoryInput in(out.bytes());
  auto again = net::replay::Replay::read(in);
  if (!again || again->records.size() != r.records.size() || !(again->header == r.header)) __builtin_trap();
}

}  // namespace

TAVROSEL_FUZZ_TARGET(recording) {
  using namespace net;
  {
    MemoryInput in(std::span(data, size));
    if (auto r = replay::Replay::read(in)) round_trip(*r);
  }
  MemoryOutput gz;
  {
    deflate::GzipWriter w(gz, 1);
    if (!w.write(std::span(data, size)) || !w.finish()) __builtin_trap();
  }
  MemoryInput in(gz.bytes());
  if (auto r = replay::Replay::read(in)) round_trip(*r);
  return 0;
}

}  // namespace fuzz_recording
