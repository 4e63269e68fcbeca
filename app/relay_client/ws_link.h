#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

// The edge between the relay socket and the network, so that tests play the
// relay's side of a connection themselves.
namespace velaro::app {

// What a link reports, on the event loop. After closed or failed nothing more
// is reported.
struct WsLinkEvents {
  std::function<void()> opened;
  std::function<void(const QString& error)> failed;  // the connection never opened
  std::function<void(const QString& text)> text;
  std::function<void()> binary;
  std::function<void(int code, const QString& reason)> closed;  // the stream ended, cleanly or not
};

// One WebSocket connection. Destroying it drops the connection at once; it
// may be destroyed from inside one of its own events.
class WsLink {
 public:
  virtual ~WsLink() = default;
  virtual void open(const QUrl& url) = 0;
  virtual bool isOpen() const = 0;
  virtual void sendText(const QString& text) = 0;
  // Starts the closing handshake; closed follows.
  virtual void close() = 0;
};

class WsConnector {
 public:
  virtual ~WsConnector() = default;
  virtual std::unique_ptr<WsLink> create(WsLinkEvents events) = 0;
};

}  // namespace velaro::app
