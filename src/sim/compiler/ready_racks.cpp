// Repairs for autoloaded guns without a ready rack: the free room of a
// turret, the spots beside the breech, candidate designs (the nearest rack
// moved whole, or a new rack stocked from it) and the first candidate that
// really clears the problem when compiled again.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>
#include <unordered_map>

#include "sim/compiler/autoloader.hpp"
#include "sim/compiler/compiler.hpp"
#include "sim/core/minmax.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/station.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/shell/shell.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::autoloader {

namespace {

constexpr double tolerance = 1.000000001;

bool sized(const AmmoRack& r) {
  return std::isfinite(r.pos.x) && std::isfinite(r.pos.y) && std::isfinite(r.angle) && std::isfinite(r.length) &&
         std::isfinite(r.width) && r.length >= 0.05 && r.width >= 0.05;
}

std::optional<Turret> turret_of(const Blueprint& d, std::size_t m) {
  if (m >= d.mounts.size() || d.mounts[m].turret >= d.turrets.size()) return std::nullopt;
  const Turret& t = d.turrets[d.mounts[m].turret];
  return d.mounts[m].mirrored ? t.mirrored() : t;
}

std::vector<Gun> design_guns(const Blueprint& d) {
  std::vector<Gun> guns;
  for (const Turret& t : d.turrets)
    for (const GunSlot& s : t.guns) guns.push_back(s.gun);
  return guns;
}

std::uint32_t hand(double l, double w, const Shell& s) {
  return AmmoRack::capacity_as(l, w, s.round.stowed.length, s.diameter, false);
}
double round_up_cm(double metres) { return std::ceil(metres * 100.0) / 100.0; }

std::vector<Vec2> rect(Vec2 c, double angle, double l, double w) {
  const auto b = stores::box_outline(c, angle, l, w);
  return {b.begin(), b.end()};
}

}  // namespace

std::vector<ShortGun> autoloaders_short(const Blueprint& d, std::size_t m) {
  const auto turret = turret_of(d, m);
  if (!turret) return {};
  std::vector<std::array<Vec2, 4>> candidates;
  for (const AmmoRack& r : d.racks)
    if (r.mount == m && sized(r)) candidates.push_back(r.outline());
  std::vector<ShortGun> out;
  for (std::size_t k = 0; k < turret->guns.size(); ++k) {
    const GunSlot& s = turret->guns[k];
    if (!std::holds_alternative<Feed::Autoloader>(s.gun.feed.value)) continue;
    const Vec2 breech = s.offset + Vec2{-s.gun.breech_length, 0.0}.rotated(s.angle);
    bool served = false;
    for (const auto& c : candidates) {
      bool all = true;
      for (const Vec2 p : c) all = all && geom::length(p - breech) <= 1.500000001;
      served = served || all;
    }
    if (!served) out.push_back({breech, k, s.gun.caliber});
  }
  return out;
}

std::optional<Room> turret_room(const Blueprint& d, std::size_t m, std::optional<std::size_t> leave_out) {
  const auto turret = turret_of(d, m);
  if (!turret) return std::nullopt;
  Room room;
  room.area = d.turret_outline(m);
  if (room.area.size() < 3) return std::nullopt;
  const Hull shape = blueprint::compile_shape(turret->lines, turret->arcs, turret->paints, d.materials.materials);
  for (const auto& q : solid_quads(shape)) room.obstacles.emplace_back(q.first.begin(), q.first.end());
  for (const GunSlot& s : turret->guns) {
    const auto b = s.barrel_outline();
    const auto r = s.recoil_outline();
    room.obstacles.emplace_back(b.begin(), b.end());
    room.obstacles.emplace_back(r.begin(), r.end());
  }
  for (std::size_t i = 0; i < d.racks.size(); ++i) {
    if (d.racks[i].mount != m || leave_out == i) continue;
    const auto o = d.racks[i].outline();
    room.obstacles.emplace_back(o.begin(), o.end());
  }
  for (const ScrapBin& b : d.scrap_bins) {
    if (b.mount != m) continue;
    const auto o = b.outline();
    room.obstacles.emplace_back(o.begin(), o.end());
  }
  for (const CrewStation& s : d.stations)
    if (s.mount == m) room.seats.push_back(s.pos);
  return room;
}

