#pragma once

#include <QCoreApplication>
#include <memory>

#include "app/screens/scripted_ui_host.h"
#include "call_screens/call_page_services.h"
#include "chat_fixture.h"
#include "listed_media_devices.h"
#include "relay_client/one_shot.h"
#include "support/recording_channels.h"

// What the 1:1 and the group call page tests share over the chat fixture:
// the host's call channel recorded, a scripted room call picker, the listed
// audio outputs and the closes the page asked for.
namespace velaro::app::testing {

// What the channels got since the given call, one line each (method and
// arguments); the count moves on.
inline QStringList channelLines(velaro::testing::RecordingChannels& channels, std::size_t& seen) {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  QStringList sent;
  for (std::size_t at = seen; at < channels.calls.size(); ++at) {
    const velaro::testing::ChannelCall& call = channels.calls[at];
    QString line = call.method;
    for (auto argument = call.arguments.cbegin(); argument != call.arguments.cend(); ++argument) {
      line += QLatin1Char(' ') + argument.key() + QLatin1Char('=') + argument.value().toString();
    }
    sent << line;
  }
  seen = channels.calls.size();
  return sent;
}

// Whom the room call picker picks, and the room calls opened.
class ScriptedRoomPages final : public calls::RoomCallPages {
 public:
  QCoro::Task<std::optional<QStringList>> pick(QStringList candidates, QStringList joined, NameOf) override {
    offered = candidates;
    offeredJoined = joined;
    co_return picked;
  }
  void open(AccountPtr, QList<FriendPtr> members, bool video, calls::RoomUpgrade upgrade) override {
    QStringList sids;
    for (const FriendPtr& member : members) sids << member->sid;
    opened << sids.join(',') + (video ? " video " : " voice ") + upgrade.callId;
  }
  std::optional<QStringList> picked;
  QStringList offered;
  QStringList offeredJoined;
  QStringList opened;
};

class CallPageTest : public ChatTest {
 protected:
  // What a page made by the test works with, over the test's call service.
  template <typename Service>
  calls::CallPageServices<Service> pageServices(Service& calls) {
    return {.state = state(),
            .calls = calls,
            .device = device,
            .ui = ui,
            .clock = clock_,
            .rooms = rooms,
            .mediaDevices = mediaDevices};
  }

  // The new page, shown: its closes are recorded.
  template <typename Screen>
  std::unique_ptr<Screen> shown(std::unique_ptr<Screen> screen) {
    QObject::connect(screen.get(), &Screen::closeRequested, [this](bool minimized) { closes << minimized; });
    clock_.advance(0);
    return screen;
  }

  // The microphone question stays open until the test answers it.
  std::shared_ptr<OneShot<bool>> holdMicQuestion() {
    auto answer = std::make_shared<OneShot<bool>>();
    micAnswer_ = [answer]() -> QCoro::Task<bool> { co_return co_await *answer; };
    return answer;
  }

  // What the host's call channel got since the last look.
  QStringList sentToDevice() { return channelLines(channels, seenDeviceCalls); }

  velaro::testing::RecordingChannels channels;
  calls::PlatformCallDevice device{channels};
  std::size_t seenDeviceCalls = 0;
  ScriptedUiHost ui;
  ScriptedRoomPages rooms;
  ListedMediaDevices mediaDevices;
  QList<bool> closes;
};

}  // namespace velaro::app::testing
