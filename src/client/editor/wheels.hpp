#pragma once
// The wheels of a design: a wheel's mirror twin and its place among the
// compiled vehicle's wheels. Adding wheels and their labels are
// EditorState's (add_wheel, wheel_label; wheels.cpp).

#include <cstddef>
#include <optional>
#include <span>

namespace sim {
struct Wheel;
}

namespace client::wheels {

// With |y| of wheel `index` at least 0.0005 m, the first other wheel whose
// centre lies within 0.0001 m of (x, −y); none otherwise.
std::optional<std::size_t> wheel_twin(std::span<const sim::Wheel> wheels, std::size_t index);
// The wheel's index among the compiled vehicle's, which keeps only valid
// wheels; none for an invalid wheel or an index past the end.
std::optional<std::size_t> vehicle_wheel(std::span<const sim::Wheel> wheels, std::size_t index);

}  // namespace client::wheels
