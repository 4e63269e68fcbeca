#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>
#include <QTemporaryDir>
#include <memory>

#include "offline_state.h"
#include "state/start_up.h"
#include "support/secret_service/fake_secret_store.h"

// What the pane benchmarks share: an application state in memory with one
// identity, one account and one friend, and a page made offscreen with its
// first frame drawn.
namespace velaro::app {

struct OfflineAccountScene : OfflineSurroundings {
  QTemporaryDir folder;
  velaro::testing::FakeSecretStore secrets;
  LocalStore store{folder.path()};
  std::unique_ptr<AppState> state;
  AccountPtr account;
  FriendPtr peer;

  // A demo friend sends nothing to a relay. The favorites are the
  // application's own, so that a note's saves are written as they are there.
  explicit OfflineAccountScene(bool demoPeer) : state(make(secrets, store, realFavorites())) {
    auto identity = std::make_shared<models::MasterAccount>(QStringLiteral("bench"),
                                                            SecretBytes::copyOf(QByteArray(32, 1)));
    const BenchAccount added = addBenchAccount(*state, identity, demoPeer);
    account = added.account;
    peer = added.peer;
  }

 private:
  AppServices realFavorites() {
    AppServices services;
    services.favorites = [this](AppState& made) { return stateFavoriteService(made, clock); };
    return services;
  }
};

// The QML type `page` made with `model` as its property `property`, as the
// program makes a page: in the window and at its size before its bindings
// run, as a sized Loader does (made at 0 x 0 and sized after, every row of a
// list is laid out twice), with the window's incubation controller, which the
// program's QQuickView gives its engine; then drawn once.
inline std::unique_ptr<QQuickItem> openBenchPage(QQmlEngine& engine, QQuickWindow& window, const char* page,
                                                 const QVariantMap& properties) {
  if (engine.incubationController() == nullptr) engine.setIncubationController(window.incubationController());
  QQmlComponent component(&engine);
  component.setData(QByteArray("import Sorvani.App\n") + page + " {}\n", QUrl());
  QVariantMap placed = properties;
  placed.insert(QStringLiteral("parent"), QVariant::fromValue(window.contentItem()));
  placed.insert(QStringLiteral("width"), window.width());
  placed.insert(QStringLiteral("height"), window.height());
  std::unique_ptr<QObject> made(component.createWithInitialProperties(placed));
  auto* item = qobject_cast<QQuickItem*>(made.get());
  expectInBench(item != nullptr, "the page is made");
  made.release();
  expectInBench(!window.grabWindow().isNull(), "the first frame renders");
  return std::unique_ptr<QQuickItem>(item);
}

inline std::unique_ptr<QQuickItem> openBenchPage(QQmlEngine& engine, QQuickWindow& window, const char* page,
                                                 const char* property, QObject& model) {
  return openBenchPage(engine, window, page, {{QString::fromLatin1(property), QVariant::fromValue(&model)}});
}

}  // namespace velaro::app
