#pragma once
// Opens a folder in the system's file browser: the report writer's
// "Open folder" and the Replays screen's "Folder" buttons.

#include <filesystem>
#include <string>

namespace client {

// Starts the system's file browser on the folder: a child process whose
// only argument is the folder (never a shell), not waited for; a failure is
// ignored.
void open_folder(const std::filesystem::path& folder);
// The program `open_folder` starts ("xdg-open"); tests point it elsewhere.
std::string& folder_opener();

}  // namespace client
