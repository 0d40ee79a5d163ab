/*
 * Checks TCP streams and listeners over real loopback connections: transfer, time-outs, and how an
 * end, a reset and a refusal are reported. Where both ends are under test, connected_pair supplies
 * them; where the other side must stay silent, reset or never read, a RawServer or RawPeer plays
 * it. Tests about blocked calls run them on a second thread and wait until the system shows that
 * thread as blocked before they act.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "net/platform/socket.hpp"
#include "tests/wait_until.hpp"
#include "tests/net/raw_link.hpp"

namespace net {
namespace {

using namespace std::chrono_literals;
using testing::RawPeer;
using testing::RawServer;

// A listener on 127.0.0.1 and a stream connected to it, both ends ours.
struct Pair {
  TcpStream client;
  TcpStream server;
};

// Port 0 lets the system pick a free port, so tests running at the same time do not collide.
// Callers read the port from local_addr.
TcpListener listen_loopback() {
  auto l = TcpListener::bind("127.0.0.1", 0);
  EXPECT_TRUE(l.has_value()) << l.error().message;
  return std::move(*l);
}

// Connecting before accepting works on one thread, because the system completes the connection and
// queues it at the listener. The listener closes on return, but the accepted stream lives on.
Pair connected_pair() {
  TcpListener listener = listen_loopback();
  const std::uint16_t port = listener.local_addr()->port();
  auto client = TcpStream::connect(SocketAddr::loopback(port), 2000ms);
  EXPECT_TRUE(client.has_value()) << client.error().message;
  auto accepted = listener.accept();
  EXPECT_TRUE(accepted.has_value()) << accepted.error().message;
  return {std::move(*client), std::move(accepted->first)};
}

TEST(Socket, BytesCrossALoopbackConnectionBothWays) {
  Pair p = connected_pair();
  ASSERT_TRUE(p.client.set_nodelay(true));
  ASSERT_TRUE(p.client.write_all(bytes_of("hello, server")));
  std::vector<std::uint8_t> got(13);
  // TCP may deliver the 13 bytes in pieces, so a single read_some would not be enough.
  ASSERT_TRUE(read_exact(p.server, got));
  EXPECT_EQ(text_of(got), "hello, server");
  ASSERT_TRUE(p.server.write_all(bytes_of("ok")));
  std::vector<std::uint8_t> reply(2);
  ASSERT_TRUE(read_exact(p.client, reply));
  EXPECT_EQ(text_of(reply), "ok");
  // What the client sees as its peer is the server's own local address.
  EXPECT_EQ(p.client.peer_addr()->port(), p.server.local_addr()->port());
  EXPECT_EQ(p.client.peer_addr()->text(), "127.0.0.1:" + std::to_string(p.server.local_addr()->port()));
}

TEST(Socket, ConnectByNameTriesTheResolvedAddresses) {
  TcpListener listener = listen_loopback();
  const std::uint16_t port = listener.local_addr()->port();
  auto addrs = resolve("127.0.0.1", port);
  ASSERT_TRUE(addrs.has_value());
  // A numeric address gives exactly one result.
  ASSERT_EQ(addrs->size(), 1u);
  EXPECT_EQ((*addrs)[0].text(), "127.0.0.1:" + std::to_string(port));
  auto s = TcpStream::connect("127.0.0.1", port, 2000ms);
  ASSERT_TRUE(s.has_value()) << s.error().message;
  // Shows that the connection reached this listener.
  EXPECT_TRUE(listener.accept().has_value());
}

TEST(Socket, ARefusedConnectionSaysSo) {
  std::uint16_t port;
  {
    // Closed at the end of the scope, which leaves a port number that was just valid and has no
    // listener.
    TcpListener gone = listen_loopback();
    port = gone.local_addr()->port();
  }
  auto s = TcpStream::connect(SocketAddr::loopback(port), 2000ms);
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().kind, IoKind::ConnectionRefused);
}

TEST(Socket, AReadThatWaitsPastItsTimeOutTimesOut) {
  RawServer server;
  // The second end has to stay in scope: if it closed, the read would see the end of the stream
  // and not a time-out.
  auto [s, silent] = testing::connecting_to(server);
  ASSERT_TRUE(s.set_read_timeout(30ms));
  std::uint8_t b[4];
  auto r = s.read_some(b);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, IoKind::TimedOut);
  // The connection still works once bytes come.
  silent.send(std::string_view("abcd"));
  // No value removes the time-out, so the next read waits as long as it needs.
  ASSERT_TRUE(s.set_read_timeout(std::nullopt));
  EXPECT_TRUE(read_exact(s, b));
  // Zero is refused and not passed on, since the socket option itself takes zero to mean no
  // time-out.
  EXPECT_FALSE(s.set_read_timeout(0ms).has_value());
}

TEST(Socket, TheEndOfTheStreamAndAResetAreToldApart) {
  RawServer server;
  auto [a, peer] = testing::connecting_to(server);
  peer.send(std::string_view("ab"));
  peer.close();
  std::uint8_t four[4];
  auto r = read_exact(a, four);
  // Two of the four bytes arrived before the end, so read_exact fails, although a plain read
  // reports an orderly end as zero bytes.
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, IoKind::UnexpectedEof);

  auto [b, resetting] = testing::connecting_to(server);
  resetting.reset();
  auto rr = b.read_some(four);
  ASSERT_FALSE(rr.has_value());
  EXPECT_EQ(rr.error().kind, IoKind::ConnectionReset);
}

TEST(Socket, WritingToAClosedConnectionFailsWithoutASignal) {
  RawServer server;
  auto [s, peer] = testing::connecting_to(server);
  peer.reset();
  const std::vector<std::uint8_t> block(64 * 1024, 'x');
  IoResult<void> w;
  // The first write may still be taken by the system; a later one fails.
  for (int i = 0; i < 100 && w; ++i) w = s.write_all(block);
  // Getting here at all shows that no SIGPIPE ended the process.
  ASSERT_FALSE(w.has_value());
  // Which of the two appears depends on whether the system reports the reset itself or the broken
  // connection after it.
  EXPECT_TRUE(w.error().kind == IoKind::BrokenPipe || w.error().kind == IoKind::ConnectionReset)
      << w.error().message;
}

TEST(Socket, NonBlockingAcceptSaysWhenNobodyWaits) {
  TcpListener listener = listen_loopback();
  // Without this the accept below would wait for ever, as nobody connects yet.
  ASSERT_TRUE(listener.set_nonblocking(true));
  auto none = listener.accept();
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().kind, IoKind::WouldBlock);
  RawPeer peer = RawPeer::connect_to(listener.local_addr()->port());
  std::optional<TcpStream> got;
  (void)waiting::wait_until([&] {
    // Tried repeatedly, because the connection may not be in the queue at the first attempt.
    if (auto a = listener.accept()) got = std::move(a->first);
    return got.has_value();
  });
  ASSERT_TRUE(got.has_value());
  // The accepted stream blocks (with its time-out) whatever the listener does.
  ASSERT_TRUE(got->set_read_timeout(20ms));
  std::uint8_t b;
  auto r = got->read_some(std::span(&b, 1));
  ASSERT_FALSE(r.has_value());
  // A stream that had inherited the listener's non-blocking mode would give WouldBlock at once.
  EXPECT_EQ(r.error().kind, IoKind::TimedOut);
}

TEST(Socket, ShutdownWakesAReaderBlockedOnAnotherDescriptor) {
  Pair p = connected_pair();
  // A second descriptor for the same connection. Shutdown acts on the connection, so it reaches a
  // read through either descriptor.
  auto reader = p.server.try_clone();
  ASSERT_TRUE(reader.has_value());
  std::atomic<bool> ended{false};
  std::atomic<pid_t> id{0};
  std::thread t([&] {
    id = waiting::this_thread_id();
    std::uint8_t b[16];
    auto r = reader->read_some(b);
    // The woken read reports an orderly end, zero bytes, and not an error.
    ended = r.has_value() && *r == 0;
  });
  // Wait until the reader really blocks. If shutdown came first, the read would return at once and
  // waking it would go untested.
  EXPECT_TRUE(waiting::wait_until([&] { return id != 0 && waiting::blocked(id); }));
  ASSERT_TRUE(p.server.shutdown(Shutdown::Both));
  t.join();
  EXPECT_TRUE(ended);
  // The peer sees the end too.
  std::uint8_t b;
  auto r = p.client.read_some(std::span(&b, 1));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, 0u);
}

TEST(Socket, ShutdownReleasesAWriterThatAPeerNeverReads) {
  RawServer server;
  auto [s, never_reads] = testing::connecting_to(server);
  // With little room at the receiver, the writer fills the connection sooner and blocks.
  never_reads.shrink_receive_buffer();
  auto writer = s.try_clone();
  ASSERT_TRUE(writer.has_value());
  std::atomic<bool> failed{false};
  std::atomic<pid_t> id{0};
  std::thread t([&] {
    const std::vector<std::uint8_t> block(1 << 20, 'x');
    // Set only after the block is filled, so that the wait below looks at a thread that is already
    // writing.
    id = waiting::this_thread_id();
    IoResult<void> w;
    while (w) w = writer->write_all(block);
    failed = true;
  });
  // Blocked in a send the peer does not take.
  EXPECT_TRUE(waiting::wait_until([&] { return id != 0 && waiting::blocked(id); }));
  // The writer is still inside write_all, so the failure seen later comes from the shutdown.
  EXPECT_FALSE(failed);
  ASSERT_TRUE(s.shutdown(Shutdown::Both));
  t.join();
  EXPECT_TRUE(failed);
}

TEST(Socket, AConnectToAServerThatNeverAnswersTimesOut) {
  testing::RawServer full(0);  // takes one connection into its queue, then drops the next one's requests
  // Stays open to the end of the test, as it holds the only place in the queue.
  auto first = TcpStream::connect(SocketAddr::loopback(full.port()), 2000ms);
  ASSERT_TRUE(first.has_value());
  // Kept short because the test waits out the whole time.
  auto second = TcpStream::connect(SocketAddr::loopback(full.port()), 50ms);
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().kind, IoKind::TimedOut);
  EXPECT_EQ(second.error().message, "the connection attempt timed out");
}

}  // namespace
}  // namespace net
