/*
 * Compares what a design uses with what a career has researched and turns each excess into a Lock.
 * allowed_with runs the check functions in turn over the blueprint, or over the compiled vehicle
 * for armour, and they append to one shared list. A check looks up the research node that would
 * lift its lock and lock() words the sentence, so a null node means that no research helps. Feeds
 * is the only other state passed between checks: mount_checks fills it and feed_checks reads it.
 * refusal joins the finished texts into one sentence.
 */
#include "sim/career/gate.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "sim/career/career.hpp"
#include "sim/core/format.hpp"
#include "sim/core/utf8.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {

// The branch is chosen at compile time from the alternative held. The final else takes whatever is
// not listed, so a new kind of fix needs its own branch or it would be labelled as solid shot.
std::string LockFix::label() const {
  return std::visit(
      [](const auto& f) -> std::string {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, Crew>) return fmt::format("Crew to {}", f.count);
        else if constexpr (std::is_same_v<F, Engines>) return fmt::format("Engines down to {} kW", f.kw);
        else if constexpr (std::is_same_v<F, ScrapBins>) return "Remove the scrap bins";
        else if constexpr (std::is_same_v<F, MedBay>) return "Remove the med bay";
        else if constexpr (std::is_same_v<F, LoadByHand>) return "Load by hand";
        else if constexpr (std::is_same_v<F, Arms>) return f.heavy ? "Remove the heavy arms" : "Remove the arms";
        else if constexpr (std::is_same_v<F, Rails>) return "Remove the rails";
        else if constexpr (std::is_same_v<F, StartUnderControl>) return "Start under your control";
        else return "Solid shot instead";
      },
      value);
}

