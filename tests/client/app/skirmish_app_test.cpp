// A skirmish as a new player plays it, frame by frame through a headless
// shell: Drive, the battle chooser set to a skirmish on Crossroads, its
// start; the in-match view drives and fires with the bots about; Tab shows
// the scores; Enter opens the chat line and sends it; Esc opens the menu, whose leave button ends the match, closes
// the server and leaves one automatic recording that replays to the end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/drive/drive_state.hpp"
#include "client/multiplayer/battle_chooser.hpp"
#include "client/multiplayer/menu.hpp"
#include "client/platform/spots.hpp"
#include "client/replays/library.hpp"
#include "client/replays/replays_ui.hpp"
#include "net/client/session.hpp"
#include "net/replay/replay.hpp"
#include "sim/world/world.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/app/drive_steps.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "tests/wait_until.hpp"

namespace client::skirmish_app_test {

namespace fs = std::filesystem;

// Frames until the condition holds (at most 20 s of wall time); whether it did.
template <class F> bool frames_until(app_test::AppFrames& f, F done) {
  return waiting::wait_until([&] {
    if (done()) return true;
    f.frame();
    return static_cast<bool>(done());
  }, std::chrono::seconds(20));
}

// The match recordings of the folder (the test drive behind the
// battle chooser keeps a recording of its own).
std::vector<fs::path> recordings(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".tvr" && e.path().stem().string().ends_with("-crossroads")) out.push_back(e.path());
  return out;
}

// The battle chooser's start of a skirmish on Crossroads from the Drive
// workplace, as its button starts it; whether it started.
::testing::AssertionResult start_crossroads(app::TavroselApp& a) {
  a.mp.remembered.skirmish.map = "Crossroads";
  a.mp.remembered.skirmish.mode = net::Mode::Teams;
  a.status = battle_chooser::start(a.mp, a.editor.design.to_json());
  if (a.status == "Skirmish started") return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.status;
}

// A skirmish on Crossroads started from Drive and ended at once from its
// menu, its results drawn; whether it came so far.
::testing::AssertionResult skirmish_ended_from_the_menu(app_test::AppFrames& f) {
  app::TavroselApp& a = *f.app;
  f.frame();
  drive_steps::click_top_bar(f, "Drive");
  if (auto started = start_crossroads(a); !started) return started;
  if (!frames_until(f, [&] { return a.mp.view != nullptr; }))
    return ::testing::AssertionFailure() << "no match view: " << a.mp.error.value_or("");
  menu::end_match(a.mp);
  if (!frames_until(f, [&] { return a.mp.results.has_value(); })) return ::testing::AssertionFailure() << "no results";
  f.frame();
  return ::testing::AssertionSuccess();
}

// A drive left for a skirmish is a finished recording: it ends with its end
// record when the skirmish starts, and the list does not call it unfinished.
TEST(SkirmishApp, DriveLeftForASkirmishIsFinished) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  f.frame();
  drive_steps::click_top_bar(f, "Drive");
  ASSERT_EQ(a.mode, app::Mode::Drive);
  ASSERT_TRUE(a.drive);
  // Long enough (over 3 s) for the drive's recording to be kept.
  ASSERT_TRUE(frames_until(f, [&] { return a.drive && a.drive->world->tick >= 240; }));
  ASSERT_TRUE(start_crossroads(a));
  f.frame();
  EXPECT_FALSE(a.drive);

  std::vector<fs::path> drives;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(a.mp.replays_dir(), ec))
    if (e.path().extension() == ".tvr" && e.path().stem().string().ends_with("-proving-ground")) drives.push_back(e.path());
  ASSERT_EQ(drives.size(), 1u);
  const auto summary = replays::summarise(drives[0]);
  const auto* s = std::get_if<replays::Summary>(&summary);
  ASSERT_TRUE(s) << std::get<std::string>(summary);
  EXPECT_TRUE(s->finished);
  EXPECT_EQ(s->outcome, "left the drive");
  a.mp.leave();
}

