// The value tree's own representation: keys in place or on the heap, lists
// that know whether they hold anything to give back, blocks kept per thread
// between trees, and the quick tree builder handing what it does not take to
// the careful one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "sim/core/json.hpp"

namespace sim {
namespace {

json::Value tree(std::string_view text) {
  auto r = json::from_str<json::Value>(text);
  EXPECT_TRUE(r.has_value()) << r.error();
  return r ? std::move(*r) : json::Value{};
}

TEST(JsonTree, KeysOfEveryLengthSurviveReadingCopyingAndMoving) {
  // Around the in-place limit of 15 bytes, and the short copies' edges.
  std::vector<std::string> keys;
  for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 7u, 8u, 9u, 15u, 16u, 17u, 40u}) keys.push_back(std::string(n, 'k') + "#");
  std::string text = "{";
  for (std::size_t i = 0; i < keys.size(); ++i) text += (i ? "," : "") + ("\"" + keys[i] + "\":" + std::to_string(i));
  text += "}";
  const json::Value read = tree(text);
  const json::Value copy = read;
  json::Value moved = json::Value(copy);
  json::Value target;
  target = std::move(moved);
  for (const json::Value* v : {&read, &copy, static_cast<const json::Value*>(&target)}) {
    const json::Object& o = *v->as_object();
    ASSERT_EQ(o.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const json::Value* member = v->get(keys[i]);
      ASSERT_NE(member, nullptr) << keys[i];
      EXPECT_EQ(member->as_number()->u, i) << keys[i];
    }
    for (std::size_t i = 1; i < o.size(); ++i) EXPECT_LT(o.members()[i - 1].first.view(), o.members()[i].first.view());
  }
  EXPECT_EQ(read, target);
  EXPECT_EQ(json::to_string(tree(json::to_string(read))), json::to_string(read));
}

TEST(JsonTree, AValueTakesOneItHolds) {
  json::Value v = tree(R"([["inner", {"a": "a string longer than a key's room"}], 2])");
  v = std::move((*v.as_array())[0]);
  EXPECT_EQ(json::to_string(v), R"(["inner",{"a":"a string longer than a key's room"}])");
  json::Value o = tree(R"({"only": {"kept": [1, 2, 3]}})");
  o = *o.get("only");
  EXPECT_EQ(json::to_string(o), R"({"kept":[1,2,3]})");
}

TEST(JsonTree, ChangingAListOfNumbersStillGivesBackWhatItThenHolds) {
  // A list read as plain numbers is dropped unread; once something that
  // holds memory is put in it through any changing access, it is not.
  // (The memory checker of the test build reports anything lost.)
  const std::string held = "a string that lives on the heap, longer than any small buffer";
  json::Value a = tree("[1, 2, 3]");
  (*a.as_array())[1] = json::Value(held);
  json::Value b = tree("[1, 2]");
  b.as_array()->push_back(json::Value(json::Value::Array{json::Value(held)}));
  json::Value c = tree(R"({"x": 1, "y": 2})");
  (*c.as_object())["y"] = json::Value(held);
  c.as_object()->insert_or_assign("a key too long to be kept in place", json::Value(1));
  json::Value d = tree("[0.5]");
  for (json::Value& e : *d.as_array()) e = json::Value(held);
  json::Value e = tree(R"({"x": 1})");
  json::Value f = e;  // a copy of a plain list, changed after
  f.as_object()->begin()->second = json::Value(held);
  EXPECT_EQ(json::to_string(a), "[1,\"" + held + "\",3]");
  EXPECT_EQ(json::to_string(b), "[1,2,[\"" + held + "\"]]");
  EXPECT_EQ(json::to_string(c), R"({"a key too long to be kept in place":1,"x":1,"y":")" + held + "\"}");
  EXPECT_EQ(json::to_string(d), "[\"" + held + "\"]");
  EXPECT_EQ(json::to_string(e), R"({"x":1})");
  EXPECT_EQ(json::to_string(f), R"({"x":")" + held + "\"}");
}

