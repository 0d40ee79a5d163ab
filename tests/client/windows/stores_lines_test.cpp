// The Fuel and ammunition window as a player reads it: while a store's size
// handle is dragged on the canvas, the window shows the drag's size lines
// once, whatever kind of store it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/editor/resize.hpp"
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

}  // namespace stores_lines_test
