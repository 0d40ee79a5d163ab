/*
 * Makes a fresh folder under the system's temporary folder and ties its life to one owner. The
 * stored path decides what gets deleted, so a move empties the source, and an empty path means
 * there is nothing to delete.
 */
#include "client/multiplayer/scene_folder.hpp"

#include <stdlib.h>

#include <string>
#include <system_error>
#include <utility>

namespace client {

std::optional<PrivateFolder> PrivateFolder::make() {
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) return std::nullopt;
  // mkdtemp makes the folder with mode 0700 under a name nobody else holds.
  std::string pattern = (temp / "tavrosel-scene-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return std::nullopt;
  return PrivateFolder(std::filesystem::path(pattern));
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
  if (this != &other) {
    // Takes over the folder held so far and deletes it at the end of this block, once the new path
    // is in place.
    PrivateFolder gone(std::move(*this));
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

PrivateFolder::~PrivateFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace client