// "Back to Drive" on a skirmish's results, and "Leave the skirmish", come
// back to the Drive workplace, with a new test drive and its status line
// in place of "Skirmish started"; leaving that drive says it ended.
TEST(SkirmishApp, LeavingTheSkirmishComesBackToDrive) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  spots::record(true);
  struct Off {
    ~Off() { spots::record(false); }
  } off;
  f.frame();
  for (const char* way : {"Back to Drive", "Leave the skirmish"}) {
    SCOPED_TRACE(way);
    drive_steps::click_top_bar(f, "Drive");
    ASSERT_EQ(a.mode, app::Mode::Drive);
    ASSERT_TRUE(start_crossroads(a));
    ASSERT_TRUE(frames_until(f, [&] { return a.mp.view != nullptr; })) << a.mp.error.value_or("");
    if (std::string_view(way) == "Back to Drive") {
      menu::end_match(a.mp);
      ASSERT_TRUE(frames_until(f, [&] { return a.mp.results.has_value(); }));
    }
    f.frame();
    const auto spot = spots::find(way);
    ASSERT_TRUE(spot);
    f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", spot->centre().x, spot->centre().y));
    if (std::string_view(way) == "Leave the skirmish") {
      // A battle that runs asks first: left, it gives no results.
      f.frame();
      EXPECT_EQ(a.mp.stop_question, std::optional<Stopping>(Stopping::LeaveSkirmish));
      EXPECT_TRUE(drawn_text::find("Leave the skirmish?"));
      EXPECT_TRUE(drawn_text::find("Leaving ends the battle now, with no results."));
      f.click("Keep playing");
      f.frame();
      EXPECT_FALSE(a.mp.stop_question);
      ASSERT_TRUE(a.mp.view);
      // The menu's leave button asks the same; the question's red button
      // leaves.
      f.tap(Key::Escape);
      ASSERT_TRUE(a.mp.menu_open);
      f.click("Leave the skirmish");
      f.frame();
      EXPECT_EQ(a.mp.stop_question, std::optional<Stopping>(Stopping::LeaveSkirmish));
      ASSERT_TRUE(a.mp.client);
      f.click("Leave the skirmish");
    }
    EXPECT_FALSE(a.mp.client || a.multiplayer_shown());
    EXPECT_EQ(a.mode, app::Mode::Drive);
    EXPECT_TRUE(a.drive);
    EXPECT_TRUE(a.status.starts_with("Driving")) << a.status;
    // Back in the designer, the status line says the new drive ended.
    drive_steps::click_top_bar(f, "Design");
    EXPECT_EQ(a.mode, app::Mode::Design);
    EXPECT_TRUE(a.status.starts_with("Test drive of ")) << a.status;
  }
}

// "Back to Multiplayer" on the Replays screen and "Leave the skirmish" in
// the game it came from stand apart: a second click on the one, a moment
// after the screen changed, lands on nothing that leaves the game.
TEST(SkirmishApp, BackFromTheReplaysStandsApartFromLeave) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  spots::record(true);
  struct Off {
    ~Off() { spots::record(false); }
  } off;
  f.frame();
  drive_steps::click_top_bar(f, "Drive");
  ASSERT_TRUE(start_crossroads(a));
  ASSERT_TRUE(frames_until(f, [&] { return a.mp.view != nullptr; })) << a.mp.error.value_or("");
  f.frame();
  const auto leave = spots::find("Leave the skirmish");
  const auto replays = spots::find("Replays");
  ASSERT_TRUE(leave && replays);
  const auto click = [&](ImVec2 at) { f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", at.x, at.y)); };
  click(replays->centre());
  f.frame();
  ASSERT_TRUE(a.replays_ui->open);
  const auto back = spots::find("Back to Multiplayer");
  ASSERT_TRUE(back);
  const bool overlap = back->min.x < leave->max.x && leave->min.x < back->max.x && back->min.y < leave->max.y &&
                       leave->min.y < back->max.y;
  EXPECT_FALSE(overlap);
  // A double click on "Back to Multiplayer": the game goes on.
  click(back->centre());
  click(back->centre());
  f.frame();
  EXPECT_FALSE(a.replays_ui->open);
  EXPECT_TRUE(a.mp.client);
  EXPECT_TRUE(a.mp.skirmish);
  a.mp.leave();
}

