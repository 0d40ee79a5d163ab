#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "client/bugreport/glue.hpp"
#include "client/drawings/crew_priorities_ui.hpp"
#include "client/drive/drive_state.hpp"
#include "client/multiplayer/design_pick.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/platform/spots.hpp"
#include "client/recordings/drive_tape.hpp"
#include "client/replays/replay_scenes.hpp"
#include "client/replays/replays_ui.hpp"
#include "net/admission/admission.hpp"
#include "net/client/client.hpp"
#include "net/client/session.hpp"
#include "net/platform/io.hpp"
#include "net/platform/guarded.hpp"
#include "net/replay/replay.hpp"
#include "net/report/report.hpp"
#include "net/server/host.hpp"
#include "sim/core/json.hpp"
#include "sim/design/samples.hpp"
#include "sim/world/world.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "tests/wait_until.hpp"

namespace client::bug_glue_test {
namespace {

namespace fs = std::filesystem;
using app_test::AppFrames;
using client::scenes::BugScene;

std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

client::app::Screenshot scene_shot(BugScene scene) {
  client::app::Screenshot shot;
  shot.file = "/dev/null";
  shot.scene = client::scenes::Scene{scene};
  return shot;
}

const bug_report::Stage::Done* done_of(const client::app::TavroselApp& a) {
  return std::get_if<bug_report::Stage::Done>(&a.bug->reporter.stage.value);
}

TEST(BugScenes, SavedSentAndNotSent) {
  fs::path scene_dir;
  {
    AppFrames f(scene_shot(BugScene::Saved));
    const auto* done = done_of(*f.app);
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->sending);
    EXPECT_TRUE(done->folder.filename().string().ends_with("-the-gunner-got-stuck")) << done->folder;
    const net::ReportFacts facts = net::ReportFolder::open(done->folder).value().facts;
    EXPECT_EQ(facts.upload.choice, net::UploadChoice::Local);
    EXPECT_TRUE(file_text(done->folder / "log.txt").starts_with("--- the game's messages, oldest first ---"));
    EXPECT_EQ(facts.mode, "test drive");
    EXPECT_TRUE(facts.has_replay);
    // The scene's folder is private, and goes with the application.
    scene_dir = f.app->bug_scene_dir;
    struct stat st {};
    ASSERT_EQ(::stat(scene_dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    f.frame();
    EXPECT_NE(done_of(*f.app), nullptr);
  }
  EXPECT_FALSE(fs::exists(scene_dir));
  {
    AppFrames f(scene_shot(BugScene::Sent));
    const auto* done = done_of(*f.app);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->sending);
    const net::ReportFacts facts = net::ReportFolder::open(done->folder).value().facts;
    ASSERT_TRUE(facts.upload.id.has_value());
    EXPECT_EQ(facts.upload.id->size(), 8u);
    f.frame();
  }
  {
    AppFrames f(scene_shot(BugScene::NotSent));
    const auto* done = done_of(*f.app);
    ASSERT_NE(done, nullptr);
    const net::ReportFacts facts = net::ReportFolder::open(done->folder).value().facts;
    EXPECT_FALSE(facts.upload.id.has_value());
    ASSERT_TRUE(facts.upload.error.has_value());
    EXPECT_TRUE(facts.upload.error->starts_with("cannot reach 127.0.0.1:")) << *facts.upload.error;
  }
}

TEST(BugScenes, TheSavedWindowBreaksItsPathAfterAFolder) {
  // The folder's path is longer than the window's line: it goes on after
  // "bug-reports/", and the report's name stays whole.
  AppFrames f(scene_shot(BugScene::Saved));
  f.frame();
  f.frame();
  const auto* done = done_of(*f.app);
  ASSERT_NE(done, nullptr);
  const std::string name = done->folder.filename().string();
  const auto runs = drawn_text::runs();
  const auto line = drawn_text::find(runs, name);
  ASSERT_TRUE(line) << "the name is not drawn whole";
  EXPECT_EQ(line->text, name) << "on a line of its own";
  const auto before = drawn_text::find(runs, "/bug-reports/");
  ASSERT_TRUE(before);
  EXPECT_TRUE(before->text.ends_with("/bug-reports/")) << before->text;
  EXPECT_LT(before->y1, line->y0 + 1);
}

TEST(BugScenes, CrashNoticeAndOpenedDesign) {
  {
    AppFrames f(scene_shot(BugScene::Crash));
    ASSERT_EQ(f.app->bug->notice.size(), 1u);
    EXPECT_TRUE(f.app->bug->notice[0].filename().string().ends_with("-crash"));
    f.frame();
  }
  {
    AppFrames f(scene_shot(BugScene::OpenDesign));
    const bug_report::OpenReport& o = f.app->bug->open_report;
    EXPECT_TRUE(f.app->bug->open_report_shown);
    ASSERT_TRUE(o.chosen.has_value());
    EXPECT_FALSE(o.error.has_value()) << *o.error;
    ASSERT_GE(o.chosen->second.size(), 2u);
    EXPECT_EQ(o.index, o.chosen->second.size() - 2);
    EXPECT_EQ(o.chosen->second.back().filename(), "design.json");
    f.frame();
    f.frame();  // the window measures itself on the frame it first shows
    // The chosen folder's name heads its files, in bold.
    std::optional<drawn_text::Run> name;
    for (const drawn_text::Run& r : drawn_text::runs())
      if (r.text == o.chosen->first.filename().string()) name = r;
    ASSERT_TRUE(name);
    EXPECT_EQ(name->font, ImGui::GetIO().Fonts->Fonts[1]);
  }
}

// The match scene: the player hosts and plays under the scenes' sample name
// of the player, a second sample player joins, and the report's words name
// that second player.
TEST(BugScenes, TheMatchIsPlayedUnderThePlayersNameAndTheWordsNameTheGuest) {
  AppFrames f(scene_shot(BugScene::Match));
  const Multiplayer& mp = f.app->mp;
  ASSERT_TRUE(mp.client) << "the scene's match did not start";
  EXPECT_EQ(mp.client->name, mp.remembered.name);
  EXPECT_EQ(mp.client->server_name, mp.remembered.name + "'s game");
  ASSERT_EQ(mp.extra_clients.size(), 1u);
  const std::string guest = mp.extra_clients.front().name;
  EXPECT_NE(guest, mp.client->name);
  std::vector<std::string> players;
  for (const net::LobbyPlayer& p : mp.client->lobby.players) players.push_back(p.name);
  EXPECT_NE(std::ranges::find(players, mp.remembered.name), players.end());
  EXPECT_NE(std::ranges::find(players, guest), players.end());
  ASSERT_TRUE(f.app->bug->reporter.prefill);
  EXPECT_EQ(f.app->bug->reporter.prefill->words, guest + "'s shell went through the wall by the crossroads");
  f.frame();
}

TEST(BugScenes, TheReplaysScreensListAndAWatchedReport) {
  {
    AppFrames f(scene_shot(BugScene::List));
    const replays::ReplaysUi& ui = *f.app->replays_ui;
    EXPECT_TRUE(ui.open);
    EXPECT_FALSE(ui.playback.has_value());
    // Two kept here, one sent, one not sent, and the crash folder.
    std::map<std::string, int> kinds;
    for (const net::ReportFolder& r : ui.reports) {
      const net::UploadState& u = r.facts.upload;
      const std::string kind = r.facts.mode.starts_with("crash") ? "crash"
                               : u.id                           ? "sent"
                               : u.error                        ? "not sent"
                                                                : "local";
      ++kinds[kind];
    }
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"crash", 1}, {"local", 2}, {"not sent", 1}, {"sent", 1}}));
    f.frame();
  }
  {
    AppFrames f(scene_shot(BugScene::Open));
    const replays::ReplaysUi& ui = *f.app->replays_ui;
    ASSERT_TRUE(ui.playback.has_value());
    ASSERT_TRUE(ui.watched_report.has_value());
    EXPECT_EQ(ui.watched_report->facts.mode, "test drive");
    EXPECT_FALSE(ui.playback->seek.has_value());
    EXPECT_FALSE(ui.playback->playing);
    // Ten seconds before the report, which was taken after 12 s of driving.
    EXPECT_EQ(ui.playback->tick() + 600, ui.watched_report->facts.tick);
    EXPECT_EQ(ui.zoom, 9.0);
    f.frame();
  }
}

