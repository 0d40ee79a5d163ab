#include "sim/shell/shell_model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "sim/core/format.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/shell/shell.hpp"

namespace sim {
namespace {

using std::numbers::pi;
constexpr double steel_density = 7850.0;
constexpr double fuse_density = 3000.0;
constexpr double tnt_density = 1650.0;
constexpr double copper_density = 8900.0;
constexpr double powder_per_cubic_calibre = 800.0;
constexpr double brass_share = 0.6;
constexpr double gurney_velocity = 2400.0;
// 2.88 MJ/kg of Gurney energy over TNT's 4.184 MJ/kg.
constexpr double gurney_share = 0.6883365200764818;
constexpr double packing = 0.65;
constexpr std::uint32_t u32_max = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();

// 0 for a number that is not finite, else x bounded to 0..high.
double limit(double x, double high) {
  if (!std::isfinite(x)) return 0.0;
  return std::min(std::max(x, 0.0), high);
}

double finite_or_zero(double x) { return std::isfinite(x) ? x : 0.0; }

// A whole number of pieces held to low..high; NaN gives low.
std::uint32_t bounded_count(double x, std::uint32_t low, std::uint32_t high) {
  if (!(x > low)) return low;
  if (x > high) return high;
  return static_cast<std::uint32_t>(x);
}

// Sub-munitions a batch holds, both sides counted.
std::uint32_t thrown_count(const Batch& b) {
  if (!b.mirrored) return b.count;
  return b.count > u32_max / 2 ? u32_max : b.count * 2;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > u64_max - b ? u64_max : a + b; }
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > u64_max / a) return u64_max;
  return a * b;
}

struct NoseShape {
  double length_calibres;  // 0 for a ball, which has no nose of its own
  double volume_factor;    // the nose as this share of its cylinder
  double quality;
  double glance_deg;
};

NoseShape shape_of(Nose nose) {
  switch (nose) {
    case Nose::Pointed: return {1.5, 0.5, 1.0, 68.0};
    case Nose::Capped: return {1.5, 0.5, 1.0, 72.0};
    case Nose::Blunt: return {0.5, 2.0 / 3.0, 0.9, 72.0};
    case Nose::Ball: break;
  }
  return {0.0, 0.0, 0.6, 60.0};
}

// Volume the fuse takes from the cavity, m³: a share of the calibre cubed
// with a floor below which no fuse mechanism fits.
double fuse_volume_of(const Fuse& fuse, double d) {
  struct Visit {
    double d;
    double scaled(double f, double minimum) const { return std::max(((f * d) * d) * d, minimum); }
    double operator()(const Fuse::None&) const { return 0.0; }
    double operator()(const Fuse::Impact&) const { return scaled(0.05, 1e-6); }
    double operator()(const Fuse::Delayed&) const { return scaled(0.03, 1e-6); }
    double operator()(const Fuse::Timed&) const { return scaled(0.15, 8e-6); }
    double operator()(const Fuse::Proximity&) const { return scaled(0.3, 6e-5); }
  };
  return std::visit(Visit{d}, fuse.value);
}

// What a parent needs of each derived child, kept while its siblings are derived.
struct Node {
  Derived derived;
  double explosive = 0.0;         // explosive_content
  std::uint64_t submunitions = 0;  // submunition_count
  std::uint64_t nesting = 0;
};

// Folds a design tree bottom up without recursion: `visit(design, via, kids)`
// gets the results of the design's batches in batch order, `via` being the
// batch that holds the design (null for the root).
template <class R, class Visit>
R fold(const ShellDesign& root, Visit&& visit) {
  struct Frame {
    const ShellDesign* design;
    const Batch* via;
    std::size_t next;   // the batch to descend into next
    std::size_t first;  // where this design's children start in `done`
  };
  std::vector<Frame> frames;
  std::vector<R> done;
  frames.push_back({&root, nullptr, 0, 0});
  for (;;) {
    Frame& top = frames.back();
    const auto* carrier = std::get_if<Body::Carrier>(&top.design->body.value);
    if (carrier && top.next < carrier->batches.size()) {
      const Batch& b = carrier->batches[top.next++];
      frames.push_back({&b.shell, &b, 0, done.size()});
      continue;
    }
    const std::size_t first = top.first;
    R r = visit(*top.design, top.via, std::span<R>(done.data() + first, done.size() - first));
    done.erase(done.begin() + static_cast<std::ptrdiff_t>(first), done.end());
    frames.pop_back();
    if (frames.empty()) return r;
    done.push_back(std::move(r));
  }
}

