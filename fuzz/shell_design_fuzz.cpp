// Feeds arbitrary bytes to the shell design model as a peer's design would
// reach it: a shell design (with the guns it is loaded into, under an extra
// "guns" key the design reader skips) or an older fired shell that conversion
// turns into a design. Everything the model does to a design runs on it:
// derivation, firing, the rules, the advisories, every fix proposed and
// applied, the repair loop and conversion. None may crash, hang or break the
// promises below.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_target.hpp"
#include "sim/core/json.hpp"
#include "sim/design/mount.hpp"
#include "sim/shell/shell.hpp"
#include "sim/shell/shell_fix.hpp"
#include "sim/shell/shell_model.hpp"

namespace fuzz_shell_design {

namespace {

using sim::ShellDesign;

// One input stays well under a second: every fix is tried on a copy of the
// whole design and the repair loop makes up to 400 of them, so only small
// designs are taken.
constexpr std::size_t max_text = 4096;
constexpr std::size_t max_designs = 8;  // the design and its sub-munitions, all levels
constexpr std::size_t max_guns = 4;

std::size_t designs_in(const ShellDesign& d) {
  std::size_t n = 0;
  std::vector<const ShellDesign*> pending{&d};
  while (!pending.empty() && n <= max_designs) {
    const ShellDesign& s = *pending.back();
    pending.pop_back();
    ++n;
    if (const auto* c = std::get_if<sim::Body::Carrier>(&s.body.value))
      for (const sim::Batch& b : c->batches) pending.push_back(&b.shell);
  }
  return n;
}

std::size_t shells_in(const sim::Shell& s) {
  std::size_t n = 0;
  std::vector<const sim::Shell*> pending{&s};
  while (!pending.empty() && n <= max_designs) {
    const sim::Shell& top = *pending.back();
    pending.pop_back();
    ++n;
    if (const auto* c = std::get_if<sim::Warhead::Cluster>(&top.warhead.value))
      for (const sim::Submunition& sub : c->payload) pending.push_back(&sub.shell);
  }
  return n;
}

void require(bool holds) {
  if (!holds) __builtin_trap();
}

// Numbers in sentences are written "NaN", never fmt's "nan"; a name may hold
// anything, so a design with "nan" in a name is not judged by this.
bool names_hold_nan(const ShellDesign& d) {
  std::vector<const ShellDesign*> pending{&d};
  while (!pending.empty()) {
    const ShellDesign& s = *pending.back();
    pending.pop_back();
    if (s.name.find("nan") != std::string::npos) return true;
    if (const auto* c = std::get_if<sim::Body::Carrier>(&s.body.value))
      for (const sim::Batch& b : c->batches) pending.push_back(&b.shell);
  }
  return false;
}

void require_no_nan(const ShellDesign& d, std::string_view text) {
  require(text.find("nan") == std::string_view::npos || names_hold_nan(d));
}

// The searches as the model defines them, deriving the whole design at every
// step: the model's own searches take shortcuts that must give the same bits.
bool fits_by_derivation(const ShellDesign& design) {
  const sim::Derived der = design.derive();
  if (const auto* carrier = std::get_if<sim::Body::Carrier>(&design.body.value)) {
    for (const sim::Batch& b : carrier->batches) {
      if (der.bore + 1e-9 < b.shell.caliber) return false;
      if (der.cavity + 1e-9 < b.shell.derive().length) return false;
    }
  }
  return der.spare_volume >= 0.0 && der.cavity_volume >= der.fuse_volume;
}

ShellDesign length_by_derivation(ShellDesign design, double target_mass) {
  if (design.nose == sim::Nose::Ball) return design;
  double lo = design.nose == sim::Nose::Blunt ? 1.0 : 2.0;
  double hi = 5.0;
  for (int i = 0; i < 60; ++i) {
    const double mid = (hi + lo) * 0.5;
    design.length_calibres = mid;
    if (design.derive().mass > target_mass) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  design.length_calibres = (lo + hi) * 0.5;
  return design;
}

ShellDesign carrier_by_derivation(ShellDesign design, double target_mass) {
  for (int round = 0; round < 6; ++round) {
    const double max_cavity = design.derive().max_cavity;
    design.cavity_length = max_cavity;
    if (!fits_by_derivation(design)) {
      design.cavity_length.reset();
    } else {
      double lo = 0.0;
      double hi = max_cavity;
      for (int i = 0; i < 50; ++i) {
        const double mid = (hi + lo) * 0.5;
        design.cavity_length = mid;
        if (fits_by_derivation(design)) {
          hi = mid;
        } else {
          lo = mid;
        }
      }
      design.cavity_length = hi;
    }
    design = length_by_derivation(std::move(design), target_mass);
  }
  if (design.cavity_length && *design.cavity_length > design.derive().max_cavity) design.cavity_length.reset();
  return design;
}

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

void check_searches(const ShellDesign& design) {
  require(sim::shell_model::payload_fits(design) == fits_by_derivation(design));
  const double mass = design.derive().mass;
  for (const double target : {1.0, mass}) {
    const ShellDesign length = sim::shell_model::fit_length(design, target);
    require(same_bits(length.length_calibres, length_by_derivation(design, target).length_calibres));
    const ShellDesign fitted = sim::shell_model::fit_carrier(design, target);
    const ShellDesign expected = carrier_by_derivation(design, target);
    require(same_bits(fitted.length_calibres, expected.length_calibres));
    require(fitted.cavity_length.has_value() == expected.cavity_length.has_value());
    if (fitted.cavity_length) require(same_bits(*fitted.cavity_length, *expected.cavity_length));
  }
}

void exercise(const ShellDesign& design, const std::vector<sim::Gun>& guns) {
  check_searches(design);
  (void)design.derive();
  (void)design.stowed();
  (void)design.explosive_content();
  (void)design.submunition_count();
  (void)design.nesting();
  (void)sim::Batch::default_for(design);

  // Firing from each gun and from the standard gun of the design's calibre.
  std::vector<sim::Gun> firing = guns;
  firing.push_back(sim::Gun::standard(design.caliber));
  for (const sim::Gun& g : firing) {
    const sim::Shell shell = design.to_shell_at(design.velocity(g));
    (void)shell.check();
    (void)sim::json::to_text(shell);
  }

  // Written and read back, a design writes the same text again.
  const std::string text = sim::json::to_string(design);
  if (auto back = sim::json::from_str<ShellDesign>(text)) require(sim::json::to_string(*back) == text);

  // Every fix offered applies to a copy and can be told.
  for (const auto& problems : {design.problems_for(guns), design.advisories()}) {
    for (const sim::Problem& p : problems) {
      require(!p.text.empty() && !p.own_text.empty());
      require_no_nan(design, p.text);
      for (const sim::FixAction& fix : p.fixes) {
        const std::string sentence = fix.describe();
        require(!sentence.empty());
        require_no_nan(design, sentence);
        ShellDesign copy = design;
        require(copy.apply_fix(p.path, fix));
      }
    }
  }

  // The repair loop always ends, and either leaves no problem or says why.
  ShellDesign repaired = design;
  const sim::FixReport report = repaired.fix_all_for(guns);
  require(report.changes.size() <= 400);
  for (const sim::FixChange& change : report.changes) require_no_nan(design, change.sentence);
  if (report.replaced) {
    require(std::holds_alternative<sim::Body::Solid>(repaired.body.value));
    require(report.remaining == repaired.find_all(guns));
  } else {
    require(report.remaining.empty());
    require(repaired.is_valid_for(guns));
  }
}

// The guns a design is loaded into, from an extra key of its object.
std::vector<sim::Gun> guns_of(const sim::json::Value& v) {
  std::vector<sim::Gun> out;
  if (const sim::json::Value* g = v.as_object() ? v.get("guns") : nullptr) {
    if (auto read = sim::json::from_value<std::vector<sim::Gun>>(*g); read && read->size() <= max_guns)
      out = std::move(*read);
  }
  return out;
}

}  // namespace

TAVROSEL_FUZZ_TARGET(shell_design) {
  if (size > max_text) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto v = sim::json::from_str<sim::json::Value>(text);
  if (!v) return 0;
  const std::vector<sim::Gun> guns = guns_of(*v);

  if (auto design = sim::json::from_value<ShellDesign>(*v)) {
    if (designs_in(*design) <= max_designs) exercise(*design, guns);
  } else {
    require(!design.error().empty());
  }

  if (auto old = sim::json::from_value<sim::Shell>(*v); old && shells_in(*old) <= max_designs) {
    // Conversion never fails; from a gun it always gives a charge.
    std::vector<std::optional<sim::Gun>> from{std::nullopt, sim::Gun::standard(old->diameter)};
    for (const sim::Gun& g : guns) from.push_back(g);
    for (const auto& gun : from) {
      std::vector<std::string> notes;
      const ShellDesign converted = sim::shell_model::convert(*old, gun, true, notes);
      require(converted.caliber >= 0.002 && converted.caliber <= 1.0);
      require(converted.name == old->name);
      for (const std::string& note : notes) require_no_nan(converted, note);
      if (gun) require(converted.charge_calibres >= 0.5);
      if (!gun) exercise(converted, guns);
    }
  }
  return 0;
}

}  // namespace fuzz_shell_design
