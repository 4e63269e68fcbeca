/*
 * Walks one call in a group, then one in a room, through the relay client's requests. Creating or
 * joining returns a seat, which the later pull, ping and leave requests must present, and whose
 * pid is the name the other seats see in their roster. The requests build on each other, so their
 * order matters: each count and roster follows from who has joined or left before it.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "models/base64url.h"
#include "relay_client/relay_exception.h"
#include "relay_harness.h"
#include "runtime/uuid_v7.h"
#include "support/qt_await.h"

// The relay client's call-room requests against the real relay: what one
// writes, the other reads.
namespace velaro::app::e2e {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// An offer as a seat's webrtcbin makes it; its connection never comes up.
const QString kOffer = QStringLiteral(
    "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=group:BUNDLE 0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\n"
    "c=IN IP4 0.0.0.0\r\na=ice-ufrag:q8Vb\r\na=ice-pwd:mQ0eUq3RbUj1Fv4nE9xKc7Tz\r\n"
    "a=fingerprint:sha-256 4A:AD:B9:B1:3F:82:18:3B:54:02:12:DF:3E:5D:49:6B:19:E5:7C:AB:4A:AD:B9:B1:3F:82:18:3B:54:"
    "02:12:DF\r\na=setup:actpass\r\na=rtcp-mux\r\na=mid:0\r\na=sendrecv\r\na=rtpmap:111 OPUS/48000/2\r\n");

// fillRange counts in 32-bit words: 8 words of 4 bytes fill the 32 bytes exactly. A change of the
// size has to change both numbers.
QByteArray randomBytes32() {
  QByteArray bytes(32, '\0');
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 8);
  return bytes;
}

// The 200 only stands for a call that did not throw; it is not read from the relay. Exceptions
// other than RelayException pass through and fail the test.
int refusedStatus(QCoro::Task<GroupCallJoined> task) {
  try {
    await(std::move(task));
  } catch (const RelayException& refusal) {
    return static_cast<int>(refusal.status());
  }
  return 200;
}

using GroupCallRoomsTest = RelayConnectionTest;

TEST_F(GroupCallRoomsTest, AGroupCallSeatsItsMembersAndRefusesAWrongToken) {
  RelayClient& client = messenger->relay();
  const QByteArray token = randomBytes32();
  const GroupScope scope{models::toBase64Url(randomBytes32()), token};
  await(client.createGroup(scope.gid, token));
  const QString callId = uuidV7(clock->nowMs());
  const QList<GroupCallTrack> tracks{{"0", "audio"}};

  // Only the token differs from the scope that was registered. The refusal must leave no call
  // behind, which the empty count shows, and the same callId is then free for the real creation.
  EXPECT_EQ(refusedStatus(client.createGroupCall(GroupScope{scope.gid, randomBytes32()}, callId, {}, kOffer, tracks,
                                                false)),
            403);
  EXPECT_EQ(await(client.groupCallCount(scope, callId)), std::nullopt);

  const GroupCallJoined first = await(client.createGroupCall(scope, callId, {}, kOffer, tracks, false));
  EXPECT_TRUE(first.roster.isEmpty());
  // In SDP a port of 0 marks a refused line, so the 9 shows that the audio was accepted.
  EXPECT_TRUE(first.sdp.contains("m=audio 9 ")) << first.sdp.toStdString();
  EXPECT_TRUE(first.sdp.contains("a=candidate:")) << first.sdp.toStdString();
  const GroupCallJoined second = await(client.joinGroupCall(scope, callId, kOffer, tracks));
  // A roster lists the other seats and not the caller's own: the first seat got an empty one, the
  // second sees just the first, while the count of 2 includes both.
  EXPECT_EQ(second.roster, (QList<GroupCallPeer>{{first.seat.pid, {"audio"}}}));
  EXPECT_EQ(await(client.groupCallCount(scope, callId)), std::optional<qint64>(2));

  const GroupCallPull pulled = await(client.pullGroupCall(scope, callId, second.seat, {{"audio", first.seat.pid}}));
  // The relay offers a line for it, named by its mid.
  ASSERT_TRUE(pulled.sdp);
  ASSERT_EQ(pulled.tracks.size(), 1);
  ASSERT_TRUE(pulled.tracks[0].mid);
  EXPECT_TRUE(pulled.sdp->contains(QStringLiteral("a=mid:") + *pulled.tracks[0].mid)) << pulled.sdp->toStdString();
  EXPECT_EQ(pulled.tracks[0].pid, first.seat.pid);
  // Once the first seat has left, the second's ping returns an empty roster and the first's own
  // seat is refused. When the last seat leaves, the count is nullopt rather than 0, as before the
  // call was made.
  await(client.leaveGroupCall(scope, callId, first.seat));
  EXPECT_EQ(await(client.pingGroupCall(scope, callId, second.seat)), QList<GroupCallPeer>{});
  EXPECT_THROW(await(client.pingGroupCall(scope, callId, first.seat)), RelayException);
  await(client.leaveGroupCall(scope, callId, second.seat));
  EXPECT_EQ(await(client.groupCallCount(scope, callId)), std::nullopt);

  // A room scope is a single random value with nothing registered beforehand, unlike the group. A
  // different value is refused with 403, and the joiner with the right one finds one peer, the
  // creator.
  const RoomScope room{randomBytes32()};
  const QString roomCall = uuidV7(clock->nowMs());
  await(client.createGroupCall(room, roomCall, {}, kOffer, tracks, true));
  EXPECT_EQ(refusedStatus(client.joinGroupCall(RoomScope{randomBytes32()}, roomCall, kOffer, tracks)), 403);
  EXPECT_EQ(await(client.joinGroupCall(room, roomCall, kOffer, tracks)).roster.size(), 1);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::e2e
