#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <memory>

#include "bindings/messaging_records.h"
#include "media/file_transfer.h"
#include "models/accounts.h"
#include "store/local_store.h"
#include "store/watched_write.h"

// What the moment and feed services need of the application state: the
// store, the relay's blobs and 1:1 system messages, the media cache and the
// screens' notification. The state implements it; tests replace the relay
// side.
namespace velaro::app::moments {

using AccountPtr = std::shared_ptr<models::SubAccount>;
using FriendPtr = std::shared_ptr<models::Friend>;

class MomentPorts {
 public:
  virtual ~MomentPorts() = default;

  virtual LocalStore& store() = 0;
  // Hears how each write of the store went.
  virtual StoreWriteNote writeNote() = 0;
  // The screens' notification; it also marks the state dirty.
  virtual void notify() = 0;

  // A file encrypted under a fresh key and uploaded as one blob.
  virtual QCoro::Task<MediaInfo> upload(AccountPtr account, QByteArray bytes, QString mime, QString name,
                                        UploadOptions options) = 0;
  // A ciphertext uploaded again as an ordinary blob; the new url and expiry.
  virtual QCoro::Task<BlobUpload> reupload(AccountPtr account, QByteArray ct, QByteArray ctSha256,
                                           qint64 plainSize) = 0;
  // The plaintext of a blob, after its hash matched; BlobExpired when gone.
  virtual QCoro::Task<QByteArray> openBlob(MediaInfo media) = 0;
  // A blob already gone counts as deleted.
  virtual QCoro::Task<void> deleteBlob(AccountPtr account, QString url) = 0;
  // A 1:1 system message through the one-time-key path.
  virtual QCoro::Task<void> sendSystem(AccountPtr account, FriendPtr contact, QString kind, QByteArray payload) = 0;
  // NoNetworkException when the device has no network.
  virtual QCoro::Task<void> requireNetwork() = 0;

  // The identity's blob cache and the media in it.
  virtual QCoro::Task<bool> isCellular() = 0;
  virtual QCoro::Task<bool> hasMedia(AccountPtr account, MediaInfo media) = 0;
  virtual QCoro::Task<QByteArray> openMedia(AccountPtr account, MediaInfo media) = 0;
  // Keeps a blob another message or moment still uses.
  virtual QCoro::Task<void> deleteCachedBlobAt(AccountPtr account, QString url) = 0;
};

}  // namespace velaro::app::moments
