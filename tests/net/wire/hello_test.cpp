/*
 * Checks the handshake in both directions: the game's hello and the server's reply. Both payloads
 * start with eight bytes of magic and a four-byte big-endian version; a hello continues with JSON,
 * a reply with a status byte and then JSON or a plain sentence. Tests build payloads by hand,
 * parse them, and compare the values or the exact wording of the errors. The order of the checks
 * matters throughout: magic first, then version, and the body last.
 */
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "net/platform/socket.hpp"
#include "net/wire/frame.hpp"
#include "net/wire/hello.hpp"
#include "tests/net/raw_link.hpp"

namespace net {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testing::hello_payload;

std::expected<Hello, HelloError> parse(const std::string& payload) { return hello::parse_hello(bytes_of(payload)); }

sim::Result<Welcome> reply(const std::string& payload) { return hello::parse_reply(bytes_of(payload)); }

// A reply has the same 12-byte start as a hello, so this borrows it with an empty body and adds
// the status byte. Status 0 announces a welcome in JSON, and the other values used here a refusal
// as text.
std::string reply_payload(std::uint32_t version, std::uint8_t status, std::string_view body) {
  return hello_payload("TAVROSEL", version, "") + std::string(1, static_cast<char>(status)) + std::string(body);
}

// The payload of a whole frame, checked to be plain.
std::string payload_of(const Bytes& frame) {
  // EXPECT rather than ASSERT, since ASSERT can be used only in functions returning void.
  EXPECT_EQ(frame[4], 0);
  return std::string(text_of(std::span(frame).subspan(5)));
}

TEST(Hello, TheGameSendsMagicVersionAndItsHello) {
  const Bytes f = hello::hello_frame(Hello{"Ann", std::nullopt});
  EXPECT_EQ(payload_of(f), hello_payload("TAVROSEL", 20, R"({"name":"Ann","password":null})"));
  // The five bytes skipped are the frame's length and flag, which `parse_hello` does not expect.
  auto back = hello::parse_hello(std::span(f).subspan(5));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, (Hello{"Ann", std::nullopt}));
  EXPECT_EQ(hello::version_text(), "0.4.0");
}

TEST(Hello, WhatTheServerMakesOfAHello) {
  // Eleven bytes are one short of magic and version, so even the right magic does not count. The
  // `s` suffix keeps the zero bytes, which a plain C string would end at.
  EXPECT_EQ(parse("TAVROSEL\0\0\0"s.substr(0, 11)).error(), HelloError{HelloError::NotOurs{}});
  EXPECT_EQ(parse(hello_payload("TAVROSEX", 20, R"({"name":"a"})")).error(), HelloError{HelloError::NotOurs{}});
  // The body is not JSON, yet the version is what gets reported. A game of another version can
  // thus be told so whatever the format of its hello.
  EXPECT_EQ(parse(hello_payload("TAVROSEL", 19, "not json")).error(), HelloError{HelloError::OtherVersion{19}});

  auto bare = parse(hello_payload("TAVROSEL", 20, ""));
  ASSERT_FALSE(bare.has_value());
  ASSERT_TRUE(std::holds_alternative<HelloError::Unreadable>(bare.error().value));
  EXPECT_EQ(std::get<HelloError::Unreadable>(bare.error().value).message,
            "EOF while parsing a value at line 1 column 0");

  // A missing password and a null one both come out as `nullopt`, and an unknown key is skipped.
  for (const char* json : {R"({"name":"Bo"})", R"({"name":"Bo","password":null})", R"({"name":"Bo","x":[1]})"}) {
    auto h = parse(hello_payload("TAVROSEL", 20, json));
    ASSERT_TRUE(h.has_value()) << json;
    EXPECT_EQ(*h, (Hello{"Bo", std::nullopt}));
  }
  auto with = parse(hello_payload("TAVROSEL", 20, R"( {"password":"pw","name":"Bo"} )"));
  ASSERT_TRUE(with.has_value());
  EXPECT_EQ(with->password, "pw");

  const std::string deep = std::string(200, '[') + std::string(200, ']');
  // A repeated key, text after the object, and nesting past the parser's limit.
  for (const std::string& json : {R"({"name":"a","name":"b"})"s, R"({"name":"a"} x)"s,
                                  R"({"name":"a","password":)" + deep + "}"}) {
    auto h = parse(hello_payload("TAVROSEL", 20, json));
    ASSERT_FALSE(h.has_value()) << json;
    EXPECT_TRUE(std::holds_alternative<HelloError::Unreadable>(h.error().value)) << json;
  }
  // The second key spans columns 13 to 18, and the error points at its closing quote.
  EXPECT_EQ(std::get<HelloError::Unreadable>(parse(hello_payload("TAVROSEL", 20, R"({"name":"a","name":"b"})"))
                                                 .error()
                                                 .value)
                .message,
            "duplicate field `name` at line 1 column 18");
}

