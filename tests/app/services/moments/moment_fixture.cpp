/*
 * Plays the relay in memory for the moment and feed tests. PlayedRelayPorts stores uploaded
 * ciphertext and sent messages in relay_, and the blob handler serves downloads from that same
 * store, so what one account uploads another can fetch. Messages do not travel by themselves: they
 * wait in relay_.sent until a test calls deliver(), which passes them to the receiving account's
 * services. The service factories and the blob handler are set before restart(), and accounts are
 * added after it.
 */
#include "moment_fixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include "bindings/files.h"
#include "bindings/storage.h"
#include "media/media_kinds.h"
#include "support/run_until.h"

namespace velaro::app::testing {
namespace {

// One turn of the event loop, as a real relay exchange takes at least.
struct MomentFixtureLoopTurn {
  // Never ready, so the coroutine is suspended even when nothing is pending, and the queued call
  // resumes it from the event loop.
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiter) const {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
  }
  void await_resume() const noexcept {}
};

}  // namespace

QCoro::Task<MediaInfo> PlayedRelayPorts::upload(AccountPtr, QByteArray bytes, QString mime, QString name,
                                                UploadOptions options) {
  // The number is taken before the fault hook runs, so the hook can choose which upload to fail,
  // and a failed one still counts.
  const int number = ++relay_.uploads;
  if (relay_.uploadFault) relay_.uploadFault(number);
  const QByteArray key = randomKey();
  auto sealing = encryptFile({.key = key, .plaintext = bytes});
  const EncryptedFile sealed = co_await std::move(sealing);
  MediaInfo media;
  media.kind = mediaKind(mime);
  media.url = QStringLiteral("https://relay.invalid/o/up%1").arg(number);
  media.file_key = key;
  media.ct_sha256 = sealed.ct_sha256;
  // The relay holds the sealed bytes, so this size and the hash describe the ciphertext, while
  // size below is that of the plaintext.
  media.ct_size = sealed.ct.size();
  media.name = name;
  media.mime = mime;
  media.size = bytes.size();
  // 604,800 s is seven days, counted from the test clock, so advancing the clock ages the blob.
  media.expires = clock_.nowSeconds() + 604'800;
  relay_.blobs[media.url] = sealed.ct;
  // Called after the blob is stored, so the callback can already rely on the download address.
  if (options.onUploaded) options.onUploaded(sealed.ct);
  co_return media;
}

