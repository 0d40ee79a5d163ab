#pragma once
// The reach tests of one task choice. Unit::can_reach works out the joint of
// the present floors (or the room groups) and the pieces a goal is reached
// from on every call, though a choice asks the same few goals of every
// member: here they are worked out once per choice, and each goal's part
// of the test once per goal. The member's own part (standing at the goal
// already, standing on no floor) is asked every time. Each answer is the
// one Unit::can_reach gives, from the same rules (crew/walks.cpp).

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
  ReachTests(const Unit& u, const CrewLayout& layout) : u_(u), layout_(layout) {}

  // Per member: the walking component he stands in (Unit::member_components).
  const std::vector<std::optional<std::uint32_t>>& components();
  // Whether member i can walk to the goal or stands at it: Unit::can_reach
  // with his component.
  bool reaches(std::size_t i, const Goal& goal);

 private:
  void make();

  const Unit& u_;
  const CrewLayout& layout_;
  bool made_ = false;
  std::shared_ptr<const Joint> joint_;
  std::optional<std::vector<std::uint32_t>> rooms_;  // without a joint only
  std::vector<std::optional<std::uint32_t>> components_;
  std::vector<std::pair<Goal, std::vector<std::uint32_t>>> goals_;  // the components each goal is reached from
};

}  // namespace crew
}  // namespace sim
