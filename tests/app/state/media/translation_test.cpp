/*
 * Tests how chat messages are translated and voice messages transcribed, with scripted services in
 * place of a real translator and recogniser. The fixture hooks factories for both into the app's
 * services, reloads the state so that it uses them, and keeps pointers to what they made. A test
 * appends a message, sets the scripted answer and drives the task in virtual time. It then
 * compares the message the chat holds with what the scripts were asked. The app language is shared
 * by the whole process, so the fixture sets it before and after each test.
 */
#include <QDir>
#include <QFile>

#include "l10n/localisation.h"
#include "media_fixture.h"
#include "media/relay_translator.h"
#include "media/speech_to_text.h"
#include "support/qt_await.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::TaskOutcome;

// Answers after a second of virtual time with what the test set.
class ScriptedTranslator final : public media::RelayTranslator {
 public:
  explicit ScriptedTranslator(Clock& clock) : clock_(clock) {}
  QCoro::Task<Translation> translate(std::shared_ptr<models::SubAccount>, QString text, QString target) override {
    // Recorded before the wait, so a test can count a request whose answer is still pending.
    asked.push_back({text, target});
    // The wait leaves a gap in which a test can send a twin request or edit the message.
    co_await clock_.sleep(1'000);
    // Returns a copy, so the same answer serves later calls until a test changes it.
    co_return Translation(answer);
  }
  struct Asked {
    QString text;
    QString target;
  };
  std::vector<Asked> asked;
  Translation answer{.source = QStringLiteral("en"), .text = QStringLiteral("你好")};

 private:
  Clock& clock_;
};

class ScriptedSpeech final : public media::SpeechToText {
 public:
  QCoro::Task<bool> supported() override { co_return isSupported; }
  QCoro::Task<QString> transcribe(QString path, QString locale) override {
    QFile file(path);
    // Read during the call, because the decrypted clip is expected to be gone once the
    // transcription ends. A file that does not open leaves this empty.
    heard = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    locales.push_back(locale);
    co_return QString(transcript);
  }
  bool isSupported = true;
  // The spaces around the words are deliberate: the stored transcript must come out as "hello
  // there".
  QString transcript = QStringLiteral("  hello there ");
  QByteArray heard;
  QStringList locales;
};

// Borrowed pointers: the factories give ownership away with the unique_ptr they return. Each is
// null until its factory has run.
struct Scripts {
  ScriptedTranslator* translator = nullptr;
  ScriptedSpeech* speech = nullptr;
};

class TranslationTest : public MediaTest {
 protected:
  TranslationTest() {
    services_ = [this](AppServices& services) {
      services.translator = [this](FileTransfer&) {
        auto made = std::make_unique<ScriptedTranslator>(clock_);
        scripts_.translator = made.get();
        return made;
      };
      services.speech = [this] {
        auto made = std::make_unique<ScriptedSpeech>();
        scripts_.speech = made.get();
        return made;
      };
    };
    // Comes after the hook is set, so that the reloaded state takes its services from it.
    reload();
    // Asking for the translator once runs its factory, so tests can use scripts_.translator before
    // their first translation.
    state().translator();
    // The failure texts the tests expect are the simplified Chinese ones.
    setCurrentLang(Lang::hans);
  }
  ~TranslationTest() override { setCurrentLang(Lang::hans); }

