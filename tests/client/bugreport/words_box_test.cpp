// The report window: its description box, the player's words wrapped within
// it as they are typed (the words never changed by the wrapping), its
// width and layout by the display, and the words it and its buttons say of
// what is saved and where it goes.
#include "client/bugreport/words_box.hpp"
#include "client/bugreport/reporter.hpp"
#include "client/ui/options_ui.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace client::bug_report {
namespace {

// Ten points a character: a box 100 points wide holds ten.
const auto measure = [](std::string_view text) { return 10.0f * static_cast<float>(text.size()); };

TEST(WordsBox, WrapsAtBlanksAndKeepsTheWords) {
  const struct {
    const char* words;
    const char* shown;
  } cases[] = {
      {"the turret cannot move any more", "the turret\ncannot\nmove any\nmore"},
      {"short", "short"},
      {"a line\nof its own", "a line\nof its own"},       // the player's line feed stays
      {"an overlongword here", "an\noverlongword\nhere"},  // a word wider than the box stands alone
      {"ends with a blank ", "ends with\na blank "},
  };
  for (const auto& c : cases) {
    WordsBox box(c.words);
    box.wrap(100.0f, measure);
    EXPECT_EQ(box.text(), c.shown) << c.words;
    EXPECT_EQ(box.words(), c.words);
  }
}

// The box's text wrapped from these words alone.
std::string wrapped(std::string_view words) {
  WordsBox box{std::string(words)};
  box.wrap(100.0f, measure);
  return box.text();
}

// An edit of the box's text as the toolkit hands it back: where, how much
// is taken out, what goes in; the caret ends up after what went in.
struct Edit {
  std::size_t at, removed;
  std::string_view typed;

