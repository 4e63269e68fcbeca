/*
 * Checks what forwarding and sharing into several chats count, send and leave behind. The fixture
 * adds a second demo friend and one without keys; forward runs a whole forward while the clock
 * moves through its pauses, and chatWith then reads the outgoing copies. Results are counted in
 * different units: sent, skipped and noAuth by message, failed by message and target. The link
 * tests also answer the callback's requests through the fake web handler.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chat_fixture.h"
#include "links/link_tokens.h"
#include "services/messaging/messenger.h"
#include "state/conversations/multi_send_rules.h"
#include "support/log_capture.h"

// Forwarding and sharing into chats. Demo friends take every send locally;
// a friend whose keys have not arrived refuses every send without traffic.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using Json = nlohmann::ordered_json;

const QString kCallback = QStringLiteral("https://cb.example/hook");

class ForwardTest : public MultiSendTest {
 protected:
  ForwardTest() {
    peer_->demo = true;
    second_ = addFriend(*account_, "S-second");
    second_->demo = true;
    keyless_ = addFriend(*account_, "S-keyless");
    // The callback's host gets a fixed address here, so the reshare test depends on no real name
    // lookup.
    resolver_.names[QStringLiteral("cb.example")] = {QHostAddress(QStringLiteral("93.184.216.34"))};
  }

  static models::Message made(int n, models::Message::Fields fields) {
    // An id among the given fields is overwritten: the number alone decides it.
    fields.id = idOf(n);
    return models::Message(fields);
  }
  // An expiry of 0 means none: the tests that use the default expect the picture to go out.
  static MediaInfo image(std::int64_t expires = 0) {
    MediaInfo media;
    media.kind = "image";
    media.url = "https://relay.invalid/blob/x";
    media.expires = expires;
    return media;
  }
  // Runs the forward while the clock moves through the pauses.
  AppState::ForwardResult forward(QList<models::Message> messages, QList<FriendPtr> friends) {
    return runToEnd(state().forwardMessages(account_, std::move(messages), {}, std::move(friends)));
  }
  // What was sent to the friend, without a demo friend's answers.
  QList<models::Message> chatWith(const FriendPtr& contact) {
    QList<models::Message> sent;
    for (const models::Message& message : state().conversationWith(account_, contact)->messages()) {
      if (message.out()) sent.append(message);
    }
    return sent;
  }

  FriendPtr second_;
  FriendPtr keyless_;
};

TEST_F(ForwardTest, WhatCannotBeForwardedIsSkippedAndNothingGoesOut) {
  MediaInfo voice = image();
  voice.kind = "audio";
  voice.name = "voice_1.m4a";
  // Each entry has one reason of its own to be refused: a voice recording, a recalled message, a
  // system note, a burn timer, sealed content, and no content at all. A new reason needs its own
  // entry and a higher count below.
  const QList<models::Message> refused{
      made(1, {.media = voice}),
      made(2, {.text = "gone", .recalled = true}),
      made(3, {.text = "note", .system = true}),
      made(4, {.text = "burning", .burnTtl = 10}),
      made(5, {.sealed = QByteArray("sealed")}),
      made(6, {}),
  };
  const AppState::ForwardResult result = forward(refused, {peer_});
  EXPECT_EQ(result.skipped, 6);
  EXPECT_TRUE(result.sent.isEmpty());
  // Read directly and not through chatWith, which would create the missing conversation and so
  // spoil the check.
  EXPECT_TRUE(account_->conversations.isEmpty());
}

TEST_F(ForwardTest, WithoutTargetsEveryForwardableMessageCountsAsSent) {
  const AppState::ForwardResult result = forward({made(1, {.text = "a"}), made(2, {.media = image()})}, {});
  // With no target nothing can fail, so both messages count as sent.
  EXPECT_EQ(result.sent.size(), 2);
  EXPECT_EQ(result.failed, 0);
}

TEST_F(ForwardTest, CopiesCarryNoReplyBurnOrNoticeAndAFailingFriendIsCounted) {
  const models::Message text = made(1, {.text = "fwd", .notice = "N", .reply = idOf(0)});
  const models::Message picture = made(2, {.media = image()});
  const AppState::ForwardResult result = forward({text, picture}, {peer_, keyless_, second_});
  // Failures are counted for each message and target: two messages times the one friend without
  // keys. As both messages failed somewhere, neither is in sent, although the two other friends
  // received them.
  EXPECT_EQ(result.failed, 2);
  EXPECT_TRUE(result.sent.isEmpty());
  // The friend without keys stands between these two in the target list, so the copies of the
  // second one show that a refusal does not end the run.
  for (const FriendPtr& contact : {peer_, second_}) {
    const QList<models::Message> copies = chatWith(contact);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[0].text(), "fwd");
    EXPECT_TRUE(copies[0].notice().isEmpty());
    EXPECT_TRUE(copies[0].reply().isEmpty());
    EXPECT_EQ(copies[1].media(), image());
    EXPECT_TRUE(copies[1].out());
  }
  EXPECT_TRUE(chatWith(keyless_).isEmpty());
}

TEST_F(ForwardTest, MediaPastItsExpiryFailsEveryTarget) {
  // The expiry equals the present second, which already counts as past. One message to two friends
  // gives two failures, and no conversation is created for them.
  const AppState::ForwardResult result =
      forward({made(1, {.media = image(clock_.nowSeconds())})}, {peer_, second_});
  EXPECT_EQ(result.failed, 2);
  EXPECT_EQ(state().lastError(), "文件已过期，无法转发");
  EXPECT_TRUE(account_->conversations.isEmpty());
}

TEST_F(ForwardTest, ExpiryIsTheRelaysTimeNotTheDevices) {
  // The device clock an hour ahead of the relay's: the blob is still fresh there.
  state().messenger()->relayClock().observe(clock_.nowSeconds() - 3600);
  // The relay's present is now - 3600, so an expiry of now - 60 leaves 3540 seconds there although
  // the device's clock is past it.
  const AppState::ForwardResult fresh = forward({made(1, {.media = image(clock_.nowSeconds() - 60)})}, {peer_});
  EXPECT_EQ(fresh.sent.size(), 1);
  EXPECT_EQ(fresh.failed, 0);
  // This expiry equals the relay's present exactly, the first second at which the forward is
  // refused.
  const AppState::ForwardResult gone = forward({made(2, {.media = image(clock_.nowSeconds() - 3600)})}, {peer_});
  EXPECT_EQ(gone.failed, 1);
  EXPECT_EQ(state().lastError(), "文件已过期，无法转发");
}

TEST_F(ForwardTest, PausesComeBetweenSendsAcrossMessages) {
  // Started without runToEnd, which would move the clock by itself, so that the test can stop
  // inside the pause.
  const Pending<AppState::ForwardResult> forwarding = Pending<AppState::ForwardResult>::of(
      state().forwardMessages(account_, {made(1, {.text = "a"}), made(2, {.text = "b"})}, {}, {peer_}));
  ASSERT_TRUE(until([&] { return gapsTaken_ == 1; }));
  EXPECT_EQ(chatWith(peer_).size(), 1);
  // After 199 of the 200 ms the second message must still be waiting; the last millisecond below
  // releases it.
  clock_.advance(gapMs - 1);
  EXPECT_EQ(chatWith(peer_).size(), 1);
  clock_.advance(1);
  EXPECT_EQ(runToEnd(forwarding.result()).sent.size(), 2);
  // Two sends need one pause: it comes before the second, with none before the first or after the
  // last.
  EXPECT_EQ(gapsTaken_, 1);
}

// A link as received, since out is not set. The spaces around the address let the reshare test see
// that it is trimmed, and the token's 32 bytes of 'g' must equal the key with which that test
// signs the callback's reply.
models::Message receivedLink(const QString& callback) {
  return models::Message(models::Message::Fields{
      .id = QStringLiteral("01890000-0000-7000-8000-000000000001"),
      .text = " https://docs.example/a ",
      .link = true,
      .linkAuth = LinkAuthInfo{.token = QByteArray(32, 'g'), .exp = 2'000'000'000, .callback = callback, .ext = "e"}});
}

TEST_F(ForwardTest, AReceivedLinkWithoutCallbackIsForwardedWithoutAuthorisationOnce) {
  const AppState::ForwardResult result = forward({receivedLink({})}, {peer_, second_});
  // Two friends but one message, so noAuth is 1: it is not counted for each target.
  EXPECT_EQ(result.noAuth, 1);
  EXPECT_EQ(result.sent.size(), 1);
  models::Message own = receivedLink({});
  models::Message::Fields fields = own.fields();
  // The same link marked as sent by the account itself is not counted as having lost its
  // authorisation.
  fields.out = true;
  EXPECT_EQ(forward({models::Message(fields)}, {peer_}).noAuth, 0);
  EXPECT_TRUE(web_.requests.empty());
}

TEST_F(ForwardTest, AReshareAsksTheUserBeforeTheRecipientsGoToTheLinksServer) {
  QList<std::pair<QString, int>> asked;
  bool allow = false;
  // The answer is read through a reference, so setting allow later changes it without a new
  // question function.
  state().periphery().reshareConsent.question = [&](QString host, int count) -> QCoro::Task<bool> {
    asked.append({host, count});
    co_return allow;
  };
  velaro::testing::LogCapture log;
  EXPECT_EQ(forward({receivedLink(kCallback)}, {peer_, second_}).noAuth, 1);
  // One question covers the whole forward: it names the callback's host and the number of
  // recipients, here 2.
  EXPECT_EQ(asked, (QList<std::pair<QString, int>>{{"cb.example", 2}}));
  EXPECT_TRUE(web_.requests.empty());
  EXPECT_TRUE(log.lines().contains("[relay] link reshare callback failed: ReshareDeclined"));

  allow = true;
  const QByteArray gen(32, 'g');
  // Plays the link's server: it repeats the request's iat and grants each sid a token of its own,
  // 32 bytes of 'a' for the first and of 'b' for the second, valid for 600 seconds.
  web_.handler = [&](const BlobHttpRequest& request) {
    const Json sent = Json::parse(request.body->toStdString());
    const qint64 iat = sent["iat"].get<qint64>();
    QList<LinkGrantText> grants;
    Json list = Json::array();
    for (const auto& sid : sent["to"]) {
      const QString token = QString::fromLatin1(QByteArray(32, 'a' + static_cast<char>(grants.size()))
                                                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
      grants.append({QString::fromStdString(sid.get<std::string>()), token, iat + 600});
      list.push_back({{"sid", sid}, {"gen_token", token.toStdString()}, {"exp", iat + 600}});
    }
    Json reply{{"status", "ok"}, {"iat", iat}, {"grants", list}};
    // The signature covers the grants as well, so the signed list and the JSON list have to be
    // filled with the same values in the same order.
    reply["sig"] = linkReshareReplySignature(gen, iat, QStringLiteral("ok"), grants).toStdString();
    return FakeBlobAnswer::json(reply.dump());
  };
  const AppState::ForwardResult granted = forward({receivedLink(kCallback)}, {peer_, second_});
  EXPECT_EQ(granted.noAuth, 0);
  // Both recipients go into a single request, in the order of the targets and with the address
  // trimmed.
  ASSERT_EQ(web_.requests.size(), 1u);
  const Json posted = Json::parse(web_.requests.front()->request.body->toStdString());
  EXPECT_EQ(posted["action"], "reshare");
  EXPECT_EQ(posted["to"], Json::array({peer_->sid.toStdString(), second_->sid.toStdString()}));
  EXPECT_EQ(posted["url"], "https://docs.example/a");
}

TEST_F(ForwardTest, SharedItemsGoToEachTargetAndAFailureStopsOnlyThatTarget) {
  // The content is loaded through a function, so a file that cannot be read shows only when the
  // share calls it.
  const QList<SharedFileEntry> unreadable{
      {.name = "a.txt", .mimeType = "text/plain", .load = []() -> QByteArray { throw std::runtime_error("gone"); }}};
  int failures = await(state().sendShared(account_, {}, {keyless_, peer_}, {}, {"one", "two"}));
  // Shared items count failures by target: two texts to the friend without keys make one failure,
  // and the friend after it still gets both.
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(state().lastError(), "对方的密钥还没到");
  EXPECT_EQ(chatWith(peer_).size(), 2);

  failures = await(state().sendShared(account_, unreadable, {peer_, second_}, {}, {"three"}));
  EXPECT_EQ(failures, 2);
  EXPECT_EQ(state().lastError(), "无法读取文件：a.txt");
  // The text arrived although the file could not be read, yet the target counts as failed.
  EXPECT_EQ(chatWith(second_).size(), 1);

  EXPECT_EQ(await(state().sendShared(account_, {}, {peer_}, {}, {"four"})), 0);
  // A share without failures leaves no error standing from the earlier ones.
  EXPECT_EQ(state().lastError(), std::nullopt);
}

}  // namespace
}  // namespace velaro::app::testing
