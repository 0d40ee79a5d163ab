// Feeds arbitrary bytes to the shot record readers, as a server's tick
// message would reach a client (a value tree): a refusal must be a sentence;
// an accepted record must survive its check against any body and material
// counts, every event's text, the checksum walk and a write and read back
// unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "sim/ballistics/shot.hpp"
#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"

namespace fuzz_shot_record {

namespace {

void exercise(const sim::ShotResult& r) {
  static const sim::MaterialTable table = sim::MaterialTable::standard();
  for (const sim::Event& e : r.events) (void)e.describe(table.materials);
  for (std::size_t targets : {0u, 1u, 5u})
    if (auto ok = r.check(targets, 6); !ok && ok.error().empty()) __builtin_trap();
  const std::uint64_t hash = sim::checksum::hash_of(r);
  auto back = sim::json::from_value<sim::ShotResult>(sim::json::to_value(r));
  if (!back || !(*back == r) || sim::checksum::hash_of(*back) != hash) __builtin_trap();
  auto again = sim::json::from_str<sim::ShotResult>(sim::json::to_string(r));
  if (!again || !(*again == r)) __builtin_trap();
}

}  // namespace

TAVROSEL_FUZZ_TARGET(shot_record) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto v = sim::json::from_str<sim::json::Value>(text);
  if (!v) return 0;
  if (auto r = sim::json::from_value<sim::ShotResult>(*v)) exercise(*r);
  else if (r.error().empty()) __builtin_trap();
  if (auto r = sim::ShotResult::from_outside(*v, 3, 6); !r && r.error().empty()) __builtin_trap();
  (void)sim::json::from_value<sim::Event>(*v);
  (void)sim::json::from_value<std::vector<std::vector<sim::Wound>>>(*v);
  return 0;
}

}  // namespace fuzz_shot_record
