// What the status line says of a part taken out, through the paths a player
// takes: the Delete key names the part it deleted, and taking out the
// driver's station, by the key, the Crew window's button or the Erase tool,
// says who drives instead.
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/windows/crew.hpp"
#include "tests/client/app/app_fixtures.hpp"

namespace delete_words_app_test {

using client::Key;
using client::Picked;

std::size_t station_of_role(const sim::Blueprint& d, std::size_t role) {
  for (std::size_t i = 0; i < d.stations.size(); ++i)
    if (d.stations[i].role.value.index() == role) return i;
  return d.stations.size();
}

// A click on the item of that label in the body of designer window `id`,
// wherever across the body it stands; whether it was found.
bool click_item(app_test::AppFrames& f, std::string_view id, const char* label) {
  ImGuiWindow* body = app_test::designer_body(id);
  if (!body) return false;
  const ImGuiID item = body->GetID(label);
  for (float y = body->Pos.y + 2.0f; y < body->Pos.y + body->Size.y; y += 4.0f)
    for (float x = body->Pos.x + 6.0f; x < body->Pos.x + body->Size.x; x += 12.0f) {
      f.frame({client::PointerMove{x, y}});
      if (ImGui::GetCurrentContext()->HoveredId == item) {
        f.frame({client::ButtonEvent{client::Button::Primary, true, {}}});
        f.frame({client::ButtonEvent{client::Button::Primary, false, {}}});
        return true;
      }
    }
  return false;
}

TEST(DeleteWords, TheDeleteKeyNamesWhatItDeleted) {
  struct Case {
    const char* what;
    Picked (*pick)(const sim::Blueprint&);
    std::string (*said)(const sim::Blueprint&);
  };
  const Case cases[] = {
      {"an engine", [](const sim::Blueprint&) { return Picked::of(Picked::Kind::Engine, 0); },
       [](const sim::Blueprint&) { return std::string("Engine 1 deleted"); }},
      {"a rack", [](const sim::Blueprint&) { return Picked::of(Picked::Kind::Rack, 1); },
       [](const sim::Blueprint& d) { return fmt::format("Rack '{}' deleted", d.racks[1].name); }},
      {"a fuel tank", [](const sim::Blueprint&) { return Picked::of(Picked::Kind::Tank, 0); },
       [](const sim::Blueprint& d) { return fmt::format("Fuel tank '{}' deleted", d.tanks[0].name); }},
      {"the commander's station",
       [](const sim::Blueprint& d) { return Picked::of(Picked::Kind::Station, station_of_role(d, 3)); },
       [](const sim::Blueprint& d) { return fmt::format("Crew station {} (commander) deleted", station_of_role(d, 3) + 1); }},
      {"the driver's station",
       [](const sim::Blueprint& d) { return Picked::of(Picked::Kind::Station, station_of_role(d, 0)); },
       [](const sim::Blueprint& d) {
         return fmt::format("Crew station {} (driver) deleted: a spare drives from the front of the hull",
                            station_of_role(d, 0) + 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app_test::AppFrames f;
    f.frame();
    const sim::Blueprint before = f.app->editor.design;
    ASSERT_EQ(before.crew, before.stations.size()) << "the casemate seats every hand";
    const Picked picked = c.pick(before);
    ASSERT_TRUE(f.app->editor.select_picked(picked));
    f.frame();
    f.tap(Key::Delete);
    EXPECT_EQ(f.app->status, c.said(before));
    EXPECT_EQ(f.app->editor.undo_stack.size(), 2u);
  }
}

// The driver's station taken out of a crew with no hand beyond the stations
// left says who leaves his post for it; by the Crew window's button and by
// the Erase tool as by the key.
TEST(DeleteWords, EveryWayOfTakingOutTheDriversStationSaysWhoDrives) {
  for (const bool spare : {true, false}) {
    app_test::AppFrames f;
    f.frame();
    sim::Blueprint d = f.app->editor.design;
    if (!spare) {
      d.crew = static_cast<std::uint32_t>(d.stations.size() - 1);
      ASSERT_TRUE(f.app->editor.commit(d));
    }
    const std::size_t driver = station_of_role(d, 0);
    ASSERT_LT(driver, d.stations.size());
    const std::string said = fmt::format(
        "Crew station {} (driver) {}: {}", driver + 1, "{}",
        spare ? "a spare drives from the front of the hull"
              : "with no spare aboard, one of the crew leaves his post to drive from the front");
    // The Erase tool, as the canvas calls it.
    {
      client::EditorState e = f.app->editor;
      std::string status;
      ASSERT_TRUE(client::windows::crew::erase_station_at(e, status, d.stations[driver].pos, 0.3));
      EXPECT_EQ(status, fmt::format(fmt::runtime(said), "erased"));
    }
    // The Delete key.
    ASSERT_TRUE(f.app->editor.select_picked(Picked::of(Picked::Kind::Station, driver)));
    f.frame();
    f.tap(Key::Delete);
    EXPECT_EQ(f.app->status, fmt::format(fmt::runtime(said), "deleted"));
    // The Crew window's Delete, with the station selected again.
    f.app->undo();
    ASSERT_EQ(f.app->editor.design.stations.size(), d.stations.size());
    f.app->designer.windows.layout.windows["crew"].rect = {{1000, 40, 360, 770}};
    f.app->designer.windows.show("crew");
    ASSERT_TRUE(f.app->editor.select_picked(Picked::of(Picked::Kind::Station, driver)));
    for (int i = 0; i < 3; ++i) f.frame();
    ASSERT_TRUE(click_item(f, "crew", "Delete##station"));
    EXPECT_EQ(f.app->editor.design.stations.size(), d.stations.size() - 1);
    EXPECT_EQ(f.app->status, fmt::format(fmt::runtime(said), "deleted"));
  }
}

}  // namespace delete_words_app_test
