// The fonts hold the signs the game's texts use.
#include "client/platform/fonts.hpp"

#include <gtest/gtest.h>

#include "client/platform/shell.hpp"

TEST(Fonts, FacesHoldTheGameSigns) {
  client::HeadlessShell shell(200, 100);
  const auto& faces = shell.faces();
  ASSERT_TRUE(faces.body && faces.strong && faces.heading && faces.monospace);
  EXPECT_EQ(ImGui::GetIO().Fonts->Fonts[0], faces.body);  // the default face
  EXPECT_EQ(faces.heading->FontSize, client::fonts::heading_size);
  // degree, en dash, ellipsis, minus, diameter, arrows, triangles, check marks, circle arrows
  for (ImWchar c : {0x00B0, 0x00D7, 0x00B1, 0x2013, 0x2026, 0x2212, 0x2248, 0x2300, 0x2192, 0x2190, 0x25B2,
                    0x25BC, 0x25C0, 0x25B6, 0x25BE, 0x25CF, 0x2713, 0x2714, 0x27F3, 0x27F2, 0x00DF, 0x00B4}) {
    EXPECT_NE(faces.body->FindGlyphNoFallback(c), nullptr) << std::hex << c;
  }
  EXPECT_NE(faces.monospace->FindGlyphNoFallback(0x2212), nullptr);
}
