/*
 * Checks the framing of messages: a four-byte big-endian length, a flag byte (0 plain, 1
 * compressed) and the payload, where the length counts the flag byte too. Tests encode a payload
 * or build raw bytes by hand, then read them back through an in-memory input or a loopback socket
 * and compare the payload, the exact error text and how far the input was consumed. The global
 * allocation functions are replaced for the whole program, and they share one high-water mark that
 * a test resets just before the read it measures.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "net/platform/deflate.hpp"
#include "net/platform/socket.hpp"
#include "net/protocol/lobby.hpp"
#include "net/wire/frame.hpp"
#include "sim/core/rng.hpp"
#include "tests/net/raw_link.hpp"

// Every allocation of this program is counted, so that a test can see that
// a refused frame never had room made for it.
namespace {
// The largest single request since the last reset, not a sum. It is atomic because some tests
// allocate from two threads; relaxed order is enough, as no other data is published through it.
std::atomic<std::size_t> largest_allocation{0};
void* counted(std::size_t n) {
  std::size_t seen = largest_allocation.load(std::memory_order_relaxed);
  // A failed exchange reloads `seen`, so the loop ends either when `n` is stored or when another
  // thread has recorded something at least as large.
  while (n > seen && !largest_allocation.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
  }
  // `malloc(0)` may return null, which would look like exhausted memory here, so a request for
  // nothing asks for one byte.
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
// The replaced `new` takes its memory from `malloc`, so each matching form of `delete`, sized or
// not, has to give it back through `free`.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace net {
namespace {

using namespace std::chrono_literals;
using testing::frame_bytes;
using testing::plain_frame;
using testing::RawBytes;

// The same seed gives the same bytes on each run, so whether they shrink under compression does
// not vary.
Bytes random_bytes(std::size_t n, std::uint64_t seed) {
  sim::SplitMix64 rng{seed};
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng.next());
  return out;
}

// Needs at least four bytes. For example 00 00 04 00 gives 4 << 8 = 1024.
std::uint32_t length_of(const Bytes& frame) {
  return std::uint32_t{frame[0]} << 24 | std::uint32_t{frame[1]} << 16 | std::uint32_t{frame[2]} << 8 | frame[3];
}

IoResult<Bytes> read_from(const RawBytes& bytes, std::size_t limit) {
  MemoryInput in(bytes);
  return frame::read(in, limit);
}

TEST(Frame, OnlyPayloadsOfAKilobyteOrMoreAreCompressed) {
  const Bytes short_text(1023, 'a');
  const Bytes f1023 = frame::encode(short_text, true);
  EXPECT_EQ(f1023.size(), 1028u);
  EXPECT_EQ(length_of(f1023), 1024u);
  EXPECT_EQ(f1023[4], 0);

  const Bytes long_text(1024, 'a');
  const Bytes f1024 = frame::encode(long_text, true);
  EXPECT_EQ(f1024[4], 1);
  // The length describes what is sent, the flag byte plus the compressed bytes, and not the
  // unpacked size.
  EXPECT_EQ(length_of(f1024), f1024.size() - 4);
  EXPECT_LT(f1024.size(), 100u);
  EXPECT_EQ(*deflate::inflate_raw(std::span(f1024).subspan(5), 4096), long_text);

  // Not allowed: plain, whatever the size.
  EXPECT_EQ(frame::encode(long_text, false)[4], 0);

  // Noise does not shrink: plain.
  const Bytes noise = random_bytes(5000, 3);
  const Bytes fnoise = frame::encode(noise, true);
  EXPECT_EQ(fnoise[4], 0);
  EXPECT_EQ(length_of(fnoise), 5001u);
  EXPECT_EQ(Bytes(fnoise.begin() + 5, fnoise.end()), noise);
}

TEST(Frame, WhatIsEncodedReadsBack) {
  // An empty payload, one just below the compression threshold, one that shrinks well, and noise
  // above the threshold.
  for (const Bytes& payload : {Bytes{}, Bytes(1023, 'x'), Bytes(70000, 'y'), random_bytes(3000, 4)}) {
    for (bool compress : {false, true}) {
      const Bytes f = frame::encode(payload, compress);
      MemoryInput in(f, 3);  // in pieces, as a socket may give them
      auto back = frame::read(in, 100000);
      ASSERT_TRUE(back.has_value()) << back.error().message;
      EXPECT_EQ(*back, payload);
      // The read must stop exactly at the frame's end, or the next frame on the same stream would
      // be misread.
      EXPECT_EQ(in.position(), f.size());
    }
  }
}

TEST(Frame, TheLimitBoundsTheDeclaredLengthBeforeAnythingIsAllocated) {
  // The limit applies to the payload, so the highest accepted length is the limit plus the flag
  // byte: 16384 + 1 = 16385. The first one refused is 16386.
  RawBytes at_limit = frame_bytes(16385, 0, std::string(16384, 'p'));
  auto ok = read_from(at_limit, 16384);
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->size(), 16384u);

  for (std::uint32_t length : {16386u, 0xFFFFFFFFu}) {
    const RawBytes header = frame_bytes(length, 0);
    MemoryInput in(header);
    // Reset after the header is built and copied out right after the read, because the assertions
    // and `std::to_string` may allocate as well.
    largest_allocation = 0;
    auto refused = frame::read(in, 16384);
    const std::size_t largest = largest_allocation;
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, IoKind::InvalidData);
    EXPECT_EQ(refused.error().message,
              "frame of " + std::to_string(length) + " bytes is over the limit of 16384");
    EXPECT_EQ(in.position(), 4u) << "nothing read past the length";
    EXPECT_LT(largest, 256u) << "only the sentence had room made for it";
  }
}

TEST(Frame, InflationStopsOneBytePastTheLimit) {
  const std::size_t limit = 65536;
  // The repeated byte packs so small that even 50 times the limit passes the check of the declared
  // length. The refusal therefore has to come from the inflation itself.
  for (std::size_t size : {limit, limit + 1, 50 * limit}) {
    const Bytes payload(size, 'z');
    const Bytes f = frame::encode(payload, true);
    ASSERT_EQ(f[4], 1);
    MemoryInput in(f);
    largest_allocation = 0;
    auto r = frame::read(in, limit);
    if (size == limit) {
      ASSERT_TRUE(r.has_value());
      EXPECT_EQ(r->size(), limit);
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().kind, IoKind::InvalidData);
      EXPECT_EQ(r.error().message, "compressed frame unpacks past the limit");
      // The one extra byte is what tells a payload of exactly the limit from a longer one.
      EXPECT_LE(largest_allocation.load(), limit + 1) << "never room for more than the limit and one";
    }
  }
}

TEST(Frame, RefusalsOfTheFrameItself) {
  // A length of 0 leaves no room even for the flag byte. The smallest valid length is 1, a flag
  // with an empty payload, as tested below.
  auto empty = read_from(frame_bytes(0, 0), 100);
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().message, "empty frame");
  EXPECT_EQ(empty.error().kind, IoKind::InvalidData);

  auto flag7 = read_from(frame_bytes(3, 7, "ab"), 100);
  ASSERT_FALSE(flag7.has_value());
  EXPECT_EQ(flag7.error().message, "unknown frame flag 7");

  auto nothing = read_from(frame_bytes(1, 0), 100);
  ASSERT_TRUE(nothing.has_value());
  EXPECT_TRUE(nothing->empty());

  // The low three bits of the first 0xff mark a final block of type 3, which deflate reserves, so
  // the inflater fails at once.
  auto damaged = read_from(frame_bytes(5, 1, "\xff\xff\xff\xff"), 100);
  ASSERT_FALSE(damaged.has_value());
  EXPECT_EQ(damaged.error().kind, IoKind::InvalidData);
  EXPECT_EQ(damaged.error().message, "invalid block type");

  // The stream's own end, unchanged: in the length, and in the payload.
  auto two = read_from(RawBytes{0, 0}, 100);
  ASSERT_FALSE(two.has_value());
  EXPECT_EQ(two.error().kind, IoKind::UnexpectedEof);
  // A length of 10 promises nine payload bytes after the flag, and three are there.
  auto cut = read_from(frame_bytes(10, 0, "abc"), 100);
  ASSERT_FALSE(cut.has_value());
  EXPECT_EQ(cut.error().kind, IoKind::UnexpectedEof);
}

TEST(Frame, DecodingTakesOneMessageAndKeepsTheNestingLimit) {
  auto chat = frame::decode<ChatLine>(bytes_of(" {\"from\":null,\"name\":\"server\",\"text\":\"hi\"}\n "));
  ASSERT_TRUE(chat.has_value()) << chat.error();
  EXPECT_EQ(chat->text, "hi");

  // The first object takes columns 1 to 23 and a space column 24, so the second brace is met at
  // column 25.
  auto two = frame::decode<ChatLine>(bytes_of("{\"name\":\"a\",\"text\":\"b\"} {}"));
  ASSERT_FALSE(two.has_value());
  EXPECT_EQ(two.error(), "unreadable message: trailing characters at line 1 column 25");

  auto empty = frame::decode<ChatLine>({});
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error(), "unreadable message: EOF while parsing a value at line 1 column 0");

  // 200 nested arrays, even under a key the record skips.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  auto nested = frame::decode<ChatLine>(bytes_of("{\"name\":\"a\",\"text\":\"b\",\"x\":" + deep + "}"));
  ASSERT_FALSE(nested.has_value());
  EXPECT_NE(nested.error().find("recursion limit exceeded"), std::string::npos) << nested.error();
}

TEST(Frame, MessagesAreWrittenAsCompactJson) {
  // Compression is allowed here, but the payload is far below 1024 bytes, so the flag stays 0.
  const Bytes f = frame::encode_msg(ChatLine{7, "Ann", "gg"}, true);
  EXPECT_EQ(f[4], 0);
  EXPECT_EQ(text_of(std::span(f).subspan(5)), R"({"from":7,"name":"Ann","text":"gg"})");
}

// Over a real connection, fed by the raw peer.
TEST(Frame, ReadingFromALoopbackConnection) {
  auto [s, peer] = testing::raw_peer_connecting();
  // Without a timeout, a read that wrongly waits for more bytes would hang the test instead of
  // failing it.
  ASSERT_TRUE(s.set_read_timeout(5000ms));

  // One byte at a time.
  const pid_t reader = waiting::this_thread_id();
  // `reader` was taken on the test's own thread; asking for the id inside the lambda would name
  // the sender instead.
  std::thread slowly([&] { peer.send_one_by_one(plain_frame("slow"), [&] { return waiting::blocked(reader); }); });
  auto slow = frame::read(s, frame::hello_limit);
  // Joined before the assertion: a failing ASSERT returns from the test, and destroying a thread
  // that is still joinable terminates the program.
  slowly.join();
  ASSERT_TRUE(slow.has_value()) << slow.error().message;
  EXPECT_EQ(text_of(*slow), "slow");

  // A flood of frames, read back in order.
  const Bytes big = frame::encode(Bytes(20000, 'f'), true);
  // Sending from a second thread lets the reads below drain the socket meanwhile, so the flood
  // need not fit in the connection's buffers.
  std::thread flood([&] { peer.flood(RawBytes(big.begin(), big.end()), 500); });
  for (int i = 0; i < 500; ++i) {
    auto r = frame::read(s, frame::client_limit);
    ASSERT_TRUE(r.has_value()) << i << ": " << r.error().message;
    ASSERT_EQ(r->size(), 20000u);
  }
  flood.join();

  // A length past the limit is refused without waiting for its bytes.
  peer.send(frame_bytes(16386, 0));
  auto over = frame::read(s, frame::hello_limit);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().message, "frame of 16386 bytes is over the limit of 16384");
}

TEST(Frame, AConnectionClosedMidFrameEndsTheRead) {
  auto [ours, peer] = testing::raw_peer_connecting();
  // Nine bytes cover the length, the flag and four of the 25 payload bytes, so the end comes
  // inside the payload.
  peer.close_after(plain_frame("a payload that never ends"), 9);
  auto r = frame::read(ours, frame::client_limit);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, IoKind::UnexpectedEof);
}

}  // namespace
}  // namespace net
