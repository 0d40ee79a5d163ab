// Pictures written as PNG or BMP by extension, and the screenshot lines.
#include "client/app/screenshot.hpp"
#include "client/platform/picture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "tests/client/platform/png_read.hpp"

namespace fs = std::filesystem;
using client::picture::Picture;

namespace {

// Six pixels, each with its own red and alpha, so a swapped row, column or channel shows up. Pixel
// i sits at column i % 3, row i / 3: pixel 4 is (1, 1) with red 160 and alpha 251.
Picture sample() {
  Picture p{3, 2, {}};
  for (std::uint8_t i = 0; i < 6; ++i) p.rgba.insert(p.rgba.end(), {static_cast<std::uint8_t>(i * 40), 7, 200, static_cast<std::uint8_t>(255 - i)});
  return p;
}

// The process id in the name keeps test programs running side by side out of each other's folder;
// the destructor removes it even when an ASSERT returns early.
struct PictureFolder {
  fs::path path = fs::temp_directory_path() / ("tavrosel-picture-test-" + std::to_string(::getpid()));
  PictureFolder() { fs::create_directories(path); }
  ~PictureFolder() { fs::remove_all(path); }
};

}  // namespace

TEST(Picture, PngKeepsEveryPixel) {
  PictureFolder f;
  const auto file = f.path / "shot.PNG";  // the extension in any letter case
  const auto saved = client::picture::save_screenshot(file, sample());
  EXPECT_TRUE(saved.ok);
  EXPECT_EQ(saved.line, "screenshot saved to " + file.string() + "\n");
  const auto back = read_png(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 3u);
  EXPECT_EQ(back->height, 2u);
  EXPECT_EQ(back->rgba, sample().rgba);
}

TEST(Picture, BmpHoldsBottomUpBgra) {
  PictureFolder f;
  const auto file = f.path / "shot.bmp";
  ASSERT_TRUE(client::picture::write(file, sample()));
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // File header, information header, then 3 x 2 pixels of 4 bytes; rows of 32-bit pixels need no
  // padding.
  ASSERT_EQ(b.size(), 14u + 108u + 24u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(b[28], 32);  // bits per pixel
  // The first stored row is the picture's bottom row: pixel (0, 1) is sample pixel 3.
  const std::size_t at = 14 + 108;
  EXPECT_EQ(b[at + 0], 200);     // blue
  EXPECT_EQ(b[at + 2], 3 * 40);  // red
  EXPECT_EQ(b[at + 3], 252);     // alpha
}

// The four paths are an unsupported extension, no extension, a folder that does not exist and an
// empty path.
TEST(Picture, FailuresNameTheReason) {
  PictureFolder f;
  for (const fs::path& file : {f.path / "shot.jpg", f.path / "shot", f.path / "missing" / "shot.png", fs::path("")}) {
    const auto saved = client::picture::save_screenshot(file, sample());
    EXPECT_FALSE(saved.ok) << file;
    EXPECT_TRUE(saved.line.starts_with("error: cannot save screenshot to " + file.string() + ": ")) << saved.line;
    EXPECT_TRUE(saved.line.ends_with("\n"));
    EXPECT_FALSE(fs::exists(file)) << file;
  }
  // The message quotes the extension without its dot.
  EXPECT_NE(client::picture::save_screenshot(f.path / "a.jpg", sample()).line.find("'jpg'"), std::string::npos);
  Picture wrong = sample();
  // 23 bytes where 3 x 2 x 4 = 24 are needed: a size that does not match the dimensions is
  // refused.
  wrong.rgba.pop_back();
  EXPECT_FALSE(client::picture::write(f.path / "w.png", wrong));
}

TEST(Picture, ScreenshotCallbackPrintsAndSetsSaved) {
  PictureFolder f;
  client::app::Screenshot shot;
  shot.file = f.path / "run.png";
  auto callback = client::app::picture_callback(shot);
  shot.file = f.path / "changed.png";  // the callback holds its own copy
  ::testing::internal::CaptureStdout();
  callback(sample());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "screenshot saved to " + (f.path / "run.png").string() + "\n");
  // The flag is reached through a pointer that the callback's copy shares, so it shows here
  // although shot.file was changed separately.
  EXPECT_TRUE(shot.saved->load());
  EXPECT_TRUE(fs::exists(f.path / "run.png"));

  client::app::Screenshot bad;
  bad.file = f.path / "run.jpg";
  ::testing::internal::CaptureStderr();
  // Failure goes to standard error, while the success line above went to standard output.
  client::app::picture_callback(bad)(sample());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(err.starts_with("error: cannot save screenshot to " + bad.file.string() + ": ")) << err;
  EXPECT_TRUE(bad.saved->load());  // saved even when writing failed: the run ends
}
