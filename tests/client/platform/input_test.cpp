// The input layer: one ordered queue handed out a batch a frame, taps
// shorter than a frame seen by ImGui, consumed keys and their text hidden
// from ImGui, and the keys the window hands ImGui.
#include "client/platform/input.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "client/platform/glfw_shell.hpp"
#include "client/platform/shell.hpp"

using namespace client;

namespace {

constexpr int native_w = 87, native_f = 70;  // the shell's own key codes
// A key the headless shell maps as the toolkit's Escape.
constexpr int native_escape = HeadlessShell::native_key_base + static_cast<int>(Key::Escape);

KeyEvent press(Key k, bool repeat = false) { return KeyEvent{k, k, true, repeat, {}}; }
KeyEvent release(Key k) { return KeyEvent{k, k, false, false, {}}; }
RawKey raw(int native, int action) { return RawKey{native, 0, action, 0}; }

struct Frame {
  HeadlessShell shell{800, 600};
  Frame() { ImGui::SetCurrentContext(shell.context()); }
  // One pass of ImGui with `body` inside the frame.
  void pass(const std::function<void()>& body = [] {}) {
    shell.pass(1.0f / 60.0f, [&](Shell&) { body(); });
  }
};

}  // namespace

TEST(Input, EventsKeepTheirOrderWithinAFrame) {
  Frame f;
  InputLayer& in = f.shell.input();
  in.key(press(Key::W), raw(native_w, 1));
  in.text('w');
  in.key(press(Key::W, true), raw(native_w, 2));
  in.key(release(Key::W), raw(native_w, 0));
  in.focus(false);
  std::vector<InputEvent> seen;
  f.pass([&] { seen.assign(in.events().begin(), in.events().end()); });
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(std::get<KeyEvent>(seen[0]), press(Key::W));
  EXPECT_EQ(std::get<TextEvent>(seen[1]).text, "w");
  EXPECT_TRUE(std::get<KeyEvent>(seen[2]).repeat);
  EXPECT_FALSE(std::get<KeyEvent>(seen[3]).down);
  EXPECT_FALSE(std::get<FocusEvent>(seen[4]).focused);
  f.pass([&] { EXPECT_TRUE(in.events().empty()); });
}

// A key the toolkit acts on (an editing key) tapped between two frames.
TEST(Input, ATapShorterThanAFrameReachesImGui) {
  Frame f;
  InputLayer& in = f.shell.input();
  const int native_f = native_escape;
  in.key(press(Key::Escape), raw(native_f, 1));
  in.key(release(Key::Escape), raw(native_f, 0));
  bool down_first = false, down_second = true;
  f.pass([&] { down_first = ImGui::IsKeyPressed(native_f); });
  f.pass([&] { down_second = ImGui::IsKeyDown(native_f); });
  EXPECT_TRUE(down_first);    // ImGui saw the key go down
  EXPECT_FALSE(down_second);  // and up one frame later
}

TEST(Input, ConsumedKeysAndTheirTextAreHiddenFromImGui) {
  Frame f;
  InputLayer& in = f.shell.input();
  in.key(press(Key::W), raw(native_w, 1));
  in.text('w');
  in.key(press(Key::F), raw(native_f, 1));
  in.text('f');
  bool consumed = false, w_seen = true, f_seen = false;
  std::vector<ImWchar> chars;
  std::size_t events_left = 0;
  f.pass([&] {
    consumed = in.consume_key(Key::W, {});
    events_left = in.events().size();
    w_seen = ImGui::IsKeyPressed(native_w) || ImGui::IsKeyDown(native_w);
    f_seen = ImGui::IsKeyPressed(native_f);
    const auto& q = ImGui::GetIO().InputQueueCharacters;
    chars.assign(q.begin(), q.end());
  });
  EXPECT_TRUE(consumed);
  EXPECT_EQ(events_left, 2u);  // F and its text remain
  EXPECT_FALSE(w_seen);
  EXPECT_TRUE(f_seen);
  EXPECT_EQ(chars, (std::vector<ImWchar>{'f'}));
  // Still held: ImGui does not see it down in later frames either, until it is released.
  in.key(press(Key::W, true), raw(native_w, 2));
  f.pass([&] { EXPECT_FALSE(ImGui::IsKeyDown(native_w)); });
  in.key(release(Key::W), raw(native_w, 0));
  in.key(press(Key::W), raw(native_w, 1));
  f.pass([&] { EXPECT_TRUE(ImGui::IsKeyPressed(native_w)); });
  EXPECT_FALSE(in.consume_key(Key::Q, {}));
}