// The hover texts of the report button and of a listed report's Send name
// the receiver the Options name, not the developer, as the pointer resting
// on each shows them; with none named, Send is shut and says how to name one.
TEST(BugScenes, TheSendingButtonsHoverNamesTheReceiver) {
  const auto tip_over = [](AppFrames& f, std::string_view label) {
    spots::record(true);
    for (int i = 0; i < 3; ++i) f.frame();  // a table sizes its columns over its first frames
    const auto spot = spots::find(label);
    EXPECT_TRUE(spot) << "no control " << label;
    if (spot) f.run(fmt::format("0 move {} {}\n10 mods\n", spot->centre().x, spot->centre().y));
    const std::optional<std::string> tip = spots::last_tip();
    spots::record(false);
    return tip.value_or("");
  };
  {
    AppFrames f(scene_shot(BugScene::Button));
    const std::string tip = tip_over(f, "Report bug (F8)");
    EXPECT_TRUE(tip.find("send them to the receiver the Options name if you agree") != std::string::npos) << tip;
  }
  {
    AppFrames f(scene_shot(BugScene::List));
    EXPECT_EQ(tip_over(f, "Send"),
              "No receiver is named: type the address the developer gave you in Options, Bug reports, Receiver");
    EXPECT_FALSE(f.app->replays_ui->may_send);
    f.app->mp.remembered.options.report_address = "127.0.0.1:9";
    EXPECT_EQ(tip_over(f, "Send"), "Send this report now, to the receiver the Options name");
    EXPECT_TRUE(f.app->replays_ui->may_send);
  }
}

