#pragma once
// The program's name (the window class, the settings' owner) and its
// version (the window's title, the Help window's last line): below every
// screen, so that a screen names them without the command line's module.

#include <string_view>

namespace client::program {

inline constexpr std::string_view application_name = "tavrosel";
inline constexpr std::string_view version = "0.4.0";

}  // namespace client::program