TEST(Input, APressAfterAReleaseInTheSameGapWaitsAFrame) {
  Frame f;
  InputLayer& in = f.shell.input();
  const int native_f = native_escape;
  in.key(press(Key::Escape), raw(native_f, 1));
  in.key(release(Key::Escape), raw(native_f, 0));
  f.pass();  // ImGui sees Escape down; its release waits for the next frame
  in.key(press(Key::Escape), raw(native_f, 1));  // pressed again and held
  std::vector<bool> down, pressed;
  for (int i = 0; i < 3; ++i)
    f.pass([&] {
      down.push_back(ImGui::IsKeyDown(native_f));
      pressed.push_back(ImGui::IsKeyPressed(native_f, false));
    });
  EXPECT_EQ(down, (std::vector<bool>{false, true, true}));  // up a frame, then down again
  EXPECT_EQ(pressed, (std::vector<bool>{false, true, false}));
  in.key(release(Key::Escape), raw(native_f, 0));
  f.pass([&] { EXPECT_FALSE(ImGui::IsKeyDown(native_f)); });
}

// A key the toolkit only reads the text of (a letter without Ctrl) may go
// down and up within one frame: its press and text still come to the
// frame, and typing is not held to a key a frame.
TEST(Input, ALetterTappedTwiceBetweenFramesIsTypedTwiceInOneFrame) {
  Frame f;
  InputLayer& in = f.shell.input();
  const int native_p = HeadlessShell::native_key_base + static_cast<int>(Key::P);
  for (int i = 0; i < 2; ++i) {
    in.key(press(Key::P), raw(native_p, 1));
    in.text('p');
    in.key(release(Key::P), raw(native_p, 0));
  }
  f.pass([&] {
    EXPECT_EQ(in.events().size(), 6u);
    EXPECT_EQ(counted(in.events(), Key::P), 2u);
    EXPECT_EQ(ImGui::GetIO().InputQueueCharacters.Size, 2);
  });
  EXPECT_FALSE(in.backlog());
}