namespace gate {

namespace {

// The limit a node of a numbered kind opens, or none for "any".
template <class Kind>
std::optional<std::uint32_t> limit_of(const Kind& k) {
  if constexpr (std::is_same_v<Kind, Unlock::Calibre>) return k.mm;
  else if constexpr (std::is_same_v<Kind, Unlock::Engines>) return k.kw;
  else return k.count;
}

// The cheapest node of that kind whose limit allows `needed` (the earlier on
// equal cost); none when no node does.
template <class Kind>
const research::Node* cheapest_allowing(double needed) {
  const research::Node* best = nullptr;
  for (const research::Node& node : research::table()) {
    const auto* k = std::get_if<Kind>(&node.unlock.value);
    if (!k || !research::is_current(node)) continue;
    const auto limit = limit_of(*k);
    // A node without a limit passes for any need. The small slack keeps a limit that equals the
    // need from failing on floating-point rounding.
    if (limit && !(*limit >= needed - 1e-9)) continue;
    // The strict comparison is what keeps the earlier node when costs are equal.
    if (!best || node.cost < best->cost) best = &node;
  }
  return best;
}

const research::Node* opening(Unlock u) { return research::unlocking(u); }

// The table's armour materials a face's material may stand for, in the
// order they are tried.
constexpr std::string_view armour_names[] = {"aluminium", "hardened steel", "composite", "steel", "wood"};

// Gathered over all mounts, so that many guns with the same feed still give a single lock for it.
struct Feeds {
  bool clip = false;
  bool autoloader = false;
};

void mount_checks(const Blueprint& design, const Research& research, Feeds& feeds, std::vector<Lock>& out) {
  for (const Mount& m : design.mounts) {
    // A mount naming a turret the design does not have is skipped whole, since the index below
    // would run past the end.
    if (m.turret >= design.turrets.size()) continue;
    // Only the largest gun of the turret counts, so a mount gets at most one calibre lock. Feeds
    // are noted in the same pass, which means that a turret no mount uses adds none.
    double calibre = 0.0;
    for (const GunSlot& slot : design.turrets[m.turret].guns) {
      calibre = std::max(calibre, slot.gun.caliber);
      feeds.clip = feeds.clip || std::holds_alternative<Feed::Clip>(slot.gun.feed.value);
      feeds.autoloader = feeds.autoloader || std::holds_alternative<Feed::Autoloader>(slot.gun.feed.value);
    }
    // Both sides are in metres and the slack is a thousandth of a millimetre. With a limit of
    // 0.075, a gun of 0.088 is locked and reported as 88 mm against 75 mm. An unset limit allows
    // every calibre.
    if (research.calibre && calibre - *research.calibre > 1e-6) {
      const double mm = calibre * 1000.0;
      out.push_back(lock(fmt::format("a gun of '{}' is {} mm; this career allows up to {} mm", m.name, fixed(mm, 0),
                                     fixed(*research.calibre * 1000.0, 0)),
                         cheapest_allowing<Unlock::Calibre>(mm - 1e-6), std::nullopt));
    }
    if (m.mode == MountMode::Automatic && !research.has(Unlock{Unlock::AutoTurrets{}}))
      out.push_back(lock(fmt::format("'{}' starts automatic", m.name), opening({Unlock::AutoTurrets{}}),
                         LockFix{LockFix::StartUnderControl{}}));
  }
}

// Each fix also covers the other feed when that one is locked too, so applying either lifts both.
// With both locked the two fixes are equal; with only clips locked the fix is {true, false} and
// leaves autoloaders alone.
void feed_checks(const Feeds& feeds, const Research& research, std::vector<Lock>& out) {
  const bool clip = feeds.clip && !research.has(Unlock{Unlock::Clip{}});
  const bool autoloader = feeds.autoloader && !research.has(Unlock{Unlock::Autoloader{}});
  if (clip)
    out.push_back(lock("clip-fed guns", opening({Unlock::Clip{}}), LockFix{LockFix::LoadByHand{true, autoloader}}));
  if (autoloader)
    out.push_back(
        lock("autoloaded guns", opening({Unlock::Autoloader{}}), LockFix{LockFix::LoadByHand{clip, true}}));
}

void count_checks(const Blueprint& design, const Research& research, std::vector<Lock>& out) {
  // Clamped before narrowing, so a huge list cannot wrap round to a small count and pass the
  // limit.
  const auto mounts = static_cast<std::uint32_t>(std::min<std::size_t>(design.mounts.size(), UINT32_MAX));
  if (research.mounts && mounts > *research.mounts)
    out.push_back(lock(fmt::format("{} mounts; this career allows {}", mounts, *research.mounts),
                       cheapest_allowing<Unlock::Mounts>(mounts), std::nullopt));
  if (research.crew && design.crew > *research.crew)
    out.push_back(lock(fmt::format("a crew of {}; this career allows {}", design.crew, *research.crew),
                       cheapest_allowing<Unlock::Crew>(design.crew), LockFix{LockFix::Crew{*research.crew}}));
  // The limit applies to the sum of all engines, not to each one: two engines of 50 and 45 kW make
  // 95 kW and are locked under a limit of 80. Engines whose power is not above zero are left out,
  // so a negative one cannot offset the others.
  if (research.engines) {
    double watts = 0.0;
    for (const Engine& e : design.engines)
      if (e.power > 0.0) watts += e.power;
    const double kw = watts / 1000.0;
    if (kw - *research.engines > 1e-6)
      out.push_back(lock(fmt::format("engines of {} kW in all; this career allows {} kW", fixed(kw, 0), *research.engines),
                         cheapest_allowing<Unlock::Engines>(kw - 1e-6), LockFix{LockFix::Engines{*research.engines}}));
  }
}

// Works on the compiled hulls, the vehicle's own and then one for each mount. The list of names
// met is shared by them all, so a material used on many faces gives one lock.
void armour_checks(const Vehicle& vehicle, const Research& research, std::vector<Lock>& out) {
  std::vector<std::string> met;
  auto faces_of = [&](const Hull& hull) {
    const auto& table = hull.table.materials;
    // The fallback to the first material below needs a table with at least one entry.
    if (table.empty()) return;
    for (const MaterialId id : hull.face_material) {
      // Faces with id 0 ask for no research. An id beyond the table is read as the table's first
      // material.
      if (id.value == 0) continue;
      const std::string& name = id.value < table.size() ? table[id.value].name : table.front().name;
      const std::string_view trimmed = utf8::trim(name);
      if (trimmed.empty()) continue;
      // Researched names are matched without regard to case or surrounding spaces.
      const bool allowed = std::any_of(research.armour.begin(), research.armour.end(),
                                       [&](const std::string& a) { return ascii_iequal(a, trimmed); });
      if (allowed || std::find(met.begin(), met.end(), name) != met.end()) continue;
      met.push_back(name);
      const research::Node* node = nullptr;
      // A material outside the known names leaves the node null, and its lock then says that no
      // research allows it.
      for (const std::string_view known : armour_names)
        if (ascii_iequal(known, trimmed)) {
          node = opening({Unlock::Armour{std::string(known)}});
          break;
        }
      out.push_back(lock(fmt::format("armour of {}", name), node, std::nullopt));
    }
  };
  faces_of(vehicle.hull);
  for (const CompiledMount& m : vehicle.mounts) faces_of(m.hull);
}

void fitting_checks(const Blueprint& design, const Research& research, std::vector<Lock>& out) {
  if (!design.scrap_bins.empty() && !research.has(Unlock{Unlock::ScrapBins{}}))
    out.push_back(lock("scrap bins", opening({Unlock::ScrapBins{}}), LockFix{LockFix::ScrapBins{}}));
  if (!design.medbays.empty() && !research.has(Unlock{Unlock::MedBay{}}))
    out.push_back(lock("a med bay", opening({Unlock::MedBay{}}), LockFix{LockFix::MedBay{}}));
  // Arms give at most one lock. When light or medium arms are locked, the fix removes every arm,
  // heavy ones included, so the heavy check is skipped. It runs only if there are no lighter arms
  // or they are researched, and its fix then removes just the heavy arms and cranes.
  const bool light = std::any_of(design.arms.begin(), design.arms.end(), [](const LoaderArm& a) {
    return a.class_ == ArmClass::light || a.class_ == ArmClass::medium;
  });
  const bool heavy = std::any_of(design.arms.begin(), design.arms.end(), [](const LoaderArm& a) {
    return a.class_ == ArmClass::heavy || a.class_ == ArmClass::crane;
  });
  if (light && !research.has(Unlock{Unlock::Arms{}}))
    out.push_back(lock("loader arms", opening({Unlock::Arms{}}), LockFix{LockFix::Arms{false}}));
  else if (heavy && !research.has(Unlock{Unlock::HeavyArms{}}))
    out.push_back(lock("heavy loader arms or cranes", opening({Unlock::HeavyArms{}}), LockFix{LockFix::Arms{true}}));
  if (!design.rails.empty() && !research.has(Unlock{Unlock::Rails{}}))
    out.push_back(lock("ammunition rails", opening({Unlock::Rails{}}), LockFix{LockFix::Rails{}}));
}

// The first node of the table that opens the kind of round.
const research::Node* ammo_node(AmmoKind kind) {
  for (const research::Node& node : research::table())
    if (node.unlock == Unlock{Unlock::Ammo{kind}}) return &node;
  return nullptr;
}

void round_checks(const Blueprint& design, const Research& research, std::vector<Lock>& out) {
  std::vector<std::string_view> met;
  for (const AmmoRack& rack : design.racks) {
    for (const RackLoad& load : rack.load) {
      // Loads of zero rounds need no research. A name is noted before it is looked up, so a shell
      // carried in several racks is examined once.
      if (load.count == 0 || std::find(met.begin(), met.end(), load.shell) != met.end()) continue;
      met.push_back(load.shell);
      const auto round = round_named(design.shells, load.shell);
      if (!round) continue;
      // One shell can give several locks, one for each kind not yet researched: a shaped charge
      // with a timed fuse may lack both Heat and Fuses.
      for (const AmmoKind kind : ammo_of(*round))
        if (!research.has(kind))
          out.push_back(lock(fmt::format("rounds of '{}'", round->name), ammo_node(kind), LockFix{LockFix::SolidShot{}}));
    }
  }
}

}  // namespace

Lock lock(std::string_view what, const research::Node* node, std::optional<LockFix> fix) {
  Lock l;
  // The key is copied into the lock, so the lock does not depend on the node afterwards. Without a
  // node the key stays unset.
  if (node) {
    l.text = fmt::format("{}: research {} ({} RP)", what, node->title, node->cost);
    l.node = std::string(node->key);
  } else {
    l.text = fmt::format("{}: no research allows it", what);
  }
  l.fix = std::move(fix);
  return l;
}

std::vector<Lock> allowed_with(const Blueprint& design, const Vehicle& vehicle, const Research& research) {
  std::vector<Lock> out;
  Feeds feeds;
  // Must come before feed_checks, which would otherwise see empty feeds and report nothing. The
  // order of these calls is also the order of the sentences the player reads.
  mount_checks(design, research, feeds, out);
  feed_checks(feeds, research, out);
  count_checks(design, research, out);
  armour_checks(vehicle, research, out);
  fitting_checks(design, research, out);
  round_checks(design, research, out);
  return out;
}

// The design's own shells are searched first, so one that shares its name with a stock round hides
// it. Names must match exactly, case included.
std::optional<ShellDesign> round_named(std::span<const ShellDesign> shells, std::string_view name) {
  for (const ShellDesign& s : shells)
    if (s.name == name) return s;
  for (ShellDesign& s : shell_model::stock_rounds())
    if (s.name == name) return std::move(s);
  return std::nullopt;
}

std::vector<AmmoKind> ammo_of(const ShellDesign& shell) {
  std::vector<AmmoKind> out;
  std::visit(
      [&](const auto& body) {
        using B = std::decay_t<decltype(body)>;
        // An explosive body is split by its hollow share: 0.10 counts as Aphe, while 0.15 and
        // above count as He. Bodies other than the three tested here add no kind.
        if constexpr (std::is_same_v<B, Body::Explosive>)
          out.push_back(shell.derive().hollow < 0.15 ? AmmoKind::Aphe : AmmoKind::He);
        else if constexpr (std::is_same_v<B, Body::ShapedCharge>)
          out.push_back(AmmoKind::Heat);
        else if constexpr (std::is_same_v<B, Body::Carrier>)
          out.push_back(AmmoKind::Carrier);
      },
      shell.body.value);
  // The fuse is judged apart from the body, so Fuses can stand alone or follow the body's kind. A
  // shell with neither returns an empty list and is never locked.
  if (std::holds_alternative<Fuse::Timed>(shell.fuse.value) || std::holds_alternative<Fuse::Proximity>(shell.fuse.value))
    out.push_back(AmmoKind::Fuses);
  return out;
}

std::string refusal(std::string_view career_name, std::span<const Lock> locks) {
  std::string texts;
  for (std::size_t i = 0; i < locks.size(); ++i) {
    // The separator goes before every text but the first, so none trails at the end.
    if (i > 0) texts += "; ";
    texts += locks[i].text;
  }
  return fmt::format("the career '{}' has not researched everything this design uses: {}",
                     utf8::shown(career_name, Career::max_name), texts);
}

}  // namespace gate

}  // namespace sim