// Steps 1 to 8 of the derivation for one design, its batches' shells already
// derived.
Derived derive_one(const ShellDesign& s, std::span<const Node> kids) {
  Derived out;
  const double d = limit(s.caliber, 10.0);
  const double area = cross_section(d);
  const NoseShape nose = shape_of(s.nose);
  const bool ball = s.nose == Nose::Ball;
  const double n = nose.length_calibres * d;

  // Outer shape.
  if (ball) {
    out.length = d;
    out.volume = ((pi / 6.0 * d) * d) * d;
  } else {
    const double body_length = limit(s.length_calibres, 100.0) * d;
    out.length = geom::max_num(n, body_length);
    out.volume = (nose.volume_factor * area) * n + (out.length - n) * area;
  }

  // Cavity and fuse of a hollow body.
  const bool solid = std::holds_alternative<Body::Solid>(s.body.value);
  const bool hollow = !ball && !solid;
  if (hollow) {
    const double w = std::isfinite(s.wall) ? geom::min_num(geom::max_num(s.wall, 0.0), d / 2.0) : 0.0;
    out.bore = d - 2.0 * w;
    out.max_cavity = geom::max_num(n * -0.5 + (out.length - w), 0.0);
    if (!s.cavity_length) {
      out.cavity = out.max_cavity;
    } else if (!std::isfinite(*s.cavity_length)) {
      out.cavity = 0.0;
    } else {
      out.cavity = geom::min_num(geom::max_num(*s.cavity_length, 0.0), out.max_cavity);
    }
    out.cavity_volume = cross_section(out.bore) * out.cavity;
    out.fuse_volume = fuse_volume_of(s.fuse, d);
  }

  // Shares of the body.
  out.hollow = finite_or_zero(out.cavity_volume / out.volume);
  out.fuse_kg = fuse_density * out.fuse_volume;
  out.steel_kg = geom::max_num(out.volume - out.cavity_volume, 0.0) * steel_density;
  const double free = out.cavity_volume - out.fuse_volume;

  // Filling.
  if (hollow) {
    if (std::holds_alternative<Body::Explosive>(s.body.value)) {
      out.used_volume = geom::max_num(free, 0.0);
      out.tnt_kg = tnt_density * out.used_volume;
    } else if (const auto* sc = std::get_if<Body::ShapedCharge>(&s.body.value)) {
      const double standoff = limit(sc->standoff_calibres, 10.0);
      const double standoff_volume = cross_section(out.bore) * (d * standoff);
      const double charge = geom::max_num(free - standoff_volume, 0.0);
      out.used_volume = geom::min_num(standoff_volume + charge, geom::max_num(free, 0.0));
      out.tnt_kg = (0.9 * charge) * tnt_density;
      out.liner_kg = (0.1 * charge) * copper_density;
      out.charge_fill = finite_or_zero(charge / (area * d));
      const double liner_factor = sc->liner == Liner::Precision ? 4.2 : 3.5;
      // Half the jet without stand-off, the full jet from one calibre on.
      const double standoff_factor = geom::min_num(1.0, geom::max_num(0.5, standoff * 0.5 + 0.5));
      out.jet_calibres = (geom::min_num(out.charge_fill / 0.6, 1.0) * liner_factor) * standoff_factor;
    }
  }

  // Sub-munitions, on any nose and even without a cavity.
  if (const auto* carrier = std::get_if<Body::Carrier>(&s.body.value); carrier && !carrier->batches.empty()) {
    const auto& batches = carrier->batches;
    std::vector<double> packed(batches.size());
    double packed_sum = 0.0;
    for (std::size_t i = 0; i < batches.size(); ++i) {
      packed[i] = (static_cast<double>(thrown_count(batches[i])) * kids[i].derived.volume) / packing;
      packed_sum += packed[i];
    }
    const double casing_kg = out.steel_kg + out.fuse_kg;
    double casing_speed = 0.0;
    out.throws.reserve(batches.size());
    for (std::size_t i = 0; i < batches.size(); ++i) {
      const double share =
          packed_sum > 0.0 ? packed[i] / packed_sum : 1.0 / static_cast<double>(batches.size());
      const double speed = limit(batches[i].throw_speed, 3000.0);
      const double payload = kids[i].derived.mass * static_cast<double>(thrown_count(batches[i]));
      const double thrown = casing_kg * share + payload;
      const double bounded = limit(thrown, 1e9);
      double charge = 0.0;
      if (!(bounded <= 0.0 || speed <= 0.0)) {
        // Gurney's cylinder solved for the charge; the 3000 m/s bound keeps
        // the divisor positive.
        const double q = gurney_velocity / speed;
        charge = bounded / (q * q - 0.5);
      }
      const double room = charge / tnt_density + packed[i];
      double efficiency = gurney_share;
      if (charge > 0.0 && std::isfinite(charge)) {
        const double r = finite_or_zero(geom::max_num(thrown, 0.0) / charge);
        efficiency = (r * gurney_share) / (r + 0.5);
      }
      out.throws.push_back({payload, thrown, charge, speed, efficiency, room});
      out.payload_kg += payload;
      out.throwing_tnt_kg += charge;
      out.used_volume += room;
      casing_speed += share * speed;
    }
    out.casing = Shards{casing_speed, bounded_count(std::round(2.0 * std::sqrt(geom::max_num(casing_kg, 0.0)) + 3.0), 3, 12)};
  }

  // Totals.
  out.mass = ((((out.fuse_kg + out.steel_kg) + out.tnt_kg) + out.liner_kg) + out.payload_kg) + out.throwing_tnt_kg;
  out.spare_volume = free - out.used_volume;

  // Penetration.
  out.quality = geom::max_num(1.0 - 1.5 * out.hollow, 0.25) * nose.quality;
  out.glance_deg = geom::min_num(nose.glance_deg + 30.0 * out.hollow, 85.0);

  // Fragments: the Gurney speed of the steel around the charge.
  if (std::holds_alternative<Body::Explosive>(s.body.value) && out.tnt_kg > 0.0) {
    const double r = finite_or_zero(geom::max_num(out.mass - out.tnt_kg, 0.0) / out.tnt_kg);
    out.fragments = Shards{gurney_velocity / std::sqrt(r + 0.5), bounded_count(std::round(40.0 * out.tnt_kg + 8.0), 8, 48)};
  }
  return out;
}

Node make_node(const ShellDesign& s, std::span<const Node> kids) {
  Node node;
  node.derived = derive_one(s, kids);
  double nested = 0.0;
  if (const auto* carrier = std::get_if<Body::Carrier>(&s.body.value)) {
    std::uint64_t deepest = 0;
    for (std::size_t i = 0; i < carrier->batches.size(); ++i) {
      const std::uint32_t count = thrown_count(carrier->batches[i]);
      nested += kids[i].explosive * static_cast<double>(count);
      node.submunitions = saturating_add(node.submunitions, saturating_mul(count, saturating_add(1, kids[i].submunitions)));
      deepest = std::max(deepest, kids[i].nesting);
    }
    node.nesting = 1 + deepest;
  }
  node.explosive = (node.derived.tnt_kg + node.derived.throwing_tnt_kg) + nested;
  return node;
}

