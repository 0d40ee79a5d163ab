/*
 * Makes folder names for reports, creates the folders, and reads, lists and rewrites what they
 * hold. A name is a time stamp, then a slug of the description, then a number when that pair is
 * already taken. list goes through ReportFolder::open, which accepts a folder only when its
 * report.json can be read, is valid UTF-8 and parses. An opened folder keeps its path and the
 * parsed facts: title works from those facts, replay looks at the disk on each call, and rewrite
 * puts both report files on disk before it replaces the facts in memory.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "net/platform/file.hpp"
#include "net/replay/recording.hpp"
#include "net/report/report.hpp"
#include "net/wire/hello.hpp"
#include "sim/core/utf8.hpp"

namespace net {

namespace fs = std::filesystem;

namespace report {

std::string path_text(const fs::path& path) { return hello::utf8_lossy(path.native()); }

// Gathers lower-cased ASCII letters and digits into words and joins them with dashes, up to 40
// characters. Other letters stay inside a word without being kept, so "The naïve fix: it's slow"
// gives "the-nave-fix-it-s-slow". Text that yields no word, or whose first word is too long, gives
// "report".
std::string slug(std::string_view text) {
  constexpr std::size_t longest = 40;
  std::string out;
  std::string word;
  bool full = false;
  // A word ends at a character that is not a letter or digit (a byte that is
  // not UTF-8 counts as such); only its ASCII letters and digits are kept.
  const auto end_word = [&] {
    if (full || word.empty()) {
      word.clear();
      return;
    }
    // The dash counts too: 35 characters so far and a word of 5 would make 41, so that word and
    // everything after it is dropped. Words are never cut in the middle.
    const std::size_t after = out.size() + (out.empty() ? 0 : 1) + word.size();
    if (after > longest) {
      full = true;
    } else {
      if (!out.empty()) out += '-';
      out += word;
    }
    word.clear();
  };
  for (std::size_t i = 0; i < text.size() && !full;) {
    const auto cp = sim::utf8::next_code_point(text, i);
    const char32_t c = cp ? cp->first : 0;
    i += cp ? cp->second : 1;
    if (!cp || !sim::utf8::is_alphanumeric(c)) {
      end_word();
      continue;
    }
    if (c < 0x80) word += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  }
  end_word();
  return out.empty() ? "report" : out;
}

IoResult<fs::path> new_folder(const fs::path& root, std::string_view slug) {
  return new_folder(root, slug, replay::utc_now().file);
}

// Turns a reported time into one fit for a file name by replacing its colons:
// "2031-05-06T07:08:09Z" becomes "2031-05-06T07-08-09Z". The tail is matched from the end, which
// lets the year have more than four digits; any other shape gives nothing.
std::optional<std::string> file_stamp(std::string_view reported_utc) {
  // At least four digits of year, then "-MM-DDThh:mm:ssZ".
  constexpr std::string_view tail = "-dd-ddTdd:dd:ddZ";
  if (reported_utc.size() < 4 + tail.size()) return std::nullopt;
  const std::size_t year = reported_utc.size() - tail.size();
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t i = 0; i < year; ++i)
    if (!digit(reported_utc[i])) return std::nullopt;
  std::string out(reported_utc);
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char c = reported_utc[year + i];
    if (tail[i] == 'd' ? !digit(c) : c != tail[i]) return std::nullopt;
    if (c == ':') out[year + i] = '-';
  }
  return out;
}

// The first try has no number, the next ones end in -2 to -999. Only an existing name moves on to
// the next number; any other mkdir error is returned at once.
IoResult<fs::path> new_folder(const fs::path& root, std::string_view slug, std::string_view stamp) {
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) return std::unexpected(IoError::from_errno(ec.value()));
  for (int n = 1; n <= 999; ++n) {
    const fs::path p = root / (n == 1 ? fmt::format("{}-{}", stamp, slug) : fmt::format("{}-{}-{}", stamp, slug, n));
    // mkdir fails on any existing name, never reusing it.
    if (::mkdir(p.c_str(), 0777) == 0) return p;
    if (errno != EEXIST) return std::unexpected(IoError::from_errno(errno));
  }
  return std::unexpected(IoError{IoKind::Other, "no free folder name"});
}

IoResult<void> write_whole(const fs::path& path, std::string_view bytes) {
  auto written = net::write_whole(path, bytes);
  if (!written) return std::unexpected(std::move(written.error().error));
  return {};
}

std::vector<ReportFolder> list(const fs::path& root) {
  std::vector<std::pair<std::string, ReportFolder>> found;
  std::error_code ec;
  fs::directory_iterator it(root, ec);
  if (ec) return {};
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with('.')) continue;
    std::error_code kind;
    if (!fs::is_directory(entry.path(), kind) || kind) continue;
    if (auto folder = ReportFolder::open(entry.path())) found.emplace_back(name, std::move(*folder));
  }
  // Names begin with their stamp, so descending name order puts the newest report first.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<ReportFolder> out;
  out.reserve(found.size());
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

}  // namespace report

// ---------------------------------------------------------------------------
// One folder

sim::Result<ReportFolder> ReportFolder::open(const fs::path& path) {
  const fs::path file = path / "report.json";
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::unexpected(fmt::format("cannot read {}: {}", report::path_text(file), std::strerror(errno)));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected(fmt::format("cannot read {}: {}", report::path_text(file), std::strerror(errno)));
  // The lossy conversion changes only text that is not valid UTF-8, so a difference means bad
  // bytes.
  if (hello::utf8_lossy(text) != text)
    return std::unexpected(fmt::format("cannot read {}: stream did not contain valid UTF-8", report::path_text(file)));
  auto facts = ReportFacts::from_json(text);
  if (!facts) return std::unexpected(fmt::format("{}: {}", report::path_text(file), facts.error()));
  return ReportFolder{path, std::move(*facts)};
}

// The first line of the description that is not blank, with a CRLF ending's '\r' removed; without
// one, a text naming the mode.
std::string ReportFolder::title() const {
  std::string_view rest = facts.description;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = sim::utf8::trim(line);
    if (!line.empty()) return std::string(line);
  }
  return fmt::format("({} report, no description)", facts.mode);
}

std::optional<fs::path> ReportFolder::replay() const {
  fs::path p = path / "replay.tvr";
  std::error_code ec;
  const fs::file_status st = fs::status(p, ec);
  if (ec || !fs::exists(st) || fs::is_directory(st)) return std::nullopt;
  return p;
}

sim::Result<void> ReportFolder::rewrite(ReportFacts new_facts) {
  auto json = new_facts.to_json();
  if (!json) return std::unexpected(std::move(json.error()));
  // Both texts are complete before the first file is written, so a failed JSON conversion leaves
  // the disk untouched.
  for (const auto& [name, text] : {std::pair<std::string_view, std::string>{"report.json", std::move(*json)},
                                   std::pair<std::string_view, std::string>{"report.md", new_facts.markdown()}}) {
    const fs::path file = path / name;
    if (auto st = report::write_whole(file, text); !st)
      return std::unexpected(fmt::format("cannot write {}: {}", report::path_text(file), st.error().message));
  }
  facts = std::move(new_facts);
  return {};
}

}  // namespace net
