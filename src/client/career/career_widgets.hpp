#pragma once
// The few drawing helpers the career pages share: a face at a size, texts in
// the pages' colours and styles, hover texts, and buttons of a size that
// note themselves for event scripts. Texts are drawn as they stand, never
// read as format strings.

#include <string_view>

#include <imgui.h>

#include "client/platform/fonts.hpp"
#include "client/platform/painter.hpp"

namespace client::career_ui::widgets {

// A face drawn at a size while the object lives (the atlas holds each face
// at one size; the others are scaled from it).
class FontAt {
 public:
  FontAt(ImFont* font, float size);
  ~FontAt();
  FontAt(const FontAt&) = delete;
  FontAt& operator=(const FontAt&) = delete;

 private:
  ImFont* font_;
  float scale_ = 1.0f;
};

// The face to scale for a size: the heading face above its own size for
// strong text, else the strong or body face; the default font when the
// faces are not installed (a test's bare context).
ImFont* face_for(const fonts::Faces& faces, bool strong, float size);

// Wrapped where the caller pushed a wrap position, at breaks that split no
// figure; else on one line.
void text(std::string_view s);
void coloured(std::string_view s, painter::Rgba colour);
// The toolkit's dimmed text colour.
void weak(std::string_view s);
// Wrapped at the window's edge.
void paragraph(std::string_view s);
void weak_paragraph(std::string_view s);
// Bold, at a size (0: the body's), in a colour when given.
void strong(const fonts::Faces& faces, std::string_view s, float size = 0.0f, const painter::Rgba* colour = nullptr);
// The last item's hover text.
void hover(std::string_view s);
// A button with its text at a size and at least the size given; noted for
// event scripts under `noted`, or else its label (the part before any "##").
bool button(const fonts::Faces& faces, const char* label, float text_size = 0.0f, ImVec2 least = ImVec2(0, 0),
            std::string_view noted = {});
bool small_button(const char* label);
// Notes the last item under the label for event scripts.
void note(std::string_view label);

// The screen's regions: the top bar across the window, and the rest below.
struct Area {
  ImVec2 pos, size;
};
Area top_area();
Area body_area();
// A window without decoration fixed on the area; the caller ends it
// whatever this gives.
bool begin_area(const char* id, const Area& area, ImGuiWindowFlags extra = 0);

}  // namespace client::career_ui::widgets
