// Keys typed into a designer window's field belong to the field. Every
// field of every designer window is found on the screen as a player finds
// it, clicked once, and typed into with the keys the canvas also answers
// (Backspace and Delete delete, the arrows nudge, Ctrl+A selects all, Ctrl+Z
// undoes, letters pick tools and constraints): the field's text takes them
// and the design, what is picked, the tool and the view stay as they were.
#include "tests/client/app/app_fixtures.hpp"

#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/selection/picked.hpp"
#include "client/windows/table.hpp"

namespace client::app {
namespace field_keys_app_test {

constexpr Modifiers ctrl{false, true, false, false};

// Everything a key that reached the canvas's shortcuts would change.
struct Desk {
  sim::Blueprint design;
  std::optional<Picked> picked;
  bool selection = false;
  Tool tool{};
  bool symmetry = false;
  workplace::View view;
  bool operator==(const Desk&) const = default;
};

Desk desk_of(const TavroselApp& a) {
  return {a.editor.design, a.editor.picked(), a.editor.selection_live(), a.tool, a.editor.symmetry, a.view};
}

std::string said(const Desk& d) {
  return fmt::format("{} lines, {} wheels, {} engines, {} mounts; picked {}; selection {}; tool {}; symmetry {}",
                     d.design.lines.size(), d.design.wheels.size(), d.design.engines.size(), d.design.mounts.size(),
                     d.picked ? static_cast<int>(d.picked->kind) : -1, d.selection, static_cast<int>(d.tool),
                     d.symmetry);
}

// The frame backgrounds the window drew in the last frame: where its
// fields, check boxes and lists stand (a field is one rectangle of the
// frame colour).
std::vector<ImRect> frames_of(std::string_view id) {
  const std::string name = fmt::format("designer_window_{}_", id);
  const ImU32 frame = ImGui::GetColorU32(ImGuiCol_FrameBg);
  std::vector<ImRect> out;
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return out;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    if (!list->_OwnerName || std::string_view(list->_OwnerName).find(name) == std::string_view::npos) continue;
    const ImVector<ImDrawVert>& v = list->VtxBuffer;
    for (int i = 0; i + 3 < v.Size; ++i) {
      const ImDrawVert &a = v[i], &b = v[i + 1], &c = v[i + 2], &d = v[i + 3];
      if (a.col != frame || b.col != frame || c.col != frame || d.col != frame) continue;
      if (a.pos.y != b.pos.y || b.pos.x != c.pos.x || c.pos.y != d.pos.y || d.pos.x != a.pos.x) continue;
      if (b.pos.x - a.pos.x < 8.0f || c.pos.y - a.pos.y < 8.0f) continue;
      out.emplace_back(a.pos, c.pos);
      i += 3;
    }
  }
  return out;
}

ImGuiWindow* body_of(std::string_view id) {
  const std::string name = fmt::format("designer_window_{}_", id);
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (std::string_view(w->Name).find(name) != std::string_view::npos &&
        std::string_view(w->Name).find("/##body") != std::string_view::npos)
      return w;
  return nullptr;
}

// The text of the field that holds the keyboard, or none.
std::optional<std::string> typed_text() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.ActiveId == 0 || g.InputTextState.ID != g.ActiveId) return std::nullopt;
  return std::string(g.InputTextState.TextA.Data ? g.InputTextState.TextA.Data : "");
}

struct Frames : app_test::AppFrames {
  // The letters' keys pressed and let go, with the text they type, in one
  // frame, as a fast typist's keyboard sends them.
  void type(std::string_view letters) {
    std::vector<InputEvent> events;
    for (const char c : letters) {
      const Key key = static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
      events.push_back(app_test::press(key));
      events.push_back(TextEvent{std::string(1, c)});
      events.push_back(app_test::release(key));
    }
    frame(events);
    frame();
  }
  void move(ImVec2 p) { frame({PointerMove{p.x, p.y}}); }
  void button(bool down) { frame({ButtonEvent{Button::Primary, down, {}}}); }
};

// What one window showed: the fields typed into.
struct Probed {
  int fields = 0;
};

