/*
 * Takes picked files through copy, upload and send, and keeps each entry in entries_ until it went
 * out or was removed. enqueue lists the entries and starts their work, which waits at a gate until
 * makeCopy has stored the file; upload then takes a slot, and send passes the media to the host
 * and drops the entry. A failure leaves the entry listed as failed for retry. Each coroutine holds
 * its entry by shared pointer, so removal just takes it off entries_, and the steps must ask
 * inQueue again after a suspension. Closing sets a flag that the steps check.
 */
#include "media/persistent_media_outbox.h"

#include <QFile>
#include <algorithm>

#include "bindings/files.h"
#include "bindings/media.h"
#include "bindings/storage.h"
#include "l10n/localisation.h"
#include "media/background_transfers.h"
#include "media/blob_errors.h"
#include "media/media_kinds.h"
#include "network/error_text.h"
#include "network/transport_errors.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "runtime/uuid_v7.h"
#include "store/file_error.h"
#include "store/private_temp.h"
#include "store/store_folders.h"

namespace velaro::app::media {
namespace {

// The number is plain text: if kMaxPlainFileBytes changes, this message has to change with it.
const QString kTooLarge = QStringLiteral("文件不能超过 200 MB");

// Inside a handler: the failure being handled.
void logFailure(const char* what) {
  relayLog(QLatin1String(what) + logType(std::current_exception()));
}

}  // namespace

// Rethrows the failure to sort it by type, so it must not be null. A FileError counts as well,
// which lets retryNetworkFailures pick such an entry up again.
bool isNetworkFailure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const NoNetworkException&) {
    return true;
  } catch (const NetworkIoError&) {
    return true;
  } catch (const TimeoutException&) {
    return true;
  } catch (const FileError&) {
    return true;
  } catch (...) {
    return false;
  }
}

PersistentMediaOutbox::PersistentMediaOutbox(OutboxHost& host, LocalStore& store, VideoProber& prober, Clock& clock)
    : host_(host), store_(store), prober_(prober), clock_(clock) {}

// Compares the pointer, not the id. A coroutine can hold an entry long after drop erased it, and
// this is how it finds out.
bool PersistentMediaOutbox::inQueue(const Entry& entry) const {
  return std::ranges::find(entries_, entry) != entries_.end();
}

PersistentMediaOutbox::Entry PersistentMediaOutbox::find(const QString& id) const {
  const auto found = std::ranges::find_if(entries_, [&](const Entry& entry) { return entry->id == id; });
  return found == entries_.end() ? nullptr : *found;
}

// Meaningful only once entry.file is set; the same holds for tempPath, which uses the same file
// name in the plain folder.
QString PersistentMediaOutbox::copyPath(const OutboxEntry& entry) const {
  return store_.itemPath(ItemFolder::outbox, entry.account->master().id, entry.account->keys.uid,
                         entry.file.value_or(QString()));
}

QString PersistentMediaOutbox::tempPath(const OutboxEntry& entry) const {
  return plainFolder() + QLatin1Char('/') + entry.file.value_or(QString());
}

QString PersistentMediaOutbox::plainFolder() { return appTempDirectoryPath() + QStringLiteral("/outbox"); }

bool PersistentMediaOutbox::isIdle() const {
  return work_.count() == 0 && slots_.inUse() == 0 && sends_.isIdle() && saves_.isIdle();
}

QList<OutboxItem> PersistentMediaOutbox::itemsFor(const QString& conversationKey) const {
  QList<OutboxItem> items;
  for (const Entry& entry : entries_) {
    if (entry->key == conversationKey) items.append(entry->item());
  }
  return items;
}

