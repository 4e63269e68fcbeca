/*
 * Crashes and restarts the relay process and checks what it still holds. State is built through
 * the fixture, crash_and_restart() is called, and the results are read through a new client and
 * new sockets. One test follows an inbox backlog with partial acknowledgement; the other reads
 * back a bundle, a blob and a group message.
 */
#include <gtest/gtest.h>

#include "crypto/hash.h"
#include "crypto/random.h"
#include "encoding/base64url.h"
#include "relay_fixture.h"

namespace velaro::relay_client {
namespace VELARO_FILE_SCOPE {

using RestartTest = RelayTest;

// A crash in the middle of delivering a backlog: every item the relay had
// answered for survives, the acknowledged ones stay gone, and the rest come
// again in their order.
TEST_F(RestartTest, ACrashMidDeliveryLosesNoAcknowledgedItemAndRedeliversTheRest) {
  const TestAccount account = registered_account();
  const std::vector<std::string> posted = post_envelopes(account.sid(), 300);
  {
    auto socket = logged_in({&account});
    for (int i = 0; i < 100; ++i) ASSERT_EQ(socket->expect("msg")["id"], posted[static_cast<std::size_t>(i)]);
    // Of the 100 messages read, 0 to 49 are acknowledged and 50 to 99 are not; 100 to 299 were not
    // read by the test at all.
    const std::vector<std::string> acked(posted.begin(), posted.begin() + 50);
    socket->send({{"type", "ack"}, {"sid", account.sid()}, {"ids", acked}});
    socket->send({{"type", "ping"}, {"ts", 0}});
    socket->expect("pong");  // frames are handled in order: the ack is done
    relay_->crash_and_restart();
    socket->wait_closed();
  }
  // new_client() asks relay_ for its port and CA file again, so the client fits the restarted
  // process.
  http_ = new_client();
  // Posted after the crash, so it has to come behind the backlog: 250 old ids and then this one,
  // 251 in all.
  const Json late = envelope();
  ASSERT_EQ(post_envelope(account.sid(), late).status, 200);

  auto socket = logged_in({&account});
  std::vector<std::string> expected(posted.begin() + 50, posted.end());
  expected.push_back(late["id"]);
  std::vector<std::string> got;
  while (got.size() < expected.size()) {
    const auto frame = socket->wait_for([](const Json& f) { return f["type"] == "msg"; });
    // Stops when no message comes, so the comparison below shows what is missing instead of the
    // loop running on.
    if (!frame) break;
    got.push_back((*frame)["id"]);
  }
  EXPECT_EQ(got, expected);
}

TEST_F(RestartTest, BundlesGroupsAndBlobsSurviveARestart) {
  const TestAccount account = registered_account();
  const TestGroup group;
  ASSERT_EQ(create_group(group).status, 200);
  const Json item = {{"id", new_uuid()}, {"epoch", 0}, {"kind", "app"}, {"data", "AQID"}};
  ASSERT_EQ(post_group(group, group.token(), item).status, 200);
  // Ten bytes long, so size and ct_size in the request agree.
  const std::string bytes = "blob bytes";
  const Json blob = signed_request(account, "POST", "/v1/blob",
                                   Json({{"size", 10},
                                         {"ct_size", bytes.size()},
                                         {"ct_sha256", base64url_encode(crypto::sha256(as_bytes(bytes)))},
                                         {"multipart", false}})
                                       .dump())
                        .json();
  ASSERT_EQ(http_->request_url("PUT", blob["upload"]["url"], bytes).status, 200);

  relay_->crash_and_restart();
  http_ = new_client();
  EXPECT_EQ(http_->request("GET", "/v1/" + account.sid() + "/bundle").json(), account.bundle());
  EXPECT_EQ(http_->request_url("GET", blob["download_url"]).body, bytes);
  // Subscribing from 0 brings back the single item posted before the crash, which is why last_seq
  // is 1.
  auto socket = group_socket(group, group.token(), 0);
  EXPECT_EQ(socket->expect("group_ready")["last_seq"], 1);
  EXPECT_EQ(socket->expect("group_msg")["data"], "AQID");
}

}  // namespace
}  // namespace velaro::relay_client
