#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <optional>

#include "bindings/secret_bytes.h"
#include "relay_client/relay_client.h"
#include "relay_client/relay_socket.h"
#include "services/messaging/messaging_app_state.h"

// What the group engine uses of the rest of the messaging engine: the relay
// client, the socket of an identity, the signed-out mark and the 1:1 send of
// system payloads.
namespace velaro::app::messaging {

class GroupLinks {
 public:
  virtual ~GroupLinks() = default;
  virtual RelayClient& relayClient() = 0;
  // The socket that carries the identity's group queues; none while it has none.
  virtual RelaySocket* groupLinkOf(const QString& identityId) const = 0;
  // The user signed the identity out.
  virtual bool isOffline(const QString& identityId) const = 0;
  // A system payload to a friend through the one-time-key path; the message id.
  virtual QCoro::Task<QString> sendSystemByMk(AccountPtr account, FriendPtr contact, QString kind,
                                              QByteArray payload) = 0;
};

// The blob store as the group engine needs it: big queue payloads and
// welcomes go up once and come down by their URL.
class GroupBlobs {
 public:
  virtual ~GroupBlobs() = default;
  // Uploads ciphertext signed by the SID's device key; the download URL.
  virtual QCoro::Task<QString> upload(QString sid, SecretBytes dkSeed, qint64 size, QByteArray ct,
                                      QByteArray ctSha256) = 0;
  // The bytes; none when the blob has expired or is gone. A body longer than
  // expectedSize plus 1,024 bytes fails.
  virtual QCoro::Task<std::optional<QByteArray>> download(QString url, qint64 expectedSize) = 0;
  // Whether the URL is a download URL of the relay's own blob store, the
  // only place a peer may send us to.
  virtual bool isRelayBlobUrl(const QString& url) const = 0;
};

}  // namespace velaro::app::messaging
