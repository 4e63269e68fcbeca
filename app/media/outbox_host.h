#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

#include "bindings/messaging_records.h"
#include "media/file_transfer.h"
#include "models/accounts.h"

// What the media outbox needs of the application state: the uploads through
// its file transfer (which also fill the blob cache) and the sends of the
// uploaded media as messages.
namespace velaro::app::media {

class OutboxHost {
 public:
  virtual ~OutboxHost() = default;

  // A file held in memory; path is the file on disk for probing a video.
  virtual QCoro::Task<MediaInfo> uploadMedia(std::shared_ptr<models::SubAccount> account, QByteArray bytes,
                                             QString mime, QString name, BlobClient::FractionProgress onProgress,
                                             QString path, bool thumbnail) = 0;
  // A copy the file cipher already encrypted; read a slice at a time.
  virtual QCoro::Task<MediaInfo> uploadEncryptedMedia(std::shared_ptr<models::SubAccount> account,
                                                      EncryptedUpload file, EncryptedUploadOptions options) = 0;

  // Whether a message went out (false when the conversation is gone).
  virtual QCoro::Task<bool> sendUploadedFile(std::shared_ptr<models::SubAccount> account,
                                             std::shared_ptr<models::Friend> contact, MediaInfo media,
                                             QString noticeId, qint64 burnSeconds, bool pin, QString replyId) = 0;
  // The sent message's id; none when the group is gone.
  virtual QCoro::Task<std::optional<QString>> sendUploadedGroupFile(std::shared_ptr<models::SubAccount> account,
                                                                    std::shared_ptr<models::Group> group,
                                                                    MediaInfo media, QString replyId) = 0;
  // Reports its own failures.
  virtual QCoro::Task<void> pinGroupMessage(std::shared_ptr<models::SubAccount> account,
                                            std::shared_ptr<models::Group> group, QString messageId, bool pin) = 0;
  // Starts the broadcast's own multi-send job, which handles its recipients'
  // failures; it is not waited for.
  virtual void sendBroadcast(std::shared_ptr<models::SubAccount> account, models::Broadcast broadcast,
                             MediaInfo media, bool pin) = 0;

  virtual void notifyListeners() = 0;
};

}  // namespace velaro::app::media
