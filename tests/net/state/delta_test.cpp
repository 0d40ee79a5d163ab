#include <gtest/gtest.h>

#include <string>

#include "net/state/delta.hpp"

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
  EXPECT_EQ(text(state::diff(stored, now)), R"({"b":{"deep":[1,2,4],"x":0},"gone":null,"new":[],"nulled":null})");
  EXPECT_EQ(stored, now);  // a key whose value is null stays remembered
  EXPECT_TRUE(state::diff(stored, now).empty());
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
  Object target = object(R"({"a":{"x":1,"y":2},"b":3,"c":4})");
  state::merge(target, object(R"({"a":{"x":9},"b":null,"missing":null,"d":[1]})"));
  EXPECT_EQ(text(target), R"({"a":{"x":9},"c":4,"d":[1]})");

  // A diff merged into a copy of the old object gives the new one.
  Object server = object(R"({"k1":1,"k2":[2],"k3":"three"})");
  Object client = server;
  const Object now = object(R"({"k2":[2,2],"k3":"three","k4":null})");
  state::merge(client, state::diff(server, now));
  EXPECT_EQ(text(client), R"({"k2":[2,2],"k3":"three"})");
}

}  // namespace
}  // namespace net
