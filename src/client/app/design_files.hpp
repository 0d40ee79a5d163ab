#pragma once
// Saving and loading the design as a file of the designs folder, for the
// top bar's Save button and Load menu. The words of the status line are the
// caller's; these give the path, or the error inside "Save failed: {}" and
// "Load failed: {}".

#include <filesystem>
#include <string>

#include "sim/core/result.hpp"

namespace sim {
struct Blueprint;
}
namespace client::editor {
struct DesignEntry;
}

namespace client::app::design_files {

// Writes the design to the file its name gives in `folder` (made when
// missing): "cannot create {}: {}" or "cannot write {}: {}". The text goes
// to a temporary file beside it first and is renamed over the old file, so
// a failed save never leaves half a design where a whole one stood.
sim::Result<std::filesystem::path> save(const std::filesystem::path& folder, const sim::Blueprint& design);

// Reads the listed file, under the name it was found with (the listed name
// need not lead back to it): "cannot read {}: {}", or "{}: {}" with the
// reader's sentence.
sim::Result<sim::Blueprint> load(const std::filesystem::path& folder, const editor::DesignEntry& entry);

// What the Load menu shows for a folder without designs: "no designs in {}/".
std::string no_designs_text(const std::filesystem::path& folder);

// The status line after a load of `path`: its warnings, else its shells'
// conversion notes, else "Loaded {}".
std::string loaded_status(const std::filesystem::path& path, const sim::Blueprint& design);

}  // namespace client::app::design_files
