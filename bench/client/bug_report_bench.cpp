// Writing a bug report folder (a 1920 x 1080 screenshot with 20 marks, 30
// undo states of the sample tank), and sending a folder of 400 files at the
// receiver's limit to a receiver on 127.0.0.1.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "client/bugreport/bug_report.hpp"
#include "client/editor/samples.hpp"
#include "net/report/receiver.hpp"
#include "net/report/upload.hpp"
#include "sim/design/design.hpp"

namespace {

namespace fs = std::filesystem;
using namespace client::bug_report;

// `mkdtemp` creates the folder and overwrites the six X's in place, which is why it gets the
// string's own writable buffer; afterwards `pattern` holds the real path. The caller removes the
// folder.
fs::path bench_folder() {
  std::string pattern = (fs::temp_directory_path() / "tavrosel-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

// Builds the whole report in memory first, so the timed part is `write_report_full` alone.
void BM_WriteReportFull(benchmark::State& state) {
  const fs::path root = bench_folder();
  Capture capture;
  capture.facts = net::ReportFacts("designer");
  DesignerExtras extras;
  extras.design = client::blueprint(client::Sample::CasemateTank).to_json();
  extras.history.assign(30, extras.design);
  extras.journal = std::string(500 * 60, 'j');
  capture.extras = std::move(extras);
  client::picture::Picture shot{1920, 1080, std::vector<std::uint8_t>(1920u * 1080u * 4u)};
  // A repeating run of values (0, 31, 62 ... 248, 28) instead of one flat colour, so the picture
  // does not shrink to almost nothing when compressed.
  for (std::size_t i = 0; i < shot.rgba.size(); ++i) shot.rgba[i] = static_cast<std::uint8_t>(i * 31 % 251);
  const std::optional<client::picture::Picture> picture = shot;
  Annotations marks;
  for (int i = 0; i < 20; ++i) {
    // The marks step down a diagonal, from (60, 100) to (1580, 860) for the last, so all their
    // points lie inside the 1920 x 1080 picture.
    const float x = 60.0f + 80.0f * static_cast<float>(i), y = 100.0f + 40.0f * static_cast<float>(i);
    using M = net::report::Mark;
    // Four marks of each of the five kinds.
    switch (i % 5) {
      case 0: marks.marks.push_back(M{M::Ellipse{{235, 45, 45}, 4.57f, {x, y}, {x + 200, y + 150}}}); break;
      case 1: marks.marks.push_back(M{M::Rect{{255, 210, 30}, 4.57f, {x, y}, {x + 160, y + 120}}}); break;
      case 2: marks.marks.push_back(M{M::Arrow{{60, 210, 90}, 4.57f, {x + 150, y - 60}, {x, y}}}); break;
      case 3: marks.marks.push_back(M{M::Pen{{255, 255, 255}, 4.57f, {{x, y}, {x + 40, y + 10}, {x + 90, y + 50}}}}); break;
      default: marks.marks.push_back(M{M::Text{{255, 210, 30}, 31.76f, {x, y}, "Turret stuck"}}); break;
    }
  }
  for (auto _ : state) {
    auto folder = write_report_full(root / "bug-reports", capture, "The gunner got stuck", picture, marks);
    if (!folder) state.SkipWithError(folder.error().c_str());
    state.PauseTiming();
    // Removed outside the timing, so each iteration starts without a reports folder.
    fs::remove_all(root / "bug-reports");
    state.ResumeTiming();
  }
  fs::remove_all(root);
}
BENCHMARK(BM_WriteReportFull)->Unit(benchmark::kMillisecond);

void BM_SendAtTheLimit(benchmark::State& state) {
  const fs::path root = bench_folder();
  // 400 files whose contents, lengths, names and end mark come to the limit.
  const fs::path folder = root / "report";
  fs::create_directories(folder);
  constexpr std::uint64_t limit = 26214400;
  // 2 bytes for the end mark, then 2 + 8 + 4 = 14 for each file with a name like "f000.bin": 5,602
  // in all.
  std::uint64_t overhead = 2;
  for (int i = 0; i < 400; ++i) overhead += 2 + fmt::format("f{:03}.bin", i).size() + 4;
  const std::uint64_t each = (limit - overhead) / 400;
  std::uint64_t total = overhead;
  for (int i = 0; i < 400; ++i) {
    // The division leaves a remainder, which the last file takes up: 399 files of 65,521 bytes and
    // one of 65,919 come to exactly 26,214,400 with the overhead. A change to the names or the
    // count must keep this sum.
    const std::uint64_t size = i == 399 ? limit - total : each;
    std::string bytes(size, '\0');
    // Keeps bits 13 to 20 of the sum, so the bytes vary along the file yet are the same on every
    // run.
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>((k * 2654435761u + i) >> 13);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    std::ofstream(folder / fmt::format("f{:03}.bin", i), std::ios::binary).write(bytes.data(), bytes.size());
    total += size;
  }
  net::ReceiverConfig config;
  // Port 0 lets the system choose a free port; the sending below reads the real one from
  // `receiver->addr`.
  config.bind = "127.0.0.1:0";
  config.dir = root / "received";
  config.per_hour = 1000000;
  auto receiver = net::report_upload::spawn_receiver(config);
  if (!receiver) {
    state.SkipWithError(receiver.error().message.c_str());
    return;
  }
  // No report.json: the folder is packed and sent as the game's upload
  // does it, each round under a new key.
  int round = 0;
  // Packing and sending are both timed. The key is the round number as 16 hex digits,
  // "0000000000000001" for the first.
  for (auto _ : state) {
    auto packed = net::report_upload::pack_folder(folder);
    if (!packed) {
      state.SkipWithError(packed.error().c_str());
      // Leaves the loop before `*packed` is read, as it holds no value here.
      break;
    }
    auto sent = net::report_upload::send_packed(receiver->addr.text(), fmt::format("{:016x}", ++round), *packed,
                                                std::chrono::seconds(5), std::chrono::seconds(60));
    if (!sent) {
      state.SkipWithError(sent.error().c_str());
      break;
    }
  }
  // Each iteration counts as the full limit, the framing bytes included, so the rate is that of
  // the packed upload.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * limit));
  fs::remove_all(root);
}
BENCHMARK(BM_SendAtTheLimit)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
