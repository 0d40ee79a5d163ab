// Which waiting connection makes room for a newcomer.

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "net/server/threads.hpp"

namespace net {
namespace {

using server::Room;

struct Case {
  const char* what;
  std::vector<std::string_view> waiting;  // oldest first
  std::string_view newcomer;
  Room room;
  std::size_t places = 6;
};

// The addresses in turn, `each` times over.
std::vector<std::string_view> held_by(std::vector<std::string_view> addresses, std::size_t each) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < each; ++i) out.insert(out.end(), addresses.begin(), addresses.end());
  return out;
}

TEST(WaitingRoom, TheAddressHoldingTheMostGivesWay) {
  const Room free{Room::Free{}}, refused{Room::Refused{}};
  auto give = [](std::size_t i) { return Room{Room::GiveWay{i}}; };
  // Tables of 6 places (unless a case says otherwise), 4 per address.
  const std::vector<Case> cases = {
      {"room left", {"a", "b", "a"}, "c", free},
      {"room left, but the newcomer's address holds its 4", {"a", "b", "a", "a", "a"}, "a", give(0)},
      {"full: the oldest of the address holding the most, not the oldest of all", {"p", "a", "b", "a", "b", "a"}, "c", give(1)},
      {"full, two addresses alike: the one whose oldest is oldest", {"p", "b", "a", "a", "b", "a", "b", "q"}, "c", give(1), 8},
      {"full, the newcomer's address holds the most", {"a", "b", "a", "b", "a", "p"}, "a", give(0)},
      {"full, three held by one address are enough", {"p", "q", "a", "r", "a", "a"}, "c", give(2)},
      {"full of addresses holding one or two", {"a", "b", "c", "a", "b", "c"}, "d", refused},
      {"full of them, a newcomer from one of them", {"a", "b", "c", "a", "b", "c"}, "a", refused},
  };
  for (const Case& c : cases) EXPECT_EQ(server::room_for(c.waiting, c.newcomer, c.places, 4), c.room) << c.what;

  // The server's own sizes: twenty flooding addresses, three or four
  // places each, and a player whose hello is late holding one.
  std::vector<std::string_view> flood = {"127.0.0.1"};
  const std::vector<std::string_view> twenty = {"127.0.0.2",  "127.0.0.3",  "127.0.0.4",  "127.0.0.5",  "127.0.0.6",
                                                "127.0.0.7",  "127.0.0.8",  "127.0.0.9",  "127.0.0.10", "127.0.0.11",
                                                "127.0.0.12", "127.0.0.13", "127.0.0.14", "127.0.0.15", "127.0.0.16",
                                                "127.0.0.17", "127.0.0.18", "127.0.0.19", "127.0.0.20", "127.0.0.21"};
  const auto three = held_by(twenty, 3);
  flood.insert(flood.end(), three.begin(), three.end());
  flood.insert(flood.end(), twenty.begin(), twenty.begin() + 3);  // 64 in all
  ASSERT_EQ(flood.size(), 64u);
  for (std::string_view from : {std::string_view("127.0.0.9"), std::string_view("127.0.0.30")})
    EXPECT_EQ(server::room_for(flood, from, 64, 16), give(1)) << from;  // 127.0.0.2's oldest, never the player's
  // Sixty-four addresses holding one each.
  std::vector<std::string> many;
  for (int i = 0; i < 64; ++i) many.push_back("127.0.1." + std::to_string(i));
  const std::vector<std::string_view> ones(many.begin(), many.end());
  EXPECT_EQ(server::room_for(ones, "127.0.2.1", 64, 16), refused);
}

}  // namespace
}  // namespace net
