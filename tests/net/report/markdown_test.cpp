/*
 * Compares a report's Markdown with whole expected texts, then with single lines picked out of it,
 * so that a change of wording, spacing or section order shows up. The tests start from facts with
 * a fixed time, fill in further fields and call markdown() again after a change. They write no
 * files and share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/report/report.hpp"
#include "tests/net/report/report_fixtures.hpp"

namespace net {
namespace {

// Fixing the time makes the text repeatable. The versions and the system are not set here, so the
// expected texts must follow when those values change.
ReportFacts fixed_new() {
  ReportFacts f("designer");
  f.reported_utc = "2026-12-14T23:12:44Z";
  return f;
}

TEST(Markdown, ANewReport) {
  // Facts that are not set lose their line or their whole section, but Files keeps its heading
  // with nothing under it.
  EXPECT_EQ(fixed_new().markdown(),
            "# Bug report: (no description)\n\n"
            "## What happened\n\n(nothing written)\n\n"
            "## When and where\n\n"
            "- **reported**: 2026-12-14T23:12:44Z\n"
            "- **mode**: designer\n"
            "\n## Versions\n\n"
            "- **game**: 0.4.0\n"
            "- **protocol**: 20\n"
            "- **blueprint format**: 16\n"
            "- **system**: linux x86_64\n"
            "\n## Files\n\n");
}

// Unset and empty can differ: an empty server still prints its line, which a new report lacks,
// whereas the ally's empty design drops the bracket after the name. The description loses its
// outer blanks, but the space and line break inside it stay.
TEST(Markdown, EveryPiece) {
  ReportFacts f = fixed_new();
  f.description = "  Gun jams after reload \r\nThe loader stops.\n\n";
  f.mode = "test drive";
  f.map = "proving ground";
  f.seed = 7;
  f.tick = 7530;
  f.match_time_s = 125.5;
  f.player_vehicle = VehicleFact{0, "Tank", "Casemate"};
  f.camera_vehicle = VehicleFact{2, "Ally", ""};
  // 12.25 lies exactly halfway between two tenths and prints as the even one, 12.2; -3.04 gives
  // -3.0.
  f.camera = std::array{12.25, -3.04, 8.0};
  f.server = "";
  f.match_started_utc = "2026-12-14T23:00:00Z";
  f.journal_position = 4;
  f.sim_fingerprint = "0123456789abcdef";
  f.upload = testing::upload_state(UploadChoice::Send, std::nullopt, "refused by the receiver: busy");
  // The four numbers print as two corners, rounded to whole pixels: 10.4 and 20.6 give (10, 21).
  f.windows = {WindowFact{"Summary", {10.4f, 20.6f, 300, 400}}, WindowFact{"Crew", {0, 0, 1, 1}}};
  f.marks.resize(3);
  f.settings = {{"Bug reports", "Ask"}};
  f.notes = {"No screenshot: the picture did not arrive in time."};
  f.files = {"design.json", "report.md", "report.json"};
  f.reproduce = "tavrosel-replay -- report \"bug-reports/x\"";
  f.has_replay = true;
  EXPECT_EQ(f.markdown(),
            "# Bug report: Gun jams after reload\n\n"
            "## What happened\n\nGun jams after reload \r\nThe loader stops.\n\n"
            "## When and where\n\n"
            "- **reported**: 2026-12-14T23:12:44Z\n"
            "- **mode**: test drive\n"
            "- **map**: proving ground (seed 7)\n"
            "- **tick**: 7530 (match time 2:05.50)\n"
            "- **player's vehicle**: unit 0 'Tank' (design 'Casemate')\n"
            "- **camera followed**: unit 2 'Ally'\n"
            "- **camera**: at (12.2, -3.0) m, 8.0 px/m\n"
            "- **server**: \n"
            "- **match started (as this client saw it)**: 2026-12-14T23:00:00Z\n"
            "- **designer journal position**: 4\n"
            "\n## Versions\n\n"
            "- **game**: 0.4.0\n"
            "- **protocol**: 20\n"
            "- **blueprint format**: 16\n"
            "- **simulation fingerprint**: 0123456789abcdef\n"
            "- **system**: linux x86_64\n"
            "- **sent to the developer**: not sent: refused by the receiver: busy\n"
            "\n## Windows open\n\n"
            "- Summary at (10, 21) to (300, 400) px\n"
            "- Crew at (0, 0) to (1, 1) px\n"
            "\n## Marks on the screenshot\n\n3 mark(s) drawn: see `annotated.png` (the clean picture is `screenshot.png`).\n"
            "\n## Settings\n\n- **Bug reports**: Ask\n"
            "\n## Notes\n\n- No screenshot: the picture did not arrive in time.\n"
            "\n## Files\n\n- `design.json`\n- `report.md`\n- `report.json`\n"
            "\n## Reproduce\n\n```sh\ntavrosel-replay -- report \"bug-reports/x\"\n```\n"
            "\nOr in the game: **Replays**, then the report in the **Bug reports** list, **Open** (it starts ten "
            "seconds before the report).\n");
}

// The line a text's end holds, or the heading.
std::string line_with(const std::string& md, std::string_view start) {
  // When no newline follows, npos - at exceeds what is left, and substr stops at the end of the
  // text.
  const std::size_t at = md.find(start);
  if (at == std::string::npos) return "";
  return md.substr(at, md.find('\n', at) - at);
}

TEST(Markdown, LinesThatDependOnTheFacts) {
  ReportFacts f = fixed_new();
  // The heading takes the first line, which is blank here, while the section below trims the whole
  // text and so begins at "Later words".
  f.description = "\n  \nLater words";
  f.tick = 99;
  f.match_time_s = 125.5;
  std::string md = f.markdown();
  EXPECT_TRUE(md.starts_with("# Bug report: (no description)\n\n## What happened\n\nLater words\n\n"));
  // Without a map there is no battle to place.
  EXPECT_EQ(line_with(md, "- **map**"), "");
  EXPECT_EQ(line_with(md, "- **tick**"), "");

  // Minutes are split off before the seconds are rounded, so 125.5 gives 2 and 5.50, and 59.999
  // gives 0 and 60.00. Hours are not split off: 3600.25 stays at 60 minutes.
  const struct {
    double t;
    const char* shown;
  } times[] = {{125.5, "2:05.50"}, {0.0, "0:00.00"}, {59.999, "0:60.00"}, {3600.25, "60:00.25"},
               {-5.5, "0:-5.50"}, {-65.0, "0:-5.00"}, {std::nan(""), "0:NaN"}};
  f.map = "Crossroads";
  for (const auto& t : times) {
    f.match_time_s = t.t;
    EXPECT_EQ(line_with(f.markdown(), "- **tick**"), std::string("- **tick**: 99 (match time ") + t.shown + ")");
  }

  // An id means sent, even where the choice was Local, and an empty error text counts as no error.
  // The default state prints no line.
  const struct {
    UploadState upload;
    const char* line;
  } uploads[] = {
      {UploadState{}, ""},
      {testing::upload_state(UploadChoice::Send), "- **sent to the developer**: not sent yet"},
      {testing::upload_state(UploadChoice::Send, std::nullopt, ""), "- **sent to the developer**: not sent yet"},
      {testing::upload_state(UploadChoice::Local, "0a1b2c3d"), "- **sent to the developer**: sent (id 0a1b2c3d)"},
      {testing::upload_state(UploadChoice::Ask), "- **sent to the developer**: not sent (crash: asked at the next start)"},
  };
  for (const auto& u : uploads) {
    f.upload = u.upload;
    EXPECT_EQ(line_with(f.markdown(), "- **sent to the developer**"), u.line);
  }

  f.reproduce = "x";
  f.has_replay = false;
  md = f.markdown();
  EXPECT_TRUE(md.ends_with("\n## Reproduce\n\n```sh\nx\n```\n"));
  // The hint for opening the replay in the game belongs to the Reproduce section: without a
  // command, has_replay adds nothing.
  f.reproduce = "";
  f.has_replay = true;
  EXPECT_TRUE(f.markdown().ends_with("\n## Files\n\n"));
}

}  // namespace
}  // namespace net
