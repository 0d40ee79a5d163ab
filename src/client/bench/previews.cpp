/*
 * Replays single shots of a benchmark run and turns them into views that can be drawn, normally on
 * a worker thread. A run is first registered with note_source; want then answers from the cache or
 * sends a request, and drain has to be called later to collect the answers, build their views and
 * store them. The worker keeps its own prepared stands and shares only the two channels with the
 * owner. In synchronous mode want does the whole path itself before returning.
 */
#include "client/bench/previews.hpp"

#include <algorithm>

#include "client/range/hit_preview.hpp"
#include "sim/benchmark/prepare.hpp"
#include "sim/benchmark/resist_tests.hpp"
#include "sim/design/design.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/world/world.hpp"

namespace client::bench {

namespace sb = sim::benchmark;

namespace {

constexpr std::size_t cache_limit = 48;
// When a third run is noted, the oldest source goes, and shots of that run can then be shown only
// if they are still cached.
constexpr std::size_t source_limit = 2;
constexpr std::size_t stand_limit = 2;

// The previews thread: the newest request of those waiting is replayed and
// answered; older ones are dropped unanswered.
void serve(net::Receiver<PreviewRequest> requests, net::Sender<PreviewResult> results) {
  // The stands live as long as the thread and are used by it alone, so they need no lock.
  StandCache stands;
  while (std::optional<PreviewRequest> request = requests.recv()) {
    // Empties the queue without waiting. If A, B and C are queued, only C is replayed.
    for (;;) {
      auto newer = requests.try_recv();
      if (auto* r = std::get_if<PreviewRequest>(&newer)) request = std::move(*r);
      else break;
    }
    // A null replay is sent too, so that the owner can stop waiting for that key.
    std::shared_ptr<const sb::Replayed> replayed = replay(stands, *request);
    if (!results.send({request->key, std::move(replayed)})) return;
  }
}

}  // namespace

std::size_t ShotKeyHash::operator()(const ShotKey& k) const {
  std::size_t h = 0xcbf29ce484222325ull;
  for (const std::uint64_t v : {k.run, k.bearing, k.range, k.round, static_cast<std::uint64_t>(k.k)})
    h = (h ^ std::hash<std::uint64_t>{}(v)) * 0x100000001b3ull;
  return h;
}

Previews::Previews() = default;

Previews::~Previews() { stop_thread(); }

// The request end has to close before the join: the worker waits in recv, and joining it first
// would never finish. A replay already under way is completed first. Clearing asked lets the same
// shot be requested again.
void Previews::stop_thread() {
  requests_.reset();  // the thread's wait ends
  worker_.reset();    // joined; a panic inside it was its own
  results_.reset();
  asked.reset();
}

bool Previews::start_thread() {
  auto [request_tx, request_rx] = net::channel<PreviewRequest>();
  auto [result_tx, result_rx] = net::channel<PreviewResult>();
  try {
    // The thread's body is copied into a std::function: its ends go in a box.
    auto ends = std::make_shared<std::pair<net::Receiver<PreviewRequest>, net::Sender<PreviewResult>>>(
        std::move(request_rx), std::move(result_tx));
    // The ends are moved into serve's parameters, so both channels close on the worker's side when
    // serve returns, whoever still holds the box.
    worker_ = net::spawn("benchmark previews", [ends] { serve(std::move(ends->first), std::move(ends->second)); });
  } catch (const std::exception&) {
    return false;  // tried again at the next request
  }
  requests_ = std::move(request_tx);
  results_ = std::move(result_rx);
  return true;
}

// The first source noted for a run stays. The design is copied, so later edits to the caller's one
// do not alter the replays.
void Previews::note_source(std::uint64_t run, const sim::Blueprint& design, sb::Level level, std::uint64_t seed) {
  for (const PreviewSource& s : sources)
    if (s.run == run) return;
  sources.push_back({std::make_shared<const sim::Blueprint>(design), run, level, seed});
  if (sources.size() > source_limit) sources.erase(sources.begin());
}

// Returns the view to show and whether a newer one is awaited. While waiting, the last view shown
// is handed back, which may be null or belong to another shot.
std::pair<std::shared_ptr<const ShotView>, bool> Previews::want(const ShotKey& key) {
  if (const auto hit = cache.find(key); hit != cache.end()) {
    last = hit->second;
    return {last, false};
  }
  const auto source = std::ranges::find_if(sources, [&](const PreviewSource& s) { return s.run == key.run; });
  if (source == sources.end()) return {nullptr, false};
  const PreviewRequest request{source->design, key, source->seed, source->level};
  if (synchronous) {
    StandCache stands;
    const std::shared_ptr<const sb::Replayed> replayed = replay(stands, request);
    auto view = std::make_shared<const ShotView>(view_of(key, replayed.get()));
    keep(key, view);
    last = view;
    return {view, false};
  }
  if (asked == key) return {last, true};
  // A failed start still reports waiting, so the caller keeps asking and the start is tried again.
  if (!requests_ && !start_thread()) return {last, true};
  if (!requests_->send(request)) {
    // The thread is gone: let it go and start again on the next call.
    stop_thread();
    return {last, true};
  }
  // Set only after the send succeeded; otherwise the test above would hold back the retry.
  asked = key;
  return {last, true};
}

// Storing a key again moves it to the young end, but a cache hit in want does not. The 49th
// distinct key pushes out the one stored longest ago.
void Previews::keep(const ShotKey& key, std::shared_ptr<const ShotView> view) {
  cache[key] = std::move(view);
  std::erase(order, key);
  order.push_back(key);
  while (order.size() > cache_limit) {
    cache.erase(order.front());
    order.erase(order.begin());
  }
}

void Previews::drain() {
  if (!results_) return;
  for (;;) {
    auto got = results_->try_recv();
    if (auto* result = std::get_if<PreviewResult>(&got)) {
      // An answer to an earlier request can arrive after a newer one was asked. It is cached all
      // the same, but the wait for the newer key goes on.
      if (asked == result->first) asked.reset();
      keep(result->first, std::make_shared<const ShotView>(view_of(result->first, result->second.get())));
      continue;
    }
    // Every sender gone: the thread ended (it ends only by a failure while
    // its requests are open), taking the asked picture with it.
    if (std::get<net::RecvError>(got) == net::RecvError::Disconnected) stop_thread();
    return;
  }
}

ShotView view_of(const ShotKey& key, const sb::Replayed* replayed) {
  ShotView view;
  view.key = key;
  // A missing replay gives a view with its key alone, and one without a report or units gives the
  // shot without a picture.
  if (!replayed) return view;
  view.shot = replayed->shot;
  if (!replayed->report || !replayed->world || replayed->world->units.empty()) return view;

  namespace hp = hit_preview;
  const sim::Unit& after = replayed->world->units.front();
  const sim::HitReport& report = *replayed->report;
  auto picture = std::make_shared<hp::Picture>();
  picture->target = after.name;
  picture->design = report.design;
  picture->hits.emplace_back(report, 1);
  // The unit is in its state after the shot, so the crew is set back to how it was at the hit
  // before the geometry is built.
  std::vector<hp::CrewPlace> aboard = hp::aboard_at_hit(after.crew_members, report.crew);
  picture->geometry = std::make_shared<const hp::Geometry>(hp::Geometry::build(after, nullptr, report.mount_angles, aboard));
  picture->unit = 0;
  picture->first = picture->last = report.time;
  picture->all_parts = true;
  // The crew the shot hurt, by the end of what followed it: each member as
  // aboard at the hit against the same member after the shot.
  const std::vector<hp::CrewPlace>& marks = picture->geometry->crew;
  const std::size_t n = std::min(marks.size(), after.crew_members.size());
  for (std::size_t i = 0; i < n; ++i) {
    const double now = std::max(after.crew_members[i].health, 0.0);
    // A member at 1.0 who ends at 0.4 is marked as hurt, one who ends at -0.2 counts as 0 and is
    // marked as dead. Losses up to 0.01 and members already dead at the hit are left out.
    if (marks[i].alive && marks[i].health - now > 0.01) picture->casualties.emplace_back(marks[i].pos, now <= 0.0);
  }
  view.picture = std::move(picture);
  return view;
}

std::shared_ptr<const sb::Replayed> replay(StandCache& cache, const PreviewRequest& request) {
  if (!request.design) sim::panic("a preview request with its design");
  // Stands are looked up by run alone, so requests of one run have to carry the same design, level
  // and seed.
  auto found = std::ranges::find_if(cache.stands, [&](const auto& s) { return s.first == request.key.run; });
  std::shared_ptr<const sb::Prepared> stand;
  if (found != cache.stands.end()) {
    stand = found->second;
  } else {
    const sim::Vehicle vehicle = request.design->compile_vehicle();
    sb::Cancellable<sb::Prepared> made = sb::Prepared::make(vehicle, request.level, request.seed);
    if (!made) return nullptr;
    stand = std::make_shared<const sb::Prepared>(std::move(*made));
    cache.stands.emplace_back(request.key.run, stand);
    if (cache.stands.size() > stand_limit) cache.stands.erase(cache.stands.begin());
  }
  const ShotKey& k = request.key;
  const sb::Prepared& p = *stand;
  // These bounds come before any indexing by the key; a key outside the stand gives null.
  if (k.range >= 2 || k.bearing >= p.bearings.size() || k.round >= p.rounds.size() || k.bearing >= p.strips.size())
    return nullptr;
  const std::uint32_t strips = p.strips[k.bearing];
  // Rounds the tries down to whole passes over the strips. With 8 strips, 50 tries and 7 passes at
  // least, whole is 48 but the limit is 56, so k runs from 0 to 55. With no strips the limit is 0
  // and no k is accepted.
  const std::uint32_t whole = strips == 0 ? 0 : p.sampling.max_tries / strips * strips;
  const std::uint32_t limit = std::max(whole, strips * p.sampling.min_passes);
  if (k.k >= limit) return nullptr;
  sb::Cancellable<sb::Replayed> shot = sb::resist_shot(p, k.bearing, k.range, k.round, k.k);
  if (!shot) return nullptr;
  return std::make_shared<const sb::Replayed>(std::move(*shot));
}

}  // namespace client::bench
