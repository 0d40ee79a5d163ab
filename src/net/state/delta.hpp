#pragma once
// Deltas of JSON objects, the unit of state replication: a delta holds the
// top-level keys whose values changed (the whole new value, however deep)
// and, as null, the keys that are gone. The server diffs each object against
// what it sent last; a game merges the deltas into its copies.

#include "sim/core/json.hpp"

namespace net::state {

// The delta that turns `stored` into `now`. Afterwards `stored` equals
// `now`, holding a copy of each changed value; a key whose value is null
// stays in it, since only a missing key travels as a removal.
sim::json::Object diff(sim::json::Object& stored, const sim::json::Object& now);

// Whether two values count as unchanged. Numbers compare as 64-bit floats
// by their bits when either is a float (so 0.0 and -0.0 differ, and the
// integer 5 is the float 5.0) and by value when both are integers; arrays
// and objects element by element; other values as JSON values. Values of
// different kinds never are.
bool identical(const sim::json::Value& a, const sim::json::Value& b);

// Applies a delta: a null value removes its key (if there), any other value
// replaces the key's whole value. There is no deeper merging: a peer of
// this protocol takes whatever arrives under a key for the key's whole value.
void merge(sim::json::Object& target, const sim::json::Object& delta);

}  // namespace net::state
