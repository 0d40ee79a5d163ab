/*
 * Turns a frame's input events into pressed and held keys, matches them to actions, and works out
 * which of three keyboard layouts fits the player's typing. Events go through read_frame into one
 * KeyInput kept per ImGui context, and its lookups then walk BINDINGS, by position or by letter,
 * without reading the layout. Letter presses also leave layout candidates there, which switch_to
 * weighs against the current layout; layouts_typing narrows the layouts without a key press. Both
 * kinds of detection rest on printed, which also names keys for the player.
 */
#include "client/platform/keys.hpp"

#include <algorithm>
#include <map>

#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>

namespace client::keys {
namespace {

// Indexed by an Action's number, so the order must follow the enum: Action::Hud is 10 and finds
// "hud". An entry left off would still compile, as an empty name at the end.
constexpr std::array<std::string_view, action_count> action_names{
    "forward", "back",     "left",      "right",       "next_shell",   "restart",   "pause",
    "change_tank", "slower", "faster",  "hud",         "door_tool",    "wheel_tool", "medbay_tool",
    "auto_turrets", "hold_fire", "crew_priorities"};

bool is_letter_name(std::string_view name) { return name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z'; }

template <class T>
bool contains(const std::vector<T>& v, T x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

}  // namespace

// Row order matters where an action has two rows: Faster responds to Equals and to Plus, but label
// stops at the first and names Equals.
const std::array<Binding, 18> BINDINGS{{
    {Action::Forward, false, Key::W},
    {Action::Back, false, Key::S},
    {Action::Left, false, Key::A},
    {Action::Right, false, Key::D},
    {Action::NextShell, false, Key::Q},
    {Action::Restart, true, Key::R},
    {Action::Pause, true, Key::P},
    {Action::ChangeTank, true, Key::C},
    {Action::Hud, true, Key::H},
    {Action::AutoTurrets, false, Key::E},
    {Action::HoldFire, true, Key::F},
    {Action::CrewPriorities, true, Key::J},
    {Action::DoorTool, true, Key::N},
    {Action::WheelTool, true, Key::W},
    {Action::MedbayTool, true, Key::U},
    {Action::Slower, false, Key::Minus},
    {Action::Faster, false, Key::Equals},
    {Action::Faster, false, Key::Plus},
}};

std::atomic<std::uint8_t> LAYOUT{static_cast<std::uint8_t>(Layout::Azerty)};

Layout current_layout() {
  const std::uint8_t v = LAYOUT.load(std::memory_order_acquire);
  return v == 1 ? Layout::Qwerty : v == 2 ? Layout::Qwertz : Layout::Azerty;
}
void set_layout(Layout layout) { LAYOUT.store(static_cast<std::uint8_t>(layout), std::memory_order_release); }

std::string_view upper_name(Layout layout) {
  switch (layout) {
    case Layout::Qwerty: return "QWERTY";
    case Layout::Qwertz: return "QWERTZ";
    case Layout::Azerty: break;
  }
  return "AZERTY";
}

std::string printed(Layout layout, Key key) {
  switch (layout) {
    case Layout::Azerty:
      switch (key) {
        case Key::A: return "Q";
        case Key::Q: return "A";
        case Key::W: return "Z";
        case Key::Z: return "W";
        case Key::Semicolon: return "M";
        case Key::M: return ",";
        case Key::Minus: return ")";
        case Key::Equals: return "=";
        default: break;
      }
      break;
    case Layout::Qwerty:
      if (key == Key::Minus) return "-";
      break;
    case Layout::Qwertz:
      switch (key) {
        case Key::Y: return "Z";
        case Key::Z: return "Y";
        case Key::Minus: return "\u00DF";
        case Key::Equals: return "\u00B4";
        default: break;
      }
      break;
  }
  return std::string(key_name(key));
}

// Under Azerty the place of A prints "Q", so A with Q gives Azerty alone; D with D gives all
// three, and a pair that no layout prints gives an empty list.
std::vector<Layout> consistent_with(Key physical, Key logical) {
  std::vector<Layout> out;
  for (Layout l : {Layout::Azerty, Layout::Qwerty, Layout::Qwertz})
    if (printed(l, physical) == key_name(logical)) out.push_back(l);
  return out;
}

std::string_view action_name(Action action) {
  const auto i = static_cast<std::size_t>(action);
  return i < action_names.size() ? action_names[i] : std::string_view("?");
}

std::optional<Action> action_by_name(std::string_view name) {
  for (std::size_t i = 0; i < action_names.size(); ++i)
    if (action_names[i] == name) return static_cast<Action>(i);
  return std::nullopt;
}

// Forward under Azerty gives "Z", the print at the place of W, while WheelTool gives the same name
// under every layout because it is bound by letter. An action without a row gives "?".
std::string label(Action action, Layout layout) {
  for (const Binding& b : BINDINGS)
    if (b.action == action) return b.by_letter ? std::string(key_name(b.key)) : printed(layout, b.key);
  return "?";
}

bool KeyInput::held(Action action) const {
  for (const Binding& b : BINDINGS)
    if (b.action == action && (b.by_letter ? held_by_letter : held_by_position).contains(b.key)) return true;
  return false;
}

bool KeyInput::pressed(Action action) const {
  for (const Binding& b : BINDINGS)
    if (b.action == action && contains(b.by_letter ? pressed_by_letter : pressed_by_position, b.key)) return true;
  return false;
}

void read_frame(KeyInput& input, std::span<const InputEvent> events) {
  input.pressed_by_position.clear();
  input.pressed_by_letter.clear();
  input.layout_candidates.clear();
  for (const InputEvent& event : events) {
    if (const auto* k = std::get_if<KeyEvent>(&event)) {
      const Key p = k->physical.value_or(k->key);
      const Key l = k->key;
      if (!k->down) {
        input.held_by_position.erase(p);
        input.held_by_letter.erase(l);
        continue;
      }
      // A key already held is no new press, even when the event is not marked as a repeat. A
      // repeat for a key not in the set, as after a loss of focus, makes it held again but not
      // pressed.
      if (input.held_by_position.insert(p).second && !k->repeat) input.pressed_by_position.push_back(p);
      if (input.held_by_letter.insert(l).second && !k->repeat) input.pressed_by_letter.push_back(l);
      // Shift does not matter; Ctrl, Alt and the command key make a shortcut,
      // not a letter.
      if (k->physical && !k->mods.ctrl && !k->mods.alt && !k->mods.command && is_letter_name(key_name(p)) &&
          is_letter_name(key_name(l))) {
        auto candidates = consistent_with(p, l);
        // A pair that fits no layout leaves the candidates of an earlier press in this frame
        // standing.
        if (!candidates.empty()) input.layout_candidates = std::move(candidates);
      }
    } else if (const auto* f = std::get_if<FocusEvent>(&event)) {
      // Releases made while the window is not focused never arrive.
      if (!f->focused) {
        input.held_by_position.clear();
        input.held_by_letter.clear();
      }
    }
  }
}

namespace {

// Keyed by context and by the id of "tavrosel_key_input"; only the UI thread
// reads keys. A context's record goes with the context.
std::map<ImGuiContext*, KeyInput>& kept() {
  static std::map<ImGuiContext*, KeyInput> records;
  return records;
}

// Runs when ImGui shuts the context down. Were the record left behind, a later context at the same
// address would start with its held keys.
void forget(ImGuiContext* context, ImGuiContextHook*) { kept().erase(context); }

KeyInput* record(bool create) {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context) return nullptr;
  auto it = kept().find(context);
  if (it != kept().end()) return &it->second;
  if (!create) return nullptr;
  // Reached only when the context has no record yet, so the hook is added once along with the
  // record and not on every frame.
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_Shutdown;
  hook.Owner = ImHashStr("tavrosel_key_input");
  hook.Callback = forget;
  ImGui::AddContextHook(context, &hook);
  return &kept()[context];
}

}  // namespace

KeyInput input() {
  const KeyInput* r = record(false);
  return r ? *r : KeyInput{};
}

KeyInput read_frame(std::span<const InputEvent> events) {
  KeyInput* r = record(true);
  if (!r) return {};
  read_frame(*r, events);
  return *r;
}

std::vector<Layout> layouts_typing(const std::function<std::optional<Key>(Key)>& typed_at) {
  std::vector<Layout> out{Layout::Azerty, Layout::Qwerty, Layout::Qwertz};
  bool told = false;
  for (std::size_t k = 0; k <= static_cast<std::size_t>(Key::Z); ++k) {
    const Key place = static_cast<Key>(k);
    const std::optional<Key> typed = typed_at(place);
    // A place that types no letter says nothing either way: the place of M gives a comma under
    // Azerty.
    if (!typed || !is_letter_name(key_name(*typed))) continue;
    told = true;
    const std::vector<Layout> fit = consistent_with(place, *typed);
    std::erase_if(out, [&](Layout l) { return !contains(fit, l); });
  }
  // With no letter told, all three layouts are still in the list, which would read as if each had
  // been found to fit.
  if (!told) out.clear();
  return out;
}

std::optional<Layout> switch_to(const KeyInput& input, Layout current, bool detect_layout) {
  if (!detect_layout || input.layout_candidates.empty() || contains(input.layout_candidates, current))
    return std::nullopt;
  // Several candidates resolve by enumeration order: W typed at the place of W while Azerty is set
  // leaves Qwerty and Qwertz, and Qwerty is taken.
  return input.layout_candidates.front();
}

std::string switch_notice(Layout layout) {
  // Forward, left, back, right, as label names them. Qwertz shares WASD because printed changes
  // none of those four keys for it.
  const std::string_view drive = layout == Layout::Azerty ? "ZQSD" : "WASD";
  return fmt::format(
      "Your keyboard looks like {}: keys are now named for it (drive with {}{}{}{}). Options in the top bar to "
      "change.",
      upper_name(layout), drive[0], drive[1], drive[2], drive[3]);
}

}  // namespace client::keys
