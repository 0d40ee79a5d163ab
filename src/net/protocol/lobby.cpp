/*
 * Defines the JSON handling for the lobby types declared in the header.
 */
#include "net/protocol/lobby.hpp"

#include "sim/core/json.hpp"

TAVROSEL_JSON_DEFINE(net::LobbyPlayer);
TAVROSEL_JSON_DEFINE(net::MapInfo);
TAVROSEL_JSON_DEFINE(net::Phase);
TAVROSEL_JSON_DEFINE(net::LobbyState);
TAVROSEL_JSON_DEFINE(net::ChatLine);
