/*
 * Finds recordings in a folder and deletes the surplus of those with program-made names. prune
 * drives the rest: it lists the folder, drops files that are renamed or still being written, sorts
 * the remainder by age and removes what lies beyond the retention count. With a retention other
 * than Newest it returns before touching the disk.
 */
#include "client/recordings/auto_replay.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <chrono>
#include <system_error>

#include "net/platform/file.hpp"
#include "sim/core/utf8.hpp"

namespace client::auto_replay {

namespace fs = std::filesystem;

namespace {

bool has_recording_extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // A name that merely starts with its last dot, such as ".tvr", counts as having no extension.
  if (dot == std::string::npos || dot == 0 || name == "..") return false;
  const std::string_view ext = std::string_view(name).substr(dot + 1);
  if (ext.size() != 3) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(ext[0]) == 't' && lower(ext[1]) == 'v' && lower(ext[2]) == 'r';
}

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<Stamped> recordings_in(const fs::path& folder) {
  std::vector<Stamped> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return out;
  // A step that fails ends the listing, and the files found so far are still returned.
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code e;
    const fs::path& path = it->path();
    // symlink_status looks at the entry itself, so a link to a recording is left out.
    if (!fs::is_regular_file(fs::symlink_status(path, e)) || e) continue;
    if (!has_recording_extension(path.filename().string())) continue;
    fs::file_time_type at = fs::last_write_time(path, e);
    if (e) at = fs::file_time_type::clock::from_sys(std::chrono::system_clock::time_point{});
    out.emplace_back(path, at);
  }
  return out;
}

bool is_automatic(const fs::path& path) {
  if (!path.has_filename()) return false;
  const std::string name = path.filename().string();
  // 26 is the 21 characters of the form, at least one of tag and 4 of extension; it also keeps the
  // indexing below in bounds.
  if (!sim::utf8::valid(name) || name.size() < 26 || !name.ends_with(".tvr")) return false;
  constexpr std::string_view form = "dddd-dd-ddTdd-dd-ddZ-";
  for (std::size_t i = 0; i < form.size(); ++i)
    if (form[i] == 'd' ? !digit(name[i]) : name[i] != form[i]) return false;
  // For "2024-05-01T12-34-56Z-crossroads.tvr", 35 characters long, this checks positions 21 to 30.
  for (std::size_t i = form.size(); i < name.size() - 4; ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || digit(c) || c == '-')) return false;
  }
  return true;
}

std::vector<fs::path> oldest_beyond(std::vector<Stamped> files, std::uint32_t n) {
  std::stable_sort(files.begin(), files.end(), [](const Stamped& a, const Stamped& b) {
    if (a.second != b.second) return a.second > b.second;
    // Equal times fall back to the path, so the choice does not depend on the listing order.
    return a.first.compare(b.first) > 0;
  });
  std::vector<fs::path> out;
  // Five files with n = 3 give the two oldest; n at or above the size gives none.
  for (std::size_t i = n; i < files.size(); ++i) out.push_back(std::move(files[i].first));
  return out;
}

void prune(const fs::path& folder, const remembered::Retention& retention) {
  const auto* newest = std::get_if<remembered::retention::Newest>(&retention.value);
  if (!newest) return;
  std::vector<Stamped> files = recordings_in(folder);
  // Another game sharing the folder may be recording into one of them
  // now: its file is not old, only unfinished, and it stays.
  std::erase_if(files, [](const Stamped& f) { return !is_automatic(f.first) || net::being_written(f.first); });
  for (const fs::path& p : oldest_beyond(std::move(files), newest->count)) {
    std::error_code ec;
    fs::remove(p, ec);
  }
}

}  // namespace client::auto_replay
