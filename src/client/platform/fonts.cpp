#include "client/platform/fonts.hpp"

#include <array>
#include <system_error>

#include <fmt/format.h>

namespace client::fonts {
namespace {

constexpr std::array<ImWchar, 21> ranges{
    0x0020, 0x00FF,  // Basic Latin and Latin-1: degree, times, plus-minus, middle dot, superscripts, sharp s
    0x2010, 0x205E,  // General punctuation: dashes, ellipsis, bullets, single angle quotes
    0x2190, 0x21FF,  // Arrows
    0x2200, 0x22FF,  // Mathematical operators: minus sign, almost equal, less or equal
    0x2300, 0x23FF,  // Miscellaneous technical: the diameter sign
    0x25A0, 0x25FF,  // Geometric shapes: triangles, circles, diamonds
    0x2700, 0x27BF,  // Dingbats: check marks, stars
    0x27F0, 0x27FF,  // Supplemental arrows: circle arrows
    0x2B00, 0x2BFF,  // Miscellaneous symbols and arrows
    0xFFFD, 0xFFFD,  // the replacement character for anything else
    0,
};

}  // namespace

std::span<const ImWchar> glyph_ranges() { return ranges; }

const std::filesystem::path& folder() {
  static const std::filesystem::path path = "/usr/share/fonts/truetype/dejavu";
  return path;
}

sim::Result<Faces> install(ImFontAtlas& atlas) {
  struct Want {
    const char* file;
    float size;
    ImFont* Faces::*face;
  };
  constexpr std::array<Want, 5> wants{{
      {"DejaVuSans.ttf", body_size, &Faces::body},
      {"DejaVuSans-Bold.ttf", body_size, &Faces::strong},
      {"DejaVuSans-Bold.ttf", heading_size, &Faces::heading},
      {"DejaVuSansMono.ttf", monospace_size, &Faces::monospace},
      {"DejaVuSans-Oblique.ttf", body_size, &Faces::italic},
  }};
  Faces faces;
  for (const Want& w : wants) {
    const std::filesystem::path path = folder() / w.file;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
      return std::unexpected(fmt::format("the font {} is missing (install fonts-dejavu-core)", path.string()));
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 1;
    ImFont* font = atlas.AddFontFromFileTTF(path.c_str(), w.size, &config, ranges.data());
    if (!font) return std::unexpected(fmt::format("the font {} cannot be read", path.string()));
    faces.*w.face = font;
  }
  if (!atlas.Build()) return std::unexpected(std::string("the font atlas cannot be built"));
  return faces;
}

}  // namespace client::fonts
