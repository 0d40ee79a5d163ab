// Event scripts, and the Design workplace driven by them without a toolkit.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "client/editor/units.hpp"
#include "client/workplace/headless.hpp"
#include "client/workplace/script.hpp"
#include "sim/design/samples.hpp"
#include "sim/core/angles.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/issue.hpp"
#include "sim/vehicle/vehicle.hpp"

using namespace client;
using namespace client::workplace;
using sim::Vec2;

TEST(Scripts, EveryEventAndItsPass) {
  // The number that opens a line is its pass. Comment lines and blank ones make no event, and pass
  // 1, which no line names, must still be there and be empty.
  const auto s = parse_script(
      "# a comment\n"
      "0 move 10 20\n"
      "0 press\n"
      "2 at -1.5 0.25   # the world point\n"
      "2 release right\n"
      "3 key Z ctrl shift\n"
      "3 text 3 x 1.5 # not a comment\n"
      "3 mods alt\n"
      "4 wheel -2\n"
      "4 tool Rectangle\n"
      "4 place scrapbin\n"
      "4 leave\n"
      "\n");
  ASSERT_TRUE(s.has_value()) << s.error();
  ASSERT_EQ(s->passes.size(), 5u);
  EXPECT_EQ(s->passes[0].size(), 2u);
  EXPECT_TRUE(s->passes[1].empty());
  EXPECT_EQ(s->passes[0][0], (ScriptEvent{InputEvent{PointerMove{10, 20}}}));
  EXPECT_EQ(s->passes[0][1], (ScriptEvent{InputEvent{ButtonEvent{Button::Primary, true, {}}}}));
  // The point stays in world units after parsing, because the view that places it on the screen is
  // known only when the script runs.
  EXPECT_EQ(s->passes[2][0], (ScriptEvent{WorldMove{{-1.5, 0.25}}}));
  EXPECT_EQ(s->passes[2][1], (ScriptEvent{InputEvent{ButtonEvent{Button::Secondary, false, {}}}}));
  const auto& key = std::get<KeyEvent>(std::get<InputEvent>(s->passes[3][0]));
  EXPECT_EQ(key.key, Key::Z);
  EXPECT_TRUE(key.down);
  EXPECT_EQ(key.mods, (Modifiers{true, true, false, false}));
  // "key" lets the key go in the same pass; "down" alone keeps it held.
  KeyEvent let_go = key;
  let_go.down = false;
  EXPECT_EQ(s->passes[3][1], (ScriptEvent{InputEvent{let_go}}));
  // Text takes the rest of its line as it stands, '#' included, while the '#' after the "at" event
  // above begins a comment.
  EXPECT_EQ(s->passes[3][2], (ScriptEvent{InputEvent{TextEvent{"3 x 1.5 # not a comment"}}}));
  EXPECT_EQ(s->passes[4][1], (ScriptEvent{ToolChoice{Tool::Rectangle}}));
  EXPECT_EQ(s->passes[4][2], (ScriptEvent{PlaceRequest{PlaceRequest::What::ScrapBin}}));
  // A world point goes to the screen through the view.
  const View v{100.0, 200.0, 50.0};
  // x is 100 - 1.5 x 50 = 25 and y is 200 - 0.25 x 50 = 187.5: y grows upwards in the world and
  // downwards on the screen.
  EXPECT_EQ(as_input(s->passes[2][0], v), (InputEvent{PointerMove{25.0f, 187.5f}}));
  // A choice of tool is no input event, so there is nothing to convert.
  EXPECT_FALSE(as_input(s->passes[4][1], v));
  // Names and keys must map both ways: a key whose name did not read back as itself could not be
  // scripted.
  for (std::size_t k = 0; k < key_count; ++k)
    EXPECT_EQ(key_named(script_name(static_cast<Key>(k))), static_cast<Key>(k));
}

