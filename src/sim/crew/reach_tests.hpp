#pragma once
// The reach tests of one task choice. Unit::can_reach works out the joint of
// the present floors (or the room groups) and the pieces a goal is reached
// from on every call, though a choice asks the same few goals of every
// member: here they are worked out once per choice, and each goal's part
// of the test once per goal. The member's own part (standing at the goal
// already, standing on no floor) is worked out once per member and goal,
// from a seat beneath a turret found once per goal and a reach of a thing
// measured once per member; each answer is then kept, since a choice asks
// some (repairs, fires, both passes) more than once. A member's component
// is found the first time his own part leaves the answer to it, so members
// standing at their goals need none. Each answer is the one
// Unit::can_reach gives, and each distance the one Unit::goal_distance_of
// gives, from the same rules (crew/walks.cpp). The unit must not change
// while they are asked.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sim/crew/member.hpp"

namespace sim {

struct CrewLayout;
struct Joint;
struct Unit;

namespace crew {

class ReachTests {
 public:
  ReachTests(const Unit& u, const CrewLayout& layout) : u_(u), layout_(layout) { take_lists(); }
  ~ReachTests() { give_lists(); }
  ReachTests(const ReachTests&) = delete;
  ReachTests& operator=(const ReachTests&) = delete;

  // Per member: the walking component he stands in (Unit::member_components),
  // each found now unless a reach test found it already.
  const std::vector<std::optional<std::uint32_t>>& components();
  // Whether member i can walk to the goal or stands at it: Unit::can_reach
  // with his component.
  bool reaches(std::size_t i, const Goal& goal);

  // Member i's distance from the goal: Unit::goal_distance_of.
  double distance(std::size_t i, const Goal& goal);

 private:
  // What is kept of one goal (one with a wound's spot is not kept).
  struct Kept {
    Goal goal;
    std::optional<std::vector<std::uint32_t>> from;  // the components it is reached from
    std::optional<std::optional<Vec2>> seat;         // a point's seat beneath a crewed turret, if any
    std::size_t first = 0;                           // its first member's slot
  };
  // What is kept of one member and goal.
  struct Slot {
    std::uint8_t answer = 0;  // 0 not asked yet, 1 not reached, 2 reached
    bool measured = false;
    double reach = 0.0;       // Unit::reach_of of the goal's thing, once measured
  };

  void make();
  const std::optional<std::uint32_t>& component(std::size_t i);
  Kept* kept(const Goal& goal);
  double reach_of(std::size_t i, Kept& k);
  bool met(std::size_t i, Kept& k);

  // The lists of the last choice on the thread, taken empty (their room
  // kept) by the next one, so that a choice in steady state allocates none
  // of them. A choice made while another on the thread holds them makes
  // its own.
  struct Lists {
    bool held = false;
    std::vector<std::optional<std::uint32_t>> components;
    std::vector<std::uint8_t> found;
    std::vector<Kept> goals;
    std::vector<Slot> slots;
  };
  static Lists& thread_lists() {
    thread_local Lists lists;
    return lists;
  }
  void take_lists() {
    Lists& l = thread_lists();
    if (l.held) return;
    l.held = true;
    holds_ = true;
    components_.swap(l.components);
    found_.swap(l.found);
    goals_.swap(l.goals);
    slots_.swap(l.slots);
    goals_.clear();
    slots_.clear();
  }
  void give_lists() {
    if (!holds_) return;
    Lists& l = thread_lists();
    l.components.swap(components_);
    l.found.swap(found_);
    l.goals.swap(goals_);
    l.slots.swap(slots_);
    l.held = false;
  }

  const Unit& u_;
  const CrewLayout& layout_;
  bool holds_ = false;
  bool made_ = false;
  std::shared_ptr<const Joint> joint_;
  std::optional<std::vector<std::uint32_t>> rooms_;  // without a joint only
  std::vector<std::optional<std::uint32_t>> components_;
  std::vector<std::uint8_t> found_;                 // per member: his component is found
  std::vector<Kept> goals_;
  std::vector<Slot> slots_;                         // per kept goal, one per member
};

}  // namespace crew
}  // namespace sim
