#pragma once
// Career files on disk: one file per career in the "careers" folder, named
// "{}.json" after the career, read whole and written whole (a temporary file
// renamed over the old one, so a crash never leaves half a file).
//
// A career's name becomes a file name, so a name read from a file is held
// to the rules a new career's name must follow: a file edited to name its
// career "../../x" or "" reads, but refuses to be saved. A career is always
// saved back to the file it was read from, whatever its name says.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/career/career.hpp"
#include "sim/core/result.hpp"

namespace client::career_file {

inline constexpr std::string_view folder_name = "careers";

// A career and the file it lives in.
struct Held {
  sim::Career career;
  std::filesystem::path path;             // where saving writes it
  std::optional<std::string> unsaveable;  // why it may not be saved; none when it may
};

// The file of a career of that name inside `folder`: a single path
// component built from a name Career::make accepts as it stands; the
// refusal's sentence otherwise.
sim::Result<std::filesystem::path> path_for(const std::filesystem::path& folder, std::string_view name);

// Reads the career file at `path`.
sim::Result<Held> load(const std::filesystem::path& path);

// The ".json" files of the folder in file-name order, each read or with the
// sentence why not; an empty list when there is no folder.
std::vector<std::pair<std::filesystem::path, sim::Result<Held>>> list(const std::filesystem::path& folder);

// Writes the career back to its file.
sim::Result<void> save(const Held& held);

// Writes a career file's whole text: into a temporary file of its own
// beside it (a name that ends in ".tmp", so no listing ever takes it for a
// career), then renamed over the file. "cannot write {}: {}" with the file's path on
// failure, and no temporary file left behind.
sim::Result<void> write_text(const std::filesystem::path& file, std::string_view text);

// Writes a new career's file into `folder` (made when missing); refused when
// a file of that name exists already, so no other career is written over.
sim::Result<Held> create(const std::filesystem::path& folder, sim::Career career);

}  // namespace client::career_file
