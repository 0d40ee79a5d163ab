#pragma once
// The bug-report receiver as the program runs it (`--receive-reports`): a
// host who asks players for their reports starts one and leaves it running.
// It listens on the address named, this computer's loopback address unless
// another is named, stores each report once under the folder named and
// nowhere else, and prints its log, until the process is told to stop.

#include "client/app/command_line.hpp"
#include "net/report/receiver.hpp"

namespace client::app {

// The receiver's settings for those options: the address with the reports'
// port when it names none, the folder, the log printed; the protocol's
// limits as they stand.
net::ReceiverConfig receiver_config(const command_line::ReceiveReports& options);

// Runs the receiver until an interrupt (Ctrl+C) or a termination signal:
// 0 then, 1 with "error: {}" on standard error when it cannot start.
int receive_reports_main(const command_line::ReceiveReports& options);

}  // namespace client::app
