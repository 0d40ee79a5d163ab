/*
 * Works out the side view of one shell in metres, with x running from the base at 0 to the tip and
 * the gun's parts at negative x. `Drawing::build` copies the shell and derives its figures first,
 * because the later steps read both. It then places a tip fuse or the cavity with its contents,
 * adds the breech and case or the carrying shell, and traces the outline last.
 */
#include "client/shellboard/drawing.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "client/rounds/ammo.hpp"
#include "sim/core/format.hpp"
#include "sim/core/result.hpp"

namespace client::shellboard {

namespace {

using std::numbers::pi;

// The smaller of the two, keeping the first when the second is not a number.
double min_first(double a, double b) { return b < a ? b : a; }

double nose_length(const sim::ShellDesign& s, double length) {
  // At 75 mm a blunt nose is 37.5 mm long and the others 112.5 mm; on a shorter shell the nose
  // takes the whole length.
  const double k = s.nose == sim::Nose::Blunt ? 0.5 : 1.5;
  return std::min(k * s.caliber, length);
}

// The nose tip's fuse: where the part from x to the tip holds the fuse's volume.
double tip_cut(const sim::ShellDesign& s, double length, double volume) {
  // Bisects for the cut: the part ahead of `lo` holds too much, the part ahead of `hi` no more
  // than the volume. If the whole shell holds less, `hi` closes in on the base and the mark covers
  // everything.
  double lo = 0.0, hi = length;
  for (int i = 0; i < 40; ++i) {
    const double mid = (lo + hi) / 2.0;
    const double dx = (length - mid) / 200.0;
    double v = 0.0;
    for (int k = 0; k < 200; ++k) {
      const double r = radius_at(s, mid + (k + 0.5) * dx);
      v += pi * r * r * dx;
    }
    if (v > volume) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return hi;
}

void lay_out_cavity(Drawing& out) {
  const sim::ShellDesign& s = out.design;
  const sim::Derived& der = out.derived;
  const double d = s.caliber;
  const double w = std::clamp(s.wall, 0.0, d / 2.0);
  const double cr = std::max(der.bore / 2.0, 0.0);
  const double area = pi * cr * cr;
  // Turns a volume into a length of the bore: 100 cubic centimetres in a 60 mm bore take about 35
  // mm. A bore of no width gives 0 instead of a division by zero.
  const auto len = [&](double volume) { return area > 0.0 ? volume / area : 0.0; };
  const double fl = len(der.fuse_volume);
  const double ce = w + der.cavity;
  out.cavity = Span{w, ce, cr};
  double start = w, end = ce;
  // A delayed fuse sits at the base and pushes the contents forward; other fuses take the front
  // end. A nose fuse longer than the cavity starts at the cavity's back, leaving no room.
  if (std::holds_alternative<sim::Fuse::Delayed>(s.fuse.value)) {
    out.fuse = {FuseMark::Kind::Chamber, FuseMark::Place::Base, w, w + fl, cr};
    start = w + fl;
  } else if (!std::holds_alternative<sim::Fuse::None>(s.fuse.value)) {
    const double at = std::max(ce - fl, w);
    out.fuse = {FuseMark::Kind::Chamber, FuseMark::Place::Nose, at, at + fl, cr};
    end = at;
  }
  const double room = std::max(end - start, 0.0);
  using K = Block::Kind;
  if (std::holds_alternative<sim::Body::Explosive>(s.body.value)) {
    out.blocks.push_back({K::Filler, 0, start, start + min_first(len(der.used_volume), room), cr});
  } else if (const auto* sc = std::get_if<sim::Body::ShapedCharge>(&s.body.value)) {
    const double c = min_first(len(der.tnt_kg / 1485.0), room);
    out.blocks.push_back({K::Charge, 0, start, start + c, cr});
    // The stand-off gets what the charge leaves, so a large setting is cut at the end of the room.
    const double o = std::max(min_first(sc->standoff_calibres * d, room - c), 0.0);
    out.blocks.push_back({K::Standoff, 0, start + c, start + c + o, cr});
    // The liner reaches back from the charge's front by 0.9 of the bore's radius, or through the
    // whole charge if that is shorter.
    out.liner = Liner{start + c, start + c - min_first(c, 0.9 * cr), cr};
  } else if (const auto* carrier = std::get_if<sim::Body::Carrier>(&s.body.value)) {
    double at = start;
    for (std::size_t i = 0; i < carrier->batches.size() && i < der.throws.size(); ++i) {
      const double e = len(der.throws[i].charge_kg / 1650.0);
      // The expeller's length comes out of the batch's own room and lies ahead of its payload; the
      // payload never goes below zero.
      const double p = std::max(len(der.throws[i].room) - e, 0.0);
      out.blocks.push_back({K::Payload, i, at, at + p, cr});
      out.blocks.push_back({K::Expeller, i, at + p, at + p + e, cr});
      at += p + e;
    }
    // Batches are laid without clipping, so whatever passes the usable end gets a block of its own
    // over that stretch.
    if (!out.blocks.empty() && out.blocks.back().to > end + 1e-12)
      out.blocks.push_back({K::Overflow, 0, end, out.blocks.back().to, cr});
  }
  const double contents_end = out.blocks.empty() ? start : out.blocks.back().to;
  if (contents_end < end - 1e-12 && der.spare_volume > 1e-12) out.blocks.push_back({K::Empty, 0, contents_end, end, cr});
  // The inner radius at the thinnest wall `hard_range` allows: 33.75 mm at a 75 mm calibre.
  out.wall_limit = d / 2.0 - std::max(0.05 * d, 0.001);
}

void lay_out_outline(Drawing& out) {
  const sim::ShellDesign& s = out.design;
  auto& pts = out.outline;
  if (s.nose == sim::Nose::Ball) {
    const double r = s.caliber / 2.0;
    for (int j = 0; j <= 48; ++j) {
      const double t = pi - j * pi / 48.0;
      pts.emplace_back(r * std::cos(t) + r, r * std::sin(t));
    }
  } else {
    const double r = s.caliber / 2.0;
    const double L = out.derived.length;
    const double n = nose_length(s, L);
    pts.emplace_back(0.0, r);
    pts.emplace_back(L - n, r);
    // Starts at 1 because the point at the nose's shoulder is already in.
    for (int j = 1; j <= 24; ++j) {
      const double x = (L - n) + j * n / 24.0;
      pts.emplace_back(x, radius_at(s, x));
    }
  }
  // The count is taken before the list grows. The way back mirrors the upper edge and skips points
  // on the axis, so the tip is not doubled.
  const std::size_t upper = pts.size();
  for (std::size_t k = upper; k-- > 0;)
    if (pts[k].second > 1e-12) pts.emplace_back(pts[k].first, -pts[k].second);
}

}  // namespace

Setting Setting::standard(double calibre) {
  Setting s;
  s.name = fmt::format("a standard {} mm gun (L/48)", ammo::calibre_text(calibre));
  // `std::max` would hand a NaN first argument back, so it is caught before; the smallest gun is 2
  // mm.
  const double c = std::isnan(calibre) ? 0.002 : std::max(calibre, 0.002);
  s.gun = sim::Gun{c, 48.0 * c, 6.0 * c, 4.5 * c, sim::Feed{}};
  return s;
}

const sim::ShellDesign* resolve(const sim::ShellDesign& root, std::span<const std::size_t> path) {
  return ammo::shell_at(root, path);
}

sim::ShellDesign* resolve(sim::ShellDesign& root, std::span<const std::size_t> path) { return ammo::shell_at(root, path); }

double fuse_volume(const sim::Fuse& fuse, double d) {
  const auto scaled = [&](double k, double least) { return std::max(k * d * d * d, least); };
  // Picks by the alternative's position in the variant, so reordering the fuse types would change
  // the volumes. For index 1 the floor of 1e-6 applies below about 27 mm calibre.
  switch (fuse.value.index()) {
    case 1: return scaled(0.05, 1e-6);
    case 2: return scaled(0.03, 1e-6);
    case 3: return scaled(0.15, 8e-6);
    case 4: return scaled(0.3, 6e-5);
    default: return 0.0;
  }
}

std::optional<Drawing> Drawing::build(const sim::ShellDesign& root, std::span<const std::size_t> path,
                                      double gun_calibre, double breech_length) {
  const sim::ShellDesign* shell = resolve(root, path);
  if (!shell || !std::isfinite(shell->caliber) || !(shell->caliber > 0.0)) return std::nullopt;
  Drawing out;
  out.design = *shell;
  out.derived = out.design.derive();
  out.path.assign(path.begin(), path.end());
  const sim::ShellDesign& s = out.design;
  const double d = s.caliber;
  const bool solid = std::holds_alternative<sim::Body::Solid>(s.body.value);
  if (s.nose == sim::Nose::Ball || solid) {
    if (!std::holds_alternative<sim::Fuse::None>(s.fuse.value)) {
      out.fuse.kind = FuseMark::Kind::Tip;
      out.fuse.from = tip_cut(s, out.derived.length, fuse_volume(s.fuse, d));
    }
  } else {
    lay_out_cavity(out);
  }
  if (path.empty()) {
    double c = 0.0;
    if (std::isfinite(gun_calibre) && gun_calibre > 0.0)
      c = std::max(std::clamp(breech_length, 0.0, 100.0) / std::clamp(gun_calibre, 0.0, 10.0) - 1.5, 0.0);
    // The case's radius gives a circle of area d squared, 42.3 mm at 75 mm calibre; the factor
    // 1.08 leaves a gap round it. `c` is the breech in calibres less 1.5, so 450 mm at 75 mm gives
    // 4.5.
    out.breech = Breech{gun_calibre / 2.0, -d * c, 1.08 * d / std::sqrt(pi), -d * c - d / 2.0};
    if (s.charge_calibres > 0.0) out.case_ = Case{s.charge_calibres * d, d / std::sqrt(pi)};
  } else {
    // Used unchecked because the full path resolved above, so its shorter form does too.
    const sim::ShellDesign& up = *resolve(root, path.first(path.size() - 1));
    if (up.nose != sim::Nose::Ball && !std::holds_alternative<sim::Body::Solid>(up.body.value)) {
      const sim::Derived der = up.derive();
      out.parent = Parent{up.name, der.bore, der.cavity};
    }
  }
  lay_out_outline(out);
  return out;
}

double radius_at(const sim::ShellDesign& design, double x) {
  const double d = design.caliber;
  const double r = d / 2.0;
  if (design.nose == sim::Nose::Ball) return std::sqrt(std::max(r * r - (x - r) * (x - r), 0.0));
  const double L = design.derive().length;
  if (x < 0.0 || x > L) return 0.0;
  const double n = nose_length(design, L);
  if (x <= L - n) return r;
  // Runs from 0 at the shoulder to 1 at the tip. Half way, a blunt nose keeps 0.87 of the radius
  // and the others about 0.71.
  const double t = std::clamp((x - (L - n)) / std::max(n, 1e-12), 0.0, 1.0);
  if (design.nose == sim::Nose::Blunt) return r * std::sqrt(std::max(1.0 - t * t, 0.0));
  return r * (1.0 - std::pow(t, 1.7808));
}

std::vector<float> rose_plan(std::size_t batches, std::size_t selected, float radius) {
  // With 3 batches, the second selected and a radius of 80, this gives 36, 80, 36. An index past
  // the end selects none.
  std::vector<float> out(batches, std::min(radius, 36.0f));
  if (selected < batches) out[selected] = radius;
  return out;
}

std::string_view nose_name(sim::Nose nose) { return sim::names_of(nose)[static_cast<std::size_t>(nose)]; }

namespace reported {

sim::ShellDesign canister() {
  std::optional<sim::ShellDesign> found = sim::shell_model::stock_round("75 mm AP");
  if (!found) sim::panic("stock");
  sim::ShellDesign s = std::move(*found);
  s.name = "75 mm AP made a canister";
  s.nose = sim::Nose::Capped;
  s.length_calibres = 5.0;
  s.wall = 0.00375;
  s.cavity_length.reset();
  s.fuse.value = sim::Fuse::Delayed{0.0025, 0.015};
  // The empty carrier goes in first so that `default_for` is given the shell with its new body;
  // the filled one replaces it below.
  s.body.value = sim::Body::Carrier{};
  sim::Batch b = sim::Batch::default_for(s);
  b.count = 19;
  b.spread_deg = 95.0;
  b.direction_deg = -95.0;
  b.mirrored = true;
  b.throw_speed = 160.0;
  sim::Body::Carrier carrier;
  carrier.batches.push_back(std::move(b));
  s.body.value = std::move(carrier);
  return s;
}

}  // namespace reported

}  // namespace client::shellboard
