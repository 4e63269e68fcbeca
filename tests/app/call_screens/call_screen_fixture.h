#pragma once

#include <QCoreApplication>
#include <memory>

#include "app/desktop/scripted_ui_host.h"
#include "call_screens/call_guards.h"
#include "call_screens/call_screen.h"
#include "chat_fixture.h"
#include "held_call_service.h"
#include "listed_media_devices.h"
#include "support/recording_channels.h"

// The 1:1 call page over the chat fixture's account and friend, with a call
// service the test drives, the host's call channel recorded and a scripted
// room call picker.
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

class CallScreenTest : public ChatTest {
 protected:
  CallScreenTest() {
    services_ = [this](AppServices& services) {
      services.calls = [this](AppState&, Messenger&, calls::TurnFetch) {
        auto made = std::make_unique<HeldCallService>();
        calls_ = made.get();
        return made;
      };
    };
    groupCall_ = &groupCall;
    reload();
    calls_->placed = callIn(calls::CallPhase::outgoing);
  }
  ~CallScreenTest() override { setCallScreenOpen(state(), false); }

  std::unique_ptr<calls::CallScreen> open(FriendPtr contact = {}, calls::CallStart start = {}) {
    auto screen = std::make_unique<calls::CallScreen>(
        calls::CallScreenServices{
            .state = state(), .calls = *calls_, .device = device, .ui = ui, .clock = clock_, .rooms = rooms,
            .mediaDevices = mediaDevices},
        std::move(contact), std::move(start));
    QObject::connect(screen.get(), &calls::CallScreen::closeRequested, [this](bool minimized) { closes << minimized; });
    clock_.advance(0);
    return screen;
  }

  calls::CallStart placing(bool video = false) {
    return [this, video] { return calls_->startCall(account_, peer_, video); };
  }

  calls::CallInfo callIn(calls::CallPhase phase, bool outgoing = true) const {
    return {.callId = "call-1",
            .accountSid = account_->sid(),
            .peerSid = peer_->sid,
            .outgoing = outgoing,
            .phase = phase};
  }

  // What the host's call channel got since the last look.
  QStringList sentToDevice() { return channelLines(channels, seenDeviceCalls); }

  HeldCallService* calls_ = nullptr;
  ScriptedGroupCalls groupCall;
  velaro::testing::RecordingChannels channels;
  calls::PlatformCallDevice device{channels};
  std::size_t seenDeviceCalls = 0;
  ScriptedUiHost ui;
  ScriptedRoomPages rooms;
  ListedMediaDevices mediaDevices;
  QList<bool> closes;
};

}  // namespace velaro::app::testing
