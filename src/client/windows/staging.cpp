/*
 * Replaces the staged design through the workplace and asks for a new view fit, with samples
 * taking the same path.
 */
#include "client/windows/staging.hpp"

#include <fmt/format.h>

namespace client::windows {

void replace_design(Staging& s, sim::Blueprint next) {
  workplace::take_design(s.c.editor, s.c.tools, std::move(next));
  s.fit_view_requested = true;
}

void load_sample(Staging& s, Sample sample) {
  replace_design(s, blueprint(sample));
  s.c.status = fmt::format("Loaded sample: {}", sample_name(sample));
}

}  // namespace client::windows