  models::Message add(models::Message::Fields fields) {
    // Numbered by position: in an empty chat the first message gets idOf(1), the next idOf(2).
    if (fields.id.isEmpty()) fields.id = idOf(static_cast<int>(chat()->messages().size()) + 1);
    models::Message message(std::move(fields));
    chat()->messages().append(message);
    return message;
  }
  models::Message voice(const QString& transcript = {}) {
    return add({.media = served("voice clip", QStringLiteral("audio"), QStringLiteral("voice_1.m4a")),
                .stt = transcript});
  }
  // Looks the message up by id, so a test sees what the chat holds after the work rather than what
  // it held at the start. An unknown id gives a default message.
  models::Message now(const QString& id) {
    for (const models::Message& message : chat()->messages())
      if (message.id() == id) return message;
    return {};
  }
  // A media directory that does not exist counts as empty too.
  bool mediaTempEmpty() const {
    return QDir(mediaTempDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
  }

  Scripts scripts_;
};

TEST_F(TranslationTest, ATranslationIsStoredAndATwinRequestMeanwhileSendsNothing) {
  const models::Message message = add({.text = QStringLiteral("hello")});
  TaskOutcome<void> first(state().translate(account_, chat(), message, message.text()));
  // The mark is set before the event loop runs again, which is what lets the twin call below
  // notice the first.
  EXPECT_TRUE(state().translating().contains(message.id()));
  TaskOutcome<void> twin(state().translate(account_, chat(), message, message.text()));
  runUntil([&] { return first.done() && twin.done(); });
  first.take();
  EXPECT_EQ(scripts_.translator->asked.size(), 1U);
  EXPECT_EQ(scripts_.translator->asked[0].target, "zh-CN");
  EXPECT_EQ(now(message.id()).fields().tr, "你好");
  EXPECT_FALSE(state().translating().contains(message.id()));
  // The translation must be in the stored log as well as in memory.
  EXPECT_EQ(storedMessages().first().fields().tr, "你好");
}

TEST_F(TranslationTest, TargetsAndLocalesFollowTheAppLanguage) {
  struct Case {
    Lang lang;
    const char* target;
    const char* locale;
  };
  // The translation target and the speech locale differ for English: "en" against "en-US".
  const Case cases[] = {{Lang::hans, "zh-CN", "zh-CN"}, {Lang::hant, "zh-TW", "zh-TW"},
                        {Lang::en, "en", "en-US"},      {Lang::de, "de", "de"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    setCurrentLang(c.lang);
    const models::Message text = add({.text = QStringLiteral("hello")});
    // Japanese is none of the targets and the text differs from "hello", so no round ends in the
    // same-language failure.
    scripts_.translator->answer = {.source = QStringLiteral("ja"), .text = QStringLiteral("other")};
    run(state().translate(account_, chat(), text, text.text()));
    EXPECT_EQ(scripts_.translator->asked.back().target, c.target);
    run(state().transcribe(account_, chat(), voice()));
    EXPECT_EQ(scripts_.speech->locales.back(), c.locale);
  }
}

TEST_F(TranslationTest, AnUnchangedTranslationIsTheSameLanguageAndStoresNothing) {
  struct Case {
    const char* what;
    Translation answer;
  };
  // The first answer equals "hello" once trimmed. The second has a new text, but its source "zh"
  // counts as the target "zh-CN" although the region is missing.
  const Case cases[] = {
      {"same text apart from spaces", {.source = QStringLiteral("en"), .text = QStringLiteral("  hello \n")}},
      {"source already the target", {.source = QStringLiteral("zh"), .text = QStringLiteral("你好")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const models::Message message = add({.text = QStringLiteral("hello")});
    scripts_.translator->answer = c.answer;
    try {
      run(state().translate(account_, chat(), message, message.text()));
      ADD_FAILURE() << "no failure";
    } catch (const media::TranslateError& failure) {
      EXPECT_EQ(failure.message(), "已经是当前语言");
    }
    EXPECT_TRUE(now(message.id()).fields().tr.isEmpty());
    // The mark must be cleared on the failing path too, or the message would look busy forever.
    EXPECT_FALSE(state().translating().contains(message.id()));
  }
}

TEST_F(TranslationTest, AMessageEditedWhileItsTranslationRanKeepsItsNewTextOnly) {
  const models::Message message = add({.text = QStringLiteral("hello")});
  TaskOutcome<void> translating(state().translate(account_, chat(), message, message.text()));
  models::Message::Fields edited = message.fields();
  edited.text = QStringLiteral("goodbye");
  // Same id, new text, while the translator still waits. The answer belongs to "hello", so it must
  // be dropped, and the task still ends without an exception.
  chat()->messages().last() = models::Message(edited);
  runUntil([&] { return translating.done(); });
  translating.take();
  EXPECT_EQ(now(message.id()).text(), "goodbye");
  EXPECT_TRUE(now(message.id()).fields().tr.isEmpty());
}

TEST_F(TranslationTest, AVoiceMessageIsTranslatedFromItsTranscriptOnceItHasOne) {
  const models::Message clip = voice();
  // The text passed in is not sent for a clip without a transcript, and the call ends quietly.
  run(state().translate(account_, chat(), clip, QStringLiteral("anything")));
  EXPECT_TRUE(scripts_.translator->asked.empty()) << "no transcript yet";

  run(state().transcribe(account_, chat(), clip));
  EXPECT_EQ(scripts_.speech->heard, "voice clip") << "the recogniser hears the decrypted clip";
  const models::Message transcribed = now(clip.id());
  EXPECT_EQ(transcribed.stt(), "hello there");
  EXPECT_TRUE(mediaTempEmpty());

  // This is the first request to reach the translator, hence the count of 1 below.
  run(state().translate(account_, chat(), transcribed, transcribed.translatableText()));
  ASSERT_EQ(scripts_.translator->asked.size(), 1U);
  EXPECT_EQ(scripts_.translator->asked[0].text, "hello there");
  EXPECT_EQ(now(clip.id()).fields().tr, "你好");
}

TEST_F(TranslationTest, FailedTranscriptionsChangeNothingAndLeaveNoPlaintext) {
  struct Case {
    const char* what;
    bool supported;
    QString transcript;
    const char* text;
    // Missing support must be noticed before the clip is fetched, so 0; hearing only spaces takes
    // the clip first, so 1.
    int downloads;
  };
  // The first case has a usable transcript, so its failure can come from the missing support
  // alone.
  const Case cases[] = {{"no recogniser", false, "words", "当前系统不支持语音转文字", 0},
                        {"only spaces heard", true, "   ", "未识别到内容", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scripts_.speech->isSupported = c.supported;
    scripts_.speech->transcript = c.transcript;
    const models::Message clip = voice();
    try {
      run(state().transcribe(account_, chat(), clip));
      ADD_FAILURE() << "no failure";
    } catch (const media::SpeechError& failure) {
      EXPECT_EQ(failure.message(), c.text);
    }
    EXPECT_EQ(downloadsOf(clip.media()->url), c.downloads);
    EXPECT_TRUE(now(clip.id()).stt().isEmpty());
    EXPECT_FALSE(state().transcribing().contains(clip.id()));
    EXPECT_TRUE(mediaTempEmpty());
  }
}

}  // namespace
}  // namespace velaro::app::testing
