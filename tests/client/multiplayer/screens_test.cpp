// The connect screen, the lobby's panels, the settings editor and the
// results window as values and handlers, over a connection fed by hand:
// what each shows and which messages its controls send. Then two games
// through the screens' own handlers against a real server on 127.0.0.1.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>

#include <fmt/format.h>
#include <imgui.h>

#include "client/drawings/moving_off.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "client/multiplayer/chat_ui.hpp"
#include "client/multiplayer/match_ui.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/multiplayer/objective_settings.hpp"
#include "client/multiplayer/screens.hpp"
#include "client/multiplayer/screens_ui.hpp"
#include "client/platform/shell.hpp"
#include "client/platform/spots.hpp"
#include "net/client/session.hpp"
#include "net/platform/io.hpp"
#include "net/protocol/client_msg.hpp"
#include "net/server/host.hpp"
#include "net/wire/frame.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "tests/wait_until.hpp"

namespace client {
namespace screens_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A connected game whose server is the test: the lobby is set by hand and
// every message sent is read back.
struct Lobby {
  std::pair<net::Sender<net::Bytes>, net::Receiver<net::Bytes>> out = net::channel<net::Bytes>();
  std::pair<net::Sender<net::FromServer>, net::Receiver<net::FromServer>> in = net::channel<net::FromServer>();
  Multiplayer mp{remembered::Remembered{}, fs::path(), true};

  Lobby() {
    mp.client.emplace(std::move(out.first), std::move(in.second), net::TcpStream());
    mp.client->you = 1;
    net::LobbyState& l = lobby();
    l.host = 1;
    l.stock_design = "casemate tank";
    for (std::uint32_t id : {1u, 2u, 3u}) {
      net::LobbyPlayer p;
      p.id = id;
      p.name = fmt::format("P{}", id);
      p.team = id == 3 ? 1 : 0;
      p.host = id == 1;
      l.players.push_back(p);
    }
  }
  net::LobbyState& lobby() { return mp.client->lobby; }
  std::vector<net::ClientMsg> sent() {
    std::vector<net::ClientMsg> msgs;
    for (;;) {
      auto got = out.second.try_recv();
      auto* frame = std::get_if<net::Bytes>(&got);
      if (!frame) break;
      net::MemoryInput input(*frame);
      auto payload = net::frame::read(input, net::frame::client_limit);
      if (!payload) continue;
      if (auto m = net::frame::decode<net::ClientMsg>(*payload)) msgs.push_back(std::move(*m));
    }
    return msgs;
  }
  template <class M>
  std::vector<M> sent_of() {
    std::vector<M> found;
    for (const net::ClientMsg& m : sent())
      if (const M* x = m.get<M>()) found.push_back(*x);
    return found;
  }
};

void in_window(HeadlessShell& shell, const std::function<void()>& draw) {
  shell.pass(1.0f / 60.0f, [&](Shell&) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(700, 900));
    ImGui::Begin("screens");
    draw();
    ImGui::End();
  });
}

// ---- Lists ----

// The lobby's drop-down list of modes: a click that jumps from the hovered
// entry to another, moved, pressed and let go between two frames of a
// slow machine, picks the entry it lands on.
TEST(LobbyLists, AClickThatJumpsFromEntryToEntryPicksTheSecond) {
  Lobby l;
  (void)l.mp.update(0.0);
  ASSERT_TRUE(l.mp.draft_settings);
  HeadlessShell shell(800, 900);
  double time = 0;
  const auto pass = [&](std::vector<InputEvent> events) {
    shell.pass(time, 0.1f, events, [&](Shell&) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(700, 900));
      ImGui::Begin("screens");
      mp_ui::settings_editor(l.mp, fs::path());
      ImGui::End();
    });
    time += 0.1;
  };
  const auto centre = [](const drawn_text::Run& r) { return ImVec2((r.x0 + r.x1) / 2.0f, (r.y0 + r.y1) / 2.0f); };
  for (int i = 0; i < 3; ++i) pass({});
  const net::Mode first = l.mp.draft_settings->mode;
  const auto shown = drawn_text::find(std::string(objective_settings::mode_name(first)));
  ASSERT_TRUE(shown);
  // The row's label and the box's text read as one run: the box ends it.
  const ImVec2 box(shown->x1 - 4, (shown->y0 + shown->y1) / 2);
  pass({PointerMove{box.x, box.y}});
  pass({ButtonEvent{Button::Primary, true, {}}});
  pass({ButtonEvent{Button::Primary, false, {}}});
  pass({});  // the list measures itself before it shows
  pass({});
  const net::Mode other = objective_settings::lobby_modes[1] == first ? objective_settings::lobby_modes[0]
                                                                      : objective_settings::lobby_modes[1];
  // The list's entries, drawn after the box that shows the current one.
  std::optional<drawn_text::Run> from, to;
  for (const drawn_text::Run& r : drawn_text::runs()) {
    if (r.text == objective_settings::mode_name(first) && r.y0 > shown->y1) from = r;
    if (r.text == objective_settings::mode_name(other)) to = r;
  }
  ASSERT_TRUE(from && to);
  pass({PointerMove{centre(*from).x, centre(*from).y}});
  pass({});
  pass({PointerMove{centre(*to).x, centre(*to).y}, ButtonEvent{Button::Primary, true, {}},
        ButtonEvent{Button::Primary, false, {}}});
  while (shell.input().backlog()) pass({});
  pass({});
  EXPECT_EQ(l.mp.draft_settings->mode, other);
}

// A wave defence without limits (the host had set both to none before
// picking it), and the host picks Free-for-all in the Mode list: the pick
// goes to the server at once with the usual limits, and the host's own
// sides line reads the mode picked, not the lobby's until the answer comes.
TEST(LobbyLists, AModePickedIsSentWithALimitAndTheHostReadsIt) {
  Lobby l;
  net::MatchSettings& lobby_settings = l.lobby().settings;
  lobby_settings.mode = net::Mode::WaveDefence;
  lobby_settings.time_limit_s = 0;
  lobby_settings.score_limit = 0;
  (void)l.mp.update(0.0);
  ASSERT_TRUE(l.mp.draft_settings);
  HeadlessShell shell(1100, 900);
  double time = 0;
  const auto pass = [&](std::vector<InputEvent> events) {
    shell.pass(time, 1.0f / 60.0f, events, [&](Shell&) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(380, 900));
      ImGui::Begin("players", nullptr, ImGuiWindowFlags_NoDecoration);
      mp_ui::players_panel(l.mp, fs::path(), sim::samples::casemate_tank());
      ImGui::End();
      ImGui::SetNextWindowPos(ImVec2(390, 0));
      ImGui::SetNextWindowSize(ImVec2(700, 900));
      ImGui::Begin("match", nullptr, ImGuiWindowFlags_NoDecoration);
      mp_ui::match_panel(l.mp, fs::path());
      ImGui::End();
    });
    time += 1.0 / 60.0;
  };
  const auto centre = [](const drawn_text::Run& r) { return ImVec2((r.x0 + r.x1) / 2.0f, (r.y0 + r.y1) / 2.0f); };
  pass({});
  pass({});
  EXPECT_TRUE(drawn_text::find("Wave defence: everyone defends the zone together."));
  // The Mode row's box, in the match panel (the sides line names the mode too).
  std::optional<drawn_text::Run> shown;
  for (const drawn_text::Run& r : drawn_text::runs())
    if (r.x0 >= 390 && r.text.ends_with(objective_settings::mode_name(net::Mode::WaveDefence))) shown = r;
  ASSERT_TRUE(shown);
  const ImVec2 box(shown->x1 - 4, (shown->y0 + shown->y1) / 2);
  pass({PointerMove{box.x, box.y}});
  pass({ButtonEvent{Button::Primary, true, {}}});
  pass({ButtonEvent{Button::Primary, false, {}}});
  pass({});
  pass({});
  std::optional<drawn_text::Run> entry;
  for (const drawn_text::Run& r : drawn_text::runs())
    if (r.text == objective_settings::mode_name(net::Mode::FreeForAll)) entry = r;
  ASSERT_TRUE(entry);
  pass({PointerMove{centre(*entry).x, centre(*entry).y}});
  pass({ButtonEvent{Button::Primary, true, {}}});
  pass({ButtonEvent{Button::Primary, false, {}}});
  pass({});
  ASSERT_EQ(l.mp.draft_settings->mode, net::Mode::FreeForAll);
  const auto sent = l.sent_of<net::ClientMsg::SetSettings>();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].settings.mode, net::Mode::FreeForAll);
  EXPECT_EQ(sent[0].settings.time_limit_s, 600u);
  EXPECT_EQ(sent[0].settings.score_limit, 20u);
  EXPECT_FALSE(drawn_text::find("Set a time limit or a score limit"));
  // The server has not answered: the lobby still says wave defence.
  ASSERT_EQ(lobby_settings.mode, net::Mode::WaveDefence);
  EXPECT_TRUE(drawn_text::find("Free-for-all: everyone fights for themselves."));
  EXPECT_FALSE(drawn_text::find("Wave defence: everyone defends"));
  // A player who does not host reads the lobby's.
  l.lobby().host = 2;
  pass({});
  EXPECT_TRUE(drawn_text::find("Wave defence: everyone defends the zone together."));
}

// ---- Connect screen ----

