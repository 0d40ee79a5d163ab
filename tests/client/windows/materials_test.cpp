// The materials window's rows and figures, and picking a material to paint.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/windows/materials.hpp"
#include "sim/armour/material.hpp"
#include "tests/client/app/app_fixtures.hpp"

using namespace client;
namespace materials = client::windows::materials;

namespace materials_window_test {

TEST(MaterialsWindow, SteelReadsAsTheReferenceItIs) {
  const sim::MaterialTable table = sim::MaterialTable::standard();
  ASSERT_EQ(table.materials[1].name, "steel");
  const auto d = materials::details(table, 1);
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->open_space);
  EXPECT_EQ(d->name, "steel");
  const std::vector<std::pair<std::string, std::string>> rows{
      {"Density", "7850 kg/m³"},
      {"Resistance", "4.50 GJ/m³"},
      {"Worth", "100 mm of steel per 100 mm"},
      {"Per tonne", "1.00 x steel"},
      {"Glancing", "AP shell glances beyond 68°"},
      {"Spall", "35% thrown inside"},
      {"Plate weight", "78.5 kg/m² per 10 mm"},
      {"Price", "1.0 cr/kg, 7.85 cr/litre"},
  };
  EXPECT_EQ(d->rows, rows);
  const auto compare = materials::compare_rows(table);
  ASSERT_EQ(compare.size(), table.materials.size() - 1);  // not the empty one
  EXPECT_EQ(compare[0].second.back(), "1.00 x");
  EXPECT_EQ(compare[0].second[0], "steel");
}

TEST(MaterialsWindow, FiguresHoldTheirEdges) {
  sim::Material m{"unobtainium", 0.0, 9e9, -1.0, 0.0, {1, 2, 3}};
  materials::Figures f = materials::figures(m);
  EXPECT_EQ(f.glance, 89.0);    // 90 held at 89
  EXPECT_EQ(f.per_tonne, 0.0);  // no density: no division
  EXPECT_EQ(f.per_credit, 0.0);
  EXPECT_EQ(f.price_kg, 5.0);   // not on the price list
  m.ricochet_factor = 5.0;
  EXPECT_EQ(materials::figures(m).glance, 0.0);
  // Open space reads one sentence; an index past the table shows the first row's.
  const sim::MaterialTable table = sim::MaterialTable::standard();
  EXPECT_EQ(materials::details(table, 0)->open_space, "Open space: clears a region.");
  const auto past = materials::details(table, 99);
  EXPECT_EQ(past->name, table.materials[0].name);
  EXPECT_FALSE(past->open_space);
  EXPECT_FALSE(materials::details(sim::MaterialTable{}, 1));
  const auto rows = materials::list_rows(table, 2, true);
  ASSERT_EQ(rows.size(), table.materials.size());
  EXPECT_EQ(rows[0].hover, "Clears a region");
  EXPECT_EQ(rows[1].hover, "7850 kg/m³   4.50 GJ/m³   1.0 cr/kg, 7.85 cr/litre");
  EXPECT_TRUE(rows[2].selected);
  EXPECT_FALSE(materials::list_rows(table, 2, false)[2].selected);
}

TEST(MaterialsWindow, PickingAMaterialTakesThePaintTool) {
  app_test::AppFrames f;
  f.app->pick_tool(Tool::Select);
  f.app->tools.placing_engine = true;
  client::windows::Asked asked;
  client::windows::Context c = f.app->designer_context(asked);
  materials::pick(c, 3);
  EXPECT_EQ(f.app->tool, Tool::Paint);
  EXPECT_EQ(f.app->tools.paint_material.value, 3);
  EXPECT_FALSE(f.app->tools.placing_engine);
}

// "Armour materials" is hosted by the designer's frame: shown while its
// flag is set, only in the Design workplace, and its close button clears
// the flag.
TEST(MaterialsWindow, TheComparisonWindowIsHostedInTheDesigner) {
  app_test::AppFrames f;
  const auto shown = [] {
    const ImGuiWindow* w = ImGui::FindWindowByName("Armour materials");
    return w && w->Active;
  };
  f.frame();
  EXPECT_FALSE(shown());
  f.app->designer.materials_compare = true;
  f.frame();
  ASSERT_TRUE(shown());

  f.app->mode = client::app::Mode::Range;
  f.frame();
  EXPECT_FALSE(shown());
  EXPECT_TRUE(f.app->designer.materials_compare);  // waits for the designer
  f.app->mode = client::app::Mode::Design;
  f.frame();
  ASSERT_TRUE(shown());

  // The pointer along the title bar until it is over the close button, then a click.
  ImGuiWindow* w = ImGui::FindWindowByName("Armour materials");
  const ImGuiID close = w->GetID("#CLOSE");
  bool over = false;
  for (float x = w->Pos.x + w->Size.x - 2.0f; x > w->Pos.x + w->Size.x - 40.0f && !over; x -= 2.0f) {
    f.frame({client::PointerMove{x, w->Pos.y + 0.5f * w->TitleBarHeight()}});
    over = ImGui::GetCurrentContext()->HoveredId == close;
  }
  ASSERT_TRUE(over);
  f.frame({client::ButtonEvent{client::Button::Primary, true, {}}});
  f.frame({client::ButtonEvent{client::Button::Primary, false, {}}});
  f.frame();
  EXPECT_FALSE(f.app->designer.materials_compare);
  EXPECT_FALSE(shown());
}

}  // namespace materials_window_test