Node node_of(const ShellDesign& s) {
  if (!std::holds_alternative<Body::Carrier>(s.body.value)) return make_node(s, {});
  return fold<Node>(s, [](const ShellDesign& d, const Batch*, std::span<Node> kids) { return make_node(d, kids); });
}

// The results of a carrier's batch shells, derived once for the searches
// that change only the carrier's own numbers (its length, cavity and batch
// counts): each step of them then derives the carrier alone instead of its
// whole tree. Empty for anything but a carrier.
std::vector<Node> batch_nodes(const ShellDesign& s) {
  std::vector<Node> out;
  if (const auto* carrier = std::get_if<Body::Carrier>(&s.body.value)) {
    out.reserve(carrier->batches.size());
    for (const Batch& b : carrier->batches) out.push_back(node_of(b.shell));
  }
  return out;
}

// A design under one of the searches that change only its own length and
// cavity (fit_length, fit_carrier, payload_fits), its batch shells derived
// once into `kids` and its batch counts and speeds fixed for the search. A
// step then derives the shape of the design alone and sums its batches from
// figures worked out once: two divisions per batch instead of a derivation of
// the whole tree. The figures are those of the full derivation bit for bit:
// the same operations in the same order.
class ShapeSearch {
 public:
  // The shape is the design with its batches taken out (steps 1 to 4 of the
  // derivation never read them) and without its name.
  ShapeSearch(const ShellDesign& design, std::span<const Node> kids)
      : shape_{{}, design.caliber, design.length_calibres, design.nose, design.wall, design.cavity_length,
               Body{}, design.fuse, design.charge_calibres} {
    const auto* carrier = std::get_if<Body::Carrier>(&design.body.value);
    if (!carrier) {
      shape_.body = design.body;
      return;
    }
    shape_.body = Body{Body::Carrier{}};
    const auto& batches = carrier->batches;
    batches_.resize(batches.size());
    double packed_sum = 0.0;
    for (std::size_t i = 0; i < batches.size(); ++i) {
      batches_[i].packed = (static_cast<double>(thrown_count(batches[i])) * kids[i].derived.volume) / packing;
      packed_sum += batches_[i].packed;
    }
    for (std::size_t i = 0; i < batches.size(); ++i) {
      Fixed& f = batches_[i];
      f.share = packed_sum > 0.0 ? f.packed / packed_sum : 1.0 / static_cast<double>(batches.size());
      f.speed = limit(batches[i].throw_speed, 3000.0);
      f.payload = kids[i].derived.mass * static_cast<double>(thrown_count(batches[i]));
      const double q = gurney_velocity / f.speed;
      f.divisor = q * q - 0.5;
      f.caliber = batches[i].shell.caliber;
      f.length = kids[i].derived.length;
      payload_kg_ += f.payload;
    }
  }

  // The design's own numbers that the searches set.
  void store(ShellDesign& design) const {
    design.length_calibres = shape_.length_calibres;
    design.cavity_length = shape_.cavity_length;
  }

  struct Figures {
    Derived shape;  // the design without its batches
    double mass;
    double spare_volume;
  };
  Figures figures() const {
    Figures out{derive_one(shape_, {}), 0.0, 0.0};
    if (batches_.empty()) {
      out.mass = out.shape.mass;
      out.spare_volume = out.shape.spare_volume;
      return out;
    }
    // Step 5 of the derivation, keeping only the sums.
    const double casing_kg = out.shape.steel_kg + out.shape.fuse_kg;
    double throwing = 0.0;
    double used = 0.0;
    for (const Fixed& f : batches_) {
      const double thrown = casing_kg * f.share + f.payload;
      const double bounded = limit(thrown, 1e9);
      double charge = 0.0;
      if (!(bounded <= 0.0 || f.speed <= 0.0)) charge = bounded / f.divisor;
      used += charge / tnt_density + f.packed;
      throwing += charge;
    }
    // A carrier has no TNT or liner of its own: the shape's mass is its
    // steel and fuse.
    out.mass = (out.shape.mass + payload_kg_) + throwing;
    out.spare_volume = (out.shape.cavity_volume - out.shape.fuse_volume) - used;
    return out;
  }

  bool fits() const {
    const Figures f = figures();
    for (const Fixed& b : batches_) {
      if (f.shape.bore + 1e-9 < b.caliber) return false;
      if (f.shape.cavity + 1e-9 < b.length) return false;
    }
    return f.spare_volume >= 0.0 && f.shape.cavity_volume >= f.shape.fuse_volume;
  }

  void fit_length(double target_mass) {
    if (shape_.nose == Nose::Ball) return;
    double lo = shape_.nose == Nose::Blunt ? 1.0 : 2.0;
    double hi = 5.0;
    for (int i = 0; i < 60; ++i) {
      const double mid = (hi + lo) * 0.5;
      shape_.length_calibres = mid;
      if (figures().mass > target_mass) {
        hi = mid;
      } else {
        lo = mid;
      }
    }
    shape_.length_calibres = (lo + hi) * 0.5;
  }