TEST(ConnectScreen, FormSentencesAndTheAttempt) {
  struct Case {
    std::string address, name;
    std::optional<std::string> error;  // none: the attempt starts
  };
  const std::string ask = "Type the server's address, for example 203.0.113.5 or game.example.org:7777.";
  const std::vector<Case> cases = {
      {"", "Ann", ask},
      {"   ", "Ann", ask},
      {"127.0.0.1 :1", "Ann", "A server address has no spaces in it."},
      {"127.0.0.1\xC2\xA0:1", "Ann", "A server address has no spaces in it."},  // a no-break space
      {"  127.0.0.1:1  ", "Ann", std::nullopt},
  };
  for (const Case& c : cases) {
    Multiplayer mp(remembered::Remembered{}, fs::path(), true);
    mp.remembered.address = c.address;
    mp.remembered.name = c.name;
    mp.error = "an old sentence";
    const bool started = screens::connect_action(mp);
    EXPECT_EQ(started, !c.error) << c.address;
    EXPECT_EQ(mp.remembered.address, c.address);  // the typed text stays
    if (c.error) {
      EXPECT_EQ(mp.error, c.error) << c.address;
      EXPECT_FALSE(mp.connecting);
    } else {
      EXPECT_FALSE(mp.error);
      ASSERT_TRUE(mp.connecting);
      EXPECT_EQ(mp.connecting->label, "Connecting to 127.0.0.1:1 ...");
      // Enter while the attempt runs does nothing, nor a field left without Enter.
      mp.error = "kept";
      EXPECT_FALSE(screens::connect_submit(mp, true));
      EXPECT_EQ(mp.error, "kept");
    }
  }
  Multiplayer mp(remembered::Remembered{}, fs::path(), true);
  mp.remembered.name = "";
  EXPECT_FALSE(screens::connect_submit(mp, false));
  EXPECT_FALSE(mp.error);
  EXPECT_FALSE(screens::connect_submit(mp, true));
  ASSERT_TRUE(mp.error);
  EXPECT_TRUE(mp.error->starts_with("Your name: ")) << *mp.error;
  EXPECT_TRUE(mp.error->ends_with(".")) << *mp.error;
}

TEST(ConnectScreen, NameFieldAndDefaultServer) {
  std::string name(25, 'a');
  EXPECT_TRUE(screens::clip_name(name));
  EXPECT_EQ(name.size(), 24u);
  std::string wide;
  for (int i = 0; i < 30; ++i) wide += "\xC3\xA9";  // é, two bytes each
  EXPECT_TRUE(screens::clip_name(wide));
  EXPECT_EQ(wide.size(), 48u);
  std::string short_one = "Ann";
  EXPECT_FALSE(screens::clip_name(short_one));

  EXPECT_TRUE(screens::is_default_server(" 127.0.0.1 "));
  EXPECT_FALSE(screens::is_default_server("127.0.0.1:7777"));
  EXPECT_EQ(screens::default_server_hint(), "This computer: a server running on it. 127.0.0.1:7777");
  EXPECT_EQ(screens::address_hint(), "e.g. 203.0.113.5 or game.example.org:7777");
}

// The connect screen's foot says what is so of an always-on server, as
// docs/MULTIPLAYER.md does: there is none; it names no program that the
// game does not have.
TEST(ConnectScreen, TheFootSaysNoServerIsAlwaysOn) {
  HeadlessShell shell(1360, 820);
  Multiplayer mp(remembered::Remembered{}, fs::path(), true);
  for (int i = 0; i < 2; ++i)
    shell.pass(1.0f / 60.0f, [&](Shell& sh) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(1360, 820));
      ImGui::Begin("connect", nullptr, ImGuiWindowFlags_NoDecoration);
      mp_ui::connect_screen(sh, mp);
      ImGui::End();
    });
  EXPECT_TRUE(drawn_text::find("No server here is always on: a game runs inside the game of the player who hosts"));
  EXPECT_TRUE(drawn_text::find("(docs/MULTIPLAYER.md)"));
  EXPECT_FALSE(drawn_text::find("tavrosel-server"));
  EXPECT_FALSE(drawn_text::find("without a window"));
}

// The connect form's name typed into by fast hands on a slow machine:
// Ctrl+A, a name with a slip mended by two Backspaces, all between two
// frames, give the name typed.
TEST(ConnectScreen, TheNameTakesKeysTypedFasterThanTheFrames) {
  HeadlessShell shell(1360, 820);
  Multiplayer mp(remembered::Remembered{}, fs::path(), true);
  mp.remembered.name = "Player";
  double time = 0;
  const auto pass = [&](std::vector<InputEvent> events) {
    shell.pass(time, 0.1f, events, [&](Shell& sh) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(1360, 820));
      ImGui::Begin("connect", nullptr, ImGuiWindowFlags_NoDecoration);
      mp_ui::connect_screen(sh, mp);
      ImGui::End();
    });
    time += 0.1;
  };
  for (int i = 0; i < 3; ++i) pass({});
  const auto label = drawn_text::find("Server address");
  const auto row = drawn_text::find("Your name");
  ASSERT_TRUE(label && row);
  const float x = label->x1 + 150.0f, y = (row->y0 + row->y1) / 2.0f;
  pass({PointerMove{x, y}});
  pass({ButtonEvent{Button::Primary, true, {}}});
  pass({ButtonEvent{Button::Primary, false, {}}});
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);
  const Modifiers ctrl{false, true, false, false};
  std::vector<InputEvent> events{ModifiersEvent{ctrl}, KeyEvent{Key::A, Key::A, true, false, ctrl},
                                 KeyEvent{Key::A, Key::A, false, false, ctrl}, ModifiersEvent{}};
  for (const char c : std::string("Bpb\b\bob")) {
    const Key k = c == '\b' ? Key::Backspace : *key_from_text(std::string(1, c));
    events.push_back(KeyEvent{k, k, true, false, {}});
    if (c != '\b') events.push_back(TextEvent{std::string(1, c)});
    events.push_back(KeyEvent{k, k, false, false, {}});
  }
  pass(events);
  for (std::size_t i = 1; i < events.size() && shell.input().backlog(); ++i) pass({});
  EXPECT_FALSE(shell.input().backlog());
  pass({});
  EXPECT_EQ(mp.remembered.name, "Bob");
}

TEST(ConnectScreen, TopBarLines) {
  Lobby l;
  l.mp.client->server_name = "Ann's game";
  l.mp.client->name = "Bob";
  EXPECT_EQ(screens::server_line(l.mp), "Ann's game as Bob");
  EXPECT_FALSE(screens::ping_text(l.mp));
  l.mp.client->round_trip = std::chrono::microseconds(23999);
  EXPECT_EQ(screens::ping_text(l.mp), "ping 23 ms");
}

// Leaving is asked about only where it stops the game of someone else: a
// server of this game's own (not a skirmish's) with other players in it.
TEST(ConnectScreen, LeavingAsksOnlyWhereOthersLoseTheirGame) {
  Lobby l;  // P1 (this player), P2 and P3
  EXPECT_TRUE(screens::stops_nobody_else(l.mp, Stopping::Disconnect));  // another computer's server
  auto server = net::spawn_local(net::ServerConfig::local_config());
  ASSERT_TRUE(server) << server.error();
  l.mp.server = std::move(*server);
  EXPECT_EQ(screens::players_left_behind(l.mp), (std::vector<std::string>{"P2", "P3"}));
  EXPECT_EQ(screens::still_in_game(l.mp), "Still in your game: P2, P3.");
  EXPECT_FALSE(screens::stops_nobody_else(l.mp, Stopping::PlayAlone));
  EXPECT_EQ(l.mp.stop_question, std::optional<Stopping>(Stopping::PlayAlone));
  l.mp.stop_question.reset();

  l.mp.skirmish = true;
  EXPECT_TRUE(screens::stops_nobody_else(l.mp, Stopping::Disconnect));
  l.mp.skirmish = false;
  l.lobby().players.resize(1);  // alone in the game hosted here
  EXPECT_TRUE(screens::stops_nobody_else(l.mp, Stopping::Disconnect));
  EXPECT_EQ(screens::still_in_game(l.mp), "");
  EXPECT_FALSE(l.mp.stop_question);
}

// ---- Players panel ----

TEST(PlayersPanel, RowsAndCells) {
  Lobby l;
  l.lobby().players[1].design = "Twin";
  l.lobby().players[1].design_cr = 12000.0;
  l.lobby().players[1].problem =
      "the design costs 12,000 cr; this match allows 10,000 cr: 2,000 cr over. The most expensive items: hull 5,000 cr";
  l.lobby().players[2].ready = true;
  l.lobby().players[2].career = "Ace (12,000 cr)";
  const auto rows = screens::player_rows(l.lobby(), 1);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].me);
  EXPECT_TRUE(rows[0].host);
  EXPECT_EQ(rows[0].design, "casemate tank (stock)");
  EXPECT_EQ(rows[1].design, "Twin");
  EXPECT_TRUE(rows[0].teams);
  EXPECT_EQ(screens::problem_line(rows[1]), "12,000 cr: 2,000 cr over budget");
  EXPECT_EQ(screens::ready_cell(rows[0]), "starts it");
  EXPECT_EQ(screens::ready_cell(rows[1]), "not yet");
  EXPECT_EQ(screens::ready_cell(rows[2]), "\xE2\x9C\x94 ready");

  // Modes without sides show "-" and no chooser.
  for (net::Mode m : {net::Mode::FreeForAll, net::Mode::WaveDefence, net::Mode::BossBattle}) {
    l.lobby().settings.mode = m;
    for (const auto& r : screens::player_rows(l.lobby(), 1)) EXPECT_FALSE(r.teams);
    EXPECT_TRUE(screens::sides_line(l.lobby().settings));
  }
  l.lobby().settings.mode = net::Mode::WaveDefence;
  EXPECT_EQ(screens::sides_line(l.lobby().settings), "Wave defence: everyone defends the zone together.");
  l.lobby().settings.career = net::CareerMatch{"m04"};
  EXPECT_EQ(screens::sides_line(l.lobby().settings), "Career mission: all on one side.");

  // A career the server keeps for a player is named only in a career
  // mission, where the player's design is checked against it.
  EXPECT_FALSE(rows[2].career);
  EXPECT_EQ(screens::player_rows(l.lobby(), 1)[2].career, std::optional<std::string>("Ace (12,000 cr)"));

  EXPECT_EQ(screens::short_reason("this match has a budget, so nothing is free: the design needs a fuel tank"),
            "must carry its fuel and rounds");
  EXPECT_EQ(screens::short_reason("the design has no engine"), "cannot be used");
  screens::PlayerRow unpriced;
  unpriced.problem = "the design has no engine";
  EXPECT_EQ(screens::problem_line(unpriced), ": cannot be used");
}