// Clicks each field of the window once, types the canvas's keys into it,
// and lets Escape put the field back.
Probed probe_window(Frames& f, std::string_view id) {
  TavroselApp& a = *f.app;
  Probed out;
  std::set<ImGuiID> seen;
  const std::string letters = "vdcbrmfgwnhk";
  float scrolled = 0.0f;
  for (int page = 0; page < 12; ++page) {
    f.frame();
    f.frame();
    for (const ImRect& r : frames_of(id)) {
      const ImVec2 at = r.GetCenter();
      f.move(at);
      const ImGuiID hovered = ImGui::GetCurrentContext()->HoveredId;
      if (hovered == 0 || !seen.insert(hovered).second) continue;
      const Desk before = desk_of(a);
      f.button(true);
      const ImGuiContext& g = *ImGui::GetCurrentContext();
      const bool field = g.ActiveId == hovered &&
                         (g.ActiveIdUsingNavDirMask & ((1u << ImGuiDir_Left) | (1u << ImGuiDir_Right))) != 0;
      if (!field) {
        // A check box or a list: let go away from it, which clicks nothing.
        f.move(ImVec2(2.0f, 2.0f));
        f.button(false);
        f.frame();
        continue;
      }
      f.button(false);
      f.frame();
      f.frame();
      SCOPED_TRACE(fmt::format("{}: the field at {:.0f}, {:.0f}", id, at.x, at.y));
      ++out.fields;
      EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "one click opens the field for typing";
      if (!typed_text()) {
        ADD_FAILURE() << "one click opens the field for typing";
        f.tap(Key::Escape);
        continue;
      }
      // Ctrl+A selects the field's text and Delete takes it; a name takes
      // the letters, a number field has no use for them; Backspace takes
      // the last; the arrows move the field's cursor.
      f.tap(Key::A, ctrl);
      f.tap(Key::Delete);
      EXPECT_EQ(typed_text().value_or("(no field)"), "");
      f.type(letters);
      f.tap(Key::Backspace);
      for (const Key k : {Key::ArrowLeft, Key::ArrowRight, Key::ArrowUp, Key::ArrowDown}) f.tap(k);
      const std::string text = typed_text().value_or("(no field)");
      EXPECT_TRUE(text.empty() || text == letters.substr(0, letters.size() - 1)) << text;
      f.tap(Key::Z, ctrl);
      const Desk during = desk_of(a);
      // A number field left empty keeps its value; a name field renames its
      // part as it is typed; nothing else moves.
      if (text.empty()) {
        EXPECT_TRUE(during.design == before.design) << "a number field's keys changed the design";
      }
      EXPECT_EQ(during.picked, before.picked);
      EXPECT_EQ(during.selection, before.selection);
      EXPECT_EQ(during.tool, before.tool);
      EXPECT_EQ(during.symmetry, before.symmetry);
      EXPECT_EQ(during.view, before.view);
      EXPECT_EQ(during.design.lines.size(), before.design.lines.size());
      f.tap(Key::Escape);
      f.frame();
      EXPECT_FALSE(typed_text()) << "Escape gave the keyboard back";
      const Desk after = desk_of(a);
      EXPECT_TRUE(after == before) << "before: " << said(before) << "\nafter: " << said(after);
      // Fast hands: Ctrl+A, three digits and two Backspaces, all typed
      // between two frames, land whole and in order.
      f.move(at);
      f.button(true);
      f.button(false);
      f.frame();
      if (typed_text()) {
        std::vector<InputEvent> fast{ModifiersEvent{ctrl}, app_test::press(Key::A, ctrl),
                                     app_test::release(Key::A, ctrl), ModifiersEvent{}};
        for (const Key k : {Key::Num1, Key::Num2, Key::Num3}) {
          fast.push_back(app_test::press(k));
          fast.push_back(TextEvent{std::string(1, static_cast<char>('1' + (static_cast<int>(k) - static_cast<int>(Key::Num1))))});
          fast.push_back(app_test::release(k));
        }
        for (int i = 0; i < 2; ++i) {
          fast.push_back(app_test::press(Key::Backspace));
          fast.push_back(app_test::release(Key::Backspace));
        }
        f.frame(fast);
        for (std::size_t i = 1; i < fast.size() && f.shell.input().backlog(); ++i) f.frame();
        EXPECT_FALSE(f.shell.input().backlog());
        f.frame();
        EXPECT_EQ(typed_text().value_or("(no field)"), "1") << "typed fast";
        f.tap(Key::Escape);
        f.frame();
      }
    }
    ImGuiWindow* body = body_of(id);
    if (!body || body->ScrollMax.y <= scrolled) break;
    scrolled = std::min(body->ScrollMax.y, scrolled + body->Size.y * 0.6f);
    a.designer.windows.scroll = windows::DesignerWindows::Scroll{std::string(id), scrolled};
    for (int i = 0; i < 10; ++i) f.frame();
  }
  return out;
}

