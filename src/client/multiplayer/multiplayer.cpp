#include "client/multiplayer/multiplayer.hpp"

#include "client/settings/settings_file.hpp"

namespace client {

Multiplayer::Multiplayer(remembered::Remembered r, std::filesystem::path path, bool quiet)
    : remembered(std::move(r)), settings_path(std::move(path)), quiet_(quiet) {}

void Multiplayer::save_remembered() {
  if (quiet_) return;
  if (settings_file::write(settings_path, remembered.text())) ++saves_;
}

void Multiplayer::set_options(const options_ui::Options& options) {
  options_ui::publish(options);
  // A picture or a timing run shows no read-out, even with the Options
  // window open on an option that would switch it on.
  if (quiet_) perf::MODE = perf::PerfMode::Off;
  if (options == remembered.options) return;
  remembered.options = options;
  save_remembered();
}

}  // namespace client
