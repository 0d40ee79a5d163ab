#include "client/multiplayer/multiplayer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "client/drive/drive_state.hpp"
#include "client/recordings/auto_replay.hpp"
#include "client/settings/settings_file.hpp"
#include "client/ui/options_ui.hpp"
#include "client/ui/perf.hpp"
#include "net/admission/admission.hpp"
#include "net/career/career.hpp"
#include "net/lobby/lobby.hpp"
#include "net/protocol/client_msg.hpp"
#include "net/replay/replay.hpp"

namespace client {

namespace fs = std::filesystem;

// A quiet state writes no settings file in save_remembered and keeps the performance read-out off
// in set_options.
Multiplayer::Multiplayer(remembered::Remembered r, fs::path path, bool quiet)
    : remembered(std::move(r)), settings_path(std::move(path)), quiet_(quiet) {}

Multiplayer::~Multiplayer() = default;

Connecting Connecting::start(std::string address, std::string name, std::optional<std::string> password) {
  // The address is copied rather than moved because the label below still needs it.
  Connecting c{net::client::connect_in_background(address, std::move(name), std::move(password)), ""};
  c.label = fmt::format("Connecting to {} ...", address);
  return c;
}

namespace {

// Any address of a documentation range: connecting a datagram socket to it
// only asks the routing table which local address would be used.
constexpr std::uint32_t route_probe = 0xC0000201u;  // 192.0.2.1
// Connecting a datagram socket sends nothing, so nobody has to listen on this port.
constexpr std::uint16_t probe_port = 9;

}  // namespace

// Finds the address other computers on the network would use for this one: the system picks a
// local address when the socket is connected, and getsockname reads it back. A failed call, or an
// answer of no use to friends, gives none, and host_note then words its text without an address.
std::optional<std::string> own_address() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  net::Descriptor owned(fd);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return std::nullopt;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(probe_port);
  to.sin_addr.s_addr = htonl(route_probe);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) return std::nullopt;
  sockaddr_in mine{};
  socklen_t len = sizeof mine;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &len) != 0 || mine.sin_family != AF_INET) return std::nullopt;
  const std::uint32_t a = ntohl(mine.sin_addr.s_addr);
  if (a == INADDR_ANY || (a >> 24) == 127) return std::nullopt;
  char text[INET_ADDRSTRLEN] = {};
  if (!::inet_ntop(AF_INET, &mine.sin_addr, text, sizeof text)) return std::nullopt;
  return std::string(text);
}

std::string host_note(const std::optional<std::string>& address, std::uint16_t port) {
  // The default port is left out of what friends type; port 40001, say, adds ":40001" to the
  // address.
  const std::string suffix = port == net::client::default_port ? std::string() : fmt::format(":{}", port);
  const std::string place = address ? fmt::format("{}{}", *address, suffix) : fmt::format("this computer's address{}", suffix);
  if (port == net::client::default_port)
    return fmt::format(
        "You are hosting. Friends on your network type {}. Over the internet, forward TCP port {} on your router to "
        "this computer and give them your public address.",
        place, port);
  return fmt::format(
      "Port {} is busy, so this game listens on port {}. Friends on your network type {}. Over the internet, forward "
      "TCP port {} to this computer.",
      net::client::default_port, port, place, port);
}

// The server listens on every interface so that friends can reach it, although the host's own
// client joins over loopback. Port 0 lets the system choose a free port. An empty password leaves
// the config's password untouched.
net::ServerConfig host_config(std::string_view name, const std::string& password, const fs::path& recordings,
                              std::uint16_t port) {
  net::ServerConfig c;
  c.bind = fmt::format("{}:{}", "0.0.0.0", port);
  c.name = fmt::format("{}'s game", name);
  if (!password.empty()) c.password = password;
  c.record_dir = recordings;
  c.local = true;
  c.host_joins_locally = true;
  return c;
}