TEST(PlayersPanel, HostAway) {
  Lobby l;
  l.lobby().host = 2;
  l.lobby().host_away_s = 12.5;
  EXPECT_EQ(screens::host_away(l.lobby(), 1, 103.2, 100.0), "The host (P2) has been away for 15 s.");
  EXPECT_EQ(screens::host_away(l.lobby(), 1, 99.0, 100.0), "The host (P2) has been away for 12 s.");  // clock ran back
  l.lobby().host = 9;  // no such player
  EXPECT_EQ(screens::host_away(l.lobby(), 1, 100.0, 100.0), "The host (?) has been away for 12 s.");
  l.lobby().host.reset();
  EXPECT_EQ(screens::host_away(l.lobby(), 1, 100.0, 100.0), "The host (?) has been away for 12 s.");
  l.lobby().host = 1;
  EXPECT_FALSE(screens::host_away(l.lobby(), 1, 100.0, 100.0));
  l.lobby().host = 2;
  l.lobby().host_away_s.reset();
  EXPECT_FALSE(screens::host_away(l.lobby(), 1, 100.0, 100.0));
}

TEST(PlayersPanel, TeamReadyAndPresenceMessages) {
  Lobby l;
  l.mp.client->you = 3;  // on team 2
  EXPECT_FALSE(screens::choose_team(l.mp, 1));
  EXPECT_FALSE(screens::choose_team(l.mp, 1));
  EXPECT_TRUE(screens::choose_team(l.mp, 0));
  screens::toggle_ready(l.mp);
  const auto msgs = l.sent();
  ASSERT_EQ(msgs.size(), 2u);
  ASSERT_TRUE(msgs[0].get<net::ClientMsg::SetTeam>());
  EXPECT_EQ(msgs[0].get<net::ClientMsg::SetTeam>()->team, 0);
  ASSERT_TRUE(msgs[1].get<net::ClientMsg::SetReady>());
  EXPECT_TRUE(msgs[1].get<net::ClientMsg::SetReady>()->ready);

  // Missing from the lobby: team 1 and not ready.
  l.mp.client->you = 42;
  EXPECT_EQ(screens::my_team(l.lobby(), 42), 0);
  EXPECT_EQ(screens::ready_label(screens::my_ready(l.lobby(), 42)), "I'm ready");

  // Presence: nothing without input; with steady input one note in 5 s.
  int notes = 0;
  for (int frame = 0; frame < 600; ++frame) {
    l.mp.clock += 0.02;
    notes += screens::presence(l.mp, false);
  }
  EXPECT_EQ(notes, 0);
  for (int frame = 0; frame < 600; ++frame) {  // 12 s
    l.mp.clock += 0.02;
    notes += screens::presence(l.mp, true);
  }
  EXPECT_EQ(notes, 3);
  EXPECT_EQ(l.sent_of<net::ClientMsg::LobbyActive>().size(), 3u);
}

// ---- Design picker ----

// A panel as wide as the lobby's players panel (380) or as its middle
// panel in a window 1024 wide (304), drawn until its grid settles.
void in_panel(HeadlessShell& shell, float width, const std::function<void()>& draw) {
  for (int i = 0; i < 3; ++i)
    shell.pass(1.0f / 60.0f, [&](Shell&) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(width, 900));
      ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
      draw();
      ImGui::End();
    });
}

// Read whole, on one line, inside the panel.
void expect_whole(std::string_view text, float right) {
  const std::optional<drawn_text::Run> run = drawn_text::find(text);
  ASSERT_TRUE(run) << text;
  EXPECT_LE(run->x1, right) << text;
}

// The host's note and the grid fit the panel: the address whole on its line,
// and the ready column inside the panel while a row has "Make host", a
// stock design and a career beside its name.
TEST(PlayersPanel, TheNoteAndTheGridFitThePanel) {
  HeadlessShell shell(1280, 900);
  Lobby l;
  l.mp.host_note = host_note(std::string("192.168.1.23"), net::client::default_port);
  l.lobby().settings.career = net::CareerMatch{"m04"};
  l.lobby().players[1].career = "Second career (20,000 cr)";
  l.lobby().players[1].ready = true;
  l.lobby().players[2].design = "casemate with a long name";
  in_panel(shell, 380, [&] { mp_ui::players_panel(l.mp, fs::path(), sim::samples::casemate_tank()); });
  expect_whole("192.168.1.23.", 380);
  expect_whole("(stock)", 380);
  expect_whole("not yet", 380);
  expect_whole("\u2714 ready", 380);
  expect_whole("(20,000 cr)", 380);
  expect_whole("starts it", 380);
}

// In the middle panel of a small window the fog box's words wrap beside it
// and the third of the bots' controls goes below the others.
// The lobby's chat panel draws the rows the chat log gives: a notice in
// grey italics, a player's name in bold in its colour beside the text.
TEST(ChatPanel, NoticesInGreyItalicsNamesInBold) {
  HeadlessShell shell(1280, 900);
  Lobby l;
  l.mp.chat.add(ChatEntry{"server", "Bo joined the game", 0, true, false});
  l.mp.chat.add(ChatEntry{"Anna", "hello there", 0, false, true});
  in_window(shell, [&] { mp_ui::chat_panel(l.mp); });
  const ImVector<ImFont*>& fonts = ImGui::GetIO().Fonts->Fonts;
  ASSERT_GE(fonts.Size, 5);
  const auto notice = drawn_text::find("Bo joined the game");
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->font, fonts[4]);  // the oblique face
  EXPECT_EQ(notice->colour, chat_ui::system_text.to_imgui());
  const auto name = drawn_text::find("Anna:");
  ASSERT_TRUE(name);
  EXPECT_EQ(name->font, fonts[1]);  // bold
  EXPECT_EQ(name->colour, chat_ui::my_name.to_imgui());
  const auto text = drawn_text::find("hello there");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->font, fonts[0]);
}

TEST(SettingsEditor, TheRowsFitANarrowMatchPanel) {
  HeadlessShell shell(1280, 900);
  Lobby l;
  (void)l.mp.update(0.0);
  in_panel(shell, 304, [&] { mp_ui::match_panel(l.mp, fs::path()); });
  expect_whole("each side sees only", 304);
  expect_whole("vehicles see", 304);
  expect_whole("stock", 304);
}

// A tank its engine cannot roll off is not told it can fight: the lobby
// refuses it as the server would, in the words the designer's summary uses.
TEST(DesignPicker, ATankTooHeavyForItsEngineCannotFight) {
  Lobby l;
  sim::Blueprint weak = sim::samples::casemate_tank();
  weak.name = "tank a";
  weak.engines[0].power = 9000.0;
  screens::choose_pick(l.mp, DesignPick::make(std::nullopt, weak.to_json()));
  ASSERT_FALSE(l.mp.pick->is_accepted());
  const std::vector<std::string> designer = moving_off::reasons(weak.compile_vehicle());
  ASSERT_EQ(designer.size(), 1u);
  const auto lines = screens::verdict_lines(l.mp);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().text, "Cannot fight here: the design " + designer[0]);
  for (const screens::Line& line : lines) EXPECT_EQ(line.text.find("can fight:"), std::string::npos) << line.text;
  EXPECT_FALSE(screens::can_use_pick(l.mp));
}

TEST(DesignPicker, VerdictsHintsAndSending) {
  Lobby l;
  const std::string text = sim::samples::casemate_tank().to_json();
  screens::choose_pick(l.mp, DesignPick::make(std::nullopt, text));
  ASSERT_TRUE(l.mp.pick->is_accepted());
  auto lines = screens::verdict_lines(l.mp);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].text.starts_with("'")) << lines[0].text;
  EXPECT_TRUE(lines[0].text.find("can fight: ") != std::string::npos) << lines[0].text;
  EXPECT_EQ(screens::pick_label(l.mp.pick, "casemate tank"), "Open in the designer: casemate tank");

  // Sending: once, then waiting for the server.
  EXPECT_EQ(screens::submission_lines(l.mp)[0].text, "Until you send one you drive the stock casemate tank.");
  EXPECT_TRUE(screens::use_pick(l.mp));
  EXPECT_FALSE(screens::can_use_pick(l.mp));
  EXPECT_FALSE(screens::use_pick(l.mp));
  EXPECT_EQ(l.sent_of<net::ClientMsg::SubmitDesign>().size(), 1u);
  EXPECT_EQ(screens::submission_lines(l.mp)[0].text, "Sent; waiting for the server's verdict ...");
  l.mp.verdict = ServerVerdict{ServerVerdict::Accepted{"casemate tank"}};
  l.mp.accepted_notes = {"the crew is small"};
  const auto accepted = screens::submission_lines(l.mp);
  ASSERT_EQ(accepted.size(), 2u);
  EXPECT_EQ(accepted[1].text, "Note: the crew is small");

  // Over the budget: the cost with the budget, the refusal and the hint; not sendable.
  l.lobby().settings.budget = 1000;
  screens::choose_pick(l.mp, DesignPick::make("mine", text));
  EXPECT_EQ(screens::pick_label(l.mp.pick, "x"), "Saved: mine");
  lines = screens::verdict_lines(l.mp);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].text.starts_with("Costs ") && lines[0].text.ends_with(" cr of 1,000 cr.")) << lines[0].text;
  EXPECT_TRUE(lines[1].text.starts_with("Cannot fight here: the design costs")) << lines[1].text;
  EXPECT_TRUE(lines[2].text.starts_with("The Cost window of the designer")) << lines[2].text;
  EXPECT_FALSE(screens::can_use_pick(l.mp));

  // A saved design whose file is gone.
  screens::choose_pick(l.mp, DesignPick::from_file(fs::temp_directory_path() / "tavrosel-no-such-folder", "gone"));
  lines = screens::verdict_lines(l.mp);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().text.starts_with("Cannot fight here: ")) << lines.back().text;
  EXPECT_FALSE(screens::can_use_pick(l.mp));
}

