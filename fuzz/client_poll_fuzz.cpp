// Server messages from bytes, one a line, through a client's poll, after a
// match start on an empty Crossroads: whatever a server sends, the client
// ends the connection with a sentence or follows the match, and a slot
// index never sizes its lists by itself.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "net/client/session.hpp"
#include "net/state/replication.hpp"
#include "net/wire/frame.hpp"
#include "sim/maps/builtin.hpp"

namespace fuzz_client_poll {

namespace {

const net::ServerMsg& empty_start() {
  static const net::ServerMsg start = [] {
    net::MatchStart m;
    m.map = "Crossroads";
    sim::World w = sim::World::from_map(*sim::maps::by_name("Crossroads"), 1);
    m.world.object = net::state::world_object(w);
    return net::ServerMsg{net::ServerMsg::MatchStart{std::move(m)}};
  }();
  return start;
}

}  // namespace

TAVROSEL_FUZZ_TARGET(client_poll) {
  using namespace net;
  auto [out_tx, out_rx] = channel<Bytes>();
  auto [in_tx, in_rx] = channel<FromServer>();
  Client c(std::move(out_tx), std::move(in_rx), TcpStream());
  net::client::DesignCache cache;
  (void)in_tx.send(FromServer{FromServer::Message{empty_start(), {}}});
  std::string_view in(reinterpret_cast<const char*>(data), size);
  int items = 0;
  while (!in.empty() && items++ < 32) {
    const auto end = in.find('\n');
    const std::string_view line = in.substr(0, end);
    in = end == std::string_view::npos ? std::string_view() : in.substr(end + 1);
    auto msg = frame::decode<ServerMsg>(bytes_of(line));
    if (!msg) continue;
    auto vehicles = net::client::build_vehicles(*msg, cache);
    if (!vehicles) (void)in_tx.send(FromServer{FromServer::Lost{vehicles.error()}});
    else (void)in_tx.send(FromServer{FromServer::Message{std::move(*msg), std::move(*vehicles)}});
    (void)c.poll();
  }
  (void)c.poll();
  return 0;
}

}  // namespace fuzz_client_poll
