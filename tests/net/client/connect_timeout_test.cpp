// The connect time-out at its real value, alone in its file: it takes 5 s.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <thread>

#include "net/client/client.hpp"
#include "tests/net/raw_peer.hpp"

namespace net {
namespace {

using namespace testing;
using namespace std::chrono_literals;

TEST(Connect, SilentServerAtTheRealTimeOut) {
  RawServer silent;
  std::thread t([&] {
    RawPeer p = silent.accept();
    (void)p.receive(1 << 20, 6000ms);
  });
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(Client::connect(fmt::format("127.0.0.1:{}", silent.port()), "Anna", std::nullopt).error(),
            "the server did not answer");
  EXPECT_GE(std::chrono::steady_clock::now() - began, 4900ms);
  t.join();
}

}  // namespace
}  // namespace net
