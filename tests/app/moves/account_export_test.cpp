/*
 * Builds export documents from an in-memory identity and checks what goes in and what stays
 * behind, then covers the counts, the sealed container and the gzip layer. The fixture owns one
 * identity; each fixture test adds sub-accounts to it, changes them through the returned pointers
 * and reads the JSON that accountExportJson gives. The container test seals a parsed document with
 * a seed and opens it again, comparing refusals by their text. The gzip test stands apart and
 * works on raw bytes and a size limit.
 */
#include "moves/account_export.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <memory>

#include "moves/export_gzip.h"
#include "runtime/errors.h"

// The export document, its counts and the sealed container (with the real core).
namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using models::Json;

// Only dk_seed follows the fill, so accounts given different fills differ in that one field; the
// other bytes are fixed so that a document stays the same from run to run.
DeviceKeys deviceKeys(char fill) {
  return DeviceKeys{.dk_seed = SecretBytes::copyOf(QByteArray(32, fill)),
                    .dk_pub = QByteArray(32, 2),
                    .dk_created = 100,
                    .dk_sig = QByteArray(64, 3),
                    .ek_seed = SecretBytes::copyOf(QByteArray(32, 4)),
                    .ek_pub = QByteArray(32, 5),
                    .ek_created = 100,
                    .ek_expires = 200,
                    .ek_sig = QByteArray(64, 6)};
}

class AccountExport : public ::testing::Test {
 protected:
  // The account is shared with identity.subs, so a change through the returned pointer is seen by
  // the next export. It starts without device keys, and a test must call setDevice for it to count
  // as holding its own.
  std::shared_ptr<models::SubAccount> add(const QString& uid, const QString& sid) {
    auto account = std::make_shared<models::SubAccount>(
        SubAccountKeys{.sid = sid, .uid = uid, .username = uid, .ik_pub = QByteArray(32, 7), .ik_seed = {}},
        identity);
    identity.subs.append(account);
    return account;
  }

  // The defaults give a group that is exported when its status is active. Passing hk = false or an
  // empty mls takes away one condition at a time.
  static std::shared_ptr<models::Group> group(const QString& gid, models::GroupStatus status, bool hk = true,
                                              QByteArray mls = "mls-state") {
    auto made = std::make_shared<models::Group>(gid, 1, std::move(mls));
    made->status = status;
    made->seq = 7;
    made->unread = 3;
    if (hk) made->hk = SecretBytes::copyOf(QByteArray(32, 8));
    return made;
  }

  // Keys come back in the order the object iterates them. The tests compare whole lists, so they
  // also pin the order: "v", "at", "sids", "accounts" is not alphabetical, and a Json type that
  // sorts its keys would fail.
  static QStringList keysOf(const Json& object) {
    QStringList keys;
    for (auto item = object.begin(); item != object.end(); ++item)
      keys.append(QString::fromStdString(item.key()));
    return keys;
  }

  models::MasterAccount identity{QStringLiteral("id1"), SecretBytes::copyOf(QByteArray(32, 1))};
};

// Five accounts cover the selection: a holds keys, b has none but shares S1 with a, c has none
// under its sid, d has keys but is in use elsewhere, and e is closed yet still exported. The
// result is the uids a, b, e and the sids S1, S4, with S1 written once for its two accounts.
TEST_F(AccountExport, TakesAccountsWithOwnDeviceKeysAndOneStatePerSid) {
  add("a", "S1")->setDevice(deviceKeys(1));
  add("b", "S1");  // shares S1's keys
  add("c", "S2");  // no device keys
  const auto elsewhere = add("d", "S3");
  elsewhere->setDevice(deviceKeys(2));
  elsewhere->markInUseElsewhere();
  const auto closed = add("e", "S4");
  closed->setDevice(deviceKeys(3));
  closed->closed = true;
  // Gives S1 a seen item, so that the check for exactly "device" and "prevEk" below proves that
  // such state is left out.
  identity.sidState("S1").markSeen("item1");

  const Json document = accountExportJson(identity, 1'700'000'000'000);
  EXPECT_EQ(keysOf(document), (QStringList{"v", "at", "sids", "accounts"}));
  EXPECT_EQ(document["v"], 1);
  EXPECT_EQ(document["at"], 1'700'000'000'000);
  EXPECT_EQ(keysOf(document["sids"]), (QStringList{"S1", "S4"}));
  EXPECT_EQ(keysOf(document["sids"]["S1"]), (QStringList{"device", "prevEk"}));
  QStringList uids;
  for (const Json& entry : document["accounts"])
    uids.append(QString::fromStdString(entry["uid"].get<std::string>()));
  EXPECT_EQ(uids, (QStringList{"a", "b", "e"}));
}

