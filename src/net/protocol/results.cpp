#include "net/protocol/results.hpp"

#include "sim/core/json.hpp"

TAVROSEL_JSON_DEFINE(net::BossScore);
TAVROSEL_JSON_DEFINE(net::ScoreRow);
TAVROSEL_JSON_DEFINE(net::Scoreboard);
TAVROSEL_JSON_DEFINE(net::Results);
