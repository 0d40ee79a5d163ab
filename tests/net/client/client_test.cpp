/*
 * Tests the network client at three depths. Connecting is tried over loopback against raw sockets
 * that misbehave on purpose, and against a real server. Sending and polling are tried on a client
 * made over in-memory channels, where the test plays the network: it pushes messages in, calls
 * poll, and looks at the events, the session and the queue of outgoing bytes. A match start for
 * these comes from a server run without sockets. The last test joins both ends over loopback, from
 * the handshake to the server's goodbye. Events are handed over by poll, so tests that wait call
 * it again and again and gather what it returns.
 */
#include "net/client/session.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "tests/net/raw_peer.hpp"
#include "tests/net/server/server_fixtures.hpp"

namespace net {
namespace {

using namespace testing;
using namespace std::chrono_literals;

TEST(Connect, AddressesAndPorts) {
  struct Case {
    const char* typed;
    const char* used;
  };
  // The default port 7777 is added unless the text already ends in a port. 70000 is past the
  // highest port, 65535, so it does not count as one. "::1" is a bare IPv6 address whose last part
  // looks like a port: without brackets it is taken as address alone.
  const Case cases[] = {
      {"example.org", "example.org:7777"},   {"example.org:7778", "example.org:7778"},
      {"example.org:+7778", "example.org:+7778"}, {"example.org:70000", "example.org:70000:7777"},
      {"10.0.0.1:80", "10.0.0.1:80"},         {"[::1]:80", "[::1]:80"},
      {"::1", "::1:7777"},
  };
  for (const Case& c : cases) EXPECT_EQ(client::with_port(c.typed), c.used) << c.typed;
  EXPECT_EQ(Client::connect("   ", "Anna", std::nullopt).error(), "give the server's address");
}

TEST(Connect, ServersThatDoNotAnswerProperly) {
  client::Timeouts quick;
  // Shorter than the 1500 ms for which the silent peer below may go on reading, so the client
  // gives up first and the error is about silence, not about a closed connection.
  quick.answer = 300ms;
  {
    RawServer silent;
    std::thread t([&] {
      RawPeer p = silent.accept();
      (void)p.receive(1 << 20, 1500ms);
    });
    EXPECT_EQ(Client::connect(fmt::format("127.0.0.1:{}", silent.port()), "Anna", std::nullopt, quick).error(),
              "the server did not answer");
    // The thread uses locals of this block by reference, so it must end before they do; destroying
    // a thread that was not joined would also terminate the program.
    t.join();
  }
  // Both answers must be told apart from silence and from a closed connection, which have errors
  // of their own.
  for (const RawBytes& answer : {frame_bytes(65538, 0), frame_bytes(0, 0)}) {
    RawServer odd;
    std::thread t([&] {
      RawPeer p = odd.accept();
      (void)p.receive(20, 1000ms);
      p.send(answer);
      (void)p.ends_within(2000ms);  // open until the client has read it and gone
    });
    EXPECT_EQ(Client::connect(fmt::format("127.0.0.1:{}", odd.port()), "Anna", std::nullopt).error(),
              "that is not a Tavrosel server (it answered something else)");
    t.join();
  }
  {
    RawServer closing;
    // The peer reads the greeting before it goes out of scope and hangs up. Closing a socket with
    // unread data can reset the connection instead of ending it in the ordinary way.
    std::thread t([&] {
      RawPeer p = closing.accept();
      (void)p.receive(1 << 16, 300ms);
    });
    EXPECT_EQ(Client::connect(fmt::format("127.0.0.1:{}", closing.port()), "Anna", std::nullopt).error(),
              "the server closed the connection");
    t.join();
  }
  ServerConfig c = quiet_config();
  c.password = "pw";
  auto h = spawn_local(c);
  ASSERT_TRUE(h);
  // An empty password gets the refusal for a missing one.
  EXPECT_EQ(Client::connect(fmt::format("127.0.0.1:{}", h->addr.port()), "Anna", "").error(),
            "refused by the server: this server needs a password");
  // The same from the connecting thread, through its channel.
  auto pending = client::connect_in_background(fmt::format("127.0.0.1:{}", h->addr.port()), "Anna", "pw");
  // The wait is bounded, so a connecting thread that never reports fails the test instead of
  // hanging it.
  auto got = pending.recv_timeout(5s);
  ASSERT_TRUE(std::holds_alternative<sim::Result<Client>>(got));
  EXPECT_TRUE(std::get<sim::Result<Client>>(got).has_value());
}

TEST(Connect, ServerThatStopsAnsweringWhilePingsGoOut) {
  RawServer server;
  // Written by the peer's thread and read after the join, which orders the two: no lock is needed.
  std::size_t ping_bytes = 0;
  std::thread t([&] {
    RawPeer p = server.accept();
    (void)p.receive(20, 1000ms);
    // A welcome made by hand lets connect succeed; from here on the peer says nothing more.
    const Bytes w = hello::reply_frame(Welcome{1, "Anna", "Quiet"});
    p.send(RawBytes(w.begin(), w.end()));
    // Reads on for up to 1500 ms, past the client's 700 ms of allowed silence, so the connection
    // is still open when the client gives up. What it gathers is what the client sent after the
    // welcome.
    ping_bytes = p.receive(1 << 16, 1500ms).size();
  });
  client::Timeouts quick;
  quick.silence = 700ms;
  auto c = Client::connect(fmt::format("127.0.0.1:{}", server.port()), "Anna", std::nullopt, quick);
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->server_name, "Quiet");
  std::vector<Event> events;
  (void)wait_until([&] {
    for (Event& e : c->poll()) events.push_back(std::move(e));
    return c->closed.has_value();
  });
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].get<Event::Closed>()->reason, "the server stopped answering");
  t.join();
  EXPECT_GT(ping_bytes, 0u);
}