// A design that cannot fight here leaves "Use this design" grey, and the
// pointer resting on it reads why; a click sends nothing. A design that can
// fight makes it an ordinary button again, whose hover says what it does.
TEST(DesignPicker, ARefusedDesignsButtonIsGreyAndSaysWhy) {
  HeadlessShell shell(1280, 900);
  Lobby l;
  const std::string text = sim::samples::casemate_tank().to_json();
  l.lobby().settings.budget = 1000;
  screens::choose_pick(l.mp, DesignPick::make("mine", text));
  spots::record(true);
  double clock = 0.0;
  const auto frame = [&](std::vector<InputEvent> events) {
    shell.pass(clock, 1.0f / 60.0f, events, [&](Shell&) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(380, 900));
      ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
      mp_ui::players_panel(l.mp, fs::path(), sim::samples::casemate_tank());
      ImGui::End();
    });
    clock += 1.0 / 60.0;
  };
  // Rests on the button, then presses and lets go; the button's text colour.
  const auto rest_and_click = [&] {
    frame({});
    const auto spot = spots::find("Use this design");
    EXPECT_TRUE(spot);
    if (!spot) return ImU32{0};
    const ImVec2 at = spot->centre();
    frame({PointerMove{at.x, at.y}});
    frame({});
    const auto label = drawn_text::find("Use this design");
    EXPECT_TRUE(label);
    frame({ButtonEvent{Button::Primary, true, {}}});
    frame({ButtonEvent{Button::Primary, false, {}}});
    return label ? label->colour : ImU32{0};
  };

  const ImU32 grey = rest_and_click();
  const std::optional<std::string> tip = spots::last_tip();
  ASSERT_TRUE(tip);
  EXPECT_TRUE(tip->starts_with("This design cannot fight here: the design costs")) << *tip;
  EXPECT_TRUE(l.sent_of<net::ClientMsg::SubmitDesign>().empty());

  l.lobby().settings.budget.reset();
  screens::choose_pick(l.mp, DesignPick::make("mine", text));
  const ImU32 live = rest_and_click();
  EXPECT_NE(grey, live);
  EXPECT_EQ(spots::last_tip(), std::optional<std::string>(screens::use_hint));
  EXPECT_EQ(l.sent_of<net::ClientMsg::SubmitDesign>().size(), 1u);
  // Sent, it waits for the server, and says so.
  frame({});
  EXPECT_EQ(screens::why_not_use(l.mp), std::optional<std::string>("Sent: waiting for the server's verdict."));
  spots::record(false);
}

// The host-away notice coming moves no control: "I'm ready" stands where
// it stood, and a click there readies the player rather than landing on
// something that moved under it. Its kept place takes no click while the
// notice is not shown, and the shown notice's button takes over.
TEST(PlayersPanel, TheHostAwayNoticeMovesNoControl) {
  HeadlessShell shell(1280, 900);
  Lobby l;
  l.lobby().host = 2;
  l.lobby().players[0].host = false;
  l.lobby().players[1].host = true;
  spots::record(true);
  double clock = 0.0;
  const auto frame = [&](std::vector<InputEvent> events) {
    shell.pass(clock, 1.0f / 60.0f, events, [&](Shell&) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(380, 900));
      ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
      mp_ui::players_panel(l.mp, fs::path(), sim::samples::casemate_tank());
      ImGui::End();
    });
    clock += 1.0 / 60.0;
  };
  const auto click = [&](ImVec2 at) {
    frame({PointerMove{at.x, at.y}});
    frame({ButtonEvent{Button::Primary, true, {}}});
    frame({ButtonEvent{Button::Primary, false, {}}});
  };
  frame({});
  frame({});
  const std::optional<spots::Spot> before = spots::find("ready");
  ASSERT_TRUE(before);
  EXPECT_FALSE(spots::find("Take over as host"));
  EXPECT_FALSE(drawn_text::find("has been away"));
  const std::optional<drawn_text::Run> heading = drawn_text::find("Players (3)");
  ASSERT_TRUE(heading);
  // Where the take-over button will be: nothing answers there yet.
  click(ImVec2(60.0f, heading->y0 - 14.0f));
  EXPECT_TRUE(l.sent_of<net::ClientMsg::TakeHost>().empty());

  l.lobby().host_away_s = 42.0;
  frame({});
  const std::optional<spots::Spot> after = spots::find("ready");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->min.y, before->min.y);
  EXPECT_EQ(drawn_text::find("Players (3)")->y0, heading->y0);
  EXPECT_TRUE(drawn_text::find("The host (P2) has been away for 42 s."));
  click(after->centre());
  const auto readied = l.sent_of<net::ClientMsg::SetReady>();
  ASSERT_EQ(readied.size(), 1u);
  EXPECT_TRUE(readied[0].ready);
  const std::optional<spots::Spot> take = spots::find("Take over as host");
  ASSERT_TRUE(take);
  EXPECT_LT(take->max.y, heading->y0);
  click(take->centre());
  EXPECT_EQ(l.sent_of<net::ClientMsg::TakeHost>().size(), 1u);
  spots::record(false);
}

// "I'm ready" stands at the panel's foot: players coming into the grid and
// the server's verdict on the design, with its notes, move nothing under a
// pointer on its way to it, and the click lands.
TEST(PlayersPanel, TheReadyButtonStaysWhereTheGridAndTheVerdictGrow) {
  HeadlessShell shell(1280, 700);
  Lobby l;
  l.lobby().host = 2;
  l.lobby().players[0].host = false;
  l.lobby().players[1].host = true;
  spots::record(true);
  double clock = 0.0;
  const auto frame = [&](std::vector<InputEvent> events) {
    shell.pass(clock, 1.0f / 60.0f, events, [&](Shell&) {
      ImGui::SetNextWindowPos(ImVec2(0, 40));
      ImGui::SetNextWindowSize(ImVec2(380, 620));
      ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
      mp_ui::players_panel(l.mp, fs::path(), sim::samples::casemate_tank());
      ImGui::End();
    });
    clock += 1.0 / 60.0;
  };
  frame({});
  frame({});
  const std::optional<spots::Spot> before = spots::find("ready");
  ASSERT_TRUE(before);
  EXPECT_LE(before->max.y, 660.0f);  // on the screen, in the panel
  frame({PointerMove{before->centre().x, before->centre().y}});
  // Meanwhile three players come and the design is accepted with notes.
  for (std::uint32_t id : {4u, 5u, 6u}) {
    net::LobbyPlayer p;
    p.id = id;
    p.name = fmt::format("Newcomer {}", id);
    l.lobby().players.push_back(p);
  }
  l.mp.verdict = ServerVerdict{ServerVerdict::Accepted{"casemate tank"}};
  l.mp.accepted_notes = {"it carries no smoke rounds", "its rear armour is thin"};
  frame({});
  const std::optional<spots::Spot> after = spots::find("ready");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->min.y, before->min.y);
  EXPECT_EQ(after->min.x, before->min.x);
  EXPECT_TRUE(drawn_text::find("Players (6)"));
  frame({ButtonEvent{Button::Primary, true, {}}});
  frame({ButtonEvent{Button::Primary, false, {}}});
  const auto readied = l.sent_of<net::ClientMsg::SetReady>();
  ASSERT_EQ(readied.size(), 1u);
  EXPECT_TRUE(readied[0].ready);
  spots::record(false);
}

// The line about sides is a chooser of teams in some modes and a sentence
// in others: "Use this design" below it stays where it was either way.
TEST(PlayersPanel, AChangeOfModeMovesNotTheDesignButton) {
  HeadlessShell shell(1280, 700);
  Lobby l;
  spots::record(true);
  double clock = 0.0;
  const auto button_at = [&](net::Mode mode) {
    l.lobby().settings.mode = mode;
    std::optional<spots::Spot> spot;
    for (int i = 0; i < 2; ++i) {
      shell.pass(clock, 1.0f / 60.0f, {}, [&](Shell&) {
        ImGui::SetNextWindowPos(ImVec2(0, 40));
        ImGui::SetNextWindowSize(ImVec2(380, 620));
        ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
        mp_ui::players_panel(l.mp, fs::path(), sim::samples::casemate_tank());
        ImGui::End();
      });
      clock += 1.0 / 60.0;
      spot = spots::find("Use this design");
    }
    return spot;
  };
  const std::optional<spots::Spot> teams = button_at(net::Mode::Teams);
  ASSERT_TRUE(teams);
  for (net::Mode m : {net::Mode::FreeForAll, net::Mode::WaveDefence, net::Mode::BossBattle, net::Mode::AttackDefence}) {
    const std::optional<spots::Spot> other = button_at(m);
    ASSERT_TRUE(other) << static_cast<int>(m);
    EXPECT_EQ(other->min.y, teams->min.y) << static_cast<int>(m);
  }
  spots::record(false);
}

