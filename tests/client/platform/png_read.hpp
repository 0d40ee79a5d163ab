/*
 * Decodes through libpng's simplified API into tightly packed RGBA rows, top row first, and gives
 * nullopt when either read step fails.
 */
#pragma once
// Reads a PNG back for the tests that check written pictures.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "client/platform/picture.hpp"

inline std::optional<client::picture::Picture> read_png(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
  // Must be set before PNG_IMAGE_SIZE, which works out the buffer's bytes from it.
  image.format = PNG_FORMAT_RGBA;
  client::picture::Picture p;
  p.width = image.width;
  p.height = image.height;
  p.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) return std::nullopt;
  return p;
}