  void fit_carrier(double target_mass) {
    for (int round = 0; round < 6; ++round) {
      const double max_cavity = derive_one(shape_, {}).max_cavity;
      shape_.cavity_length = max_cavity;
      if (!fits()) {
        shape_.cavity_length.reset();
      } else {
        // The shortest cavity that still holds the payload.
        double lo = 0.0;
        double hi = max_cavity;
        for (int i = 0; i < 50; ++i) {
          const double mid = (hi + lo) * 0.5;
          shape_.cavity_length = mid;
          if (fits()) {
            hi = mid;
          } else {
            lo = mid;
          }
        }
        shape_.cavity_length = hi;
      }
      fit_length(target_mass);
    }
    if (shape_.cavity_length && *shape_.cavity_length > derive_one(shape_, {}).max_cavity) shape_.cavity_length.reset();
  }

 private:
  // What stays fixed of one batch while the design's shape changes.
  struct Fixed {
    double packed = 0.0;   // room of its packed sub-munitions
    double share = 0.0;    // of the casing
    double speed = 0.0;    // throw speed in use
    double payload = 0.0;  // kg
    double divisor = 0.0;  // of the Gurney relation at that speed
    double caliber = 0.0;  // of its shell, as stored
    double length = 0.0;   // of its shell, derived
  };
  ShellDesign shape_;
  std::vector<Fixed> batches_;
  double payload_kg_ = 0.0;
};

Stowed stowed_of(const ShellDesign& s, const Node& node) {
  const double d = limit(s.caliber, 10.0);
  const double ch = limit(s.charge_calibres, 1000.0);
  const double powder = (((powder_per_cubic_calibre * d) * d) * d) * ch;
  Stowed out;
  out.length = node.derived.length + ch * d;
  out.width = 1.3 * d;
  out.mass = (node.derived.mass + powder) + brass_share * powder;
  out.gunpowder_kg = powder;
  out.brass_kg = brass_share * powder;
  out.tnt_kg = node.explosive;
  out.hand_loading_time = mount::loading_time(d, out.mass / 1.36);
  return out;
}


}  // namespace

// ---------------------------------------------------------------------------
// Derivation

Derived ShellDesign::derive() const { return node_of(*this).derived; }

Stowed ShellDesign::stowed() const { return stowed_of(*this, node_of(*this)); }

double ShellDesign::explosive_content() const { return node_of(*this).explosive; }

std::uint64_t ShellDesign::submunition_count() const { return node_of(*this).submunitions; }

std::uint64_t ShellDesign::nesting() const { return node_of(*this).nesting; }

double ShellDesign::velocity(const Gun& gun) const {
  return shell_model::muzzle_velocity(gun, derive().mass, gunpowder_kg(caliber, charge_calibres));
}

Shell ShellDesign::to_shell_at(double muzzle_velocity) const {
  struct Built {
    Node node;
    Shell shell;
  };
  // One walk derives every design once and builds its shell from its
  // children's, instead of deriving each subtree again at every level.
  Built root = fold<Built>(*this, [&](const ShellDesign& s, const Batch* via, std::span<Built> kids) {
    std::vector<Node> kid_nodes;
    kid_nodes.reserve(kids.size());
    for (auto& k : kids) kid_nodes.push_back(std::move(k.node));
    Built b{make_node(s, kid_nodes), Shell{}};
    const Derived& der = b.node.derived;
    Shell& out = b.shell;
    out.name = s.name;
    out.diameter = s.caliber;
    out.mass = der.mass;
    out.muzzle_velocity = via ? via->throw_speed : muzzle_velocity;
    out.penetrator_quality = der.quality;
    out.ricochet_angle_deg = der.glance_deg;
    out.overmatch_ratio = designed_overmatch_ratio;
    if (std::holds_alternative<Body::Explosive>(s.body.value)) {
      out.warhead.value = Warhead::Explosive{der.tnt_kg};
    } else if (std::holds_alternative<Body::ShapedCharge>(s.body.value)) {
      out.warhead.value = Warhead::ShapedCharge{der.jet_calibres};
    } else if (const auto* carrier = std::get_if<Body::Carrier>(&s.body.value)) {
      Warhead::Cluster cluster;
      cluster.payload.reserve(kids.size());
      for (std::size_t i = 0; i < kids.size(); ++i) {
        const Batch& batch = carrier->batches[i];
        cluster.payload.push_back(Submunition{batch.count, std::move(kids[i].shell), batch.spread_deg,
                                              batch.direction_deg, batch.mirrored, batch.over_ground});
      }
      out.warhead.value = std::move(cluster);
    }
    out.fuse = s.fuse;
    out.round.stowed = stowed_of(s, b.node);
    out.round.own_tnt_kg = der.tnt_kg + der.throwing_tnt_kg;
    if (der.casing) out.round.casing = Casing{der.steel_kg + der.fuse_kg, der.casing->pieces, der.casing->speed};
    return b;
  });
  return std::move(root.shell);
}

double ShellDesign::gunpowder_kg(double caliber, double charge_calibres) {
  const double c = limit(caliber, 10.0);
  return (((powder_per_cubic_calibre * c) * c) * c) * limit(charge_calibres, 1000.0);
}

double ShellDesign::charge_calibres_for(double caliber, double kg) {
  const double e = limit(caliber, 10.0);
  return finite_or_zero(limit(kg, 1e6) / (((powder_per_cubic_calibre * e) * e) * e));
}

