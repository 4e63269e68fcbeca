/*
 * Checks each service against recorded host calls or a played relay. Tones are called directly and
 * time moves only by clock.advance(), so their gaps are tested to the millisecond. Speech calls
 * are simply awaited, while translations run through drive(), since a silent relay ends only by a
 * timeout in virtual time. Host codes during a transcription and refusals from the relay have to
 * arrive as the service's own error type with the expected kind.
 */
#include <gtest/gtest.h>

#include <QVariantMap>
#include <functional>
#include <stdexcept>

#include "drive.h"
#include "fake_blob_http.h"
#include "media/blob_relay_translator.h"
#include "media/host_message_sound.h"
#include "media/platform_speech_to_text.h"
#include "runtime/virtual_clock.h"
#include "support/qt_await.h"
#include "support/recording_channels.h"
#include "support/spin_until.h"

// The small services over the host's channels and the relay: message tones,
// speech-to-text and translation.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using media::SpeechError;
using media::TranslateError;
using velaro::testing::await;
using velaro::testing::ChannelCall;
using velaro::testing::RecordingChannels;

class MessageSoundTest : public ::testing::Test {
 protected:
  std::vector<QString> methods() const {
    std::vector<QString> names;
    for (const ChannelCall& call : host.calls) names.push_back(call.method);
    return names;
  }
  void settle() { QCoreApplication::processEvents(); }

  RecordingChannels host;
  VirtualClock clock;
  bool foreground = true;
  // The lambda reads foreground at each call, so a test can switch it midway; the members it is
  // built from must stay declared above it.
  media::HostMessageSound sound{host, clock, [this] { return foreground; }};
};

