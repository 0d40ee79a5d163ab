/*
 * Defines the JSON handling for the server's message type.
 */
#include "net/protocol/server_msg.hpp"

#include "sim/core/json.hpp"

TAVROSEL_JSON_DEFINE(net::ServerMsg);