QCoro::Task<void> PersistentMediaOutbox::enqueue(std::shared_ptr<models::SubAccount> account, OutboxTarget target,
                                                 QList<PickedMedia> files, qint64 burnSeconds, bool pin) {
  if (closing_) throw StateError(QStringLiteral("the outbox is closed"));
  if (files.isEmpty()) co_return;
  // Counts this call as work, so closed() waits until the copies are made and the list is saved.
  const WorkCount::Held held(work_);
  const QString reply = replyIdOf(target);
  std::vector<std::pair<Entry, OutboxGate>> made;
  for (qsizetype i = 0; i < files.size(); ++i) {
    auto entry = std::make_shared<OutboxEntry>();
    entry->id = app::uuidV7(clock_.nowMs());
    entry->account = account;
    entry->target = target;
    entry->key = convKey(target, *account);
    entry->name = files[i].name;
    entry->mime = files[i].mime;
    entry->size = files[i].size;
    entry->burn = burnSeconds;
    // The pin goes to the last file and the reply to the first: of three files, index 2 may be
    // pinned and index 0 carries the reply. Files with a burn time are not pinned.
    entry->pin = pin && burnSeconds == 0 && i == files.size() - 1;
    entry->reply = i == 0 ? reply : QString();
    entries_.push_back(entry);
    OutboxGate gate;
    // Started before the copy exists: the upload waits at the gate, and the whole batch is listed
    // and queued in file order before the first copy is made.
    start(entry, gate);
    made.emplace_back(std::move(entry), std::move(gate));
  }
  host_.notifyListeners();
  for (qsizetype i = 0; i < files.size(); ++i) {
    // A named task: GCC 12 destroys by-value arguments inside co_await twice.
    QCoro::Task<void> copying = makeCopy(made[i].first, files[i], made[i].second);
    co_await std::move(copying);
  }
  // Saved after the copying, because an entry gets its copy's name only in makeCopy.
  co_await save(account);
}

// A file with a path is encrypted on disk under a fresh key of its own; one held in memory is
// sealed by the store with the account's local key and gets no fileKey. That difference later
// picks the upload path. A failed copy is reported through the gate, not thrown.
QCoro::Task<void> PersistentMediaOutbox::makeCopy(Entry entry, PickedMedia file, OutboxGate gate) {
  const models::SubAccount& account = *entry->account;
  const QString name = entry->id + copyExtension(entry->name);
  std::optional<QByteArray> bytes;
  std::exception_ptr failure;
  try {
    const QString target = store_.itemPath(ItemFolder::outbox, account.master().id, account.keys.uid, name);
    if (!file.path.isEmpty()) {
      if (file.size > kMaxPlainFileBytes) throw app::FileTransferException(kTooLarge);
      makeFolder(store_.itemDir(ItemFolder::outbox, account.master().id, account.keys.uid));
      const QByteArray key = randomKey();
      AppArgs<wire::api::EncryptFileTo> args{.key = key, .src_path = file.path, .dst_path = target};
      const EncryptedFileInfo sealed = co_await encryptFileTo(args);
      // Set only after the encryption succeeded. A failed copy must leave fileKey empty, or a
      // retry would look for ciphertext instead of reading the picked file.
      entry->fileKey = key;
      entry->ctSha256 = sealed.ct_sha256;
      entry->ctSize = static_cast<qint64>(sealed.ct_size);
      entry->size = static_cast<qint64>(sealed.plain_size);
    } else {
      bytes = co_await file.read();
      co_await store_.saveItemFile(ItemFolder::outbox, account.master().id, account.keys.uid, name,
                                   account.master().localKey, *bytes);
    }
    entry->file = name;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    relayLog(QStringLiteral("outbox copy failed: ") + logType(failure));
    // Kept so that a retry can read the source directly, since there is no copy to go back to.
    entry->picked = file;
    gate.open(failure);
  } else if (!inQueue(entry)) {
    // Removed while the copy was made: nothing will send or delete it.
    deleteTemp(copyPath(*entry));
    entry->file.reset();
    gate.open();
  } else {
    gate.open();
  }
  // Runs after the gate opened, so the thumbnail does not hold up the upload. Files with a burn
  // time get none.
  if (entry->burn == 0) {
    QCoro::Task<void> thumbnailing = makeThumb(entry, std::move(file), std::move(bytes));
    co_await std::move(thumbnailing);
  }
}

// Uses the image itself, or the frame the prober finds in a video that has a path; other files are
// left without a thumbnail. The bytes from the copy step are reused when present, which saves a
// second read.
QCoro::Task<void> PersistentMediaOutbox::makeThumb(Entry entry, PickedMedia file, std::optional<QByteArray> bytes) {
  const QString kind = mediaKind(entry->mime);
  const bool video = kind == QLatin1String("video");
  try {
    std::optional<QByteArray> source;
    if (kind == QLatin1String("image")) {
      if (bytes) {
        source = std::move(bytes);
      } else {
        source = co_await file.read();
      }
    } else if (video && !file.path.isEmpty()) {
      std::optional<VideoInfo> probed = co_await prober_.probe(file.path);
      if (probed) source = std::move(probed->frame);
    }
    if (!source) co_return;
    AppArgs<wire::api::MakeThumbnail> args{.image = *source};
    const Thumbnail made = co_await makeThumbnail(args);
    // Asked again after the awaits: the entry may have been removed meanwhile.
    if (made.jpeg.isEmpty() || !inQueue(entry)) co_return;
    entry->thumb = made.jpeg;
    if (video) entry->poster = *source;
    // The cast prevents integer division: 1600 by 900 gives about 1.78, not 1. A zero width or
    // height leaves the aspect unset.
    if (made.width >= 1 && made.height >= 1) entry->aspect = static_cast<double>(made.width) / made.height;
    host_.notifyListeners();
  } catch (const std::exception&) {
    logFailure("outbox thumbnail skipped: ");
  }
}

