#pragma once
// The report in progress (`BugReporter`): begun with a captured state and a
// screenshot asked of the window, written in the "Report a bug" window
// (with the annotated screenshot, or that picture enlarged), saved as a
// folder, handed to the sending queue when the player agrees, and ended in
// the "Bug report saved" window, which follows the upload.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/settings/options.hpp"
#include "client/bugreport/annotate.hpp"
#include "client/bugreport/bug_report.hpp"
#include "client/bugreport/report_send.hpp"
#include "client/bugreport/words_box.hpp"
#include "client/platform/picture.hpp"

namespace client {
class Shell;
}

namespace client::bug_report {

// The screenshot's slot, shared with the window's picture callback.
struct ShotSlot {
  std::mutex mutex;
  std::shared_ptr<const picture::Picture> picture;
};

struct Writing {
  Capture capture;
  void* texture = nullptr;  // "bug_report_screenshot", once the picture came
  WordsBox box;       // the player's description, and the box's view of it wrapped
  std::string field;  // the buffer the toolkit edits: the box's text, once the frame took its edit
  annotate::Annotator annotator;
  std::optional<std::string> error;
  bool send = true;
  bool focused = false;
};

struct Stage {
  struct Idle {};
  struct Begun {
    Capture capture;
  };
  struct Writing {
    std::unique_ptr<bug_report::Writing> w;
  };
  struct Done {
    std::filesystem::path folder;
    bool copied = false;
    bool sending = false;
  };
  std::variant<Idle, Begun, Writing, Done> value;

  bool idle() const { return std::holds_alternative<Idle>(value); }
  // The report window (or its enlarged picture) is being written in.
  bool writing() const { return std::holds_alternative<Begun>(value) || std::holds_alternative<Writing>(value); }
};

// The words, marks and enlarged view a prepared scene starts its report with.
struct Prefill {
  std::string words;
  std::vector<net::report::Mark> marks;
  bool enlarged = false;
};

// What the step of one frame asks of the glue.
struct StepResult {
  std::optional<std::filesystem::path> saved;  // a report was written there
  bool ended = false;                          // the stage became Idle in this frame
};

class BugReporter {
 public:
  Stage stage;
  std::shared_ptr<ShotSlot> shot = std::make_shared<ShotSlot>();
  std::filesystem::path base = "bug-reports";
  std::string address;
  report_send::Uploader uploader;
  std::optional<Prefill> prefill;
  options_ui::ReportSending report_sending = options_ui::ReportSending::Ask;

  // Starts a report with the captured state: the journal line, the picture
  // asked of the window, the stage Begun.
  void begin(Capture capture, Shell& shell);
  // Advances the stage and draws its window.
  StepResult step(Shell& shell);

  // What the report window's Save does: the folder written (and queued
  // when it is to be sent) and the stage Done, or the error shown.
  StepResult save(Shell& shell);

  // Why every report stays on this computer whatever is ticked: the option
  // says never, or no receiver is named; No while reports may be sent.
  enum class KeptHere : std::uint8_t { No, Never, NoReceiver };
  KeptHere kept_here() const;
  // The same for any choice and receiver (an empty address names none), as
  // the Options window says it of the choice being made.
  static KeptHere kept_here(options_ui::ReportSending sending, std::string_view address);
  // Whether reports may be sent: the box is offered and a folder queued.
  bool sends() const { return kept_here() == KeptHere::No; }

 private:
  StepResult saved(Shell& shell, std::unique_ptr<bug_report::Writing> w,
                   const std::shared_ptr<const picture::Picture>& picture);
  StepResult step_writing(Shell& shell, std::unique_ptr<bug_report::Writing> w);
  bool done_window(Shell& shell, Stage::Done& done);
};

// The header line of the report window: "{mode}, {map} at {m:ss.ss} (tick {})"
// with a map, else the mode.
std::string report_header(const net::ReportFacts& facts);
// What a report holds, part by part: its line under "What will be saved"
// and the words the sentence "A report contains ..." gives it (none for a
// line that says what is missing). With no capture, what a report may hold
// (the Options' sentence). Both say the same because both come from here.
struct SavedPart {
  std::string line;
  std::vector<std::string_view> held;
};
std::vector<SavedPart> saved_parts(const Capture* capture);
// The lines of "What will be saved".
std::vector<std::string> saved_lines(const Capture& capture);
// "A report contains ...": the dialog's (of this capture) and the Options'
// (no capture).
std::string contents_line(const Capture* capture);
// The report window's width and whether it is laid out wide, for a content
// area `width` by `height` points.
std::pair<float, bool> report_width(float width, float height);

// The saved window's line under "Kept on this computer only (not sent).":
// how to send it later, or, when Options say never, where it stays.
std::string kept_line(BugReporter::KeptHere kept);
inline constexpr std::string_view never_sent_line =
    "Options say bug reports are never sent: it stays in the folder below, on this computer.";
// The note beside Save while the description is blank: the report is kept
// without one, its folder named "...-report"; none once there are words.
std::optional<std::string_view> words_note(std::string_view words);

// The bug windows' lines, drawn in the current window: a text wrapped where
// the window set its wrap (else at its edge) at breaks that split no figure
// or address, and a folder's path broken after its folders.
void wrapped_line(std::string_view text);
void path_line(std::string_view path);

}  // namespace client::bug_report
