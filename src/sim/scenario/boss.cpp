// The boss battle records' stored forms.

#include "sim/scenario/boss.hpp"

#include "sim/core/json.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(BossSettings);
TAVROSEL_JSON_DEFINE(BossPhase);
TAVROSEL_JSON_DEFINE(BossStatus);
TAVROSEL_JSON_DEFINE(BossBattle);

}  // namespace sim
