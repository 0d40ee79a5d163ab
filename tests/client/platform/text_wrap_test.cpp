// Where a wrapped text may break, and the client's wrap that keeps to it.
#include "client/platform/text_wrap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "client/platform/shell.hpp"

namespace client {
namespace {

TEST(TextWrap, WhereABreakFalls) {
  struct Case {
    std::string_view before, between, after;
    std::optional<std::string> split;
  };
  const std::vector<Case> cases{
      {"Endurance (0.", "", "27 L/s)", "a number"},
      {"Hosting at 192.168.1.", "", "23.", "a number"},
      {"hull_wid", "", "th / 3", "a word"},
      {"reports/2026-12-27T22-51-27Z-the-gunne", "", "r-got-stuck", "a word"},
      {"Station (1.30,", " ", "-0.35)", "a bracketed figure"},
      {"Endurance (0.27", " ", "L/s)", "a number and its unit"},
      {"The round, 75", " ", "mm AP-cluster", "a number and its unit"},
      {"Hits 5.3", " ", "± 1.8", "a figure"},
      {"Hits 5.3 ±", " ", "1.8 (12 runs)", "a figure"},
      {"Price 308,558", " ", "c", "a number and its unit"},
      {"The round,", " ", "75 mm AP-cluster", std::nullopt},
      {"Fired 3", " ", "rounds at the tank", std::nullopt},
      {"5.3 ± 1.8 (12 runs,", " ", "2 not out)", std::nullopt},  // a bracket of words
      {"Values 1,", " ", "2 and 3", std::nullopt},
      {"Crew harmed", " ", "per hit", std::nullopt},
      {"Sentence.", " ", "Next one", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text_wrap::bad_break(c.before, c.between, c.after), c.split) << c.before << "|" << c.after;
}

// The toolkit's wrap of `text` to the width of `first_line` (and the rest
// of the text on later lines), the client's beside it.
struct Wraps {
  HeadlessShell shell{400, 300};
  Wraps() { ImGui::SetCurrentContext(shell.context()); }
  float width_of(std::string_view text) const {
    const ImFont& font = *shell.faces().body;
    return font.CalcTextSizeA(font.FontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x + 1.0f;
  }
  std::string wrap(std::string_view text, float width) const {
    const ImFont& font = *shell.faces().body;
    return text_wrap::wrapped(font, font.FontSize, text, width);
  }
};

TEST(TextWrap, BreaksMovedBackOffFiguresAndKeptElsewhere) {
  Wraps w;
  struct Case {
    std::string text, fits, wrapped;
  };
  const std::vector<Case> cases{
      // The toolkit would break after the point of "0.27", and after a dot
      // of the address: the break goes back to the blank before.
      {"Endurance (0.27 L/s)", "Endurance (0.", "Endurance\n(0.27 L/s)"},
      {"Hosting at 192.168.1.23. Over", "Hosting at 192.168.1.", "Hosting at\n192.168.1.23. Over"},
      // Between a number and its unit, and inside a bracket of figures.
      {"Speed 5.82 m", "Speed 5.82", "Speed\n5.82 m"},
      {"Station (1.30, -0.35)", "Station (1.30,", "Station\n(1.30, -0.35)"},
      // A sound break stays where the toolkit puts it; blanks at it go.
      {"Endurance of the fuel", "Endurance of", "Endurance of\nthe fuel"},
      {"Sentence.  Next one", "Sentence.", "Sentence.\nNext one"},
      // Line feeds of the text stay, and each paragraph wraps on its own.
      {"Top\nEndurance (0.27 L/s)", "Endurance (0.", "Top\nEndurance\n(0.27 L/s)"},
      // No sound break on the line: the toolkit's stands.
      {"(0.5)", "(0.", "(0.\n5)"},
  };
  for (const Case& c : cases) EXPECT_EQ(w.wrap(c.text, w.width_of(c.fits)), c.wrapped) << c.text;
}

TEST(TextWrap, WideEnoughOrNoWidthLeavesTheTextAsItIs) {
  Wraps w;
  for (const std::string_view text : {"", "One line", "Two\nlines", "Ends with a line feed\n"}) {
    EXPECT_EQ(w.wrap(text, 1000.0f), text);
    EXPECT_EQ(w.wrap(text, 0.0f), text);
  }
  // A word longer than the line is split as the toolkit splits it, a
  // character at least to a line.
  const std::string narrow = w.wrap("Behemoth", 1.0f);
  EXPECT_EQ(std::count(narrow.begin(), narrow.end(), '\n'), 7);
}

// The painters' wrap, measured by the caller: a character is 1 point here.
TEST(TextWrap, WordLinesKeepFiguresWhole) {
  const auto measure = [](std::string_view line) { return static_cast<float>(line.size()); };
  struct Case {
    std::string_view text;
    float width;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases{
      {"stops at a bore of 75 mm here", 21, {"stops at a bore of", "75 mm here"}},
      {"a calibre of 75 mm", 100, {"a calibre of 75 mm"}},
      {"an unbreakable-word here", 5, {"an", "unbreakable-word", "here"}},
      {"one\ntwo three", 7, {"one", "two", "three"}},
      {"0.0040 s  shell #0", 100, {"0.0040 s  shell #0"}},  // blanks inside a line stay
      {"75 mm", 2, {"75", "mm"}},                           // no sound break at all: the break stays
  };
  for (const Case& c : cases) EXPECT_EQ(text_wrap::word_lines(c.text, c.width, measure), c.lines) << c.text;
}

TEST(TextWrap, APathBreaksAfterItsFolders) {
  Wraps w;
  const ImFont& font = *w.shell.faces().body;
  const auto wrap = [&](std::string_view path, float width) {
    return text_wrap::wrapped_path(font, font.FontSize, path, width);
  };
  struct Case {
    std::string path, fits, wrapped;
  };
  const std::vector<Case> cases{
      // Wide enough: as it stands.
      {"/tmp/t/bug-reports/2026-12-27-the-gunner", "/tmp/t/bug-reports/2026-12-27-the-gunner",
       "/tmp/t/bug-reports/2026-12-27-the-gunner"},
      // The name on a line of its own, never "the-gunne" / "r".
      {"/tmp/t/bug-reports/2026-12-27-the-gunner", "/tmp/t/bug-reports/2026-12-27-the-gun",
       "/tmp/t/bug-reports/\n2026-12-27-the-gunner"},
      // Folders taking the lines they fill.
      {"/tmp/tavrosel/bug-reports/2026-12-27", "/tmp/tavrosel/", "/tmp/tavrosel/\nbug-reports/\n2026-12-27"},
      {"C:\\Users\\Ann\\bug-reports", "C:\\Users\\Ann\\", "C:\\Users\\Ann\\\nbug-reports"},
      // A name longer than a line starts one and breaks after its dashes.
      {"/tmp/t/2026-12-27-the-gunner-got-stuck", "2026-12-27-the-gunner-",
       "/tmp/t/\n2026-12-27-the-gunner-\ngot-stuck"},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap(c.path, w.width_of(c.fits)), c.wrapped) << c.fits;
  EXPECT_EQ(wrap("/tmp/t/bug-reports", 0.0f), "/tmp/t/bug-reports");
  // A piece longer than a line between its marks: by its characters, each
  // line within the width.
  const float width = w.width_of("Beh");
  const std::string narrow = wrap("/Behemoth", width);
  std::string joined;
  for (std::size_t from = 0; from <= narrow.size();) {
    const std::size_t lf = std::min(narrow.find('\n', from), narrow.size());
    const std::string line = narrow.substr(from, lf - from);
    EXPECT_FALSE(line.empty()) << narrow;
    EXPECT_LE(w.width_of(line) - 1.0f, width) << line;
    joined += line;
    from = lf + 1;
  }
  EXPECT_EQ(joined, "/Behemoth");
  EXPECT_GE(std::count(narrow.begin(), narrow.end(), '\n'), 2);
}

}  // namespace
}  // namespace client
