// The wounded in the crew tick: rescuers carry casualties to the med bays,
// every bay settles its patient, and the attendants treat them until the
// hurt are whole and the downed back on their feet.

#include <fmt/format.h>

#include "sim/aboard/helpers.hpp"
#include "sim/crew/layout.hpp"
#include "sim/aboard/steps.hpp"

namespace sim::crew {

// Moves casualties, settles who occupies each med bay and applies treatment, in that order. The
// passes meet in each bay's patient field: a delivery writes it, the second pass works it out
// again from the members' tasks and where the downed lie, and treatment starts from what that
// leaves. A rescuer's casualty index marks whom he carries and lasts only while he is able and
// keeps a rescue task for that same patient.
void tend_wounded(Unit& u, std::vector<std::string>& log) {
  auto& crew = u.crew_members;
  // 1. Carrying casualties.
  for (std::size_t i = 0; i < crew.size(); ++i) {
    CrewMember& m = crew[i];
    const auto* rescue = m.health > 0.0 ? std::get_if<Task::Rescue>(&m.task.value) : nullptr;
    if (!rescue) {
      m.casualty.reset();
      continue;
    }
    const std::size_t p = rescue->patient;
    // Picking up and moving are separate branches, so a casualty taken up in one call first
    // follows his rescuer in the next.
    if (m.casualty) {
      if (p < crew.size() && *m.casualty == p) {
        crew[p].pos = m.pos;
        crew[p].aboard = m.aboard;
        if (arrived(u, m)) {
          m.casualty.reset();
          if (rescue->bay < u.medbays.size()) u.medbays[rescue->bay].patient = p;
        }
      } else {
        m.casualty.reset();
      }
    } else if (arrived(u, m) && p < crew.size() && crew[p].health <= 0.0) {
      m.casualty = p;
    }
  }
  // 2. The patient of every bay.
  for (std::size_t b = 0; b < u.medbays.size(); ++b) {
    std::optional<std::size_t> treat, rescued, kept;
    bool attended = false;
    for (std::size_t i = 0; i < crew.size(); ++i) {
      const CrewMember& m = crew[i];
      if (!(m.health > 0.0)) continue;
      if (!treat && m.task == Task{Task::Treat{b}}) treat = i;
      if (const auto* r = std::get_if<Task::Rescue>(&m.task.value); !rescued && r && r->bay == b) rescued = r->patient;
      attended = attended || m.task == Task{Task::Attend{b}};
    }
    if (const auto k = u.medbays[b].patient;
        k && *k < crew.size() && crew[*k].health <= 0.0 && lies_at(u, *k, b) && !carried(u, *k))
      kept = k;
    // A member treating himself comes first, then a rescue bound here, which holds the bay while
    // the casualty is still on his way, and last the downed patient already lying here.
    std::optional<std::size_t> patient = treat ? treat : rescued ? rescued : kept;
    if (attended && !patient) {
      for (std::size_t i = 0; i < crew.size() && !patient; ++i) {
        if (crew[i].health > 0.0 || !lies_at(u, i, b) || carried(u, i)) continue;
        bool elsewhere = false;
        for (std::size_t o = 0; o < u.medbays.size(); ++o) elsewhere = elsewhere || (o != b && u.medbays[o].patient == i);
        if (!elsewhere) patient = i;
      }
    }
    u.medbays[b].patient = patient;
  }
  // 3. Treatment.
  const double medicine =
      u.upgrades.medicine > 0 ? 1.0 + 0.1 * static_cast<double>(std::min<std::uint8_t>(u.upgrades.medicine, 3)) : 1.0;
  for (std::size_t b = 0; b < u.medbays.size(); ++b) {
    const auto care = u.treatment(b);
    if (!care) continue;
    const auto [p, progress, a] = *care;
    const double xa = crew[a].health;
    // Medicine level 2 gives a factor of 1.2, and levels above 3 count as 3, so 1.3 at most.
    const double rate = xa > 0.0 ? medicine * fitness(xa) / 3600.0 : 0.0;
    CrewMember& patient = crew[p];
    if (patient.health > 0.0) {
      patient.health = geom::min_num(patient.health + rate, 1.0);
      continue;
    }
    patient.recovery += rate;
    // Many small additions may round to just below 1, so the threshold sits slightly under it.
    // Until then health stays at zero and only recovery grows.
    if (patient.recovery >= 0.999999999) {
      patient.health = 1.0;
      patient.recovery = 0.0;
      patient.task = Task{};
      patient.state = MemberState::at_station;
      patient.goal.reset();
      patient.path.clear();
      patient.legs.clear();
      patient.planned.clear();
      patient.busy = 0.0;
      patient.carrying.reset();
      patient.casualty.reset();
      // At its maximum the count stays put, as one more would wrap it to zero.
      u.crew = u.crew == std::numeric_limits<std::uint32_t>::max() ? u.crew : u.crew + 1;
      u.medbays[b].patient.reset();
      log.push_back(fmt::format("the {} is back on his feet", describe(patient.role, u.vehicle)));
    }
  }
}

}  // namespace sim::crew
