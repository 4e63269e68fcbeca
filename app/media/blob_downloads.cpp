/*
 * Fetches blobs by HTTP GET into memory or into a file. download, downloadToFile and
 * downloadTransfer first test the URL, the first two also the expected size, then give
 * downloadExchange a byte cap and turn the answer's status into a result or an exception. A
 * refused URL or size raises the same BlobExpired as a 404, before any request is made. A file
 * download is written to a .part file, which takes the target's name only once the body is flushed
 * and the status checked.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <algorithm>

#include "media/blob_client.h"
#include "media/blob_errors.h"
#include "media/blob_limits.h"
#include "media/blob_urls.h"
#include "runtime/log.h"

// Downloads from object-store URLs: only from the relay's own host, never
// more than the expected size allows, streamed to disk where asked.
namespace velaro::app {
namespace {

bool sizeAccepted(qint64 expected) { return expected >= 1 && expected <= blob_limits::kMaxBlobCtBytes; }

// With 1,000 expected bytes the cap is 2,024; with 209,780,000 the sum of 209,781,024 is over the
// maximum, so 209,780,736 applies. sizeAccepted must have passed first, which also keeps the sum
// far from overflow.
qint64 capFor(qint64 expected) {
  return std::min(expected + blob_limits::kDownloadSlackBytes, blob_limits::kMaxBlobCtBytes);
}

// Raises for an answer outside 2xx: BlobExpired for 404.
void checkDownload(const BlobExchangeReply& reply) {
  // Tested before checkBlobReply, which would raise a RelayException for the 404 instead.
  if (reply.status == 404) throw BlobExpired();
  checkBlobReply(reply);
}

}  // namespace

QCoro::Task<BlobExchangeReply> BlobClient::downloadExchange(QString url, qint64 maxBytes, ChunkSink sink) {
  BlobExchangeRequest request;
  request.method = QByteArrayLiteral("GET");
  request.url = std::move(url);
  request.maxBytes = maxBytes;
  request.sink = std::move(sink);
  co_return co_await exchangeBlobHttp(http_, clock_, std::move(request));
}

QCoro::Task<QByteArray> BlobClient::download(QString url, qint64 expectedCtSize) {
  if (!acceptedUrl(url)) {
    relayLog(QStringLiteral("blob download rejected: bad url ") + loggedUrl(url));
    throw BlobExpired();
  }
  if (!sizeAccepted(expectedCtSize)) {
    relayLog(QStringLiteral("blob download rejected: ct_size %1").arg(expectedCtSize));
    throw BlobExpired();
  }
  BlobExchangeReply reply = co_await downloadExchange(std::move(url), capFor(expectedCtSize));
  checkDownload(reply);
  co_return std::move(reply.body);
}

QCoro::Task<void> BlobClient::downloadToFile(QString url, qint64 expectedCtSize, QString targetPath,
                                             StoredProgress onStored) {
  if (!acceptedUrl(url)) {
    relayLog(QStringLiteral("blob download rejected: bad url"));
    throw BlobExpired();
  }
  if (!sizeAccepted(expectedCtSize)) {
    relayLog(QStringLiteral("blob download rejected: ct_size %1").arg(expectedCtSize));
    throw BlobExpired();
  }
  if (!QDir().mkpath(QFileInfo(targetPath).absolutePath())) {
    throw std::runtime_error("cannot create the folder of " + targetPath.toStdString());
  }
  // Lies beside the target, so the rename at the end stays within one folder.
  const QString partPath = targetPath + QStringLiteral(".part");
  // Shared because the sink is a std::function, which needs a copyable callable, and a QFile
  // cannot be copied.
  auto part = std::make_shared<QFile>(partPath);
  if (!part->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw std::runtime_error("cannot write " + partPath.toStdString() + ": " + part->errorString().toStdString());
  }
  std::exception_ptr failure;
  try {
    ChunkSink sink = [part, onStored = std::move(onStored)](const QByteArray& chunk) {
      // Flushed for a reader of its own when there is one.
      if (part->write(chunk) != chunk.size() || (onStored && !part->flush())) {
        throw std::runtime_error("cannot write " + part->fileName().toStdString() + ": " +
                                 part->errorString().toStdString());
      }
      // The file was truncated on opening, so the position equals the number of body bytes stored
      // so far.
      if (onStored) onStored(part->fileName(), part->pos());
    };
    const BlobExchangeReply reply = co_await downloadExchange(url, capFor(expectedCtSize), std::move(sink));
    // close() returns nothing, so a buffered write that fails must be noticed here, before the
    // file can replace the target.
    if (!part->flush()) throw std::runtime_error("cannot flush " + partPath.toStdString());
    part->close();
    // Must come before the rename: an answer outside 2xx reaches this line with an empty part
    // file, which would otherwise overwrite a good target.
    checkDownload(reply);
    // Replaces an earlier target in one step.
    std::filesystem::rename(partPath.toStdString(), targetPath.toStdString());
    co_return;
  } catch (...) {
    // Reached for a failed exchange, sink, flush, status or rename alike, so none of them leaves
    // the part file behind.
    failure = std::current_exception();
  }
  part->close();
  QFile::remove(partPath);
  std::rethrow_exception(failure);
}

QCoro::Task<QByteArray> BlobClient::downloadTransfer(QString url) {
  if (!acceptedUrl(url)) throw BlobExpired();
  // No expected size is known for a transfer, so the fixed maximum is the cap, and the body is
  // collected in memory.
  BlobExchangeReply reply = co_await downloadExchange(std::move(url), blob_limits::kMaxTransferBytes);
  checkDownload(reply);
  co_return std::move(reply.body);
}

}  // namespace velaro::app
