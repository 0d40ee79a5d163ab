// Drives the Design workplace (its canvas tools and keys, without a window
// or toolkit) with event scripts made from the bytes: the first byte picks
// the design, every four after it make one script line (what, and three
// arguments). The script is written as text and read back, as a recorded
// one would be; the raw bytes go to the script reader too. Nothing may
// crash or hang, every design committed must be the one compiled, no drag
// may stay open once the button is up, and undoing everything must give
// back the start.
//
// Bounded per input: the reader takes at most 40 passes and 120 events;
// the workplace, copied from one built once per process, is driven by at
// most `max_events` lines in `max_passes` passes, on designs of at most the
// wedge tank's size. Every change compiles the design and the check after
// each pass compiles it again, so that a longer script costs as many
// compiles as it has events.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "client/editor/compiled.hpp"
#include "client/workplace/headless.hpp"
#include "client/workplace/script.hpp"
#include "fuzz/editor_fixture.hpp"
#include "fuzz/fuzz_target.hpp"
#include "sim/design/samples.hpp"

namespace fuzz_canvas {

namespace {

using client::workplace::HeadlessDesign;

constexpr std::size_t read_passes = 40, read_events = 120;  // what the reader takes
constexpr std::size_t max_passes = 6, max_events = 12;     // what drives the workplace
constexpr double width = 900.0, height = 640.0;

sim::Blueprint design_of(std::uint8_t pick) {
  switch (pick % 4) {
    case 0: return sim::Blueprint("empty");
    case 1: {
      // A small hull with one of each sizable part.
      sim::Blueprint d = sim::samples::box_hull(4.0, 2.4, 0.05);
      d.engines.push_back({"engine 1", {-1.2, 0.0}, 0.0, 150000.0});
      d.tanks.push_back({"fuel tank 1", {0.4, 0.7}, 0.0, 0.9, 0.3});
      sim::AmmoRack rack;
      rack.name = "rack 1";
      rack.pos = {0.4, -0.7};
      rack.length = 0.7;
      rack.width = 0.6;
      d.racks.push_back(rack);
      d.tracks.push_back({{-2.0, 1.5}, {2.0, 1.5}, 0.45});
      return d;
    }
    case 2: return sim::samples::box_hull(3.0, 2.0, 0.04);
    default: return sim::samples::wedge_tank();
  }
}

constexpr std::array<std::string_view, 25> keys{"Escape", "Delete", "Backspace", "Enter", "Left",  "Right",
                                                 "Up",     "Down",   "Z",         "Y",     "A",     "V",
                                                 "M",      "B",      "C",         "D",     "S",     "Tab",
                                                 "0",      "1",      "2",         "5",     "X",     "Space", "R"};
constexpr std::array<std::string_view, 8> texts{"3 x 1.5", "1", "0.5x0.2", "2 *", "x", "1e9 x 1e9", "-1 x 2", "\u00D7"};
constexpr std::array<std::string_view, 6> places{"tank", "rack", "medbay", "scrapbin", "engine", "mount"};

std::string mods_of(std::uint8_t bits) {
  std::string m;
  if (bits & 1) m += " shift";
  if (bits & 2) m += " ctrl";
  if (bits & 4) m += " alt";
  return m;
}

// One script line of the pass from four bytes (the first's top bit is the
// caller's: it starts a new pass).
std::string line_of(const std::uint8_t* b, std::size_t pass, const HeadlessDesign& w) {
  const auto unit = [](std::uint8_t v) { return v / 255.0; };
  const auto box = w.editor.bounds().value_or(std::pair{sim::Vec2{-5, -3}, sim::Vec2{5, 3}});
  switch (b[0] % 16) {
    case 0:
    case 1:
      return fmt::format("{} move {} {}", pass, unit(b[1]) * width, unit(b[2]) * height);
    case 2:
    case 3: {
      const double x = box.first.x - 1.0 + (box.second.x - box.first.x + 2.0) * unit(b[1]);
      const double y = box.first.y - 1.0 + (box.second.y - box.first.y + 2.0) * unit(b[2]);
      return fmt::format("{} at {} {}", pass, x, y);
    }
    case 4: return fmt::format("{} press{}", pass, b[1] & 1 ? " right" : "");
    case 5: return fmt::format("{} release{}", pass, b[1] & 1 ? " right" : "");
    case 6:
    case 7: return fmt::format("{} key {}{}", pass, keys[b[1] % keys.size()], mods_of(b[2]));
    case 8: return fmt::format("{} down {}{}", pass, keys[b[1] % keys.size()], mods_of(b[2]));
    case 9: return fmt::format("{} up {}{}", pass, keys[b[1] % keys.size()], mods_of(b[2]));
    case 10: return fmt::format("{} text {}", pass, texts[b[1] % texts.size()]);
    case 11: return fmt::format("{} mods{}", pass, mods_of(b[1]));
    case 12: return fmt::format("{} wheel {}", pass, static_cast<int>(b[1] % 9) - 4);
    case 13: {
      const auto names = client::names_of(client::Tool{});
      return fmt::format("{} tool {}", pass, names[b[1] % names.size()]);
    }
    case 14: return fmt::format("{} place {}", pass, places[b[1] % places.size()]);
    default: return fmt::format("{} leave", pass);
  }
}

// The compiled vehicle is the current design's: the figures compared are
// worked out afresh from the design (the vehicle and the painted faces),
// without the rest of a rebuild.
bool compiled_follows(const client::EditorState& e) {
  const sim::Vehicle fresh = e.design.compile_vehicle();
  const std::size_t faces = fresh.hull.arrangement.faces.empty() ? 0 : fresh.hull.arrangement.faces.size() - 1;
  return e.design.lines.size() == e.compiled.line_count && faces == e.compiled.face_count &&
         client::fills_of(fresh.hull).second == e.compiled.painted_faces &&
         fresh.engines.size() == e.compiled.engine_count && fresh.tracks.size() == e.compiled.track_count &&
         fresh.issues.size() == e.compiled.vehicle.issues.size();
}

// One workplace per design, made before the first input; each input drives
// a copy, so that every input starts from the same state.
const std::vector<HeadlessDesign>& workplaces() {
  static const std::vector<HeadlessDesign> all = [] {
    std::vector<HeadlessDesign> out;
    for (std::uint8_t k = 0; k < 4; ++k) out.emplace_back(design_of(k), width, height);
    return out;
  }();
  return all;
}

int made_once(int*, char***) {
  (void)workplaces();
  fuzz::fill_journal();
  return 0;
}

}  // namespace

TAVROSEL_FUZZ_TARGET_INIT(canvas, made_once) {
  // The reader on its own, with whatever the bytes say.
  (void)client::workplace::parse_script(std::string_view(reinterpret_cast<const char*>(data), size), read_passes,
                                        read_events);
  if (size < 1) return 0;
  HeadlessDesign w = workplaces()[data[0] % workplaces().size()];
  const sim::Blueprint start = w.editor.design;

  std::size_t pass = 0, events = 0;
  std::string text;  // the lines of the pass being written
  const auto run_pass = [&] {
    if (text.empty()) return;
    const auto script = client::workplace::parse_script(text, read_passes, read_events);
    if (!script || script->passes.size() != pass + 1) __builtin_trap();  // what was written reads back
    text.clear();
    const sim::Blueprint before = w.editor.design;
    w.pass(script->passes.back());
    if (!(w.editor.design == before) && !compiled_follows(w.editor)) __builtin_trap();
    if (w.editor.undo_stack.size() + w.editor.redo_stack.size() > client::EditorState::max_undo) __builtin_trap();
  };
  for (std::size_t at = 1; at + 4 <= size && events < max_events; at += 4, ++events) {
    // A pass's lines are made against the view the workplace has before it.
    if (data[at] & 0x80) {
      run_pass();
      if (++pass >= max_passes) break;
    }
    text += line_of(data + at, pass, w) + "\n";
  }
  run_pass();

  // Let go of everything: no drag stays open.
  const auto end = client::workplace::parse_script("0 release\n0 release right\n0 mods\n0 key Escape\n");
  w.pass(end->passes[0]);
  if (w.editor.drag_start || w.editor.part_drag || w.editor.resize_drag) __builtin_trap();
  if (!compiled_follows(w.editor)) __builtin_trap();

  // Undo to the start.
  while (w.editor.undo()) {
  }
  if (!(w.editor.design == start)) __builtin_trap();
  return 0;
}

}  // namespace fuzz_canvas
