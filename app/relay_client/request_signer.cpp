/*
 * Wraps a shared device-key seed in a reusable signer that passes each request to the core's
 * signRequest.
 */
#include "relay_client/request_signer.h"

#include "bindings/messaging.h"

namespace velaro::app {

RequestSigner deviceKeySigner(std::shared_ptr<const SecretBytes> deviceKeySeed) {
  return [seed = std::move(deviceKeySeed)](const QString& method, const QString& path, qint64 ts,
                                           QByteArray body) -> QCoro::Task<QByteArray> {
    // Each call gives the core its own copy of the seed, so the shared one serves later requests.
    co_return signRequest({.dk_seed = SecretBytes::copyOf(seed->view()),
                           .method = method,
                           .path = path,
                           .ts = ts,
                           .body = std::move(body)});
  };
}

}  // namespace velaro::app
