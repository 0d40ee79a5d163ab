// The career scenes as the scene runner stages them, checked through the
// state they leave after a few headless frames: what each page shows, that
// no career file is written, and that the lobby scene's server on
// 127.0.0.1 has both players with their careers and the mission's settings.
#include "tests/client/app/app_fixtures.hpp"

#include <fstream>

#include <fmt/format.h>

#include "client/career/career_scenes.hpp"
#include "net/client/session.hpp"
#include "sim/career/starter.hpp"

namespace client::app {
namespace career_scenes_test {

namespace fs = std::filesystem;

struct SceneFrames : app_test::AppFrames {
  explicit SceneFrames(std::string_view name) : AppFrames(shot_of(name)) {
    for (int i = 0; i < 5; ++i) frame();
  }
  static Screenshot shot_of(std::string_view name) {
    Screenshot shot;
    shot.scene = Scene::parse(name);
    EXPECT_TRUE(shot.scene) << name;
    return shot;
  }
  // A staged scene never writes a career of its own.
  void expect_no_career_file() {
    const fs::path careers = folder.path / "careers";
    EXPECT_TRUE(!fs::exists(careers) || fs::is_empty(careers));
  }
};

TEST(CareerScenes, TheListShowsTwoCareersAndANameBeingTyped) {
  SceneFrames f("career-list");
  EXPECT_TRUE(f.app->career.open);
  EXPECT_EQ(f.app->career.page, Page::Careers);
  ASSERT_EQ(f.app->career.list.size(), 2u);
  EXPECT_EQ(f.app->career.list[0].name, career_scenes::player);
  EXPECT_EQ(f.app->career.list[1].name, career_scenes::second);
  EXPECT_EQ(f.app->career.new_name, career_scenes::third);
  f.expect_no_career_file();
}

TEST(CareerScenes, TheMissionsPageHasTheSteppePatrolAndALightTankChosen) {
  SceneFrames f("career-missions");
  EXPECT_EQ(f.app->career.page, Page::Missions);
  EXPECT_EQ(f.app->career.selected, std::optional<std::string>("m04"));
  // Without a saved light tank the first design that may go stays chosen.
  ASSERT_NE(f.app->career.chosen_fit(), nullptr);
  EXPECT_EQ(f.app->career.chosen_fit()->name, "Recruit");

  // Staged again with a saved one the career allows (the Recruit's hull
  // under that name): it is chosen.
  f.app.reset();
  fs::create_directories(f.folder.path / "designs");
  {
    std::ofstream out(f.folder.path / "designs" / "light tank.json", std::ios::binary);
    out << sim::starter::recruit().to_json();
  }
  f.app.emplace(SceneFrames::shot_of("career-missions"), f.folder.path, client::scenes::stage);
  f.frame();
  ASSERT_NE(f.app->career.chosen_fit(), nullptr);
  EXPECT_EQ(f.app->career.chosen_fit()->name, "light tank");
  EXPECT_EQ(f.app->career.chosen_fit()->source, "saved");
  f.expect_no_career_file();
}

TEST(CareerScenes, TheResearchBoardHasFourHundredPointsMoreAndAFocus) {
  SceneFrames f("career-research");
  EXPECT_EQ(f.app->career.page, Page::Research);
  ASSERT_TRUE(f.app->career.current);
  EXPECT_EQ(f.app->career.current->points, career_scenes::played_career().points + 400);
  EXPECT_EQ(f.app->career.focus, std::optional<std::string>("hardy-1"));
  f.expect_no_career_file();
}

TEST(CareerScenes, TheLastResultIsAWonSteppePatrol) {
  SceneFrames f("career-result");
  EXPECT_EQ(f.app->career.page, Page::LastResult);
  ASSERT_TRUE(f.app->career.outcome);
  EXPECT_TRUE(f.app->career.outcome->won);
  EXPECT_GT(f.app->career.outcome->gained, 0u);
  f.expect_no_career_file();
}

TEST(CareerScenes, TheDesignerCountsTheCareersLocksAsProblems) {
  SceneFrames f("career-designer");
  EXPECT_FALSE(f.app->career.open);
  EXPECT_TRUE(f.app->career.checks);
  EXPECT_FALSE(f.app->career_locks().empty());
  f.expect_no_career_file();
}

TEST(CareerScenes, TheRememberedStarterIsChosenAgain) {
  SceneFrames f("career-remembered");
  ASSERT_NE(f.app->career.chosen_fit(), nullptr);
  EXPECT_EQ(f.app->career.chosen_fit()->name, sim::starter::designs().back().name);
  EXPECT_FALSE(f.app->career.last_note);
}

TEST(CareerScenes, AGoneDesignIsSaidAndTheFirstThatMayGoChosen) {
  SceneFrames f("career-remembered-gone");
  EXPECT_NE(f.app->career.chosen_fit(), nullptr);
  EXPECT_EQ(f.app->career.last_note,
            std::optional<std::string>(
                "The tank last brought, 'my old tank', is no longer saved: the first that may go is chosen."));
}

TEST(CareerScenes, TheLobbyHasBothPlayersWithTheirCareersOnTheLoopback) {
  SceneFrames f("career-lobby");
  ASSERT_TRUE(f.app->mp.server);
  EXPECT_EQ(f.app->mp.server->addr.ip_text(), "127.0.0.1");
  ASSERT_TRUE(f.app->mp.client);
  const net::LobbyState& lobby = f.app->mp.client->lobby;
  ASSERT_EQ(lobby.players.size(), 2u);
  for (const net::LobbyPlayer& p : lobby.players) {
    ASSERT_TRUE(p.career) << p.name;
    EXPECT_NE(p.career->find(p.name), std::string::npos) << *p.career;
    EXPECT_TRUE(p.design) << p.name;
  }
  ASSERT_TRUE(lobby.settings.career);
  EXPECT_EQ(lobby.settings.career->mission, "m04");
  EXPECT_EQ(f.app->mp.sent_card, f.app->career.card());
  f.expect_no_career_file();
}

}  // namespace career_scenes_test
}  // namespace client::app
