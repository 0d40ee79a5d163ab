#pragma once
// The window options of one `--screenshot` run. Made by the command line,
// kept by the application object for the life of the window.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "client/ui/scene.hpp"
#include "client/ui/hud_layout.hpp"
#include "client/platform/picture.hpp"

namespace client::app {

struct Screenshot {
  // Where the picture goes: absolute against the folder the program was
  // started in (an empty path stays empty).
  std::filesystem::path file;
  std::optional<scenes::Scene> scene;
  // Set once the picture was written or failed to be; shared with the
  // picture's callback, which may run on another call path.
  std::shared_ptr<std::atomic<bool>> saved = std::make_shared<std::atomic<bool>>(false);
  // Set with `saved` when the picture could not be written: the run then
  // ends with exit code 1.
  std::shared_ptr<std::atomic<bool>> failed = std::make_shared<std::atomic<bool>>(false);
  std::optional<std::pair<float, float>> size;  // the window's inner size in points
  std::uint32_t frames = 0;                     // frames drawn so far
  bool requested = false;                       // the picture has been asked for
  std::optional<hud_layout::Density> hud;
};

// The callback that receives the window's picture in a screenshot run: it
// owns a copy of the file name and a share of `saved`, writes the picture in
// the format the file's extension names, prints "screenshot saved to {}" on
// standard output or "error: cannot save screenshot to {}: {}" on standard
// error, and sets `saved` either way, so the run ends whether or not the
// file was written (and `failed` when it was not).
std::function<void(const picture::Picture&)> picture_callback(const Screenshot& shot);

}  // namespace client::app
