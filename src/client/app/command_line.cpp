/*
 * Turns the process's arguments into one of the launch alternatives and prepares what the window
 * needs before it opens. read picks the mode from the first argument and hands the rest to one of
 * two option readers, which walk name and value pairs and stop at the first refusal; a refusal
 * comes back as a value, not an exception. Relative paths are joined to the caller's starting
 * folder, so they keep their meaning after settle_working_folder has moved the working folder.
 * Nothing here keeps state between calls.
 */
#include "client/app/command_line.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "client/platform/version.hpp"

namespace client::command_line {
namespace {

constexpr std::string_view usage =
    "tavrosel - designer, firing range and drive mode\n"
    "\n"
    "USAGE:\n"
    "  tavrosel\n"
    "      Open the designer.\n"
    "  tavrosel --receive-reports [--listen <address[:port]>] [--folder <folder>]\n"
    "      Receive the bug reports players' games send, each stored once in the\n"
    "      folder (default reports), until Ctrl+C. Listens on 127.0.0.1:7778\n"
    "      (this computer only) unless an address is given; 0.0.0.0 takes\n"
    "      reports from other computers.\n"
    "  tavrosel --screenshot <file.png> [--scene <design|mount|traverse|mount-traverse|arc|range|drive|damage|turret|twin-drive|symmetry|materials|repair|turret-hit|gizmo|gizmo-gun|mending|holed|select-node|select-area|select-paste|mp-connect|mp-lobby|mp-match-crossroads|mp-match-steppe|mp-scores|mp-out|mp-menu|mp-results|battle-chooser|skirmish|sketch|sketch-changed|sketch-params|sketch-circle|sketch-dimension|tutorial|tutorial-range|controls|replays|replays-verify|replay-playback|replay-fog|replay-scores>]\n"
    "      Open a prepared scene, save a picture of the window and quit. Used to\n"
    "      check the interface without a person at the keyboard. Also scenes of\n"
    "      the heads-up display: hud-alarms, hud-busy, hud-compact, hud-full,\n"
    "      hud-off; and of the hit preview: hit-pierce, hit-stopped, hit-cluster, hit-turret, hit-heat,\n"
    "      hit-ricochet, hit-burst, hit-through, hit-barrel, hit-carrier, hit-turret-rack (each also as\n"
    "      hit-pierce@600: held 600 ms into its slow-motion play).\n"
    "      [--size <W>x<H>]  the window's inner size (default 1360x820)\n"
    "      [--hud <compact|full|off>]  the heads-up display's density (default\n"
    "      compact, whatever the settings file says)\n";


bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Narrows the view without copying, so the result lives only as long as the caller's text. Text of
// nothing but blanks comes back empty, which read_float then refuses.
std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// A decimal number with an optional sign, fraction and exponent, read whole
// into a 32-bit float (correctly rounded).
std::optional<float> read_float(std::string_view s) {
  // std::from_chars takes a minus sign but no plus, so a leading plus is dropped first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  float v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // Stopping short of the end counts as a failure: "640px" parses 640, but the end stays at the p
  // and the text is refused. A value out of a float's range is refused through the error code.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// The general format also reads "inf" and "nan"; the finite check keeps both out of the window
// size. Both bounds are allowed values.
bool within(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

}  // namespace

std::string_view usage_text() { return usage; }

// The usage text already ends with a line break, so the output closes with an empty line.
std::string refusal_output(std::string_view message) { return fmt::format("error: {}\n\n{}\n", message, usage); }

std::optional<std::pair<float, float>> read_size(std::string_view text) {
  // Splits at the first x of either case. For " 1024 x 640 " the halves are trimmed to 1024 and
  // 640; in "800x600x2" the height text is "600x2", which is not read whole and refuses the size.
  // Fractions pass, as in "1024.5x640".
  const auto x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto w = read_float(trim(text.substr(0, x)));
  const auto h = read_float(trim(text.substr(x + 1)));
  if (!w || !h || !within(*w, 320, 8000) || !within(*h, 240, 8000)) return std::nullopt;
  return std::pair{*w, *h};
}

sim::Result<std::optional<app::Screenshot>> read_window_options(std::span<const std::string> args,
                                                                const std::filesystem::path& start_folder) {
  std::optional<std::string> file;
  std::optional<scenes::Scene> scene;
  std::optional<std::pair<float, float>> size;
  std::optional<hud_layout::Density> hud;
  // Names sit at even positions and each takes the argument after it, whatever that looks like. A
  // name at the very end gets a null value, which each branch must test before using it. An option
  // given twice keeps its last value.
  for (std::size_t i = 0; i < args.size(); i += 2) {
    const std::string& name = args[i];
    const std::string* value = i + 1 < args.size() ? &args[i + 1] : nullptr;
    if (name == "--screenshot") {
      if (!value) return std::unexpected(std::string("--screenshot needs a file name"));
      file = *value;
    } else if (name == "--scene") {
      if (!value) return std::unexpected(std::string("--scene needs a name"));
      scene = scenes::Scene::parse(*value);
      if (!scene) return std::unexpected(fmt::format("unknown scene '{}'", *value));
    } else if (name == "--size") {
      if (!value) return std::unexpected(std::string("--size needs a size such as 1024x640"));
      size = read_size(*value);
      if (!size) return std::unexpected(fmt::format("bad size '{}': use a size such as 1024x640", *value));
    } else if (name == "--hud") {
      if (!value) return std::unexpected(std::string("--hud needs compact, full or off"));
      if (*value == "compact") hud = hud_layout::Density::Compact;
      else if (*value == "full") hud = hud_layout::Density::Full;
      else if (*value == "off") hud = hud_layout::Density::Off;
      else return std::unexpected(fmt::format("bad display '{}': use compact, full or off", *value));
    } else {
      return std::unexpected(fmt::format("unknown argument '{}'", name));
    }
  }
  // Tested only after the loop, so --screenshot may stand after the options that depend on it.
  if (!file) {
    if (scene || size || hud)
      return std::unexpected(std::string("--scene, --size and --hud only make sense with --screenshot"));
    // Success holding no screenshot: the ordinary window, distinct from the error results above.
    return std::optional<app::Screenshot>();
  }
  app::Screenshot shot;
  shot.file = *file;
  // An empty path cannot be made absolute and stays as it is.
  if (!shot.file.empty() && shot.file.is_relative()) shot.file = start_folder / shot.file;
  shot.scene = std::move(scene);
  shot.size = size;
  shot.hud = hud;
  return std::optional<app::Screenshot>(std::move(shot));
}

sim::Result<ReceiveReports> read_receiver_options(std::span<const std::string> args,
                                                  const std::filesystem::path& start_folder) {
  ReceiveReports r;
  for (std::size_t i = 0; i < args.size(); i += 2) {
    const std::string& name = args[i];
    const std::string* value = i + 1 < args.size() ? &args[i + 1] : nullptr;
    if (name == "--listen") {
      // A value of blanks alone counts as missing, and blanks round an address are dropped.
      // Whether the address is usable is not examined here.
      if (!value || trim(*value).empty()) return std::unexpected(std::string("--listen needs an address such as 0.0.0.0:7778"));
      r.listen = std::string(trim(*value));
    } else if (name == "--folder") {
      if (!value || value->empty()) return std::unexpected(std::string("--folder needs a folder for the reports"));
      r.folder = *value;
    } else {
      return std::unexpected(fmt::format("unknown argument '{}'", name));
    }
  }
  // The default folder goes through this as well: started in /home/me without --folder, the
  // reports go to /home/me/reports.
  if (r.folder.is_relative()) r.folder = start_folder / r.folder;
  return r;
}

// Mode words count only in first place. After another option, as in "--size 800x600
// --bench-worker", the word reaches read_window_options and is refused as an unknown argument.
Launch read(std::span<const std::string> args, const std::filesystem::path& start_folder) {
  if (!args.empty() && args.front() == "--bench-worker") return BenchWorker{};
  if (!args.empty() && args.front() == "--receive-reports") {
    auto options = read_receiver_options(args.subspan(1), start_folder);
    if (!options) return Refused{std::move(options.error())};
    return std::move(*options);
  }
  // The arguments are passed on unread, so a mistake among them is not refused here.
  if (!args.empty() && args.front() == "--frame-times")
    return FrameTimes{std::vector<std::string>(args.begin() + 1, args.end())};
  auto options = read_window_options(args, start_folder);
  if (!options) return Refused{std::move(options.error())};
  return Window{std::move(*options)};
}

// Follows Linux's link to the running program; where that link cannot be read there is no path,
// and settle_working_folder then changes nothing.
std::optional<std::filesystem::path> executable_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return p;
}

// The starting folder must be taken before this call, or relative paths from the command line
// would resolve against the executable's folder.
bool settle_working_folder(const std::optional<std::filesystem::path>& executable) {
  if (!executable || !executable->has_parent_path()) return false;
  const std::filesystem::path folder = executable->parent_path();
  std::error_code ec;
  // The error code overload keeps a missing or unreadable folder from throwing.
  if (!std::filesystem::is_directory(folder / "designs", ec) || ec) return false;
  std::filesystem::current_path(folder, ec);
  return !ec;
}

WindowValues window_values(const std::optional<app::Screenshot>& screenshot) {
  WindowValues v;
  v.title = fmt::format("Tavrosel {}", program::version);
  if (screenshot && screenshot->size) {
    v.width = screenshot->size->first;
    v.height = screenshot->size->second;
  }
  // The smallest size follows a small screenshot down on each axis separately: 800x500 gives a
  // minimum of 800x500, 800x600 gives 800x560, and 1360x820 gives 900x560.
  v.min_width = v.width < 900 ? v.width : 900;
  v.min_height = v.height < 560 ? v.height : 560;
  return v;
}

}  // namespace client::command_line
