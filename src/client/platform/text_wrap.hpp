#pragma once
// Where a text may break when it wraps. The toolkit breaks at blanks and
// after . , ; ! ? and " wherever they stand, so its own wrap splits "0.27"
// after the point, an address after any dot, and "5.82 m" between the
// number and its unit. Texts that wrap go through `wrapped`, which takes the
// toolkit's wrap and moves a break that would split a figure back to the
// last break that splits none; `bad_break` is that rule, which the scene
// runner's text-fit check also judges the toolkit's own wraps by.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/core/function_ref.hpp"

struct ImFont;

namespace client::text_wrap {

// What a line break between `before` (the text up to the break) and
// `after` (the text from the next line's first character) would split:
// "a word", "a number", "a number and its unit", "a figure" (a number beside
// an operator between numbers), "a bracketed figure" (inside brackets that
// hold only figures); nothing when the break is sound. `between` is what
// the break skips (the blanks).
std::optional<std::string> bad_break(std::string_view before, std::string_view between, std::string_view after);

// `text` with a line feed at each place where it wraps within `width`
// points in `font` at `size`: the toolkit's wrap, each break moved back to
// the last one `bad_break` allows (kept where the line has none), the
// blanks at each break dropped. Line feeds of the text stay. A width of 0
// or less leaves the text as it is.
std::string wrapped(const ImFont& font, float size, std::string_view text, float width);

// The same rule for texts a painter lays out line by line: `text` broken at
// blanks into lines no wider than `width` as `measure` gives a line's
// width, as many words to a line as fit, the break moved back to the last
// blank where `bad_break` allows one (kept where the line has none); a word
// wider than the width stands alone. A line feed always breaks; the blank
// at each break is dropped, others stay.
std::vector<std::string> word_lines(std::string_view text, float width,
                                    sim::FunctionRef<float(std::string_view)> measure);

// A file path with a line feed at each place where it wraps within `width`
// points: after a folder separator (a slash or a backslash); a name longer
// than a line starts one and breaks after a "-", "_" or ".", and inside a
// piece between these only where that piece is longer than a line. A path
// has no blanks, so `wrapped` would break it inside a name wherever the
// line ends.
std::string wrapped_path(const ImFont& font, float size, std::string_view path, float width);

// The code points of a text; malformed bytes end it.
std::vector<unsigned int> code_points(std::string_view text);
// A letter of the scripts the fonts carry (not the multiplication and
// division signs among them), and a decimal digit.
bool letter(unsigned int c);
bool digit(unsigned int c);

}  // namespace client::text_wrap
