#include "client/platform/picture.hpp"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fmt/format.h>
#include <png.h>

namespace client::picture {
namespace {

constexpr std::size_t buffer_size = 8192;

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

sim::Result<File> create(const std::filesystem::path& file) {
  File f(std::fopen(file.c_str(), "wb"));
  if (!f) return std::unexpected(std::string(std::strerror(errno)));
  std::setvbuf(f.get(), nullptr, _IOFBF, buffer_size);
  return f;
}

sim::Result<void> finish(File f) {
  const bool flushed = std::fflush(f.get()) == 0;
  const int err = errno;
  if (std::fclose(f.release()) != 0 || !flushed) return std::unexpected(std::string(std::strerror(flushed ? errno : err)));
  return {};
}

// libpng reports through longjmp; the message is kept for the failure line.
struct PngFailure {
  std::jmp_buf jump;
  std::string message;
};

void png_error_to_failure(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  failure->message = message ? message : "PNG encoding failed";
  std::longjmp(failure->jump, 1);
}
void png_warning_ignored(png_structp, png_const_charp) {}

sim::Result<void> write_png(std::FILE* f, const Picture& p) {
  PngFailure failure;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, png_error_to_failure, png_warning_ignored);
  if (!png) return std::unexpected(std::string("cannot start the PNG encoder"));
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return std::unexpected(std::string("cannot start the PNG encoder"));
  }
  // Nothing with a destructor may live between here and the end: longjmp skips them.
  if (setjmp(failure.jump)) {
    png_destroy_write_struct(&png, &info);
    return std::unexpected(std::move(failure.message));
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, p.width, p.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < p.height; ++y)
    png_write_row(png, p.rgba.data() + static_cast<std::size_t>(y) * p.width * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return {};
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A 32-bit BMP with a version 4 header, so that the alpha channel is kept.
sim::Result<void> write_bmp(std::FILE* f, const Picture& p) {
  const std::uint64_t pixels = static_cast<std::uint64_t>(p.width) * p.height * 4;
  constexpr std::uint32_t header = 14 + 108;
  if (pixels > 0xFFFFFFFFull - header || p.width > 0x7FFFFFFF || p.height > 0x7FFFFFFF)
    return std::unexpected(std::string("the picture is too large for a BMP file"));
  std::vector<std::uint8_t> h;
  h.reserve(header);
  h.push_back('B');
  h.push_back('M');
  put32(h, header + static_cast<std::uint32_t>(pixels));
  put32(h, 0);
  put32(h, header);
  put32(h, 108);           // BITMAPV4HEADER
  put32(h, p.width);
  put32(h, p.height);      // bottom-up rows
  put16(h, 1);
  put16(h, 32);
  put32(h, 3);             // BI_BITFIELDS
  put32(h, static_cast<std::uint32_t>(pixels));
  put32(h, 2835);          // 72 dots per inch
  put32(h, 2835);
  put32(h, 0);
  put32(h, 0);
  put32(h, 0x00FF0000);    // red
  put32(h, 0x0000FF00);    // green
  put32(h, 0x000000FF);    // blue
  put32(h, 0xFF000000);    // alpha
  put32(h, 0x73524742);    // "sRGB"
  h.resize(header, 0);     // end points and gamma: unused for sRGB
  if (std::fwrite(h.data(), 1, h.size(), f) != h.size()) return std::unexpected(std::string(std::strerror(errno)));
  std::vector<std::uint8_t> row(static_cast<std::size_t>(p.width) * 4);
  for (std::uint32_t y = p.height; y-- > 0;) {
    const std::uint8_t* src = p.rgba.data() + static_cast<std::size_t>(y) * p.width * 4;
    for (std::uint32_t x = 0; x < p.width; ++x) {
      row[x * 4 + 0] = src[x * 4 + 2];
      row[x * 4 + 1] = src[x * 4 + 1];
      row[x * 4 + 2] = src[x * 4 + 0];
      row[x * 4 + 3] = src[x * 4 + 3];
    }
    if (std::fwrite(row.data(), 1, row.size(), f) != row.size())
      return std::unexpected(std::string(std::strerror(errno)));
  }
  return {};
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

sim::Result<void> write(const std::filesystem::path& file, const Picture& picture) {
  if (picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4)
    return std::unexpected(std::string("the picture's pixels do not match its size"));
  const std::string ext = file.has_extension() ? lower(file.extension().string().substr(1)) : std::string();
  if (ext.empty()) return std::unexpected(std::string("the file name has no extension to choose the picture format by (png or bmp)"));
  if (ext != "png" && ext != "bmp")
    return std::unexpected(fmt::format("pictures cannot be written as '{}' (use png or bmp)", ext));
  auto f = create(file);
  if (!f) return std::unexpected(std::move(f.error()));
  auto written = ext == "png" ? write_png(f->get(), picture) : write_bmp(f->get(), picture);
  if (!written) return written;
  return finish(std::move(*f));
}

Saved save_screenshot(const std::filesystem::path& file, const Picture& picture) {
  auto r = write(file, picture);
  if (r) return {true, fmt::format("screenshot saved to {}\n", file.string())};
  return {false, fmt::format("error: cannot save screenshot to {}: {}\n", file.string(), r.error())};
}

}  // namespace client::picture
