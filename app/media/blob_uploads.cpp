/*
 * Uploads encrypted blobs from memory or from a file. The upload methods differ only in the
 * UploadPlan and the SliceReader they build; uploadParts does the rest for all of them. It creates
 * the upload with a signed request, PUTs the ciphertext whole or in parts to the URLs in the
 * answer, and finishes a multipart upload with a second signed request that lists the ETags. The
 * relay's JSON is checked member by member, and a missing or mistyped required one raises a
 * JsonError. PartsSent holds the PUTs under way and the results of those finished.
 */
#include <QFile>
#include <algorithm>
#include <deque>
#include <memory>

#include "l10n/localisation.h"
#include "media/blob_client.h"
#include "media/blob_errors.h"
#include "media/blob_limits.h"
#include "media/blob_urls.h"
#include "models/base64url.h"
#include "models/json_error.h"
#include "relay_client/relay_exception.h"
#include "runtime/pending.h"

// The upload protocol: create at the relay, PUT the ciphertext whole or in
// parts to the object-store URLs it hands out, complete a multipart upload.
namespace velaro::app {
namespace {

using models::JsonError;

// The result refers into object, which must outlive it. find gives end() for JSON that is not an
// object, so an answer of the wrong shape is reported as a missing member too.
const nlohmann::json& member(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) throw JsonError(JsonError::Kind::type, std::string("missing \"") + key + "\"", key);
  return *found;
}

QString textMember(const nlohmann::json& object, const char* key) {
  const nlohmann::json& value = member(object, key);
  if (!value.is_string()) throw JsonError(JsonError::Kind::type, "not a text", key);
  return QString::fromStdString(value.get<std::string>());
}

// A number written with a fraction, such as 5.0, is refused, not rounded.
qint64 integerMember(const nlohmann::json& object, const char* key) {
  const nlohmann::json& value = member(object, key);
  if (!value.is_number_integer()) throw JsonError(JsonError::Kind::type, "not an integer", key);
  return value.get<qint64>();
}

const nlohmann::json& objectMember(const nlohmann::json& object, const char* key) {
  const nlohmann::json& value = member(object, key);
  if (!value.is_object()) throw JsonError(JsonError::Kind::type, "not an object", key);
  return value;
}

// Headers are optional: without the member the PUT goes out with none. When present, each value
// must be a text.
HttpHeaders putHeaders(const nlohmann::json& upload) {
  HttpHeaders out;
  const auto headers = upload.find("headers");
  if (headers == upload.end()) return out;
  if (!headers->is_object()) throw JsonError(JsonError::Kind::type, "not an object", "upload.headers");
  for (const auto& [name, value] : headers->items()) {
    if (!value.is_string()) throw JsonError(JsonError::Kind::type, "not a text", "upload.headers." + name);
    out.push_back({QByteArray::fromStdString(name), QByteArray::fromStdString(value.get<std::string>())});
  }
  return out;
}

struct Part {
  qint64 number = 0;
  QString url;
};

// Keeps the order of the relay's list, which is also the order of the PUTs and of the ETags sent
// back.
QList<Part> partsOf(const nlohmann::json& upload) {
  const nlohmann::json& parts = member(upload, "parts");
  if (!parts.is_array()) throw JsonError(JsonError::Kind::type, "not a list", "upload.parts");
  QList<Part> out;
  for (const nlohmann::json& part : parts) {
    if (!part.is_object()) throw JsonError(JsonError::Kind::type, "not an object", "upload.parts");
    out.push_back(Part{integerMember(part, "part_number"), textMember(part, "url")});
  }
  return out;
}

// Wants exactly one ETag, because the complete request must name one for each part. The value is
// passed on as received, with any quotes around it.
QString etagOf(const BlobExchangeReply& reply, qint64 partNumber) {
  const QList<QByteArray> values = reply.head.values("etag");
  if (values.size() > 1) throw JsonError(JsonError::Kind::format, "several ETag headers", "etag");
  if (values.isEmpty()) {
    throw RelayException(reply.status, QStringLiteral("no_etag"),
                         t(QStringLiteral("分片 {p0} 的响应没有 ETag"), {{"p0", QString::number(partNumber)}}));
  }
  return QString::fromLatin1(values.front());
}

// The parts whose PUTs run, oldest first, and what the finished ones gave.
struct PartsSent {
  struct Running {
    qint64 number = 0;
    qint64 bytes = 0;
    Pending<BlobExchangeReply> reply;
  };

  // Waits for the oldest PUT and books its ETag; its failure ends the upload.
  QCoro::Task<void> finishOldest() {
    // Copied and taken off the queue before the await, so nothing refers into the deque while the
    // coroutine is suspended.
    const Running oldest = running.front();
    running.pop_front();
    const BlobExchangeReply reply = co_await oldest.reply.result();
    checkBlobReply(reply);
    // Booked in the order the PUTs started, even when a later one ends first, so the list for the
    // complete request stays in order.
    done.push_back({{"part_number", oldest.number}, {"etag", etagOf(reply, oldest.number).toStdString()}});
    // Counts whole parts only: progress moves when a part is accepted, not while its bytes are on
    // the way.
    sent += oldest.bytes;
    if (onProgress) onProgress(sent, total);
  }

