/*
 * Builds the callback that writes a screenshot run's picture; it holds its own shares of the two
 * flags, so it outlives the `Screenshot` it was made from.
 */
#include "client/app/screenshot.hpp"

#include <cstdio>

namespace client::app {

std::function<void(const picture::Picture&)> picture_callback(const Screenshot& shot) {
  return [file = shot.file, saved = shot.saved, failed = shot.failed](const picture::Picture& p) {
    const picture::Saved result = picture::save_screenshot(file, p);
    // The line is data, never a format string.
    std::fputs(result.line.c_str(), result.ok ? stdout : stderr);
    std::fflush(result.ok ? stdout : stderr);
    // `failed` goes first, so whoever sees `saved` set also reads the final `failed`.
    if (!result.ok) failed->store(true);
    saved->store(true);
  };
}

}  // namespace client::app