// Fills a few of the local lists first, because a key that is skipped only when its list is empty
// would otherwise pass unnoticed.
TEST_F(AccountExport, LeavesLocalHistoryOutAndEndsWithAvatarsAndGroups) {
  const auto account = add("a", "S1");
  account->setDevice(deviceKeys(1));
  account->friends.append(std::make_shared<models::Friend>(QStringLiteral("F1")));
  account->callLogs.append(models::CallLog{});
  account->linkRootTokens.append(QStringLiteral("root"));
  account->backups.push_back(
      models::ChatBackup{.id = "b", .sourceUid = "x", .key = SecretBytes::copyOf("k")});

  const Json entry = accountExportJson(identity, 1)["accounts"][0];
  const QStringList keys = keysOf(entry);
  for (const char* local :
       {"linkRootTokens", "linkTokenLifetimes", "linkHistory", "lastMaintain", "requestLog", "backups",
        "multiSends", "broadcasts", "callLogs", "conversations", "friendSids"}) {
    EXPECT_FALSE(keys.contains(QLatin1String(local))) << local;
  }
  ASSERT_GE(keys.size(), 2);
  // The position matters here, not just the presence: avatars and groups must be the last two keys
  // of an account, in this order.
  EXPECT_EQ(keys.mid(keys.size() - 2), (QStringList{"avatars", "groups"}));
  ASSERT_EQ(entry["friends"].size(), 1u);
  EXPECT_EQ(entry["friends"][0]["sid"], "F1");
}

// Of eight groups only the first passes. Each of the others fails exactly one condition: four by
// status, one without hk, one with an empty state and one by its dropped flag.
TEST_F(AccountExport, ExportsOnlyActiveGroupsWithKeyAndState) {
  const auto account = add("a", "S1");
  account->setDevice(deviceKeys(1));
  using Status = models::GroupStatus;
  account->groups = {group("active", Status::active),
                     group("left", Status::left),
                     group("removed", Status::removed),
                     group("dissolved", Status::dissolved),
                     group("expired", Status::expired),
                     group("nokey", Status::active, false),
                     group("nostate", Status::active, true, {}),
                     group("dropped", Status::active)};
  // The status stays active, so the flag alone must keep this group out.
  account->groups.last()->dropped = true;

  const Json groups = accountExportJson(identity, 1)["accounts"][0]["groups"];
  ASSERT_EQ(groups.size(), 1u);
  const Json& exported = groups[0];
  EXPECT_EQ(exported["meta"]["gid"], "active");
  // The helper sets hk and an unread count of 3, so these two have real values that could leak
  // into the meta object.
  for (const char* local : {"hk", "prevHk", "unread", "pins", "pinsEarly", "recalledEarly"}) {
    EXPECT_FALSE(exported["meta"].contains(local)) << local;
  }
  EXPECT_EQ(keysOf(exported["file"]).first(), "mls");
  // The state is bytes and JSON holds text, so it is written as Base64 of "mls-state".
  EXPECT_EQ(exported["file"]["mls"], "bWxzLXN0YXRl");
  EXPECT_EQ(exported["file"]["seq"], 7);
}

// Both keys stay in the document as an empty object and an empty array, not as null or absent.
TEST_F(AccountExport, AnIdentityWithoutExportableAccountsGivesEmptyLists) {
  add("c", "S2");
  const Json document = accountExportJson(identity, 1);
  EXPECT_EQ(document["sids"], Json::object());
  EXPECT_EQ(document["accounts"], Json::array());
}

