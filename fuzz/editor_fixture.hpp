// What the fuzz targets that edit designs share.
#pragma once

#include "client/editor/journal.hpp"

namespace fuzz {

// Fills the editor's change journal (one list for the process) to its cap,
// so that an input's notes push out as many lines as they add. While the
// journal fills, every input that changes a design ends with more memory
// taken than given back, which libFuzzer takes for a possible leak: it runs
// the input again and then searches the whole heap, at many times the
// input's own cost.
inline void fill_journal() {
  for (auto n = client::journal::position(); n < client::journal::max_lines; ++n)
    client::journal::note("(lines to fill the journal before the first input)");
}

}  // namespace fuzz
