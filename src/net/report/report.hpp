#pragma once
// The facts of one bug report (`ReportFacts`, stored as the folder's
// report.json), the marks the player drew on its screenshot and the state of
// its upload, and the folder itself: its free name, listing, opening,
// rewriting, title and the command that replays it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "net/platform/io.hpp"
#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"

namespace net {

namespace report {

// A point on the screenshot, in its pixels: x to the right, y downwards.
using Point = std::array<float, 2>;
// Red, green and blue; marks are opaque.
using Colour = std::array<std::uint8_t, 3>;

// One drawing on the screenshot.
struct Mark {
  // A freehand stroke through the points, in drawing order.
  struct Pen {
    Colour colour{};
    float width = 0.0f;  // stroke width, screenshot pixels
    std::vector<Point> points;
    static constexpr std::string_view type_name = "pen";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("colour", &Pen::colour), J::field("width", &Pen::width),
                     J::field("points", &Pen::points));
    }
    bool operator==(const Pen&) const = default;
  };
  // A straight arrow, its head at `to`.
  struct Arrow {
    Colour colour{};
    float width = 0.0f;
    Point from{};
    Point to{};
    static constexpr std::string_view type_name = "arrow";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("colour", &Arrow::colour), J::field("width", &Arrow::width),
                     J::field("from", &Arrow::from), J::field("to", &Arrow::to));
    }
    bool operator==(const Arrow&) const = default;
  };
  // The outline of the rectangle from its top-left `min` to its bottom-right `max`.
  struct Rect {
    Colour colour{};
    float width = 0.0f;
    Point min{};
    Point max{};
    static constexpr std::string_view type_name = "rect";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("colour", &Rect::colour), J::field("width", &Rect::width),
                     J::field("min", &Rect::min), J::field("max", &Rect::max));
    }
    bool operator==(const Rect&) const = default;
  };
  // The outline of the ellipse inscribed in that rectangle.
  struct Ellipse {
    Colour colour{};
    float width = 0.0f;
    Point min{};
    Point max{};
    static constexpr std::string_view type_name = "ellipse";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("colour", &Ellipse::colour), J::field("width", &Ellipse::width),
                     J::field("min", &Ellipse::min), J::field("max", &Ellipse::max));
    }
    bool operator==(const Ellipse&) const = default;
  };
  // A label whose top-left corner is at `at`.
  struct Text {
    Colour colour{};
    float size = 0.0f;  // size of the lettering, screenshot pixels
    Point at{};
    std::string text;
    static constexpr std::string_view type_name = "text";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("colour", &Text::colour), J::field("size", &Text::size), J::field("at", &Text::at),
                     J::field("text", &Text::text));
    }
    bool operator==(const Text&) const = default;
  };

  std::variant<Pen, Arrow, Rect, Ellipse, Text> value = Pen{};

  static constexpr std::string_view type_name = "Mark";
  static constexpr sim::json::Tagging tagging = sim::json::Tagging::internal("shape");
  bool operator==(const Mark&) const = default;
};

}  // namespace report

// What the player wants done with a report.
enum class UploadChoice : std::uint8_t {
  Local,  // keep it on this computer only
  Send,   // send it to the report receiver
  Ask,    // a crash report: the player is asked at the next start
};

constexpr std::array<std::string_view, 3> names_of(UploadChoice) { return {"local", "send", "ask"}; }

// The one-line classification of an upload state.
struct UploadStatus {
  struct Delivered {
    std::string id;  // the receiver's id of the report
    bool operator==(const Delivered&) const = default;
  };
  struct Undelivered {
    std::string error;  // why the latest attempt failed; empty: not tried yet
    bool operator==(const Undelivered&) const = default;
  };
  struct Local {
    bool operator==(const Local&) const = default;
  };
  struct Ask {
    bool operator==(const Ask&) const = default;
  };
  std::variant<Delivered, Undelivered, Local, Ask> value;
  bool operator==(const UploadStatus&) const = default;
};

// The upload record of one report.
struct UploadState {
  UploadChoice choice = UploadChoice::Local;
  // The report's identity at the receiver: 16 hexadecimal digits, given when
  // the folder is written; every attempt sends the same key.
  std::string key;
  std::optional<std::string> id;        // the receiver's id; present exactly when sent
  std::optional<std::string> sent_utc;  // when the receiver's answer came, "2025-03-07T14:05:09Z"
  std::optional<std::string> to;        // the receiver address of the latest attempt, as configured
  std::optional<std::string> error;     // why the latest attempt failed
  std::uint32_t attempts = 0;           // sending attempts started

