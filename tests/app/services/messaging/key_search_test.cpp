#include "services/messaging/key_search.h"

#include <gtest/gtest.h>

#include <memory>

#include "services/messaging/key_copies.h"
#include "support/qt_await.h"

namespace velaro::app::messaging {
namespace VELARO_FILE_SCOPE {

constexpr std::int64_t now = 1'750'000'000;

FkKeys fkFor(const DeviceKeys& device, const QString& peer, std::int64_t at = now) {
  return newFk({.dk_seed = copySecret(device.dk_seed), .sid = "own", .peer_sid = peer, .now = at});
}

struct Keys {
  Keys() : master("m", SecretBytes::copyOf(QByteArray(32, 1))) {
    account = std::make_shared<models::SubAccount>(SubAccountKeys{.sid = "own", .uid = "u"}, master);
    master.subs = {account};
    account->setDevice(newDeviceKeys({.ik_seed = SecretBytes::copyOf(QByteArray(32, 2)), .sid = "own", .created = now}));
    const DeviceKeys& device = *account->device();
    account->setPrevEk(newEk({.dk_seed = copySecret(device.dk_seed), .sid = "own", .now = now - 100}));
    account->pending.insertOrAssign("peerP", models::PendingRequest{.peerSid = "peerP", .myFk = fkFor(device, "peerP")});
    for (const QString sid : {"peerA", "peerB"}) {
      auto contact = std::make_shared<models::Friend>(sid);
      contact->myFk = fkFor(device, sid);
      contact->myFkNext = fkFor(device, sid);
      contact->myFkPrev = fkFor(device, sid);
      contact->ownMk.insertOrAssign(QStringLiteral("mk-") + sid, SecretBytes::copyOf(QByteArray(32, 3)));
      account->friends.append(contact);
    }
  }
  models::MasterAccount master;
  std::shared_ptr<models::SubAccount> account;
};

TEST(KeySearch, DecisionTable) {
  Keys keys;
  const auto& account = *keys.account;
  const auto& b = *account.friends[1];
  const std::int64_t prevEkEnds = account.prevEk()->expires;
  const std::int64_t prevFkEnds = b.myFkPrev->expires;
  struct Case {
    const char* name;
    QString keyId;
    std::int64_t at;
    std::optional<KeyPath> path;
    QString who;  // friend or pending peer
  };
  const Case cases[] = {
      {"current EK", keyIdText(account.device()->ek_pub), now, KeyPath::ek, ""},
      {"previous EK before its end", keyIdText(account.prevEk()->pub), prevEkEnds - 1, KeyPath::ek, ""},
      {"previous EK at its end", keyIdText(account.prevEk()->pub), prevEkEnds, std::nullopt, ""},
      {"FK of an outgoing request", keyIdText(account.pending.find("peerP")->myFk.pub), now, KeyPath::pendingFk,
       "peerP"},
      {"current FK of the second friend", keyIdText(b.myFk->pub), now, KeyPath::friendFk, "peerB"},
      {"next FK", keyIdText(b.myFkNext->pub), now, KeyPath::friendFk, "peerB"},
      {"previous FK before its end", keyIdText(b.myFkPrev->pub), prevFkEnds - 1, KeyPath::friendFk, "peerB"},
      {"previous FK at its end", keyIdText(b.myFkPrev->pub), prevFkEnds, std::nullopt, ""},
      {"one-time key", "mk-peerB", now, KeyPath::mk, "peerB"},
      {"unknown", "nothing", now, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const auto match = findKey(account, c.keyId, c.at);
    ASSERT_EQ(match.has_value(), c.path.has_value()) << c.name;
    if (!match) continue;
    EXPECT_EQ(match->path, *c.path) << c.name;
    const QString who = match->path == KeyPath::pendingFk ? match->pendingSid
                                                          : (match->contact ? match->contact->sid : QString());
    EXPECT_EQ(who, c.who) << c.name;
    EXPECT_FALSE(match->seed.isEmpty()) << c.name;
  }
}

TEST(KeySearch, InnerFkHashMayNameAnyHeldOwnFk) {
  Keys keys;
  auto& contact = *keys.account->friends[0];
  EXPECT_TRUE(isMyFkHash(contact, keyIdOf({.pub = contact.myFkPrev->pub})));
  EXPECT_TRUE(isMyFkHash(contact, keyIdOf({.pub = contact.myFkNext->pub})));
  EXPECT_FALSE(isMyFkHash(contact, keyIdOf({.pub = keys.account->friends[1]->myFk->pub})));
  contact.myFkPrev.reset();
  contact.myFkNext.reset();
  EXPECT_TRUE(isMyFkHash(contact, keyIdOf({.pub = contact.myFk->pub})));
}

}  // namespace
}  // namespace velaro::app::messaging
