// A prepared scene's own folder: private to this user (mode 0700), under a
// name no other run has, and gone with what it holds when dropped; the
// settings file of a scene is never a fixed name of the shared temporary
// folder.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "client/multiplayer/scene_folder.hpp"

namespace client {
namespace scene_folder_test {

namespace fs = std::filesystem;

TEST(PrivateFolder, PrivateUniqueAndRemoved) {
  fs::path kept;
  {
    std::optional<PrivateFolder> a = PrivateFolder::make();
    std::optional<PrivateFolder> b = PrivateFolder::make();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->path(), b->path());
    EXPECT_EQ(a->path().parent_path(), fs::temp_directory_path());
    struct stat st {};
    ASSERT_EQ(::stat(a->path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::ofstream(a->path() / "tavrosel-scene-settings.json") << "{}";
    fs::create_directories(a->path() / "replays" / "kept");
    kept = a->path();
    PrivateFolder moved = std::move(*a);  // the moved-from one removes nothing
    a.reset();
    EXPECT_TRUE(fs::exists(kept / "tavrosel-scene-settings.json"));
  }
  EXPECT_FALSE(fs::exists(kept));
}

}  // namespace scene_folder_test
}  // namespace client