std::vector<Pose> ready_rack_spots(const Room& room, Vec2 breech, double gun_angle, double length, double width,
                                   bool quick, std::size_t limit) {
  const Aabb box = Aabb::of(room.area);
  const double nx = std::ceil((box.max.x - box.min.x) / 0.02);
  const double ny = std::ceil((box.max.y - box.min.y) / 0.02);
  if (!(nx >= 0.0) || !(ny >= 0.0) || !std::isfinite(breech.x) || !std::isfinite(breech.y)) return {};
  // Only centres within 1.5 m of the breech can pass, so the grid (the same
  // points, minimum + 0.02 i) is walked over that window alone; a cell more
  // on each side keeps rounding from losing one.
  const auto window = [](double lo, double b, double n) {
    const double first = geom::max_num(std::ceil((b - 1.5 - lo) / 0.02) - 1.0, 0.0);
    const double last = geom::min_num(std::floor((b + 1.5 - lo) / 0.02) + 1.0, n);
    return std::pair{first, last};
  };
  const auto [i0, i1] = window(box.min.x, breech.x, nx);
  const auto [j0, j1] = window(box.min.y, breech.y, ny);
  // Counted in whole steps: the window spans at most 3 m / 0.02 m + 3 cells
  // (fewer in floating point far from the origin, never a runaway loop).
  const auto cells = [](double first, double last) {
    const double n = last - first;
    return n >= 0.0 ? static_cast<int>(geom::min_num(n, 160.0)) : -1;
  };
  const int ni = cells(i0, i1);
  const int nj = cells(j0, j1);
  // Each obstacle's bounding circle. The rectangle's two edge normals are
  // among the separation's axes, and along the better of them the centres
  // stand at least |d| / sqrt(2) apart, so a rectangle whose circle clears an
  // obstacle's by that much is clear of it without the full test.
  struct Circle {
    Vec2 centre;
    double radius;
  };
  std::vector<Circle> circles;
  for (const auto& o : room.obstacles) {
    const Vec2 c = geom::polygon_centre(o);
    double r = 0.0;
    for (const Vec2 p : o) r = geom::max_num(r, geom::length(p - c));
    circles.push_back({c, o.empty() ? inf : r});
  }
  const bool bound_holds = length > 1e-9 && width > 1e-9;
  const double rect_radius = std::sqrt(length * length + width * width) / 2.0;
  // Whether a rack centred at c (inside the room) and turned to theta fits.
  const auto fits = [&](Vec2 c, double theta) {
    const std::vector<Vec2> r = rect(c, theta, length, width);
    for (const Vec2 p : r)
      if (!(geom::length(p - breech) <= 1.499999 && geom::point_in_outline(p, room.area))) return false;
    for (std::size_t k = 0; k < room.obstacles.size(); ++k) {
      if (bound_holds &&
          geom::length(circles[k].centre - c) / std::numbers::sqrt2 - circles[k].radius - rect_radius >= 0.005 + 1e-9)
        continue;
      const double sep = geom::convex_separation(r, room.obstacles[k]);
      if (!std::isfinite(sep) || sep < 0.005) return false;
    }
    for (const Vec2 s : room.seats)
      if (geom::point_convex_distance(s, r) < 0.25) return false;
    return true;
  };
  constexpr double degrees[12] = {0, 90, 15, -15, 30, -30, 45, -45, 60, -60, 75, -75};
  double thetas[12];
  for (std::size_t d = 0; d < 12; ++d) thetas[d] = gun_angle + degrees[d] * std::numbers::pi / 180.0;
  const auto centre = [&](int a, int b) { return Vec2{box.min.x + 0.02 * (i0 + a), box.min.y + 0.02 * (j0 + b)}; };
  if (quick) {
    // The first spot met, angle by angle, row by row.
    for (const double theta : thetas)
      for (int a = 0; a <= ni; ++a)
        for (int b = 0; b <= nj; ++b) {
          const Vec2 c = centre(a, b);
          if (geom::length(c - breech) > 1.5 || !geom::point_in_outline(c, room.area)) continue;
          if (fits(c, theta)) return {Pose{c, theta}};
        }
    return {};
  }
  // Best first: nearest the breech, then by x, y and angle. The centres in
  // reach are put in that order first and the full test runs only until
  // `limit` spots are kept, which gives the same spots as testing every
  // centre and angle and sorting what passed.
  struct Spot {
    double score, x, y;
  };
  std::vector<Spot> spots;
  for (int a = 0; a <= ni; ++a)
    for (int b = 0; b <= nj; ++b) {
      const Vec2 c = centre(a, b);
      const double score = geom::length(c - breech);
      if (!(score > 1.5)) spots.push_back({score, c.x, c.y});
    }
  std::stable_sort(spots.begin(), spots.end(),
                   [](const Spot& p, const Spot& q) { return std::tie(p.score, p.x, p.y) < std::tie(q.score, q.x, q.y); });
  std::array<std::size_t, 12> by_angle{};
  for (std::size_t d = 0; d < 12; ++d) by_angle[d] = d;
  std::stable_sort(by_angle.begin(), by_angle.end(), [&](std::size_t p, std::size_t q) { return thetas[p] < thetas[q]; });
  // Kept spots filed by 0.05 m cells: a spot closer than 0.05 m to a kept
  // one lies in its cell or a neighbouring one.
  std::vector<Pose> kept;
  std::unordered_map<std::int64_t, std::vector<std::size_t>> cells_of;
  const auto cell = [](double v) { return static_cast<std::int64_t>(std::floor(v / 0.05)); };
  const auto key = [](std::int64_t cx, std::int64_t cy) { return cx * 2000003 + cy; };
  // A centre is lost at every angle when the rack's inscribed circle already
  // reaches past the breech's 1.5 m, out of the (convex) room, or to within
  // 5 mm of an obstacle: the rectangle holds that circle, so one of its
  // corners or the separation fails too. The margin of 1e-9 m keeps rounding
  // from deciding; a centre these do not settle gets the full test.
  const double inner = bound_holds ? geom::min_num(length, width) / 2.0 : 0.0;
  const auto hopeless = [&](const Spot& s, Vec2 c) {
    if (!bound_holds) return false;
    if (s.score + inner > 1.499999 + 1e-9) return true;
    const std::size_t n = room.area.size();
    for (std::size_t i = 0; i < n; ++i)
      if (geom::point_segment_distance(c, room.area[i], room.area[(i + 1) % n]) < inner - 1e-9) return true;
    for (std::size_t k = 0; k < room.obstacles.size(); ++k) {
      const auto& o = room.obstacles[k];
      // Only an obstacle whose bounding circle comes that near can.
      if (o.size() < 3 || !(geom::length(circles[k].centre - c) - circles[k].radius < inner + 0.005)) continue;
      if (geom::point_convex_distance(c, o) < inner + 0.005 - 1e-9) return true;
    }
    return false;
  };
  for (const Spot& s : spots) {
    const Vec2 p{s.x, s.y};
    if (!geom::point_in_outline(p, room.area) || hopeless(s, p)) continue;
    const std::int64_t cx = cell(s.x);
    const std::int64_t cy = cell(s.y);
    for (const std::size_t d : by_angle) {
      const double theta = thetas[d];
      bool near = false;
      for (std::int64_t dx = -1; dx <= 1 && !near; ++dx)
        for (std::int64_t dy = -1; dy <= 1 && !near; ++dy) {
          const auto it = cells_of.find(key(cx + dx, cy + dy));
          if (it == cells_of.end()) continue;
          for (const std::size_t k : it->second)
            near = near || (geom::length(kept[k].pos - p) < 0.05 && std::fabs(kept[k].angle - theta) <= 1e-9);
        }
      // A spot beside a kept one is dropped whether it fits or not, so the
      // full test is spared for it.
      if (near || !fits(p, theta)) continue;
      cells_of[key(cx, cy)].push_back(kept.size());
      kept.push_back(Pose{p, theta});
      if (kept.size() >= limit) return kept;
    }
  }
  return kept;
}