// A client over its own channels, and the other ends.
struct Loose {
  // Nothing drains this queue, so queued() counts what the client has sent so far.
  Receiver<Bytes> outbox;
  // What is pushed here is met by the client's next poll, as if it had come from the server.
  Sender<FromServer> inbox;
  Client client;
};

// Each channel is split between the client and the test. The TcpStream is default-made, with no
// connection behind it, so these tests need no waiting.
Loose loose() {
  auto [out_tx, out_rx] = channel<Bytes>();
  auto [in_tx, in_rx] = channel<FromServer>();
  return Loose{std::move(out_rx), std::move(in_tx), Client(std::move(out_tx), std::move(in_rx), TcpStream())};
}

TEST(Sending, ControlsDesignsAndTheLog) {
  struct Axis {
    double in, out;
  };
  // Three decimals are kept: 0.12345 becomes 0.123 and 0.1235 becomes 0.124. Values out of range
  // are clamped, -2 to -1, but infinity becomes 0 and not full throttle.
  for (Axis a : {Axis{0.12345, 0.123}, Axis{0.1235, 0.124}, Axis{-2.0, -1.0},
                 Axis{std::numeric_limits<double>::infinity(), 0.0}})
    EXPECT_EQ(client::quantise(sim::Controls{a.in, 0.0, std::nullopt, false, false}).throttle, a.out) << a.in;
  // An aim too far away is dropped whole, not clamped: a clamped point would lie in another
  // direction or at another range.
  EXPECT_FALSE(client::quantise(sim::Controls{0, 0, sim::Vec2{100000.0, 0.0}, false, false}).aim);
  const auto aim = client::quantise(sim::Controls{0, 0, sim::Vec2{1.0004, -1.0005}, false, false}).aim;
  EXPECT_EQ(aim->x, 1.0);
  // -1.0005 lies halfway between two steps and goes away from zero, to -1.001.
  EXPECT_EQ(aim->y, -1.001);

  Loose l = loose();
  // One byte over the limit, so it stays out of the queue and becomes an event for the next poll.
  // The 5000 bytes and the 262144, exactly the limit, are the two that go out.
  l.client.submit_design(std::string(262145, ' '));
  l.client.submit_design(std::string(5000, ' '));
  l.client.submit_design(std::string(262144, ' '));
  EXPECT_EQ(l.outbox.queued(), 2u);
  {
    // The guard lives in this block alone, so the log is free again when the client next writes to
    // it. A design is logged by its size, not its text.
    auto sent = l.client.sent->lock();
    EXPECT_EQ((*sent)->front().text, R"x({"SubmitDesign":"(5000 bytes)"})x");
  }
  // Controls outside a match never go out.
  l.client.send_controls(sim::Controls{0.5, 0, std::nullopt, false, false});
  EXPECT_EQ(l.outbox.queued(), 2u);
  auto events = l.client.poll();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].get<Event::DesignRefused>()->reason, "the design file is too big (257 KB; the limit is 256 KB)");

  // With the two designs this makes 4003 entries against a limit of 4000, so the three oldest go.
  for (int i = 0; i < 4001; ++i) l.client.send(ClientMsg{ClientMsg::Ping{static_cast<std::uint64_t>(i)}});
  {
    auto sent = l.client.sent->lock();
    EXPECT_EQ((*sent)->size(), 4000u);
    EXPECT_EQ((*sent)->front().text, R"({"Ping":1})");  // the two designs and the first ping made room
  }
  std::vector<Event> closed;
  // close adds its event to the caller's list; the second call adds none, so the first reason
  // stands.
  l.client.close("you left", closed);
  l.client.close("again", closed);
  EXPECT_EQ(closed.size(), 1u);
  const std::size_t before = l.outbox.queued();
  l.client.send_chat("hello?");
  EXPECT_EQ(l.outbox.queued(), before);
}

