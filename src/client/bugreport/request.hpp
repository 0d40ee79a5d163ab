#pragma once
// The process-wide request for a bug report: any screen stores true (the
// top bar's menu, the drive panel, the match menu, the floating button);
// the bug-report glue takes it with one exchange on its next pass and
// begins a report as the F8 key does.

#include <atomic>

namespace client::bug_report {

inline std::atomic<bool> REQUESTED{false};

}  // namespace client::bug_report