struct Case {
  const char* window;
  std::optional<Picked> picked;  // in the first plain sample that has it
  bool select_all = false;       // the hull's lines selected, for the Inspector's and the Sketch's fields
  bool own_budget = false;       // a budget of the player's own, typed in the Cost window
};

TEST(FieldKeysApp, EveryDesignerFieldKeepsItsKeys) {
  using K = Picked::Kind;
  const Case cases[] = {
      {"engines", Picked::of(K::Wheel, 0)},
      {"engines", Picked::of(K::Engine, 0)},
      {"engines", Picked::of(K::Track, 0)},
      {"mounts", Picked::of(K::Mount, 0)},
      {"mounts", Picked::gun(0, 0)},
      {"stores", Picked::of(K::Tank, 0)},
      {"stores", Picked::of(K::Rack, 0)},
      {"stores", Picked::of(K::MedBay, 0)},
      {"crew", Picked::of(K::Station, 0)},
      {"doors", Picked::of(K::Door, 0)},
      {"automation", Picked::of(K::Arm, 0)},
      {"automation", Picked::of(K::Rail, 0)},
      {"inspector", std::nullopt, true},
      {"summary", std::nullopt},
      {"sketch", std::nullopt, true},
      {"cost", std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}, picked kind {}", c.window, c.picked ? static_cast<int>(c.picked->kind) : -1));
    Frames f;
    TavroselApp& a = *f.app;
    bool found = false;
    for (const Sample s : plain_samples) {
      a.load_sample(s);
      found = !c.picked || a.editor.select_picked(*c.picked);
      if (found) break;
    }
    ASSERT_TRUE(found) << "no sample has it";
    f.frame();
    const ui::Rect canvas = a.designer.windows.canvas;
    for (const windows::Row& row : windows::table()) a.designer.windows.layout.set_open(row.id, false);
    a.designer.windows.layout.windows[c.window].rect = {{1000, canvas.y0, 360, canvas.y1 - canvas.y0}};
    a.designer.windows.show(c.window);
    if (c.select_all) {
      ASSERT_GT(a.editor.select_all(), 0u);
    }
    if (c.own_budget) a.mp.remembered.design_budget = 12345;
    f.frame();
    const Probed p = probe_window(f, c.window);
    EXPECT_GT(p.fields, 0) << "the window showed no field to type into";
  }
}

// A window in front of the design keeps the keys that take its parts away
// from the canvas, with no field of it typed into: the Options window
// clicked beside its fields, then Ctrl+A, Backspace and Delete leave the
// design whole. A click back on the canvas gives the canvas its keys.
TEST(FieldKeysApp, AWindowInFrontKeepsTheCanvasDeleteKeys) {
  Frames f;
  TavroselApp& a = *f.app;
  a.load_sample(plain_samples[0]);
  for (int i = 0; i < 3; ++i) f.frame();
  ASSERT_FALSE(a.editor.design.lines.empty());
  a.mp.options_open = true;
  for (int i = 0; i < 3; ++i) f.frame();
  const ImGuiWindow* options = ImGui::FindWindowByName("Options");
  ASSERT_NE(options, nullptr);
  const Desk before = desk_of(a);
  // Beside the fields: on the window's title, away from its close button.
  f.move({options->Pos.x + options->Size.x * 0.6f, options->Pos.y + options->TitleBarHeight() * 0.5f});
  f.button(true);
  f.button(false);
  f.frame();
  ASSERT_EQ(a.keyboard_window, options->ID);
  for (const Key k : {Key::Backspace, Key::Delete}) {
    f.tap(Key::A, ctrl);
    f.tap(k);
    EXPECT_FALSE(ImGui::GetIO().WantTextInput);
    const Desk after = desk_of(a);
    EXPECT_TRUE(after == before) << "before: " << said(before) << "\nafter: " << said(after);
    EXPECT_EQ(a.editor.design.lines.size(), before.design.lines.size());
  }
  a.mp.options_open = false;
  for (int i = 0; i < 3; ++i) f.frame();
  const ui::Rect canvas = a.designer.windows.canvas;
  f.move({canvas.x0 + 30, canvas.y1 - 30});
  f.button(true);
  f.button(false);
  f.frame();
  f.tap(Key::A, ctrl);
  f.tap(Key::Delete);
  EXPECT_LT(a.editor.design.lines.size(), before.design.lines.size()) << "the canvas took its keys back";
}

}  // namespace field_keys_app_test
}  // namespace client::app
