// Sequences of inbound items, made from bytes, handed to the server
// thread's handling without sockets: hellos, messages, design results,
// departures and ticks, for up to four connections. Whatever arrives, the
// lobby's invariants hold: one host among the members, unique ids, and a
// connection for every member.
#include <cstdint>
#include <span>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "net/admission/admission.hpp"
#include "net/game/stock.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "net/server/server.hpp"
#include "net/wire/frame.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/world/world.hpp"

namespace fuzz_lobby {

namespace {

void check(const net::Server& s) {
  std::size_t hosts = 0;
  for (const net::Member& m : s.lobby.members) {
    hosts += m.player.host ? 1 : 0;
    if (m.player.id == 0) __builtin_trap();
    bool has_conn = false;
    for (const net::Conn& c : s.conns) has_conn = has_conn || c.player == m.player.id;
    if (!has_conn) __builtin_trap();
  }
  if (hosts != (s.lobby.members.empty() ? 0u : 1u)) __builtin_trap();
  if (s.conns.size() != s.lobby.members.size()) __builtin_trap();
}

}  // namespace

TAVROSEL_FUZZ_TARGET(lobby) {
  using namespace net;
  ServerConfig config = ServerConfig::local_config();
  config.seed = 1;
  config.max_players = 3;
  config.password_tries = 3;
  auto made = Server::make(config);
  if (!made) __builtin_trap();
  Server& s = *made;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  int items = 0, ticks = 0;
  while (!in.empty() && items++ < 64) {
    const auto end = in.find('\n');
    std::string_view line = in.substr(0, end);
    in = end == std::string_view::npos ? std::string_view() : in.substr(end + 1);
    if (line.empty()) continue;
    const auto op = static_cast<std::uint8_t>(line[0]);
    const std::uint64_t conn = 1 + (op >> 4) % 4;
    const std::string_view rest = line.substr(1);
    switch (op % 6) {
      case 0: {
        std::optional<std::string> password;
        if (op & 8) password = std::string(rest.substr(0, 4));
        s.handle(Inbound{Inbound::Hello{Hello{std::string(rest), password}, std::nullopt, conn,
                                        SocketAddr::loopback(static_cast<std::uint16_t>(conn)), std::nullopt}});
        break;
      }
      case 1:
      case 2: {
        auto msg = frame::decode<ClientMsg>(bytes_of(rest));
        if (!msg || msg->get<ClientMsg::SubmitDesign>()) break;
        s.handle(Inbound{Inbound::Message{std::move(*msg), conn, std::nullopt}});
        break;
      }
      case 3:
        if (op & 8) s.handle(Inbound{Inbound::Design{stock_design(), conn}});
        else s.handle(Inbound{Inbound::Design{std::unexpected(std::string(rest)), conn}});
        break;
      case 4: s.handle(Inbound{Inbound::Gone{std::string(rest), conn}}); break;
      case 5:
        if (ticks < 40) {
          ++ticks;
          s.tick();
        }
        break;
    }
    check(s);
    // Nobody writes the frames: take them, as a writer would.
    for (Conn& c : s.conns)
      if (c.unsent)
        while (std::holds_alternative<Frame>(c.unsent->try_recv())) c.queued_bytes->store(0);
  }
  s.stop();
  return 0;
}

}  // namespace fuzz_lobby