// A skirmish's results stand over the lobby's settings for the next match:
// their close box puts them away, as "Back to the lobby" does elsewhere;
// the skirmish goes on in its lobby, which shows the settings and the last
// match.
TEST(SkirmishApp, TheResultsCloseByTheirBoxOverTheLobby) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  ASSERT_TRUE(skirmish_ended_from_the_menu(f));
  ImGuiWindow* results = ImGui::FindWindowByName("Match over");
  ASSERT_NE(results, nullptr);
  ASSERT_TRUE(results->Active);
  EXPECT_TRUE(drawn_text::find("Play again"));
  // The close box at the title bar's right end.
  const ImVec2 box{results->Pos.x + results->Size.x - results->CalcFontSize() * 0.5f,
                   results->Pos.y + results->TitleBarHeight() * 0.5f};
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", box.x, box.y));
  f.frame();
  EXPECT_FALSE(a.mp.results);
  ASSERT_TRUE(a.mp.client);
  EXPECT_TRUE(a.mp.skirmish);
  EXPECT_TRUE(a.multiplayer_shown());
  EXPECT_FALSE(drawn_text::find("Play again"));
  EXPECT_TRUE(drawn_text::find("Time limit"));
  EXPECT_TRUE(drawn_text::find("Last match"));
  a.mp.leave();
}

// The results are modal over the lobby: the pointer over the lobby's
// "Start the match" lights nothing there and its click starts nothing;
// once the results are put away the same spot is the lobby's again.
TEST(SkirmishApp, TheLobbyTakesNoHoverOrClickBehindTheResults) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  spots::record(true);
  struct Off {
    ~Off() { spots::record(false); }
  } off;
  ASSERT_TRUE(skirmish_ended_from_the_menu(f));
  f.frame();
  const auto start = spots::find("Start the match");
  ASSERT_TRUE(start);
  const ImVec2 p = start->centre();
  // The results window stands clear of the button, so that the pointer
  // there is over the lobby rather than the window itself.
  ImGuiWindow* results = ImGui::FindWindowByName("Match over");
  ASSERT_NE(results, nullptr);
  if (results->Rect().Contains(p)) {
    const float x = p.x > ImGui::GetIO().DisplaySize.x * 0.5f ? 0.0f : ImGui::GetIO().DisplaySize.x - results->Size.x;
    ImGui::SetWindowPos(results, ImVec2(x, results->Pos.y));
    f.frame();
  }
  ASSERT_FALSE(results->Rect().Contains(p));
  const auto hovered_at = [&] {
    f.frame({PointerMove{p.x, p.y}});
    f.frame();
    const ImGuiWindow* w = ImGui::GetCurrentContext()->HoveredWindow;
    return std::string(w ? w->Name : "");
  };
  EXPECT_EQ(hovered_at(), "##behind_the_results");
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", p.x, p.y));
  for (int i = 0; i < 30; ++i) f.frame();
  EXPECT_TRUE(a.mp.results);
  ASSERT_TRUE(a.mp.client);
  EXPECT_EQ(a.mp.client->lobby.phase, net::Phase::Lobby);
  EXPECT_FALSE(a.mp.view);
  EXPECT_EQ(results, ImGui::FindWindowByName("Match over"));
  EXPECT_TRUE(results->Active);

  a.mp.results.reset();
  EXPECT_EQ(hovered_at(), "##lobby_centre");
  a.mp.leave();
}

