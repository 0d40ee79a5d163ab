// Prepared scenes keep their files to themselves: every family saves into a
// folder made for the run (mode 0700) that goes with the application, and a
// scene whose staging misses what it works on says so rather than guessing.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/app/app.hpp"
#include "client/scenes/families.hpp"
#include "client/scenes/staging.hpp"
#include "client/editor/samples.hpp"
#include "client/settings/settings_file.hpp"
#include "sim/design/design.hpp"
#include "tests/client/app/app_fixtures.hpp"

using namespace client;
using namespace client::app;
namespace fs = std::filesystem;

namespace {

Screenshot scene_shot(std::string_view name) {
  Screenshot shot;
  shot.file = "/dev/null";
  shot.scene = Scene::parse(name);
  EXPECT_TRUE(shot.scene) << name;
  return shot;
}

}  // namespace

TEST(SceneFiles, EveryFamilySavesIntoAPrivateFolderOfTheRun) {
  app_test::Folder player("scene-files");
  for (const std::string_view name : {"design", "tutorial", "drive", "hit-pierce", "stores-warnings"}) {
    fs::path own;
    {
      TavroselApp app(scene_shot(name), player.path, client::scenes::stage);
      ASSERT_TRUE(app.scene_files) << name;
      EXPECT_FALSE(app.scene_failure) << name;
      own = app.scene_files->path();
      EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all) << name;
      EXPECT_EQ(app.mp.settings_path.parent_path(), own) << name;
      EXPECT_EQ(app.mp.replays_dir().parent_path(), own) << name;
      EXPECT_NE(own, player.path);
    }
    EXPECT_FALSE(fs::exists(own)) << name;
  }
  EXPECT_TRUE(fs::is_empty(player.path));
  // An ordinary start keeps the player's own settings file.
  TavroselApp plain(std::nullopt, player.path);
  EXPECT_FALSE(plain.scene_files);
  EXPECT_EQ(plain.mp.settings_path, player.path / settings_file::file_name);
}

TEST(SceneFiles, AStoresFireWithoutAFuelTankIsRefused) {
  app_test::Folder player("scene-tankless");
  TavroselApp app(scene_shot("design"), player.path, client::scenes::stage);
  sim::Blueprint tankless = blueprint(Sample::CasemateTank);
  tankless.tanks.clear();
  app.replace_design(std::move(tankless));
  client::scenes::stage_drive_scene(app, *Scene::parse("stores-fire"));
  ASSERT_TRUE(app.scene_failure);
  EXPECT_EQ(*app.scene_failure, "the scene 'stores-fire' needs a fuel tank on the player's vehicle");
  // With its tank the same staging goes through.
  TavroselApp whole(scene_shot("stores-fire"), player.path, client::scenes::stage);
  EXPECT_FALSE(whole.scene_failure);
}

TEST(SceneFiles, ASceneWithoutAStagingIsRefused) {
  // The application stages nothing of its own: a program that hands it no
  // staging refuses the scene rather than show the start-up state under
  // the scene's name.
  app_test::Folder player("scene-unstaged");
  TavroselApp app(scene_shot("drive"), player.path);
  ASSERT_TRUE(app.scene_failure);
  EXPECT_EQ(*app.scene_failure, "this program stages no prepared scenes");
  EXPECT_EQ(app.mode, Mode::Design);
  TavroselApp staged(scene_shot("drive"), player.path, client::scenes::stage);
  EXPECT_FALSE(staged.scene_failure);
  EXPECT_EQ(staged.mode, Mode::Drive);
}
