/*
 * Keeps one copy running per data folder by means of a local socket named after that folder. A
 * starting copy must first ask for a running one and only listen when none answers, because
 * listening may delete the existing socket file. The listening copy turns each request line it
 * receives into a signal.
 */
#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace velaro::host {
namespace {

constexpr int kConnectTimeoutMs = 1000;
// The newline matters: the receiver acts on complete lines only.
const QByteArray kRaiseRequest = "raise\n";

}  // namespace

QString SingleInstance::socketPathFor(const QString& dataFolder) {
  // The folder's path can be long and hold anything; its hash names the socket.
  const QByteArray folder = QDir(dataFolder).absolutePath().toUtf8();
  // Sixteen hex digits keep 64 bits of the hash and a short socket name.
  const QString tag = QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16));
  return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
      .filePath(QStringLiteral("SorvaniChat.%1.SingleInstance").arg(tag));
}

SingleInstance::SingleInstance(QString socketPath) : socketPath_(std::move(socketPath)) {
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

bool SingleInstance::askRunningInstanceToRaise() {
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  socket.write(kRaiseRequest);
  // Waits for the write, since the caller may exit without running an event loop. A connection
  // alone already counts as a running copy.
  socket.waitForBytesWritten(kConnectTimeoutMs);
  socket.disconnectFromServer();
  return true;
}

void SingleInstance::listen() {
  // Has to be set before listening, as it governs the access rights the socket is created with.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (server_.listen(socketPath_)) return;
  // Nobody answered on it, so the socket file is a dead copy's.
  QLocalServer::removeServer(socketPath_);
  if (!server_.listen(socketPath_)) {
    qWarning().noquote() << "single-instance socket unavailable:" << server_.errorString();
  }
}

void SingleInstance::onConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // A request that arrives in pieces stays buffered until its newline is there.
      while (socket->canReadLine()) {
        if (socket->readLine() == kRaiseRequest) emit raiseRequested();
      }
    });
  }
}

}  // namespace velaro::host

#include "moc_single_instance.cpp"
