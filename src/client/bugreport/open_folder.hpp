#pragma once
// Opens a folder in the system's file browser: the declaration of
// `bug_report::open_folder` (bug_report.hpp) for callers that need nothing
// else of the report writer. Defined in bug_report.cpp.

#include <filesystem>

namespace client::bug_report {

// Starts the file browser ("xdg-open") on the folder, its one argument,
// without a shell between, and does not wait for it; any failure is ignored.
void open_folder(const std::filesystem::path& folder);

}  // namespace client::bug_report