// The colour of every "Team 1" and "Team 2" the frame drew last, in
// drawing order: the colour of its first glyph.
std::vector<std::pair<int, ImU32>> team_words() {
  struct Letter {
    char32_t c;
    ImU32 colour;
  };
  std::vector<Letter> letters;
  const auto by = drawn_text::detail::glyphs_by_corners();
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; data && l < data->CmdListsCount; ++l) {
    const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
    for (int i = 0; i + 3 < v.Size;) {
      const auto it = by.find(drawn_text::detail::Corners{v[i].uv.x, v[i].uv.y, v[i + 2].uv.x, v[i + 2].uv.y});
      if (it != by.end() && v[i + 1].uv.x == v[i + 2].uv.x && v[i + 1].uv.y == v[i].uv.y) {
        letters.push_back({static_cast<char32_t>(it->second.glyph->Codepoint), v[i].col});
        i += 4;
      } else {
        ++i;
      }
    }
  }
  std::vector<std::pair<int, ImU32>> out;
  const std::u32string word = U"Team";
  for (std::size_t i = 0; i + word.size() < letters.size(); ++i) {
    bool match = true;
    for (std::size_t k = 0; k < word.size() && match; ++k) match = letters[i + k].c == word[k];
    const char32_t n = letters[i + word.size()].c;
    if (match && (n == U'1' || n == U'2')) out.emplace_back(n == U'1' ? 0 : 1, letters[i].colour);
  }
  return out;
}

// A player on the second team reads his own side in blue in the lobby, as
// the match's map will draw it, and the other side in orange: the chooser
// and the grid's Team column alike.
TEST(PlayersPanel, OnesOwnSideIsBlueOnEitherTeam) {
  HeadlessShell shell(1280, 700);
  const ImU32 blue = screens::team_colour(0, 0).to_imgui();
  const ImU32 orange = screens::team_colour(1, 0).to_imgui();
  ASSERT_NE(blue, orange);
  for (const std::uint8_t mine : {std::uint8_t{0}, std::uint8_t{1}}) {
    SCOPED_TRACE(fmt::format("on team {}", mine + 1));
    Lobby l;
    l.lobby().players[0].team = mine;
    l.lobby().players[2].team = 1;  // P3 on the second team, P2 on the first
    for (int i = 0; i < 2; ++i)
      shell.pass(1.0f / 60.0f, [&](Shell&) {
        ImGui::SetNextWindowPos(ImVec2(0, 40));
        ImGui::SetNextWindowSize(ImVec2(380, 620));
        ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
        mp_ui::players_panel(l.mp, fs::path(), sim::samples::casemate_tank());
        ImGui::End();
      });
    const std::vector<std::pair<int, ImU32>> words = team_words();
    EXPECT_EQ(words.size(), 5u);  // the chooser's two and three rows
    for (const auto& [team, colour] : words) EXPECT_EQ(colour, team == mine ? blue : orange) << "Team " << team + 1;
  }
}

// The designer's pick names and checks the design the designer holds now:
// another design loaded there after the pick is the one the check line
// names; a saved design's pick stays its file's.
TEST(DesignPicker, TheDesignersPickFollowsTheDesigner) {
  Lobby l;
  const sim::Blueprint first = sim::samples::casemate_tank();
  screens::choose_pick(l.mp, DesignPick::make(std::nullopt, first.to_json()));
  EXPECT_FALSE(screens::follow_designer(l.mp, first));  // unchanged: kept as it was
  sim::Blueprint next = first;
  next.name = "second casemate";
  EXPECT_TRUE(screens::follow_designer(l.mp, next));
  EXPECT_EQ(screens::pick_label(l.mp.pick, next.name), "Open in the designer: second casemate");
  const auto lines = screens::verdict_lines(l.mp);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].text.starts_with("'second casemate' can fight: ")) << lines[0].text;
  EXPECT_EQ(l.mp.pick->text, next.to_json());

  screens::choose_pick(l.mp, DesignPick::make("mine", first.to_json()));
  EXPECT_FALSE(screens::follow_designer(l.mp, next));
  EXPECT_EQ(l.mp.pick->text, first.to_json());
}

// In a career lobby the picker judges as the server does, with the career
// the player brings: a design the career does not allow is not called fit.
TEST(DesignPicker, CareerLobbyJudgesWithTheCareer) {
  Lobby l;
  l.lobby().settings.career = net::CareerMatch{"m01"};
  screens::choose_pick(l.mp, DesignPick::make(std::nullopt, sim::samples::casemate_tank().to_json()));
  auto lines = screens::verdict_lines(l.mp);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().text,
            "Cannot fight here: this is a career mission: choose one of your careers (Career screen) to take part");
  for (const screens::Line& line : lines) EXPECT_EQ(line.text.find("can fight"), std::string::npos) << line.text;
  EXPECT_FALSE(screens::can_use_pick(l.mp));
  EXPECT_EQ(screens::why_not_use(l.mp),
            std::optional<std::string>("This design cannot fight here: this is a career mission: choose one of your "
                                       "careers (Career screen) to take part"));

  // Back to ordinary matches: the same design can fight again.
  l.lobby().settings.career.reset();
  lines = screens::verdict_lines(l.mp);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("can fight"), std::string::npos) << lines[0].text;
  EXPECT_TRUE(screens::can_use_pick(l.mp));
}

// ---- Settings editor and match panel ----

TEST(SettingsEditor, MinuteFieldsSendWholeMinutes) {
  HeadlessShell shell(800, 1000);
  struct Case {
    net::Mode mode;
    std::uint32_t arriving, sent;
  };
  // A limit under a minute stays a limit (one minute), rather than becoming none.
  for (const Case c : {Case{net::Mode::Teams, 90, 60}, Case{net::Mode::AttackDefence, 0, 480},
                       Case{net::Mode::BossBattle, 3599, 3540}, Case{net::Mode::Teams, 12, 60},
                       Case{net::Mode::FreeForAll, 0, 0}}) {
    Lobby l;
    l.lobby().settings.mode = c.mode;
    l.lobby().settings.time_limit_s = c.arriving;
    (void)l.mp.update(0.0);  // the working copy follows the lobby
    in_window(shell, [&] { mp_ui::match_panel(l.mp, fs::path()); });
    EXPECT_EQ(l.mp.draft_settings->time_limit_s, c.sent);
    const auto sent = l.sent_of<net::ClientMsg::SetSettings>();
    if (c.arriving == c.sent) {
      EXPECT_TRUE(sent.empty());  // nothing changed
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].settings.time_limit_s, c.sent);
    }
    // Drawn again, the field changes nothing and sends nothing.
    in_window(shell, [&] { mp_ui::match_panel(l.mp, fs::path()); });
    EXPECT_TRUE(l.sent().empty());
  }

  // A player who does not host reads the lines and never sends.
  Lobby guest;
  guest.lobby().host = 2;
  guest.lobby().settings.time_limit_s = 90;
  (void)guest.mp.update(0.0);
  in_window(shell, [&] { mp_ui::match_panel(guest.mp, fs::path()); });
  EXPECT_TRUE(guest.sent().empty());
}

// A drag of the time limit changes it frame after frame: the editor sends
// what the server's allowance takes and holds the rest, an answer to an
// earlier change does not take the host's later one back, and the last
// value goes to the server once the allowance is back: the host's editor
// never shows a limit the lobby has not.
TEST(SettingsEditor, ADragReachesTheServerWholeWithinItsAllowance) {
  HeadlessShell shell(800, 1000);
  Lobby l;
  (void)l.mp.update(0.0);
  ASSERT_EQ(l.mp.draft_settings->time_limit_s, 600u);
  double time = 0;
  const auto pass = [&](std::vector<InputEvent> events) {
    shell.pass(time, 1.0f / 60.0f, events, [&](Shell&) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(700, 900));
      ImGui::Begin("screens");
      mp_ui::settings_editor(l.mp, fs::path());
      ImGui::End();
    });
    time += 1.0 / 60.0;
  };
  pass({});
  pass({});
  const auto field = drawn_text::find("10 min");
  ASSERT_TRUE(field);
  // The row's label and the field's text may read as one run: the field ends it.
  float x = field->x1 - 6, y = (field->y0 + field->y1) / 2;
  pass({PointerMove{x, y}});
  pass({ButtonEvent{Button::Primary, true, {}}});
  for (int i = 0; i < 8; ++i) {
    x += 10.0f;  // a minute a frame
    pass({PointerMove{x, y}});
  }
  pass({ButtonEvent{Button::Primary, false, {}}});
  const std::uint32_t dragged = l.mp.draft_settings->time_limit_s;
  ASSERT_GE(dragged, 600u + 5 * 60u);
  const auto first = l.sent_of<net::ClientMsg::SetSettings>();
  ASSERT_EQ(first.size(), 3u);  // what the allowance takes at once
  EXPECT_LT(first.back().settings.time_limit_s, dragged);
  // The server's answer to the first change comes: the drag stays.
  l.lobby().settings = first.front().settings;
  (void)l.mp.update(0.0);
  EXPECT_EQ(l.mp.draft_settings->time_limit_s, dragged);
  pass({});
  EXPECT_TRUE(l.sent().empty());
  // A second on, the last value goes, and nothing more after it.
  (void)l.mp.update(1.0);
  pass({});
  const auto last = l.sent_of<net::ClientMsg::SetSettings>();
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].settings.time_limit_s, dragged);
  (void)l.mp.update(1.0);
  pass({});
  EXPECT_TRUE(l.sent().empty());
  // Its answer is the host's working copy again.
  l.lobby().settings = last[0].settings;
  (void)l.mp.update(0.0);
  EXPECT_EQ(*l.mp.draft_settings, l.lobby().settings);
}

// A boss design whose name this window does not remember (received with
// the lobby's settings, or chosen before the program was last started) is
// shown as a saved design all the same.
TEST(SettingsEditor, ABossDesignWithoutANameReadsSavedCustomDesign) {
  HeadlessShell shell(800, 1000);
  Lobby l;
  l.lobby().settings.mode = net::Mode::BossBattle;
  l.lobby().settings.time_limit_s = 1800;
  (void)l.mp.update(0.0);
  // A grid drawn for the first time settles its columns in the next frame.
  for (int i = 0; i < 2; ++i) in_window(shell, [&] { mp_ui::match_panel(l.mp, fs::path()); });
  EXPECT_TRUE(drawn_text::find("Behemoth land battleship (stock)"));
  l.lobby().settings.boss_design = sim::samples::casemate_tank().to_json();
  (void)l.mp.update(0.0);
  ASSERT_TRUE(l.mp.draft_settings->boss_design);
  in_window(shell, [&] { mp_ui::match_panel(l.mp, fs::path()); });
  const auto shown = drawn_text::find("Saved: Custom design");
  ASSERT_TRUE(shown);
  EXPECT_FALSE(drawn_text::find("Behemoth land battleship (stock)"));
}

