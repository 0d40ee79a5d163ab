/*
 * Decodes records that carry a deeply nested value under a key they do not know, and checks that
 * the depth is refused with its own error.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/protocol/events.hpp"
#include "net/protocol/lobby.hpp"
#include "net/wire/frame.hpp"

namespace net {
namespace {

// A peer's JSON nested past the reader's limit is refused wherever it stands,
// even under a key the record skips.
template <class T>
std::string nested_under(const std::string& prefix) {
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  // The prefix must leave its object open and be ready for another key. Closing one brace is
  // enough even for the two that Kill opens, since the error comes before the end.
  auto r = frame::decode<T>(bytes_of(prefix + "\"later\":" + deep + "}"));
  return r ? std::string("read") : r.error();
}

TEST(Nesting, EveryRecordReaderKeepsTheLimit) {
  const std::string refused = "recursion limit exceeded";
  EXPECT_NE(nested_under<MatchSettings>(R"({"map":"a","mode":"Teams","time_limit_s":1,"score_limit":1,"bots":1,)")
                .find(refused),
            std::string::npos);
  // A lone brace lacks the required fields too, but those are missed only at the object's end, so
  // the depth is reported first.
  EXPECT_NE(nested_under<LobbyState>("{").find(refused), std::string::npos);
  EXPECT_NE(nested_under<Results>("{").find(refused), std::string::npos);
  EXPECT_NE(nested_under<Scoreboard>("{").find(refused), std::string::npos);
  EXPECT_NE(nested_under<SlotInfo>("{").find(refused), std::string::npos);
  EXPECT_NE(nested_under<GameEvent>(R"({"Kill":{"victim":1,"team_kill":false,"text":"t",)").find(refused),
            std::string::npos);
  // 128 levels are within it.
  const std::string deepest = std::string(127, '[') + std::string(127, ']');
  // The record's own object is one level and the 127 arrays make up the rest.
  EXPECT_TRUE(frame::decode<ChatLine>(bytes_of(R"({"name":"a","text":"b","x":)" + deepest + "}")).has_value());
}

}  // namespace
}  // namespace net
