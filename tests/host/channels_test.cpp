/*
 * Calls the channels directly, without a window or an audio device. A call goes in through
 * invokeMethod with a QVariant argument, and await yields the reply, where an invalid QVariant
 * means success with nothing to return; a refused call surfaces as an exception. The sound and
 * call channels both act on a SoundPlayers, which looks up files in a temporary folder and plays
 * them through FakeSoundOutput, so the tests judge a call by the states recorded there.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "channels/call_channel.h"
#include "channels/channel_arguments.h"
#include "channels/channel_set.h"
#include "channels/secure_channel.h"
#include "channels/sound_channel.h"
#include "fake_sound_output.h"
#include "support/qt_await.h"

namespace velaro::host {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// When a key is given twice the later value wins, since insert replaces.
QVariant map(std::initializer_list<std::pair<QString, QVariant>> entries) {
  QVariantMap result;
  for (const auto& [key, value] : entries) result.insert(key, value);
  return result;
}

// Counts calls instead of keeping an on/off state, so a needless second hold shows up as a wrong
// number.
class CountingKeepAwake final : public KeepAwake {
 public:
  void hold() override { ++holds; }
  void release() override { ++releases; }
  int holds = 0;
  int releases = 0;
};

class SoundFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The files stay empty because only their names matter: the fake output records a path and
    // never opens it. There is no message_b, which the test of fileless tones relies on.
    for (const char* file : {"message_a.wav", "sent.wav", "ringtone_loop.m4a"}) touch(file);
  }
  void touch(const QString& name) {
    QFile file(QDir(folder.path()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

  QTemporaryDir folder;
  testing::FakeSoundOutput output;
  // Declared last because it is built from folder and output; members are destroyed in reverse, so
  // both also outlive it.
  SoundPlayers players{folder.path(), output};
};

TEST(ChannelArguments, ReadOnlyValuesOfTheAskedTypeFromAMap) {
  const QString key = QStringLiteral("tone");
  EXPECT_EQ(stringArgument(map({{key, QStringLiteral("sent")}}), key), QStringLiteral("sent"));
  // QVariant could convert 3 to "3"; the argument readers don't, and give nullopt for a value of
  // another type.
  EXPECT_EQ(stringArgument(map({{key, 3}}), key), std::nullopt);
  EXPECT_EQ(stringArgument(QStringLiteral("sent"), key), std::nullopt);
  EXPECT_EQ(stringArgument(QVariant(), key), std::nullopt);
  EXPECT_EQ(stringArgument(map({}), key), std::nullopt);
  EXPECT_EQ(boolArgument(map({{key, true}}), key), true);
  EXPECT_EQ(boolArgument(map({{key, QStringLiteral("true")}}), key), std::nullopt);
}

// The first call names a channel that was not added, the second an unknown method of one that was;
// callers see the same exception for both.
TEST(ChannelSet, UnknownChannelsAndMethodsAreMissingImplementations) {
  ChannelSet channels;
  channels.add(app::kSecureChannelName, std::make_unique<SecureChannel>());
  EXPECT_THROW(await(channels.channel(QStringLiteral("sorvani/camera")).invokeMethod("authorized", {})),
               app::MissingChannelImplementation);
  EXPECT_THROW(await(channels.channel(app::kSecureChannelName).invokeMethod("other", {})),
               app::MissingChannelImplementation);
}

TEST(SecureChannel, ProtectionIsReportedUnsupportedAndTurningItOffSucceeds) {
  SecureChannel channel;
  EXPECT_THROW(await(channel.invokeMethod(app::kSetSecureMethod, true)), app::HostPlatformError);
  EXPECT_FALSE(await(channel.invokeMethod(app::kSetSecureMethod, false)).isValid());
  // A map is no flag: normal display.
  EXPECT_FALSE(await(channel.invokeMethod(app::kSetSecureMethod, map({{"on", true}}))).isValid());
}

// The first two tones overlap, so the count is 2. Once both are marked finished and a third is
// played, only that one is left: 2 - 2 + 1 = 1.
TEST_F(SoundFolder, OverlappingTonesAreSweptOnceFinished) {
  SoundChannel channel(players);
  const QVariant tone = map({{"tone", QStringLiteral("message_a")}, {"vibrate", true}});
  await(channel.invokeMethod("message", tone));
  await(channel.invokeMethod("message", tone));
  EXPECT_EQ(players.oneShotCount(), 2);
  for (auto& played : output.played) played->finished = true;
  await(channel.invokeMethod("sent", map({{"tone", QStringLiteral("sent")}})));
  EXPECT_EQ(players.oneShotCount(), 1);
  // The output keeps swept sounds too, so all three are listed; the size is asserted because index
  // 2 is read next.
  ASSERT_EQ(output.played.size(), 3U);
  EXPECT_EQ(output.played[2]->path, path("sent.wav"));
  EXPECT_FALSE(output.played[2]->loop);
}

TEST_F(SoundFolder, MalformedOrFilelessTonesPlayNothingAndSucceed) {
  SoundChannel channel(players);
  // In turn: a tone of the wrong type, an argument that is no map, no argument, a tone without a
  // file, and a name that is a path leading out of the folder.
  for (const QVariant& argument : {map({{"tone", 5}}), QVariant(QStringLiteral("message_a")), QVariant(),
                                   map({{"tone", QStringLiteral("message_b")}}),
                                   map({{"tone", QStringLiteral("../message_a")}})}) {
    EXPECT_FALSE(await(channel.invokeMethod("message", argument)).isValid());
  }
  EXPECT_FALSE(await(channel.invokeMethod("vibrate", {})).isValid());
  EXPECT_TRUE(output.played.empty());
  EXPECT_THROW(await(channel.invokeMethod("beep", {})), app::MissingChannelImplementation);
}

TEST_F(SoundFolder, WavIsPreferredOverM4a) {
  // The same SoundPlayers finds the m4a first and the wav once it exists, so the lookup must go to
  // the folder again on each call.
  EXPECT_EQ(players.findSoundFile(kRingLoopSound), path("ringtone_loop.m4a"));
  touch("ringtone_loop.wav");
  EXPECT_EQ(players.findSoundFile(kRingLoopSound), path("ringtone_loop.wav"));
}

TEST_F(SoundFolder, RingingAndRingbackShareOneLoop) {
  CountingKeepAwake keepAwake;
  CallChannel channel(players, keepAwake);
  await(channel.invokeMethod("startRinging", {}));
  ASSERT_EQ(output.played.size(), 1U);
  EXPECT_TRUE(output.played[0]->loop);
  // Starting the ringback stops the first loop and plays a second, so ringing() stays true
  // throughout and one stopRinging ends whichever loop is current.
  await(channel.invokeMethod("startRingback", {}));
  EXPECT_TRUE(output.played[0]->stopped);
  EXPECT_TRUE(players.ringing());
  await(channel.invokeMethod("stopRinging", {}));
  EXPECT_TRUE(output.played[1]->stopped);
  EXPECT_FALSE(players.ringing());

  // Only a real false silences the ringing. The text "no" counts as unset and plays the third
  // sound; false then stops that one and starts nothing, so the total stays 3.
  await(channel.invokeMethod("startRinging", map({{"sound", QStringLiteral("no")}})));
  EXPECT_TRUE(players.ringing());
  await(channel.invokeMethod("startRinging", map({{"sound", false}})));
  EXPECT_FALSE(players.ringing());
  EXPECT_EQ(output.played.size(), 3U);
}

TEST_F(SoundFolder, KeepAwakeFollowsInCallAndIsWithdrawnWithTheChannel) {
  CountingKeepAwake keepAwake;
  {
    CallChannel channel(players, keepAwake);
    await(channel.invokeMethod("inCall", map({{"on", true}, {"proximity", true}})));
    await(channel.invokeMethod("inCall", map({{"on", true}})));
    EXPECT_EQ(keepAwake.holds, 1);
    // The text "true" is not a bool and counts as off, which gives the first release; the next
    // call holds again, and the end of the scope destroys the channel while it still holds, giving
    // the second.
    await(channel.invokeMethod("inCall", map({{"on", QStringLiteral("true")}})));
    EXPECT_EQ(keepAwake.releases, 1);
    await(channel.invokeMethod("inCall", map({{"on", true}})));
  }
  EXPECT_EQ(keepAwake.holds, 2);
  EXPECT_EQ(keepAwake.releases, 2);
}

}  // namespace
}  // namespace velaro::host
