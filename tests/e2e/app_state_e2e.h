#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <QUuid>
#include <functional>
#include <memory>
#include <vector>

#include "media/socket_blob_http.h"
#include "relay_client/qt_http_transport.h"
#include "relay_client/qt_ws_link.h"
#include "relay_client/relay_endpoint.h"
#include "relay_process.h"
#include "runtime/virtual_clock.h"
#include "secret_store/libsecret_secret_store.h"
#include "app/support/no_message_sound.h"
#include "state/app_state.h"
#include "store/local_store.h"

// Application states against the real relay on loopback, the real core, real
// encrypted databases and the real Secret Service (a private one for the test
// program). Each side has its own data folder and its own part of the secret
// store, and can be restarted from them as the program would be. The clock is
// virtual, starting at the real time (the relay checks signed times).
namespace velaro::app::testing {

// One side's entries of the shared Secret Service, under a prefix of its own,
// so that two sides in one process each see only their identities.
class SideSecrets final : public SecretStore {
 public:
  explicit SideSecrets(QString side) : prefix_(side + QStringLiteral(":")) {}
  QCoro::Task<std::map<QString, SecretBytes>> readAll() override;
  QCoro::Task<std::optional<SecretBytes>> read(QString key) override;
  QCoro::Task<void> write(QString key, SecretBytes value) override;
  QCoro::Task<void> remove(QString key) override;

 private:
  QString prefix_;
  LibsecretSecretStore store_;
};

// An identity made by the core from a fresh recovery phrase.
struct CreatedIdentity {
  MasterPtr identity;
  AccountPtr account;
};

class AppStateE2E : public ::testing::Test {
 public:
  struct Side {
    explicit Side(const QString& sideName, const RelayEndpoint& endpoint)
        // The tests of one program share the Secret Service: a side sees only
        // its own entries, also when a later test reuses its name.
        : name(sideName),
          secrets(sideName + QLatin1Char('@') + QUuid::createUuid().toString(QUuid::WithoutBraces)),
          http(endpoint),
          sockets(endpoint),
          blobs(endpoint) {}
    AppState& operator*() const { return *state; }
    AppState* operator->() const { return state.get(); }

    QString name;
    QTemporaryDir folder;
    SideSecrets secrets;
    media::NoMessageSound sound;
    QtHttpTransport http;
    QtWsConnector sockets;
    SocketBlobHttp blobs;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AppState> state;
    // Used by the next start: the services of later subsystems the test plays.
    std::function<AppServices()> services;
  };

 protected:
  AppStateE2E();
  // The relay started with these arguments besides its test faults.
  explicit AppStateE2E(std::vector<std::string> relayArgs);
  ~AppStateE2E() override;

  // A side with an empty data folder, started and loaded; services: those
  // of later subsystems the test plays, for every start of the side.
  Side& newSide(const QString& name, std::function<AppServices()> services = {});
  // Shuts the side's state down (its final save awaited) and loads a new one
  // from the same folder and secrets.
  void restart(Side& side);
  // The two halves of a restart, for what happens while the side is away.
  void stop(Side& side);
  void start(Side& side);
  // An identity with one sub-account, written to the secret store and the
  // store the way the program does, made current; not yet saved.
  CreatedIdentity createIdentity(Side& side, const QString& username);
  // Lets due timers run and the save chain finish.
  void settle(Side& side);
  // Moves the virtual clock on to the real time when it has fallen behind.
  // The relay checks signed times against its real clock: a long set-up on a
  // loaded machine, with the virtual clock standing, would leave it out of
  // the relay's window.
  void catchUpWithRealTime();

  relay_client::RelayProcess relay_;
  VirtualClock clock_;
  // Used by the next start of any side: the microphone's answer; the machine's devices decide when empty.
  calls::MicPermission micPermission_;
  RelayEndpoint endpoint_;
  std::vector<std::unique_ptr<Side>> sides_;
};

}  // namespace velaro::app::testing
