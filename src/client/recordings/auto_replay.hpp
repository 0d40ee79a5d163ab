#pragma once
// Automatic recordings and how many of them are kept. Every test drive,
// skirmish and hosted match is recorded under a name the program makes
// ("2024-05-01T12-34-56Z-crossroads.tvr"); the oldest of those beyond the
// retention setting are deleted. A recording the player renamed, or moved
// into the `kept` sub-folder, is never deleted.

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "client/settings/remembered.hpp"

namespace client::auto_replay {

using Stamped = std::pair<std::filesystem::path, std::filesystem::file_time_type>;

// The recordings directly in a folder (never its sub-folders): regular
// files whose extension is ".tvr" in any letter case, each with its last
// modification time (the epoch when it cannot be read), in listing order.
// A folder that cannot be listed gives none.
std::vector<Stamped> recordings_in(const std::filesystem::path& folder);

// Whether the file name has exactly the form of the program's own names: a
// UTC stamp in file-name form, a hyphen, a tag of lower-case letters, digits
// and hyphens, and ".tvr" in lower case.
bool is_automatic(const std::filesystem::path& path);

// All but the `n` newest, newest first (a later time first; of equal times
// the greater path first).
std::vector<std::filesystem::path> oldest_beyond(std::vector<Stamped> files, std::uint32_t n);

// Deletes the folder's automatic recordings beyond the retention. Reports
// nothing: a file that cannot be deleted stays, and the others still go.
void prune(const std::filesystem::path& folder, const remembered::Retention& retention);

}  // namespace client::auto_replay