void Multiplayer::host() {
  auto name = net::lobby::check_name(remembered.name);
  if (!name) {
    error = fmt::format("Your name: {}.", name.error());
    return;
  }
  auto config_for = [&](std::uint16_t port) { return host_config(*name, password, replays_dir(), port); };
  auto started = net::spawn_local(config_for(net::client::default_port));
  // The second try takes whichever port the system gives, so the real number must be read from the
  // started server before the note and the connection use it.
  if (!started) started = net::spawn_local(config_for(0));
  if (!started) {
    error = fmt::format("Cannot start a server on this computer: {}", started.error());
    return;
  }
  const std::uint16_t port = started->addr.port();
  // The qualifier is needed because the member host_note hides the free function of that name.
  host_note = client::host_note(own_address(), port);
  save_remembered();
  error.reset();
  connecting = Connecting::start(fmt::format("127.0.0.1:{}", port), *name,
                                 password.empty() ? std::nullopt : std::optional<std::string>(password));
  server = std::move(*started);
  skirmish = false;
}

// Turns the skirmish screen's choices into match settings, holding the bots to 12 whatever the
// setup asks for.
net::MatchSettings skirmish_settings(const remembered::SkirmishSetup& s) {
  net::MatchSettings m;
  m.map = s.map;
  m.budget = s.budget;
  m.bot_skill = s.skill;
  m.bot_vehicles = s.bot_vehicles;
  m.fog = s.fog;
  m.waves = s.waves;
  m.difficulty = s.difficulty;
  m.lives = 3;
  m.career.reset();
  m.boss_lives.reset();
  m.boss_design.reset();
  m.dummies = 0;
  m.attackers = 0;
  m.bot_split.reset();

  constexpr std::uint32_t most = 12;
  const std::uint32_t enemies = std::clamp<std::uint32_t>(s.enemies, 1, most);
  // Enemies take their places first and mates get the rest: 9 enemies and 5 mates asked for become
  // 9 and 3. Since enemies is at most 12 here, the unsigned subtraction cannot wrap.
  const std::uint32_t mates = std::min(s.team_mates, most - enemies);
  switch (s.mode) {
    case net::Mode::FreeForAll:
    case net::Mode::Teams:
    case net::Mode::AttackDefence:
      // Free for all is played as Teams too, since a skirmish sets the player and his mates
      // against the enemies.
      m.mode = s.mode == net::Mode::AttackDefence ? net::Mode::AttackDefence : net::Mode::Teams;
      m.time_limit_s = s.mode == net::Mode::AttackDefence ? 480 : 600;
      m.score_limit = s.mode == net::Mode::AttackDefence ? 0 : 10;
      m.bots = mates + enemies;
      // Mates come first and enemies second; attackers below uses the same numbering, 0 when the
      // player chose to attack and 1 when he defends.
      m.bot_split = std::array<std::uint32_t, 2>{mates, enemies};
      if (s.mode == net::Mode::AttackDefence) m.attackers = s.attack ? 0 : 1;
      break;
    case net::Mode::WaveDefence:
    case net::Mode::BossBattle:
      m.mode = s.mode;
      m.time_limit_s = 0;
      m.score_limit = 0;
      // These modes take mates alone as bots, so the number of enemies does not reduce them and no
      // split is set.
      m.bots = std::min(s.team_mates, most);
      break;
    case net::Mode::Sandbox: {
      // Unlike the other modes, a sandbox may have no shooting enemies. They still go before
      // mates: 10 enemies and 5 mates become 10 and 2. Dummies have their own limit of 12 outside
      // that sum.
      const std::uint32_t shooting = std::min(s.sandbox_enemies, most);
      const std::uint32_t with = std::min(s.team_mates, most - shooting);
      m.mode = net::Mode::Sandbox;
      m.time_limit_s = 0;
      m.score_limit = 0;
      m.bots = with + shooting;
      m.bot_split = std::array<std::uint32_t, 2>{with, shooting};
      m.dummies = std::min(s.dummies, most);
      break;
    }
  }
  return m;
}

// Gives the first reason found, or none when the design can fight: the design itself, then its
// price, then its stores. Stores are looked at only under a budget, and the later checks need the
// result of the first.
std::optional<std::string> skirmish_refusal(const remembered::SkirmishSetup& setup, std::string_view design) {
  auto checked = net::check_design(design);
  std::optional<std::string> refusal;
  if (!checked) refusal = checked.error();
  else if (auto over = net::budget_refusal(checked->price.items, setup.budget)) refusal = std::move(over);
  else if (setup.budget) refusal = net::stores_refusal(*checked);
  if (!refusal) return std::nullopt;
  return fmt::format("This design cannot fight: {}", *refusal);
}

