#pragma once
// Shot previews: a report keeps the outcome of each resistance shot but no
// picture of it, so a picture is made by shooting the shot again on a test
// stand prepared as the run prepared it (the benchmark is deterministic).
// `Previews` remembers the design of the two most recent runs, replays
// requested shots on its own "benchmark previews" thread (or at once on the
// calling thread in synchronous mode, which prepared scenes use) and keeps
// the finished pictures in a cache of 48. Only the UI thread touches it.
//
// A previews thread that died (a failure while replaying) is noticed when
// its channels disconnect and is started again on the next request, so a
// pending picture does not stay "coming" for ever.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "net/platform/channel.hpp"
#include "net/platform/thread.hpp"
#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/resist.hpp"

namespace sim {
struct Blueprint;
}  // namespace sim
namespace sim::benchmark {
struct Prepared;
struct Replayed;
}  // namespace sim::benchmark
namespace client::hit_preview {
struct Picture;
}  // namespace client::hit_preview

namespace client::bench {

// One resistance shot of one run.
struct ShotKey {
  std::uint64_t run = 0;
  std::uint64_t bearing = 0;  // into the stand's bearings
  std::uint64_t range = 0;    // 0 or 1
  std::uint64_t round = 0;    // into the panel rounds
  std::uint32_t k = 0;        // try number within the cell
  bool operator==(const ShotKey&) const = default;
};

struct ShotKeyHash {
  std::size_t operator()(const ShotKey& k) const;
};

// The picture of one shot: its try (none when the replay gave nothing) and
// its hit picture (none without a hit report), the crew it hurt marked as
// the picture's casualties.
struct ShotView {
  ShotKey key;
  std::optional<sim::benchmark::Try> shot;
  std::shared_ptr<const hit_preview::Picture> picture;
};

// The design a run measured, with its level and seed.
struct PreviewSource {
  std::shared_ptr<const sim::Blueprint> design;
  std::uint64_t run = 0;
  sim::benchmark::Level level = sim::benchmark::Level::Quick;
  std::uint64_t seed = 1;
};

struct PreviewRequest {
  std::shared_ptr<const sim::Blueprint> design;
  ShotKey key;
  std::uint64_t seed = 1;
  sim::benchmark::Level level = sim::benchmark::Level::Quick;
};

// A replayed shot as the thread hands it back (null: no such shot).
using PreviewResult = std::pair<ShotKey, std::shared_ptr<const sim::benchmark::Replayed>>;

// The prepared stands a replayer keeps: the two most recent runs'.
struct StandCache {
  std::vector<std::pair<std::uint64_t, std::shared_ptr<const sim::benchmark::Prepared>>> stands;
};

class Previews {
 public:
  Previews();
  Previews(const Previews&) = delete;
  Previews& operator=(const Previews&) = delete;
  // Closes the request channel, then waits for the thread.
  ~Previews();

  std::optional<ShotKey> asked;  // sent to the thread and not yet answered
  std::vector<ShotKey> order;    // the cache's keys, least recently kept first
  std::vector<PreviewSource> sources;  // at most 2, oldest first
  std::unordered_map<ShotKey, std::shared_ptr<const ShotView>, ShotKeyHash> cache;  // at most 48
  std::shared_ptr<const ShotView> last;  // the view last handed out
  bool synchronous = false;

  // The report window's pinned shot.
  std::optional<ShotKey> pinned;
  std::optional<double> pinned_started;  // input time its play started
  std::vector<ShotKey> pinned_list;      // shots to step through, such as a weak spot's
  std::string pinned_title;

  // Remembers the design of a run (nothing when the run has a source).
  void note_source(std::uint64_t run, const sim::Blueprint& design, sim::benchmark::Level level, std::uint64_t seed);
  // The view of the key, or the view last handed out with `coming` set
  // while the asked picture is being made.
  std::pair<std::shared_ptr<const ShotView>, bool> want(const ShotKey& key);
  // Puts the view in the cache, the key last in `order`.
  void keep(const ShotKey& key, std::shared_ptr<const ShotView> view);
  // Takes every finished replay without waiting and keeps its view; a
  // thread that has died is let go, to be started again when needed.
  void drain();
  // Whether the previews thread runs.
  bool running() const { return worker_.has_value(); }

 private:
  void stop_thread();
  bool start_thread();

  std::optional<net::Sender<PreviewRequest>> requests_;
  std::optional<net::Receiver<PreviewResult>> results_;
  std::optional<net::NamedThread> worker_;
};

// The view of a replayed shot (none: a view without try or picture).
ShotView view_of(const ShotKey& key, const sim::benchmark::Replayed* replayed);

// Replays the request's shot on the stand of its run, preparing (and
// keeping) the stand when the cache lacks it; none for a shot past the
// stand's limits.
std::shared_ptr<const sim::benchmark::Replayed> replay(StandCache& stands, const PreviewRequest& request);

}  // namespace client::bench
