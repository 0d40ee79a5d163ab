#pragma once
// The state of a unit's computer commander (every unit carries one, whoever
// drives it), its behaviour switches and the skills it plays at. Plain
// records with their stored forms; the driving itself belongs to the
// computer driver.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "sim/unit/aim.hpp"
#include "sim/unit/orders.hpp"
#include "sim/unit/skill.hpp"
#include "sim/core/describe.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

// The gunner a computer commander gives a manned mount of its unit.
struct TurretGunner {
  std::uint64_t mount = 0;                        // the mount it works
  std::optional<std::uint64_t> target;            // the unit it engages
  std::optional<Vec2> aim;                        // the world point it lays the mount on
  bool fire = false;                              // fire the mount's ready guns
  bool lesser = false;                            // the lesser guns too
  double seen_since = 0.0;                        // world time its reaction time counts from, s
  double aim_offset = 0.0;                        // its present aiming error, rad
  std::uint64_t draws = 0;                        // aiming errors drawn so far
  std::optional<AimChoice> choice;
  AimMemory memory;
  std::optional<std::pair<double, bool>> blocked; // since when a ready gun's line was blocked, and by a friend

  static constexpr std::string_view type_name = "TurretGunner";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("mount", &TurretGunner::mount), J::field("target", &TurretGunner::target).omit_none(),
                   J::field("aim", &TurretGunner::aim).omit_none(), J::field("fire", &TurretGunner::fire).default_(),
                   J::field("lesser", &TurretGunner::lesser).default_(),
                   J::field("seen_since", &TurretGunner::seen_since).default_(),
                   J::field("aim_offset", &TurretGunner::aim_offset).default_(),
                   J::field("draws", &TurretGunner::draws).default_(),
                   J::field("choice", &TurretGunner::choice).omit_none(),
                   J::field("memory", &TurretGunner::memory).omit_if(+[](const AimMemory& m) { return m.empty(); }),
                   J::field("blocked", &TurretGunner::blocked).omit_none());
  }
  bool operator==(const TurretGunner&) const = default;
};

// Behaviour switches of one commander.
struct Mind {
  std::uint16_t generation = 0;  // 0: only the first generation of behaviours
  std::uint32_t off = 0;         // bit set of behaviours switched off

  // The bits of `off`.
  static constexpr std::uint32_t off_plain_aim = 1;     // aim points without hit-spread profiles
  static constexpr std::uint32_t off_spread_aim = 2;    // aim points with hit-spread profiles
  static constexpr std::uint32_t off_better_round = 4;  // searching for a better round
  static constexpr std::uint32_t off_distance = 8;      // the fighting distance from the matchup
  static constexpr std::uint32_t off_facing = 16;       // turning the hull to face the target
  static constexpr std::uint32_t off_cover = 32;        // hiding while the guns reload

  static constexpr std::string_view type_name = "Mind";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("generation", &Mind::generation).default_(), J::field("off", &Mind::off).default_());
  }
  bool is_zero() const { return generation == 0 && off == 0; }
  bool operator==(const Mind&) const = default;
};

namespace detail {
constexpr bool ai_zero(const double& v) { return v == 0.0; }  // either sign; a NaN is kept
}  // namespace detail

// Times are world times (s), positions world metres, headings radians.
struct AiState {
  std::optional<std::uint64_t> target;       // the enemy it engages
  bool target_visible = false;
  std::vector<Vec2> path;                    // route still to drive, next first
  bool moving = false;
  bool prepared = false;                     // the one-time preparation is done
  std::optional<double> armour_facing;       // bearing of its best armour, own frame
  double seen_since = 0.0;
  double next_think = 0.0;
  double replan_at = 0.0;
  Vec2 path_goal;
  double aim_offset = 0.0;                   // present aim error, rad
  std::uint64_t draws = 0;                   // random draws made
  std::optional<double> blocked_since;
  bool blocked_by_friend = false;
  double sidestep_until = 0.0;
  double advance_until = 0.0;
  double crowded_until = 0.0;
  double check_at = 0.0;
  Vec2 check_pos;
  double check_heading = 0.0;
  bool pushing = false;
  double long_check_at = 0.0;
  Vec2 long_check_pos;
  bool wanted_to_move = false;
  std::uint32_t stalls = 0;
  std::uint32_t unsticks = 0;
  double unstick_until = 0.0;
  double unstick_throttle = 0.0;
  double unstick_steer = 0.0;
  std::optional<orders::Goal> goal;          // set by the battle's rules
  double searched = 0.0;
  double reverse_until = 0.0;
  double reverse_steer = 0.0;
  double shuffle_until = 0.0;
  bool shuffle_forward = false;
  std::optional<AimChoice> aim;
  AimMemory aim_memory;
  Mind mind;
  std::vector<TurretGunner> turrets;         // one per manned mount, made at preparation
  std::optional<double> want_heading;
  bool all_round = false;
  std::optional<std::pair<std::uint64_t, std::string>> want_shell;  // (gun, round name) to load
  double shell_at = 0.0;
  double fight_at = 0.0;                     // m
  std::optional<std::uint64_t> fight_target;
  double matchup_at = 0.0;
  bool backing_off = false;
  std::optional<double> face;
  double face_at = 0.0;
  double cover_until = 0.0;

