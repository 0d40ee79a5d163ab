#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>

#include "client/platform/spots.hpp"
#include "client/drive/drive_state.hpp"
#include "client/windows/context.hpp"
#include "client/windows/problems_window.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"

using namespace client;
using namespace client::app;

namespace {

struct Tour : app_test::AppFrames {
  Tour() : AppFrames({}, true) { spots::record(true); }
  ~Tour() { spots::record(false); }
};

// Where a label stands on the screen as drawn in the last frame: a run of
// glyphs that spells it on one line, set apart from the glyphs beside it
// (a button's neighbour on the same row stands a padding away); the one
// drawn last, as the window in front is drawn last.
std::optional<drawn_text::Run> find_text(std::string_view text) {
  const ImDrawData* data = ImGui::GetDrawData();
  std::optional<drawn_text::Run> found;
  if (!data) return found;
  const std::u32string want = drawn_text::letters(text);
  const auto apart = [](const drawn_text::Glyph& a, const drawn_text::Glyph& b) {
    const bool same_line = a.y0 < b.y1 && b.y0 < a.y1;
    return !same_line || b.x0 - a.x1 > 7.0f || b.x0 < a.x0;
  };
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const std::vector<drawn_text::Glyph> g = drawn_text::glyphs(*data->CmdLists[l]);
    for (std::size_t i = 0; i + want.size() <= g.size(); ++i) {
      bool match = true;
      for (std::size_t k = 0; k < want.size() && match; ++k)
        match = g[i + k].c == want[k] && (k == 0 || !apart(g[i + k - 1], g[i + k]));
      if (!match) continue;
      if (i > 0 && !apart(g[i - 1], g[i])) continue;
      if (i + want.size() < g.size() && !apart(g[i + want.size() - 1], g[i + want.size()])) continue;
      drawn_text::Run r{std::string(text), g[i].x0, g[i].y0, g[i].x1, g[i].y1};
      for (std::size_t k = 0; k < want.size(); ++k) {
        r.x0 = std::min(r.x0, g[i + k].x0), r.y0 = std::min(r.y0, g[i + k].y0);
        r.x1 = std::max(r.x1, g[i + k].x1), r.y1 = std::max(r.y1, g[i + k].y1);
      }
      found = r;
    }
  }
  return found;
}

void dump_texts() {
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; i < data->CmdListsCount; ++i)
    for (const drawn_text::Run& run : drawn_text::runs(*data->CmdLists[i]))
      fmt::print("  [{}] '{}' at {:.0f},{:.0f}\n", i, run.text, run.x0, run.y0);
}

// Scrolls the designer window's body until the text shows inside it, then clicks it.
void click_in(Tour& f, std::string_view id, std::string_view text) {
  for (int i = 0; i < 10; ++i) {
    f.frame();
    ImGuiWindow* body = app_test::designer_body(id);
    ASSERT_TRUE(body) << id;
    f.run(fmt::format("0 move {} {}\n1 wheel 5\n2 mods\n", body->Pos.x + 20, body->Pos.y + body->Size.y / 2));
  }
  for (int i = 0; i < 40; ++i) {
    f.frame();
    ImGuiWindow* body = app_test::designer_body(id);
    ASSERT_TRUE(body) << id;
    const auto run = find_text(text);
    const float top = body->InnerRect.Min.y, foot = body->InnerRect.Max.y;
    if (run && run->y0 >= top && run->y1 <= foot && run->x0 >= body->Pos.x && run->x1 <= body->Pos.x + body->Size.x) {
      fmt::print("click_in {} at {} {} body {} {} {} {}\n", text, run->centre_x(), (run->y0 + run->y1) / 2, body->Pos.x, body->Pos.y, body->Size.x, body->Size.y);
      f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", run->centre_x(), (run->y0 + run->y1) / 2));
      return;
    }
    const float down = run && run->y1 < top ? 1.0f : -1.0f;
    f.run(fmt::format("0 move {} {}\n1 wheel {}\n2 mods\n", body->Pos.x + 20, (top + foot) / 2, down));
  }
  FAIL() << "no " << text << " in " << id;
}

[[maybe_unused]] void click_text(Tour& f, std::string_view text) {
  f.frame();
  const auto run = find_text(text);
  ASSERT_TRUE(run) << "no text " << text;
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", run->centre_x(), (run->y0 + run->y1) / 2));
}

