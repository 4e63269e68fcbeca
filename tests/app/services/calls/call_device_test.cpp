/*
 * Tests how a call's state becomes requests to the host: ringing, ringback, and the in-call state
 * with its proximity and minimized flags. One part calls the platform device directly and reads
 * what the recording channels received. The other puts CallDeviceSync between a scripted call
 * service and that device, changes the shown call and looks at the requests each change adds.
 * Requests go out asynchronously, so the event loop has to be turned before the recording is read.
 */
#include "services/calls/call_device.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <vector>

#include "services/calls/call_device_sync.h"
#include "app/support/scripted_call_service.h"
#include "support/log_capture.h"
#include "support/recording_channels.h"

namespace velaro::app::calls {
namespace VELARO_FILE_SCOPE {

using velaro::testing::LogCapture;
using velaro::testing::RecordingChannels;
using velaro::app::testing::ScriptedCallService;

void settleCallDevice() {
  // Work resumed in one round can post more work for the next, so a single round might return too
  // early.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// "method" or "method on=… proximity=… …" for each call the host got.
std::vector<QString> sentToHost(const RecordingChannels& channels) {
  std::vector<QString> sent;
  for (const auto& call : channels.calls) {
    EXPECT_EQ(call.channel, u"sorvani/call");
    QString line = call.method;
    // The expected lines rely on the arguments being walked in key order: minimized, on,
    // proximity.
    for (auto argument = call.arguments.cbegin(); argument != call.arguments.cend(); ++argument) {
      line += QLatin1Char(' ') + argument.key() + QLatin1Char('=') + argument.value().toString();
    }
    sent.push_back(line);
  }
  return sent;
}

TEST(PlatformCallDevice, ForwardsEachOperationToTheCallChannel) {
  RecordingChannels channels;
  PlatformCallDevice device(channels);
  // The arguments are on, proximity and minimized, the last being false when left out, as the
  // first two expected lines show.
  device.setInCall(true, true);
  device.setInCall(true, false, true);
  device.startRinging(false);
  device.stopRinging();
  device.startRingback();
  device.stopRingback();
  settleCallDevice();
  EXPECT_EQ(sentToHost(channels), (std::vector<QString>{
                                       "inCall minimized=false on=true proximity=true",
                                       "inCall minimized=true on=true proximity=false",
                                       "startRinging sound=false",
                                       "stopRinging",
                                       "startRingback",
                                       "stopRingback",
                                   }));
}

TEST(PlatformCallDevice, FailuresReachNoCallerAndOnlyAPresentChannelsAreLogged) {
  RecordingChannels channels;
  PlatformCallDevice device(channels);
  LogCapture log;
  // The same request fails in two ways: a channel without an implementation leaves no log line,
  // while another platform error does. Neither reaches the caller, since startRingback returns
  // normally both times.
  channels.answer = [](const velaro::testing::ChannelCall& call) -> QVariant {
    throw MissingChannelImplementation(call.channel, call.method);
  };
  device.startRingback();
  settleCallDevice();
  // The capture accumulates, so the silent failure has to be checked before the logged one is
  // provoked.
  EXPECT_FALSE(log.lines().join('\n').contains(u"call device"));
  channels.answer = [](const velaro::testing::ChannelCall&) -> QVariant { throw HostPlatformError(QStringLiteral("x")); };
  device.startRingback();
  settleCallDevice();
  EXPECT_TRUE(log.lines().join('\n').contains(u"call device startRingback failed: "));
}

// The account sid S-me and the peer sid S-peer differ, so a test can tell which of them the
// ringtone switch was asked for.
CallInfo callIn(CallPhase phase, bool outgoing, bool video = false, bool speaker = false) {
  return {.callId = QStringLiteral("c1"),
          .accountSid = QStringLiteral("S-me"),
          .peerSid = QStringLiteral("S-peer"),
          .outgoing = outgoing,
          .phase = phase,
          .speaker = speaker,
          .video = video};
}

class CallDeviceSyncTest : public ::testing::Test {
 protected:
  // What the host got since the last look.
  std::vector<QString> sentSinceLastLook() {
    settleCallDevice();
    std::vector<QString> all = sentToHost(channels);
    // The recording is not cleared between looks; seen marks how far it was read. With two
    // requests seen and three recorded, only the third is returned.
    std::vector<QString> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
    seen = all.size();
    return fresh;
  }

  void show(std::optional<CallInfo> shown) {
    // The scripted service is built on current, so the new value must be in place before the
    // listeners are told.
    current = std::move(shown);
    calls.changed();
  }

  RecordingChannels channels;
  PlatformCallDevice device{channels};
  std::optional<CallInfo> current;
  ScriptedCallService calls{current};
  std::vector<QString> ringtoneAskedFor;
  bool ringtoneOn = true;
  std::size_t seen = 0;
  // Declared last, so it is built after the objects it uses and destroyed before them. Going away
  // can still send requests through the device, which must therefore outlive it, as must the two
  // ringtone members its callback touches.
  CallDeviceSync sync{calls, device, [this](const QString& sid) {
                        ringtoneAskedFor.push_back(sid);
                        return ringtoneOn;
                      }};
};

TEST_F(CallDeviceSyncTest, APlacedVoiceCallPlaysRingbackUntilAnsweredAndKeepsAwakeUntilItEnds) {
  struct Step {
    const char* name;
    std::optional<CallInfo> shown;
    std::vector<QString> sent;
  };
  // Each row lists only the requests its change adds. An empty list means the host's state stays
  // as it was: going from connecting to active, or on to reconnecting, repeats nothing. The
  // in-call state ends at the ended phase already, so clearing the call afterwards adds no
  // request.
  const Step steps[] = {
      {"calling out", callIn(CallPhase::outgoing, true),
       {"startRingback", "inCall minimized=false on=true proximity=true"}},
      {"answered", callIn(CallPhase::connecting, true), {"stopRingback"}},
      {"connected", callIn(CallPhase::active, true), {}},
      {"the loudspeaker needs no proximity sensor", callIn(CallPhase::active, true, false, true),
       {"inCall minimized=false on=true proximity=false"}},
      {"reconnecting", callIn(CallPhase::reconnecting, true, false, true), {}},
      {"ended", callIn(CallPhase::ended, true, false, true), {"inCall minimized=false on=false proximity=false"}},
      {"cleared", std::nullopt, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    show(step.shown);
    EXPECT_EQ(sentSinceLastLook(), step.sent);
  }
}

TEST_F(CallDeviceSyncTest, AnIncomingCallRingsWithTheIdentitysRingtoneSwitchUntilAnswered) {
  ringtoneOn = false;
  // A video call, hence proximity=false although the loudspeaker flag is off.
  show(callIn(CallPhase::ringing, false, true));
  EXPECT_EQ(sentSinceLastLook(),
            (std::vector<QString>{"startRinging sound=false", "inCall minimized=false on=true proximity=false"}));
  // The switch is asked once, for the account being called. Being off, it mutes the ring but does
  // not suppress startRinging.
  EXPECT_EQ(ringtoneAskedFor, std::vector<QString>{"S-me"});
  show(callIn(CallPhase::connecting, false, true));
  EXPECT_EQ(sentSinceLastLook(), std::vector<QString>{"stopRinging"});
}

TEST(CallDeviceSync, GoingAwayStopsTheRingAndTheInCallStateItStarted) {
  RecordingChannels channels;
  PlatformCallDevice device(channels);
  std::optional<CallInfo> current = callIn(CallPhase::ringing, false);
  ScriptedCallService calls(current);
  {
    CallDeviceSync sync(calls, device, [](const QString&) { return true; });
    settleCallDevice();
    // The call was already ringing when the sync was built, so its start requests are let through
    // and dropped here. What remains afterwards comes from the destructor at the end of this
    // block.
    channels.calls.clear();
  }
  settleCallDevice();
  EXPECT_EQ(sentToHost(channels),
            (std::vector<QString>{"stopRinging", "inCall minimized=false on=false proximity=false"}));
  // The sync must also have removed its listener, or a later change would call into a destroyed
  // object.
  EXPECT_FALSE(calls.listened());
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::calls
