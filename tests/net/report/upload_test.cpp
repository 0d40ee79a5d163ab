#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>

#include "net/platform/deflate.hpp"
#include "net/report/upload.hpp"
#include "net/wire/hello.hpp"
#include "tests/net/raw_peer.hpp"
#include "tests/net/report/report_fixtures.hpp"

namespace net {
namespace {

using namespace std::chrono_literals;
using testing::RawBytes;
using testing::RawServer;
using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;
namespace ru = report_upload;

TEST(Fresh, DiffersFromCallToCall) {
  EXPECT_NE(ru::fresh("key"), ru::fresh("key"));
  std::set<std::uint64_t> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(ru::fresh("key"));
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(WithReportsPort, TheDefaultPortWhereNoneIsNamed) {
  const struct {
    const char* given;
    const char* target;
  } cases[] = {
      {"192.168.1.5", "192.168.1.5:7778"},
      {"  192.168.1.5:9000 ", "192.168.1.5:9000"},
      {"reports.example", "reports.example:7778"},
      {"reports.example:+80", "reports.example:+80"},
      {"reports.example:65536", "reports.example:65536:7778"},
      {"reports.example:", "reports.example::7778"},
      {"[::1]:9000", "[::1]:9000"},
      {"reports.example:++80", "reports.example:++80:7778"},
      {"::1", "[::1]:7778"},
      {" fe80::2 ", "[fe80::2]:7778"},
  };
  for (const auto& c : cases) EXPECT_EQ(ru::with_reports_port(c.given), c.target) << c.given;
}

// The unpacked stream's files as (path, content).
std::vector<std::pair<std::string, std::string>> unpack(const ru::PackedReport& p) {
  auto bytes = deflate::inflate_raw(p.block, p.unpacked_len + 1);
  EXPECT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->size(), p.unpacked_len);
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t at = 0;
  const auto be = [&](std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = v << 8 | (*bytes)[at++];
    return v;
  };
  for (;;) {
    const std::size_t len = be(2);
    if (len == 0) break;
    std::string path(text_of(std::span(*bytes).subspan(at, len)));
    at += len;
    const std::size_t c = be(4);
    out.emplace_back(path, std::string(text_of(std::span(*bytes).subspan(at, c))));
    at += c;
  }
  EXPECT_EQ(at, bytes->size());
  return out;
}

TEST(PackFolder, WhatAReportConsistsOf) {
  TempDir tmp;
  const fs::path r = tmp / "r";
  write_file(r / "report.json", "{}");
  write_file(r / "history" / "00.json", "design");
  write_file(r / "a" / "b" / "c" / "in-c.txt", "third level");
  write_file(r / "a" / "b" / "c" / "d" / "in-d.txt", "too deep");
  write_file(r / ".noticed", "");
  write_file(r / "history" / ".hidden", "x");
  write_file(tmp / "outside.txt", "secret");
  fs::create_symlink(tmp / "outside.txt", r / "link.txt");
  fs::create_directory_symlink(tmp.path(), r / "linked-folder");

  auto packed = ru::pack_folder(r);
  ASSERT_TRUE(packed.has_value()) << packed.error();
  EXPECT_EQ(unpack(*packed), (std::vector<std::pair<std::string, std::string>>{
                                 {"a/b/c/in-c.txt", "third level"}, {"history/00.json", "design"}, {"report.json", "{}"}}));
  EXPECT_EQ(ru::pack_folder(tmp / "missing").error(),
            "cannot read " + (tmp / "missing").string() + ": No such file or directory");
}

TEST(PackFolder, TheLimitsAreCheckedBeforeAnythingIsSent) {
  TempDir tmp;
  for (int i = 0; i < 400; ++i) write_file(tmp / "many" / fmt::format("{:03}.txt", i), "x");
  auto four_hundred = ru::pack_folder(tmp / "many");
  ASSERT_TRUE(four_hundred.has_value());
  EXPECT_EQ(unpack(*four_hundred).size(), 400u);
  write_file(tmp / "many" / "400.txt", "x");
  EXPECT_EQ(ru::pack_folder(tmp / "many").error(), "the report has 401 files, more than the 400 the receiver takes");

  // The files' sizes are checked, not the stream: files of exactly 25 MiB
  // pass, though their stream is longer by its paths and lengths (the
  // receiver refuses that one when it reads the header); a byte more fails.
  // (Files of zeros that take no room on disk.)
  const auto sized = [&](const fs::path& p, std::uintmax_t n) {
    write_file(p, "");
    fs::resize_file(p, n);
  };
  sized(tmp / "big" / "a.bin", 26214400 - 10);
  sized(tmp / "big" / "b.bin", 10);
  auto at_limit = ru::pack_folder(tmp / "big");
  ASSERT_TRUE(at_limit.has_value()) << at_limit.error();
  EXPECT_EQ(at_limit->unpacked_len, 26214400u + 2 * (2 + 5 + 4) + 2);
  sized(tmp / "big" / "b.bin", 11);
  EXPECT_EQ(ru::pack_folder(tmp / "big").error(),
            "the report is 25.0 MB, more than the 25.0 MB the receiver takes: send its folder by hand");
  sized(tmp / "big" / "b.bin", 2000000);
  EXPECT_EQ(ru::pack_folder(tmp / "big").error(),
            "the report is 26.9 MB, more than the 25.0 MB the receiver takes: send its folder by hand");
}

RawBytes answer_bytes(std::uint8_t status, std::string_view text, std::size_t announced) {
  const std::string_view magic = "TVREPORT";
  RawBytes out(magic.begin(), magic.end());
  testing::append_be32(out, 1);
  out.push_back(status);
  out.push_back(static_cast<std::uint8_t>(announced >> 8));
  out.push_back(static_cast<std::uint8_t>(announced));
  testing::append(out, text);
  return out;
}

IoResult<ru::Answer> answer_of(const RawBytes& bytes) {
  MemoryInput in(bytes, 3);
  return ru::read_answer(in);
}

TEST(ReadAnswer, TheFourAnswersAndTheirFaults) {
  using A = ru::Answer;
  EXPECT_EQ(answer_of(answer_bytes(0, "ignored", 7)), A{A::GoOn{}});
  EXPECT_EQ(answer_of(answer_bytes(1, "0a1b2c3d", 8)), A{A::Accepted{"0a1b2c3d"}});
  EXPECT_EQ(answer_of(answer_bytes(2, "0a1b2c3d", 8)), A{A::Known{"0a1b2c3d"}});
  EXPECT_EQ(answer_of(answer_bytes(3, "busy", 4)), A{A::Refused{"busy"}});
  EXPECT_EQ(answer_of(answer_bytes(9, "odd \xff", 5)), A{A::Refused{"odd \xEF\xBF\xBD"}});
  EXPECT_EQ(answer_of(answer_bytes(3, std::string(2000, 'x'), 2000))->value.index(), 3u);
  EXPECT_EQ(answer_of(answer_bytes(3, "", 2001)).error(), (IoError{IoKind::InvalidData, "the receiver's answer is too long"}));
  RawBytes other = answer_bytes(1, "x", 1);
  other[0] = 'X';
  EXPECT_EQ(answer_of(other).error(), (IoError{IoKind::InvalidData, "that is not a Tavrosel report receiver"}));
  EXPECT_EQ(answer_of(answer_bytes(1, "abc", 8)).error().kind, IoKind::UnexpectedEof);
  // What the receiver writes reads back, the text cut at 2000 bytes.
  const Bytes long_answer = ru::answer(3, std::string(2500, 'y'));
  EXPECT_EQ(long_answer.size(), 15u + 2000u);
  MemoryInput in(long_answer);
  EXPECT_EQ(ru::read_answer(in), (A{A::Refused{std::string(2000, 'y')}}));
}

// A receiver played by a raw server: takes the header, answers `first`, then
// (when it is go on) reads the block and answers `second`.
struct ScriptedReceiver {
  RawServer server;
  RawBytes header, block;
  std::thread thread;