TEST(Hello, TheServersAnswers) {
  // A peer that does not speak this protocol gets no answer at all, hence the optional; the other
  // two errors yield a sentence to send.
  EXPECT_EQ(HelloError{HelloError::NotOurs{}}.answer(), std::nullopt);
  EXPECT_EQ(HelloError{HelloError::Unreadable{"x"}}.answer(), "your hello could not be read");
  const std::string text =
      "this server runs protocol version 20 (Tavrosel 0.4.0) and your game speaks version 19: everyone needs the "
      "same build of the game";
  EXPECT_EQ(HelloError{HelloError::OtherVersion{19}}.answer(), text);

  // The refusal of a version-19 game, byte for byte.
  const Bytes f = hello::reply_frame(*HelloError{HelloError::OtherVersion{19}}.answer());
  // Assembled without the encoder under test, so that a change to the wire format shows up here.
  testing::RawBytes expected;
  // The length counts the flag (1), the magic (8), the version (4), the status (1) and the text,
  // but not its own four bytes.
  testing::append_be32(expected, static_cast<std::uint32_t>(1 + 8 + 4 + 1 + text.size()));
  expected.push_back(0);
  testing::append(expected, "TAVROSEL");
  testing::append_be32(expected, 20);
  expected.push_back(1);
  testing::append(expected, text);
  EXPECT_EQ(f, expected);
}

TEST(Hello, WhatTheGameMakesOfTheReply) {
  const Bytes welcome = hello::reply_frame(Welcome{3, "Ann", "Tank club"});
  EXPECT_EQ(payload_of(welcome), reply_payload(20, 0, R"({"you":3,"name":"Ann","server_name":"Tank club"})"));
  auto w = hello::parse_reply(std::span(welcome).subspan(5));
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(*w, (Welcome{3, "Ann", "Tank club"}));

  const std::string older =
      "This game is a release (protocol 20) and the server speaks the older protocol 18: ask its host to update it "
      "to the latest release, or play the release it runs.";
  const std::string newer =
      "This game is a release (protocol 20) and the server speaks the newer protocol 21: get the latest release. (A "
      "development server takes only the development build it runs.)";
  // Twelve bytes lack the status byte and are refused like a wrong magic. Any nonzero status gives
  // the body as the error, with invalid UTF-8 replaced. When the versions differ, advice on
  // updating is added: after the server's own sentence if it refused, its trailing dots cut to
  // one, or after a sentence about both versions if the status was 0, whose body is then left
  // unread.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"TAVROSEL\0\0\0\x14"s, "that is not a Tavrosel server"},  // 12 bytes
      {reply_payload(20, 0, "").replace(0, 1, 1, 'X'), "that is not a Tavrosel server"},
      {reply_payload(20, 1, "the server is full"), "the server is full"},
      {reply_payload(20, 2, "odd status"), "odd status"},
      {reply_payload(20, 1, "bad \xff byte"), "bad \xEF\xBF\xBD byte"},
      {reply_payload(21, 1, "no room..."), "no room. " + newer},
      {reply_payload(18, 0, "{not read}"), "the server speaks protocol version 18, this game speaks 20. " + older},
      {reply_payload(20, 0, ""), "the server's welcome is unreadable: EOF while parsing a value at line 1 column 0"},
      {reply_payload(20, 0, R"({"you":-1,"name":"a","server_name":"b"})"),
       "the server's welcome is unreadable: invalid value: integer `-1`, expected u32 at line 1 column 9"},
  };
  for (const auto& [payload, text] : cases) {
    auto r = reply(payload);
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_EQ(r.error(), text);
  }
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  // The doubled braces are literal ones for `fmt`. The deep value sits under an unknown key, so
  // skipping it must respect the nesting limit too.
  auto nested = reply(reply_payload(20, 0, fmt::format(R"({{"you":1,"name":"a","server_name":"b","x":{}}})", deep)));
  ASSERT_FALSE(nested.has_value());
  EXPECT_NE(nested.error().find("recursion limit exceeded"), std::string::npos);
}

TEST(Hello, LossyTextKeepsWhatIsWellFormed) {
  // A run of bytes that begins a valid character but breaks off gets one replacement, as E2 82
  // does. Where the second byte already rules the character out, each byte is replaced by itself:
  // after ED it may be at most 9F, after F4 at most 8F, so ED A0 80 gives three and F4 90 80 80
  // gives four.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},          // an overlong form: each byte replaced
      {"\xE2\x82", "\xEF\xBF\xBD"},                      // a character cut short: one replacement
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"a\xF4\x90\x80\x80z", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"},  // past U+10FFFF
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(hello::utf8_lossy(in), out);
}

// A wrong magic word and another version from the raw peer, read as the
// server reads its first frame.
TEST(Hello, TheFirstFrameOfALoopbackConnection) {
  // "GET / HT" is exactly eight bytes, so the start of an HTTP request lands where the magic
  // belongs. Its version is the right one, which leaves the magic alone to decide.
  for (const auto& [payload, error] : std::vector<std::pair<std::string, HelloError>>{
           {hello_payload("GET / HT", 20, "TP/1.1"), HelloError{HelloError::NotOurs{}}},
           {hello_payload("TAVROSEL", 19, R"({"name":"old"})"), HelloError{HelloError::OtherVersion{19}}}}) {
    // Each case gets a connection of its own, so what it reads really is the first frame.
    auto [ours, peer] = testing::raw_peer_connecting();
    peer.send(testing::plain_frame(payload));
    auto first = frame::read(ours, frame::hello_limit);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(hello::parse_hello(*first).error(), error);
  }
}

}  // namespace
}  // namespace net
