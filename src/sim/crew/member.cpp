/*
 * Supplies the JSON definitions that match, type for type, the declarations closing the header;
 * keep both lists in step.
 */
#include "sim/crew/member.hpp"

#include "sim/core/json.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(Task);
TAVROSEL_JSON_DEFINE(MemberState);
TAVROSEL_JSON_DEFINE(crew::Goal);
TAVROSEL_JSON_DEFINE(crew::Leg);
TAVROSEL_JSON_DEFINE(Carried);
TAVROSEL_JSON_DEFINE(CrewMember);
TAVROSEL_JSON_DEFINE(Breech);
TAVROSEL_JSON_DEFINE(GunService);

}  // namespace sim
