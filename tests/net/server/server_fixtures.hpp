#pragma once
// A server record fed by hand, without sockets, and the frames its players'
// queues hold; and helpers for servers started on loopback.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/server/server.hpp"
#include "net/wire/frame.hpp"
#include "net/wire/hello.hpp"
#include "tests/wait_until.hpp"

namespace net::testing {

using waiting::wait_until;

inline ServerConfig quiet_config() {
  ServerConfig c = ServerConfig::local_config();
  c.local = false;  // log, but into the copy
  c.log_copy = std::make_shared<LogCopy>();
  c.seed = 7;
  return c;
}

inline Server make_server(ServerConfig c = quiet_config()) {
  auto s = Server::make(std::move(c));
  if (!s) throw std::runtime_error(s.error());
  return std::move(*s);
}

inline SocketAddr peer_addr(std::uint16_t port = 40000) { return SocketAddr::loopback(port); }

// Feeds a hello of a connection without a socket.
inline void say_hello(Server& s, std::uint64_t conn, std::string name, std::optional<std::string> password = std::nullopt,
                  SocketAddr peer = peer_addr()) {
  s.handle(Inbound{Inbound::Hello{Hello{std::move(name), std::move(password)}, std::nullopt, conn, peer, std::nullopt}});
}

inline void message(Server& s, std::uint64_t conn, ClientMsg msg) {
  s.handle(Inbound{Inbound::Message{std::move(msg), conn, std::nullopt}});
}

// The frames waiting in the queue of the player at this position, taken out.
inline std::vector<Bytes> take_frames(Server& s, std::size_t pos) {
  std::vector<Bytes> out;
  auto& q = *s.conns.at(pos).unsent;
  for (;;) {
    auto got = q.try_recv();
    auto* f = std::get_if<Frame>(&got);
    if (!f) break;
    s.conns[pos].queued_bytes->fetch_sub(std::min<std::uint64_t>(s.conns[pos].queued_bytes->load(), (*f)->size()));
    out.push_back(**f);
  }
  return out;
}

inline Bytes payload_of(const Bytes& frame) {
  MemoryInput in(frame);
  auto p = frame::read(in, frame::server_limit);
  if (!p) throw std::runtime_error(p.error().message);
  return *p;
}

inline ServerMsg msg_of(const Bytes& frame) {
  auto m = frame::decode<ServerMsg>(payload_of(frame));
  if (!m) throw std::runtime_error(m.error());
  return *m;
}

// The server messages in the queue, the first frame (the hello's reply) left out when asked.
inline std::vector<ServerMsg> take_msgs(Server& s, std::size_t pos, bool skip_reply = false) {
  std::vector<ServerMsg> out;
  auto frames = take_frames(s, pos);
  for (std::size_t i = skip_reply ? 1 : 0; i < frames.size(); ++i) out.push_back(msg_of(frames[i]));
  return out;
}

inline std::vector<std::string> refusals(const std::vector<ServerMsg>& msgs) {
  std::vector<std::string> out;
  for (const ServerMsg& m : msgs)
    if (const auto* r = m.get<ServerMsg::Refused>()) out.push_back(r->reason);
  return out;
}

inline std::vector<std::string> chat_texts(const std::vector<ServerMsg>& msgs) {
  std::vector<std::string> out;
  for (const ServerMsg& m : msgs)
    if (const auto* c = m.get<ServerMsg::Chat>()) out.push_back(c->line.text);
  return out;
}

inline std::vector<std::string> log_lines(const ServerConfig& c) {
  auto l = c.log_copy->lock();
  std::vector<std::string> out;
  // Without the time of day in front ("hh:mm:ss ").
  for (const std::string& line : **l) out.push_back(line.substr(9));
  return out;
}

inline bool logged(const std::shared_ptr<LogCopy>& copy, std::string_view text) {
  auto l = copy->lock();
  for (const std::string& line : **l)
    if (line.size() > 9 && line.substr(9) == text) return true;
  return false;
}

// Waits up to `within` for the line.
inline bool wait_logged(const std::shared_ptr<LogCopy>& copy, std::string_view text,
                        std::chrono::milliseconds within = std::chrono::seconds(5)) {
  return wait_until([&] { return logged(copy, text); }, within);
}

}  // namespace net::testing
