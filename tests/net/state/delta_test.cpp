#include <gtest/gtest.h>

#include <string>

#include "net/state/delta.hpp"
#include "sim/core/rng.hpp"

namespace net {
namespace {

using sim::json::Object;
using sim::json::Value;

Object object(const std::string& text) {
  auto v = sim::json::from_str<Value>(text);
  EXPECT_TRUE(v.has_value()) << text;
  return *v->as_object();
}

std::string text(const Object& o) { return sim::json::to_string(Value(o)); }

TEST(Delta, TheFirstDiffSendsEveryKey) {
  Object stored;
  const Object unit = object(R"({"name":"Ann","pose":{"pos":{"x":1.0,"y":2.0},"angle":0.5},"crew":4,"auto":null})");
  EXPECT_EQ(text(state::diff(stored, unit)), text(unit));
  EXPECT_EQ(stored, unit);
  // Nothing changed: an empty delta.
  EXPECT_TRUE(state::diff(stored, unit).empty());
}

TEST(Delta, OnlyChangedTopLevelKeysTravelWhole) {
  Object stored = object(R"({"a":1,"b":{"deep":[1,2,3],"x":0},"c":"same","gone":true,"nulled":5})");
  const Object now = object(R"({"a":1,"b":{"deep":[1,2,4],"x":0},"c":"same","nulled":null,"new":[]})");
  // One number deep inside "b" changed: the whole record under "b" goes.
  EXPECT_EQ(text(state::diff(stored, now)), R"({"b":{"deep":[1,2,4],"x":0},"gone":null,"new":[],"nulled":null})");
  EXPECT_EQ(stored, now);  // a key whose value is null stays remembered
  EXPECT_TRUE(state::diff(stored, now).empty());

  // Down any depth the unit of comparison stays the top-level key.
  Object unit = object(R"({"stores":{"fuel":{"now":90.5,"max":100},"ammo":[3,4]},"kind":{"A":1}})");
  const Object later = object(R"({"stores":{"fuel":{"now":90.25,"max":100},"ammo":[3,4]},"kind":{"A":1}})");
  EXPECT_EQ(text(state::diff(unit, later)), R"({"stores":{"ammo":[3,4],"fuel":{"max":100,"now":90.25}}})");
  EXPECT_EQ(unit, later);
}

TEST(Delta, NumbersCompareByTheirFloatBitsWhenEitherIsAFloat) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  for (const Case& c : std::vector<Case>{
           {"5.0", "5", true},      // the integer 5 and the float 5.0
           {"0.0", "-0.0", false},  // the sign of a zero is a change
           {"-3.0", "-3", true},
           {"-3", "-3", true},
           {"9223372036854775808", "-1", false},
           // Integers above 2^53 that share their nearest float are one value to a float.
           {"9007199254740993.0", "9007199254740993", true},
           {"9007199254740993", "9007199254740992", false},
           {"\"5\"", "5", false},
           {"null", "null", true},
           {"true", "false", false},
       }) {
    const Value a = *sim::json::from_str<Value>(c.a);
    const Value b = *sim::json::from_str<Value>(c.b);
    EXPECT_EQ(state::identical(a, b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(state::identical(b, a), c.same) << c.a << " " << c.b;
  }
  EXPECT_TRUE(state::identical(Value(object(R"({"x":[1,{"y":2}]})")), Value(object(R"({"x":[1.0,{"y":2.0}]})"))));
  EXPECT_FALSE(state::identical(Value(object(R"({"x":[1,{"y":2}]})")), Value(object(R"({"x":[1,{"z":2}]})"))));
  EXPECT_FALSE(state::identical(Value(object(R"({"x":[1]})")), Value(object(R"({"x":[1,1]})"))));
  EXPECT_FALSE(state::identical(Value(object(R"({"x":[]})")), Value(object(R"({"x":{}})"))));

  Object stored = object(R"({"speed":0.0,"count":5})");
  EXPECT_EQ(text(state::diff(stored, object(R"({"speed":-0.0,"count":5.0})"))), R"({"speed":-0.0})");
}

TEST(Delta, MergingRemovesNullsAndReplacesWholeValues) {
  Object target = object(R"({"a":{"x":1,"y":2},"b":3,"c":4,"f":{"g":{"h":1,"i":2}}})");
  state::merge(target, object(R"({"a":{"x":9},"b":null,"missing":null,"d":[1],"f":{"g":{"i":null}}})"));
  // A record that arrives replaces the key's record; nulls inside it stay.
  EXPECT_EQ(text(target), R"({"a":{"x":9},"c":4,"d":[1],"f":{"g":{"i":null}}})");

  // A diff merged into a copy of the old object gives the new one.
  Object server = object(R"({"k1":1,"k2":[2],"k3":"three","k5":{"s":{"t":1,"u":[1]},"v":2}})");
  Object client = server;
  const Object now = object(R"({"k2":[2,2],"k3":"three","k4":null,"k5":{"s":{"t":1.5,"u":[1]},"w":{}}})");
  state::merge(client, state::diff(server, now));
  EXPECT_EQ(text(client), R"({"k2":[2,2],"k3":"three","k5":{"s":{"t":1.5,"u":[1]},"w":{}}})");
}

TEST(Delta, DiffThenMergeFollowsAnyChangeOfRecords) {
  // Random records of records, each changed in random ways: the client's
  // copy, merged delta by delta, is always the server's object but for the
  // keys that hold null, which travel as removals.
  sim::SplitMix64 rng{21};
  const auto leaf = [&]() -> Value {
    switch (rng.next() % 4) {
      case 0: return Value(static_cast<double>(rng.next() % 5) * 0.5);
      case 1: return Value(std::string(1, static_cast<char>('a' + rng.next() % 3)));
      case 2: return Value();
      default: return *sim::json::from_str<Value>("[1,2]");
    }
  };
  const auto without_nulls = [](const Object& o) {
    const auto strip = [](const auto& self, const Object& in) -> Object {
      Object out;
      for (const auto& [k, v] : in) {
        if (v.is_null()) continue;
        out.insert_or_assign(k, v.as_object() ? Value(self(self, *v.as_object())) : v);
      }
      return out;
    };
    return strip(strip, o);
  };
  const auto change = [&](const auto& self, Object& o, int depth) -> void {
    for (int i = 0; i < 3; ++i) {
      const std::string key(1, static_cast<char>('p' + rng.next() % 4));
      const std::uint64_t what = rng.next() % 5;
      auto at = o.find(key);
      if (what == 0) o.erase(key);
      else if (what == 1 && depth < 3) {
        Object inner = at != o.end() && at->second.as_object() ? *at->second.as_object() : Object();
        self(self, inner, depth + 1);
        o.insert_or_assign(key, Value(std::move(inner)));
      } else o.insert_or_assign(key, leaf());
    }
  };
  Object server_now;
  Object encoder;
  Object client;
  for (int step = 0; step < 400; ++step) {
    change(change, server_now, 0);
    state::merge(client, state::diff(encoder, server_now));
    ASSERT_EQ(encoder, server_now) << step;
    ASSERT_EQ(text(without_nulls(client)), text(without_nulls(server_now))) << step;
  }
}

}  // namespace
}  // namespace net