// The results window says where the player stands: the skirmish ended
// from the menu is a draw, which says neither; the same results as the
// server words a win of the other team read "You lost" in red under the
// summary, and a win of the player's team "You won!" in green.
TEST(SkirmishApp, TheResultsSayWhetherThePlayerWonOrLost) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  ASSERT_TRUE(skirmish_ended_from_the_menu(f));
  ASSERT_TRUE(a.mp.client);
  const std::uint32_t me = a.mp.client->you;
  net::Results& r = *a.mp.results;
  EXPECT_FALSE(r.winning_team);
  EXPECT_FALSE(drawn_text::find("You won!"));
  EXPECT_FALSE(drawn_text::find("You lost"));
  const auto mine = std::find_if(r.scoreboard.rows.begin(), r.scoreboard.rows.end(),
                                 [&](const net::ScoreRow& row) { return row.player == me; });
  ASSERT_NE(mine, r.scoreboard.rows.end());
  const std::uint8_t other = mine->team == 0 ? 1 : 0;
  struct Case {
    std::uint8_t team;
    const char* said;
    const char* not_said;
    ImU32 colour;
  };
  const Case cases[] = {
      {other, "You lost", "You won!", IM_COL32(255, 110, 100, 255)},
      {mine->team, "You won!", "You lost", IM_COL32(110, 220, 130, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    net::Results& held = *a.mp.results;
    held.winning_team = c.team;
    held.summary = fmt::format("Team {} wins 1 to 0", c.team + 1);
    held.winners.clear();
    for (const net::ScoreRow& row : held.scoreboard.rows)
      if (row.team == c.team && !row.bot) held.winners.push_back(row.player);
    f.frame();
    const auto said = drawn_text::find(c.said);
    ASSERT_TRUE(said);
    EXPECT_EQ(said->colour, c.colour);
    EXPECT_FALSE(drawn_text::find(c.not_said));
  }
  a.mp.leave();
}

// A skirmish that ends while the Replays screen stands over it begins no
// drive behind the screen (it would be left the next frame, an empty
// recording); the screen's "Back to the designer" goes where it says.
TEST(SkirmishApp, ASkirmishEndedUnderTheReplaysBeginsNoDrive) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  f.frame();
  drive_steps::click_top_bar(f, "Drive");
  ASSERT_EQ(a.mode, app::Mode::Drive);
  ASSERT_TRUE(start_crossroads(a));
  ASSERT_TRUE(frames_until(f, [&] { return a.mp.view != nullptr; })) << a.mp.error.value_or("");
  a.mp.replays_request = true;  // as the skirmish's "Replays" asks
  f.frame();
  ASSERT_TRUE(a.replays_ui->open);
  a.mp.leave();
  for (int i = 0; i < 5; ++i) {
    f.frame();
    EXPECT_FALSE(a.drive) << "frame " << i;
  }
  EXPECT_FALSE(a.mp.skirmish);
  a.replays_ui->open = false;  // "Back to the designer"
  f.frame();
  EXPECT_FALSE(a.drive);
  EXPECT_EQ(a.mode, app::Mode::Design);
}

