#pragma once
// Operations: every change that players, the match rules and test drives
// make to a running battle, as one record each. A starting world and the
// operations applied to it, each at its tick, reproduce the battle; that is
// what a recording holds. `ops::apply` is the one way an operation changes a
// world: it carries it out at once or refuses it with a sentence and leaves
// the world as it was.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/unit/upgrades.hpp"
#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"
#include "sim/crew/priorities.hpp"
#include "sim/design/mount.hpp"
#include "sim/geom/geom.hpp"
#include "sim/design/mount.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/vision/vision.hpp"
#include "sim/unit/records.hpp"

namespace sim {
struct Unit;
struct World;
struct Vehicle;
}  // namespace sim

namespace net {

struct Design;

// A setup's scenario, kept on the heap and shared by the copies of the
// operation: every operation is as large as its largest kind, and a whole
// scenario in place would make each of the many controls lines of a
// recording as large as one. Written and read as the scenario or null.
class ScenarioBox {
 public:
  ScenarioBox() = default;
  ScenarioBox(std::nullopt_t) {}                       // NOLINT
  ScenarioBox(std::optional<sim::Scenario> scenario);  // NOLINT: goes in as it is
  ScenarioBox(sim::Scenario scenario);                 // NOLINT
  bool has_value() const { return scenario_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const sim::Scenario& operator*() const { return *scenario_; }
  const sim::Scenario* operator->() const { return scenario_.get(); }
  // A copy of the scenario, or none.
  std::optional<sim::Scenario> get() const;

  void write_json(sim::json::Writer& w) const;
  static sim::json::Status read_json(sim::json::Source& s, ScenarioBox& out);
  bool operator==(const ScenarioBox& o) const;

 private:
  std::shared_ptr<const sim::Scenario> scenario_;
};

struct Op {
  struct Spawn {
    std::uint64_t unit = 0;  // one past the last unit adds one; an existing index replaces it
    std::string name;
    std::uint8_t team = 0;
    sim::Brain brain;
    std::uint64_t design = 0;  // into the design list handed to `apply`
    sim::Pose pose;
    static constexpr std::string_view type_name = "spawn";
    static constexpr std::string_view text_name = "Spawn";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("unit", &Spawn::unit), J::field("name", &Spawn::name), J::field("team", &Spawn::team),
                     J::field("brain", &Spawn::brain), J::field("design", &Spawn::design),
                     J::field("pose", &Spawn::pose));
    }
    bool operator==(const Spawn&) const = default;
  };
  struct Controls {
    std::uint64_t unit = 0;
    sim::Controls controls;
    static constexpr std::string_view type_name = "controls";
    static constexpr std::string_view text_name = "Controls";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("unit", &Controls::unit), J::field("controls", &Controls::controls));
    }
    bool operator==(const Controls&) const = default;
  };
  struct Brain {
    std::uint64_t unit = 0;
    sim::Brain brain;
    static constexpr std::string_view type_name = "brain";
    static constexpr std::string_view text_name = "Brain";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("unit", &Brain::unit), J::field("brain", &Brain::brain));
    }
    bool operator==(const Brain&) const = default;
  };
  struct CycleShell {
    std::uint64_t unit = 0;
    static constexpr std::string_view type_name = "cycle_shell";
    static constexpr std::string_view text_name = "CycleShell";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("unit", &CycleShell::unit));
    }
    bool operator==(const CycleShell&) const = default;
  };
  struct SelectShell {
    std::uint64_t unit = 0;
    std::uint64_t gun = 0;
    std::string shell;  // the round's name
    static constexpr std::string_view type_name = "select_shell";
    static constexpr std::string_view text_name = "SelectShell";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("unit", &SelectShell::unit), J::field("gun", &SelectShell::gun),
                     J::field("shell", &SelectShell::shell));
    }
    bool operator==(const SelectShell&) const = default;
  };
  struct Wreck {
    std::uint64_t unit = 0;
    static constexpr std::string_view type_name = "wreck";
    static constexpr std::string_view text_name = "Wreck";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("unit", &Wreck::unit));
    }
    bool operator==(const Wreck&) const = default;
  };
  struct CrewPriorities {
    std::uint64_t unit = 0;
    std::vector<sim::priorities::Job> order;  // most important first
    static constexpr std::string_view type_name = "crew_priorities";
    static constexpr std::string_view text_name = "CrewPriorities";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("unit", &CrewPriorities::unit), J::field("order", &CrewPriorities::order));
    }
    bool operator==(const CrewPriorities&) const = default;
  };
  struct Log {
    std::string text;
    static constexpr std::string_view type_name = "log";
    static constexpr std::string_view text_name = "Log";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("text", &Log::text));
    }
    bool operator==(const Log&) const = default;
  };
  struct Setup {
    std::optional<sim::FogSettings> fog;     // none: no fog of war
    ScenarioBox scenario;                    // none: a battle without rules
    bool budgeted = false;                   // vehicles get no free scrap
    static constexpr std::string_view type_name = "setup";
    static constexpr std::string_view text_name = "Setup";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("fog", &Setup::fog).default_(), J::field("scenario", &Setup::scenario).default_(),
                     J::field("budgeted", &Setup::budgeted).omit_false());
    }
    bool operator==(const Setup&) const = default;
  };
  struct MountMode {
    std::uint64_t unit = 0;
    std::uint64_t mount = 0;
    sim::MountMode mode = sim::MountMode::Player;
    static constexpr std::string_view type_name = "mount_mode";
    static constexpr std::string_view text_name = "MountMode";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("unit", &MountMode::unit), J::field("mount", &MountMode::mount),
                     J::field("mode", &MountMode::mode));
    }
    bool operator==(const MountMode&) const = default;
  };
  struct HoldFire {
    std::uint64_t unit = 0;
    bool hold = false;
    static constexpr std::string_view type_name = "hold_fire";
    static constexpr std::string_view text_name = "HoldFire";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("unit", &HoldFire::unit), J::field("hold", &HoldFire::hold));
    }
    bool operator==(const HoldFire&) const = default;
  };
  struct Upgrade {
    std::uint64_t unit = 0;
    sim::Upgrades upgrades;
    static constexpr std::string_view type_name = "upgrade";
    static constexpr std::string_view text_name = "Upgrade";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("unit", &Upgrade::unit), J::field("upgrades", &Upgrade::upgrades));
    }
    bool operator==(const Upgrade&) const = default;
  };

  std::variant<Spawn, Controls, Brain, CycleShell, SelectShell, Wreck, CrewPriorities, Log, Setup, MountMode,
               HoldFire, Upgrade>
      value = Log{};

  static constexpr std::string_view type_name = "Op";
  static constexpr sim::json::Tagging tagging = sim::json::Tagging::external();

  template <class V>
  const V* get() const {
    return std::get_if<V>(&value);
  }
  // A readable picture of the operation for messages: the variant's name,
  // then its fields and values.
  std::string debug_text() const;
  bool operator==(const Op&) const = default;
};

namespace ops {

// Applies the operation to the world, or refuses it with a sentence and
// leaves the world as it was (a refused `CycleShell` aside, whose refusal
// is known only once it ran). Only `Spawn` uses the designs.
sim::Result<void> apply(sim::World& world, std::span<const Design> designs, const Op& op);

}  // namespace ops

namespace game {

// Moves the unit's main guns on to the next kind of round; the name of the
// round now chosen, or none when no main gun changed.
std::optional<std::string> cycle_shell(sim::Unit& unit);

}  // namespace game

}  // namespace net

TAVROSEL_JSON_DECLARE(net::Op);