  UploadStatus status() const;

  static constexpr std::string_view type_name = "UploadState";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("choice", &UploadState::choice).default_(), J::field("key", &UploadState::key).default_(),
                   J::field("id", &UploadState::id).default_(),
                   J::field("sent_utc", &UploadState::sent_utc).default_(),
                   J::field("to", &UploadState::to).default_(), J::field("error", &UploadState::error).default_(),
                   J::field("attempts", &UploadState::attempts).default_());
  }
  bool operator==(const UploadState&) const = default;
};

// One vehicle of the battle.
struct VehicleFact {
  std::uint64_t unit = 0;  // its index in the world's list of units
  std::string name;        // its name in the world
  std::string design;      // its design's name; may be empty

  static constexpr std::string_view type_name = "VehicleFact";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("unit", &VehicleFact::unit), J::field("name", &VehicleFact::name),
                   J::field("design", &VehicleFact::design).default_());
  }
  bool operator==(const VehicleFact&) const = default;
};

// One open interface window.
struct WindowFact {
  std::string title;
  std::array<float, 4> rect{};  // left, top, right, bottom on the game window, pixels

  static constexpr std::string_view type_name = "WindowFact";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("title", &WindowFact::title), J::field("rect", &WindowFact::rect));
  }
  bool operator==(const WindowFact&) const = default;
};

// What the game knew when a report was asked for. Every key of report.json
// may be missing (it then takes the default below), so every field is
// defaulted; optional ones are written as null.
struct ReportFacts {
  std::uint32_t report_format = 0;  // 2 for every record made here; never checked on reading
  std::string description;          // the player's words, trimmed; a crash's sentence
  std::string reported_utc;         // "2025-03-07T14:05:09Z"
  std::string mode;                 // "designer", "test drive", "crash (replay)", ...
  std::uint64_t tick = 0;           // of the battle, drive or playback on screen; 0: none
  double match_time_s = 0.0;        // battle time at that tick, s
  std::string map;                  // empty: no battle
  std::uint64_t seed = 0;
  std::string game_version;
  std::uint32_t protocol_version = 0;
  std::uint32_t blueprint_format = 0;
  std::string os;  // "linux x86_64"
  std::optional<VehicleFact> player_vehicle;
  std::optional<VehicleFact> camera_vehicle;
  // The world point at the view's centre (x, y in m) and its scale in px/m.
  std::optional<std::array<double, 3>> camera;
  std::vector<std::pair<std::string, std::string>> settings;  // name and value, in the capture's order
  bool has_replay = false;                                    // the folder holds replay.tvr
  std::optional<std::string> session_replay;                  // paths, as the system gives them
  std::optional<std::string> watched_replay;
  std::optional<std::string> server;             // of which this computer was a client
  std::optional<std::string> match_started_utc;  // as this client saw it
  std::optional<std::uint64_t> journal_position;  // entries of the change journal
  std::vector<std::string> files;                 // as written, "report.md" and "report.json" last
  std::vector<std::string> notes;
  std::string reproduce;        // the command that replays the recording; empty without one
  std::string sim_fingerprint;  // 16 hexadecimal digits; empty: not computed in that run
  std::optional<std::array<std::uint32_t, 2>> screenshot_size;  // width, height in pixels
  std::vector<report::Mark> marks;
  std::vector<WindowFact> windows;
  UploadState upload;

  ReportFacts() = default;
  // A new report made in `mode`, dated now, with this build's versions.
  explicit ReportFacts(std::string_view mode);

  // report.json: indented by two spaces, no line break after the last brace.
  // Fails only for a path that is not UTF-8.
  sim::Result<std::string> to_json() const;
  static sim::Result<ReportFacts> from_json(std::string_view text);

  // report.md: the summary of these facts.
  std::string markdown() const;

  // The shell line that replays the report in `folder` with the replay tool.
  static std::string command_for(const std::filesystem::path& folder);

