#pragma once
// Loopback connections with a raw peer at one end and a stream of the
// socket layer under test at the other.

#include <chrono>
#include <stdexcept>
#include <utility>

#include "net/platform/socket.hpp"
#include "tests/net/raw_peer.hpp"

namespace net::testing {

struct RawLink {
  TcpStream ours;
  RawPeer peer;
};

// The raw peer connects; our end is accepted by a listener.
inline RawLink raw_peer_connecting() {
  auto listener = TcpListener::bind("127.0.0.1", 0);
  if (!listener) throw std::runtime_error(listener.error().message);
  RawPeer peer = RawPeer::connect_to(listener->local_addr()->port());
  auto accepted = listener->accept();
  if (!accepted) throw std::runtime_error(accepted.error().message);
  return {std::move(accepted->first), std::move(peer)};
}

// Our end connects to a raw server, which accepts the raw peer.
inline RawLink connecting_to(RawServer& server) {
  auto ours = TcpStream::connect(SocketAddr::loopback(server.port()), std::chrono::seconds(2));
  if (!ours) throw std::runtime_error(ours.error().message);
  return {std::move(*ours), server.accept()};
}

}  // namespace net::testing