// Ties the upload to its send: the send runs through sends_ under the conversation key and waits
// for the upload's result. The lambda holds copies of the entry and the pending result, as it can
// run after this call returned.
void PersistentMediaOutbox::start(const Entry& entry, OutboxGate gate) {
  Pending<UploadResult> uploaded = Pending<UploadResult>::of(uploadAfter(entry, std::move(gate)));
  auto sendWhenDue = [this, entry, uploaded]() { return send(entry, uploaded); };
  startDetached(counted(sends_.run(entry->key, std::move(sendWhenDue))), QStringLiteral("outbox send"));
}

QCoro::Task<void> PersistentMediaOutbox::counted(QCoro::Task<void> work) {
  const WorkCount::Held held(work_);
  co_await std::move(work);
}

void PersistentMediaOutbox::close() { closing_ = true; }

QCoro::Task<void> PersistentMediaOutbox::closed() { co_await work_.drained(); }

// Failures travel as values in the UploadResult, so send can tell them from a removal. Media kept
// from an earlier attempt is returned at once, which means a retry after a failed send does not
// upload again.
QCoro::Task<PersistentMediaOutbox::UploadResult> PersistentMediaOutbox::uploadAfter(Entry entry, OutboxGate gate) {
  co_await gate.passed();
  const std::exception_ptr copyFailure = gate.failure();
  if (copyFailure) co_return UploadResult{{}, copyFailure};
  if (entry->uploaded) co_return UploadResult{entry->uploaded, {}};
  co_return co_await upload(entry);
}

QCoro::Task<PersistentMediaOutbox::UploadResult> PersistentMediaOutbox::upload(Entry entry) {
  co_await slots_.acquire();
  // Taken right after acquire, so every return below gives the slot back.
  HeldSlot held(slots_);
  // The wait for a slot can be long, so removal and closing are checked only now. The empty result
  // does no harm: send sees that the entry is gone before it looks at it.
  if (!inQueue(entry)) co_return UploadResult{};
  if (closing_) co_return UploadResult{{}, std::make_exception_ptr(TransfersClosed())};
  entry->state = OutboxState::uploading;
  entry->progress.reset();
  host_.notifyListeners();
  std::exception_ptr failure;
  try {
    MediaInfo media = co_await uploadOnce(entry);
    entry->uploaded = media;
    co_return UploadResult{std::move(media), {}};
  } catch (...) {
    failure = std::current_exception();
  }
  co_return UploadResult{{}, failure};
}

// Refuses demo contacts before any work. An entry with a fileKey goes up as the ciphertext already
// on disk; the rest are read into memory.
QCoro::Task<MediaInfo> PersistentMediaOutbox::uploadOnce(Entry entry) {
  const auto* toFriend = std::get_if<FriendTarget>(&entry->target);
  if (toFriend && toFriend->contact->demo) throw StateError(t(QStringLiteral("离线模式不能发送文件")));
  if (entry->fileKey) {
    QCoro::Task<MediaInfo> counted = BackgroundTransfers::instance().run(uploadEncrypted(entry));
    co_return co_await std::move(counted);
  }
  co_return co_await uploadFromMemory(entry);
}