// A player who has named no receiver reports a bug: the report window
// says the report stays here and how to name a receiver, its button is
// "Save", and the saved report is kept on this computer with no send
// tried (no attempt, nothing queued); the saved window says how to send it
// later. A refused loopback port had read "Not sent: ... Connection refused".
TEST(BugGlue, WithNoReceiverNamedAReportIsSavedAndNoSendIsTried) {
  AppFrames f;
  client::app::TavroselApp& a = *f.app;
  bug_report::BugReporter& r = a.bug->reporter;
  ASSERT_TRUE(a.mp.remembered.options.report_address.empty());
  ASSERT_EQ(a.mp.remembered.options.report_sending, options_ui::ReportSending::Ask);
  spots::record(true);
  f.frame();
  f.run("0 down F8\n1 up F8\n5 text The gun jams\n6 mods\n");
  ASSERT_TRUE(std::holds_alternative<bug_report::Stage::Writing>(r.stage.value));
  f.frame();
  std::string shown;
  for (const drawn_text::Run& run : drawn_text::runs()) shown += run.text + " ";
  EXPECT_NE(shown.find("Kept on this computer only: no receiver is named."), std::string::npos) << shown;
  EXPECT_NE(shown.find("Options, Bug reports, Receiver"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Save and send"), std::string::npos) << shown;
  EXPECT_FALSE(spots::find("Send the report")) << "no box to tick";
  EXPECT_EQ(r.address, "");
  EXPECT_FALSE(r.sends());

  const auto save = spots::find("Save");
  ASSERT_TRUE(save);
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", save->centre().x, save->centre().y));
  const auto* done = done_of(a);
  ASSERT_NE(done, nullptr);
  EXPECT_FALSE(done->sending);
  EXPECT_FALSE(r.uploader.is_sending(done->folder));
  EXPECT_EQ(r.uploader.result(done->folder), nullptr);
  const net::ReportFacts facts = net::ReportFolder::open(done->folder).value().facts;
  EXPECT_EQ(facts.upload.choice, net::UploadChoice::Local);
  EXPECT_EQ(facts.upload.attempts, 0u);
  f.frame();
  shown.clear();
  for (const drawn_text::Run& run : drawn_text::runs()) shown += run.text + " ";
  EXPECT_NE(shown.find("Kept on this computer only (not sent)."), std::string::npos) << shown;
  EXPECT_NE(shown.find("No receiver is named: to send it,"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Not sent"), std::string::npos) << shown;
  spots::record(false);
}

TEST(BugGlue, F8InADriveWritesAReportTheReplayerFollows) {
  AppFrames f;
  client::app::TavroselApp& a = *f.app;
  f.frame();
  a.enter_drive();
  ASSERT_TRUE(a.drive);
  ASSERT_TRUE(a.drive->tape);
  for (int i = 0; i < 240; ++i) f.frame();
  f.tap(client::Key::F8);
  bug_report::BugReporter& r = a.bug->reporter;
  ASSERT_TRUE(std::holds_alternative<bug_report::Stage::Writing>(r.stage.value));
  EXPECT_TRUE(a.drive->paused);  // while the player writes
  // The window's picture arrives.
  ASSERT_EQ(f.shell.picture_requests.size(), 1u);
  picture::Picture shot{1360, 820, std::vector<std::uint8_t>(1360 * 820 * 4, 40)};
  f.shell.picture_requests.front()(shot);
  f.shell.picture_requests.clear();
  f.frame();
  auto& w = *std::get<bug_report::Stage::Writing>(r.stage.value).w;
  EXPECT_NE(w.texture, nullptr);
  // F8 again, and a request, while the window is open start nothing.
  ui::REPORT_REQUESTED = true;
  f.tap(client::Key::F8);
  EXPECT_FALSE(ui::REPORT_REQUESTED.load());
  EXPECT_TRUE(f.shell.picture_requests.empty());
  // Two marks drawn with the pointer on the picture, and a description
  // typed into the box that took the keyboard.
  f.frame({client::TextEvent{"The turret stops turning"}});
  const auto [x0, y0, x1, y1] = w.annotator.shown;
  ASSERT_LT(x0, x1);
  const auto at = [&](float u, float v) { return client::PointerMove{x0 + u * (x1 - x0), y0 + v * (y1 - y0)}; };
  const auto drag = [&](float u0, float v0, float u1, float v1) {
    f.frame({at(u0, v0)});
    f.frame({client::ButtonEvent{client::Button::Primary, true, {}}});
    for (int i = 1; i <= 4; ++i) f.frame({at(u0 + (u1 - u0) * i / 4, v0 + (v1 - v0) * i / 4)});
    f.frame({client::ButtonEvent{client::Button::Primary, false, {}}});
  };
  drag(0.3f, 0.3f, 0.5f, 0.6f);  // a circle
  w.annotator.tool = annotate::AnnotateTool::Arrow;
  drag(0.8f, 0.1f, 0.55f, 0.4f);
  ASSERT_EQ(w.annotator.marks.size(), 2u);
  EXPECT_EQ(w.box.words(), "The turret stops turning");
  EXPECT_FALSE(w.annotator.enlarged);
  w.send = false;
  const std::uint64_t report_tick = w.capture.facts.tick;
  const auto saved = r.save(f.shell);
  ASSERT_TRUE(saved.saved.has_value());
  const fs::path folder = *saved.saved;
  f.frame();
  EXPECT_FALSE(a.drive->paused);  // resumed with the report done
  for (const char* name : {"report.md", "report.json", "screenshot.png", "annotated.png", "replay.tvr", "design.json",
                           "journal.txt", "log.txt"})
    EXPECT_TRUE(fs::exists(folder / name)) << name;
  bool design_file = false;
  for (const auto& e : fs::directory_iterator(folder / "designs")) design_file |= e.path().extension() == ".json";
  EXPECT_TRUE(design_file);
  const net::ReportFacts facts = net::ReportFolder::open(folder).value().facts;
  EXPECT_EQ(facts.marks.size(), 2u);
  EXPECT_EQ(facts.upload.choice, net::UploadChoice::Local);
  EXPECT_FALSE(facts.reproduce.empty());
  // The recording replays without parting from it, up to the report's tick.
  auto replayer = net::replay::Replayer::open(folder / "replay.tvr");
  ASSERT_TRUE(replayer.has_value()) << replayer.error().display();
  while (replayer->step()) {
  }
  EXPECT_FALSE(replayer->divergence.has_value()) << replayer->divergence->display();
  EXPECT_EQ(replayer->world.tick, report_tick);

  // Sent later from the Replays screen's table of reports: it goes through
  // the same queue (here to a closed port on this machine), which the
  // table shows while it works and which records the attempt.
  a.mp.remembered.options.report_sending = options_ui::ReportSending::Ask;
  a.mp.remembered.options.report_address = "127.0.0.1:9";
  a.replays_ui->reports = {net::ReportFolder::open(folder).value()};
  a.replays_ui->send_request = folder;
  f.frame();
  EXPECT_TRUE(a.replays_ui->may_send);
  EXPECT_FALSE(a.replays_ui->send_request.has_value());
  r.uploader.wait_idle();
  const auto* outcome = r.uploader.result(folder);
  ASSERT_NE(outcome, nullptr);
  EXPECT_FALSE(outcome->has_value());
  f.frame();
  EXPECT_TRUE(a.replays_ui->sending.empty());
}

// The report window as a player works it with the keys and the pointer:
// one Escape ends the report, also while the description box has the
// keyboard, and writes nothing; the buttons are clicked where they were
// drawn: Cancel, the picture enlarged and back, the box unticked, Save,
// then Copy path and Close in the saved window.
TEST(BugGlue, OneEscapeEndsTheReportAndTheButtonsTakeClicks) {
  AppFrames f;
  client::app::TavroselApp& a = *f.app;
  bug_report::BugReporter& r = a.bug->reporter;
  a.mp.remembered.options.report_address = "127.0.0.1:9";  // nothing leaves this machine
  f.frame();
  const auto writing = [&]() -> bug_report::Writing* {
    auto* w = std::get_if<bug_report::Stage::Writing>(&r.stage.value);
    return w ? w->w.get() : nullptr;
  };
  const auto nothing_written = [&] { return !fs::exists(r.base) || fs::is_empty(r.base); };
  // F8, then the description typed into the box that took the keyboard.
  const auto start = [&] {
    f.run("0 down F8\n1 up F8\n5 text The gun jams\n6 mods\n");
    ASSERT_NE(writing(), nullptr);
    EXPECT_EQ(writing()->box.words(), "The gun jams");
  };
  const auto click = [&](std::string_view label) {
    f.frame();
    const auto spot = spots::find(label);
    ASSERT_TRUE(spot) << label;
    const ImVec2 at = spot->centre();
    f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", at.x, at.y));
  };
  spots::record(true);

  start();
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);  // the box is being typed in
  f.run("0 down Escape\n1 up Escape\n");
  EXPECT_TRUE(r.stage.idle());
  EXPECT_TRUE(nothing_written());

  start();
  click("Cancel");
  EXPECT_TRUE(r.stage.idle());
  EXPECT_TRUE(nothing_written());

  // With the pointer resting on the window, the box still takes the keys.
  start();
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);
  f.run("0 down Escape\n1 up Escape\n");
  EXPECT_TRUE(r.stage.idle());
  EXPECT_TRUE(nothing_written());

  start();
  ASSERT_FALSE(f.shell.picture_requests.empty());
  picture::Picture shot{1360, 820, std::vector<std::uint8_t>(1360 * 820 * 4, 40)};
  f.shell.picture_requests.back()(shot);
  f.shell.picture_requests.clear();
  f.frame();
  click("Enlarge");
  ASSERT_NE(writing(), nullptr);
  EXPECT_TRUE(writing()->annotator.enlarged);
  click("Done");
  ASSERT_NE(writing(), nullptr);
  EXPECT_FALSE(writing()->annotator.enlarged);
  EXPECT_EQ(writing()->box.words(), "The gun jams");
  EXPECT_TRUE(writing()->send);
  click("Send the report");
  ASSERT_NE(writing(), nullptr);
  EXPECT_FALSE(writing()->send);
  click("Save");
  const auto* done = done_of(a);
  ASSERT_NE(done, nullptr);
  EXPECT_FALSE(done->sending);
  EXPECT_TRUE(fs::exists(done->folder / "report.json"));
  EXPECT_EQ(a.status, fmt::format("Bug report saved in {}", net::report::path_text(done->folder)));
  click("Copy path");
  ASSERT_NE(done_of(a), nullptr);
  EXPECT_TRUE(done_of(a)->copied);
  EXPECT_EQ(f.shell.clipboard(), net::report::path_text(fs::absolute(done_of(a)->folder)));
  click("Close");
  EXPECT_TRUE(r.stage.idle());
  spots::record(false);
}

// The description box worked with the keys a player uses on a description
// long enough to wrap: everything deleted, or typed over, and the undo and
// redo of it, each bringing back the words exactly (the lines' wrap gives
// no line feed of its own); a copy of everything puts the words on the
// clipboard, and the report saves them.
TEST(BugGlue, TheDescriptionBoxGivesBackThePlayersOwnWords) {
  AppFrames f;
  bug_report::BugReporter& r = f.app->bug->reporter;
  r.report_sending = options_ui::ReportSending::Never;
  f.frame();
  const std::string words =
      "The gunner got stuck after the turret was hit: the turret cannot move any more, not even by hand.\nThen the "
      "engine stopped.";
  f.run("0 down F8\n1 up F8\n5 text " + words.substr(0, words.find('\n')) +
        "\n6 down Enter\n7 up Enter\n8 text " + words.substr(words.find('\n') + 1) + "\n9 mods\n");
  auto* writing = std::get_if<bug_report::Stage::Writing>(&r.stage.value);
  ASSERT_NE(writing, nullptr);
  const bug_report::WordsBox& box = writing->w->box;
  ASSERT_EQ(box.words(), words);
  ASSERT_GT(std::ranges::count(box.text(), '\n'), 1) << "the words wrap in the box";
  // The key with Ctrl held, from that pass on.
  const auto with_ctrl = [](char key, int pass = 0) {
    return fmt::format("{1} mods ctrl\n{1} down {0} ctrl\n{2} up {0} ctrl\n{2} mods\n", key, pass, pass + 1);
  };
  const struct {
    const char* what;
    std::string keys;
    std::string words;
  } steps[] = {
      {"everything deleted", with_ctrl('A') + "2 down Delete\n3 up Delete\n", ""},
      {"the deletion undone", with_ctrl('Z'), words},
      {"and done again", with_ctrl('Y'), ""},
      {"and undone again", with_ctrl('Z'), words},
      {"everything typed over", with_ctrl('A') + "2 text x\n", "x"},
      {"the typing undone", with_ctrl('Z'), words},
      {"everything copied", with_ctrl('A') + with_ctrl('C', 2), words},
  };
  for (const auto& step : steps) {
    f.run(step.keys);
    EXPECT_EQ(box.words(), step.words) << step.what;
  }
  const char* clipboard = ImGui::GetClipboardText();
  ASSERT_NE(clipboard, nullptr);
  EXPECT_EQ(std::string(clipboard), words);
  const auto saved = r.save(f.shell);
  ASSERT_TRUE(saved.saved.has_value());
  EXPECT_NE(file_text(*saved.saved / "report.md").find(words), std::string::npos);
}

// A report begun with a description written in advance: the box takes the
// keys all the same. The buttons' labels are drawn at their sizes. The
// saved window of a report being sent keeps saying so, and looks again,
// while its folder cannot be read or says neither sent nor why not.
TEST(BugGlue, APrefilledReportTakesTheKeysAndTheSavedWindowWaitsForTheFolder) {
  AppFrames f;
  client::app::TavroselApp& a = *f.app;
  bug_report::BugReporter& r = a.bug->reporter;
  a.mp.remembered.options.report_address = "127.0.0.1:9";  // nothing leaves this machine
  f.frame();
  r.prefill = bug_report::Prefill{"The turret sticks", {}, false};
  f.run("0 down F8\n1 up F8\n");
  f.frame();
  f.frame();  // the box takes the keyboard in the frame after it asked
  auto* writing = std::get_if<bug_report::Stage::Writing>(&r.stage.value);
  ASSERT_NE(writing, nullptr);
  EXPECT_EQ(writing->w->box.words(), "The turret sticks");
  EXPECT_TRUE(ImGui::GetIO().WantTextInput);
  const auto save = drawn_text::find("Save and send");
  ASSERT_TRUE(save);
  EXPECT_NEAR(save->size, 16.0f, 0.01f);
  const auto cancel = drawn_text::find("Cancel");
  ASSERT_TRUE(cancel);
  EXPECT_NEAR(cancel->size, 14.0f, 0.01f);

  ASSERT_FALSE(f.shell.picture_requests.empty());
  f.shell.picture_requests.back()(picture::Picture{64, 40, std::vector<std::uint8_t>(64 * 40 * 4, 40)});
  f.shell.picture_requests.clear();
  f.frame();
  writing->w->annotator.enlarged = true;
  f.frame();
  f.frame();
  const auto done_button = drawn_text::find("Done");
  ASSERT_TRUE(done_button);
  EXPECT_NEAR(done_button->size, 15.0f, 0.01f);
  r.stage.value = bug_report::Stage::Idle{};

  const fs::path folder = f.folder.path / "bug-reports" / "2026-01-01T00-00-00Z-waiting";
  for (const bool readable : {false, true}) {
    if (readable) {
      // Facts that say the report is still to be sent, with no reason.
      fs::create_directories(folder);
      net::ReportFacts facts("designer");
      facts.upload.choice = net::UploadChoice::Send;
      std::ofstream(folder / "report.json") << sim::json::to_string(facts);
      ASSERT_TRUE(net::ReportFolder::open(folder)) << net::ReportFolder::open(folder).error();
    }
    r.stage.value = bug_report::Stage::Done{folder, false, true};
    f.shell.repaint_after.reset();
    f.frame();
    f.frame();
    EXPECT_TRUE(drawn_text::find("Sending to ")) << readable;
    EXPECT_FALSE(drawn_text::find("Not sent")) << readable;
    ASSERT_TRUE(f.shell.repaint_after) << readable;
    EXPECT_LE(*f.shell.repaint_after, std::chrono::milliseconds(100)) << readable;
  }
  r.stage.value = bug_report::Stage::Idle{};
}

// Sent from replay playback: the top bar's button, the playback paused
// while the player writes and started again after, the recording copied
// whole; Escape that ends the report leaves the playback open. Then the
// list alone, and the player's own skirmish server held for a report.
TEST(BugGlue, ReportsFromTheReplaysScreenAndASkirmishPauseWhatRuns) {
  AppFrames f;
  client::app::TavroselApp& a = *f.app;
  bug_report::BugReporter& r = a.bug->reporter;
  net::MatchSettings settings;
  settings.time_limit_s = 6;
  settings.score_limit = 0;
  const auto recorded = replay_scenes::record(a.mp.replays_dir(), settings, {{std::string(replay_scenes::host_name), 0}, {"Bot 1", 1}}, 4, 1u << 30);
  ASSERT_TRUE(recorded.has_value());
  replays::ReplaysUi& ui = *a.replays_ui;
  ui.show_list(a.mp.replays_dir());
  ui.watch(*recorded);
  ASSERT_TRUE(ui.playback.has_value());
  spots::record(true);
  for (int i = 0; i < 30; ++i) f.frame();
  ASSERT_TRUE(ui.playback->playing);
  const auto button = spots::find("Report bug (F8)");
  spots::record(false);
  ASSERT_TRUE(button.has_value());
  const ImVec2 at = button->centre();
  f.frame({client::PointerMove{at.x, at.y}});
  f.frame({client::ButtonEvent{client::Button::Primary, true, {}}});
  f.frame({client::ButtonEvent{client::Button::Primary, false, {}}});
  f.frame();  // a clicked report begins in the frame after the click
  const auto* writing = std::get_if<bug_report::Stage::Writing>(&r.stage.value);
  ASSERT_NE(writing, nullptr);
  const bug_report::Capture& c = writing->w->capture;
  EXPECT_EQ(c.facts.mode, "replay");
  EXPECT_EQ(c.facts.map, "Crossroads");
  EXPECT_GT(c.facts.tick, 0u);
  ASSERT_FALSE(c.facts.notes.empty());
  EXPECT_TRUE(c.facts.notes[0].starts_with("Watching ")) << c.facts.notes[0];
  EXPECT_TRUE(c.world_log.starts_with("--- the battle's log (recent) ---\n"));
  const auto* watched = std::get_if<bug_report::ReplaySource::Watched>(&c.replay.value);
  ASSERT_NE(watched, nullptr);
  EXPECT_EQ(watched->path, *recorded);
  EXPECT_FALSE(ui.playback->playing);
  const std::uint64_t held_at = ui.playback->tick();
  f.frame();
  EXPECT_EQ(ui.playback->tick(), held_at);
  const auto saved = r.save(f.shell);
  ASSERT_TRUE(saved.saved.has_value());
  f.frame();
  EXPECT_TRUE(ui.playback->playing);  // started again with the report written
  EXPECT_EQ(net::replay::Replay::open(*saved.saved / "replay.tvr")->records.size(),
            net::replay::Replay::open(*recorded)->records.size());
  f.tap(client::Key::Escape);  // closes the saved window, and only that
  EXPECT_TRUE(r.stage.idle());
  EXPECT_TRUE(ui.playback.has_value());

  // Paused by the player, it stays paused after a report.
  ui.playback->playing = false;
  f.tap(client::Key::F8);
  ASSERT_TRUE(r.stage.writing());
  f.tap(client::Key::Escape);
  EXPECT_TRUE(r.stage.idle());
  ASSERT_TRUE(ui.playback.has_value());
  EXPECT_FALSE(ui.playback->playing);

  // The list alone: only the option rows, no recording and no note.
  ui.close_playback();
  f.tap(client::Key::F8);
  ASSERT_TRUE(r.stage.writing());
  const auto* list = std::get_if<bug_report::Stage::Writing>(&r.stage.value);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->w->capture.facts.mode, "replays screen");
  EXPECT_EQ(list->w->capture.facts.settings.size(), 7u);
  EXPECT_TRUE(list->w->capture.facts.notes.empty());
  const auto* none = std::get_if<bug_report::ReplaySource::NoReplay>(&list->w->capture.replay.value);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->reason.empty());
  f.tap(client::Key::Escape);
  EXPECT_TRUE(r.stage.idle());

  // The player's own skirmish: its server is held while the report is
  // written, and let go after.
  ui.open = false;
  auto server = net::spawn_local(net::ServerConfig::local_config());
  ASSERT_TRUE(server.has_value()) << server.error();
  a.mp.server = std::move(*server);
  a.mp.skirmish = true;
  f.tap(client::Key::F8);
  ASSERT_TRUE(r.stage.writing());
  EXPECT_TRUE(a.mp.server->paused->load());
  f.tap(client::Key::Escape);
  EXPECT_TRUE(r.stage.idle());
  EXPECT_FALSE(a.mp.server->paused->load());
}

}  // namespace
}  // namespace client::bug_glue_test