  qint64 total = 0;
  BlobClient::ByteProgress onProgress;
  std::deque<Running> running;
  nlohmann::ordered_json done = nlohmann::ordered_json::array();
  qint64 sent = 0;
};

}  // namespace

QCoro::Task<BlobUpload> BlobClient::upload(const QString& sid, const SecretBytes& dkSeed, BlobPayload payload,
                                           FractionProgress onProgress) {
  // Reads the sizes and the hash out of payload, so it must come before the payload is moved on.
  // blob_id is the key under which the relay's answer carries the new id.
  UploadPlan plan{QStringLiteral("/v1/blob"), "blob_id", payload.ct.size(), payload.ctSha256, payload.size, false};
  Signing signer = signing(sid, dkSeed);
  co_return co_await uploadFromMemory(std::move(signer), std::move(plan), std::move(payload), std::move(onProgress));
}

QCoro::Task<BlobUpload> BlobClient::uploadMoment(const QString& sid, const SecretBytes& dkSeed, BlobPayload payload,
                                                 FractionProgress onProgress) {
  // Differs from upload only in the last field, which adds the moment flag to the create request.
  UploadPlan plan{QStringLiteral("/v1/blob"), "blob_id", payload.ct.size(), payload.ctSha256, payload.size, true};
  Signing signer = signing(sid, dkSeed);
  co_return co_await uploadFromMemory(std::move(signer), std::move(plan), std::move(payload), std::move(onProgress));
}

QCoro::Task<BlobUpload> BlobClient::uploadTransfer(const QString& sid, const SecretBytes& dkSeed, BlobPayload payload) {
  // Transfers have an endpoint and an id key of their own, and report no progress.
  UploadPlan plan{QStringLiteral("/v1/transfer"), "id", payload.ct.size(), payload.ctSha256, payload.size, false};
  Signing signer = signing(sid, dkSeed);
  co_return co_await uploadFromMemory(std::move(signer), std::move(plan), std::move(payload), {});
}

QCoro::Task<BlobUpload> BlobClient::uploadFromMemory(Signing signer, UploadPlan plan, BlobPayload payload,
                                                     FractionProgress onProgress) {
  // Slices are views of the ciphertext, which this frame keeps alive.
  const QByteArray& ct = payload.ct;
  // fromRawData copies nothing, so a large ciphertext is not held twice.
  SliceReader read = [&ct](qint64 start, qint64 end) {
    return QByteArray::fromRawData(ct.constData() + start, end - start);
  };
  ByteProgress progress;
  if (onProgress) {
    progress = [onProgress](qint64 sent, qint64 total) {
      // An empty ciphertext counts as finished; dividing 0 by 0 would give no number.
      onProgress(total == 0 ? 1.0 : static_cast<double>(sent) / static_cast<double>(total));
    };
  }
  co_return co_await uploadParts(signer, plan, std::move(read), std::move(progress));
}

QCoro::Task<BlobUpload> BlobClient::uploadFile(const QString& sid, const SecretBytes& dkSeed, BlobFile file,
                                               CancelTest cancelled, ByteProgress onProgress) {
  const Signing signer = signing(sid, dkSeed);
  // Opened before the relay is asked, so an unreadable file creates no upload there. The reader
  // shares ownership and keeps the file open for as long as it may be called.
  auto input = std::make_shared<QFile>(file.path);
  if (!input->open(QIODevice::ReadOnly)) {
    throw std::runtime_error("cannot open " + file.path.toStdString() + ": " + input->errorString().toStdString());
  }
  SliceReader read = [input, cancelled](qint64 start, qint64 end) {
    // Asked once before each slice, so cancelling takes effect between parts; after the last slice
    // is read it no longer stops the upload.
    if (cancelled && cancelled()) throw UploadCancelled();
    if (!input->seek(start)) throw std::runtime_error("cannot seek in " + input->fileName().toStdString());
    QByteArray slice = input->read(end - start);
    // A file that became shorter than ctSize since it was measured ends the upload here instead of
    // sending a part of the wrong length.
    if (slice.size() != end - start) throw std::runtime_error("short read of " + input->fileName().toStdString());
    return slice;
  };
  const UploadPlan plan{QStringLiteral("/v1/blob"), "blob_id", file.ctSize, file.ctSha256, file.size, false};
  co_return co_await uploadParts(signer, plan, std::move(read), std::move(onProgress));
}

