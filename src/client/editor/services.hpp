#pragma once
// Small services of the editor that several windows share: where a design of
// a given name is stored and which designs a folder holds, and the text of a
// mount's traverse. The services that change the design are EditorState's
// (save_shell, mount labels and angles, edit_mount, fix_issue).

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {
struct Traverse;
struct Blueprint;
struct CompiledMount;
}

namespace client::editor {

// The folder joined with the design's file name: the name trimmed of white
// space, every character but letters, digits, space, "-", "." and "_" made
// "_", dots and spaces at the ends removed, "untitled" when nothing is left,
// and ".json" after it. The name can never name a folder or climb out of one.
std::filesystem::path design_path(const std::filesystem::path& folder, std::string_view name);

// A design file found in a folder: its name (the file name less its last
// "." and extension) and the file name it was found under.
struct DesignEntry {
  std::string name;
  std::string file;

  bool operator==(const DesignEntry&) const = default;
};

// The regular files of the folder whose extension is "json" in any ASCII
// case and whose stem is UTF-8, sorted by name in byte order (then by file
// name). An unreadable folder or entry gives fewer names, never a failure.
std::vector<DesignEntry> list_designs(const std::filesystem::path& folder);

// "blocked at rest", "full circle", or "{}° left / {}° right ({}° total)"
// in whole degrees, or in hundredths when the total is under a degree.
std::string describe_traverse(const sim::Traverse& traverse);

// Whether `after` lets a mount turn less far, either way, than `before` did.
bool turns_less(const sim::Traverse& before, const sim::Traverse& after);

// What an edit did to the turn of the mounts, for the status line: for every
// mount it narrowed, "'main gun' now turns 90° left / 50° right: rack 'rack 2'
// stands in its way" (the parts the edit added or moved that a turn can
// meet), sentences joined by "; "; empty when no mount turns less. Mounts
// are matched by index and name; an edit to the mount itself names no part.
std::string narrowed_turns(const sim::Blueprint& before, std::span<const sim::CompiledMount> was,
                           const sim::Blueprint& after, std::span<const sim::CompiledMount> now);

}  // namespace client::editor
