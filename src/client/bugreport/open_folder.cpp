#include "client/bugreport/open_folder.hpp"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <system_error>
#include <thread>

extern char** environ;

namespace client::bug_report {

void open_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path target = std::filesystem::absolute(folder, ec);
  if (ec) target = folder;
  // A relative name that begins with "-" would read as an option.
  if (!target.is_absolute()) target = std::filesystem::path(".") / target;
  std::string program = "xdg-open";
  std::string argument = target.string();
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return;
  // Reaped on a thread of its own, so that the browser never waits on the game.
  try {
    std::thread([child] {
      int status = 0;
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
  }
}

}  // namespace client::bug_report
