/*
 * Turns the text of an event script into typed events sorted by pass, and later turns those events
 * into input for one pass. parse_script takes off line ends, comments and the pass number, then
 * hands the rest to event_of, which picks the event by its first word and checks its arguments. An
 * error travels up as a short phrase, gets its line number in parse_script and ends the parse.
 * World points stay in metres in the script, because only as_input is given a view to place them
 * on the screen. Nothing is kept between calls.
 */
#include "client/workplace/script.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "client/workplace/view.hpp"

namespace client::workplace {

namespace {

// The position in this list is the numeric value of the Key, in both directions of the lookup, so
// the order must follow the enum. A list that is too long fails to compile, but one that is too
// short compiles with empty names at its end.
constexpr std::array<std::string_view, key_count> key_names{
    "A",     "B",      "C",         "D",         "E",     "F",      "G",      "H",         "I",
    "J",     "K",      "L",         "M",         "N",     "O",      "P",      "Q",         "R",
    "S",     "T",      "U",         "V",         "W",     "X",      "Y",      "Z",         "0",
    "1",     "2",      "3",         "4",         "5",     "6",      "7",      "8",         "9",
    "Minus", "Equals", "Plus",      "Period",    "Comma", "Semicolon", "Quote", "Slash",   "Backslash",
    "OpenBracket", "CloseBracket", "Backtick", "Space", "Enter", "Escape", "Tab", "Backspace", "Insert",
    "Delete", "Home",  "End",       "PageUp",    "PageDown", "Up",  "Down",   "Left",      "Right",
    "F1",    "F2",     "F3",        "F4",        "F5",    "F6",     "F7",     "F8",        "F9",
    "F10",   "F11",    "F12"};

// The words of a line after its pass, split at spaces.
std::vector<std::string_view> words(std::string_view s) {
  // The views point into `s`, so they last only as long as the script's text does.
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

std::optional<double> number(std::string_view w) {
  double v = 0.0;
  const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  // The whole word has to be the number: "12px" stops early at "p" and is refused. from_chars also
  // reads "inf" and "nan", which the last test turns away.
  if (ec != std::errc{} || end != w.data() + w.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// No words give no modifiers held, and a repeated word changes nothing. A single unknown word
// refuses the whole list.
std::optional<Modifiers> modifiers(std::span<const std::string_view> ws) {
  Modifiers m;
  for (const std::string_view w : ws) {
    if (w == "shift") m.shift = true;
    else if (w == "ctrl") m.ctrl = true;
    else if (w == "alt") m.alt = true;
    else return std::nullopt;
  }
  return m;
}

sim::Result<ScriptEvent> event_of(std::string_view rest) {
  const std::vector<std::string_view> w = words(rest);
  if (w.empty()) return std::unexpected("no event");
  const std::string_view name = w[0];
  // The early return on an empty line keeps `w.size() - 1` from wrapping round.
  const std::span<const std::string_view> args(w.data() + 1, w.size() - 1);
  if (name == "text") {
    // The text is what follows the word and one space, as it stands.
    const std::size_t at = rest.find("text") + 4;
    // For " text hi" the word is found at 1, `at` is 5 and the text begins at 6. Further spaces
    // belong to the text, and the test on `at` covers a line that ends right after the word.
    const std::string_view text = at < rest.size() ? rest.substr(at + 1) : std::string_view{};
    if (text.empty()) return std::unexpected("text with nothing to type");
    return ScriptEvent{InputEvent{TextEvent{std::string(text)}}};
  }
  if (name == "move" || name == "at") {
    if (args.size() != 2) return std::unexpected(fmt::format("{} takes x and y", name));
    const auto x = number(args[0]), y = number(args[1]);
    if (!x || !y) return std::unexpected(fmt::format("{} takes two numbers", name));
    if (name == "at") return ScriptEvent{WorldMove{{*x, *y}}};
    // Checked before the narrowing to float. A world point has passed by already, as its place on
    // the screen is tested in as_input.
    if (std::fabs(*x) > 1e6 || std::fabs(*y) > 1e6) return std::unexpected("the pointer is beyond any screen");
    return ScriptEvent{InputEvent{PointerMove{static_cast<float>(*x), static_cast<float>(*y)}}};
  }
  if (name == "press" || name == "release") {
    Button b = Button::Primary;
    if (args.size() == 1 && args[0] == "right") b = Button::Secondary;
    else if (args.size() == 1 && args[0] == "middle") b = Button::Middle;
    else if (!args.empty()) return std::unexpected(fmt::format("{} takes right, middle or nothing", name));
    return ScriptEvent{InputEvent{ButtonEvent{b, name == "press", {}}}};
  }
  if (name == "key" || name == "down" || name == "up") {
    if (args.empty()) return std::unexpected(fmt::format("{} takes a key", name));
    const auto key = key_named(args[0]);
    if (!key) return std::unexpected(fmt::format("'{}' is no key", args[0]));
    const auto mods = modifiers(args.subspan(1));
    if (!mods) return std::unexpected("modifiers are shift, ctrl and alt");
    KeyEvent e;
    e.key = *key;
    e.physical = *key;
    e.mods = *mods;
    // "key" and "down" give the same event here; the matching release of a tap is added by
    // parse_script.
    e.down = name != "up";
    return ScriptEvent{InputEvent{e}};
  }
  if (name == "mods") {
    const auto mods = modifiers(args);
    if (!mods) return std::unexpected("modifiers are shift, ctrl and alt");
    return ScriptEvent{InputEvent{ModifiersEvent{*mods}}};
  }
  if (name == "wheel") {
    // A wrong count of arguments and a word that is no number both end up empty here, and so share
    // one message.
    const auto dy = args.size() == 1 ? number(args[0]) : std::nullopt;
    if (!dy || std::fabs(*dy) > 1000.0) return std::unexpected("wheel takes a number of notches");
    return ScriptEvent{InputEvent{WheelEvent{0.0f, static_cast<float>(*dy), {}}}};
  }
  if (name == "leave") return ScriptEvent{InputEvent{PointerLeft{}}};
  if (name == "tool") {
    if (args.size() != 1) return std::unexpected("tool takes a tool's name");
    // The index of the name becomes the Tool, so names_of must list the names in the order of the
    // enum.
    const auto all = names_of(Tool{});
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i] == args[0]) return ScriptEvent{ToolChoice{static_cast<Tool>(i)}};
    return std::unexpected(fmt::format("'{}' is no tool", args[0]));
  }
  if (name == "place") {
    // In the order of PlaceRequest::What, since the index is cast to it: "medbay" is at 2, which
    // is MedBay.
    constexpr std::array<std::string_view, 6> what{"tank", "rack", "medbay", "scrapbin", "engine", "mount"};
    if (args.size() == 1)
      for (std::size_t i = 0; i < what.size(); ++i)
        if (what[i] == args[0]) return ScriptEvent{PlaceRequest{static_cast<PlaceRequest::What>(i)}};
    return std::unexpected("place takes tank, rack, medbay, scrapbin, engine or mount");
  }
  return std::unexpected(fmt::format("'{}' is no event", name));
}

}  // namespace

// Case counts: "a" is no key, "A" is.
std::optional<Key> key_named(std::string_view name) {
  for (std::size_t i = 0; i < key_names.size(); ++i)
    if (key_names[i] == name) return static_cast<Key>(i);
  return std::nullopt;
}

// The reverse of key_named; a value past the table gives an empty name.
std::string_view script_name(Key key) {
  const auto i = static_cast<std::size_t>(key);
  return i < key_names.size() ? key_names[i] : std::string_view{};
}

sim::Result<Script> parse_script(std::string_view text, std::size_t max_passes, std::size_t max_events) {
  Script script;
  std::size_t line_no = 0, events = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline leaves `end` at npos, where adding 1 would wrap to 0 and read
    // the same text for ever.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A comment runs to the end of the line, except inside typed text.
    const std::size_t hash = line.find('#');
    const std::size_t typed = line.find(" text ");
    // In "3 text a#b" the hash comes after " text " and is typed; in "3 key A # text" it comes
    // first and cuts the line.
    if (hash != std::string_view::npos && (typed == std::string_view::npos || hash < typed)) line = line.substr(0, hash);
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) continue;
    std::size_t pass = 0;
    const auto [after, ec] = std::from_chars(line.data() + i, line.data() + line.size(), pass);
    if (ec != std::errc{} || after == line.data() + i)
      return std::unexpected(fmt::format("line {}: it must begin with its pass", line_no));
    // This bound comes before the resize below, so a huge pass number is refused instead of
    // allocated. With a limit of 100 the last pass allowed is 99.
    if (pass >= max_passes) return std::unexpected(fmt::format("line {}: more than {} passes", line_no, max_passes));
    // The last pass so far is size - 1, and more events may join it. After pass 4 the size is 5:
    // another 4 passes (5 < 5 is false), while 3 is refused (4 < 5).
    if (!script.passes.empty() && pass + 1 < script.passes.size())
      return std::unexpected(fmt::format("line {}: the pass goes back", line_no));
    if (++events > max_events) return std::unexpected(fmt::format("line {}: more than {} events", line_no, max_events));
    const std::string_view rest(after, line.data() + line.size());
    auto event = event_of(rest);
    if (!event) return std::unexpected(fmt::format("line {}: {}", line_no, event.error()));
    // Passes that were skipped come into being empty: a first line for pass 3 also makes 0, 1 and
    // 2.
    if (script.passes.size() <= pass) script.passes.resize(pass + 1);
    script.passes[pass].push_back(std::move(*event));
    // "key" is a tap: down and up in one pass, which the input layer keeps
    // as a press even when both fall in one frame.
    if (rest.substr(rest.find_first_not_of(" \t")).starts_with("key ")) {
      // Copied from the press just stored, so that the release carries the same key and modifiers.
      // event_of makes a KeyEvent for this word, so neither get can throw.
      KeyEvent up = std::get<KeyEvent>(std::get<InputEvent>(script.passes[pass].back()));
      up.down = false;
      script.passes[pass].push_back(ScriptEvent{InputEvent{up}});
    }
  }
  return script;
}

std::optional<InputEvent> as_input(const ScriptEvent& event, const View& view) {
  if (const auto* input = std::get_if<InputEvent>(&event)) return *input;
  if (const auto* world = std::get_if<WorldMove>(&event)) {
    const sim::Vec2 s = to_screen(view, world->at);
    // A view can throw a point far off or to no finite place; such a move is dropped before the
    // cast to float. The caller sees the same empty result as for an event that is no input.
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || std::fabs(s.x) > 1e7 || std::fabs(s.y) > 1e7) return std::nullopt;
    return InputEvent{PointerMove{static_cast<float>(s.x), static_cast<float>(s.y)}};
  }
  return std::nullopt;
}

}  // namespace client::workplace
