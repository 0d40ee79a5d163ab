/*
 * Spawns named threads and checks the names they carry, how a name is cut for the system, and what
 * happens when a thread's body panics. The first test holds its thread on a channel while the
 * names under /proc are read. The panic test compares what the hook was given with what join
 * returns.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

#include "net/platform/channel.hpp"
#include "net/platform/thread.hpp"
#include "sim/core/result.hpp"

namespace net {
namespace {

// The names the system shows for this process's threads.
std::set<std::string> system_names() {
  std::set<std::string> names;
  DIR* dir = ::opendir("/proc/self/task");
  if (!dir) return names;
  while (dirent* e = ::readdir(dir)) {
    // Skips "." and "..", so the entries left are thread ids.
    if (e->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    names.insert(name);
  }
  ::closedir(dir);
  return names;
}

TEST(NamedThread, TheSystemShowsFifteenBytesAndTheThreadKeepsItsWholeName) {
  auto [started_tx, started] = channel<std::string>();
  auto [stop_tx, stop] = channel<int>();
  NamedThread t = spawn("tavrosel-client-write", [&, started_tx = std::move(started_tx)]() mutable {
    (void)started_tx.send(current_thread_name());
    (void)stop.recv();
  });
  // Waiting for this message means the thread is running, and it then blocks on stop, so it is
  // still listed when the names are read.
  EXPECT_EQ(started.recv(), "tavrosel-client-write");
  EXPECT_EQ(t.name(), "tavrosel-client-write");
  const auto names = system_names();
  EXPECT_TRUE(names.count("tavrosel-client")) << "15 bytes of the name";
  (void)stop_tx.send(0);
  EXPECT_TRUE(t.join());
}

TEST(NamedThread, ShortNamesAndWholeCharacters) {
  EXPECT_EQ(system_thread_name("tavrosel-accept"), "tavrosel-accept");
  // Sixteen bytes lose their last digit, while the fifteen of "tavrosel-accept" above fit whole.
  EXPECT_EQ(system_thread_name("tavrosel-read-12"), "tavrosel-read-1");
  EXPECT_EQ(system_thread_name("benchmark worker 3"), "benchmark worke");
  // "é" is two bytes: a cut through it takes the whole character off.
  EXPECT_EQ(system_thread_name("abcdefghijklmn\xC3\xA9"), "abcdefghijklmn");
  // The test's own thread was not started by spawn, so it has no name.
  EXPECT_EQ(current_thread_name(), "");
}

TEST(NamedThread, APanicEndsOnlyItsThreadAndReachesTheHook) {
  std::mutex m;
  std::string seen_thread, seen_message;
  set_panic_hook([&](std::string_view thread, std::string_view message) {
    std::lock_guard lock(m);
    seen_thread = thread;
    seen_message = message;
  });
  NamedThread t = spawn("tavrosel-server", [] { sim::panic("unit index past the end"); });
  EXPECT_FALSE(t.join());
  // The hook holds references to m and both strings, so it is cleared before they go out of scope.
  set_panic_hook(nullptr);
  std::lock_guard lock(m);
  EXPECT_EQ(seen_thread, "tavrosel-server");
  EXPECT_EQ(seen_message, "unit index past the end");

  std::atomic<int> ran{0};
  NamedThread fine = spawn("tavrosel-verify", [&] { ++ran; });
  EXPECT_TRUE(fine.join());
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace net