  void on(WordsBox& box) const {
    std::string text = box.text();
    text.replace(at, removed, typed);
    box.edited(text, at + typed.size(), measure);
  }
};

// The player's edits: typed at the end, typed inside a line, a line feed
// typed before a soft break and one after it, a soft break deleted (the
// blank it stands for goes), a line feed deleted beside a soft break.
TEST(WordsBox, EditsKeepSoftBreaksApartFromThePlayersLineFeeds) {
  const struct {
    const char* what;
    const char* before;  // the words before the edit
    Edit edit;           // on the box's text "the turret\ncannot", or as shown
    const char* words;   // the words after it
  } cases[] = {
      {"typed at the end", "the turret cannot", {17, 0, " move"}, "the turret cannot move"},
      {"typed inside the first line", "the turret cannot", {3, 0, "ir"}, "their turret cannot"},
      {"a line feed at the end of a wrapped line", "the turret cannot", {10, 0, "\n"}, "the turret\n cannot"},
      {"a line feed at the start of the next line", "the turret cannot", {11, 0, "\n"}, "the turret \ncannot"},
      {"the soft break deleted", "the turret cannot", {10, 1, ""}, "the turretcannot"},
      // "the turret\n\ncannot": the soft break, then the player's line feed.
      {"the line feed after a soft break deleted", "the turret \ncannot", {11, 1, ""}, "the turret cannot"},
  };
  for (const auto& c : cases) {
    WordsBox box(c.before);
    box.wrap(100.0f, measure);
    c.edit.on(box);
    EXPECT_EQ(box.words(), c.words) << c.what;
    EXPECT_EQ(box.text(), wrapped(c.words)) << c.what << ": wrapped as the words alone wrap";
  }
}

// Undo and redo bring back the words exactly as they were, soft breaks as
// blanks, after the edits that take out or put in wrapped lines: a wrapped
// passage selected and deleted (or cut), everything selected and typed
// over, a copy of wrapped lines pasted.
TEST(WordsBox, UndoAndRedoBringBackTheWordsAsTheyWere) {
  const std::string words = "the turret cannot move any more";  // "the turret\ncannot\nmove any\nmore"
  const struct {
    const char* what;
    Edit edit;
    const char* after;
  } cases[] = {
      {"a wrapped passage deleted", {4, 18, ""}, "the  any more"},
      {"everything typed over", {0, words.size(), "x"}, "x"},
      {"a copy of wrapped lines pasted", {31, 0, " turret cannot"}, "the turret cannot move any more turret cannot"},
  };
  for (const auto& c : cases) {
    WordsBox box(words);
    box.wrap(100.0f, measure);
    EXPECT_FALSE(box.undo(measure)) << c.what << ": nothing to undo yet";
    c.edit.on(box);
    ASSERT_EQ(box.words(), c.after) << c.what;
    const std::optional<std::size_t> back = box.undo(measure);
    EXPECT_EQ(box.words(), words) << c.what;
    EXPECT_EQ(box.text(), wrapped(words)) << c.what;
    EXPECT_EQ(back, c.edit.at + c.edit.removed) << c.what << ": the caret after what came back";
    EXPECT_FALSE(box.undo(measure)) << c.what;
    ASSERT_TRUE(box.redo(measure)) << c.what;
    EXPECT_EQ(box.words(), c.after) << c.what;
    EXPECT_FALSE(box.redo(measure)) << c.what;
    ASSERT_TRUE(box.undo(measure)) << c.what;
    EXPECT_EQ(box.words(), words) << c.what;
    // A new edit leaves nothing to redo.
    Edit{0, 0, "so "}.on(box);
    EXPECT_FALSE(box.redo(measure)) << c.what;
  }
}

// A copy the box makes of its text holds the player's words: a soft break
// is the blank it stands for, a line feed of the player's stays; a text
// that is not the box's own there goes to the clipboard as it is.
TEST(WordsBox, ACopyHoldsTheWordsNotTheWrap) {
  WordsBox box("the turret cannot\nmove any more");  // "the turret\ncannot\nmove any\nmore"
  box.wrap(100.0f, measure);
  const struct {
    std::size_t from;
    std::string_view copied;
    const char* words;
  } cases[] = {
      {4, "turret\ncannot\nmove", "turret cannot\nmove"},
      {0, "the turret\ncannot\nmove any\nmore", "the turret cannot\nmove any more"},
      {4, "turret cannot", "turret cannot"},  // not the box's text there
  };
  for (const auto& c : cases) EXPECT_EQ(box.copied(c.from, c.copied), c.words) << c.copied;
}

}  // namespace
}  // namespace client::bug_report

namespace client::bug_report {
namespace {

// The report window's width and layout by the content area: wide from 1080
// points on; below, narrow, unless the display is too short for the
// description over the picture (1024 by 640), where the two stand side by
// side as wide as the display leaves.
TEST(ReportWidth, ByTheContentAreasWidthAndHeight) {
  const struct {
    float width, height;
    float window;
    bool wide;
  } cases[] = {
      {1080, 820, 980, true}, {1079, 820, 620, false}, {300, 820, 320, false},
      {1024, 768, 620, false}, {1024, 640, 984, true}, {700, 640, 620, false},
  };
  for (const auto& c : cases) {
    const auto [window, wide] = report_width(c.width, c.height);
    EXPECT_EQ(window, c.window) << c.width << " x " << c.height;
    EXPECT_EQ(wide, c.wide) << c.width << " x " << c.height;
  }
}

}  // namespace
}  // namespace client::bug_report