TEST(JsonTree, TreesMayBeDroppedOnAnotherThreadAndTheirRoomUsedAgain) {
  std::string text = "[";
  for (int i = 0; i < 2000; ++i)
    text += fmt::format(R"({}{{"id":{},"at":{{"x":1.5,"y":-2}},"tag":"t{}","marks":[1,2,3]}})", i ? "," : "", i, i);
  text += "]";
  const std::string expected = json::to_string(tree(text));
  // Built here, dropped there; built there, dropped here; each thread then
  // builds again from what it was given back.
  std::vector<json::Value> here;
  for (int i = 0; i < 3; ++i) here.push_back(tree(text));
  std::vector<json::Value> there;
  std::thread worker([&] {
    here.clear();
    for (int i = 0; i < 3; ++i) there.push_back(tree(text));
    for (const json::Value& v : there) EXPECT_EQ(json::to_string(v), expected);
  });
  worker.join();
  there.clear();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(json::to_string(tree(text)), expected);
}

TEST(JsonTree, KeysAreRankedByTheirBytesAndNoneMayComeTwice) {
  // Keys sharing their first eight bytes, a key and the same with a zero
  // byte after it, long keys, and objects of every size to forty members.
  const std::string keys[] = {"abcdefgh2", "abcdefgh", "abcdefgh10", "a\\u0000", "a", "",
                              "abcdefghijklmnopq", "abcdefghijklmnop", "\\u00e9", "Z", "b"};
  std::string text = "{";
  for (const std::string& k : keys) text += (text.size() > 1 ? ", \"" : "\"") + k + "\": 1";
  const json::Value ranked = tree(text + "}");
  std::vector<std::string> order;
  for (const auto& [k, v] : *ranked.as_object()) order.emplace_back(k);
  EXPECT_EQ(order, (std::vector<std::string>{"", "Z", "a", std::string("a\0", 2), "abcdefgh", "abcdefgh10",
                                             "abcdefgh2", "abcdefghijklmnop", "abcdefghijklmnopq", "b",
                                             "\xc3\xa9"}));
  for (int n = 1; n <= 40; ++n) {
    std::string object = "{";
    for (int i = n; i > 0; --i) object += fmt::format("{}\"key {}\":{}", i < n ? "," : "", i * 7919 % 1000, i);
    const json::Value v = tree(object + "}");
    ASSERT_EQ(v.as_object()->size(), static_cast<std::size_t>(n));
    EXPECT_TRUE(std::is_sorted(v.as_object()->begin(), v.as_object()->end(),
                               [](const auto& a, const auto& b) { return std::string_view(a.first) < std::string_view(b.first); }));
    // The same key again, last: refused where the careful reader meets it.
    const std::string twice = object + ",\"key " + std::to_string(n * 7919 % 1000) + "\":0}";
    EXPECT_EQ(json::from_str<json::Value>(twice).error(),
              "duplicate field `key " + std::to_string(n * 7919 % 1000) + "` at line 1 column " +
                  std::to_string(object.size() + 7 + std::to_string(n * 7919 % 1000).size()));
  }
  EXPECT_EQ(json::from_str<json::Value>(R"({"abcdefgh1": 1, "abcdefgh2": 2, "abcdefgh1": 3})").error(),
            "duplicate field `abcdefgh1` at line 1 column 44");
  EXPECT_EQ(json::from_str<json::Value>(R"({"aA": 1, "b": 2, "a\u0041": 3})").error(),
            "duplicate field `aA` at line 1 column 27");
}

TEST(JsonTree, WhatTheQuickBuilderLeavesIsBuiltTheSame) {
  // More members than it checks one by one, an escaped key, text with spaces
  // everywhere, a number of twenty digits and nesting near the limit.
  std::string many = "{";
  for (int i = 20; i > 0; --i) many += (i < 20 ? ", " : "") + ("\"k" + std::to_string(i) + "\": " + std::to_string(i));
  many += "}";
  const json::Value m = tree(many);
  ASSERT_EQ(m.as_object()->size(), 20u);
  EXPECT_EQ(m.as_object()->members().front().first, "k1");
  EXPECT_EQ(m.get("k20")->as_number()->u, 20u);
  EXPECT_EQ(json::to_string(tree(R"( { "\u0062" : [ 1 , { "a" : null } ] , "a" : true } )")),
            R"({"a":true,"b":[1,{"a":null}]})");
  const json::Value wide_list = tree("[123456789012345678901]");
  const json::Number* wide = (*wide_list.as_array())[0].as_number();
  EXPECT_EQ(wide->kind, json::Number::Kind::Float);
  EXPECT_EQ(wide->f, 1.2345678901234568e20);
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  EXPECT_EQ(json::to_string(tree(deep)), deep);
  EXPECT_EQ(json::from_str<json::Value>("[" + deep + "]").error(), "recursion limit exceeded at line 1 column 129");
}

}  // namespace
}  // namespace sim
