#pragma once
// The performance read-out's mode, chosen in the options.

#include <array>
#include <cstdint>
#include <string_view>

namespace client::perf {

enum class PerfMode : std::uint8_t { Off, Fps, Detailed };
constexpr std::array<std::string_view, 3> names_of(PerfMode) { return {"off", "fps", "detailed"}; }

// The current mode, mirrored from the options; read and written on the UI
// thread only.
extern PerfMode MODE;

}  // namespace client::perf
