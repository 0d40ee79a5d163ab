#pragma once
// The client's whole multiplayer state, owned by the application for the
// life of the window and handed to every multiplayer screen: the connection
// to a match server or an attempt under way on a thread of its own, the
// server this game runs itself when it hosts or plays a skirmish, what the
// screens show of the lobby and the running match, and the remembered
// client settings with the path of their file.
//
// Its clock is a plain number of seconds, the sum of the frame times given
// to `update`; every time stamp here is a value of it. Everything runs on
// the UI thread except the body of a connection attempt.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/settings/options.hpp"
#include "client/multiplayer/design_pick.hpp"
#include "client/multiplayer/match_texts.hpp"
#include "client/multiplayer/scene_folder.hpp"
#include "client/drive/lean.hpp"
#include "client/multiplayer/smoother.hpp"
#include "client/settings/remembered.hpp"
#include "net/client/client.hpp"
#include "net/server/host.hpp"
#include "sim/career/career.hpp"
#include "sim/unit/controls.hpp"

namespace client {

class DriveState;
namespace turret_modes {
struct TurretCmd;
}

// The player's input of one frame in a match: the aim (a world point), the
// movement keys and buttons held, and the keys pressed this frame.
struct MatchInput {
  std::optional<sim::Vec2> aim;
  bool forward = false, back = false, left = false, right = false;
  bool fire = false, fire_secondary = false;
  bool next_shell = false;
  bool restart = false;  // gives the vehicle up, or watches the next team-mate
  bool auto_turrets = false, hold_fire = false;
};

// Where the submission of a design stands.
struct ServerVerdict {
  struct NotSent {
    bool operator==(const NotSent&) const = default;
  };
  struct Waiting {
    bool operator==(const Waiting&) const = default;
  };
  struct Accepted {
    std::string name;
    bool operator==(const Accepted&) const = default;
  };
  struct Refused {
    std::string reason;
    // The server holds the design it accepted, but its lobby says the
    // design cannot fight under the settings or career it judges it by now.
    bool held = false;
    bool operator==(const Refused&) const = default;
  };
  std::variant<NotSent, Waiting, Accepted, Refused> value;
  bool operator==(const ServerVerdict&) const = default;
};

// The change-tank window's model.
struct Redeploy {
  std::optional<std::size_t> selected;  // the chosen pick
  std::vector<DesignPick> picks;        // the designer's design first, then the saved ones
  std::optional<std::string> status;    // shown under the buttons
  bool status_ok = false;               // good news (green) rather than a complaint
  bool open = false;
  bool sent = false;     // the chosen design was submitted; the verdict is awaited
  bool waiting = false;  // it was accepted and the change of vehicle asked for
};

// A connection attempt: "tavrosel-connect" runs `Client::connect` and sends
// its one answer here. Dropping the attempt drops the receiving end, after
// which a connection the thread still makes is closed at once.
struct Connecting {
  net::Receiver<sim::Result<net::Client>> receiver;
  std::string label;  // "Connecting to {} ..."

  static Connecting start(std::string address, std::string name, std::optional<std::string> password);
};

// An action that ends a game this computer's server runs: while other
// players are in it (the server stops for them too), and for a career
// mission played alone (left early, it pays nothing), it waits for the
// player's answer to a question.
enum class Stopping : std::uint8_t { Disconnect, PlayAlone, Skirmish, LeaveMission, LeaveSkirmish };

// The keyboard-layout notice and the clock value it was set at; the frame
// writes and shows it.
struct LayoutNote {
  std::string text;
  double at = 0.0;
};

// A match that left no recording: where and how long it was played, and
// why ("not recorded: it lasted under 3 s").
struct Unrecorded {
  std::string map;
  net::Mode mode = net::Mode::FreeForAll;
  double length_s = 0.0;
  std::string why;
  bool operator==(const Unrecorded&) const = default;
};
inline constexpr std::size_t unrecorded_kept = 20;
inline constexpr std::string_view too_short_text = "not recorded: it lasted under 3 s";

class Multiplayer {
 public:
  // `quiet`: a screenshot or frame timing run, which never writes the
  // settings file and shows no performance read-out, whatever the options
  // handed over say.
  Multiplayer(remembered::Remembered remembered, std::filesystem::path settings_path, bool quiet);
  ~Multiplayer();
  Multiplayer(const Multiplayer&) = delete;
  Multiplayer& operator=(const Multiplayer&) = delete;

  // A prepared scene's own folder, holding its settings file and its
  // server's recordings; declared first, so that it goes last, after the
  // server that writes into it.
  std::optional<PrivateFolder> scene_folder;

