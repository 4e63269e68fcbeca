#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <utility>

#include "bindings/secret_bytes.h"
#include "media/blob_exchange.h"
#include "media/blob_http.h"
#include "relay_client/relay_clock.h"
#include "runtime/clock.h"

// The HTTPS client of the relay's storage for encrypted blobs: uploads
// ciphertext that its callers encrypted, downloads and deletes blobs, and
// carries the relay's translation request. Relay requests are signed with
// the SID's device key; object-store URLs authorise themselves.
//
// One per application state (held by FileTransfer), main thread only; it
// keeps no state between requests, so operations still running when it is
// destroyed must not outlive the transport and clocks, which its owner
// keeps for longer.
namespace velaro::app {

struct BlobUpload {
  QString id;           // the blob's or the transfer's id
  QString downloadUrl;  // where the ciphertext is fetched
  qint64 expiresAt = 0; // Unix seconds after which the relay drops it
};

// What is uploaded from memory: the ciphertext, its SHA-256 and the size of
// the plaintext it seals.
struct BlobPayload {
  QByteArray ct;
  QByteArray ctSha256;
  qint64 size = 0;
};

// What is uploaded from a ciphertext file, one slice at a time.
struct BlobFile {
  QString path;
  QByteArray ctSha256;
  qint64 ctSize = 0;
  qint64 size = 0;
};

struct Translation {
  QString source;  // the detected language, empty when the relay gave none
  QString text;
};

class BlobClient {
 public:
  using FractionProgress = std::function<void(double fraction)>;
  using ByteProgress = std::function<void(qint64 sent, qint64 total)>;
  using CancelTest = std::function<bool()>;
  // The file being written and how many bytes it holds by now.
  using StoredProgress = std::function<void(const QString& partPath, qint64 stored)>;

  // relayHost is "name" or "name:port", as in the relay endpoint.
  BlobClient(BlobHttp& http, Clock& clock, RelayClock& relayClock, QString relayHost);

  // Every operation copies the seed before it first waits.
  QCoro::Task<BlobUpload> upload(const QString& sid, const SecretBytes& dkSeed, BlobPayload payload,
                                 FractionProgress onProgress = {});
  QCoro::Task<BlobUpload> uploadMoment(const QString& sid, const SecretBytes& dkSeed, BlobPayload payload,
                                       FractionProgress onProgress = {});
  // TransferUnsupported when the relay has no transfer endpoint.
  QCoro::Task<BlobUpload> uploadTransfer(const QString& sid, const SecretBytes& dkSeed, BlobPayload payload);
  // UploadCancelled when cancelled answers true before a slice is read.
  QCoro::Task<BlobUpload> uploadFile(const QString& sid, const SecretBytes& dkSeed, BlobFile file,
                                     CancelTest cancelled = {}, ByteProgress onProgress = {});

  // BlobExpired for a URL off the relay's host, an expected size out of
  // range or a blob the relay no longer has; RelayException "too_large" for
  // an answer over the expected size (plus a little slack).
  QCoro::Task<QByteArray> download(QString url, qint64 expectedCtSize);
  // Streams into target + ".part", then renames it; a failure leaves
  // neither that file nor a new target. onStored hears of each piece of a
  // successful answer once it is in that file.
  QCoro::Task<void> downloadToFile(QString url, qint64 expectedCtSize, QString targetPath,
                                   StoredProgress onStored = {});
  QCoro::Task<QByteArray> downloadTransfer(QString url);

  // A blob the relay no longer has counts as deleted. The id must be a safe
  // id (std::invalid_argument otherwise).
  QCoro::Task<void> deleteBlob(const QString& sid, const SecretBytes& dkSeed, QString blobId);
  QCoro::Task<void> deleteTransfer(const QString& sid, const SecretBytes& dkSeed, QString transferId);

  QCoro::Task<Translation> translate(const QString& sid, const SecretBytes& dkSeed, QString target, QString text);

  const QString& relayHost() const { return relayHost_; }

 private:
  struct Signing {
    QString sid;
    SecretBytes dkSeed;
  };
  using SliceReader = std::function<QByteArray(qint64 start, qint64 end)>;
  using ChunkSink = std::function<void(const QByteArray& chunk)>;
  struct UploadPlan {
    QString path;   // "/v1/blob" or "/v1/transfer"
    std::string idKey;
    qint64 ctSize = 0;
    QByteArray ctSha256;
    qint64 size = 0;
    bool moment = false;
  };

  static Signing signing(const QString& sid, const SecretBytes& dkSeed);
  QCoro::Task<BlobUpload> uploadFromMemory(Signing signer, UploadPlan plan, BlobPayload payload,
                                           FractionProgress onProgress);
  QCoro::Task<BlobUpload> uploadParts(const Signing& signer, const UploadPlan& plan, SliceReader read,
                                      ByteProgress onProgress);
  QCoro::Task<BlobExchangeReply> signedSend(const Signing& signer, QByteArray method, QString path, QByteArray body);
  QCoro::Task<nlohmann::json> signedPost(const Signing& signer, QString path, nlohmann::ordered_json body);
  QCoro::Task<void> signedDelete(Signing signer, QString path);
  QCoro::Task<BlobExchangeReply> downloadExchange(QString url, qint64 maxBytes, ChunkSink sink = {});
  bool acceptedUrl(const QString& url) const;

  BlobHttp& http_;
  Clock& clock_;
  RelayClock& relayClock_;
  QString relayHost_;
};

}  // namespace velaro::app
