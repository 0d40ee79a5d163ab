#pragma once
// The Design workplace without a window or toolkit: a canvas of a given
// size with its view, the editor and the tools, driven pass by pass by
// script events. It gathers the pointer facts and the keys from the events
// alone, the way the application gathers them from its toolkit, with no
// designer window over the canvas and no typed size box. The fuzz target
// and the tests that need no toolkit run it.

#include <span>
#include <string>
#include <vector>

#include "client/editor/editor_state.hpp"
#include "client/workplace/script.hpp"
#include "client/workplace/tools.hpp"
#include "client/workplace/view.hpp"

namespace client::workplace {

class HeadlessDesign {
 public:
  // The canvas spans (0, 0) to (width, height) points; the view shows the
  // design's bounds in its middle.
  HeadlessDesign(sim::Blueprint design, double width, double height);

  EditorState editor;
  Tools tools;
  Tool tool = Tool::Select;
  std::string status;
  View view;

  // One pass (frame) with these events in order; the undo steps it made
  // take its status line's words (EditorState::name_steps), as the
  // application's frame gives them.
  void pass(std::span<const ScriptEvent> events);
  // Every pass of a script.
  void run(const Script& script);

  // A size label here is this wide per character (and 17 points high):
  // there is no font to measure it by.
  static constexpr double label_char_width = 7.0;

 private:
  void pass_events(std::span<const ScriptEvent> events);

  double width_, height_;
  sim::Vec2 mouse_;
  bool mouse_known_ = false;
  bool primary_down_ = false;
  Modifiers mods_;
};

}  // namespace client::workplace
