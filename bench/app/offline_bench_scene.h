#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>
#include <QTemporaryDir>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/support/no_message_sound.h"
#include "fake_blob_http.h"
#include "fake_transports.h"
#include "runtime/virtual_clock.h"
#include "state/app_state.h"
#include "state/start_up.h"
#include "store/local_store.h"
#include "support/secret_service/fake_secret_store.h"

// What the pane benchmarks share: an application state in memory with one
// identity, one account and one friend, and a page made offscreen with its
// first frame drawn.
namespace velaro::app {

inline void expectInBench(bool condition, const char* what) {
  if (!condition) {
    std::cerr << "benchmark check failed: " << what << "\n";
    std::abort();
  }
}

struct OfflineAccountScene {
  QTemporaryDir folder;
  velaro::testing::FakeSecretStore secrets;
  VirtualClock clock;
  testing::FakeHttpTransport http;
  testing::FakeWsConnector sockets;
  testing::FakeBlobHttp blobs{clock};
  media::NoMessageSound sound;
  LocalStore store{folder.path()};
  std::unique_ptr<AppState> state;
  AccountPtr account;
  FriendPtr peer;

  // A demo friend sends nothing to a relay. The favorites are the
  // application's own, so that a note's saves are written as they are there.
  explicit OfflineAccountScene(bool demoPeer) {
    AppServices services;
    services.favorites = [this](AppState& made) { return stateFavoriteService(made, clock); };
    state = std::make_unique<AppState>(secrets, sound, store,
                                       AppStateOptions{.clock = clock,
                                                       .http = http,
                                                       .sockets = sockets,
                                                       .blobs = blobs,
                                                       .relayHost = QStringLiteral("relay.invalid"),
                                                       .underTest = false,
                                                       .hasNetwork = {},
                                                       .micPermission = {},
                                                       .services = std::move(services)});
    auto identity = std::make_shared<models::MasterAccount>(QStringLiteral("bench"),
                                                            SecretBytes::copyOf(QByteArray(32, 1)));
    account = std::make_shared<models::SubAccount>(
        SubAccountKeys{
            .sid = "sid-me", .uid = "uid-me", .username = "me", .ik_pub = QByteArray(32, 's'), .ik_seed = {}},
        *identity);
    identity->subs.append(account);
    peer = std::make_shared<models::Friend>(QStringLiteral("sid-friend"));
    peer->nickname = QStringLiteral("Friend");
    peer->demo = demoPeer;
    account->friends.append(peer);
    state->holdIdentity(identity);
    state->setMaster(identity);
    state->setCurrent(account);
  }
};

// The QML type `page` made with `model` as its property `property`, placed in
// the window and drawn once.
inline std::unique_ptr<QQuickItem> openBenchPage(QQmlEngine& engine, QQuickWindow& window, const char* page,
                                                 const QVariantMap& properties) {
  QQmlComponent component(&engine);
  component.setData(QByteArray("import Sorvani.App\n") + page + " {}\n", QUrl());
  std::unique_ptr<QObject> made(component.createWithInitialProperties(properties));
  auto* item = qobject_cast<QQuickItem*>(made.get());
  expectInBench(item != nullptr, "the page is made");
  made.release();
  item->setParentItem(window.contentItem());
  item->setSize(window.size());
  expectInBench(!window.grabWindow().isNull(), "the first frame renders");
  return std::unique_ptr<QQuickItem>(item);
}

inline std::unique_ptr<QQuickItem> openBenchPage(QQmlEngine& engine, QQuickWindow& window, const char* page,
                                                 const char* property, QObject& model) {
  return openBenchPage(engine, window, page, {{QString::fromLatin1(property), QVariant::fromValue(&model)}});
}

}  // namespace velaro::app
