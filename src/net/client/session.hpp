#pragma once
// What the connection keeps of a match it follows, and what its threads hand
// to `Client::poll`: the match copy with its world, the compiled designs,
// the messages as read. The match view and the connection include this; the
// other screens need only net/client/client.hpp.

#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "net/client/client.hpp"
#include "net/protocol/apply.hpp"
#include "net/protocol/server_msg.hpp"
#include "net/state/replication.hpp"

namespace net {

// The client side of one match: built whole from a match start, updated by
// the ticks.
struct Session {
  std::optional<double> ends_at;           // world time the match ends, s
  state::Replica replica;                  // the world copy
  MatchSettings settings;
  std::vector<SlotInfo> slots;             // slot i describes unit i
  Scoreboard scoreboard;
  std::vector<std::string> problems;       // the last 100 met while following the match, oldest first
  std::vector<DesignPair> designs;         // every design the server sent, in arrival order
  std::string started;                     // UTC stamp of the match start on this computer
  std::optional<std::pair<Results, double>> decided;
  std::uint64_t seed = 0;

  static constexpr std::size_t max_problems = 100;
  void problem(std::string text);
};

// What the connection threads hand to `poll`.
struct FromServer {
  struct Message {
    ServerMsg msg;
    ArrivedVehicles vehicles;  // compiled for the designs the message carries
  };
  struct RoundTrip {
    std::chrono::microseconds time{};
  };
  struct Lost {
    std::string reason;
  };
  std::variant<Message, RoundTrip, Lost> value;
};

namespace client {

// The reader thread's compiled designs, by their whole text.
using DesignCache = std::unordered_map<std::string, sim::Vehicle>;

// The vehicles of the designs a message carries, compiled or taken from the
// cache; the sentence that ends the connection when one cannot be built.
sim::Result<ArrivedVehicles> build_vehicles(const ServerMsg& msg, DesignCache& cache);

// The shots that read back, and the last reading error.
std::pair<std::vector<sim::Shot>, std::optional<std::string>> decode_shots(const sim::World& world,
                                                                           const std::vector<sim::json::Value>& shots);

}  // namespace client

}  // namespace net