QCoro::Task<MediaInfo> PersistentMediaOutbox::uploadEncrypted(Entry entry) {
  const QString kind = mediaKind(entry->mime);
  // A video needs its plain file even with a burn time, an image only when a thumbnail is wanted.
  // Other kinds are uploaded with an empty sourcePath and are not decrypted here.
  const bool needsSource = kind == QLatin1String("video") || (kind == QLatin1String("image") && entry->burn == 0);
  QString source;
  MediaInfo media;
  std::exception_ptr failure;
  try {
    if (needsSource) {
      makePrivateFolder(plainFolder());
      source = tempPath(*entry);
      AppArgs<wire::api::DecryptFileTo> args{
          .key = *entry->fileKey, .src_path = copyPath(*entry), .dst_path = source, .ct_sha256 = *entry->ctSha256};
      co_await decryptFileTo(args);
      keepPrivate(source);
    }
    EncryptedUpload file{.ctPath = copyPath(*entry),
                         .ctSha256 = entry->ctSha256.value_or(QByteArray()),
                         .ctSize = entry->ctSize,
                         .fileKey = *entry->fileKey,
                         .mime = entry->mime,
                         .name = entry->name,
                         .sourcePath = source,
                         .size = entry->size};
    // Lets the transfer stop partway once the outbox closes or the entry is removed.
    auto cancelled = [this, entry] { return closing_ || !inQueue(entry); };
    auto progress = [this, entry](qint64 sent, qint64 total) {
      if (!inQueue(entry)) return;
      // 50 of 200 bytes gives 0.25; a total of 0 counts as done, which avoids dividing by zero.
      entry->progress = total == 0 ? 1.0 : static_cast<double>(sent) / static_cast<double>(total);
      host_.notifyListeners();
    };
    EncryptedUploadOptions options{
        .cancelled = cancelled, .durationMs = 0, .onProgress = progress, .thumbnail = entry->burn == 0};
    QCoro::Task<MediaInfo> uploading = host_.uploadEncryptedMedia(entry->account, std::move(file), std::move(options));
    media = co_await std::move(uploading);
  } catch (...) {
    failure = std::current_exception();
  }
  // The plain file goes on success and on failure alike, before the failure is passed on.
  if (!source.isEmpty()) deleteTemp(source);
  if (failure) std::rethrow_exception(failure);
  co_return media;
}

// Serves entries without a fileKey: sealed by the store, or never copied. A stored video is
// written out as a plain temporary file, because probing needs a path; a picked video is probed
// where it lies and must not be deleted, hence the temporary flag.
QCoro::Task<MediaInfo> PersistentMediaOutbox::uploadFromMemory(Entry entry) {
  const QByteArray bytes = co_await read(entry);
  QString videoPath;
  bool temporary = false;
  if (mediaKind(entry->mime) == QLatin1String("video")) {
    if (entry->file) {
      makePrivateFolder(plainFolder());
      videoPath = tempPath(*entry);
      temporary = true;
      // A copy an interrupted attempt left gives way.
      QFile::remove(videoPath);
      writePrivateFile(videoPath, bytes);
    } else if (entry->picked) {
      videoPath = entry->picked->path;
    }
  }
  auto progress = [this, entry](double fraction) {
    entry->progress = fraction;
    host_.notifyListeners();
  };
  MediaInfo media;
  std::exception_ptr failure;
  try {
    QCoro::Task<MediaInfo> uploading =
        host_.uploadMedia(entry->account, bytes, entry->mime, entry->name, progress, videoPath, entry->burn == 0);
    media = co_await std::move(uploading);
  } catch (...) {
    failure = std::current_exception();
  }
  if (temporary) deleteTemp(videoPath);
  if (failure) std::rethrow_exception(failure);
  co_return media;
}

// Prefers the stored copy and turns to the picked file only when there is none.
QCoro::Task<QByteArray> PersistentMediaOutbox::read(Entry entry) {
  if (entry->file) {
    const models::SubAccount& account = *entry->account;
    co_return co_await store_.loadItemFile(ItemFolder::outbox, account.master().id, account.keys.uid, *entry->file,
                                           account.master().localKey);
  }
  if (!entry->picked || !entry->picked->read) throw StateError(QStringLiteral("the picked file is gone"));
  // Refused before it is read: the upload would refuse it after.
  if (entry->picked->size > kMaxPlainFileBytes) throw app::FileTransferException(kTooLarge);
  co_return co_await entry->picked->read();
}

// Ends in one of three ways: the entry is gone or waits for the next run, it is marked failed, or
// it is sent and dropped. The removal check comes first, so an entry the user removed is not
// reported as failed.
QCoro::Task<void> PersistentMediaOutbox::send(Entry entry, Pending<UploadResult> upload) {
  const UploadResult result = co_await upload.result();
  if (!inQueue(entry)) co_return;
  // The saved list keeps it for the next run.
  if (closing_ && result.media) co_return;
  if (!result.media) {
    fail(entry, result.failure ? result.failure : std::make_exception_ptr(StateError(QStringLiteral("upload failed"))));
    co_return;
  }
  std::exception_ptr failure;
  try {
    co_await sendTo(entry, *result.media);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    fail(entry, failure);
    co_return;
  }
  // Passing the media tells drop that the file went out, so an encrypted copy can be kept as a
  // blob.
  co_await drop(entry, result.media);
}

