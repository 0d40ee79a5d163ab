#pragma once
// The interface's fonts: DejaVu Sans for text, its bold face for strong text
// and headings, its oblique face for briefings, DejaVu Sans Mono for figures
// in columns, each with the glyphs the game's texts use beyond ASCII
// (degrees, dashes, the ellipsis, the minus sign, the diameter sign, arrows,
// triangles, check marks, ...).

#include <filesystem>
#include <span>

#include <imgui.h>

#include "sim/core/result.hpp"

namespace client::fonts {

struct Faces {
  ImFont* body = nullptr;       // the default
  ImFont* strong = nullptr;     // bold, at the body's size
  ImFont* heading = nullptr;    // bold, larger
  ImFont* monospace = nullptr;
  ImFont* italic = nullptr;     // oblique, at the body's size: briefings
};

inline constexpr float body_size = 14.0f;
inline constexpr float heading_size = 19.0f;
inline constexpr float monospace_size = 13.0f;

// Pairs of first and last code point, ending in 0, as ImGui takes them.
std::span<const ImWchar> glyph_ranges();

// Where the DejaVu fonts are (Debian's fonts-dejavu-core).
const std::filesystem::path& folder();

// Adds the four faces to the atlas (the body first, so it is the default)
// and builds it. A missing font file is a failure.
sim::Result<Faces> install(ImFontAtlas& atlas);

}  // namespace client::fonts
