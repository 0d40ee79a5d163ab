// Verification on a thread: the verdicts and their sentences, progress, a
// second start replacing the first, and a dropped check whose worker is
// waited for.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <thread>

#include "client/replays/verify.hpp"
#include "tests/client/replays/replay_fixtures.hpp"
#include "tests/wait_until.hpp"

namespace client {
namespace verify_test {

namespace fs = std::filesystem;
using replays::Verdict;
using replays::Verify;

// Polls until the check has its verdict, for at most two minutes, and throws on a timeout so that
// an empty verdict is never dereferenced. The reference points into v, so v has to outlive it.
const Verdict& waited(Verify& v) {
  if (!waiting::wait_until([&] { return v.poll(); }, std::chrono::minutes(2))) throw std::runtime_error("no verdict");
  return *v.verdict;
}

struct VerifyFolder {
  // The process id keeps test processes running side by side apart. Two of these in one process
  // would share the folder, and the second would wipe the first's files.
  fs::path dir = fs::temp_directory_path() / fmt::format("tavrosel-verify-{}", ::getpid());
  VerifyFolder() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~VerifyFolder() { fs::remove_all(dir); }
};

TEST(Verify, AMinuteThatAgreesAndOneThatDiffers) {
  VerifyFolder f;
  const fs::path good = f.dir / "good.tvr", cut = f.dir / "cut.tvr", bad = f.dir / "bad.tvr";
  ASSERT_TRUE(replay_fixtures::write_drive(good, {.ticks = 3600, .end = true, .log_every = 0}));
  ASSERT_TRUE(replay_fixtures::write_drive(cut, {.ticks = 3600, .end = false, .log_every = 0}));
  ASSERT_TRUE(replay_fixtures::write_drive(bad, {.ticks = 3600, .end = true, .log_every = 0}));
  // Altered at tick 1200. At 3600 ticks to the minute that is 1200 / 60 = 20 s, the 0:20 in the
  // sentence below.
  ASSERT_TRUE(replay_fixtures::rewrite(bad, "2024-05-01T12:00:00Z", 1200));
  Verify a = Verify::start(good), b = Verify::start(cut), c = Verify::start(bad);
  EXPECT_EQ(waited(a).text(), "OK: re-simulated 1:00 (3600 ticks), all 60 checksums agree");
  EXPECT_EQ(waited(b).text(), "OK: re-simulated 1:00 (3600 ticks), all 60 checksums agree (as far as the file goes)");
  const Verdict& differs = waited(c);
  ASSERT_TRUE(std::holds_alternative<Verdict::Differs>(differs.value)) << differs.text();
  EXPECT_EQ(std::get<Verdict::Differs>(differs.value).tick, 1200u);
  EXPECT_TRUE(differs.text().starts_with("Differs from 0:20 (tick 1200) on: diverged at tick 1200")) << differs.text();
  // Progress stays at the tick that differed, short of the 3600 in the file.
  EXPECT_EQ(c.done->load(), 1200u);
  EXPECT_EQ(a.total->load(), 3600u);
  EXPECT_DOUBLE_EQ(a.fraction(), 1.0);
}

TEST(Verify, UnreadableStoppedAndReplaced) {
  VerifyFolder f;
  std::ofstream(f.dir / "junk.tvr") << "not a recording";
  Verify j = Verify::start(f.dir / "junk.tvr");
  const Verdict& v = waited(j);
  ASSERT_TRUE(std::holds_alternative<Verdict::Unreadable>(v.value));
  EXPECT_TRUE(v.text().starts_with("Cannot be read: not a Tavrosel recording")) << v.text();

  const fs::path longer = f.dir / "long.tvr";
  ASSERT_TRUE(replay_fixtures::write_drive(longer, {.ticks = 20000, .end = true, .log_every = 0}));
  {
    // Dropped while it runs: told to stop and waited for.
    Verify dropped = Verify::start(longer);
    // Waits for the first progress, so that the drop meets a worker in the middle of its run
    // rather than one that has not begun.
    ASSERT_TRUE(waiting::wait_until([&] { return dropped.done->load() != 0; }, std::chrono::minutes(1)));
  }
  std::vector<Verify> list;
  list.push_back(Verify::start(longer));
  // Copied out because the erase destroys list[0], and the flag is read after that.
  const auto first_cancel = list[0].cancel;
  std::erase_if(list, [&](const Verify& x) { return x.path == longer; });
  EXPECT_TRUE(first_cancel->load());
  list.push_back(Verify::start(f.dir / "junk.tvr"));
  // The erase emptied the list, so index 0 is now the second check.
  EXPECT_TRUE(std::holds_alternative<Verdict::Unreadable>(waited(list[0]).value));
}

}  // namespace verify_test
}  // namespace client
