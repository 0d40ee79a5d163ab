/*
 * Turns the shown unit and the world around it into plain records and short texts for drawing. The
 * `DriveState` methods that describe the shown unit begin at `shown()` and give an empty result
 * when there is none, while those for shells, traces, wounds and the log read `world` directly.
 * The repair texts work from a `RepairAccount` passed in, so readings built on the same account
 * agree with each other. The one thing kept between calls here is `mend_pace_`: `mend_report` adds
 * a sample to it and then reads the pace back, so its time left depends on earlier calls as well
 * as on the present state.
 */
#include "client/drive/drive_status.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "client/drawings/crew_ui.hpp"
#include "client/drive/drive_state.hpp"
#include "client/drawings/moving_off.hpp"
#include "client/editor/compiled.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/vision/vision.hpp"
#include "sim/world/unit_status.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/world/world.hpp"
#include "sim/core/format.hpp"

namespace client {

namespace {

// Whole percents of a share, not clamped: 0.163 gives "16%", and a share above 1 would read above
// 100%.
std::string percent(double fraction) { return fmt::format("{}%", sim::fixed(100.0 * fraction, 0)); }

std::vector<ArtQuad> quads_of(const sim::Hull& hull) {
  std::vector<ArtQuad> out;
  for (const Fill& f : fills_of(hull).first) out.push_back({f.material.value, f.quad});
  return out;
}

// The outline keeps only edges with a solid face on one side and an empty one on the other. A
// border between two different solid materials is left out, since both sides count as solid.
std::vector<UnitArt::Edge> edges_of(const sim::Hull& hull) {
  std::vector<UnitArt::Edge> out;
  // Material 0 is empty, and so is a face id past the end of `face_material`. The bounds test must
  // come first, as it guards the lookup.
  const auto solid = [&](sim::FaceId face) {
    return face < hull.face_material.size() && hull.face_material[face].value != 0;
  };
  for (const sim::Edge& e : hull.arrangement.edges)
    if (solid(e.left) != solid(e.right)) out.emplace_back(e.a, e.b);
  return out;
}

}  // namespace

// ---- Numbers ------------------------------------------------------------------------------

namespace drive {

double health_curve(double health, bool broken) {
  if (broken) return 0.0;
  const double m = std::clamp(health, 0.0, 1.0);
  return (2.0 - m) * m;
}

// A tenth of the volume lost leaves a factor of 0.6, and from a fifth on the factor stays at its
// floor of 0.2. The floor does not lift a broken part, whose curve is already 0.
double effect_of(double health, bool broken, double volume_lost) {
  return health_curve(health, broken) * std::max(1.0 - 4.0 * volume_lost, 0.2);
}

// Rounds before choosing the form, so 59.6 s reads "1:00" and never "60 s"; 125 s reads "2:05".
// Negative times read "0 s".
std::string clock_text(double seconds) {
  if (!std::isfinite(seconds)) return "-";
  const double r = std::round(std::max(seconds, 0.0));
  // Casting a double of 2^64 or more to a 64-bit integer is undefined, so such a time is pinned to
  // the largest value instead.
  const auto s = r >= 1.8446744073709552e19 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(r);
  if (s < 60) return fmt::format("{} s", s);
  return fmt::format("{}:{:02}", s / 60, s % 60);
}

// The tolerance hides small errors from the metres-to-millimetres conversion: 75.04 reads "75",
// while 7.62 reads "7.6".
std::string calibre_text(double mm) {
  if (std::fabs(mm - std::round(mm)) <= 0.05) return sim::fixed(mm, 0);
  return sim::fixed(mm, 1);
}

// The clip count appears only for clips of more than one round. `g.round` is "-" when no shell is
// selected, so the line keeps its shape.
std::string gun_line(const GunStatus& g) {
  const std::string clip = g.clip > 1 ? fmt::format(", {}/{} in clip", g.rounds, g.clip) : std::string();
  return fmt::format("{} {} mm: {}{}  ({} button)", g.mount_name, calibre_text(g.calibre_mm), g.round, clip,
                     g.main ? "left" : "right");
}

}  // namespace drive

// ---- Records ------------------------------------------------------------------------------

std::string PartStatus::text() const {
  if (broken) return kind == Wheel ? "DESTROYED" : kind == Door ? "JAMMED" : "BROKEN";
  // When the part gives practically its full effect, the health alone is shown. Health 0.99 with
  // nothing shot away has effect 0.9999 and reads just "99%". This return comes before the holes
  // are added, so they are not mentioned either.
  if (effect >= 0.9995) return percent(health);
  const std::string e = percent(effect);
  std::string detail;
  switch (kind) {
    // Reload time is told as the inverse of the effect: 0.5 reads "reload x2.00". The lower bound
    // of 0.05 avoids dividing by zero and caps the figure at x20.
    case Gun: detail = fmt::format("reload x{}", sim::fixed(1.0 / std::max(effect, 0.05), 2)); break;
    case Engine: detail = fmt::format("{} power", e); break;
    case Track: detail = fmt::format("{} pull", e); break;
    case Arm: detail = fmt::format("{} speed", e); break;
    case Door: detail = fmt::format("{} whole", e); break;
    default: detail = fmt::format("{} air", e); break;
  }
  if (holes) detail = fmt::format("{} (holes: {})", detail, *holes);
  // Worded as the guns plate words a gun's health: "16% - 27% pull" read
  // as a range from one figure to the other.
  return fmt::format("health {}, {}", percent(health), detail);
}

std::string MendReport::detail() const {
  // The checks run from the most final obstacle to the least: no crew hides a lack of scrap, and a
  // lack of scrap hides the waiting. Only when none of them holds does the text say "mending".
  if (crew == 0) return "nobody to mend it";
  if (short_of_scrap) return scrap_short.empty() ? "not enough scrap" : "not enough scrap: " + scrap_short;
  // A time only where there is one: with nobody at the holes nor at a part
  // the work has no pace, and a "-" inside the sentence read as a figure.
  const bool timed = std::isfinite(work_left_s);
  if (waiting) return timed ? fmt::format("waiting for the crew ({} of work)", drive::clock_text(work_left_s))
                            : std::string("waiting for the crew");
  const std::string why = slowed.empty() ? std::string() : "; " + slowed;
  return timed ? fmt::format("mending - {} left{}", drive::clock_text(work_left_s), why) : "mending" + why;
}

// Unlike `drive::clock_text`, seconds below a minute carry no unit: 45 s reads "45". Both round
// first, so 59.6 s reads "1:00" here too.
std::string MendReport::clock() const {
  if (!std::isfinite(work_left_s)) return "-";
  const auto whole = static_cast<long long>(std::max(std::round(work_left_s), 0.0));
  return whole < 60 ? fmt::format("{}", whole) : fmt::format("{}:{:02}", whole / 60, whole % 60);
}

void MendPace::note(std::size_t unit, double now, double work, std::uint64_t menders) {
  // Samples of another unit, or from later than `now`, would give a false pace, so the history is
  // dropped. Equal times are allowed, which lets several readers call this within one frame.
  if (unit != unit_ || (!samples_.empty() && now < samples_.back().time)) samples_.clear();
  unit_ = unit;
  // Keeps samples at least `every_s` apart, so the list stays short however high the frame rate
  // is. A skipped call does not move the last sample's time, so the next one is still measured
  // from it.
  if (!samples_.empty() && now - samples_.back().time < every_s) {
    // The hands at it now are this moment's, whatever the last sample's.
    if (now == samples_.back().time) samples_.back().menders = menders;
    return;
  }
  // Old samples go only while the one after them is also at or before the window's start. At time
  // 10.3 the start is 0.3, so with samples at 0, 0.25 and 0.5 the first is dropped and 0.25 stays,
  // leaving a span of 10.05 s.
  samples_.push_back({now, work, menders});
  // One sample at or before the window's start stays, so that the window is whole.
  std::size_t drop = 0;
  while (drop + 1 < samples_.size() && samples_[drop + 1].time <= now - window_s) ++drop;
  samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(drop));
}