void report(Tour& f, std::string_view what) {
  TavroselApp& a = *f.app;
  f.frame();
  fmt::print("== {}: status '{}' summary '{}' lines {} faces {} painted {} mass {:.0f}\n", what, a.status,
             a.problems_summary().text, a.editor.design.lines.size(), a.editor.compiled.face_count,
             a.editor.compiled.painted_faces, a.editor.compiled.vehicle.full_mass.mass);
  for (const sim::Issue& i : a.editor.compiled.vehicle.issues) fmt::print("   problem {}: {}\n", i.kind, i.text);
  {
    windows::Asked asked;
    const windows::Context c = a.designer_context(asked);
    if (const auto r = windows::server_refusal(c)) fmt::print("   server: {}\n", *r);
    if (const auto r = windows::size_problem(c)) fmt::print("   size: {}\n", *r);
  }
  for (const sim::Issue& i : a.editor.compiled.vehicle.warnings) fmt::print("   note {}: {}\n", i.kind, i.text);
}

}  // namespace

TEST(TutorialTank, Explore) {
  Tour f;
  TavroselApp& a = *f.app;
  a.tutorial.stage("to_design", tutorial::Page::Tutorial);
  for (int i = 0; i < 3; ++i) f.frame();
  f.click("New");
  for (int i = 0; i < 3; ++i) f.frame();
  report(f, "new");
  f.tap(Key::B);
  const auto screen = [&](sim::Vec2 w) { return workplace::to_screen(a.view, w); };
  const sim::Vec2 first = screen({-3.0, 1.5}), toward = screen({3.0, -1.5});
  fmt::print("view ppm {} canvas {} {} {} {}\n", a.view.ppm, a.canvas_rect.x0, a.canvas_rect.y0, a.canvas_rect.x1,
             a.canvas_rect.y1);
  f.run(fmt::format("0 move {} {}\n1 press\n1 release\n2 move {} {}\n3 text 6 x 3\n4 key Enter\n", first.x, first.y,
                    toward.x, toward.y));
  report(f, "rectangle");
  fmt::print("selected lines {}\n", a.editor.selection.lines.size());
  f.click("Windows");
  click_text(f, "Sketch");
  f.tap(Key::V);
  f.tap(Key::A, Modifiers{false, true, false, false});
  report(f, "select all");
  fmt::print("selected lines {}\n", a.editor.selection.lines.size());
  f.frame();
  const auto off = find_text("Offset");
  ASSERT_TRUE(off);
  fmt::print("offset at {} {} {} {}\n", off->x0, off->y0, off->x1, off->y1);
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 text 0.05\n", off->x1 + 40, (off->y0 + off->y1) / 2));
  click_text(f, "Offset");
  report(f, "offset");
  fmt::print("selected lines {}\n", a.editor.selection.lines.size());
  f.tap(Key::F);
  f.frame();
  fmt::print("view ppm {}\n", a.view.ppm);
  f.run("0 tool Paint\n");
  report(f, "paint tool");
  click_text(f, "steel");
  const auto click_at = [&](sim::Vec2 w) {
    const sim::Vec2 p = screen(w);
    f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", p.x, p.y));
  };
  {
    const sim::Vec2 p = screen({-2.975, 0.0});
    for (int i = 0; i < 8 && a.view.ppm < 300; ++i) f.run(fmt::format("0 move {} {}\n1 wheel 1\n2 mods\n", p.x, p.y));
    fmt::print("zoomed ppm {}\n", a.view.ppm);
  }
  click_at({-2.975, 0.0});
  report(f, "ring painted");
  f.tap(Key::F);
  a.tutorial.dismiss();
  f.click("Windows");
  report(f, "windows menu");
  click_text(f, "Engines and running gear");
  report(f, "engines window");
  click_in(f, "engines", "Add engine");
  report(f, "add engine");
  fmt::print("placing engine {}\n", a.tools.placing_engine);
  click_at({-2.0, 0.0});
  report(f, "engine");
  f.tap(Key::M);
  f.run("0 tool Track\n");
  {
    const sim::Vec2 p = screen({-2.9, 1.75}), q = screen({2.9, 1.75});
    f.run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 move {} {}\n4 release\n5 mods\n", p.x, p.y,
                      (p.x + q.x) / 2, p.y, q.x, q.y));
  }
  report(f, "tracks");
  for (const auto& t : a.editor.design.tracks) fmt::print("track {} {} - {} {} w {}\n", t.a.x, t.a.y, t.b.x, t.b.y, t.width);
  f.tap(Key::M);
  f.click("Windows");
  click_text(f, "Mounts and guns");
  click_in(f, "mounts", "Add mount");
  click_at({4.0, 0.0});
  report(f, "mount");
  click_in(f, "mounts", "Add gun");
  report(f, "gun");
  dump_texts();
  for (const auto& m : a.editor.compiled.vehicle.mounts)
    fmt::print("mount traverse full {} neg {} pos {} blocked {}\n", m.traverse.full_circle, m.traverse.room_neg * 57.3,
               m.traverse.room_pos * 57.3, m.traverse.blocked);
  for (const auto& e : a.editor.design.engines) fmt::print("engine {} {}\n", e.pos.x, e.pos.y);
  f.run("0 tool Traverse\n");
  for (double ang : {0.0, 1.0, 1.5, 2.0, -1.0, -1.5, -2.0}) {
    const sim::Vec2 p = screen(sim::Vec2{4.0, 0.0} + sim::Vec2{std::cos(ang), std::sin(ang)} * 3.0);
    f.run(fmt::format("0 move {} {}\n1 mods\n", p.x, p.y));
    for (int i = 0; i < 60; ++i) f.frame();
    fmt::print("aim {} turn {}\n", ang, a.tutorial_snapshot().turn);
  }
  report(f, "traverse");
  click_in(f, "mounts", "Hull");
  report(f, "hull scope");
  f.click("Windows");
  click_text(f, "Fuel and ammunition");
  click_in(f, "stores", "Add fuel tank");
  click_at({-1.0, 1.0});
  report(f, "tank");
  click_in(f, "stores", "Add rack");
  click_at({1.5, -1.0});
  report(f, "rack");
  dump_texts();
  // A bulkhead: a line across, offset, painted.
  f.run("0 tool Line\n");
  {
    const sim::Vec2 p = screen({-1.0, 1.5}), q = screen({-1.0, -1.5});
    f.run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 move {} {}\n4 release\n5 mods\n", p.x, p.y, p.x, (p.y + q.y) / 2, q.x, q.y));
  }
  report(f, "line");
  for (const auto& m : a.editor.design.paints) fmt::print("  paint at {} {} mat {}\n", m.at.x, m.at.y, m.material.value);
  for (const auto& l : a.editor.design.lines) fmt::print("  line {} {} - {} {}\n", l.a.x, l.a.y, l.b.x, l.b.y);
  f.tap(Key::V);
  click_at({-1.0, 0.3});
  report(f, "line selected");
  fmt::print("selected lines {}\n", a.editor.selection.lines.size());
  {
    f.frame();
    const auto off = find_text("Offset");
    ASSERT_TRUE(off);
    f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 key End\n", off->x1 + 40, (off->y0 + off->y1) / 2));
    f.run("0 key Backspace\n1 key Backspace\n2 key Backspace\n3 key Backspace\n4 key Backspace\n5 text 0.05\n");
  }
  click_text(f, "Offset");
  report(f, "bulkhead offset");
  for (const auto& m : a.editor.design.paints) fmt::print("  paint at {} {} mat {}\n", m.at.x, m.at.y, m.material.value);
  for (const auto& l : a.editor.design.lines) fmt::print("  line {} {} - {} {}\n", l.a.x, l.a.y, l.b.x, l.b.y);
  f.run("0 tool Paint\n");
  click_text(f, "steel");
  {
    const sim::Vec2 p = screen({-0.975, 0.0});
    for (int i = 0; i < 10 && a.view.ppm < 400; ++i) f.run(fmt::format("0 move {} {}\n1 wheel 1\n2 mods\n", p.x, p.y));
  }
  click_at({-0.975, 0.0});
  report(f, "bulkhead painted");
  f.tap(Key::F);
  f.run("0 tool Door\n");
  click_at({-0.975, 0.0});
  report(f, "door");
  f.click("Windows");
  click_text(f, "Automation");
  click_in(f, "automation", "Add loader arm");
  click_at({2.5, -0.6});
  report(f, "arm");
  f.run("0 tool Wheel\n");
  f.tap(Key::M);
  click_at({0.0, 2.4});
  report(f, "wheels");
  f.tap(Key::Z, Modifiers{false, true, false, false});
  report(f, "wheels undone");
  f.tap(Key::M);
  f.run("0 tool MedBay\n");
  click_at({0.5, 0.6});
  report(f, "med bay");
  f.click("Drive");
  f.frame();
  fmt::print("mode {} drive {} status {}\n", static_cast<int>(a.mode), a.drive != nullptr, a.status);
  if (a.drive) {
    const sim::Vec2 start = a.drive->camera_focus();
    f.frame({app_test::press(client::Key::W)});
    for (int i = 0; i < 240; ++i) f.frame();
    f.frame({app_test::release(client::Key::W)});
    const sim::Vec2 end = a.drive->camera_focus();
    fmt::print("moved {} m\n", std::hypot(end.x - start.x, end.y - start.y));
  }

}
