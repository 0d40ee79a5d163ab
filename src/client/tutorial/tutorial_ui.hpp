#pragma once
// The Help window's content: the Tutorial page (the chapters, the current
// step and the buttons that move through the tour) and the Controls page
// (every key of the game, the sections of the current workplace first).
// It changes only the `Tutorial` it is given; the frame writes the progress.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/tutorial/tutorial.hpp"

namespace client::fonts {
struct Faces;
}

namespace client::tutorial_ui {

// One row of the controls list: a key text (which may hold action
// placeholders) and what it does.
struct KeyRow {
  std::string_view key, description;
};
struct Section {
  std::string_view title;
  std::span<const KeyRow> rows;
};

// The six sections in their own order.
std::span<const Section> sections();
// The Drive and "In a match" sections' rows, which the drive panel and the
// match menu list as well.
std::span<const KeyRow> drive_keys();
std::span<const KeyRow> match_keys();
// The keys of the match's change-tank row, which a match without a change
// of vehicle leaves out of its list.
inline constexpr std::string_view change_tank_keys = "{change_tank}";
// The order the Controls page shows them in for a mode (0 Design, 1 Firing
// range, 2 Drive, 3 the Multiplayer screen): the mode's own first.
std::array<std::size_t, 6> section_order(std::uint8_t mode);

// The tour's buttons, as the Tutorial page shows and applies them.
struct Forward {
  std::string_view label;  // "Finish", "Next →" or "Next"
  bool filled = false;     // drawn in dark green
};
Forward forward_button(const tutorial::Tutorial& t);
// The forward button pressed: the step marked done, then the next step, or
// on the last one the window closed.
void press_forward(tutorial::Tutorial& t);
// "Skip chapter": the first step of the next chapter; nothing in the last.
void skip_chapter(tutorial::Tutorial& t);
// A chapter's mark and count ("3/6").
enum class Mark : std::uint8_t { Done, Current, Waiting };
Mark chapter_mark(const tutorial::Tutorial& t, std::size_t chapter);
std::string chapter_count(const tutorial::Tutorial& t, std::size_t chapter);

// The page selector, the page and the footer; folded (`Tutorial::folded`),
// the strip: the step's title and text, the forward button and Open.
void show(tutorial::Tutorial& t, const fonts::Faces& faces);
// The strip's content width, points: narrow enough to stand beside the
// panels of the firing range at 1024 points across.
inline constexpr float strip_width = 250.0f;
// The content width of a page, or of the strip, points.
float content_width(tutorial::Page page, bool folded = false);

// Where the Help window stands clear of what the step points at: a
// rectangle, left, top, right and bottom, in screen points.
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const Box&) const = default;
};
// The top-left corner for a window of `width` by `height` inside `screen`
// that covers least of the `first` boxes, then least of the `clear` boxes,
// then least of the `later` ones (`ui::place_window`): `preferred` itself,
// the screen's corners (16 points from its sides, 44 from its top and
// bottom; it keeps within those 44) or beside one of the boxes, 8 points
// off it; of equal choices the nearest to `preferred`, so a window that
// covers nothing stays where it is.
struct Spot {
  float x = 0, y = 0;
  double covered = 0;  // of the boxes, square points, where clear_spot chose it
};
Spot clear_spot(const Box& screen, float width, float height, const std::vector<Box>& clear, Spot preferred,
                const std::vector<Box>& first = {}, const std::vector<Box>& later = {});

}  // namespace client::tutorial_ui
