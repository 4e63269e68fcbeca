/*
 * Sets and removes push registrations under a SID's push path, both as signed requests whose JSON
 * body is part of what is signed.
 */
#include "relay_client/path_ids.h"
#include "relay_client/relay_client.h"
#include "relay_client/relay_exception.h"

namespace velaro::app {
namespace {

QString pushPath(const QString& sid) { return QStringLiteral("/v1/") + pathId(sid) + QStringLiteral("/push"); }

}  // namespace

QCoro::Task<void> RelayClient::putPush(const QString& sid, const nlohmann::ordered_json& body,
                                       RequestSigner signer) {
  co_await sendSigned(sid, "PUT", pushPath(sid), QByteArray::fromStdString(body.dump()), std::move(signer));
}

QCoro::Task<void> RelayClient::deletePush(const QString& sid, const QString& pushToken, RequestSigner signer) {
  const nlohmann::ordered_json body = {{"fcmToken", pushToken.toStdString()}};
  try {
    co_await sendSigned(sid, "DELETE", pushPath(sid), QByteArray::fromStdString(body.dump()), std::move(signer));
  } catch (const RelayException& refusal) {
    // A deletion can therefore be repeated without harm; refusals with another status still reach
    // the caller.
    if (refusal.status() != 404) throw;  // nothing to delete is what was wanted
  }
}

}  // namespace velaro::app