std::vector<Blueprint> ready_rack_designs(const Blueprint& d, std::size_t m, Vec2 breech, double gun_angle,
                                          double caliber, std::size_t limit, bool quick) {
  if (m >= d.mounts.size()) return {};
  const Mount& mount = d.mounts[m];
  const Vec2 hull_breech = mount.pivot + breech.rotated(mount.rest_angle);
  const std::vector<Gun> guns = design_guns(d);
  const auto resolve = [&](const std::string& n) { return rack::resolve_shell(d.shells, guns, n); };
  const auto of_calibre = [&](const std::optional<Shell>& s) {
    return s && std::fabs(s->diameter - caliber) < 0.0005;
  };

  std::optional<std::size_t> source;
  double best = inf;
  for (std::size_t i = 0; i < d.racks.size(); ++i) {
    const AmmoRack& r = d.racks[i];
    if (r.mount == m || !sized(r)) continue;
    bool holds = false;
    for (const RackLoad& l : r.load) holds = holds || (l.count > 0 && of_calibre(resolve(l.shell)));
    if (!holds) continue;
    double dist = inf;
    if (!r.mount) {
      dist = geom::length(r.pos - hull_breech);
    } else if (*r.mount < d.mounts.size()) {
      const Mount& o = d.mounts[*r.mount];
      dist = geom::length(o.pivot + r.pos.rotated(o.rest_angle) - hull_breech);
    }
    if (!source || dist < best) {
      source = i;
      best = dist;
    }
  }
  if (!source) return {};
  const AmmoRack& src = d.racks[*source];

  struct Kind {
    std::string name;
    std::uint32_t count;
    Shell shell;
  };
  std::vector<Kind> kinds;
  bool all_of_calibre = true;
  for (const RackLoad& l : src.load) {
    if (l.count == 0) continue;
    const auto s = resolve(l.shell);
    if (of_calibre(s)) {
      kinds.push_back({l.shell, l.count, *s});
    } else {
      all_of_calibre = false;
    }
  }

  std::vector<Blueprint> out;
  if (all_of_calibre && src.length > 0.0 && src.width > 0.0) {
    double share = 0.0;
    for (const Kind& k : kinds) {
      const std::uint32_t a = half_of(hand(src.length, src.width, k.shell));
      share = a == 0 ? inf : share + static_cast<double>(k.count) / a;
    }
    if (share <= tolerance) {
      if (const auto room = turret_room(d, m, *source)) {
        const auto spots = ready_rack_spots(*room, breech, gun_angle, src.length, src.width, quick, limit);
        for (std::size_t s = 0; s < spots.size() && out.size() < limit; ++s) {
          Blueprint copy = d;
          AmmoRack& moved = copy.racks[*source];
          moved.pos = spots[s].pos;
          moved.angle = spots[s].angle;
          moved.mount = m;
          out.push_back(std::move(copy));
        }
      }
      if (!out.empty()) return out;
    }
  }

  const auto room = turret_room(d, m, std::nullopt);
  if (!room || kinds.empty()) return {};
  double longest = 0.0;
  double widest = 0.0;
  std::uint64_t total = 0;
  for (const Kind& k : kinds) {
    longest = geom::max_num(longest, k.shell.round.stowed.length);
    widest = geom::max_num(widest, 1.3 * k.shell.diameter);
    total += k.count;
  }
  const double length = round_up_cm(longest + 0.01);
  const auto width_of = [&](int k) { return round_up_cm(k * widest + 0.01); };
  std::uint64_t n = total;
  for (const Kind& k : kinds) n = std::min<std::uint64_t>(n, hand(length, width_of(3), k.shell));
  n = std::max<std::uint64_t>(n, 1);

  std::string name = "ready rack";
  const auto taken = [&](const std::string& candidate) {
    for (const AmmoRack& r : d.racks)
      if (r.name == candidate) return true;
    return false;
  };
  for (std::size_t k = 2; taken(name); ++k) name = "ready rack " + std::to_string(k);

  const std::vector<int> factors = quick ? std::vector<int>{1} : std::vector<int>{6, 5, 4, 3, 2, 1};
  for (const int factor : factors) {
    const double width = width_of(factor);
    const auto spots = ready_rack_spots(*room, breech, gun_angle, length, width, quick, limit);
    // The load depends on the rack's size alone, so it is worked out once per width.
    std::vector<std::uint32_t> counts(kinds.size(), 0);
    std::vector<bool> dropped(kinds.size(), false);
    const auto too_full = [&] {
      double share = 0.0;
      for (std::size_t k = 0; k < kinds.size(); ++k) {
        if (counts[k] == 0) continue;
        const std::uint32_t a = half_of(hand(length, width, kinds[k].shell));
        share = a == 0 ? inf : share + static_cast<double>(counts[k]) / a;
      }
      return share > tolerance;
    };
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      counts[k] = 1;
      if (too_full() || hand(length, width, kinds[k].shell) == 0) {
        counts[k] = 0;
        dropped[k] = true;
      }
    }
    std::uint64_t sum = 0;
    for (const std::uint32_t c : counts) sum += c;
    while (sum < n) {
      std::optional<std::size_t> pick;
      double pick_need = -inf;
      for (std::size_t k = 0; k < kinds.size(); ++k) {
        if (dropped[k] || counts[k] >= kinds[k].count) continue;
        const double need = static_cast<double>(kinds[k].count) / static_cast<double>(total) *
                                static_cast<double>(sum + 1) -
                            counts[k];
        if (!pick || need > pick_need) {
          pick = k;
          pick_need = need;
        }
      }
      if (!pick) break;
      counts[*pick] += 1;
      if (too_full()) {
        counts[*pick] -= 1;
        dropped[*pick] = true;
      } else {
        ++sum;
      }
    }
    if (sum == 0) continue;
    for (std::size_t s = 0; s < spots.size() && out.size() < limit; ++s) {
      Blueprint copy = d;
      std::vector<RackLoad> lowered;
      for (const RackLoad& l : src.load) {
        std::uint32_t c = l.count;
        for (std::size_t k = 0; k < kinds.size(); ++k)
          if (kinds[k].name == l.shell) c = c > counts[k] ? c - counts[k] : 0;
        lowered.emplace_back(l.shell, c);
      }
      rack::set_rack_load(copy.racks, *source, std::move(lowered));
      AmmoRack added;
      added.name = name;
      added.pos = spots[s].pos;
      added.angle = spots[s].angle;
      added.mount = m;
      added.length = length;
      added.width = width;
      for (std::size_t k = 0; k < kinds.size(); ++k)
        if (counts[k] > 0) added.load.emplace_back(kinds[k].name, counts[k]);
      copy.racks.push_back(std::move(added));
      out.push_back(std::move(copy));
    }
    if (!out.empty()) return out;
  }
  return out;
}

