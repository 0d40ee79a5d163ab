// The Markdown text of a munition report: the lines of each section for a
// report with every kind of figure, and what an empty report still writes.

#include <gtest/gtest.h>

#include "sim/benchmark/text.hpp"
#include "tests/sim/benchmark/munition_fixtures.hpp"

namespace sim::benchmark {
namespace munition_text_test {

using munition_fixtures::sample_munition_report;

}  // namespace munition_text_test

using namespace munition_text_test;

// Each piece is searched for separately, so the test fixes the exact text inside a piece,
// including the blank lines and headings it spans, but not the order of the pieces or the text
// between them.
TEST(MunitionText, EverySection) {
  const std::string t = text::munition(sample_munition_report());
  // Only a comma ends a piece; neighbouring literals without one join into a single string. A
  // dropped comma would therefore demand that two separate stretches of the text be adjacent. The
  // seed is 2^64 - 1, the largest 64-bit value, which printing through a double or a signed number
  // would change. An en dash marks a figure that does not exist, as at 1000 m, beyond the 600 m a
  // shell flies.
  const char* const lines[] = {
      "# Munition benchmark: 75 mm \"test\" AP\n\n"
      "75 mm, 6.79 kg, 790 m/s, solid shot. Fired from a 75 mm L/48, hand-loaded. Level: quick, seed "
      "18446744073709551615.\n\n## Summary\n\n| Figure | Value | Stock rounds (mean) | Rating | How measured |\n",
      "| Penetration at 100 m | 104 mm | 104 mm | similar | thickest steel plate perforated square on, by bisection "
      "with the real solver |\n",
      "\nReferences: the stock 75 mm rounds, fired from the same gun, quick level (75 mm HE).\n\n"
      "## Penetration against range\n\nThickest steel plate perforated square on, found by bisection with the real "
      "solver (2 seeds); nominal = the formula, square on, no ricochet or fuse.\n\n"
      "| Range | Speed left | Perforated (real) | Nominal |\n|---:|---:|---:|---:|\n"
      "| 100 m | 782 m/s | 104 ± 1 mm | 104 mm |\n"
      "| 1000 m (beyond the 600 m a shell flies in battle) | \u2013 | \u2013 mm | 0 mm |\n"
      "\n## Penetration against angle (100 m)\n\n",
      "| Angle | Plate | Along path |\n|---:|---:|---:|\n| 45\u00b0 | 74 mm | 105 mm |\n| 75\u00b0 | 25 mm | 96 mm |\n"
      "\nStarts to glance off a 52 mm plate (half its limit) at: 68.1 \u00b1 0.5\u00b0 from square on.\n\n"
      "## Against each material (100 m, square on)\n\n| Material | Perforated (real) | Nominal |\n|---|---:|---:|\n"
      "| steel | 104 mm | 104 mm |\n"
      "\nSpaced armour: behind a 10 mm steel skirt 0.5 m in front, it perforates a main plate of 94 mm (bare: 104 "
      "mm).\n\n## Behind the armour (100 m, square on)\n\n",
      "a steel block 1.5 m behind (1000 mm means through it).\n\n",
      "|---|---:|---:|---:|---:|---:|\n| 10 mm (thin) | 100 % | 8 | 8.5 \u00b1 1.4 kJ | \u2013\u00b0 | 94 mm |\n"
      "\n## Explosive effect\n\n0.682 kg of TNT. Each radius is the farthest a burst in the open still does it in "
      "half the tries.\n\n| Effect | Value |\n|---|---:|\n"
      "| Crater in a plate it does not get through (radius) | 22 mm |\n| Fragments of the burst | 35 |\n"
      "| Breaks a track (from its outer face) | 0.50 m |\n| Hurts a man in the open | not even touching |\n"
      "| Holes a thin-skinned part (6 mm steel) | 20.00 m |\n\n## Against the panel of stock vehicles\n\n",
      "until it is out of the fight (at most 8 shots).",
      "| light tank | side | 100 m | 100 % | 100 % | 33 % | 2.0 \u00b1 1.0 | 0.50 | 1.00 | 0.25 | 0.00 | 17 % | 2,500 "
      "cr |\n| Bastion heavy tank | front | 300 m | 0 % | \u2013 | \u2013 | not out in 8 shots | 0.00 | 0.00 | 0.00 "
      "| 0.00 | \u2013 | \u2013 |\n\n## Handling\n\n"
      "Muzzle velocity 790 m/s; shell 6.79 kg, complete round 9.22 kg; muzzle energy 2120 kJ; scatter 2.97 mrad "
      "(still, aimed).\n\n| Range | Time of flight | Speed left | Hit chance (3 m wide target) |\n|---:|---:|---:|---:|\n"
      "| 50 m | 0.06 s | 787 m/s | 100 % |\n| 250 m | 0.32 s | 768 m/s | 46 % |\n| 1000 m * | \u2013 | \u2013 | 36 % |\n"
      "\n\\* beyond the 600 m a shell flies in battle.\n\n"
      "- Loading by hand: 5.9 s a round (10.2 rounds a minute in this gun by hand).\n"
      "- Loading by arm: 2.5 s a round with a light arm (pick, a quarter turn, ram).\n"
      "- Rounds in a standard 0.7 \u00d7 0.6 m rack: 56.\n- Price: 1,250 cr a round.\n\n## Compared with\n\n"
      "| Round | Pen. 100 m | Pen. 60\u00b0 | Hit 250 m | Out in one | Shots to out | cr/round | cr/knock-out |\n"
      "|---|---:|---:|---:|---:|---:|---:|---:|\n"
      "| 75 mm \"test\" AP (this) | 104 mm | 74 mm | 46 % | 33 % | 2.0  | 1,250 cr | 2,500 cr |\n"
      "| 75 mm HE | 104 mm | 74 mm | 46 % | 33 % | 4.0  | 1,250 cr | 5,000 cr |\n",
  };
  // A failure prints the piece and then the whole text, since a mismatch may be a single space or
  // rounded digit.
  for (const char* line : lines) EXPECT_NE(t.find(line), std::string::npos) << line << "\n---- in ----\n" << t;
  // The comparison table closes the text, its last row being the reference round: 4.0 shots at
  // 1,250 cr make 5,000 cr.
  EXPECT_TRUE(t.ends_with("| 5,000 cr |\n"));
}

// Two cases: a filled report with its blast and angle rows taken out, then a default-constructed
// one whose lists are all empty.
TEST(MunitionText, WhatAnEmptyReportStillWrites) {
  MunitionReport r = sample_munition_report(false);
  r.blast.reset();
  r.angle_pen.clear();
  const std::string no_blast = text::munition(r);
  // The piece runs on into the next heading, which proves that the sentence replaces the whole
  // section body.
  EXPECT_NE(no_blast.find("\n## Explosive effect\n\nNo bursting charge: no crater, no blast.\n\n## Against the panel"),
            std::string::npos);
  // Without rows the table keeps its header, and the glancing line still follows because it does
  // not depend on the angle rows.
  EXPECT_NE(no_blast.find("| Angle | Plate | Along path |\n|---:|---:|---:|\n\nStarts to glance off"),
            std::string::npos);
  EXPECT_EQ(no_blast.find("| Effect |"), std::string::npos);

  const std::string t = text::munition(MunitionReport{});
  // An empty note and no reference names leave just the label and the full stop.
  EXPECT_NE(t.find("\nReferences: .\n\n"), std::string::npos);
  // This column is headed "Stock rounds (mean)" in the filled report above.
  EXPECT_NE(t.find("| Figure | Value | Reference | Rating |"), std::string::npos);
  EXPECT_NE(t.find("(0 seeds)"), std::string::npos);
  EXPECT_NE(t.find("(at most 0 shots)"), std::string::npos);
  // With no glancing angle measured, words take the place of the mean and spread.
  EXPECT_NE(t.find("at: never (up to 89\u00b0).\n"), std::string::npos);
  // All 13 columns are still ruled off, with the next heading straight after them.
  EXPECT_NE(t.find("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n\n## Handling"),
            std::string::npos);
  EXPECT_NE(t.find("- Loading by arm: no arm lifts it.\n"), std::string::npos);
  // Unlike the tables that keep an empty header, this section goes entirely when there are no
  // references, so the price line of the handling section ends the text.
  EXPECT_EQ(t.find("## Compared with"), std::string::npos);
  EXPECT_TRUE(t.ends_with("- Price: 0 cr a round.\n")) << t;
}

}  // namespace sim::benchmark
