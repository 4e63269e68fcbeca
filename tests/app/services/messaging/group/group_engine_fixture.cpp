/*
 * Sets up a real three-member MLS group and gives the engine under test the side of member A, with
 * fakes in place of the relay links and the blob store. The states of B and C stay with the test,
 * which encrypts with them to make the items A receives. Frames enter through deliver, the engine
 * works on them through the event loop, and runUntil turns that loop until a condition holds.
 */
#include "group_engine_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include "bindings/account.h"
#include "bindings/group.h"
#include "bindings/messaging.h"
#include "bindings/storage.h"
#include "models/base64url.h"
#include "services/messaging/key_copies.h"
#include "runtime/uuid_v7.h"
#include "support/qt_await.h"

namespace velaro::app::testing {
namespace {

using velaro::testing::await;

QString b64(const QByteArray& bytes) { return QString::fromLatin1(models::toBase64Url(bytes)); }

}  // namespace

// A queued failure is removed before it is thrown, so the next send to the same friend meets the
// next entry or goes through. As this is a coroutine, the exception reaches the caller when it
// awaits the task. A refused send leaves no entry in sent.
QCoro::Task<QString> FakeGroupLinks::sendSystemByMk(AccountPtr, FriendPtr contact, QString kind,
                                                    QByteArray payload) {
  if (auto& queued = failures[contact->sid]; !queued.empty()) {
    const std::exception_ptr failure = queued.front();
    queued.pop_front();
    std::rethrow_exception(failure);
  }
  sent.append({contact->sid, kind, payload});
  co_return QStringLiteral("sent-%1").arg(sent.size());
}

QCoro::Task<QString> FakeGroupBlobs::upload(QString, SecretBytes, qint64, QByteArray ct, QByteArray) {
  // Counted before the URL is made, so the first blob is blob1 and equal bytes uploaded twice get
  // two URLs.
  ++uploads;
  const QString url = QStringLiteral("https://relay.test/o/blob%1").arg(uploads);
  stored[url] = ct;
  co_return url;
}

QCoro::Task<std::optional<QByteArray>> FakeGroupBlobs::download(QString url, qint64) {
  // Counted before the outcome is known, so failed and empty downloads count too. A throw stands
  // for a dropped connection, nullopt for a blob that is not there.
  ++downloads;
  if (failDownloads) throw std::runtime_error("connection dropped");
  const auto found = stored.find(url);
  if (found == stored.end()) co_return std::nullopt;
  co_return found->second;
}

GroupEngineTest::GroupEngineTest() {
  const std::int64_t now = clock.nowSeconds();
  a = newMlsMember("alice", now);
  b = newMlsMember("bob", now);
  c = newMlsMember("carol", now);
  // A key package has a public part, which A puts into the group, and a state, which its owner
  // needs below to open the welcome.
  const KeyPackageOut kpB = await(groupKeyPackage({.dk_seed = b.seed(), .identity = b.identity()}));
  const KeyPackageOut kpC = await(groupKeyPackage({.dk_seed = c.seed(), .identity = c.identity()}));
  const QByteArray gidRaw = randomKey({});
  const GroupOut made = await(groupCreate({.dk_seed = a.seed(),
                                           .identity = a.identity(),
                                           .gid_raw = gidRaw,
                                           .name = "team",
                                           .key_packages = {kpB.key_package, kpC.key_package},
                                           .single = false}));
  // A's own commit is only pending after groupCreate; merging it brings A to the epoch that B and
  // C join through the welcome.
  a.state = await(groupMergePending({.state = made.state}));
  b.state = await(groupJoin({.kp_state = kpB.state, .gid_raw = gidRaw, .welcome = made.welcome})).state;
  c.state = await(groupJoin({.kp_state = kpC.state, .gid_raw = gidRaw, .welcome = made.welcome})).state;
  const GroupInfo info = await(groupInfo({.state = a.state}));

  // deliver hands its frames in under this same identity name, so the two must match.
  account = state.addIdentity(QStringLiteral("identity-a"), SubAccountKeys{.sid = a.keys.sid,
                                                                           .uid = a.keys.uid,
                                                                           .username = a.keys.username,
                                                                           .ik_pub = a.keys.ik_pub,
                                                                           .ik_seed = a.seed()});
  account->setDevice(messaging::copyDeviceKeys(a.device));
  // The record goes by the base64url form of the group id's hash, not by the raw id used to create
  // the group.
  group = std::make_shared<models::Group>(b64(info.gid_hash), 0, a.state);
  group->applyInfo(info);
  account->groups.append(group);
  // The engine is declared after the state, clock, links and blobs it works with, so it is
  // destroyed before them.
  engine = std::make_unique<GroupMessenger>(state, clock, links, &blobs);
}

GroupEngineTest::~GroupEngineTest() {
  // Requests left hanging fail, so the engine's work ends before it goes.
  for (auto& pending : http.requests) {
    if (!pending->answer.isDone()) pending->answer.set(HttpAnswer{503, "{}", {}});
  }
  runUntil([this] { return engine->idle(); });
}

// The deadline is 10 s of real time, independent of the virtual clock. A failed ASSERT returns
// from this function only, so the calling test goes on after it.
void GroupEngineTest::runUntil(const std::function<bool()>& condition) {
  QDeadlineTimer deadline(10'000);
  while (!condition() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  ASSERT_TRUE(condition()) << "the condition did not come true";
}

void GroupEngineTest::answer(int status, QByteArray body) {
  // The request may not have been made yet when the test calls this, since the engine gets to it
  // through the event loop.
  runUntil([this] {
    return std::ranges::any_of(http.requests, [](const auto& pending) { return !pending->answer.isDone(); });
  });
  http.answerNext(status, std::move(body));
}

QByteArray GroupEngineTest::refusal(const char* code, std::optional<qint64> currentEpoch) {
  nlohmann::json out = {{"error", {{"code", code}, {"message", code}}}};
  // The epoch stands beside "error", not inside it, and an epoch of 0 is written too, because only
  // its presence is tested.
  if (currentEpoch) out["current_epoch"] = *currentEpoch;
  return QByteArray::fromStdString(out.dump());
}

nlohmann::json GroupEngineTest::body(std::size_t n) const {
  // n counts from 0, and an n beyond the requests made throws. A request without a body reads as
  // an empty object.
  return nlohmann::json::parse(http.requests.at(n)->request.body.value_or("{}").toStdString());
}

QByteArray GroupEngineTest::textInner(const MlsMember& sender, const QString& text,
                                      QList<QString> mentions) const {
  const QString id = app::uuidV7(clock.nowMs());
  return encodeText(
      {.header =
           {.id = id, .from = sender.keys.sid, .fk_hash = {}, .gid = group->gidHash(), .ts = clock.nowMs()},
       .text = text,
       .mentions = std::move(mentions)});
}

QByteArray GroupEngineTest::encryptBy(MlsMember& sender, const QByteArray& inner) {
  const GroupSent sent =
      await(groupEncrypt({.state = sender.state, .dk_seed = sender.seed(), .plaintext = inner}));
  // Encrypting moves the sender's ratchet, so the new state must replace the old one. Otherwise
  // the next message would be made from the same state again.
  sender.state = sent.state;
  return sent.message;
}

// The epoch is the one A's record holds at this moment. Tests that need an item of another epoch
// overwrite the field.
nlohmann::json GroupEngineTest::appItem(std::int64_t seq, const QByteArray& message) const {
  return {{"type", "group_msg"}, {"gid", group->gid.toStdString()},   {"seq", seq}, {"epoch", group->epoch},
          {"kind", "app"},       {"data", b64(message).toStdString()}};
}

void GroupEngineTest::deliver(const nlohmann::json& frame) {
  engine->handleFrame(QStringLiteral("identity-a"), frame);
  runUntil([this] { return engine->idle(); });
}

}  // namespace velaro::app::testing