  static constexpr std::string_view type_name = "ReportFacts";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    using F = ReportFacts;
    return J::list(
        J::field("report_format", &F::report_format).default_(), J::field("description", &F::description).default_(),
        J::field("reported_utc", &F::reported_utc).default_(), J::field("mode", &F::mode).default_(),
        J::field("tick", &F::tick).default_(), J::field("match_time_s", &F::match_time_s).default_(),
        J::field("map", &F::map).default_(), J::field("seed", &F::seed).default_(),
        J::field("game_version", &F::game_version).default_(),
        J::field("protocol_version", &F::protocol_version).default_(),
        J::field("blueprint_format", &F::blueprint_format).default_(), J::field("os", &F::os).default_(),
        J::field("player_vehicle", &F::player_vehicle).default_(),
        J::field("camera_vehicle", &F::camera_vehicle).default_(), J::field("camera", &F::camera).default_(),
        J::field("settings", &F::settings).default_(), J::field("has_replay", &F::has_replay).default_(),
        J::field("session_replay", &F::session_replay).default_(),
        J::field("watched_replay", &F::watched_replay).default_(), J::field("server", &F::server).default_(),
        J::field("match_started_utc", &F::match_started_utc).default_(),
        J::field("journal_position", &F::journal_position).default_(), J::field("files", &F::files).default_(),
        J::field("notes", &F::notes).default_(), J::field("reproduce", &F::reproduce).default_(),
        J::field("sim_fingerprint", &F::sim_fingerprint).default_(),
        J::field("screenshot_size", &F::screenshot_size).default_(), J::field("marks", &F::marks).default_(),
        J::field("windows", &F::windows).default_(), J::field("upload", &F::upload).default_());
  }
  bool operator==(const ReportFacts&) const = default;
};

// One opened report folder.
struct ReportFolder {
  std::filesystem::path path;  // as given to `open`
  ReportFacts facts;           // read from its report.json

  static sim::Result<ReportFolder> open(const std::filesystem::path& path);
  // The line a list shows: the first line of the description that is not
  // blank, trimmed; "({} report, no description)" with the mode without one.
  std::string title() const;
  // The folder's replay.tvr when it is there and not a folder.
  std::optional<std::filesystem::path> replay() const;
  // Writes report.json, then report.md; the record takes the new facts only
  // when both were written.
  sim::Result<void> rewrite(ReportFacts facts);
};

namespace report {

// The invocation of the replay tool (a program of its own) at the front of
// a reproduce command.
inline constexpr std::string_view replay_tool = "tavrosel-replay";

// The readable part of a folder or file name: the ASCII letters and digits
// of the text's words, lower-cased, joined by "-", at most 40 characters;
// "report" when nothing is left.
std::string slug(std::string_view text);

// Makes `root` (and its parents) when missing and a new, empty folder in it
// named from the UTC time and the slug, with -2 to -999 when taken.
IoResult<std::filesystem::path> new_folder(const std::filesystem::path& root, std::string_view slug);
// The same named from `stamp`, a moment in the file form of the UTC stamp
// ("2025-03-07T14-05-09Z"): a report's folder carries the time of the report.
IoResult<std::filesystem::path> new_folder(const std::filesystem::path& root, std::string_view slug,
                                           std::string_view stamp);
// The file form of a facts' `reported_utc` ("2025-03-07T14:05:09Z" gives
// "2025-03-07T14-05-09Z"); none for a text of any other shape.
std::optional<std::string> file_stamp(std::string_view reported_utc);

// Every readable report folder under `root`, newest first.
std::vector<ReportFolder> list(const std::filesystem::path& root);

// Writes a file whole (`net::write_whole`): into a temporary file of its
// own in the same folder, then renamed over `path`, so that no reader ever
// sees half of it.
IoResult<void> write_whole(const std::filesystem::path& path, std::string_view bytes);

// The path as text: parts that are not UTF-8 replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace report
}  // namespace net

TAVROSEL_JSON_DECLARE(net::UploadChoice);
TAVROSEL_JSON_DECLARE(net::UploadState);
TAVROSEL_JSON_DECLARE(net::VehicleFact);
TAVROSEL_JSON_DECLARE(net::WindowFact);
TAVROSEL_JSON_DECLARE(net::report::Mark);
TAVROSEL_JSON_DECLARE(net::ReportFacts);
