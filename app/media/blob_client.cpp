/*
 * Signs and sends the relay's delete and translation requests over HTTPS. Each public operation
 * puts the SID and a copy of the seed into a Signing and passes it down to signedSend, which signs
 * and sends. signedDelete and signedPost then judge the reply differently: a delete accepts 404,
 * while a post needs a JSON object as its answer.
 */
#include "media/blob_client.h"

#include <stdexcept>

#include "bindings/messaging.h"
#include "media/blob_urls.h"
#include "models/base64url.h"
#include "models/json_error.h"

namespace velaro::app {
namespace {

const QString kBlobPath = QStringLiteral("/v1/blob");
const QString kTransferPath = QStringLiteral("/v1/transfer");

// A missing key or a value that is not a string gives an empty text instead of an exception.
QString optionalText(const nlohmann::json& answer, const char* key) {
  const auto found = answer.find(key);
  if (found == answer.end() || !found->is_string()) return {};
  return QString::fromStdString(found->get<std::string>());
}

}  // namespace

BlobClient::BlobClient(BlobHttp& http, Clock& clock, RelayClock& relayClock, QString relayHost)
    : http_(http), clock_(clock), relayClock_(relayClock), relayHost_(std::move(relayHost)) {}

BlobClient::Signing BlobClient::signing(const QString& sid, const SecretBytes& dkSeed) {
  return Signing{sid, SecretBytes::copyOf(dkSeed.view())};
}

bool BlobClient::acceptedUrl(const QString& url) const { return isRelayFileUrl(url, relayHost_); }

// The signer is only referenced, so the awaiting caller must keep it alive until the reply is in.
QCoro::Task<BlobExchangeReply> BlobClient::signedSend(const Signing& signer, QByteArray method, QString path,
                                                      QByteArray body) {
  // Read once, so that the signed time and the X-IM-TS header are the same number.
  const qint64 ts = relayClock_.now();
  // Must run before method and body are moved into the request below. The signature covers the
  // path without scheme or host.
  const QByteArray signature = signRequest({.dk_seed = SecretBytes::copyOf(signer.dkSeed.view()),
                                            .method = QString::fromLatin1(method),
                                            .path = path,
                                            .ts = ts,
                                            .body = body});
  BlobExchangeRequest request;
  request.method = std::move(method);
  request.url = QStringLiteral("https://") + relayHost_ + path;
  request.headers = {{QByteArrayLiteral("X-IM-SID"), signer.sid.toUtf8()},
                     {QByteArrayLiteral("X-IM-TS"), QByteArray::number(ts)},
                     {QByteArrayLiteral("X-IM-Sig"), models::toBase64Url(signature)}};
  if (!body.isEmpty()) {
    request.headers.push_back({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    request.body = std::move(body);
  }
  co_return co_await exchangeBlobHttp(http_, clock_, std::move(request));
}

QCoro::Task<nlohmann::json> BlobClient::signedPost(const Signing& signer, QString path, nlohmann::ordered_json body) {
  const BlobExchangeReply reply =
      co_await signedSend(signer, QByteArrayLiteral("POST"), std::move(path), QByteArray::fromStdString(body.dump()));
  checkBlobReply(reply, true);
  const QString text = QString::fromUtf8(reply.body);
  // With exceptions off, a syntax error gives a discarded value, which the next test catches.
  auto answer = nlohmann::json::parse(reply.body.toStdString(), nullptr, false);
  // fromUtf8 replaces invalid bytes, so a text that does not convert back to the same bytes was
  // not valid UTF-8.
  if (text.toUtf8() != reply.body || answer.is_discarded() || !answer.is_object()) {
    throw models::JsonError(models::JsonError::Kind::type, "the relay's answer is not a JSON object");
  }
  co_return answer;
}

// Takes the signer by value, so it lives in this coroutine while signedSend refers to it.
QCoro::Task<void> BlobClient::signedDelete(Signing signer, QString path) {
  const BlobExchangeReply reply = co_await signedSend(signer, QByteArrayLiteral("DELETE"), std::move(path), {});
  // Comes before the general check so that repeating a delete succeeds.
  if (reply.status == 404) co_return;  // already gone
  checkBlobReply(reply);
}

QCoro::Task<void> BlobClient::deleteBlob(const QString& sid, const SecretBytes& dkSeed, QString blobId) {
  // The id goes into the path unescaped, so it is tested first. As this is a coroutine, the
  // exception reaches the caller when the task is awaited, not at the call.
  if (!isSafeBlobId(blobId)) throw std::invalid_argument("not a blob id");
  Signing signer = signing(sid, dkSeed);
  co_await signedDelete(std::move(signer), kBlobPath + QLatin1Char('/') + blobId);
}

QCoro::Task<void> BlobClient::deleteTransfer(const QString& sid, const SecretBytes& dkSeed, QString transferId) {
  // Transfer ids follow the same rule as blob ids; only the path differs from deleteBlob.
  if (!isSafeBlobId(transferId)) throw std::invalid_argument("not a transfer id");
  Signing signer = signing(sid, dkSeed);
  co_await signedDelete(std::move(signer), kTransferPath + QLatin1Char('/') + transferId);
}

QCoro::Task<Translation> BlobClient::translate(const QString& sid, const SecretBytes& dkSeed, QString target,
                                               QString text) {
  // Held in this frame because signedPost takes it by reference across its waits.
  const Signing signer = signing(sid, dkSeed);
  const nlohmann::ordered_json body = {{"text", text.toStdString()}, {"target", target.toStdString()}};
  const nlohmann::json answer = co_await signedPost(signer, QStringLiteral("/v1/translate"), body);
  // Neither field is required: an object without them gives empty texts.
  co_return Translation{optionalText(answer, "source"), optionalText(answer, "text")};
}

}  // namespace velaro::app