namespace shell_model {

double chamber_calibres(double caliber, double breech_length) {
  if (!std::isfinite(caliber) || !(caliber > 0.0)) return 0.0;
  const double e = std::min(caliber, 10.0);
  return std::max(limit(breech_length, 100.0) / e - 1.5, 0.0);
}

double gunpowder_capacity(double caliber, double breech_length) {
  const double e = limit(caliber, 10.0);
  return ((e * e * e) * chamber_calibres(caliber, breech_length)) * powder_per_cubic_calibre;
}

double muzzle_velocity(const Gun& gun, double shell_mass, double powder_kg) {
  const double powder = limit(powder_kg, 1e6);
  const double mass = limit(shell_mass, 1e6);
  const double g = limit(gun.caliber, 10.0);
  const double barrel = limit(gun.barrel_length, 1000.0);
  const double chamber = chamber_calibres(gun.caliber, gun.breech_length);
  const double chamber_volume = (g * g * g) * chamber;
  // Expansion ratio: the bore's volume over the chamber's, plus one.
  const double ratio = chamber_volume <= 0.0 ? 1.0 : (cross_section(g) * barrel) / chamber_volume + 1.0;
  const double u = maths::pow(ratio, -0.25);
  // The shell and a third of the powder are driven.
  const double v2 = ((((1.0 - u) * 0.875) * 8e6) * powder) / (powder * 0.3333333333333333 + mass);
  if (!std::isfinite(v2)) return 0.0;
  return std::sqrt(std::max(v2, 0.0));
}

bool payload_fits(const ShellDesign& design) { return ShapeSearch(design, batch_nodes(design)).fits(); }

ShellDesign fit_length(ShellDesign design, double target_mass) {
  if (design.nose == Nose::Ball) return design;
  ShapeSearch search(design, batch_nodes(design));
  search.fit_length(target_mass);
  search.store(design);
  return design;
}

ShellDesign fit_carrier(ShellDesign design, double target_mass) {
  ShapeSearch search(design, batch_nodes(design));
  search.fit_carrier(target_mass);
  search.store(design);
  return design;
}

// ---------------------------------------------------------------------------
// Conversion of older shells

namespace {

// A carrier's payload is cut by a tenth per pass until it fits. A payload of
// billions from a hostile file would take hundreds of passes per batch; past
// this many passes the design is handed on as it stands, and the design rules
// and their fixes take it from there.
constexpr int max_payload_passes = 256;

// What the searches cost, in design nodes derived: a derivation of a design
// with n batches touches n + 1 nodes once its batch shells are derived.
constexpr std::uint64_t length_fit_derivations = 60;
constexpr std::uint64_t explosive_search_derivations = 51 * (length_fit_derivations + 1);
// Six rounds of a derivation, a trial at the longest cavity, fifty cavity
// trials and a length fit, then one last derivation.
constexpr std::uint64_t carrier_fit_derivations = 6 * (1 + 1 + 50 + length_fit_derivations) + 1;

std::uint64_t carrier_nodes(const ShellDesign& s) {
  const auto* carrier = std::get_if<Body::Carrier>(&s.body.value);
  return 1 + (carrier ? carrier->batches.size() : 0);
}

std::string kg_text(double kg) { return kg < 0.1 ? fixed(kg, 3) : fixed(kg, 2); }

Nose nose_for(const Shell& old) {
  if (old.penetrator_quality > 1.0) return Nose::Capped;
  if (std::holds_alternative<Warhead::Solid>(old.warhead.value) && old.penetrator_quality <= 0.65) return Nose::Blunt;
  return Nose::Pointed;
}

// The length fit of a shell that carries nothing.
void fit_plain_length(ShellDesign& design, double target_mass) {
  ShapeSearch search(design, {});
  search.fit_length(target_mass);
  search.store(design);
}

void fit_length_within(ShellDesign& design, double target_mass, ConversionBudget& budget) {
  if (budget.spend(length_fit_derivations)) fit_plain_length(design, target_mass);
}

// The explosive body's wall, searched so that the filler comes out as the
// old one, the length fitted to the old mass at every step.
void shape_explosive(ShellDesign& design, double d, double target_mass, double filler_kg, ConversionBudget& budget) {
  design.wall = 0.1 * d;
  if (!budget.spend(explosive_search_derivations)) return;
  if (filler_kg < 0.04 * target_mass) {
    // A thin filling: a short cavity behind a thick wall.
    fit_plain_length(design, target_mass);
    design.wall = 0.2 * d;
    design.cavity_length = design.derive().max_cavity / 4.0;
  }
  double lo = std::max(0.05 * d, 0.001);
  double hi = 0.4 * d;
  for (int i = 0; i < 50; ++i) {
    const double mid = (lo + hi) * 0.5;
    design.wall = mid;
    fit_plain_length(design, target_mass);
    // A thicker wall holds less.
    if (design.derive().tnt_kg > filler_kg) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
}

// The carrier fitted round its converted batches, and its payload cut down
// until it fits.
void fit_cluster(ShellDesign& design, std::span<const Node> kids, const Shell& old, const Warhead::Cluster& cluster,
                 double target_mass, std::vector<std::string>& notes, ConversionBudget& budget) {
  const std::uint64_t nodes = carrier_nodes(design);
  const auto refit = [&] {
    ShapeSearch search(design, kids);
    search.fit_carrier(target_mass);
    search.store(design);
  };
  if (budget.spend(carrier_fit_derivations * nodes)) {
    refit();
    for (int pass = 0; pass < max_payload_passes && budget.spend((carrier_fit_derivations + 1) * nodes) &&
                       !ShapeSearch(design, kids).fits();
         ++pass) {
      auto& batches = std::get<Body::Carrier>(design.body.value).batches;
      Batch* largest = nullptr;
      for (Batch& b : batches)
        if (b.count >= 2 && (!largest || b.count >= largest->count)) largest = &b;
      if (!largest) break;
      largest->count = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::floor(0.9 * largest->count)));
      refit();
    }
  }
  const auto& batches = std::get<Body::Carrier>(design.body.value).batches;
  for (std::size_t i = 0; i < batches.size(); ++i) {
    const Submunition& was = cluster.payload[i];
    if (batches[i].count != was.count)
      notes.push_back(fmt::format("{}: {} × {} do not fit; {} kept", old.name, was.count, was.shell.name,
                                  batches[i].count));
  }
}

bool standard_proportions(const Gun& g, double d) {
  return g == Gun{d, 48.0 * d, 6.0 * d, 4.5 * d, Feed{}};
}

// The charge that gives the old muzzle velocity from the gun, as far as its
// chamber allows.
void fit_charge(ShellDesign& design, double m, const Shell& old, const Gun& given, bool own_gun, double d,
                std::vector<std::string>& notes) {
  const bool right_calibre = std::fabs(given.caliber - d) < 0.0005;
  const bool usable = right_calibre && given.validate().has_value();
  const Gun gun = usable ? given : Gun::standard(d);

  const double c = limit(gun.caliber, 10.0);
  const double k = c > 0.0 ? std::max(limit(gun.breech_length, 100.0) / c - 1.5, 0.0) : 0.0;
  const double barrel = limit(gun.barrel_length, 1000.0);
  const double v = limit(old.muzzle_velocity, 100000.0);
  const double chamber = (c * c * c) * k;
  const double r = chamber > 0.0 ? ((pi / 4.0 * (c * c)) * barrel) / chamber + 1.0 : 1.0;
  const double e = ((1.0 - maths::pow(r, -0.25)) * 0.875) * 8000000.0;
  const double v2 = v * v;
  const double capacity = chamber * 800.0;
  const double room = e - v2 / 3.0;
  double powder = capacity;
  if (room > 0.0) {
    const double needed = (v2 * limit(m, 1e6)) / room;
    if (std::isfinite(needed)) powder = std::min(needed, capacity);
  }
  const double quotient = finite_or_zero(limit(powder, 1e6) / (800.0 * (d * d * d)));
  design.charge_calibres = std::clamp(quotient, 0.5, std::max(k, 0.5));

  const double velocity = shell_model::muzzle_velocity(gun, m, ShellDesign::gunpowder_kg(d, design.charge_calibres));
  if (!std::isfinite(velocity) || std::fabs(velocity - old.muzzle_velocity) > 0.005 * old.muzzle_velocity) {
    const std::string gun_text = standard_proportions(gun, d) && (!right_calibre || !own_gun)
                                     ? std::string("a standard gun")
                                     : fmt::format("its {} mm gun", fixed(d * 1000.0, 0));
    notes.push_back(fmt::format("{}: velocity {} → {} m/s from {} (a full chamber is not enough)", old.name,
                                fixed(old.muzzle_velocity, 0), fixed(velocity, 0), gun_text));
  }
}

}  // namespace

