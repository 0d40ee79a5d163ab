// The parts step of a paste: in a turret only its guns, in the hull every
// other kind, each copy's parts mapped, freshly named, mirror twins only off
// the axis and where no twin stands yet, crew roles kept single, mounts
// with their turret and carried stores, and the stores placed in the hull
// settled onto the turret floors they stand on.
#include <algorithm>
#include <cmath>
#include <span>

#include <fmt/format.h>

#include "client/editor/crew.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/names.hpp"
#include "client/selection/geometry.hpp"
#include "client/selection/moves.hpp"
#include "sim/design/design.hpp"

namespace client {

using sim::Vec2;

namespace {

// "{base} {N}", N from the count of the list plus 1 up to the first free.
template <class T>
std::string paste_name(const std::vector<T>& list, std::string_view base) {
  // Gaps are not filled: with "rack 1" and "rack 3" in the list the count starts at 3, finds it
  // taken and gives "rack 4".
  return names::fresh_in(std::span<const T>(list), base);
}

// A carried rack's or bin's name kept unless taken; then its base (trailing
// digits and spaces cut) with the first free number from 2.
template <class T>
std::string carried_name(const std::vector<T>& list, const std::string& name) {
  const auto taken = [&](const std::string& n) {
    return std::any_of(list.begin(), list.end(), [&](const T& e) { return e.name == n; });
  };
  // If "shells 12" is taken, the base is "shells" and the first try is "shells 2", then "shells
  // 3".
  if (!taken(name)) return name;
  std::string base = name;
  while (!base.empty() && base.back() >= '0' && base.back() <= '9') base.pop_back();
  while (!base.empty() && (base.back() == ' ' || base.back() == '\t')) base.pop_back();
  for (std::size_t n = 2;; ++n)
    if (std::string next = fmt::format("{} {}", base, n); !taken(next)) return next;
}

// Off the axis and no part of the kind within 1e-6 of the point.
template <class T, class Pos>
bool twin_free(const std::vector<T>& list, Vec2 at, Pos pos) {
  // So near the axis the mirror image would stand on the part itself.
  if (std::fabs(at.y) < 0.0005) return false;
  return std::none_of(list.begin(), list.end(), [&](const T& e) { return select::within(pos(e), at, 1e-6); });
}

// Tells whether a station already has this very role. A gunner is matched by mount, a loader by
// mount and gun, other roles by kind alone. Spare is open to any number of stations.
bool role_held(const sim::Blueprint& d, const sim::CrewRole& role) {
  using R = sim::CrewRole;
  if (std::holds_alternative<R::Spare>(role.value)) return false;
  return std::any_of(d.stations.begin(), d.stations.end(), [&](const sim::CrewStation& s) {
    // Must come first: std::get below throws if the two roles are of different kinds.
    if (s.role.value.index() != role.value.index()) return false;
    if (const auto* g = std::get_if<R::Gunner>(&role.value)) return std::get<R::Gunner>(s.role.value).mount == g->mount;
    if (const auto* l = std::get_if<R::Loader>(&role.value)) {
      const auto& o = std::get<R::Loader>(s.role.value);
      return o.mount == l->mount && o.gun == l->gun;
    }
    return true;
  });
}

}  // namespace

// Adds the parts to work, which the caller commits. The first map is the main copy, a second one
// its mirror image. Only main copies are selected and counted in the report; twins are added
// silently. Besides its arguments it may set pending_note.
void EditorState::paste_parts(sim::Blueprint& work, const Clipboard& clip, std::span<const Affine> maps,
                              Selection& picked, PasteReport& report) {
  if (!scope.is_hull()) {
    // A mount counts as one part left out; what it carries is not counted.
    report.left_out += clip.engines.size() + clip.tracks.size() + clip.mounts.size() + clip.tanks.size() +
                       clip.racks.size() + clip.scrap_bins.size() + clip.medbays.size() + clip.stations.size() +
                       clip.arms.size() + clip.rails.size() + clip.doors.size() + clip.wheels.size();
    if (*scope.turret >= work.turrets.size()) return;
    std::vector<sim::GunSlot>& guns = work.turrets[*scope.turret].guns;
    for (std::size_t k = 0; k < maps.size(); ++k)
      for (sim::GunSlot g : clip.guns) {
        select::move_slot(g, maps[k]);
        // Only the mirror copy is checked; a main copy is put down even where a gun already
        // stands.
        if (k > 0 && !twin_free(guns, g.offset, [](const sim::GunSlot& e) { return e.offset; })) continue;
        guns.push_back(std::move(g));
        if (k == 0) {
          picked.parts.push_back({SelPart::Kind::Gun, guns.size() - 1});
          ++report.parts;
        }
      }
    return;
  }

  report.left_out += clip.guns.size();
  // Holds indices into the lists in work, which stay right through the loop because parts are only
  // added at the end.
  std::vector<sim::Content> placed;  // the stores this paste put in the hull
  // The main copy is placed in full before the mirror pass begins. If both halves of a pair were
  // copied, each twin finds its place already filled and is left out, so the pair isn't doubled.
  for (std::size_t k = 0; k < maps.size(); ++k) {
    const Affine& t = maps[k];
    const bool twin = k > 0;
    // Reads the index after the part is in the list, so it points at the new part.
    const auto add = [&](auto& list, auto part, SelPart::Kind kind) {
      list.push_back(std::move(part));
      if (!twin) {
        picked.parts.push_back({kind, list.size() - 1});
        ++report.parts;
      }
    };
    const auto at = [](const auto& e) { return e.pos; };
    // Engines and stores are pasted alike: moved and turned, left out where
    // a twin would stand on one already there, and named afresh.
    const auto paste_stores = [&](auto& list, auto stores, std::string_view base, SelPart::Kind kind,
                                  auto content) {
      // The stores are a copy taken by value, so they can be changed and moved from without
      // touching the clipboard, which the mirror pass reads again.
      for (auto& s : stores) {
        s.pos = t.apply(s.pos);
        s.angle = t.turn(s.angle);
        if (twin && !twin_free(list, s.pos, at)) continue;
        // Named against the list as it has grown so far: with "rack 1" and "rack 2" present, two
        // pasted racks become "rack 3" and "rack 4".
        s.name = paste_name(list, base);
        add(list, std::move(s), kind);
        // The function is null for engines, tanks and med bays, which therefore take no part in
        // the settling at the end.
        if (content) placed.push_back(content(list.size() - 1));
      }
    };
    using Content = sim::Content (*)(std::size_t);
    paste_stores(work.engines, clip.engines, "engine", SelPart::Kind::Engine, Content(nullptr));
    for (sim::Track tr : clip.tracks) {
      tr.a = t.apply(tr.a);
      tr.b = t.apply(tr.b);
      // No separate axis test is needed: the mirror image of a track lying on the axis matches the
      // main copy just added and is skipped.
      if (twin && std::any_of(work.tracks.begin(), work.tracks.end(), [&](const sim::Track& o) {
            return select::within(o.a, tr.a, 1e-6) && select::within(o.b, tr.b, 1e-6);
          }))
        continue;
      add(work.tracks, std::move(tr), SelPart::Kind::Track);
    }
    paste_stores(work.scrap_bins, clip.scrap_bins, "scrap bin", SelPart::Kind::ScrapBin,
                 Content(sim::Content::scrap_bin));
    paste_stores(work.tanks, clip.tanks, "fuel tank", SelPart::Kind::Tank, Content(nullptr));
    paste_stores(work.racks, clip.racks, "rack", SelPart::Kind::Rack, Content(sim::Content::rack));
    paste_stores(work.medbays, clip.medbays, "med bay", SelPart::Kind::MedBay, Content(nullptr));
    for (sim::CrewStation st : clip.stations) {
      st.pos = t.apply(st.pos);
      if (twin) {
        if (!twin_free(work.stations, st.pos, at)) continue;
        // A twin takes the mirrored role; if there is none, the twin is left out altogether.
        const auto role = crew::mirror_role(st.role, work.mounts);
        if (!role) continue;
        st.role = *role;
      }
      // Pasting beside the original usually meets its role still held, for example the gunner of
      // mount 0; the new station then becomes spare.
      if (role_held(work, st.role)) st.role = {sim::CrewRole::Spare{}};
      add(work.stations, std::move(st), SelPart::Kind::Station);
      placed.push_back(sim::Content::station(work.stations.size() - 1));
    }
    for (sim::LoaderArm a : clip.arms) {
      a.pos = t.apply(a.pos);
      a.facing = wrap_angle(t.turn(a.facing));
      if (twin && !twin_free(work.arms, a.pos, at)) continue;
      a.name = paste_name(work.arms, "arm");
      add(work.arms, std::move(a), SelPart::Kind::Arm);
    }
    for (sim::Rail r : clip.rails) {
      for (Vec2& q : r.points) q = t.apply(q);
      if (twin) {
        // A rail gets a twin as soon as one of its points is off the axis.
        if (std::none_of(r.points.begin(), r.points.end(), [](Vec2 q) { return std::fabs(q.y) >= 0.0005; })) continue;
        // Points are compared in order, so a rail with the same points listed the other way round
        // doesn't count as standing here.
        const bool standing = std::any_of(work.rails.begin(), work.rails.end(), [&](const sim::Rail& o) {
          if (o.points.size() != r.points.size()) return false;
          for (std::size_t i = 0; i < o.points.size(); ++i)
            if (!select::within(o.points[i], r.points[i], 1e-6)) return false;
          return true;
        });
        if (standing) continue;
      }
      r.name = paste_name(work.rails, "rail");
      add(work.rails, std::move(r), SelPart::Kind::Rail);
    }
    for (sim::Door d : clip.doors) {
      d.pos = t.apply(d.pos);
      d.angle = wrap_angle(t.turn(d.angle));
      if (twin && !twin_free(work.doors, d.pos, at)) continue;
      // Doors and hatches share one list and so one count: with two doors present, the first hatch
      // pasted is "hatch 3".
      d.name = paste_name(work.doors, d.width >= sim::Door::crew_width ? "door" : "hatch");
      add(work.doors, std::move(d), SelPart::Kind::Door);
    }
    for (sim::Wheel w : clip.wheels) {
      w.pos = t.apply(w.pos);
      w.angle = wrap_angle(t.turn(w.angle));
      if (twin && !twin_free(work.wheels, w.pos, at)) continue;
      // Unlike the other hull parts, a wheel keeps its name, and loses it only if another wheel
      // has it.
      if (std::any_of(work.wheels.begin(), work.wheels.end(), [&](const sim::Wheel& o) { return o.name == w.name; }))
        w.name.clear();
      add(work.wheels, std::move(w), SelPart::Kind::Wheel);
    }
    for (std::size_t i = 0; i < clip.mounts.size(); ++i) {
      sim::Mount m = clip.mounts[i].first;
      const sim::Turret& design_of = clip.mounts[i].second;
      m.pivot = t.apply(m.pivot);
      m.rest_angle = t.turn(m.rest_angle);
      if (twin && !twin_free(work.mounts, m.pivot, [](const sim::Mount& e) { return e.pivot; })) continue;
      m.name = fresh_mount_name(work.mounts);
      // Turret drawings are shared between mounts, so the mirror image is made by the mount's flag
      // and not by a second, flipped turret.
      if (t.reflects()) m.mirrored = !m.mirrored;
      // The clipboard's turret index holds only if the turret there has the same name. Otherwise
      // the turret is looked up by name, and added if there is none. Only names are compared, so a
      // turret changed since the copy is used as it now stands.
      if (!(m.turret < work.turrets.size() && work.turrets[m.turret].name == design_of.name)) {
        const auto same_name = std::find_if(work.turrets.begin(), work.turrets.end(),
                                            [&](const sim::Turret& u) { return u.name == design_of.name; });
        if (same_name != work.turrets.end()) {
          m.turret = static_cast<std::uint32_t>(same_name - work.turrets.begin());
        } else {
          // The mirror pass finds this turret by name, so both mounts share it.
          work.turrets.push_back(design_of);
          m.turret = static_cast<std::uint32_t>(work.turrets.size() - 1);
        }
      }
      add(work.mounts, std::move(m), SelPart::Kind::Mount);
      const std::size_t mount_at = work.mounts.size() - 1;
      // The list of carried stores may be shorter than the list of mounts.
      if (i >= clip.carried.size()) continue;
      const Carried& carried = clip.carried[i];
      const bool flips = t.reflects();
      // Carried stores keep their place relative to the mount, so the map is not applied to them;
      // a mirror copy only flips y. They are neither selected nor counted, nor settled at the end.
      for (sim::CrewStation st : carried.stations) {
        st.mount = static_cast<std::uint32_t>(mount_at);
        if (flips) st.pos.y = -st.pos.y;
        std::visit(
            [&](auto& r) {
              // Roles without a mount are skipped at compile time. A role that served the copied
              // mount now serves the new one; a role for some other mount keeps it.
              if constexpr (requires { r.mount; })
                if (r.mount == carried.mount) r.mount = static_cast<std::uint32_t>(mount_at);
            },
            st.role.value);
        // Has to follow the change of mount, or the gunner of the copied mount would look taken
        // and end up spare.
        if (role_held(work, st.role)) st.role = {sim::CrewRole::Spare{}};
        work.stations.push_back(std::move(st));
      }
      for (sim::AmmoRack r : carried.racks) {
        r.mount = mount_at;
        // Under a mirror both the side and the sense of turning change.
        if (flips) r.pos.y = -r.pos.y, r.angle = -r.angle;
        r.name = carried_name(work.racks, r.name);
        work.racks.push_back(std::move(r));
      }
      for (sim::ScrapBin b : carried.scrap_bins) {
        b.mount = mount_at;
        if (flips) b.pos.y = -b.pos.y, b.angle = -b.angle;
        b.name = carried_name(work.scrap_bins, b.name);
        work.scrap_bins.push_back(std::move(b));
      }
    }
  }

  // The stores placed in the hull: racks, then bins, then stations, each
  // settled onto a turret floor it stands on; refusals are let go.
  std::stable_sort(placed.begin(), placed.end(), [](const sim::Content& a, const sim::Content& b) {
    // The sort is stable, so stores of one kind keep the order in which they were pasted.
    const auto rank = [](sim::Content::Kind k) {
      return k == sim::Content::Kind::Rack ? 0 : k == sim::Content::Kind::ScrapBin ? 1 : 2;
    };
    return rank(a.kind) < rank(b.kind);
  });
  std::vector<std::string> notes;
  // One call for each store, so a refusal affects that store alone.
  for (const sim::Content& c : placed) {
    const sim::Content one[] = {c};
    if (auto settled = settle(work, one))
      for (std::string& n : *settled) notes.push_back(std::move(n));
  }
  if (!notes.empty()) pending_note = fmt::format("{}", fmt::join(notes, "; "));
}

}  // namespace client