namespace client::bug_glue_test {
namespace {

// The Replays screen's list of reports follows what happens to them: a
// report just saved is listed, the result of its sending shows, and so does
// the answer given in the crash notice.
TEST(BugGlue, TheReplaysScreensReportListIsReadAgain) {
  AppFrames f;
  client::app::TavroselApp& a = *f.app;
  bug_report::BugReporter& r = a.bug->reporter;
  a.mp.remembered.options.report_address = "127.0.0.1:9";  // refused: nothing leaves this machine
  // A crash folder of the last run, not yet noticed.
  const fs::path crash_folder = f.folder.path / "bug-reports" / "2026-01-01T00-00-00Z-crash";
  fs::create_directories(crash_folder);
  {
    net::ReportFacts facts("crash (designer)");
    facts.upload.choice = net::UploadChoice::Ask;
    std::ofstream(crash_folder / "report.json") << sim::json::to_string(facts);
  }
  f.frame();
  ASSERT_EQ(a.bug->notice.size(), 1u);
  a.replays_ui->show_list(a.mp.replays_dir());
  ASSERT_EQ(a.replays_ui->reports.size(), 1u);
  EXPECT_EQ(a.replays_ui->reports[0].facts.upload.choice, net::UploadChoice::Ask);
  a.mp.remembered.options.report_sending = options_ui::ReportSending::Never;  // the notice's answer: keep it here
  spots::record(true);
  const auto click = [&](std::string_view label) {
    f.frame();
    const auto spot = spots::find(label);
    ASSERT_TRUE(spot) << label;
    const ImVec2 at = spot->centre();
    f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", at.x, at.y));
  };
  click("Close");
  EXPECT_TRUE(a.bug->notice.empty());
  ASSERT_EQ(a.replays_ui->reports.size(), 1u);
  EXPECT_EQ(a.replays_ui->reports[0].facts.upload.choice, net::UploadChoice::Local);

  a.mp.remembered.options.report_sending = options_ui::ReportSending::Ask;
  ui::REPORT_REQUESTED = true;
  f.frame();
  f.frame();
  ASSERT_TRUE(std::holds_alternative<bug_report::Stage::Writing>(r.stage.value));
  click("Save and send");
  ASSERT_NE(done_of(a), nullptr);
  EXPECT_EQ(a.replays_ui->reports.size(), 2u);  // listed at once
  // The glue drains the upload's result in a frame: frames until it has.
  const fs::path folder = done_of(a)->folder;
  (void)waiting::wait_until([&] {
    f.frame();
    return !r.uploader.is_sending(folder);
  });
  ASSERT_FALSE(r.uploader.is_sending(folder));
  const auto saved = std::ranges::find_if(a.replays_ui->reports, [&](const net::ReportFolder& x) {
    return x.path.filename() == done_of(a)->folder.filename();
  });
  ASSERT_NE(saved, a.replays_ui->reports.end());
  EXPECT_TRUE(saved->facts.upload.error) << "the refusal is read back";
  spots::record(false);
  r.stage.value = bug_report::Stage::Idle{};
}

// The text of every run the last frame drew, a blank between runs (where a
// wrapped line broke at one).
std::string drawn() {
  std::string shown;
  for (const drawn_text::Run& run : drawn_text::runs()) shown += run.text + " ";
  return shown;
}

// A report asked for with a click photographs the screen as the player saw
// it before: the frame its picture is taken of draws neither the menu or
// button clicked nor the hover text the pointer raised over it (the click's
// own frame drew both), and the report's window comes after that frame.
TEST(BugGlue, AClickedReportPhotographsTheScreenWithoutTheMenuOrItsHoverText) {
  struct Case {
    const char* name;
    const char* hover;  // how the control's hover text begins
    // Brings the control onto the screen; where to click it.
    std::function<std::optional<ImVec2>(AppFrames&)> show;
  };
  const Case cases[] = {
      {"the Bug menu's entry", "Save a screenshot, the design",
       [](AppFrames& f) -> std::optional<ImVec2> {
         f.click("Bug");
         f.frame();
         const auto entry = drawn_text::find("Report a bug... (F8)");
         if (!entry) return std::nullopt;
         return ImVec2(entry->centre_x(), (entry->y0 + entry->y1) / 2);
       }},
      {"the floating button of a drive", "Save a replay, a screenshot",
       [](AppFrames& f) -> std::optional<ImVec2> {
         f.app->enter_drive();
         for (int i = 0; i < 3; ++i) f.frame();
         const auto button = spots::find("Report bug (F8)");
         if (!button) return std::nullopt;
         return button->centre();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppFrames f;
    bug_report::BugReporter& r = f.app->bug->reporter;
    spots::record(true);
    f.frame();
    const std::optional<ImVec2> at = c.show(f);
    ASSERT_TRUE(at);
    f.frame({client::PointerMove{at->x, at->y}});
    f.frame();  // the toolkit measures a hover text in its first frame and shows it from the next
    ASSERT_NE(drawn().find(c.hover), std::string::npos) << "the hover text shows: " << drawn();
    f.frame({client::ButtonEvent{client::Button::Primary, true, {}}});
    f.frame({client::ButtonEvent{client::Button::Primary, false, {}}});
    // The click's frame: what was clicked is still drawn, no picture yet.
    EXPECT_TRUE(f.app->bug->clicked_request);
    EXPECT_TRUE(f.shell.picture_requests.empty());
    EXPECT_TRUE(r.stage.idle());
    f.frame();
    ASSERT_EQ(f.shell.picture_requests.size(), 1u);
    EXPECT_TRUE(r.stage.writing());
    const std::string pictured = drawn();
    EXPECT_EQ(pictured.find(c.hover), std::string::npos) << pictured;
    EXPECT_EQ(pictured.find("Report a bug... (F8)"), std::string::npos) << pictured;
    EXPECT_EQ(pictured.find("What happened?"), std::string::npos) << "the report window comes after";
    EXPECT_TRUE(ImGui::GetCurrentContext()->OpenPopupStack.empty());
    // The report's window follows (shown once the toolkit has measured it).
    f.frame();
    f.frame();
    EXPECT_NE(drawn().find("What happened?"), std::string::npos);
    spots::record(false);
  }
}

// With Options set to never send, nothing a player reads promises a send:
// the Bug menu's entry says where the report is kept; the report window
// notes a blank description; the saved window names the folder it stays in.
TEST(BugGlue, UnderNeverSendTheTextsSayWhereTheReportIsKept) {
  AppFrames f;
  client::app::TavroselApp& a = *f.app;
  bug_report::BugReporter& r = a.bug->reporter;
  options_ui::Options never = a.mp.remembered.options;
  never.report_sending = options_ui::ReportSending::Never;
  never.report_address = "127.0.0.1:9";  // a receiver named, and still nothing sent
  a.mp.set_options(never);
  spots::record(true);
  f.frame();
  f.click("Bug");
  f.frame();
  const auto entry = drawn_text::find("Report a bug... (F8)");
  ASSERT_TRUE(entry);
  f.frame({client::PointerMove{entry->centre_x(), (entry->y0 + entry->y1) / 2}});
  const std::string tip = spots::last_tip().value_or("");
  EXPECT_NE(tip.find("in bug-reports on this computer: Options say bug reports are never sent"), std::string::npos)
      << tip;
  EXPECT_EQ(tip.find("to send"), std::string::npos) << tip;
  f.tap(client::Key::Escape);  // the menu closes
  ASSERT_TRUE(ImGui::GetCurrentContext()->OpenPopupStack.empty());

  f.tap(client::Key::F8);
  ASSERT_TRUE(r.stage.writing());
  f.frame();
  EXPECT_NE(drawn().find("No description yet: Save keeps the report without one"), std::string::npos) << drawn();
  EXPECT_NE(drawn().find("Kept on this computer only: Options say bug reports are never sent."), std::string::npos);
  f.frame({client::TextEvent{"The gun jams"}});
  f.frame();
  EXPECT_EQ(drawn().find("No description yet"), std::string::npos) << drawn();
  f.run("0 mods ctrl\n0 down A ctrl\n1 up A ctrl\n1 mods\n2 down Delete\n3 up Delete\n4 mods\n");  // all deleted
  auto* w = std::get_if<bug_report::Stage::Writing>(&r.stage.value);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->w->box.words(), "");
  EXPECT_NE(drawn().find("No description yet"), std::string::npos) << drawn();
  const auto save = spots::find("Save");
  ASSERT_TRUE(save);
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", save->centre().x, save->centre().y));
  const auto* done = done_of(a);
  ASSERT_NE(done, nullptr);
  EXPECT_TRUE(done->folder.filename().string().ends_with("Z-report")) << done->folder;
  EXPECT_FALSE(done->sending);
  f.frame();
  const std::string saved = drawn();
  EXPECT_NE(saved.find("Kept on this computer only (not sent)."), std::string::npos) << saved;
  EXPECT_NE(saved.find("Options say bug reports are never sent: it stays in the folder below, on this computer."),
            std::string::npos)
      << saved;
  EXPECT_EQ(saved.find("Send it later"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("send it from"), std::string::npos) << saved;
  spots::record(false);
  r.stage.value = bug_report::Stage::Idle{};
}

// A drive on the Drive workplace while the multiplayer state is in a lobby:
// the floating report button is there, as in any drive.
TEST(BugGlue, TheFloatingButtonShowsInADriveBesideALobby) {
  AppFrames f;
  client::app::TavroselApp& a = *f.app;
  auto out = net::channel<net::Bytes>();
  auto in = net::channel<net::FromServer>();
  a.mp.client.emplace(std::move(out.first), std::move(in.second), net::TcpStream());
  a.mode = client::app::Mode::Drive;
  a.enter_drive();
  ASSERT_TRUE(a.drive);
  spots::record(true);
  f.frame();
  f.frame();
  EXPECT_TRUE(spots::find("Report bug (F8)"));
  spots::record(false);
}

// In a drive the report button stands just above the crew priorities
// button, in the corner the display keeps free: it touches neither that
// button nor the map scale's label under it, and a press on the crew
// button's top edge goes to the crew button, not to a report.
TEST(BugGlue, TheFloatingButtonStandsAboveTheCrewButtonClearOfTheScale) {
  AppFrames f(scene_shot(BugScene::Button));
  spots::record(true);
  f.frame();
  f.frame();
  const auto bug = spots::find("Report bug (F8)");
  spots::record(false);
  ASSERT_TRUE(bug);
  const std::optional<client::crew_priorities_ui::ButtonBox> crew = client::crew_priorities_ui::button_shown();
  ASSERT_TRUE(crew);
  EXPECT_LE(bug->max.y + 4, crew->top + 0.01f) << "on the crew button";
  EXPECT_NEAR(bug->min.x, crew->left, 0.5f);
  // The scale's label: a length in metres under the crew button.
  std::optional<drawn_text::Run> scale;
  for (const drawn_text::Run& r : drawn_text::runs())
    if (r.text.ends_with(" m") && r.y0 >= crew->top && r.x0 < crew->right) scale = r;
  ASSERT_TRUE(scale) << "no scale label under the crew button";
  EXPECT_FALSE(bug->max.x > scale->x0 && scale->x1 > bug->min.x && bug->max.y > scale->y0 && scale->y1 > bug->min.y)
      << "on the scale's label " << scale->text;
  const float x = (crew->left + crew->right) / 2, y = crew->top + 1;
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", x, y));
  EXPECT_TRUE(client::crew_priorities_ui::is_open());
  EXPECT_TRUE(f.app->bug->reporter.stage.idle());
}

// A report taken in a match on someone else's server, over a connection
// fed by hand: the player's vehicle fact names the design picked for the
// match, and a career mission's lost-vehicle check waits for a scoreboard.
TEST(BugGlue, AMatchCaptureNamesThePickedDesignAndWaitsForTheScores) {
  AppFrames f;
  client::app::TavroselApp& a = *f.app;
  auto out = net::channel<net::Bytes>();
  auto in = net::channel<net::FromServer>();
  a.mp.client.emplace(std::move(out.first), std::move(in.second), net::TcpStream());
  a.mp.client->you = 1;
  static const sim::Vehicle tank = sim::samples::casemate_tank().compile_vehicle();
  auto session = std::make_unique<net::Session>();
  for (std::uint32_t id : {1u, 2u}) {
    session->replica.world.units.emplace_back(fmt::format("u{}", id), 0, sim::Brain{sim::Brain::Player{}}, tank,
                                              sim::Pose{{10.0 * id, 0.0}, 0.0});
    net::SlotInfo slot;
    slot.player = id;
    slot.name = fmt::format("P{}", id);
    session->slots.push_back(slot);
  }
  a.mp.client->session = std::move(session);
  a.mp.pick = DesignPick::make(std::nullopt, sim::samples::casemate_tank().to_json());
  ASSERT_TRUE(a.mp.pick->accepted);
  const std::string picked = a.mp.pick->accepted->name;
  ASSERT_FALSE(picked.empty());
  const client::app::Rect content{0, 0, 1360, 820};

  bug_report::Capture c = a.bug_capture(content);
  EXPECT_EQ(c.facts.mode, "match on someone else's server");
  ASSERT_TRUE(c.facts.player_vehicle);
  EXPECT_EQ(c.facts.player_vehicle->design, picked);
  EXPECT_EQ(c.facts.player_vehicle->unit, 0u);

  // A career mission the player joined late (no slot of theirs): with no
  // scoreboard yet there is no lost vehicle to tell of; with one there is.
  net::Session& s = *a.mp.client->session;
  s.settings.career = net::CareerMatch{"m1"};
  s.slots[0].player = 9;
  const auto lost_note = [](const bug_report::Capture& c) {
    return std::ranges::any_of(c.facts.notes, [](const std::string& n) { return n.starts_with("The player's vehicle was lost"); });
  };
  EXPECT_FALSE(lost_note(a.bug_capture(content)));
  net::ScoreRow row;
  row.player = 2;
  s.scoreboard.rows.push_back(row);
  EXPECT_TRUE(lost_note(a.bug_capture(content)));
}

TEST(SentLog, NeverHoldsTheHellosPassword) {
  net::ServerConfig config = net::ServerConfig::local_config();
  config.password = "hunter2-secret";
  auto server = net::spawn_local(config);
  ASSERT_TRUE(server.has_value()) << server.error();
  auto client = net::Client::connect(server->addr.text(), "Anna", "hunter2-secret");
  ASSERT_TRUE(client.has_value()) << client.error();
  client->send_chat("hello all");
  client->set_ready(true);
  const std::string sent = bug_report::sent_jsonl(*client->sent);
  EXPECT_NE(sent.find("hello all"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("hunter2"), std::string::npos) << sent;
  for (std::size_t at = 0; at < sent.size();) {
    const std::size_t end = sent.find('\n', at);
    const std::string line = sent.substr(at, end - at);
    EXPECT_TRUE(line.starts_with("{\"tick\":")) << line;
    at = end + 1;
  }
}

}  // namespace
}  // namespace client::bug_glue_test
