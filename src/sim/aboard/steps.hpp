#pragma once
// The phases of one crew tick that live in modules of their own: the task
// assignment, walking one step, the loaders' goals and handling work, the
// work gathered at fires, repairs and holes and its application, and the
// wounded. Called by the crew tick (tick.cpp) in its fixed order.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/unit/unit.hpp"

namespace sim {

struct CrewLayout;
struct Floors;

namespace crew {

class ReachTests;

// ---- assignment.cpp ----
// The tasks handed out this step (Unit::assign), its reach tests shared
// with the other assignments of the same choice.
Assignment assign(const Unit& u, const CrewLayout& layout, std::span<const std::size_t> excluded, ReachTests& reach);

// ---- wants.cpp ----
// Unit::wants into a list the caller keeps, cleared first.
void wants_into(const Unit& u, std::span<const std::size_t> excluded, std::vector<Wanted>& out);

// ---- walking.cpp ----
// Member i walks one step along his path: load, fitness and hazards set his
// pace, doors on his way are asked to open, and he moves onto his next leg.
// `poses` holds every mount's pose of the step; `floors` is none without a
// crewed turret floor.
void walk(Unit& u, const CrewLayout& layout, const Floors* floors, std::span<const Pose> poses, std::size_t i);

// ---- handling.cpp ----
// Where member i, loading gun g, walks to now.
std::optional<Goal> load_goal(const Unit& u, std::size_t i, std::size_t g);
// One step of his handling work at a rack, a rail stop or the breech.
void load_work(Unit& u, std::size_t i, std::size_t g);

// ---- repairs.cpp ----
// The work of one step at fires, parts and holes, gathered member by member.
struct Work {
  std::vector<double> fire_effort;  // per fire of the stores
  std::vector<std::pair<Part, double>> repairs;  // s of full-strength work per part, first worked first
  struct Mending {
    Thing thing;
    std::uint64_t target = 0;  // into the vehicle's parts
    double work = 0.0;         // s of full-strength work
  };
  std::vector<Mending> mends;
};
void gather(const Unit& u, const CrewMember& m, Work& work);
void put_out_fires(Unit& u, const Work& work, std::vector<std::string>& log);
void update_work_goals(Unit& u);
void apply_repairs(Unit& u, const Work& work, std::vector<std::string>& log);
void apply_mending(Unit& u, const Work& work);

// ---- casualties.cpp ----
// Casualties carried, each bay's patient chosen, and the treatment of the step.
void tend_wounded(Unit& u, std::vector<std::string>& log);

}  // namespace crew
}  // namespace sim