namespace client::bug_report {
namespace {

// The "What will be saved" line of the designer's undo states counts them
// in the singular for one.
TEST(SavedLines, TheUndoStatesAreCountedInWords) {
  const struct {
    std::size_t states;
    const char* said;
  } cases[] = {{0, "history/ (0 undo states)"}, {1, "history/ (1 undo state)"}, {2, "history/ (2 undo states)"}};
  for (const auto& c : cases) {
    Capture capture;
    capture.extras = DesignerExtras{};
    capture.extras->history.assign(c.states, "{}");
    const std::vector<std::string> lines = saved_lines(capture);
    const auto line = std::ranges::find_if(lines, [](const std::string& l) { return l.starts_with("design.json"); });
    ASSERT_NE(line, lines.end()) << c.states;
    EXPECT_NE(line->find(c.said), std::string::npos) << *line;
  }
}

// The sentence under "What will be saved" (and the Options' one, of any
// report) names what the list holds: the replay and the log were left out
// of it while the list had them.
TEST(SavedLines, TheSentenceNamesWhatTheListHolds) {
  Capture match;
  match.replay.value = ReplaySource::Session{"r.tvr", 120};
  match.designs.emplace_back("Casemate", "{}");
  Capture designer;
  designer.extras = DesignerExtras{};
  const struct {
    const Capture* capture;
    std::vector<const char*> named;
    std::vector<const char*> not_named;
  } cases[] = {
      {&match, {"the replay", "the designs", "the screenshot", "your description", "(log.txt)"}, {"undo history"}},
      {&designer, {"undo history and journal", "your settings", "(log.txt)"}, {"contains the replay", "the designs"}},
      {nullptr, {"the replay (if there is one)", "the designs", "undo history", "(log.txt)"}, {}},
  };
  for (const auto& c : cases) {
    const std::string sentence = contents_line(c.capture);
    for (const char* word : c.named) EXPECT_NE(sentence.find(word), std::string::npos) << word << ": " << sentence;
    for (const char* word : c.not_named) EXPECT_EQ(sentence.find(word), std::string::npos) << word << ": " << sentence;
    for (const SavedPart& part : saved_parts(c.capture))
      for (const std::string_view held : part.held) EXPECT_NE(sentence.find(held), std::string::npos) << part.line;
    EXPECT_TRUE(sentence.ends_with(".")) << sentence;
  }
}

// What the saved window and the hover texts of the report's buttons say of
// where a report goes, by the one rule: under "never send" nothing promises
// a send and the words say where the report stays.
TEST(KeptWords, NeverSendPromisesNoSend) {
  using Kept = BugReporter::KeptHere;
  const struct {
    Kept kept;
    const char* line_has;
    const char* hover_has;
    bool promises;  // the texts speak of sending it
  } cases[] = {
      {Kept::No, "Send it later from Replays, Bug reports", "send them to the receiver the Options name if you agree",
       true},
      {Kept::NoReceiver, "No receiver is named: to send it,", "send them to the receiver the Options name", true},
      {Kept::Never, "it stays in the folder below, on this computer",
       "in bug-reports on this computer: Options say bug reports are never sent", false},
  };
  for (const auto& c : cases) {
    const std::string line = kept_line(c.kept);
    const options_ui::ReportSending sending =
        c.kept == Kept::Never ? options_ui::ReportSending::Never : options_ui::ReportSending::Ask;
    const std::string hover = options_ui::report_hover("Save a screenshot", sending);
    EXPECT_NE(line.find(c.line_has), std::string::npos) << line;
    EXPECT_NE(hover.find(c.hover_has), std::string::npos) << hover;
    EXPECT_TRUE(hover.starts_with("Save a screenshot in a folder")) << hover;
    if (!c.promises) {
      for (const std::string& text : {line, hover}) {
        EXPECT_EQ(text.find("send it"), std::string::npos) << text;
        EXPECT_EQ(text.find("to send"), std::string::npos) << text;
        EXPECT_EQ(text.find("send them"), std::string::npos) << text;
      }
    }
  }
}

// Beside Save, a blank description says that the report is kept without
// one, as its folder's name will show; words take the note away.
TEST(WordsNote, OnlyWhileTheDescriptionIsBlank) {
  const struct {
    const char* words;
    bool noted;
  } cases[] = {{"", true}, {" \n\t ", true}, {"x", false}, {"  The gun jams\n", false}};
  for (const auto& c : cases) {
    const std::optional<std::string_view> note = words_note(c.words);
    EXPECT_EQ(note.has_value(), c.noted) << '"' << c.words << '"';
    if (note) {
      EXPECT_NE(note->find("-report"), std::string_view::npos) << *note;
    }
  }
}

}  // namespace
}  // namespace client::bug_report