  // Session and connection. Replacing `server` shuts the old server down,
  // replacing `client` closes the old connection.
  std::optional<net::Client> client;
  std::optional<Connecting> connecting;
  std::optional<net::ServerHandle> server;
  std::vector<net::Client> extra_clients;  // opened by prepared scenes; polled, their events dropped
  bool skirmish = false;                   // the session is a skirmish against computer-driven units
  bool showing = false;                    // the multiplayer window replaces the workplaces
  std::string password;                    // typed on the connect screen; never written anywhere
  std::optional<net::MatchSettings> settings_on_connect;
  std::optional<DesignPick> pick_on_connect;  // offered to the lobby joined next, in place of the designer's design
  // A career mission's settings were sent (with the join, or by the host
  // from the Career screen); the lobby has not shown them yet.
  bool career_asked = false;
  std::optional<sim::CareerCard> career_card;
  std::optional<sim::CareerCard> sent_card;
  double skirmish_speed = 1.0;

  // Lines of text.
  std::optional<std::string> host_note;  // what friends type, while this computer hosts
  std::optional<std::string> error;      // the connect screen's status line
  std::optional<std::string> notice;     // the lobby's latest notice
  std::optional<LayoutNote> layout_note;

  // Lobby.
  std::optional<DesignPick> pick;
  ServerVerdict verdict;
  std::vector<std::string> accepted_notes;
  std::optional<net::MatchSettings> refused_under;   // the lobby's settings when the server refused the design
  std::optional<net::MatchSettings> draft_settings;  // the host's working copy
  std::optional<net::MatchSettings> seen_settings;   // the lobby's settings at the last update
  // The host's edits the server has not been sent yet: held while the
  // server's allowance of lobby changes (5 at once, one more a second) is
  // spent, and sent when it is back, so that the last edit always reaches
  // the server and the editor never shows what the server refused.
  bool settings_unsent = false;
  double settings_allowance = settings_burst;  // sends that may go now
  double settings_allowance_at = 0.0;          // the clock when it was last counted
  static constexpr double settings_burst = 3.0;  // of the server's 5, a few left for the start and the sides
  // The host's time limit when the mode went to the boss battle (which
  // has 30 minutes), given back when it goes to another; and the line that
  // says what a change of mode did to the limits.
  std::optional<std::uint32_t> limit_before_boss;
  std::optional<std::string> limit_note;
  bool was_host = false;
  double lobby_at = 0.0;
  double lobby_active_at = -std::numeric_limits<double>::infinity();
  bool career_request = false;
  bool skirmish_chosen = false;  // the battle chooser shows the skirmish rather than the proving ground

  // Match.
  std::optional<net::Results> results;
  // The matches of this run that left no recording, oldest first (at most
  // `unrecorded_kept`), each with why: the Replays list says so where the
  // match's row would be. Kept across sessions, lost with the window.
  std::vector<Unrecorded> unrecorded;
  std::optional<std::string> death_note;
  std::optional<std::string> main_gun_round;
  std::optional<std::filesystem::path> watch_request;  // the recording the Replays screen opens next frame
  bool replays_request = false;                        // the Replays screen opens on its list next frame
  ChatLog chat;
  KillFeed feed;
  Smoother smoother;
  std::vector<std::uint64_t> art_designs;
  std::optional<std::size_t> watching;  // the team-mate's unit chosen to watch
  std::optional<double> give_up_at;
  Redeploy redeploy;
  bool menu_open = false;
  bool scores_shown = false;  // the scoreboard of the in-match view
  bool options_open = false;  // the application's Options window is shown
  double clock = 0.0;

  // The match view: a drive-mode view of the world copy with the units
  // slid between server states, and what the player last sent.
  std::unique_ptr<DriveState> view;
  sim::Controls sent_controls;
  std::optional<sim::Controls> scripted_controls;  // a prepared scene's, sent as they are
  double zoom = 22.0;    // points per metre, kept within 2..120
  // A match began at this zoom: its first frame of the view opens it at the
  // opening zoom, unless something set another zoom meanwhile.
  std::optional<double> opening_zoom_due;
  sim::Vec2 pan;         // screen point of the world origin
  lean::Lean lean;       // the offset of the followed point from the view's centre, and the pointer it follows
  bool reopen_change_tank = false;
  std::optional<sim::Vec2> scene_pointer;  // a prepared scene's pointer, screen points
  bool scene_look_further = false;
  bool scene_scoreboard = false;
  bool scene_last_match = false;  // a prepared scene's: the match panel scrolled to the Last match
  bool design_request = false;  // asks the application for the Design workplace
  std::optional<Stopping> stop_question;  // the action waiting for the host's answer

  // Remembered settings.
  remembered::Remembered remembered;  // the live copy; the file only follows it
  std::filesystem::path settings_path;

  bool quiet() const { return quiet_; }
  // Times the settings file was written.
  std::uint64_t saves() const { return saves_; }