std::optional<double> MendPace::rate() const {
  if (samples_.size() < 2) return std::nullopt;
  const double span = samples_.back().time - samples_.front().time;
  // Written as a negated test so that a span that is not a number is refused as well. Past this
  // point the span is at least `least_s`, so the division below cannot be by zero.
  if (!(span >= least_s)) return std::nullopt;
  double done = 0.0;
  // Sums only the falls in work between neighbouring samples. Work of 40, 38, 45 and 43 counts 2 +
  // 0 + 2 = 4 done; taking last from first would give -3 because of the new hole. Over 4 s that is
  // a pace of 1.
  for (std::size_t k = 1; k < samples_.size(); ++k) done += std::max(samples_[k - 1].work - samples_[k].work, 0.0);
  return done / span;
}

std::uint64_t MendPace::left_mending() const {
  if (samples_.empty()) return 0;
  // Gathers everyone seen mending in the window, then takes away those in the latest sample.
  // Members 0 and 1 earlier (binary 11) and only member 0 now (01) leave member 1 (10).
  std::uint64_t ever = 0;
  for (const Sample& s : samples_) ever |= s.menders;
  return ever & ~samples_.back().menders;
}

UnitArt UnitArt::of(const sim::Vehicle& vehicle) {
  UnitArt art;
  art.hull = quads_of(vehicle.hull);
  art.hull_edges = edges_of(vehicle.hull);
  // Quads and edges are pushed once per mount, in the vehicle's order, so one mount index serves
  // `mounts`, `mount_edges` and `vehicle.mounts` alike. Keep the two pushes together.
  art.mounts.reserve(vehicle.mounts.size());
  for (const sim::CompiledMount& m : vehicle.mounts) {
    art.mounts.push_back(quads_of(m.hull));
    art.mount_edges.push_back(edges_of(m.hull));
  }
  return art;
}

