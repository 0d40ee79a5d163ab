// The shell tree pane laid out without a window: indents, triangles, the
// texts that fit beside a problem mark, and the toolbar's enabled buttons.
#include "client/ammo/tree.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim/shell/shell_model.hpp"
#include "tests/client/ammo/ammo_fixtures.hpp"

namespace ammo_tree_test {

using namespace client::ammo;

// 6 points a character at 12 points, in proportion at other sizes.
const TextWidth tree_measure = [](float size, std::string_view text) {
  return 0.5f * size * static_cast<float>(text.size());
};

TEST(ShellTree, RowsLaidOut) {
  const sim::ShellDesign ap = sim::shell_model::stock_round("75 mm AP").value();
  const std::vector<Row> one = rows(ap, {});
  ASSERT_EQ(one.size(), 1u);
  const TreeRowLook plain = tree_row_look(ap, one[0], true, std::nullopt, 400, tree_measure);
  EXPECT_EQ(plain.x, 6.0f);
  EXPECT_FALSE(plain.connectors);
  EXPECT_FALSE(plain.folded);
  EXPECT_EQ(plain.name, with_calibre(ap));
  EXPECT_EQ(plain.second, "solid shot, no fuse");
  EXPECT_TRUE(plain.second_shown);
  EXPECT_EQ(plain.name_colour, client::painter::Rgba::opaque(255, 255, 255));
  EXPECT_FALSE(plain.badge);
  EXPECT_EQ(plain.hover, summary(ap));

  const sim::ShellDesign carrier = client::test::broken_carrier();
  const std::vector<Row> open = rows(carrier, {});
  ASSERT_GE(open.size(), 3u);
  const TreeRowLook top = tree_row_look(carrier, open[0], false, std::nullopt, 400, tree_measure);
  EXPECT_EQ(top.folded, false);
  const TreeRowLook child = tree_row_look(carrier, open[1], false, std::string("too big"), 800, tree_measure);
  EXPECT_EQ(child.x, 26.0f);
  EXPECT_TRUE(child.connectors);
  EXPECT_TRUE(child.badge);
  EXPECT_EQ(child.name_colour, client::painter::Rgba::opaque(255, 110, 110));
  EXPECT_TRUE(child.hover.ends_with("\n\ntoo big"));
  // The second text ends 6 points and the badge's 20 before the edge; the
  // name stops before it.
  const float w = tree_measure(11, child.second);
  ASSERT_TRUE(child.second_shown);
  EXPECT_EQ(child.second_at, 800 - (w + 26));
  EXPECT_EQ(child.name_end, 800 - 20 - (w + 10));
  // Too narrow for the second text: it is left out and the name stops 4
  // points before the badge.
  const TreeRowLook narrow = tree_row_look(carrier, open[1], false, std::string("too big"), 120, tree_measure);
  EXPECT_FALSE(narrow.second_shown);
  EXPECT_EQ(narrow.name_end, 120 - 20 - 4);
  // Folded: the triangle points right and the batches are left out.
  const std::vector<Path> folded{Path{}};
  const std::vector<Row> shut = rows(carrier, folded);
  ASSERT_EQ(shut.size(), 1u);
  EXPECT_EQ(tree_row_look(carrier, shut[0], false, std::nullopt, 400, tree_measure).folded, true);
}

TEST(ShellTree, ToolbarFollowsTheSelection) {
  const sim::ShellDesign carrier = client::test::broken_carrier();  // two batches
  const auto enabled = [&](const Path& p) {
    std::vector<bool> out;
    for (const TreeButton& b : tree_buttons(carrier, p)) out.push_back(b.enabled);
    return out;
  };
  EXPECT_EQ(enabled({}), (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(enabled({0}), (std::vector<bool>{false, true, true, false, true}));
  EXPECT_EQ(enabled({1}), (std::vector<bool>{true, true, true, true, false}));  // the pod is a carrier
  const sim::ShellDesign ap = sim::shell_model::stock_round("75 mm AP").value();
  EXPECT_EQ(tree_buttons(ap, {}).front().enabled, false);
  EXPECT_EQ(tree_buttons(carrier, {1})[3].action, (Action{Action::Kind::Move, {1}, -1}));
}

// Rows 24 points high, 28 apart: a pane is as high as its rows need, up to
// its most; one that scrolls is its most high where there is room, and never
// lower than 100 points (or its most); bringing a row into view stops at a
// row's top edge.
TEST(ShellTree, PaneHeightAndItsFloorWhenItScrolls) {
  struct Case {
    std::size_t rows;
    float most, available, height;
  };
  const std::vector<Case> cases{
      {1, 96, 500, 32},    // as high as the rows need, with 4 points to spare
      {3, 96, 500, 88},
      {4, 96, 500, 96},    // 3.4 rows show: the cut one says there is more
      {9, 96, 500, 96},
      {9, 96, 40, 96},     // short of room, the Drawing tab's pane keeps its 96
      {5, 150, 500, 144},
      {6, 150, 500, 150},
      {9, 150, 120, 120},  // short of room, the Fields tab's pane shrinks...
      {9, 150, 60, 100},   // ...but not below 100
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(tree_pane_height(c.rows, 28, 4, c.most, c.available), c.height)
        << c.rows << " rows, at most " << c.most << ", " << c.available << " available";
  EXPECT_EQ(tree_scroll_to(0, 9, 3, 28), 0.0f);
  EXPECT_EQ(tree_scroll_to(4, 9, 3, 28), 3 * 28.0f);  // row 4 in the middle
  EXPECT_EQ(tree_scroll_to(8, 9, 3, 28), 6 * 28.0f);  // the last rows, not past them
  EXPECT_EQ(tree_scroll_to(2, 3, 3, 28), 0.0f);       // every row shows
}

}  // namespace ammo_tree_test
