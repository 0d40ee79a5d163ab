#pragma once
// The vocabulary every way of sizing a part shares: which dimensions a part
// has, the two forms of size handle, the hint for a part that has no size,
// and what a proposed size would spoil. Which selected part can be sized is
// EditorState::sizable.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/editor/picked.hpp"
#include "sim/vehicle/issue.hpp"

namespace client {

enum class SizeDim : std::uint8_t {
  Length,        // a box's size along its angle; a wheel's diameter
  Width,         // across; a wheel's tyre width
  Power,         // an engine's
  Calibre,       // a gun slot's caliber,
  BarrelLength,  // barrel_length,
  BreechLength,  // breech_length
  RecoilLength,  // and recoil_length
};

// "length", "width", "power", "calibre", "barrel length", "breech length", "recoil length".
std::string_view name_of(SizeDim dim);

// A handle of a box (sides sx and sy, each -1, 0 or +1: corners have both
// non-zero, edge middles one), or an end handle k: 0 an engine's front, 1
// its back, 2 a gun's muzzle end, 3 its breech end, 4 the end of its
// recoil, 5 its calibre handle.
struct SizeHandle {
  enum class Kind : std::uint8_t { Box, End };
  Kind kind = Kind::Box;
  std::int8_t sx = 0;  // Box
  std::int8_t sy = 0;  // Box
  std::uint8_t k = 0;  // End

  static SizeHandle box(std::int8_t sx, std::int8_t sy) { return {Kind::Box, sx, sy, 0}; }
  static SizeHandle end(std::uint8_t k) { return {Kind::End, 0, 0, k}; }

  bool operator==(const SizeHandle&) const = default;
};

// The dimension an end handle changes, and its name ("power", "barrel length", ...).
SizeDim dim_of_end(std::uint8_t k);
std::string_view end_name(std::uint8_t k);

// The sentence shown for a part without size handles; empty for the kinds that have them.
std::string_view size_hint(Picked::Kind kind);

// A design problem reduced for comparison: its subject, its sentence with
// every number masked as one "#", and its check.
struct IssueKey {
  sim::Subject subject;
  std::string text;
  std::uint8_t kind = 0;

  static IssueKey of(const sim::Issue& issue);
  static std::vector<IssueKey> all(std::span<const sim::Issue> issues);

  bool operator==(const IssueKey&) const = default;
};

// What one proposed size would bring.
struct Trouble {
  std::vector<IssueKey> added;      // warnings it adds over the start
  std::optional<std::string> hard;  // a limit, placement trouble or new problem that stops it
  std::optional<std::string> text;  // the added warnings in one sentence

  bool operator==(const Trouble&) const = default;
};

}  // namespace client
