// Reading and checking map texts: the nine checks in their order, their
// sentences, the bounds on what a text from outside may hold.

#include <gtest/gtest.h>

#include <string>

#include "sim/maps/map.hpp"

namespace sim {
namespace {

// A small valid map text; `edit` pieces replace the named parts.
struct Text {
  // Each member is raw JSON pasted in unescaped, so a string value carries its own quotes and a
  // case can put in a number, list or word of any shape.
  std::string format = R"("tavrosel-map")";
  std::string version = "2";
  std::string half_size = "100";
  std::string obstacles = R"([{"material":"concrete","outline":[[0,0],[10,0],[10,10],[0,10]],"kind":"building"}])";
  std::string team_spawns = R"([[{"x":-80,"y":0,"facing":0}],[{"x":80,"y":0,"facing":3.1416}]])";
  std::string ffa = R"([{"x":0,"y":-80,"facing":1.5708}])";
  // Unlike the members above, this piece brings its own key and trailing comma, so an empty string
  // leaves the whole entry out and the text stays valid JSON; extra works the same way.
  std::string objectives = R"("objectives":[{"x":5,"y":-30,"radius":22}],)";
  std::string extra;

  // The vehicle width comes last and closes the object without a comma, which is what lets the
  // optional pieces before it end in one.
  std::string str() const {
    return R"({"format":)" + format + R"(,"version":)" + version +
           R"(,"name":"Test","description":"A test map.","half_size":)" + half_size + R"(,"obstacles":)" + obstacles +
           R"(,"team_spawns":)" + team_spawns + R"(,"ffa_spawns":)" + ffa + "," + objectives + extra +
           R"("max_vehicle_width":6})";
  }
};

// A text that reads gives the marker "(read)", so one comparison covers both outcomes and a
// failure prints the real refusal.
std::string error_of(const Text& t) {
  auto m = Map::from_json(t.str());
  return m ? std::string("(read)") : m.error();
}

TEST(MapFile, ReadsAValidText) {
  Text t;
  // Members the format does not need, nested lists, objects and null among them, must not stop the
  // read.
  t.extra = R"("place":"Nowhere","license":"CC0","source":{"tool":[1,2,null]},"unknown":[{}],)";
  auto m = Map::from_json(t.str());
  ASSERT_TRUE(m.has_value()) << m.error();
  EXPECT_EQ(m->name, "Test");
  EXPECT_EQ(m->place, "Nowhere");
  EXPECT_EQ(m->attribution, "");
  EXPECT_EQ(m->half_size, 100.0);
  ASSERT_EQ(m->obstacles.size(), 1u);
  EXPECT_EQ(m->team_spawns[1][0].pos, (Vec2{80.0, 0.0}));
  ASSERT_EQ(m->objectives.size(), 1u);
  EXPECT_EQ(m->objectives[0].radius, 22.0);
  EXPECT_EQ(m->max_vehicle_width, 6.0);
}

TEST(MapFile, RefusalsInTheirOrder) {
  struct Case {
    const char* what;
    Text text;
    std::string error;
  };
  std::vector<Case> cases;
  // Each case starts from a fresh valid Text, so a refusal can only come from what its own edit
  // changed.
  auto add = [&](const char* what, auto edit, std::string error) {
    Text t;
    edit(t);
    cases.push_back({what, t, std::move(error)});
  };
  add("size 10", [](Text& t) { t.half_size = "10"; }, "map size 10 is out of range");
  add("size 2000.5", [](Text& t) { t.half_size = "2000.5"; }, "map size 2000.5 is out of range");
  add("size 2500", [](Text& t) { t.half_size = "2500"; }, "map size 2500 is out of range");
  add("version 3", [](Text& t) { t.version = "3"; }, "map file version 3 is not supported (this program reads up to 2)");
  add("version 0", [](Text& t) { t.version = "0"; }, "map file version 0 is not supported (this program reads up to 2)");
  add("format case", [](Text& t) { t.format = R"("Tavrosel-map")"; }, "not a map file (format 'Tavrosel-map')");
  // Both the format and the version are wrong here; the sentence shows which check comes first.
  add("format before version", [](Text& t) { t.format = R"("map")"; t.version = "9"; }, "not a map file (format 'map')");
  // Obstacles are counted from 0, and water is a known material. The third has an empty outline
  // too, but its material is reported first.
  add("material", [](Text& t) {
    t.obstacles = R"([{"material":"concrete","outline":[[0,0],[1,0],[0,1]]},{"material":"water","outline":[[5,5],[6,5],[5,6]]},{"material":"Concrete","outline":[]}])";
  }, "obstacle 2: unknown material 'Concrete'");
  // The corner is 0.00001 beyond the half size of 100. A corner 0.000001 beyond is accepted
  // further down, so the tolerance lies between the two.
  add("off the map", [](Text& t) { t.obstacles = R"([{"material":"steel","outline":[[0,0],[100.00001,0],[0,1]]}])"; },
      "obstacle 0 is off the map");
  add("two coincide", [](Text& t) { t.obstacles = R"([{"material":"steel","outline":[[0,0],[1,0],[1,0]]}])"; },
      "obstacle 0 is not a simple polygon");
  add("on a line", [](Text& t) { t.obstacles = R"([{"material":"steel","outline":[[0,0],[1,0],[2,0],[3,0]]}])"; },
      "obstacle 0 is not a simple polygon");
  // The side from (0,0) to (1,1) crosses the side from (1,0) to (0,1) at (0.5, 0.5).
  add("bow tie", [](Text& t) { t.obstacles = R"([{"material":"steel","outline":[[0,0],[1,1],[1,0],[0,1]]}])"; },
      "obstacle 0 is not a simple polygon");
  add("empty outline", [](Text& t) { t.obstacles = R"([{"material":"water","outline":[]}])"; },
      "obstacle 0 is not a simple polygon");
  add("spawn", [](Text& t) { t.half_size = "200"; t.ffa = R"([{"x":0,"y":0,"facing":0},{"x":-200.5,"y":3,"facing":0}])"; },
      "spawn point (-200.5, 3) is off the map");
  // A spawn point must lie strictly inside the half size, while an obstacle's corner may sit on
  // the edge.
  add("spawn on the edge", [](Text& t) { t.ffa = R"([{"x":100,"y":0,"facing":0}])"; },
      "spawn point (100, 0) is off the map");
  // The lower bound is exclusive: 2 is refused and 2.01 is read in the next test. The half size is
  // likewise excluded at the top.
  add("radius 2", [](Text& t) { t.objectives = R"("objectives":[{"x":1,"y":2,"radius":2}],)"; },
      "objective (1, 2) is off the map or of a bad size");
  add("radius half size", [](Text& t) { t.objectives = R"("objectives":[{"x":1,"y":2,"radius":100}],)"; },
      "objective (1, 2) is off the map or of a bad size");
  add("bad objective before missing spawns", [](Text& t) {
    t.ffa = "[]";
    t.objectives = R"("objectives":[{"x":0.5,"y":2,"radius":1}],)";
  }, "objective (0.5, 2) is off the map or of a bad size");
  add("missing spawns", [](Text& t) { t.ffa = "[]"; },
      "a map needs spawn points for both teams and for a free-for-all");
  // Both team lists are present but the first is empty. A text with only one list is refused
  // earlier, as a fault of the text itself.
  add("missing team spawns", [](Text& t) { t.team_spawns = R"([[],[{"x":80,"y":0,"facing":0}]])"; },
      "a map needs spawn points for both teams and for a free-for-all");
  for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.what;
}

TEST(MapFile, EdgesThatAreAccepted) {
  Text t;
  t.half_size = "2000";
  EXPECT_EQ(error_of(t), "(read)");
  t = Text{};
  t.version = "1";
  EXPECT_EQ(error_of(t), "(read)");
  t = Text{};
  t.objectives = R"("objectives":[{"x":1,"y":2,"radius":2.01}],)";
  EXPECT_EQ(error_of(t), "(read)");
  t = Text{};
  // On the edge, and a millionth of a metre beyond it; a repeated closing point.
  t.obstacles = R"([{"material":"concrete","outline":[[90,90],[100,90],[100.000001,100],[90,100],[90,90]]}])";
  auto m = Map::from_json(t.str());
  ASSERT_TRUE(m.has_value()) << m.error();
  // Five corners were written; the last repeats the first and is dropped, leaving four.
  EXPECT_EQ(m->obstacles[0].outline().size(), 4u);
  // No objectives, no place; widths that are no width give 0.
  t = Text{};
  t.objectives = "";
  for (const char* w : {"-3", "0", "null"}) {
    std::string s = t.str();
    // The 21 characters are the quoted key, the colon and the single digit 6; the closing brace
    // stays. A default width of another length needs another count.
    s.replace(s.find(R"("max_vehicle_width":6)"), 21, std::string(R"("max_vehicle_width":)") + w);
    auto mw = Map::from_json(s);
    ASSERT_TRUE(mw.has_value()) << mw.error();
    EXPECT_EQ(mw->max_vehicle_width, 0.0);
    EXPECT_TRUE(mw->objectives.empty());
    EXPECT_EQ(mw->place, "");
  }
}

TEST(MapFile, FaultsOfTheTextItself) {
  // Cutting the first character of this text drops its opening brace, so it can be spliced behind
  // another name to make a duplicate.
  const std::string good = Text{}.str();
  for (const std::string& bad : {
           good + " x",                                                           // text after the object
           "[" + good + "]",                                                      // not an object
           std::string(R"({"name":"A",)") + good.substr(1),                      // a second name
           [&] { Text t; t.version = "2.0"; return t.str(); }(),                   // a version with a fraction
           [&] { Text t; t.team_spawns = R"([[{"x":1,"y":0,"facing":0}]])"; return t.str(); }(),  // one team
           [&] { Text t; t.obstacles = R"([{"material":"steel","outline":[[0,0,1]]}])"; return t.str(); }(),
       }) {
    auto m = Map::from_json(bad);
    ASSERT_FALSE(m.has_value()) << bad;
    // Searching backwards from position 0 can only match at the start, so this tests the prefix.
    // The colon sets these faults apart from the refusal that quotes the format word.
    EXPECT_EQ(m.error().rfind("not a map file: ", 0), 0u) << m.error();
  }
  std::string no_name = good;
  // The 14 characters include the trailing comma, so what remains is valid JSON that lacks only
  // the name.
  no_name.erase(no_name.find(R"("name":"Test",)"), 14);
  auto m = Map::from_json(no_name);
  ASSERT_FALSE(m.has_value());
  EXPECT_NE(m.error().find("name"), std::string::npos) << m.error();
}

// A text from outside: sizes are refused before anything is built, and a
// refusal of a named file is one sentence naming it.
TEST(MapFile, BoundsAndNamedRefusals) {
  // The file name must follow straight after the opening words, at position 13.
  EXPECT_EQ(Map::read("arena.json", R"({"format":"x"})").error().find("arena.json"), 0u + std::string("the map file ").size());
  auto big = Map::read("big.json", std::string(maps::max_text_bytes + 1, ' '));
  ASSERT_FALSE(big.has_value());
  EXPECT_NE(big.error().find("big.json"), std::string::npos);
  EXPECT_EQ(big.error().find('\n'), std::string::npos);

  Text t;
  std::string many = "[";
  // The loop runs to the limit inclusive, giving 1025 obstacles. Each also has an unknown material
  // and no corners, so the count must be checked before any single obstacle.
  for (std::size_t i = 0; i <= maps::max_obstacles; ++i) many += std::string(i ? "," : "") + R"({"material":"x","outline":[]})";
  t.obstacles = many + "]";
  EXPECT_EQ(error_of(t), "a map may have at most 1024 obstacles");
  t = Text{};
  std::string corners = R"([{"material":"steel","outline":[)";
  // One corner too many, all on the same point: the corner count has to be refused before the
  // outline's shape is judged.
  for (std::size_t i = 0; i <= maps::max_outline_corners; ++i) corners += std::string(i ? "," : "") + "[0,0]";
  t.obstacles = corners + "]}]";
  EXPECT_EQ(error_of(t), "obstacle 0 has more than 512 corners");
  // The format word and a material are quoted cut to 80 characters, without
  // their control characters.
  t = Text{};
  t.format = "\"tavrosel-map\\n" + std::string(200, 'x') + "\"";
  // The line break is removed before the cut: 12 characters of the word and 68 of the filler make
  // 80.
  EXPECT_EQ(error_of(t), "not a map file (format 'tavrosel-map" + std::string(68, 'x') + "')");
  t = Text{};
  // The raw string leaves the escapes for the JSON reader, which turns them into a bell, a
  // carriage return and a line feed. They vanish without a space in their place.
  t.obstacles = R"([{"material":"stone\u0007\r\nwall","outline":[]}])";
  EXPECT_EQ(error_of(t), "obstacle 0: unknown material 'stonewall'");
  // A file name that is no plain text is shown without its control characters.
  auto odd = Map::read("a\nb.json", "{}");
  ASSERT_FALSE(odd.has_value());
  EXPECT_EQ(odd.error().find('\n'), std::string::npos) << odd.error();
}

}  // namespace
}  // namespace sim