// A match start and the vehicles it brings, from a match started on a
// server without sockets: one player and two bots.
std::pair<ServerMsg, ArrivedVehicles> real_start() {
  ServerConfig c = quiet_config();
  c.settings.bots = 2;
  Server s = make_server(c);
  say_hello(s, 1, "Anna");
  message(s, 1, ClientMsg{ClientMsg::Start{}});
  // The start is asked for by message, and the tick lets the server act on it before its messages
  // are taken.
  s.tick();
  for (ServerMsg& m : take_msgs(s, 0, true))
    if (m.get<ServerMsg::MatchStart>()) {
      client::DesignCache cache;
      // Built while m is still whole: the return below moves it away.
      auto v = client::build_vehicles(m, cache);
      return {std::move(m), std::move(*v)};
    }
  throw std::runtime_error("no match start");
}

TEST(Poll, SessionSlotsAndEvents) {
  Loose l = loose();
  // Set by hand, as there was no handshake. It is the player's number, not the unit's: player 1
  // drives unit 0 here.
  l.client.you = 1;
  auto [start, vehicles] = real_start();
  const auto& ms = start.get<ServerMsg::MatchStart>()->start;
  // One player and two bots hold units 0 to 2, which is why the units added below start at 3.
  ASSERT_EQ(ms.slots.size(), 3u);
  // A tick before any match start changes nothing.
  (void)l.inbox.send(FromServer{FromServer::Message{ServerMsg{ServerMsg::Tick{}}, {}}});
  EXPECT_TRUE(l.client.poll().empty());

  (void)l.inbox.send(FromServer{FromServer::Message{start, vehicles}});
  auto events = l.client.poll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].get<Event::MatchStarted>());
  ASSERT_TRUE(l.client.session);
  EXPECT_EQ(l.client.my_unit(), 0u);

  // Three new units, each slot named before its unit arrives.
  TickUpdate grow;
  for (std::uint64_t i = 3; i <= 5; ++i) {
    grow.slots.emplace_back(i, SlotInfo{std::nullopt, "Unit", true, ms.slots[0].design});
    // The state of unit 0 is used again, with a design the session already has, so the tick need
    // not carry one.
    grow.units.emplace_back(i, ms.units[0]);
  }
  (void)l.inbox.send(FromServer{FromServer::Message{ServerMsg{ServerMsg::Tick{grow}}, {}}});
  (void)l.client.poll();
  ASSERT_FALSE(l.client.closed) << *l.client.closed;
  ASSERT_EQ(l.client.session->replica.unit_objects.size(), 6u);

  // A slot list shorter than the units is filled up to the slot named.
  l.client.session->slots.resize(3);
  TickUpdate t;
  t.slots.emplace_back(5, SlotInfo{7, "New", false, ms.slots[1].design});
  // The next free unit is 6, so 9 would leave a gap and is not applied.
  t.units.emplace_back(9, JsonObject{});
  // Two results in one tick: the session keeps the later, 2.0.
  GameEvent d1{GameEvent::Decided{Results{}, 1.0}}, d2{GameEvent::Decided{Results{}, 2.0}};
  t.events = {d1, d2};
  (void)l.inbox.send(FromServer{FromServer::Message{ServerMsg{ServerMsg::Tick{t}}, {}}});
  events = l.client.poll();
  ASSERT_FALSE(l.client.closed) << *l.client.closed;
  const Session& s = *l.client.session;
  ASSERT_EQ(s.slots.size(), 6u);
  EXPECT_EQ(s.slots[3].name, "");
  // A filled-in slot has no name but takes the design of the slot that was named, here slot 5's.
  EXPECT_EQ(s.slots[4].design, ms.slots[1].design);
  EXPECT_EQ(s.slots[5].name, "New");
  ASSERT_FALSE(s.problems.empty());  // a unit that did not apply is a problem; the match goes on
  EXPECT_EQ(s.problems.back(), "unit 9 arrived before unit 6");
  EXPECT_EQ(s.decided->second, 2.0);
  EXPECT_EQ(events.size(), 2u);

  // A slot named ahead of its unit is recorded; the unit, when it comes in
  // a later tick, is built with that slot's design.
  ASSERT_EQ(l.client.session->replica.unit_objects.size(), 6u);
  TickUpdate ahead;
  // Six units stand, so naming slot 8 makes the list 9 long, with 6 and 7 filled in.
  ahead.slots.emplace_back(8, SlotInfo{std::nullopt, "Later", true, ms.slots[0].design});
  (void)l.inbox.send(FromServer{FromServer::Message{ServerMsg{ServerMsg::Tick{ahead}}, {}}});
  (void)l.client.poll();
  ASSERT_FALSE(l.client.closed) << *l.client.closed;
  ASSERT_EQ(l.client.session->slots.size(), 9u);
  EXPECT_EQ(l.client.session->slots[7].design, ms.slots[0].design);
  TickUpdate arrive;
  for (std::uint64_t i = 6; i <= 7; ++i)
    arrive.slots.emplace_back(i, SlotInfo{std::nullopt, "Unit", true, ms.slots[0].design});
  // Slot 8 is not named again: unit 8 relies on what the earlier tick recorded. In rising order
  // each unit takes the next free place, and 6 and 3 make the 9 expected.
  for (std::uint64_t i = 6; i <= 8; ++i) arrive.units.emplace_back(i, ms.units[0]);
  (void)l.inbox.send(FromServer{FromServer::Message{ServerMsg{ServerMsg::Tick{arrive}}, {}}});
  (void)l.client.poll();
  ASSERT_FALSE(l.client.closed) << *l.client.closed;
  EXPECT_EQ(l.client.session->replica.world.units.size(), 9u);

  // A slot past the most units a match holds is refused before anything grows.
  TickUpdate far;
  // 2^40 is the 1099511627776 of the message; a list grown to that length would exhaust the
  // memory.
  far.slots.emplace_back(std::uint64_t{1} << 40, SlotInfo{});
  (void)l.inbox.send(FromServer{FromServer::Message{ServerMsg{ServerMsg::Tick{far}}, {}}});
  (void)l.inbox.send(FromServer{FromServer::Message{ServerMsg{ServerMsg::Chat{}}, {}}});
  events = l.client.poll();
  // The chat queued behind the bad tick yields no event: nothing is handled after the close.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].get<Event::Closed>()->reason,
            "lost track of the match: unit 1099511627776 is past the 4096 units a match can hold");
  EXPECT_FALSE(l.client.session);
}

