#include "client/platform/open_folder.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace client {

std::string& folder_opener() {
  static std::string program = "xdg-open";
  return program;
}

void open_folder(const std::filesystem::path& folder) {
  // The folder is the child's one argument, never a line for a shell to
  // read: a folder name cannot become a command. A relative name that
  // begins with "-" would read as an option: the name is made absolute.
  std::error_code ec;
  std::filesystem::path target = std::filesystem::absolute(folder, ec);
  if (ec) target = folder;
  if (!target.is_absolute()) target = std::filesystem::path(".") / target;
  const std::string program = folder_opener();
  std::string arg = target.native();
  char* argv[] = {const_cast<char*>(program.c_str()), arg.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return;
  // Only this child is reaped, by a thread of its own, so that no other
  // child of the game (a benchmark worker) is collected by mistake.
  try {
    std::thread([pid] {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
  }
}

}  // namespace client
