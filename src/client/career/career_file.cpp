/*
 * Turns a career's name into one file name, and reads, lists and writes the JSON text kept under
 * it. load takes a file as it finds it and only marks a career whose name path_for refuses, so
 * such a career can be shown while save turns it down. save writes to the path held since loading,
 * whereas create derives the path from the name and ends in save.
 */
#include "client/career/career_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "client/settings/settings_file.hpp"
#include "net/platform/file.hpp"

namespace client::career_file {

namespace fs = std::filesystem;

sim::Result<fs::path> path_for(const fs::path& folder, std::string_view name) {
  auto checked = sim::Career::checked_name(name);
  if (!checked) return std::unexpected(std::move(checked.error()));
  // checked_name may accept a name in another form than it was given; such a name is refused
  // rather than changed silently, so the file name matches the name passed in byte for byte.
  if (*checked != name) return std::unexpected("a career's name may not begin or end with spaces");
  // The rules leave no separator and no leading full stop, so this is one
  // component; checked again here because the path decides where bytes go.
  const fs::path file = fs::path(std::string(name) + ".json");
  if (file.has_parent_path() || file.filename() != file || !file.is_relative())
    return std::unexpected("a career's name must not name a folder");
  return folder / file;
}

sim::Result<Held> load(const fs::path& path) {
  auto text = settings_file::read(path);
  if (!text) return std::unexpected(std::move(text.error()));
  // The result has two layers: an error when reading failed, and an empty optional inside it,
  // taken here to mean that no such file exists.
  if (!*text) return std::unexpected(fmt::format("there is no career file {}", path.string()));
  auto career = sim::Career::from_json(**text);
  if (!career) return std::unexpected(std::move(career.error()));
  Held held{std::move(*career), path, std::nullopt};
  // Only the verdict on the name counts here and the path built is dropped: held.path stays the
  // file that was read.
  if (auto ok = path_for(path.parent_path(), held.career.name); !ok)
    held.unsaveable = fmt::format("{} cannot be saved: the career's name is not one a career may have ({})",
                                  path.filename().string(), ok.error());
  return held;
}

std::vector<std::pair<fs::path, sim::Result<Held>>> list(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  // A missing folder, or an error midway, ends the loop with what was found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (it->path().extension() == ".json" && it->is_regular_file(type_ec)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  std::vector<std::pair<fs::path, sim::Result<Held>>> out;
  for (fs::path& f : files) {
    auto held = load(f);
    // Loaded in a statement of its own: f is moved from here, and the order in which one call's
    // arguments are evaluated is not fixed.
    out.emplace_back(std::move(f), std::move(held));
  }
  return out;
}

sim::Result<void> save(const Held& held) {
  if (held.unsaveable) return std::unexpected(*held.unsaveable);
  return write_text(held.path, held.career.to_json());
}

sim::Result<void> write_text(const fs::path& file, std::string_view text) {
  auto written = net::write_whole(file, text);
  if (!written) return std::unexpected(fmt::format("cannot write {}: {}", file.string(), written.error().error.message));
  return {};
}

sim::Result<Held> create(const fs::path& folder, sim::Career career) {
  auto path = path_for(folder, career.name);
  if (!path) return std::unexpected(std::move(path.error()));
  std::error_code ec;
  // An error from the check counts as a file being there, so nothing is written when it cannot be
  // told.
  if (fs::exists(*path, ec) || ec) return std::unexpected(fmt::format("a career named {} exists already", career.name));
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(fmt::format("cannot make the folder {}: {}", folder.string(), ec.message()));
  Held held{std::move(career), std::move(*path), std::nullopt};
  if (auto ok = save(held); !ok) return std::unexpected(std::move(ok.error()));
  return held;
}

}  // namespace client::career_file
