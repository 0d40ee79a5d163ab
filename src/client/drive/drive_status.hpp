#pragma once
// What the side panel, the world view and the heads-up display read of a
// drive, as plain records: each gun's and part's state, the mending of the
// holes, the drawing data of each unit, and the texts of a few numbers.
// The records are computed from the drive state on every frame
// (`DriveState::guns` and the others); none of them changes the world.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/geom/geom.hpp"

namespace sim {
struct Part;
struct RepairAccount;
struct Unit;
struct Vehicle;
struct World;
enum class RepairHold : std::uint8_t;
}  // namespace sim

namespace client {

// One gun of the shown unit.
struct GunStatus {
  std::string mount_name;  // the mount that carries it
  std::string round;       // the round selected for it, "-" when none
  std::size_t gun = 0;
  std::size_t mount = 0;
  double calibre_mm = 0.0;
  double ready = 0.0;          // reload progress, 0 to 1
  double reload_left_s = 0.0;  // at least 0
  double health = 0.0;         // the gun component's, raw
  double effect = 0.0;         // what it gives, holes counted
  std::optional<std::string> holes;
  std::int32_t rounds = 0;  // in the clip; 0 while a whole clip is reloaded
  std::uint32_t clip = 1;
  bool main = false;     // fired with the left button
  bool working = false;  // not broken
  // The unit's controls aim or fire and nobody lays the gun's mount, nor is
  // on his way to it: the gun can neither turn nor fire, however ready its
  // breech ("NOBODY ON THE GUN").
  bool unmanned = false;
  // Nobody lays it because its mount stands parked (`crew_ui::parked`): no
  // target in its arc, no round or too slow to load; not unmanned then.
  bool parked = false;
  // Nobody alive aboard, or the vehicle is out of the fight (knocked out,
  // abandoned, stuck for good): the gun fires no more, whatever its breech.
  bool crewless = false;
  bool out_of_fight = false;
  bool operator==(const GunStatus&) const = default;
};

// One row of the parts list.
struct PartStatus {
  enum Kind : std::uint8_t { Gun = 0, Engine = 1, Track = 2, Arm = 3, Door = 4, Wheel = 5 };

  std::string name;
  double health = 0.0;
  double effect = 0.0;
  std::optional<std::string> holes;
  bool broken = false;  // a door: jammed; a wheel: destroyed
  std::uint8_t kind = Gun;

  // "BROKEN" (or "JAMMED", "DESTROYED"), the health alone, or the health
  // with what the damage costs the part.
  std::string text() const;
  bool operator==(const PartStatus&) const = default;
};

// The pace of one unit's mending over the last seconds of the world's time,
// as the frames that read it saw it: the time left counts down from what
// the crew got done lately, not from the hands at the holes this instant,
// which double the time when one goes to load a round and halve it again
// when he is back. A reading kept across frames; it changes nothing.
class MendPace {
 public:
  static constexpr double window_s = 10.0;  // the pace is taken over this much of the last time
  static constexpr double least_s = 2.0;    // and only once this much of it was seen
  static constexpr double every_s = 0.25;   // one sample at most this often

  // The unit's mending work left (`sim::MendStatus::work`, s of one
  // member's work) at world time `now`, and which members mend now (bit i
  // for member i). Another unit, or time run back (a replay sought), starts
  // the count again.
  void note(std::size_t unit, double now, double work, std::uint64_t menders);
  // The work done per second over the window: only what the holes lost,
  // a new hole counting as no work undone; none before `least_s` of it.
  std::optional<double> rate() const;
  // The members who mended at some time in the window and do not now.
  std::uint64_t left_mending() const;

 private:
  struct Sample {
    double time = 0.0;
    double work = 0.0;
    std::uint64_t menders = 0;
  };
  std::size_t unit_ = 0;
  std::vector<Sample> samples_;
};

// The mending of the shown unit's holes.
struct MendReport {
  double litres = 0.0;
  std::uint32_t holes = 0;
  // The time left while a member mends: the work left at the pace of the
  // last seconds (`MendPace`), at the hands at it now until that is known;
  // while nobody mends, the work at the hands that could.
  double work_left_s = 0.0;
  double scrap_needed_kg = 0.0;  // for the holes and the parts together
  double scrap_have_kg = 0.0;
  std::uint32_t crew = 0;  // the unit's crew able to work
  bool waiting = false;    // nobody mends yet
  bool short_of_scrap = false;
  // What the scrap leaves unpaid (`drive::scrap_short_text`).
  std::string scrap_short;
  // Why the mending went slower lately, from the crew's jobs now: fewer
  // mend than did in the last seconds ("1 crew mending: the other is
  // loading 'Main'"); empty otherwise.
  std::string slowed;

  // "nobody to mend it", "not enough scrap: 127 kg short for the holes",
  // "waiting for the crew (2:05 of work)", "mending - 2:05 left" (with
  // "; {}" of `slowed` after it).
  std::string detail() const;
  // The time left as the dial shows it ("2:05", "45"), "-" for none.
  std::string clock() const;
  bool operator==(const MendReport&) const = default;
};

// One painted quad of a hull or turret: its material and four corners in
// the frame of its shape.
struct ArtQuad {
  std::uint16_t material = 0;
  std::array<sim::Vec2, 4> corners{};
  bool operator==(const ArtQuad&) const = default;
};

// The painted fills of a unit's hull and of each of its mounts' turrets,
// and their outlines (the edges between solid and empty faces), built once
// when a world is set.
struct UnitArt {
  using Edge = std::pair<sim::Vec2, sim::Vec2>;
  std::vector<ArtQuad> hull;
  std::vector<std::vector<ArtQuad>> mounts;  // in mount order
  std::vector<Edge> hull_edges;
  std::vector<std::vector<Edge>> mount_edges;  // in mount order

