/*
 * Drives the relay's group endpoints over HTTP and its group subscriptions over a WebSocket, and
 * checks each against the other. A test creates a group, posts messages or commits to it and reads
 * the resulting frames back in order. The group's token list is the state they share: an accepted
 * commit appends the next token, so a test that still needs the earlier epoch's token must copy it
 * first. A subscription opens with group_ready or cursor_expired, which has to be read before the
 * items.
 */
#include <gtest/gtest.h>

#include "crypto/hash.h"
#include "crypto/random.h"
#include "encoding/base64url.h"
#include "relay_fixture.h"

namespace velaro::relay_client {
namespace VELARO_FILE_SCOPE {

class GroupTest : public RelayTest {
 protected:
  // The default id is evaluated anew at each call, so posts are distinct unless a test passes an
  // id to repeat one. The token is given apart from the group so that a wrong or outdated one can
  // be sent.
  HttpReply post_msg(const TestGroup& group, std::int64_t epoch, const Bytes& token, const std::string& kind = "app",
                     const std::string& id = RelayTest::new_uuid()) {
    return post_group(group, token,
                      {{"id", id}, {"epoch", epoch}, {"kind", kind}, {"data", base64url_encode(Bytes(64, 7))}});
  }

  // Only the hash of the next token is sent; the token itself is kept here. It joins the list only
  // on a 200, so a refused commit leaves the test's view in step with the relay. Where token
  // refers into group.tokens, it must not be read after the push_back, which can reallocate the
  // list.
  HttpReply commit(TestGroup& group, const Bytes& token, std::int64_t epoch) {
    const Bytes next = crypto::random_bytes(32);
    const Json body = {{"id", RelayTest::new_uuid()},
                       {"epoch", epoch},
                       {"commit", base64url_encode(Bytes(32, 9))},
                       {"next_token_hash", TestGroup::hash_of(next)}};
    HttpReply reply = post_group(group, token, body, "commit");
    if (reply.status == 200) group.tokens.push_back(next);
    return reply;
  }

  // Passes over frames that have nothing to do with groups, but stops at cursor_expired and error,
  // so an unexpected refusal shows up as a failed comparison instead of a wait that runs out. If
  // no such frame comes, value() throws and the test fails.
  static Json next_group_frame(WsClient& socket) {
    return socket
        .wait_for([](const Json& f) { return f["type"].get<std::string>().starts_with("group") ||
                                              f["type"] == "cursor_expired" || f["type"] == "error"; })
        .value();
  }
};

TEST_F(GroupTest, CreationIsIdempotentButAGidIsTakenOnce) {
  TestGroup group;
  EXPECT_EQ(create_group(group).status, 200);
  EXPECT_EQ(create_group(group).status, 200);
  // Same gid, different token: this is another claim on a taken gid and not a repeat, hence 409
  // where the identical request above got 200.
  TestGroup rival = group;
  rival.tokens = {crypto::random_bytes(32)};
  EXPECT_EQ(create_group(rival).status, 409);
  EXPECT_EQ(create_group(rival).error_code(), "exists");
  EXPECT_EQ(http_->request("POST", "/v1/group", R"({"gid":"abc","token_hash":"x"})").status, 400);
}

TEST_F(GroupTest, PostsCheckTokenAndEpoch) {
  TestGroup group;
  ASSERT_EQ(create_group(group).status, 200);
  const HttpReply first = post_msg(group, 0, group.token());
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.json(), Json({{"seq", 1}}));
  // Proposals and app messages draw from one counter, so this one follows the first post with seq
  // 2.
  EXPECT_EQ(post_msg(group, 0, group.token(), "proposal").json()["seq"], 2);

  EXPECT_EQ(post_msg(group, 0, crypto::random_bytes(32)).status, 401);
  const HttpReply no_token = http_->request("POST", "/v1/group/" + group.gid + "/msg", "{}");
  EXPECT_EQ(no_token.status, 401);
  EXPECT_EQ(post_msg(TestGroup(), 0, group.token()).status, 404);
  // The ordinary post refuses the kind commit even with a good token and epoch. The epoch moves
  // only through commit(), whose body carries the hash of the next token.
  EXPECT_EQ(post_msg(group, 0, group.token(), "commit").status, 400);