namespace {

using Key = std::pair<std::uint8_t, Subject>;

std::vector<Key> other_issues(const Vehicle& v, std::size_t m) {
  std::vector<Key> out;
  const Subject mine{Subject::Mount{static_cast<std::uint32_t>(m)}};
  for (const Issue& i : v.issues)
    if (!(i.kind == 61 && i.subject == mine)) out.emplace_back(i.kind, i.subject);
  std::sort(out.begin(), out.end());
  return out;
}

std::size_t short_count(const Vehicle& v, std::size_t m) {
  const Subject mine{Subject::Mount{static_cast<std::uint32_t>(m)}};
  std::size_t n = 0;
  for (const Issue& i : v.issues) n += (i.kind == 61 && i.subject == mine) ? 1 : 0;
  return n;
}

bool keeps_traverse(const Traverse& old, const Traverse& now) {
  const bool rooms = now.room_neg >= old.room_neg - 1e-6 && now.room_pos >= old.room_pos - 1e-6;
  if (old.full_circle) return now.full_circle || rooms;
  return !now.full_circle && rooms;
}

}  // namespace

std::optional<Vehicle> place_ready_rack(Blueprint& d, std::size_t m, const Vehicle& compiled) {
  const auto shorts = autoloaders_short(d, m);
  if (shorts.empty()) return std::nullopt;
  const ShortGun& gun = shorts.front();
  const Turret& turret = d.turrets[d.mounts[m].turret];
  const double angle = d.mounts[m].mirrored ? -turret.guns[gun.slot].angle : turret.guns[gun.slot].angle;
  std::vector<Blueprint> candidates = ready_rack_designs(d, m, gun.breech, angle, gun.caliber, 6, false);
  const std::vector<Key> before = other_issues(compiled, m);
  for (Blueprint& c : candidates) {
    Vehicle v = compiler::compile_vehicle(c);
    if (!(short_count(v, m) < short_count(compiled, m))) continue;
    // A repair may not trade the problem for another: every other issue it
    // leaves must already have been there, counted by kind and subject.
    const std::vector<Key> after = other_issues(v, m);
    if (!std::includes(before.begin(), before.end(), after.begin(), after.end())) continue;
    if (m >= v.mounts.size() || m >= compiled.mounts.size()) continue;
    if (!keeps_traverse(compiled.mounts[m].traverse, v.mounts[m].traverse)) continue;
    d = std::move(c);
    return v;
  }
  return std::nullopt;
}

