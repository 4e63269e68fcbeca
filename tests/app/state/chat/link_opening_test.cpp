/*
 * Checks how a link's callback is used when a link is opened or sent in a 1:1 chat. For opening,
 * receivedLink places an authorised link in the chat and answerAccess prepares the signed reply;
 * the call then yields an address and updates the authorisation kept in the chat. Both helpers use
 * gen_, as the link's token and as the key of the reply's signature, so they must agree on it. For
 * sending, the test reads the report that reached the fake web handler.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chat_fixture.h"
#include "links/link_tokens.h"
#include "shares/received_shares.h"
#include "support/log_capture.h"

// The link callbacks on the send and open paths of a 1:1 chat.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using Json = nlohmann::ordered_json;

const QString kCallback = QStringLiteral("https://cb.example/hook");
const QString kUrl = QStringLiteral("https://docs.example/a");

// URL-safe Base64 without padding: 32 bytes become 43 characters.
QString b64(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

class LinkOpeningTest : public ChatTest {
 protected:
  LinkOpeningTest() { resolver_.names[QStringLiteral("cb.example")] = {QHostAddress(QStringLiteral("93.184.216.34"))}; }

  // A received authorised link, in the chat.
  models::Message receivedLink() {
    // The caller gets a copy of what the chat holds, so the tests look for a changed authorisation
    // in chat()->messages(). The spaces around the address make them notice when it is not
    // trimmed.
    const models::Message message(models::Message::Fields{
        .id = idOf(1),
        .text = " " + kUrl + " ",
        .link = true,
        .linkAuth = LinkAuthInfo{.token = gen_, .exp = clock_.nowSeconds() + 3600, .callback = kCallback, .ext = "x"}});
    chat()->messages().append(message);
    return message;
  }

  // The callback's signed answer to an access request.
  void answerAccess(Json reply) {
    // The reply is captured by value because the handler runs after this function has returned; it
    // is mutable so that the request's iat and the signature can be added.
    web_.handler = [this, reply](const BlobHttpRequest& request) mutable {
      const qint64 iat = Json::parse(request.body->toStdString())["iat"].get<qint64>();
      reply["iat"] = iat;
      // The signature takes text: a number is written in decimal and a field the reply lacks
      // counts as an empty string, as the last four do when only a status is given.
      const auto field = [&reply](const char* name) {
        if (!reply.contains(name)) return QString();
        return reply[name].is_string() ? QString::fromStdString(reply[name].get<std::string>())
                                       : QString::number(reply[name].get<qint64>());
      };
      reply["sig"] = linkAccessReplySignature(gen_, iat, field("status"), field("access_token"), field("gen_token"),
                                              field("exp"), field("callback_url"))
                         .toStdString();
      return FakeBlobAnswer::json(reply.dump());
    };
  }

  QByteArray gen_ = QByteArray(32, 'g');
};

TEST_F(LinkOpeningTest, ARenewedAuthorisationIsKeptOnTheMessage) {
  const models::Message link = receivedLink();
  const QByteArray fresh(32, 'f');
  answerAccess({{"status", "ok"}, {"access_token", "granted"}, {"gen_token", b64(fresh).toStdString()},
                {"exp", clock_.nowSeconds() + 7200}});
  const QString address = await(state().linkToOpen(account_, peer_, link));
  // The address is built from the granted access token and the new expiry, two hours ahead, not
  // from the message's old one of one hour.
  EXPECT_EQ(address, linkSignedUrl(kUrl, QStringLiteral("granted"), clock_.nowSeconds() + 7200, QStringLiteral("x"),
                                   clock_.nowSeconds(), account_->sid()));
  ASSERT_TRUE(chat()->messages()[0].linkAuth());
  // The token travels as Base64 text and is kept as its raw bytes.
  EXPECT_EQ(chat()->messages()[0].linkAuth()->token, fresh);
  EXPECT_EQ(storedMessages().value(0).linkAuth(), chat()->messages()[0].linkAuth());
}

TEST_F(LinkOpeningTest, TheReceivedLinksListOpensThroughTheState) {
  const models::Message link = receivedLink();
  answerAccess({{"status", "expired"}});
  // The caller decides which texts are links; this test has to trim first because the message's
  // text begins with a space.
  const QList<ReceivedShare> shares =
      receivedLinks(*account_, [](const QString& text) { return text.trimmed().startsWith("https://"); });
  ASSERT_EQ(shares.size(), 1);
  const LinkResolver resolve = receivedLinkResolver(state().receivedShares(), account_, shares.front());
  ASSERT_TRUE(resolve);
  EXPECT_EQ(await(resolve()), kUrl);
  EXPECT_EQ(web_.requests.size(), 1u);
  // Opening from the list changes the message in the chat too, so the expired authorisation is not
  // asked about again.
  EXPECT_FALSE(chat()->messages()[0].linkAuth());
}

TEST_F(LinkOpeningTest, AnExpiredAuthorisationIsDroppedAndThePlainAddressOpens) {
  const models::Message link = receivedLink();
  answerAccess({{"status", "expired"}});
  EXPECT_EQ(await(state().linkToOpen(account_, peer_, link)), kUrl);
  EXPECT_FALSE(chat()->messages()[0].linkAuth());
}

TEST_F(LinkOpeningTest, WhatIsNotAReceivedAuthorisedLinkOpensAsItsTextWithoutACallback) {
  models::Message::Fields own = receivedLink().fields();
  // Only the direction changes; the authorisation and callback stay in the fields, so it is out
  // alone that prevents the request.
  own.out = true;
  EXPECT_EQ(await(state().linkToOpen(account_, peer_, models::Message(own))), kUrl);
  EXPECT_EQ(await(state().linkToOpen(account_, peer_, incoming(2, " https://x.example "))), "https://x.example");
  EXPECT_TRUE(web_.requests.empty());
}

TEST_F(LinkOpeningTest, ASharedLinkIsReportedToItsCallbackBeforeItIsSentAndAFailedReportIsOnlyLogged) {
  // Every report is answered with status 500, to show that the send carries on regardless.
  web_.handler = [](const BlobHttpRequest&) { return FakeBlobAnswer::json("{}", 500); };
  velaro::testing::LogCapture log;
  const models::LinkAuthDraft draft{.root = "root", .life = std::chrono::hours(1), .cb = kCallback, .ext = "x"};
  await(state().sendText(account_, peer_, kUrl, {.link = true, .linkAuth = draft}));
  ASSERT_EQ(web_.requests.size(), 1u);
  const Json report = Json::parse(web_.requests.front()->request.body->toStdString());
  EXPECT_EQ(report["action"], "share");
  EXPECT_EQ(report["sid"], peer_->sid.toStdString());
  EXPECT_EQ(report["from"], account_->sid().toStdString());
  // The draft's life of one hour counts from the moment of sending: now + 3600.
  EXPECT_EQ(report["exp"], clock_.nowSeconds() + 3600);
  EXPECT_TRUE(log.lines().contains("[relay] link share callback failed: HttpException"));
  // The friend's keys have not arrived: the send itself fails after the report.
  EXPECT_EQ(state().lastError(), "对方的密钥还没到");

  // A demo friend is never reported.
  peer_->demo = true;
  await(state().sendText(account_, peer_, kUrl, {.link = true, .linkAuth = draft}));
  // Still the one request of the first send. The demo friend's message stays a link but carries no
  // authorisation.
  EXPECT_EQ(web_.requests.size(), 1u);
  EXPECT_TRUE(chat()->messages().back().link());
  EXPECT_FALSE(chat()->messages().back().linkAuth());
}

}  // namespace
}  // namespace velaro::app::testing