  ScriptedReceiver(RawBytes first, std::optional<RawBytes> second, std::size_t block_len) {
    thread = std::thread([this, first, second, block_len] {
      auto peer = server.accept();
      header = peer.receive(30 + 5 + 16);
      peer.send(first);
      if (second) {
        block = peer.receive(block_len);
        peer.send(*second);
      }
    });
  }
  ~ScriptedReceiver() { thread.join(); }
  std::string address() const { return fmt::format("127.0.0.1:{}", server.port()); }
};

ru::PackedReport small_report() {
  ru::PackedReport p;
  const Bytes stream = ru::stream_of({{"report.json", "{}"}});
  deflate::compress_raw(stream, 6, p.block);
  p.unpacked_len = stream.size();
  return p;
}

TEST(SendPacked, AnswersAndWhatTheyMakeOfTheAttempt) {
  const ru::PackedReport p = small_report();
  const std::string key = "0123456789abcdef";
  {
    ScriptedReceiver r(answer_bytes(0, "", 0), answer_bytes(1, "0a1b2c3d", 8), p.block.size());
    auto sent = ru::send_packed(r.address(), key, p, 2s, 2s);
    ASSERT_TRUE(sent.has_value()) << sent.error();
    EXPECT_EQ(*sent, (ru::SendOutcome{"0a1b2c3d", false}));
    r.thread.join();
    r.thread = std::thread([] {});
    EXPECT_EQ(r.header, ru::header("0.4.0", key, p.block.size(), p.unpacked_len));
    EXPECT_EQ(r.block, p.block);
  }
  const struct {
    RawBytes first;
    std::optional<RawBytes> second;
    sim::Result<ru::SendOutcome> result;
  } cases[] = {
      {answer_bytes(2, "0a1b2c3d", 8), std::nullopt, ru::SendOutcome{"0a1b2c3d", true}},
      {answer_bytes(1, "00000001", 8), std::nullopt, ru::SendOutcome{"00000001", false}},
      {answer_bytes(0, "", 0), answer_bytes(2, "0a1b2c3d", 8), ru::SendOutcome{"0a1b2c3d", true}},
      {answer_bytes(9, "who knows", 9), std::nullopt, std::unexpected("refused by the receiver: who knows")},
      {answer_bytes(0, "", 0), answer_bytes(3, "busy", 4), std::unexpected("refused by the receiver: busy")},
      {answer_bytes(0, "", 0), answer_bytes(0, "", 0), std::unexpected("the receiver answered out of turn")},
      {answer_bytes(3, "", 2001), std::nullopt,
       std::unexpected("the connection failed: the receiver's answer is too long")},
      {RawBytes(15, 'x'), std::nullopt,
       std::unexpected("the connection failed: that is not a Tavrosel report receiver")},
      {RawBytes{}, std::nullopt, std::unexpected("the receiver closed the connection")},
  };
  for (const auto& c : cases) {
    ScriptedReceiver r(c.first, c.second, p.block.size());
    EXPECT_EQ(ru::send_packed(r.address(), key, p, 2s, 2s), c.result);
  }
}

TEST(SendPacked, FailuresBeforeAndDuringTheExchange) {
  const ru::PackedReport p = small_report();
  // A receiver that never answers.
  {
    RawServer silent;
    std::thread t([&] {
      auto peer = silent.accept();
      peer.receive(1000, 3000ms);
    });
    EXPECT_EQ(ru::send_packed(fmt::format("127.0.0.1:{}", silent.port()), "k", p, 1s, 200ms).error(),
              "the receiver did not answer in time");
    t.join();
  }
  // Nobody listens: the port of a listener just closed.
  std::uint16_t port;
  {
    RawServer gone;
    port = gone.port();
  }
  auto refused = ru::send_packed(fmt::format("127.0.0.1:{}", port), "k", p, 1s, 1s);
  EXPECT_EQ(refused.error(), fmt::format("cannot reach 127.0.0.1:{}: Connection refused", port));
  EXPECT_TRUE(ru::send_packed("no-such-host.invalid", "k", p, 1s, 1s).error().starts_with("cannot find no-such-host.invalid:7778: "));
}

}  // namespace
}  // namespace net
