/*
 * Plays both sides of moving accounts between devices: startMove uploads an export, openMoveCode
 * fetches and opens one, and importAccounts puts its entries into the identity. The fixture has
 * one identity with one account, "amy", that holds device keys. Blob requests are answered by the
 * handler a test sets and other relay requests by scripted replies, and both are recorded, so the
 * counts show how far an operation got before it was refused. The import tests compare the account
 * list, the device key and the in-use-elsewhere mark with their earlier values, to show that a
 * failure leaves nothing half done.
 */
#include <gtest/gtest.h>

#include "identity_fixture.h"
#include "moves/account_export.h"
#include "relay_client/relay_exception.h"

// The rules and refusals of a device move and an import, with the relay's
// transfer storage played by the test.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using models::Json;

class MovesTest : public IdentityStateTest {
 protected:
  MovesTest() {
    identity = addIdentity(QStringLiteral("id-moves"));
    account = addAccount(*identity, QStringLiteral("amy"));
    // Without device keys the account could not be exported.
    giveDeviceKeys(*account);
  }

  // Refusals arrive as different exception types, so everything is caught and turned into its
  // text. A task that succeeds gives "none", which matches no expected refusal.
  template <class T>
  QString failureOf(QCoro::Task<T> task) {
    try {
      awaitAdvancing(std::move(task));
    } catch (...) {
      return failureText(std::current_exception());
    }
    return QStringLiteral("none");
  }

  MasterPtr identity;
  AccountPtr account;
};

TEST_F(MovesTest, AnIdentityWithoutExportableAccountsUploadsNothing) {
  // This account has keys but is in use elsewhere, and the next one has no keys, so neither can be
  // exported.
  account->markInUseElsewhere();
  addAccount(*identity, QStringLiteral("ben"));  // its SID has no device keys
  EXPECT_EQ(failureOf(state().startMove(identity)), "没有可以迁移的账号");
  EXPECT_TRUE(blobs_.requests.empty());
}

struct UploadRefusal {
  int status;
  const char* body;
  // Empty when the answer carries no such header.
  QByteArray retryAfter;
  const char* text;  // "" when the relay's failure passes as it is
};

class MoveUploadRefusals : public MovesTest, public ::testing::WithParamInterface<UploadRefusal> {};

TEST_P(MoveUploadRefusals, AreWordedForTheMoveScreen) {
  const UploadRefusal& c = GetParam();
  blobs_.handler = [&c](const BlobHttpRequest&) {
    FakeBlobAnswer answer = FakeBlobAnswer::json(c.body, c.status);
    if (!c.retryAfter.isEmpty()) answer.headers.push_back({"retry-after", c.retryAfter});
    return answer;
  };
  // The type is recorded beside the text, because a failure that is passed on must remain a
  // RelayException and not be reworded.
  QString text;
  QString type;
  try {
    awaitAdvancing(state().startMove(identity));
  } catch (const AccountExportException& refusal) {
    type = QStringLiteral("AccountExportException");
    text = refusal.message();
  } catch (const RelayException& refusal) {
    type = QStringLiteral("RelayException");
  }
  // Exactly one request: a refused upload is not tried again by itself.
  ASSERT_EQ(blobs_.requests.size(), 1u);
  EXPECT_TRUE(blobs_.requests.front()->request.url.path().endsWith("/v1/transfer"));
  if (*c.text) {
    EXPECT_EQ(type, "AccountExportException");
    EXPECT_EQ(text, QString::fromUtf8(c.text));
  } else {
    EXPECT_EQ(type, "RelayException");
  }
}

// Status 429 appears twice: with the header its 30 seconds show up in the text, without it the
// text names no time. Status 400 has no wording of its own and passes through.
INSTANTIATE_TEST_SUITE_P(
    Statuses, MoveUploadRefusals,
    ::testing::Values(
        UploadRefusal{
            404, R"({"error":{"code":"not_found","message":"no route"}})", {}, "服务器暂不支持迁移"},
        UploadRefusal{429, R"({"error":{"code":"rate_limited","message":"slow"}})", "30",
                      "操作太频繁，请 30 秒后再试"},
        UploadRefusal{
            429, R"({"error":{"code":"rate_limited","message":"slow"}})", {}, "操作太频繁，请稍后再试"},
        UploadRefusal{
            503, R"({"error":{"code":"busy","message":"later"}})", {}, "迁移服务暂不可用，请稍后再试"},
        UploadRefusal{400, R"({"error":{"code":"bad_request","message":"no"}})", {}, ""}));