TEST(Sending, ControlsOnlyWhenTheyChange) {
  Loose l = loose();
  auto [start, vehicles] = real_start();
  (void)l.inbox.send(FromServer{FromServer::Message{start, vehicles}});
  (void)l.client.poll();
  ASSERT_TRUE(l.client.session);
  auto controls_sent = [&] {
    std::size_t n = 0;
    auto sent = l.client.sent->lock();
    // The log is counted rather than the outbox, because its text shows which kind of message each
    // entry was.
    for (const Sent& e : **sent) n += e.text.starts_with(R"({"Controls")") ? 1 : 0;
    return n;
  };
  const sim::Controls a{0.5, 0, std::nullopt, false, false}, b{0.25, 0, std::nullopt, true, false};
  // The 15 ms count from the client's making: as if they had gone by.
  l.client.controls_sent_at -= 20ms;
  l.client.send_controls(a);
  l.client.send_controls(b);  // within 15 ms: held back
  EXPECT_EQ(controls_sent(), 1u);
  // Sent controls are a, then b is held. Asking for a again must also drop the held b, or it would
  // go out late and undo what the player does now.
  l.client.send_controls(a);  // back to what was sent: nothing more
  l.client.controls_sent_at -= 20ms;  // as if 20 ms had gone by
  (void)l.client.poll();
  // Enough time has passed for a held b to go out, so a count still at 1 shows that it was
  // dropped.
  EXPECT_EQ(controls_sent(), 1u);
  l.client.send_controls(b);
  EXPECT_EQ(controls_sent(), 2u);
  // A new match: the first controls go out even when equal to the last.
  (void)l.inbox.send(FromServer{FromServer::Message{start, vehicles}});
  // Takes the 15 ms spacing out of the way, so that the new match alone decides whether b goes out
  // again.
  l.client.controls_sent_at -= 20ms;
  (void)l.client.poll();
  l.client.send_controls(b);
  EXPECT_EQ(controls_sent(), 3u);
}

