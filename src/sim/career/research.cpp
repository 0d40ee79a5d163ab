/*
 * Builds the table of research nodes, finds nodes by key or by what they open, and turns a list of
 * bought keys into the limits and parts a career has. `from_bought` starts from the defaults,
 * looks up each key and applies the node's unlock according to its kind. Limits can only rise and
 * a node counts once, so the order of the keys affects nothing but the order inside the armour,
 * unlocks and ammo lists. The shared table is the one lasting state.
 */
#include "sim/career/research.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace sim {

namespace research {

namespace {

// These helpers wrap a value in the matching Unlock alternative, so that a table row can begin
// with what it opens. An empty optional means no limit.
Unlock calibre(std::optional<std::uint32_t> mm) { return {Unlock::Calibre{mm}}; }
Unlock mounts(std::optional<std::uint32_t> n) { return {Unlock::Mounts{n}}; }
Unlock crew(std::optional<std::uint32_t> n) { return {Unlock::Crew{n}}; }
Unlock engines(std::optional<std::uint32_t> kw) { return {Unlock::Engines{kw}}; }
Unlock armour(std::string material) { return {Unlock::Armour{std::move(material)}}; }
Unlock budget(std::uint32_t credits) { return {Unlock::Budget{credits}}; }
Unlock upgrade(UpgradeKind kind) { return {Unlock::Upgrade{kind}}; }
Unlock ammo(AmmoKind kind) { return {Unlock::Ammo{kind}}; }
// Covers the kinds that carry no data; the kind is named at the call, since there is no argument
// to deduce it from.
template <class Part>
Unlock part() {
  return {Part{}};
}

constexpr auto none = std::nullopt;
using enum Branch;

// A row gives unlock, key, title, text, needs, cost, branch and stage. Careers store the keys, so
// a renamed key would be skipped as unknown by `from_bought`. Numbers in keys and texts are not
// tied to the unlock: calibre-57 opens guns up to 60 mm. Nodes selling levels of one upgrade, such
// as sturdy-1 to sturdy-3, have equal unlocks and differ by key.
std::vector<Node> build_table() {
  using U = UpgradeKind;
  using A = AmmoKind;
  return {
      {budget(16000), "budget-1", "Procurement I", "Design budget 16,000 cr", {}, 60, Logistics, 1},
      {budget(20000), "budget-2", "Procurement II", "Design budget 20,000 cr (Light)", {"budget-1"}, 120, Logistics, 1},
      {budget(26000), "budget-3", "Procurement III", "Design budget 26,000 cr", {"budget-2"}, 200, Logistics, 1},
      {budget(33000), "budget-4", "Procurement IV", "Design budget 33,000 cr", {"budget-3"}, 300, Logistics, 1},
      {budget(40000), "budget-5", "Procurement V", "Design budget 40,000 cr (Medium)", {"budget-4"}, 420, Logistics, 1},
      {budget(50000), "budget-6", "Procurement VI", "Design budget 50,000 cr", {"budget-5"}, 560, Logistics, 1},
      {budget(60000), "budget-7", "Procurement VII", "Design budget 60,000 cr (Heavy)", {"budget-6"}, 720, Logistics, 1},
      {budget(75000), "budget-8", "Procurement VIII", "Design budget 75,000 cr", {"budget-7"}, 900, Logistics, 1},
      {budget(90000), "budget-9", "Procurement IX", "Design budget 90,000 cr", {"budget-8"}, 1100, Logistics, 1},
      {budget(120000), "budget-10", "War economy", "Design budget 120,000 cr", {"budget-9"}, 1500, Logistics, 1},
      {part<Unlock::ScrapBins>(), "scrap-bins", "Field workshop", "Scrap bins: spare steel aboard, so the crew can mend",
       {}, 80, Logistics, 1},
      {part<Unlock::Arms>(), "loader-arms", "Loader arms", "Light and medium loader arms", {"budget-2"}, 300, Logistics, 1},
      {part<Unlock::Rails>(), "rails", "Ammunition rails", "Rails that carry rounds to the arms", {"loader-arms"}, 350,
       Logistics, 1},
      {part<Unlock::Autoloader>(), "autoloader", "Autoloaders", "Guns loaded by a machine", {"loader-arms"}, 450,
       Logistics, 1},
      {part<Unlock::HeavyArms>(), "heavy-arms", "Heavy loader arms", "Heavy arms and cranes for the biggest rounds",
       {"rails"}, 650, Logistics, 1},
      {calibre(60), "calibre-57", "57 mm guns", "Guns up to 60 mm", {}, 100, Firepower, 1},
      {calibre(77), "calibre-75", "75 mm guns", "Guns up to 77 mm", {"calibre-57"}, 250, Firepower, 1},
      {calibre(90), "calibre-88", "88 mm guns", "Guns up to 90 mm", {"calibre-75"}, 450, Firepower, 1},
      {calibre(110), "calibre-105", "105 mm guns", "Guns up to 110 mm", {"calibre-88"}, 650, Firepower, 1},
      {calibre(none), "calibre-any", "Heavy guns", "Guns of any calibre", {"calibre-105"}, 950, Firepower, 1},
      {part<Unlock::Clip>(), "clip-feed", "Clip feed", "Guns fed by clips: bursts, then a pause", {}, 120, Firepower, 1},
      {mounts(2), "mounts-2", "Second mount", "Two gun mounts", {}, 150, Firepower, 1},
      {mounts(3), "mounts-3", "Third mount", "Three gun mounts", {"mounts-2"}, 400, Firepower, 1},
      {mounts(none), "mounts-any", "Any number of mounts", "As many gun mounts as fit", {"mounts-3"}, 700, Firepower, 1},
      {part<Unlock::AutoTurrets>(), "auto-turrets", "Automatic turrets", "Mounts laid and fired by their own gunner",
       {"mounts-2"}, 300, Firepower, 1},
      {ammo(A::He), "ammo-he", "High explosive", "Shells full of TNT (impact or delay fuse)", {}, 150, Firepower, 1},
      {ammo(A::Aphe), "ammo-aphe", "Armour-piercing HE", "Armour-piercing shells with a burst charge", {"ammo-he"}, 250,
       Firepower, 1},
      {ammo(A::Heat), "ammo-heat", "Shaped charges", "HEAT shells: a jet through thick plate", {"ammo-aphe"}, 450,
       Firepower, 1},
      {ammo(A::Carrier), "ammo-carrier", "Carrier shells", "Shells that carry shells", {"ammo-heat"}, 600, Firepower, 1},
      {ammo(A::Fuses), "fuses", "Time and proximity fuses", "Shells that burst in the air", {"ammo-he"}, 400, Firepower,
       1},
      {upgrade(U::Tnt), "tnt-1", "Higher-energy TNT I", "Your rounds' TNT gives 10 % more energy", {"ammo-he"}, 300,
       Firepower, 2},
      {upgrade(U::Tnt), "tnt-2", "Higher-energy TNT II", "Your rounds' TNT gives 20 % more energy", {"tnt-1"}, 600,
       Firepower, 2},
      {upgrade(U::Sturdy), "sturdy-1", "Sturdier parts I", "Guns, engines, tracks and fittings take 87 % of the damage",
       {}, 90, Protection, 1},
      {upgrade(U::Sturdy), "sturdy-2", "Sturdier parts II", "Parts take 77 % of the damage", {"sturdy-1"}, 220,
       Protection, 1},
      {upgrade(U::Sturdy), "sturdy-3", "Sturdier parts III", "Parts take 69 % of the damage", {"sturdy-2"}, 450,
       Protection, 1},
      {armour("aluminium"), "aluminium", "Aluminium armour", "Thick, light-for-its-size plate", {}, 150, Protection, 1},
      {armour("hardened steel"), "hardened-steel", "Hardened steel", "A third more protection per kg than steel", {},
       300, Protection, 1},
      {armour("composite"), "composite", "Composite armour", "Twice steel's protection per kg", {"hardened-steel"}, 700,
       Protection, 1},
      {upgrade(U::Armour), "armour-1", "Stronger armour I", "Hull and turret armour 10 % stronger", {"hardened-steel"},
       350, Protection, 2},
      {upgrade(U::Armour), "armour-2", "Stronger armour II", "Hull and turret armour 20 % stronger", {"armour-1"}, 700,
       Protection, 2},
      {crew(4), "crew-4", "Larger crews I", "A crew of 4", {}, 70, Crew, 1},
      {crew(5), "crew-5", "Larger crews II", "A crew of 5", {"crew-4"}, 180, Crew, 1},
      {crew(6), "crew-6", "Larger crews III", "A crew of 6", {"crew-5"}, 350, Crew, 1},
      {crew(none), "crew-any", "Any crew size", "As many crew as fit", {"crew-6"}, 600, Crew, 1},
      {part<Unlock::MedBay>(), "medbay", "Med bay", "A med bay where the wounded are treated", {"crew-4"}, 250, Crew, 1},
      {upgrade(U::Hardy), "hardy-1", "Hardy crews I", "The crew take 91 % of the harm (1 / 1.1)", {}, 120, Crew, 2},
      {upgrade(U::Hardy), "hardy-2", "Hardy crews II", "The crew take 83 % of the harm (1 / 1.2)", {"hardy-1"}, 280,
       Crew, 2},
      {upgrade(U::Hardy), "hardy-3", "Hardy crews III", "The crew take 77 % of the harm (1 / 1.3)", {"hardy-2"}, 500,
       Crew, 2},
      {upgrade(U::Medicine), "medicine", "Field medicine", "Med bay treatment 10 % faster", {"medbay"}, 250, Crew, 2},
      {upgrade(U::Drill), "drill-1", "Drilled loaders I", "Loading by hand 10 % faster", {}, 200, Crew, 2},
      {upgrade(U::Drill), "drill-2", "Drilled loaders II", "Loading by hand 20 % faster", {"drill-1"}, 450, Crew, 2},
      {upgrade(U::Mechanics), "mechanics-1", "Mechanics I", "Repairs and mending 10 % faster", {"scrap-bins"}, 180,
       Crew, 2},
      {upgrade(U::Mechanics), "mechanics-2", "Mechanics II", "Repairs and mending 20 % faster", {"mechanics-1"}, 400,
       Crew, 2},
      {engines(120), "engines-120", "Engines up to 120 kW", "120 kW of engines in all", {}, 80, Mobility, 1},
      {engines(180), "engines-180", "Engines up to 180 kW", "180 kW of engines in all", {"engines-120"}, 200, Mobility, 1},
      {engines(300), "engines-300", "Engines up to 300 kW", "300 kW of engines in all", {"engines-180"}, 450, Mobility, 1},
      {engines(none), "engines-any", "Any engine power", "Engines of any power", {"engines-300"}, 800, Mobility, 1},
      {upgrade(U::Tuning), "tuning-1", "Engine tuning I", "Engines give 10 % more power", {"engines-120"}, 100,
       Mobility, 1},
      {upgrade(U::Tuning), "tuning-2", "Engine tuning II", "20 % more power", {"tuning-1"}, 250, Mobility, 1},
      {upgrade(U::Tuning), "tuning-3", "Engine tuning III", "30 % more power", {"tuning-2"}, 500, Mobility, 1},
  };
}

// How many levels of each upgrade the table sells: a research never counts more.
std::uint8_t level_cap(UpgradeKind kind) {
  // Three current nodes carry Sturdy, so its cap is 3, while Medicine has one. The table is
  // scanned at every call, so adding a node raises the cap by itself; the test against 255 keeps
  // the 8-bit count from wrapping to 0.
  std::uint8_t n = 0;
  for (const Node& node : table())
    if (is_current(node) && node.unlock == Unlock{Unlock::Upgrade{kind}} && n < 255) ++n;
  return n;
}

// Returns a reference into u, so that the caller can raise the level in place; it must not outlive
// u.
std::uint8_t& level_of(Upgrades& u, UpgradeKind kind) {
  switch (kind) {
    case UpgradeKind::Sturdy: return u.sturdy;
    case UpgradeKind::Tuning: return u.tuning;
    case UpgradeKind::Hardy: return u.hardy;
    case UpgradeKind::Medicine: return u.medicine;
    case UpgradeKind::Drill: return u.drill;
    case UpgradeKind::Mechanics: return u.mechanics;
    case UpgradeKind::Tnt: return u.tnt;
    case UpgradeKind::Armour: return u.armour;
  }
  // Reached just by a value outside the enum. A new kind needs its own case above, or its levels
  // would be added to sturdy.
  return u.sturdy;
}

// A limit raised by a node: an absent limit (any) stays absent for good.
template <class T>
void raise(std::optional<T>& limit, std::optional<T> by) {
  // With a limit of 3, a 2 leaves it at 3 and a 4 makes it 4; an empty `by` removes it. When the
  // limit is already absent neither branch changes it, so nodes can be applied in any order.
  if (!by) limit.reset();
  else if (limit) limit = std::max(*limit, *by);
}

}  // namespace

std::string_view title(Branch branch) {
  switch (branch) {
    case Branch::Logistics: return "Logistics";
    case Branch::Firepower: return "Firepower";
    case Branch::Protection: return "Protection";
    case Branch::Crew: return "Crew";
    case Branch::Mobility: return "Mobility";
  }
  return "?";
}

std::span<const Node> table() {
  // Built at the first call, and once even when several threads arrive together. The vector is not
  // changed afterwards, so pointers from `find` and `unlocking` stay valid while the program runs
  // and can be compared to tell nodes apart.
  static const std::vector<Node> nodes = build_table();
  return nodes;
}

const Node* find(std::string_view key) {
  // Nodes of any stage are returned, so a caller that counts or sells them must test `is_current`
  // itself, as `from_bought` does.
  for (const Node& node : table())
    if (node.key == key) return &node;
  return nullptr;
}

const Node* unlocking(const Unlock& unlock) {
  // Equality covers the data too: a Calibre of 60 finds calibre-57, a Calibre of 57 finds nothing.
  // Upgrade levels share one unlock, so asking for Sturdy gives sturdy-1 at 90 RP, not sturdy-2 at
  // 220 or sturdy-3 at 450. The strict comparison of costs keeps the earlier node on a tie.
  const Node* best = nullptr;
  for (const Node& node : table())
    if (is_current(node) && node.unlock == unlock && (!best || node.cost < best->cost)) best = &node;
  return best;
}

}  // namespace research