// Accounts are counted per entry, so S1 listed twice gives 2. Friends are F1 and F2, since D is
// marked demo and an explicit false still counts. The second entry has no "blocked" or "groups",
// which adds 0 instead of failing.
TEST(AccountExportCounts, CountsEntriesBlockedRealFriendsAndGroups) {
  const Json document = Json::parse(R"({"v": 1, "accounts": [
    {"sid": "S1", "blocked": {"B1": "x", "B2": "y"}, "friends": [{"sid": "F1"}, {"sid": "D", "demo": true}],
     "groups": [{}, {}]},
    {"sid": "S1", "friends": [{"sid": "F2", "demo": false}]}
  ]})");
  const AccountExportCounts counts = accountExportCounts(document);
  EXPECT_EQ(counts.accounts, 2);
  EXPECT_EQ(counts.blocked, 2);
  EXPECT_EQ(counts.friends, 2);
  EXPECT_EQ(counts.groups, 2);
}

// SHA-512 turns a short name into 64 repeatable bytes, so different names give different seeds.
QByteArray seed(const char* name) { return QCryptographicHash::hash(name, QCryptographicHash::Sha512); }

// Returns the refusal's message, or "opened" when nothing was thrown, so a container that opens by
// mistake shows up as a text mismatch. Another exception type is not caught and fails the test.
QString refusal(const SecretBytes& key, const QByteArray& container) {
  try {
    openSealedExport(key, container);
  } catch (const AccountExportException& failure) {
    return failure.message();
  }
  return QStringLiteral("opened");
}

TEST(ExportContainer, OpensOnlyWithTheSameSeedAndVersion) {
  const SecretBytes own = SecretBytes::copyOf(seed("own"));
  // The extra "mover" key must survive the round trip, so opening may not drop keys it does not
  // know.
  const Json document = Json::parse(R"({"v": 1, "at": 5, "sids": {}, "accounts": [], "mover": "S1"})");
  const QByteArray sealed = sealAccountExport(own, document);
  EXPECT_EQ(openSealedExport(own, sealed), document);

  EXPECT_EQ(refusal(SecretBytes::copyOf(seed("other")), sealed), "这份数据不属于当前身份，无法导入");
  QByteArray damaged = sealed;
  // One flipped bit in the middle is enough to be refused, with the same text as a wrong seed or a
  // container that is too short.
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 1);
  EXPECT_EQ(refusal(own, damaged), "这份数据不属于当前身份，无法导入");
  EXPECT_EQ(refusal(own, QByteArray("short")), "这份数据不属于当前身份，无法导入");
  // These are sealed with the right seed, so they open and are refused for their content. 1.0
  // equals 1 as a number, so the check has to look at the type as well as the value.
  for (const char* other : {R"({"v": 2})", R"({"v": "1"})", R"({"v": 1.0})", R"({})"}) {
    EXPECT_EQ(refusal(own, sealAccountExport(own, Json::parse(other))), "导出数据版本不支持，请升级 App")
        << other;
  }
}

TEST(ExportGzip, WritesGzipAndRefusesToUnpackPastTheLimit) {
  const std::string text(2 * 1024 * 1024, 'a');
  const QByteArray packed = gzipCompress(text);
  ASSERT_GE(packed.size(), 10);
  // The two gzip magic bytes, then 8 for the deflate method.
  EXPECT_EQ(packed.left(3), QByteArray("\x1f\x8b\x08"));
  // The limit is inclusive: exactly text.size() bytes may come out, and one byte less must throw.
  EXPECT_EQ(gzipDecompress(packed, text.size()), text);
  EXPECT_THROW(gzipDecompress(packed, text.size() - 1), std::runtime_error);
  // Cuts the length field off the gzip trailer; all the compressed data is still there, but the
  // stream is incomplete. The next line covers the opposite case, a stray byte after the end.
  EXPECT_THROW(gzipDecompress(packed.left(packed.size() - 4), text.size()), std::runtime_error);
  EXPECT_THROW(gzipDecompress(packed + "x", text.size()), std::runtime_error);
}

}  // namespace
}  // namespace velaro::app
