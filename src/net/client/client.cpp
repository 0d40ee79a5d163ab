// Connecting, the connection's threads, and sending.

#include "net/client/session.hpp"

#include "net/protocol/client_msg.hpp"

#include <cmath>

#include <fmt/format.h>

#include "net/platform/thread.hpp"
#include "net/wire/frame.hpp"
#include "net/wire/hello.hpp"
#include "sim/core/utf8.hpp"
#include "sim/design/design.hpp"

namespace net {

using namespace std::chrono_literals;

namespace client {

namespace {

// Takes decimal digits with an optional leading plus. The limit is tested after each digit, so the
// value never exceeds 65535 before the next multiplication and cannot overflow: "70000" is refused
// at its last digit.
std::optional<std::uint16_t> port_number(std::string_view p) {
  if (!p.empty() && p.front() == '+') p.remove_prefix(1);
  if (p.empty()) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : p) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
    if (v > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(v);
}

// Host and port of a text that names its port.
std::pair<std::string, std::uint16_t> split(std::string_view text) {
  // The last colon divides host from port, so "[::1]:80" gives "::1" and 80. The text must hold a
  // colon, which with_port sees to.
  const auto colon = text.rfind(':');
  std::string_view host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return {std::string(host), port_number(text.substr(colon + 1)).value_or(default_port)};
}

std::uint64_t micros_since(Clock::time_point t0) {
  const auto d = Clock::now() - t0;
  return d.count() < 0 ? 0 : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

// Runs until a read fails, a message cannot be decoded, a design cannot be built or the inbox has
// no receiver. The first three post one Lost with the reason before the thread ends. Pongs are
// turned into round trips here and are not passed on as messages.
void reader(TcpStream stream, Sender<FromServer> inbox, Clock::time_point t0) {
  DesignCache cache;
  for (;;) {
    auto payload = frame::read(stream, frame::server_limit);
    if (!payload) {
      const IoError& e = payload.error();
      std::string why;
      switch (e.kind) {
        case IoKind::ConnectionReset:
        case IoKind::ConnectionAborted:
        case IoKind::UnexpectedEof: why = "the server closed the connection"; break;
        // The silence timeout that connect sets on the socket ends a read this way; a timed-out
        // read is reported as either kind, depending on the platform.
        case IoKind::TimedOut:
        case IoKind::WouldBlock: why = "the server stopped answering"; break;
        default: why = fmt::format("the connection failed: {}", e.message);
      }
      (void)inbox.send(FromServer{FromServer::Lost{std::move(why)}});
      return;
    }
    auto msg = frame::decode<ServerMsg>(*payload);
    if (!msg) {
      (void)inbox.send(FromServer{FromServer::Lost{fmt::format("the server sent something this game cannot read ({})", msg.error())}});
      return;
    }
    if (const auto* pong = msg->get<ServerMsg::Pong>()) {
      const std::uint64_t now = micros_since(t0);
      // The number is the writer's clock reading, taken from the same t0, so a ping stamped
      // 2000000 and answered at 2045000 gives 45 ms. A number ahead of the clock counts as 0
      // instead of wrapping round.
      const std::uint64_t rtt = now > pong->number ? now - pong->number : 0;
      if (!inbox.send(FromServer{FromServer::RoundTrip{std::chrono::microseconds(static_cast<std::int64_t>(std::min<std::uint64_t>(rtt, INT64_MAX)))}}))
        return;
      continue;
    }
    auto vehicles = build_vehicles(*msg, cache);
    if (!vehicles) {
      (void)inbox.send(FromServer{FromServer::Lost{std::move(vehicles.error())}});
      return;
    }
    if (!inbox.send(FromServer{FromServer::Message{std::move(*msg), std::move(*vehicles)}})) return;
  }
}

void writer(TcpStream stream, Receiver<Bytes> outbox, Clock::time_point t0, Sender<FromServer> inbox) {
  // Dating the last ping 10 s back makes the first one go out at once.
  Clock::time_point last_ping = Clock::now() - 10s;
  for (;;) {
    if (Clock::now() - last_ping >= 1s) {
      last_ping = Clock::now();
      const Bytes ping = frame::encode_msg(ClientMsg{ClientMsg::Ping{micros_since(t0)}}, false);
      if (!stream.write_all(ping)) break;
    }
    // The short wait brings the loop back to the ping test even when nothing is queued; a timeout
    // simply goes round again.
    auto got = outbox.recv_timeout(250ms);
    if (auto* frame = std::get_if<Bytes>(&got)) {
      if (!stream.write_all(*frame)) {
        (void)inbox.send(FromServer{FromServer::Lost{"the connection failed while sending"}});
        break;
      }
    } else if (std::get<RecvError>(got) == RecvError::Disconnected) {
      // The sending end went with its Client, so no more frames can come. The shutdown below acts
      // on the connection the reader also uses, which ends its blocked read as well.
      break;
    }
  }
  (void)stream.shutdown(Shutdown::Both);
}

double quantum(double v) { return std::round(v * 1000.0) / 1000.0; }

}  // namespace

std::string with_port(std::string_view t) {
  // A complete socket address ("1.2.3.4:80", "[::1]:80") passes the same
  // test as a host name with a port.
  const auto colon = t.rfind(':');
  if (colon != std::string_view::npos) {
    const std::string_view before = t.substr(0, colon);
    // A colon just before the last one marks a bare IPv6 address, not a port: "::1" becomes
    // "::1:7777", which split takes apart again at the last colon.
    if ((before.empty() || before.back() != ':') && port_number(t.substr(colon + 1))) return std::string(t);
  }
  return fmt::format("{}:{}", t, default_port);
}

// Only a match start and a tick bring designs; other messages give an empty list. One design that
// cannot be built fails the whole message, and the reader then gives up the connection.
sim::Result<ArrivedVehicles> build_vehicles(const ServerMsg& msg, DesignCache& cache) {
  const std::vector<DesignPair>* designs = nullptr;
  if (const auto* s = msg.get<ServerMsg::MatchStart>()) designs = &s->start.designs;
  if (const auto* t = msg.get<ServerMsg::Tick>()) designs = &t->tick.designs;
  ArrivedVehicles out;
  if (!designs) return out;
  for (const auto& [id, text] : *designs) {
    auto fail = [&] { return std::unexpected(fmt::format("a design in the match could not be built (design {})", id)); };
    // The cache is keyed by the design's text, not its id, so the same design under another id is
    // not compiled again.
    if (auto hit = cache.find(text); hit != cache.end()) {
      out.emplace_back(id, hit->second);
      continue;
    }
    // A server could otherwise make this game hold any amount of designs.
    if (text.size() > max_design_bytes) return fail();
    std::optional<sim::Vehicle> vehicle;
    // An exception leaves the vehicle empty, just as an unreadable blueprint does, and both end in
    // the refusal below.
    try {
      if (auto bp = sim::Blueprint::from_json(text)) vehicle = bp->compile_vehicle();
    } catch (const std::exception&) {
    }
    if (!vehicle) return fail();
    if (cache.size() >= max_cached_designs) cache.clear();
    // The cache must be filled before the vehicle is moved into the result, or it would keep a
    // moved-from one.
    cache.emplace(text, *vehicle);
    out.emplace_back(id, std::move(*vehicle));
  }
  return out;
}

// Rounding also makes tiny changes compare equal, so send_controls can skip them: 0.1231 and
// 0.1234 both become 0.123. Finiteness is tested before clamping, so an infinite throttle becomes
// 0, not 1. If either aim coordinate is unfit, the aim is left out altogether.
sim::Controls quantise(const sim::Controls& c) {
  sim::Controls q;
  auto axis = [](double v) { return std::isfinite(v) ? quantum(std::clamp(v, -1.0, 1.0)) : 0.0; };
  q.throttle = axis(c.throttle);
  q.steer = axis(c.steer);
  if (c.aim && std::isfinite(c.aim->x) && std::isfinite(c.aim->y) && std::fabs(c.aim->x) < 100000.0 &&
      std::fabs(c.aim->y) < 100000.0)
    q.aim = sim::Vec2{quantum(c.aim->x), quantum(c.aim->y)};
  q.fire = c.fire;
  q.fire_secondary = c.fire_secondary;
  return q;
}

}  // namespace client

void Session::problem(std::string text) {
  if (problems.size() >= max_problems) problems.erase(problems.begin());
  problems.push_back(std::move(text));
}

Client::Client(Sender<Bytes> out, Receiver<FromServer> in, TcpStream s)
    : sent(std::make_shared<Guarded<std::deque<Sent>>>()),
      outbox(std::move(out)),
      inbox(std::move(in)),
      stream(std::move(s)),
      controls_sent_at(client::Clock::now()) {}

// Defaulted here because the header only forward-declares Session, and the unique_ptr to it needs
// the full type to destroy one.
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;

// The threads are detached and hold their own handles to the connection, so closing this handle
// alone would not stop them; the shutdown does.
Client::~Client() {
  if (stream.is_open()) (void)stream.shutdown(Shutdown::Both);
}

sim::Result<Client> Client::connect(std::string_view typed, std::string_view player_name,
                                    std::optional<std::string_view> password, const client::Timeouts& timeouts) {
  const std::string_view trimmed = sim::utf8::trim(typed);
  if (trimmed.empty()) return std::unexpected(std::string("give the server's address"));
  const auto [host, port] = client::split(client::with_port(trimmed));
  auto addrs = resolve(host, port);
  if (!addrs) return std::unexpected(fmt::format("cannot find the server '{}': {}", trimmed, addrs.error().message));
  if (addrs->empty()) return std::unexpected(fmt::format("cannot find the server '{}'", trimmed));
  std::optional<TcpStream> connected;
  std::string error;
  // Addresses are tried in order until one answers; if none does, only the last failure is
  // reported.
  for (const SocketAddr& a : *addrs) {
    auto s = TcpStream::connect(a, timeouts.connect);
    if (s) {
      connected = std::move(*s);
      break;
    }
    error = fmt::format("cannot reach the server at {}: {}", a.text(), s.error().message);
  }
  if (!connected) return std::unexpected(std::move(error));
  TcpStream& s = *connected;
  auto failed = [](const IoError& e) { return std::unexpected(fmt::format("the connection failed: {}", e.message)); };
  if (auto r = s.set_nodelay(true); !r) return failed(r.error());
  if (auto r = s.set_read_timeout(timeouts.answer); !r) return failed(r.error());
  if (auto r = s.set_write_timeout(timeouts.answer); !r) return failed(r.error());
  Hello hello{std::string(player_name), std::nullopt};
  if (password && !password->empty()) hello.password = std::string(*password);
  if (auto r = s.write_all(hello::hello_frame(hello)); !r) return failed(r.error());
  auto reply = frame::read(s, frame::reply_limit);
  if (!reply) {
    switch (reply.error().kind) {
      case IoKind::WouldBlock:
      case IoKind::TimedOut: return std::unexpected(std::string("the server did not answer"));
      case IoKind::InvalidData: return std::unexpected(std::string("that is not a Tavrosel server (it answered something else)"));
      case IoKind::UnexpectedEof: return std::unexpected(std::string("the server closed the connection"));
      default: return failed(reply.error());
    }
  }
  auto welcome = hello::parse_reply(*reply);
  if (!welcome) return std::unexpected(fmt::format("refused by the server: {}", welcome.error()));
  // The hello is over, so the short answer timeouts give way to those of a running connection.
  // This comes before the handles are cloned for the threads.
  if (auto r = s.set_read_timeout(timeouts.silence); !r) return failed(r.error());
  if (auto r = s.set_write_timeout(timeouts.write); !r) return failed(r.error());
  // Both threads must count from this one instant, or the round trips would be wrong.
  const client::Clock::time_point t0 = client::Clock::now();
  auto [out_tx, out_rx] = channel<Bytes>();
  auto [in_tx, in_rx] = channel<FromServer>();
  auto first = s.try_clone();
  if (!first) return failed(first.error());
  auto second = s.try_clone();
  if (!second) return failed(second.error());
  // Built before the threads start: if the second spawn throws, destroying this Client shuts the
  // connection down and ends the reader already running.
  Client c(std::move(out_tx), std::move(in_rx), std::move(s));
  try {
    NamedThread r = spawn("tavrosel-client-read", [st = std::make_shared<TcpStream>(std::move(*first)), tx = in_tx, t0] {
      client::reader(std::move(*st), tx, t0);
    });
    r.detach();
    NamedThread w = spawn("tavrosel-client-write",
                          [st = std::make_shared<TcpStream>(std::move(*second)),
                           rx = std::make_shared<Receiver<Bytes>>(std::move(out_rx)), tx = in_tx, t0] {
                            client::writer(std::move(*st), std::move(*rx), t0, tx);
                          });
    w.detach();
  } catch (const std::system_error& e) {
    return std::unexpected(std::string(e.what()));
  }
  c.you = welcome->you;
  c.name = welcome->name;
  c.server_name = welcome->server_name;
  c.address = std::string(trimmed);
  return c;
}

Receiver<sim::Result<Client>> client::connect_in_background(std::string address, std::string player_name,
                                                            std::optional<std::string> password, Timeouts timeouts) {
  auto [tx, rx] = bounded_channel<sim::Result<Client>>(1);
  try {
    NamedThread t = spawn("tavrosel-connect", [tx, address = std::move(address), player_name = std::move(player_name),
                                               password = std::move(password), timeouts]() mutable {
      std::optional<std::string_view> pw;
      // The view points into the string the lambda owns, which lives as long as the call to
      // connect.
      if (password) pw = *password;
      (void)tx.try_send(Client::connect(address, player_name, pw, timeouts));
    });
    t.detach();
  } catch (const std::system_error& e) {
    (void)tx.try_send(std::unexpected(std::string(e.what())));
  }
  // A structured binding is not moved implicitly on return, so the move has to be written out.
  return std::move(rx);
}

// Messages after the close are dropped without a log entry. The log keeps the latest 4000 entries
// and drops the oldest first.
void Client::send(const ClientMsg& msg) {
  if (closed) return;
  (void)outbox.send(frame::encode_msg(msg, false));
  std::string text;
  if (const auto* d = msg.get<ClientMsg::SubmitDesign>()) text = fmt::format("{{\"SubmitDesign\":\"({} bytes)\"}}", d->json.size());
  else text = sim::json::to_string(msg);
  auto log = sent->lock();
  if (!log) return;
  if ((*log)->size() >= client::max_sent) (*log)->pop_front();
  (*log)->push_back(Sent{std::move(text), session ? session->replica.world.tick : 0});
}

void Client::set_settings(const MatchSettings& settings) { send(ClientMsg{ClientMsg::SetSettings{settings}}); }
void Client::set_ready(bool ready) { send(ClientMsg{ClientMsg::SetReady{ready}}); }
void Client::send_chat(std::string_view text) { send(ClientMsg{ClientMsg::Chat{std::string(text)}}); }

void Client::submit_design(std::string_view json) {
  if (json.size() > client::max_design_bytes) {
    // The size is rounded up, so a file one byte over the limit reads as 257 KB against 256 KB.
    events.push_back(Event{Event::DesignRefused{fmt::format("the design file is too big ({} KB; the limit is {} KB)",
                                                            (json.size() + 1023) / 1024, client::max_design_bytes / 1024)}});
    return;
  }
  send(ClientMsg{ClientMsg::SubmitDesign{std::string(json)}});
}

void Client::send_controls(const sim::Controls& controls) {
  const sim::Controls q = client::quantise(controls);
  if (!session) {
    controls_pending.reset();
    return;
  }
  // Controls that return to what was last sent also cancel a change still waiting, since the
  // server already has these values.
  if (controls_sent && *controls_sent == q) {
    controls_pending.reset();
    return;
  }
  controls_pending = q;
  flush_controls();
}

// Sends at most one set of controls every 15 ms. After a send at 0 ms, changes at 5 and 10 ms
// share the pending slot, and a call at 15 ms or later sends only the newer one. A waiting change
// goes out only when this is called again.
void Client::flush_controls() {
  if (!controls_pending) return;
  const auto now = client::Clock::now();
  if (now < controls_sent_at + 15ms) return;
  send(ClientMsg{ClientMsg::Controls{*controls_pending}});
  controls_sent = std::move(controls_pending);
  // A moved-from optional still counts as holding a value, so without this reset the same controls
  // would be sent again.
  controls_pending.reset();
  controls_sent_at = now;
}

// The first reason stands: later calls neither replace it nor raise another event. Dropping the
// session ends the sending of controls too.
void Client::close(std::string reason, std::vector<Event>& into) {
  if (closed) return;
  (void)stream.shutdown(Shutdown::Both);
  session.reset();
  closed = reason;
  into.push_back(Event{Event::Closed{std::move(reason)}});
}

}  // namespace net
