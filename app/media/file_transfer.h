#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "bindings/core_exceptions.h"
#include "bindings/files.h"
#include "bindings/media_records.h"
#include "bindings/messaging_records.h"
#include "media/blob_client.h"
#include "media/video_prober.h"
#include "models/accounts.h"

// Turns a plaintext file into an encrypted blob on the relay and the
// MediaInfo that travels in a message, and a received MediaInfo back into
// plaintext. Every file gets a fresh key; the ciphertext's SHA-256 is
// checked before anything is decrypted.
//
// One per application state, which owns it with its BlobClient; main thread
// only. It keeps no state between calls; running calls must not outlive the
// BlobClient and the prober.
namespace velaro::app {

// A refusal whose message is the text shown to the user.
class FileTransferException : public BindingsFailure {
 public:
  explicit FileTransferException(QString message) : BindingsFailure("FileTransferException", std::move(message)) {}
};

// The refusal of a ciphertext that does not match its hash.
QString tamperText();

inline constexpr qint64 kMaxPlainFileBytes = 209'715'200;

struct UploadOptions {
  qint64 durationMs = 0;
  bool moment = false;
  BlobClient::FractionProgress onProgress;
  std::function<void(const QByteArray& ct)> onUploaded;  // the ciphertext, for the blob cache
  QString path;                                           // the file on disk, for probing a video
  bool thumbnail = true;
};

// A file the core's file cipher already encrypted, and what it seals.
struct EncryptedUpload {
  QString ctPath;
  QByteArray ctSha256;
  qint64 ctSize = 0;
  QByteArray fileKey;
  QString mime;
  QString name;
  QString sourcePath;  // the plaintext, for a thumbnail or probe; may be empty
  qint64 size = 0;
};

struct EncryptedUploadOptions {
  BlobClient::CancelTest cancelled;
  qint64 durationMs = 0;
  BlobClient::ByteProgress onProgress;
  bool thumbnail = true;
};

class FileTransfer {
 public:
  FileTransfer(BlobClient& blobs, VideoProber& prober);

  BlobClient& blobs() { return blobs_; }

  QCoro::Task<MediaInfo> upload(const models::SubAccount& account, QByteArray bytes, QString mime, QString name,
                                UploadOptions options = {});
  QCoro::Task<MediaInfo> uploadEncrypted(const models::SubAccount& account, EncryptedUpload file,
                                         EncryptedUploadOptions options = {});
  // The plaintext, after the ciphertext (downloaded, or cachedCt) matched
  // the media's hash; the tamper text otherwise.
  QCoro::Task<QByteArray> open(MediaInfo media, std::optional<QByteArray> cachedCt = {});
  QCoro::Task<void> openToFile(MediaInfo media, QString ctPath, QString targetPath);
  // The end of a decryption that ran while the ciphertext arrived; fails
  // like openToFile.
  QCoro::Task<void> finishOpening(FileDecryption& decryption, MediaInfo media);
  QCoro::Task<bool> checkCtFile(MediaInfo media, QString ctPath);
  QCoro::Task<void> deleteBlob(const models::SubAccount& account, QString downloadUrl);

 private:
  struct Facts {
    qint64 width = 0;
    qint64 height = 0;
    qint64 durationMs = 0;
    QByteArray thumb;
  };

  // Size, thumbnail and duration (the caller's, when it gave one).
  static void addFacts(MediaInfo& media, Facts facts, qint64 callerDurationMs);
  QCoro::Task<std::optional<Thumbnail>> thumbnail(QByteArray image);
  QCoro::Task<Facts> imageFacts(QByteArray image, bool withThumbnail);
  QCoro::Task<Facts> videoFacts(std::optional<VideoInfo> probed, bool withThumbnail);
  QCoro::Task<std::optional<VideoInfo>> probe(QString path);
  QCoro::Task<std::optional<VideoInfo>> probeBytes(QByteArray bytes, QString mime, QString name);

  BlobClient& blobs_;
  VideoProber& prober_;
};

// Constant-time equality of two byte strings of the same length.
bool sameBytes(const QByteArray& a, const QByteArray& b);

}  // namespace velaro::app
