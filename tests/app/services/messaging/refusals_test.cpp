// The rules that guard what friends may send, as decision tables: the
// dispatch of friend traffic by kind, the limits on friend requests and the
// checks of a received profile. Each refused row logs its reason and
// changes nothing; the rows accepted beside them show where the line runs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "bindings/core_exceptions.h"
#include "fake_transports.h"
#include "models/accounts.h"
#include "runtime/errors.h"
#include "runtime/uuid_v7.h"
#include "runtime/virtual_clock.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/key_copies.h"
#include "support/log_capture.h"
#include "support/memory_messaging_state.h"
#include "support/qt_await.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using messaging::AccountPtr;
using messaging::copySecret;
using messaging::FriendPtr;
using messaging::Profiles;
using velaro::testing::await;

// The friend requests the account has sent to the SID.
QList<std::int64_t> requestsTo(const models::SubAccount& account, const QString& sid) {
  const auto* times = account.requestLog.find(sid);
  return times ? *times : QList<std::int64_t>();
}

// Connections that are never asked for anything here.
class NoConnections final : public messaging::ConnectionLinks {
 public:
  bool offlineIdentity(const models::MasterAccount&) const override { return false; }
  void subscribe(models::SubAccount&) override {}
  void startMaintainTimer() override {}
  void markInUseElsewhere(models::SubAccount&) override {}
  bool ack(const QString&, const QString&, const QList<QString>&) override { return true; }
};

// Group kinds carried 1:1 are the group engine's; none here.
class NoGroupSystem final : public messaging::GroupSystemInbox {
 public:
  QCoro::Task<bool> onSystem(AccountPtr, FriendPtr, Inbound) override { co_return false; }
  void maintain(AccountPtr, std::int64_t) override {}
};

class Refusals : public ::testing::Test {
 public:
  Refusals() {
    account =
        state.addIdentity(QStringLiteral("m1"), SubAccountKeys{.sid = "S-me", .uid = "u1", .username = "me"});
    contact = state.addFriend(account, QStringLiteral("S-friend"), true);
    peerDevice = newDeviceKeys({.ik_seed = SecretBytes::copyOf(QByteArray(32, 9)),
                                .sid = contact->sid,
                                .created = clock.nowSeconds()});
    contact->peerDkPub = peerDevice.dk_pub;
  }

  // What the refusal logged, or none when the item was handled.
  std::optional<QString> refusalOf(const std::function<QCoro::Task<bool>()>& handle) {
    velaro::testing::LogCapture log;
    const bool handled = await(handle());
    const qsizetype at = log.lines().join(u'\n').indexOf(QStringLiteral("  ignored: "));
    if (handled) {
      EXPECT_LT(at, 0) << "handled and refused at once";
      return std::nullopt;
    }
    EXPECT_GE(at, 0) << "refused without a reason";
    for (const QString& line : log.lines()) {
      if (const qsizetype from = line.indexOf(QStringLiteral("  ignored: ")); from >= 0)
        return line.mid(from + 11);
    }
    return QString();
  }

  // An FK update of the friend's, signed with the signer's device key.
  QByteArray fkUpdate(std::int64_t created) {
    FkKeys fk = newFk({.dk_seed = copySecret(signer->dk_seed),
                       .sid = contact->sid,
                       .peer_sid = account->sid(),
                       .now = created});
    return encodeFk({.fk = std::move(fk)});
  }
  QByteArray keybook(std::int64_t seq) {
    const FkKeys fk = newFk({.dk_seed = copySecret(signer->dk_seed),
                             .sid = contact->sid,
                             .peer_sid = account->sid(),
                             .now = clock.nowSeconds()});
    return newKeybook({.dk_seed = copySecret(signer->dk_seed),
                       .sid = contact->sid,
                       .peer_sid = account->sid(),
                       .seq = seq,
                       .fk_pub = fk.pub,
                       .now = clock.nowSeconds()})
        .book;
  }