// Returning without an exception counts as done, and the caller then drops the entry. That
// includes a group that is gone, where no message id comes back.
QCoro::Task<void> PersistentMediaOutbox::sendTo(Entry entry, MediaInfo media) {
  if (const auto* toFriend = std::get_if<FriendTarget>(&entry->target)) {
    co_await host_.sendUploadedFile(entry->account, toFriend->contact, std::move(media), toFriend->noticeId,
                                    entry->burn, entry->pin, entry->reply);
  } else if (const auto* toGroup = std::get_if<GroupTarget>(&entry->target)) {
    const std::optional<QString> sent =
        co_await host_.sendUploadedGroupFile(entry->account, toGroup->group, std::move(media), entry->reply);
    if (!entry->pin || !sent) co_return;
    try {
      co_await host_.pinGroupMessage(entry->account, toGroup->group, *sent, true);
    } catch (const std::exception&) {
      logFailure("outbox pin failed: ");
    }
  } else if (const auto* toList = std::get_if<BroadcastTarget>(&entry->target)) {
    host_.sendBroadcast(entry->account, toList->broadcast, std::move(media), entry->pin);
  }
}

// The entry stays listed with its copy, so it can be retried or removed. The failure must not be
// null.
void PersistentMediaOutbox::fail(const Entry& entry, const std::exception_ptr& failure) {
  relayLog(QStringLiteral("outbox send failed: ") + logErr(failure));
  entry->state = OutboxState::failed;
  entry->error = errorText(failure);
  entry->networkFailure = isNetworkFailure(failure);
  host_.notifyListeners();
}

void PersistentMediaOutbox::retry(const QString& id) {
  const Entry entry = find(id);
  // The state leaves failed right below, so a second call for the same entry does nothing until it
  // fails again.
  if (closing_ || !entry || entry->state != OutboxState::failed) return;
  entry->state = OutboxState::queued;
  entry->error.clear();
  entry->networkFailure = false;
  entry->progress.reset();
  host_.notifyListeners();
  // The gate is open from the start, since no new copy is made.
  start(entry, OutboxGate::opened());
}

void PersistentMediaOutbox::retryNetworkFailures() {
  // Works on a copy of the list, because retry calls the listeners and starts work that may change
  // entries_ during the loop.
  const std::vector<Entry> snapshot = entries_;
  for (const Entry& entry : snapshot) {
    if (entry->state != OutboxState::failed || !entry->networkFailure) continue;
    relayLog(QStringLiteral("outbox retry after resume"));
    retry(entry->id);
  }
}

// Returns without waiting for the file to be deleted. Running work for the entry is not stopped
// here; it notices at its next inQueue check.
void PersistentMediaOutbox::remove(const QString& id) {
  Entry entry = find(id);
  if (!entry) return;
  startDetached(counted(drop(std::move(entry), std::nullopt)), QStringLiteral("outbox remove"));
}

// Erasing comes before the first await, so a second drop of the same entry finds nothing and the
// file is handled once.
QCoro::Task<void> PersistentMediaOutbox::drop(Entry entry, std::optional<MediaInfo> sent) {
  const auto found = std::ranges::find(entries_, entry);
  if (found == entries_.end()) co_return;
  entries_.erase(found);
  host_.notifyListeners();
  if (entry->file) {
    const models::SubAccount& account = *entry->account;
    try {
      // A sent ciphertext copy is handed to the blob store under its URL. A copy sealed with the
      // local key, or one that was not sent, is deleted.
      if (sent && entry->fileKey) {
        co_await store_.adoptBlob(account.master().id, sent->url, copyPath(*entry));
      } else {
        co_await store_.deleteItemFile(ItemFolder::outbox, account.master().id, account.keys.uid, *entry->file);
      }
    } catch (const std::exception&) {
      logFailure("delete outbox file failed: ");
    }
  }
  // Saved even when the file could not be moved or deleted, so the saved list does not bring a
  // finished entry back.
  co_await save(entry->account);
}

// Logs a standard exception instead of throwing it, as callers still have an upload failure to
// pass on or a gate to open.
void PersistentMediaOutbox::deleteTemp(const QString& path) {
  try {
    removeFile(path);
  } catch (const std::exception&) {
    logFailure("delete outbox temp failed: ");
  }
}

}  // namespace velaro::app::media
