/*
 * Checks how group payloads longer than GroupMessenger::inlineMax travel through a blob store. An
 * MLS message goes up as it is and leaves a URL and a digest, which _refOf makes and _dataOf reads
 * back. A system payload is encrypted first and replaced by a small JSON body, which _wrapBig
 * makes and _openBig reads back. The in-memory store counts uploads and downloads, so a test can
 * tell a reference refused on sight from one refused after its bytes came in.
 */
#include <gtest/gtest.h>

#include "bindings/files.h"
#include "group_engine_fixture.h"
#include "models/base64url.h"
#include "support/qt_await.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using messaging::FetchLater;
using messaging::GroupMessengerProbe;
using velaro::testing::await;

QString b64(const QByteArray& bytes) { return QString::fromLatin1(models::toBase64Url(bytes)); }

class GroupBigPayloadTest : public GroupEngineTest {
 protected:
  // Without a retry this is the one-to-one path, where a failed download reaches the caller
  // unchanged. With one, the failure turns into FetchLater and the group asks for its queue again.
  std::optional<std::pair<QString, QByteArray>> open(const nlohmann::ordered_json& body,
                                                     std::optional<GroupMessenger::Retry> retry = {}) {
    return await(engine->_openBig(QByteArray::fromStdString(body.dump()), std::move(retry)));
  }
  // The payload must be longer than inlineMax. A shorter one comes back from _wrapBig under its
  // own kind, and the parse below would then meet the raw payload instead of a JSON body.
  nlohmann::ordered_json wrapped(const QByteArray& payload) {
    const auto [kind, body] =
        await(engine->_wrapBig(account, "group_welcome_fwd", std::make_shared<const QByteArray>(payload)));
    EXPECT_EQ(kind, "group_ref");
    return nlohmann::ordered_json::parse(body.toStdString());
  }
  nlohmann::json refItem(const QString& url, const QString& sha) const {
    return {{"seq", 3}, {"data_ref", {{"url", url.toStdString()}, {"ct_sha256", sha.toStdString()}}}};
  }
};

TEST_F(GroupBigPayloadTest, MlsMessagesAboveTheInlineLimitTravelByReferenceWithTheirDigest) {
  // The limit is inclusive: exactly inlineMax bytes stay inline and give no reference, one byte
  // more is uploaded.
  EXPECT_EQ(await(engine->_refOf(account, QByteArray(GroupMessenger::inlineMax, 'm'))), std::nullopt);
  EXPECT_EQ(blobs.uploads, 0);
  const QByteArray big(GroupMessenger::inlineMax + 1, 'm');
  const auto ref = await(engine->_refOf(account, big));
  ASSERT_TRUE(ref);
  EXPECT_EQ(blobs.stored.at(ref->url), big) << "the bytes exactly as they would have gone inline";
  EXPECT_EQ(ref->ctSha256, sha256({.data = big}));
}

TEST_F(GroupBigPayloadTest, ABigSystemPayloadGoesOnceAsAnEncryptedFileAndOpensBack) {
  const QByteArray small(GroupMessenger::inlineMax, 'w');
  const auto unchanged = await(engine->_wrapBig(account, "group_welcome_fwd", std::make_shared<const QByteArray>(small)));
  EXPECT_EQ(unchanged, std::pair(QStringLiteral("group_welcome_fwd"), small));

  const auto payload = std::make_shared<const QByteArray>(GroupMessenger::inlineMax + 1, 'w');
  const auto first = await(engine->_wrapBig(account, "group_welcome_fwd", payload));
  const auto second = await(engine->_wrapBig(account, "group_welcome_fwd", payload));
  // The fake store numbers its URLs by upload, so a second upload would give a different body here
  // as well as a higher count.
  EXPECT_EQ(first, second);
  EXPECT_EQ(blobs.uploads, 1) << "the same buffer is uploaded once";
  await(engine->_wrapBig(account, "group_welcome_fwd", std::make_shared<const QByteArray>(*payload)));
  EXPECT_EQ(blobs.uploads, 2) << "a copy with the same content is a new upload";

  const auto body = nlohmann::ordered_json::parse(first.second.toStdString());
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  // ordered_json keeps the order of insertion, so this fixes the order of the fields in the body
  // too. A plain nlohmann::json would sort them and hide a change.
  EXPECT_EQ(keys, (std::vector<std::string>{"kind", "url", "key", "sha", "size"}));
  const QByteArray ct = blobs.stored.at(QString::fromStdString(body["url"]));
  EXPECT_NE(ct, *payload) << "the file is encrypted";
  // The size is that of the encrypted file, not of the payload inside it.
  EXPECT_EQ(body["size"], ct.size());
  EXPECT_EQ(open(body), std::pair(QStringLiteral("group_welcome_fwd"), *payload));
}

