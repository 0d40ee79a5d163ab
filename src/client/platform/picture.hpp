#pragma once
// Pictures of the window: written as PNG or BMP, chosen by the file's
// extension, and the lines a screenshot run prints.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/core/result.hpp"

namespace client::picture {

// Row by row from the top left, four bytes per pixel: red, green, blue, alpha.
struct Picture {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// "png" writes a PNG, "bmp" a BMP (any letter case); every other extension
// and none are failures. The file is created or replaced.
sim::Result<void> write(const std::filesystem::path& file, const Picture& picture);

// Writes the picture and gives the line to print: "screenshot saved to {}\n"
// for standard output, or "error: cannot save screenshot to {}: {}\n" for
// standard error.
struct Saved {
  bool ok = false;
  std::string line;
};
Saved save_screenshot(const std::filesystem::path& file, const Picture& picture);

}  // namespace client::picture
