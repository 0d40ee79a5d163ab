#pragma once
// The player's place in the guided tutorial, as the settings file keeps it
// under "tutorial": the tutorial module works on it, the remembered state
// reads and writes it.

#include <string>
#include <string_view>
#include <vector>

#include "sim/core/describe.hpp"

namespace client::tutorial {

// Where the player stands in the guided tutorial.
struct Progress {
  std::string current = "welcome";  // the id of the current step
  std::vector<std::string> done;    // the ids of the steps done
  bool dismissed = false;           // the player closed the window
  bool introduced = false;          // the window was opened once by itself

  static constexpr std::string_view type_name = "Progress";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("current", &Progress::current).default_(), J::field("done", &Progress::done).default_(),
                   J::field("dismissed", &Progress::dismissed).default_(),
                   J::field("introduced", &Progress::introduced).default_());
  }
  bool operator==(const Progress&) const = default;
};

}  // namespace client::tutorial
