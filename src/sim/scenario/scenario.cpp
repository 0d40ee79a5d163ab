// The scenario records' stored forms and the rule-set accessors.

#include "sim/scenario/scenario.hpp"

#include "sim/core/json.hpp"

namespace sim {

WaveDefence* Rules::wave_defence() {
  auto* r = std::get_if<Rules::WaveDefence>(&value);
  return r ? &r->rules : nullptr;
}
const WaveDefence* Rules::wave_defence() const {
  const auto* r = std::get_if<Rules::WaveDefence>(&value);
  return r ? &r->rules : nullptr;
}
AttackDefence* Rules::attack_defence() {
  auto* r = std::get_if<Rules::AttackDefence>(&value);
  return r ? &r->rules : nullptr;
}
const AttackDefence* Rules::attack_defence() const {
  const auto* r = std::get_if<Rules::AttackDefence>(&value);
  return r ? &r->rules : nullptr;
}
BossBattle* Rules::boss_battle() {
  auto* r = std::get_if<Rules::BossBattle>(&value);
  return r ? &r->rules : nullptr;
}
const BossBattle* Rules::boss_battle() const {
  const auto* r = std::get_if<Rules::BossBattle>(&value);
  return r ? &r->rules : nullptr;
}

TAVROSEL_JSON_DEFINE(Zone);
TAVROSEL_JSON_DEFINE(Tracked);
TAVROSEL_JSON_DEFINE(Entry);
TAVROSEL_JSON_DEFINE(Outcome);
TAVROSEL_JSON_DEFINE(WaveSettings);
TAVROSEL_JSON_DEFINE(WavePhase);
TAVROSEL_JSON_DEFINE(WaveDefence);
TAVROSEL_JSON_DEFINE(AttackSettings);
TAVROSEL_JSON_DEFINE(AttackDefence);
TAVROSEL_JSON_DEFINE(Rules);
TAVROSEL_JSON_DEFINE(Scenario);

}  // namespace sim
