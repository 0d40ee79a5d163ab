#pragma once
// A folder of the temporary folder made for one run of a prepared scene
// (mode 0700, a name no other run can take), removed with everything in it
// when the owner drops it. A scene's settings file and its server's
// recordings go there, never under a fixed name in the shared temporary
// folder, where another user could have put a file or a link first.

#include <filesystem>
#include <optional>

namespace client {

class PrivateFolder {
 public:
  // The new folder, or none when the temporary folder takes none.
  static std::optional<PrivateFolder> make();
  PrivateFolder(PrivateFolder&& other) noexcept;
  PrivateFolder& operator=(PrivateFolder&& other) noexcept;
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  ~PrivateFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit PrivateFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;  // empty once moved from
};

}  // namespace client