// ---- The shown unit's status -------------------------------------------------------------

std::vector<GunStatus> DriveState::guns() const {
  std::vector<GunStatus> out;
  const sim::Unit* u = shown();
  if (!u) return out;
  const sim::Vehicle& v = u->vehicle;
  // The vehicle's guns set the number of records. The unit's own lists of shells, reloads, clips
  // and components are each checked for length, with a fallback where an entry is absent, so the
  // result lines up with `v.guns` by index.
  for (std::size_t g = 0; g < v.guns.size(); ++g) {
    const sim::CompiledGun& gun = v.guns[g];
    const sim::Part part{sim::Part::Gun{static_cast<std::uint32_t>(g)}};
    GunStatus s;
    s.gun = g;
    s.mount = gun.mount;
    s.mount_name = gun.mount < v.mounts.size() ? v.mounts[gun.mount].name : std::string();
    s.round = g < u->shells.size() && u->shells[g] ? u->shells[g]->name : std::string("-");
    s.calibre_mm = gun.gun.caliber * 1000.0;
    const double reload = g < u->reload.size() ? u->reload[g] : 0.0;
    const std::uint32_t clip = g < u->clip.size() ? u->clip[g] : 1;
    const sim::GunCycle cycle = u->cycle(g);
    s.clip = std::max<std::uint32_t>(cycle.rounds, 1);
    // A clip partly used waits only the interval between rounds; otherwise the whole loading time
    // applies. Progress must be measured against the matching span, or the dial would jump.
    const double span = clip < s.clip ? cycle.interval : cycle.time;
    // With 2 s left of a span of 8 s this gives 0.75. A span of 0 cannot be divided by, so the gun
    // then counts as ready exactly when no reload time is left.
    s.ready = span > 0.0 ? std::clamp(1.0 - reload / span, 0.0, 1.0) : (reload > 0.0 ? 0.0 : 1.0);
    s.reload_left_s = std::max(reload, 0.0);
    const sim::Component c = g < u->guns.size() ? u->guns[g] : sim::Component{};
    s.health = c.health;
    s.working = !c.broken;
    s.effect = drive::effect_of(c.health, c.broken, u->volume_lost(part));
    s.holes = u->holes_note(part);
    // A full count with reload time still running means the clip itself is being loaded, so it
    // shows 0. For a clip of 5, a count of 5 with 3 s left shows 0, while a count of 3 with time
    // left shows 3.
    s.rounds = reload > 0.0 && clip >= s.clip ? 0 : static_cast<std::int32_t>(clip);
    s.main = gun.main;
    // Gunners lay only when asked to: a still unit's idle gunner is no alarm.
    const bool wanted = u->controls.aim || u->controls.fire || u->controls.fire_secondary;
    // An empty crew is left out here, because `crewless` reports it. A member counts as laying the
    // gun only if his task names this very mount and he is alive.
    const bool nobody = wanted && u->crew > 0 &&
                        std::none_of(u->crew_members.begin(), u->crew_members.end(), [&](const sim::CrewMember& m) {
                          const auto* lay = std::get_if<sim::Task::Lay>(&m.task.value);
                          return lay && lay->mount == gun.mount && m.health > 0.0;
                        });
    // The parked test is asked only when nobody lays the gun, and `unmanned` is set only when it
    // fails, so the two flags are never both true.
    s.parked = nobody && crew_ui::parked(*u, gun.mount).has_value();
    s.unmanned = nobody && !s.parked;
    s.crewless = u->crew == 0;
    s.out_of_fight = !sim::vision::in_fight(*u);
    out.push_back(std::move(s));
  }
  return out;
}

