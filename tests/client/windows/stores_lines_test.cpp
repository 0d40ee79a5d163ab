// The Fuel and ammunition window as a player reads it: while a store's size
// handle is dragged on the canvas, the window shows the drag's size lines
// once, whatever kind of store it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <regex>
#include <string>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/editor/costing.hpp"
#include "client/editor/resize.hpp"
#include "sim/vehicle/price.hpp"
#include "client/workplace/overlays.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"

using namespace client;

namespace stores_lines_test {

TEST(StoresWindow, TheSizeLinesOfAStoreBeingSizedShowOnce) {
  struct Case {
    Sample sample;
    Picked::Kind kind;
  };
  for (const Case c : {Case{Sample::CasemateTank, Picked::Kind::ScrapBin},
                       Case{Sample::CasemateTank, Picked::Kind::Tank},
                       Case{Sample::CasemateWithMedBay, Picked::Kind::MedBay}}) {
    app_test::AppFrames f;
    app::TavroselApp& a = *f.app;
    a.load_sample(c.sample);
    const ui::Rect canvas = a.designer.windows.canvas;
    a.designer.windows.layout.windows["stores"].rect = {{1000, canvas.y0, 360, canvas.y1 - canvas.y0}};
    a.designer.windows.show("stores");
    ASSERT_TRUE(a.editor.select_picked(Picked::of(c.kind, 0)));
    f.frame();
    // The press on the handle at the end of the store's length, held while
    // the window is read.
    const auto handles = a.editor.size_handles(a.view.ppm);
    ASSERT_TRUE(handles);
    const auto handle = std::ranges::find_if(handles->handles, [](const auto& h) {
      return h.first.kind == SizeHandle::Kind::Box && h.first.sx == 1 && h.first.sy == 0;
    });
    ASSERT_NE(handle, handles->handles.end());
    const sim::Vec2 end = handle->second;
    f.run(fmt::format("0 at {} {}\n1 press\n2 at {} {}\n", end.x, end.y, end.x + 0.03, end.y + 0.03));
    const auto view = a.editor.resize_view();
    ASSERT_TRUE(view) << static_cast<int>(c.kind) << ": no size drag";
    const std::string note = workplace::note_text(*view);
    const std::string first = note.substr(0, note.find('\n'));
    ASSERT_FALSE(first.empty());
    std::size_t shown = 0;
    for (float scroll = 0.0f; scroll < 2000.0f && shown == 0; scroll += 200.0f) {
      a.designer.windows.scroll = windows::DesignerWindows::Scroll{"stores", scroll, 2};
      for (int i = 0; i < 3; ++i) f.frame();
      // In the window alone: the canvas writes the lines beside the handle too.
      for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::string_view(w->Name).find("designer_window_stores_") != std::string_view::npos && w->WasActive)
          for (const drawn_text::Run& r : drawn_text::runs(*w->DrawList))
            if (r.text == first) ++shown;
    }
    EXPECT_EQ(shown, 1u) << static_cast<int>(c.kind) << ": \"" << first << "\"";
    f.run("0 release\n1 mods\n");
  }
}

// A rack's credits add up as they are shown: its rows to its rounds, its
// shelving and rounds to the rack, and the rack to what the Cost window
// and the canvas give for it; each figure within a credit of its own.
TEST(StoresWindow, ARacksCreditsAddUpToTheRackAsTheCostWindowPricesIt) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  const ui::Rect canvas = a.designer.windows.canvas;
  a.designer.windows.layout.windows["stores"].rect = {{1000, canvas.y0, 360, canvas.y1 - canvas.y0}};
  a.designer.windows.show("stores");
  ASSERT_TRUE(a.editor.select_picked(Picked::of(Picked::Kind::Rack, 0)));
  std::vector<std::string> texts;
  for (float scroll = 0.0f; scroll < 2000.0f; scroll += 150.0f) {
    a.designer.windows.scroll = windows::DesignerWindows::Scroll{"stores", scroll, 2};
    for (int i = 0; i < 3; ++i) f.frame();
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (std::string_view(w->Name).find("designer_window_stores_") != std::string_view::npos && w->WasActive)
        for (const drawn_text::Run& r : drawn_text::runs(*w->DrawList))
          if (std::ranges::find(texts, r.text) == texts.end()) texts.push_back(r.text);
  }
  const auto credits = [](std::string text) {
    std::erase(text, ',');
    return std::stoll(text);
  };
  std::int64_t rows = 0;
  std::size_t row_count = 0;
  std::optional<std::array<std::int64_t, 3>> rack;
  const std::regex row(R"(a round, ([\d,]+) cr for \d+)"), line(R"(This rack: ([\d,]+) cr \(shelving ([\d,]+) cr, rounds ([\d,]+) cr\))");
  for (const std::string& t : texts) {
    std::smatch m;
    if (std::regex_search(t, m, row)) {
      rows += credits(m[1].str());
      ++row_count;
    }
    if (std::regex_search(t, m, line)) rack = {credits(m[1].str()), credits(m[2].str()), credits(m[3].str())};
  }
  ASSERT_TRUE(rack) << "no rack line";
  ASSERT_EQ(row_count, a.editor.design.racks[0].load.size());
  EXPECT_EQ((*rack)[1] + (*rack)[2], (*rack)[0]);
  EXPECT_EQ(rows, (*rack)[2]);
  const auto priced = costing::part_price(a.editor, a.price.breakdown->items, Picked::of(Picked::Kind::Rack, 0));
  ASSERT_TRUE(priced);
  EXPECT_EQ(static_cast<double>((*rack)[0]), priced->second);
  // Within a credit of the rack's true price.
  double own = 0.0;
  for (const sim::cost::PriceItem& item : a.price.breakdown->items)
    if (item.part && item.part == sim::Part{sim::Part::Rack{0}}) own += item.price;
  EXPECT_LT(std::fabs(static_cast<double>((*rack)[0]) - own), 1.0 + static_cast<double>(row_count));
}

}  // namespace stores_lines_test
