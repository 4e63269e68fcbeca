#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "media/blob_client.h"
#include "media/socket_blob_http.h"
#include "memory_group_state.h"
#include "media/socket_http_transport.h"
#include "relay_client/qt_ws_link.h"
#include "relay_client/relay_client.h"
#include "relay_client/relay_endpoint.h"
#include "relay_client/relay_socket.h"
#include "runtime/clock.h"
#include "runtime/serial_queue.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/group/blob_client_store.h"
#include "services/messaging/group/group_messenger.h"

// One client of the end-to-end tests: its own identity and sub-account, its
// in-memory application state, a relay client, blob client and socket over
// real HTTPS and WebSocket, the 1:1 engine and the group engine. The socket's
// "msg" frames go through one serial chain into the 1:1 engine, as the
// messenger's connections hand them on; its group frames go to the group
// engine.
namespace velaro::app::testing {

class DirectClient final : public messaging::ConnectionLinks, public messaging::GroupLinks {
 public:
  DirectClient(const RelayEndpoint& endpoint, Clock& clock, QString username);
  ~DirectClient() override;

  // Derives the identity and the sub-account from a fresh recovery phrase.
  QCoro::Task<void> createIdentity();
  // Starts or restarts the socket (after a relay restart, a reconnect).
  void connect();
  QCoro::Task<void> disconnect();
  // Ends the client for good: the socket, then the frames under way and the
  // group engine's work, which must not outlive the client.
  QCoro::Task<void> close();

  const QString& sid() const { return account->sid(); }
  FriendPtr friendOf(const QString& sid) const;
  bool socketConnected() const { return socket_ && socket_->connected(); }
  bool chainIdle() const { return frames_.isIdle(); }

  bool offlineIdentity(const models::MasterAccount& identity) const override;
  void subscribe(models::SubAccount& subAccount) override;
  void startMaintainTimer() override {}
  void markInUseElsewhere(models::SubAccount& subAccount) override;
  bool ack(const QString& identityId, const QString& sid, const QList<QString>& ids) override;

  RelayClient& relayClient() override { return relay; }
  RelaySocket* groupLinkOf(const QString& identityId) const override;
  bool isOffline(const QString&) const override { return identityOffline; }
  QCoro::Task<QString> sendSystemByMk(AccountPtr subAccount, FriendPtr contact, QString kind,
                                      QByteArray payload) override;

  QString username;
  Clock& clock;
  MemoryGroupState state;
  AccountPtr account;
  RelayClock relayClock;
  SocketHttpTransport http;
  QtWsConnector sockets;
  RelayClient relay;
  SocketBlobHttp blobHttp;
  BlobClient blobClient;
  messaging::BlobClientStore blobs;
  messaging::GroupMessenger groups;
  messaging::DirectMessaging engine;
  QString host;

  std::function<void(const Frame&)> frameTap;  // sees each "msg" frame first
  std::function<void(const Frame&)> groupFrameTap;  // sees each group frame first
  int framesReceived = 0;
  double handlingSeconds = 0;  // summed time of the engine's item handling
  int acked = 0;
  int inUseElsewhereMarks = 0;
  bool identityOffline = false;  // as if the user took the identity off line

 private:
  QList<AuthEntry> authEntries(const QString& nonce) const;
  QCoro::Task<void> timedHandle(Frame frame);

  std::unique_ptr<RelaySocket> socket_;
  SerialQueue frames_;
};

}  // namespace velaro::app::testing