bool drive::resupplying(const sim::World& world, const sim::Unit& u) {
  if (!world.scenario) return false;
  const sim::Zone& zone = world.scenario->zone;
  // More than one entry in `present` counts as contested, and then the zone brings nothing, even
  // to its owner.
  if (!zone.owner || *zone.owner != u.team || zone.present.size() > 1) return false;
  if (u.is_knocked_out() || u.stuck_for_good()) return false;
  // The small slack keeps rounding error from making a full load look short. A unit already full
  // is not resupplying, however long it stays in the zone.
  return sim::geom::length(u.com() - zone.pos) <= zone.radius && u.available_scrap() < u.scrap_capacity() - 1e-9;
}

// `brief` shortens some of the answers; the rest are the same in both forms. `resupplying` changes
// only the answer for missing scrap.
std::string drive::hold_text(sim::RepairHold hold, bool resupplying, bool brief) {
  using H = sim::RepairHold;
  switch (hold) {
    case H::None: return "";
    case H::NoCrew: return "no crew";
    case H::OutOfReach: return brief ? "out of reach" : "out of the crew's reach";
    case H::NoScrap:
      if (resupplying) return "waiting for scrap";
      return brief ? "no scrap aboard" : "no scrap aboard: cannot repair";
    // Running gear waits for the drive keys to be let go: a stop frees the
    // driver for it, and a wheel is changed only below 1 m/s. A vehicle on
    // a broken track already stands, so "once it stands still" told of a
    // stop it had made.
    case H::UntilStill: return brief ? "stop to mend" : "mended once you stop driving";
    case H::NobodyFree: return brief ? "nobody free" : "nobody free to repair";
  }
  return "";
}

// "1 of 3 parts" takes its plural from the whole, while a complete count follows its own number:
// "1 part", "2 parts", "0 parts".
std::string drive::parts_count(std::size_t n, std::size_t of) {
  if (n < of) return fmt::format("{} of {} parts", n, of);
  return fmt::format("{} part{}", n, n == 1 ? "" : "s");
}

