/*
 * Encrypts and uploads new attachments and passes finished uploads on to the sending code.
 * uploadMedia packs its arguments into UploadOptions for uploadBlob, which catches the ciphertext
 * during the upload and stores it under the URL the upload returned. The remaining methods adapt
 * their parameters: direct and broadcast sends go to overloads that take a struct, group calls go
 * to groupState_.
 */
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "state/app_state.h"
#include "state/conversations/failure_scopes.h"

// New attachments: uploads seed the blob cache with their ciphertext, so the
// sender never downloads its own file; and the media outbox's way into the
// state's sends.
namespace velaro::app {
QCoro::Task<MediaInfo> AppState::uploadBlob(AccountPtr account, QByteArray bytes, QString mime, QString name,
                                         UploadOptions options) {
  auto uploaded = std::make_shared<QByteArray>();
  // Replaces any onUploaded the caller set. The buffer is shared because the callback moves into
  // the upload with the options and must not depend on this coroutine's frame.
  options.onUploaded = [uploaded](const QByteArray& ct) { *uploaded = ct; };
  QCoro::Task<MediaInfo> uploading =
      fileTransfer_->upload(*account, std::move(bytes), std::move(mime), std::move(name), std::move(options));
  MediaInfo media = co_await std::move(uploading);
  // An empty buffer means the callback delivered no ciphertext, so there is nothing to cache. The
  // blob is already uploaded by now, so media is returned whatever becomes of the cache copy.
  if (!uploaded->isEmpty()) {
    QCoro::Task<void> caching = discardResult(store_.saveBlob(account->master().id, media.url, *uploaded));
    co_await logTypeOnFailure(std::move(caching), QStringLiteral("save blob failed: "));
  }
  co_return media;
}

QCoro::Task<MediaInfo> AppState::uploadMedia(AccountPtr account, QByteArray bytes, QString mime, QString name,
                                             BlobClient::FractionProgress onProgress, QString path, bool thumbnail) {
  UploadOptions options{.onProgress = std::move(onProgress), .path = std::move(path), .thumbnail = thumbnail};
  co_return co_await uploadBlob(std::move(account), std::move(bytes), std::move(mime), std::move(name),
                             std::move(options));
}

QCoro::Task<MediaInfo> AppState::uploadEncryptedMedia(AccountPtr account, EncryptedUpload file,
                                                      EncryptedUploadOptions options) {
  // The outbox moves its copy into the cache once the message went out.
  QCoro::Task<MediaInfo> uploading = fileTransfer_->uploadEncrypted(*account, std::move(file), std::move(options));
  co_return co_await std::move(uploading);
}

QCoro::Task<bool> AppState::sendUploadedFile(AccountPtr account, FriendPtr contact, MediaInfo media,
                                             QString noticeId, qint64 burnSeconds, bool pin, QString replyId) {
  const MediaSendOptions options{.burnTtl = burnSeconds, .pin = pin, .replyTo = std::move(replyId)};
  QCoro::Task<std::optional<models::Message>> sending =
      sendUploadedFile(std::move(account), std::move(contact), std::move(media), std::move(noticeId), options);
  const std::optional<models::Message> sent = co_await std::move(sending);
  // The caller learns only whether the overload produced a message, not which one.
  co_return sent.has_value();
}

QCoro::Task<std::optional<QString>> AppState::sendUploadedGroupFile(AccountPtr account, GroupPtr group,
                                                                    MediaInfo media, QString replyId) {
  // Not a coroutine itself: it hands back groupState_'s task, so the arguments are moved straight
  // into that call.
  return groupState_->sendUploadedGroupFile(std::move(account), std::move(group), std::move(media),
                                            std::move(replyId));
}

QCoro::Task<void> AppState::pinGroupMessage(AccountPtr account, GroupPtr group, QString messageId, bool pin) {
  return groupState_->pinGroupMessage(std::move(account), std::move(group), std::move(messageId), pin);
}

void AppState::sendBroadcast(AccountPtr account, models::Broadcast broadcast, MediaInfo media, bool pin) {
  MultiSendContent content{.media = std::move(media), .pin = pin};
  // Returns before the broadcast is sent; the caller gets no result, and the detached task runs on
  // under this label.
  startDetached(sendBroadcast(std::move(account), std::move(broadcast), std::move(content)),
                QStringLiteral("broadcast send"));
}

}  // namespace velaro::app