bool ConversionBudget::spend(std::uint64_t price) {
  if (price > nodes) return false;
  nodes -= price;
  return true;
}

ShellDesign convert(const Shell& old, const std::optional<Gun>& gun, bool own_gun, std::vector<std::string>& notes) {
  ConversionBudget budget;
  return convert(old, gun, own_gun, notes, budget);
}

namespace {

// One old shell being converted: steps up to the body's shaping are done; a
// cluster waits for its payload's shells.
struct Conversion {
  const Shell* old;
  const Warhead::Cluster* cluster;  // none unless the old warhead is one
  ShellDesign design;
  double caliber;
  double target_mass;
  // What a parent needs of each converted payload shell: they stay as they
  // are while it is fitted round them.
  std::vector<Node> kids{};
};

struct Converted {
  ShellDesign design;
  Node node;
};

Conversion start_conversion(const Shell& old, bool gun, std::vector<std::string>& notes, ConversionBudget& budget) {
  // Calibre.
  const double diameter = old.diameter;
  const double d = std::isfinite(diameter) ? std::clamp(diameter, 0.002, 1.0) : 0.002;
  if (!(diameter >= 0.002 && diameter <= 1.0))
    notes.push_back(fmt::format("{}: calibre {} → {} mm", old.name, fixed(diameter * 1000.0, 1), fixed(d * 1000.0, 1)));
  const double target_mass = std::isfinite(old.mass) && old.mass > 0.0 ? old.mass : 0.0;

  // Fuse.
  const bool solid = std::holds_alternative<Warhead::Solid>(old.warhead.value);
  Fuse fuse = old.fuse;
  if (solid) {
    if (!std::holds_alternative<Fuse::None>(old.fuse.value))
      notes.push_back(fmt::format("{}: a solid shot has no room for a fuse; fuse removed", old.name));
    fuse = Fuse{Fuse::None{}};
  } else if (auto* timed = std::get_if<Fuse::Timed>(&fuse.value); timed && !gun && timed->set_by_aim) {
    // Nobody aims a sub-munition: it keeps only its running time.
    timed->set_by_aim = false;
    timed->offset_m = 0.0;
  }

  Conversion c{&old, nullptr, ShellDesign{old.name, d, 3.0, nose_for(old), 0.0, std::nullopt, Body{}, fuse, 0.0}, d,
               target_mass};
  ShellDesign& design = c.design;
  const double hollow_wall = std::max(0.08 * d, 0.001);
  if (solid) {
    fit_length_within(design, target_mass, budget);
  } else if (const auto* e = std::get_if<Warhead::Explosive>(&old.warhead.value)) {
    design.body = Body{Body::Explosive{}};
    shape_explosive(design, d, target_mass, e->filler_kg, budget);
  } else if (const auto* sc = std::get_if<Warhead::ShapedCharge>(&old.warhead.value)) {
    design.body = Body{Body::ShapedCharge{1.0, sc->penetration_calibers > 3.500000001 ? Liner::Precision : Liner::Standard}};
    design.wall = hollow_wall;
    fit_length_within(design, target_mass, budget);
  } else if (const auto* cluster = std::get_if<Warhead::Cluster>(&old.warhead.value)) {
    design.wall = hollow_wall;
    design.body = Body{Body::Carrier{}};
    std::get<Body::Carrier>(design.body.value).batches.reserve(cluster->payload.size());
    c.cluster = cluster;
  }
  return c;
}

Converted finish_conversion(Conversion& c, const std::optional<Gun>& gun, bool own_gun,
                            std::vector<std::string>& notes, ConversionBudget& budget) {
  const Shell& old = *c.old;
  ShellDesign& design = c.design;
  if (c.cluster) fit_cluster(design, c.kids, old, *c.cluster, c.target_mass, notes, budget);
  // The charge changes nothing the derivation reads.
  Node node = make_node(design, c.kids);
  if (gun) fit_charge(design, node.derived.mass, old, *gun, own_gun, c.caliber, notes);

  // What still differs from the old figures.
  const Derived& der = node.derived;
  const double target_mass = c.target_mass;
  if (std::fabs(der.mass - target_mass) > 0.01 * std::max(target_mass, 1e-9))
    notes.push_back(fmt::format("{}: mass {} → {} kg", old.name, kg_text(target_mass), kg_text(der.mass)));
  if (const auto* e = std::get_if<Warhead::Explosive>(&old.warhead.value);
      e && std::fabs(der.tnt_kg - e->filler_kg) > 0.02 * std::max(e->filler_kg, 1e-9))
    notes.push_back(fmt::format("{}: filler {} → {} kg of TNT", old.name, kg_text(e->filler_kg), kg_text(der.tnt_kg)));
  if (std::fabs(der.quality - old.penetrator_quality) > 0.02)
    notes.push_back(fmt::format("{}: penetrator quality {} → {}", old.name, fixed(old.penetrator_quality, 2),
                                fixed(der.quality, 2)));
  if (const auto* sc = std::get_if<Warhead::ShapedCharge>(&old.warhead.value);
      sc && std::fabs(der.jet_calibres - sc->penetration_calibers) > 0.05)
    notes.push_back(fmt::format("{}: jet {} → {} calibres", old.name, fixed(sc->penetration_calibers, 2),
                                fixed(der.jet_calibres, 2)));
  return Converted{std::move(design), std::move(node)};
}

}  // namespace