// In the middle panel of a 1024-point window the stock boss goes by its
// name alone, whole in its combo box inside the panel (no word of it cut);
// in a wide one with "(stock)" after it.
TEST(SettingsEditor, TheBossNameFitsANarrowMatchPanel) {
  HeadlessShell shell(1280, 900);
  Lobby l;
  l.lobby().settings.mode = net::Mode::BossBattle;
  l.lobby().settings.time_limit_s = 1800;
  (void)l.mp.update(0.0);
  in_panel(shell, 304, [&] { mp_ui::match_panel(l.mp, fs::path()); });
  const auto name = drawn_text::find("Behemoth");
  ASSERT_TRUE(name);
  EXPECT_TRUE(name->text.ends_with("Behemoth land battleship")) << name->text;
  EXPECT_LE(name->x1, 304.0f);
  in_panel(shell, 700, [&] { mp_ui::match_panel(l.mp, fs::path()); });
  EXPECT_TRUE(drawn_text::find("Behemoth land battleship (stock)"));
}

// The hover text of the Bots count says where the host's bots go: to the
// players' side in a wave defence, to even the teams in a match of teams,
// and in a free-for-all, where every vehicle is a side of its own, against
// everyone.
TEST(SettingsEditor, TheBotsHoverSaysWhereTheBotsGo) {
  const struct {
    net::Mode mode;
    const char* tip;
  } cases[] = {
      {net::Mode::FreeForAll, "Computer-driven vehicles, each fighting every other vehicle"},
      {net::Mode::Teams, "Computer-driven vehicles, shared out to even the teams"},
      {net::Mode::WaveDefence, "Bot team-mates on the players' side"},
  };
  for (const auto& c : cases) {
    HeadlessShell shell(1280, 900);
    Lobby l;
    l.lobby().settings.mode = c.mode;
    l.lobby().settings.time_limit_s = 600;
    (void)l.mp.update(0.0);
    spots::record(true);
    double clock = 0.0;
    const auto frame = [&](std::vector<InputEvent> events) {
      shell.pass(clock, 1.0f / 60.0f, events, [&](Shell&) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(700, 900));
        ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
        mp_ui::match_panel(l.mp, fs::path());
        ImGui::End();
      });
      clock += 1.0 / 60.0;
    };
    frame({});
    frame({});
    // The row reads "Bots" and the count in its field: the pointer on the count.
    const auto row = drawn_text::find("Bots");
    ASSERT_TRUE(row);
    std::optional<drawn_text::Glyph> count;
    for (const drawn_text::Glyph& g : drawn_text::frame_glyphs())
      if (!count && g.c >= U'0' && g.c <= U'9' && g.y0 >= row->y0 - 2 && g.y1 <= row->y1 + 2) count = g;
    ASSERT_TRUE(count);
    frame({PointerMove{(count->x0 + count->x1) / 2, (count->y0 + count->y1) / 2}});
    frame({});
    EXPECT_EQ(spots::last_tip(), std::optional<std::string>(c.tip)) << static_cast<int>(c.mode);
    spots::record(false);
  }
}

// The Last match table in the middle panel of a 1024-point window: every
// column inside the panel, its headings shortened (the words on hover) and
// a long name shortened to what is left; in a wide panel the headings and
// names are whole.
TEST(MatchPanel, TheLastMatchTableFitsANarrowPanel) {
  HeadlessShell shell(1280, 900);
  Lobby l;
  net::Results r;
  r.map = "Crossroads";
  r.mode = net::Mode::Teams;
  r.summary = "Time ran out";
  for (const auto& [id, name, kills] : {std::tuple{1u, "P1", 12u}, std::tuple{2u, "Archibald the long-named", 3u},
                                        std::tuple{3u, "P3", 0u}}) {
    net::ScoreRow row;
    row.player = id;
    row.name = name;
    row.kills = kills;
    row.score = static_cast<std::int32_t>(kills);
    row.connected = true;
    r.scoreboard.rows.push_back(row);
  }
  l.lobby().last_results = r;
  (void)l.mp.update(0.0);
  const auto score_column = [] {
    const auto head = drawn_text::find("Score");
    EXPECT_TRUE(head);
    return head ? head->x1 : 0.0f;
  };
  in_panel(shell, 304, [&] { mp_ui::match_panel(l.mp, fs::path()); });
  EXPECT_LE(score_column(), 304.0f);
  EXPECT_FALSE(drawn_text::find("Team kills"));
  EXPECT_TRUE(drawn_text::find("TK"));
  // A row reads as one run: the name shortened inside it, the row inside the panel.
  const auto long_row = drawn_text::find("Archibald");
  ASSERT_TRUE(long_row);
  EXPECT_EQ(long_row->text.find("Archibald the long-named"), std::string::npos) << long_row->text;
  EXPECT_NE(long_row->text.find("\u2026"), std::string::npos) << long_row->text;
  EXPECT_LE(long_row->x1, 304.0f);
  in_panel(shell, 700, [&] { mp_ui::match_panel(l.mp, fs::path()); });
  EXPECT_LE(score_column(), 700.0f);
  EXPECT_TRUE(drawn_text::find("Team kills"));
  EXPECT_TRUE(drawn_text::find("Archibald the long-named"));
}

// A design of a long name is shortened to the lobby's closed design box,
// inside the players' panel, and shown whole on hover.
TEST(PlayersPanel, ALongDesignNameIsShortenedToTheDesignBox) {
  HeadlessShell shell(1280, 900);
  Lobby l;
  sim::Blueprint design = sim::samples::casemate_tank();
  design.name = "casemate tank with the long-barrelled gun, mark II";
  l.mp.pick = DesignPick::make(std::nullopt, design.to_json());
  in_panel(shell, 380, [&] { mp_ui::players_panel(l.mp, fs::path(), design); });
  const auto closed = drawn_text::find("Open in the designer: casemate tank with");
  ASSERT_TRUE(closed);
  EXPECT_TRUE(closed->text.ends_with("\u2026")) << closed->text;
  EXPECT_LE(closed->x1, 380.0f);
}

TEST(SettingsEditor, ModeChangesAndTheEndlessWarning) {
  std::optional<std::uint32_t> kept_limit;
  net::MatchSettings s;
  s.time_limit_s = 600;
  s.mode = net::Mode::BossBattle;
  EXPECT_EQ(screens::mode_chosen(s, net::Mode::Teams, kept_limit), "The time limit is now 30 min (it was 10 min).");
  EXPECT_EQ(s.time_limit_s, 1800u);
  // Back to two teams: the host's 10 minutes come back, and are said.
  s.mode = net::Mode::Teams;
  EXPECT_EQ(screens::mode_chosen(s, net::Mode::BossBattle, kept_limit), "The time limit is now 10 min (it was 30 min).");
  EXPECT_EQ(s.time_limit_s, 600u);
  // A limit the host set in the boss battle stays with the next mode.
  s.mode = net::Mode::BossBattle;
  (void)screens::mode_chosen(s, net::Mode::Teams, kept_limit);
  s.time_limit_s = 1200;
  s.mode = net::Mode::FreeForAll;
  EXPECT_EQ(screens::mode_chosen(s, net::Mode::BossBattle, kept_limit), std::nullopt);
  EXPECT_EQ(s.time_limit_s, 1200u);
  s.mode = net::Mode::BossBattle;
  (void)screens::mode_chosen(s, net::Mode::FreeForAll, kept_limit);
  s.time_limit_s = 120;
  EXPECT_EQ(screens::mode_chosen(s, net::Mode::BossBattle, kept_limit), std::nullopt);  // already a boss battle
  EXPECT_EQ(s.time_limit_s, 120u);
  // Picked without a limit, a mode a limit ends gets the usual ones, said;
  // one limit of its own is kept as it is, and so is the mode kept.
  for (const net::Mode picked : {net::Mode::Teams, net::Mode::FreeForAll}) {
    net::MatchSettings none;
    none.mode = picked;
    none.time_limit_s = 0;
    none.score_limit = 0;
    EXPECT_EQ(screens::mode_chosen(none, net::Mode::Sandbox, kept_limit),
              "The time limit is now 10 min (it was none), the score limit 20 kills.");
    EXPECT_EQ(none.time_limit_s, 600u);
    EXPECT_EQ(none.score_limit, 20u);
    net::MatchSettings score;
    score.mode = picked;
    score.time_limit_s = 0;
    score.score_limit = 5;
    EXPECT_EQ(screens::mode_chosen(score, net::Mode::WaveDefence, kept_limit), std::nullopt);
    EXPECT_EQ(score.time_limit_s, 0u);
    EXPECT_EQ(score.score_limit, 5u);
  }
  net::MatchSettings kept;
  kept.time_limit_s = 0;
  kept.score_limit = 0;
  EXPECT_EQ(screens::mode_chosen(kept, kept.mode, kept_limit), std::nullopt);  // not a pick: the warning's to say
  EXPECT_EQ(kept.time_limit_s, 0u);
  s.bots = 2;
  s.bot_split = std::array<std::uint32_t, 2>{1, 1};
  screens::bots_changed(s, 2);
  EXPECT_TRUE(s.bot_split);
  screens::bots_changed(s, 3);
  EXPECT_FALSE(s.bot_split);

  Lobby l;
  (void)l.mp.update(0.0);
  net::MatchSettings& draft = *l.mp.draft_settings;
  const net::MatchSettings start = draft;
  draft.time_limit_s = 0;
  draft.score_limit = 0;
  draft.map = "Steppe";
  EXPECT_EQ(screens::endless_warning(draft), "Set a time limit or a score limit, or the match never ends.");
  EXPECT_FALSE(screens::send_settings(l.mp, start));
  draft.score_limit = 5;
  EXPECT_TRUE(screens::send_settings(l.mp, start));  // the map and the limit in one message
  const auto sent = l.sent_of<net::ClientMsg::SetSettings>();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].settings.map, "Steppe");
  EXPECT_EQ(sent[0].settings.score_limit, 5u);
  draft.mode = net::Mode::WaveDefence;
  draft.score_limit = 0;
  EXPECT_FALSE(screens::endless_warning(draft));
  l.lobby().host = 2;  // no longer the host
  EXPECT_FALSE(screens::send_settings(l.mp, start));
}

