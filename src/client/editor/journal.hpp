#pragma once
// The change journal: one process-wide list of short lines saying what the
// player did to the design and its rounds, copied whole into bug and crash
// reports. Nothing reads it back to change behaviour.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/core/json.hpp"

namespace sim {
struct Blueprint;
struct ShellDesign;
}  // namespace sim

namespace client::journal {

// At most this many lines are kept; the oldest leaves first.
inline constexpr std::size_t max_lines = 500;
// At most this many lines of difference describe one change.
inline constexpr std::size_t max_diff_lines = 8;

// Appends "{:>6}  HH:MM:SS.mmm  {}" with the note's number and the UTC time.
void note(std::string_view text);
// The number of notes made since the program started.
std::uint64_t position();
// Every line followed by a line break, oldest first. Never waits: while
// another thread holds the journal it gives "(the journal was busy)\n".
std::string text();

// The same line for a given note number and time (milliseconds since 1970,
// a moment before 1970 counting as midnight).
std::string line(std::uint64_t number, std::int64_t unix_ms, std::string_view text);

// What a comparison found: its first lines, and how many were left out.
struct Diff {
  std::vector<std::string> lines;
  std::size_t more = 0;

  void push(std::string line);
};

using Path = std::vector<std::string>;

// Compares two JSON values under `path`, adding lines to `out`.
void diff(const sim::json::Value& old_value, const sim::json::Value& new_value, Path& path, Diff& out);
// "the design", "racks / rack 3 / pos", ...: a segment "#N" is a list's
// item N (from 0), "#N:name" the same item said by its name ("rack 'belt
// box' / pos").
std::string path_words(const Path& path);
// "none", "on", "0.25", "'name'", "3 items", "(1.00, 2.00)", ...
std::string value_words(const sim::json::Value& v);
// The same for the member at `path`, a number said as the designer's fields
// show it: an angle the design stores in radians ("angle", "rest_angle", a
// wheel's "lock", an arm's "facing" and "arc", an arc's "start" and
// "sweep") and a "*_deg" member in degrees ("90°"), other numbers to three
// decimals.
std::string value_words(const Path& path, const sim::json::Value& v);
// The line for a part whose "mount" changed; absent values are nullptr.
void carried_by(const Path& path, const sim::json::Value* old_mount, const sim::json::Value* new_mount, Diff& out);

// The text of a change between two JSON forms: the lines joined by "; ",
// then "and N more change(s)"; `none` when nothing differs.
std::string change_text(const sim::json::Value& old_value, const sim::json::Value& new_value,
                        std::string_view none);
// The same text for two designs in their stored form, found from the
// members that differ alone.
std::string change_text(const sim::Blueprint& old_design, const sim::Blueprint& new_design, std::string_view none);

// The same change said short, for the status line: its first line of
// difference, then "and N more change(s)"; `none` when nothing differs.
std::string change_head(const sim::Blueprint& old_design, const sim::Blueprint& new_design, std::string_view none);

// Notes a change between two designs given in their design-file JSON form
// (a design that cannot be written counts as null): "{label}: {text}", or
// "set {text}" for an empty label.
void note_change(std::string_view label, const sim::json::Value& old_design, const sim::json::Value& new_design);
// The same for two designs, compared in their design-file form.
void note_change(std::string_view label, const sim::Blueprint& old_design, const sim::Blueprint& new_design);
// Notes a change to a round: "{verb} shell '{name}': {text}" ("set" for an
// empty verb), the name being the new round's.
void note_shell_change(std::string_view verb, const sim::ShellDesign& old_round, const sim::ShellDesign& new_round);

}  // namespace client::journal
