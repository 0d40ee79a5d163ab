/*
 * Pairs the header's JSON declaration of `ClientMsg` with its definition.
 */
#include "net/protocol/client_msg.hpp"

#include "sim/core/json.hpp"

TAVROSEL_JSON_DEFINE(net::ClientMsg);