// Shift, Ctrl, Alt and Super reach the toolkit as keys of their own: a
// chord tapped within one frame, as a quick hand or a scripted one does
// it, must reach it with its modifier still down, or Ctrl+A in a text
// field is a plain A.
TEST(Input, AModifierGoesUpWithTheChordTappedWithinAFrame) {
  constexpr int ctrl = GLFW_KEY_LEFT_CONTROL, a = GLFW_KEY_A;
  using Seen = std::vector<std::pair<int, int>>;  // (native, action) as the toolkit got them
  struct Case {
    const char* what;
    std::string events;  // C, c: Ctrl down, up; A, a: A down, up; |: a frame begins
    Seen at_once, after_a_frame, after_two;
  };
  const Seen down{{ctrl, 1}, {a, 1}};
  const std::vector<Case> cases{
      {"both tapped between two frames", "CAac", {}, down, {{ctrl, 1}, {a, 1}, {a, 0}, {ctrl, 0}}},
      {"Ctrl held, then let go right after A", "C|Aac", {{ctrl, 1}}, down, {{ctrl, 1}, {a, 1}, {a, 0}, {ctrl, 0}}},
      {"Ctrl let go before A", "C|Aca", {{ctrl, 1}}, down, {{ctrl, 1}, {a, 1}, {ctrl, 0}, {a, 0}}},
      {"Ctrl alone across a frame", "C|c", {{ctrl, 1}}, {{ctrl, 1}, {ctrl, 0}}, {{ctrl, 1}, {ctrl, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Seen seen;
    InputLayer in([&](const Forward& f) {
      if (const auto* k = std::get_if<RawKey>(&f)) seen.emplace_back(k->native, k->action);
    });
    const Modifiers with_ctrl{false, true, false, false};
    for (const char e : c.events) {
      if (e == '|') in.begin_frame();
      if (e == 'C' || e == 'c') in.modifier_key(raw(ctrl, e == 'C' ? 1 : 0), e == 'C' ? with_ctrl : Modifiers{});
      if (e == 'A' || e == 'a') in.key(KeyEvent{Key::A, Key::A, e == 'A', false, with_ctrl}, raw(a, e == 'A' ? 1 : 0));
    }
    EXPECT_EQ(seen, c.at_once);
    in.begin_frame();  // the frame that sees the chord down
    EXPECT_EQ(seen, c.after_a_frame);
    in.begin_frame();
    EXPECT_EQ(seen, c.after_two);
    EXPECT_FALSE(in.backlog());
  }
}

TEST(Input, TextOfAHiddenRepeatGoesWithIt) {
  Frame f;
  InputLayer& in = f.shell.input();
  in.key(press(Key::W), raw(native_w, 1));
  in.text('w');
  f.pass([&] { EXPECT_TRUE(in.consume_key(Key::W, {})); });
  in.key(press(Key::W, true), raw(native_w, 2));
  in.text('w');
  f.pass([&] {
    EXPECT_EQ(in.events().size(), 2u);
    EXPECT_TRUE(ImGui::GetIO().InputQueueCharacters.empty());  // ImGui never got the repeat's text
    EXPECT_TRUE(in.consume_key(Key::W, {}));
    EXPECT_TRUE(in.events().empty());
  });
}

// Pointer events come out in their order; a click between two frames is a
// click, taken where the pointer was moved to a frame before it.
TEST(Input, PointerEventsKeepTheirOrderAndAClickBetweenFramesIsAClick) {
  HeadlessShell shell(800, 600);
  ImGui::SetCurrentContext(shell.context());
  const Modifiers shift{true, false, false, false};
  const std::vector<InputEvent> events{PointerMove{10, 20}, ButtonEvent{Button::Primary, true, {}},
                                       ButtonEvent{Button::Primary, false, {}}, WheelEvent{0, 1, shift},
                                       ModifiersEvent{shift}, PointerLeft{}};
  std::vector<InputEvent> seen;
  std::vector<std::size_t> sizes;
  std::vector<bool> clicked, released;
  float wheel = 0;
  std::optional<ImVec2> clicked_at;
  for (int i = 0; i < 5; ++i) {
    shell.pass(i / 60.0, 1.0f / 60, i == 0 ? std::span<const InputEvent>(events) : std::span<const InputEvent>{},
               [&](Shell& s) {
                 seen.insert(seen.end(), s.input().events().begin(), s.input().events().end());
                 sizes.push_back(s.input().events().size());
                 clicked.push_back(ImGui::IsMouseClicked(0));
                 released.push_back(ImGui::IsMouseReleased(0));
                 if (ImGui::IsMouseClicked(0)) clicked_at = ImGui::GetIO().MouseClickedPos[0];
                 wheel += ImGui::GetIO().MouseWheel;
               });
  }
  EXPECT_EQ(seen, events);
  // The move; the press where it went; the release with what does not
  // move the pointer; the pointer's leaving.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 1, 3, 1, 0}));
  EXPECT_EQ(clicked, (std::vector<bool>{false, true, false, false, false}));
  EXPECT_EQ(released, (std::vector<bool>{false, false, true, false, false}));
  ASSERT_TRUE(clicked_at);
  EXPECT_EQ(clicked_at->x, 10.0f);
  EXPECT_EQ(clicked_at->y, 20.0f);
  EXPECT_EQ(wheel, 1.0f);
  EXPECT_EQ(shell.input().current_modifiers(), shift);
  EXPECT_TRUE(ImGui::GetIO().KeyShift);
  EXPECT_FALSE(ImGui::IsMousePosValid());  // the pointer left the window
  // A button held across frames reaches ImGui at once, and its release too.
  shell.pass(6.0 / 60, 1.0f / 60, std::vector<InputEvent>{PointerMove{5, 5}}, [&](Shell&) {});
  shell.pass(7.0 / 60, 1.0f / 60, std::vector<InputEvent>{ButtonEvent{Button::Secondary, true, {}}},
             [&](Shell&) { EXPECT_TRUE(ImGui::IsMouseDown(1)); });
  shell.pass(8.0 / 60, 1.0f / 60, std::vector<InputEvent>{ButtonEvent{Button::Secondary, false, {}}},
             [&](Shell&) { EXPECT_FALSE(ImGui::IsMouseDown(1)); });
}

TEST(Input, KeysFedToAHeadlessPassReachImGui) {
  HeadlessShell shell(800, 600);
  ImGui::SetCurrentContext(shell.context());
  KeyEvent k = press(Key::G);
  const int native = HeadlessShell::native_key_base + static_cast<int>(Key::G);
  bool pressed = false;
  shell.pass(0.0, 1.0f / 60, std::vector<InputEvent>{k, TextEvent{"g\u00e9"}}, [&](Shell& s) {
    pressed = ImGui::IsKeyPressed(native);
    EXPECT_EQ(s.input().events().size(), 3u);  // the text comes back one character at a time
  });
  EXPECT_TRUE(pressed);
}

// The window hands the toolkit a key by what it types under the layout in
// use: its text fields' Ctrl+A, Ctrl+Z and the like follow the letters on
// the keys, as the game's own keys do.
TEST(Input, TheWindowGivesTheToolkitTheKeyOfTheTypedLetter) {
  struct Case {
    const char* what;
    int glfw;
    std::optional<Key> typed;
    int toolkit;
  };
  const Case cases[] = {
      {"US layout: A types a", GLFW_KEY_A, Key::A, GLFW_KEY_A},
      {"AZERTY: the key at Q types a", GLFW_KEY_Q, Key::A, GLFW_KEY_A},
      {"AZERTY: the key at A types q", GLFW_KEY_A, Key::Q, GLFW_KEY_Q},
      {"QWERTZ: the key at Y types z", GLFW_KEY_Y, Key::Z, GLFW_KEY_Z},
      {"AZERTY: the key at M types a comma", GLFW_KEY_M, Key::Comma, GLFW_KEY_COMMA},
      {"a letter the game has no key for keeps the place", GLFW_KEY_A, std::nullopt, GLFW_KEY_A},
      {"a sign GLFW has no key for keeps the place", GLFW_KEY_RIGHT_BRACKET, Key::Plus, GLFW_KEY_RIGHT_BRACKET},
      {"the keypad keeps its keys", GLFW_KEY_KP_1, Key::Num1, GLFW_KEY_KP_1},
      {"Escape types nothing", GLFW_KEY_ESCAPE, std::nullopt, GLFW_KEY_ESCAPE},
  };
  for (const Case& c : cases) EXPECT_EQ(toolkit_key(c.glfw, c.typed), c.toolkit) << c.what;
}

// What comes faster than the frames lands whole: sequences of events that
// all come between two frames of a slow frame (0.1 s), and what a text
// field, a shortcut, a list of rows that needs the hover of the frame
// before (a selectable that lets items overlap it), a button and a drag
// field each make of them, frame after frame.
namespace fast_hands {

constexpr float slow = 0.1f;
constexpr Modifiers ctrl{false, true, false, false};
const ImVec2 field_at{250, 20}, button_at{40, 60}, drag_at{100, 100};
ImVec2 row_at(int i) { return {100, 140.0f + 20.0f * static_cast<float>(i)}; }
// The number fields, one under the other: an int and a float typed in, an
// int and a double dragged (a click opens them for typing, as the Options
// and Engines windows have them).
enum class Number { Int, Float, DragInt, DragDouble };
ImVec2 number_at(Number n) { return {60, 210.0f + 24.0f * static_cast<float>(n)}; }
const ImVec2 chat_at{250, 310};

struct Seen {
  std::string field = "abcdef";
  std::string second;             // the field after it, which Tab goes to
  int shortcut = 0;               // presses of P read from the frames' events
  std::vector<int> row_clicks = std::vector<int>(3, 0);
  int button_clicks = 0;
  float dragged = 0;
  bool typing_in_drag = false;    // the drag field opened for typing instead
  int int_value = 220;
  float float_value = 220;
  int drag_int = 220;
  double drag_double = 220;
  // A chat: a line that sends on Enter and takes the keyboard back, and,
  // while no field has the keyboard, Enter opens it, as the game's keys do.
  std::vector<std::string> sent;
  std::string draft;
  int game_keys = 0;              // letters and digits the game read as its own keys
};

struct Desk {
  HeadlessShell shell{400, 360};
  Seen seen;
  char buffer[64] = "abcdef";
  char second[64] = "";
  char chat[64] = "";
  bool chat_open = false, refocus = false;
  double time = 0;
  Desk() { ImGui::SetCurrentContext(shell.context()); }
  void frame(std::span<const InputEvent> events = {}) {
    shell.pass(time, slow, events, [&](Shell& s) {
      const std::span<const InputEvent> frame = s.input().events();
      seen.shortcut += static_cast<int>(counted(frame, Key::P));
      if (!ImGui::GetIO().WantTextInput) {
        for (const InputEvent& e : frame)
          if (const auto* k = std::get_if<KeyEvent>(&e); k && k->down && k->key <= Key::Num9) ++seen.game_keys;
        if (counted(frame, Key::Enter) > 0 && !chat_open) chat_open = refocus = true;
      }
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({400, 360});
      ImGui::Begin("desk", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      ImGui::SetCursorScreenPos({10, 10});
      ImGui::SetNextItemWidth(380);
      ImGui::InputText("##field", buffer, sizeof buffer);
      ImGui::SetCursorScreenPos({10, 32});
      ImGui::SetNextItemWidth(380);
      ImGui::InputText("##second", second, sizeof second);
      ImGui::SetCursorScreenPos({10, 50});
      if (ImGui::Button("button", {80, 20})) ++seen.button_clicks;
      ImGui::SetCursorScreenPos({10, 90});
      ImGui::SetNextItemWidth(180);
      ImGui::DragFloat("##drag", &seen.dragged, 1.0f);
      seen.typing_in_drag = seen.typing_in_drag || ImGui::TempInputIsActive(ImGui::GetID("##drag"));
      for (int i = 0; i < 3; ++i) {
        ImGui::SetCursorScreenPos({10, 130.0f + 20.0f * static_cast<float>(i)});
        ImGui::PushID(i);
        if (ImGui::Selectable("##row", false, ImGuiSelectableFlags_AllowItemOverlap, {300, 18})) ++seen.row_clicks[static_cast<std::size_t>(i)];
        ImGui::PopID();
      }
      const auto number = [](Number n) {
        ImGui::SetCursorScreenPos({10, number_at(n).y - 10});
        ImGui::SetNextItemWidth(180);
      };
      number(Number::Int);
      ImGui::InputInt("##int", &seen.int_value);
      number(Number::Float);
      ImGui::InputFloat("##float", &seen.float_value, 0, 0, "%.1f");
      number(Number::DragInt);
      ImGui::DragInt("##drag_int", &seen.drag_int, 0.2f, 0, 10000);
      number(Number::DragDouble);
      const double lo = 1, hi = 100000;
      ImGui::DragScalar("##drag_double", ImGuiDataType_Double, &seen.drag_double, 1.0f, &lo, &hi, "%.1f");
      if (chat_open) {
        ImGui::SetCursorScreenPos({10, chat_at.y - 10});
        if (std::exchange(refocus, false)) ImGui::SetKeyboardFocusHere();
        ImGui::SetNextItemWidth(380);
        ImGui::InputText("##chat", chat, sizeof chat);
        if (ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter))) {
          seen.sent.emplace_back(chat);
          chat[0] = 0;
          refocus = true;
        }
      }
      ImGui::End();
    });
    time += slow;
    seen.field = buffer;
    seen.second = second;
    seen.draft = chat;
  }
  void at(ImVec2 p) { frame(std::vector<InputEvent>{PointerMove{p.x, p.y}}); }
  void click(bool down) { frame(std::vector<InputEvent>{ButtonEvent{Button::Primary, down, {}}}); }
};

KeyEvent key(Key k, bool down, Modifiers mods = {}, bool repeat = false) { return KeyEvent{k, k, down, repeat, mods}; }

// A key's press, its text, its release.
void typed(std::vector<InputEvent>& out, Key k, char c) {
  out.push_back(key(k, true));
  out.push_back(TextEvent{std::string(1, c)});
  out.push_back(key(k, false));
}

// A line of text typed key by key, Enter as "\n".
void typed(std::vector<InputEvent>& out, std::string_view text) {
  for (const char c : text) {
    if (c == '\n') {
      out.push_back(key(Key::Enter, true));
      out.push_back(key(Key::Enter, false));
    } else {
      typed(out, key_from_text(std::string(1, c)).value_or(Key::Space), c);
    }
  }
}

}  // namespace fast_hands

TEST(Input, WhatComesFasterThanTheFramesLandsWhole) {
  using namespace fast_hands;
  enum class Start { InField, OnRow0, OnButton, OnDrag, OnNumber, InChat, Nothing };
  struct Case {
    std::string what;
    Start start;
    std::vector<InputEvent> events;  // all between two frames
    std::function<void(const Seen&)> check;
    std::vector<InputEvent> then{};  // between the next two
    Number number = Number::Int;     // the field pointed at, for OnNumber
  };
  std::vector<InputEvent> p1{ModifiersEvent{ctrl}, key(Key::A, true, ctrl), key(Key::A, false, ctrl), ModifiersEvent{}};
  typed(p1, Key::P, 'p');
  typed(p1, Key::Num1, '1');
  std::vector<InputEvent> pp;
  typed(pp, Key::P, 'p');
  typed(pp, Key::P, 'p');
  std::vector<InputEvent> backspace_typed{key(Key::Backspace, true), key(Key::Backspace, false)};
  typed(backspace_typed, Key::X, 'x');
  std::vector<Case> cases{
      {"three Backspaces remove three characters", Start::InField,
       {key(Key::Backspace, true), key(Key::Backspace, false), key(Key::Backspace, true), key(Key::Backspace, false),
        key(Key::Backspace, true), key(Key::Backspace, false)},
       [](const Seen& s) { EXPECT_EQ(s.field, "abc"); }},
      {"Ctrl+A then p1 replaces the text", Start::InField, p1, [](const Seen& s) { EXPECT_EQ(s.field, "p1"); }},
      {"a key pressed and released twice is two presses to a shortcut and to a field", Start::InField, pp,
       [](const Seen& s) {
         EXPECT_EQ(s.field, "abcdefpp");
         EXPECT_EQ(s.shortcut, 2);
       }},
      {"a character typed after Backspace comes after it", Start::InField, backspace_typed,
       [](const Seen& s) { EXPECT_EQ(s.field, "abcdex"); }},
      {"three auto-repeats of a held Backspace are three more", Start::InField,
       {key(Key::Backspace, true), key(Key::Backspace, true, {}, true), key(Key::Backspace, true, {}, true),
        key(Key::Backspace, true, {}, true), key(Key::Backspace, false)},
       [](const Seen& s) { EXPECT_EQ(s.field, "ab"); }},
      {"a move from one row to another with the press clicks the second row", Start::OnRow0,
       {PointerMove{row_at(0).x, row_at(0).y + 8}, PointerMove{row_at(1).x, row_at(1).y},
        ButtonEvent{Button::Primary, true, {}}, ButtonEvent{Button::Primary, false, {}}},
       [](const Seen& s) { EXPECT_EQ(s.row_clicks, (std::vector<int>{0, 1, 0})); }},
      {"a press and release of a button inside one frame clicks once", Start::OnButton,
       {ButtonEvent{Button::Primary, true, {}}, ButtonEvent{Button::Primary, false, {}}},
       [](const Seen& s) { EXPECT_EQ(s.button_clicks, 1); }},
      {"a drag that starts and ends between two frames drags", Start::OnDrag,
       {ButtonEvent{Button::Primary, true, {}}, PointerMove{drag_at.x + 10, drag_at.y},
        PointerMove{drag_at.x + 30, drag_at.y}, ButtonEvent{Button::Primary, false, {}}},
       [](const Seen& s) {
         EXPECT_GT(s.dragged, 10.0f);
         EXPECT_FALSE(s.typing_in_drag);
       }},
  };
  // A click gives a number field the keyboard (on the press, or a drag
  // field on the release), and the digits typed at once go into it.
  const std::vector<InputEvent> click{ButtonEvent{Button::Primary, true, {}}, ButtonEvent{Button::Primary, false, {}}};
  std::vector<InputEvent> digits;
  typed(digits, "230");
  std::vector<InputEvent> click_digits = click;
  click_digits.insert(click_digits.end(), digits.begin(), digits.end());
  const std::pair<Number, const char*> numbers[] = {
      {Number::Int, "an int field"}, {Number::Float, "a float field"},
      {Number::DragInt, "a dragged int field"}, {Number::DragDouble, "a dragged double field"}};
  for (const auto& [n, name] : numbers) {
    const auto is_230 = [n = n](const Seen& s) {
      EXPECT_EQ(n == Number::Int ? s.int_value : n == Number::DragInt ? s.drag_int : 0, n == Number::Int || n == Number::DragInt ? 230 : 0);
      EXPECT_EQ(n == Number::Float ? s.float_value : 0.0f, n == Number::Float ? 230.0f : 0.0f);
      EXPECT_EQ(n == Number::DragDouble ? s.drag_double : 0.0, n == Number::DragDouble ? 230.0 : 0.0);
      EXPECT_EQ(s.game_keys, 0);
    };
    cases.push_back({fmt::format("a click on {} and 230 typed in the same gap", name), Start::OnNumber, click_digits, is_230, {}, n});
    cases.push_back({fmt::format("a click on {} and 230 typed in the next gap", name), Start::OnNumber, click, is_230, digits, n});
  }
  std::vector<InputEvent> tab_typed{key(Key::Tab, true), key(Key::Tab, false)};
  typed(tab_typed, "pw12");
  cases.push_back({"Tab to the next field and text typed at once goes into it", Start::InField, tab_typed,
                   [](const Seen& s) {
                     EXPECT_EQ(s.field, "abcdef");
                     EXPECT_EQ(s.second, "pw12");
                   }});
  std::vector<InputEvent> lines;
  typed(lines, "one1\ntwo2\nthree3\nfour4");
  cases.push_back({"each Enter in a chat sends, and what follows it goes to the next message", Start::InChat, lines,
                   [](const Seen& s) {
                     EXPECT_EQ(s.sent, (std::vector<std::string>{"one1", "two2", "three3"}));
                     EXPECT_EQ(s.draft, "four4");
                     EXPECT_EQ(s.game_keys, 0);
                   }});
  std::vector<InputEvent> opened;
  typed(opened, "\ninstant msg\nx");
  cases.push_back({"Enter opens the chat and what follows goes to it, none to the game", Start::Nothing, opened,
                   [](const Seen& s) {
                     EXPECT_EQ(s.sent, (std::vector<std::string>{"instant msg"}));
                     EXPECT_EQ(s.draft, "x");
                     EXPECT_EQ(s.game_keys, 0);
                   }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desk d;
    d.frame();
    if (c.start == Start::InField) {
      d.at(field_at);
      d.click(true);
      d.click(false);
      ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    }
    if (c.start == Start::OnRow0) d.at(row_at(0));
    if (c.start == Start::OnButton) d.at(button_at);
    if (c.start == Start::OnDrag) d.at(drag_at);
    if (c.start == Start::OnNumber) d.at(number_at(c.number));
    if (c.start == Start::InChat) {
      d.frame(std::vector<InputEvent>{key(Key::Enter, true), key(Key::Enter, false)});
      for (int i = 0; i < 4; ++i) d.frame();
      ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    }
    d.frame(c.events);
    if (!c.then.empty()) d.frame(c.then);
    // Each frame takes one event at least: the last lands within as many
    // frames as there were events.
    for (std::size_t i = 1; i < c.events.size() + c.then.size() && d.shell.input().backlog(); ++i) d.frame();
    EXPECT_FALSE(d.shell.input().backlog());
    for (int i = 0; i < 3; ++i) d.frame();
    c.check(d.seen);
  }
}

// A key held over long frames without auto-repeats from the window acts
// once: repeats are the window's, never the frames' length.
TEST(Input, AKeyHeldOverLongFramesRepeatsOnlyAsTheWindowRepeatsIt) {
  using namespace fast_hands;
  Desk d;
  d.frame();
  d.at(field_at);
  d.click(true);
  d.click(false);
  d.frame(std::vector<InputEvent>{key(Key::Backspace, true)});
  for (int i = 0; i < 10; ++i) d.frame();  // a second held, in frames of 0.1 s
  d.frame(std::vector<InputEvent>{key(Key::Backspace, false)});
  EXPECT_EQ(d.seen.field, "abcde");
}
