#include "sim/shell.hpp"

#include <cmath>
#include <limits>
#include <memory>

#include <fmt/format.h>

#include "sim/json.hpp"
#include "sim/mount.hpp"
#include "sim/shell_model.hpp"

namespace sim {

namespace {

// ---------------------------------------------------------------------------
// The tagged codec of Warhead and Fuse

// Every back end gets the JSON name of the alternative except the one-line
// text form, which shows the alternative's own name.
template <class U>
void write_tagged(json::Writer& w, const U& u) {
  const bool text_form = dynamic_cast<json::TextFormWriter*>(&w) != nullptr;
  std::visit(
      [&](const auto& alt) {
        using A = std::decay_t<decltype(alt)>;
        w.open_tagged(U::tagging.key, text_form ? A::text_name : A::type_name);
        json::write_fields(w, alt);
        w.close_tagged();
      },
      u.value);
}

// As the generic tagged reader, except that an array form holds exactly the
// alternative's fields after the tag: an alternative without fields ignores
// the members of an object form but refuses anything after its tag.
template <class U>
json::Status read_tagged(json::Source& s, U& out) {
  constexpr auto names = json::names_of_variants<U>();
  const std::string expected = std::string("internally tagged enum ") + std::string(U::type_name);
  std::size_t index = 0;
  json::Content rest;
  if (auto st = s.read_tagged(U::tagging.key, expected, names, index, rest); !st) return st;
  auto members = json::content_source(rest);
  return json::detail::emplace_alternative(s, out.value, index, [&](auto& alt) -> json::Status {
    using A = std::decay_t<decltype(alt)>;
    if constexpr (json::field_count<A>() == 0) {
      if (rest.kind == json::Content::Kind::Seq && !rest.seq.empty())
        return std::unexpected(json::invalid_length(rest.seq.size(), "0 elements in sequence"));
      return {};
    } else {
      std::string variant = "struct variant ";
      variant += U::type_name;
      variant += "::";
      variant += A::type_name;
      return json::detail::read_fields(*members, alt, variant);
    }
  });
}

// ---------------------------------------------------------------------------
// The check of one shell's own numbers

bool positive_finite(double x) { return x > 0.0 && x < std::numeric_limits<double>::infinity(); }
// Zero of either sign passes; NaN fails every comparison.
bool non_negative_finite(double x) { return x >= 0.0 && x < std::numeric_limits<double>::infinity(); }

Result<void> check_own(const Shell& s) {
  if (!positive_finite(s.diameter) || !positive_finite(s.mass) || !positive_finite(s.penetrator_quality))
    return std::unexpected(fmt::format("'{}' has no sensible size, mass or quality", s.name));
  if (!non_negative_finite(s.muzzle_velocity) || !(s.ricochet_angle_deg >= 0.0 && s.ricochet_angle_deg <= 90.0))
    return std::unexpected(fmt::format("'{}' has no sensible velocity or ricochet angle", s.name));
  if (const auto* e = std::get_if<Warhead::Explosive>(&s.warhead.value); e && !non_negative_finite(e->filler_kg))
    return std::unexpected(fmt::format("'{}' has no sensible filler", s.name));
  return {};
}

}  // namespace

void Warhead::write_json(json::Writer& w) const { write_tagged(w, *this); }
json::Status Warhead::read_json(json::Source& s, Warhead& out) { return read_tagged(s, out); }

void Fuse::write_json(json::Writer& w) const { write_tagged(w, *this); }
json::Status Fuse::read_json(json::Source& s, Fuse& out) { return read_tagged(s, out); }

Result<void> Shell::check() const {
  // Depth first, each shell before its payload and the payload in order, so
  // the first fault is the one a recursive check would find; an explicit stack
  // keeps a deeply nested payload from a peer off the call stack.
  std::vector<const Shell*> pending{this};
  while (!pending.empty()) {
    const Shell& shell = *pending.back();
    pending.pop_back();
    if (auto own = check_own(shell); !own) return own;
    if (const auto* cluster = std::get_if<Warhead::Cluster>(&shell.warhead.value)) {
      for (auto it = cluster->payload.rbegin(); it != cluster->payload.rend(); ++it) pending.push_back(&it->shell);
    }
  }
  return {};
}

std::vector<Shell> Shell::presets() {
  std::vector<Shell> out;
  for (const ShellDesign& design : shell_model::stock_rounds()) {
    // 48 calibres of barrel, 6 of breech, 4.5 of recoil, loaded by hand.
    const Gun gun = Gun::standard(design.caliber);
    out.push_back(design.to_shell_at(design.velocity(gun)));
  }
  return out;
}

}  // namespace sim