// The first case that applies decides: no crew, no scrap, a fire, parts, then holes. Holes are
// therefore the headline only when there are no part jobs. The result always has at least one
// entry, so a caller can take the first.
std::vector<std::string> drive::repair_activity(const sim::RepairAccount& a, bool resupplying,
                                                const std::string& fire_work, bool part_holes) {
  using H = sim::RepairHold;
  if (a.crew == 0) return {"no crew"};
  if (!(a.scrap > 0.0)) return {hold_text(H::NoScrap, resupplying), hold_text(H::NoScrap, resupplying, true)};
  if (!fire_work.empty()) return {fire_work};
  if (!a.jobs.empty()) {
    // The first job chooses the wording for the whole list, "repairing" and "broken" or "patching
    // up" and "damaged", so the order of `jobs` matters here.
    const bool broken = a.jobs.front().broken;
    const std::size_t worked = a.under_way();
    if (worked > 0) return {fmt::format("{} {}", broken ? "repairing" : "patching up", parts_count(worked, a.jobs.size()))};
    const std::string parts = parts_count(a.jobs.size(), a.jobs.size());
    const std::string state = broken ? "broken" : "damaged";
    const H hold = a.hold();
    // Two broken parts with nobody free give "2 parts broken, nobody free to repair", "2 parts
    // broken, nobody free" and "2 parts, nobody free". While a hole is being mended, two forms
    // that say so are put in front, making five.
    std::vector<std::string> forms{fmt::format("{} {}, {}", parts, state, hold_text(hold, resupplying)),
                                   fmt::format("{} {}, {}", parts, state, hold_text(hold, resupplying, true)),
                                   fmt::format("{}, {}", parts, hold_text(hold, resupplying, true))};
    // Meanwhile a member mends a hole, and spends scrap on it.
    if (a.mending())
      forms.insert(forms.begin(), {forms[0] + "; mending holes", forms[1] + "; mending holes"});
    return forms;
  }
  if (a.mend && a.mend->holes > 0) {
    if (!a.mend->nobody_mending) return {part_holes ? "mending holes in parts" : "mending armour"};
    // "Out of reach" is said only when that is true of every hole; one reachable hole is enough
    // for "waiting for the crew".
    return {a.mend->unreachable >= a.mend->holes ? "holes out of reach" : "holes waiting for the crew"};
  }
  return {"nothing to repair"};
}

namespace {

// Kilograms short, rounded up: to the kilogram from 10 kg, else to 0.1 kg.
std::string kg_short(double kg) {
  if (kg >= 10.0) return sim::grouped(std::ceil(kg), 0);
  // The tiny subtraction keeps rounding error from adding a step: 3.0000000000000004 tenths stay
  // 0.3 kg and do not become 0.4, while 0.31 kg still goes up to 0.4.
  return sim::fixed(std::ceil(kg * 10.0 - 1e-9) / 10.0, 1);
}

}  // namespace

std::string drive::scrap_short_text(const sim::RepairAccount& a, bool resupplying, bool brief) {
  if (resupplying) return {};
  const double parts = a.parts_short(), holes = a.holes_short();
  // The short form has room for one figure, and the parts' shortfall goes before the holes'. With
  // 40 kg short for parts and 12 for holes it reads "40 kg short", and the long form likewise
  // gives only the 40.
  if (brief && (parts > 0.0 || holes > 0.0)) return fmt::format("{} kg short", kg_short(parts > 0.0 ? parts : holes));
  if (parts > 0.0)
    return fmt::format("{} kg short for the parts{}", kg_short(parts), holes > 0.0 ? ", none left for the holes" : "");
  if (holes > 0.0) return fmt::format("{} kg short for the holes", kg_short(holes));
  return {};
}

std::string drive::scrap_need_text(const sim::RepairAccount& a, bool resupplying) {
  const double holes = a.mend && a.mend->holes > 0 ? a.mend->scrap_needed : 0.0;
  // Parts of 30 kg and holes of 16 kg read "repairs need 46 kg". Each share is held at 0 or more,
  // so a negative one cannot hide the other's need.
  const double need = std::max(a.parts_scrap, 0.0) + std::max(holes, 0.0);
  const double short_by = a.parts_short() + a.holes_short();
  // A shortfall takes precedence over the plain need and has no lower limit, so 0.3 kg short is
  // still shown although a need of 0.3 kg would not be.
  if (short_by > 0.0 && !resupplying) return fmt::format("{} kg short", kg_short(short_by));
  if (need >= 0.5) return fmt::format("repairs need {} kg", sim::grouped(need, 0));
  return {};
}

// No value means the part is not a job at all, which differs from a job that is held up. The stop
// for driving has its own sentence here; other holds borrow the long form of `hold_text`.
std::optional<std::string> drive::repair_line(const sim::RepairAccount& a, const sim::Part& part, bool resupplying) {
  const sim::RepairJobStatus* job = a.job(part);
  if (!job) return std::nullopt;
  if (job->hold == sim::RepairHold::UntilStill) return "the crew mend it once you stop driving";
  if (job->hold != sim::RepairHold::None) return hold_text(job->hold, resupplying);
  if (a.short_for_parts() && !resupplying) return "the crew are repairing it: not enough scrap";
  return "the crew are repairing it";
}

