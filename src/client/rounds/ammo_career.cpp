/*
 * Checks a round against a career's research and turns whatever is still closed into locks, each
 * with a sentence, the node that would open it and a ready change of the round. A caller takes the
 * fix out of a lock from `round_locks` and runs `apply`, which edits the round in place and
 * reports whether it changed. The locks point at entries of the research table instead of copying
 * them, and nothing is remembered between calls, so locks must be worked out again after an edit.
 */
#include "client/rounds/ammo_career.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "sim/career/gate.hpp"
#include "sim/core/format.hpp"

namespace client::ammo {

namespace {

// Field by field, a number that is not a number never equal to anything.
bool same(const sim::ShellDesign& a, const sim::ShellDesign& b) {
  const auto num = [](double x, double y) { return x == y; };
  return a.name == b.name && num(a.caliber, b.caliber) && num(a.length_calibres, b.length_calibres) &&
         a.nose == b.nose && num(a.wall, b.wall) && a.cavity_length == b.cavity_length && a.body == b.body &&
         a.fuse == b.fuse && num(a.charge_calibres, b.charge_calibres);
}

std::string requirement(const sim::research::Node* node) {
  if (!node) return "no research allows it";
  return fmt::format("research {} ({} RP)", node->title, node->cost);
}

// Indexed by the numeric value of `sim::AmmoKind` in `round_locks`, so the order must follow that
// enum, and a new kind needs its words here too.
constexpr std::array<std::string_view, 5> kind_names{"high explosive", "armour-piercing HE", "a shaped charge",
                                                     "a carrier", "a time or proximity fuse"};

}  // namespace

// The copy taken first is what makes the result honest: solid shot applied to a round that already
// has the default body and fuse returns false.
bool RoundFix::apply(sim::ShellDesign& round) const {
  const sim::ShellDesign before = round;
  if (std::holds_alternative<SolidShot>(value)) {
    round.body = sim::Body{};
    round.fuse = sim::Fuse{};
  } else if (std::holds_alternative<ImpactFuse>(value)) {
    round.fuse.value = sim::Fuse::Impact{};
  } else {
    round.caliber = std::get<Calibre>(value).calibre;
  }
  return !same(before, round);
}

std::string RoundFix::label() const {
  if (std::holds_alternative<SolidShot>(value)) return "Make it solid shot";
  if (std::holds_alternative<ImpactFuse>(value)) return "Impact fuse instead";
  return fmt::format("Calibre to {} mm", sim::fixed(std::get<Calibre>(value).calibre * 1000.0, 0));
}

std::vector<RoundLock> round_locks(const sim::ShellDesign& round, const CareerLink& career) {
  std::vector<RoundLock> out;
  for (const sim::AmmoKind kind : sim::gate::ammo_of(round)) {
    if (career.research.has(kind)) continue;
    const sim::research::Node* node = nullptr;
    for (const sim::research::Node& n : sim::research::table()) {
      const auto* ammo = std::get_if<sim::Unlock::Ammo>(&n.unlock.value);
      if (ammo && ammo->kind == kind) {
        node = &n;
        break;
      }
    }
    const bool fuse = kind == sim::AmmoKind::Fuses;
    RoundLock lock;
    lock.text = fmt::format("{}: {}", kind_names[static_cast<std::size_t>(kind)], requirement(node));
    lock.fix = fuse ? RoundFix{RoundFix::ImpactFuse{}} : RoundFix{RoundFix::SolidShot{}};
    lock.subject = fuse ? LockSubject::Fuse : LockSubject::Body;
    lock.node = node;
    out.push_back(std::move(lock));
  }
  if (const std::optional<double> limit = career.research.calibre; limit && round.caliber > *limit + 1e-6) {
    // In millimetres, lowered slightly so that rounding cannot rule out a node for exactly this
    // calibre. With a limit of 0.075 m and a round of 0.088 m, nodes up to 75 mm are skipped and
    // one for 88 mm counts; a node without a figure suits every calibre. The cheapest wins, the
    // earlier one on equal cost.
    const double c = round.caliber * 1000.0 - 1e-6;
    const sim::research::Node* best = nullptr;
    for (const sim::research::Node& n : sim::research::table()) {
      if (!sim::research::is_current(n)) continue;
      const auto* unlock = std::get_if<sim::Unlock::Calibre>(&n.unlock.value);
      if (!unlock || (unlock->mm && static_cast<double>(*unlock->mm) < c - 1e-9)) continue;
      if (!best || n.cost < best->cost) best = &n;
    }
    RoundLock lock;
    lock.text = fmt::format("a {} mm round; this career allows guns up to {} mm: {}",
                            sim::fixed(round.caliber * 1000.0, 0),
                            sim::fixed(*limit * 1000.0, 0), requirement(best));
    lock.fix = RoundFix{RoundFix::Calibre{*limit}};
    lock.node = best;
    lock.subject = LockSubject::Calibre;
    out.push_back(std::move(lock));
  }
  return out;
}

void with_body(sim::ShellDesign& round, BodyKind kind) {
  switch (kind) {
    case BodyKind::Solid: round.body.value = sim::Body::Solid{}; return;
    case BodyKind::Explosive: round.body.value = sim::Body::Explosive{}; break;
    case BodyKind::ShapedCharge: round.body.value = sim::Body::ShapedCharge{1.0, sim::Liner::Standard}; break;
    case BodyKind::Carrier: round.body.value = sim::Body::Carrier{}; break;
  }
  // Solid has returned above, so it keeps whatever fuse the round had. The other kinds replace
  // only a missing fuse; a time fuse already chosen survives the change of body.
  if (std::holds_alternative<sim::Fuse::None>(round.fuse.value)) round.fuse.value = sim::Fuse::Impact{};
}

std::string node_standing(const sim::Career& career, const sim::research::Node& node) {
  // Asked before `can_buy`, so a node the career owns reads as researched whatever that call would
  // answer.
  if (std::ranges::find(career.bought, node.key) != career.bought.end()) return fmt::format("{} is researched", node.title);
  if (const auto ok = career.can_buy(node.key); !ok) return ok.error();
  return fmt::format("{} costs {} RP; this career has {}: it can be researched now", node.title, node.cost,
                     career.points);
}

Bonus bonus_of(const std::optional<CareerLink>& career) {
  Bonus b;
  if (!career) return b;
  const sim::Upgrades& u = career->research.upgrades;
  // Level 2 gives 1.2 and a note of "+20 %"; levels above 3 stay at 1.3. Level 0 gives exactly
  // 1.0, which the exact comparisons below rely on to leave out the note.
  b.tnt = 1.0 + 0.1 * std::min<int>(u.tnt, 3);
  b.loading = 1.0 + 0.1 * std::min<int>(u.drill, 3);
  if (b.tnt != 1.0)
    b.tnt_note = fmt::format("TNT +{} %: research (Higher-energy TNT {})", sim::fixed((b.tnt - 1.0) * 100.0, 0),
                             int{u.tnt});
  if (b.loading != 1.0)
    b.loading_note =
        fmt::format("loading +{} % faster: research (Drilled loaders {})", sim::fixed((b.loading - 1.0) * 100.0, 0),
                    int{u.drill});
  return b;
}

}  // namespace client::ammo