TEST(Scripts, TheFirstLineNotUnderstood) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"move 1 2", "line 1: it must begin with its pass"},
      {"1 press\n0 release", "line 2: the pass goes back"},
      {"0 key Foo", "line 1: 'Foo' is no key"},
      {"0 key A meta", "line 1: modifiers are shift, ctrl and alt"},
      {"0 move 1", "line 1: move takes x and y"},
      {"0 at 1 nan", "line 1: at takes two numbers"},
      {"0 jump", "line 1: 'jump' is no event"},
      {"0 tool Hammer", "line 1: 'Hammer' is no tool"},
      {"0 text", "line 1: text with nothing to type"},
      {"7 press", "line 1: more than 5 passes"},
  };
  for (const auto& [text, error] : cases) {
    // The limit of 5 passes allows numbers 0 to 4, so the "7 press" case is refused.
    const auto s = parse_script(text, 5);
    ASSERT_FALSE(s.has_value()) << text;
    EXPECT_EQ(s.error(), error);
  }
  EXPECT_EQ(parse_script("0 press\n0 release\n0 press", 5, 2).error(), "line 3: more than 2 events");
}

namespace {

// Puts the move, the press, the second move and the release in passes of their own, so the pointer
// is at the start before the button goes down and at the end before it comes up.
std::string drag(Vec2 a, Vec2 b) {
  return fmt::format("0 at {} {}\n1 press\n2 at {} {}\n3 release\n", a.x, a.y, b.x, b.y);
}

// A script that does not parse fails here and is not run. The assertion leaves this function
// alone, not the test that called it. The workplace keeps its tool, view and editor between calls,
// so a tool chosen in one script serves the next.
void run(HeadlessDesign& w, const std::string& text) {
  const auto s = parse_script(text);
  ASSERT_TRUE(s.has_value()) << s.error();
  w.run(*s);
}

}  // namespace

