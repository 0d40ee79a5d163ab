// The Last shot log's lines wrapped to the panel's width.
#include "client/range/shot_log.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "client/platform/shell.hpp"
#include "client/platform/text_wrap.hpp"

namespace shot_log_test {

using client::range::EventLine;
using client::range::ShotLog;

struct Log {
  client::HeadlessShell shell{800, 600};
  const ImFont& font = *shell.faces().monospace;
  float size = font.FontSize;
  Log() { ImGui::SetCurrentContext(shell.context()); }
  float width_of(std::string_view text) const {
    return font.CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
  }
  std::vector<ShotLog::Piece> pieces(const ShotLog& log) const {
    std::vector<ShotLog::Piece> out;
    for (std::size_t i = 0; i < log.size(); ++i) out.push_back(log.piece(i));
    return out;
  }
};

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t from = text.find_first_not_of(' ', i);
    if (from == std::string_view::npos) break;
    const std::size_t to = std::min(text.find(' ', from), text.size());
    out.emplace_back(text.substr(from, to - from));
    i = to;
  }
  return out;
}

const std::vector<EventLine> lines{
    {"0.0040 s  shell #0  impact on track at 0° (450 mm normal, 450 mm along path)  [track 1]", 0.004, true},
    {"0.0046 s  shell #0  perforated 450 mm, leaving at 611 m/s  [track 1]", 0.0046, true},
    {"0.0047 s  spall #3  stopped after 0 mm of armour  [hull]", 0.0047, false},
};

TEST(ShotLog, LinesWrapAtAWordUnderTheirTextAndFitTheWidth) {
  const Log t;
  ShotLog log;
  const float width = t.width_of("0.0040 s  shell #0  impact on track at 0° (450");
  const std::vector<std::size_t> rows{0, 1, 2};
  log.lay_out(lines, rows, t.font, t.size, width);
  const std::vector<ShotLog::Piece> drawn = t.pieces(log);
  ASSERT_GT(drawn.size(), 3u);
  const float hang = t.width_of("0.0040 s  ");
  std::vector<std::string> joined(rows.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const ShotLog::Piece& p = drawn[i];
    const bool first = joined[p.row].empty();
    EXPECT_FLOAT_EQ(p.indent, first ? 0.0f : hang) << p.text;
    EXPECT_LE(p.indent + t.width_of(p.text), width + 0.5f) << p.text;
    if (!first) {
      // No break splits a figure: "450 mm" stays on one line.
      EXPECT_FALSE(client::text_wrap::bad_break(joined[p.row], " ", p.text)) << joined[p.row] << " | " << p.text;
      joined[p.row] += " ";
    }
    joined[p.row] += p.text;
  }
  // Nothing is lost but the blanks at the breaks.
  for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(words(joined[r]), words(lines[rows[r]].text));
  // A line that fits stays whole.
  log.lay_out(lines, rows, t.font, t.size, t.width_of(lines[0].text) + 1);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(log.piece(2).text, lines[2].text);
}

TEST(ShotLog, RowsChosenAnewAndNarrowPanels) {
  const Log t;
  ShotLog log;
  const float width = t.width_of("0.0046 s  shell #0  perforated 450 mm,");
  log.lay_out(lines, std::vector<std::size_t>{0, 1, 2}, t.font, t.size, width);
  // The rows of a later frame (the playhead moved, a filter) map to their own lines.
  log.lay_out(lines, std::vector<std::size_t>{2}, t.font, t.size, width);
  ASSERT_GE(log.size(), 1u);
  EXPECT_EQ(log.piece(0).row, 0u);
  EXPECT_TRUE(log.piece(0).text.starts_with("0.0047 s  spall #3"));
  // A line whose text changed at the same place is wrapped anew.
  std::vector<EventLine> changed = lines;
  changed[2].text = "0.0047 s  spall #3  stopped";
  log.lay_out(changed, std::vector<std::size_t>{2}, t.font, t.size, width);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log.piece(0).text, changed[2].text);
  // A panel so narrow that the time would take more than a third of it:
  // the later lines start at the left edge.
  const float narrow = t.width_of("0.0047 s  spall");
  log.lay_out(lines, std::vector<std::size_t>{2}, t.font, t.size, narrow);
  ASSERT_GT(log.size(), 1u);
  for (std::size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log.piece(i).indent, 0.0f);
}

}  // namespace shot_log_test
