// Keyboard layouts, bindings, the key reading of a frame and help texts.
#include "client/platform/controls.hpp"
#include "client/platform/keys.hpp"
#include "client/platform/shell.hpp"

#include <gtest/gtest.h>

using namespace client;
using keys::Action;
using keys::Layout;

namespace {

// The typed letter comes first, the key's place second: down(Key::Z, Key::A) is the key at A
// typing Z. Swapping the two turns a layout test into a different case.
KeyEvent down(Key logical, std::optional<Key> physical, bool repeat = false, Modifiers mods = {}) {
  return KeyEvent{logical, physical, true, repeat, mods};
}
KeyEvent up(Key logical, std::optional<Key> physical) { return KeyEvent{logical, physical, false, false, {}}; }

}  // namespace

// Two kinds of binding are told apart here. Forward is bound to a place, so the key at W reads Z
// under Azerty, while WheelTool is bound to a letter and reads W wherever that letter sits.
TEST(Keys, LabelsUnderEachLayout) {
  EXPECT_EQ(keys::label(Action::Forward, Layout::Azerty), "Z");
  EXPECT_EQ(keys::label(Action::WheelTool, Layout::Azerty), "W");  // a letter binding keeps its letter
  EXPECT_EQ(keys::label(Action::Left, Layout::Azerty), "Q");
  EXPECT_EQ(keys::label(Action::NextShell, Layout::Azerty), "A");
  EXPECT_EQ(keys::label(Action::Slower, Layout::Azerty), ")");
  EXPECT_EQ(keys::label(Action::Slower, Layout::Qwerty), "-");
  EXPECT_EQ(keys::label(Action::Slower, Layout::Qwertz), "\u00DF");
  EXPECT_EQ(keys::label(Action::Faster, Layout::Qwertz), "\u00B4");
  EXPECT_EQ(keys::printed(Layout::Qwertz, Key::Y), "Z");
  EXPECT_EQ(keys::printed(Layout::Azerty, Key::Minus), ")");
  // key_name takes no layout and gives the true minus sign U+2212, unlike the plain hyphen that
  // label gives for Slower under Qwerty.
  EXPECT_EQ(key_name(Key::Minus), "\u2212");
  EXPECT_EQ(keys::consistent_with(Key::S, Key::S),
            (std::vector<Layout>{Layout::Azerty, Layout::Qwerty, Layout::Qwertz}));
  // Here the place comes first and the typed letter second, the reverse of KeyEvent. W typing Z
  // leaves Azerty alone; A typing Z fits none, so the list is empty.
  EXPECT_EQ(keys::consistent_with(Key::W, Key::Z), (std::vector<Layout>{Layout::Azerty}));
  EXPECT_TRUE(keys::consistent_with(Key::A, Key::Z).empty());
}

TEST(Keys, ShownTexts) {
  EXPECT_EQ(controls::shown("{forward}/{back} throttle", Layout::Azerty), "Z/S throttle");
  EXPECT_EQ(controls::shown("{slower}/{faster} speed", Layout::Azerty), ")/= speed");
  // A doubled brace is no escape: the first one stays as text and {forward} after it is still
  // replaced.
  EXPECT_EQ(controls::shown("{{forward}", Layout::Qwerty), "{W");
  EXPECT_EQ(controls::shown("no braces at all", Layout::Qwerty), "no braces at all");
  EXPECT_EQ(controls::shown("{nothing} {forward", Layout::Qwerty), "{nothing} {forward");
  EXPECT_EQ(controls::shown("%s %n {}", Layout::Qwerty), "%s %n {}");  // never a format string
  keys::set_layout(Layout::Azerty);
  EXPECT_EQ(controls::shown("{forward}"), "Z");
  keys::LAYOUT.store(9);
  EXPECT_EQ(keys::current_layout(), Layout::Azerty);  // anything but 1 or 2 is Azerty
  keys::set_layout(Layout::Qwertz);
  EXPECT_EQ(controls::shown("{left}"), "A");
  // The layout is shared by the whole process, so it is put back for tests that run later.
  keys::set_layout(Layout::Azerty);
}