TEST(HeadlessDesign, DrawsPaintsAndUndoesAsTheWorkplaceDoes) {
  HeadlessDesign w(sim::Blueprint("empty"), 1000, 700);
  const sim::Blueprint start = w.editor.design;
  run(w, "0 tool Line\n");
  const Vec2 corners[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  // The remainder takes the last side back to the first corner, which closes the square; each side
  // is 2 m long.
  for (int i = 0; i < 4; ++i) {
    run(w, drag(corners[i], corners[(i + 1) % 4]));
    EXPECT_EQ(w.status, fmt::format("Line added ({})", units::format_length(2.0)));
  }
  run(w, "0 tool Paint\n0 at 0 0\n1 press\n1 release\n");
  // The click is inside the closed square, so it paints one face. That makes five undo steps: four
  // lines and the paint.
  EXPECT_EQ(w.editor.compiled.painted_faces, 1u);
  // Keeps the status up to the first "; ", or all of it if there is none; the undo message is
  // expected to repeat just that part.
  const std::string paint_said = w.status.substr(0, w.status.find("; "));
  ASSERT_FALSE(paint_said.empty());
  EXPECT_EQ(w.editor.undo_stack.size(), 5u);
  run(w, "0 key Z ctrl\n");
  // Each says what it took back in the words the edit said it with.
  EXPECT_EQ(w.status, fmt::format("Undo: {}", paint_said));
  // The paint is already undone, so these four take back the lines, last one first. The message
  // left is that of the first line, and the design is as it began.
  for (int i = 0; i < 4; ++i) run(w, "0 key Z ctrl\n");
  EXPECT_EQ(w.status, fmt::format("Undo: Line added ({})", units::format_length(2.0)));
  EXPECT_EQ(w.editor.design, start);
  run(w, "0 key Z ctrl shift\n");
  EXPECT_EQ(w.status, fmt::format("Redo: Line added ({})", units::format_length(2.0)));
  EXPECT_EQ(w.editor.design.lines.size(), 1u);
}

TEST(HeadlessDesign, SelectsMovesAndTypesARectangle) {
  HeadlessDesign w(sim::samples::casemate_tank(), 1000, 700);
  ASSERT_FALSE(w.editor.design.tanks.empty());
  const Vec2 tank = w.editor.design.tanks[0].pos;
  // Makes sure that a press at the tank's centre picks the tank and not another part there. The
  // reach is 9 screen units, divided by the view's scale to give metres.
  ASSERT_EQ(w.editor.pick(tank, 9.0 / w.view.ppm), Picked::of(Picked::Kind::Tank, 0));
  const Vec2 s = to_screen(w.view, tank);
  run(w, fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 release\n", s.x, s.y, s.x + 10, s.y));
  EXPECT_EQ(w.status, "Moved");
  EXPECT_EQ(w.editor.undo_stack.size(), 1u);
  EXPECT_EQ(w.editor.picked(), Picked::of(Picked::Kind::Tank, 0));
  // R turns it a quarter turn, Shift+R back.
  const double angle = w.editor.design.tanks[0].angle;
  run(w, "0 key R\n");
  EXPECT_EQ(w.status, "Turned 90\u00B0");
  EXPECT_NEAR(w.editor.design.tanks[0].angle, angle + sim::half_pi, 1e-9);
  // Shift is given both as the held modifiers and with the key itself. The bare "mods" in the next
  // pass lets it go, so that later keys are not taken as shifted.
  run(w, "0 mods shift\n0 key R shift\n1 mods\n");
  EXPECT_EQ(w.status, "Turned -90\u00B0");
  EXPECT_NEAR(w.editor.design.tanks[0].angle, angle, 1e-9);
  // The move, the turn and the turn back: turning back is an edit of its own, not an undo of the
  // first.
  EXPECT_EQ(w.editor.undo_stack.size(), 3u);
  run(w, "0 key Escape\n");
  EXPECT_EQ(w.status, "Nothing selected");

  // B chooses the Rectangle tool, the click sets the first corner, and the typed size with Enter
  // finishes the shape as one undo step.
  run(w, "0 key B\n0 at 3 3\n1 press\n1 release\n2 at 4 4\n3 text 2 x 1\n4 key Enter\n");
  EXPECT_EQ(w.tool, Tool::Rectangle);
  EXPECT_EQ(w.editor.undo_stack.size(), 4u);
  const auto& lines = w.editor.design.lines;
  ASSERT_GE(lines.size(), 4u);
  // The outline ends where it began, at the corner clicked, and its lines are the last in the
  // design.
  EXPECT_EQ(lines.back().b, (Vec2{3.0, 3.0}));

  // A click starts a move of what it picks; a tool key the pass after ends it.
  const Vec2 now = w.editor.design.tanks[0].pos;
  run(w, fmt::format("0 key Escape\n0 tool Select\n1 at {} {}\n2 press\n2 release\n", now.x, now.y));
  ASSERT_TRUE(w.editor.dragging().has_value());
  run(w, "0 key B\n");
  EXPECT_FALSE(w.editor.dragging().has_value());
  EXPECT_FALSE(w.editor.drag_start.has_value());
  // The tank was clicked but not moved, so giving up its move leaves the four steps there were.
  EXPECT_EQ(w.editor.undo_stack.size(), 4u);

  // A single corner has nothing to turn about.
  run(w, "0 key Escape\n0 tool Select\n1 at 3 3\n2 press\n2 release\n3 mods\n4 key R\n");
  EXPECT_EQ(w.status, "A single corner has nothing to turn about: select more");
}

TEST(Scripts, TheHeadlessWorkplaceCopiesPastesAndScales) {
  HeadlessDesign h(sim::samples::casemate_tank(), 1000, 700);
  const std::size_t start = h.editor.undo_stack.size();
  // A box over the rear of the hull, copied and pasted at the pointer.
  h.run(*parse_script("0 at -3.4 -1.9\n1 press\n2 at -2 0\n3 at -0.8 1.9\n4 release\n5 mods\n"));
  EXPECT_TRUE(h.status.starts_with("Selected: ")) << h.status;
  h.run(*parse_script("0 key C ctrl\n1 at -1 -4\n2 key V ctrl\n3 mods\n"));
  EXPECT_TRUE(h.status.starts_with("Pasted: ")) << h.status;
  // Selecting and copying change no design, so the paste alone adds a step.
  EXPECT_EQ(h.editor.undo_stack.size(), start + 1);
  // The pasted copy scaled by its handle; another tool drops a second drag.
  h.run(*parse_script("0 tool Scale\n"));
  // Read after the paste and the choice of tool, since the handles belong to what is selected now:
  // the pasted copy.
  const auto handles = h.editor.scale_handles();
  ASSERT_FALSE(handles.empty());
  const Vec2 at = handles.front().at;
  // The drag moves twice before the release and still counts as one undo step.
  h.run(*parse_script(fmt::format("0 at {} {}\n1 press\n2 at {} {}\n3 at {} {}\n4 release\n", at.x, at.y, at.x - 0.2,
                                  at.y - 0.2, at.x - 0.4, at.y - 0.4)));
  EXPECT_TRUE(h.status.starts_with("Scaled by ")) << h.status;
  EXPECT_EQ(h.editor.undo_stack.size(), start + 2);
  const sim::Blueprint scaled = h.editor.design;
  // The tool changes in pass 3 with the button still down, and the release comes a pass later
  // under Select. Neither may leave a trace in the design or on the undo stack.
  h.run(*parse_script(fmt::format("0 at {} {}\n1 press\n2 at {} {}\n3 tool Select\n4 release\n", at.x, at.y,
                                  at.x - 0.5, at.y - 0.5)));
  EXPECT_EQ(h.editor.design, scaled);
  EXPECT_EQ(h.editor.undo_stack.size(), start + 2);
}

// A constraint letter pressed alone constrains a live selection under the
// Select tool, and nothing under another tool.
TEST(DesignKeys, AConstraintLetterConstrainsTheSelection) {
  using K = ConstraintKind;
  // M and D stand for no constraint, so they must give nothing.
  const std::vector<std::pair<Key, std::optional<K>>> letters{
      {Key::H, K::Horizontal}, {Key::I, K::Vertical}, {Key::L, K::Perpendicular}, {Key::K, K::Fix},
      {Key::S, K::Symmetric},  {Key::A, K::OnAxis},   {Key::M, std::nullopt},     {Key::D, std::nullopt}};
  // The function is handed a test of whether a key was pressed, so no real keyboard is needed. The
  // capture with an initialiser makes an ordinary variable of the structured binding, which not
  // every compiler lets a lambda capture directly.
  for (const auto& [key, kind] : letters)
    EXPECT_EQ(constraint_key([key = key](Key k) { return k == key; }), kind) << static_cast<int>(key);
  // Two letters in one frame: the first in the order H I P L E O T S A K.
  const std::vector<std::pair<std::pair<Key, Key>, K>> pairs{
      {{Key::H, Key::I}, K::Horizontal}, {{Key::A, Key::K}, K::OnAxis}, {{Key::E, Key::L}, K::Perpendicular},
      {{Key::T, Key::O}, K::Coincident}, {{Key::S, Key::P}, K::Parallel}};
  // The order in which a pair is listed does not matter: T and O give Coincident, as O comes
  // before T in that order.
  for (const auto& [keys, kind] : pairs)
    EXPECT_EQ(constraint_key([keys = keys](Key k) { return k == keys.first || k == keys.second; }), kind)
        << static_cast<int>(keys.first) << " " << static_cast<int>(keys.second);

  sim::Blueprint d("two lines");
  // Both lines slope a little, by 0.1 and 0.2 m over 2 m, so neither is horizontal before the
  // constraint.
  d.lines = {{{0, 0}, {2, 0.1}, 1}, {{0, 1}, {2, 1.2}, 2}};
  for (const Tool tool : {Tool::Select, Tool::Line}) {
    EditorState e(d);
    e.selection = Selection{Scope::hull(), {}, {0, 1}, {}, {}};
    Tools tools;
    std::string status;
    DesignKeys keys;
    keys.constrain = K::Horizontal;
    // The last argument is called when an undo is asked for; here any call to it is a failure.
    design_keys({e, status, tool, tools}, keys, [](bool) { ADD_FAILURE() << "no undo was asked for"; });
    if (tool == Tool::Select) {
      EXPECT_EQ(status, "2 horizontal constraints added");
      EXPECT_EQ(e.design.sketch.constraints.size(), 2u);
      // Both constraints come from one key press, so a single undo must remove the two together.
      EXPECT_TRUE(e.undo());
      EXPECT_TRUE(e.design.sketch.constraints.empty());
    } else {
      EXPECT_EQ(status, "");
      EXPECT_TRUE(e.design.sketch.constraints.empty());
    }
  }
}

TEST(HeadlessDesign, ASymmetricTrackWhoseTwinFallsOffTheHullSaysSo) {
  // A 1.5 m square of steel 1.1 m off the axis (y from 0.35 to 1.85 m).
  sim::Blueprint d("off the axis");
  d.add_rect(-0.75, 0.35, 0.75, 1.85);
  // The paint point is the middle of the square; it gives the closed outline its steel, which
  // makes it hull.
  d.paints.push_back({{0.0, 1.1}, sim::MaterialId{1}});
  HeadlessDesign w(d, 1000, 700);
  w.view = View{500.0, 350.0, 100.0};  // 10 x 7 m about the origin: the twin's place in view
  // From here on, what is drawn or placed off the axis y = 0 also gets a mirrored twin.
  w.editor.symmetry = true;
  run(w, "0 tool Track\n");
  // The track runs 0.25 m beyond the square's edge at y 1.85. Its twin lands at y -2.1, which is
  // 2.45 m from the nearest edge, at y 0.35, so it has no hull beside it.
  run(w, drag({-0.6, 2.1}, {0.6, 2.1}));
  ASSERT_EQ(w.editor.design.tracks.size(), 2u);
  EXPECT_EQ(w.status, fmt::format("2 tracks added ({} each); track 2 touches no hull armour: it stands in the air",
                                  units::track_length(1.2)));
  // Problems lists the twin alone.
  std::size_t apart = 0;
  // Counts warnings of this one kind, as the design may have others. The subject's index starts
  // from 0, so Track{1} is the "track 2" of the status line.
  for (const sim::Issue& i : w.editor.compiled.vehicle.warnings)
    if (i.kind == sim::issue::apart_from_hull) {
      ++apart;
      EXPECT_EQ(i.subject, (sim::Subject{sim::Subject::Track{1}}));
    }
  EXPECT_EQ(apart, 1u);
  // A fuel tank placed off the axis gets its twin, and the line names both.
  run(w, "0 place tank\n0 at 0 1.1\n1 press\n1 release\n");
  ASSERT_EQ(w.editor.design.tanks.size(), 2u);
  EXPECT_EQ(w.status, fmt::format("Fuel tank 'fuel tank 1' placed at {} and its twin 'fuel tank 2' across the axis",
                                  units::position(0.0, 1.1)));
  // Beside the hull, with no twin: nothing more is said.
  w.editor.symmetry = false;
  // At y 0.1 the track lies 0.25 m below the edge at 0.35, as near as the first one was on the far
  // side. The Track tool chosen earlier is in use again after the tank was placed.
  run(w, drag({-0.6, 0.1}, {0.6, 0.1}));
  EXPECT_EQ(w.status, fmt::format("Track 3 added ({})", units::track_length(1.2)));
}