TEST(MatchPanel, DurationsAndTheLastMatchLine) {
  const std::vector<std::pair<double, std::string>> cases = {
      {605.2, "10:05"}, {59.0, "0:59"}, {59.2, "0:59"}, {0.0, "0:00"}, {-3.0, "0:00"}, {125.2, "2:05"},
      {std::nan(""), "0:00"}, {1e30, "307445734561825860:15"}};
  for (const auto& [s, text] : cases) EXPECT_EQ(screens::duration_text(s), text) << s;
  net::Results r;
  r.summary = "Team 1 won";
  r.map = "Crossroads";
  r.reason = "the time ran out";
  r.duration_s = 605.2;
  EXPECT_EQ(screens::last_match_line(r), "Team 1 won on Crossroads (the time ran out, 10:05).");
  // A summary that says its reason does not say it twice.
  r.summary = "Every vehicle was lost";
  r.reason = "every vehicle was lost";
  EXPECT_EQ(screens::last_match_line(r), "Every vehicle was lost on Crossroads (10:05).");
}

// ---- Results ----


// Players level on score share the first place of them: a draw's players
// read level on the results' table and the score line alike.
TEST(Screens, PlayersLevelOnScoreShareTheirPlace) {
  struct Row {
    int score;
  };
  const std::vector<Row> rows{{3}, {1}, {1}, {0}, {0}, {0}};
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < rows.size(); ++i) places.push_back(screens::shared_place(rows, i));
  EXPECT_EQ(places, (std::vector<std::size_t>{1, 2, 2, 4, 4, 4}));
  const std::vector<Row> draw{{0}, {0}};
  EXPECT_EQ(screens::shared_place(draw, 1), 1u);
}

TEST(ResultsWindow, PlacesOutcomeAndBossTable) {
  const std::vector<std::pair<std::size_t, std::string>> places = {
      {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"},  {12, "12th"},
      {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {111, "111th"}, {112, "112th"}};
  for (const auto& [n, text] : places) EXPECT_EQ(screens::ordinal(n), text);

  net::Results r;
  r.mode = net::Mode::BossBattle;
  r.map = "Crossroads";
  r.reason = "the boss was knocked out";
  r.duration_s = 372;
  r.winners = {1};
  const auto row = [](std::uint32_t id, bool bot, std::optional<double> litres) {
    net::ScoreRow s;
    s.player = id;
    s.name = fmt::format("R{}", id);
    s.bot = bot;
    if (litres) {
      s.boss = net::BossScore{};
      s.boss->litres = *litres;
    }
    return s;
  };
  r.scoreboard.rows = {row(1, false, 820), row(2, true, std::nullopt), row(3, false, 1410), row(4, false, 820),
                       row(5, true, 190), row(6, false, std::nullopt)};
  // The summary's time counts from the boss's arrival: the outcome line
  // gives none, the fight line the match's and the arrival's.
  EXPECT_EQ(screens::outcome_line(r), "boss battle on Crossroads: the boss was knocked out.");
  EXPECT_EQ(screens::boss_fight_line(r), "The match took 6:12; the boss came in at 0:15");
  r.duration_s = 9.5;
  EXPECT_EQ(screens::boss_fight_line(r), "The match took 0:09, ended before the boss came");
  r.duration_s = 372;
  r.mode = net::Mode::WaveDefence;
  EXPECT_EQ(screens::outcome_line(r), "wave defence on Crossroads: the boss was knocked out after 6:12.");
  r.mode = net::Mode::BossBattle;
  EXPECT_TRUE(screens::won(r, 1));
  EXPECT_FALSE(screens::won(r, 3));
  std::vector<std::uint32_t> order;
  for (const net::ScoreRow& s : screens::boss_rows(r)) order.push_back(s.player);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 1, 4, 5, 6}));
  r.scoreboard.rows = {row(2, true, std::nullopt)};
  EXPECT_TRUE(screens::boss_rows(r).empty());
  EXPECT_EQ(screens::litres_text(820.5), "820");
  EXPECT_EQ(screens::litres_text(821.5), "822");
}

// The place column only in a free-for-all, where the best score wins and
// players level on it share the place; where a side wins, four players of
// the losing side read no "1st" under "You lost".
TEST(ResultsWindow, ThePlaceColumnOnlyInAFreeForAll) {
  HeadlessShell shell(1280, 900);
  net::Results r;
  const auto row = [](std::uint32_t id, std::uint8_t team, std::int32_t score) {
    net::ScoreRow s;
    s.player = id;
    s.name = fmt::format("Player {}", id);
    s.team = team;
    s.score = score;
    s.kills = static_cast<std::uint32_t>(score);
    s.connected = true;
    return s;
  };
  r.scoreboard.rows = {row(1, 0, 2), row(2, 1, 1), row(3, 0, 0), row(4, 1, 0)};
  struct Case {
    net::Mode mode;
    bool places;
  };
  const Case cases[] = {{net::Mode::FreeForAll, true},   {net::Mode::Teams, false},      {net::Mode::AttackDefence, false},
                        {net::Mode::WaveDefence, false}, {net::Mode::BossBattle, false}, {net::Mode::Sandbox, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(screens::mode_words(c.mode)));
    r.mode = c.mode;
    EXPECT_EQ(screens::shows_places(c.mode), c.places);
    in_panel(shell, 600, [&] { mp_ui::results_table(r, 3, "results_window_table", FLT_MAX); });
    std::vector<std::string> places;
    // A row's cells may read as one run ("1st Player 1 2 ..."): its first word.
    for (const drawn_text::Run& run : drawn_text::runs()) {
      const std::string word = run.text.substr(0, run.text.find(' '));
      if (word == "1st" || word == "2nd" || word == "3rd" || word == "4th") places.push_back(word);
    }
    const std::vector<std::string> expected =
        c.places ? std::vector<std::string>{"1st", "2nd", "3rd", "3rd"} : std::vector<std::string>{};
    EXPECT_EQ(places, expected);
    EXPECT_TRUE(drawn_text::find("Player 4"));
    EXPECT_TRUE(drawn_text::find("Team kills"));
  }
  // A player who left before the end is named so, the others as they are.
  r.scoreboard.rows[1].connected = false;
  in_panel(shell, 600, [&] { mp_ui::results_table(r, 3, "results_window_table", FLT_MAX); });
  EXPECT_TRUE(drawn_text::find("Player 2 (left)"));
  EXPECT_FALSE(drawn_text::find("Player 4 (left)"));
}

// A match without a recording says why on the results, and is not said to
// be on the server that did not record it.
TEST(ResultsWindow, SaysWhyThereIsNoRecording) {
  HeadlessShell shell(1280, 900);
  Lobby l;
  net::Results r;
  r.map = "Crossroads";
  r.mode = net::Mode::AttackDefence;
  r.summary = "The attackers took the zone";
  r.reason = "the zone fell";
  l.mp.results = r;
  const auto draw = [&] {
    for (int i = 0; i < 3; ++i) shell.pass(1.0f / 60.0f, [&](Shell&) { mp_ui::results_window(l.mp); });
  };
  draw();
  EXPECT_TRUE(drawn_text::find("This match was recorded by its server"));
  EXPECT_TRUE(screens::results_buttons(l.mp).server_note);
  l.mp.results->not_recorded = "not recorded: this server keeps no recordings";
  draw();
  const auto said = drawn_text::find("Not recorded: this server keeps no recordings.");
  ASSERT_TRUE(said);
  EXPECT_EQ(said->colour, screens::amber.to_imgui());
  EXPECT_FALSE(drawn_text::find("This match was recorded by its server"));
  EXPECT_FALSE(screens::results_buttons(l.mp).server_note);
}