  const Bytes old_token = group.token();
  ASSERT_EQ(commit(group, group.token(), 0).status, 200);
  // The old epoch's token is no longer good for posting: 401, so the member catches up.
  EXPECT_EQ(post_msg(group, 0, old_token).status, 401);
  // Here the token is current but the epoch in the body is behind, so the answer is 409 with the
  // epoch to move to, not 401.
  const HttpReply stale = post_msg(group, 0, group.token());
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(stale.json()["current_epoch"], 1);
  EXPECT_EQ(post_msg(group, 1, group.token()).status, 200);
}

TEST_F(GroupTest, CommitsMoveTheEpochAndConflictWithCurrentEpoch) {
  TestGroup group;
  ASSERT_EQ(create_group(group).status, 200);
  const Bytes epoch0 = group.token();
  const HttpReply ok = commit(group, group.token(), 0);
  ASSERT_EQ(ok.status, 200);
  // The commit takes a seq like any other item, and the epoch in the reply is the one it opens: 0
  // + 1 = 1.
  EXPECT_EQ(ok.json(), Json({{"seq", 1}, {"epoch", 1}}));

  // commit() appends a token to the group it is given when the relay accepts. Working on a copy
  // keeps group at the relay's real state should one of these wrongly succeed.
  TestGroup copy = group;
  // A commit with the previous epoch's token gets 409, where an ordinary post with it gets 401:
  // whoever lost the race to commit learns the current epoch.
  const HttpReply behind = commit(copy, epoch0, 0);  // a member still at epoch 0
  EXPECT_EQ(behind.status, 409);
  EXPECT_EQ(behind.json()["current_epoch"], 1);
  const HttpReply wrong_epoch = commit(copy, group.token(), 0);
  EXPECT_EQ(wrong_epoch.status, 409);
  EXPECT_EQ(wrong_epoch.json()["current_epoch"], 1);
  // A token the group never had gets 401, and the reply must not reveal the epoch, although the
  // epoch in the body is right.
  const HttpReply stranger = commit(copy, crypto::random_bytes(32), 1);
  EXPECT_EQ(stranger.status, 401);
  EXPECT_FALSE(stranger.json().contains("current_epoch"));
}

TEST_F(GroupTest, ARepeatedPostOfTheSameIdGetsTheFirstSeq) {
  TestGroup group;
  ASSERT_EQ(create_group(group).status, 200);
  const std::string id = RelayTest::new_uuid();
  ASSERT_EQ(post_msg(group, 0, group.token(), "app", id).json()["seq"], 1);
  ASSERT_EQ(post_msg(group, 0, group.token(), "app").json()["seq"], 2);
  // Another item has taken seq 2 by now, so answering with the latest seq instead of the stored
  // one would fail here.
  EXPECT_EQ(post_msg(group, 0, group.token(), "app", id).json()["seq"], 1);
  // The same id with another kind is not a retry, so it conflicts instead of returning seq 1.
  EXPECT_EQ(post_msg(group, 0, group.token(), "proposal", id).status, 409);
}

TEST_F(GroupTest, SubscriptionGetsReadyThenTheItemsAfterSince) {
  TestGroup group;
  ASSERT_EQ(create_group(group).status, 200);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(post_msg(group, 0, group.token()).status, 200);
  // The cursor is exclusive: of seqs 1 to 3, since 1 leaves 2 and 3 to deliver. The last_seq and
  // oldest_seq in group_ready still describe the whole queue.
  auto socket = group_socket(group, group.token(), 1);
  const Json ready = next_group_frame(*socket);
  EXPECT_EQ(ready, Json({{"type", "group_ready"}, {"gid", group.gid}, {"last_seq", 3}, {"oldest_seq", 1},
                         {"epoch", 0}}));
  for (int seq = 2; seq <= 3; ++seq) {
    const Json item = next_group_frame(*socket);
    EXPECT_EQ(item["type"], "group_msg");
    EXPECT_EQ(item["seq"], seq);
    EXPECT_EQ(item["epoch"], 0);
    EXPECT_EQ(item["kind"], "app");
    EXPECT_EQ(item["data"], base64url_encode(Bytes(64, 7)));
  }
  // Live items reach every subscription, the sender's own included.
  ASSERT_EQ(post_msg(group, 0, group.token()).status, 200);
  EXPECT_EQ(next_group_frame(*socket)["seq"], 4);
}

TEST_F(GroupTest, ACommitArrivesAsKindCommitWithItsPayload) {
  TestGroup group;
  ASSERT_EQ(create_group(group).status, 200);
  auto socket = group_socket(group, group.token(), 0);
  next_group_frame(*socket);
  ASSERT_EQ(commit(group, group.token(), 0).status, 200);
  const Json item = next_group_frame(*socket);
  EXPECT_EQ(item["kind"], "commit");
  // A commit is labelled with the epoch it closes, 0, not with the one it opens.
  EXPECT_EQ(item["epoch"], 0);
  EXPECT_EQ(item["data"], base64url_encode(Bytes(32, 9)));

  // The subscription was opened with epoch 0's token, so it needs the new one before it is given
  // items of epoch 1.
  socket->send({{"type", "group_token"}, {"gid", group.gid}, {"token", base64url_encode(group.token())}});
  const Json ref = {{"url", "https://localhost/o/abc"}, {"ct_sha256", base64url_encode(Bytes(32, 1))}};
  const Json body = {{"id", RelayTest::new_uuid()}, {"epoch", 1}, {"kind", "app"}, {"data_ref", ref}};
  ASSERT_EQ(post_group(group, group.token(), body).status, 200);
  EXPECT_EQ(next_group_frame(*socket)["data_ref"], ref);
}

TEST_F(GroupTest, AnOldTokenReadsUpToItsEpochsEndUntilGroupToken) {
  TestGroup group;
  ASSERT_EQ(create_group(group).status, 200);
  const Bytes epoch0 = group.token();
  auto socket = group_socket(group, epoch0, 0);
  next_group_frame(*socket);
  ASSERT_EQ(commit(group, group.token(), 0).status, 200);
  ASSERT_EQ(post_msg(group, 1, group.token()).status, 200);
  EXPECT_EQ(next_group_frame(*socket)["seq"], 1);  // the commit that closed epoch 0
  // Seq 2 belongs to epoch 1, which the old token does not open. Absence can only be shown by
  // waiting, so a wrongly sent item has 300 ms to appear.
  EXPECT_FALSE(socket->wait_for([](const Json& f) { return f["type"] == "group_msg"; },
                                std::chrono::milliseconds(300)));

  // A wrong token is answered with revoked but does not end the subscription: the right token sent
  // next still releases seq 2.
  socket->send({{"type", "group_token"}, {"gid", group.gid}, {"token", base64url_encode(crypto::random_bytes(32))}});
  const Json revoked = next_group_frame(*socket);
  EXPECT_EQ(revoked["code"], "revoked");
  EXPECT_EQ(revoked["gid"], group.gid);
  socket->send({{"type", "group_token"}, {"gid", group.gid}, {"token", base64url_encode(group.token())}});
  EXPECT_EQ(next_group_frame(*socket)["seq"], 2);

  // A late member subscribing with the old token catches up to the commit too.
  auto late = group_socket(group, epoch0, 0);
  EXPECT_EQ(next_group_frame(*late)["epoch"], 1);  // group_ready tells the relay's epoch
  EXPECT_EQ(next_group_frame(*late)["seq"], 1);
}

TEST_F(GroupTest, SubscriptionRefusalsNameTheGroup) {
  TestGroup group;
  ASSERT_EQ(create_group(group).status, 200);
  auto socket = new_socket();
  socket->expect("challenge");
  struct Case {
    Json frame;
    std::string code;
  };
  // One socket serves all cases, so each also shows that the refusal before it left the connection
  // open. The last frame has a good token, but every group_sub before it was refused, so there is
  // no subscription to apply it to.
  const std::vector<Case> cases = {
      {group_sub(TestGroup(), group.token(), 0), "not_found"},
      {group_sub(group, crypto::random_bytes(32), 0), "unauthorized"},
      {group_sub(group, group.token(), -1), "bad_request"},
      {{{"type", "group_sub"}, {"gid", group.gid}, {"since", 0}}, "bad_request"},
      {{{"type", "group_sub"}, {"gid", "short"}, {"token", "x"}, {"since", 0}}, "bad_request"},
      {{{"type", "group_token"}, {"gid", group.gid}, {"token", base64url_encode(group.token())}}, "bad_request"},
  };
  for (const auto& c : cases) {
    socket->send(c.frame);
    const Json error = next_group_frame(*socket);
    EXPECT_EQ(error["type"], "error") << c.frame;
    EXPECT_EQ(error["code"], c.code) << c.frame;
    EXPECT_EQ(error["gid"], c.frame["gid"]) << c.frame;
  }
}

TEST_F(GroupTest, UnsubscribedGroupsStopAndDeletedGroupsAreGone) {
  TestGroup group;
  TestGroup other;
  ASSERT_EQ(create_group(group).status, 200);
  ASSERT_EQ(create_group(other).status, 200);
  auto socket = group_socket(group, group.token(), 0);
  socket->send(group_sub(other, other.token(), 0));
  next_group_frame(*socket);
  next_group_frame(*socket);
  socket->send({{"type", "group_unsub"}, {"gid", other.gid}});
  // The pong answers a frame sent after group_unsub, so the relay has dealt with the unsubscribe
  // before the next post. Without this wait the post could overtake it.
  socket->send({{"type", "ping"}, {"ts", 0}});
  socket->expect("pong");
  ASSERT_EQ(post_msg(other, 0, other.token()).status, 200);

  const std::string path = "/v1/group/" + group.gid;
  const std::string reason = R"({"reason":"under_min"})";
  EXPECT_EQ(http_->request("DELETE", path, reason, {{"X-IM-Group-Token", base64url_encode(Bytes(32, 0))}}).status,
            401);
  EXPECT_EQ(http_->request("DELETE", path, reason, {{"X-IM-Group-Token", base64url_encode(group.token())}}).status,
            200);
  const Json gone = next_group_frame(*socket);
  EXPECT_EQ(gone, Json({{"type", "group_gone"}, {"gid", group.gid}}));  // and nothing of the other group
  EXPECT_EQ(http_->request("DELETE", path, reason, {{"X-IM-Group-Token", base64url_encode(group.token())}}).status,
            404);
  EXPECT_EQ(post_msg(group, 0, group.token()).status, 404);
}

TEST_F(GroupTest, ExpiredQueuesGiveCursorExpiredAndAnOldestSeq) {
  TestGroup group;
  ASSERT_EQ(create_group(group).status, 200);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(post_msg(group, 0, group.token()).status, 200);
  // Moves the relay's clock 31 days ahead, 31 * 86400 = 2678400 seconds, so that the sweep below
  // finds the three items expired.
  ASSERT_EQ(set_faults({{"clock_skew", 31 * 86400}}).status, 200);
  ASSERT_EQ(http_->request("POST", "/test/sweep").status, 200);

  // Since 1 asks for seqs 2 and 3, which are gone, and the subscriber is told so instead of
  // silently missing them.
  auto socket = group_socket(group, group.token(), 1);
  EXPECT_EQ(next_group_frame(*socket), Json({{"type", "cursor_expired"}, {"gid", group.gid}}));
  // Since 0 accepts whatever is left. With the queue empty, oldest_seq is the seq the next item
  // will get: 3 + 1 = 4.
  socket->send(group_sub(group, group.token(), 0));
  const Json ready = next_group_frame(*socket);
  EXPECT_EQ(ready["oldest_seq"], 4);
  EXPECT_EQ(ready["last_seq"], 3);
  // A cursor equal to last_seq has missed nothing, so it is good even though the items are gone.
  socket->send(group_sub(group, group.token(), 3));
  EXPECT_EQ(next_group_frame(*socket)["type"], "group_ready");
}

}  // namespace
}  // namespace velaro::relay_client
