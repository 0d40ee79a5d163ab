// Feeds arbitrary bytes to the readers of the sketch, the design's parameters
// and the loader arms and rails, as a design file from another player would
// reach them (text, and a value tree); a refusal must be a sentence, and what
// reads must survive every operation on it and a write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_target.hpp"
#include "sim/automation/automation.hpp"
#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"
#include "sim/design/sketch.hpp"

namespace fuzz_sketch {

namespace {

template <class T>
void round_trip(const T& v) {
  (void)sim::json::to_text(v);
  (void)sim::checksum::hash_of(v);
  // JSON carries no number that is not finite, so what it gave equals itself.
  auto back = sim::json::from_str<T>(sim::json::to_string(v));
  if (!back || !(*back == v)) __builtin_trap();
  auto pretty = sim::json::from_str<T>(sim::json::to_string_pretty(v, "  "));
  if (!pretty || !(*pretty == v)) __builtin_trap();
  auto tree = sim::json::from_value<T>(sim::json::to_value(v));
  if (!tree || !(*tree == v)) __builtin_trap();
}

void exercise(const sim::Sketch& s) {
  for (const auto& c : s.constraints)
    if (c.pieces().size() > 3) __builtin_trap();
  for (const auto& d : s.dimensions)
    if (d.measure.pieces().size() > 2) __builtin_trap();
  round_trip(s);
}

void exercise(const std::vector<sim::Parameter>& list) { round_trip(list); }

void exercise(const std::vector<sim::LoaderArm>& arms) {
  for (const auto& a : arms) {
    (void)a.validate();
    (void)a.pedestal_outline();
    (void)a.swing_time(a.facing, -a.facing, a.reach);
  }
  round_trip(arms);
}

void exercise(const std::vector<sim::Rail>& rails) {
  for (const auto& r : rails) {
    const bool sound = r.validate().has_value();
    (void)r.strips();
    const auto c = sim::CompiledRail::of(r);
    if (sound && c.stop_distances.size() < 2) __builtin_trap();
    for (std::size_t i = 0; i <= c.stop_distances.size(); ++i) (void)c.stop_name(i);
  }
  round_trip(rails);
}

void exercise(const sim::Chain& c) {
  (void)c.describe({}, {}, {});
  round_trip(c);
}

template <class T>
void try_read(std::string_view text, const sim::json::Value* tree) {
  if (auto v = sim::json::from_str<T>(text)) exercise(*v);
  else if (v.error().empty()) __builtin_trap();
  if (!tree) return;
  if (auto v = sim::json::from_value<T>(*tree)) exercise(*v);
  else if (v.error().empty()) __builtin_trap();
}

}  // namespace

TAVROSEL_FUZZ_TARGET(sketch) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto tree = sim::json::from_str<sim::json::Value>(text);
  const sim::json::Value* t = tree ? &*tree : nullptr;
  try_read<sim::Sketch>(text, t);
  try_read<std::vector<sim::Parameter>>(text, t);
  try_read<std::vector<sim::LoaderArm>>(text, t);
  try_read<std::vector<sim::Rail>>(text, t);
  try_read<sim::Chain>(text, t);
  return 0;
}

}  // namespace fuzz_sketch
