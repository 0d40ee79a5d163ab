/*
 * Defines JSON handling for the two match payloads, and by hand for `JsonObject`, which accepts
 * any object whatever its keys.
 */
#include "net/protocol/payloads.hpp"

TAVROSEL_JSON_DEFINE(net::MatchStart);
TAVROSEL_JSON_DEFINE(net::TickUpdate);

namespace net {

void JsonObject::write_json(sim::json::Writer& w) const {
  w.open_record("");
  for (const auto& [k, v] : object)
    if (w.field(k)) v.write_json(w);
  w.close_record();
}

sim::json::Status JsonObject::read_json(sim::json::Source& s, JsonObject& out) {
  sim::json::Value v;
  if (auto st = s.read_tree(v); !st) return st;
  auto* o = v.as_object();
  if (!o) {
    using sim::json::Unexpected;
    using K = Unexpected::Kind;
    // Null is what remains when the four tests below fail; numbers, booleans and strings also put
    // their value into the error.
    Unexpected found = Unexpected::kind_only(K::Null);
    if (const auto* n = v.as_number()) found = Unexpected::of(*n);
    else if (const bool* b = v.as_bool()) found = Unexpected::kind_only(K::Bool), found.b = *b;
    else if (v.as_array()) found = Unexpected::kind_only(K::Seq);
    else if (auto str = v.as_string()) found = Unexpected::kind_only(K::Str), found.s = *str;
    return std::unexpected(s.at_position(sim::json::invalid_type(found, "a JSON object")));
  }
  // Reached only for an object, so a failed read leaves `out` as it was.
  out.object = std::move(*o);
  return {};
}

}  // namespace net
