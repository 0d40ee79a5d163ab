#pragma once
// Everything admission makes of a design's text, written out line by line:
// the verdict of check_design (the refusal, or the name, notes, price and
// kept text of the accepted design), and the vehicle the reader's design
// compiles to (each mount's traverse, every problem and warning, the mass,
// the speed) with its crew and automation layouts. Numbers are written
// exactly (hexadecimal floats), so that two outcomes are the same text only
// when admission made the same of the design.

#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "net/admission/admission.hpp"
#include "sim/automation/build.hpp"
#include "sim/crew/layout.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/intake/design_file.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace net::admission_outcome {

inline void write_vehicle(std::string& out, const sim::Vehicle& v) {
  for (const sim::CompiledMount& m : v.mounts)
    out += fmt::format("mount {}: {:a} {:a} {:a}{}{}\n", m.name, m.traverse.centre, m.traverse.room_neg,
                       m.traverse.room_pos, m.traverse.full_circle ? " full" : "", m.traverse.blocked ? " blocked" : "");
  for (const sim::Issue& i : v.issues) out += fmt::format("problem {}: {}\n", i.kind, i.text);
  for (const sim::Issue& i : v.warnings) out += fmt::format("warning {}: {}\n", i.kind, i.text);
  out += fmt::format("mass {:a} at {:a} {:a}, inertia {:a}; top speed {:a}; {} guns, {} racks\n", v.full_mass.mass,
                     v.full_mass.centre.x, v.full_mass.centre.y, v.full_mass.inertia, v.top_speed, v.guns.size(),
                     v.racks.size());
}

inline std::string of(std::string_view text) {
  std::string out;
  const auto checked = check_design(text);
  if (!checked) {
    out += "refused: " + checked.error() + "\n";
  } else {
    out += fmt::format("accepted as '{}', {} text\n", checked->name, checked->json == text ? "its own" : "a corrected");
    for (const std::string& n : checked->notes) out += "note: " + n + "\n";
    for (const auto& item : checked->price.items) out += fmt::format("price {}: {:a}\n", item.name, item.price);
    write_vehicle(out, checked->vehicle);
  }
  const auto read = sim::design_file::from_peer(text);
  if (!read) return out + "unread: " + read.error() + "\n";
  const sim::Vehicle v = read->compile_vehicle();
  out += "compiled:\n";
  write_vehicle(out, v);
  out += fmt::format("crew stations {}\n", sim::crew::layout(v).stations.size());
  const sim::AutomationLayout& automation = sim::automation::layout(v);
  out += fmt::format("automation chains {}\n", automation.chains.size());
  for (const sim::Issue& i : automation.warnings) out += fmt::format("automation warning {}: {}\n", i.kind, i.text);
  return out;
}

// FNV-1a, 64 bits.
inline std::uint64_t hash(std::string_view s) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const unsigned char c : s) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}

}  // namespace net::admission_outcome