QCoro::Task<BlobUpload> PlayedRelayPorts::reupload(AccountPtr, QByteArray ct, QByteArray, qint64) {
  // Shares the counter with upload(), so tests can count both kinds together: after up1 and up2
  // the next copy is copy3. The ciphertext is stored as given, without sealing it again.
  const int number = ++relay_.uploads;
  const QString url = QStringLiteral("https://relay.invalid/o/copy%1").arg(number);
  relay_.blobs[url] = ct;
  co_return BlobUpload{.id = url, .downloadUrl = url, .expiresAt = clock_.nowSeconds() + 604'800};
}

QCoro::Task<void> PlayedRelayPorts::deleteBlob(AccountPtr, QString url) {
  relay_.deleted.append(url);
  // From here on the blob handler answers 404 for this address; the list above keeps the request
  // even if no such blob existed.
  relay_.blobs.erase(url);
  co_return;
}

QCoro::Task<void> PlayedRelayPorts::sendSystem(AccountPtr account, FriendPtr contact, QString kind,
                                               QByteArray payload) {
  co_await MomentFixtureLoopTurn{};
  // The hook runs before the message is recorded, so a fault that throws leaves nothing to
  // deliver.
  if (relay_.sendFault) relay_.sendFault(contact->sid);
  relay_.sent.push_back({account->sid(), contact->sid, kind, payload});
  co_return;
}

MomentTest::MomentTest() {
  // The factories build new ports for a new state, but over the same relay_ and clock_, so
  // messages and blobs outlast a restart.
  services_ = [this](AppServices& services) {
    services.moments = [this](AppState& state) {
      return std::make_unique<moments::MomentService>(std::make_unique<PlayedRelayPorts>(state, relay_, clock_), clock_);
    };
    services.feeds = [this](AppState& state) {
      return std::make_unique<moments::FeedService>(std::make_unique<PlayedRelayPorts>(state, relay_, clock_),
                                                    state.moments(), state.favorites(), clock_);
    };
  };
  blobs_.handler = [this](const BlobHttpRequest& request) {
    FakeBlobAnswer answer;
    // Checked before the lookup, so an outage gives 503 even for a blob that exists, distinct from
    // the 404 for a missing one.
    if (blobsDown_) {
      answer.status = 503;
      return answer;
    }
    const auto found = relay_.blobs.find(request.url.toString());
    if (request.method != "GET" || found == relay_.blobs.end()) {
      answer.status = 404;
      return answer;
    }
    answer.body = found->second;
    return answer;
  };
  restart();
  m1_ = addIdentity("m1");
  m2_ = addIdentity("m2");
  a_ = addAccount(*m1_, "a");
  b_ = addAccount(*m2_, "b");
  c_ = addAccount(*m2_, "c");
  // The order matters: B becomes a_->friends[0] and C a_->friends[1], and the tests and
  // publishToB() pick them by index.
  keyedFriend(*a_, b_->sid());
  keyedFriend(*a_, c_->sid());
  keyedFriend(*b_, a_->sid());
  keyedFriend(*c_, a_->sid());
  state().setMaster(m1_);
  state().setCurrent(a_);
}

FriendPtr MomentTest::keyedFriend(models::SubAccount& account, const QString& sid) {
  FriendPtr contact = addFriend(account, sid);
  // The key fields are filled with fixed values instead of generated ones, so contacts made here
  // share the same peer key.
  contact->peerFkPub = QByteArray(32, 7);
  contact->myFk = FkKeys{};
  return contact;
}

QByteArray MomentTest::png(int side) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

moments::MomentFile MomentTest::picked(const QByteArray& bytes, const QString& mime) {
  // The reader holds its own copy of the bytes, so it can run after the caller's array is gone.
  return {.reader = [bytes]() -> QCoro::Task<QByteArray> { co_return bytes; },
          .name = mime == u"image/png" ? QStringLiteral("p.png") : QStringLiteral("v.mp4"),
          .mime = mime,
          .path = {}};
}

bool MomentTest::deliverPayload(const AccountPtr& to, const QString& from, const QByteArray& payload,
                                const QString& kind) {
  // Stays null when the sender is not in the friend list, and is passed on to the handler like
  // that.
  FriendPtr contact;
  for (const FriendPtr& listed : to->friends) {
    if (listed->sid == from) contact = listed;
  }
  Inbound inner;
  inner.op = kind;
  inner.payload = payload;
  if (kind == u"feed_req") return await(state().feeds().onRequest(to, contact, inner));
  if (kind == u"feed") return await(state().feeds().onFeed(to, contact, inner));
  // Any kind other than the two feed kinds is treated as a moment key message.
  return await(moments().onKey(to, contact, inner));
}

QList<bool> MomentTest::deliver(const AccountPtr& to) {
  QList<bool> results;
  std::vector<SentSystem> kept;
  std::vector<SentSystem> mine;
  // The messages are split off before any is handled, since a handler may send and so change
  // relay_.sent. Such replies wait there for a later deliver().
  for (SentSystem& item : relay_.sent) (item.to == to->sid() ? mine : kept).push_back(std::move(item));
  relay_.sent = std::move(kept);
  for (const SentSystem& item : mine) results.append(deliverPayload(to, item.from, item.payload, item.kind));
  return results;
}

QList<SentSystem> MomentTest::sentTo(const QString& sid) const {
  QList<SentSystem> items;
  for (const SentSystem& item : relay_.sent) {
    if (item.to == sid) items.append(item);
  }
  return items;
}

int MomentTest::downloadsOf(const QString& url) const {
  int count = 0;
  for (const auto& request : blobs_.requests) {
    // Counts requests whatever the answer was, so a retry after a 503 adds to the number.
    if (request->request.method == "GET" && request->request.url.toString() == url) ++count;
  }
  return count;
}

void MomentTest::runUntil(const std::function<bool()>& condition) {
  // Only the core's worker threads are waited for; no timer needs to run.
  ASSERT_TRUE(velaro::testing::runUntil(condition)) << "the condition did not come to hold";
}

models::Moment MomentTest::publishToB(const QString& text, QList<moments::MomentFile> files) {
  const models::Moment moment =
      await(moments().publish(a_, std::move(files), false, text, {a_->friends[0]}));
  // Hands over whatever is waiting for B, not just the new moment's key. The returned moment is
  // A's; B's is found with bCopy().
  deliver(b_);
  return moment;
}

void MomentTest::reloadAccounts() {
  // Pending changes have to be written out before the restart, which loads the accounts from
  // storage again.
  await(state().flush());
  settle();
  restart();
  for (const MasterPtr& identity : state().masters()) {
    for (const AccountPtr& account : identity->subs) {
      // Without this the members would still refer to the accounts from before the restart.
      if (account->keys.uid == u"a") a_ = account;
      if (account->keys.uid == u"b") b_ = account;
      if (account->keys.uid == u"c") c_ = account;
    }
  }
}

// Points into B's own data, so look it up again after reloadAccounts() instead of keeping the
// pointer.
const models::Moment* MomentTest::bCopy(const QString& id) { return moments::findMoment(*b_, id, a_->sid()); }

}  // namespace velaro::app::testing