std::string drive::leak_line(const sim::RepairAccount& a, std::size_t tank, bool resupplying) {
  using H = sim::RepairHold;
  const sim::RepairJobStatus* job = a.job(sim::Part{sim::Part::Tank{static_cast<std::uint32_t>(tank)}});
  // Broken parts are seen to before a damaged tank; with no scrap aboard
  // (and none coming) neither is ever repaired.
  if (!job) {
    // Without a job for this tank the reason has to be worked out from the account: first the
    // crew, then the scrap, and failing both the tank waits behind the broken parts.
    if (a.crew == 0) return "no crew to repair the tank";
    if (!(a.scrap > 0) && !resupplying) return "no scrap aboard: the tank cannot be repaired";
    return "until the tank is repaired, after the broken parts";
  }
  switch (job->hold) {
    case H::None:
      return a.short_for_parts() && !resupplying ? "the crew are repairing the tank: not enough scrap"
                                                 : "until the tank is repaired";
    case H::NoCrew: return "no crew to repair the tank";
    case H::OutOfReach: return "the tank is out of the crew's reach";
    case H::NoScrap: return resupplying ? "the tank's repair is waiting for scrap" : "no scrap aboard: the tank cannot be repaired";
    case H::UntilStill: return "the tank is repaired once you stop driving";
    case H::NobodyFree: return "nobody free to repair the tank";
  }
  return "until the tank is repaired";
}

std::vector<PartStatus> drive::part_statuses(const sim::Unit& u) {
  std::vector<PartStatus> out;
  const sim::Vehicle& v = u.vehicle;
  // Every row goes through this one place, so effect and holes are worked out alike for each kind.
  // `part` must name the same component as `c`, since the volume lost and the holes are looked up
  // by it.
  auto row = [&](std::string name, const sim::Component& c, const sim::Part& part, std::uint8_t kind) {
    out.push_back({std::move(name), c.health, drive::effect_of(c.health, c.broken, u.volume_lost(part)),
                   u.holes_note(part), c.broken, kind});
  };
  for (std::size_t g = 0; g < v.guns.size() && g < u.guns.size(); ++g)
    row(v.gun_name(g), u.guns[g], sim::Part{sim::Part::Gun{static_cast<std::uint32_t>(g)}}, PartStatus::Gun);
  for (std::size_t e = 0; e < v.engines.size() && e < u.engines.size(); ++e)
    row(v.engines[e].name, u.engines[e], sim::Part{sim::Part::Engine{static_cast<std::uint32_t>(e)}},
        PartStatus::Engine);
  // Tracks are named by position, counted from 1, so index 0 reads "track 1".
  for (std::size_t t = 0; t < u.tracks.size(); ++t)
    row(fmt::format("track {}", t + 1), u.tracks[t], sim::Part{sim::Part::Track{static_cast<std::uint32_t>(t)}},
        PartStatus::Track);
  return out;
}

std::vector<PartStatus> DriveState::part_bars() const {
  const sim::Unit* u = shown();
  return u ? drive::part_statuses(*u) : std::vector<PartStatus>{};
}

std::vector<std::string> DriveState::warnings() const {
  const sim::Unit* u = shown();
  if (!u) return {};
  return moving_off::reasons(u->vehicle);
}

