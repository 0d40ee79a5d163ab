// The Replays screen's state: opening the list and recordings, keeping and
// deleting, the "Open a file:" text, and the list's texts.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <unistd.h>

#include <fstream>
#include <thread>

#include "client/replays/replays_ui.hpp"
#include "tests/client/replays/replay_fixtures.hpp"

namespace client {
namespace replays_ui_test {

namespace fs = std::filesystem;
using replays::ReplaysUi;

struct UiFolder {
  fs::path root = fs::temp_directory_path() / fmt::format("tavrosel-replays-ui-{}", ::getpid());
  fs::path dir = root / "replays";
  UiFolder() {
    fs::remove_all(root);
    fs::create_directories(dir);
  }
  ~UiFolder() { fs::remove_all(root); }
};

TEST(ReplaysUi, WatchKeepDeleteAndOpenText) {
  UiFolder f;
  const fs::path rec = f.dir / "2024-05-01T12-34-56Z-proving-ground.tvr";
  ASSERT_TRUE(replay_fixtures::write_drive(rec, {.ticks = 300, .end = true, .log_every = 0}));
  std::ofstream(f.dir / "junk.tvr") << "not a recording";
  ReplaysUi ui;
  ui.show_list(f.dir);
  EXPECT_TRUE(ui.open && ui.loaded);
  ASSERT_EQ(ui.library.listings.size(), 2u);
  EXPECT_TRUE(ui.reports.empty());

  ui.watch(f.dir / "junk.tvr");
  EXPECT_FALSE(ui.playback.has_value());
  ASSERT_TRUE(ui.message.has_value());
  EXPECT_TRUE(ui.message_is_error);
  EXPECT_TRUE(ui.message->starts_with(fmt::format("Cannot open {}: cannot read the recording: ", (f.dir / "junk.tvr").string())))
      << *ui.message;
  ui.watch(rec);
  ASSERT_TRUE(ui.playback.has_value());
  EXPECT_FALSE(ui.message.has_value());
  ui.show_list(f.dir);
  EXPECT_FALSE(ui.playback.has_value());

  EXPECT_EQ(ui.resolve_open("  \"" + rec.string() + "\" "), rec);
  EXPECT_EQ(ui.resolve_open("2024-05-01T12-34-56Z-proving-ground"), rec);
  EXPECT_EQ(ui.resolve_open("nothing"), fs::path("nothing"));
  EXPECT_EQ(ui.resolve_open("   "), fs::path());

  ui.check(rec);
  ui.keep(rec);
  EXPECT_EQ(*ui.message, fmt::format("Kept for good: {}", (f.dir / "kept" / rec.filename()).string()));
  EXPECT_FALSE(ui.message_is_error);
  EXPECT_TRUE(fs::exists(f.dir / "kept" / rec.filename()));
  EXPECT_EQ(ui.library.listings.size(), 2u);
  EXPECT_EQ(ui.resolve_open(rec.filename().string()), f.dir / "kept" / rec.filename());

  ui.check(f.dir / "junk.tvr");
  ASSERT_EQ(ui.verifications.size(), 2u);
  ui.remove(f.dir / "junk.tvr");
  EXPECT_EQ(*ui.message, fmt::format("Deleted {}", (f.dir / "junk.tvr").string()));
  EXPECT_EQ(ui.verifications.size(), 1u);
  EXPECT_EQ(ui.library.listings.size(), 1u);
  ui.remove(f.dir / "junk.tvr");
  EXPECT_TRUE(ui.message_is_error);
  EXPECT_TRUE(ui.message->starts_with("Cannot delete ")) << *ui.message;
}

TEST(ReplaysUi, ListTexts) {
  using P = net::replay::PlayerEntry;
  EXPECT_EQ(replays::players_text({}), "nobody");
  EXPECT_EQ(replays::players_text({P{1, "Ann", 0, false}, P{2, "Bot 1", 1, true}}), "Ann + 1 bot");
  EXPECT_EQ(replays::players_text({P{1, "B1", 0, true}, P{2, "B2", 1, true}}), "2 bots");
  EXPECT_EQ(replays::players_tip({P{1, "Ann", 0, false}, P{2, "B", 1, true}}), "Ann\nB (bot)");
  EXPECT_EQ(replays::length_text(59.2), "1:00");
  EXPECT_EQ(replays::length_text(0.0), "0:00");
  EXPECT_EQ(replays::length_text(61.0), "1:01");
  EXPECT_EQ(replays::length_text(-3.0), "0:00");
  net::MatchSettings s;
  s.map = "proving ground";
  s.fog = true;
  EXPECT_EQ(replays::mode_text(s), "test drive");
  s.map = "Crossroads";
  s.mode = net::Mode::WaveDefence;
  EXPECT_EQ(replays::mode_text(s), "wave defence, fog");
  using V = replays::Verdict;
  EXPECT_EQ(replays::verdict_short(V{V::Agrees{10, 1, true}}), "OK");
  EXPECT_EQ(replays::verdict_short(V{V::Agrees{10, 1, false}}), "OK so far");
  EXPECT_EQ(replays::verdict_short(V{V::Differs{"x", 1200}}), "Differs at 0:20");
  EXPECT_EQ(replays::verdict_short(V{V::Unreadable{"x"}}), "Unreadable");
}

}  // namespace replays_ui_test
}  // namespace client
