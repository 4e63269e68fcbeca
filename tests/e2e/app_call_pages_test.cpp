// Two application states, each with the window's call layer drawn in a view
// of its own, call each other through the real relay and coturn on test
// sources: the callee answers by clicking, both pages show the call
// connected with the other's picture, the caller hangs up by clicking, and
// both call logs keep the call.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include "app_chat_e2e.h"
#include "call_screens/room_call_pages.h"
#include "host_channels/host_channels.h"
#include "screens/calls/window_call_pages.h"
#include "screens/kit/window_ui_host.h"
#include "services/calls/webrtc_call_media.h"
#include "state/call_ports.h"
#include "support/build_paths.h"
#include "support/quick_find.h"
#include "support/test_source_backend.h"
#include "support/wait_for.h"
#include "turn_server_process.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Started before the relay, which hands out its credentials.
struct TurnServerFirst {
  relay_client::TurnServerProcess turn;
};

// These calls stay 1:1: nobody is invited.
class NoRoomCalls final : public calls::RoomCallPages {
 public:
  QCoro::Task<std::optional<QStringList>> pick(QStringList, QStringList, NameOf) override { co_return std::nullopt; }
  void open(AccountPtr, QList<FriendPtr>, bool, calls::RoomUpgrade) override {}
};

// One side's window: its call layer with the pages over its state.
struct CallWindow {
  CallWindow(AppState& state, Clock& clock) : ui(clock), pages(state, ui, clock, device, rooms) {
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    WindowUiHost::install(engine, ui);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1000, 680);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Sorvani.App\n"
                      "Item { property QtObject pages; CallLayer { anchors.fill: parent; pages: parent.pages } }\n",
                      QUrl());
    QObject* root = component.createWithInitialProperties({{"pages", QVariant::fromValue<QObject*>(&pages)}});
    EXPECT_NE(root, nullptr) << component.errorString().toStdString();
    view.setContent(QUrl(), &component, root);
    view.show();
  }
  ~CallWindow() { view.setContent(QUrl(), nullptr, nullptr); }

  QQuickItem* find(const char* name) { return velaro::testing::findItem(view.rootObject(), name); }
  bool shows(const char* name) {
    QQuickItem* item = find(name);
    return item && item->isVisible();
  }
  // A click in the middle of the element, as the pointer gives it.
  void click(const char* name) {
    QQuickItem* item = find(name);
    ASSERT_TRUE(item && item->isVisible()) << name;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
  }
  bool seesPicture(const char* name) {
    QQuickItem* item = find(name);
    auto* sink = item ? item->property("videoSink").value<QVideoSink*>() : nullptr;
    return sink && sink->videoFrame().isValid();
  }

  NoHostChannels channels;
  calls::PlatformCallDevice device{channels};
  NoRoomCalls rooms;
  WindowUiHost ui;
  WindowCallPages pages;
  QQmlEngine engine;
  QQuickView view{&engine, nullptr};
};

class AppCallPagesTest : protected TurnServerFirst, public AppChatE2E {
 protected:
  AppCallPagesTest() : AppChatE2E(turn.relay_args()) {
    micPermission_ = []() -> QCoro::Task<bool> { co_return true; };
  }

  Person withTestSources(const QString& name) {
    return online(name, [this] {
      AppServices services;
      services.calls = [this](AppState& state, Messenger&, calls::TurnFetch turnServers) {
        return makeDirectCallService(state, state.direct(), clock_, std::move(turnServers), [this] {
          return std::make_unique<calls::WebRtcCallMedia>(
              clock_, calls::WebRtcCallMediaSettings{.backend = std::make_shared<TestSourceBackend>()});
        });
      };
      return services;
    });
  }

  static bool inPhase(const Person& person, calls::CallPhase phase) {
    const auto call = person.state().calls()->call();
    return call && call->phase == phase;
  }
};

TEST_F(AppCallPagesTest, TheCalleeAnswersByClickingAndBothSeeEachOtherUntilTheCallerHangsUp) {
  Person alice = withTestSources("alice");
  Person bob = withTestSources("bob");
  befriend(alice, bob);
  CallWindow aliceWindow(alice.state(), clock_);
  CallWindow bobWindow(bob.state(), clock_);

  aliceWindow.pages.open(*alice.state().calls(), alice.account, friendOf(alice, bob.sid()), true);
  ASSERT_TRUE(waitAdvancing(clock_, [&] { return bobWindow.shows("call-accept"); }))
      << "the incoming call opens the callee's page by itself";
  EXPECT_TRUE(aliceWindow.shows("call-hangup")) << "the caller's page calls out";
  bobWindow.click("call-accept");

  // Connected, each showing the other's picture and its own camera.
  for (CallWindow* window : {&aliceWindow, &bobWindow}) {
    EXPECT_TRUE(waitAdvancing(clock_, [&] {
      return window->shows("call-bar-hangup") && window->shows("call-peer-video") &&
             window->seesPicture("call-peer-video") && window->seesPicture("call-own-video");
    }));
  }
  EXPECT_TRUE(inPhase(alice, calls::CallPhase::active));
  EXPECT_TRUE(inPhase(bob, calls::CallPhase::active));

  aliceWindow.click("call-bar-hangup");
  ASSERT_TRUE(waitAdvancing(clock_, [&] { return !aliceWindow.pages.screen() && !bobWindow.pages.screen(); }))
      << "both pages close once the call is over";
  for (const Person* person : {&alice, &bob}) {
    ASSERT_EQ(person->account->callLogs.size(), 1);
    EXPECT_EQ(person->account->callLogs[0].result, models::CallResult::talked);
    EXPECT_TRUE(person->account->callLogs[0].video);
  }
  EXPECT_EQ(alice.account->callLogs[0].peer, bob.sid());
  EXPECT_TRUE(alice.account->callLogs[0].out);
  EXPECT_FALSE(bob.account->callLogs[0].out);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