TEST_F(MovesTest, CheckingAMoveAsksTheRelayOncePerSid) {
  const AccountPtr sibling = addAccount(*identity, QStringLiteral("amy"));
  // The sibling shares the SID of "amy", so it needs a uid of its own.
  sibling->keys.uid = QStringLiteral("amy-private");
  const AccountPtr other = addAccount(*identity, QStringLiteral("cat"));
  giveDeviceKeys(*other);
  // One reply for each distinct SID: three accounts, but "amy" and its sibling count once, which
  // makes two.
  for (int i = 0; i < 2; ++i)
    http_.scripted.push_back({.status = 404, .body = R"({"error":{"code":"not_found"}})"});
  const MoveTicket ticket{.mover = account, .accounts = {account, sibling, other}};
  EXPECT_FALSE(awaitAdvancing(state().checkMoved(ticket)));
  EXPECT_EQ(requestsTo(QStringLiteral("/bundle")), 2);
  // Replies of 404 are no sign of a move, so the account stays usable here.
  EXPECT_FALSE(account->inUseElsewhere());
}

TEST_F(MovesTest, ACodeIsCheckedBeforeTheNetworkAndFetchedOnlyFromTheRelay) {
  // Being offline shows the order of the checks: a code without the prefix is refused for its
  // form, and a well-formed one gets as far as the network check.
  online_ = false;
  EXPECT_EQ(failureOf(state().openMoveCode(identity, QStringLiteral("https://relay.invalid/o/abc"))),
            "不是迁移二维码");
  EXPECT_EQ(
      failureOf(state().openMoveCode(identity, QStringLiteral("ZVQ-MOVE-2:https://relay.invalid/o/abc"))),
      "请先连接网络");
  online_ = true;
  // Another port, another host, and a user name before the right host: each makes the address
  // differ from the relay's own.
  for (const char* elsewhere :
       {"ZVQ-MOVE-2:https://relay.invalid:8443/o/abc", "ZVQ-MOVE-2:https://evil.example/o/abc",
        "ZVQ-MOVE-2:https://user@relay.invalid/o/abc"}) {
    EXPECT_EQ(failureOf(state().openMoveCode(identity, QString::fromUtf8(elsewhere))),
              "二维码已失效，请在旧设备上刷新")
        << elsewhere;
  }
  // Covers all five codes so far: two tried offline and three that point elsewhere.
  EXPECT_TRUE(blobs_.requests.empty());

  // A code for the right relay does go out, and a missing blob is worded like an outdated code.
  blobs_.handler = [](const BlobHttpRequest&) { return FakeBlobAnswer::json("{}", 404); };
  EXPECT_EQ(
      failureOf(state().openMoveCode(identity, QStringLiteral("ZVQ-MOVE-2:https://relay.invalid/o/abc"))),
      "二维码已失效，请在旧设备上刷新");
  EXPECT_EQ(blobs_.requests.size(), 1u);
}

TEST_F(MovesTest, ADownloadOverTheTransferSizeStopsBeforeItsBody) {
  blobs_.handler = [](const BlobHttpRequest&) {
    FakeBlobAnswer answer;
    answer.body = QByteArray("x");
    // The announced length is one byte over 1,073,741,824 while the body is a single byte, so the
    // refusal can come from the announcement alone.
    answer.contentLength = qint64{1'073'741'824} + 1;
    return answer;
  };
  QString code;
  try {
    awaitAdvancing(state().openMoveCode(identity, QStringLiteral("ZVQ-MOVE-2:https://relay.invalid/o/abc")));
  } catch (const RelayException& refusal) {
    code = refusal.code();
  }
  EXPECT_EQ(code, "too_large");
}

TEST_F(MovesTest, AnotherIdentitysExportIsRefused) {
  // A well-formed export whose seed is that of another identity, so the seed is the one reason to
  // refuse it.
  const QByteArray foreign = sealAccountExport(SecretBytes::copyOf(seedOf(QStringLiteral("id-other"))),
                                               Json::parse(R"({"v": 1, "sids": {}, "accounts": []})"));
  blobs_.handler = [&foreign](const BlobHttpRequest&) {
    FakeBlobAnswer answer;
    answer.body = foreign;
    return answer;
  };
  EXPECT_EQ(
      failureOf(state().openMoveCode(identity, QStringLiteral("ZVQ-MOVE-2:https://relay.invalid/o/abc"))),
      "这份数据不属于当前身份，无法导入");
}

TEST_F(MovesTest, AnExportOfThisIdentityOpens) {
  // Sealed with this identity's own seed; the mover field shows below that the content came
  // through intact.
  const QByteArray own =
      sealAccountExport(SecretBytes::copyOf(seedOf(identity->id)),
                        Json::parse(R"({"v": 1, "sids": {}, "accounts": [], "mover": "S-amy"})"));
  blobs_.handler = [&own](const BlobHttpRequest&) {
    FakeBlobAnswer answer;
    answer.body = own;
    return answer;
  };
  const Json document = awaitAdvancing(
      state().openMoveCode(identity, QStringLiteral("ZVQ-MOVE-2:https://relay.invalid/o/abc")));
  EXPECT_EQ(document["mover"], "S-amy");
}

TEST_F(MovesTest, EntriesOfALiveSidAreSkippedAndChangeNothing) {
  // Both entries name the SID of the live account. Skipping is counted per entry, hence 2, even
  // for the uid "amy2" that the identity does not have.
  const Json document = Json::parse(R"({"v": 1, "sids": {"S-amy": {"device": null, "prevEk": null}},
    "accounts": [{"sid": "S-amy", "uid": "amy"}, {"sid": "S-amy", "uid": "amy2"}]})");
  const QByteArray keyBefore = account->device()->dk_pub;
  const AccountImportResult result = awaitAdvancing(state().importAccounts(identity, document));
  EXPECT_EQ(result.skipped, 2);
  EXPECT_EQ(result.imported, 0);
  EXPECT_EQ(identity->subs, (QList<AccountPtr>{account}));
  ASSERT_TRUE(account->device());
  EXPECT_EQ(account->device()->dk_pub, keyBefore);
  // Skipped entries must not cause any relay traffic.
  EXPECT_TRUE(http_.requests.empty());
}