sim::Result<void> Multiplayer::start_skirmish(const remembered::SkirmishSetup& setup, std::string_view design) {
  const net::MatchSettings settings = skirmish_settings(setup);
  // Checked before leave(), so a refused design does not end the game the player is in. Failures
  // after that point return with the old game already left, and with the setup already remembered.
  if (auto refused = skirmish_refusal(setup, design)) return std::unexpected(std::move(*refused));

  leave();
  remembered.skirmish = setup;
  save_remembered();

  net::ServerConfig config = net::ServerConfig::local_config();
  config.name = "Skirmish";
  config.settings = settings;
  config.record_dir = replays_dir();
  config.speed = skirmish_speed;
  auto started = net::spawn_local(std::move(config));
  if (!started) return std::unexpected(started.error());
  auto name = net::lobby::check_name(remembered.name);
  // A name that fails the check falls back to "You" here, where host() stops with an error.
  auto joined = net::Client::connect(fmt::format("127.0.0.1:{}", started->addr.port()), name ? *name : std::string("You"),
                                     std::nullopt);
  if (!joined) return std::unexpected(joined.error());
  // The design and the settings go out ahead of Start, so that the start request follows what the
  // match is to be played with.
  joined->submit_design(design);
  joined->set_settings(settings);
  joined->send(net::ClientMsg{net::ClientMsg::Start{}});

  verdict = ServerVerdict{ServerVerdict::Waiting{}};
  DesignPick p = DesignPick::make(std::nullopt, std::string(design));
  p.judge(setup.budget);
  pick = std::move(p);
  // The client and the server enter the shared state only once both exist; on an earlier return
  // the local variables clean up after themselves.
  client = std::move(*joined);
  server = std::move(*started);
  showing = true;
  // Must be set after leave(), which clears it.
  skirmish = true;
  error.reset();
  return {};
}

void Multiplayer::offer_design(std::string design) { offer_design(DesignPick::make(std::nullopt, std::move(design))); }

// Needs a connection: client is dereferenced without a test, here and when the design is sent.
void Multiplayer::offer_design(DesignPick p) { offer_design(std::move(p), client->lobby.settings); }

// Judges the pick under the given settings, which may differ from the lobby's present ones, and
// sends it if it passes. A refused design still becomes the pick, so the picker can show it, but
// the verdict then stays as it was.
void Multiplayer::offer_design(DesignPick p, const net::MatchSettings& under) {
  p.judge(under.budget);
  // In a career mission a design the career refuses is not sent: the
  // picker says why, and the player drives the stock design until another
  // is chosen. A mission hosted here is one as soon as it was asked for:
  // the lobby's first state, which comes before it, is an ordinary one.
  const bool career = under.career.has_value() || career_asked;
  const bool career_refuses =
      p.is_accepted() && p.accepted && career && net::career_refusal(*p.accepted, career_card).has_value();
  if (p.is_accepted() && !career_refuses) {
    client->submit_design(p.text);
    verdict = ServerVerdict{ServerVerdict::Waiting{}};
  }
  pick = std::move(p);
}

// Closes the connection first, then the server, then clears what belonged to the session. A
// skirmish also hides the multiplayer view; after any other game it stays as it was.
void Multiplayer::leave() {
  if (client) {
    std::vector<net::Event> dropped;
    client->close("you left", dropped);
    client.reset();
  }
  extra_clients.clear();
  if (server) {
    // The path is taken while the server still exists, but the recording is judged only after the
    // shutdown.
    const std::optional<fs::path> last = server->last_recording();
    server->shut_down();
    server.reset();
    if (last)
      if (std::optional<Unrecorded> gone = recording_ended(last)) note_unrecorded(std::move(*gone));
  }
  host_note.reset();
  connecting.reset();
  settings_on_connect.reset();
  pick_on_connect.reset();
  stop_question.reset();
  reset_session();
  if (skirmish) {
    showing = false;
    skirmish = false;
  }
}

void Multiplayer::reset_session() {
  career_asked = false;
  answer_ahead_ = false;
  chat = ChatLog{};
  // The pick stays: a player who left, or lost the connection, and joins
  // again offers the design he chose, not the designer's.
  verdict = ServerVerdict{};
  accepted_notes.clear();
  refused_under.reset();
  draft_settings.reset();
  seen_settings.reset();
  settings_unsent = false;
  limit_before_boss.reset();
  limit_note.reset();
  // A new session starts with the full allowance for sending settings, counted from the present
  // clock, which is not reset.
  settings_allowance = settings_burst;
  settings_allowance_at = clock;
  feed = KillFeed{};
  results.reset();
  death_note.reset();
  art_designs.clear();
  smoother.clear();
  view.reset();
  menu_open = false;
  scores_shown = false;
  notice.reset();
}

