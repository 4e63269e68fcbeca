/*
 * Drives LinkCallbacks with a scripted HTTP fake, a table of host names and a virtual clock, so no
 * real callback is contacted. A test scripts http.handler where an answer is needed, runs one
 * coroutine to its end with run(), and then compares the result and the contents of http.requests.
 * Scripted replies are signed by the link signature functions under gen, the same key the stored
 * authorisation holds, which is why a reply signed with another key can be told apart. The reshare
 * tests build on the same fixture and add grants and the question of consent.
 */
#include "links/link_callbacks.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "drive.h"
#include "fake_blob_http.h"
#include "links/link_tokens.h"
#include "network/transport_errors.h"
#include "support/log_capture.h"
#include "web/fake_resolver.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using Json = nlohmann::ordered_json;
using testing::FakeBlobAnswer;

// The time is handed to the calls as an argument, and a reply must echo it as iat: kNow - 1 is
// refused further down.
constexpr qint64 kNow = 1'750'000'000;
const QString kCallback = QStringLiteral("https://cb.example/hook");
// The capital in the host and the fragment both matter: the address sent to a callback is expected
// with a lower-case host and no fragment, while the address handed back still ends in the
// fragment.
const QString kUrl = QStringLiteral("https://Docs.example/file#p2");

// URL-safe base64 without padding: 32 bytes give 43 characters.
QString b64(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Notes the host and the number of recipients before it answers, so the question can be checked
// whatever the answer is.
class ScriptedConsent final : public ReshareConsent {
 public:
  QCoro::Task<bool> allowReshare(QString callbackHost, int recipientCount) override {
    asked.push_back({callbackHost, recipientCount});
    co_return answer;
  }
  bool answer = true;
  QList<std::pair<QString, int>> asked;
};

class LinkCallbacksTest : public ::testing::Test {
 protected:
  LinkCallbacksTest() {
    // One name leads to a public address and the other to a private one. The name nowhere.example,
    // used below, is left out of the table.
    resolver.names[QStringLiteral("cb.example")] = {QHostAddress(QStringLiteral("93.184.216.34"))};
    resolver.names[QStringLiteral("inside.example")] = {QHostAddress(QStringLiteral("10.0.0.5"))};
  }

  // An exception thrown inside the task comes out of this call, which the tests with try blocks
  // and EXPECT_THROW depend on.
  template <class T>
  T run(QCoro::Task<T> task) {
    return testing::drive(std::move(task), clock);
  }

  // The authorisation ends one hour after kNow, and that second no longer belongs to it. An empty
  // callback means that the token is made locally.
  LinkAuthInfo auth(QString callback = kCallback) const { return {gen, kNow + 3600, std::move(callback), QStringLiteral("x")}; }

  // A signed access answer from the callback.
  FakeBlobAnswer accessAnswer(Json reply, const QByteArray& key) const {
    // A field the reply lacks is signed as empty text and a number as its decimal digits, so an
    // exp of kNow + 7200 enters the signature as 1750007200.
    auto field = [&reply](const char* name) {
      if (!reply.contains(name)) return QString();
      return reply[name].is_string() ? QString::fromStdString(reply[name].get<std::string>())
                                     : QString::number(reply[name].get<qint64>());
    };
    // A reply has to contain a numeric iat before it gets here: reading an absent one as a number
    // makes the JSON library throw.
    reply["sig"] = linkAccessReplySignature(key, reply["iat"].get<qint64>(), field("status"), field("access_token"),
                                            field("gen_token"), field("exp"), field("callback_url"))
                       .toStdString();
    return FakeBlobAnswer::json(reply.dump());
  }

  // Members are constructed in this order. The HTTP fake takes the clock, and callbacks takes the
  // fake, the clock, the resolver and the consent stub, so it has to stay below them.
  VirtualClock clock;
  testing::FakeResolver resolver;
  testing::FakeBlobHttp http{clock};
  ScriptedConsent consent;
  LinkCallbacks callbacks{{http, clock, resolver}, consent};
  // Serves twice: as the stored token that access tokens are derived from, and as the key that
  // signs the scripted replies.
  QByteArray gen = QByteArray(32, 'g');
};

// With no callback the address is signed from the stored token alone and nothing is sent. At
// exactly kNow + 3600 the plain address comes back instead, and the expired authorisation is kept
// as it was.
TEST_F(LinkCallbacksTest, WithoutCallbackTheTokenIsMadeHere) {
  const LinkResolved open = run(callbacks.resolveLink(auth(QString()), kNow, QStringLiteral("me"), kUrl));
  EXPECT_EQ(open.url, linkSignedUrl(kUrl, linkAccessToken(gen, QStringLiteral("me"), kNow + 3600, kNow, kUrl,
                                                          QStringLiteral("x")),
                                    kNow + 3600, QStringLiteral("x"), kNow, QStringLiteral("me")));
  EXPECT_TRUE(open.url.endsWith(QLatin1String("#p2")));
  EXPECT_FALSE(open.changed);
  const LinkResolved expired = run(callbacks.resolveLink(auth(QString()), kNow + 3600, QStringLiteral("me"), kUrl));
  EXPECT_EQ(expired.url, kUrl);
  EXPECT_EQ(expired.auth, auth(QString()));
  EXPECT_TRUE(http.requests.empty());
}

// A complete renewal. The reply brings a token for this opening and a new gen token, expiry and
// callback for the stored authorisation; it carries no ext, so the old one stays.
TEST_F(LinkCallbacksTest, AccessRequestAndRenewal) {
  const QByteArray fresh(32, 'f');
  http.handler = [&](const BlobHttpRequest&) {
    return accessAnswer({{"status", "ok"}, {"iat", kNow}, {"access_token", "granted"}, {"gen_token", b64(fresh).toStdString()},
                         {"exp", kNow + 7200}, {"callback_url", "https://cb.example/v2"}},
                        gen);
  };
  const LinkResolved open = run(callbacks.resolveLink(auth(), kNow, QStringLiteral("me"), kUrl));

  ASSERT_EQ(http.requests.size(), 1u);
  const auto& sent = http.requests.front()->request;
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(http.requests.front()->header("content-type"), "application/json; charset=utf-8");
  // The body is compared byte for byte, and ordered_json keeps the order of insertion, so the
  // order of the fields is part of the check.
  const Json expected{{"sid", "me"}, {"exp", kNow + 3600}, {"iat", kNow}, {"url", "https://docs.example/file"},
                      {"access_token", linkAccessToken(gen, QStringLiteral("me"), kNow + 3600, kNow, kUrl,
                                                       QStringLiteral("x")).toStdString()},
                      {"ext", "x"}, {"action", "access"}};
  EXPECT_EQ(QByteArray::fromStdString(expected.dump()), *sent.body);

  EXPECT_TRUE(open.changed);
  EXPECT_EQ(open.auth, (LinkAuthInfo{fresh, kNow + 7200, QStringLiteral("https://cb.example/v2"), QStringLiteral("x")}));
  // The address is signed with the granted token and the new expiry, not with the values that went
  // out in the request.
  EXPECT_EQ(open.url, linkSignedUrl(kUrl, QStringLiteral("granted"), kNow + 7200, QStringLiteral("x"), kNow,
                                    QStringLiteral("me")));
}

// A signed "expired" is a real answer and not a failure: the authorisation is cleared and the
// result is marked as changed.
TEST_F(LinkCallbacksTest, ExpiredAnswerDropsTheAuthorisation) {
  http.handler = [&](const BlobHttpRequest&) { return accessAnswer({{"status", "expired"}, {"iat", kNow}}, gen); };
  const LinkResolved open = run(callbacks.resolveLink(auth(), kNow, QStringLiteral("me"), kUrl));
  EXPECT_EQ(open.url, kUrl);
  EXPECT_FALSE(open.auth);
  EXPECT_TRUE(open.changed);
}

// Whatever is wrong with the reply, the outcome is the same: the plain address, the stored
// authorisation untouched, no second attempt and one line in the log.
TEST_F(LinkCallbacksTest, BadAnswersFallBackToTheStoredAuthorisation) {
  const struct {
    const char* what;
    std::function<FakeBlobAnswer()> answer;
  } cases[] = {
      {"wrong iat", [&] { return accessAnswer({{"status", "ok"}, {"iat", kNow - 1}}, gen); }},
      {"unknown status", [&] { return accessAnswer({{"status", "maybe"}, {"iat", kNow}}, gen); }},
      {"signed with another key", [&] { return accessAnswer({{"status", "ok"}, {"iat", kNow}}, QByteArray(32, 'z')); }},
      {"short gen token",
       [&] { return accessAnswer({{"status", "ok"}, {"iat", kNow}, {"gen_token", "abcd"}, {"exp", kNow + 9}}, gen); }},
      {"empty access token", [&] { return accessAnswer({{"status", "ok"}, {"iat", kNow}, {"access_token", ""}}, gen); }},
      {"callback moved to another host",
       [&] { return accessAnswer({{"status", "ok"}, {"iat", kNow}, {"callback_url", "https://evil.example/"}}, gen); }},
      {"plain http callback",
       [&] { return accessAnswer({{"status", "ok"}, {"iat", kNow}, {"callback_url", "http://cb.example/"}}, gen); }},
      {"redirect", [] { return FakeBlobAnswer{.status = 302, .headers = {{"location", "https://cb.example/x"}}}; }},
      {"server error", [] { return FakeBlobAnswer::json("{}", 500); }},
      {"not json", [] { return FakeBlobAnswer{.body = "<html>"}; }},
  };
  for (const auto& c : cases) {
    http.handler = [&c](const BlobHttpRequest&) { return c.answer(); };
    // The fake keeps adding to this list, so it is emptied for the count of one to hold in every
    // round.
    http.requests.clear();
    // A new capture for each case, so that the single failure line belongs to this case alone.
    velaro::testing::LogCapture log;
    const LinkResolved open = run(callbacks.resolveLink(auth(), kNow, QStringLiteral("me"), kUrl));
    EXPECT_EQ(open.url, kUrl) << c.what;
    EXPECT_EQ(open.auth, auth()) << c.what;
    EXPECT_FALSE(open.changed) << c.what;
    EXPECT_EQ(http.requests.size(), 1u) << c.what;
    EXPECT_TRUE(log.lines().filter(QStringLiteral("link callback failed: ")).size() == 1) << c.what;
  }
}

// The stored callback is checked before a request is made. A name that leads to a private address,
// an IP address as host (even the public one), a name without an entry, plain http and a space in
// the path all end with the plain address and no request.
TEST_F(LinkCallbacksTest, CallbacksAreCheckedAgainBeforePosting) {
  for (const char* callback : {"https://inside.example/hook", "https://10.0.0.1/hook", "https://93.184.216.34/hook",
                               "https://nowhere.example/", "http://cb.example/hook", "https://cb.example/a b"}) {
    const LinkResolved open = run(callbacks.resolveLink(auth(QString::fromLatin1(callback)), kNow, QStringLiteral("me"), kUrl));
    EXPECT_EQ(open.url, kUrl) << callback;
  }
  EXPECT_TRUE(http.requests.empty());
}

// The limit is 16,384 bytes. In chunks of 4,096 that is four full ones, and the larger reply goes
// over with the single byte of a fifth.
TEST_F(LinkCallbacksTest, ReplySizeLimit) {
  for (const qsizetype size : {16'384, 16'385}) {
    http.handler = [size](const BlobHttpRequest&) { return FakeBlobAnswer{.body = QByteArray(size, 'a'), .chunkBytes = 4096}; };
    try {
      EXPECT_EQ(run(callbacks.postLinkCallback(kCallback, "{}")).size(), size);
      // Reached only when the reply was accepted, so this fixes the size that passes, as the check
      // in the handler fixes the size that fails.
      EXPECT_EQ(size, 16'384);
    } catch (const HttpException& e) {
      EXPECT_EQ(size, 16'385);
      EXPECT_EQ(e.message(), QStringLiteral("reply too large"));
    }
  }
}

// The token of a share report is keyed with the root text and not with a gen token. An empty ext
// is still sent, as an empty string.
TEST_F(LinkCallbacksTest, ShareReport) {
  http.handler = [](const BlobHttpRequest&) { return FakeBlobAnswer::json("{}"); };
  run(callbacks.shareLink(kCallback, kNow + 60, QString(), QStringLiteral("from"), kNow, QStringLiteral("root"),
                          QStringLiteral("to"), kUrl));
  const Json expected{{"action", "share"}, {"from", "from"}, {"sid", "to"}, {"exp", kNow + 60}, {"iat", kNow},
                      {"url", "https://docs.example/file"}, {"ext", ""},
                      {"access_token", linkShareToken(QStringLiteral("root"), QStringLiteral("from"), QStringLiteral("to"),
                                                      kNow + 60, kNow, kUrl, QString()).toStdString()}};
  EXPECT_EQ(*http.requests.front()->request.body, QByteArray::fromStdString(expected.dump()));
}

class ReshareTest : public LinkCallbacksTest {
 protected:
  // The signature runs over the grants in list order, so the array in the body has to keep that
  // order too.
  FakeBlobAnswer reshareAnswer(const char* status, const QList<LinkGrantText>& grants) const {
    Json list = Json::array();
    for (const LinkGrantText& grant : grants) {
      list.push_back({{"sid", grant.sid.toStdString()}, {"gen_token", grant.genToken.toStdString()}, {"exp", grant.exp}});
    }
    Json reply{{"status", status}, {"iat", kNow}, {"grants", list},
               {"sig", linkReshareReplySignature(gen, kNow, QString::fromLatin1(status), grants).toStdString()}};
    return FakeBlobAnswer::json(reply.dump());
  }
  // Asks for two recipients, a and b, so a reply is complete only with a grant for both.
  std::optional<LinkReshareGrants> reshare() {
    return run(callbacks.reshareLink(kCallback, kNow + 60, QStringLiteral("x"), QStringLiteral("me"), gen, kNow,
                                     {QStringLiteral("a"), QStringLiteral("b")}, kUrl));
  }
  const QString tokenA = b64(QByteArray(32, 'a'));
  const QString tokenB = b64(QByteArray(32, 'b'));
};

// The grants share one expiry, which becomes the expiry of the whole result. Consent is asked
// once, with the host of the callback and the number of recipients.
TEST_F(ReshareTest, GrantsForEveryTarget) {
  http.handler = [this](const BlobHttpRequest&) {
    // The token for b carries the padding sign here and still decodes to the same 32 bytes.
    return reshareAnswer("ok", {{QStringLiteral("a"), tokenA, kNow + 99}, {QStringLiteral("b"), tokenB + "=", kNow + 99}});
  };
  const std::optional<LinkReshareGrants> grants = reshare();
  ASSERT_TRUE(grants);
  EXPECT_EQ(grants->exp, kNow + 99);
  EXPECT_EQ(grants->genTokens.value(QStringLiteral("b")), QByteArray(32, 'b'));
  EXPECT_EQ(consent.asked, (QList<std::pair<QString, int>>{{QStringLiteral("cb.example"), 2}}));
  const Json sent = Json::parse(http.requests.front()->request.body->toStdString());
  EXPECT_EQ(sent["to"], Json::array({"a", "b"}));
}

// These replies are signed correctly, so it is their contents that get them refused. An exp equal
// to iat is already too early, and two grants may not differ in exp even by a second.
TEST_F(ReshareTest, Refusals) {
  const struct {
    const char* what;
    const char* status;
    QList<LinkGrantText> grants;
    const char* error;
  } cases[] = {
      {"exp not after iat", "ok", {{"a", tokenA, kNow}, {"b", tokenB, kNow}}, "bad grants"},
      {"different exps", "ok", {{"a", tokenA, kNow + 5}, {"b", tokenB, kNow + 6}}, "bad grants"},
      {"short token", "ok", {{"a", "abc", kNow + 5}, {"b", tokenB, kNow + 5}}, "bad grants"},
      {"no grants", "ok", {}, "missing grants"},
      {"a target left out", "ok", {{"a", tokenA, kNow + 5}}, "missing grants"},
  };
  for (const auto& c : cases) {
    http.handler = [this, &c](const BlobHttpRequest&) { return reshareAnswer(c.status, c.grants); };
    try {
      reshare();
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.what;
    } catch (const LinkReplyError& e) {
      EXPECT_EQ(e.message(), QString::fromLatin1(c.error)) << c.what;
    }
  }
  // An expired answer is no error: the call returns an empty optional.
  http.handler = [this](const BlobHttpRequest&) { return reshareAnswer("expired", {}); };
  EXPECT_FALSE(reshare());
}

// The question comes before the request, so a refusal leaves nothing sent.
TEST_F(ReshareTest, NothingIsSentWithoutConsent) {
  consent.answer = false;
  EXPECT_THROW(reshare(), ReshareDeclined);
  EXPECT_TRUE(http.requests.empty());
}

}  // namespace
}  // namespace velaro::app
