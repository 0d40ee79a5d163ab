#pragma once
// The settings file on disk: read whole, written whole, and an unreadable
// one kept aside. The remembered state that fills it reads and writes its
// own records; this module only guards the file.
//
// A settings file that cannot be read makes the game start with defaults,
// and the next save would write those defaults over the player's file. So
// the reader of the remembered state sets such a file aside first, under a
// name of its own beside it, before anything is saved.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "sim/core/json.hpp"
#include "sim/core/result.hpp"

namespace client::settings_file {

inline constexpr std::string_view file_name = "tavrosel-settings.json";

// The most a settings or career file may hold: far more than either ever
// writes, and what the game reads whole into memory.
inline constexpr std::size_t max_bytes = std::size_t{4} << 20;

// The file's bytes; none when there is no such file. An existing file that
// cannot be read is a failure, and so is one larger than max_bytes ("cannot
// read {}: it is larger than 4 MiB"), refused before it is read.
sim::Result<std::optional<std::string>> read(const std::filesystem::path& path);

// Moves an unreadable settings file to the first free name of
// "<stem>.unreadable.json", "<stem>.unreadable-2.json", ... beside it and
// gives that name. Never replaces an earlier copy.
sim::Result<std::filesystem::path> set_aside(const std::filesystem::path& path);

// Writes the whole file through a temporary file in the same folder renamed
// over the old one, so a crash never leaves half a file.
sim::Result<void> write(const std::filesystem::path& path, std::string_view text);

// "{path} cannot be read ({problem}); it is kept as {name} and the defaults are used",
// or, when it could not be moved, "...nor kept aside (...); the defaults are used".
std::string describe_unreadable(const std::filesystem::path& path, std::string_view problem,
                                const sim::Result<std::filesystem::path>& kept);

// A settings record read from the file, or its defaults.
template <class T>
struct Loaded {
  T value{};
  // What went wrong, for the game's log: none when the file was read or
  // there was no file.
  std::optional<std::string> note;
};

// Reads the record; a missing file gives the defaults. A file that cannot be
// read or does not hold a valid record gives the defaults too, and is set
// aside first, so that saving the defaults later cannot destroy it; with
// `keep_unreadable` off (a run that never saves) it is left as it stands.
template <class T>
Loaded<T> load(const std::filesystem::path& path, bool keep_unreadable = true) {
  Loaded<T> out;
  auto text = read(path);
  std::string problem;
  if (text && !*text) return out;
  if (text) {
    auto value = sim::json::from_str<T>(**text);
    if (value) {
      out.value = std::move(*value);
      return out;
    }
    problem = std::move(value.error());
  } else {
    problem = std::move(text.error());
  }
  if (keep_unreadable) out.note = describe_unreadable(path, problem, set_aside(path));
  else out.note = describe_unreadable(path, problem, std::unexpected(std::string("this run saves nothing")));
  return out;
}

}  // namespace client::settings_file