fs::path Multiplayer::replays_dir() const { return settings_path.parent_path() / "replays"; }

void Multiplayer::save_remembered() {
  if (quiet_) return;
  // The counter moves only on a successful write.
  if (settings_file::write(settings_path, remembered.text())) ++saves_;
}

void Multiplayer::set_options(const options_ui::Options& options) {
  // Published even when nothing changed; the comparison below only spares the settings file a
  // write.
  options_ui::publish(options);
  // A picture or a timing run shows no read-out, even with the Options
  // window open on an option that would switch it on.
  if (quiet_) perf::MODE = perf::PerfMode::Off;
  if (options == remembered.options) return;
  remembered.options = options;
  save_remembered();
}

void Multiplayer::send_career() {
  if (!client || !client->lobby.settings.career) return;
  // Sends the card again only after it has changed since the last send.
  if (career_card == sent_card) return;
  client->send(net::ClientMsg{net::ClientMsg::Career{career_card}});
  sent_card = career_card;
}

void Multiplayer::send_chat() {
  chat.open = false;
  // The draft is emptied whatever happens next, so a line that cleans to nothing, or one written
  // without a connection, is dropped.
  const std::string draft = std::exchange(chat.draft, std::string());
  const std::optional<std::string> text = net::lobby::clean_chat(draft);
  if (text && client) client->send_chat(*text);
}

std::optional<fs::path> Multiplayer::local_recording() const {
  if (!server) return std::nullopt;
  std::optional<fs::path> last = server->last_recording();
  if (!last) return std::nullopt;
  std::error_code ec;
  // symlink_status does not follow links, so a link in place of the recording gives none, as does
  // a missing file.
  const fs::file_status st = fs::symlink_status(*last, ec);
  if (ec || !fs::is_regular_file(st)) return std::nullopt;
  return last;
}

// Deletes an automatic recording shorter than 180 ticks and returns a note of the match in its
// place. Recordings made by hand are left alone, and so is a file that cannot be opened as a
// replay. The folder is pruned in every case.
std::optional<Unrecorded> Multiplayer::recording_ended(const std::optional<fs::path>& recording) {
  // Three seconds of play: a match left at once, or a start the players
  // took back, is not worth a place in the list. The match's own length
  // judges it: bots steer inside the step and write nothing, so a player
  // who sat still would leave a long match without a line after his first.
  constexpr std::uint64_t shortest_ticks = 180;
  constexpr std::uintmax_t small_file = 65535;
  const fs::path folder = replays_dir();
  std::optional<Unrecorded> gone;
  if (recording && auto_replay::is_automatic(*recording)) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(*recording, ec);
    // Size is a cheap first test: a larger file is kept without being read.
    if (!ec && size <= small_file) {
      if (auto replay = net::replay::Replay::open(*recording)) {
        std::uint64_t last = 0;
        // The highest tick of the records is the length. A last tick of 120 at 1/60 s a tick is 2
        // s and too short; a replay without records counts as 0.
        for (const net::replay::Record& r : replay->records) last = std::max(last, r.tick());
        // The note is made only if the file was really removed, so a match is not reported as
        // unrecorded while its recording remains.
        if (last < shortest_ticks && fs::remove(*recording, ec) && !ec)
          gone = Unrecorded{replay->header.map, replay->header.settings.mode,
                            static_cast<double>(last) * replay->header.tick_s, std::string(too_short_text)};
      }
    }
  }
  auto_replay::prune(folder, remembered.replays.effective());
  return gone;
}

void Multiplayer::note_unrecorded(Unrecorded match) {
  unrecorded.push_back(std::move(match));
  // Drops the oldest notes from the front; with a limit of 3, a fourth note pushes out the first.
  if (unrecorded.size() > unrecorded_kept)
    unrecorded.erase(unrecorded.begin(), unrecorded.end() - static_cast<std::ptrdiff_t>(unrecorded_kept));
}

}  // namespace client
