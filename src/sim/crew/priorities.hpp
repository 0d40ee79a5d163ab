#pragma once
// The player's order of the seven crew jobs, and why each mount's guns
// stand idle. Small records of every battle unit.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"

namespace sim {

namespace priorities {

// One crew job.
enum class Job : std::uint8_t { FightFire, Drive, Gun, Reload, Repair, Heal, Mend };
constexpr std::array<std::string_view, 7> names_of(Job) {
  return {"fight_fire", "drive", "gun", "reload", "repair", "heal", "mend"};
}

// Why a mount may stand idle.
enum class Idle : std::uint8_t { NoTarget, NoAmmunition, TooSlowToLoad };
constexpr std::array<std::string_view, 3> names_of(Idle) { return {"no_target", "no_ammunition", "too_slow_to_load"}; }

// Why a job cannot help just now, as the crew window shows it beside the job.
struct Demotion {
  Job job = Job::Drive;               // Drive, Gun or Reload
  std::optional<std::size_t> mount;   // set for Gun demotions only
  std::string reason;
  bool operator==(const Demotion&) const = default;
};

// The player's text for an idle cause: "no target in arc", ...
std::string_view idle_text(Idle cause);

}  // namespace priorities

// The seven jobs, most important first, each exactly once. Stored as the
// array of their names.
struct CrewPriorities {
  using Job = priorities::Job;

  std::array<Job, 7> jobs{Job::Drive, Job::Gun, Job::Reload, Job::FightFire, Job::Repair, Job::Heal, Job::Mend};

  // The list as it stands when it holds each job once, else the sentence.
  static Result<CrewPriorities> from_list(std::span<const Job> list);
  bool is_default() const { return *this == CrewPriorities{}; }

  void write_json(json::Writer& w) const;
  static json::Status read_json(json::Source& s, CrewPriorities& out);

  bool operator==(const CrewPriorities&) const = default;
};

// The idle record of one mount.
struct GunIdle {
  std::optional<priorities::Idle> away;  // the cause recorded; none when the mount is wanted
  double timer = 0.0;                    // s the pending change has lasted

  static constexpr std::string_view type_name = "GunIdle";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("away", &GunIdle::away).omit_none(), J::field("timer", &GunIdle::timer).default_());
  }

  // No cause and a timer of exactly 0 (a NaN timer is not at rest).
  bool at_rest() const { return !away && timer == 0.0; }

  bool operator==(const GunIdle&) const = default;
};

TAVROSEL_JSON_DECLARE(priorities::Job);
TAVROSEL_JSON_DECLARE(CrewPriorities);
TAVROSEL_JSON_DECLARE(GunIdle);

}  // namespace sim
