/*
 * Posts an envelope as JSON to a SID's inbox; a SID that pathId refuses fails before any request
 * starts.
 */
#include "relay_client/path_ids.h"
#include "relay_client/relay_client.h"

namespace velaro::app {

QCoro::Task<void> RelayClient::postInbox(const QString& sid, const nlohmann::ordered_json& envelope) {
  checkRelayReply(co_await send("POST", QStringLiteral("/v1/") + pathId(sid) + QStringLiteral("/inbox"),
                                QByteArray::fromStdString(envelope.dump())));
}

}  // namespace velaro::app
