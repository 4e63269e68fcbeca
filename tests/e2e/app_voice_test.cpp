// A voice clip spoken in English (espeak-ng, encoded as the app's clips
// are) travels through the real relay; in the receiver's window "转文字" on
// its bubble turns it into text through the host's speech channel, with
// PocketSphinx and its English model, and the bubble shows the words.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app_chat_e2e.h"
#include "channels/channel_set.h"
#include "channels/speech_channel.h"
#include "host/spoken_clip.h"
#include "l10n/localisation.h"
#include "media/platform_speech_to_text.h"
#include "platform/pocketsphinx_recognizer.h"
#include "root/application_root.h"
#include "screens/bubble/message_menu_model.h"
#include "screens/chat/chat_pane_model.h"
#include "screens/kit/window_ui_host.h"
#include "support/wait_for.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// The English interface asks for the English recogniser.
class InEnglish {
 public:
  InEnglish() : before_(currentLang()) { setCurrentLang(Lang::en); }
  ~InEnglish() { setCurrentLang(before_); }

 private:
  Lang before_;
};

class AppVoiceTest : public AppChatE2E {
 protected:
  AppVoiceTest() {
    host_.add(QStringLiteral("sorvani/stt"), std::make_unique<host::SpeechChannel>(recognizer_));
  }

  // The host's channels for the state, as the program hands them over.
  std::function<AppServices()> hostSpeech() {
    return [this] {
      AppServices services;
      services.speech = [this] { return std::make_unique<media::PlatformSpeechToText>(host_); };
      return services;
    };
  }

  // The spoken clip's bytes.
  QByteArray clipBytes() {
    QFile file(velaro::testing::spokenClip(files_.path()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }

  host::PocketSphinxRecognizer recognizer_;
  host::ChannelSet host_;
  QTemporaryDir files_;
};

TEST_F(AppVoiceTest, AReceivedEnglishClipShowsItsWordsAfterTranscribe) {
  const InEnglish english;
  Person alice = online("alice");
  Person bob = online("bob", hostSpeech());
  befriend(alice, bob);

  await(alice.state().sendFile(alice.account, friendOf(alice, bob.sid()), clipBytes(),
                               QStringLiteral("audio/mp4"), QStringLiteral("voice_1.m4a"),
                               FileSendOptions{.durationMs = 1200}));
  const QString id = lastId(alice, bob.sid());
  ASSERT_TRUE(arrives(bob, alice.sid(), id, [](const models::Message& m) { return m.isVoice(); }));

  WindowUiHost ui(clock_);
  ApplicationRoot root;
  root.setClock(clock_);
  root.attach(bob.state(), ui);
  QObject pages;
  auto* pane = qobject_cast<ChatPaneModel*>(root.newChatPane(alice.sid(), {}, &pages));
  ASSERT_NE(pane, nullptr);
  MessageBubbleModel* bubble = pane->messages().bubbleAt(pane->messages().rowOf(id));
  ASSERT_NE(bubble, nullptr);
  bubble->menuAt(20, 20);
  MessageMenuModel* menu = nullptr;
  ASSERT_TRUE(waitFor([&] {
    const int rows = ui.dialogList()->rowCount();
    menu = rows == 0 ? nullptr : qobject_cast<MessageMenuModel*>(ui.dialogList()->at(rows - 1));
    return menu != nullptr;
  }));
  const QVariantList entries = menu->entries();
  int transcribe = -1;
  for (int i = 0; i < entries.size(); ++i) {
    if (entries[i].toMap().value("label") == t(QStringLiteral("转文字"))) transcribe = i;
  }
  ASSERT_GE(transcribe, 0) << "the menu offers 转文字";
  menu->choose(transcribe);

  QString shown;
  ASSERT_TRUE(waitFor(
      [&] {
        MessageBubbleModel* now = pane->messages().bubbleAt(pane->messages().rowOf(id));
        shown = now ? now->details().value("transcript").toString() : QString();
        return !shown.isEmpty();
      },
      120000))
      << "no transcript came";
  EXPECT_EQ(shown, velaro::testing::kSpokenWords);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
