// Bytes as the text of a recording, replayed for at most 120 ticks: a
// mutated recording may diverge, but never harms the replayer.
#include <cstdint>
#include <memory>
#include <span>

#include "fuzz/fuzz_target.hpp"
#include "net/platform/deflate.hpp"
#include "net/replay/replay.hpp"

namespace fuzz_replayer {

TAVROSEL_FUZZ_TARGET(replayer) {
  using namespace net;
  MemoryOutput gz;
  {
    deflate::GzipWriter w(gz, 1);
    if (!w.write(std::span(data, size)) || !w.finish()) __builtin_trap();
  }
  MemoryInput in(gz.bytes());
  auto r = replay::Replay::read(in);
  if (!r) return 0;
  std::size_t designs = 0;
  for (const auto& rec : r->records) designs += rec.get<replay::Record::Design>() ? 1 : 0;
  if (designs > 4 || r->records.size() > 2000) return 0;
  auto p = replay::Replayer::start(std::make_shared<const replay::Replay>(std::move(*r)));
  if (!p) {
    (void)p.error().display();
    return 0;
  }
  for (int i = 0; i < 120 && p->step(); ++i) {
  }
  if (p->divergence) (void)p->divergence->display();
  return 0;
}

}  // namespace fuzz_replayer
