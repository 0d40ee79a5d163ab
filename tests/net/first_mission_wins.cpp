// How often a new player wins the first career mission: m01 played with
// each starter over seeds 1 to 30, a computer driver of the lowest skill at
// the player's controls (tests/net/game/first_mission.hpp). Prints the count
// of wins per starter, and with --seeds each seed's end.
//
// Usage: first_mission_wins [--seeds] [--jobs N] [--count N]

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "tests/net/game/first_mission.hpp"

int main(int argc, char** argv) {
  bool seeds = false;
  unsigned jobs = 2;
  std::uint64_t count = 30;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seeds") == 0) seeds = true;
    else if (std::strcmp(argv[i], "--jobs") == 0 && i + 1 < argc) jobs = static_cast<unsigned>(std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) count = std::strtoull(argv[++i], nullptr, 10);
    else {
      std::fprintf(stderr, "usage: first_mission_wins [--seeds] [--jobs N] [--count N]\n");
      return 2;
    }
  }
  if (jobs == 0) jobs = 1;
  using namespace net;
  const std::vector<AcceptedDesign>& starters = first_mission::starters();
  const std::size_t n = starters.size() * count;
  std::vector<first_mission::Played> played(n);
  std::vector<std::string> failed(n);
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned j = 0; j < jobs; ++j)
    workers.emplace_back([&] {
      for (std::size_t k = next++; k < n; k = next++) {
        try {
          played[k] = first_mission::play(starters[k / count], k % count + 1);
        } catch (const std::exception& e) {
          failed[k] = e.what();
        }
      }
    });
  for (std::thread& t : workers) t.join();
  int status = 0;
  for (std::size_t s = 0; s < starters.size(); ++s) {
    std::uint64_t won = 0;
    for (std::uint64_t k = 0; k < count; ++k) {
      const std::size_t at = s * count + k;
      if (!failed[at].empty()) {
        std::fprintf(stderr, "%s, seed %llu: %s\n", starters[s].name.c_str(), static_cast<unsigned long long>(k + 1),
                     failed[at].c_str());
        status = 1;
        continue;
      }
      won += played[at].won ? 1 : 0;
      if (seeds)
        std::printf("%s seed %2llu: %s at %.1f s (%s)\n", starters[s].name.c_str(), static_cast<unsigned long long>(k + 1),
                    played[at].won ? "won " : "lost", played[at].seconds, played[at].reason.c_str());
    }
    std::printf("%s: %llu of %llu won\n", starters[s].name.c_str(), static_cast<unsigned long long>(won),
                static_cast<unsigned long long>(count));
  }
  return status;
}
