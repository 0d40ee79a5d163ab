#pragma once
// Deltas of JSON objects, the unit of state replication: a delta holds the
// keys whose values changed and, as null, the keys that are gone. A value
// that was an object and still is travels as its own delta, the members
// that changed in it, and so on down; any other changed value travels
// whole. This amends the replication rule as first written (21.110, which
// replaced a changed top-level value whole: "There is no deeper merging"):
// a unit's stores change at every driving tick as the fuel drains, and the
// whole record went each time. Both ends changed together, with the
// protocol version (hello::protocol_version, 21). The server diffs each
// object against what it sent last; a game merges the deltas into its
// copies.

#include "sim/core/json.hpp"

namespace net::state {

// The delta that turns `stored` into `now`. Afterwards `stored` equals
// `now`, holding a copy of each changed value; a key whose value is null
// stays in it, since only a missing key travels as a removal. Where both
// hold an object under a key and the two differ, the delta holds the
// delta between them (never empty).
sim::json::Object diff(sim::json::Object& stored, const sim::json::Object& now);

// Whether two values count as unchanged. Numbers compare as 64-bit floats
// by their bits when either is a float (so 0.0 and -0.0 differ, and the
// integer 5 is the float 5.0) and by value when both are integers; arrays
// and objects element by element; other values as JSON values. Values of
// different kinds never are.
bool identical(const sim::json::Value& a, const sim::json::Value& b);

// Applies a delta: a null value removes its key (if there), an object is
// merged into the key's object as a delta of its own (into an empty one
// when the key holds no object), and any other value replaces the key's
// value.
void merge(sim::json::Object& target, const sim::json::Object& delta);

}  // namespace net::state