  static constexpr std::string_view type_name = "AiState";
  template <class J = json::Describe> static constexpr auto fields() {
    using S = AiState;
    return J::list(
        J::field("target", &S::target), J::field("target_visible", &S::target_visible), J::field("path", &S::path),
        J::field("moving", &S::moving), J::field("prepared", &S::prepared),
        J::field("armour_facing", &S::armour_facing), J::field("seen_since", &S::seen_since),
        J::field("next_think", &S::next_think), J::field("replan_at", &S::replan_at),
        J::field("path_goal", &S::path_goal), J::field("aim_offset", &S::aim_offset), J::field("draws", &S::draws),
        J::field("blocked_since", &S::blocked_since), J::field("blocked_by_friend", &S::blocked_by_friend),
        J::field("sidestep_until", &S::sidestep_until), J::field("advance_until", &S::advance_until),
        J::field("crowded_until", &S::crowded_until), J::field("check_at", &S::check_at),
        J::field("check_pos", &S::check_pos), J::field("check_heading", &S::check_heading),
        J::field("pushing", &S::pushing), J::field("long_check_at", &S::long_check_at),
        J::field("long_check_pos", &S::long_check_pos), J::field("wanted_to_move", &S::wanted_to_move),
        J::field("stalls", &S::stalls), J::field("unsticks", &S::unsticks),
        J::field("unstick_until", &S::unstick_until), J::field("unstick_throttle", &S::unstick_throttle),
        J::field("unstick_steer", &S::unstick_steer), J::field("goal", &S::goal).default_(),
        J::field("searched", &S::searched).default_(),
        J::field("reverse_until", &S::reverse_until).omit_if(detail::ai_zero),
        J::field("reverse_steer", &S::reverse_steer).omit_if(detail::ai_zero),
        J::field("shuffle_until", &S::shuffle_until).omit_if(detail::ai_zero),
        J::field("shuffle_forward", &S::shuffle_forward).omit_false(), J::field("aim", &S::aim).omit_none(),
        J::field("aim_memory", &S::aim_memory).omit_if(+[](const AimMemory& m) { return m.empty(); }),
        J::field("mind", &S::mind).omit_if(+[](const Mind& m) { return m.is_zero(); }),
        J::field("turrets", &S::turrets).omit_empty(), J::field("want_heading", &S::want_heading).omit_none(),
        J::field("all_round", &S::all_round).omit_false(), J::field("want_shell", &S::want_shell).omit_none(),
        J::field("shell_at", &S::shell_at).omit_if(detail::ai_zero),
        J::field("fight_at", &S::fight_at).omit_if(detail::ai_zero),
        J::field("fight_target", &S::fight_target).omit_none(),
        J::field("matchup_at", &S::matchup_at).omit_if(detail::ai_zero),
        J::field("backing_off", &S::backing_off).omit_false(), J::field("face", &S::face).omit_none(),
        J::field("face_at", &S::face_at).omit_if(detail::ai_zero),
        J::field("cover_until", &S::cover_until).omit_if(detail::ai_zero));
  }

  bool operator==(const AiState&) const = default;
};

TAVROSEL_JSON_DECLARE(AiSkill);
TAVROSEL_JSON_DECLARE(TurretGunner);
TAVROSEL_JSON_DECLARE(Mind);
TAVROSEL_JSON_DECLARE(AiState);

}  // namespace sim