// The gap counts from the last tone played, not from the last attempt: at 2.5 s only 501 ms have
// passed since the refused tone at 1.999 s, yet this one plays. The kinds share one gap, as a
// private tone holds back the group tone at 1.999 s. The notice comes at 4.5 s, so exactly 2'000
// ms is enough.
TEST_F(MessageSoundTest, IncomingTonesKeepTwoSecondsApart) {
  sound.incoming(IncomingKind::privateMessage, true, false);  // 0 s
  clock.advance(1'500);
  sound.incoming(IncomingKind::privateMessage, true, false);  // 1.5 s: too soon
  clock.advance(499);
  sound.incoming(IncomingKind::group, true, false);  // 1.999 s: still too soon
  clock.advance(501);
  sound.incoming(IncomingKind::group, true, true);  // 2.5 s
  clock.advance(2'000);
  sound.incoming(IncomingKind::notice, true, false);
  ASSERT_EQ(host.calls.size(), 3u);
  EXPECT_EQ(host.calls[0].channel, "sorvani/sound");
  EXPECT_EQ(host.calls[0].arguments, (QVariantMap{{"tone", "message_b"}, {"vibrate", false}}));
  EXPECT_EQ(host.calls[1].arguments, (QVariantMap{{"tone", "message_a"}, {"vibrate", true}}));
  EXPECT_EQ(host.calls[2].arguments.value("tone"), "message_c") << "each kind has its own tone";
}

TEST_F(MessageSoundTest, TheBackgroundIsSilentAndDoesNotRestartTheGap) {
  sound.incoming(IncomingKind::privateMessage, true, false);
  clock.advance(1'900);
  foreground = false;
  sound.incoming(IncomingKind::privateMessage, true, false);
  sound.sent();
  sound.nudged(true, true);
  foreground = true;
  clock.advance(100);
  // This is 2'000 ms after the first tone but only 100 ms after the silent one; it plays because
  // the call in the background left the gap alone.
  sound.incoming(IncomingKind::privateMessage, true, false);
  EXPECT_EQ(methods(), (std::vector<QString>{"message", "message"}));
}

// The clock stands still in this test. The notice that only vibrates takes the gap, so the one
// with sound right after it is dropped, and the third asks for neither. Both nudges pass at the
// same instant and make up the two message calls.
TEST_F(MessageSoundTest, VibrationAloneStartsTheGapAndNudgesHaveNone) {
  sound.incoming(IncomingKind::notice, false, true);
  sound.incoming(IncomingKind::notice, true, true);
  sound.incoming(IncomingKind::notice, false, false);
  sound.nudged(true, false);
  sound.nudged(true, false);
  EXPECT_EQ(methods(), (std::vector<QString>{"vibrate", "message", "message"}));
  EXPECT_EQ(host.calls[1].arguments.value("tone"), "alert_b");
}

TEST_F(MessageSoundTest, SentTonesKeepOneSecondApartAndFailuresAreOnlyLogged) {
  host.answer = [](const ChannelCall&) -> QVariant { throw HostPlatformError("no audio device"); };
  sound.sent();
  // A tone that failed still starts the gap: 999 ms later the next is held back, at 1'000 ms it
  // passes.
  clock.advance(999);
  sound.sent();
  clock.advance(1);
  sound.sent();
  settle();
  ASSERT_EQ(methods(), (std::vector<QString>{"sent", "sent"}));
  EXPECT_EQ(host.calls[0].arguments, (QVariantMap{{"tone", "sent"}}));
}

TEST(PlatformSpeechToText, HostCodesNameTheKindExactly) {
  // Codes are compared in their exact letter case: nospeech is not noSpeech and falls to failed,
  // as an unknown code does.
  const std::pair<const char*, SpeechError::Kind> cases[] = {
      {"noSpeech", SpeechError::Kind::noSpeech}, {"nospeech", SpeechError::Kind::failed},
      {"language", SpeechError::Kind::language}, {"failed: bad_args", SpeechError::Kind::failed},
      {"denied", SpeechError::Kind::denied},     {"something new", SpeechError::Kind::failed},
  };
  for (const auto& [code, kind] : cases) {
    RecordingChannels host;
    host.answer = [code = QString::fromLatin1(code)](const ChannelCall&) -> QVariant { throw HostPlatformError(code); };
    media::PlatformSpeechToText speech(host);
    try {
      await(speech.transcribe("/tmp/voice_1.wav", "zh-CN"));
      ADD_FAILURE() << code << " gave a transcript";
    } catch (const SpeechError& refused) {
      EXPECT_EQ(refused.kind(), kind) << code;
    }
  }
}

TEST(PlatformSpeechToText, AnswersAndAMissingChannel) {
  RecordingChannels host;
  host.answer = [](const ChannelCall& call) -> QVariant {
    if (call.method == "supported") return true;
    return QVariant();
  };
  media::PlatformSpeechToText speech(host);
  EXPECT_TRUE(await(speech.supported()));
  EXPECT_EQ(await(speech.transcribe("/tmp/v.wav", "en-US")), "") << "no answer is an empty text";
  EXPECT_EQ(host.calls.back().arguments, (QVariantMap{{"path", "/tmp/v.wav"}, {"locale", "en-US"}}));

  NoHostChannels none;
  media::PlatformSpeechToText without(none);
  EXPECT_FALSE(await(without.supported()));
  try {
    await(without.transcribe("/tmp/v.wav", "en-US"));
    ADD_FAILURE() << "transcribed without a channel";
  } catch (const SpeechError& refused) {
    EXPECT_EQ(refused.kind(), SpeechError::Kind::unsupported);
    EXPECT_EQ(refused.message(), "当前系统不支持语音转文字");
  }
}

// The first failure is not a host error, so supported() passes it on and keeps nothing. The second
// is one and counts as a no, which is remembered: three calls, but the host is asked only twice.
TEST(PlatformSpeechToText, TheAnswerIsAskedOnceAndOtherFailuresAreNotRemembered) {
  RecordingChannels host;
  int asked = 0;
  host.answer = [&asked](const ChannelCall&) -> QVariant {
    if (++asked == 1) throw std::logic_error("codec broke");
    throw HostPlatformError("recogniser crashed");
  };
  media::PlatformSpeechToText speech(host);
  EXPECT_THROW(await(speech.supported()), std::logic_error);
  EXPECT_FALSE(await(speech.supported()));
  EXPECT_FALSE(await(speech.supported()));
  EXPECT_EQ(asked, 2);
}

TEST(SameLanguage, ComparesPrimaryTagsAndChineseByScript) {
  // Region does not separate pt-BR from pt-PT, but zh-TW and zh-CN differ, as they are written in
  // different scripts; plain zh goes with zh-CN, and zh-HK with zh-tw. Letter case does not
  // matter, and an empty source does not match en.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"en-US", "en", true},       {"zh", "zh-CN", true},    {"zh-TW", "zh-CN", false}, {"zh-Hant-TW", "zh-CN", true},
      {"", "en", false},           {"EN", "en", true},       {"zh-HK", "zh-tw", true},  {"zh", "ja", false},
      {"pt-BR", "pt-PT", true},    {"es", "en", false},
  };
  for (const auto& [source, target, same] : cases) {
    EXPECT_EQ(media::sameLanguage(source, target), same) << source << " / " << target;
  }
}

class TranslatorTest : public ::testing::Test {
 protected:
  TranslatorTest() {
    SubAccountKeys keys;
    keys.sid = QStringLiteral("sid-1");
    account = std::make_shared<models::SubAccount>(std::move(keys), master);
    DeviceKeys device;
    device.dk_seed = SecretBytes::copyOf(QByteArray(32, '\x07'));
    account->setDevice(std::move(device));
  }

  media::Translation translate(QString text) { return drive(translator.translate(account, std::move(text), "en"), clock); }

  VirtualClock clock;
  RelayClock relayClock{clock};
  FakeBlobHttp http{clock};
  BlobClient client{http, clock, relayClock, QStringLiteral("relay.test")};
  BlobClient* offered = &client;
  // The client is looked up through the lambda, so a test can go offline by setting offered to
  // null after the translator is built.
  media::BlobRelayTranslator translator{[this] { return offered; }};
  models::MasterAccount master{QStringLiteral("m"), SecretBytes::copyOf(QByteArray(32, 'k'))};
  std::shared_ptr<models::SubAccount> account;
};

TEST_F(TranslatorTest, SendsAtMostTwoThousandUnits) {
  http.handler = [](const BlobHttpRequest&) { return FakeBlobAnswer::json(R"({"source":"zh","text":"hi"})"); };
  // QString counts UTF-16 units, one for each of these characters, so 2'001 are cut to 2'000. The
  // recorded request body is parsed below to see what really went out.
  const media::Translation done = translate(QString(2'001, QChar(u'字')));
  EXPECT_EQ(done.source, "zh");
  EXPECT_EQ(done.text, "hi");
  const nlohmann::json sent = nlohmann::json::parse(http.requests.at(0)->json());
  EXPECT_EQ(QString::fromStdString(sent["text"].get<std::string>()).size(), 2'000);
}

TEST_F(TranslatorTest, RefusalsAndNetworkFailuresBecomeTheirKinds) {
  struct Case {
    int status;
    const char* code;
    TranslateError::Kind kind;
    const char* message;
  };
  // Status 429 comes with two meanings, so the code in the body has to decide between busy and
  // userLimit. The detail keeps both parts, as in 429 quota_exhausted.
  const Case cases[] = {
      {429, "quota_exhausted", TranslateError::Kind::busy, "翻译服务今天繁忙，明天再试"},
      {429, "rate_limited", TranslateError::Kind::userLimit, "今天的翻译次数已用完，明天再试"},
      {503, "down", TranslateError::Kind::unavailable, "翻译暂不可用"},
      {400, "bad_target", TranslateError::Kind::failed, "翻译失败，请稍后再试"},
  };
  for (const Case& c : cases) {
    http.handler = [&c](const BlobHttpRequest&) {
      return FakeBlobAnswer::json(std::string(R"({"error":{"code":")") + c.code + R"(","message":"no"}})", c.status);
    };
    try {
      translate("你好");
      ADD_FAILURE() << c.code;
    } catch (const TranslateError& refused) {
      EXPECT_EQ(refused.kind(), c.kind) << c.code;
      EXPECT_EQ(refused.message(), c.message);
      EXPECT_EQ(refused.detail(), QStringLiteral("%1 %2").arg(c.status).arg(c.code));
    }
  }

  http.handler = [](const BlobHttpRequest&) {
    FakeBlobAnswer silent;
    // With no head to come, drive() moves the clock on in steps of 500 ms until the request times
    // out, which has to happen before its own limit of one hour of virtual time.
    silent.hang = true;
    return silent;
  };
  try {
    translate("你好");
    ADD_FAILURE() << "a silent relay gave a translation";
  } catch (const TranslateError& refused) {
    EXPECT_EQ(refused.kind(), TranslateError::Kind::network);
    EXPECT_EQ(refused.detail(), "timeout");
  }
}

TEST_F(TranslatorTest, OfflineOrUnregisteredAskNothing) {
  offered = nullptr;
  EXPECT_THROW(translate("你好"), TranslateError);
  offered = &client;
  account->setDevice(std::nullopt);
  try {
    translate("你好");
    ADD_FAILURE() << "translated without device keys";
  } catch (const TranslateError& refused) {
    EXPECT_EQ(refused.kind(), TranslateError::Kind::unavailable);
    EXPECT_EQ(refused.message(), "翻译暂不可用");
  }
  EXPECT_TRUE(http.requests.empty());
}

}  // namespace
}  // namespace velaro::app::testing
