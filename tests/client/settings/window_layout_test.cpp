// The designer windows' memory and its stored form.
#include "client/settings/window_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "sim/core/json.hpp"

using namespace client::window_layout;
namespace json = sim::json;

TEST(WindowLayout, Operations) {
  WindowLayout l;
  // set_open creates the memory if the id is new and returns a reference to the stored entry, so
  // the later write through m is seen by collapsed(). reset() drops that entry, so m must not be
  // used after it.
  WinMemory& m = l.set_open("summary", true);
  EXPECT_TRUE(m.open);
  EXPECT_FALSE(m.collapsed);
  EXPECT_FALSE(m.rect);
  EXPECT_FALSE(m.cap);
  EXPECT_FALSE(l.collapsed("nowhere"));
  m.collapsed = true;
  EXPECT_TRUE(l.collapsed("summary"));
  // The preset replaces what was there: "summary" goes, and three pairs with one repeated id leave
  // two windows.
  const std::vector<std::pair<std::string, bool>> preset{{"crew", true}, {"doors", false}, {"crew", false}};
  l.reset(preset);
  ASSERT_EQ(l.windows.size(), 2u);
  EXPECT_FALSE(l.windows.at("crew").open);  // the last value given wins
  l.reset({});
  EXPECT_TRUE(l.windows.empty());
}

TEST(WindowLayout, StoredForm) {
  WindowLayout l;
  l.set_open("summary", true).rect = std::array<float, 4>{12.0f, 40.0f, 300.0f, 250.0f};
  auto& crew = l.set_open("crew", false);
  crew.cap = NAN;  // not finite: written as null
  // Windows come out in key order, "crew" before "summary", whatever the order of the calls.
  // Absent values are written as null, not left out.
  EXPECT_EQ(json::to_string(l),
            R"({"windows":{"crew":{"open":false,"collapsed":false,"rect":null,"cap":null},)"
            R"("summary":{"open":true,"collapsed":false,"rect":[12.0,40.0,300.0,250.0],"cap":null}}})");
  auto back = json::from_str<WindowLayout>(json::to_string(l));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->windows.at("summary").rect, l.windows.at("summary").rect);
  // The NaN was stored as null, so it comes back as no cap at all.
  EXPECT_FALSE(back->windows.at("crew").cap);
}

TEST(WindowLayout, Reading) {
  // A missing "windows" means none, unknown keys are skipped, and an array is read as the members
  // in order, so "[]" and "[{}]" are valid too.
  for (const char* empty : {"{}", R"({"windows":{}})", R"({"other":5})", "[]", "[{}]"}) {
    auto l = json::from_str<WindowLayout>(empty);
    ASSERT_TRUE(l) << empty << ": " << l.error();
    EXPECT_TRUE(l->windows.empty()) << empty;
  }
  auto only_open = json::from_str<WindowLayout>(R"({"windows":{"view":{"open":true,"zoom":3}}})");
  ASSERT_TRUE(only_open) << only_open.error();
  WinMemory open;
  open.open = true;
  // Fields left out keep their defaults, and the unknown "zoom" is ignored.
  EXPECT_EQ(only_open->windows.at("view"), open);
  // The array form fills open, then collapsed; the rest stay at their defaults.
  auto array_memory = json::from_str<WindowLayout>(R"({"windows":{"view":[true,true]}})");
  ASSERT_TRUE(array_memory) << array_memory.error();
  EXPECT_TRUE(array_memory->windows.at("view").collapsed);
  // Refused are a field given twice, at either level, a list in place of the map of windows, and a
  // rect without exactly four numbers.
  for (const char* bad : {R"({"windows":{"a":{"open":true,"open":false}}})", R"({"windows":[]})",
                          R"({"windows":{},"windows":{}})", R"({"windows":{"a":{"rect":[1,2,3]}}})"})
    EXPECT_FALSE(json::from_str<WindowLayout>(bad)) << bad;
  // Window ids are a map's keys: of one id given twice the later memory stands.
  auto twice = json::from_str<WindowLayout>(R"({"windows":{"a":{"open":true}, "a":{"collapsed":true}}})");
  ASSERT_TRUE(twice) << twice.error();
  ASSERT_EQ(twice->windows.size(), 1u);
  // The later memory replaces the earlier one whole; the two are not merged, so the first one's
  // open is lost.
  EXPECT_FALSE(twice->windows.at("a").open);
  EXPECT_TRUE(twice->windows.at("a").collapsed);
}
