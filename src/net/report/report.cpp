/*
 * Builds and renders the record of one bug report. The constructor stamps a new record with the
 * time, the build's versions and the system; the remaining fields are set from outside and then
 * read by to_json() and markdown(), which change nothing. The JSON form can be read back with
 * from_json(), while the Markdown is a summary that leaves out whatever has no value.
 * command_for() makes the shell line for a folder; markdown() prints only the text stored in
 * `reproduce`, so that field must be filled first.
 */
#include "net/report/report.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "net/replay/recording.hpp"
#include "net/wire/hello.hpp"
#include "sim/core/format.hpp"
#include "sim/core/json.hpp"
#include "sim/core/utf8.hpp"
#include "sim/design/design.hpp"

// Each of these pairs with a TAVROSEL_JSON_DECLARE at the end of the header, so the two lists must
// stay in step.
TAVROSEL_JSON_DEFINE(net::UploadChoice);
TAVROSEL_JSON_DEFINE(net::UploadState);
TAVROSEL_JSON_DEFINE(net::VehicleFact);
TAVROSEL_JSON_DEFINE(net::WindowFact);
TAVROSEL_JSON_DEFINE(net::report::Mark);
TAVROSEL_JSON_DEFINE(net::ReportFacts);

namespace net {

namespace {

// Chosen when compiling, so this and arch_name describe the build, not the machine: a 32-bit x86
// program on a 64-bit system reports "x86".
constexpr std::string_view os_name =
#if defined(_WIN32)
    "windows";
#elif defined(__APPLE__)
    "macos";
#elif defined(__linux__)
    "linux";
#else
    "unknown";
#endif

constexpr std::string_view arch_name =
#if defined(__x86_64__) || defined(_M_X64)
    "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
    "x86";
#else
    "unknown";
#endif

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto cp = sim::utf8::next_code_point(s, i);
    if (!cp) return false;
    // `second` is the code point's length in bytes; the loop header has no step of its own. Empty
    // text counts as valid.
    i += cp->second;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Upload state

UploadStatus UploadState::status() const {
  // An id outranks the choice: a record that has one is Delivered even if its choice is Local or
  // Ask.
  if (id) return {UploadStatus::Delivered{*id}};
  switch (choice) {
    case UploadChoice::Send: return {UploadStatus::Undelivered{error.value_or("")}};
    case UploadChoice::Ask: return {UploadStatus::Ask{}};
    case UploadChoice::Local: break;
  }
  // Reached for Local and for a value outside the enum, so every path returns a status.
  return {UploadStatus::Local{}};
}

// ---------------------------------------------------------------------------
// Facts and report.json

ReportFacts::ReportFacts(std::string_view mode_)
    : report_format(2),
      reported_utc(replay::utc_now().display),
      mode(mode_),
      game_version(hello::version_text()),
      protocol_version(hello::protocol_version),
      blueprint_format(sim::Blueprint::current_version),
      os(fmt::format("{} {}", os_name, arch_name)) {
  // Without a fingerprint the field stays empty, and markdown() then leaves its line out.
  if (auto print = replay::sim_print().peek()) sim_fingerprint = replay::hex16(*print);
}

sim::Result<std::string> ReportFacts::to_json() const {
  // Only these two fields are checked, since they hold paths as the system gives them; one bad
  // path fails the whole conversion instead of being altered.
  for (const auto* path : {&session_replay, &watched_replay})
    if (*path && !valid_utf8(**path)) return std::unexpected("path contains invalid UTF-8 characters");
  return sim::json::to_string_pretty(*this, "  ");
}

sim::Result<ReportFacts> ReportFacts::from_json(std::string_view text) {
  return sim::json::from_str<ReportFacts>(text);
}

std::string ReportFacts::command_for(const std::filesystem::path& folder) {
  std::string path = report::path_text(folder);
  // This must come before the quoting below, or it would turn the added escape backslashes into
  // slashes.
  for (char& c : path)
    if (c == '\\') c = '/';
  // Inside double quotes a shell still expands "$", backquotes and "\", and
  // a '"' would end the quotes: each gets a backslash, so that the command
  // names the folder, whatever the folder is called, and runs nothing else.
  std::string quoted;
  for (const char c : path) {
    // A folder /tmp/a$b becomes /tmp/a\$b inside the quotes.
    if (c == '$' || c == '`' || c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return fmt::format("{} -- report \"{}\"", report::replay_tool, quoted);
}

// ---------------------------------------------------------------------------
// report.md

namespace {

std::string first_line(std::string_view text) {
  const std::size_t end = text.find('\n');
  if (end != std::string_view::npos) {
    text = text.substr(0, end);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  }
  // Text without a newline is used whole; blank text gives an empty string, which the caller
  // replaces with a placeholder.
  return std::string(sim::utf8::trim(text));
}

std::string vehicle_text(const VehicleFact& v) {
  if (v.design.empty()) return fmt::format("unit {} '{}'", v.unit, v.name);
  return fmt::format("unit {} '{}' (design '{}')", v.unit, v.name, v.design);
}

// "2:05.50": whole minutes, then the seconds with two decimals, at least
// five characters with leading zeros.
std::string match_time(double t) {
  std::uint64_t minutes = 0;
  const double m = std::trunc(t / 60.0);
  // Converting a double of 2^64 or more to a 64-bit integer is undefined, so such values are
  // clamped. Negative values and NaN fail both tests and leave 0 minutes.
  if (m >= 18446744073709551616.0) minutes = std::numeric_limits<std::uint64_t>::max();
  else if (m > 0) minutes = static_cast<std::uint64_t>(m);
  std::string seconds = sim::fixed(std::fmod(t, 60.0), 2);
  const bool negative = !seconds.empty() && seconds.front() == '-';
  const std::size_t digits_at = negative ? 1 : 0;
  // For t = 125.5 there are 2 whole minutes and "5.50" is left; it has 4 characters, so one zero
  // makes it "05.50". The digit test keeps zeros away from text such as "nan".
  if (seconds.size() < 5 && digits_at < seconds.size() && seconds[digits_at] >= '0' && seconds[digits_at] <= '9')
    seconds.insert(digits_at, 5 - seconds.size(), '0');
  return fmt::format("{}:{}", minutes, seconds);
}

// Ends with one line break; section headings start with another, which gives the blank line
// between them.
void line(std::string& out, std::string_view label, std::string_view value) {
  out += fmt::format("- **{}**: {}\n", label, value);
}

}  // namespace

std::string ReportFacts::markdown() const {
  std::string out;
  const std::string heading = first_line(description);
  out += fmt::format("# Bug report: {}\n\n", heading.empty() ? "(no description)" : heading);
  out += "## What happened\n\n";
  const std::string_view happened = sim::utf8::trim(description);
  out += happened.empty() ? std::string_view("(nothing written)") : happened;
  out += "\n\n## When and where\n\n";

  line(out, "reported", reported_utc);
  line(out, "mode", mode);
  // An empty map means no battle, so seed, tick and match time would say nothing and are dropped
  // together.
  if (!map.empty()) {
    line(out, "map", fmt::format("{} (seed {})", map, seed));
    line(out, "tick", fmt::format("{} (match time {})", tick, match_time(match_time_s)));
  }
  if (player_vehicle) line(out, "player's vehicle", vehicle_text(*player_vehicle));
  if (camera_vehicle) line(out, "camera followed", vehicle_text(*camera_vehicle));
  if (camera)
    line(out, "camera",
         fmt::format("at ({}, {}) m, {} px/m", sim::fixed((*camera)[0], 1), sim::fixed((*camera)[1], 1),
                     sim::fixed((*camera)[2], 1)));
  if (server) line(out, "server", *server);
  if (match_started_utc) line(out, "match started (as this client saw it)", *match_started_utc);
  if (journal_position) line(out, "designer journal position", std::to_string(*journal_position));

  out += "\n## Versions\n\n";
  line(out, "game", game_version);
  line(out, "protocol", std::to_string(protocol_version));
  line(out, "blueprint format", std::to_string(blueprint_format));
  if (!sim_fingerprint.empty()) line(out, "simulation fingerprint", sim_fingerprint);
  line(out, "system", os);
  // Follows the same precedence as status(): the id first, then the choice. A Local report without
  // an id gets no line at all.
  if (upload.id) {
    line(out, "sent to the developer", fmt::format("sent (id {})", *upload.id));
  } else if (upload.choice == UploadChoice::Send) {
    // A missing error and an empty one both mean that no attempt has failed yet.
    line(out, "sent to the developer",
         upload.error && !upload.error->empty() ? fmt::format("not sent: {}", *upload.error) : "not sent yet");
  } else if (upload.choice == UploadChoice::Ask) {
    line(out, "sent to the developer", "not sent (crash: asked at the next start)");
  }

  if (!windows.empty()) {
    out += "\n## Windows open\n\n";
    for (const WindowFact& w : windows)
      out += fmt::format("- {} at ({}, {}) to ({}, {}) px\n", w.title, sim::fixed(w.rect[0], 0),
                         sim::fixed(w.rect[1], 0), sim::fixed(w.rect[2], 0), sim::fixed(w.rect[3], 0));
  }
  // Only the number of marks is given here; their shapes and coordinates are kept in report.json.
  if (!marks.empty())
    out += fmt::format("\n## Marks on the screenshot\n\n{} mark(s) drawn: see `{}` (the clean picture is `{}`).\n",
                       marks.size(), "annotated.png", "screenshot.png");
  if (!settings.empty()) {
    out += "\n## Settings\n\n";
    for (const auto& [name, value] : settings) line(out, name, value);
  }
  if (!notes.empty()) {
    out += "\n## Notes\n\n";
    for (const std::string& n : notes) out += fmt::format("- {}\n", n);
  }
  out += "\n## Files\n\n";
  for (const std::string& f : files) out += fmt::format("- `{}`\n", f);
  if (!reproduce.empty()) {
    out += fmt::format("\n## Reproduce\n\n```sh\n{}\n```\n", reproduce);
    // Nested on purpose: the hint begins with "Or", so it needs the command above it as well as a
    // recording.
    if (has_replay)
      out += "\nOr in the game: **Replays**, then the report in the **Bug reports** list, **Open** (it starts ten "
             "seconds before the report).\n";
  }
  return out;
}

}  // namespace net
