#pragma once
// The program's command line: the mode chosen by the first argument, the
// window options of a screenshot run, the usage text, the exit codes, the
// working-folder rule and the window's values (`WindowValues`, the
// window shell's). Reading needs no window.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "client/app/screenshot.hpp"
#include "client/platform/glfw_shell.hpp"
#include "sim/core/result.hpp"

namespace client::command_line {

inline constexpr int exit_ok = 0;
inline constexpr int exit_shell_failed = 1;
inline constexpr int exit_refused = 2;

// `--bench-worker` first: the process is a benchmark worker.
struct BenchWorker {};
// `--frame-times` first: the timing run, given the arguments after it.
struct FrameTimes {
  std::vector<std::string> args;
};
// `--receive-reports` first: the bug-report receiver, on the address and
// into the folder given (the loopback address and "reports" unless named).
struct ReceiveReports {
  std::string listen = "127.0.0.1";  // a host, or host:port; port 7778 unless given
  std::filesystem::path folder = "reports";  // made absolute against the starting folder
};
// Anything else opens the window, with a screenshot run's options or none.
struct Window {
  std::optional<app::Screenshot> screenshot;
};
// A bad argument: the sentence after "error: ".
struct Refused {
  std::string message;
};
using Launch = std::variant<BenchWorker, FrameTimes, ReceiveReports, Window, Refused>;

// `args` leaves out the program's own path. `start_folder` is the folder the
// process was started in, against which a relative `--screenshot` file is
// made absolute.
Launch read(std::span<const std::string> args, const std::filesystem::path& start_folder);

// The receiver's options after `--receive-reports`, read in pairs.
sim::Result<ReceiveReports> read_receiver_options(std::span<const std::string> args,
                                                  const std::filesystem::path& start_folder);

// The window options alone, read in pairs; the first refusal ends the reading.
sim::Result<std::optional<app::Screenshot>> read_window_options(std::span<const std::string> args,
                                                                const std::filesystem::path& start_folder);

// "1024x640", "8000X8000", " 1024 x 640 ": width 320 to 8000, height 240 to 8000.
std::optional<std::pair<float, float>> read_size(std::string_view text);

// Printed after every argument error; ends with a line break.
std::string_view usage_text();
// What a refusal writes to standard error: "error: {}\n\n{}\n".
std::string refusal_output(std::string_view message);

// Makes the executable's folder the working folder when it holds a folder
// "designs"; every failure leaves the working folder as it was. Gives
// whether it changed.
bool settle_working_folder(const std::optional<std::filesystem::path>& executable);
std::optional<std::filesystem::path> executable_path();

// The title "Tavrosel 0.4.0"; a screenshot's size, with the smallest size
// no larger than it.
WindowValues window_values(const std::optional<app::Screenshot>& screenshot);

}  // namespace client::command_line