  static UnitArt of(const sim::Vehicle& vehicle);
  bool operator==(const UnitArt&) const = default;
};

// A shell in flight as the world view streaks it.
struct Tracer {
  sim::Vec2 tail;
  sim::Vec2 head;
  double diameter = 0.0;  // m
  bool operator==(const Tracer&) const = default;
};

// A battle-log line and how opaque it is drawn (it fades from 7 s to 12 s).
struct LogLine {
  std::string text;
  float alpha = 1.0f;
  bool operator==(const LogLine&) const = default;
};

namespace drive {

// The health curve of a part: 0 when broken, else (2 − m)·m of its health m
// clamped to 0..1; and what the part gives with a share v of it shot away:
// the curve times max(1 − 4v, 0.2).
double health_curve(double health, bool broken);
double effect_of(double health, bool broken, double volume_lost);

// Seconds as "{} s" below a minute, else "{}:{:02}" ("-" when not finite).
std::string clock_text(double seconds);
// The calibre of a gun in a text: no decimals within 0.05 mm of a whole number, else one.
std::string calibre_text(double mm);
// A gun as the drive panel lists it: "{} {} mm: {}{}  ({} button)" with its
// mount, calibre, round, ", {}/{} in clip" for a clip of more than one
// round, and "left" or "right".
std::string gun_line(const GunStatus& gun);
// The unit's guns, engines and tracks, each with its health and what it
// still gives, in that order.
std::vector<PartStatus> part_statuses(const sim::Unit& unit);

// The unit stands alone in its own team's zone, able to move and short of
// scrap: the zone refills it.
bool resupplying(const sim::World& world, const sim::Unit& unit);

// The words of the repairs, worked from the unit's one account of them
// (`sim::Unit::repair_account`), for every reading: the dial, the repairs
// plate and its forms, the alarms. `resupplying`: scrap is on its way.
//
// What stops a job or the repairs: "nobody free to repair", "out of the
// crew's reach", "no scrap aboard: cannot repair" ("waiting for scrap" while
// resupplying), "mended once you stop driving", "no crew"; empty for none.
// `brief` gives the smaller form a plate's row fits ("nobody free").
std::string hold_text(sim::RepairHold hold, bool resupplying, bool brief = false);
// The parts as their readings count them: "{} part{}", with "{} of {}"
// when the crew work on some of them only.
std::string parts_count(std::size_t n, std::size_t of);
// The repairs in a few words, as the repairs plate reads them, in smaller
// forms after the first for a row too narrow for it: "no crew", "no scrap
// aboard: cannot repair", `fire_work` while some member is at a fire or on
// his way to one (`stores_ui::FireReport::crew_words`: "crew fighting the
// fire"; empty while nobody is), "repairing 1
// part", "patching up 2 of 3 parts", "1 part broken, nobody free to repair"
// ("; mending holes" after it while a member mends),
// "mending armour" ("mending holes in parts" with `part_holes`), "holes
// waiting for the crew", "nothing to repair".
std::vector<std::string> repair_activity(const sim::RepairAccount& account, bool resupplying,
                                         const std::string& fire_work, bool part_holes);
// What the scrap at hand leaves unpaid, from the account, where the parts
// take the scrap first and the holes get what they leave: "127 kg short
// for the holes", "40 kg short for the parts" (", none left for the holes"
// with holes to mend); empty while it pays for all, or while resupplying
// brings more. The kilograms are rounded up: a shortfall never reads 0.
// `brief` gives the form a dial's caption, which names its work, fits:
// "127 kg short".
std::string scrap_short_text(const sim::RepairAccount& account, bool resupplying, bool brief = false);
// The scrap against the repairs, parts and holes together, as the scrap
// meter and the repairs plate's first row read it: "278 kg short" (what the
// scrap at hand leaves unpaid, rounded up as `scrap_short_text` rounds it)
// while not resupplying, else "repairs need 46 kg" for a need of 0.5 kg or
// more; empty for less.
std::string scrap_need_text(const sim::RepairAccount& account, bool resupplying);
// What becomes of one part, as its alarm says it: "the crew are repairing
// it", "the crew mend it once you stop driving", or what stops it;
// none when the part is not one of the jobs.
std::optional<std::string> repair_line(const sim::RepairAccount& account, const sim::Part& part, bool resupplying);
// What becomes of a leaking fuel tank, as the leak's alarm says it: "until
// the tank is repaired" while a member is on it, else what stops its repair
// ("nobody free to repair the tank", "no scrap aboard: the tank cannot be
// repaired", "the tank is out of the crew's reach", "until the tank is
// repaired, after the broken parts").
std::string leak_line(const sim::RepairAccount& account, std::size_t tank, bool resupplying);

}  // namespace drive
}  // namespace client