TEST_F(GroupBigPayloadTest, AGroupRefOpensToNoneWhenItsBlobIsNotTheOneItNames) {
  const auto good = wrapped(QByteArray(GroupMessenger::inlineMax + 10, 'x'));
  struct Case {
    const char* name;
    std::function<void(nlohmann::ordered_json&)> change;
    // How many downloads the case may cost: 0 when the body alone is reason to refuse, 1 when only
    // the fetched bytes, or their absence, show the mismatch.
    int downloads;
  };
  const std::vector<Case> cases{
      {"a digest of other bytes", [](auto& body) { body["sha"] = b64(QByteArray(32, 1)).toStdString(); }, 1},
      {"a URL outside the relay's blob store",
       [](auto& body) { body["url"] = "https://elsewhere.test/o/blob1"; }, 0},
      {"a blob the relay no longer has", [](auto& body) { body["url"] = "https://relay.test/o/gone"; }, 1},
      {"a key that does not open it", [](auto& body) { body["key"] = b64(QByteArray(32, 2)).toStdString(); }, 1},
      {"a size that is not an integer", [](auto& body) { body["size"] = "big"; }, 0},
      {"no kind", [](auto& body) { body.erase("kind"); }, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case changes a fresh copy, so exactly one field is wrong at a time.
    nlohmann::ordered_json body = good;
    test.change(body);
    // The counter runs on through all the cases, so only the difference belongs to this one.
    const int before = blobs.downloads;
    EXPECT_EQ(open(body), std::nullopt);
    EXPECT_EQ(blobs.downloads - before, test.downloads);
  }
  EXPECT_EQ(await(engine->_openBig("not json")), std::nullopt);
}

TEST_F(GroupBigPayloadTest, AFailedDownloadPropagatesOneToOneAndIsFetchedAgainLaterInAGroup) {
  const auto body = wrapped(QByteArray(GroupMessenger::inlineMax + 10, 'x'));
  blobs.failDownloads = true;
  EXPECT_THROW(open(body), std::runtime_error);
  // Checked between the two calls, so that the timer found at the end can only come from the call
  // with a retry.
  EXPECT_FALSE(GroupMessengerProbe::resubscribing(*engine, group->gid));
  EXPECT_THROW(open(body, GroupMessenger::Retry{account, group}), FetchLater);
  EXPECT_TRUE(GroupMessengerProbe::resubscribing(*engine, group->gid));
}

TEST_F(GroupBigPayloadTest, AQueueItemsReferenceIsFetchedOnlyFromTheRelayAndChecked) {
  const QByteArray message(GroupMessenger::inlineMax + 5, 'q');
  const auto ref = await(engine->_refOf(account, message));
  const QString sha = b64(ref->ctSha256);
  EXPECT_EQ(await(engine->_dataOf(account, group, refItem(ref->url, sha))), message);
  EXPECT_EQ(await(engine->_dataOf(account, group, {{"seq", 3}, {"data", b64("inline").toStdString()}})), "inline");
  EXPECT_EQ(await(engine->_dataOf(account, group, refItem(ref->url, b64(QByteArray(32, 0))))), std::nullopt);
  // A blob the store does not have is a final answer and gives none, while the dropped connection
  // at the end of this test throws so that the item is tried again.
  EXPECT_EQ(await(engine->_dataOf(account, group, refItem("https://relay.test/o/gone", sha))), std::nullopt);
  const int before = blobs.downloads;
  EXPECT_EQ(await(engine->_dataOf(account, group, refItem("https://elsewhere.test/o/x", sha))), std::nullopt);
  EXPECT_EQ(blobs.downloads, before) << "nothing is fetched from elsewhere";
  EXPECT_EQ(await(engine->_dataOf(account, group, {{"seq", 3}, {"data_ref", "not an object"}})), std::nullopt);

  // Set last because it stays on: every later download in this test would throw.
  blobs.failDownloads = true;
  EXPECT_THROW(await(engine->_dataOf(account, group, refItem(ref->url, sha))), FetchLater);
  EXPECT_TRUE(GroupMessengerProbe::resubscribing(*engine, group->gid));
}

}  // namespace
}  // namespace velaro::app::testing