// Each cluster's payload is converted, in order, before the cluster is
// fitted round it; an explicit stack keeps a deep payload off the call stack.
ShellDesign convert(const Shell& old, const std::optional<Gun>& gun, bool own_gun, std::vector<std::string>& notes,
                    ConversionBudget& budget) {
  std::vector<Conversion> open;
  open.push_back(start_conversion(old, gun.has_value(), notes, budget));
  for (;;) {
    Conversion& top = open.back();
    if (top.cluster) {
      const std::size_t converted = std::get<Body::Carrier>(top.design.body.value).batches.size();
      if (converted < top.cluster->payload.size()) {
        const Shell& sub = top.cluster->payload[converted].shell;
        open.push_back(start_conversion(sub, false, notes, budget));
        continue;
      }
    }
    const bool root = open.size() == 1;
    Converted done = finish_conversion(top, root ? gun : std::nullopt, own_gun, notes, budget);
    open.pop_back();
    if (root) return std::move(done.design);
    Conversion& parent = open.back();
    auto& batches = std::get<Body::Carrier>(parent.design.body.value).batches;
    const Submunition& sub = parent.cluster->payload[batches.size()];
    const double v = sub.shell.muzzle_velocity;
    batches.push_back(Batch{sub.count, std::move(done.design), sub.spread_deg, sub.direction_deg, sub.mirrored,
                            sub.over_ground, std::isfinite(v) ? std::clamp(v, 1.0, 3000.0) : 1.0});
    parent.kids.push_back(std::move(done.node));
  }
}

// ---------------------------------------------------------------------------
// Stock rounds

namespace {

ShellDesign stock(std::string name, Body body, double caliber, double length_calibres, double wall,
                   std::optional<double> cavity, double charge, Nose nose, Fuse fuse) {
  return ShellDesign{std::move(name), caliber, length_calibres, nose, wall, cavity, std::move(body),
                     fuse, charge};
}

Body shaped() { return Body{Body::ShapedCharge{1.0, Liner::Standard}}; }

Body carrying(std::uint32_t count, ShellDesign shell, double spread, double direction, double throw_speed,
              bool mirrored, bool over_ground) {
  Body::Carrier c;
  c.batches.push_back(Batch{count, std::move(shell), spread, direction, mirrored, over_ground, throw_speed});
  return Body{std::move(c)};
}

}  // namespace