QCoro::Task<BlobUpload> BlobClient::uploadParts(const Signing& signer, const UploadPlan& plan, SliceReader read,
                                                ByteProgress onProgress) {
  // 5,242,880 bytes still go in one PUT, 5,242,881 in parts. The relay is told the choice, and the
  // shape of its upload object is expected to match.
  const bool multipart = plan.ctSize > blob_limits::kSinglePutBytes;
  nlohmann::ordered_json create = {{"size", plan.size},
                                   {"ct_size", plan.ctSize},
                                   {"ct_sha256", models::toBase64Url(plan.ctSha256).toStdString()},
                                   {"multipart", multipart}};
  if (plan.moment) create["moment"] = true;

  nlohmann::json created;
  try {
    created = co_await signedPost(signer, plan.path, std::move(create));
  } catch (const RelayException& refusal) {
    // Only for transfers does a 404 on create mean that the endpoint is absent; for blobs the
    // refusal passes on as it is.
    if (refusal.status() == 404 && plan.path == QLatin1String("/v1/transfer")) throw TransferUnsupported();
    throw;
  }
  BlobUpload result{textMember(created, plan.idKey.c_str()), textMember(created, "download_url"),
                    integerMember(created, "expires_at")};
  const nlohmann::json& upload = objectMember(created, "upload");
  // The id becomes part of the path of the complete request, so it is checked before any use.
  if (!isSafeBlobId(result.id)) throw JsonError(JsonError::Kind::format, "not a safe id", plan.idKey);

  if (!multipart) {
    BlobExchangeRequest put;
    put.method = QByteArrayLiteral("PUT");
    put.url = textMember(upload, "url");
    put.headers = putHeaders(upload);
    put.body = read(0, plan.ctSize);
    // For the largest single PUT this is 15,000 + 5,242,880 * 1,000 / 32,768 = 175,000 ms.
    put.limitMs = blob_limits::putTimeoutMs(plan.ctSize);
    checkBlobReply(co_await exchangeBlobHttp(http_, clock_, std::move(put)));
    if (onProgress) onProgress(plan.ctSize, plan.ctSize);
    co_return result;
  }

  const qint64 partSize = integerMember(upload, "part_size");
  const QList<Part> parts = partsOf(upload);
  // Kept as JSON of whatever type the relay chose, and handed back unchanged in the complete
  // request.
  const nlohmann::json uploadId = member(upload, "upload_id");
  if (partSize < 1) throw JsonError(JsonError::Kind::range, "not positive", "upload.part_size");
  PartsSent sending{.total = plan.ctSize, .onProgress = std::move(onProgress)};
  for (const Part& part : parts) {
    // Part numbers start at 1. With 12,000,000 bytes and a part size of 5,242,880, part 3 runs
    // from 10,485,760 to 12,000,000, so it has 1,514,240 bytes. Part 4 would start at 15,728,640,
    // beyond the end, and is refused; part 0 would start below zero, hence the separate test.
    const qint64 start = partSize * (part.number - 1);
    const qint64 end = std::min(partSize * part.number, plan.ctSize);
    if (part.number < 1 || start >= end) {
      throw JsonError(JsonError::Kind::range, "part number out of range", "upload.parts");
    }
    // Waits before reading the next slice, so no more than kPartsInFlight PUTs are under way. Part
    // 3 therefore waits for part 1, even if part 2 is done sooner. A failure leaves the loop, and
    // no complete request is sent.
    if (sending.running.size() >= blob_limits::kPartsInFlight) co_await sending.finishOldest();
    BlobExchangeRequest put;
    put.method = QByteArrayLiteral("PUT");
    put.url = part.url;
    put.body = read(start, end);
    put.limitMs = blob_limits::putTimeoutMs(end - start);
    // A QCoro task starts running when it is called, so this PUT is under way before it is
    // awaited; Pending keeps its outcome for finishOldest.
    QCoro::Task<BlobExchangeReply> exchange = exchangeBlobHttp(http_, clock_, std::move(put));
    sending.running.push_back({part.number, end - start, Pending<BlobExchangeReply>::of(std::move(exchange))});
  }
  while (!sending.running.empty()) co_await sending.finishOldest();

  // Built only after the queue has drained, since done must hold the ETag of every part by then.
  nlohmann::ordered_json complete = {{"upload_id", uploadId}, {"parts", std::move(sending.done)}};
  const nlohmann::json completed =
      co_await signedPost(signer, plan.path + QLatin1Char('/') + result.id + QStringLiteral("/complete"),
                          std::move(complete));
  // The answer to complete may bring a newer URL or expiry. One that is missing or of another type
  // is no error: the value from create stays.
  if (const auto url = completed.find("download_url"); url != completed.end() && url->is_string()) {
    result.downloadUrl = QString::fromStdString(url->get<std::string>());
  }
  if (const auto expiry = completed.find("expires_at"); expiry != completed.end() && expiry->is_number_integer()) {
    result.expiresAt = expiry->get<qint64>();
  }
  co_return result;
}

}  // namespace velaro::app