  // Starts a server on this computer, listening on every IPv4 interface
  // (port 7777, or one the system picks when that is taken), and begins
  // joining it over 127.0.0.1. Failures land in `error`.
  void host();
  // Builds the match from the setup, checks the design, leaves the session,
  // starts a loopback server and joins it on this thread; or the sentence
  // that says why not (nothing changes while the design is refused).
  sim::Result<void> start_skirmish(const remembered::SkirmishSetup& setup, std::string_view design);
  // Offers a design to the lobby joined: picked, judged against the lobby's
  // budget (and in a career mission the player's career) and, when
  // accepted, sent, its verdict then awaited. The text alone is the
  // designer's design. Offered with settings just asked of the server, it
  // is judged by those, as the server will judge it: the lobby still
  // shows the ones they replace.
  void offer_design(DesignPick pick);
  void offer_design(DesignPick pick, const net::MatchSettings& under);
  void offer_design(std::string design);
  // Ends the session: connection, server, attempt.
  void leave();
  // Clears what a session leaves behind, keeping the connection.
  void reset_session();
  // The folder "replays" beside the settings file.
  std::filesystem::path replays_dir() const;
  // Makes the options take effect (the process-wide copies) and, when any
  // differs from the options held, keeps them and saves.
  void set_options(const options_ui::Options& options);
  // Sends the career card when the lobby plays a career mission and the
  // card changed since it was last sent.
  void send_career();
  // Closes the chat line and sends the draft, cleaned, leaving it empty.
  void send_chat();
  // The last recording of this computer's own server, while it is a file.
  std::optional<std::filesystem::path> local_recording() const;
  // After a match of this computer's server was recorded: deletes the
  // recording when it is automatic and the match it holds lasted under 3 s
  // (judged by its last tick, never by when a player last gave an order:
  // an idle player's 40 s match is kept), then prunes the replays folder by
  // the retention in effect. The deleted match and why, when it was.
  std::optional<Unrecorded> recording_ended(const std::optional<std::filesystem::path>& recording);
  // Adds a match to `unrecorded`, the oldest going beyond the count kept.
  void note_unrecorded(Unrecorded match);
  // Writes the whole remembered record to the settings file. A failed write
  // changes nothing in memory and is not reported: the next save writes it
  // all again.
  void save_remembered();

  // Once a frame: advances the clock, finishes an attempt, polls the
  // connection and turns each server event into state and the lines the
  // player reads; returns the events handled.
  std::vector<net::Event> update(double dt);

  // The seconds between the last two server states the match view took
  // (1/30 until two have come), as the view slides the units over them.
  double update_interval() const { return smoother.interval > 0.0 ? smoother.interval : 1.0 / 30.0; }

  // The unit indices of the team-mates the player may watch once out of a
  // career mission, in increasing order.
  std::vector<std::size_t> watchable() const;
  // Whom the view follows while the player is out of a career mission.
  std::optional<std::size_t> watched_unit() const;
  // The player's vehicle is gone for good in a career mission (one life).
  bool out_of_career() const;
  // The player drives a vehicle in the fight, one he may abandon: not while
  // his vehicle is knocked out and he waits for what the battle brings.
  bool may_give_up() const;

  // The match view of this frame, or none (nothing to follow). The world is
  // copied from the world copy only when a new state arrived; each frame
  // writes the slid poses into it.
  DriveState* refresh_view(std::optional<sim::Vec2> aim);
  // Puts the frame's input into the view and turns the player's own
  // turrets toward the aim ahead of the server.
  void aim_view(std::optional<sim::Vec2> aim);
  // The frame's input as controls and messages to the server; the controls
  // handed to the client, or none.
  std::optional<sim::Controls> drive(const MatchInput& input);
  // Sends turret-mode commands and tells what they changed in the feed.
  void turret_cmds(std::span<const turret_modes::TurretCmd> commands);

 private:
  void on_event(const net::Event& event, std::uint32_t me);
  void settings_changed();
  void follow_held_design();

  // A design answer came after the last lobby state: the lobby does not
  // yet show what the server made of it.
  bool answer_ahead_ = false;

  bool quiet_ = false;
  std::uint64_t saves_ = 0;
};

// The match a skirmish set up so plays: every mode's limits, bots and sides
// (a free-for-all is played as two teams).
net::MatchSettings skirmish_settings(const remembered::SkirmishSetup& setup);
// "This design cannot fight: {}" when the design may not play the skirmish
// (the match check, then the set-up's budget and stores); none when it may.
std::optional<std::string> skirmish_refusal(const remembered::SkirmishSetup& setup, std::string_view design);

// The server a hosting game starts: on every IPv4 interface at the port,
// named after the player, with the password (none when empty), recording
// into the folder, silent, and taking no other player before its own.
net::ServerConfig host_config(std::string_view name, const std::string& password, const std::filesystem::path& recordings,
                              std::uint16_t port);

// What friends type to join this computer's game, and which port to open.
std::string host_note(const std::optional<std::string>& address, std::uint16_t port);

// This computer's own address on its network, as the routing table would
// use it (no datagram is sent); none for a loopback or unspecified address
// or any failure.
std::optional<std::string> own_address();

}  // namespace client
