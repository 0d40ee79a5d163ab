#pragma once
// The after-hit world: after a test shot in the firing range the hit
// vehicle is kept in a small battle of its own, so that the player watches
// what the hit started (fires, rounds cooking off, fuel leaking, the crew
// fighting it) at the battle's pace. It steps by the battle's tick while
// frames pass, collects the battle-log lines and the crew casualties each
// tick causes, and stops by itself one second of world time after the
// vehicle has gone quiet.
//
// One lives in the application object and runs on the UI thread.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/drawings/crew_ui.hpp"

namespace sim {
struct World;
struct Unit;
}  // namespace sim

namespace client::aftermath {

// A line taken from the small world's battle log.
struct LogLine {
  std::string text;
  double time = 0.0;  // s of the small world's clock
  bool operator==(const LogLine&) const = default;
};

// The health of each crew member of the unit, in crew order.
std::vector<double> crew_health(const sim::Unit& unit);

// Nothing burns, cooks off or leaks in the world's first unit (the target);
// a world without a unit is quiet.
bool is_quiet(const sim::World& world);

struct Aftermath {
  // When the target was found quiet (s of the world's clock); cleared
  // whenever it is found busy again, and by each test shot.
  std::optional<double> quiet_since;
  // The small world; none after `reset`. Its first unit is the target.
  std::unique_ptr<sim::World> world;
  std::vector<LogLine> log;
  std::vector<crew_ui::Casualty> casualties;
  double carry = 0.0;   // frame time not yet stepped, s, within 0..1/60
  bool paused = false;  // `advance` does nothing; `reset` keeps it

  Aftermath();
  ~Aftermath();
  Aftermath(Aftermath&&) noexcept;
  Aftermath& operator=(Aftermath&&) noexcept;

  // Forgets the world, the log and the casualties; `paused` stays.
  void reset();
  // One tick of the small world, with the casualties it caused.
  void step();
  // Moves the world's new battle-log lines into `log`, the target's name
  // taken out of them.
  void take_log();
  // Steps the whole ticks the frame's time allows, at most eight; whether
  // the aftermath is still running.
  bool advance(double dt);
  // Steps straight through that much world time, or until the target has
  // gone quiet for good, paused or not.
  void fast_forward(double span);

  // The target has been quiet for at least one second of world time.
  bool settled() const;
};

}  // namespace client::aftermath