  VirtualClock clock;
  RelayClock relayClock{clock};
  FakeHttpTransport http;
  RelayClient relay{http, clock, relayClock};
  MemoryMessagingState state;
  NoConnections links;
  NoGroupSystem groups;
  messaging::DirectMessaging engine{state, relay, links, clock, groups};
  AccountPtr account;
  FriendPtr contact;
  DeviceKeys peerDevice;
  // Another device's keys, claiming to be the friend's.
  DeviceKeys stranger = newDeviceKeys(
      {.ik_seed = SecretBytes::copyOf(QByteArray(32, 5)), .sid = QStringLiteral("S-friend"), .created = 1});
  const DeviceKeys* signer = &peerDevice;
};

enum class Path { friendFk, oneTimeKey };

TEST_F(Refusals, FriendTrafficByKind) {
  struct Case {
    const char* name;
    Path path;
    std::function<void(Refusals&, Inbound&)> make;
    std::optional<QString> refusal;
  };
  const QString target = uuidV7(clock.nowMs());
  const auto kind = [](const char* op) { return [op](Refusals&, Inbound& inner) { inner.op = op; }; };
  const auto blocked = [](const char* op) {
    return [op](Refusals& test, Inbound& inner) {
      inner.op = op;
      test.account->blocked.insertOrAssign(test.contact->sid, QStringLiteral("friend"));
    };
  };
  const auto targeting = [&](const char* op, QString id, QString text = {}) {
    return [=](Refusals&, Inbound& inner) {
      inner.op = op;
      inner.target_id = id;
      inner.text = text;
    };
  };
  const Case cases[] = {
      {"a kind nobody knows", Path::friendFk, kind("bogus"), "unexpected kind via friend FK"},
      {"a keybook through a one-time key", Path::oneTimeKey, kind("keybook"), "not a chat message"},
      {"an FK update through a one-time key", Path::oneTimeKey, kind("fk_update"), "not a chat message"},
      {"a keybook request through a one-time key", Path::oneTimeKey, kind("keybook_request"),
       "not a chat message"},
      {"media without a body", Path::friendFk, kind("media"), "media without body"},
      {"media without a body from a blocked contact, refused first for the body", Path::friendFk,
       blocked("media"), "media without body"},
      {"a text from a blocked contact", Path::friendFk, blocked("text"), "message from a blocked contact"},
      {"a recall without a target", Path::friendFk, targeting("recall", {}), "recall without target"},
      {"a recall of something that is no message id", Path::friendFk, targeting("recall", "../x"),
       "target is not a message id"},
      {"an edit without a text", Path::friendFk, targeting("edit", target), "edit without target or text"},
      {"an edit without a target", Path::friendFk, targeting("edit", {}, "new"),
       "edit without target or text"},
      {"an edit", Path::friendFk, targeting("edit", target, "new"), std::nullopt},
      {"a pin without a target", Path::friendFk, targeting("pin", {}), "pin without target"},
      {"a receipt of another kind", Path::friendFk,
       [](Refusals&, Inbound& inner) {
         inner.op = "receipt";
         inner.receipt_kind = "read";
       },
       "receipt read"},
      {"a burned receipt naming no message", Path::friendFk,
       [](Refusals&, Inbound& inner) {
         inner.op = "receipt";
         inner.receipt_kind = "burned";
         inner.receipt_ids = {"../../x"};
       },
       "receipt names something that is not a message id"},
      {"a reaction outside the six", Path::oneTimeKey,
       [&](Refusals&, Inbound& inner) {
         inner.op = "reaction";
         inner.target_id = target;
         inner.emoji = "💩";
       },
       "unknown reaction"},
      {"the reaction GOT IT", Path::oneTimeKey,
       [&](Refusals&, Inbound& inner) {
         inner.op = "reaction";
         inner.target_id = target;
         inner.emoji = "GOT IT";
       },
       std::nullopt},
      {"a screenshot notice", Path::friendFk, kind("screenshot"), "screenshot notices are no longer shown"},
      {"a call without a calls engine", Path::friendFk, kind("call_offer"), "no call handler"},
      {"a room call without a calls engine", Path::oneTimeKey, kind("rcall_start"), "no call handler"},
      {"a call from a blocked contact", Path::friendFk, blocked("call_offer"),
       "call signal from a blocked contact"},
      {"a moment without a moments service", Path::friendFk, kind("moment"), "no moment handler"},
      {"a moment from a blocked contact", Path::friendFk, blocked("moment"), "moment from a blocked contact"},
      {"a feed from a blocked contact", Path::oneTimeKey, blocked("feed"), "feed from blocked"},
      {"a feed without a feed service counts as handled", Path::friendFk, kind("feed"), std::nullopt},
      {"a keybook that is not newer", Path::friendFk,
       [](Refusals& test, Inbound& inner) {
         inner.op = "keybook";
         inner.keybook = test.keybook(3);
         test.contact->peerKeybookSeq = 3;
       },
       "keybook seq 3 <= 3"},
      {"a newer keybook", Path::friendFk,
       [](Refusals& test, Inbound& inner) {
         inner.op = "keybook";
         inner.keybook = test.keybook(4);
         test.contact->peerKeybookSeq = 3;
       },
       std::nullopt},
      {"an FK update made before the current one", Path::friendFk,
       [](Refusals& test, Inbound& inner) {
         inner.op = "fk_update";
         inner.payload = test.fkUpdate(test.clock.nowSeconds() - 10);
         test.contact->peerFkCreated = test.clock.nowSeconds();
       },
       "stale fk_update"},
      {"an FK update repeating the current key", Path::friendFk,
       [](Refusals& test, Inbound& inner) {
         inner.op = "fk_update";
         inner.payload = test.fkUpdate(test.clock.nowSeconds());
         test.contact->peerFkPub = verifyFk({.fk = inner.payload,
                                             .peer_sid = test.contact->sid,
                                             .peer_dk = test.contact->peerDkPub.value(),
                                             .sid = test.account->sid(),
                                             .now = test.clock.nowSeconds()})
                                       .pub;
       },
       "stale fk_update"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    account->blocked.clear();
    Inbound inner;
    inner.id = uuidV7(clock.nowMs());
    inner.from = contact->sid;
    inner.ts = clock.nowMs();
    c.make(*this, inner);
    const auto eventsBefore = state.eventsWith(contact->sid).size();
    const std::optional<QString> refusal = refusalOf([&]() -> QCoro::Task<bool> {
      return c.path == Path::friendFk ? engine.dispatch.viaFriendFk(account, contact, inner)
                                      : engine.dispatch.viaMk(account, contact, inner);
    });
    EXPECT_EQ(refusal, c.refusal);
    if (c.refusal) {
      EXPECT_EQ(state.eventsWith(contact->sid).size(), eventsBefore) << "a refusal changes nothing";
      EXPECT_TRUE(state.messagesWith(contact->sid).isEmpty());
    }
  }
}

// Key traffic that its friend's device key did not sign fails its check
// and changes nothing.
TEST_F(Refusals, KeyTrafficSignedByAnotherDeviceFailsAndChangesNothing) {
  contact->peerKeybookSeq = 3;
  contact->peerFkCreated = 0;
  signer = &stranger;
  for (const char* kind : {"keybook", "fk_update"}) {
    SCOPED_TRACE(kind);
    Inbound inner;
    inner.op = kind;
    inner.id = uuidV7(clock.nowMs());
    inner.from = contact->sid;
    inner.ts = clock.nowMs();
    if (inner.op == u"keybook") {
      inner.keybook = keybook(4);
    } else {
      inner.payload = fkUpdate(clock.nowSeconds());
    }
    EXPECT_THROW(await(engine.dispatch.viaFriendFk(account, contact, inner)), CoreException);
    EXPECT_EQ(contact->peerKeybookSeq, 3);
    EXPECT_TRUE(contact->peerBooks.isEmpty());
    EXPECT_FALSE(contact->peerFkPub);
  }
}

TEST_F(Refusals, FriendRequestsAreRefusedBeforeAnythingIsSent) {
  const std::int64_t now = clock.nowSeconds();
  constexpr std::int64_t day = 86'400;
  constexpr std::int64_t week = 7 * day;
  const QString peer = QStringLiteral("S-peer");
  // A bundle of the right form whose EK ran out at the given time.
  const auto bundleExpiring = [](std::int64_t expires) {
    const nlohmann::json bundle = {
        {"ik", "AAAA"},
        {"dk_cert", {{"dk_pub", "AAAA"}, {"created", 1}, {"sig", "AAAA"}}},
        {"ek", {{"pub", "AAAA"}, {"created", 1}, {"expires", expires}, {"sig", "AAAA"}}}};
    return HttpAnswer{200, QByteArray::fromStdString(bundle.dump()), {}};
  };
  struct Case {
    const char* name;
    std::function<void(Refusals&)> setUp;
    QString refusal;
    bool asksForTheBundle;
  };
  const QString notHere = QStringLiteral("对方与你不在同一个中继，无法添加");
  const Case cases[] = {
      {"an account without device keys", [](Refusals& test) { test.account->setDevice(std::nullopt); },
       "账号还没有连上中继", false},
      {"a sibling account has the peer already",
       [&](Refusals& test) {
         auto sibling = std::make_shared<models::SubAccount>(
             SubAccountKeys{.sid = test.account->sid(), .uid = "u2", .username = "me2"},
             test.account->master());
         sibling->friends.append(std::make_shared<models::Friend>(peer));
         test.account->master().subs.append(sibling);
       },
       "对方已经是你同名账号的好友", false},
      {"two requests this week leave room for a third",
       [&](Refusals& test) {
         test.account->requestLog.insertOrAssign(peer, QList<std::int64_t>{now - day, now - 60});
       },
       notHere, true},
      {"three this week, the oldest an hour ago",
       [&](Refusals& test) {
         test.account->requestLog.insertOrAssign(peer, QList<std::int64_t>{now - 3'600, now - 60, now - 1});
       },
       "7 天内最多向同一个人发 3 次好友申请，7 天后可以再发", false},
      {"three this week, the oldest due again in less than a day",
       [&](Refusals& test) {
         test.account->requestLog.insertOrAssign(peer,
                                                 QList<std::int64_t>{now - week + 3'599, now - 60, now - 1});
       },
       "7 天内最多向同一个人发 3 次好友申请，1 小时后可以再发", false},
      {"the oldest of three is exactly a week old",
       [&](Refusals& test) {
         test.account->requestLog.insertOrAssign(peer, QList<std::int64_t>{now - week, now - 60, now - 1});
       },
       notHere, true},
      {"the peer's EK ran out", [&](Refusals& test) { test.http.scripted = {bundleExpiring(now - 1)}; },
       "对方很久没有上线，等对方上线后再申请", true},
      {"the peer's EK runs out this second",
       [&](Refusals& test) { test.http.scripted = {bundleExpiring(now)}; },
       "对方很久没有上线，等对方上线后再申请", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    account->setDevice(newDeviceKeys(
        {.ik_seed = SecretBytes::copyOf(QByteArray(32, 2)), .sid = account->sid(), .created = now}));
    account->master().subs = {account};
    account->requestLog = {};
    http.requests.clear();
    http.scripted = {HttpAnswer{404, "{}", {}}};
    c.setUp(*this);
    const QList<std::int64_t> logged = requestsTo(*account, peer);
    try {
      await(engine.requests.sendRequest(account, peer, QStringLiteral("hi"), false));
      ADD_FAILURE() << "sent";
    } catch (const StateError& refusal) {
      EXPECT_EQ(refusal.message(), c.refusal);
    }
    ASSERT_EQ(http.requests.size(), c.asksForTheBundle ? 1u : 0u) << "nothing but the bundle is asked for";
    if (c.asksForTheBundle) {
      EXPECT_TRUE(http.requests[0]->request.path.endsWith(u"/bundle"));
    }
    EXPECT_FALSE(account->pending.contains(peer)) << "no pending request is kept";
    EXPECT_LE(requestsTo(*account, peer).size(), logged.size()) << "a refused request is not counted";
  }
}

TEST_F(Refusals, ReceivedProfiles) {
  const auto jpeg = [](qsizetype size) { return QByteArray("\xFF\xD8\xFF", 3) + QByteArray(size - 3, 'j'); };
  const auto withImage = [](const QByteArray& image, const QString& ver) {
    return nlohmann::json{
        {"avatar", ""}, {"ver", ver.toStdString()}, {"img", image.toBase64().toStdString()}, {"nick", "Ann"}}
        .dump();
  };
  struct Case {
    const char* name;
    std::string payload;
    std::int64_t age;  // how long before the last applied profile it was sent, in ms
    std::optional<QString> refusal;
  };
  const QByteArray fits = jpeg(Profiles::maxImageBytes);
  const QByteArray tooBig = jpeg(Profiles::maxImageBytes + 1);
  const Case cases[] = {
      {"no JSON", "{\"avatar\":", 0, "bad profile payload"},
      {"a list", "[]", 0, "bad profile payload"},
      {"an avatar id of 65 characters", nlohmann::json{{"avatar", std::string(65, 'a')}}.dump(), 0,
       "bad profile avatar"},
      {"an avatar id of 64 characters", nlohmann::json{{"avatar", std::string(64, 'a')}}.dump(), 0,
       std::nullopt},
      {"a picture of 30,001 bytes", withImage(tooBig, models::avatarVersionOf(tooBig)), 0,
       "bad profile image"},
      {"a picture of 30,000 bytes", withImage(fits, models::avatarVersionOf(fits)), 0, std::nullopt},
      {"a picture that is no JPEG or PNG", withImage("GIF89a----", {}), 0, "bad profile image"},
      {"a picture that is not base64", R"({"avatar":"","img":"%%%"})", 0, "bad profile image"},
      {"a picture whose version is not its own", withImage(fits, QString(32, u'0')), 0,
       "profile image version mismatch"},
      {"a nickname that is not a text", R"({"avatar":"a1","nick":5})", 0, "bad profile nickname"},
      {"older than the profile applied last", R"({"avatar":"a1","nick":"Ann"})", 1, "stale profile"},
      {"as old as the profile applied last", R"({"avatar":"a1","nick":"Ann"})", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    contact->nickname = QStringLiteral("before");
    contact->peerAvatarAt = clock.nowMs();
    Inbound inner;
    inner.op = "profile";
    inner.payload = QByteArray::fromStdString(c.payload);
    inner.ts = clock.nowMs() - c.age;
    const std::optional<QString> refusal =
        refusalOf([&] { return engine.profiles.deliverProfile(account, contact, inner); });
    EXPECT_EQ(refusal, c.refusal);
    if (c.refusal) {
      EXPECT_EQ(contact->nickname, "before") << "a refused profile changes nothing";
    }
  }
}

TEST_F(Refusals, AProfileThroughEitherPathTellsTheScreens) {
  for (const Path path : {Path::friendFk, Path::oneTimeKey}) {
    contact->nickname = QStringLiteral("before");
    const int notified = state.notifications;
    Inbound inner;
    inner.id = uuidV7(clock.nowMs());
    inner.op = "profile";
    inner.payload = QByteArray(R"({"avatar":"a3","nick":"小周"})");
    inner.ts = clock.nowMs();
    EXPECT_TRUE(await(path == Path::friendFk ? engine.dispatch.viaFriendFk(account, contact, inner)
                                             : engine.dispatch.viaMk(account, contact, inner)));
    EXPECT_EQ(contact->nickname, QStringLiteral("小周"));
    EXPECT_GT(state.notifications, notified) << "the chat list shows the new name at once";
  }
}

TEST_F(Refusals, ProfileRequests) {
  const auto answered = [&] {
    return refusalOf(
        [&]() -> QCoro::Task<bool> { co_return engine.profiles.answerProfileRequest(account, contact); });
  };
  EXPECT_EQ(answered(), "profile_req but no avatar image or nickname");
  account->nickname = QStringLiteral("me");
  EXPECT_EQ(answered(), std::nullopt);
  clock.advance(599'000);
  EXPECT_EQ(answered(), "profile_req answered recently");
  clock.advance(1'000);
  EXPECT_EQ(answered(), std::nullopt) << "600 s later it is answered again";
}

}  // namespace
}  // namespace velaro::app::testing