std::optional<MendReport> DriveState::mend_report() const {
  const sim::Unit* u = shown();
  if (!u) return std::nullopt;
  const sim::RepairAccount account = u->repair_account();
  // A reference into the local `account`, so `account` must outlive its last use here.
  const std::optional<sim::MendStatus>& status = account.mend;
  if (!status) return std::nullopt;
  MendReport r;
  r.litres = status->litres;
  r.holes = status->holes;
  // Starts from the account's own estimate, which stays in place while nobody mends or while the
  // measured pace is unknown or zero.
  r.work_left_s = status->eta;
  // Who mends now, as the roster tells it.
  std::uint64_t menders = 0;
  // One bit per member, so the count stops at 64: shifting a 64-bit value by 64 or more is
  // undefined.
  for (std::size_t i = 0; i < u->crew_members.size() && i < 64; ++i)
    if (u->crew_members[i].health > 0.0 && std::holds_alternative<sim::Task::Mend>(u->crew_members[i].task.value))
      menders |= std::uint64_t{1} << i;
  // Noted on every report, even while nobody mends, and before the pace is read below. Reporting
  // only now and then would leave gaps between the samples.
  mend_pace_.note(shown_unit(), world->time, status->work, menders);
  if (!status->nobody_mending) {
    const std::optional<double> rate = mend_pace_.rate();
    // Work of 90 at a measured pace of 1.5 per second gives 60 s. The test for a pace above 0
    // guards the division.
    if (rate && *rate > 0.0) r.work_left_s = status->work / *rate;
    // A slowdown is told only while somebody still mends; once all have left, `waiting` says it
    // instead.
    if (const std::uint64_t left = mend_pace_.left_mending(); left != 0 && menders != 0) {
      std::vector<std::size_t> gone;
      for (std::size_t i = 0; i < 64 && i < u->crew_members.size(); ++i)
        if (left >> i & 1) gone.push_back(i);
      const auto mending = static_cast<std::size_t>(std::popcount(menders));
      const auto busy = [&](std::size_t i) {
        // A member with no health left is reported as "down" without asking for his job.
        return u->crew_members[i].health > 0.0 ? crew_ui::doing(*u, i) : std::string("down");
      };
      if (gone.size() == 1) r.slowed = fmt::format("{} crew mending: the other is {}", mending, busy(gone[0]));
      else if (gone.size() > 1) r.slowed = fmt::format("{} crew mending: {} others left for other work", mending, gone.size());
    }
  }
  // The scrap the crew still need in all, parts and holes together: the
  // same need the scrap meter and the repairs plate's first row give for
  // the same scrap.
  r.scrap_needed_kg = status->scrap_needed + std::max(account.parts_scrap, 0.0);
  r.scrap_have_kg = account.scrap;
  r.crew = u->crew;
  r.waiting = status->nobody_mending;
  r.short_of_scrap = status->short_of_scrap;
  r.scrap_short = drive::scrap_short_text(account, drive::resupplying(*world, *u));
  return r;
}

std::string armour_headline(const DriveState& drive) {
  const auto mend = drive.mend_report();
  if (!mend || mend->holes == 0) return "holes: none";
  return fmt::format("holes: {} L in {} hole{}", sim::fixed(mend->litres, 1), mend->holes, mend->holes == 1 ? "" : "s");
}

// ---- The world's moving things -------------------------------------------------------------

std::vector<Tracer> DriveState::tracers() const {
  std::vector<Tracer> out;
  out.reserve(world->flying.size());
  // The tail trails by at most 4 units of length and by less just after firing: a shell that has
  // gone 1.5 is drawn 1.5 long, so the streak never starts behind its point of departure.
  for (const sim::Flying& f : world->flying)
    out.push_back({f.pos - f.dir * std::min(f.travelled, 4.0), f.pos, f.shell.diameter});
  return out;
}

std::vector<draw::TracePoints::Piece> DriveState::trace_points(const sim::Shot& shot, double t) const {
  std::vector<draw::TracePoints::Piece> out;
  const auto& segments = shot.result.segments;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const sim::TraceSegment& s = segments[i];
    sim::Vec2 end = s.b;
    if (t < s.t1) {
      // Segments not yet begun are skipped, not taken as the end of the list, so nothing here
      // relies on their order in time. Past this line t lies strictly between `t0` and `t1`, so
      // the division is by more than 0.
      if (t <= s.t0) continue;
      double m = (t - s.t0) / (s.t1 - s.t0);
      const double mean = (s.speed0 + s.speed1) / 2.0;
      // Turns the share of time into a share of distance, taking the speed to change evenly. From
      // speed 100 down to 0, half the time gives (-50 * 0.25 + 100 * 0.5) / 50 = 0.75 of the way.
      // With almost no speed the plain share of time is kept.
      if (mean > 1e-9) m = ((s.speed1 - s.speed0) / 2.0 * m * m + s.speed0 * m) / mean;
      m = std::clamp(m, 0.0, 1.0);
      end = s.a + (s.b - s.a) * m;
    }
    const std::optional<std::uint64_t> unit = i < shot.segment_units.size() ? shot.segment_units[i] : std::nullopt;
    // Both ends are carried by the same unit, so a piece stays whole as that unit moves. The
    // segment's own index goes along, because skipped segments make positions in `out` differ from
    // it.
    out.push_back({shot.carried(unit, s.a, world->units), i, shot.carried(unit, end, world->units)});
  }
  return out;
}