TEST(Poll, UnknownMapGoodbyeAndOrder) {
  Loose l = loose();
  l.client.submit_design(std::string(300000, ' '));
  (void)l.inbox.send(FromServer{FromServer::Message{ServerMsg{ServerMsg::Chat{ChatLine{1, "Anna", "hi"}}}, {}}});
  ServerMsg start{ServerMsg::MatchStart{}};
  std::get<ServerMsg::MatchStart>(start.value).start.map = "Atlantis";
  (void)l.inbox.send(FromServer{FromServer::Message{start, {}}});
  (void)l.inbox.send(FromServer{FromServer::Message{ServerMsg{ServerMsg::Lobby{}}, {}}});
  auto events = l.client.poll();
  // The refusal was raised before the poll, so it comes ahead of the chat. The unknown map then
  // closes the client, and the lobby message behind it gives nothing.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_TRUE(events[0].get<Event::DesignRefused>());
  EXPECT_TRUE(events[1].get<Event::Chat>());
  EXPECT_EQ(events[2].get<Event::Closed>()->reason, "lost track of the match: this game does not know the map 'Atlantis'");
  EXPECT_EQ(l.outbox.queued(), 0u);

  Loose g = loose();
  (void)g.inbox.send(FromServer{FromServer::Message{ServerMsg{ServerMsg::Goodbye{"the server is shutting down"}}, {}}});
  (void)g.inbox.send(FromServer{FromServer::Message{ServerMsg{ServerMsg::Lobby{}}, {}}});
  // The goodbye's own text becomes the reason, and again the lobby message after it is passed
  // over.
  events = g.client.poll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].get<Event::Closed>()->reason, "the server is shutting down");
}

TEST(Poll, DesignsAreCompiledOncePerText) {
  auto [start, vehicles] = real_start();
  client::DesignCache cache;
  ASSERT_TRUE(client::build_vehicles(start, cache));
  // The second build must find every design already there: an unchanged size shows that no text
  // was added twice.
  const std::size_t n = cache.size();
  ASSERT_TRUE(client::build_vehicles(start, cache));
  EXPECT_EQ(cache.size(), n);
  TickUpdate t;
  // One byte over the size limit for a design; the error gives the design's number, 9, so that the
  // culprit can be found.
  t.designs.emplace_back(9, std::string(262145, ' '));
  EXPECT_EQ(client::build_vehicles(ServerMsg{ServerMsg::Tick{t}}, cache).error(),
            "a design in the match could not be built (design 9)");
}

TEST(EndToEnd, ChatAndMatchOverLoopback) {
  ServerConfig c = quiet_config();
  c.settings.bots = 1;
  auto h = spawn_local(c);
  ASSERT_TRUE(h);
  auto a = Client::connect(fmt::format("127.0.0.1:{}", h->addr.port()), "Anna", std::nullopt);
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a->you, 1u);
  a->send_chat("hello");
  a->send(ClientMsg{ClientMsg::Start{}});
  // Kept outside the loop, since the chat and the start may come in different polls and an event
  // is handed over once.
  bool chat = false, started = false;
  (void)wait_until([&] {
    for (const Event& e : a->poll()) {
      if (const auto* ch = e.get<Event::Chat>()) chat = chat || ch->line.text == "hello";
      started = started || e.get<Event::MatchStarted>();
    }
    // Sent on every pass without asking whether the match has begun: outside a match the call
    // sends nothing.
    a->send_controls(sim::Controls{1.0, 0.0, std::nullopt, false, false});
    return chat && started && a->last_tick > 0;
  }, 10000ms);
  EXPECT_TRUE(chat);
  EXPECT_TRUE(started);
  EXPECT_TRUE(a->my_unit());
  EXPECT_TRUE(a->round_trip);
  h->shut_down();
  std::optional<std::string> why;
  (void)wait_until([&] {
    for (const Event& e : a->poll())
      if (const auto* cl = e.get<Event::Closed>()) why = cl->reason;
    return why.has_value();
  });
  // If no close came in time, why is empty and unequal to any text, so a timeout fails here.
  EXPECT_EQ(why, "the server is shutting down");
}

}  // namespace
}  // namespace net