TEST(Keys, PressedHeldAndRepeats) {
  keys::KeyInput in;
  const std::vector<InputEvent> f1{down(Key::W, Key::W), down(Key::W, Key::W, true), down(Key::Equals, Key::Equals)};
  keys::read_frame(in, f1);
  EXPECT_TRUE(in.pressed(Action::Forward));
  EXPECT_TRUE(in.pressed(Action::Faster));
  // The repeat of W adds no second entry, and the places stand in the order of their presses.
  EXPECT_EQ(in.pressed_by_position, (std::vector<Key>{Key::W, Key::Equals}));
  // Next frame: only auto-repeats; nothing is pressed, W is still held.
  keys::read_frame(in, std::vector<InputEvent>{down(Key::W, Key::W, true), down(Key::W, Key::W)});
  // The second W event carries no repeat flag, yet it is no new press, because W was already held
  // from the frame before.
  EXPECT_FALSE(in.pressed(Action::Forward));
  EXPECT_TRUE(in.held(Action::Forward));
  // A tap inside one frame is pressed, and not held afterwards.
  keys::read_frame(in, std::vector<InputEvent>{down(Key::Plus, Key::Plus), up(Key::Plus, Key::Plus)});
  // Faster answers to Plus as well as to Equals.
  EXPECT_TRUE(in.pressed(Action::Faster));
  EXPECT_FALSE(in.held_by_position.contains(Key::Plus));
  // Losing focus forgets every held key.
  keys::read_frame(in, std::vector<InputEvent>{FocusEvent{false}});
  EXPECT_FALSE(in.held(Action::Forward));
  EXPECT_TRUE(in.held_by_letter.empty());
}

TEST(Keys, LayoutDetection) {
  keys::KeyInput in;
  // The US-W key typing W: a QWERTY keyboard.
  keys::read_frame(in, std::vector<InputEvent>{down(Key::W, Key::W)});
  // W typing W rules out Azerty, the layout passed as current, so a switch is offered. With the
  // last argument false the same frame offers none.
  EXPECT_EQ(keys::switch_to(in, Layout::Azerty, true), Layout::Qwerty);
  EXPECT_EQ(keys::switch_to(in, Layout::Azerty, false), std::nullopt);
  EXPECT_EQ(keys::switch_notice(Layout::Qwerty),
            "Your keyboard looks like QWERTY: keys are now named for it (drive with WASD). Options in the top "
            "bar to change.");
  // S fits every layout: no switch.
  keys::read_frame(in, std::vector<InputEvent>{up(Key::W, Key::W), down(Key::S, Key::S)});
  // W is let go first so that S is the only new press. Azerty is among the layouts S fits, so the
  // current one stands.
  EXPECT_EQ(keys::switch_to(in, Layout::Azerty, true), std::nullopt);
  // Ctrl+W, digits and a letter that fits no layout never switch; Shift does take part.
  keys::read_frame(in, std::vector<InputEvent>{down(Key::W, Key::W, false, {.ctrl = true}), down(Key::Num1, Key::Num1),
                                               down(Key::Z, Key::A)});
  EXPECT_TRUE(in.layout_candidates.empty());
  // The key at Z typing Y fits Qwertz alone, which is why a single press is enough to leave
  // Qwerty.
  keys::read_frame(in, std::vector<InputEvent>{down(Key::Y, Key::Z, false, {.shift = true})});
  EXPECT_EQ(keys::switch_to(in, Layout::Qwerty, true), Layout::Qwertz);
  EXPECT_EQ(keys::switch_notice(Layout::Azerty).find("(drive with ZQSD)") != std::string::npos, true);
}

TEST(Keys, TheRecordLivesWithTheContext) {
  {
    HeadlessShell shell(200, 100);
    // The context must be current before keys::input() is called, since the record is looked up
    // through it.
    ImGui::SetCurrentContext(shell.context());
    EXPECT_TRUE(keys::input().held_by_letter.empty());
    keys::read_frame(std::vector<InputEvent>{down(Key::W, Key::W)});
    EXPECT_TRUE(keys::input().held(Action::Forward));
    // An empty frame clears the presses but not the held keys; only a release or a loss of focus
    // ends a hold.
    const auto next = keys::read_frame(std::vector<InputEvent>{});
    EXPECT_TRUE(next.held(Action::Forward));  // held across frames
    EXPECT_FALSE(next.pressed(Action::Forward));
  }
  // W was never released in the first shell, so a record outliving its context would show Forward
  // still held here.
  HeadlessShell fresh(200, 100);  // a new context starts empty
  ImGui::SetCurrentContext(fresh.context());
  EXPECT_FALSE(keys::input().held(Action::Forward));
}
