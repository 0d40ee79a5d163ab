/*
 * Picks what the process does from its arguments and gives back its exit code. `run` takes the
 * starting folder, reads the launch once, sends the worker, timing, receiver and refused launches
 * on their way, and opens the window for what is left. The window and timing runs share one path:
 * a shell, an application built with the staging, a check that the staging did not fail, then
 * frames drawn through `app.ui`.
 */
#include "client/app/run.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "client/app/app.hpp"
#include "client/app/command_line.hpp"
#include "client/app/frame_times.hpp"
#include "client/app/receive_reports.hpp"
#include "client/bench/worker.hpp"
#include "client/platform/glfw_shell.hpp"

namespace client::app {

namespace {

// A scene whose staging found what it works on missing; true when refused.
bool refuse_unstaged(const TavroselApp& app) {
  // Both callers ask this straight after building the application, so a refused scene ends the run
  // before a frame is drawn.
  if (!app.scene_failure) return false;
  const std::string line = "error: " + *app.scene_failure + "\n";
  std::fputs(line.c_str(), stderr);
  return true;
}

int window_main(std::optional<Screenshot> screenshot, SceneStaging staging) {
  // This comes after `run` has read the arguments against the starting folder, so a screenshot's
  // path does not depend on the working folder from here on.
  command_line::settle_working_folder(command_line::executable_path());
  // The window's values are taken from `screenshot` before the application's constructor moves it
  // away; the other order would read emptied options.
  auto shell = GlfwShell::open(command_line::window_values(screenshot));
  if (!shell) {
    const std::string line = "Error: " + shell.error() + "\n";
    std::fputs(line.c_str(), stderr);
    return command_line::exit_shell_failed;
  }
  TavroselApp app(std::move(screenshot), {}, staging);
  if (refuse_unstaged(app)) return command_line::exit_refused;
  app.build_samples_ahead();
  (*shell)->run([&](Shell& s) { app.ui(s); });
  // A picture that could not be written is a failed run.
  if (app.screenshot && app.screenshot->failed->load()) return 1;
  return command_line::exit_ok;
}

}  // namespace

int frame_times_main(std::span<const std::string> args, SceneStaging staging) {
  auto request = frame_times::read_arguments(args);
  if (!request) {
    std::fputs(request.error().c_str(), stderr);
    return command_line::exit_refused;
  }
  HeadlessShell shell(frame_times::display_width, frame_times::display_height);
  // The run behaves as a screenshot run (no settings written, no read-out),
  // though no picture is ever delivered, so no file is written.
  Screenshot shot;
  std::error_code ec;
  // With `ec` a failed lookup gives an empty path instead of an exception, and the bare file name
  // is then enough.
  shot.file = std::filesystem::temp_directory_path(ec) / "tavrosel-frame-times.png";
  shot.scene = request->scene;
  TavroselApp app(std::move(shot), {}, staging);
  if (refuse_unstaged(app)) return command_line::exit_refused;
  const frame_times::Figures figures =
      frame_times::measure(shell, request->count, [&](Shell& s) { app.ui(s); });
  const std::string line = frame_times::result_line(request->name, request->count, figures);
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  return command_line::exit_ok;
}

int run(std::span<const std::string> args, SceneStaging staging) {
  std::error_code ec;
  const std::filesystem::path start = std::filesystem::current_path(ec);
  const command_line::Launch launch = command_line::read(args, start);
  if (std::holds_alternative<command_line::BenchWorker>(launch)) return bench::worker_main();
  if (const auto* timing = std::get_if<command_line::FrameTimes>(&launch)) return frame_times_main(timing->args, staging);
  if (const auto* receiving = std::get_if<command_line::ReceiveReports>(&launch)) return receive_reports_main(*receiving);
  if (const auto* refused = std::get_if<command_line::Refused>(&launch)) {
    const std::string text = command_line::refusal_output(refused->message);
    std::fputs(text.c_str(), stderr);
    return command_line::exit_refused;
  }
  // `std::get` throws on any other alternative, so each launch that is not a window must have
  // returned above; a new kind needs its own branch.
  return window_main(std::get<command_line::Window>(launch).screenshot, staging);
}

}  // namespace client::app
