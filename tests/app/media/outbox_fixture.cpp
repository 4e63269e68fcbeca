/*
 * Implements the recording host and the fixture that puts a real outbox on top of it. Each upload
 * is recorded first and then waits at its gate in answer(), which either rethrows a failure or
 * builds the media that a later send receives. finish() opens that gate from a test, while sends
 * are recorded at once unless a failure is queued. The fixture builds accounts, picked files and
 * the outbox over a temporary store, and drains the outbox before its members are destroyed.
 */
#include "outbox_fixture.h"

#include <QDir>
#include <QFile>

#include "bindings/storage.h"
#include "network/transport_errors.h"

namespace velaro::app::media::testing {

using velaro::testing::await;

// The failure is read only after the gate has been passed, so it can still be set while the upload
// is held. The call is passed as a shared pointer, which keeps it alive here even if a test clears
// the list of uploads.
QCoro::Task<MediaInfo> RecordingOutboxHost::answer(std::shared_ptr<UploadCall> call, QString mime) {
  if (!holdUploads) call->release->open();
  co_await call->release->passed();
  if (call->failure) std::rethrow_exception(call->failure);
  MediaInfo media;
  media.url = QStringLiteral("https://relay.test/blob/") + call->name;
  media.name = call->name;
  media.mime = std::move(mime);
  co_return media;
}

QCoro::Task<MediaInfo> RecordingOutboxHost::uploadMedia(std::shared_ptr<models::SubAccount>, QByteArray bytes,
                                                        QString mime, QString name,
                                                        BlobClient::FractionProgress onProgress, QString,
                                                        bool thumbnail) {
  auto call = std::make_shared<UploadCall>();
  call->name = name;
  call->bytes = bytes;
  call->thumbnail = thumbnail;
  // Recorded before the first suspension, so a test can wait for the number of uploads to grow
  // while they are still held.
  uploads.push_back(call);
  if (onProgress) onProgress(0.5);
  co_return co_await answer(call, mime);
}

QCoro::Task<MediaInfo> RecordingOutboxHost::uploadEncryptedMedia(std::shared_ptr<models::SubAccount>,
                                                                 EncryptedUpload file, EncryptedUploadOptions options) {
  auto call = std::make_shared<UploadCall>();
  call->name = file.name;
  call->encrypted = true;
  call->ctPath = file.ctPath;
  call->sourcePath = file.sourcePath;
  // The plaintext is read now because the outbox deletes it after the upload. A file that cannot
  // be opened leaves sourceBytes empty, and the comparison in the test then fails.
  if (!file.sourcePath.isEmpty()) {
    QFile source(file.sourcePath);
    if (source.open(QIODevice::ReadOnly)) call->sourceBytes = source.readAll();
  }
  call->thumbnail = options.thumbnail;
  call->cancelled = options.cancelled;
  uploads.push_back(call);
  if (options.onProgress) options.onProgress(1, 4);
  co_return co_await answer(call, file.mime);
}

// Takes one queued entry per send to a friend or group. A null entry is used up without throwing,
// so a null followed by a failure makes the second send fail.
void RecordingOutboxHost::failNextSend() {
  if (sendFailures.empty()) return;
  const std::exception_ptr failure = sendFailures.front();
  sendFailures.pop_front();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<bool> RecordingOutboxHost::sendUploadedFile(std::shared_ptr<models::SubAccount>,
                                                        std::shared_ptr<models::Friend>, MediaInfo media, QString,
                                                        qint64, bool pin, QString replyId) {
  // Throws before the send is recorded, so sends lists only those that succeeded.
  failNextSend();
  sends.push_back({QStringLiteral("friend"), media.name, replyId, pin, media.url});
  co_return true;
}

QCoro::Task<std::optional<QString>> RecordingOutboxHost::sendUploadedGroupFile(std::shared_ptr<models::SubAccount>,
                                                                               std::shared_ptr<models::Group>,
                                                                               MediaInfo media, QString replyId) {
  failNextSend();
  // An empty result stands for a group that can no longer be written to. Nothing is recorded, and
  // the caller gets no message id.
  if (groupGone) co_return std::nullopt;
  sends.push_back({QStringLiteral("group"), media.name, replyId, false, media.url});
  co_return QStringLiteral("message-") + media.name;
}

QCoro::Task<void> RecordingOutboxHost::pinGroupMessage(std::shared_ptr<models::SubAccount>,
                                                       std::shared_ptr<models::Group>, QString messageId, bool pin) {
  // The name field holds the message id here, as a pin has no file name.
  sends.push_back({QStringLiteral("pin"), messageId, {}, pin, {}});
  co_return;
}

void RecordingOutboxHost::sendBroadcast(std::shared_ptr<models::SubAccount>, models::Broadcast, MediaInfo media,
                                        bool pin) {
  sends.push_back({QStringLiteral("broadcast"), media.name, {}, pin, media.url});
}

void RecordingOutboxHost::finish(std::size_t upload, std::exception_ptr failure) {
  // Ends the function on an index out of range, before the list is touched.
  ASSERT_LT(upload, uploads.size());
  // Stored before the gate opens, since opening lets answer() go on and look at it. A null failure
  // means success.
  uploads[upload]->failure = std::move(failure);
  uploads[upload]->release->open();
}

// The account is built on the master, the friend is added to the account, and the outbox comes
// last because it is handed the host, store, prober and clock.
OutboxTest::OutboxTest() : store_(root_.path()) {
  master_ = std::make_unique<models::MasterAccount>(QStringLiteral("master-1"), SecretBytes::copyOf(randomKey()));
  SubAccountKeys keys;
  keys.sid = QStringLiteral("own-sid");
  keys.uid = QStringLiteral("uid-1");
  account_ = std::make_shared<models::SubAccount>(std::move(keys), *master_);
  master_->subs.append(account_);
  friend_ = addFriend(QStringLiteral("friend-sid"));
  outbox_ = std::make_unique<PersistentMediaOutbox>(host_, store_, prober_, clock_);
}

OutboxTest::~OutboxTest() {
  // Uploads that start while the outbox drains must not be held again, so this comes before the
  // gates are opened. Without draining, coroutines could still be using members that are about to
  // be destroyed.
  host_.holdUploads = false;
  for (const auto& upload : host_.uploads) upload->release->open();
  if (outbox_) settle();
}

void OutboxTest::restart() {
  // Uploads under way, and those that would start, die with the process.
  const auto ended = std::make_exception_ptr(SocketException(QStringLiteral("the process ended")));
  // One failed upload can let a queued one start, so the list is gone through again on each check
  // until the outbox is idle. Calls that already carry a failure are skipped.
  velaro::testing::spinUntil([&] {
    for (std::size_t i = 0; i < host_.uploads.size(); ++i) {
      if (!host_.uploads[i]->failure) host_.finish(i, ended);
    }
    return outbox_->isIdle();
  });
  host_.holdUploads = false;
  outbox_ = std::make_unique<PersistentMediaOutbox>(host_, store_, prober_, clock_);
  // Starts the records afresh, so index 0 is the first upload after the restart.
  host_.uploads.clear();
  host_.sends.clear();
}

// The account and the caller share the same object, so a change made by a test, such as marking
// the friend as demo, is seen through the account too.
std::shared_ptr<models::Friend> OutboxTest::addFriend(const QString& sid) {
  auto contact = std::make_shared<models::Friend>(sid);
  account_->friends.append(contact);
  return contact;
}

PickedMedia OutboxTest::inMemory(QString name, QString mime, QByteArray bytes) {
  const qint64 size = bytes.size();
  // The bytes live in the lambda and not in the coroutine's frame, so the lambda must exist until
  // the task has run. The path below stays empty, which marks the file as having no place on disk.
  auto read = [bytes]() -> QCoro::Task<QByteArray> { co_return QByteArray(bytes); };
  return PickedMedia{std::move(name), std::move(mime), size, {}, read};
}

// Writes the content below the temporary root and also keeps a reader for it, so the outbox may
// use either. The path is built before the name is moved away. A second file of the same name
// replaces the first.
PickedMedia OutboxTest::onDisk(QString name, QString mime, const QByteArray& bytes) {
  const QString path = root_.filePath(QStringLiteral("picked/") + name);
  QDir().mkpath(root_.filePath(QStringLiteral("picked")));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  PickedMedia picked = inMemory(std::move(name), std::move(mime), bytes);
  picked.path = path;
  return picked;
}

QString OutboxTest::outboxDir() const { return store_.itemDir(ItemFolder::outbox, master_->id, account_->keys.uid); }

// Leaves out the saved list, so that an empty result means no copies remain. A folder that does
// not exist yet also gives an empty list.
QStringList OutboxTest::outboxFiles() const {
  QStringList names = QDir(outboxDir()).entryList(QDir::Files);
  names.removeAll(QStringLiteral("list.bin"));
  return names;
}

// Reads the entries back from the store with the master's key, so tests see what a restart would
// find and not what the outbox holds in memory.
QList<models::Json> OutboxTest::savedList() {
  return await(store_.loadOutbox(master_->id, account_->keys.uid, master_->localKey));
}

}  // namespace velaro::app::media::testing
