// Feeds arbitrary bytes to the shell design model as a peer's design would
// reach it: a shell design (with the guns it is loaded into, under an extra
// "guns" key the design reader skips) or an older fired shell that conversion
// turns into a design. Everything the model does to a design runs on it:
// derivation, firing, the rules, the advisories, every fix proposed and
// applied, the repair loop and conversion. None may crash, hang or break the
// promises below.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/json.hpp"
#include "sim/mount.hpp"
#include "sim/shell.hpp"
#include "sim/shell_fix.hpp"
#include "sim/shell_model.hpp"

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

void exercise(const ShellDesign& design, const std::vector<sim::Gun>& guns) {
  (void)design.derive();
  (void)design.stowed();
  (void)design.explosive_content();
  (void)design.submunition_count();
  (void)design.nesting();
  (void)sim::Batch::default_for(design);
  (void)sim::shell_model::payload_fits(design);
  (void)sim::shell_model::fit_carrier(design, 6.8);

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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