// Who reads "You won!" and who "You lost": a team's win is its players',
// a free-for-all's its leader's, and leaders who share the best score drew;
// a teams' draw or a match ended undecided is neither, and so is a player
// the scoreboard does not list.
TEST(ResultsWindow, WhoWonAndWhoLost) {
  using St = screens::Standing;
  const auto row = [](std::uint32_t id, std::uint8_t team, bool bot) {
    net::ScoreRow s;
    s.player = id;
    s.team = team;
    s.bot = bot;
    return s;
  };
  struct Case {
    const char* what;
    net::Mode mode;
    std::optional<std::uint8_t> winning_team;
    std::vector<std::uint32_t> winners;
    std::uint32_t me;
    St expected;
  };
  // Players 1 and 2 on team 0, 3 on team 1 with bot 4; 99 is nobody's.
  const Case cases[] = {
      {"team 2 won, seen by team 1", net::Mode::Teams, 1, {3}, 1, St::Lost},
      {"team 2 won, seen by team 2", net::Mode::Teams, 1, {3}, 3, St::Won},
      {"team 2 won, seen by a stranger", net::Mode::Teams, 1, {3}, 99, St::Neither},
      {"a draw", net::Mode::Teams, std::nullopt, {}, 1, St::Neither},
      {"a bot led the free-for-all", net::Mode::FreeForAll, std::nullopt, {4}, 1, St::Lost},
      {"two leaders, seen by one", net::Mode::FreeForAll, std::nullopt, {1, 2}, 2, St::Drew},
      {"one leader, seen by it", net::Mode::FreeForAll, std::nullopt, {2}, 2, St::Won},
      {"two leaders, seen by a stranger", net::Mode::FreeForAll, std::nullopt, {1, 2}, 99, St::Neither},
      {"team 1 won, its winners not listed", net::Mode::Teams, 0, {}, 1, St::Won},
      {"two leaders, seen by a third", net::Mode::FreeForAll, std::nullopt, {1, 2}, 3, St::Lost},
      {"the defenders held, seen by an attacker", net::Mode::AttackDefence, 0, {1, 2}, 3, St::Lost},
      {"the defenders held, seen by a defender", net::Mode::AttackDefence, 0, {1, 2}, 1, St::Won},
      {"the raiders won: no human wins", net::Mode::WaveDefence, 1, {}, 1, St::Lost},
      {"ended before it was decided", net::Mode::WaveDefence, std::nullopt, {}, 1, St::Neither},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    net::Results r;
    r.mode = c.mode;
    r.winning_team = c.winning_team;
    r.winners = c.winners;
    r.scoreboard.rows = {row(1, 0, false), row(2, 0, false), row(3, 1, false), row(4, 1, true)};
    EXPECT_EQ(screens::standing(r, c.me), c.expected);
  }
}

// The line under the summary says the same for each standing.
TEST(ResultsWindow, TheLineUnderTheSummary) {
  net::ScoreRow one, two;
  one.player = 1;
  two.player = 2;
  net::Results r;
  r.mode = net::Mode::FreeForAll;
  r.scoreboard.rows = {one, two};
  struct Case {
    std::vector<std::uint32_t> winners;
    std::uint32_t me;
    std::optional<screens::Line> expected;
  };
  const Case cases[] = {
      {{1}, 1, screens::Line{"You won!", screens::good, false}},
      {{1}, 2, screens::Line{"You lost", screens::bad, false}},
      {{1, 2}, 1, screens::Line{"A draw: you share the lead", screens::amber, false}},
      {{1, 2}, 2, screens::Line{"A draw: you share the lead", screens::amber, false}},
      {{}, 1, screens::Line{"Nobody won", screens::amber, false}},
      {{1, 2}, 99, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.me);
    r.winners = c.winners;
    EXPECT_EQ(screens::standing_line(r, c.me), c.expected);
  }
}

TEST(ResultsWindow, ButtonsAndClosing) {
  Lobby l;
  l.mp.results = net::Results{};
  screens::ResultsButtons b = screens::results_buttons(l.mp);
  EXPECT_TRUE(b.back_to_lobby);
  EXPECT_FALSE(b.play_again || b.back_to_drive);
  EXPECT_TRUE(b.server_note);  // not hosted here
  // The lobby's host is told to ask whoever runs the server, not the host.
  EXPECT_EQ(screens::recording_note(l.mp), screens::server_recording_note_to_host);
  l.lobby().host = 2;
  EXPECT_EQ(screens::recording_note(l.mp), screens::server_recording_note);
  l.lobby().host = 1;
  l.mp.skirmish = true;
  b = screens::results_buttons(l.mp);
  EXPECT_TRUE(b.play_again && b.back_to_drive);
  EXPECT_FALSE(b.back_to_lobby);

  screens::close_results(l.mp, true);
  EXPECT_FALSE(l.mp.results);
  EXPECT_EQ(l.sent_of<net::ClientMsg::Start>().size(), 1u);
  l.mp.results = net::Results{};
  screens::close_results(l.mp, false);
  EXPECT_FALSE(l.mp.results);
  EXPECT_TRUE(l.sent().empty());

  Multiplayer alone(remembered::Remembered{}, fs::path(), true);
  alone.results = net::Results{};
  screens::close_results(alone, true);  // no connection: only closes
  EXPECT_FALSE(alone.results);
}

// ---- Two games on a real server ----

struct Game {
  Multiplayer mp;
  explicit Game(std::string name) : mp(remembered::Remembered{}, fs::path(), true) { mp.remembered.name = std::move(name); }
};

template <class F>
bool frames_until(std::vector<Game*> games, F done, std::chrono::seconds limit = std::chrono::seconds(10)) {
  // A frame whenever the condition is asked: a millisecond or so apart,
  // each moving the games' clocks by twice that, as before.
  return waiting::wait_until([&] {
    for (Game* g : games) (void)g->mp.update(0.002);
    return done();
  }, std::chrono::duration_cast<std::chrono::milliseconds>(limit));
}

TEST(ScreensOverLoopback, HostJoinWrongPasswordAndRefusal) {
  const fs::path dir = fs::temp_directory_path() / fmt::format("tavrosel-screens-{}", ::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  net::ServerConfig config = host_config("Ann", "pw", dir / "replays", 0);
  config.bind = "127.0.0.1:0";
  config.speed = 10.0;  // a match of a few seconds is over in a fraction of one
  auto server = net::spawn_local(config);
  ASSERT_TRUE(server) << server.error();
  const std::string address = fmt::format("127.0.0.1:{}", server->addr.port());

  Game host("Ann"), guest("Bob");
  host.mp.server = std::move(*server);
  host.mp.remembered.address = address;
  host.mp.password = "pw";
  ASSERT_TRUE(screens::connect_action(host.mp));
  ASSERT_TRUE(frames_until({&host}, [&] { return host.mp.client && !host.mp.client->lobby.players.empty(); }))
      << host.mp.error.value_or("");

  // A wrong password: the server's refusal, and the address as typed.
  const std::string typed = " " + address + " ";
  guest.mp.remembered.address = typed;
  guest.mp.password = "nope";
  ASSERT_TRUE(screens::connect_action(guest.mp));
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return !guest.mp.connecting; }));
  EXPECT_FALSE(guest.mp.client);
  ASSERT_TRUE(guest.mp.error);
  EXPECT_TRUE(guest.mp.error->starts_with("Refused by the server: ")) << *guest.mp.error;
  EXPECT_EQ(guest.mp.remembered.address, typed);

  guest.mp.password = "pw";
  ASSERT_TRUE(screens::connect_action(guest.mp));
  EXPECT_FALSE(guest.mp.error);
  ASSERT_TRUE(frames_until({&host, &guest}, [&] {
    return guest.mp.client && host.mp.client->lobby.players.size() == 2 && guest.mp.client->lobby.players.size() == 2;
  })) << guest.mp.error.value_or("");

  // The host changes the map; both see it. The guest gets ready.
  ASSERT_TRUE(host.mp.draft_settings);
  const net::MatchSettings before = *host.mp.draft_settings;
  host.mp.draft_settings->map = "Steppe";
  ASSERT_TRUE(screens::send_settings(host.mp, before));
  // Ready for the settings as they came: a change after it asks again.
  ASSERT_TRUE(frames_until({&host, &guest}, [&] {
    return guest.mp.client->lobby.settings.map == "Steppe" && host.mp.client->lobby.settings.map == "Steppe";
  }));
  screens::toggle_ready(guest.mp);
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return screens::my_ready(host.mp.client->lobby, guest.mp.client->you); }));
  EXPECT_FALSE(mp::start_blocker(host.mp.client->lobby, host.mp.client->you));

  // Both lobbies draw whole.
  HeadlessShell shell(1280, 800);
  for (Game* g : {&host, &guest}) {
    in_window(shell, [&] {
      mp_ui::players_panel(g->mp, dir / "designs", sim::samples::casemate_tank());
      mp_ui::match_panel(g->mp, dir / "designs");
    });
  }

  // A short match: both read the same results.
  net::MatchSettings quick = host.mp.client->lobby.settings;
  quick.time_limit_s = 3;
  host.mp.client->set_settings(quick);
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return guest.mp.client->lobby.settings.time_limit_s == 3; }));
  // Ready for the match as it was: asked again, and told so in the chat.
  EXPECT_FALSE(screens::my_ready(guest.mp.client->lobby, guest.mp.client->you));
  ASSERT_TRUE(frames_until({&host, &guest}, [&] {
    return std::any_of(guest.mp.chat.entries.begin(), guest.mp.chat.entries.end(), [](const ChatEntry& e) {
      return e.text.starts_with("The host changed the settings: Bob is no longer ready");
    });
  }));
  screens::toggle_ready(guest.mp);
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return screens::my_ready(host.mp.client->lobby, guest.mp.client->you); }));
  host.mp.client->send(net::ClientMsg{net::ClientMsg::Start{}});
  // Long enough for the 3 s match under a sanitizer build on a loaded machine.
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return host.mp.results && guest.mp.results; }, std::chrono::seconds(60)));
  EXPECT_EQ(host.mp.results->summary, guest.mp.results->summary);
  EXPECT_EQ(host.mp.results->scoreboard, guest.mp.results->scoreboard);
  EXPECT_EQ(screens::outcome_line(*host.mp.results), screens::outcome_line(*guest.mp.results));
  for (Game* g : {&host, &guest}) in_window(shell, [&] { mp_ui::results_window(g->mp); });
  EXPECT_TRUE(host.mp.results && guest.mp.results);  // no button was clicked
  screens::close_results(guest.mp, false);
  EXPECT_FALSE(guest.mp.results);

  // The server gone, a new attempt names the address it could not reach.
  host.mp.leave();
  guest.mp.leave();
  guest.mp.remembered.address = address;
  ASSERT_TRUE(screens::connect_action(guest.mp));
  ASSERT_TRUE(frames_until({&guest}, [&] { return !guest.mp.connecting; }));
  ASSERT_TRUE(guest.mp.error);
  EXPECT_NE(guest.mp.error->find(address), std::string::npos) << *guest.mp.error;
  fs::remove_all(dir);
}

}  // namespace screens_test
}  // namespace client