Research Research::start() { return Research{}; }

Research Research::from_bought(std::span<const std::string> bought) {
  // Nodes add to the starting limits and their `needs` are not looked at: budget-3 alone raises
  // 14000 to 26000.
  Research r = start();
  std::vector<const research::Node*> counted;
  for (const std::string& key : bought) {
    const research::Node* node = research::find(key);
    if (!node || !research::is_current(*node)) continue;
    // Matters for upgrades, which add up: sturdy-1 listed twice would otherwise give two levels.
    // Comparing pointers is enough, as a key leads to the same node of the shared table every
    // time.
    if (std::find(counted.begin(), counted.end(), node) != counted.end()) continue;
    counted.push_back(node);
    std::visit(
        [&](const auto& u) {
          using K = std::decay_t<decltype(u)>;
          if constexpr (std::is_same_v<K, Unlock::Budget>) {
            r.budget = std::max(r.budget, u.credits);
          } else if constexpr (std::is_same_v<K, Unlock::Calibre>) {
            // Millimetres become metres, 60 to 0.06. The optional is spelled out as double so that
            // both arguments of `raise` agree on T; an empty one is passed on as no limit.
            research::raise(r.calibre, u.mm ? std::optional<double>(*u.mm / 1000.0) : std::nullopt);
          } else if constexpr (std::is_same_v<K, Unlock::Mounts>) {
            research::raise(r.mounts, u.count);
          } else if constexpr (std::is_same_v<K, Unlock::Crew>) {
            research::raise(r.crew, u.count);
          } else if constexpr (std::is_same_v<K, Unlock::Engines>) {
            research::raise(r.engines, u.kw);
          } else if constexpr (std::is_same_v<K, Unlock::Armour>) {
            // Steel and wood are there from the start; a material already listed is not added
            // twice.
            if (std::find(r.armour.begin(), r.armour.end(), u.material) == r.armour.end())
              r.armour.push_back(u.material);
          } else if constexpr (std::is_same_v<K, Unlock::Upgrade>) {
            std::uint8_t& level = research::level_of(r.upgrades, u.kind);
            // Levels count nodes, not the numbers in their keys: sturdy-3 bought alone adds one
            // level, not three.
            if (level < research::level_cap(u.kind)) ++level;
          } else if constexpr (std::is_same_v<K, Unlock::Ammo>) {
            if (!r.has(u.kind)) r.ammo.push_back(u.kind);
          } else {
            // Takes the kinds from ScrapBins to AutoTurrets. The whole Unlock is stored, so `has`
            // can find it by equality; a new kind with data would land here too unless given its
            // own branch.
            if (!r.has(node->unlock)) r.unlocks.push_back(node->unlock);
          }
        },
        node->unlock.value);
  }
  return r;
}

// Kinds with data, such as Budget or Mounts, are not put in `unlocks` by `from_bought`, so asking
// for them gives false; their limits are read from the members of Research instead.
bool Research::has(const Unlock& part) const { return std::find(unlocks.begin(), unlocks.end(), part) != unlocks.end(); }

bool Research::has(AmmoKind kind) const { return std::find(ammo.begin(), ammo.end(), kind) != ammo.end(); }

}  // namespace sim
