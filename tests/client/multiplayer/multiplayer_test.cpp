// The ways into and out of a session: skirmishes and their match settings,
// hosting, leaving, and the housekeeping of this computer's recordings.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "client/multiplayer/menu.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/multiplayer/screens.hpp"
#include "client/recordings/auto_replay.hpp"
#include "net/client/session.hpp"
#include "net/ops/ops.hpp"
#include "net/platform/file.hpp"
#include "net/replay/replay.hpp"
#include "sim/design/samples.hpp"
#include "tests/wait_until.hpp"

namespace client {
namespace multiplayer_test {

namespace fs = std::filesystem;

// A folder of its own for one test, removed afterwards.
struct Scratch {
  fs::path dir;
  explicit Scratch(std::string_view name) {
    // The process id keeps two runs of the tests at the same moment out of each other's folder,
    // and the name does the same for two tests of one run. An id can come round again, so whatever
    // an earlier run left under it is cleared before the folder is made.
    dir = fs::temp_directory_path() / fmt::format("tavrosel-mp-{}-{}", name, ::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() {
    // The error_code overload reports a failure instead of throwing it. An exception leaving a
    // destructor would end the whole test program, so a folder that cannot be removed is simply
    // left behind.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Sets the three fields given and leaves the rest at the defaults of SkirmishSetup. The
// expectations below lean on those defaults wherever a test does not change a field itself.
remembered::SkirmishSetup setup(net::Mode mode, std::uint32_t enemies, std::uint32_t mates) {
  remembered::SkirmishSetup s;
  s.mode = mode;
  s.enemies = enemies;
  s.team_mates = mates;
  return s;
}

// Each row pairs a setup with the settings expected of it. Twelve bots is the ceiling, and in
// Teams the enemies are counted first, at least one of them: 0 enemies and 20 mates give {11, 1},
// while 40 enemies and 5 mates give {0, 12}. A free-for-all setup comes out as Teams, its 1 mate
// and 3 enemies as {1, 3}.
TEST(SkirmishSettings, EveryMode) {
  struct Case {
    remembered::SkirmishSetup setup;
    net::Mode mode;
    std::uint32_t time, score, bots;
    std::optional<std::array<std::uint32_t, 2>> split;
    std::uint32_t dummies;
    std::uint8_t attackers;
  };
  // With attack off only attackers changes, from 0 to 1. The split stays {2, 3}, the mates before
  // the enemies, so the player's side keeps its place whichever role it has.
  auto defend = setup(net::Mode::AttackDefence, 3, 2);
  defend.attack = false;
  // In the sandbox the opponents come from sandbox_enemies, and the 5 passed as enemies counts for
  // nothing: 20 mates against 0 give {12, 0}. The 30 dummies are cut to 12.
  auto sandbox = setup(net::Mode::Sandbox, 5, 20);
  sandbox.sandbox_enemies = 0;
  sandbox.dummies = 30;
  // The sandbox's enemies also come before the mates: 10 of the 12 places go to them, and the 4
  // mates asked for become 2. The dummies are left alone here, so the 3 expected is the default.
  auto shooting = setup(net::Mode::Sandbox, 5, 4);
  shooting.sandbox_enemies = 10;
  const std::array<std::uint32_t, 2> s11_1{11, 1};
  const Case cases[] = {
      {setup(net::Mode::Teams, 0, 20), net::Mode::Teams, 600, 10, 12, s11_1, 0, 0},
      {setup(net::Mode::FreeForAll, 3, 1), net::Mode::Teams, 600, 10, 4, std::array<std::uint32_t, 2>{1, 3}, 0, 0},
      {setup(net::Mode::Teams, 40, 5), net::Mode::Teams, 600, 10, 12, std::array<std::uint32_t, 2>{0, 12}, 0, 0},
      {setup(net::Mode::AttackDefence, 3, 2), net::Mode::AttackDefence, 480, 0, 5, std::array<std::uint32_t, 2>{2, 3}, 0, 0},
      {defend, net::Mode::AttackDefence, 480, 0, 5, std::array<std::uint32_t, 2>{2, 3}, 0, 1},
      {setup(net::Mode::WaveDefence, 8, 20), net::Mode::WaveDefence, 0, 0, 12, std::nullopt, 0, 0},
      {setup(net::Mode::BossBattle, 8, 3), net::Mode::BossBattle, 0, 0, 3, std::nullopt, 0, 0},
      {sandbox, net::Mode::Sandbox, 0, 0, 12, std::array<std::uint32_t, 2>{12, 0}, 12, 0},
      {shooting, net::Mode::Sandbox, 0, 0, 12, std::array<std::uint32_t, 2>{2, 10}, 3, 0},
  };
  for (const Case& c : cases) {
    const net::MatchSettings m = skirmish_settings(c.setup);
    // Names the mode asked for, not the one expected, because a free-for-all row expects Teams and
    // would otherwise read like the rows beside it.
    SCOPED_TRACE(static_cast<int>(c.setup.mode));
    EXPECT_EQ(m.mode, c.mode);
    EXPECT_EQ(m.time_limit_s, c.time);
    EXPECT_EQ(m.score_limit, c.score);
    EXPECT_EQ(m.bots, c.bots);
    EXPECT_EQ(m.bot_split, c.split);
    EXPECT_EQ(m.dummies, c.dummies);
    EXPECT_EQ(m.attackers, c.attackers);
    EXPECT_EQ(m.lives, 3u);
    EXPECT_FALSE(m.career || m.boss_lives || m.boss_design);
  }
  // Budget, map and fog pass through as they were set, with no clamping or replacement on the way.
  auto budgeted = setup(net::Mode::Teams, 2, 0);
  budgeted.budget = 30000;
  budgeted.map = "Steppe";
  budgeted.fog = true;
  const net::MatchSettings m = skirmish_settings(budgeted);
  EXPECT_EQ(m.budget, 30000u);
  EXPECT_EQ(m.map, "Steppe");
  EXPECT_TRUE(m.fog);
}

// On the usual port 7777 a friend needs the address alone. On another port the note has to say so
// and put the port after the address, or friends would try the wrong one.
TEST(HostNote, BothForms) {
  EXPECT_EQ(host_note(std::string("192.168.1.20"), 7777),
            "You are hosting. Friends on your network type 192.168.1.20. Over the internet, forward TCP port 7777 on "
            "your router to this computer and give them your public address.");
  EXPECT_EQ(host_note(std::nullopt, 7777),
            "You are hosting. Friends on your network type this computer's address. Over the internet, forward TCP port "
            "7777 on your router to this computer and give them your public address.");
  EXPECT_EQ(host_note(std::nullopt, 40123),
            "Port 7777 is busy, so this game listens on port 40123. Friends on your network type this computer's "
            "address:40123. Over the internet, forward TCP port 40123 to this computer.");
  // A computer without a network may have no address to give, so none is accepted. A loopback
  // address is not, since on a friend's computer it would mean that computer itself.
  if (auto a = own_address()) {
    EXPECT_FALSE(a->starts_with("127.")) << *a;
  }
}

TEST(Host, RefusedNameChangesNothingButTheError) {
  Scratch s("host-name");
  Multiplayer mp(remembered::Remembered{}, s.dir / "tavrosel-settings.json", false);
  // One Multiplayer goes through all three names, so each error must also replace the one before
  // it. The last name is 25 characters, one over the limit.
  for (const auto& [name, error] :
       {std::pair<std::string, std::string>{"   ", "Your name: choose a name."},
        {"a\tb", "Your name: a name cannot contain control characters."},
        {std::string(25, 'x'), "Your name: a name can be at most 24 characters."}}) {
    mp.remembered.name = name;
    mp.host();
    EXPECT_EQ(mp.error, error);
    // The name has to be checked before anything starts: a refusal that came later could leave a
    // server running or a connection attempt under way.
    EXPECT_FALSE(mp.server || mp.connecting || mp.host_note);
  }
  EXPECT_EQ(mp.saves(), 0u);
}

TEST(Host, ServesUnderTheTrimmedNameAndJoinsIt) {
  Scratch s("host");
  Multiplayer mp(remembered::Remembered{}, s.dir / "tavrosel-settings.json", false);
  mp.remembered.name = "  Anna  ";
  mp.password = "open sesame";
  // Planted so that the check after host() shows a successful start clearing an earlier failure.
  mp.error = "an old failure";
  mp.host();
  ASSERT_TRUE(mp.server) << mp.error.value_or("");
  EXPECT_FALSE(mp.error);
  ASSERT_TRUE(mp.host_note);
  // Taken from the running server, because another program on the test machine may hold 7777. Both
  // outcomes are valid, and the note is checked against whichever one happened.
  const std::uint16_t port = mp.server->addr.port();
  if (port == 7777) EXPECT_TRUE(mp.host_note->starts_with("You are hosting."));
  else EXPECT_TRUE(mp.host_note->starts_with("Port 7777 is busy, so this game listens on port"));
  ASSERT_TRUE(mp.connecting);
  EXPECT_EQ(mp.connecting->label, fmt::format("Connecting to 127.0.0.1:{} ...", port));
  EXPECT_EQ(mp.saves(), 1u);
  (void)waiting::wait_until([&] {
    // Nothing moves unless update is called, so the wait itself drives the connection. It also
    // stops when the attempt ends without a client, so that a failure shows its error at once and
    // does not use up the ten seconds.
    mp.update(0.002);
    return mp.client || !mp.connecting;
  }, std::chrono::seconds(10));
  ASSERT_TRUE(mp.client) << mp.error.value_or("");
  EXPECT_TRUE(mp.showing);
  EXPECT_EQ(mp.client->name, "Anna");
  EXPECT_EQ(mp.client->server_name, "Anna's game");
  (void)waiting::wait_until([&] {
    // A client can exist before the server's first lobby state has arrived. The host is compared
    // with the player's own id only once the lobby lists somebody.
    mp.update(0.002);
    return !mp.client || !mp.client->lobby.players.empty();
  }, std::chrono::seconds(10));
  EXPECT_EQ(mp.client->lobby.host, mp.client->you);

  // The password is kept nowhere the game writes or a bug report copies.
  std::ifstream settings(s.dir / "tavrosel-settings.json");
  // The extra parentheses around the first iterator are needed: without them C++ reads this line
  // as the declaration of a function named text.
  const std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("open sesame"), std::string::npos);
  {
    // The inner block ends log before mp.leave() runs, so the list of sent lines is not still
    // locked while the session is taken down.
    auto log = mp.client->sent->lock();
    ASSERT_TRUE(log);
    for (const net::Sent& line : **log) EXPECT_EQ(line.text.find("open sesame"), std::string::npos) << line.text;
  }

  mp.leave();
  EXPECT_FALSE(mp.client || mp.server || mp.connecting || mp.host_note);
  EXPECT_TRUE(mp.showing);  // leaving a server keeps the window on the connect screen
}

// The sample tank as JSON text, the form in which start_skirmish takes a design.
std::string design() { return sim::samples::casemate_tank().to_json(); }

// Two refusals at different depths: text that is no design at all, then a sound design over a
// budget of 1000. In both cases the error is returned to the caller, and notice, session and
// settings file stay untouched, so a refused setup is not remembered either.
TEST(Skirmish, RefusedDesignLeavesTheSessionAlone) {
  Scratch s("skirmish-refused");
  Multiplayer mp(remembered::Remembered{}, s.dir / "tavrosel-settings.json", false);
  mp.notice = "kept";
  auto r = mp.start_skirmish(setup(net::Mode::Teams, 1, 0), "{ not a design");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("This design cannot fight: ")) << r.error();
  auto poor = setup(net::Mode::Teams, 1, 0);
  poor.budget = 1000;
  auto over = mp.start_skirmish(poor, design());
  ASSERT_FALSE(over);
  EXPECT_TRUE(over.error().starts_with("This design cannot fight: the design costs ")) << over.error();
  EXPECT_EQ(mp.notice, "kept");
  EXPECT_FALSE(mp.client || mp.server || mp.showing);
  EXPECT_EQ(mp.saves(), 0u);
}

TEST(Skirmish, StartsPlaysAndLeaves) {
  Scratch s("skirmish");
  Multiplayer mp(remembered::Remembered{}, s.dir / "tavrosel-settings.json", false);
  mp.remembered.name = "   ";  // refused: the skirmish calls the player "You"
  const auto chosen = setup(net::Mode::Teams, 1, 1);
  ASSERT_TRUE(mp.start_skirmish(chosen, design()));
  EXPECT_TRUE(mp.showing && mp.skirmish);
  // No update has run yet, so the server cannot have been heard: the verdict is still Waiting,
  // although the local check has already accepted the pick. It turns to Accepted during the wait
  // below.
  EXPECT_EQ(mp.verdict, ServerVerdict{ServerVerdict::Waiting{}});
  ASSERT_TRUE(mp.pick);
  EXPECT_TRUE(mp.pick->is_accepted());
  EXPECT_EQ(mp.remembered.skirmish, chosen);
  EXPECT_EQ(mp.saves(), 1u);
  ASSERT_TRUE(mp.client);
  EXPECT_EQ(mp.client->name, "You");

  bool started = false;
  (void)waiting::wait_until([&] {
    // Each update hands out its own events, so MatchStarted has to be noted as it passes; a look
    // at the last call's events alone could miss it.
    for (const net::Event& e : mp.update(0.002)) started = started || e.get<net::Event::MatchStarted>();
    return mp.client && mp.client->session && mp.client->my_unit();
  }, std::chrono::seconds(20));
  ASSERT_TRUE(mp.client && mp.client->session) << mp.error.value_or("");
  EXPECT_TRUE(started);
  EXPECT_TRUE(std::holds_alternative<ServerVerdict::Accepted>(mp.verdict.value));
  EXPECT_EQ(mp.client->session->settings.bots, 2u);
  // One enemy and one mate make the 2 bots, and the player's own vehicle is the third unit.
  EXPECT_EQ(mp.client->session->replica.world.units.size(), 3u);

  // Leaving at once: the match is too short to keep, so its automatic
  // recording goes; the window closes.
  const std::optional<fs::path> recording = mp.local_recording();
  mp.leave();
  EXPECT_FALSE(mp.client || mp.server || mp.showing || mp.skirmish);
  // The path was read while the match still ran. If it were empty, the check that the file is gone
  // would have nothing to look for.
  ASSERT_TRUE(recording);
  EXPECT_EQ(recording->parent_path(), s.dir / "replays");
  EXPECT_FALSE(fs::exists(*recording));
  // The Replays list is told why that match has no row.
  ASSERT_EQ(mp.unrecorded.size(), 1u);
  // The setup named no map, so this is the default one.
  EXPECT_EQ(mp.unrecorded[0].map, "Crossroads");
  EXPECT_EQ(mp.unrecorded[0].mode, net::Mode::Teams);
  EXPECT_EQ(mp.unrecorded[0].why, too_short_text);
}

// Attack and defence on Crossroads with the player idle from the start
// (bots steer inside the step, so the recording holds no order of his):
// ended at once, the results say it was too short to keep; started again
// and left for 40 s of match time, the recording is kept and the results
// say nothing of it. The short match runs at the game's own speed, so a
// busy machine cannot stretch "at once" past 3 s of match time.
TEST(Skirmish, AnIdlePlayersLongMatchIsRecorded) {
  Scratch s("idle");
  Multiplayer mp(remembered::Remembered{}, s.dir / "tavrosel-settings.json", true);
  remembered::SkirmishSetup chosen = setup(net::Mode::AttackDefence, 1, 0);
  chosen.map = "Crossroads";
  ASSERT_TRUE(mp.start_skirmish(chosen, design()));
  // Steps the game once per poll until done() holds, and returns false if 60 s of real time pass
  // first. The limit is on the wall clock, whatever the speed of the match.
  const auto play_until = [&](auto done) {
    return waiting::wait_until([&] {
      (void)mp.update(0.002);
      return done();
    }, std::chrono::seconds(60));
  };
  // The last condition matters for the second start: results left over from the first match must
  // not pass for a match in progress.
  const auto in_match = [&] { return mp.client && mp.client->session && mp.client->my_unit() && !mp.results; };

  ASSERT_TRUE(play_until(in_match)) << mp.error.value_or("");
  menu::end_match(mp);
  ASSERT_TRUE(play_until([&] { return mp.results.has_value(); }));
  // An ASSERT, because every expectation about the missing recording below rests on the match
  // having stayed under 3 s.
  ASSERT_LT(mp.results->duration_s, 3.0);
  EXPECT_EQ(screens::not_recorded_line(*mp.results), "Not recorded: it lasted under 3 s.");
  ASSERT_EQ(mp.unrecorded.size(), 1u);
  EXPECT_EQ(mp.unrecorded[0].why, too_short_text);
  EXPECT_FALSE(mp.local_recording());

  // Set before the second start. At twenty times the usual speed, 40 s of match time take about 2
  // s where the machine keeps up.
  mp.skirmish_speed = 20.0;
  ASSERT_TRUE(mp.start_skirmish(chosen, design()));
  ASSERT_TRUE(play_until(in_match)) << mp.error.value_or("");
  const std::optional<fs::path> recording = mp.local_recording();
  ASSERT_TRUE(recording);
  // Copied now, since the replay is searched for this id only after the match is over.
  const std::uint64_t mine = *mp.client->my_unit();
  // Match time runs at 60 ticks a second, so 40 s is tick 2400. The bots may decide the match
  // sooner; then its results are already in and end_match is skipped.
  ASSERT_TRUE(play_until([&] { return mp.results || mp.client->last_tick >= 40 * 60; }));
  if (!mp.results) {
    menu::end_match(mp);
    ASSERT_TRUE(play_until([&] { return mp.results.has_value(); }));
  }
  EXPECT_GE(mp.results->duration_s, 3.0);
  EXPECT_EQ(mp.results->not_recorded, std::nullopt);
  EXPECT_EQ(screens::not_recorded_line(*mp.results), std::nullopt);
  EXPECT_TRUE(fs::is_regular_file(*recording));
  // A kept recording can still be found after the match has ended, unlike the short one above,
  // whose path was dropped with its file.
  EXPECT_EQ(mp.local_recording(), recording);
  // Still the single entry of the first, short match: a recorded match adds none.
  EXPECT_EQ(mp.unrecorded.size(), 1u);
  // No order of the player's in it: the match's own length kept it.
  auto replay = net::replay::Replay::open(*recording);
  ASSERT_TRUE(replay) << replay.error();
  for (const net::replay::Record& r : replay->records)
    if (const auto* op = r.get<net::replay::Record::Op>())
      if (const auto* c = std::get_if<net::Op::Controls>(&op->op.value)) {
        // Orders for the bots' units would be no fault here. Only one for the player's unit would
        // mean that something other than the length could have kept the recording.
        EXPECT_NE(c->unit, mine) << op->t;
      }
  mp.leave();
  EXPECT_TRUE(fs::is_regular_file(*recording));
  EXPECT_EQ(mp.unrecorded.size(), 1u);
}

// A replays folder the disk will not make (a file stands in its place):
// the skirmish is played unrecorded, and its server's words come over the
// loopback connection with the results, which say why; the Replays list
// is told too.
TEST(Skirmish, ADiskThatRefusesTheRecordingIsSaidSo) {
  Scratch s("refused");
  Multiplayer mp(remembered::Remembered{}, s.dir / "tavrosel-settings.json", true);
  {
    // Opening the stream creates an empty file under the folder's name, and the block closes it
    // before the skirmish tries to make the folder.
    std::ofstream blocker(mp.replays_dir());
  }
  mp.skirmish_speed = 20.0;
  ASSERT_TRUE(mp.start_skirmish(setup(net::Mode::Teams, 1, 0), design()));
  const auto play_until = [&](auto done) {
    return waiting::wait_until([&] {
      (void)mp.update(0.002);
      return done();
    }, std::chrono::seconds(30));
  };
  ASSERT_TRUE(play_until([&] { return mp.client && mp.client->session && mp.client->my_unit() && !mp.results; }))
      << mp.error.value_or("");
  EXPECT_FALSE(mp.local_recording());
  // Tick 300 is 5 s of match time, past the 3 s limit, so the reason given can only be the disk
  // and not a match too short to keep.
  ASSERT_TRUE(play_until([&] { return mp.client->last_tick >= 300; }));
  menu::end_match(mp);
  ASSERT_TRUE(play_until([&] { return mp.results.has_value(); }));
  // Stops at the bracket because the system's own wording follows, and that differs from one
  // platform to another.
  const std::string said = "not recorded: the disk refused " + mp.replays_dir().string() + " (";
  ASSERT_TRUE(mp.results->not_recorded);
  EXPECT_TRUE(mp.results->not_recorded->starts_with(said)) << *mp.results->not_recorded;
  const std::optional<std::string> line = screens::not_recorded_line(*mp.results);
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->starts_with("Not recorded: the disk refused ")) << *line;
  EXPECT_FALSE(screens::results_buttons(mp).watch);
  ASSERT_EQ(mp.unrecorded.size(), 1u);
  // The list and the results must carry the same words, so the player does not read two reasons
  // for one match.
  EXPECT_EQ(mp.unrecorded[0].why, *mp.results->not_recorded);
  mp.leave();
  // Leaving after the results must not report the same match a second time.
  EXPECT_EQ(mp.unrecorded.size(), 1u);
}

TEST(Options, SavedOnlyWhenChanged) {
  Scratch s("options");
  Multiplayer mp(remembered::Remembered{}, s.dir / "tavrosel-settings.json", false);
  // Handing back the options already in force writes nothing, so a caller may pass them on without
  // comparing first.
  mp.set_options(mp.remembered.options);
  EXPECT_EQ(mp.saves(), 0u);
  options_ui::Options o = mp.remembered.options;
  o.camera_lean += 0.25f;
  mp.set_options(o);
  EXPECT_EQ(mp.saves(), 1u);
  EXPECT_TRUE(fs::exists(s.dir / "tavrosel-settings.json"));
}

TEST(RecordingEnded, DeletesOnlyShortAutomaticRecordings) {
  Scratch s("recordings");
  Multiplayer mp(remembered::Remembered{}, s.dir / "tavrosel-settings.json", true);
  const fs::path replays = mp.replays_dir();
  EXPECT_EQ(replays, s.dir / "replays");
  fs::create_directories(replays);
  // A recording the game makes of a match of `ticks`, under a name.
  auto record = [&](std::string name, std::uint64_t ticks) {
    net::replay::Replay r;
    // The last line's tick sets the length, not the number asked for: 120 gives ticks 1, 31, 61
    // and 91, about 1.5 s, and 240 ends at 211, about 3.5 s. The two files thus fall on either
    // side of the 3 s limit.
    for (std::uint64_t t = 1; t <= ticks; t += 30) {
      net::replay::Record op;
      op.value = net::replay::Record::Op{t, net::Op{net::Op::Log{"line"}}};
      r.records.push_back(op);
    }
    const fs::path path = replays / name;
    auto out = net::FileOutput::create_new(path);
    EXPECT_TRUE(out);
    EXPECT_TRUE(r.write(*out));
    return path;
  };
  const fs::path brief = record("2024-05-01T12-00-00Z-crossroads.tvr", 120);
  const fs::path longer = record("2024-05-01T12-00-10Z-crossroads.tvr", 240);
  // As short as the first file, but under a name a player chose. That name alone has to save it.
  const fs::path renamed = record("my match.tvr", 120);
  // With these values no file goes for its age or number, so one that disappears before the
  // retention is set again went for being short.
  mp.remembered.replays.keep = 0;
  mp.remembered.replays.retention.reset();
  // A match of 40 s whose orders all came in its first 2 s, as a player
  // who sat still gives them: its checks run to its end.
  const fs::path idle = [&] {
    net::replay::Replay r;
    net::replay::Record op;
    // Tick 114 is 1.9 s. Judged by its orders alone this match would be deleted as too short; the
    // checks up to tick 2400 show its 40 s.
    op.value = net::replay::Record::Op{114, net::Op{net::Op::Log{"line"}}};
    r.records.push_back(op);
    for (std::uint64_t t = 60; t <= 2400; t += 60) {
      net::replay::Record check;
      check.value = net::replay::Record::Check{t, {}, {}, {}};
      r.records.push_back(check);
    }
    const fs::path path = replays / "2024-05-01T12-00-20Z-crossroads.tvr";
    auto out = net::FileOutput::create_new(path);
    EXPECT_TRUE(out);
    EXPECT_TRUE(r.write(*out));
    return path;
  }();
  EXPECT_EQ(mp.recording_ended(idle), std::nullopt);
  EXPECT_TRUE(fs::exists(idle));
  const std::optional<Unrecorded> gone = mp.recording_ended(brief);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->why, too_short_text);
  EXPECT_NEAR(gone->length_s, 91.0 / 60.0, 1e-9);  // its last line's tick
  // A second call for the deleted file reports nothing and does not fail, so ending the same
  // recording twice is harmless. For the other two, nullopt means kept.
  for (const fs::path& p : {brief, longer, renamed}) EXPECT_EQ(mp.recording_ended(p), std::nullopt);
  EXPECT_FALSE(fs::exists(brief));
  EXPECT_TRUE(fs::exists(longer));
  EXPECT_TRUE(fs::exists(renamed));
  mp.recording_ended(std::nullopt);
  EXPECT_TRUE(fs::exists(longer));
  // With a retention of none the automatic recordings go, the renamed stays.
  mp.remembered.replays.retention = remembered::Retention::newest(0);
  // No recording is named this time, yet the retention is still applied to the whole folder.
  mp.recording_ended(std::nullopt);
  EXPECT_FALSE(fs::exists(longer));
  EXPECT_TRUE(fs::exists(renamed));
}

}  // namespace multiplayer_test
}  // namespace client
