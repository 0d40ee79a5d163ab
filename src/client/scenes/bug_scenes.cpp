// The bug-report scenes: the report window over a drive, the designer, the
// ammunition window and a match on 127.0.0.1, its enlarged picture, the
// saved window with and without an upload (to a receiver on 127.0.0.1), the
// Replays screen's list of reports and a report's recording watched, an
// opened report's design, the crash notice, the floating button and the
// options. What a scene writes goes to a private folder of its own in the
// temporary folder.

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/scenes/families.hpp"
#include "client/multiplayer/mp_scenes.hpp"
#include "client/app/options_window.hpp"
#include "client/bugreport/glue.hpp"
#include "client/drive/drive_state.hpp"
#include "client/recordings/drive_tape.hpp"
#include "client/replays/replays_ui.hpp"
#include "client/ui/perf.hpp"
#include "net/client/client.hpp"
#include "net/protocol/settings.hpp"
#include "net/report/receiver.hpp"
#include "net/platform/socket.hpp"
#include "sim/design/design.hpp"
#include "sim/geom/geom.hpp"
#include "sim/shell/shell_model.hpp"

namespace client::scenes {

namespace fs = std::filesystem;
using net::report::Mark;

namespace {

constexpr net::report::Colour bug_scene_red{235, 45, 45};
constexpr net::report::Colour bug_scene_yellow{255, 210, 30};

bug_report::Prefill gunner_report(bool enlarged) {
  bug_report::Prefill p;
  p.words =
      "The gunner got stuck: after the hit on the engine the turret cannot move any more, although the gunner is at his "
      "post.";
  p.marks.push_back(Mark{Mark::Ellipse{bug_scene_red, 3.5f, {715, 335}, {915, 490}}});
  p.marks.push_back(Mark{Mark::Arrow{bug_scene_yellow, 3.5f, {1010, 200}, {880, 345}}});
  p.marks.push_back(Mark{Mark::Text{bug_scene_yellow, 26.0f, {930, 160}, "Turret stuck"}});
  p.enlarged = enlarged;
  return p;
}

const ui::Rect bug_scene_rect{0, 0, 1360, 820};

// Crossroads, teams, ten minutes or 20 points, two bots: the match a report
// is written over.
net::MatchSettings bug_scene_match() {
  net::MatchSettings s;  // the defaults hold the rest: no fog, 10 waves, 3 lives, no budget
  s.map = "Crossroads";
  s.mode = net::Mode::Teams;
  s.time_limit_s = 600;
  s.score_limit = 20;
  s.bots = 2;
  s.bot_skill = sim::AiSkill::Normal;
  s.bot_vehicles = net::BotVehicles::Stock;
  return s;
}

}  // namespace

// A private folder for the scene's files: made new with mode 0700 (never a
// fixed name others could have prepared in the shared temporary folder).
static std::optional<fs::path> bug_scene_folder() {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "tavrosel-bug-scenes-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return std::nullopt;
  return fs::path(pattern);
}

void stage_bug_scene(TavroselApp& app, BugScene scene) {
  const auto folder = bug_scene_folder();
  if (!folder) return;
  app.bug_scene_dir = *folder;
  app.mp.settings_path = *folder / "tavrosel-settings.json";
  app.mp.remembered.name = "Ada";
  // The frame-time read-out as a player has it (the option's default): the
  // report's windows and the status line are seen beside it, not in a
  // picture the read-out left.
  perf::MODE = options_ui::Options{}.perf;
  perf::meter() = perf::Meter{};  // this scene's frames only, as in a game just started
  bug_report::BugReporter& r = app.bug->reporter;
  r.base = *folder / "bug-reports";
  app.scene_bug_base = true;

  const auto edited_design = [&] {
    if (!app.editor.design.engines.empty()) {
      (void)app.editor.select_picked(Picked::of(Picked::Kind::Engine, 0));
      (void)app.editor.nudge(1, 0);
      (void)app.editor.nudge(1, 0);
    }
    (void)app.editor.select_picked(std::nullopt);
    app.pick_tool(Tool::Select);
  };
  const auto drive_for = [&](double seconds) {
    app.enter_drive();
    if (!app.drive) return;
    auto tape = DriveTape::start(app.mp.replays_dir(), remembered::Retention::newest(50), app.editor.design.name,
                                 app.editor.design.to_json(), *app.drive->world);
    if (tape) app.drive->tape = std::make_unique<DriveTape>(std::move(*tape));
    app.drive->run_script(seconds);
  };
  const auto delayed = [&](std::uint32_t frames) {
    app.bug->delayed_request.armed = true;
    app.bug->delayed_request.frames = frames;
  };
  const auto write_now = [&](std::string_view words, bool send) -> std::optional<fs::path> {
    bug_report::Capture c = app.bug_capture(bug_scene_rect);
    auto written = bug_report::write_report_full(r.base, c, words, std::nullopt, bug_report::Annotations{{}, send});
    if (!written) return std::nullopt;
    return *written;
  };
  const auto sent_report = [&](bool sent, std::string_view words) -> std::optional<fs::path> {
    drive_for(4.0);
    const auto written = write_now(words, true);
    if (!written) return std::nullopt;
    if (!sent) {
      // A port where nothing listens: bound, read, closed.
      std::string address;
      {
        auto listener = net::TcpListener::bind(net::SocketAddr::loopback(0));
        if (!listener) return written;
        auto bound = listener->local_addr();
        if (!bound) return written;
        address = bound->text();
      }
      (void)report_send::send_now(*written, address, std::chrono::seconds(5), std::chrono::seconds(60));
      return written;
    }
    net::ReceiverConfig config;
    config.bind = "127.0.0.1:0";
    config.dir = *folder / "received";
    auto receiver = net::report_upload::spawn_receiver(config);
    if (!receiver) return std::nullopt;
    (void)report_send::send_now(*written, receiver->addr.text(), std::chrono::seconds(5), std::chrono::seconds(60));
    // The receiver serves each connection on a thread of its own that
    // outlives its handle: the scene waits until it has let go of its
    // connection, so that nothing of the receiver runs on into the frames.
    for (int waited = 0; waited < 500; ++waited) {
      bool open = true;
      if (auto state = receiver->shared->state.lock()) open = (**state).open > 0;
      if (!open) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return written;
  };

  // A report of a drive and one of the designer, both kept here; the first
  // one's folder.
  const auto two_reports = [&]() -> std::optional<fs::path> {
    edited_design();
    drive_for(12.0);
    const auto first = write_now("The gunner got stuck: the turret cannot move after the engine was hit", false);
    app.mode = Mode::Design;
    app.drive.reset();
    (void)write_now("Moving the engine twice leaves a gap in the hull", false);
    return first;
  };
  const auto crash_values = [&] {
    crash::set_context({"test drive", "proving ground", std::nullopt, 0, 3127, nullptr});
    return crash::write_crash(r.base, "attempt to subtract with overflow", "src/sim/crew/tasks.cpp:812:21",
                              "(backtrace)");
  };

  switch (scene) {
    case BugScene::Drive:
    case BugScene::Enlarged:
      edited_design();
      drive_for(6.0);
      delayed(8);
      r.prefill = gunner_report(scene == BugScene::Enlarged);
      break;
    case BugScene::Button:
      edited_design();
      drive_for(6.0);
      break;
    case BugScene::Designer: {
      edited_design();
      delayed(8);
      bug_report::Prefill p;
      p.words = "Moving the engine twice leaves a gap in the hull";
      p.marks.push_back(Mark{Mark::Rect{bug_scene_red, 3.5f, {600, 330}, {760, 470}}});
      r.prefill = std::move(p);
      break;
    }
    case BugScene::Window: {
      app.mode = Mode::Range;
      app.range.replay = false;
      const std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
      const auto it = std::find_if(stock.begin(), stock.end(), [](const auto& s) { return s.name == "75 mm AP-cluster"; });
      app.range.select_preset(it == stock.end() ? 0 : static_cast<std::size_t>(it - stock.begin()));
      app.ammo.open = true;
      app.ammo.follow(app.range.opened);
      app.ammo.select({0});
      delayed(12);
      bug_report::Prefill p;
      p.words = "The bomblet batch shows 0 rounds after I changed the fuse";
      p.marks.push_back(Mark{Mark::Ellipse{bug_scene_red, 3.5f, {420, 120}, {760, 260}}});
      r.prefill = std::move(p);
      break;
    }
    case BugScene::Saved:
      drive_for(4.0);
      if (const auto written = write_now("The gunner got stuck", false))
        r.stage.value = bug_report::Stage::Done{*written, false, false};
      break;
    case BugScene::Sent:
    case BugScene::NotSent:
      if (const auto written = sent_report(scene == BugScene::Sent, "The gunner got stuck"))
        r.stage.value = bug_report::Stage::Done{*written, false, true};
      break;
    case BugScene::OpenDesign: {
      (void)two_reports();
      app.show_open_report();
      bug_report::OpenReport& o = app.bug->open_report;
      for (const net::ReportFolder& f : o.folders) {
        if (f.facts.mode != "designer") continue;
        std::vector<fs::path> files = bug_report::report_design_files(f.path);
        const std::size_t index = files.size() >= 2 ? files.size() - 2 : 0;
        if (index < files.size())
          if (auto loaded = app.load_report_design(files[index]); !loaded) o.error = loaded.error();
        o.chosen = std::pair{f.path, std::move(files)};
        o.index = index;
        break;
      }
      break;
    }
    case BugScene::Crash:
      if (auto written = crash_values()) app.bug->notice = {*written};
      break;
    case BugScene::Options:
      app.mp.options_open = true;
      options_ui::SHOW_END = true;
      break;
    case BugScene::List:
      (void)two_reports();
      (void)sent_report(true, "Shells pass through the wreck");
      (void)sent_report(false, "The loader stops after a reload");
      app.mode = Mode::Design;
      app.drive.reset();
      (void)crash_values();
      app.replays_ui->show_list(app.mp.replays_dir());
      break;
    case BugScene::Open: {
      const auto first = two_reports();
      app.replays_ui->show_list(app.mp.replays_dir());
      if (!first) break;
      app.replays_ui->watch_report(*first);
      if (replays::Playback* p = app.replays_ui->playback ? &*app.replays_ui->playback : nullptr) {
        // The seek to ten seconds before the report, done before the first
        // frame.
        for (int slices = 0; p->seek && slices < 1000; ++slices) p->update(0.0, 100'000'000);
      }
      app.replays_ui->zoom = 9.0;
      break;
    }
    case BugScene::Match: {
      const net::MatchSettings match = bug_scene_match();
      if (!mp_scenes::with_second_player(app.mp, app.editor.design.to_json(), match, 3.0, 0)) break;
      mp_scenes::play(app.mp, 20.0, {-125.0, 80.0});
      app.mp.zoom = 9.0;
      app.mp.scripted_controls.reset();
      delayed(8);
      bug_report::Prefill p;
      const std::string guest = app.mp.extra_clients.empty() ? std::string("Ugo") : app.mp.extra_clients.front().name;
      p.words = guest + "'s shell went through the wall by the crossroads";
      r.prefill = std::move(p);
      break;
    }
  }
}

}  // namespace client::scenes
