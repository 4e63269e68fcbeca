/*
 * Passes each request of the moment services to AppState or to the file transfer, blob client or
 * direct messaging it owns or reaches. No result is cached here. Some methods await the inner task
 * in a frame of their own, others hand back the state's task as it is; failures reach the caller
 * either way.
 */
#include "state/state_moment_ports.h"

#include "l10n/localisation.h"
#include "runtime/errors.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/key_copies.h"
#include "state/app_state.h"

namespace velaro::app {

LocalStore& StateMomentPorts::store() { return state_.store(); }

StoreWriteNote StateMomentPorts::writeNote() { return state_.storeWriteNote(); }

void StateMomentPorts::notify() { state_.notifyListeners(); }

QCoro::Task<MediaInfo> StateMomentPorts::upload(AccountPtr account, QByteArray bytes, QString mime, QString name,
                                                UploadOptions options) {
  // The transfer is given a reference to the account. This frame's AccountPtr keeps it alive until
  // the upload ends, which returning the inner task directly would not do.
  QCoro::Task<MediaInfo> uploading =
      state_.fileTransfer().upload(*account, std::move(bytes), std::move(mime), std::move(name), std::move(options));
  co_return co_await std::move(uploading);
}

QCoro::Task<BlobUpload> StateMomentPorts::reupload(AccountPtr account, QByteArray ct, QByteArray ctSha256,
                                                   qint64 plainSize) {
  const std::optional<DeviceKeys>& device = account->device();
  // An account without device keys has no seed for the upload, so it fails here before anything is
  // sent.
  if (!device) throw StateError(t(QStringLiteral("账号还没有注册到中继")));
  // The copy belongs to this frame, so the upload does not depend on the account's device keys
  // staying in place while it waits.
  const SecretBytes seed = messaging::copySecret(device->dk_seed);
  QCoro::Task<BlobUpload> uploading = state_.fileTransfer().blobs().upload(
      account->sid(), seed, BlobPayload{.ct = std::move(ct), .ctSha256 = std::move(ctSha256), .size = plainSize});
  co_return co_await std::move(uploading);
}

QCoro::Task<QByteArray> StateMomentPorts::openBlob(MediaInfo media) {
  QCoro::Task<QByteArray> opening = state_.fileTransfer().open(std::move(media));
  co_return co_await std::move(opening);
}

QCoro::Task<void> StateMomentPorts::deleteBlob(AccountPtr account, QString url) {
  // As in upload, awaiting here keeps the account behind the reference alive.
  QCoro::Task<void> deleting = state_.fileTransfer().deleteBlob(*account, std::move(url));
  co_await std::move(deleting);
}

QCoro::Task<void> StateMomentPorts::sendSystem(AccountPtr account, FriendPtr contact, QString kind,
                                               QByteArray payload) {
  // The engine's QString result is dropped; callers learn only whether the send threw.
  QCoro::Task<QString> sending =
      state_.direct().send.sendSystemByMk(std::move(account), std::move(contact), std::move(kind), std::move(payload));
  co_await std::move(sending);
}

QCoro::Task<void> StateMomentPorts::requireNetwork() { return state_.requireNetwork(); }

QCoro::Task<bool> StateMomentPorts::isCellular() { return state_.isCellular(); }

QCoro::Task<bool> StateMomentPorts::hasMedia(AccountPtr account, MediaInfo media) {
  return state_.hasMedia(std::move(account), std::move(media));
}

QCoro::Task<QByteArray> StateMomentPorts::openMedia(AccountPtr account, MediaInfo media) {
  return state_.openMedia(std::move(account), std::move(media));
}

QCoro::Task<void> StateMomentPorts::deleteCachedBlobAt(AccountPtr account, QString url) {
  return state_.deleteCachedBlobAt(std::move(account), std::move(url));
}

}  // namespace velaro::app
