#include "client/app/receive_reports.hpp"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "net/report/report.hpp"
#include "net/report/upload.hpp"

namespace client::app {

net::ReceiverConfig receiver_config(const command_line::ReceiveReports& options) {
  net::ReceiverConfig config;
  config.bind = net::report_upload::with_reports_port(options.listen);
  config.dir = options.folder;
  config.print = true;
  return config;
}

int receive_reports_main(const command_line::ReceiveReports& options) {
  // The two signals wait for this thread alone: blocked before the
  // receiver's threads start, which take the mask with them.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  const net::ReceiverConfig config = receiver_config(options);
  auto receiver = net::report_upload::spawn_receiver(config);
  if (!receiver) {
    const std::string line = fmt::format("error: cannot receive reports on {} into {}: {}\n", config.bind,
                                         net::report::path_text(config.dir), receiver.error().message);
    std::fputs(line.c_str(), stderr);
    return 1;
  }
  const std::string line = fmt::format("Receiving bug reports on {} into {}; Ctrl+C stops.\n", receiver->addr.text(),
                                       net::report::path_text(config.dir));
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  int signal = 0;
  while (sigwait(&stops, &signal) != 0) {
  }
  // No new connection from here; a report arriving is given the time its
  // connection may take to finish, rather than be cut off half stored.
  receiver->stop->store(true);
  const auto open = [&] {
    auto state = receiver->shared->state.lock();
    return state ? (*state)->open : 0u;
  };
  const auto until = std::chrono::steady_clock::now() + config.time_limit;
  if (open() > 0) std::fputs("Finishing the reports arriving ...\n", stdout);
  while (open() > 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::fputs("Stopped.\n", stdout);
  std::fflush(stdout);
  return 0;
}

}  // namespace client::app
