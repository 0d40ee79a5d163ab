/*
 * Checks how a receiver's address is chosen and how a report folder is sent over loopback, down to
 * the outcome recorded in the folder itself. The sending tests write a folder under their own
 * TempDir, point send_now or an Uploader at a listener or spawned receiver, then mostly reopen the
 * folder to compare its facts with the outcome returned. Where a test plays an answering peer,
 * that peer runs on a second thread, because send_now returns only when its attempt is over.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include <fmt/format.h>

#include "client/bugreport/bug_report.hpp"
#include "client/bugreport/report_send.hpp"
#include "net/report/receiver.hpp"
#include "tests/net/report/report_fixtures.hpp"

namespace client::report_send_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using net::testing::TempDir;
using net::testing::write_file;

// A report folder as the writer leaves it, with extra files.
fs::path report_folder(const TempDir& tmp, std::string_view name) {
  auto folder = bug_report::write_report_full(tmp / "bug-reports", bug_report::Capture{}, name, std::nullopt,
                                              bug_report::Annotations{{}, true});
  EXPECT_TRUE(folder.has_value());
  return folder.value_or(fs::path());
}

// Opens the folder from disk on each call, so a test sees what the attempt wrote there, not
// something kept in memory.
net::ReportFacts facts_of(const fs::path& folder) { return net::ReportFolder::open(folder).value().facts; }

TEST(Address, EnvironmentOptionAndNone) {
  ::setenv("TAVROSEL_REPORTS_ADDR", "   ", 1);
  // A variable of blanks counts as unset, so the option is used: trimmed, and given port 7778
  // because it names none.
  EXPECT_EQ(report_send::address(" reports.example "), "reports.example:7778");
  EXPECT_EQ(report_send::address("[::1]:9000"), "[::1]:9000");
  // A bare IPv6 address has colons of its own, so it is bracketed before the port is added.
  EXPECT_EQ(report_send::address("::1"), "[::1]:7778");
  EXPECT_EQ(report_send::address(""), "") << "no receiver named: none at all, not one on this computer";
  EXPECT_EQ(report_send::address("   "), "");
  ::setenv("TAVROSEL_REPORTS_ADDR", " 127.0.0.2 ", 1);
  EXPECT_EQ(report_send::address(""), "127.0.0.2:7778");
  ::setenv("TAVROSEL_REPORTS_ADDR", " 127.0.0.2 ", 1);
  // With both named, the environment wins over the option.
  EXPECT_EQ(report_send::address("reports.example"), "127.0.0.2:7778");
  ::unsetenv("TAVROSEL_REPORTS_ADDR");
}

TEST(SendNow, TheHeaderIsFiftyOneBytes) {
  TempDir tmp;
  const fs::path folder = report_folder(tmp, "header");
  // Port 0 lets the system pick a free port; the real one is read back from local_addr.
  auto listener = net::TcpListener::bind(net::SocketAddr::loopback(0));
  ASSERT_TRUE(listener.has_value());
  const std::string address = listener->local_addr()->text();
  std::vector<std::uint8_t> head(51);
  std::thread receiver([&] {
    auto conn = listener->accept();
    ASSERT_TRUE(conn.has_value());
    // The answer goes out after the header alone: a receiver that knows the report needs none of
    // its files.
    ASSERT_TRUE(net::read_exact(conn->first, head).has_value());
    (void)conn->first.write_all(net::report_upload::answer(net::report_upload::known, "ab12cd34"));
    (void)conn->first.shutdown(net::Shutdown::Both);
  });
  auto outcome = report_send::send_now(folder, address, 5s, 10s);
  // Joined before any assertion can return: destroying a joinable thread ends the process, and
  // head belongs to the receiver's thread until then.
  receiver.join();
  ASSERT_TRUE(outcome.has_value()) << outcome.error();
  EXPECT_EQ(outcome->id, "ab12cd34");
  EXPECT_TRUE(outcome->known);
  const net::ReportFacts f = facts_of(folder);
  EXPECT_EQ(net::text_of(std::span(head).subspan(0, 8)), "TVREPORT");
  // Four bytes hold 1, then 5 is the length of the version text that follows, "0.4.0" at bytes 13
  // to 17.
  EXPECT_EQ((std::vector<std::uint8_t>(head.begin() + 8, head.begin() + 13)), (std::vector<std::uint8_t>{0, 0, 0, 1, 5}));
  EXPECT_EQ(net::text_of(std::span(head).subspan(13, 5)), "0.4.0");
  // 0x10 is 16, the length of the key at bytes 19 to 34. The offsets from here on hold only for a
  // version of five characters.
  EXPECT_EQ(head[18], 0x10);
  EXPECT_EQ(net::text_of(std::span(head).subspan(19, 16)), f.upload.key);
  // The answer is also recorded in the folder: an attempt met with "known" counts as sent, with an
  // id, a time and no error.
  EXPECT_EQ(f.upload.id, "ab12cd34");
  EXPECT_EQ(f.upload.to, address);
  EXPECT_EQ(f.upload.attempts, 1u);
  EXPECT_FALSE(f.upload.error.has_value());
  EXPECT_TRUE(f.upload.sent_utc.has_value());
}

TEST(SendNow, AnswersThatAreNoAnswerFailTheConnection) {
  // A peer that answers the header with something other than a receiver's
  // answer, or with one too long to be one.
  const std::vector<std::pair<net::Bytes, std::string>> cases = {
      {net::Bytes(15, 'x'), "the connection failed: that is not a Tavrosel report receiver"},
      {[] {
         net::Bytes a = net::report_upload::answer(net::report_upload::accepted, "");
         // The length is written high byte first: 7 * 256 + 209 = 2001. The answer was built with
         // an empty text, so the announced length alone must be enough to refuse it.
         a[13] = 0x07;
         a[14] = 0xd1;  // 2001 bytes announced
         return a;
       }(),
       "the connection failed: the receiver's answer is too long"},
  };
  for (const auto& [reply, sentence] : cases) {
    TempDir tmp;
    const fs::path folder = report_folder(tmp, "odd");
    auto listener = net::TcpListener::bind(net::SocketAddr::loopback(0));
    ASSERT_TRUE(listener.has_value());
    std::thread peer([&] {
      auto conn = listener->accept();
      ASSERT_TRUE(conn.has_value());
      std::vector<std::uint8_t> head(51);
      (void)net::read_exact(conn->first, head);
      (void)conn->first.write_all(reply);
      (void)conn->first.shutdown(net::Shutdown::Both);
    });
    auto outcome = report_send::send_now(folder, listener->local_addr()->text(), 5s, 10s);
    peer.join();
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error(), sentence);
    // The sentence returned to the caller is also the one kept in the folder's facts.
    EXPECT_EQ(facts_of(folder).upload.error, sentence);
  }
}

TEST(SendNow, LimitsBeforeAnyConnection) {
  TempDir tmp;
  const fs::path folder = report_folder(tmp, "many");
  // The writer's files (log.txt, report.md, report.json) and 398 more.
  for (int i = 0; i < 398; ++i) write_file(folder / "extra" / fmt::format("{:03}.txt", i), "x");
  auto listener = net::TcpListener::bind(net::SocketAddr::loopback(0));
  ASSERT_TRUE(listener.has_value());
  // Accepting must not block here, since the test expects that no connection ever comes.
  ASSERT_TRUE(listener->set_nonblocking(true).has_value());
  const std::string address = listener->local_addr()->text();
  auto refused = report_send::send_now(folder, address, 2s, 2s);
  ASSERT_FALSE(refused.has_value());
  // 398 + 3 = 401, one over the limit; the extra files lie in a subfolder, so the count reaches
  // below the top level.
  EXPECT_EQ(refused.error(), "the report has 401 files, more than the 400 the receiver takes");
  EXPECT_EQ(listener->accept().error().kind, net::IoKind::WouldBlock);  // nobody connected
  const net::ReportFacts f = facts_of(folder);
  EXPECT_EQ(f.upload.error, refused.error());
  // A refusal before connecting still counts as an attempt.
  EXPECT_EQ(f.upload.attempts, 1u);

  // Files that sum to exactly 25 MiB pass this side's check; the receiver,
  // which counts names and lengths too, refuses them.
  net::ReceiverConfig config;
  config.bind = "127.0.0.1:0";
  config.dir = tmp / "received";
  auto receiver = net::report_upload::spawn_receiver(config);
  ASSERT_TRUE(receiver.has_value());
  // The facts as the attempt will rewrite them (only its count moves, by
  // one digit), so that the sizes checked are the sizes written here.
  const fs::path big = tmp / "big";
  fs::create_directories(big);
  net::ReportFacts facts("designer");
  facts.upload.choice = net::UploadChoice::Send;
  facts.upload.key = "0123456789abcdef";
  facts.upload.to = receiver->addr.text();
  facts.upload.attempts = 1;
  net::ReportFolder record{big, {}};
  ASSERT_TRUE(record.rewrite(facts).has_value());
  const std::uint64_t written = fs::file_size(big / "report.json") + fs::file_size(big / "report.md");
  write_file(big / "blob.bin", "");
  // 26214400 is 25 * 1024 * 1024. The blob is stretched to whatever the two written files leave,
  // so the three sum to the limit exactly.
  fs::resize_file(big / "blob.bin", 26214400 - written);
  auto at_limit = report_send::send_now(big, receiver->addr.text(), 5s, 30s);
  ASSERT_FALSE(at_limit.has_value());
  // The prefix shows that the refusal came back over the connection, so the check on this side let
  // the folder pass.
  EXPECT_TRUE(at_limit.error().starts_with("refused by the receiver: ")) << at_limit.error();
}

TEST(SendNow, ToAReceiverAndToNobody) {
  TempDir tmp;
  const fs::path folder = report_folder(tmp, "sent");
  net::ReceiverConfig config;
  config.bind = "127.0.0.1:0";
  config.dir = tmp / "received";
  auto receiver = net::report_upload::spawn_receiver(config);
  ASSERT_TRUE(receiver.has_value());
  report_send::Uploader uploader;
  uploader.send(folder, receiver->addr.text());
  uploader.send(folder, receiver->addr.text());  // already queued: nothing more
  EXPECT_TRUE(uploader.is_sending(folder));
  // The upload runs in the background, so its result is looked up only once the uploader is idle.
  uploader.wait_idle();
  const auto* result = uploader.result(folder);
  // Two levels: a null pointer means no result for this folder, while a result may itself hold an
  // error.
  ASSERT_NE(result, nullptr);
  ASSERT_TRUE(result->has_value()) << result->error();
  EXPECT_EQ(facts_of(folder).upload.id, (*result)->id);
  // One attempt, although the folder was handed over twice.
  EXPECT_EQ(facts_of(folder).upload.attempts, 1u);

  std::string nobody;
  {
    // The listener is closed at the end of this block, which leaves an address where nothing
    // listens.
    auto l = net::TcpListener::bind(net::SocketAddr::loopback(0));
    nobody = l->local_addr()->text();
  }
  const fs::path other = report_folder(tmp, "unsent");
  auto failed = report_send::send_now(other, nobody, 2s, 2s);
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().starts_with("cannot reach 127.0.0.1:")) << failed.error();
  EXPECT_EQ(facts_of(other).upload.error, failed.error());
}

TEST(Uploader, ClosingBreaksOffAnUploadAndWaits) {
  TempDir tmp;
  const fs::path folder = report_folder(tmp, "held");
  // A receiver that takes the connection and never answers.
  auto listener = net::TcpListener::bind(net::SocketAddr::loopback(0));
  ASSERT_TRUE(listener.has_value());
  // Declared outside the block so that the connection outlives the uploader; if it closed earlier,
  // the upload would end by itself and the test would prove nothing about closing.
  std::optional<std::pair<net::TcpStream, net::SocketAddr>> held;
  std::chrono::steady_clock::time_point closing;
  {
    report_send::Uploader uploader;
    uploader.send(folder, listener->local_addr()->text());
    // Returns once the uploader has connected, so the upload is under way when the block ends.
    auto conn = listener->accept();
    ASSERT_TRUE(conn.has_value());
    held = std::move(*conn);
    // Taken last in the block: the time measured below is that of the uploader's destructor.
    closing = std::chrono::steady_clock::now();
  }
  // The upload waits up to 60 s for an answer; closing does not.
  EXPECT_LT(std::chrono::steady_clock::now() - closing, 10s);
}

}  // namespace
}  // namespace client::report_send_test
