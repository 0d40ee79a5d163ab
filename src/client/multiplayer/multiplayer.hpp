#pragma once
// The multiplayer state, as far as the game has it so far: the remembered
// client settings it owns for the life of the window with the path of their
// file, the Options window's open flag and its toast. Connections, hosting,
// the lobby and the match view join it with the multiplayer screens.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "client/app/options_ui.hpp"
#include "client/settings/remembered.hpp"

namespace client {

class Multiplayer {
 public:
  // `quiet`: a screenshot or frame timing run, which never writes the
  // settings file and shows no performance read-out, whatever the options
  // handed over say.
  Multiplayer(remembered::Remembered remembered, std::filesystem::path settings_path, bool quiet);

  remembered::Remembered remembered;  // the live copy; the file only follows it
  std::filesystem::path settings_path;
  bool options_open = false;  // the Options window is shown

  // The toast's text and the application clock's time it was set at.
  struct Notice {
    std::string text;
    double at = 0.0;
  };
  std::optional<Notice> notice;

  bool quiet() const { return quiet_; }
  // Times the settings file was written.
  std::uint64_t saves() const { return saves_; }

  // Writes the whole remembered record to the settings file. A failed write
  // changes nothing in memory and is not reported: the next save writes it
  // all again.
  void save_remembered();
  // Makes the options take effect (the process-wide copies) and, when any
  // differs from the options held, keeps them and saves.
  void set_options(const options_ui::Options& options);

 private:
  bool quiet_ = false;
  std::uint64_t saves_ = 0;
};

}  // namespace client