std::vector<draw::WoundMark> DriveState::wound_marks_of(std::size_t i) const {
  std::vector<draw::WoundMark> out;
  if (i >= world->units.size()) return out;
  const sim::Unit& u = world->units[i];
  const std::vector<double> angles = u.mount_angles();
  for (std::size_t k = 0; k < u.wounds.size() && k < u.vehicle.parts.size(); ++k) {
    if (u.wounds[k].empty()) continue;
    // Wounds are stored in the frame of their part, so each part's pose, with the present mount
    // angles, brings them into the world. It is worked out once per wounded part.
    const sim::Pose pose = u.vehicle.part_pose(u.vehicle.parts[k], u.pose, angles);
    for (const sim::Wound& w : u.wounds[k])
      out.push_back({pose.to_world(w.a), pose.to_world(w.b), static_cast<double>(k), w.radius});
  }
  return out;
}

std::vector<draw::WoundMark> DriveState::wound_marks(std::size_t first, std::size_t last) const {
  std::vector<draw::WoundMark> out;
  // Takes units from `first` up to but not including `last`; a `last` beyond the end of the list
  // is cut short.
  for (std::size_t i = first; i < last && i < world->units.size(); ++i) {
    std::vector<draw::WoundMark> some = wound_marks_of(i);
    out.insert(out.end(), some.begin(), some.end());
  }
  return out;
}

std::optional<DriveState::LineSubject> DriveState::line_subject(std::string_view text) const {
  // The longest name the line starts with, so "Bot 2: ..." is Bot 2's and
  // not Bot's; of units of one name (a player's wreck and his new vehicle)
  // the best known.
  std::optional<LineSubject> out;
  std::size_t longest = 0;
  for (std::size_t i = 0; i < world->units.size(); ++i) {
    const std::string& name = world->units[i].name;
    // An empty name would match every line, so it is skipped, as are names shorter than the best
    // match so far.
    if (name.empty() || name.size() < longest || !text.starts_with(name)) continue;
    const std::string_view rest = text.substr(name.size());
    bool outside = false;
    // `outside` marks events that can be seen from outside the vehicle: a knock-out, a broken
    // track or a destroyed wheel. For "Bot 2: track broken" the name "Bot" leaves " 2: track
    // broken", which fits neither form, so that unit is passed over.
    if (rest == " is knocked out") {
      outside = true;
    } else if (rest.starts_with(": ")) {
      const std::string_view what = rest.substr(2);
      outside = what == "track broken" || what.ends_with("wheel destroyed");
    } else {
      continue;
    }
    const Known k = known(i);
    // Two names of equal length that both begin the same text are the same name, so `outside` is
    // the same too and only the knowledge needs raising. The comparison relies on `Known` being
    // ordered from less to better known.
    if (out && name.size() == longest) {
      if (k > out->known) out->known = k;
    } else {
      out = LineSubject{k, outside};
      longest = name.size();
    }
  }
  return out;
}

bool DriveState::may_tell(std::string_view text) const {
  const std::optional<LineSubject> s = line_subject(text);
  // A line that belongs to no unit is always told. Otherwise the unit must be wholly known, or
  // known from outside and the event visible from there.
  return !s || s->known == Known::Whole || (s->known == Known::Outside && s->outside);
}

std::vector<LogLine> DriveState::log_lines() const {
  std::vector<LogLine> out;
  for (const sim::LogEntry& e : world->log) {
    const double age = world->time - e.time;
    double alpha = 1.0;
    if (age >= 12.0) continue;
    // Fades evenly over the last five seconds: at an age of 9.5 s the opacity is 1 - 2.5 / 5 =
    // 0.5.
    if (age > 7.0) alpha = 1.0 - (age - 7.0) / 5.0;
    if (!(alpha > 0.0)) continue;
    if (!may_tell(e.text)) continue;
    out.push_back({e.text, static_cast<float>(alpha)});
  }
  return out;
}

}  // namespace client