bool fix_autoloader(Blueprint& d, const Issue& issue, bool beside_breech) {
  const auto* mount = std::get_if<Subject::Mount>(&issue.subject.value);
  if (issue.kind != 61 || !mount) return false;
  const std::size_t m = mount->index;
  const auto shorts = autoloaders_short(d, m);
  if (shorts.empty()) return false;
  if (beside_breech) {
    const Vehicle v = compiler::compile_vehicle(d);
    return place_ready_rack(d, m, v).has_value();
  }
  Turret& turret = d.turrets[d.mounts[m].turret];
  if (shorts.front().slot >= turret.guns.size()) return false;
  turret.guns[shorts.front().slot].gun.feed = Feed{Feed::Manual{}};
  return true;
}

Blueprint with_ready_racks(Blueprint design) {
  Vehicle v = compiler::compile_vehicle(design);
  std::vector<std::size_t> mounts;
  for (const Issue& i : v.issues) {
    const auto* mount = std::get_if<Subject::Mount>(&i.subject.value);
    if (i.kind != 61 || !mount) continue;
    if (mounts.empty() || mounts.back() != mount->index) mounts.push_back(mount->index);
  }
  for (const std::size_t m : mounts)
    if (auto placed = place_ready_rack(design, m, v)) v = std::move(*placed);
  return design;
}

}  // namespace sim::autoloader
