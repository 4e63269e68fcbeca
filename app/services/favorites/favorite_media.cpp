/*
 * Turns stored favorites back into media and messages that can be sent. toForwardable builds the
 * outgoing messages; media goes through freshMedia, which keeps an unexpired upload and otherwise
 * has openMediaFile write the local copy as plaintext, encrypts that under a new key and uploads
 * it. openMedia gives the same plaintext as bytes. Whoever calls openMediaFile owns the temporary
 * folder around the returned path, so both callers here hold an exception back until they have
 * dealt with that folder.
 */
#include <QFile>
#include <QFileInfo>
#include <exception>

#include "bindings/files.h"
#include "bindings/storage.h"
#include "links/link_rules.h"
#include "l10n/localisation.h"
#include "media/safe_file_name.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "services/favorites/local_favorite_service.h"
#include "runtime/uuid_v7.h"
#include "store/store_folders.h"

// Opening a favorite's media, and favorites turned back into messages.
namespace velaro::app::favorites {
namespace {

using models::FavItem;
using models::FavKind;

QByteArray readWhole(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw StateError(QStringLiteral("cannot read ") + path);
  return file.readAll();
}

QString parentFolder(const QString& path) { return QFileInfo(path).path(); }

}  // namespace

// The provider is asked anew on each call, and a missing provider and a null transfer both end in
// a StateError with the caller's text.
FileTransfer& LocalFavoriteService::files(const QString& missingText) const {
  FileTransfer* transfer = deps_.files ? deps_.files() : nullptr;
  if (!transfer) throw StateError(missingText);
  return *transfer;
}

QCoro::Task<QString> LocalFavoriteService::openMediaFile(AccountPtr account, models::FavMedia media) {
  FileTransfer& transfer = files(QStringLiteral("favorites unavailable"));
  const QString copy = deps_.store.itemPath(ItemFolder::favorites, account->master().id, account->keys.uid, media.file);
  // Checked before a temporary folder exists, so a missing copy leaves nothing to clean up.
  if (!QFileInfo::exists(copy)) throw StateError(QStringLiteral("favorite file missing"));
  const QString folder = co_await deps_.newTempDir();
  const QString target = folder + u'/' + safeFileName(media.info.name);
  std::exception_ptr failure;
  try {
    co_await transfer.openToFile(media.info, copy, target);
  } catch (...) {
    failure = std::current_exception();
  }
  // The caller never learns the path when this throws, so the folder has to go here; on success it
  // stays for the caller to remove.
  if (failure) {
    removeFolder(folder);
    std::rethrow_exception(failure);
  }
  co_return target;
}

QCoro::Task<QByteArray> LocalFavoriteService::openMedia(AccountPtr account, models::FavMedia media) {
  FileTransfer& transfer = files(QStringLiteral("favorites unavailable"));
  // Strictly larger sizes go through a temporary file; a size equal to the limit is still opened
  // in memory.
  if (media.info.ct_size > kInMemoryOpenBytes) {
    const QString path = co_await openMediaFile(std::move(account), std::move(media));
    std::optional<QByteArray> bytes;
    std::exception_ptr failure;
    try {
      bytes = readWhole(path);
    } catch (...) {
      failure = std::current_exception();
    }
    // By now the bytes are in memory or the read has failed, so the plaintext is removed in both
    // cases before an error goes on.
    removeFolder(parentFolder(path));
    if (failure) std::rethrow_exception(failure);
    co_return std::move(*bytes);
  }
  std::optional<QByteArray> copy = co_await deps_.store.loadFavBlob(account->master().id, account->keys.uid, media.file);
  if (!copy) throw StateError(QStringLiteral("favorite file missing"));
  co_return co_await transfer.open(media.info, std::move(copy));
}

QCoro::Task<MediaInfo> LocalFavoriteService::freshMedia(AccountPtr account, models::FavMedia media) {
  // An expiry of 0 means none. With expires at 1000, the upload is reused at second 999 and
  // replaced at 1000. The check comes before files(), so an unexpired upload needs no transfer.
  if (media.info.expires == 0 || media.info.expires > deps_.clock.nowSeconds()) co_return MediaInfo(media.info);
  FileTransfer& transfer = files(t(QStringLiteral("离线模式不能转发")));
  const QString plain = co_await openMediaFile(account, media);
  std::optional<MediaInfo> uploaded;
  std::exception_ptr failure;
  try {
    // Lies beside the plaintext, so removing the one folder takes both files.
    const QString ct = plain + QStringLiteral(".ct");
    const QByteArray key = randomKey();
    AppArgs<wire::api::EncryptFileTo> args{.key = key, .src_path = plain, .dst_path = ct};
    const EncryptedFileInfo sealed = co_await encryptFileTo(args);
    EncryptedUpload file{.ctPath = ct,
                         .ctSha256 = sealed.ct_sha256,
                         .ctSize = static_cast<qint64>(sealed.ct_size),
                         .fileKey = key,
                         .mime = media.info.mime,
                         .name = media.info.name,
                         .sourcePath = plain,
                         .size = static_cast<qint64>(sealed.plain_size)};
    EncryptedUploadOptions options{.durationMs = media.info.duration_ms};
    QCoro::Task<MediaInfo> uploading = transfer.uploadEncrypted(*account, std::move(file), std::move(options));
    uploaded = co_await std::move(uploading);
    // Must run before the folder with ct is removed. The upload has already succeeded, so a
    // failure to keep the blob locally is only logged.
    try {
      co_await deps_.store.adoptBlob(account->master().id, uploaded->url, ct);
    } catch (const std::exception&) {
      relayLog(QStringLiteral("save blob failed: ") + logType(std::current_exception()));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    removeFolder(parentFolder(plain));
  } catch (const std::exception&) {
    // A folder left behind goes with the next sweep of the temporary files.
  }
  if (failure) std::rethrow_exception(failure);
  co_return std::move(*uploaded);
}

QCoro::Task<QList<models::Message>> LocalFavoriteService::toForwardable(AccountPtr account, FavItem item) {
  // Called once per message, so each gets an id of its own.
  const auto outgoing = [this] {
    return models::Message::Fields{.id = app::uuidV7(deps_.clock.nowMs()), .out = true, .at = now()};
  };
  QList<models::Message> messages;
  switch (item.kind) {
    case FavKind::text:
    case FavKind::link: {
      models::Message::Fields fields = outgoing();
      fields.text = item.text;
      fields.link = item.kind == FavKind::link && isLinkMessage(item.text);
      messages.append(models::Message(std::move(fields)));
      break;
    }
    case FavKind::location: {
      models::Message::Fields fields = outgoing();
      fields.text = item.text;
      fields.location = item.loc;
      messages.append(models::Message(std::move(fields)));
      break;
    }
    case FavKind::note: {
      models::Message::Fields fields = outgoing();
      fields.media = co_await uploadNote(account, item.note.value_or(models::NoteDoc{}));
      messages.append(models::Message(std::move(fields)));
      break;
    }
    default:
      // One message per media, in order: an album of three gives three messages, an item without
      // media an empty list. An upload that throws ends the whole call with no messages returned.
      for (const models::FavMedia& media : item.media) {
        models::Message::Fields fields = outgoing();
        fields.media = co_await freshMedia(account, media);
        messages.append(models::Message(std::move(fields)));
      }
  }
  co_return messages;
}

}  // namespace velaro::app::favorites
