/*
 * Moves a design between memory and its file in the designs folder, and words the outcome for the
 * status line. Saving derives the file from the design's name, while loading goes by the listed
 * file, so the two need not meet at the same path. Failures come back as sentences.
 */
#include "client/app/design_files.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "client/editor/services.hpp"
#include "net/platform/file.hpp"
#include "sim/design/design.hpp"

namespace client::app::design_files {

namespace fs = std::filesystem;

sim::Result<fs::path> save(const fs::path& folder, const sim::Blueprint& design) {
  const fs::path path = editor::design_path(folder, design.name);
  const fs::path parent = path.parent_path();
  // A bare file name has no parent, and there is then no folder to make. A folder that already
  // exists is no error.
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return std::unexpected(fmt::format("cannot create {}: {}", parent.string(), ec.message()));
  }
  // The text is complete before the disk is touched, so a design that cannot be written out leaves
  // the old file alone.
  auto text = design.save_text();
  if (!text) return std::unexpected(std::move(text.error()));
  // The temporary file's name starts with a dot, which no design's file
  // name does, so it cannot stand for another design and the Load menu does
  // not list it.
  auto written = net::write_whole(path, *text);
  if (!written) return std::unexpected(fmt::format("cannot write {}: {}", path.string(), written.error().error.message));
  return path;
}

sim::Result<sim::Blueprint> load(const fs::path& folder, const editor::DesignEntry& entry) {
  const fs::path path = folder / entry.file;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(fmt::format("cannot read {}: {}", path.string(), std::strerror(errno)));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching the end of the file is normal; only a failed read sets bad, and a partial text must
  // not go to the parser.
  if (in.bad()) return std::unexpected(fmt::format("cannot read {}: {}", path.string(), std::strerror(errno)));
  auto design = sim::Blueprint::from_json(text);
  if (!design) return std::unexpected(fmt::format("{}: {}", path.string(), design.error()));
  return design;
}

std::string no_designs_text(const fs::path& folder) { return fmt::format("no designs in {}/", folder.string()); }

// Load notes hide the shell notes when a design has both. Three shell notes read "3 changes, e.g."
// and the first of them; one reads "1 change".
std::string loaded_status(const fs::path& path, const sim::Blueprint& design) {
  if (!design.load_notes.empty())
    return fmt::format("Loaded {}. {} (see Problems)", path.string(), fmt::join(design.load_notes, "; "));
  if (!design.shell_notes.empty()) {
    const std::size_t n = design.shell_notes.size();
    return fmt::format(
        "Loaded {}. Its shells were converted from an older file ({} change{}, e.g. {}): see the ammunition editor "
        "in the Firing range",
        path.string(), n, n == 1 ? "" : "s", design.shell_notes.front());
  }
  return fmt::format("Loaded {}", path.string());
}

}  // namespace client::app::design_files