TEST_F(MovesTest, AnEntryWithoutItsSidStateFailsTheImportAndAddsNoState) {
  // The entry names "S-new", but sids is empty, so there is no state to import it with. This
  // throws instead of being counted as failed.
  const Json document = Json::parse(R"({"v": 1, "sids": {}, "accounts": [{"sid": "S-new", "uid": "new"}]})");
  EXPECT_ANY_THROW(awaitAdvancing(state().importAccounts(identity, document)));
  EXPECT_FALSE(identity->sids.contains(QStringLiteral("S-new")));
  EXPECT_EQ(identity->subs.size(), 1);
}

// A SID state that is missing or does not read, behind one that reads: the
// import fails before it moves any state, and the account keeps its keys.
class UnreadableSidStates : public MovesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnreadableSidStates, LeaveTheAccountAsItWas) {
  // The mark keeps the account from counting as live; otherwise its entry would be skipped and the
  // broken state might not matter.
  account->markInUseElsewhere();
  const QByteArray keyBefore = account->device()->dk_pub;
  Json document = Json::parse(R"({"v": 1, "sids": {"S-new": {"device": null, "prevEk": null}},
    "accounts": [{"sid": "S-new", "uid": "new"}, {"sid": "S-amy", "uid": "amy"}]})");
  const Json amyState = Json::parse(GetParam());
  // The parameter "null" stands for a missing state: the key is then left out of the document
  // altogether.
  if (!amyState.is_null()) document["sids"]["S-amy"] = amyState;
  EXPECT_ANY_THROW(awaitAdvancing(state().importAccounts(identity, document)));
  EXPECT_FALSE(identity->sids.contains(QStringLiteral("S-new")));
  EXPECT_EQ(identity->subs, (QList<AccountPtr>{account}));
  ASSERT_TRUE(account->device());
  EXPECT_EQ(account->device()->dk_pub, keyBefore);
  EXPECT_TRUE(account->inUseElsewhere());
  EXPECT_TRUE(http_.requests.empty());
}

// In turn: no state at all, a device that is a number, and a state that is a string instead of an
// object.
INSTANTIATE_TEST_SUITE_P(Import, UnreadableSidStates,
                         ::testing::Values("null", R"({"device": 5, "prevEk": null})", R"("state")"));

TEST_F(MovesTest, AnEntryThatDoesNotReadFailsItsSidAndPutsItsStateBack) {
  account->markInUseElsewhere();
  // The SID state reads, but the entry has nothing beyond sid and uid. The failure therefore comes
  // after the new state went in, and the old one has to be restored.
  const Json document = Json::parse(R"({"v": 1, "sids": {"S-amy": {"device": null, "prevEk": null}},
    "accounts": [{"sid": "S-amy", "uid": "amy"}]})");
  const AccountImportResult result = awaitAdvancing(state().importAccounts(identity, document));
  // Unlike an unreadable SID state, a bad entry is counted and does not throw.
  EXPECT_EQ(result.failed, 1);
  EXPECT_EQ(result.imported, 0);
  EXPECT_EQ(identity->subs, (QList<AccountPtr>{account}));
  // The imported state has a null device, so a device being present shows that the old state
  // returned.
  ASSERT_TRUE(account->device()) << "the previous SID state is back";
  EXPECT_TRUE(account->inUseElsewhere());
}

}  // namespace
}  // namespace velaro::app::testing
