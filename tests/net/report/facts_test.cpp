/*
 * Pins down how a report's facts turn into JSON and back. Facts are built in code or parsed with
 * `ReportFacts::from_json`, written with `to_json`, and compared as whole values or as exact text.
 * Two helpers split the work: `read` expects success and returns the facts, `failure` returns the
 * error's words for tables of bad input. Marks and the upload state, which are parts of the facts,
 * get their own tests for choosing a variant and deriving a status.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/report/report.hpp"
#include "tests/net/report/report_fixtures.hpp"
#include "sim/core/json.hpp"

namespace net {
namespace {

using report::Mark;

// A new report's facts as report.json holds them, at a fixed moment.
constexpr std::string_view new_designer_report = R"({
  "report_format": 2,
  "description": "",
  "reported_utc": "2026-12-14T23:12:44Z",
  "mode": "designer",
  "tick": 0,
  "match_time_s": 0.0,
  "map": "",
  "seed": 0,
  "game_version": "0.4.0",
  "protocol_version": 20,
  "blueprint_format": 16,
  "os": "linux x86_64",
  "player_vehicle": null,
  "camera_vehicle": null,
  "camera": null,
  "settings": [],
  "has_replay": false,
  "session_replay": null,
  "watched_replay": null,
  "server": null,
  "match_started_utc": null,
  "journal_position": null,
  "files": [],
  "notes": [],
  "reproduce": "",
  "sim_fingerprint": "",
  "screenshot_size": null,
  "marks": [],
  "windows": [],
  "upload": {
    "choice": "local",
    "key": "",
    "id": null,
    "sent_utc": null,
    "to": null,
    "error": null,
    "attempts": 0
  }
})";

// A failed parse marks the test as failed but still returns default facts, so the caller's
// remaining checks run.
ReportFacts read(std::string_view text) {
  auto r = ReportFacts::from_json(text);
  EXPECT_TRUE(r.has_value()) << r.error();
  return r.value_or(ReportFacts{});
}

// Returns "read" when the text parses. No expected message starts with that word, so input that is
// wrongly accepted fails the comparison and shows why.
std::string failure(std::string_view text) {
  auto r = ReportFacts::from_json(text);
  return r ? "read" : r.error();
}

TEST(ReportFacts, ANewReportHasThisBuildsVersionsAndDefaults) {
  ReportFacts facts("designer");
  // "YYYY-MM-DDTHH:MM:SSZ"
  ASSERT_EQ(facts.reported_utc.size(), 20u);
  EXPECT_EQ(facts.reported_utc[10], 'T');
  EXPECT_EQ(facts.reported_utc[13], ':');
  EXPECT_EQ(facts.reported_utc.back(), 'Z');
  // No fingerprint was computed in this process, and the facts do not start it.
  EXPECT_EQ(facts.sim_fingerprint, "");
  // The constructor stamps the current time; it is replaced by the fixed moment of the expected
  // text, which is compared character for character. That text also holds the format and version
  // numbers, so raising one of them means editing it there too.
  facts.reported_utc = "2026-12-14T23:12:44Z";
  auto json = facts.to_json();
  ASSERT_TRUE(json.has_value());
  EXPECT_EQ(*json, new_designer_report);
  EXPECT_EQ(read(*json), facts);
}

TEST(ReportFacts, AFullRecordReadsBackEqualFloatsBitForBit) {
  ReportFacts f("test drive");
  // The line break has to be escaped in the JSON, and the sign after "reload" takes several bytes
  // in UTF-8; both must come back unchanged.
  f.description = "Gun jams\nafter reload ✓";
  f.tick = 7201;
  f.match_time_s = 120.01666666666667;
  f.map = "proving ground";
  // The largest 64-bit value cannot be held exactly by a double, so this fails if the number ever
  // passes through one.
  f.seed = UINT64_MAX;
  f.player_vehicle = VehicleFact{0, "Tank", "Casemate"};
  f.camera_vehicle = VehicleFact{3, "Ally", ""};
  f.camera = std::array{-12.345678901234567, 1e-7, 8.0};
  // The second value is itself JSON, kept as a plain string: its quotes are escaped on writing and
  // it is not parsed on reading.
  f.settings = {{"Bug reports", "Ask"}, {"match", R"({"map":"x"})"}};
  f.has_replay = true;
  f.session_replay = "replays/2026-12-14T23-12-44Z-proving-ground.tvr";
  f.server = "";
  f.match_started_utc = "2026-12-14T23:00:00Z";
  f.journal_position = 12;
  f.files = {"history/00.json", "report.md", "report.json"};
  f.notes = {"No screenshot: the picture did not arrive in time."};
  f.reproduce = "tavrosel-replay -- report \"bug-reports/x\"";
  f.sim_fingerprint = "00000000000000ff";
  f.screenshot_size = std::array<std::uint32_t, 2>{1360, 820};
  // One mark of each of the five shapes. Values such as 0.1f have no exact decimal form of a few
  // digits, so the writer must print enough of them for the same 32-bit float to come back.
  f.marks = {Mark{Mark::Pen{{255, 0, 0}, 3.5f, {{1.25f, 2.0f}, {0.1f, 1e-3f}}}},
             Mark{Mark::Arrow{{0, 0, 255}, 2.0f, {1, 2}, {3, 4}}}, Mark{Mark::Rect{{1, 2, 3}, 1.0f, {0, 0}, {5, 5}}},
             Mark{Mark::Ellipse{{4, 5, 6}, 1.5f, {1, 1}, {9, 7}}},
             Mark{Mark::Text{{9, 9, 9}, 14.0f, {10.5f, 20.25f}, "here \"it\" sinks"}}};
  f.windows = {WindowFact{"Summary", {10.5f, 20.0f, 300.0f, 400.25f}}};
  // The values follow the order of the keys under `upload`: choice, key, id, sent_utc, to, error,
  // attempts. Here the error is null and there were 2 attempts.
  f.upload = UploadState{UploadChoice::Send, "0123456789abcdef", "0a1b2c3d", "2026-12-14T23:13:00Z", "reports:7778",
                         std::nullopt, 2};
  auto json = f.to_json();
  ASSERT_TRUE(json.has_value());
  EXPECT_NE(json->back(), '\n');
  EXPECT_EQ(read(*json), f);
  // A pair of settings is an array whose two strings stand on lines of their own.
  EXPECT_NE(json->find("  \"settings\": [\n    [\n      \"Bug reports\",\n      \"Ask\"\n    ],"), std::string::npos);
}

TEST(ReportFacts, WhatReadsAndWhatFails) {
  // Absent keys take their defaults, and the default format is 0, not the number that a newly made
  // report carries.
  EXPECT_EQ(read("{}"), ReportFacts{});
  EXPECT_EQ(read("{}").report_format, 0u);
  // Neither an older nor a higher format number is refused, and the unknown key `x` is skipped
  // with all that is nested in it.
  for (const char* text : {R"({"report_format": 1, "x": [1, {"y": null}]})", R"({"report_format": 99})"}) {
    ReportFacts f = read(text);
    EXPECT_EQ(f.mode, "");
  }
  // The array form: values in the order of the keys, the rest defaulted.
  ReportFacts a = read(R"([2, "words", "2026-12-14T23:12:44Z", "replay", 5])");
  // By position the five values are report_format, description, reported_utc, mode and tick, so
  // moving a field in the struct would change what such an array means.
  EXPECT_EQ(a.description, "words");
  EXPECT_EQ(a.tick, 5u);
  EXPECT_EQ(a.upload, UploadState{});

  // A vehicle's last field may be missing and is then empty, while `unit` is required, as a case
  // in the table below shows.
  EXPECT_EQ(read(R"({"player_vehicle": {"unit": 2, "name": "Bob"}})").player_vehicle, (VehicleFact{2, "Bob", ""}));
  EXPECT_EQ(read(R"({"player_vehicle": null})").player_vehicle, std::nullopt);

  // Defaults cover absent keys, not wrong ones: a repeated key, a null where a value is required,
  // a number out of range or an array of the wrong length each fail the whole text. Just the start
  // of a message is compared, because the position in the text follows it.
  const struct {
    const char* text;
    const char* failure;  // the sentence's start
  } cases[] = {
      {R"({"tick": 1, "tick": 2})", "duplicate field `tick`"},
      {R"({"player_vehicle": {"name": "Bob"}})", "missing field `unit`"},
      {R"({"windows": [{"title": "x"}]})", "missing field `rect`"},
      {R"({"camera": [1.0, 2.0]})", "invalid length 2"},
      {R"({"settings": [["a", "b", "c"]]})", "trailing characters"},
      {R"({"tick": 5.5})", "invalid type: floating point `5.5`"},
      {R"({"tick": -1})", "invalid value: integer `-1`"},
      // Past a 32-bit float's range: an infinity could not be written back.
      {R"({"windows": [{"title": "x", "rect": [0, 0, 1e39, 1]}]})",
       "invalid value: floating point `1e39`, expected f32"},
      {R"({"has_replay": null})", "invalid type: null"},
      {R"({"player_vehicle": 3})", "invalid type: integer `3`, expected struct VehicleFact"},
      {R"({"upload": "x"})", "invalid type: string \"x\", expected struct UploadState"},
      {"[]]", "trailing characters"},
  };
  for (const auto& c : cases) EXPECT_TRUE(failure(c.text).starts_with(c.failure)) << c.text << ": " << failure(c.text);
  // Column 18 is the closing quote of the second `"tick"`: the error is raised once the repeated
  // key is read, before its value.
  EXPECT_TRUE(failure(R"({"tick": 1, "tick": 2})").ends_with("at line 1 column 18")) << failure(R"({"tick": 1, "tick": 2})");
}

TEST(ReportFacts, APathThatIsNotUtf8CannotBeWritten) {
  ReportFacts f("replay");
  // The byte 0xff occurs nowhere in valid UTF-8. The path with an accented letter below is
  // written, so the rule concerns the encoding and not letters outside ASCII.
  f.watched_replay = std::string("replays/\xff.tvr");
  EXPECT_EQ(f.to_json().error(), "path contains invalid UTF-8 characters");
  f.watched_replay = "replays/día.tvr";
  EXPECT_TRUE(f.to_json().has_value());
}

// Hands back the result unchecked, since the test below needs both successes and errors from it.
sim::Result<Mark> mark(std::string_view text) { return sim::json::from_str<Mark>(text); }

TEST(Marks, TheShapeNamesTheVariantWhereverItStands) {
  const Mark rect{Mark::Rect{{1, 2, 3}, 2.0f, {0.5f, 1}, {10, 20}}};
  // The same mark with `shape` first and then last: the reader cannot rely on knowing the variant
  // before it meets the other fields.
  EXPECT_EQ(mark(R"({"shape":"rect","colour":[1,2,3],"width":2,"min":[0.5,1],"max":[10,20]})"), rect);
  EXPECT_EQ(mark(R"({"colour":[1,2,3],"width":2,"min":[0.5,1],"max":[10,20],"shape":"rect"})"), rect);
  // Keys of other variants are skipped.
  EXPECT_EQ(mark(R"({"shape":"rect","points":[[1,1]],"colour":[1,2,3],"width":2,"min":[0.5,1],"max":[10,20]})"), rect);
  // A width of 3 reads as a float and is written as one.
  EXPECT_EQ(sim::json::to_string(rect), R"({"shape":"rect","colour":[1,2,3],"width":2.0,"min":[0.5,1.0],"max":[10.0,20.0]})");

  // Variant names are matched exactly, so `Pen` is unknown. Required fields depend on the shape:
  // `text` needs `size` where `pen` needs `width`. Colours are three whole numbers that each fit a
  // byte, so 256 is refused.
  const struct {
    const char* text;
    const char* failure;
  } cases[] = {
      {R"({"colour":[1,2,3],"width":2,"points":[]})", "missing field `shape`"},
      {R"({"shape":"Pen","colour":[1,2,3],"width":2,"points":[]})", "unknown variant `Pen`, expected one of `pen`, `arrow`, `rect`, `ellipse`, `text`"},
      {R"({"shape":"text","colour":[1,2,3],"at":[1,1],"text":"x"})", "missing field `size`"},
      {R"({"shape":"pen","colour":[1,2,3],"points":[]})", "missing field `width`"},
      {R"({"shape":"pen","colour":[1,2,3],"width":1,"width":2,"points":[]})", "duplicate field `width`"},
      {R"({"shape":"pen","colour":[1,2],"width":1,"points":[]})", "invalid length 2"},
      {R"({"shape":"pen","colour":[1,2,3,4],"width":1,"points":[]})", "invalid length"},
      {R"({"shape":"pen","colour":[1,2,256],"width":1,"points":[]})", "invalid value: integer `256`"},
      {R"({"shape":"arrow","colour":[1,2,3],"width":1,"from":[1],"to":[1,2]})", "invalid length 1"},
  };
  for (const auto& c : cases) {
    auto r = mark(c.text);
    // Stops here if the text was accepted, because the next line reads an error that would not
    // exist.
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_TRUE(r.error().starts_with(c.failure)) << c.text << ": " << r.error();
  }
  // A bad mark fails the whole report.
  EXPECT_TRUE(failure(R"({"marks":[{"shape":"blob"}]})").starts_with("unknown variant `blob`"));
}

TEST(UploadState, ReadingDefaultsAndStatus) {
  const UploadState empty = read(R"({"upload": {}})").upload;
  EXPECT_EQ(empty, UploadState{});
  EXPECT_EQ(empty.status(), UploadStatus{UploadStatus::Local{}});
  // `blocked` is not a known key and is skipped without disturbing the count after it.
  EXPECT_EQ(read(R"({"upload": {"blocked": true, "attempts": 3}})").upload.attempts, 3u);
  EXPECT_TRUE(failure(R"({"upload": {"attempts": -1}})").starts_with("invalid value: integer `-1`"));
  // 4294967296 is 2^32, one more than an unsigned 32-bit count can hold; it is refused, not
  // wrapped to 0.
  EXPECT_TRUE(failure(R"({"upload": {"attempts": 4294967296}})").starts_with("invalid value"));
  EXPECT_TRUE(failure(R"({"upload": {"choice": "later"}})")
                  .starts_with("unknown variant `later`, expected one of `local`, `send`, `ask`"));
  EXPECT_TRUE(failure(R"({"upload": {"key": null}})").starts_with("invalid type: null"));

  // An id that is present decides first: the state is delivered whatever the choice, as the rows
  // for Local and Ask show. Without one, Send is undelivered and carries the last error, or empty
  // text if there was none, and Ask stays a question.
  const struct {
    UploadState state;
    UploadStatus status;
  } cases[] = {
      {testing::upload_state(UploadChoice::Local, "0a1b2c3d"), {UploadStatus::Delivered{"0a1b2c3d"}}},
      {testing::upload_state(UploadChoice::Send), {UploadStatus::Undelivered{""}}},
      {testing::upload_state(UploadChoice::Send, std::nullopt, "refused by the receiver: busy"),
       {UploadStatus::Undelivered{"refused by the receiver: busy"}}},
      {testing::upload_state(UploadChoice::Ask), {UploadStatus::Ask{}}},
      {testing::upload_state(UploadChoice::Ask, ""), {UploadStatus::Delivered{""}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.state.status(), c.status);
    ReportFacts f;
    f.upload = c.state;
    // Each state also goes through JSON and back, so the status derived after loading is the one
    // derived before saving.
    EXPECT_EQ(read(*f.to_json()).upload, c.state);
  }
}

}  // namespace
}  // namespace net
