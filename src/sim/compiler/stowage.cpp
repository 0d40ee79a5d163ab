// Stages 4, 6 and 11: where fuel tanks, racks and scrap bins stand. Their
// outlines lent to the wheel checks, the turrets they name, and the checks
// against armour, engines and each other.

#include "sim/compiler/work.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"

namespace sim::compiler {

namespace {

enum class StoreKind { Tank, Rack, Bin };

// The index counts within the design list of the store's own kind, so it identifies a store only
// together with the kind.
struct Store {
  StoreKind kind;
  std::size_t index;
  geom::Box outline;
  std::optional<std::size_t> mount;  // set: a turret store (the mount may not exist)
};

const char* label_of(StoreKind k) {
  switch (k) {
    case StoreKind::Tank: return "the fuel tank";
    case StoreKind::Rack: return "the rack";
    case StoreKind::Bin: return "the scrap bin";
  }
  return "";
}

// Each kind of store has one issue number, shared by its armour, engine and overlap problems.
// These numbers differ from the 14 and 55 that stores_membership uses for a missing turret.
std::uint8_t placement_kind(StoreKind k) {
  switch (k) {
    case StoreKind::Tank: return 11;
    case StoreKind::Rack: return 13;
    case StoreKind::Bin: return 54;
  }
  return 0;
}

Subject subject_of(StoreKind k, std::size_t i) {
  switch (k) {
    case StoreKind::Tank: return Subject{Subject::Tank{u32(i)}};
    case StoreKind::Rack: return Subject{Subject::Rack{u32(i)}};
    case StoreKind::Bin: return Subject{Subject::ScrapBin{u32(i)}};
  }
  return Subject{};
}

std::string name_of(const Blueprint& d, const Store& s) {
  switch (s.kind) {
    case StoreKind::Tank: return "fuel tank '" + d.tanks[s.index].name + "'";
    case StoreKind::Rack: return "rack '" + d.racks[s.index].name + "'";
    case StoreKind::Bin: return "scrap bin '" + d.scrap_bins[s.index].name + "'";
  }
  return "";
}

// The size test comes before outline() wherever stores are gathered, so a store with non-finite or
// tiny measures never enters an overlap test.
template <class Item>
bool sized(const Item& s) {
  return store_size_ok(s.pos, s.angle, s.length, s.width);
}

// Every store that passes the size check: tanks, racks, bins, design order.
std::vector<Store> store_list(const Blueprint& d) {
  std::vector<Store> out;
  for (std::size_t i = 0; i < d.tanks.size(); ++i)
    if (sized(d.tanks[i])) out.push_back({StoreKind::Tank, i, d.tanks[i].outline(), std::nullopt});
  for (std::size_t i = 0; i < d.racks.size(); ++i)
    if (sized(d.racks[i])) out.push_back({StoreKind::Rack, i, d.racks[i].outline(), d.racks[i].mount});
  for (std::size_t i = 0; i < d.scrap_bins.size(); ++i)
    if (sized(d.scrap_bins[i]))
      out.push_back({StoreKind::Bin, i, d.scrap_bins[i].outline(), d.scrap_bins[i].mount});
  return out;
}

std::vector<Vec2> as_list(const geom::Box& b) { return {b.begin(), b.end()}; }

}  // namespace

// Has to run before wheels_check, which tests each valid wheel against w.named and puts these
// labels in its messages. Med bays are screened by their own validate() instead of the store size
// test.
void stores_outlines(Work& w) {
  const Blueprint& d = w.design;
  for (const FuelTank& t : d.tanks)
    if (sized(t)) w.named.push_back(Named{"fuel tank '" + t.name + "'", as_list(t.outline())});
  for (const AmmoRack& r : d.racks)
    if (sized(r)) w.named.push_back(Named{"rack '" + r.name + "'", as_list(r.outline())});
  for (const MedBay& m : d.medbays)
    if (m.validate()) w.named.push_back(Named{"med bay '" + m.name + "'", as_list(m.outline())});
  for (const ScrapBin& b : d.scrap_bins)
    if (sized(b)) w.named.push_back(Named{"scrap bin '" + b.name + "'", as_list(b.outline())});
}

// Mount indices are zero-based, so with 2 mounts an index of 2 is reported. A store without a
// mount belongs to the hull and is passed over. The later stages skip a missing mount quietly, as
// the problem is raised here.
void stores_membership(Work& w) {
  const Blueprint& s = w.stored;
  for (std::size_t i = 0; i < s.racks.size(); ++i)
    if (s.racks[i].mount && *s.racks[i].mount >= s.mounts.size())
      w.issue("rack '" + s.racks[i].name + "' belongs to a turret that does not exist", Subject{Subject::Rack{u32(i)}},
              std::nullopt, 14);
  for (std::size_t i = 0; i < s.scrap_bins.size(); ++i)
    if (s.scrap_bins[i].mount && *s.scrap_bins[i].mount >= s.mounts.size())
      w.issue("scrap bin '" + s.scrap_bins[i].name + "' belongs to a turret that does not exist",
              Subject{Subject::ScrapBin{u32(i)}}, std::nullopt, 55);
}

// Hull stores are tested against hull armour and engines, turret stores against their own turret's
// armour, and both against stores on the same mount. Needs w.drafts from the turrets stage and
// w.engine_valid with an entry for each design engine, since that one is read without a bounds
// test.
void stores_placement(Work& w) {
  const Blueprint& d = w.design;
  const std::vector<Store> list = store_list(d);
  // Each mount's armour placed at rest, built once for all its stores.
  std::vector<std::vector<geom::Box>> turret_armour(d.mounts.size());
  for (std::size_t m = 0; m < d.mounts.size() && m < w.drafts.size(); ++m)
    for (const SolidQuad& q : w.drafts[m].armour) {
      geom::Box b;
      // Draft armour is in the turret frame; at_rest brings it into the frame of the placed
      // design, where the store outlines lie. Without this step the two could not be compared.
      for (std::size_t k = 0; k < 4; ++k) b[k] = at_rest(d.mounts[m], q.first[k]);
      turret_armour[m].push_back(b);
    }

  // An invalid engine keeps an empty entry, which the loop over engines skips.
  std::vector<std::optional<geom::Box>> engines(d.engines.size());
  for (std::size_t e = 0; e < d.engines.size(); ++e)
    if (w.engine_valid[e]) engines[e] = d.engines[e].outline();

  for (const Store& s : list) {
    const std::string label = label_of(s.kind);
    const std::uint8_t kind = placement_kind(s.kind);
    const Subject subject = subject_of(s.kind, s.index);
    // Corners 0 and 2 are opposite, so their midpoint is the centre: (0, 0) and (2, 1) give (1,
    // 0.5).
    const Vec2 c = (s.outline[0] + s.outline[2]) * 0.5;
    if (s.mount) {
      if (*s.mount < turret_armour.size()) {
        for (const geom::Box& q : turret_armour[*s.mount]) {
          if (overlaps(s.outline, q)) {
            w.issue(label + " is partly inside the turret's armour; it needs open floor space in the turret", subject,
                    c, kind);
            // One issue per store is enough, however many quads it touches.
            break;
          }
        }
      }
    } else {
      // in_armour returns the wording itself, so the message tells a store wholly in armour from
      // one that only reaches into it.
      if (const auto where = in_armour(s.outline, w.solids))
        w.issue(label + " is " + std::string(*where) + "; it needs open floor space", subject, c, kind);
      for (const auto& engine : engines) {
        if (!engine) continue;
        if (overlaps(s.outline, *engine)) {
          w.issue(label + " overlaps an engine", subject, c, kind);
          break;
        }
      }
    }
    for (const Store& t : list) {
      // Comparing addresses works because both loops walk the same list by reference. Two empty
      // mounts compare equal, so hull stores are checked against each other, while a hull store is
      // never checked against a turret store. The inner loop starts from the beginning, so an
      // overlapping pair is reported twice, once for each store as the subject.
      if (&t == &s || t.mount != s.mount) continue;
      if (overlaps(s.outline, t.outline)) {
        const Vec2 tc = (t.outline[0] + t.outline[2]) * 0.5;
        w.issue(label + " overlaps " + name_of(d, t), subject, (c + tc) * 0.5, kind);
      }
    }
  }
}

}  // namespace sim::compiler