TEST(SkirmishApp, StartDriveFireScoresAndLeave) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  f.frame();
  drive_steps::click_top_bar(f, "Drive");
  ASSERT_EQ(a.mode, app::Mode::Drive);
  // The battle chooser's choices, as its selectables set them, and its button.
  a.mp.skirmish_chosen = true;
  a.mp.remembered.skirmish.map = "Crossroads";
  a.mp.remembered.skirmish.mode = net::Mode::Teams;
  f.frame();
  a.status = battle_chooser::start(a.mp, a.editor.design.to_json());
  ASSERT_EQ(a.status, "Skirmish started");
  ASSERT_TRUE(a.mp.server);
  EXPECT_EQ(a.mp.server->addr.ip_text(), "127.0.0.1");

  ASSERT_TRUE(frames_until(f, [&] { return a.mp.view != nullptr; })) << a.mp.error.value_or("");
  const net::Session& s = *a.mp.client->session;
  EXPECT_EQ(s.settings.map, "Crossroads");
  std::size_t bots = 0;
  for (const net::SlotInfo& slot : s.slots) bots += slot.bot;
  EXPECT_GE(bots, 2u);
  ASSERT_TRUE(a.mp.client->my_unit());
  const std::size_t me = *a.mp.client->my_unit();
  const sim::Vec2 start = s.replica.world.units[me].pose.pos;

  // W held and the pointer ahead, then the primary button: the server moves
  // the vehicle and its shells fly.
  f.frame({PointerMove{900.0f, 300.0f}});
  f.frame({app_test::press(Key::W, {}, Key::W)});
  ASSERT_TRUE(frames_until(f, [&] {
    const sim::World& w = a.mp.client->session->replica.world;
    return sim::geom::length(w.units[me].pose.pos - start) > 1.0;
  }));
  EXPECT_GT(a.mp.sent_controls.throttle, 0.0);
  f.frame({app_test::release(Key::W, {}, Key::W), ButtonEvent{Button::Primary, true, {}}});
  ASSERT_TRUE(frames_until(f, [&] {
    const sim::World& w = a.mp.client->session->replica.world;
    for (const auto& shot : w.flying)
      if (shot.shooter == me) return true;
    return !w.shots.empty() && w.shots.back().shooter == me;
  }));
  f.frame({ButtonEvent{Button::Primary, false, {}}});
  EXPECT_FALSE(a.mp.feed.entries.empty());  // at least which round the main guns load

  // Tab held: the scoreboard floats over the view.
  f.frame({app_test::press(Key::Tab, {}, Key::Tab)});
  f.frame();
  EXPECT_TRUE(a.mp.scores_shown);
  EXPECT_NE(ImGui::FindWindowByName("##match_scores"), nullptr);
  f.frame({app_test::release(Key::Tab, {}, Key::Tab)});
  f.frame();
  EXPECT_FALSE(a.mp.scores_shown);

  // Past the three seconds under which a match's recording is not kept,
  // with a last change of the controls there.
  ASSERT_TRUE(frames_until(f, [&] { return a.mp.client->session->replica.world.tick > 240; }));
  f.frame({app_test::press(Key::W, {}, Key::W)});
  f.frame({app_test::release(Key::W, {}, Key::W)});
  for (int i = 0; i < 10; ++i) f.frame();

  // Enter opens the chat line with the keyboard focus; W typed there moves
  // nothing; Enter sends the line, which comes back as the player's own.
  f.tap(Key::Enter);
  ASSERT_TRUE(a.mp.chat.open);
  f.frame();
  f.frame({app_test::press(Key::W, {}, Key::W), TextEvent{"gg w"}});
  f.frame({app_test::release(Key::W, {}, Key::W)});
  EXPECT_EQ(a.mp.chat.draft, "gg w");
  // Two Backspaces and " w" again typed between two frames, as fast hands
  // on a slow machine type them: each key lands, in order.
  f.frame({app_test::press(Key::Backspace), app_test::release(Key::Backspace), app_test::press(Key::Backspace),
           app_test::release(Key::Backspace), app_test::press(Key::Space), TextEvent{" "},
           app_test::release(Key::Space), app_test::press(Key::W, {}, Key::W), TextEvent{"w"},
           app_test::release(Key::W, {}, Key::W)});
  while (f.shell.input().backlog()) f.frame();
  EXPECT_EQ(a.mp.chat.draft, "gg w");
  EXPECT_EQ(a.mp.sent_controls.throttle, 0.0);
  f.tap(Key::Enter);
  EXPECT_FALSE(a.mp.chat.open);
  EXPECT_TRUE(a.mp.chat.draft.empty());
  ASSERT_TRUE(frames_until(f, [&] {
    for (const ChatEntry& e : a.mp.chat.entries)
      if (e.mine && e.text == "gg w") return true;
    return false;
  }));
  // Enter and a line typed at once, between two frames, then Enter: the
  // line opens and takes every character, none drives the tank, and the
  // second Enter sends it whole.
  std::vector<InputEvent> at_once{app_test::press(Key::Enter), app_test::release(Key::Enter)};
  for (const char c : std::string_view("we go")) {
    const Key k = c == ' ' ? Key::Space : *key_from_text(std::string(1, c));
    at_once.push_back(app_test::press(k, {}, k));
    at_once.push_back(TextEvent{std::string(1, c)});
    at_once.push_back(app_test::release(k, {}, k));
  }
  at_once.push_back(app_test::press(Key::Enter));
  at_once.push_back(app_test::release(Key::Enter));
  f.frame(at_once);
  for (std::size_t i = 1; i < at_once.size() && f.shell.input().backlog(); ++i) {
    f.frame();
    EXPECT_EQ(a.mp.sent_controls.throttle, 0.0) << "a key of the line drove the tank";
  }
  EXPECT_FALSE(f.shell.input().backlog());
  f.frame();
  EXPECT_FALSE(a.mp.chat.open);
  ASSERT_TRUE(frames_until(f, [&] {
    for (const ChatEntry& e : a.mp.chat.entries)
      if (e.mine && e.text == "we go") return true;
    return false;
  }));

  // Esc, then the menu's leave button.
  f.tap(Key::Escape);
  ASSERT_TRUE(a.mp.menu_open);
  const ImGuiWindow* menu = ImGui::FindWindowByName("Menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu::leave_label(a.mp), "Leave the skirmish");
  a.mp.leave();
  f.frame();
  EXPECT_FALSE(a.mp.client || a.mp.server || a.mp.showing);
  EXPECT_FALSE(a.multiplayer_shown());

  const std::vector<fs::path> kept = recordings(a.mp.replays_dir());
  ASSERT_EQ(kept.size(), 1u);
  auto replayer = net::replay::Replayer::open(kept[0]);
  ASSERT_TRUE(replayer);
  while (replayer->step()) {
  }
  EXPECT_FALSE(replayer->divergence) << replayer->divergence->display();
  EXPECT_GT(replayer->checks, 0u);
}

}  // namespace client::skirmish_app_test
