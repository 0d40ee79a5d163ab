/*
 * Keeps a bounded log of the game's messages in memory and turns a capture into a report folder on
 * disk. Messages enter through `log` under one mutex, and `log_text` copies them out without
 * waiting, so a stopping thread can still ask for them. `write_report_full` runs in numbered steps
 * that share two lists, the files written and the notes on what is absent, and puts both into the
 * facts before report.md and report.json are rendered. A recording or picture that fails becomes a
 * note, while a text file that fails ends the writing with its error.
 */
#include "client/bugreport/bug_report.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "client/bugreport/annotate.hpp"
#include "net/platform/file.hpp"
#include "net/platform/io.hpp"
#include "net/replay/recording.hpp"
#include "net/replay/replay.hpp"
#include "net/report/upload.hpp"
#include "sim/core/utf8.hpp"
#include "sim/design/design.hpp"

namespace client::bug_report {

namespace fs = std::filesystem;

namespace {

std::mutex game_log_mutex;
std::deque<std::string> game_log_lines;
// Set while this thread holds the log: a thread that stops while it holds
// it must not try the lock again (undefined for a mutex it owns).
thread_local bool game_log_held = false;

std::string path_text(const fs::path& p) { return net::report::path_text(p); }

}  // namespace

void log(std::string_view message) {
  // Trimming only decides whether the message counts as blank; the text is stored as it came.
  if (sim::utf8::trim(message).empty()) return;
  // Stamped and formatted before the lock, so the lock covers little more than the deque's change.
  std::string line = fmt::format("{}  {}", net::replay::utc_now().display, message);
  std::lock_guard lock(game_log_mutex);
  // The push below allocates; if that stops this thread, the crash writer asks it for `log_text`,
  // which sees this flag and leaves the mutex alone.
  const HeldFlag held(game_log_held);
  // Room is made before the push: with 400 lines held, the next message drops the oldest and the
  // count stays 400.
  if (game_log_lines.size() >= log_lines) game_log_lines.pop_front();
  game_log_lines.push_back(std::move(line));
}

std::string log_text() {
  if (game_log_held) return "(the log was busy)\n";
  // A try_lock may also fail for no reason, so the busy text can appear even when no thread holds
  // the log.
  std::unique_lock lock(game_log_mutex, std::try_to_lock);
  if (!lock.owns_lock()) return "(the log was busy)\n";
  std::string out;
  for (const std::string& line : game_log_lines) {
    out += line;
    out += '\n';
  }
  return out;
}

LogHold::LogHold() { game_log_mutex.lock(); }
LogHold::~LogHold() { game_log_mutex.unlock(); }

sim::Result<void> save_png(const fs::path& path, const picture::Picture& picture) {
  return picture::write(path, picture);
}

// The name may hold a folder, as "designs/01-x.json" does, hence the parent is created on each
// call. An existing file is overwritten. The name joins `files` only after a successful flush, so
// the list holds no file whose writing failed.
sim::Result<void> write(const fs::path& folder, std::string_view name, std::string_view content,
                        std::vector<std::string>& files) {
  const fs::path path = folder / fs::path(std::string(name));
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return std::unexpected(fmt::format("cannot create {}: {}", path_text(path.parent_path()), ec.message()));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Flushing here makes a full disk show as a stream failure now; left to the destructor, the
  // error would be lost.
  if (out) out.flush();
  if (!out) {
    // Read before formatting can change errno. A stream can fail without setting it, and EIO then
    // stands in so the message does not speak of success.
    const int code = errno;
    return std::unexpected(fmt::format("cannot write {}: {}", path_text(path), std::strerror(code ? code : EIO)));
  }
  files.emplace_back(name);
  return {};
}

std::string design_json(const sim::Blueprint& design) { return design.to_json(); }

std::string new_key() { return net::replay::hex16(net::report_upload::fresh("key")); }

namespace {

using net::replay::Record;

// The session's recording up to the report's tick, closed by an end line.
void cut_at(net::replay::Replay& replay, std::uint64_t tick) {
  // Works on the records in memory, so the source recording on disk is untouched. Everything from
  // the first record past the cut goes, whatever follows it.
  auto& records = replay.records;
  const auto drop = std::find_if(records.begin(), records.end(), [&](const Record& r) {
    if (r.get<Record::Header>()) return false;
    const std::uint64_t t = r.tick();
    if (t > tick) return true;
    // With a report at tick 100, an op at 100 is cut along with all after it, but a design record
    // at 100 that comes before it stays. The old end line at that tick goes too, as its reason
    // would be the wrong one.
    return t == tick && (r.get<Record::Op>() || r.get<Record::End>());
  });
  records.erase(drop, records.end());
  // An end line from before the report's tick survives the cut; the recording is closed already
  // and must not get a second one.
  if (!records.empty() && records.back().get<Record::End>()) return;
  std::uint64_t highest = tick;
  for (const Record& r : records) highest = std::max(highest, r.tick());
  Record::End end;
  end.footer.t = highest;
  end.footer.reason = fmt::format("bug report at tick {}", tick);
  end.footer.players = replay.header.players;
  records.push_back(Record{end});
}

// A new file written through an 8 KiB buffer.
class BufferedFile final : public net::Output {
 public:
  explicit BufferedFile(net::FileOutput file) : file_(std::move(file)) { buffer_.reserve(8192); }
  net::IoResult<void> write_all(std::span<const std::uint8_t> bytes) override {
    // Held bytes go out before new ones that do not fit, which keeps the order. With 8000 held and
    // 300 arriving, 8300 exceeds 8192: the 8000 are written and the 300 start the buffer again.
    if (buffer_.size() + bytes.size() > 8192) {
      if (auto f = flush(); !f) return f;
      // The buffer is empty at this point, so a large block can go straight to the file without
      // overtaking anything.
      if (bytes.size() >= 8192) return file_.write_all(bytes);
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return {};
  }
  net::IoResult<void> flush() override {
    if (buffer_.empty()) return {};
    auto w = file_.write_all(buffer_);
    // Emptied after a failure too, so a later flush does not write the same bytes twice; the
    // caller gets the error.
    buffer_.clear();
    return w;
  }
  // Must be called after the last write: no destructor flushes, and up to 8 KiB would be lost
  // without it.
  net::IoResult<void> close() {
    if (auto f = flush(); !f) return f;
    return file_.close();
  }

 private:
  net::FileOutput file_;
  std::vector<std::uint8_t> buffer_;
};

// Writes the recording as a new file; "cannot write {}: {}".
sim::Result<void> write_recording(const net::replay::Replay& replay, const fs::path& to) {
  auto file = net::FileOutput::create_new(to);
  if (!file) return std::unexpected(fmt::format("cannot write {}: {}", path_text(to), file.error().message));
  BufferedFile out(std::move(*file));
  auto written = replay.write(out);
  if (written) written = out.close();
  if (!written) return std::unexpected(fmt::format("cannot write {}: {}", path_text(to), written.error().message));
  return {};
}

}  // namespace

sim::Result<fs::path> write_report_full(const fs::path& base, const Capture& capture, std::string_view description,
                                        const std::optional<picture::Picture>& screenshot,
                                        const Annotations& annotations) {
  // 1. The folder, named by the time of the report (when it was captured),
  // as the lists show it; the time of writing when that is unreadable.
  const std::string slug = net::report::slug(description);
  const std::optional<std::string> stamp = net::report::file_stamp(capture.facts.reported_utc);
  auto made = stamp ? net::report::new_folder(base, slug, *stamp) : net::report::new_folder(base, slug);
  if (!made) return std::unexpected(fmt::format("cannot create a folder in {}: {}", path_text(base), made.error().message));
  const fs::path folder = *made;

  // 2. The facts.
  net::ReportFacts facts = capture.facts;
  facts.description = std::string(sim::utf8::trim(description));
  facts.sim_fingerprint = net::replay::hex16(net::replay::sim_fingerprint());
  facts.windows = capture.windows;
  facts.upload.choice = annotations.send ? net::UploadChoice::Send : net::UploadChoice::Local;
  facts.upload.key = new_key();

  // 3. The lists.
  std::vector<std::string> notes, files;
  // A copy, because designs found in the recording are added to it below while the capture is
  // const.
  std::vector<std::pair<std::string, std::string>> designs = capture.designs;

  // 4. The recording.
  if (const auto* none = std::get_if<ReplaySource::NoReplay>(&capture.replay.value)) {
    if (!none->reason.empty()) notes.push_back(fmt::format("No replay: {}", none->reason));
  } else {
    const auto* session = std::get_if<ReplaySource::Session>(&capture.replay.value);
    // With NoReplay and Session ruled out, only Watched is left for std::get.
    const fs::path source = session ? session->path : std::get<ReplaySource::Watched>(capture.replay.value).path;
    const fs::path to = folder / "replay.tvr";
    auto replay = net::replay::Replay::open(source);
    if (!replay) {
      notes.push_back(fmt::format("The replay could not be copied from {}: {}", path_text(source), replay.error()));
    } else {
      if (session) cut_at(*replay, session->tick);
      if (auto w = write_recording(*replay, to); !w) {
        notes.push_back(fmt::format("The replay could not be copied from {}: {}", path_text(source), w.error()));
      } else {
        files.emplace_back("replay.tvr");
        facts.has_replay = true;
        if (session) {
          std::uint64_t highest = 0;
          for (const Record& r : replay->records) highest = std::max(highest, r.tick());
          if (highest < session->tick)
            notes.push_back(fmt::format(
                "The replay reaches tick {}, {} ticks before the report (what had been written to disk).", highest,
                session->tick - highest));
        }
        // Runs after the cut, so a design first recorded later than the report is not picked up.
        for (const Record& r : replay->records) {
          const auto* d = r.get<Record::Design>();
          if (!d) continue;
          // Designs are compared by their JSON and not by name: two versions under one name are
          // both kept, and the same JSON under a second name is dropped. Those just added are
          // searched as well.
          const bool known = std::any_of(designs.begin(), designs.end(), [&](const auto& e) { return e.second == d->json; });
          if (!known) designs.emplace_back(d->name, d->json);
        }
      }
    }
  }

  // 5. Designs.
  for (std::size_t i = 0; i < designs.size(); ++i) {
    // The number keeps names apart: two designs with the slug "x" become designs/01-x.json and
    // designs/02-x.json.
    const std::string name = fmt::format("designs/{:02}-{}.json", i + 1, net::report::slug(designs[i].first));
    if (auto w = write(folder, name, designs[i].second, files); !w) return std::unexpected(w.error());
  }

  // 6. The screenshot and its marks.
  if (screenshot) {
    facts.screenshot_size = std::array<std::uint32_t, 2>{screenshot->width, screenshot->height};
    if (auto s = save_png(folder / "screenshot.png", *screenshot); s) files.emplace_back("screenshot.png");
    else notes.push_back(fmt::format("No screenshot: {}", s.error()));
    if (!annotations.marks.empty()) {
      facts.marks = annotations.marks;
      // A second picture, so that the marks leave the caller's screenshot as it was.
      picture::Picture marked = *screenshot;
      annotate::rasterise(marked, annotations.marks);
      if (auto s = save_png(folder / "annotated.png", marked); s) files.emplace_back("annotated.png");
      else notes.push_back(fmt::format("No annotated picture: {}", s.error()));
    }
  } else {
    notes.emplace_back("No screenshot: the picture did not arrive in time.");
  }

  // 7. The designer's extras.
  if (capture.extras) {
    const DesignerExtras& x = *capture.extras;
    if (auto w = write(folder, "design.json", x.design, files); !w) return std::unexpected(w.error());
    // Of 45 undo states the last 30 go in: `from` is 15, and states 15 to 44 become
    // history/00.json to history/29.json. The comparison comes first because the unsigned
    // subtraction would wrap with fewer than 30.
    const std::size_t from = x.history.size() > history_kept ? x.history.size() - history_kept : 0;
    for (std::size_t i = from; i < x.history.size(); ++i)
      if (auto w = write(folder, fmt::format("history/{:02}.json", i - from), x.history[i], files); !w)
        return std::unexpected(w.error());
    if (auto w = write(folder, "journal.txt", x.journal, files); !w) return std::unexpected(w.error());
  }

  // 8. What a client of another's server sent and saw.
  if (capture.sent)
    if (auto w = write(folder, "sent.jsonl", *capture.sent, files); !w) return std::unexpected(w.error());
  if (capture.state)
    if (auto w = write(folder, "state.json", *capture.state, files); !w) return std::unexpected(w.error());

  // 9. The game's messages and the battle's log.
  const std::string log = "--- the game's messages, oldest first ---\n" + log_text() + "\n" + capture.world_log;
  if (auto w = write(folder, "log.txt", log, files); !w) return std::unexpected(w.error());

  // 10. The lists into the facts.
  files.emplace_back("report.md");
  files.emplace_back("report.json");
  facts.notes.insert(facts.notes.end(), notes.begin(), notes.end());
  facts.files = std::move(files);

  // 11. The command that replays it.
  if (facts.has_replay) {
    const fs::path parent = base.parent_path();
    std::error_code ec;
    // For a base of /a/reports this gives reports/<folder>, so the command is meant to be run from
    // /a. A bare relative base has no parent, and the folder's path is used as it is.
    fs::path relative = parent.empty() ? folder : fs::relative(folder, parent, ec);
    if (ec || relative.empty() || relative.native().starts_with("..")) relative = folder;
    facts.reproduce = net::ReportFacts::command_for(relative);
  } else {
    facts.reproduce.clear();
  }

  // 12. report.md, then report.json.
  auto json = facts.to_json();
  if (!json) return std::unexpected(json.error());
  std::vector<std::string> ignored;
  if (auto w = write(folder, "report.md", facts.markdown(), ignored); !w) return std::unexpected(w.error());
  // Written last: a folder whose writing stopped early has no complete report.json.
  if (auto w = write(folder, "report.json", *json, ignored); !w) return std::unexpected(w.error());
  return folder;
}

}  // namespace client::bug_report
