// The shot previews' cache, sources and thread: what is kept and for how
// long, which designs can still be replayed, and a thread that died.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "client/bench/previews.hpp"
#include "sim/design/design.hpp"
#include "sim/design/samples.hpp"

namespace client::bench {
namespace {

using sim::benchmark::Level;

ShotKey key_of(std::uint64_t run, std::uint32_t k) { return ShotKey{run, 0, 0, 0, k}; }

std::shared_ptr<const ShotView> view_for(const ShotKey& key) {
  auto v = std::make_shared<ShotView>();
  v->key = key;
  return v;
}

TEST(Previews, TheCacheDropsTheLeastRecentlyKeptAndOnlyKeepingRenews) {
  Previews p;
  for (std::uint32_t k = 0; k < 48; ++k) p.keep(key_of(1, k), view_for(key_of(1, k)));
  p.keep(key_of(1, 1), view_for(key_of(1, 1)));  // kept again: now the newest
  const auto [hit, coming] = p.want(key_of(1, 2));  // a hit in the cache renews nothing
  ASSERT_NE(hit, nullptr);
  EXPECT_FALSE(coming);
  p.keep(key_of(1, 48), view_for(key_of(1, 48)));
  p.keep(key_of(1, 49), view_for(key_of(1, 49)));
  EXPECT_EQ(p.cache.size(), 48u);
  EXPECT_EQ(p.order.size(), 48u);
  EXPECT_FALSE(p.cache.contains(key_of(1, 0)));
  EXPECT_FALSE(p.cache.contains(key_of(1, 2)));
  EXPECT_TRUE(p.cache.contains(key_of(1, 1)));
  EXPECT_EQ(p.order.back(), key_of(1, 49));
}

TEST(Previews, AThirdRunDropsTheOldestSourceButNotItsPictures) {
  Previews p;
  const sim::Blueprint design = sim::samples::casemate_tank();
  p.keep(key_of(1, 0), view_for(key_of(1, 0)));
  for (std::uint64_t run : {1, 2, 2, 3}) p.note_source(run, design, Level::Quick, 1);
  ASSERT_EQ(p.sources.size(), 2u);
  EXPECT_EQ(p.sources[0].run, 2u);
  EXPECT_EQ(p.sources[1].run, 3u);
  const auto [kept, coming] = p.want(key_of(1, 0));
  EXPECT_NE(kept, nullptr);
  EXPECT_FALSE(coming);
  // Another shot of the forgotten run can no longer be made.
  const auto [none, waiting] = p.want(key_of(1, 1));
  EXPECT_EQ(none, nullptr);
  EXPECT_FALSE(waiting);
  EXPECT_FALSE(p.asked.has_value());
  EXPECT_FALSE(p.running());
}

TEST(Previews, SynchronouslyAShotBeyondTheLevelsTriesGivesAViewWithoutPicture) {
  Previews p;
  p.synchronous = true;
  p.note_source(1, sim::samples::casemate_tank(), Level::Quick, 1);
  const ShotKey beyond = key_of(1, 1'000'000);
  const auto [view, coming] = p.want(beyond);
  EXPECT_FALSE(coming);
  EXPECT_FALSE(p.running());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->key, beyond);
  EXPECT_FALSE(view->shot.has_value());
  EXPECT_EQ(view->picture, nullptr);
  EXPECT_TRUE(p.cache.contains(beyond));
}

// Drains until `done` holds, for at most half a minute.
template <class Done>
bool drain_until(Previews& p, Done done) {
  for (int i = 0; i < 3000 && !done(); ++i) {
    p.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

TEST(Previews, AThreadThatFailedIsStartedAgainForTheNextPicture) {
  Previews p;
  // A source without its design fails the replay on the thread.
  p.sources.push_back({nullptr, 1, Level::Quick, 1});
  const ShotKey key = key_of(1, 1'000'000);
  const auto [none, coming] = p.want(key);
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(coming);
  ASSERT_TRUE(drain_until(p, [&] { return !p.running(); }));
  EXPECT_FALSE(p.asked.has_value());

  p.sources.front().design = std::make_shared<const sim::Blueprint>(sim::samples::casemate_tank());
  const auto [still, again] = p.want(key);
  EXPECT_TRUE(again);
  EXPECT_TRUE(p.running());
  EXPECT_EQ(p.asked, key);
  ASSERT_TRUE(drain_until(p, [&] { return p.cache.contains(key); }));
  EXPECT_FALSE(p.asked.has_value());
  const auto [view, later] = p.want(key);
  EXPECT_FALSE(later);
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->shot.has_value());
}

}  // namespace
}  // namespace client::bench
