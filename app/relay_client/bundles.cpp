/*
 * Reads and writes the bundle of a SID at one relay path. Reading sends no signed headers, while
 * writing has them made from the method, path and body first.
 */
#include "relay_client/path_ids.h"
#include "relay_client/relay_client.h"

namespace velaro::app {
namespace {

QString bundlePath(const QString& sid) { return QStringLiteral("/v1/") + pathId(sid) + QStringLiteral("/bundle"); }

}  // namespace

QCoro::Task<std::optional<nlohmann::ordered_json>> RelayClient::getBundle(const QString& sid) {
  const RelayReply reply = co_await send("GET", bundlePath(sid));
  // Tested before the general check, so that a SID without a bundle is an empty result.
  if (reply.status == 404) co_return std::nullopt;
  checkRelayReply(reply);
  nlohmann::ordered_json bundle = nlohmann::ordered_json::parse(reply.body.toStdString());
  // Valid JSON such as a list gets past parse() and is refused here.
  if (!bundle.is_object()) {
    throw nlohmann::ordered_json::type_error::create(302, "the bundle is not a JSON object", &bundle);
  }
  co_return bundle;
}

QCoro::Task<void> RelayClient::putBundle(const QString& sid, const nlohmann::ordered_json& bundle,
                                         RequestSigner signer) {
  const QString path = bundlePath(sid);
  // Dumped once, so that the signer and send() get the same bytes.
  const QByteArray body = QByteArray::fromStdString(bundle.dump());
  HttpHeaders headers = co_await signedHeaders(sid, QStringLiteral("PUT"), path, body, signer);
  checkRelayReply(co_await send("PUT", path, body, std::move(headers)));
}

}  // namespace velaro::app
