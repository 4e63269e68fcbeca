/*
 * Wraps a QWebSocket as a WsLink and forwards its signals to the WsLinkEvents callbacks.
 * QtWsConnector works out the TLS configuration once and hands it to each link it creates. A link
 * reports its end at most once: as closed when the connection had opened, as failed when it had
 * not.
 */
#include "relay_client/qt_ws_link.h"

#include <QWebSocket>

namespace velaro::app {
namespace {

class QtWsLink final : public WsLink {
 public:
  QtWsLink(const QSslConfiguration& tls, WsLinkEvents events)
      : socket_(new QWebSocket), events_(std::make_shared<WsLinkEvents>(std::move(events))) {
    socket_->setSslConfiguration(tls);
    // Each handler holds the events and the socket, not the link, so the
    // link may go away inside one of them.
    auto opened = std::make_shared<bool>(false);
    auto ended = std::make_shared<bool>(false);
    QObject::connect(socket_, &QWebSocket::connected, socket_, [events = events_, opened] {
      *opened = true;
      events->opened();
    });
    QObject::connect(socket_, &QWebSocket::textMessageReceived, socket_,
                     [events = events_](const QString& text) { events->text(text); });
    QObject::connect(socket_, &QWebSocket::binaryMessageReceived, socket_,
                     [events = events_](const QByteArray&) { events->binary(); });
    QObject::connect(socket_, &QWebSocket::disconnected, socket_, [events = events_, socket = socket_, opened, ended] {
      // exchange returns the old value, so the first signal sets the flag and goes on, and a
      // repeated one stops here.
      if (std::exchange(*ended, true)) return;
      if (*opened) {
        events->closed(static_cast<int>(socket->closeCode()), socket->closeReason());
      } else {
        events->failed(socket->errorString());
      }
    });
  }

  ~QtWsLink() override {
    // Comes first, since abort() can emit disconnected, which would call back into an owner that
    // is letting go of the link.
    QObject::disconnect(socket_, nullptr, nullptr, nullptr);
    socket_->abort();
    // The destructor may run inside one of the socket's own handlers, so the socket must outlive
    // this call.
    socket_->deleteLater();
  }

  void open(const QUrl& url) override { socket_->open(url); }
  bool isOpen() const override { return socket_->state() == QAbstractSocket::ConnectedState; }
  void sendText(const QString& text) override { socket_->sendTextMessage(text); }
  void close() override { socket_->close(); }

 private:
  QWebSocket* socket_;
  std::shared_ptr<WsLinkEvents> events_;
};

}  // namespace

QtWsConnector::QtWsConnector(const RelayEndpoint& endpoint) : tls_(relayTlsConfiguration(endpoint)) {}

std::unique_ptr<WsLink> QtWsConnector::create(WsLinkEvents events) {
  return std::make_unique<QtWsLink>(tls_, std::move(events));
}

}  // namespace velaro::app
