#pragma once
// What the Replays screen keeps between frames: the library of recordings,
// the playback being watched, the verifications started in this run, the
// bug reports beside the replays folder and a one-line message; with the
// operations behind its buttons (watching, verifying, keeping, deleting)
// and the texts of the recordings list, which need no window to test.
// Everything runs on the UI thread.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/replays/library.hpp"
#include "client/replays/playback.hpp"
#include "client/replays/verify.hpp"
#include "net/report/report.hpp"

namespace client::replays {

// A folder a prepared scene made for this run, removed with the state
// (after the verifications reading from it have stopped).
class SceneFolder {
 public:
  SceneFolder() = default;
  explicit SceneFolder(std::filesystem::path path) : path_(std::move(path)) {}
  SceneFolder(SceneFolder&& o) noexcept : path_(std::exchange(o.path_, {})) {}
  SceneFolder& operator=(SceneFolder&& o) noexcept;
  ~SceneFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct ReplaysUi {
  SceneFolder scene_folder;  // first, so that it goes last
  std::optional<Playback> playback;
  std::optional<net::ReportFolder> watched_report;  // the report whose recording is watched
  Library library;
  std::vector<Verify> verifications;  // in the order started
  std::vector<net::ReportFolder> reports;
  std::vector<std::filesystem::path> sending;  // report folders the sender has queued or is sending
  bool may_send = false;
  std::string send_refusal;  // why not, on the hover of a listed report's Send while `may_send` is false
  bool keys_held = false;  // a bug report's window has the keys: the playback's do nothing
  std::optional<std::string> message;
  bool message_is_error = false;
  bool open = false;    // the Replays screen replaces the workplace
  bool loaded = false;  // the folder and reports were read since the screen opened
  // The screens' own.
  std::string open_path;
  std::optional<std::filesystem::path> pending_delete;
  std::optional<std::filesystem::path> send_request;
  std::array<double, 2> pan{0.0, 0.0};  // screen point of the world origin
  double zoom = 8.8;                    // points per metre
  bool pinned_scores = false;

  // Opens the screen on its list of `folder`, read afresh (the cache kept
  // while the folder stays the same).
  void show_list(const std::filesystem::path& folder);
  // Opens a recording for watching; on failure the red "Cannot open {}: {}".
  void watch(const std::filesystem::path& path);
  // Watches a bug report's recording from ten seconds before the report.
  void watch_report(const std::filesystem::path& folder);
  // The report folders in "bug-reports" beside the replays folder.
  void refresh_reports();
  // Verifies a recording, replacing a verification of the same path.
  void check(const std::filesystem::path& path);
  // Moves a recording into the `kept` sub-folder; the message says how it went.
  void keep(const std::filesystem::path& path);
  // Deletes a recording and its verifications; the message says how it went.
  void remove(const std::filesystem::path& path);
  // The recording the "Open a file:" text names.
  std::filesystem::path resolve_open(std::string_view text) const;
  // Drops the playback and reads the folder again.
  void close_playback();

 private:
  void say(std::string text, bool error);
};

// ---- Texts of the recordings list ----
// A test drive's recording: its map is the proving ground.
bool is_test_drive(const net::MatchSettings& settings);
// The playback's lines about the match: the settings' lines, but for a
// test drive, which reads as the list names it ("Mode: test drive") with
// the vehicles its recorded roster holds ("1 vehicle driven, 2 targets")
// where a match's settings would say "Mode: sandbox" and "No bots"; and
// for a career mission, which they name under the map as the list does
// ("Mode: career m01: First contact").
std::vector<std::string> match_lines(const net::replay::Header& header);
// "test drive", "career m01: First contact", or the mode's name; ", fog"
// after either of the last two where the match had fog of war.
std::string mode_text(const net::MatchSettings& settings);
// The computer-driven vehicles of a roster: "2 bots", or for a test drive
// "2 targets"; empty without any.
std::string machines_text(const net::MatchSettings& settings, const std::vector<net::replay::PlayerEntry>& players);
// "Ann + 2 bots", "You + 2 targets" (a test drive), "nobody".
std::string players_text(const net::MatchSettings& settings, const std::vector<net::replay::PlayerEntry>& players);
// Every player on a line, bots (a test drive's targets) marked.
std::string players_tip(const net::MatchSettings& settings, const std::vector<net::replay::PlayerEntry>& players);
// "OK", "OK so far", "Differs at 0:20", "Unreadable".
std::string verdict_short(const Verdict& verdict);

}  // namespace client::replays