std::vector<ShellDesign> stock_rounds() {
  const Body solid{Body::Solid{}};
  const Body explosive{Body::Explosive{}};
  const Fuse none{Fuse::None{}};
  const Fuse impact{Fuse::Impact{}};
  const auto delayed = [](double delay, double sensitivity) { return Fuse{Fuse::Delayed{delay, sensitivity}}; };
  const auto timed = [](double time, bool by_aim, double offset) { return Fuse{Fuse::Timed{time, by_aim, offset}}; };
  const auto proximity = [](double distance, double arming, bool on_entry) {
    return Fuse{Fuse::Proximity{distance, arming, on_entry}};
  };
  const auto none_cavity = std::nullopt;

  ShellDesign bomblet = stock("20 mm bomblet", shaped(), 0.02, 3.5, 0.0012, none_cavity, 0.0, Nose::Pointed, impact);
  ShellDesign slug = stock("15 mm slug", solid, 0.015, 4.0, 0.0, none_cavity, 0.0, Nose::Blunt, none);
  ShellDesign side = stock("40 mm side charge", shaped(), 0.04, 3.0, 0.003, none_cavity, 0.0, Nose::Pointed, impact);

  std::vector<ShellDesign> out;
  out.reserve(15);
  out.push_back(stock("7.92 mm ball", solid, 0.00792, 4.5, 0.0, none_cavity, 4.5, Nose::Pointed, none));
  out.push_back(stock("12.7 mm AP", solid, 0.0127, 4.39, 0.0, none_cavity, 4.5, Nose::Pointed, none));
  out.push_back(stock("37 mm AP", solid, 0.037, 2.94, 0.0, none_cavity, 3.48, Nose::Pointed, none));
  out.push_back(stock("20 mm AP", solid, 0.02, 3.75, 0.0, none_cavity, 4.5, Nose::Pointed, none));
  out.push_back(stock("75 mm AP", solid, 0.075, 3.36, 0.0, none_cavity, 4.5, Nose::Pointed, none));
  out.push_back(stock("75 mm APHE", explosive, 0.075, 3.5, 0.0215, 0.076, 4.5, Nose::Pointed, delayed(0.0025, 0.015)));
  out.push_back(stock("75 mm HE", explosive, 0.075, 4.16, 0.0136, none_cavity, 1.92, Nose::Pointed, impact));
  out.push_back(stock("88 mm APHE", explosive, 0.088, 3.3, 0.0264, 0.089, 4.5, Nose::Capped, delayed(0.0025, 0.02)));
  out.push_back(stock("105 mm HEAT", shaped(), 0.105, 3.98, 0.0084, none_cavity, 0.97, Nose::Pointed, impact));
  out.push_back(stock("75 mm AP-cluster", carrying(6, std::move(bomblet), 360.0, 0.0, 150.0, false, false), 0.075, 3.8,
                       0.019, 0.18, 4.15, Nose::Capped, delayed(0.0025, 0.015)));
  out.push_back(stock("75 mm canister", carrying(40, std::move(slug), 20.0, 0.0, 120.0, false, false), 0.075, 3.1,
                       0.004, none_cavity, 2.07, Nose::Blunt, timed(0.004, false, 0.0)));
  out.push_back(stock("152 mm HE", explosive, 0.152, 3.81, 0.0243, none_cavity, 1.94, Nose::Pointed, impact));
  out.push_back(stock("75 mm HE proximity", explosive, 0.075, 4.35, 0.0117, none_cavity, 1.92, Nose::Pointed,
                       proximity(3.0, 20.0, false)));
  out.push_back(stock("75 mm HE airburst", explosive, 0.075, 4.23, 0.0128, none_cavity, 1.92, Nose::Pointed,
                       timed(1.0, true, 0.0)));
  out.push_back(stock("75 mm fly-past", carrying(1, std::move(side), 0.0, 90.0, 450.0, true, true), 0.075, 4.5, 0.006,
                       none_cavity, 0.53, Nose::Pointed, proximity(5.0, 20.0, false)));
  return out;
}

std::optional<ShellDesign> stock_round(std::string_view name) {
  for (ShellDesign& d : stock_rounds())
    if (ascii_iequal(d.name, name)) return std::move(d);
  return std::nullopt;
}

}  // namespace shell_model

// ---------------------------------------------------------------------------
// The default batch of a carrier being drawn

Batch Batch::default_for(const ShellDesign& carrier) {
  const Derived der = carrier.derive();
  double caliber = 0.02;
  if (der.bore > 0.0) {
    const double x = geom::min_num(0.3 * carrier.caliber, 0.9 * der.bore);
    // Whole millimetres, never rounded up by the quotient's last bit.
    const double mm = std::min(x, std::floor(x / 0.001 + 1e-9) * 0.001);
    caliber = std::max(mm, 0.002);
  }
  double length = der.cavity > 0.0 ? std::clamp(der.cavity / caliber, 2.0, 3.0) : 3.0;
  length = std::min(length, std::floor(length / 0.01 + 1e-9) * 0.01);

  Batch batch;
  batch.shell = ShellDesign{"bomblet",
                            caliber,
                            length,
                            Nose::Pointed,
                            std::max(0.05 * caliber, 0.001),
                            std::nullopt,
                            Body{Body::ShapedCharge{1.0, Liner::Standard}},
                            Fuse{Fuse::Impact{}},
                            0.0};
  batch.spread_deg = 60.0;
  batch.direction_deg = 0.0;
  batch.throw_speed = 100.0;
  batch.count = 1;
  // The trial replaces the body, so the carrier's old batches are not copied.
  ShellDesign trial{carrier.name, carrier.caliber, carrier.length_calibres, carrier.nose, carrier.wall,
                    carrier.cavity_length, Body{}, carrier.fuse, carrier.charge_calibres};
  for (std::uint32_t count = 6; count >= 2; --count) {
    Batch tried = batch;
    tried.count = count;
    Body::Carrier body;
    body.batches.push_back(std::move(tried));
    trial.body = Body{std::move(body)};
    if (trial.derive().spare_volume >= 0.0) {
      batch.count = count;
      break;
    }
  }
  return batch;
}

TAVROSEL_JSON_DEFINE(Body);
TAVROSEL_JSON_DEFINE(Shards);
TAVROSEL_JSON_DEFINE(BatchThrow);
TAVROSEL_JSON_DEFINE(Derived);
TAVROSEL_JSON_DEFINE(ShellDesign);
TAVROSEL_JSON_DEFINE(Batch);

}  // namespace sim
